/*
 * Checks the time ruler drawn across a strip. It covers the tick step chosen for a duration and
 * width, the layout of major and minor ticks with their H:MM:SS labels, label placement at the
 * right edge, the position marker, and mapping a press back to a second. In every 682-pixel case
 * the scale runs from x 25 to 657, which is 632 pixels.
 */
#include "core/rules/ruler_scale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rw {
namespace {

// Each helper pulls one field out of every label, so whole layouts compare as plain vectors.
std::vector<std::string> LabelTexts(const RulerLayout& layout) {
    std::vector<std::string> texts;
    for (const RulerLabel& label : layout.labels) {
        texts.push_back(label.text);
    }
    return texts;
}

std::vector<int> LabelXs(const RulerLayout& layout) {
    std::vector<int> xs;
    for (const RulerLabel& label : layout.labels) {
        xs.push_back(label.x);
    }
    return xs;
}

// At 682 pixels a = 632, and a * 22 / 980 is about 14.19. So 95 s needs about 6.7 s per tick, and
// the first step covering that is 10. A zero duration still gets a step of 1.
TEST(TimeRulerTest, TickStepIsTheFirstStepCoveringTheNeededSeconds) {
    // On a 540-pixel strip a = 490 and a * 22 / 980 = 11 exactly: s = D / 11.
    const struct {
        int width;
        int duration;
        int step;
    } cases[] = {
        {540, 11, 1},         {540, 12, 5},         {540, 55, 5},  {540, 56, 10},
        {540, 39'600, 3600},  {540, 39'601, 18000}, {682, 95, 10}, {682, 7200, 600},
        {682, 72'000, 18000}, {682, 0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RulerTickStep(c.width, c.duration), c.step) << c.width << " px, " << c.duration;
    }
}

// A major tick sits at 25 plus the truncated product of a float spacing. For 95 s with step 10 the
// spacing is 632 / 95 * 10, about 66.53, giving 25, 91, 158; each label starts 17 pixels left of
// its tick. There are five minor ticks per step, so 95 s has one every 2 s: 48 in all, the last at
// 25 + 94 * 632 / 95, about 650.
TEST(TimeRulerTest, LayoutPlacesTicksAndLabelsFromSinglePrecisionSpacings) {
    const struct {
        int duration;
        int step;
        std::vector<int> majorX;
        std::vector<int> labelX;
        std::vector<std::string> labels;
        std::size_t minorCount;
        int lastMinorX;
    } cases[] = {
        {95,
         10,
         {25, 91, 158, 224, 291, 357, 424, 490, 557, 623},
         {8, 74, 141, 207, 274, 340, 407, 473, 540, 606},
         {"0:00:00", "0:00:10", "0:00:20", "0:00:30", "0:00:40", "0:00:50", "0:01:00", "0:01:10",
          "0:01:20", "0:01:30"},
         48,
         650},
        {7200,
         600,
         {25, 77, 130, 183, 235, 288, 341, 393, 446, 499, 551, 604, 657},
         {8, 60, 113, 166, 218, 271, 324, 376, 429, 482, 534, 587, 640},
         {"0:00:00", "0:10:00", "0:20:00", "0:30:00", "0:40:00", "0:50:00", "1:00:00", "1:10:00",
          "1:20:00", "1:30:00", "1:40:00", "1:50:00", "2:00:00"},
         61,
         657},
        {72'000,
         18000,
         {25, 183, 341, 499, 657},
         {8, 166, 324, 482, 640},
         {"0:00:00", "5:00:00", "10:00:00", "15:00:00", "20:00:00"},
         21,
         657},
        // An empty duration is drawn as one second.
        {0, 1, {25, 657}, {8, 640}, {"0:00:00", "0:00:01"}, 6, 657},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "682 px, " << c.duration << " s");
        const RulerLayout layout = LayoutRuler(682, c.duration, 0);
        EXPECT_EQ(layout.tickStep, c.step);
        EXPECT_EQ(layout.majorX, c.majorX);
        EXPECT_EQ(LabelXs(layout), c.labelX);
        EXPECT_EQ(LabelTexts(layout), c.labels);
        ASSERT_EQ(layout.minorX.size(), c.minorCount);
        EXPECT_EQ(layout.minorX.front(), 25);
        EXPECT_EQ(layout.minorX.back(), c.lastMinorX);
    }
}

TEST(TimeRulerTest, MinorTicksFollowTheirOwnTruncatedSpacing) {
    // 95 s: minor spacing 13.305263 px; positions truncate each product on its own.
    const RulerLayout layout = LayoutRuler(682, 95, 0);
    ASSERT_GE(layout.minorX.size(), 6u);
    EXPECT_EQ(std::vector<int>(layout.minorX.begin(), layout.minorX.begin() + 6),
              (std::vector<int>{25, 38, 51, 64, 78, 91}));
}

// Hours are neither padded nor capped, so 123 hours prints as "123:..."; minutes and seconds are
// padded to two digits.
TEST(TimeRulerTest, LabelTextPadsMinutesAndSeconds) {
    EXPECT_EQ(RulerLabelText(0), "0:00:00");
    EXPECT_EQ(RulerLabelText(9), "0:00:09");
    EXPECT_EQ(RulerLabelText(10), "0:00:10");
    EXPECT_EQ(RulerLabelText(3599), "0:59:59");
    EXPECT_EQ(RulerLabelText(3600 * 123 + 60 * 4 + 5), "123:04:05");
}

// A label moves left only when it would pass x = width - 1. 636 + 45 = 681 fits in 682, but 640 +
// 45 does not and becomes 682 - 1 - 45 = 636. A label wider than the strip starts at 0.
TEST(TimeRulerTest, ALabelEndsInsideTheStrip) {
    const struct {
        int layoutX;
        int textWidth;
        int width;
        int left;
    } cases[] = {
        {8, 45, 682, 8},      // the first label stays
        {606, 45, 682, 606},  // room enough
        {636, 45, 682, 636},  // ends one pixel short of the edge
        {640, 45, 682, 636},  // the last label of 100 s, moved left
        {648, 45, 690, 644},  // the last label of a 3-s clip in the window
        {8, 700, 682, 0},     // wider than the strip: from its left edge
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RulerLabelLeft(c.layoutX, c.textWidth, c.width), c.left)
            << c.layoutX << " " << c.textWidth << " " << c.width;
    }
}

