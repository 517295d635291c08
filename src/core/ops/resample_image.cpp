/*
 * Resizes a picture with one of several filters. Weigh turns a filter and the two sizes of an axis
 * into integer tap weights per destination index; when both axes pass FloatIsExact, FilterFloat
 * runs both passes together and computes the same integer totals in floats, otherwise IntegerRows
 * and then IntegerColumns run through an intermediate picture as wide as the result and as tall as
 * the source. FastLinear skips the weights and uses fixed-point interpolation or box averages, and
 * None takes the nearest pixel by truncation. ResampleImage chooses among these paths.
 */
#include "core/ops/resample_image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "core/image/parallel_rows.h"

namespace rw {
namespace {

// The integer weights (1/256 units) of every destination index along one
// axis, computed once: destination i weighs the source indices from first[i]
// to first[i] + taps - 1 (before mirroring at the edges), zero-padded to the
// same number of taps for every index.
struct AxisWeights {
    // Length of the source axis, used to mirror tap indices that fall outside it.
    int sourceSize = 0;
    // The largest tap count over all destination indices; shorter windows are padded with zero
    // weights.
    int taps = 0;
    std::vector<int> first;
    std::vector<int> weights;    // taps per destination index
    // Rounded weights need not add up to 256, so each destination divides by its own sum.
    std::vector<int> weightSum;  // per destination index
};

// Normalised sinc, sin(pi x) / (pi x), with the point at 0 set to its limit 1.
double Sinc(double x) {
    if (x == 0.0) {
        return 1.0;
    }
    x *= std::numbers::pi;
    return std::sin(x) / x;
}

// Kernel value at distance x from a destination centre, in source units already scaled when
// reducing; Triangle and Linear share the same tent.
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
        case ResampleFilter::Nearest:
            // The half-open window (-0.5, 0.5] means a centre exactly halfway, such as 2.5, weighs
            // only source index 2.
            return x > -0.5 && x <= 0.5 ? 1.0 : 0.0;
        default:
            return 0.0;
    }
}

// Half-width of each kernel's non-zero part; Weigh widens it by 1 / scale when reducing, and every
// filter not listed uses 1.0.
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

// Indices before the first source pixel mirror without repeating it, indices
// past the last mirror repeating it; what still falls outside is clamped.
int MirrorIndex(std::int64_t index, int size) {
    // Example with size 5: -1 becomes 1 and -2 becomes 2; 5 becomes 4 and 6 becomes 3.
    if (index < 0) {
        index = -index;
    } else if (index >= size) {
        index = 2 * static_cast<std::int64_t>(size) - 1 - index;
    }
    // The clamp catches indices more than one picture length outside, and a size of 1, where -1
    // mirrors to 1 and is clamped back to 0.
    return static_cast<int>(std::clamp<std::int64_t>(index, 0, size - 1));
}

