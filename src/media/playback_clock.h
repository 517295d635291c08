#pragma once

// The clock the media player presents its pictures by; private to the media
// layer.

#include <chrono>
#include <mutex>

#include "media/video_info.h"

namespace rw::media {

// The time pictures are presented by: the sound's when it plays, else a steady one.
class PlaybackClock {
public:
    void startSteady(MediaTime at);
    // Stands at `at` until the device reports sound played.
    void startAudio(MediaTime at);
    void setAudioTime(MediaTime t);
    // Goes on steadily from where the sound stopped.
    void fallBackToSteady();
    MediaTime now() const;
    bool followsAudio() const;

private:
    using SteadyClock = std::chrono::steady_clock;

    mutable std::mutex mutex_;
    bool followsAudio_ = false;
    MediaTime base_ = 0;
    MediaTime audioTime_ = 0;
    SteadyClock::time_point started_ = SteadyClock::now();
};

}  // namespace rw::media
