/*
 * Spreads a picture's brightness evenly over the 256 levels. A luminance histogram, counted in row
 * bands, gives each luminance a span of output levels so that each level holds about the same
 * share of pixels. Each pixel is then set from its 3x3 neighbourhood mean: a mean whose luminance
 * lies inside the pixel's span is kept, otherwise each channel goes through the span's lower or
 * upper table.
 */
#include "core/ops/auto_equalize.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "core/image/parallel_rows.h"

namespace rw {
namespace {

// The integer weights sum to 100, so byte inputs give 0..255 and index the 256-entry tables
// directly.
inline int Luminance(int red, int green, int blue) {
    return (21 * red + 71 * green + 8 * blue) / 100;
}

using Histogram = std::array<std::int64_t, 256>;

Histogram LuminanceHistogram(const Image& image) {
    Histogram histogram{};
    std::mutex mutex;
    const int width = image.width();
    ParallelRows(image.height(), [&](int first, int end) {
        // Each band counts into its own histogram, so the mutex is taken once per band to merge,
        // not once per pixel.
        Histogram band{};
        for (int y = first; y < end; ++y) {
            const std::uint8_t* p = image.row(y);
            for (int x = 0; x < width; ++x, p += 3) {
                ++band[Luminance(p[2], p[1], p[0])];
            }
        }
        const std::lock_guard lock(mutex);
        for (int v = 0; v < 256; ++v) {
            histogram[v] += band[v];
        }
    });
    return histogram;
}

}  // namespace

void AutoEqualize(Image& image) {
    if (image.isEmpty()) {
        return;
    }
    const int width = image.width();
    const int height = image.height();
    const Histogram histogram = LuminanceHistogram(image);

    std::array<std::uint8_t, 256> low{};
    std::array<std::uint8_t, 256> high{};
    // Example: 100 x 100 pixels give perLevel 39.0625; if 100 pixels have luminance 0, low[0] is
    // 0, two levels fill, high[0] is 2, and 21.875 carries over.
    const double perLevel = static_cast<double>(static_cast<std::int64_t>(width) * height) / 256;
    int level = 0;
    double filled = 0;
    for (int v = 0; v < 256; ++v) {
        low[v] = static_cast<std::uint8_t>(std::min(level, 255));
        filled += static_cast<double>(histogram[v]);
        while (filled > perLevel) {
            filled -= perLevel;
            ++level;
        }
        high[v] = static_cast<std::uint8_t>(std::min(level, 255));
    }

    // A separate picture, because the means read neighbouring source rows that writing in place
    // would already have changed.
    Image result(width, height);
    ParallelRows(height, [&](int first, int end) {
        const std::size_t bytes = static_cast<std::size_t>(width) * 3;
        std::vector<int> columns(bytes);  // sums of the three rows around y, per byte
        for (int y = first; y < end; ++y) {
            // Edge rows repeat: row 0 is its own row above and the last row its own row below.
            const std::uint8_t* above = image.row(std::max(y - 1, 0));
            const std::uint8_t* here = image.row(y);
            const std::uint8_t* below = image.row(std::min(y + 1, height - 1));
            for (std::size_t i = 0; i < bytes; ++i) {
                columns[i] = above[i] + here[i] + below[i];
            }
            std::uint8_t* out = result.row(y);
            for (int x = 0; x < width; ++x) {
                const std::size_t left = static_cast<std::size_t>(std::max(x - 1, 0)) * 3;
                const std::size_t centre = static_cast<std::size_t>(x) * 3;
                const std::size_t right = static_cast<std::size_t>(std::min(x + 1, width - 1)) * 3;
                int mean[3];
                for (int c = 0; c < 3; ++c) {
                    // Each sum is at most 9 * 255, so the mean fits a byte.
                    mean[c] = (columns[left + c] + columns[centre + c] + columns[right + c]) / 9;
                }
                const std::uint8_t* p = here + centre;
                std::uint8_t* q = out + centre;
                const int lum = Luminance(p[2], p[1], p[0]);
                const int meanLum = Luminance(mean[2], mean[1], mean[0]);
                // A luminance spanning a single level, or a neighbourhood darker than the span,
                // takes the lower table, each channel looked up by its own byte.
                if (low[lum] == high[lum] || meanLum < low[lum]) {
                    q[0] = low[p[0]];
                    q[1] = low[p[1]];
                    q[2] = low[p[2]];
                } else if (meanLum > high[lum]) {
                    q[0] = high[p[0]];
                    q[1] = high[p[1]];
                    q[2] = high[p[2]];
                } else {
                    q[0] = static_cast<std::uint8_t>(mean[0]);
                    q[1] = static_cast<std::uint8_t>(mean[1]);
                    q[2] = static_cast<std::uint8_t>(mean[2]);
                }
            }
        }
    });
    image = std::move(result);
}

}  // namespace rw
