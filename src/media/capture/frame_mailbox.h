#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

#include "core/image/image.h"

namespace rw::media {

// Hands the pictures of a capture device's thread to the UI thread without
// ever making either wait for the other: the device puts, the UI takes when it
// can (a timer, a queued call), and a picture not taken yet is replaced by the
// newer one. Thread-safe.
class FrameMailbox {
public:
    // Leaves `frame` in the box; returns true when it replaced one not taken.
    bool put(Image&& frame);
    // The newest picture, once; none when nothing came since the last take.
    std::optional<Image> take();
    // Pictures replaced before anyone took them, since the box was made.
    std::int64_t replaced() const;
    // Pictures put, since the box was made.
    std::int64_t delivered() const;

private:
    mutable std::mutex mutex_;
    std::optional<Image> frame_;
    std::int64_t replaced_ = 0;
    std::int64_t delivered_ = 0;
};

}  // namespace rw::media
