/*
 * A fixed-size byte ring guarded by one mutex, filled by a writer that may block and drained by a
 * reader that never waits. Writes wait on the condition variable for free space, stop or discard,
 * and reads wake them after draining. The buffer holds no bytes until reset sizes it.
 */
#include "media/pcm_ring.h"

#include <algorithm>
#include <cstring>

namespace rw::media {

void PcmRing::reset(std::size_t capacity) {
    std::lock_guard lock(mutex_);
    // At least one byte, so the modulo in write and read never divides by zero.
    buffer_.assign(std::max<std::size_t>(capacity, 1), 0);
    head_ = 0;
    size_ = 0;
    stopping_ = false;
    discarding_ = false;
    ended_ = false;
}

bool PcmRing::write(const std::uint8_t* data, std::size_t count) {
    std::unique_lock lock(mutex_);
    while (count > 0) {
        changed_.wait(lock, [this] { return stopping_ || discarding_ || size_ < buffer_.size(); });
        if (stopping_) {
            return false;
        }
        if (discarding_) {
            return true;
        }
        const std::size_t tail = (head_ + size_) % buffer_.size();
        // Stops at the free space and at the buffer's end, so a wrapping write takes two passes:
        // capacity 8, head 6, size 1 gives tail 7 and chunk 1, then tail 0.
        const std::size_t chunk = std::min({count, buffer_.size() - size_, buffer_.size() - tail});
        std::memcpy(buffer_.data() + tail, data, chunk);
        size_ += chunk;
        data += chunk;
        count -= chunk;
    }
    return true;
}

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
    }
    // Notifies after unlocking, waking writers blocked for room.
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

// Shared by stop and discard: dropping held bytes and waking writers lets a blocked write return.
void PcmRing::setFlag(bool& flag) {
    {
        std::lock_guard lock(mutex_);
        flag = true;
        size_ = 0;
    }
    changed_.notify_all();
}

}  // namespace rw::media
