#include "media/video_graph.h"

#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "media/video_decoder.h"

namespace rw::media {

// Threads: the owner thread calls every member; during playback one worker
// thread decodes and presents. The decoder is used under decoderMutex only,
// the worker is stopped and joined before the owner changes what it reads, and
// notifications are posted to the owner thread, where they are emitted.
struct VideoGraph::Impl {
    explicit Impl(VideoGraph& graph) : owner(graph) {}

    void startWorker();
    void stopWorker();
    // Runs `work` on the decoder with the worker stopped, and lets playback that
    // was running go on afterwards, also when `work` throws.
    template <typename Work>
    auto withPlaybackHeld(Work&& work) {
        struct Resume {
            Impl& impl;
            bool wasRunning;
            ~Resume() {
                if (wasRunning) {
                    impl.startWorker();
                }
            }
        } resume{*this, state == GraphState::Running};
        stopWorker();
        std::lock_guard lock(decoderMutex);
        return work();
    }
    void play(MediaTime from, std::uint64_t run);
    // False when playback is to stop before the deadline.
    bool sleepUntil(std::chrono::steady_clock::time_point deadline);
    void postNewFrame(std::uint64_t run);
    void queueEvent(GraphEvent event);

    VideoGraph& owner;

    std::unique_ptr<VideoDecoder> decoder;
    std::mutex decoderMutex;

    GraphState state = GraphState::Stopped;  // owner thread only
    std::atomic<MediaTime> position{0};

    std::thread worker;
    std::mutex wakeMutex;
    std::condition_variable wake;
    bool stopRequested = false;  // guarded by wakeMutex
    // Counts the playback runs; a notification from a run that has since been
    // stopped is dropped, so no frame is announced after pause() returns.
    std::atomic<std::uint64_t> runCount{0};

    std::mutex eventMutex;
    std::deque<GraphEvent> events;
};

void VideoGraph::Impl::startWorker() {
    worker = std::thread(&Impl::play, this, position.load(), runCount.load());
}

void VideoGraph::Impl::stopWorker() {
    if (!worker.joinable()) {
        return;
    }
    {
        std::lock_guard lock(wakeMutex);
        stopRequested = true;
    }
    wake.notify_all();
    worker.join();
    {
        std::lock_guard lock(wakeMutex);
        stopRequested = false;
    }
    ++runCount;
}

// Presents each frame when its time stamp comes due, counted on the steady
// clock from the position at which playback started.
void VideoGraph::Impl::play(MediaTime from, std::uint64_t run) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    const auto dueAt = [&](MediaTime t) {
        return started + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::nanoseconds((t - from) * 100));
    };
    try {
        for (;;) {
            std::optional<MediaTime> next;
            MediaTime end = 0;
            {
                std::lock_guard lock(decoderMutex);
                next = decoder->nextFrameStart();
                end = decoder->duration();
            }
            // The last frame stays on show until the end of its span.
            if (!sleepUntil(dueAt(next.value_or(end)))) {
                return;
            }
            if (!next) {
                queueEvent(GraphEvent{EC_COMPLETE});
                return;
            }
            {
                std::lock_guard lock(decoderMutex);
                decoder->step(1);
                position = decoder->position();
            }
            postNewFrame(run);
        }
    } catch (const std::exception&) {
        queueEvent(GraphEvent{EC_ERRORABORT});
    }
}

bool VideoGraph::Impl::sleepUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(wakeMutex);
    return !wake.wait_until(lock, deadline, [this] { return stopRequested; });
}

void VideoGraph::Impl::postNewFrame(std::uint64_t run) {
    QMetaObject::invokeMethod(
        &owner,
        [graph = &owner, run] {
            if (graph->impl_->runCount.load() == run) {
                emit graph->newFrame();
            }
        },
        Qt::QueuedConnection);
}

void VideoGraph::Impl::queueEvent(GraphEvent event) {
    {
        std::lock_guard lock(eventMutex);
        events.push_back(event);
    }
    QMetaObject::invokeMethod(
        &owner,
        [graph = &owner] {
            bool pending = false;
            {
                std::lock_guard lock(graph->impl_->eventMutex);
                pending = !graph->impl_->events.empty();
            }
            if (pending) {
                emit graph->graphEvent();
            }
        },
        Qt::QueuedConnection);
}

VideoGraph::VideoGraph(QObject* parent) : QObject(parent), impl_(std::make_unique<Impl>(*this)) {}

VideoGraph::~VideoGraph() {
    close();
}

bool VideoGraph::isOpen() const {
    return impl_->decoder != nullptr;
}

void VideoGraph::open(const std::filesystem::path& file) {
    close();
    auto decoder = std::make_unique<VideoDecoder>(file);
    std::lock_guard lock(impl_->decoderMutex);
    impl_->decoder = std::move(decoder);
    impl_->position = 0;
    impl_->state = GraphState::Paused;
}

void VideoGraph::close() {
    impl_->stopWorker();
    {
        std::lock_guard lock(impl_->decoderMutex);
        impl_->decoder.reset();
    }
    {
        std::lock_guard lock(impl_->eventMutex);
        impl_->events.clear();
    }
    impl_->position = 0;
    impl_->state = GraphState::Stopped;
}

void VideoGraph::run() {
    if (!isOpen() || impl_->state == GraphState::Running) {
        return;
    }
    impl_->startWorker();
    impl_->state = GraphState::Running;
}

void VideoGraph::pause() {
    if (!isOpen()) {
        return;
    }
    impl_->stopWorker();
    impl_->state = GraphState::Paused;
}

void VideoGraph::stop() {
    if (!isOpen()) {
        return;
    }
    impl_->stopWorker();
    impl_->state = GraphState::Stopped;
}

GraphState VideoGraph::state(int /*waitMilliseconds*/) const {
    return impl_->state;
}

MediaTime VideoGraph::duration() const {
    if (!isOpen()) {
        return 0;
    }
    std::lock_guard lock(impl_->decoderMutex);
    return impl_->decoder->duration();
}

MediaTime VideoGraph::position() const {
    return isOpen() ? impl_->position.load() : 0;
}

void VideoGraph::seek(MediaTime t) {
    if (!isOpen()) {
        return;
    }
    impl_->withPlaybackHeld([&] {
        MediaTime target = std::max<MediaTime>(t, 0);
        if (const MediaTime end = impl_->decoder->duration(); end > 0) {
            target = std::min(target, end);
        }
        impl_->decoder->seek(target);
        impl_->position = target;
    });
}

bool VideoGraph::stepFrame(int direction) {
    if (!isOpen()) {
        return false;
    }
    return impl_->withPlaybackHeld([&] {
        const bool moved = impl_->decoder->step(direction);
        if (moved) {
            impl_->position = impl_->decoder->position();
        }
        return moved;
    });
}

std::optional<GraphEvent> VideoGraph::nextEvent() {
    std::lock_guard lock(impl_->eventMutex);
    if (impl_->events.empty()) {
        return std::nullopt;
    }
    const GraphEvent event = impl_->events.front();
    impl_->events.pop_front();
    return event;
}

Image VideoGraph::grabFrame() const {
    if (!isOpen()) {
        return Image();
    }
    std::lock_guard lock(impl_->decoderMutex);
    return impl_->decoder->currentImage();
}

VideoInfo VideoGraph::info() const {
    if (!isOpen()) {
        return VideoInfo();
    }
    std::lock_guard lock(impl_->decoderMutex);
    return impl_->decoder->info();
}

}  // namespace rw::media