AxisWeights Weigh(ResampleFilter filter, int sourceSize, int destSize) {
    // Aligns first and last pixels: source 5 to destination 9 gives scale 2, so destination 8
    // centres on source 4; with a size of 1 that formula would divide by zero or give scale 0, so
    // the plain ratio is used.
    const double scale = sourceSize == 1 || destSize == 1
                             ? static_cast<double>(destSize) / sourceSize
                             : static_cast<double>(destSize - 1) / (sourceSize - 1);
    const bool reducing = scale < 1.0;
    // Reducing stretches the kernel: at scale 0.5 a Linear kernel reaches two source pixels each
    // way, is evaluated at half the distance, and its weights are halved so that they still add up
    // to about 256.
    const double support = reducing ? Support(filter) / scale : Support(filter);
    const double weightScale = reducing ? 256.0 * scale : 256.0;
    const double kernelScale = reducing ? scale : 1.0;

    AxisWeights result;
    result.sourceSize = sourceSize;
    result.first.resize(static_cast<std::size_t>(destSize));
    result.weightSum.resize(static_cast<std::size_t>(destSize));
    std::vector<std::int64_t> last(static_cast<std::size_t>(destSize));
    // The first pass only finds every window and the widest one, so that the weight table can be
    // allocated with a single stride.
    for (int i = 0; i < destSize; ++i) {
        const double centre = i / scale;
        // Example: Linear at scale 2, index 1 centres on 0.5, so first is floor(-0.5) = -1 and
        // last ceil(1.5) = 2, four taps.
        const auto first = static_cast<std::int64_t>(std::floor(centre - support));
        last[static_cast<std::size_t>(i)] = static_cast<std::int64_t>(std::ceil(centre + support));
        result.first[static_cast<std::size_t>(i)] = static_cast<int>(first);
        result.taps =
            std::max(result.taps, static_cast<int>(last[static_cast<std::size_t>(i)] - first + 1));
    }
    result.weights.assign(static_cast<std::size_t>(destSize) * result.taps, 0);
    for (int i = 0; i < destSize; ++i) {
        const double centre = i / scale;
        const int first = result.first[static_cast<std::size_t>(i)];
        int* weights = result.weights.data() + static_cast<std::size_t>(i) * result.taps;
        int sum = 0;
        // Continuing that example, taps -1 and 2 lie 1.5 away and weigh 0, taps 0 and 1 lie 0.5
        // away and weigh 128 each, summing to 256.
        for (std::int64_t j = first; j <= last[static_cast<std::size_t>(i)]; ++j) {
            const int weight = static_cast<int>(
                std::lround(Kernel(filter, (centre - j) * kernelScale) * weightScale));
            // Windows shorter than taps leave their trailing entries at the zeros filled in by the
            // assign.
            weights[j - first] = weight;
            sum += weight;
        }
        result.weightSum[static_cast<std::size_t>(i)] = sum;
    }
    return result;
}

// A zero sum is replaced by 256 so that Normalise and MakeDivider always have a non-zero divisor.
int Divisor(int weightSum) {
    return weightSum != 0 ? weightSum : 256;
}

// Totals are exact integers in float while every partial sum stays below 2^24,
// and the division by one multiply is exact for divisors below 1024 (see
// FloatDivider). Other weightings take the integer passes.
bool FloatIsExact(const AxisWeights& axis) {
    for (std::size_t i = 0; i < axis.weightSum.size(); ++i) {
        const int divisor = Divisor(axis.weightSum[i]);
        // Negative sums fail this test too, as the float clamping to 0..255 divisor needs a
        // positive divisor.
        if (divisor < 1 || divisor > 1023) {
            return false;
        }
        std::int64_t magnitude = 0;
        for (int k = 0; k < axis.taps; ++k) {
            magnitude += std::abs(axis.weights[i * static_cast<std::size_t>(axis.taps) + k]);
        }
        // The bound uses every weight's magnitude at full byte value, so it covers each partial
        // sum whatever the order of the taps.
        if (magnitude * 255 >= (std::int64_t{1} << 24)) {
            return false;
        }
    }
    return true;
}

// ---- The integer passes: the rules as stated, for any weighting. ----

std::uint8_t Normalise(int total, int weightSum) {
    // Integer division truncating toward zero, as the weights may be negative.
    return static_cast<std::uint8_t>(std::clamp(total / Divisor(weightSum), 0, 255));
}

// Horizontal pass: each source row becomes a row of dest.width() pixels; dest must already have
// that width and the source's height.
void IntegerRows(const Image& source, Image& dest, const AxisWeights& axis) {
    const int taps = axis.taps;
    for (int y = 0; y < source.height(); ++y) {
        const std::uint8_t* s = source.row(y);
        std::uint8_t* d = dest.row(y);
        for (int x = 0; x < dest.width(); ++x, d += 3) {
            const int* weights = axis.weights.data() + static_cast<std::size_t>(x) * taps;
            const int first = axis.first[static_cast<std::size_t>(x)];
            int total[3] = {0, 0, 0};
            for (int k = 0; k < taps; ++k) {
                // Mirroring is done for every tap here; the float path does it once per axis
                // through sourceOfPadded.
                const std::uint8_t* p = s + MirrorIndex(first + k, axis.sourceSize) * 3;
                for (int c = 0; c < 3; ++c) {
                    total[c] += weights[k] * p[c];
                }
            }
            for (int c = 0; c < 3; ++c) {
                d[c] = Normalise(total[c], axis.weightSum[static_cast<std::size_t>(x)]);
            }
        }
    }
}

