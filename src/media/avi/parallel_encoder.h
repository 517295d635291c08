#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "core/image/image.h"
#include "media/base/ffmpeg_handles.h"

namespace rw::media {

// Encodes pictures on several threads at once and hands the packets back in
// the order the pictures came. Only for encoders whose every packet stands
// alone and leaves the encoder with its frame (intra-only, no delay). Each
// frame gets an encoder context of its own, so its packet depends on that
// frame alone, not on the frames before it or on the thread that took it: the
// same pictures give the same bytes whatever the number of threads (MS Video 1
// draws on a random source that would otherwise run on from frame to frame).
// Belongs to the thread that made it.
class ParallelEncoder {
public:
    // Makes an opened encoder context: once on the owner's thread when the
    // encoder is made, then on the encoding threads for every frame.
    using MakeContext = std::function<CodecContextPtr()>;
    // Turns a picture into the frame an encoder takes; the frame has the
    // context's pixel format and size. Runs on the encoding threads.
    using FillFrame = std::function<void(const Image& picture, AVFrame& frame)>;

    // Throws what `make` throws, or rw::Error when memory for a frame runs out.
    ParallelEncoder(int threads, MakeContext make, FillFrame fill);
    // Drops the pictures still waiting and joins the threads.
    ~ParallelEncoder();
    ParallelEncoder(const ParallelEncoder&) = delete;
    ParallelEncoder& operator=(const ParallelEncoder&) = delete;

    // A context as the frames get, for the stream's parameters.
    const AVCodecContext& context() const { return *reference_; }
    int threads() const { return static_cast<int>(workers_.size()); }

    // Queues a picture as the next frame.
    void submit(Image picture);
    // Frames submitted whose packets have not been taken yet.
    std::size_t pending() const { return results_.size(); }
    bool oldestReady() const;
    // The packet of the oldest frame not taken yet, waiting for it; its pts
    // is the frame's number in submission order, counted from 0. Rethrows the
    // error that frame's encoding met.
    PacketPtr takeOldest();

private:
    struct Job {
        std::int64_t number = 0;
        Image picture;
        std::promise<PacketPtr> result;
    };
    struct Worker {
        FramePtr frame;
        std::thread thread;
    };

    void run(Worker& worker);
    PacketPtr encode(Worker& worker, const Job& job) const;

    MakeContext make_;
    FillFrame fill_;
    CodecContextPtr reference_;
    std::vector<Worker> workers_;
    std::deque<std::future<PacketPtr>> results_;
    std::int64_t submitted_ = 0;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;   // under mutex_
    bool stopping_ = false;  // under mutex_
};

}  // namespace rw::media
