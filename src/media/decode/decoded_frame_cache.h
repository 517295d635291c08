#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "media/base/ffmpeg_handles.h"
#include "media/base/video_info.h"

namespace rw::media {

// A decoded picture as the decoder gave it (a reference, not converted) and
// where it sits on the time line.
struct DecodedFrame {
    FramePtr frame;
    std::int64_t pts = 0;  // in the stream's time base, repaired to rise strictly
    MediaTime start = 0;   // from the start of the first frame of the file
    std::size_t bytes = 0;
};

// A run of consecutive frames in presentation order, the newest at the back.
// Bounded by frame count and memory: appending drops the oldest frames first.
class DecodedFrameCache {
public:
    static constexpr std::size_t kMaxFrames = 64;
    static constexpr std::size_t kMaxBytes = 256u << 20;

    // At most `maxFrames` (1 to kMaxFrames) are kept.
    void setMaxFrames(std::size_t maxFrames);
    std::size_t maxFrames() const { return maxFrames_; }

    bool empty() const { return frames_.empty(); }
    std::size_t size() const { return frames_.size(); }
    std::size_t bytes() const { return bytes_; }
    const DecodedFrame& operator[](std::size_t i) const { return frames_[i]; }
    const DecodedFrame& front() const { return frames_.front(); }
    const DecodedFrame& back() const { return frames_.back(); }

    void clear();
    // Appends a frame and evicts the oldest ones while over the bounds, never
    // one at index `keepFrom` or later. Returns how many were evicted.
    std::size_t append(DecodedFrame frame, std::size_t keepFrom);
    // Drops the frames starting before t, keeping at least the newest.
    void dropBefore(MediaTime t);
    // The last frame starting at or before t; none when t is before the first.
    std::optional<std::size_t> lastStartingAtOrBefore(MediaTime t) const;

private:
    std::deque<DecodedFrame> frames_;
    std::size_t bytes_ = 0;
    std::size_t maxFrames_ = kMaxFrames;
};

// The memory a decoded picture holds.
std::size_t FrameBytes(const AVFrame& frame);

}  // namespace rw::media