// The marker is at 25 plus the truncated 632 * marker / duration: 50 of 95 s gives about 332.6, so
// 357. The marker is not clamped, so 120 of 60 s lands at 1289, and a zero duration counts as 1 s.
TEST(TimeRulerTest, MarkerSitsAtTheTruncatedShareOfTheScale) {
    const struct {
        int duration;
        std::int64_t marker;
        int x;
    } cases[] = {
        {60, 30, 341}, {60, 0, 25},     {60, 60, 657}, {95, 50, 357},
        {95, 94, 650}, {60, 120, 1289}, {0, 1, 657},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RulerMarkerX(682, c.duration, c.marker), c.x) << c.marker << " of " << c.duration;
        EXPECT_EQ(LayoutRuler(682, c.duration, c.marker).markerX, c.x);
    }
}

TEST(TimeRulerTest, PressesInsideTheBandGiveTheSecondUnderTheClampedX) {
    // 682 px, 95 s: the band spans x 20..662 and y 14..38; the scale x 25..657.
    const struct {
        int x;
        int y;
        bool hit;
        std::int64_t seconds;
    } cases[] = {
        {22, 22, true, 0},   {20, 14, true, 0},   {19, 22, false, 0},  {662, 38, true, 95},
        {663, 22, false, 0}, {660, 22, true, 95}, {341, 13, false, 0}, {341, 39, false, 0},
        {341, 40, false, 0}, {341, 30, true, 47}, {31, 22, true, 0},   {32, 22, true, 1},
    };
    // Both band edges count as hits. The x is clamped to the scale before conversion, so 22 reads
    // as 25 and 660 as 657. Seconds are the truncated (x - 25) * 95 / 632: 341 gives 47.5, so 47,
    // and 32 is the first pixel to give 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(RulerHit(682, c.x, c.y), c.hit);
        if (c.hit) {
            EXPECT_EQ(RulerSecondsAt(682, 95, c.x), c.seconds);
        }
    }
    EXPECT_EQ(RulerSecondsAt(682, 0, 660), 1) << "an empty duration counts as one second";
}

// At 50 pixels or less the scale has no room, so the layout is empty and a press reads 0 seconds.
TEST(TimeRulerTest, StripWithoutRoomForTheScaleHasNoTicks) {
    for (const int width : {50, 30, 0}) {
        SCOPED_TRACE(width);
        const RulerLayout layout = LayoutRuler(width, 7200, 100);
        EXPECT_TRUE(layout.majorX.empty());
        EXPECT_TRUE(layout.minorX.empty());
        EXPECT_TRUE(layout.labels.empty());
        EXPECT_EQ(RulerSecondsAt(width, 7200, 25), 0);
    }
}

}  // namespace
}  // namespace rw
