#include "core/ops/auto_equalize.h"

#include <gtest/gtest.h>

#include <vector>

#include "mirror_tiled.h"
#include "test_image.h"

namespace rw {
namespace {

using test::Bgr;
using test::PixelAt;
using test::SetPixel;

Bgr Grey(int v) {
    const auto b = static_cast<std::uint8_t>(v);
    return {b, b, b};
}

struct Spot {
    int x, y;
    Bgr colour;
};

// A picture of one `background` colour with a few pixels set.
Image WithSpots(int width, int height, Bgr background, const std::vector<Spot>& spots) {
    Image image(width, height);
    image.fill(background.blue, background.green, background.red);
    for (const Spot& spot : spots) {
        SetPixel(image, spot.x, spot.y, spot.colour);
    }
    return image;
}

TEST(AutoEqualizeTest, OneFlatColourIsUnchanged) {
    for (const Bgr colour : {Bgr{0, 0, 0}, Bgr{30, 160, 220}, Bgr{255, 255, 255}}) {
        const Image original = WithSpots(5, 3, colour, {});
        Image image = original;
        AutoEqualize(image);
        EXPECT_EQ(image, original) << testing::PrintToString(colour);
    }
}

TEST(AutoEqualizeTest, PixelsFollowTheirLevelRangeAndNeighbourhoodMean) {
    // 4 x 4 pictures, 16 pixels, 1/16 pixel per output level. With 15 pixels
    // on one level and 1 on another, the first spans 15 * 16 = 240 output
    // levels and the second 16. At the corner the neighbourhood repeats the
    // border, so the corner pixel counts four times, its edge neighbours twice.
    const struct {
        const char* why;
        Image image;
        std::vector<Spot> expected;  // every other pixel keeps the background
    } cases[] = {
        {// Levels 0: 0..239, 255: 239..255. The white corner's mean 4 * 255 / 9
         // = 113 lies below 239, so it goes through low: low[255] = 239.
         // Its neighbours' means 510 / 9 = 56 and 255 / 9 = 28 lie within 0..239.
         "white corner on black",
         WithSpots(4, 4, Grey(0), {{0, 0, Grey(255)}}),
         {{0, 0, Grey(239)}, {1, 0, Grey(56)}, {0, 1, Grey(56)}, {1, 1, Grey(28)}}},
        {// Levels 0: 0..15, 255: 15..255. The black corner's mean 5 * 255 / 9
         // = 141 lies above 15, so it goes through high: high[0] = 15.
         "black corner on white",
         WithSpots(4, 4, Grey(255), {{0, 0, Grey(0)}}),
         {{0, 0, Grey(15)},
          {1, 0, Grey(198)},
          {0, 1, Grey(198)},
          {1, 1, Grey(226)},
          {2, 0, Grey(255)}}},
        {// Yellow has luminance 92 * 255 div 100 = 234, range 239..255; its mean
         // (113, 113, 0) has luminance 103, below, so each channel goes through
         // low on its own: low[255] = 255 and low[0] = 0, not low[234] = 239.
         "yellow corner on black",
         WithSpots(4, 4, Grey(0), {{0, 0, Bgr{0, 255, 255}}}),
         {{0, 0, Bgr{0, 255, 255}},
          {1, 0, Bgr{0, 56, 56}},
          {0, 1, Bgr{0, 56, 56}},
          {1, 1, Bgr{0, 28, 28}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Image image = c.image;
        AutoEqualize(image);
        Image expected = WithSpots(4, 4, PixelAt(c.image, 3, 3), c.expected);
        EXPECT_EQ(image, expected);
    }
}

TEST(AutoEqualizeTest, ALevelWithinOneOutputLevelGoesThroughLow) {
    // 32 x 16 = 512 pixels, 2 per output level: the 511 black pixels fill
    // levels 0..255 (511 - 255 * 2 = 1 left), so level 100 adds one pixel
    // without reaching another level: low[100] = high[100] = 255, and its
    // channels become low[100] = 255 whatever the neighbourhood.
    Image image = WithSpots(32, 16, Grey(0), {{5, 7, Grey(100)}});
    AutoEqualize(image);
    EXPECT_EQ(PixelAt(image, 5, 7), Grey(255));
    EXPECT_EQ(PixelAt(image, 4, 6), Grey(11));  // within 0..255: the mean 100 / 9
    EXPECT_EQ(PixelAt(image, 7, 7), Grey(0));
}

TEST(AutoEqualizeTest, BandsSplitAcrossThreadsGiveTheOneThreadResult) {
    const Image tile = test::PatternImage(37, 25, 5);
    Image small = tile;
    AutoEqualize(small);
    ASSERT_NE(small, tile);
    Image large = test::MirrorTiled(tile, 3);
    AutoEqualize(large);
    EXPECT_EQ(large, test::MirrorTiled(small, 3));
}

}  // namespace
}  // namespace rw
