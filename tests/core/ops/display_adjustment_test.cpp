/*
 * Checks the display adjustment pieces in the order they build on each other. ContrastFactor turns
 * a setting into a fixed-point factor where 65536 is one, and AdjustChannel adds an offset, scales
 * around 128 by that factor and clamps. AdjustmentTables gives per-channel lookups, and
 * ApplyDisplayAdjustment writes the adjusted source into a target resized to match.
 */
#include "core/ops/display_adjustment.h"

#include <gtest/gtest.h>

#include "test_image.h"

namespace rw {
namespace {

// Positive contrast c gives 1 + c / 10, so 5 gives 1.5 * 65536 = 98304. Negative c gives 1 -
// sqrt(-c / 100), so -4 gives 0.8 * 65536 = 52428 after truncation, and -100 gives 0.
TEST(DisplayAdjustmentTest, ContrastFactorGrowsLinearlyAndShrinksBySquareRoot) {
    const struct {
        int contrast;
        std::int64_t factor;
    } cases[] = {
        {0, 65536}, {5, 98304}, {100, 720896}, {-1, 58982}, {-4, 52428}, {-50, 19195}, {-100, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ContrastFactor(c.contrast), c.factor) << c.contrast;
    }
}

// The offset is added before scaling around 128. For example, 200 at contrast 5 gives (200 - 128)
// * 1.5 + 128 = 236, and 58 + 70 = 128 stays at 128 whatever the factor.
TEST(DisplayAdjustmentTest, ChannelIsOffsetScaledAroundTheMiddleAndClamped) {
    const struct {
        int value;
        int offset;
        int contrast;
        int drawn;
    } cases[] = {
        {100, 0, 0, 100},
        {100, 30, 0, 130},
        {250, 10, 0, 255},
        {5, -10, 0, 0},
        {0, -255, 0, 0},
        {255, 255, 0, 255},
        {200, 0, 5, 236},
        {100, 0, 5, 86},
        {200, 0, 100, 255},
        {50, 0, 100, 0},
        {255, 0, -100, 128},
        {0, 0, -100, 128},
        {228, 0, -50, 157},
        {28, 0, -50, 99},
        {58, 70, -4, 128},
        // The scaled value truncates toward zero on both sides of the middle.
        {129, 0, -4, 128},
        {127, 0, -4, 128},
        {0, 0, -4, 26},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "v " << c.value << ", o " << c.offset << ", c " << c.contrast);
        EXPECT_EQ(AdjustChannel(c.value, c.offset, ContrastFactor(c.contrast)), c.drawn);
    }
}

// Index 0 is blue (100 + 10 = 110), index 1 is green (100 - 20 = 80) and index 2 is red (100 + 30
// = 130), whatever order the settings are named in.
TEST(DisplayAdjustmentTest, TablesAreInBlueGreenRedOrder) {
    const ChannelTables tables = AdjustmentTables({.red = 30, .green = -20, .blue = 10});
    EXPECT_EQ(tables[0][100], 110);
    EXPECT_EQ(tables[1][100], 80);
    EXPECT_EQ(tables[2][100], 130);
}

TEST(DisplayAdjustmentTest, AdjustedCopyLeavesTheSourceAlone) {
    // 5 pixels wide: each row carries a byte of padding.
    const Image source = test::PatternImage(5, 3);
    const Image original = source;
    const DisplayAdjustment adjustment{.red = 40, .green = -30, .blue = 10, .contrast = -4};
    const std::int64_t factor = ContrastFactor(-4);

    // Starting at 2 x 7 forces the call to reshape the target to 5 x 3 rather than write into the
    // old shape.
    Image target(2, 7);  // a differently shaped leftover
    ApplyDisplayAdjustment(source, adjustment, target);
    EXPECT_EQ(source, original);
    ASSERT_EQ(target.width(), 5);
    ASSERT_EQ(target.height(), 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
            const test::Bgr from = test::PixelAt(source, x, y);
            // The expected pixel uses AdjustChannel with blue 10, green -30 and red 40, in blue,
            // green, red order.
            EXPECT_EQ(test::PixelAt(target, x, y),
                      (test::Bgr{AdjustChannel(from.blue, 10, factor),
                                 AdjustChannel(from.green, -30, factor),
                                 AdjustChannel(from.red, 40, factor)}));
        }
    }

    // No adjustment: an exact copy, over whatever the target held.
    ApplyDisplayAdjustment(source, {}, target);
    // The target still holds the adjusted picture from the call above, so it matches the source
    // only if the call overwrote all of it.
    EXPECT_EQ(target, source);
    EXPECT_EQ(source, original);
}

}  // namespace
}  // namespace rw
