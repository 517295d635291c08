/*
 * Converts a 100 ns time to whole seconds for the splitter's progress bar, rounding a half to the
 * even neighbour and clamping to int.
 */
#include "core/rules/split_progress.h"

#include <limits>

namespace rw {

int SplitProgressSeconds(std::int64_t time100ns) {
    constexpr std::int64_t kUnitsPerSecond = 10'000'000;
    if (time100ns <= 0) {
        return 0;
    }
    std::int64_t seconds = time100ns / kUnitsPerSecond;
    const std::int64_t rest = time100ns % kUnitsPerSecond;
    // Example: 25,000,000 gives 2 s with a rest of exactly half, and since 2 is even it stays 2.
    if (2 * rest > kUnitsPerSecond || (2 * rest == kUnitsPerSecond && seconds % 2 == 1)) {
        ++seconds;
    }
    constexpr std::int64_t kLargest = std::numeric_limits<int>::max();
    return static_cast<int>(seconds < kLargest ? seconds : kLargest);
}

}  // namespace rw
