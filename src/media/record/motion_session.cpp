/*
 * Runs a motion recording. The constructor creates the movie, starts the detector and then starts
 * the device, whose callbacks run onFrame and onError on the device's thread. onFrame scores each
 * frame under the mutex, stamps it, hands recording frames to the MovieRecorder with timestamps
 * from a running count, logs the outcome and leaves the picture in the mailbox. The owner's thread
 * drains outcomes and pictures, queries the detector under the same mutex, and ends with stop,
 * which stops the device before the movie is closed.
 */
#include "media/record/motion_session.h"

#include <chrono>
#include <exception>
#include <mutex>
#include <utility>

#include "core/base/error.h"
#include "core/ops/text_stamp.h"
#include "media/capture/frame_mailbox.h"

namespace rw::media {

struct MotionSession::Impl {
    // The clock is built from this->options because the parameter has already been moved from; an
    // unset clock becomes a SteadyCaptureClock.
    Impl(CaptureDevice& device, MotionDetector& detector, MotionSessionOptions options)
        : device(device),
          detector(detector),
          options(std::move(options)),
          clock(this->options.clock ? this->options.clock : SteadyCaptureClock()) {}

    void onFrame(Image&& frame);
    void onError(const std::string& message);

    CaptureDevice& device;
    MotionDetector& detector;
    const MotionSessionOptions options;
    const std::shared_ptr<CaptureClock> clock;
    CaptureClock::TimePoint started;
    MovieRecorder recorder;
    FrameMailbox mailbox;
    bool stopped = false;  // the owner's
    // The device thread's: frames handed to the recorder, dropped ones included.
    std::int64_t pushed = 0;

    mutable std::mutex mutex;  // the detector and what follows
    std::vector<MotionFrame> frames;
    FrameSize lastSize;
    std::optional<std::string> error;
};

void MotionSession::Impl::onFrame(Image&& frame) {
    try {
        MotionDetector::Step step;
        CaptureClock::TimePoint now;
        {
            const std::lock_guard lock(mutex);
            // Every detector call, here and in the owner's members, takes this mutex, so the
            // detector is never used by two threads at once.
            now = clock->now();
            step = detector.frame(frame, now);
            lastSize = {frame.width(), frame.height()};
        }
        // The stamp goes in after scoring: a changing text must not look like motion.
        if (options.stampText) {
            if (const std::string text = options.stampText(); !text.empty()) {
                DrawTextStamp(frame, text);
            }
        }
        bool queued = false;
        if (step.write) {
            // One frame after the other at the nominal rate: the pauses between
            // blocks are left out of the movie, a dropped frame keeps its slot.
            const std::int64_t timestampUs = pushed * 1'000'000 / options.framesPerSecond;
            ++pushed;
            // A copy is pushed because the frame still goes to the mailbox; false from push, a
            // dropped frame, is logged as written = false.
            queued = recorder.push(Image(frame), timestampUs);
        }
        {
            const std::lock_guard lock(mutex);
            // timeUs is measured on the session's clock from started, so unlike the movie
            // timestamp it includes the pauses.
            frames.push_back(MotionFrame{
                step.score, step.mode, queued, step.blockStarted,
                std::chrono::duration_cast<std::chrono::microseconds>(now - started).count()});
        }
        mailbox.put(std::move(frame));
    } catch (const Error& e) {
        onError(e.what());
    } catch (const std::bad_alloc&) {
        onError("Not enough memory to go on recording the movie " + options.output.string() + ".");
    }
}

void MotionSession::Impl::onError(const std::string& message) {
    const std::lock_guard lock(mutex);
    // Only the first error is kept; later ones are dropped.
    if (!error) {
        error = message;
    }
}

MotionSession::MotionSession(CaptureDevice& device, MotionDetector& detector,
                             MotionSessionOptions options)
    : impl_(std::make_unique<Impl>(device, detector, std::move(options))) {
    Impl& s = *impl_;
    // The movie is created before the device starts, so the first frame's push finds an open
    // recorder; no sound source is given.
    s.recorder.create(s.options.output, s.options.framesPerSecond, RecordingCodec::MsVideo1,
                      nullptr, s.options.recorderHooks);
    s.detector.start();
    s.lastSize = device.size();
    s.started = s.clock->now();
    // If the device cannot start, abort drops the pending movie and stopped is set so that the
    // destructor's stop() does nothing.
    try {
        device.start([&s](Image&& frame) { s.onFrame(std::move(frame)); },
                     [&s](const std::string& message) { s.onError(message); });
    } catch (...) {
        s.recorder.abort();
        s.stopped = true;
        throw;
    }
}

MotionSession::~MotionSession() {
    try {
        stop();
    } catch (const Error&) {
        // The owner that wanted the error called stop() itself.
    }
}

void MotionSession::stop() {
    Impl& s = *impl_;
    if (s.stopped) {
        return;
    }
    s.stopped = true;
    // The device is stopped before the movie is closed; lastSize is read under the lock because
    // onFrame writes it.
    s.device.stop();
    FrameSize size;
    {
        const std::lock_guard lock(s.mutex);
        size = s.lastSize;
    }
    // When no block was ever recorded, this writes a movie of no frames at the last frame size;
    // the recorder's error propagates out of stop.
    s.recorder.closeKeepingEmpty(size.width, size.height);
}

std::optional<Image> MotionSession::takePicture() {
    return impl_->mailbox.take();
}

std::vector<MotionFrame> MotionSession::takeFrames() {
    // Swapping with an empty vector hands over the whole list and leaves the session's list empty
    // in one locked step.
    std::vector<MotionFrame> taken;
    const std::lock_guard lock(impl_->mutex);
    taken.swap(impl_->frames);
    return taken;
}

bool MotionSession::endPeriodIfDue() {
    const std::lock_guard lock(impl_->mutex);
    return impl_->detector.endPeriodIfDue(impl_->clock->now());
}

MotionMode MotionSession::mode() const {
    const std::lock_guard lock(impl_->mutex);
    return impl_->detector.mode();
}

double MotionSession::threshold() const {
    const std::lock_guard lock(impl_->mutex);
    return impl_->detector.scoreSum();
}

bool MotionSession::learning() const {
    const std::lock_guard lock(impl_->mutex);
    return impl_->detector.learning();
}

// The recorder's counters are atomics, read without the session's lock.
std::int64_t MotionSession::framesWritten() const {
    return impl_->recorder.framesWritten();
}

std::int64_t MotionSession::droppedFrames() const {
    return impl_->recorder.droppedFrames();
}

// The session's own error takes precedence; otherwise the recorder's is returned, read under the
// recorder's own lock.
std::optional<std::string> MotionSession::error() const {
    {
        const std::lock_guard lock(impl_->mutex);
        if (impl_->error) {
            return impl_->error;
        }
    }
    return impl_->recorder.error();
}

}  // namespace rw::media