// Vertical pass: each destination row is the weighted sum of whole source rows, gathered in totals
// one byte position at a time so each source row is read in order.
void IntegerColumns(const Image& source, Image& dest, const AxisWeights& axis) {
    const int bytes = dest.width() * 3;
    std::vector<int> totals(static_cast<std::size_t>(bytes));
    for (int y = 0; y < dest.height(); ++y) {
        std::fill(totals.begin(), totals.end(), 0);
        const int* weights = axis.weights.data() + static_cast<std::size_t>(y) * axis.taps;
        const int first = axis.first[static_cast<std::size_t>(y)];
        for (int k = 0; k < axis.taps; ++k) {
            const std::uint8_t* s = source.row(MirrorIndex(first + k, axis.sourceSize));
            for (int i = 0; i < bytes; ++i) {
                totals[static_cast<std::size_t>(i)] += weights[k] * s[i];
            }
        }
        std::uint8_t* d = dest.row(y);
        for (int i = 0; i < bytes; ++i) {
            d[i] = Normalise(totals[static_cast<std::size_t>(i)],
                             axis.weightSum[static_cast<std::size_t>(y)]);
        }
    }
}

// ---- The float passes: the same integers, computed in SIMD-friendly floats. ----

// floor(total / divisor) clamped to 0..255, for a float holding an integer
// total and a divisor of 1 to 1023. Clamping the total to [0, 255 divisor]
// first gives the same byte as truncating toward zero and clamping after. The
// product then lies within 255 x 2^-23 < 2^-15 of the exact quotient; a
// quotient that is not whole lies at least 1/1023 > 2^-10 below the next
// integer, so adding 2^-12 lifts a whole quotient computed a little low back
// to itself and no other quotient past an integer.
struct FloatDivider {
    // 1 / divisor in float; its rounding error is what kQuotientLift absorbs.
    float inverse = 0;
    // 255 times the divisor; a total at or above it yields 255.
    float limit = 0;
};

// 2^-12 lies between the 2^-15 error and the 2^-10 gap worked out above.
constexpr float kQuotientLift = 1.0F / 4096.0F;

FloatDivider MakeDivider(int weightSum) {
    const int divisor = Divisor(weightSum);
    return {1.0F / static_cast<float>(divisor), 255.0F * static_cast<float>(divisor)};
}

inline int DivideToByte(float total, FloatDivider divider) {
    const float clamped = std::min(std::max(total, 0.0F), divider.limit);
    // Example with divisor 256: a total of 2560 gives 10 plus 2^-12, truncated to 10; a total of
    // 2815 gives about 10.996, still 10.
    return static_cast<int>(clamped * divider.inverse + kQuotientLift);
}

using Float4 = float __attribute__((vector_size(16)));
using Int4 = int __attribute__((vector_size(16)));

// DivideToByte on four lanes at once, the bytes kept as floats.
inline Float4 DivideToBytes(Float4 total, FloatDivider divider) {
    const Float4 zero = {0.0F, 0.0F, 0.0F, 0.0F};
    const Float4 limit = zero + divider.limit;
    Float4 clamped = total < zero ? zero : total;
    clamped = clamped > limit ? limit : clamped;
    // The conversion truncates, which equals floor here because the lanes were clamped to
    // non-negative values.
    const Int4 quotient = __builtin_convertvector(clamped * divider.inverse + kQuotientLift, Int4);
    // Turned back into floats so FilterRowInto can store them as the input of the vertical pass.
    return __builtin_convertvector(quotient, Float4);
}

