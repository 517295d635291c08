/*
 * Checks the palette reduction functions on pictures built in place. ReduceColours and
 * ReduceColoursKeeping turn an Image into an IndexedImage: a palette plus one index byte per
 * pixel. ExpandIndexed turns it back, so most tests reduce, expand and compare the result with the
 * source. Colour sets are compared as ordered (red, green, blue) tuples, taken from the palette by
 * Key and from pixels by ColoursOf.
 */
#include "core/codecs/colour_reduction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <tuple>
#include <vector>

#include "core/base/error.h"
#include "test_image.h"

namespace rw {
namespace {

using test::Bgr;
using test::PixelAt;
using test::SetPixel;

// Orders a palette entry red first so palettes can go into a std::set and compare with ColoursOf,
// which reads pixels stored blue first.
std::tuple<int, int, int> Key(const Rgb& c) {
    return {c.red, c.green, c.blue};
}

// Each distinct colour is kept once, so the result depends neither on pixel order nor on how often
// a colour repeats.
std::set<std::tuple<int, int, int>> ColoursOf(const Image& image) {
    std::set<std::tuple<int, int, int>> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Bgr p = PixelAt(image, x, y);
            colours.insert({p.red, p.green, p.blue});
        }
    }
    return colours;
}

// Four colours in blocks and single pixels, none of them black or white.
Image FourColourImage() {
    const Bgr colours[] = {{200, 30, 10}, {15, 160, 250}, {90, 90, 90}, {0, 255, 128}};
    Image image(13, 7);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 13; ++x) {
            // Blocks of three columns and a faster change on odd columns mix wide areas with
            // single pixels: (4, 1) gives (1 + 1) % 4 = 2 and (5, 1) gives (1 + 2) % 4 = 3. Row 0
            // alone runs x / 3 from 0 to 4, so all four colours appear.
            SetPixel(image, x, y, colours[(x / 3 + y * (x % 2 + 1)) % 4]);
        }
    }
    return image;
}

Image Gradient(int width, int height) {
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Blue grows with x, green with y and red with x + y, each reaching 255 at the far
            // edge; on 96 x 64 the pixel (95, 63) is 255 in all three.
            SetPixel(image, x, y,
                     {std::uint8_t(x * 255 / (width - 1)), std::uint8_t(y * 255 / (height - 1)),
                      std::uint8_t((x + y) * 255 / (width + height - 2))});
        }
    }
    return image;
}

TEST(ReduceColoursTest, KeepsExactlyThePicturesColoursWhenItHasNoMore) {
    const Image image = FourColourImage();
    // For any count from four up, the reduction may neither merge nor invent a colour, so
    // expanding must give the picture back byte for byte.
    for (const int colours : {4, 5, 16, 256}) {
        SCOPED_TRACE(colours);
        const IndexedImage indexed = ReduceColours(image, colours);
        ASSERT_EQ(indexed.palette.size(), 4u);
        std::set<std::tuple<int, int, int>> palette;
        for (const Rgb& c : indexed.palette) {
            palette.insert(Key(c));
        }
        EXPECT_EQ(palette, ColoursOf(image));
        EXPECT_EQ(ExpandIndexed(indexed), image);
    }
}

