/*
 * Hands capture sources the real steady clock as one shared instance. Its sleep waits on a
 * condition variable that only the deadline or a stop request ends.
 */
#include "media/capture/capture_clock.h"

#include <condition_variable>
#include <mutex>

namespace rw::media {
namespace {

class SteadyClock final : public CaptureClock {
public:
    TimePoint now() override { return std::chrono::steady_clock::now(); }
    void sleepUntil(TimePoint time, std::stop_token stop) override {
        std::mutex mutex;
        std::condition_variable_any woken;
        std::unique_lock lock(mutex);
        // The predicate is always false, so the wait returns only at `time` or when stop is
        // requested.
        woken.wait_until(lock, stop, time, [] { return false; });
    }
};

}  // namespace

std::shared_ptr<CaptureClock> SteadyCaptureClock() {
    static const auto clock = std::make_shared<SteadyClock>();
    return clock;
}

}  // namespace rw::media
