/*
 * Spreads frame encoding over worker threads while the owner thread sees packets in submission
 * order. submit queues a job under mutex_ and keeps its future in results_; a worker takes the
 * job, fills its own AVFrame, encodes it with a fresh context and answers through the job's
 * promise; takeOldest pops futures front first. Only the owner thread touches results_ and
 * submitted_.
 */
#include "media/avi/parallel_encoder.h"

#include <chrono>
#include <string>
#include <utility>

#include "core/base/error.h"

namespace rw::media {
namespace {

[[noreturn]] void FailEncoding(int error) {
    throw Error("Cannot encode a video frame: " + FfmpegErrorText(error));
}

}  // namespace

// reference_ is made first, on this thread, and gives the frames their format and size; a count
// below 1 becomes 1. workers_ must not be resized later, since each thread holds a reference to
// its element.
ParallelEncoder::ParallelEncoder(int threads, MakeContext make, FillFrame fill)
    : make_(std::move(make)), fill_(std::move(fill)), reference_(make_()) {
    workers_.resize(static_cast<std::size_t>(threads < 1 ? 1 : threads));
    for (Worker& worker : workers_) {
        worker.frame.reset(av_frame_alloc());
        if (!worker.frame) {
            throw Error("There is not enough memory for a video frame.");
        }
        worker.frame->format = reference_->pix_fmt;
        worker.frame->width = reference_->width;
        worker.frame->height = reference_->height;
        if (av_frame_get_buffer(worker.frame.get(), 0) < 0) {
            throw Error("There is not enough memory for a video frame.");
        }
    }
    // Started only when every context is made, so a failure above joins nothing.
    for (Worker& worker : workers_) {
        worker.thread = std::thread([this, &worker] { run(worker); });
    }
}

// Clearing jobs_ destroys their promises, so their futures report a broken promise; a worker busy
// with a frame finishes it before it sees stopping_.
ParallelEncoder::~ParallelEncoder() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    for (Worker& worker : workers_) {
        if (worker.thread.joinable()) {
            worker.thread.join();
        }
    }
}

void ParallelEncoder::submit(Image picture) {
    Job job;
    job.number = submitted_++;
    job.picture = std::move(picture);
    results_.push_back(job.result.get_future());
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

bool ParallelEncoder::oldestReady() const {
    return !results_.empty() &&
           results_.front().wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

PacketPtr ParallelEncoder::takeOldest() {
    std::future<PacketPtr> oldest = std::move(results_.front());
    results_.pop_front();
    return oldest.get();
}

void ParallelEncoder::run(Worker& worker) {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (stopping_) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // No exception may leave the thread, or std::terminate would end the process; it reaches
        // takeOldest through the promise instead.
        try {
            job.result.set_value(encode(worker, job));
        } catch (...) {
            job.result.set_exception(std::current_exception());
        }
    }
}

PacketPtr ParallelEncoder::encode(Worker& worker, const Job& job) const {
    AVFrame& frame = *worker.frame;
    // The encoder may still hold the last frame's buffer; then a new one is made.
    if (const int error = av_frame_make_writable(&frame); error < 0) {
        FailEncoding(error);
    }
    fill_(job.picture, frame);
    frame.pts = job.number;
    // Several workers may call make_ at once, so it must be callable concurrently; this context is
    // freed when encode returns.
    const CodecContextPtr context = make_();
    if (const int error = avcodec_send_frame(context.get(), &frame); error < 0) {
        FailEncoding(error);
    }
    PacketPtr packet(av_packet_alloc());
    if (!packet) {
        FailEncoding(AVERROR(ENOMEM));
    }
    // One frame in, one packet out: an encoder that holds the frame back returns an error here,
    // failing this frame.
    if (const int error = avcodec_receive_packet(context.get(), packet.get()); error < 0) {
        FailEncoding(error);
    }
    packet->pts = packet->dts = job.number;
    return packet;
}

}  // namespace rw::media
