#pragma once

// The ring of resampled sound the media player's audio thread fills and its
// audio output drains; private to the media layer.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace rw::media {

// Resampled sound between the audio decoding thread and the device.
class PcmRing {
public:
    void reset(std::size_t capacity);
    // Waits for room; false when stopping. Drops the bytes once discarding.
    bool write(const std::uint8_t* data, std::size_t count);
    std::size_t read(std::uint8_t* out, std::size_t most);
    void markEnded();
    bool endedAndEmpty();
    void stop() { setFlag(stopping_); }
    void discard() { setFlag(discarding_); }

private:
    void setFlag(bool& flag);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::uint8_t> buffer_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
    bool stopping_ = false;
    bool discarding_ = false;
    bool ended_ = false;
};

}  // namespace rw::media
