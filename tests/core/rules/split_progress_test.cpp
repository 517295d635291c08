#include "core/rules/split_progress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace rw {
namespace {

TEST(SplitProgressTest, WholeSecondsToTheNearestWithHalvesToEven) {
    const struct {
        std::int64_t time;  // 100 ns units
        int seconds;
    } cases[] = {
        {0, 0},
        {4'999'999, 0},
        {5'000'000, 0},  // 0.5 s: the even neighbour is 0
        {5'000'001, 1},
        {15'000'000, 2},  // 1.5 s
        {25'000'000, 2},  // 2.5 s
        {35'000'000, 4},  // 3.5 s
        {24'999'999, 2},
        {25'000'001, 3},
        {95'000'000, 10},   // 9.5 s already shows the end of a 10.4 s file
        {104'000'000, 10},  // 10.4 s, whose bar ends at 10
        {-7, 0},
        {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<int>::max()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitProgressSeconds(c.time), c.seconds) << c.time;
    }
}

}  // namespace
}  // namespace rw
