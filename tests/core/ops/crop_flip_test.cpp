/*
 * Checks CropImage and FlipImage on the pattern picture by comparing each output pixel with the
 * source pixel it should come from. A crop rectangle is clipped to the picture, and a rectangle
 * that is empty or wholly outside gives back the whole picture. Flips are checked pixel by pixel,
 * as their own inverse, and on an empty image.
 */
#include "core/ops/crop_flip.h"

#include <gtest/gtest.h>

#include "test_image.h"

namespace rw {
namespace {

using test::PixelAt;

TEST(CropImageTest, TakesTheRectangleClippedToThePicture) {
    const Image source = test::PatternImage(6, 4);
    // Each case gives the requested rectangle and the rectangle expected after clipping. For
    // example, left -2 with width 4 keeps columns 0..1, giving left 0 and width 2, and top -1 with
    // height 3 keeps rows 0..1.
    const struct {
        const char* what;
        int left, top, width, height;
        int expectedLeft, expectedTop, expectedWidth, expectedHeight;
    } cases[] = {
        {"inside", 1, 2, 3, 2, 1, 2, 3, 2},
        {"one pixel", 5, 3, 1, 1, 5, 3, 1, 1},
        {"whole picture", 0, 0, 6, 4, 0, 0, 6, 4},
        {"past the right and bottom edges", 4, 1, 10, 9999, 4, 1, 2, 3},
        {"starting left of and above the picture", -2, -1, 4, 3, 0, 0, 2, 2},
        {"covering more than the picture", -5, -5, 100, 100, 0, 0, 6, 4},
        {"zero width", 1, 1, 0, 2, 0, 0, 6, 4},
        {"zero height", 1, 1, 2, 0, 0, 0, 6, 4},
        {"entirely right of the picture", 6, 0, 3, 3, 0, 0, 6, 4},
        {"entirely below the picture", 0, 9999, 3, 3, 0, 0, 6, 4},
        {"entirely above the picture", 0, -3, 3, 3, 0, 0, 6, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Image cropped = CropImage(source, c.left, c.top, c.width, c.height);
        ASSERT_EQ(cropped.width(), c.expectedWidth);
        ASSERT_EQ(cropped.height(), c.expectedHeight);
        // Pixels are compared through the expected offset, so a crop of the right size that
        // started at the wrong corner still fails.
        for (int y = 0; y < cropped.height(); ++y) {
            for (int x = 0; x < cropped.width(); ++x) {
                ASSERT_EQ(PixelAt(cropped, x, y),
                          PixelAt(source, x + c.expectedLeft, y + c.expectedTop))
                    << x << ", " << y;
            }
        }
    }
}

TEST(FlipImageTest, MirrorsRowsOrReversesTheirOrder) {
    // Width 5 gives rows with padding, and an odd count leaves a middle column in place.
    const Image source = test::PatternImage(5, 3);
    const Image horizontal = FlipImage(source, FlipDirection::Horizontal);
    const Image vertical = FlipImage(source, FlipDirection::Vertical);
    ASSERT_EQ(horizontal.width(), 5);
    ASSERT_EQ(horizontal.height(), 3);
    ASSERT_EQ(vertical.width(), 5);
    ASSERT_EQ(vertical.height(), 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            // A horizontal flip sends column x to 4 - x on the same row; a vertical flip sends row
            // y to 2 - y in the same column.
            EXPECT_EQ(PixelAt(horizontal, 4 - x, y), PixelAt(source, x, y)) << x << ", " << y;
            EXPECT_EQ(PixelAt(vertical, x, 2 - y), PixelAt(source, x, y)) << x << ", " << y;
        }
    }
    // Flipping twice in the same direction must give back the source.
    for (const FlipDirection direction : {FlipDirection::Horizontal, FlipDirection::Vertical}) {
        EXPECT_EQ(FlipImage(FlipImage(source, direction), direction), source);
    }
    // An empty input gives an empty result rather than failing.
    EXPECT_TRUE(FlipImage(Image(), FlipDirection::Horizontal).isEmpty());
}

}  // namespace
}  // namespace rw
