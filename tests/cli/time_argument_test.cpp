/*
 * Checks ParseTimeArgument, which turns clock texts such as H:MM:SS.fraction, M:SS or bare seconds
 * into 100-ns units. It also checks the UsageError text thrown for malformed, signed or
 * out-of-range input, which is the quoted input followed by one of three fixed phrases.
 */
#include "cli/time_argument.h"

#include <gtest/gtest.h>

#include "cli/subcommand.h"

namespace rw::cli {
namespace {

// One second in the 100-ns units ParseTimeArgument returns. For example, 1:02:03.45 is 3723 s plus
// 0.45 s, which is 3723 * s + 4,500,000.
constexpr std::int64_t s = 10'000'000;

TEST(TimeArgumentTest, ReadsClockTexts) {
    const struct {
        const char* text;
        std::int64_t units;
    } cases[] = {
        {"0:00:00", 0},
        {"0:01:02", 62 * s},
        {"0:01:02.5", 62 * s + s / 2},
        {"0:01:02.50", 62 * s + s / 2},
        {"1:02:03.45", 3723 * s + 4'500'000},
        {"12:00:00", 43200 * s},
        {"2:05", 125 * s},
        {"90:00", 5400 * s},
        {"7", 7 * s},
        {"7.04", 7 * s + 400'000},
        {"0.0000001", 1},
        // The longest time taken, and the same in seconds alone.
        {"99999:59:59.9999999", kTimeArgumentHours * 3600 * s - 1},
        {"359999999", 359'999'999 * s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A fraction takes up to seven digits, one per 100 ns, so 0.0000001 is a single unit and
        // an eighth digit is refused. 359,999,999 seconds is one second under 100,000 hours.
        EXPECT_EQ(ParseTimeArgument(c.text), c.units);
    }
}

TEST(TimeArgumentTest, RefusesWhatIsNotATimeOrOutOfRangeSayingWhich) {
    const std::string notATime = "is not a time like 0:01:02.50";
    const std::string signed_ =
        "is not a time: times count from the start of the video and take "
        "no sign";
    const std::string outOfRange = "is out of range: times stay below 100000:00:00";
    const struct {
        const char* text;
        const std::string& message;
    } cases[] = {
        {"", notATime},
        {"abc", notATime},
        {"0:60:00", notATime},
        {"0:00:75", notATime},
        {"1:2:3:4", notATime},
        {"0:01:", notATime},
        {"0:01:02.", notATime},
        {"0:01:02.12345678", notATime},
        {" 5", notATime},
        {"5 ", notATime},
        {"1e3", notATime},
        // Signs read as digits by number parsers must not slip through as 0 or as positive.
        {"-1", signed_},
        {"-0:00:01", signed_},
        {"0:-0:05", signed_},
        {"0:00:-5", signed_},
        {"+0:00:05", signed_},
        {"0:00:05.-5", signed_},
        // Hours whose product in 100-ns units overflows 64 bits, and the first beyond the range.
        {"999999999:59:59", outOfRange},
        {"256204779:00:00", outOfRange},
        {"512401224:16:10", outOfRange},
        {"100000:00:00", outOfRange},
        {"6000000:00", outOfRange},
        {"360000000", outOfRange},
        {"99999999999999999999", outOfRange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            // Any return without a throw counts as a failure. Among the overflowing hours,
            // 256,204,779 h times 36,000,000,000 units per hour exceeds 2^63 - 1, which is about
            // 9.22e18.
            ParseTimeArgument(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(c.text) + "' " + c.message);
        }
    }
}

}  // namespace
}  // namespace rw::cli
