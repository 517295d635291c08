/*
 * Tests the pure rules behind video navigation. They cover reading the go-to fields, turning
 * hours, minutes and seconds into a target checked against the duration, and turning a step in
 * seconds into time units. They also cover step targets that stay strictly inside the file and the
 * zoom-to-fit track bar position. Positions and durations are in 100 ns units.
 */
#include "core/rules/video_navigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace rw {
namespace {

// One second in 100 ns units.
constexpr std::int64_t kSecond = 10'000'000;

TEST(VideoNavigationTest, GotoFieldTakesOnlyAWholeNumberOfZeroOrMore) {
    // The result expected when the text is refused.
    constexpr std::nullopt_t kRefused = std::nullopt;
    const struct {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"12", 12},
        {"007", 7},
        {" 12 ", 12},
        {"+7", 7},
        {"0", 0},
        {"-0", 0},
        {"2147483647", std::numeric_limits<int>::max()},
        {"", 0},
        {"   ", 0},
        {"\t-3\n", kRefused},
        {"-2147483648", kRefused},
        {"2147483648", kRefused},
        {"1 2", kRefused},
        {"12a", kRefused},
        {"5.5", kRefused},
        {"abc", kRefused},
        {"0x10", kRefused},
        {"+", kRefused},
        {"-", kRefused},
        {"+-5", kRefused},
        {"--5", kRefused},
    };
    // Blank text reads as 0, and surrounding spaces are ignored. A sign is accepted only where the
    // value is still 0 or more, so "-0" passes and "\t-3\n" does not.
    for (const auto& c : cases) {
        EXPECT_EQ(GotoFieldValue(c.text), c.value) << "\"" << c.text << "\"";
    }
    EXPECT_EQ(BadGotoFieldMessage(GotoField::Minutes, "5.5"),
              "Go to needs a whole number of 0 or more for the minutes, not \"5.5\".");
}

TEST(VideoNavigationTest, GotoTargetIsCheckedAgainstTheDurationsWholeSeconds) {
    // 1 h 2 min 3 s gives 3600 + 120 + 3 = 3723.
    EXPECT_EQ(GotoTargetSeconds(1, 2, 3), 3723);
    // The fields' signs are not checked here: -3600 + 30 = -3570.
    EXPECT_EQ(GotoTargetSeconds(-1, 0, 30), -3570);
    const int big = std::numeric_limits<int>::max();
    // 2147483647 * 3661 is far beyond int, so the sum must be formed in 64 bits.
    EXPECT_EQ(GotoTargetSeconds(big, big, big), std::int64_t{big} * 3661) << "no 32-bit overflow";

    // The whole seconds of 95.7 s are 95, so a target of 95 is accepted and 96 is refused.
    const std::int64_t duration = 957'000'000;  // 95.7 s
    EXPECT_TRUE(GotoTargetInRange(95, duration));
    EXPECT_FALSE(GotoTargetInRange(96, duration));
    EXPECT_TRUE(GotoTargetInRange(0, duration));
    EXPECT_TRUE(GotoTargetInRange(-5, duration)) << "negative targets are passed on";
    EXPECT_TRUE(GotoTargetInRange(0, 0));
    // 9'999'999 units is just under one second, so even a 1 s target is out of range.
    EXPECT_FALSE(GotoTargetInRange(1, 9'999'999));
}

TEST(VideoNavigationTest, EveryStepFieldValueGivesItsExactUnits) {
    // The field's values as a spin box holds them, both ways they come about, and
    // once kept in single precision: 0.7f is 0.69999998..., whose product truncates
    // to a unit short unless the value is rounded to its decimal first.
    for (int tenths = 1; tenths <= 600; ++tenths) {
        SCOPED_TRACE(tenths);
        // 0.1 s is 1'000'000 units, so tenths * 1'000'000 is the exact expected count.
        const std::int64_t units = tenths * std::int64_t{1'000'000};
        EXPECT_EQ(StepUnits(tenths / 10.0), units);
        EXPECT_EQ(StepUnits(tenths * 0.1), units);
        EXPECT_EQ(StepUnits(static_cast<float>(tenths / 10.0)), units);
    }
}

// Forward is refused when it would reach the duration or pass it, for example 95.7 s - 1 s + 1 s =
// the duration. Back is refused when it would reach 0 or go below it, for example 0.6 s - 1 s < 0,
// or 1 s - 1 s = 0.
TEST(VideoNavigationTest, StepsStayStrictlyInsideTheFile) {
    const std::int64_t duration = 957'000'000;
    const struct {
        std::int64_t position;
        std::int64_t step;
        std::optional<std::int64_t> forward;
        std::optional<std::int64_t> back;
    } cases[] = {
        {0, kSecond, kSecond, std::nullopt},
        {6'000'000, kSecond, 16'000'000, std::nullopt},  // 0.6 s: no step back
        {kSecond, kSecond, 2 * kSecond, std::nullopt},   // never lands on 0
        {kSecond + 1, kSecond, 2 * kSecond + 1, 1},
        {duration - kSecond - 1, kSecond, duration - 1, duration - 2 * kSecond - 1},
        {duration - kSecond, kSecond, std::nullopt, duration - 2 * kSecond},
        {duration, kSecond, std::nullopt, duration - kSecond},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(StepForwardTarget(c.position, c.step, duration), c.forward);
        EXPECT_EQ(StepBackTarget(c.position, c.step), c.back);
    }
}

// The fit percentage is truncated and clamped to 25..400. For example, 99.9 gives 99, NaN gives
// the low end and infinity gives the high end.
TEST(VideoNavigationTest, ZoomFitIsTruncatedIntoTheTrackBarRange) {
    const struct {
        double fit;
        int position;
    } cases[] = {
        {12.0, 25},         {24.99, 25},
        {25.0, 25},         {99.9, 99},
        {400.0, 400},       {400.7, 400},
        {1000.0, 400},      {-5.0, 25},
        {std::nan(""), 25}, {std::numeric_limits<double>::infinity(), 400},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZoomFitPosition(c.fit), c.position) << c.fit;
    }
}

}  // namespace
}  // namespace rw
