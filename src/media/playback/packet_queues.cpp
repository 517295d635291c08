#include "media/playback/packet_queues.h"

#include <utility>

namespace rw::media {
namespace {

// The reader waits while both queues hold this many packets, or all of them this many bytes.
constexpr std::size_t kEnoughVideoPackets = 32;
constexpr std::size_t kEnoughAudioPackets = 64;
constexpr std::size_t kMaxQueuedBytes = 16 * 1024 * 1024;
constexpr std::size_t kHardMaxQueuedBytes = 256 * 1024 * 1024;

}  // namespace

bool PacketQueues::waitForRoom() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] {
        const bool enough = queues_[kVideo].size() >= kEnoughVideoPackets &&
                            (!hasAudio_ || queues_[kAudio].size() >= kEnoughAudioPackets);
        // A stream left without packets would stop playback (the pictures wait for the
        // sound), so the byte bound gives way to it up to a hard limit.
        const bool starving = queues_[kVideo].empty() || (hasAudio_ && queues_[kAudio].empty());
        const bool full =
            enough || (bytes_ > kMaxQueuedBytes && !starving) || bytes_ > kHardMaxQueuedBytes;
        return stopping_ || !full;
    });
    return !stopping_;
}

void PacketQueues::push(Stream stream, PacketPtr packet) {
    {
        std::lock_guard lock(mutex_);
        bytes_ += packet ? static_cast<std::size_t>(packet->size) : 0;
        queues_[stream].push_back(std::move(packet));
    }
    changed_.notify_all();
}

std::optional<PacketPtr> PacketQueues::pop(Stream stream) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopping_ || !queues_[stream].empty(); });
    if (stopping_) {
        return std::nullopt;
    }
    PacketPtr packet = std::move(queues_[stream].front());
    queues_[stream].pop_front();
    bytes_ -= packet ? static_cast<std::size_t>(packet->size) : 0;
    lock.unlock();
    changed_.notify_all();
    return packet;
}

void PacketQueues::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
}

void PacketQueues::resume() {
    std::lock_guard lock(mutex_);
    stopping_ = false;
}

void PacketQueues::clear() {
    std::lock_guard lock(mutex_);
    for (auto& queue : queues_) {
        queue.clear();
    }
    bytes_ = 0;
}

}  // namespace rw::media
