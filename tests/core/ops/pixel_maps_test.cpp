/*
 * Checks the in-place pixel maps NegativeImage, ShiftRGB and ContrastImage. One-row pictures built
 * by RowOf carry hand-worked values. The pattern picture checks that neutral settings change
 * nothing and that a negative undoes itself, and a mirror-tiled picture must map like its tile.
 */
#include "core/ops/pixel_maps.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "mirror_tiled.h"
#include "test_image.h"

namespace rw {
namespace {

using test::Bgr;
using test::PixelAt;
using test::SetPixel;

// A picture of `width` x 1 from the given pixels.
Image RowOf(std::initializer_list<Bgr> pixels) {
    // The width is the number of pixels given; SetPixel fills them from left to right.
    Image image(static_cast<int>(pixels.size()), 1);
    int x = 0;
    for (const Bgr& pixel : pixels) {
        SetPixel(image, x++, 0, pixel);
    }
    return image;
}

TEST(PixelMapsTest, NeutralSettingsLeaveThePictureUnchanged) {
    const Image original = test::PatternImage(13, 7);
    Image contrast = original;
    ContrastImage(contrast, 0);
    EXPECT_EQ(contrast, original);
    Image shifted = original;
    ShiftRGB(shifted, 0, 0, 0);
    EXPECT_EQ(shifted, original);
}

TEST(PixelMapsTest, NegativeInvertsEveryChannelAndTwiceRestores) {
    Image image = RowOf({{0, 100, 255}, {1, 128, 254}});
    NegativeImage(image);
    // Each channel becomes 255 - v, so 100 becomes 155 and 128 becomes 127.
    EXPECT_EQ(PixelAt(image, 0, 0), (Bgr{255, 155, 0}));
    EXPECT_EQ(PixelAt(image, 1, 0), (Bgr{254, 127, 1}));

    const Image original = test::PatternImage(13, 7);
    Image twice = original;
    NegativeImage(twice);
    // The first negative must change the picture; otherwise restoring it on the second pass would
    // prove nothing.
    EXPECT_NE(twice, original);
    NegativeImage(twice);
    EXPECT_EQ(twice, original);
}

TEST(PixelMapsTest, ShiftRgbAddsPerChannelAndClamps) {
    // The pixel is in blue, green, red order, but the amounts are in red, green, blue order, as
    // ShiftRGB takes them. For example, red 250 + 10 clamps to 255, green 128 - 200 clamps to 0
    // and blue 10 - 20 clamps to 0.
    const struct {
        Bgr pixel;
        int red, green, blue;
        Bgr shifted;
    } cases[] = {
        {{10, 20, 30}, 1, 2, 3, {13, 22, 31}},
        {{10, 128, 250}, 10, -200, -20, {0, 0, 255}},
        {{0, 128, 255}, 255, 255, 255, {255, 255, 255}},
        {{0, 128, 255}, -255, -255, -255, {0, 0, 0}},
        {{200, 100, 50}, -50, 0, 55, {255, 100, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.red << ", " << c.green << ", " << c.blue);
        Image image = RowOf({c.pixel});
        ShiftRGB(image, c.red, c.green, c.blue);
        EXPECT_EQ(PixelAt(image, 0, 0), c.shifted);
    }
}

TEST(PixelMapsTest, ContrastScalesAroundEachChannelMean) {
    // Means: blue (120 + 130) / 2 = 125, green (0 + 255) / 2 = 127, red 100.
    const Image original = RowOf({{120, 0, 100}, {130, 255, 101}});
    // Contrast -100 gives a factor of zero, so every pixel takes the channel means (125, 127,
    // 100).
    const struct {
        int contrast;
        Bgr first, second;
    } cases[] = {
        // Eleven times: (v - M) * 11 + M, clamped.
        {100, {70, 0, 100}, {180, 255, 111}},
        // K = 52428: -5 * 52428 / 65536 = -3.99..., truncated toward zero to -3.
        {-4, {122, 26, 100}, {128, 229, 100}},
        {-100, {125, 127, 100}, {125, 127, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contrast);
        Image image = original;
        ContrastImage(image, c.contrast);
        EXPECT_EQ(PixelAt(image, 0, 0), c.first);
        EXPECT_EQ(PixelAt(image, 1, 0), c.second);
    }
}

TEST(PixelMapsTest, ContrastMeanDividesEachRowBeforeTheColumn) {
    // Blue rows (0, 1) and (1, 2): row means 0 and 1, mean (0 + 1) div 2 = 0,
    // where the whole sum 4 / 4 would give 1. Green likewise 100 against 101;
    // red is flat at 200.
    Image image(2, 2);
    SetPixel(image, 0, 0, {0, 100, 200});
    SetPixel(image, 1, 0, {1, 101, 200});
    SetPixel(image, 0, 1, {1, 101, 200});
    SetPixel(image, 1, 1, {2, 102, 200});
    // With the factor at zero, each pixel becomes the mean itself, which exposes how the mean was
    // rounded.
    ContrastImage(image, -100);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(PixelAt(image, x, y), (Bgr{0, 100, 200})) << x << ", " << y;
        }
    }
}

// Contrast is taken on both sides of zero, because its per-channel mean depends on every row of
// the picture, not just the pixel.
TEST(PixelMapsTest, BandsSplitAcrossThreadsGiveTheOneThreadResult) {
    const std::pair<std::string, std::function<void(Image&)>> operations[] = {
        {"negative", [](Image& image) { NegativeImage(image); }},
        {"contrast 37", [](Image& image) { ContrastImage(image, 37); }},
        {"contrast -60", [](Image& image) { ContrastImage(image, -60); }},
        {"shift rgb", [](Image& image) { ShiftRGB(image, 40, -70, 100); }},
    };
    const Image tile = test::PatternImage(37, 25, 3);
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        test::ExpectTiledAsTile(tile, operation);
    }
}

}  // namespace
}  // namespace rw
