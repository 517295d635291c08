#pragma once

// The ring of resampled sound the media player's audio thread fills and its
// audio output drains; private to the media layer.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "media/base/video_info.h"

namespace rw::media {

// Resampled sound between the audio decoding thread and the device. Each
// piece written carries the time stamp of its first sample, so the time of
// any sample the device plays is known, gaps in the stamps included.
class PcmRing {
public:
    // Empties the ring for a run of sound in frames (one sample of every
    // channel) of `bytesPerFrame` bytes, `rate` frames per second.
    void reset(std::size_t capacity, int bytesPerFrame, int rate);
    // Waits for room; false when stopping. Drops the bytes once discarding.
    // `pts` is the time stamp of the first sample.
    bool write(const std::uint8_t* data, std::size_t count, MediaTime pts);
    std::size_t read(std::uint8_t* out, std::size_t most);
    void markEnded();
    bool endedAndEmpty();

    // The time the device stands at after playing `playedFrames` frames of
    // what was read since the reset: the end of the last frame it played, the
    // first stamp before it played any. None before anything was written.
    std::optional<MediaTime> playingPts(std::int64_t playedFrames);
    // Whether `playedFrames` covers all that was read from the ring.
    bool playedAllRead(std::int64_t playedFrames);
    // Whether the device has played all the sound there is: the end is
    // marked, the ring is empty and `playedFrames` covers all that was read.
    bool playedOut(std::int64_t playedFrames);

    void stop() { setFlag(stopping_); }
    void discard() { setFlag(discarding_); }

private:
    // Sound from `byte` on (counted from the reset) starts at `pts`.
    struct Mark {
        std::uint64_t byte = 0;
        MediaTime pts = 0;
    };

    void setFlag(bool& flag);
    bool playedAllReadLocked(std::int64_t playedFrames) const;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::uint8_t> buffer_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
    std::uint64_t written_ = 0;
    std::uint64_t read_ = 0;
    std::deque<Mark> marks_;
    int bytesPerFrame_ = 1;
    int rate_ = 1;
    bool stopping_ = false;
    bool discarding_ = false;
    bool ended_ = false;
};

}  // namespace rw::media
