/*
 * Turns the capture window's request flags into actions for each delivered frame, and drives the
 * repetitive capture and save from timer ticks. The cycle and the window share one
 * CaptureRequests: start calls and tick raise flags, and ServeFrame serves and clears them with
 * the next frame. Because the flags are plain booleans, a request raised twice before a frame
 * arrives is served once. MicrosecondsPerFrame turns a recording rate into the frame period asked
 * of the device.
 */
#include "core/rules/capture_cycle.h"

#include <algorithm>

namespace rw {

FrameActions ServeFrame(CaptureRequests& requests, bool frozen) {
    FrameActions actions;
    if (requests.still) {
        actions.keepAsStill = true;
        requests.still = false;
    }
    if (requests.capture) {
        // While frozen, the held still is appended instead of the new frame, so the list repeats
        // the frozen picture.
        actions.append = frozen ? FrameActions::Append::Still : FrameActions::Append::Frame;
        requests.capture = false;
    }
    if (requests.save) {
        // The still is refreshed only when not frozen, so a frozen still is saved as it is.
        actions.refreshStillForSave = !frozen;
        actions.saveStill = true;
        requests.save = false;
    }
    return actions;
}

void RepetitiveCycle::setInterval(int index) {
    // Out-of-range indexes clamp to the list ends: -3 picks "1 sec." and 99 picks "10 min.".
    interval_ = kSamplingIntervals[static_cast<std::size_t>(
        std::clamp(index, 0, static_cast<int>(kSamplingIntervals.size()) - 1))];
    barMaximum_ = interval_.ticksPerInterval;
}

void RepetitiveCycle::startCapture(CaptureRequests& requests) {
    requests.capture = true;
    capture_ = true;
}

void RepetitiveCycle::startSave(CaptureRequests& requests) {
    requests.save = true;
    save_ = true;
}

void RepetitiveCycle::stop(CaptureRequests& requests) {
    requests.capture = false;
    requests.save = false;
    capture_ = false;
    save_ = false;
    ticks_ = 0;
}

std::optional<int> RepetitiveCycle::tick(CaptureRequests& requests) {
    ++ticks_;
    std::optional<int> shown;
    // The count passes the bar maximum only after a shrinking setInterval: with ticks_ at 25, a
    // switch to "5 sec." makes the next tick 26, which shows nothing and ends the interval at
    // once.
    if (ticks_ <= barMaximum_) {
        shown = ticks_;
    }
    if (ticks_ >= interval_.ticksPerInterval) {
        requests.handlerAttached = true;
        // The OR keeps a request still pending from an earlier tick or start call.
        requests.capture = requests.capture || capture_;
        requests.save = requests.save || save_;
        ticks_ = 0;
    }
    return shown;
}

int MicrosecondsPerFrame(int framesPerSecond) {
    constexpr long kMicrosecondsPerSecond = 1'000'000;
    // Rates below 1 count as 1, which avoids dividing by zero.
    const long rate = std::max(framesPerSecond, 1);
    long whole = kMicrosecondsPerSecond / rate;
    const long rest = kMicrosecondsPerSecond % rate;
    // For 15 fps, whole is 66666 and rest is 10; since 20 > 15, whole is rounded up to 66667.
    if (2 * rest > rate || (2 * rest == rate && whole % 2 == 1)) {
        ++whole;
    }
    return static_cast<int>(whole);
}

}  // namespace rw
