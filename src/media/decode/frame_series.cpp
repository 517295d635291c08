#include "media/decode/frame_series.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace rw::media {
namespace {

// Hops of at most this many frames are decoded on frame by frame.
constexpr MediaTime kDecodeOnFrames = 8;

}  // namespace

struct FrameSeries::Impl {
    Impl(VideoDecoder decoder, std::vector<MediaTime> targets, std::size_t ahead)
        : decoder(std::move(decoder)),
          info(this->decoder.info()),
          targets(std::move(targets)),
          ahead(std::max<std::size_t>(1, ahead)),
          statistics(this->decoder.statistics()) {}

    void run();
    void reach(MediaTime target);
    // With the lock held, once a frame is ready, the series has ended or it was stopped.
    std::optional<SeriesFrame> take();

    VideoDecoder decoder;  // the thread's alone while it runs
    const VideoInfo info;
    const std::vector<MediaTime> targets;
    const std::size_t ahead;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<SeriesFrame> ready;
    VideoDecoder::Statistics statistics;
    std::exception_ptr error;
    bool ended = false;
    bool stopped = false;
    std::thread thread;
};

// A short hop with no key frame expected among its frames is decoded on
// without asking seek(): where the index places a key frame among them, seek()
// seeks to it, and the index of an AVI file with B-frames places a key frame
// a frame or two before it shows, so such a seek lands past the target and
// seeks back a second. Longer hops go through seek(), which leaves out the
// pictures nothing refers to or seeks to the key frame before the target.
void FrameSeries::Impl::reach(MediaTime target) {
    const MediaTime from = decoder.position();
    const MediaTime hop = target - from;
    const MediaTime frameUnits =
        info.frameRate > 0 ? static_cast<MediaTime>(kUnitsPerSecond / info.frameRate) : 0;
    const bool decodeOn = hop > 0 && hop <= kDecodeOnFrames * frameUnits &&
                          (!info.keyFrameInterval || *info.keyFrameInterval > hop);
    if (!decodeOn) {
        decoder.seek(target);
        return;
    }
    decoder.decodeOnTo(target);
}

void FrameSeries::Impl::run() {
    for (std::size_t i = 0; i < targets.size(); ++i) {
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return stopped || ready.size() < ahead; });
            if (stopped) {
                break;
            }
        }
        SeriesFrame frame;
        frame.index = i;
        std::exception_ptr failure;
        try {
            reach(targets[i]);
            frame.position = decoder.position();
            frame.stamp = std::clamp<MediaTime>(targets[i], 0, decoder.duration());
            frame.image = decoder.currentImage();
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex);
            statistics = decoder.statistics();
            if (failure) {
                error = failure;
            } else {
                ready.push_back(std::move(frame));
            }
        }
        changed.notify_all();
        if (failure) {
            break;
        }
    }
    {
        const std::lock_guard lock(mutex);
        ended = true;
    }
    changed.notify_all();
}

std::optional<SeriesFrame> FrameSeries::Impl::take() {
    if (stopped) {
        return std::nullopt;
    }
    if (!ready.empty()) {
        SeriesFrame frame = std::move(ready.front());
        ready.pop_front();
        changed.notify_all();
        return frame;
    }
    if (error) {
        // Once: the series ends with it.
        std::rethrow_exception(std::exchange(error, nullptr));
    }
    return std::nullopt;
}

FrameSeries::FrameSeries(const std::filesystem::path& file, std::vector<MediaTime> targets,
                         std::size_t ahead)
    : FrameSeries(VideoDecoder(file, 1), std::move(targets), ahead) {}

FrameSeries::FrameSeries(VideoDecoder decoder, std::vector<MediaTime> targets, std::size_t ahead)
    : impl_(std::make_unique<Impl>(std::move(decoder), std::move(targets), ahead)) {
    impl_->decoder.planTargets(impl_->targets);
    impl_->thread = std::thread([this] { impl_->run(); });
}

FrameSeries::~FrameSeries() {
    stop();
}

std::optional<SeriesFrame> FrameSeries::next() {
    Impl& d = *impl_;
    std::unique_lock lock(d.mutex);
    d.changed.wait(lock, [&] { return d.stopped || d.ended || !d.ready.empty(); });
    return d.take();
}

SeriesWait FrameSeries::next(SeriesFrame& frame, std::chrono::milliseconds timeout) {
    Impl& d = *impl_;
    std::unique_lock lock(d.mutex);
    if (!d.changed.wait_for(lock, timeout,
                            [&] { return d.stopped || d.ended || !d.ready.empty(); })) {
        return SeriesWait::Pending;
    }
    std::optional<SeriesFrame> taken = d.take();
    if (!taken) {
        return SeriesWait::End;
    }
    frame = std::move(*taken);
    return SeriesWait::Frame;
}

void FrameSeries::stop() {
    Impl& d = *impl_;
    {
        const std::lock_guard lock(d.mutex);
        d.stopped = true;
        d.ready.clear();
    }
    d.changed.notify_all();
    if (d.thread.joinable()) {
        d.thread.join();
    }
}

const VideoInfo& FrameSeries::info() const {
    return impl_->info;
}

VideoDecoder::Statistics FrameSeries::statistics() const {
    const std::lock_guard lock(impl_->mutex);
    return impl_->statistics;
}

}  // namespace rw::media
