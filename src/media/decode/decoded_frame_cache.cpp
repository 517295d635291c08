/*
 * Holds decoded frames in a deque in start order, along with their summed byte size. append evicts
 * from the front past the frame or byte limit, dropBefore trims old frames, and
 * lastStartingAtOrBefore finds a frame by binary search.
 */
#include "media/decode/decoded_frame_cache.h"

#include <algorithm>
#include <utility>

namespace rw::media {

void DecodedFrameCache::clear() {
    frames_.clear();
    bytes_ = 0;
}

void DecodedFrameCache::setMaxFrames(std::size_t maxFrames) {
    // A request of 0 becomes 1.
    maxFrames_ = std::clamp<std::size_t>(maxFrames, 1, kMaxFrames);
}

std::size_t DecodedFrameCache::append(DecodedFrame frame, std::size_t keepFrom) {
    bytes_ += frame.bytes;
    frames_.push_back(std::move(frame));
    std::size_t evicted = 0;
    // At most keepFrom frames leave, so frames the caller still needs stay even beyond the limits.
    // The returned count lets callers shift the indices they store.
    while ((frames_.size() > maxFrames_ || bytes_ > kMaxBytes) && evicted < keepFrom) {
        bytes_ -= frames_.front().bytes;
        frames_.pop_front();
        ++evicted;
    }
    return evicted;
}

void DecodedFrameCache::dropBefore(MediaTime t) {
    // At least one frame always stays.
    while (frames_.size() > 1 && frames_.front().start < t) {
        bytes_ -= frames_.front().bytes;
        frames_.pop_front();
    }
}

std::optional<std::size_t> DecodedFrameCache::lastStartingAtOrBefore(MediaTime t) const {
    const auto after =
        std::upper_bound(frames_.begin(), frames_.end(), t,
                         [](MediaTime v, const DecodedFrame& f) { return v < f.start; });
    if (after == frames_.begin()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(after - frames_.begin()) - 1;
}

std::size_t FrameBytes(const AVFrame& frame) {
    std::size_t bytes = 0;
    for (const AVBufferRef* buffer : frame.buf) {
        if (buffer != nullptr) {
            bytes += buffer->size;
        }
    }
    for (int i = 0; i < frame.nb_extended_buf; ++i) {
        bytes += frame.extended_buf[i]->size;
    }
    return bytes;
}

}  // namespace rw::media
