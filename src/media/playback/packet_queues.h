#pragma once

// The packet queues between the media player's reading and decoding threads;
// private to the media layer.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

#include "media/base/ffmpeg_handles.h"

namespace rw::media {

// Packets on their way from the reading thread to the two decoding threads. A
// null packet marks the end of the file.
class PacketQueues {
public:
    enum Stream { kVideo = 0, kAudio = 1 };

    void setHasAudio(bool hasAudio) { hasAudio_ = hasAudio; }

    // Waits until a queue wants more; false when stopping.
    bool waitForRoom();
    void push(Stream stream, PacketPtr packet);
    // The next packet (null at the end of the file); none when stopping.
    std::optional<PacketPtr> pop(Stream stream);
    void stop();
    void resume();
    void clear();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<PacketPtr> queues_[2];
    std::size_t bytes_ = 0;
    bool stopping_ = false;
    bool hasAudio_ = false;
};

}  // namespace rw::media
