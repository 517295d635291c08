#pragma once

// Waiting in a test for what another thread or process does: a bounded wait
// on a condition, which the test fails when it runs out, and the quiet period
// in which something must NOT happen.

#include <chrono>
#include <thread>

namespace rw::test {

// Far longer than anything a test waits for takes on a loaded machine: a wait
// that runs into it has met a fault, not a slow machine.
inline constexpr std::chrono::milliseconds kWaitLimit{10'000};

// Polls `condition` every millisecond until it holds (true) or `limit` has
// passed (false). Use it as ASSERT_TRUE(WaitUntil(...)) << "what did not happen".
template <class Condition>
bool WaitUntil(Condition&& condition, std::chrono::milliseconds limit = kWaitLimit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Lets `period` pass for something that must not happen (a second report, a
// frame while paused) to show itself; the caller then checks that it did not.
// The caller says why `period` is long enough.
inline void SleepThroughQuietPeriod(std::chrono::milliseconds period) {
    std::this_thread::sleep_for(period);
}

}  // namespace rw::test
