/*
 * In-place channel edits for the editor, built as per-channel 256-entry tables that ApplyTables
 * runs across row bands in parallel; only the negative writes its bytes directly. ContrastImage
 * first measures each channel's mean with ChannelMeans, then builds its tables from those means
 * and the factor it shares with the display adjustment. Tables and offset arrays follow the
 * picture's byte order: blue, green, red.
 */
#include "core/ops/pixel_maps.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/image/parallel_rows.h"
#include "core/ops/display_adjustment.h"

namespace rw {
namespace {

using Table = std::array<std::uint8_t, 256>;

std::uint8_t Clamp255(std::int64_t value) {
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 255));
}

void ApplyTables(Image& image, const Table& blue, const Table& green, const Table& red) {
    const int width = image.width();
    ParallelRows(image.height(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            std::uint8_t* p = image.row(y);
            for (int x = 0; x < width; ++x, p += 3) {
                p[0] = blue[p[0]];
                p[1] = green[p[1]];
                p[2] = red[p[2]];
            }
        }
    });
}

// Blue, green and red means. Each band stores its rows' quotients and the
// total is summed afterwards, so the result does not depend on the split.
std::array<std::int64_t, 3> ChannelMeans(const Image& image) {
    // Needs a non-empty picture, as both width and height are divisors below; ContrastImage checks
    // this before calling.
    const int width = image.width();
    const int height = image.height();
    // One slot per row, written only by the band covering that row, so the bands need no locking.
    std::vector<std::array<std::int64_t, 3>> rowMeans(static_cast<std::size_t>(height));
    ParallelRows(height, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const std::uint8_t* p = image.row(y);
            std::int64_t blue = 0;
            std::int64_t green = 0;
            std::int64_t red = 0;
            for (int x = 0; x < width; ++x, p += 3) {
                blue += p[0];
                green += p[1];
                red += p[2];
            }
            // Each row mean is truncated before the rows are summed: red values 1, 1 and 2 in a
            // row of width 3 contribute 1, not 4/3.
            rowMeans[static_cast<std::size_t>(y)] = {blue / width, green / width, red / width};
        }
    });
    std::array<std::int64_t, 3> means{};
    for (const auto& row : rowMeans) {
        for (int channel = 0; channel < 3; ++channel) {
            means[channel] += row[channel];
        }
    }
    for (std::int64_t& mean : means) {
        mean /= height;
    }
    return means;
}

}  // namespace

void NegativeImage(Image& image) {
    const std::size_t bytes = static_cast<std::size_t>(image.width()) * 3;
    ParallelRows(image.height(), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            std::uint8_t* p = image.row(y);
            for (std::size_t i = 0; i < bytes; ++i) {
                p[i] = static_cast<std::uint8_t>(255 - p[i]);
            }
        }
    });
}

void ContrastImage(Image& image, int contrast) {
    if (image.isEmpty()) {
        return;
    }
    const std::int64_t factor = ContrastFactor(contrast);
    const std::array<std::int64_t, 3> means = ChannelMeans(image);
    std::array<Table, 3> tables;
    for (int channel = 0; channel < 3; ++channel) {
        const std::int64_t mean = means[channel];
        // Example: mean 100 and contrast 10 (factor 131072): 150 maps to 200, 20 maps to -60 and
        // clamps to 0, and 100 itself stays 100.
        for (int v = 0; v < 256; ++v) {
            // Integer division truncates toward zero on both sides of the mean.
            tables[channel][v] = Clamp255((v - mean) * factor / 65536 + mean);
        }
    }
    ApplyTables(image, tables[0], tables[1], tables[2]);
}

void ShiftRGB(Image& image, int red, int green, int blue) {
    std::array<Table, 3> tables;
    // Listed blue first so that table index 0 matches the first byte of each pixel.
    const int offsets[3] = {blue, green, red};
    for (int channel = 0; channel < 3; ++channel) {
        for (int v = 0; v < 256; ++v) {
            tables[channel][v] = Clamp255(v + offsets[channel]);
        }
    }
    ApplyTables(image, tables[0], tables[1], tables[2]);
}

}  // namespace rw
