/*
 * Keeps a presentation time that either follows audio positions passed in through setAudioTime or
 * runs on the steady clock from a base time. fallBackToSteady hands over from the last audio time,
 * so the time does not jump. Every member takes the same mutex, so the members can be called from
 * different threads.
 */
#include "media/playback_clock.h"

namespace rw::media {

void PlaybackClock::startSteady(MediaTime at) {
    std::lock_guard lock(mutex_);
    followsAudio_ = false;
    base_ = at;
    started_ = SteadyClock::now();
}

void PlaybackClock::startAudio(MediaTime at) {
    std::lock_guard lock(mutex_);
    followsAudio_ = true;
    base_ = at;
    audioTime_ = at;
}

void PlaybackClock::setAudioTime(MediaTime t) {
    std::lock_guard lock(mutex_);
    audioTime_ = t;
}

void PlaybackClock::fallBackToSteady() {
    std::lock_guard lock(mutex_);
    if (followsAudio_) {
        followsAudio_ = false;
        // Continuing from the last reported audio time keeps now() from jumping when the source
        // changes.
        base_ = audioTime_;
        started_ = SteadyClock::now();
    }
}

MediaTime PlaybackClock::now() const {
    std::lock_guard lock(mutex_);
    if (followsAudio_) {
        return audioTime_;
    }
    // In steady mode, the elapsed steady time is added in hundreds of nanoseconds: 2.5 ms after
    // the start adds 2,500,000 / 100 = 25,000.
    return base_ +
           std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now() - started_)
                   .count() /
               100;
}

bool PlaybackClock::followsAudio() const {
    std::lock_guard lock(mutex_);
    return followsAudio_;
}

}  // namespace rw::media