// __restrict states that the byte row and the float totals never overlap.
void StoreBytes(std::uint8_t* __restrict dest, const float* __restrict totals, FloatDivider divider,
                int count) {
    for (int i = 0; i < count; ++i) {
        dest[i] = static_cast<std::uint8_t>(DivideToByte(totals[i], divider));
    }
}

// One axis's weights as floats, with the source index of every padded
// position so that each destination reads its taps contiguously.
struct FloatAxis {
    int taps = 0;
    // How many padded positions lie before source index 0, the negated lowest first tap.
    int padBefore = 0;
    std::vector<int> start;  // padded position of each destination's first tap
    std::vector<float> weights;
    std::vector<FloatDivider> dividers;
    // Source index for each padded position, mirrored once per axis so the inner loops never test
    // for edges.
    std::vector<int> sourceOfPadded;
};

FloatAxis MakeFloatAxis(const AxisWeights& axis) {
    FloatAxis result;
    result.taps = axis.taps;
    int lowest = 0;
    int highest = axis.sourceSize;
    // The padding spans from the lowest first tap to the highest last tap, and always the whole
    // source axis.
    for (const int first : axis.first) {
        lowest = std::min(lowest, first);
        highest = std::max(highest, first + axis.taps);
    }
    result.padBefore = -lowest;
    for (int j = lowest; j < highest; ++j) {
        result.sourceOfPadded.push_back(MirrorIndex(j, axis.sourceSize));
    }
    for (const int first : axis.first) {
        // Every destination's taps, from start to start + taps - 1, therefore lie inside
        // sourceOfPadded.
        result.start.push_back(first + result.padBefore);
    }
    result.weights.assign(axis.weights.begin(), axis.weights.end());
    for (const int sum : axis.weightSum) {
        result.dividers.push_back(MakeDivider(sum));
    }
    return result;
}

// One source row filtered along x into width x 3 floats holding the bytes.
void FilterRowInto(const std::uint8_t* source, const FloatAxis& axis, Float4* padded, float* out,
                   int width) {
    const std::size_t paddedSize = axis.sourceOfPadded.size();
    for (std::size_t p = 0; p < paddedSize; ++p) {
        const std::uint8_t* pixel = source + static_cast<std::size_t>(axis.sourceOfPadded[p]) * 3;
        // The fourth lane is zero so each padded pixel fills a whole four-float vector; only three
        // lanes are later kept.
        padded[p] = Float4{static_cast<float>(pixel[0]), static_cast<float>(pixel[1]),
                           static_cast<float>(pixel[2]), 0.0F};
    }
    const int taps = axis.taps;
    for (int x = 0; x < width; ++x) {
        const Float4* p = padded + axis.start[static_cast<std::size_t>(x)];
        const float* weights = axis.weights.data() + static_cast<std::size_t>(x) * taps;
        Float4 total = {0.0F, 0.0F, 0.0F, 0.0F};
        for (int k = 0; k < taps; ++k) {
            // A scalar weight times a vector applies to every lane, so all three channels advance
            // together.
            total += weights[k] * p[k];
        }
        // Four lanes stored, the fourth overwritten by the next pixel (out
        // has one float to spare).
        const Float4 bytes = DivideToBytes(total, axis.dividers[static_cast<std::size_t>(x)]);
        // out thus holds byte values as floats, three per pixel, in the image row's byte order.
        std::memcpy(out + static_cast<std::ptrdiff_t>(x) * 3, &bytes, sizeof bytes);
    }
}

// The totals and the filtered row never overlap here, as __restrict states.
void AccumulateRow(float* __restrict total, const float* __restrict row, float weight, int count) {
    for (int i = 0; i < count; ++i) {
        total[i] += weight * row[i];
    }
}