// A flat grey becomes a pattern of white dots as dense as the grey is light,
// which a plain threshold would make all black or all white.
TEST(ReduceColoursTest, TwoColoursAreBlackAndWhiteDitheredByLuminance) {
    // whiteShare is the grey's luminance with weights 0.30, 0.59 and 0.11 for red, green and blue;
    // 64 / 255 gives about 0.25.
    const struct {
        Bgr colour;
        double whiteShare;
    } cases[] = {
        {{0, 0, 0}, 0.0},        {{255, 255, 255}, 1.0}, {{64, 64, 64}, 0.25},
        {{191, 191, 191}, 0.75}, {{0, 0, 255}, 0.30},  // red is darker than it looks in RGB
        {{0, 255, 0}, 0.59},     {{255, 0, 0}, 0.11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "r " << int{c.colour.red} << " g " << int{c.colour.green}
                                        << " b " << int{c.colour.blue});
        Image image(40, 30);
        // fill takes the channels blue first, like Bgr.
        image.fill(c.colour.blue, c.colour.green, c.colour.red);
        const IndexedImage indexed = ReduceColours(image, 2);
        // Black is index 0 and white is index 1, so summing the indices counts the white pixels.
        ASSERT_EQ(indexed.palette, (std::vector<Rgb>{{0, 0, 0}, {255, 255, 255}}));
        ASSERT_EQ(indexed.indices.size(), 1200u);
        int white = 0;
        for (const std::uint8_t index : indexed.indices) {
            ASSERT_LE(index, 1);
            white += index;
        }
        // A tolerance of 0.02 on 1200 pixels allows 24 pixels either way.
        EXPECT_NEAR(white / 1200.0, c.whiteShare, 0.02);
    }
}

TEST(ReduceColoursTest, SixteenColoursStayCloseToAGradient) {
    const Image image = Gradient(96, 64);
    const IndexedImage indexed = ReduceColours(image, 16);
    EXPECT_LE(indexed.palette.size(), 16u);
    EXPECT_GE(indexed.palette.size(), 8u);
    const Image expanded = ExpandIndexed(indexed);
    EXPECT_LE(ColoursOf(expanded).size(), 16u);

    // Dithering moves single pixels a long way, so the average of 4 x 4
    // blocks is compared, as an eye at a distance sees it.
    double error = 0;
    int samples = 0;
    for (int by = 0; by < 64; by += 4) {
        for (int bx = 0; bx < 96; bx += 4) {
            for (int channel = 0; channel < 3; ++channel) {
                int original = 0;
                int reduced = 0;
                for (int y = by; y < by + 4; ++y) {
                    for (int x = bx; x < bx + 4; ++x) {
                        // Rows hold three bytes per pixel, so x * 3 + channel picks one channel of
                        // pixel x.
                        original += image.row(y)[x * 3 + channel];
                        reduced += expanded.row(y)[x * 3 + channel];
                    }
                }
                // Each sample is the difference of two 4 x 4 block averages: 24 x 16 blocks times
                // 3 channels give 1152 samples, whose mean must stay under 6 of 255 levels.
                error += std::abs(original - reduced) / 16.0;
                ++samples;
            }
        }
    }
    EXPECT_LT(error / samples, 6.0);
}

TEST(ReduceColoursTest, RefusesColourCountsOutsideTwoTo256AndEmptyPictures) {
    const Image image = FourColourImage();
    for (const int colours : {-1, 0, 1, 257, 65536}) {
        SCOPED_TRACE(colours);
        EXPECT_THROW(ReduceColours(image, colours), Error);
    }
    EXPECT_NO_THROW(ReduceColours(image, 2));
    // The count need not be a power of two.
    EXPECT_NO_THROW(ReduceColours(image, 3));
    EXPECT_NO_THROW(ReduceColours(image, 256));
    // A default Image has no pixels and is refused whatever the count.
    EXPECT_THROW(ReduceColours(Image(), 16), Error);
}

