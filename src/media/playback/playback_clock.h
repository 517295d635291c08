#pragma once

// The clock the media player presents its pictures by; private to the media
// layer.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

#include "media/base/video_info.h"
#include "media/playback/pcm_ring.h"

namespace rw::media {

// The time pictures are presented by. While sound plays, the time stamp of
// the sound the device plays, carried on steadily between the device's
// reports; otherwise a steady clock. Falling back from the sound to the
// steady clock goes on from where the clock stands, without a jump.
class PlaybackClock {
public:
    using TimeSource = std::function<std::chrono::steady_clock::time_point()>;

    explicit PlaybackClock(TimeSource timeSource = &std::chrono::steady_clock::now);

    void startSteady(MediaTime at);
    // Stands at `at` until the device reports sound at another time.
    void startAudio(MediaTime at);
    // The device plays the sound stamped `t` now. A report of the time
    // reported last changes nothing: the clock goes on from that report.
    void setAudioTime(MediaTime t);
    // Goes on steadily from where the clock stands.
    void fallBackToSteady();
    MediaTime now() const;
    bool followsAudio() const;

private:
    using TimePoint = std::chrono::steady_clock::time_point;

    MediaTime sinceLocked(TimePoint from) const;
    MediaTime nowLocked() const;

    const TimeSource timeSource_;
    mutable std::mutex mutex_;
    bool followsAudio_ = false;
    // Whether the device has reported sound since startAudio().
    bool heard_ = false;
    // The clock stood at base_ at started_ (the last report while following the sound).
    MediaTime base_ = 0;
    TimePoint started_;
};

// Moves the clock to the sound the device plays, from the device's report
// that it played `playedFrames` frames of the ring's sound since the run
// began; once all the sound has played, the clock goes on steadily.
void FollowPlayedSound(PcmRing& ring, PlaybackClock& clock, std::int64_t playedFrames);

// Whether a picture whose time has come can be left out: the picture after
// it is decoded and the clock is past this picture's start by more than its
// span, that is past the next one's start, so it would be replaced at once.
bool IsLatePicture(MediaTime nextStart, MediaTime now);

}  // namespace rw::media
