/*
 * A bounded byte ring between one writer and one reader, guarded by a single mutex whose condition
 * variable wakes a writer waiting for room. write() blocks until room appears and records a Mark
 * per piece, pairing the byte offset since reset() with the piece's stamp. read() never waits and
 * wakes writers after draining. playingPts() maps the device's played-frame count back onto those
 * marks. stop() and discard() drop the buffered sound, wake writers, and stay set until the next
 * reset(), which must come before any other call.
 */
#include "media/playback/pcm_ring.h"

#include <algorithm>
#include <cstring>

namespace rw::media {

void PcmRing::reset(std::size_t capacity, int bytesPerFrame, int rate) {
    std::lock_guard lock(mutex_);
    // A floor of 1 keeps the modulo by buffer_.size() in write() and read() defined; the floors on
    // frame size and rate keep the divisions in playingPts() defined too.
    buffer_.assign(std::max<std::size_t>(capacity, 1), 0);
    head_ = 0;
    size_ = 0;
    written_ = 0;
    read_ = 0;
    marks_.clear();
    bytesPerFrame_ = std::max(bytesPerFrame, 1);
    rate_ = std::max(rate, 1);
    stopping_ = false;
    discarding_ = false;
    ended_ = false;
}

bool PcmRing::write(const std::uint8_t* data, std::size_t count, MediaTime pts) {
    std::unique_lock lock(mutex_);
    if (count > 0 && !stopping_ && !discarding_) {
        // written_ is where this piece's first byte will land, counted from the reset, which is
        // what playingPts() compares against.
        marks_.push_back({written_, pts});
    }
    while (count > 0) {
        changed_.wait(lock, [this] { return stopping_ || discarding_ || size_ < buffer_.size(); });
        if (stopping_) {
            return false;
        }
        if (discarding_) {
            return true;
        }
        // Each chunk stops at the free space and at the vector's end, so memcpy never wraps; with
        // capacity 8, head 6 and size 1, tail is 7 and the chunk is 1 byte, and the next pass
        // writes from 0.
        const std::size_t tail = (head_ + size_) % buffer_.size();
        const std::size_t chunk = std::min({count, buffer_.size() - size_, buffer_.size() - tail});
        std::memcpy(buffer_.data() + tail, data, chunk);
        size_ += chunk;
        written_ += chunk;
        data += chunk;
        count -= chunk;
    }
    return true;
}

// Returns fewer than `most` bytes, and 0 when empty, without waiting.
std::size_t PcmRing::read(std::uint8_t* out, std::size_t most) {
    std::size_t done = 0;
    {
        std::lock_guard lock(mutex_);
        while (done < most && size_ > 0) {
            const std::size_t chunk = std::min({most - done, size_, buffer_.size() - head_});
            std::memcpy(out + done, buffer_.data() + head_, chunk);
            head_ = (head_ + chunk) % buffer_.size();
            size_ -= chunk;
            done += chunk;
        }
        read_ += done;
    }
    changed_.notify_all();
    return done;
}

void PcmRing::markEnded() {
    std::lock_guard lock(mutex_);
    ended_ = true;
}

bool PcmRing::endedAndEmpty() {
    std::lock_guard lock(mutex_);
    return ended_ && size_ == 0;
}

std::optional<MediaTime> PcmRing::playingPts(std::int64_t playedFrames) {
    std::lock_guard lock(mutex_);
    if (marks_.empty()) {
        return std::nullopt;
    }
    const std::uint64_t frameBytes = static_cast<std::uint64_t>(bytesPerFrame_);
    // Negative counts become 0, and a count beyond what was read is cut to read_ in whole frames,
    // so the device cannot run ahead of the ring.
    const std::uint64_t played =
        std::min(static_cast<std::uint64_t>(std::max<std::int64_t>(playedFrames, 0)) * frameBytes,
                 read_ - read_ % frameBytes);
    if (played == 0) {
        return marks_.front().pts;
    }
    // The piece that holds the last frame played; the device only goes forward, so
    // the pieces before it are done with.
    const std::uint64_t last = played - frameBytes;
    // With marks at bytes 0 and 4000, 4-byte frames and 4000 bytes played, last is 3996, the
    // second mark is kept, and 1000 frames are added to the first stamp.
    while (marks_.size() > 1 && marks_[1].byte <= last) {
        marks_.pop_front();
    }
    const Mark& mark = marks_.front();
    const std::int64_t frames = static_cast<std::int64_t>((played - mark.byte) / frameBytes);
    // Multiplying before dividing by the rate keeps sub-frame precision.
    return mark.pts + frames * kUnitsPerSecond / rate_;
}

bool PcmRing::playedAllRead(std::int64_t playedFrames) {
    std::lock_guard lock(mutex_);
    return playedAllReadLocked(playedFrames);
}

bool PcmRing::playedOut(std::int64_t playedFrames) {
    std::lock_guard lock(mutex_);
    return ended_ && size_ == 0 && playedAllReadLocked(playedFrames);
}

bool PcmRing::playedAllReadLocked(std::int64_t playedFrames) const {
    return static_cast<std::uint64_t>(std::max<std::int64_t>(playedFrames, 0)) *
               static_cast<std::uint64_t>(bytesPerFrame_) >=
           read_;
}

void PcmRing::setFlag(bool& flag) {
    {
        std::lock_guard lock(mutex_);
        flag = true;
        size_ = 0;
        // Dropped bytes count as read, so playedAllRead() and playedOut() do not wait for sound
        // that never reaches the device.
        read_ = written_;
        marks_.clear();
    }
    changed_.notify_all();
}

}  // namespace rw::media
