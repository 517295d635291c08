/*
 * Keeps presentation time as base_ plus the steady time elapsed since started_, in 100 ns units.
 * In audio mode, setAudioTime() rebases on each new report. FollowPlayedSound() feeds it from a
 * PcmRing and drops to steady mode once the ring has played out.
 */
#include "media/playback/playback_clock.h"

#include <utility>

namespace rw::media {

PlaybackClock::PlaybackClock(TimeSource timeSource)
    : timeSource_(std::move(timeSource)), started_(timeSource_()) {}

void PlaybackClock::startSteady(MediaTime at) {
    std::lock_guard lock(mutex_);
    followsAudio_ = false;
    base_ = at;
    started_ = timeSource_();
}

void PlaybackClock::startAudio(MediaTime at) {
    std::lock_guard lock(mutex_);
    followsAudio_ = true;
    heard_ = false;
    base_ = at;
    started_ = timeSource_();
}

void PlaybackClock::setAudioTime(MediaTime t) {
    std::lock_guard lock(mutex_);
    // Rebasing on an unchanged report would reset started_ and hold the clock still until the next
    // new value.
    if (!followsAudio_ || t == base_) {
        return;
    }
    heard_ = true;
    base_ = t;
    started_ = timeSource_();
}

void PlaybackClock::fallBackToSteady() {
    std::lock_guard lock(mutex_);
    if (followsAudio_) {
        // Read while still following the sound, so the steady clock starts exactly where the audio
        // clock stood.
        base_ = nowLocked();
        started_ = timeSource_();
        followsAudio_ = false;
    }
}

MediaTime PlaybackClock::now() const {
    std::lock_guard lock(mutex_);
    return nowLocked();
}

bool PlaybackClock::followsAudio() const {
    std::lock_guard lock(mutex_);
    return followsAudio_;
}

MediaTime PlaybackClock::sinceLocked(TimePoint from) const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(timeSource_() - from).count() / 100;
}

MediaTime PlaybackClock::nowLocked() const {
    // Between the device's reports the sound goes on at its steady pace; before the first
    // report it has not started.
    if (followsAudio_ && !heard_) {
        return base_;
    }
    return base_ + sinceLocked(started_);
}

void FollowPlayedSound(PcmRing& ring, PlaybackClock& clock, std::int64_t playedFrames) {
    if (const std::optional<MediaTime> pts = ring.playingPts(playedFrames)) {
        clock.setAudioTime(*pts);
    }
    // The last reported time is applied first, so the fallback goes on from it.
    if (ring.playedOut(playedFrames)) {
        clock.fallBackToSteady();
    }
}

bool IsLatePicture(MediaTime nextStart, MediaTime now) {
    return now > nextStart;
}

}  // namespace rw::media
