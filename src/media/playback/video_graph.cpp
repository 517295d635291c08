#include "media/playback/video_graph.h"

#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "media/decode/video_decoder.h"

namespace rw::media {

// Threads: the owner thread calls every member; during playback one worker
// thread decodes, converts and presents. The decoder is used under
// decoderMutex only, the worker is stopped and joined before the owner changes
// what it reads, and notifications are posted to the owner thread, where they
// are emitted.
//
// The picture on show is kept converted in `shown` (under frameMutex, taken
// after decoderMutex when both are held): the worker converts each frame it
// presents, so the owner thread copies a finished picture and never waits for
// the decoder during playback. At most one new-frame notification is queued at
// a time; frames presented before it is delivered only replace the picture it
// announces.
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
    void play(MediaTime from);
    // False when playback is to stop before the deadline.
    bool sleepUntil(std::chrono::steady_clock::time_point deadline);
    // Converts the decoder's current frame into `shown`; decoderMutex is held.
    void convertShown();
    // Marks `shown` stale after the decoder moved; decoderMutex is held.
    void forgetShown();
    // Queues a new-frame notification unless one is already waiting.
    void announceFrame();
    void queueEvent(GraphEvent event);

    VideoGraph& owner;

    std::unique_ptr<VideoDecoder> decoder;
    std::mutex decoderMutex;

    GraphState state = GraphState::Stopped;  // owner thread only
    std::atomic<MediaTime> position{0};
    std::atomic<MediaTime> frameStart{0};  // of the frame on show

    std::thread worker;
    std::mutex wakeMutex;
    std::condition_variable wake;
    bool stopRequested = false;  // guarded by wakeMutex
    mutable std::mutex frameMutex;
    Image shown;              // the current frame as a 24-bit picture
    bool shownValid = false;  // guarded by frameMutex
    // A presented frame waits for its notification. Cleared when the worker
    // stops, so a notification queued by a stopped run finds nothing to
    // announce and no frame is announced after pause() returns.
    std::atomic<bool> framePending{false};

    std::mutex eventMutex;
    std::deque<GraphEvent> events;
};

void VideoGraph::Impl::startWorker() {
    worker = std::thread(&Impl::play, this, position.load());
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
    framePending = false;
}

// Presents each frame when its time stamp comes due, counted on the steady
// clock from the position at which playback started.
void VideoGraph::Impl::play(MediaTime from) {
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
                convertShown();
                position = decoder->position();
                frameStart = decoder->position();
            }
            announceFrame();
        }
    } catch (const std::exception&) {
        queueEvent(GraphEvent{EC_ERRORABORT});
    }
}

bool VideoGraph::Impl::sleepUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(wakeMutex);
    return !wake.wait_until(lock, deadline, [this] { return stopRequested; });
}

void VideoGraph::Impl::convertShown() {
    Image picture = decoder->currentImage();
    std::lock_guard lock(frameMutex);
    shown = std::move(picture);
    shownValid = true;
}

void VideoGraph::Impl::forgetShown() {
    std::lock_guard lock(frameMutex);
    shownValid = false;
}

void VideoGraph::Impl::announceFrame() {
    if (framePending.exchange(true)) {
        return;
    }
    QMetaObject::invokeMethod(
        &owner,
        [graph = &owner] {
            if (graph->impl_->framePending.exchange(false)) {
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
    impl_->forgetShown();
    impl_->position = 0;
    impl_->frameStart = impl_->decoder->position();
    impl_->state = GraphState::Paused;
}

void VideoGraph::close() {
    impl_->stopWorker();
    {
        std::lock_guard lock(impl_->decoderMutex);
        impl_->decoder.reset();
        std::lock_guard frameLock(impl_->frameMutex);
        impl_->shown = Image();
        impl_->shownValid = false;
    }
    {
        std::lock_guard lock(impl_->eventMutex);
        impl_->events.clear();
    }
    impl_->position = 0;
    impl_->frameStart = 0;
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

MediaTime VideoGraph::frameStart() const {
    return isOpen() ? impl_->frameStart.load() : 0;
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
        impl_->forgetShown();
        impl_->decoder->seek(target);
        impl_->position = target;
        impl_->frameStart = impl_->decoder->position();
    });
}

bool VideoGraph::stepFrame(int direction) {
    if (!isOpen()) {
        return false;
    }
    return impl_->withPlaybackHeld([&] {
        const bool moved = impl_->decoder->step(direction);
        if (moved) {
            impl_->forgetShown();
            impl_->position = impl_->decoder->position();
            impl_->frameStart = impl_->decoder->position();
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
    {
        std::lock_guard lock(impl_->frameMutex);
        if (impl_->shownValid) {
            return impl_->shown;
        }
    }
    // After a seek or a step: converted here, once. Playback keeps `shown`
    // current on its own, so this waits for the decoder only when it is idle.
    std::lock_guard lock(impl_->decoderMutex);
    impl_->convertShown();
    std::lock_guard frameLock(impl_->frameMutex);
    return impl_->shown;
}

VideoInfo VideoGraph::info() const {
    if (!isOpen()) {
        return VideoInfo();
    }
    std::lock_guard lock(impl_->decoderMutex);
    return impl_->decoder->info();
}

}  // namespace rw::media
