/*
 * Checks two sizing rules of the main window against fixed tables. FormResizeGeometry clamps a
 * requested size to at least 800 x 500 and places the directory edit and the format list from the
 * clamped width. GrowWindowForGifCanvas enlarges a window so a GIF canvas fits, without reaching
 * the screen's size.
 */
#include "core/rules/main_window_geometry.h"

#include <gtest/gtest.h>

namespace rw {
namespace {

// Width and height are clamped separately, so 799 x 501 gives 800 x 501. directoryEditWidth is the
// clamped width less 305 and formatListLeft is the width less 75, so a width of 1920 gives 1615
// and 1845.
TEST(MainWindowGeometryTest, NeverBelowMinimumAndBottomBarFollowsTheWidth) {
    const struct {
        int width;
        int height;
        MainWindowGeometry expected;
    } cases[] = {
        {700, 400, {800, 500, 495, 725}},       {0, 0, {800, 500, 495, 725}},
        {800, 500, {800, 500, 495, 725}},       {799, 501, {800, 501, 495, 725}},
        {801, 499, {801, 500, 496, 726}},       {1000, 700, {1000, 700, 695, 925}},
        {1920, 1080, {1920, 1080, 1615, 1845}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const MainWindowGeometry g = FormResizeGeometry(c.width, c.height);
        EXPECT_EQ(g.width, c.expected.width);
        EXPECT_EQ(g.height, c.expected.height);
        EXPECT_EQ(g.directoryEditWidth, c.expected.directoryEditWidth);
        EXPECT_EQ(g.formatListLeft, c.expected.formatListLeft);
    }
}

// Each side grows by how far the canvas passes 540 x 165: 640 x 480 needs 800 + 100 by 500 + 315.
// A larger window is left as it is. A canvas that would bring the window to the full 1920 x 1080
// leaves it unchanged, while one pixel less on each side is accepted.
TEST(MainWindowGeometryTest, GifCanvasGrowsTheWindowButNeverShrinksIt) {
    const WindowSize screen{1920, 1080};
    const struct {
        WindowSize window;
        WindowSize canvas;
        WindowSize expected;
    } cases[] = {
        {{800, 500}, {640, 480}, {900, 815}},    // both sides grow
        {{800, 500}, {540, 165}, {800, 500}},    // at the thresholds nothing grows
        {{800, 500}, {541, 166}, {801, 501}},    // just past them
        {{1000, 900}, {640, 480}, {1000, 900}},  // already large enough
        {{800, 500}, {1660, 745}, {800, 500}},   // would reach the screen's edge
        {{800, 500}, {1659, 744}, {1919, 1079}}, {{800, 500}, {0, 0}, {800, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.canvas.width << " x " << c.canvas.height);
        EXPECT_EQ(GrowWindowForGifCanvas(c.window, c.canvas, screen), c.expected);
    }
}

}  // namespace
}  // namespace rw
