#pragma once

#include <chrono>
#include <memory>
#include <stop_token>

namespace rw::media {

// The time a paced source goes by. Tests put in one of their own, whose sleeps
// return at once, so a source runs without waiting. A sleep ends early when
// `stop` is requested: a source stopping never waits for its next picture.
class CaptureClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~CaptureClock() = default;
    virtual TimePoint now() = 0;
    virtual void sleepUntil(TimePoint time, std::stop_token stop) = 0;
};

// The real time: std::chrono::steady_clock.
std::shared_ptr<CaptureClock> SteadyCaptureClock();

}  // namespace rw::media
