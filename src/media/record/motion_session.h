#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/image/image.h"
#include "core/motion/motion_detection.h"
#include "media/capture/capture_clock.h"
#include "media/capture/capture_device.h"
#include "media/record/movie_recorder.h"

namespace rw::media {

struct MotionSessionOptions {
    std::filesystem::path output;  // the AVI movie
    int framesPerSecond = 10;      // 1..30, the movie's nominal rate
    // The text stamped (white, top left) into every frame shown and written,
    // after detection; empty for none. Called on the device's thread.
    std::function<std::string()> stampText;
    // The time the detector's periods run on; unset: the real steady clock.
    std::shared_ptr<CaptureClock> clock;
    RecorderHooks recorderHooks;
};

// One frame's outcome, for a window's graph and mode label or a command's log.
struct MotionFrame {
    double score = 1.0;
    MotionMode mode = MotionMode::Pause;
    bool written = false;       // queued for the movie
    bool blockStarted = false;  // this frame started a recording block
    std::int64_t timeUs = 0;    // since the session started, on its clock
};

// A running motion recording: the device's frames are scored and stamped on
// the device's own thread, and the frames of recording blocks go, one after
// the other at the movie's nominal rate, to a MovieRecorder (MS Video 1) whose
// writer thread encodes them; a frame that finds its queue full is dropped
// and counted, never waited for. The owner's thread takes the newest stamped
// picture and the frames' outcomes when it likes.
class MotionSession {
public:
    // Creates the movie (throws rw::Error "unable to create AVI file PATH")
    // and starts the stopped `device` (throws what it throws; the movie is
    // then removed). `detector` (start() is called here) and `device` are the
    // caller's and must outlive the session.
    MotionSession(CaptureDevice& device, MotionDetector& detector, MotionSessionOptions options);
    // Stops without reporting: what stop() would do, errors dropped.
    ~MotionSession();
    MotionSession(const MotionSession&) = delete;
    MotionSession& operator=(const MotionSession&) = delete;

    // Stops the device, then closes the movie and puts it in place (a movie
    // of no frames when nothing moved). Throws the recorder's error after
    // placing what was written. Once only; later calls do nothing.
    void stop();

    // The newest stamped picture since the last call.
    std::optional<Image> takePicture();
    // The outcomes of the frames since the last call, in order.
    std::vector<MotionFrame> takeFrames();
    // The detector's period timer, under the session's lock.
    bool endPeriodIfDue();
    MotionMode mode() const;
    double threshold() const;  // the detector's scoreSum()
    bool learning() const;     // the threshold is not learned yet

    std::int64_t framesWritten() const;
    std::int64_t droppedFrames() const;
    // Why the session can go no further: the device stopped delivering, or
    // the movie could not be written. Set once, from any thread.
    std::optional<std::string> error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rw::media
