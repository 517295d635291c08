/*
 * Paints the test pattern pictures, and writes and reads back the picture number. The constructor
 * renders the still colour bars and grey ramp into background_ once. paint copies that background,
 * adds the moving square, stamps the number with DrawNumber and, when asked, shifts every byte
 * through a brightness lookup table. ReadNumber samples the centre of each font pixel at the same
 * positions DrawNumber fills, so a picture that has been through capture can be matched to its
 * number. Pixels are three bytes: blue, green, red.
 */
#include "media/capture/test_pattern.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace rw::media {
namespace {

// Digits 0 to 9, 3 x 5 pixels, row by row from the top, the top-left pixel in
// the highest of the 15 bits.
constexpr std::array<std::uint16_t, 10> kDigitGlyphs = {
    0b111'101'101'101'111,  // 0
    0b010'110'010'010'111,  // 1
    0b111'001'111'100'111,  // 2
    0b111'001'111'001'111,  // 3
    0b101'101'111'001'001,  // 4
    0b111'100'111'001'111,  // 5
    0b111'100'111'101'111,  // 6
    0b111'001'001'001'001,  // 7
    0b111'101'111'101'111,  // 8
    0b111'101'111'001'111,  // 9
};
constexpr int kGlyphWidth = 3;
constexpr int kGlyphHeight = 5;
// One blank font column separates neighbouring digits, so digit i starts 4 * i font pixels after
// the box margin.
constexpr int kGlyphAdvance = kGlyphWidth + 1;

// White, yellow, cyan, green, magenta, red, blue, black, as blue, green, red.
constexpr std::array<std::array<std::uint8_t, 3>, 8> kBars = {{
    {255, 255, 255},
    {0, 255, 255},
    {255, 255, 0},
    {0, 255, 0},
    {255, 0, 255},
    {0, 0, 255},
    {255, 0, 0},
    {0, 0, 0},
}};

// Clips the rectangle to the picture, so callers may pass boxes partly or wholly outside it; an
// empty intersection paints nothing.
void FillRect(Image& image, int left, int top, int width, int height, std::uint8_t blue,
              std::uint8_t green, std::uint8_t red) {
    const int x0 = std::max(left, 0);
    const int y0 = std::max(top, 0);
    const int x1 = std::min(left + width, image.width());
    const int y1 = std::min(top + height, image.height());
    for (int y = y0; y < y1; ++y) {
        std::uint8_t* pixel = image.row(y) + static_cast<std::size_t>(x0) * 3;
        for (int x = x0; x < x1; ++x, pixel += 3) {
            pixel[0] = blue;
            pixel[1] = green;
            pixel[2] = red;
        }
    }
}

// The bars take the top two thirds, e.g. 320 of 480 rows; the ramp and the square use the rest.
int BarsHeight(int height) {
    return height * 2 / 3;
}

}  // namespace

// One font pixel per 60 rows, at least 2: 480 rows give 8 and 100 rows give 2. ReadNumber needs
// this same scale to find the digits again.
int PatternNumberScale(FrameSize size) {
    return std::max(2, size.height / 60);
}

TestPatternPainter::TestPatternPainter(FrameSize size) : background_(size.width, size.height) {
    const int barsHeight = BarsHeight(size.height);
    for (int y = 0; y < size.height; ++y) {
        std::uint8_t* pixel = background_.row(y);
        for (int x = 0; x < size.width; ++x, pixel += 3) {
            if (y < barsHeight) {
                // x * 8 / width picks the bar, so at width 640 each bar is 80 pixels wide.
                // Multiplying before dividing spreads uneven widths across the bars.
                const auto& bar = kBars[static_cast<std::size_t>(x) * kBars.size() /
                                        static_cast<std::size_t>(size.width)];
                std::memcpy(pixel, bar.data(), 3);
            } else {
                // The ramp runs from 0 at the left to 255 at the right edge (x = 639 at width
                // 640). max(1, ...) keeps a one-pixel-wide picture from dividing by zero.
                const auto level = static_cast<std::uint8_t>(x * 255 / std::max(1, size.width - 1));
                pixel[0] = pixel[1] = pixel[2] = level;
            }
        }
    }
}

