/*
 * Checks RotateImage against the geometry of a turn, using pattern and flat test pictures and
 * reading pixels in blue-green-red order through PixelAt. The tests cover exact quarter and half
 * turns, angles that round to no turn, canvas growth and background corners for other angles, the
 * direction of positive angles, and an INT_MAX last argument. Angles are in degrees and are
 * reduced modulo 360. Fractions below a thousandth of a degree are ignored.
 */
#include "core/ops/rotate_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "test_image.h"

namespace rw {
namespace {

using test::Bgr;
using test::PixelAt;

// kGrey is the background handed to RotateImage. kGreyPixel holds the same values in Bgr order, so
// corner pixels read back with PixelAt can be compared with it directly.
constexpr Rgb kGrey{128, 128, 128};
constexpr Bgr kGreyPixel{128, 128, 128};

TEST(RotateImageTest, QuarterTurnsMoveEveryPixelExactly) {
    const Image source = test::PatternImage(320, 240);
    const struct {
        double angle;
        bool clockwise;
    } cases[] = {// Fractions of a thousandth are dropped.
                 {90, false}, {-270, false}, {450, false},    {90.0009, false},
                 {-90, true}, {270, true},   {-90.0004, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        const Image turned = RotateImage(source, c.angle, true, kGrey);
        ASSERT_EQ(turned.width(), 240);
        ASSERT_EQ(turned.height(), 320);
        // The width of 320 and height of 240 differ, so swapping x and y wrongly would fail here
        // and not pass by symmetry.
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 320; ++x) {
                // Counter-clockwise (x, y) goes to (y, w - 1 - x); clockwise to (h - 1 - y, x).
                const Bgr moved =
                    c.clockwise ? PixelAt(turned, 239 - y, x) : PixelAt(turned, y, 319 - x);
                ASSERT_EQ(moved, PixelAt(source, x, y)) << x << ", " << y;
            }
        }
    }
}

// Odd sides of 5 by 3 expose any off-by-one in the centre. The half turn must match two
// counter-clockwise quarter turns in either direction, so its pixel (0, 0) is the source's far
// corner (4, 2).
TEST(RotateImageTest, HalfTurnIsTwoQuarterTurns) {
    const Image source = test::PatternImage(5, 3);
    const Image quarter = RotateImage(source, 90, false, kGrey);
    const Image twoQuarters = RotateImage(quarter, 90, false, kGrey);
    EXPECT_EQ(RotateImage(source, 180, true, kGrey), twoQuarters);
    EXPECT_EQ(RotateImage(source, -180, true, kGrey), twoQuarters);
    EXPECT_EQ(PixelAt(twoQuarters, 0, 0), PixelAt(source, 4, 2));
}

TEST(RotateImageTest, NoTurnLeavesThePictureUnchanged) {
    const Image source = test::PatternImage(6, 4);
    // 0.0004 and 360.0009 lie within a thousandth of a whole turn, so they must give back the
    // source exactly, size included.
    for (const double angle : {0.0, 360.0, -720.0, 0.0004, 360.0009}) {
        SCOPED_TRACE(angle);
        EXPECT_EQ(RotateImage(source, angle, true, kGrey), source);
    }
}

TEST(RotateImageTest, OtherAnglesGrowTheCanvasAndFillTheCornersWithTheBackground) {
    const Bgr picture{10, 200, 40};
    const struct {
        int width;
        int height;
        double angle;
        bool antialias;
        int expectedWidth;  // the bounding box w cos + h sin by w sin + h cos, rounded up
        int expectedHeight;
    } cases[] = {
        {100, 100, 30, true, 137, 137},  {100, 100, 30, false, 137, 137},
        {100, 100, -30, true, 137, 137}, {100, 100, 120, true, 137, 137},
        {100, 100, 45, true, 142, 142},  {100, 100, -45, false, 142, 142},
        {200, 100, 30, true, 224, 187},  {200, 100, -10, false, 215, 134},
        {200, 100, 100, true, 134, 215},
    };
    // For example, 200 x 100 at 30 degrees is 173.2 + 50 = 223.2, giving 224 wide, and 100 + 86.6
    // = 186.6, giving 187 high. At -10 degrees the width is 196.96 + 17.36 = 214.3, giving 215.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " by " << c.angle
                                        << (c.antialias ? " antialiased" : ""));
        Image source(c.width, c.height);
        source.fill(picture.blue, picture.green, picture.red);
        const Image turned = RotateImage(source, c.angle, c.antialias, kGrey);
        ASSERT_EQ(turned.width(), c.expectedWidth);
        ASSERT_EQ(turned.height(), c.expectedHeight);
        const int right = turned.width() - 1;
        const int bottom = turned.height() - 1;
        // A picture turned by anything but a quarter turn never reaches the bounding box corners,
        // so all four must be exactly the background.
        EXPECT_EQ(PixelAt(turned, 0, 0), kGreyPixel);
        EXPECT_EQ(PixelAt(turned, right, 0), kGreyPixel);
        EXPECT_EQ(PixelAt(turned, 0, bottom), kGreyPixel);
        EXPECT_EQ(PixelAt(turned, right, bottom), kGreyPixel);
        // A flat picture keeps its colour inside: every pixel of the circle it covers
        // around the centre, whatever the turn.
        const double radius = std::min(c.width, c.height) / 2.0 - 2.0;
        // For a 100 x 100 picture the radius is 48, and the area check below allows 2 x (100 +
        // 100) = 400 pixels of slack.
        int pictureCount = 0;
        int blended = 0;
        for (int y = 0; y <= bottom; ++y) {
            for (int x = 0; x <= right; ++x) {
                const Bgr p = PixelAt(turned, x, y);
                const double dx = x - right / 2.0;
                const double dy = y - bottom / 2.0;
                if (dx * dx + dy * dy < radius * radius) {
                    ASSERT_EQ(p, picture) << x << ", " << y;
                }
                pictureCount += p == picture;
                // Only pixels that are neither the picture colour nor the background count as
                // blended. Antialiasing must produce some at the slanted edges, and the plain turn
                // none.
                blended += p != picture && p != kGreyPixel;
            }
        }
        // The turned picture keeps its area, within the edge pixels.
        EXPECT_NEAR(pictureCount, c.width * c.height, 2 * (c.width + c.height));
        if (c.antialias) {
            EXPECT_GT(blended, 0);
        } else {
            EXPECT_EQ(blended, 0);
        }
    }
}

