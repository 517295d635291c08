/*
 * Tests how a saved window rectangle is restored. It stays put on its named screen. Otherwise it
 * goes onto the screen that holds most of it, or else the primary screen. It is moved inside that
 * screen's free area, shrunk to fit it and held within the size limits. Each row pairs a saved
 * rectangle with the rectangle expected.
 */
#include "core/rules/window_placement.h"

#include <gtest/gtest.h>

#include <ostream>

namespace rw {

// Lets GoogleTest print rectangles in failure messages instead of raw bytes.
void PrintTo(const PlacementRect& r, std::ostream* os) {
    *os << "(" << r.x << ", " << r.y << ") " << r.width << " x " << r.height;
}

namespace {

// A 1920 x 1080 primary screen with a 40 px panel at the top, and a second
// 1280 x 1024 screen to its right.
const std::vector<PlacementScreen> kTwoScreens = {
    {"DP-1", {0, 40, 1920, 1040}},
    {"HDMI-1", {1920, 0, 1280, 1024}},
};

struct PlacementCase {
    // Describes the case; it is printed when that case fails.
    const char* what;
    PlacementRect saved;
    std::string screen;
    PlacementLimits limits;
    PlacementRect placed;
};

TEST(PlaceSavedWindow, KeepsMovesAndShrinksWindowsOntoTheScreens) {
    // As the cases use them, the limits read {minimum width, minimum height, maximum width,
    // maximum height}. "fixed" sets both to 420 x 300.
    const PlacementLimits none;
    const PlacementLimits main{800, 500};
    const PlacementLimits fixed{420, 300, 420, 300};
    // "Off the right and bottom" on DP-1: 1500 + 900 > 1920 gives x = 1920 - 900 = 1020, and 900 +
    // 600 > 40 + 1040 gives y = 1080 - 600 = 480. On the smaller HDMI-1 (x 1920..3200, y 0..1024)
    // the window ends at 2300, 424. A minimum of 1500 x 1200 that cannot fit is put at that
    // screen's corner 1920, 0.
    const PlacementCase cases[] = {
        {"on its screen: kept", {100, 100, 900, 600}, "DP-1", main, {100, 100, 900, 600}},
        {"on the second screen: kept", {2000, 50, 900, 600}, "HDMI-1", main, {2000, 50, 900, 600}},
        {"off the right and bottom: moved in",
         {1500, 900, 900, 600},
         "DP-1",
         main,
         {1020, 480, 900, 600}},
        {"above the panel and off the left: moved in",
         {-300, 0, 900, 600},
         "DP-1",
         main,
         {0, 40, 900, 600}},
        {"its screen gone: onto the primary",
         {3500, 500, 900, 600},
         "DP-9",
         main,
         {1020, 480, 900, 600}},
        {"its screen renamed: onto the screen holding most of it",
         {2000, 100, 900, 600},
         "DP-9",
         main,
         {2000, 100, 900, 600}},
        {"its screen now smaller: moved back onto it",
         {3000, 900, 900, 600},
         "HDMI-1",
         main,
         {2300, 424, 900, 600}},
        {"larger than its screen: shrunk to the free area",
         {-10, 0, 2500, 1400},
         "DP-1",
         none,
         {0, 40, 1920, 1040}},
        {"the minimum larger than the screen: corner on the screen",
         {100, 100, 1000, 900},
         "HDMI-1",
         {1500, 1200},
         {1920, 0, 1500, 1200}},
        {"smaller than the minimum: grown",
         {100, 100, 300, 200},
         "DP-1",
         main,
         {100, 100, 800, 500}},
        {"a fixed size: only the place is restored",
         {500, 500, 900, 100},
         "DP-1",
         fixed,
         {500, 500, 420, 300}},
    };
    for (const PlacementCase& c : cases) {
        EXPECT_EQ(PlaceSavedWindow(c.saved, c.screen, kTwoScreens, c.limits), c.placed) << c.what;
    }
}

// With no screens the position is left as it is. Only the size is clamped: width 100 rises to the
// minimum 800, and height 4000 falls to the maximum 1000.
TEST(PlaceSavedWindow, WithoutScreensOnlyTheLimitsApply) {
    EXPECT_EQ(PlaceSavedWindow({-5000, 7000, 100, 4000}, "DP-1", {}, {800, 500, 1000, 1000}),
              (PlacementRect{-5000, 7000, 800, 1000}));
}

}  // namespace
}  // namespace rw