Image TestPatternPainter::paint(std::int64_t frame, int brightness) const {
    Image image = background_;
    const int width = image.width();
    const int height = image.height();

    // The square crosses the ramp and comes back in 4 seconds at 30 frames a second.
    const int side = std::max(4, (height - BarsHeight(height)) / 2);
    const int travel = std::max(1, width - side);
    // travel is the distance the square's left edge covers, and phase folds back after travel,
    // giving a triangle wave. At 640 x 480, side is 80 and travel is 560. Frame 60 gives phase
    // 560, the right end, and frame 120 gives 0 again: 4 seconds at 30 frames a second.
    const std::int64_t phase = frame * travel / 60 % (2 * travel);
    const int left = static_cast<int>(phase < travel ? phase : 2 * travel - phase);
    // Centres the square vertically in the ramp: at 480 rows, 320 + (160 - 80) / 2 = 360.
    const int top = BarsHeight(height) + (height - BarsHeight(height) - side) / 2;
    FillRect(image, left, top, side, side, 0, 128, 255);

    // The number is drawn before the brightness shift below, so it changes along with the rest of
    // the picture.
    DrawNumber(image, frame, kPatternNumberX, kPatternNumberY, PatternNumberScale(size()));

    if (brightness != 0) {
        // A 256-entry table clamps once per value instead of once per byte. With brightness 40,
        // 230 maps to 255 and 10 maps to 50.
        std::array<std::uint8_t, 256> map;
        for (int i = 0; i < 256; ++i) {
            map[static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(std::clamp(i + brightness, 0, 255));
        }
        for (int y = 0; y < height; ++y) {
            std::uint8_t* byte = image.row(y);
            for (int i = 0; i < width * 3; ++i) {
                byte[i] = map[byte[i]];
            }
        }
    }
    return image;
}

void DrawNumber(Image& image, std::int64_t number, int x, int y, int scale) {
    // Negative numbers are drawn as 0.
    const std::string digits = std::to_string(std::max<std::int64_t>(number, 0));
    const int count = static_cast<int>(digits.size());
    // The black box covers all digits plus a one-font-pixel margin on every side. Two digits at
    // scale 8 give (2 * 4 + 1) * 8 = 72 by 7 * 8 = 56 pixels.
    FillRect(image, x, y, (count * kGlyphAdvance + 1) * scale, (kGlyphHeight + 2) * scale, 0, 0, 0);
    for (int i = 0; i < count; ++i) {
        const std::uint16_t glyph = kDigitGlyphs[static_cast<std::size_t>(digits[i] - '0')];
        for (int row = 0; row < kGlyphHeight; ++row) {
            for (int column = 0; column < kGlyphWidth; ++column) {
                // Row 0, column 0 maps to bit 14 and row 4, column 2 to bit 0, following the glyph
                // table's top-left-first order.
                const int bit = (kGlyphHeight - 1 - row) * kGlyphWidth + (kGlyphWidth - 1 - column);
                if ((glyph >> bit) & 1) {
                    FillRect(image, x + (1 + i * kGlyphAdvance + column) * scale,
                             y + (1 + row) * scale, scale, scale, 255, 255, 255);
                }
            }
        }
    }
}

std::int64_t ReadNumber(const Image& image, int x, int y, int scale) {
    const auto lit = [&](int px, int py) {
        if (px < 0 || py < 0 || px >= image.width() || py >= image.height()) {
            return false;
        }
        const std::uint8_t* pixel = image.row(py) + static_cast<std::size_t>(px) * 3;
        // A pixel counts as lit when its three bytes average above 128, so white reads as 1 and
        // the black box as 0, with room for changes in between.
        return pixel[0] + pixel[1] + pixel[2] > 3 * 128;
    };
    std::int64_t number = -1;
    // At most 19 digits, the length of the largest std::int64_t.
    for (int i = 0; i < 19; ++i) {
        std::uint16_t glyph = 0;
        for (int row = 0; row < kGlyphHeight; ++row) {
            for (int column = 0; column < kGlyphWidth; ++column) {
                // Bits are shifted in row by row, left to right, so the first sample ends in bit
                // 14, mirroring DrawNumber. The scale / 2 offsets sample the centre of each font
                // pixel.
                glyph = static_cast<std::uint16_t>(glyph << 1);
                glyph |= lit(x + (1 + i * kGlyphAdvance + column) * scale + scale / 2,
                             y + (1 + row) * scale + scale / 2)
                             ? 1
                             : 0;
            }
        }
        const auto digit = std::find(kDigitGlyphs.begin(), kDigitGlyphs.end(), glyph);
        // The first cell group that matches no digit ends the number; if that is the first group,
        // the result stays -1.
        if (digit == kDigitGlyphs.end()) {
            break;
        }
        // max turns the starting -1 into 0 before the first digit is added.
        number = std::max<std::int64_t>(number, 0) * 10 + (digit - kDigitGlyphs.begin());
    }
    return number;
}

}  // namespace rw::media
