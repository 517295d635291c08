/*
 * Resizes a picture in two separable passes, each split across rows by ParallelRows. The first
 * pass is horizontal, into an intermediate of the target width and the source height; the second
 * is vertical. For kernel filters, Weigh turns the kernel into per-destination integer weight
 * lists, which FilterRows and FilterColumns sum and divide. FastLinear uses FastSamples with its
 * own blend-or-average rule instead. None skips both passes through PointSample.
 */
#include "core/resample_image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "core/parallel_rows.h"

namespace rw {
namespace {

// Weights of one destination pixel: entries [first, end) of Contributions.
struct Span {
    int first = 0;
    int end = 0;
    // This is the divisor for the span's totals. It is 0 when no weight survived, and the callers
    // then divide by 256.
    int weightSum = 0;
};

// Every destination index's weights are stored back to back in two parallel arrays, where
// sources[k] is the source index that weights[k] multiplies.
struct Contributions {
    std::vector<Span> spans;  // one per destination index
    std::vector<int> sources;
    std::vector<int> weights;
};

double Sinc(double x) {
    // sin(pi x)/(pi x) is 0/0 at zero, where its limit is 1.
    if (x == 0.0) {
        return 1.0;
    }
    x *= std::numbers::pi;
    return std::sin(x) / x;
}

// Returns the filter's weight at distance x from a source sample. None and FastLinear fall to the
// default 0, since ResampleImage never weighs them.
double Kernel(ResampleFilter filter, double x) {
    const double a = std::abs(x);
    switch (filter) {
        case ResampleFilter::Triangle:
        case ResampleFilter::Linear:
            return a < 1.0 ? 1.0 - a : 0.0;
        case ResampleFilter::Hermite:
            return a < 1.0 ? (2.0 * a - 3.0) * a * a + 1.0 : 0.0;
        case ResampleFilter::Bell:
            if (a < 0.5) {
                return 0.75 - a * a;
            }
            return a < 1.5 ? 0.5 * (a - 1.5) * (a - 1.5) : 0.0;
        case ResampleFilter::BSpline:
            if (a < 1.0) {
                return a * a * (a / 2.0 - 1.0) + 2.0 / 3.0;
            }
            return a < 2.0 ? (2.0 - a) * (2.0 - a) * (2.0 - a) / 6.0 : 0.0;
        case ResampleFilter::Lanczos3:
            return a < 3.0 ? Sinc(a) * Sinc(a / 3.0) : 0.0;
        case ResampleFilter::Mitchell:
            if (a < 1.0) {
                return (7.0 * a * a * a - 12.0 * a * a + 16.0 / 3.0) / 6.0;
            }
            if (a < 2.0) {
                return (-7.0 / 3.0 * a * a * a + 12.0 * a * a - 20.0 * a + 32.0 / 3.0) / 6.0;
            }
            return 0.0;
        // Because the interval is half-open, a sample exactly halfway between two source pixels
        // takes only the lower index.
        case ResampleFilter::Nearest:
            return x > -0.5 && x <= 0.5 ? 1.0 : 0.0;
        default:
            return 0.0;
    }
}

// Gives each kernel's half-width at scale 1, beyond which Kernel returns 0.
double Support(ResampleFilter filter) {
    switch (filter) {
        case ResampleFilter::Bell:
            return 1.5;
        case ResampleFilter::BSpline:
        case ResampleFilter::Mitchell:
            return 2.0;
        case ResampleFilter::Lanczos3:
            return 3.0;
        default:
            return 1.0;
    }
}

// The integer weights (1/256 units) of every destination index along one axis,
// computed once per destination row or column.
Contributions Weigh(ResampleFilter filter, int sourceSize, int destSize) {
    // Maps the first and last destination pixels onto the first and last source pixels. For
    // example, 5 to 9 gives scale 2, so destination 8 centres on source 4. A side of 1 would make
    // that ratio 0/0 or 0, so the plain size ratio is used instead.
    const double scale = sourceSize == 1 || destSize == 1
                             ? static_cast<double>(destSize) / sourceSize
                             : static_cast<double>(destSize - 1) / (sourceSize - 1);
    const bool reducing = scale < 1.0;
    // When reducing, the kernel is stretched by 1/scale and the weights are multiplied by scale,
    // so they still sum near 256. Triangle from 9 to 5 (scale 0.5): destination 1 centres on
    // source 2 with support 2, giving weights 0, 64, 128, 64, 0 over sources 0..4. The zeros are
    // then dropped.
    const double support = reducing ? Support(filter) / scale : Support(filter);
    const double weightScale = reducing ? 256.0 * scale : 256.0;
    const double kernelScale = reducing ? scale : 1.0;

    Contributions result;
    result.spans.resize(static_cast<std::size_t>(destSize));
    for (int i = 0; i < destSize; ++i) {
        const double centre = i / scale;
        Span& span = result.spans[static_cast<std::size_t>(i)];
        span.first = static_cast<int>(result.weights.size());
        const auto last = static_cast<std::int64_t>(std::ceil(centre + support));
        for (auto j = static_cast<std::int64_t>(std::floor(centre - support)); j <= last; ++j) {
            const int weight = static_cast<int>(
                std::lround(Kernel(filter, (centre - j) * kernelScale) * weightScale));
            if (weight == 0) {
                continue;
            }
            // Taps outside the line reflect: -1 reads 1 and -2 reads 2, while with 5 source
            // pixels, 5 reads 4 and 6 reads 3. The clamp catches taps still outside after one
            // reflection, as with a wide kernel on a 1-pixel line.
            std::int64_t source = j;
            if (source < 0) {
                source = -source;
            } else if (source >= sourceSize) {
                source = 2 * static_cast<std::int64_t>(sourceSize) - 1 - source;
            }
            source = std::clamp<std::int64_t>(source, 0, sourceSize - 1);
            result.sources.push_back(static_cast<int>(source));
            result.weights.push_back(weight);
            span.weightSum += weight;
        }
        span.end = static_cast<int>(result.weights.size());
    }
    return result;
}

// The clamp is needed because the negative lobes of Lanczos3 and Mitchell can push totals below 0
// or above 255. A uniform 200 under weights summing 256 gives 51200 / 256 = 200.
std::uint8_t Normalise(int total, int weightSum) {
    // Integer division truncating toward zero, as the weights may be negative.
    const int value = total / (weightSum != 0 ? weightSum : 256);
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// Horizontal pass: each source row yields the same row of dest. c must have been weighed for
// dest's width.
void FilterRows(const Image& source, Image& dest, const Contributions& c, int minRowsToSplit) {
    const int width = dest.width();
    ParallelRows(
        source.height(),
        [&](int firstRow, int endRow) {
            for (int y = firstRow; y < endRow; ++y) {
                const std::uint8_t* s = source.row(y);
                std::uint8_t* d = dest.row(y);
                for (int x = 0; x < width; ++x, d += 3) {
                    const Span& span = c.spans[static_cast<std::size_t>(x)];
                    int blue = 0;
                    int green = 0;
                    int red = 0;
                    for (int k = span.first; k < span.end; ++k) {
                        const std::uint8_t* p = s + c.sources[static_cast<std::size_t>(k)] * 3;
                        const int weight = c.weights[static_cast<std::size_t>(k)];
                        blue += weight * p[0];
                        green += weight * p[1];
                        red += weight * p[2];
                    }
                    d[0] = Normalise(blue, span.weightSum);
                    d[1] = Normalise(green, span.weightSum);
                    d[2] = Normalise(red, span.weightSum);
                }
            }
        },
        minRowsToSplit);
}

// t[i] += weight x s[i]; the two never overlap, which lets the loop vectorise.
void AccumulateRow(int* __restrict t, const std::uint8_t* __restrict s, int weight, int count) {
    for (int i = 0; i < count; ++i) {
        t[i] += weight * s[i];
    }
}

// Vertical pass: dest row y is the weighted sum of the whole source rows its span lists, so c must
// have been weighed along the height.
void FilterColumns(const Image& source, Image& dest, const Contributions& c, int minRowsToSplit) {
    const int bytes = dest.width() * 3;
    ParallelRows(
        dest.height(),
        [&](int firstRow, int endRow) {
            // Whole rows are summed at a time so that the inner loop runs over
            // contiguous bytes and vectorises.
            std::vector<int> totals(static_cast<std::size_t>(bytes));
            // totals is made per call of the lambda, so chunks that run at once never share a
            // buffer.
            for (int y = firstRow; y < endRow; ++y) {
                const Span& span = c.spans[static_cast<std::size_t>(y)];
                std::fill(totals.begin(), totals.end(), 0);
                int* t = totals.data();
                for (int k = span.first; k < span.end; ++k) {
                    AccumulateRow(t, source.row(c.sources[static_cast<std::size_t>(k)]),
                                  c.weights[static_cast<std::size_t>(k)], bytes);
                }
                std::uint8_t* d = dest.row(y);
                // Applies the same zero-sum fallback and clamp as Normalise, to every byte of the
                // row.
                const int divisor = span.weightSum != 0 ? span.weightSum : 256;
                for (int i = 0; i < bytes; ++i) {
                    d[i] = static_cast<std::uint8_t>(std::clamp(t[i] / divisor, 0, 255));
                }
            }
        },
        minRowsToSplit);
}

// FastLinear along one axis. Enlarging, each destination index reads the
// source position index / k between two neighbours, the fraction in units of
// 1/131072; otherwise it takes the mean of the source indices from
// trunc(index / k) to trunc(min(index + 1, destSize - 1) / k).
struct FastSample {
    int first = 0;
    int second = 0;  // enlarging: the right neighbour; otherwise the last index averaged
    // Weight of second, out of 131072, when enlarging; otherwise 0.
    int fraction = 0;
};

constexpr int kFractionBits = 17;
constexpr int kFractionOne = 1 << kFractionBits;

// Builds one sample per destination index and reports through enlarging which rule FastValue must
// apply to all of them.
std::vector<FastSample> FastSamples(int sourceSize, int destSize, bool& enlarging) {
    enlarging = destSize > sourceSize;
    std::vector<FastSample> samples(static_cast<std::size_t>(destSize));
    for (int i = 0; i < destSize; ++i) {
        FastSample& sample = samples[static_cast<std::size_t>(i)];
        if (destSize == sourceSize) {
            // An axis that keeps its size is copied: neither enlarged nor reduced.
            sample.first = i;
            sample.second = i;
        } else if (enlarging) {
            // Gives i * sourceSize / destSize in 1/131072 units, aligned at the left edge, unlike
            // Weigh. From 4 to 10, index 3 gives 157286, which is source 1 with fraction 26214.
            // Index 9 sits at 3.6, and its second is clamped to 3, so the edge pixel repeats.
            const std::int64_t position =
                (static_cast<std::int64_t>(i) * sourceSize << kFractionBits) / destSize;
            sample.first = static_cast<int>(position >> kFractionBits);
            sample.second = std::min(sample.first + 1, sourceSize - 1);
            sample.fraction = static_cast<int>(position & (kFractionOne - 1));
        } else {
            // From 10 to 4 the ranges are 0..2, 2..5, 5..7 and 7..7. Neighbours share their
            // boundary index, and the last index averages a single source pixel.
            sample.first = static_cast<int>(static_cast<std::int64_t>(i) * sourceSize / destSize);
            sample.second = static_cast<int>(
                static_cast<std::int64_t>(std::min(i + 1, destSize - 1)) * sourceSize / destSize);
            sample.second = std::clamp(sample.second, sample.first, sourceSize - 1);
        }
    }
    return samples;
}

// step is the distance between neighbouring samples in line: 3 when reading one channel of a pixel
// row. Both results truncate, since the blend shifts without rounding and the mean divides down.
int FastValue(const FastSample& sample, bool enlarging, const std::uint8_t* line,
              std::size_t step) {
    if (enlarging) {
        const int a = line[static_cast<std::size_t>(sample.first) * step];
        const int b = line[static_cast<std::size_t>(sample.second) * step];
        return (a * (kFractionOne - sample.fraction) + b * sample.fraction) >> kFractionBits;
    }
    int sum = 0;
    for (int j = sample.first; j <= sample.second; ++j) {
        sum += line[static_cast<std::size_t>(j) * step];
    }
    return sum / (sample.second - sample.first + 1);
}

void FastRows(const Image& source, Image& dest, int minRowsToSplit) {
    bool enlarging = false;
    const std::vector<FastSample> samples = FastSamples(source.width(), dest.width(), enlarging);
    ParallelRows(
        source.height(),
        [&](int firstRow, int endRow) {
            for (int y = firstRow; y < endRow; ++y) {
                const std::uint8_t* s = source.row(y);
                std::uint8_t* d = dest.row(y);
                // Each sample writes its three channels in turn, so d advances width * 3 bytes per
                // row.
                for (const FastSample& sample : samples) {
                    for (int channel = 0; channel < 3; ++channel) {
                        *d++ =
                            static_cast<std::uint8_t>(FastValue(sample, enlarging, s + channel, 3));
                    }
                }
            }
        },
        minRowsToSplit);
}

// Vertical FastLinear pass. When enlarging, it blends two whole source rows per destination row,
// and totals stays empty. Otherwise it sums rows first..second and divides by their count.
void FastColumns(const Image& source, Image& dest, int minRowsToSplit) {
    bool enlarging = false;
    const std::vector<FastSample> samples = FastSamples(source.height(), dest.height(), enlarging);
    const int bytes = dest.width() * 3;
    ParallelRows(
        dest.height(),
        [&](int firstRow, int endRow) {
            std::vector<int> totals(enlarging ? 0 : static_cast<std::size_t>(bytes));
            for (int y = firstRow; y < endRow; ++y) {
                const FastSample& sample = samples[static_cast<std::size_t>(y)];
                std::uint8_t* d = dest.row(y);
                if (enlarging) {
                    const std::uint8_t* a = source.row(sample.first);
                    const std::uint8_t* b = source.row(sample.second);
                    const int f = sample.fraction;
                    for (int i = 0; i < bytes; ++i) {
                        d[i] = static_cast<std::uint8_t>((a[i] * (kFractionOne - f) + b[i] * f) >>
                                                         kFractionBits);
                    }
                    continue;
                }
                std::fill(totals.begin(), totals.end(), 0);
                int* t = totals.data();
                for (int j = sample.first; j <= sample.second; ++j) {
                    const std::uint8_t* s = source.row(j);
                    for (int i = 0; i < bytes; ++i) {
                        t[i] += s[i];
                    }
                }
                const int count = sample.second - sample.first + 1;
                for (int i = 0; i < bytes; ++i) {
                    d[i] = static_cast<std::uint8_t>(t[i] / count);
                }
            }
        },
        minRowsToSplit);
}

// Each destination pixel copies the source pixel at x * sourceWidth / width, y * sourceHeight /
// height, truncated, in one pass. For example, 3 columns stretched to 6 read 0, 0, 1, 1, 2, 2.
Image PointSample(const Image& source, int width, int height, int minRowsToSplit) {
    std::vector<int> columns(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        columns[static_cast<std::size_t>(x)] =
            static_cast<int>(static_cast<std::int64_t>(x) * source.width() / width);
    }
    Image dest(width, height);
    ParallelRows(
        height,
        [&](int firstRow, int endRow) {
            for (int y = firstRow; y < endRow; ++y) {
                const std::uint8_t* s = source.row(
                    static_cast<int>(static_cast<std::int64_t>(y) * source.height() / height));
                std::uint8_t* d = dest.row(y);
                for (const int column : columns) {
                    const std::uint8_t* p = s + static_cast<std::size_t>(column) * 3;
                    *d++ = p[0];
                    *d++ = p[1];
                    *d++ = p[2];
                }
            }
        },
        minRowsToSplit);
    return dest;
}

}  // namespace

ResampleFilter ResampleFilterFromIndex(int index) {
    // FastLinear is the last enumerator, so this check covers the whole list.
    if (index < 0 || index > static_cast<int>(ResampleFilter::FastLinear)) {
        return ResampleFilter::None;
    }
    return static_cast<ResampleFilter>(index);
}

Image ResampleImage(const Image& source, int width, int height, ResampleFilter filter,
                    int minRowsToSplit) {
    if (source.isEmpty()) {
        return source;
    }
    width = width > 0 ? width : source.width();
    height = height > 0 ? height : source.height();
    // Round-tripping through the index turns a value outside the enum into None.
    filter = ResampleFilterFromIndex(static_cast<int>(filter));

    if (filter == ResampleFilter::None) {
        return PointSample(source, width, height, minRowsToSplit);
    }
    // Only FastLinear hands back an unchanged size as is. Kernel filters still run at the same
    // size, and one that is nonzero at distance 1 blurs the picture; BSpline, for example, weighs
    // 43, 171, 43.
    if (filter == ResampleFilter::FastLinear && width == source.width() &&
        height == source.height()) {
        return source;
    }
    // The row pass fills between, and the column pass then reads it, so the two calls must keep
    // this order.
    Image between(width, source.height());
    Image dest(width, height);
    if (filter == ResampleFilter::FastLinear) {
        FastRows(source, between, minRowsToSplit);
        FastColumns(between, dest, minRowsToSplit);
        return dest;
    }
    FilterRows(source, between, Weigh(filter, source.width(), width), minRowsToSplit);
    FilterColumns(between, dest, Weigh(filter, source.height(), height), minRowsToSplit);
    return dest;
}

}  // namespace rw
