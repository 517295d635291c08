#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "cli/interrupt_flag.h"
#include "core/image/image.h"
#include "media/capture/capture_clock.h"
#include "media/capture/capture_device.h"

namespace rw::cli {

// Picks a series of stills out of a running device's frames and hands them
// from the device's thread to the thread that saves them. The first frame is
// the first still; each further one is the first frame at or after the first
// still's time plus a whole number of periods, by the clock the device goes by.
class StillPicker {
public:
    struct Still {
        Image picture;
        // The first still's wall-clock time plus the device time since it.
        std::chrono::system_clock::time_point taken;
    };

    StillPicker(std::string deviceName, std::shared_ptr<media::CaptureClock> clock,
                std::chrono::nanoseconds period, std::size_t count);

    media::CaptureDevice::FrameCallback frames();
    media::CaptureDevice::ErrorCallback errors();

    // The next still, in order, or nothing when the device stopped before it
    // came (stopMessage() then says why) or `interrupt` was raised. A device
    // that gives no still for the period and kPatience beyond it, in real
    // time, counts as stopped.
    std::optional<Still> next(const InterruptFlag& interrupt);
    std::string stopMessage() const;

    static constexpr std::chrono::seconds kPatience{10};

private:
    void take(Image&& frame);

    const std::string deviceName_;
    const std::shared_ptr<media::CaptureClock> clock_;
    const std::chrono::nanoseconds period_;
    const std::size_t count_;

    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::size_t picked_ = 0;
    media::CaptureClock::TimePoint firstTime_;
    std::chrono::system_clock::time_point firstWallTime_;
    std::deque<Still> ready_;
    std::optional<std::string> stopMessage_;
};

}  // namespace rw::cli
