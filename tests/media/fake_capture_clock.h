#pragma once

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

#include "media/capture/capture_clock.h"

namespace rw::test {

// A clock whose sleeps return at once, having moved its time on.
class FakeCaptureClock final : public media::CaptureClock {
public:
    TimePoint now() override {
        const std::lock_guard lock(mutex_);
        return now_;
    }
    void sleepUntil(TimePoint time, std::stop_token) override {
        const std::lock_guard lock(mutex_);
        sleeps_.push_back(time - start_);
        now_ = std::max(now_, time);
    }
    std::vector<std::chrono::nanoseconds> sleeps() {
        const std::lock_guard lock(mutex_);
        return sleeps_;
    }

private:
    std::mutex mutex_;
    const TimePoint start_ = TimePoint(std::chrono::hours(1));
    TimePoint now_ = start_;
    std::vector<std::chrono::nanoseconds> sleeps_;
};

}  // namespace rw::test
