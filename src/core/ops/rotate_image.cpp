#include "core/ops/rotate_image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "core/image/parallel_rows.h"

namespace rw {
namespace {

// Pixel (x, y) goes to (y, width - 1 - x).
Image QuarterTurnCounterClockwise(const Image& source, int minRowsToSplit) {
    const int width = source.width();
    Image result(source.height(), width);
    ParallelRows(
        result.height(),
        [&](int firstRow, int endRow) {
            for (int y = firstRow; y < endRow; ++y) {
                const std::uint8_t* s = source.row(0) + static_cast<std::size_t>(width - 1 - y) * 3;
                std::uint8_t* d = result.row(y);
                for (int x = 0; x < result.width(); ++x, d += 3) {
                    const std::uint8_t* p = s + static_cast<std::size_t>(x) * source.stride();
                    d[0] = p[0];
                    d[1] = p[1];
                    d[2] = p[2];
                }
            }
        },
        minRowsToSplit);
    return result;
}

// Pixel (x, y) goes to (height - 1 - y, x).
Image QuarterTurnClockwise(const Image& source, int minRowsToSplit) {
    const int height = source.height();
    Image result(height, source.width());
    ParallelRows(
        result.height(),
        [&](int firstRow, int endRow) {
            for (int y = firstRow; y < endRow; ++y) {
                const std::uint8_t* s = source.row(0) + static_cast<std::size_t>(y) * 3;
                std::uint8_t* d = result.row(y);
                for (int x = 0; x < result.width(); ++x, d += 3) {
                    const std::uint8_t* p =
                        s + static_cast<std::size_t>(height - 1 - x) * source.stride();
                    d[0] = p[0];
                    d[1] = p[1];
                    d[2] = p[2];
                }
            }
        },
        minRowsToSplit);
    return result;
}

constexpr int kBlendBits = 12;
constexpr int kBlendOne = 1 << kBlendBits;

// The value of destination index i of a line of `count` pixels moved by
// `shift` (in 1/4096 pixel): source position i - shift, blended between its
// two neighbours or taken from the nearest, background beyond the line.
struct LineShifter {
    const std::uint8_t* background;  // blue, green, red
    bool antialias;
    int minRowsToSplit;

