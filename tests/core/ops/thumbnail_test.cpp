#include "core/ops/thumbnail.h"

#include <gtest/gtest.h>

#include "core/frames/frame_store.h"
#include "test_image.h"

namespace rw {
namespace {

using test::Bgr;
using test::PixelAt;
using test::SetPixel;

TEST(ThumbnailTest, FitsTheBoxKeepingTheAspectRatio) {
    const struct {
        int width;
        int height;
        int minWidth;  // rounding may give either of two widths
        int maxWidth;
        int expectedHeight;
    } cases[] = {
        {1920, 1080, 170, 171, 96},  // wide: limited by the height
        {1080, 1920, 54, 54, 96},    // tall
        {400, 100, 192, 192, 48},    // very wide: limited by the width
        {193, 96, 192, 192, 95},     // one pixel too wide
        {192, 97, 190, 190, 96},     // one pixel too high
        {10000, 10, 192, 192, 1},    // never a side of zero
        {10, 10000, 1, 1, 96},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const Image thumb =
            MakeThumbnail(test::PatternImage(c.width, c.height), kThumbnailWidth, kThumbnailHeight);
        EXPECT_GE(thumb.width(), c.minWidth);
        EXPECT_LE(thumb.width(), c.maxWidth);
        EXPECT_EQ(thumb.height(), c.expectedHeight);
    }
}

TEST(ThumbnailTest, PicturesThatFitAreUnchanged) {
    for (const auto& [w, h] : {std::pair{1, 1}, {3, 2}, {192, 96}, {100, 96}, {192, 10}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        const Image picture = test::PatternImage(w, h);
        EXPECT_EQ(MakeThumbnail(picture, kThumbnailWidth, kThumbnailHeight), picture);
    }
    EXPECT_TRUE(MakeThumbnail(Image(), kThumbnailWidth, kThumbnailHeight).isEmpty());
}

TEST(ThumbnailTest, BlackAndWhiteCheckerAveragesToMidGrey) {
    Image checker(2, 2);
    SetPixel(checker, 0, 0, {255, 255, 255});
    SetPixel(checker, 1, 1, {255, 255, 255});
    const Image thumb = MakeThumbnail(checker, 1, 1);
    ASSERT_EQ(thumb.width(), 1);
    ASSERT_EQ(thumb.height(), 1);
    const Bgr grey = PixelAt(thumb, 0, 0);
    for (int channel : {grey.blue, grey.green, grey.red}) {
        EXPECT_GE(channel, 127);
        EXPECT_LE(channel, 128);
    }
}

// Each 2 x 2 quarter of a 4 x 4 picture becomes one pixel holding its average,
// in the same place and with channels kept apart.
TEST(ThumbnailTest, EachTargetPixelAveragesItsOwnBlock) {
    const Bgr quarters[2][2][4] = {
        {{{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {60, 0, 0}},         // top left: blue 90
         {{0, 40, 0}, {0, 40, 0}, {0, 40, 0}, {0, 44, 0}}},         // top right: green 41
        {{{0, 0, 255}, {0, 0, 255}, {0, 0, 1}, {0, 0, 1}},          // bottom left: red 128
         {{10, 20, 30}, {10, 20, 30}, {10, 20, 30}, {10, 20, 30}}}  // bottom right: as is
    };
    const Bgr expected[2][2] = {{{90, 0, 0}, {0, 41, 0}}, {{0, 0, 128}, {10, 20, 30}}};

    Image picture(4, 4);
    for (int qy = 0; qy < 2; ++qy) {
        for (int qx = 0; qx < 2; ++qx) {
            for (int i = 0; i < 4; ++i) {
                SetPixel(picture, qx * 2 + i % 2, qy * 2 + i / 2, quarters[qy][qx][i]);
            }
        }
    }
    const Image thumb = MakeThumbnail(picture, 2, 2);
    ASSERT_EQ(thumb.width(), 2);
    ASSERT_EQ(thumb.height(), 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(PixelAt(thumb, x, y), expected[y][x]) << x << "," << y;
        }
    }
}

TEST(ThumbnailTest, LargePictureKeepsItsColoursAndLayout) {
    // Left half one colour, right half another: the thumbnail shows both halves
    // unmixed except at most one column where they meet.
    const Bgr left{10, 200, 77};
    const Bgr right{250, 5, 130};
    Image picture(1920, 1080);
    for (int y = 0; y < 1080; ++y) {
        for (int x = 0; x < 1920; ++x) {
            SetPixel(picture, x, y, x < 960 ? left : right);
        }
    }
    const Image thumb = MakeThumbnail(picture, kThumbnailWidth, kThumbnailHeight);
    const int w = thumb.width();
    int mixedColumns = 0;
    for (int x = 0; x < w; ++x) {
        const Bgr top = PixelAt(thumb, x, 0);
        for (int y = 1; y < thumb.height(); ++y) {
            ASSERT_EQ(PixelAt(thumb, x, y), top) << x << "," << y;
        }
        if (x < w / 2 - 1) {
            EXPECT_EQ(top, left) << x;
        } else if (x > w / 2 + 1) {
            EXPECT_EQ(top, right) << x;
        } else if (!(top == left) && !(top == right)) {
            ++mixedColumns;
        }
    }
    EXPECT_LE(mixedColumns, 1);
}

}  // namespace
}  // namespace rw