// Fixed colours are in the palette exactly, whether the picture uses them or
// not, and pixels of those colours keep them; the rest of the palette serves
// the picture.
TEST(ReduceColoursKeepingTest, FixedColoursStayExactlyAndCountAmongTheColours) {
    const std::vector<Rgb> fixed = {
        {0, 0, 0}, {255, 255, 255}, {0x80, 0x80, 0}, {0xA6, 0xCA, 0xF0}};
    Image image = Gradient(96, 64);
    for (int x = 0; x < 10; ++x) {
        // These bytes are the fourth fixed colour written blue first, so the first ten pixels of
        // row 0 carry it exactly.
        SetPixel(image, x, 0, {0xF0, 0xCA, 0xA6});
    }
    // Speeds 1, 8 and 10 are accepted; 0 and 11 are refused below.
    for (const int speed : {1, 8, 10}) {
        SCOPED_TRACE(speed);
        const IndexedImage indexed = ReduceColoursKeeping(image, 12, fixed, speed);
        EXPECT_LE(indexed.palette.size(), 12u);
        // More entries than the four fixed ones shows room was left for colours taken from the
        // gradient.
        EXPECT_GT(indexed.palette.size(), fixed.size());
        for (const Rgb& colour : fixed) {
            EXPECT_NE(std::find(indexed.palette.begin(), indexed.palette.end(), colour),
                      indexed.palette.end())
                << int{colour.red} << "," << int{colour.green} << "," << int{colour.blue};
        }
        const Image expanded = ExpandIndexed(indexed);
        for (int x = 0; x < 10; ++x) {
            EXPECT_EQ(PixelAt(expanded, x, 0), (Bgr{0xF0, 0xCA, 0xA6})) << x;
        }
    }
    // A count of 3 cannot hold four fixed colours.
    EXPECT_THROW(ReduceColoursKeeping(image, 3, fixed, 4), Error);
    // With no fixed colours, a count of 2 is still refused here, though ReduceColours accepts it.
    EXPECT_THROW(ReduceColoursKeeping(image, 2, {}, 4), Error);
    EXPECT_THROW(ReduceColoursKeeping(image, 16, fixed, 0), Error);
    EXPECT_THROW(ReduceColoursKeeping(image, 16, fixed, 11), Error);
    EXPECT_THROW(ReduceColoursKeeping(Image(), 16, fixed, 4), Error);
}

TEST(ExpandIndexedColoursTest, MapsEveryIndexThroughThePalette) {
    IndexedImage indexed;
    indexed.width = 3;
    indexed.height = 2;
    indexed.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    // Indices run row by row, so index 2 at (0, 0) gives Rgb {70, 80, 90}, which reads back as Bgr
    // {90, 80, 70}.
    indexed.indices = {2, 0, 1, 1, 1, 0};
    const Image image = ExpandIndexed(indexed);
    ASSERT_EQ(image.width(), 3);
    ASSERT_EQ(image.height(), 2);
    const Bgr expected[2][3] = {{{90, 80, 70}, {30, 20, 10}, {60, 50, 40}},
                                {{60, 50, 40}, {60, 50, 40}, {30, 20, 10}}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(PixelAt(image, x, y), expected[y][x]) << x << "," << y;
        }
    }

    // Index 3 lies past a three-entry palette.
    indexed.indices[4] = 3;
    EXPECT_THROW(ExpandIndexed(indexed), Error);
    // Five indices cannot fill a 3 x 2 picture.
    indexed.indices.pop_back();
    EXPECT_THROW(ExpandIndexed(indexed), Error);
}

TEST(ExpandIndexedColoursTest, RoundTripKeepsTheSize) {
    const struct {
        int width;
        int height;
    } sizes[] = {{1, 1}, {3, 2}, {5, 7}, {33, 1}, {1, 9}, {130, 17}};
    for (const auto& s : sizes) {
        for (const int colours : {2, 16, 256}) {
            SCOPED_TRACE(testing::Message() << s.width << " x " << s.height << ", " << colours);
            const IndexedImage indexed =
                ReduceColours(test::PatternImage(s.width, s.height), colours);
            EXPECT_EQ(indexed.width, s.width);
            EXPECT_EQ(indexed.height, s.height);
            // Indices carry no row padding, so their count is width times height even for widths
            // that are not multiples of four.
            EXPECT_EQ(indexed.indices.size(), static_cast<std::size_t>(s.width) * s.height);
            const Image expanded = ExpandIndexed(indexed);
            EXPECT_EQ(expanded.width(), s.width);
            EXPECT_EQ(expanded.height(), s.height);
        }
    }
}

}  // namespace
}  // namespace rw
