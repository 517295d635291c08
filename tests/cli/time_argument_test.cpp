#include "cli/time_argument.h"

#include <gtest/gtest.h>

namespace rw::cli {
namespace {

TEST(TimeArgumentTest, ReadsClockTextsAndRefusesTheRest) {
    constexpr std::int64_t s = 10'000'000;
    const struct {
        const char* text;
        std::optional<std::int64_t> units;
    } cases[] = {
        {"0:00:00", 0},
        {"0:01:02", 62 * s},
        {"0:01:02.5", 62 * s + s / 2},
        {"0:01:02.50", 62 * s + s / 2},
        {"1:02:03.45", 3723 * s + 4'500'000},
        {"12:00:00", 43200 * s},
        {"2:05", 125 * s},
        {"7", 7 * s},
        {"7.04", 7 * s + 400'000},
        {"0.0000001", 1},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"0:60:00", std::nullopt},
        {"0:00:75", std::nullopt},
        {"-1", std::nullopt},
        {"1:2:3:4", std::nullopt},
        {"0:01:", std::nullopt},
        {"0:01:02.", std::nullopt},
        {"0:01:02.12345678", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {" 5", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseTimeArgument(c.text), c.units);
    }
}

}  // namespace
}  // namespace rw::cli
