/*
 * Provides the real clock for capture: now reads std::chrono::steady_clock, and sleepUntil blocks
 * the calling thread until that time.
 */
#include "media/capture_clock.h"

#include <thread>

namespace rw::media {
namespace {

class SteadyClock final : public CaptureClock {
public:
    TimePoint now() override { return std::chrono::steady_clock::now(); }
    void sleepUntil(TimePoint time) override { std::this_thread::sleep_until(time); }
};

}  // namespace

std::shared_ptr<CaptureClock> SteadyCaptureClock() {
    // Every call returns one shared instance.
    static const auto clock = std::make_shared<SteadyClock>();
    return clock;
}

}  // namespace rw::media