// Both passes at once: each band of destination rows filters along x only the
// source rows it needs, keeping the last taps + 1 of them in a ring, so the
// intermediate picture is never held whole.
void FilterFloat(const Image& source, Image& dest, const FloatAxis& across, const FloatAxis& down,
                 int minRowsToSplit) {
    const int width = dest.width();
    const int bytes = width * 3;
    // The ring only saves work: each filtered row is accumulated at once, so a slot reused within
    // one window merely costs filtering again, while rows shared by consecutive destination rows
    // are filtered once.
    const int ringSize = down.taps + 1;
    ParallelRows(
        dest.height(),
        [&](int firstRow, int endRow) {
            // These buffers belong to one band, so parallel bands share only the read-only source
            // and axes.
            std::vector<Float4> padded(across.sourceOfPadded.size());
            // Each slot has one float to spare for FilterRowInto.
            const auto slotSize = static_cast<std::size_t>(bytes) + 1;
            std::vector<float> ring(static_cast<std::size_t>(ringSize) * slotSize);
            std::vector<int> ringRow(static_cast<std::size_t>(ringSize), -1);
            std::vector<float> totals(static_cast<std::size_t>(bytes));
            for (int y = firstRow; y < endRow; ++y) {
                std::fill(totals.begin(), totals.end(), 0.0F);
                const float* weights =
                    down.weights.data() + static_cast<std::size_t>(y) * down.taps;
                for (int k = 0; k < down.taps; ++k) {
                    // Zero weights come from padding and from kernel tails; skipping them avoids
                    // filtering rows that would add nothing.
                    if (weights[k] == 0.0F) {
                        continue;
                    }
                    const int row = down.sourceOfPadded[static_cast<std::size_t>(
                        down.start[static_cast<std::size_t>(y)] + k)];
                    // ringRow records which source row each slot holds, starting at -1 so that no
                    // slot matches before it is filled.
                    const auto slot = static_cast<std::size_t>(row % ringSize);
                    float* filtered = ring.data() + slot * slotSize;
                    if (ringRow[slot] != row) {
                        FilterRowInto(source.row(row), across, padded.data(), filtered, width);
                        ringRow[slot] = row;
                    }
                    AccumulateRow(totals.data(), filtered, weights[k], bytes);
                }
                // The second division brings the weighted sum of byte values back to 0..255, as
                // Normalise does in IntegerColumns.
                StoreBytes(dest.row(y), totals.data(), down.dividers[static_cast<std::size_t>(y)],
                           bytes);
            }
        },
        minRowsToSplit);
}

// FastLinear along one axis. Enlarging, each destination index reads the
// source position index / k between two neighbours, the fraction in units of
// 1/131072; otherwise it takes the mean of the source indices from
// trunc(index / k) to trunc(min(index + 1, destSize - 1) / k).
struct FastSample {
    // Enlarging: the left neighbour; otherwise the first index averaged.
    int first = 0;
    int second = 0;  // enlarging: the right neighbour; otherwise the last index averaged
    // Weight of second in units of 1/131072, set only when enlarging.
    int fraction = 0;
};

constexpr int kFractionBits = 17;
constexpr int kFractionOne = 1 << kFractionBits;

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
            // Example source 2 to destination 4: index 1 gives 65536, so first 0 and second 1 at
            // half weight; index 3 gives first 1 and second clamped to 1.
            const std::int64_t position =
                (static_cast<std::int64_t>(i) * sourceSize << kFractionBits) / destSize;
            sample.first = static_cast<int>(position >> kFractionBits);
            sample.second = std::min(sample.first + 1, sourceSize - 1);
            sample.fraction = static_cast<int>(position & (kFractionOne - 1));
        } else {
            // Example source 10 to destination 4: ranges 0..2, 2..5, 5..7 and 7..7, so
            // neighbouring ranges share their boundary index.
            sample.first = static_cast<int>(static_cast<std::int64_t>(i) * sourceSize / destSize);
            sample.second = static_cast<int>(
                static_cast<std::int64_t>(std::min(i + 1, destSize - 1)) * sourceSize / destSize);
            // The clamp keeps each range at least one index long and inside the source.
            sample.second = std::clamp(sample.second, sample.first, sourceSize - 1);
        }
    }
    return samples;
}

