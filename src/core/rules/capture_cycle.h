#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace rw {

// One entry of the capture window's sampling-interval list: how many timer
// ticks make the interval, and the timer's period.
struct SamplingInterval {
    std::string_view text;  // "10 sec."
    int ticksPerInterval;
    int periodMs;
};

inline constexpr std::array<SamplingInterval, 10> kSamplingIntervals = {{
    {"1 sec.", 4, 250},
    {"2 sec.", 8, 250},
    {"3 sec.", 12, 250},
    {"5 sec.", 5, 1000},
    {"10 sec.", 10, 1000},
    {"20 sec.", 20, 1000},
    {"30 sec.", 30, 1000},
    {"1 min.", 60, 1000},
    {"5 min.", 300, 1000},
    {"10 min.", 600, 1000},
}};
inline constexpr int kDefaultSamplingInterval = 4;

// The capture window's requests for the next frame the device delivers, and
// whether its frame handler gets frames at all. Requests are plain flags: two
// of one kind raised before a frame comes are served once.
struct CaptureRequests {
    bool still = false;    // keep the next frame as the still
    bool capture = false;  // append the next frame to the frame list
    bool save = false;     // write the next frame to the output folder
    bool handlerAttached = false;
};

// What the frame handler does with one delivered frame, in this order.
struct FrameActions {
    bool keepAsStill = false;  // the still becomes a copy of the frame
    enum class Append { Nothing, Frame, Still };
    Append append = Append::Nothing;   // what goes to the frame list (stamped)
    bool refreshStillForSave = false;  // the still becomes the frame before it is saved
    bool saveStill = false;
};

// Serves the pending requests with one frame and clears them. While frozen the
// picture appended is the still, and a save writes the still unchanged.
FrameActions ServeFrame(CaptureRequests& requests, bool frozen);

// The repetitive capture and save: one request of each running kind every
// interval, counted in ticks of one timer.
class RepetitiveCycle {
public:
    RepetitiveCycle() { setInterval(kDefaultSamplingInterval); }

    // Takes effect at once, also while running; the tick count goes on.
    void setInterval(int index);
    const SamplingInterval& interval() const { return interval_; }

    // Starts (or joins) the capture or the save cycle and raises its request
    // for the next frame at once.
    void startCapture(CaptureRequests& requests);
    void startSave(CaptureRequests& requests);
    // Ends both cycles and clears their pending requests (not the still's).
    void stop(CaptureRequests& requests);

    bool capturing() const { return capture_; }
    bool saving() const { return save_; }
    bool running() const { return capture_ || save_; }
    int tickCount() const { return ticks_; }

    // One timer tick. Returns the progress bar position to show (nothing when
    // the count is past the bar's maximum). At the end of an interval the
    // frame handler is attached and the running kinds' requests are raised.
    std::optional<int> tick(CaptureRequests& requests);

private:
    SamplingInterval interval_{};
    int barMaximum_ = 10;
    int ticks_ = 0;
    bool capture_ = false;
    bool save_ = false;
};

// The time per frame a recording asks of the device: 1,000,000 / rate
// microseconds, to the nearest whole number, ties to even (15 gives 66667).
int MicrosecondsPerFrame(int framesPerSecond);

}  // namespace rw