TEST(RotateImageTest, TurnsCounterClockwiseForPositiveAngles) {
    // A dark mark at the right end of a bright bar in the middle of the picture
    // moves up when turned counter-clockwise and down when turned clockwise.
    Image source(41, 41);
    source.fill(255, 255, 255);
    for (int x = 30; x < 40; ++x) {
        for (int y = 18; y <= 22; ++y) {
            test::SetPixel(source, x, y, Bgr{0, 0, 0});
        }
    }
    for (const double angle : {20.0, -20.0}) {
        SCOPED_TRACE(angle);
        const Image turned = RotateImage(source, angle, false, Rgb{255, 255, 255});
        long sumY = 0;
        long count = 0;
        for (int y = 0; y < turned.height(); ++y) {
            for (int x = 0; x < turned.width(); ++x) {
                if (PixelAt(turned, x, y) == Bgr{0, 0, 0}) {
                    sumY += y;
                    ++count;
                }
            }
        }
        ASSERT_GT(count, 0);
        const double centreY = (turned.height() - 1) / 2.0;
        // The dark block spans x 30 to 39, so its centroid sits at 34.5, about 14 pixels right of
        // the centre at 20. Rows grow downwards, so a counter-clockwise turn gives a negative
        // offset.
        const double markY = static_cast<double>(sumY) / count;
        // The mark sits about 14 pixels right of the centre: sin 20 degrees x 14 is 4.8.
        EXPECT_NEAR(markY - centreY, angle > 0 ? -4.8 : 4.8, 1.0);
    }
}

// Every angle and antialias setting must give exactly the same image with and without INT_MAX as
// the extra last argument.
TEST(RotateImageTest, SharingTheRowsAmongCoresGivesTheOneThreadResult) {
    const Image source = test::PatternImage(180, 130, 3);
    for (const double angle : {90.0, -90.0, 33.3, -12.5}) {
        for (const bool antialias : {false, true}) {
            SCOPED_TRACE(testing::Message() << angle << " " << antialias);
            EXPECT_EQ(RotateImage(source, angle, antialias, kGrey),
                      RotateImage(source, angle, antialias, kGrey, INT_MAX));
        }
    }
}

}  // namespace
}  // namespace rw