int FastValue(const FastSample& sample, bool enlarging, const std::uint8_t* line,
              std::size_t step) {
    if (enlarging) {
        const int a = line[static_cast<std::size_t>(sample.first) * step];
        const int b = line[static_cast<std::size_t>(sample.second) * step];
        // 255 x 131072 is below 2^25, so the blend fits an int; the shift floors the result.
        return (a * (kFractionOne - sample.fraction) + b * sample.fraction) >> kFractionBits;
    }
    int sum = 0;
    for (int j = sample.first; j <= sample.second; ++j) {
        sum += line[static_cast<std::size_t>(j) * step];
    }
    // Truncated mean of the range; FastSamples' clamp makes the count at least 1.
    return sum / (sample.second - sample.first + 1);
}

// Horizontal FastLinear pass: one destination row per source row, each channel read with a stride
// of 3 bytes.
void FastRows(const Image& source, Image& dest, int minRowsToSplit) {
    bool enlarging = false;
    const std::vector<FastSample> samples = FastSamples(source.width(), dest.width(), enlarging);
    ParallelRows(
        source.height(),
        [&](int firstRow, int endRow) {
            for (int y = firstRow; y < endRow; ++y) {
                const std::uint8_t* s = source.row(y);
                std::uint8_t* d = dest.row(y);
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

void FastColumns(const Image& source, Image& dest, int minRowsToSplit) {
    bool enlarging = false;
    const std::vector<FastSample> samples = FastSamples(source.height(), dest.height(), enlarging);
    const int bytes = dest.width() * 3;
    ParallelRows(
        dest.height(),
        [&](int firstRow, int endRow) {
            // Only reducing needs totals; enlarging blends two source rows directly.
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
                    // Example: three rows holding 10, 11 and 11 give 32 / 3 = 10.
                    d[i] = static_cast<std::uint8_t>(t[i] / count);
                }
            }
        },
        minRowsToSplit);
}

// Nearest pixel by truncation: source 3 wide to 5 wide gives columns 0, 0, 1, 1, 2, and rows are
// picked the same way.
Image PointSample(const Image& source, int width, int height, int minRowsToSplit) {
    std::vector<int> columns(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        // Done in 64 bits so that x times the source width cannot overflow.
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

// Indices below 0 or above FastLinear's become None.
ResampleFilter ResampleFilterFromIndex(int index) {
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
    // A size of 0 or less keeps that axis as it is.
    width = width > 0 ? width : source.width();
    height = height > 0 ? height : source.height();
    // Runs the filter through the range check so that an out-of-range value takes the None path.
    filter = ResampleFilterFromIndex(static_cast<int>(filter));

    if (filter == ResampleFilter::None) {
        return PointSample(source, width, height, minRowsToSplit);
    }
    // FastLinear at the same size would copy every pixel, so the source comes back directly.
    if (filter == ResampleFilter::FastLinear && width == source.width() &&
        height == source.height()) {
        return source;
    }
    Image dest(width, height);
    if (filter == ResampleFilter::FastLinear) {
        // between has the destination's width and the source's height, as the horizontal pass runs
        // first.
        Image between(width, source.height());
        FastRows(source, between, minRowsToSplit);
        FastColumns(between, dest, minRowsToSplit);
        return dest;
    }
    const AxisWeights across = Weigh(filter, source.width(), width);
    const AxisWeights down = Weigh(filter, source.height(), height);
    // Both axes must pass, since FilterFloat runs the two passes together.
    if (FloatIsExact(across) && FloatIsExact(down)) {
        FilterFloat(source, dest, MakeFloatAxis(across), MakeFloatAxis(down), minRowsToSplit);
        return dest;
    }
    // Unlike FilterFloat, this path holds the whole intermediate picture.
    Image between(width, source.height());
    IntegerRows(source, between, across);
    IntegerColumns(between, dest, down);
    return dest;
}

}  // namespace rw