    // Writes the three channels of one destination pixel; `at(j)` gives the
    // source pixel j of the line, 0 <= j < count.
    template <typename At>
    void pixel(std::int64_t position, int count, const At& at, std::uint8_t* d) const {
        const auto pick = [&](std::int64_t j) -> const std::uint8_t* {
            return j >= 0 && j < count ? at(static_cast<int>(j)) : background;
        };
        if (!antialias) {
            const std::uint8_t* p = pick((position + kBlendOne / 2) >> kBlendBits);
            d[0] = p[0];
            d[1] = p[1];
            d[2] = p[2];
            return;
        }
        const std::int64_t j = position >> kBlendBits;
        const int f = static_cast<int>(position & (kBlendOne - 1));
        const std::uint8_t* a = pick(j);
        const std::uint8_t* b = pick(j + 1);
        for (int c = 0; c < 3; ++c) {
            d[c] = static_cast<std::uint8_t>((a[c] * (kBlendOne - f) + b[c] * f + kBlendOne / 2) >>
                                             kBlendBits);
        }
    }
};

std::int64_t ToBlendUnits(double pixels) {
    return std::llround(pixels * kBlendOne);
}

// Row y of the result is row y of the source moved right by shift(y) pixels.
template <typename Shift>
Image ShearRows(const Image& source, int width, const LineShifter& shifter, const Shift& shift) {
    Image result(width, source.height());
    ParallelRows(
        result.height(),
        [&](int firstRow, int endRow) {
            for (int y = firstRow; y < endRow; ++y) {
                const std::uint8_t* s = source.row(y);
                const auto at = [s](int j) { return s + static_cast<std::size_t>(j) * 3; };
                const std::int64_t offset = ToBlendUnits(shift(y));
                std::uint8_t* d = result.row(y);
                for (int x = 0; x < width; ++x, d += 3) {
                    shifter.pixel(static_cast<std::int64_t>(x) * kBlendOne - offset, source.width(),
                                  at, d);
                }
            }
        },
        shifter.minRowsToSplit);
    return result;
}

// Column x of the result is column x of the source moved down by shift(x) pixels.
template <typename Shift>
Image ShearColumns(const Image& source, int height, const LineShifter& shifter,
                   const Shift& shift) {
    const int width = source.width();
    std::vector<std::int64_t> offsets(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        offsets[static_cast<std::size_t>(x)] = ToBlendUnits(shift(x));
    }
    Image result(width, height);
    ParallelRows(
        height,
        [&](int firstRow, int endRow) {
            for (int y = firstRow; y < endRow; ++y) {
                std::uint8_t* d = result.row(y);
                for (int x = 0; x < width; ++x, d += 3) {
                    const std::uint8_t* column = source.row(0) + static_cast<std::size_t>(x) * 3;
                    const auto at = [&](int j) {
                        return column + static_cast<std::size_t>(j) * source.stride();
                    };
                    shifter.pixel(static_cast<std::int64_t>(y) * kBlendOne -
                                      offsets[static_cast<std::size_t>(x)],
                                  source.height(), at, d);
                }
            }
        },
        shifter.minRowsToSplit);
    return result;
}

// Turns by radians (|radians| <= pi/4) counter-clockwise with the three
// shears x += t y, y -= sin * x, x += t y, where t = tan(radians / 2), in
// coordinates centred on the picture. The canvas is the bounding box of the
// turned picture, rounded up; the picture's centre stays at the canvas centre.
Image ShearRotate(const Image& source, double radians, bool antialias, Rgb background,
                  int minRowsToSplit) {
    const double t = std::tan(radians / 2);
    const double sine = std::sin(radians);
    const double cosine = std::cos(radians);
    const int w = source.width();
    const int h = source.height();
    const auto side = [](double extent) {
        return std::max(1, static_cast<int>(std::ceil(extent - 1e-6)));
    };
    const int finalWidth = side(w * cosine + h * std::abs(sine));
    const int finalHeight = side(w * std::abs(sine) + h * cosine);
    // The first shear may spread rows wider than the final canvas; two spare
    // columns keep the blended edge pixels.
    const int shearedWidth = static_cast<int>(std::ceil(w - 1 + std::abs(t) * (h - 1))) + 2;

    const double sourceX = (w - 1) / 2.0;
    const double sourceY = (h - 1) / 2.0;
    const double shearedX = (shearedWidth - 1) / 2.0;
    const double finalX = (finalWidth - 1) / 2.0;
    const double finalY = (finalHeight - 1) / 2.0;

    const std::uint8_t fill[3] = {background.blue, background.green, background.red};
    const LineShifter shifter{fill, antialias, minRowsToSplit};
    const Image first = ShearRows(source, shearedWidth, shifter,
                                  [&](int y) { return t * (y - sourceY) + shearedX - sourceX; });
    const Image second = ShearColumns(first, finalHeight, shifter, [&](int x) {
        return -sine * (x - shearedX) + finalY - sourceY;
    });
    return ShearRows(second, finalWidth, shifter,
                     [&](int y) { return t * (y - finalY) + finalX - shearedX; });
}

}  // namespace

Image RotateImage(const Image& source, double angleDegrees, bool antialias, Rgb background,
                  int minRowsToSplit) {
    // Thousandths of a degree; the remainder keeps the sign of the angle.
    if (!std::isfinite(angleDegrees)) {
        return source;
    }
    auto angle = static_cast<std::int64_t>(std::fmod(std::trunc(angleDegrees * 1000), 360000.0));
    if (angle == 0 || source.isEmpty()) {
        return source;
    }
    Image result = source;
    while (angle > 45000) {
        result = QuarterTurnCounterClockwise(result, minRowsToSplit);
        angle -= 90000;
    }
    while (angle < -45000) {
        result = QuarterTurnClockwise(result, minRowsToSplit);
        angle += 90000;
    }
    if (angle == 0) {
        return result;
    }
    const double radians = static_cast<double>(angle) / 1000.0 * std::numbers::pi / 180.0;
    return ShearRotate(result, radians, antialias, background, minRowsToSplit);
}

}  // namespace rw
