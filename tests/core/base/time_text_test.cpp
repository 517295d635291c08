/*
 * Checks the text forms of a time counted in 10,000,000 units per second: a clock of whole
 * seconds, a stamp of hundredths, a clock with hundredths added, and the whole seconds themselves.
 * The clock keeps only the low 32 bits of the seconds count, and the stamp the low 32 bits of the
 * hundredths count, read as signed. As a result large values wrap, and negative parts show with
 * their own sign.
 */
#include "core/base/time_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace rw {
namespace {

// One second and one hundredth in the time's units.
constexpr std::int64_t kSecond = 10'000'000;
constexpr std::int64_t kHundredth = 100'000;
constexpr std::int64_t k2To31 = std::int64_t{1} << 31;
constexpr std::int64_t k2To32 = std::int64_t{1} << 32;

TEST(TimeTextTest, ClockShowsWholeSecondsOfTheLow32Bits) {
    const struct {
        std::int64_t time;
        const char* text;
    } cases[] = {
        {0, "0:00:00"},
        {599'999'999, "0:00:59"},  // truncated, not rounded
        {37'234'500'000, "1:02:03"},
        {360'000'000'000, "10:00:00"},
        {(k2To31 - 1) * kSecond, "596523:14:07"},
        // Beyond 32 bits of seconds only the low bits count.
        {(k2To32 + 3723) * kSecond, "1:02:03"},
        {k2To31 * kSecond, "-596523:-14:-8"},
        // Negative parts carry their sign and get no leading zero.
        {-50'000'000, "0:00:-5"},
        {-599'999'999, "0:00:-59"},
        {-37'234'500'000, "-1:-2:-3"},
    };
    // Example: 2^31 seconds wraps to -2147483648; 2147483648 / 3600 is 596523 hours with 848
    // seconds left, which is 14 minutes 8 seconds, all negated.
    for (const auto& c : cases) {
        EXPECT_EQ(FormatClock(c.time), c.text) << c.time;
    }
}

// 37,234,500,000 units is 372,345 hundredths: 1 hour, 2 minutes, 3 seconds and 45 hundredths,
// written with dots and a comma.
TEST(TimeTextTest, StampShowsHundredthsOfTheLow32Bits) {
    const struct {
        std::int64_t time;
        const char* text;
    } cases[] = {
        {0, "0.00.00,00"},
        {37'234'500'000, "1.02.03,45"},
        {37'234'599'999, "1.02.03,45"},  // truncated, not rounded
        {360'000'000'000, "10.00.00,00"},
        {(k2To32 + 372'345) * kHundredth, "1.02.03,45"},
        // The extremes of the 32-bit hundredths count.
        {(k2To31 - 1) * kHundredth, "5965.13.56,47"},
        {k2To31 * kHundredth, "-5965.-13.-56,-48"},
        {-k2To31 * kHundredth, "-5965.-13.-56,-48"},
        {-kHundredth, "0.00.00,-1"},
        {-37'234'500'000, "-1.-2.-3,-45"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatStamp(c.time), c.text) << c.time;
    }
}

TEST(TimeTextTest, ClockWithHundredthsAddsThemTruncatedAfterADot) {
    const struct {
        std::int64_t time;
        const char* text;
    } cases[] = {
        {0, "0:00:00.00"},
        {75'600'000, "0:00:07.56"},
        {75'999'999, "0:00:07.59"},  // truncated, not rounded
        {37'234'500'000, "1:02:03.45"},
        {50'000, "0:00:00.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatClockHundredths(c.time), c.text) << c.time;
    }
}

// Division truncates toward zero, so -9,999,999 gives 0 and -10,000,001 gives -1.
TEST(TimeTextTest, WholeSecondsTruncateTowardZero) {
    const struct {
        std::int64_t time;
        std::int64_t seconds;
    } cases[] = {
        {0, 0},
        {9'999'999, 0},
        {10'000'000, 1},
        {957'000'000, 95},
        {-9'999'999, 0},
        {-10'000'001, -1},
        {std::numeric_limits<std::int64_t>::max(), 922'337'203'685},
    };
    // The largest int64 divided by 10,000,000 gives 922,337,203,685; unlike the text forms, this
    // result is not cut to 32 bits.
    for (const auto& c : cases) {
        EXPECT_EQ(WholeSeconds(c.time), c.seconds) << c.time;
    }
}

}  // namespace
}  // namespace rw
