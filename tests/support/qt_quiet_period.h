#pragma once

// The quiet period of wait_until.h for code that notifies through the Qt event
// loop: the events are processed meanwhile, so what was queued arrives.

#include <QTest>
#include <chrono>

namespace rw::test {

// Processes events for `period` for something that must not happen (a frame
// while paused, a picture after an error) to show itself; the caller then
// checks that it did not. The caller says why `period` is long enough.
inline void ProcessEventsThroughQuietPeriod(std::chrono::milliseconds period) {
    QTest::qWait(static_cast<int>(period.count()));
}

}  // namespace rw::test
