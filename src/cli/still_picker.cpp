/*
 * The device thread calls the frame callback, which stamps each frame by the capture clock and
 * queues it when it falls on the schedule. It also calls the error callback, which records a stop
 * message. The saving thread calls next, which waits under the same mutex for a queued still, a
 * stop, an interrupt or its deadline. mutex_ guards all shared state, and arrived_ wakes the
 * waiter.
 */
#include "cli/still_picker.h"

#include <utility>

#include "media/capture/capture_rules.h"

namespace rw::cli {

StillPicker::StillPicker(std::string deviceName, std::shared_ptr<media::CaptureClock> clock,
                         std::chrono::nanoseconds period, std::size_t count)
    : deviceName_(std::move(deviceName)),
      clock_(std::move(clock)),
      period_(period),
      count_(count) {}

media::CaptureDevice::FrameCallback StillPicker::frames() {
    // The callbacks capture this, so the picker must outlive the device's use of them.
    return [this](Image&& frame) { take(std::move(frame)); };
}

media::CaptureDevice::ErrorCallback StillPicker::errors() {
    return [this](const std::string& message) {
        const std::lock_guard lock(mutex_);
        // Only the first message is kept; later ones still wake the waiter.
        if (!stopMessage_) {
            stopMessage_ = message;
        }
        arrived_.notify_all();
    };
}

void StillPicker::take(Image&& frame) {
    // The clock is read before locking, so time spent waiting for the mutex does not shift the
    // frame's time.
    const media::CaptureClock::TimePoint now = clock_->now();
    const std::lock_guard lock(mutex_);
    if (picked_ == count_) {
        return;
    }
    if (picked_ == 0) {
        firstTime_ = now;
        firstWallTime_ = std::chrono::system_clock::now();
    } else if (now < firstTime_ + period_ * static_cast<std::int64_t>(picked_)) {
        return;
    }
    const auto sinceFirst =
        std::chrono::duration_cast<std::chrono::system_clock::duration>(now - firstTime_);
    ready_.push_back({std::move(frame), firstWallTime_ + sinceFirst});
    ++picked_;
    arrived_.notify_all();
}

std::optional<StillPicker::Still> StillPicker::next(const InterruptFlag& interrupt) {
    // A signal cannot wake the wait: it looks for one every so often.
    constexpr std::chrono::milliseconds kPollInterval{50};
    // Fixed once per call, so the deadline covers waiting for this one still only.
    const auto giveUp = std::chrono::steady_clock::now() + period_ + kPatience;
    std::unique_lock lock(mutex_);
    while (ready_.empty() && !stopMessage_ && !interrupt.raised() &&
           std::chrono::steady_clock::now() < giveUp) {
        arrived_.wait_for(lock, kPollInterval);
    }
    if (!ready_.empty()) {
        Still still = std::move(ready_.front());
        ready_.pop_front();
        return still;
    }
    if (interrupt.raised()) {
        return std::nullopt;
    }
    if (!stopMessage_) {
        stopMessage_ = media::StoppedDeliveringMessage(
            deviceName_,
            "no picture came for " +
                std::to_string(
                    std::chrono::ceil<std::chrono::seconds>(period_ + kPatience).count()) +
                " seconds");
    }
    return std::nullopt;
}

std::string StillPicker::stopMessage() const {
    const std::lock_guard lock(mutex_);
    return stopMessage_.value_or("");
}

}  // namespace rw::cli
