#include "media/capture/frame_mailbox.h"

#include <utility>

namespace rw::media {

bool FrameMailbox::put(Image&& frame) {
    // The old picture is freed outside the lock: the taker never waits on it.
    std::optional<Image> old;
    bool replacing = false;
    {
        const std::lock_guard lock(mutex_);
        replacing = frame_.has_value();
        old = std::exchange(frame_, std::move(frame));
        ++delivered_;
        replaced_ += replacing ? 1 : 0;
    }
    return replacing;
}

std::optional<Image> FrameMailbox::take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(frame_, std::nullopt);
}

std::int64_t FrameMailbox::replaced() const {
    const std::lock_guard lock(mutex_);
    return replaced_;
}

std::int64_t FrameMailbox::delivered() const {
    const std::lock_guard lock(mutex_);
    return delivered_;
}

}  // namespace rw::media
