/*
 * Packs 24-bit pictures into 16-bit RGB555 frames, each channel through a 256-entry table computed
 * at compile time.
 */
#include "media/avi/rgb555_frame.h"

#include <array>
#include <cstdint>

namespace rw::media {
namespace {

// Example: level 16 widens to 128 | 4 = 132, level 31 to 248 | 7 = 255.
constexpr int Widened(int level) {
    return level << 3 | level >> 2;
}

constexpr int Distance(int a, int b) {
    return a < b ? b - a : a - b;
}

// The 5-bit level nearest each 8-bit value.
constexpr std::array<std::uint8_t, 256> kLevels = [] {
    std::array<std::uint8_t, 256> levels{};
    for (int value = 0; value < 256; ++value) {
        int best = 0;
        for (int level = 1; level < 32; ++level) {
            // Strict < keeps the lower level on a tie: value 4 lies 4 from level 0 (0) and from
            // level 1 (8), and maps to 0.
            if (Distance(Widened(level), value) < Distance(Widened(best), value)) {
                best = level;
            }
        }
        levels[static_cast<std::size_t>(value)] = static_cast<std::uint8_t>(best);
    }
    return levels;
}();

std::uint16_t Rgb555(int red, int green, int blue) {
    return static_cast<std::uint16_t>(kLevels[static_cast<std::size_t>(red)] << 10 |
                                      kLevels[static_cast<std::size_t>(green)] << 5 |
                                      kLevels[static_cast<std::size_t>(blue)]);
}

void Put(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void FillPixels(std::uint8_t* row, int from, int to, std::uint16_t value) {
    for (int x = from; x < to; ++x) {
        Put(row + static_cast<std::size_t>(x) * 2, value);
    }
}

}  // namespace

void FillRgb555Frame(const Image& picture, Rgb padding, AVFrame& frame) {
    const std::uint16_t pad = Rgb555(padding.red, padding.green, padding.blue);
    // Example: a 5x3 picture in an 8x4 frame gets padding at x 5..7 of rows 0..2 and across all of
    // row 3.
    for (int y = 0; y < frame.height; ++y) {
        std::uint8_t* out = frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0];
        if (y >= picture.height()) {
            FillPixels(out, 0, frame.width, pad);
            continue;
        }
        const std::uint8_t* in = picture.row(y);
        for (int x = 0; x < picture.width(); ++x, in += 3) {
            // Source pixels are three bytes, blue first, so in[2] is red.
            Put(out + static_cast<std::size_t>(x) * 2, Rgb555(in[2], in[1], in[0]));
        }
        FillPixels(out, picture.width(), frame.width, pad);
    }
}

}  // namespace rw::media
