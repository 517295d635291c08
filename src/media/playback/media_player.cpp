#include "media/playback/media_player.h"

#include <QMetaObject>
#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "core/base/error.h"
#include "media/playback/media_player_impl.h"

namespace rw::media {
namespace {

// Seeks that land after the target (MPEG program streams seek by guessing
// positions) are tried again from further back, at last from the start.
constexpr int kMaxSeekAttempts = 6;
// Sound decoded ahead of the device.
constexpr MediaTime kPcmBufferTime = kUnitsPerSecond / 2;
// A picture waiting for the audio clock looks at it this often.
constexpr auto kAudioClockPoll = std::chrono::milliseconds(20);

}  // namespace

void MediaPlayer::Impl::startThreads(MediaTime at) {
    {
        std::lock_guard lock(wakeMutex);
        stopping = false;
    }
    queues.resume();
    const bool audible = host.isOpen() && audioCodec;
    ring.reset(static_cast<std::size_t>(av_rescale(kPcmBufferTime, pcm.rate, kUnitsPerSecond)) *
                   static_cast<std::size_t>(pcm.bytesPerFrame()),
               pcm.bytesPerFrame(), pcm.rate);
    if (audible) {
        clock.startAudio(at);
        host.begin();
    } else {
        clock.startSteady(at);
    }
    const std::uint64_t run = runCount.load();
    reader = std::thread([this, run] { guarded(run, [this] { readPackets(); }); });
    videoThread = std::thread([this, run, at, frames = std::move(primed)]() mutable {
        guarded(run, [&] { playVideo(std::move(frames), at, run); });
    });
    primed.clear();
    if (audioCodec) {
        audioThread = std::thread([this, run, at] { guarded(run, [this, at] { playAudio(at); }); });
    }
}

void MediaPlayer::Impl::stopThreads() {
    if (!reader.joinable()) {
        return;
    }
    {
        std::lock_guard lock(wakeMutex);
        stopping = true;
    }
    wake.notify_all();
    queues.stop();
    ring.stop();
    for (std::thread* thread : {&reader, &videoThread, &audioThread}) {
        if (thread->joinable()) {
            thread->join();
        }
    }
    host.end();
    ++runCount;
}

template <typename Work>
void MediaPlayer::Impl::guarded(std::uint64_t run, Work work) noexcept {
    try {
        work();
    } catch (const Error& e) {
        failRun(run, e.what());
    } catch (const std::exception& e) {
        failRun(run, "Playback of the video " + fileName + " stopped: " + e.what());
    } catch (...) {
        failRun(run, "Playback of the video " + fileName + " stopped by an unknown error");
    }
}

// On a playback thread: the other threads of the run stop now, and the owner
// joins them when it takes the report. A run the owner stopped since reports nothing.
void MediaPlayer::Impl::failRun(std::uint64_t run, const std::string& message) noexcept {
    {
        std::lock_guard lock(wakeMutex);
        stopping = true;
    }
    wake.notify_all();
    queues.stop();
    ring.stop();
    MediaPlayer* player = &owner;
    try {
        QMetaObject::invokeMethod(
            player,
            [player, run, text = QString::fromStdString(message)] {
                Impl& d = *player->impl_;
                if (d.runCount.load() != run) {
                    return;
                }
                d.stopThreads();
                d.playing = false;
                emit player->failed(text);
            },
            Qt::QueuedConnection);
    } catch (...) {
        // Without memory for the report the run still stops; the window sees no more pictures.
    }
}

void MediaPlayer::Impl::readPackets() {
    int readErrors = 0;
    while (queues.waitForRoom()) {
        PacketPtr packet(av_packet_alloc());
        if (!packet) {
            return;
        }
        const int read = av_read_frame(format.get(), packet.get());
        if (read < 0) {
            if (read == AVERROR_EOF || (format->pb != nullptr && avio_feof(format->pb) != 0) ||
                ++readErrors > kMaxReadErrors) {
                queues.push(PacketQueues::kVideo, nullptr);
                if (audioCodec) {
                    queues.push(PacketQueues::kAudio, nullptr);
                }
                return;
            }
            continue;
        }
        readErrors = 0;
        if (packet->stream_index == videoIndex) {
            queues.push(PacketQueues::kVideo, std::move(packet));
        } else if (packet->stream_index == audioIndex && audioCodec) {
            queues.push(PacketQueues::kAudio, std::move(packet));
        }
    }
}

bool MediaPlayer::Impl::waitForClock(MediaTime t) {
    for (;;) {
        const MediaTime now = clock.now();
        if (now >= t) {
            return true;
        }
        // The sound moves the clock on its own, so a wait for it is checked again soon.
        std::chrono::nanoseconds wait((t - now) * 100);
        if (clock.followsAudio()) {
            wait = std::min<std::chrono::nanoseconds>(wait, kAudioClockPoll);
        }
        std::unique_lock lock(wakeMutex);
        if (wake.wait_for(lock, wait, [this] { return stopping; })) {
            return false;
        }
    }
}

void MediaPlayer::Impl::deliver(const Image& picture, MediaTime start) {
    std::lock_guard lock(sinkMutex);
    if (sink) {
        sink(picture, start);
    }
}

bool MediaPlayer::Impl::present(const AVFrame& frame, MediaTime start, MediaTime runStart) {
    Image picture;
    try {
        picture = converter.convert(frame);
    } catch (const Error&) {
        return true;  // a picture that cannot be converted is left out
    }
    if (!waitForClock(start)) {
        return false;
    }
    position = std::max(start, runStart);
    ++framesPresented;
    deliver(picture, start);
    return true;
}

void MediaPlayer::Impl::playVideo(std::deque<PrimedFrame> primedFrames, MediaTime runStart,
                                  std::uint64_t run) {
    FramePtr received(av_frame_alloc());
    if (!received) {
        throw Error("Not enough memory to decode the video");
    }
    // The run's pictures in order: the primed ones, then the decoder's. None at
    // the end of the file, or when stopping, which sets `stopped`.
    bool stopped = false;
    const auto nextPicture = [&]() -> std::optional<PrimedFrame> {
        if (!primedFrames.empty()) {
            PrimedFrame picture = std::move(primedFrames.front());
            primedFrames.pop_front();
            return picture;
        }
        for (;;) {
            // Priming may have left pictures in the decoder: they come first.
            const int got = avcodec_receive_frame(videoCodec.get(), received.get());
            if (got == 0) {
                PrimedFrame picture{FramePtr(av_frame_alloc()), 0};
                if (!picture.frame) {
                    throw Error("Not enough memory to decode the video");
                }
                av_frame_move_ref(picture.frame.get(), received.get());
                picture.start = videoStart(*picture.frame);
                return picture;
            }
            if (got == AVERROR_EOF) {
                return std::nullopt;
            }
            if (got != AVERROR(EAGAIN)) {
                continue;  // a picture that failed; the next one may not
            }
            std::optional<PacketPtr> packet = queues.pop(PacketQueues::kVideo);
            if (!packet) {
                stopped = true;
                return std::nullopt;
            }
            // After the null packet that ends the file the decoder hands out what it
            // holds, then AVERROR_EOF.
            avcodec_send_packet(videoCodec.get(), packet->get());
        }
    };
    // Each picture is presented when the clock reaches it, unless the next one
    // is decoded and due too: then it is left out, so pictures that come late
    // catch up with the clock instead of lagging behind it.
    std::optional<PrimedFrame> picture = nextPicture();
    while (picture) {
        std::optional<PrimedFrame> following = nextPicture();
        if (stopped) {
            return;
        }
        if (following && dropLatePictures && IsLatePicture(following->start, clock.now())) {
            ++framesDropped;
        } else if (!present(*picture->frame, picture->start, runStart)) {
            return;
        }
        picture = std::move(following);
    }
    if (stopped) {
        return;
    }
    MediaPlayer* player = &owner;
    QMetaObject::invokeMethod(
        player,
        [player, run] {
            if (player->impl_->runCount.load() == run) {
                emit player->finished();
            }
        },
        Qt::QueuedConnection);
}

MediaPlayer::MediaPlayer(AudioOutput audio, QObject* parent)
    : QObject(parent), impl_(std::make_unique<Impl>(*this, audio)) {}

MediaPlayer::~MediaPlayer() {
    close();
}

void MediaPlayer::setFrameSink(FrameSink sink) {
    std::lock_guard lock(impl_->sinkMutex);
    impl_->sink = std::move(sink);
}

void MediaPlayer::setDropLatePictures(bool drop) {
    impl_->dropLatePictures = drop;
}

void MediaPlayer::open(const std::filesystem::path& file) {
    close();
    try {
        impl_->openFile(file);
        impl_->pcm = PcmFormat{};
        if (impl_->audioCodec && impl_->audioChoice == AudioOutput::DefaultDevice &&
            impl_->host.open()) {
            impl_->pcm = impl_->host.pcmFormat();
        }
    } catch (...) {
        close();
        throw;
    }
}

void MediaPlayer::play() {
    if (!isOpen() || impl_->playing) {
        return;
    }
    impl_->playing = true;
    impl_->startThreads(impl_->position.load());
}

void MediaPlayer::pause() {
    Impl& d = *impl_;
    if (!isOpen() || !d.playing) {
        return;
    }
    d.stopThreads();
    d.playing = false;
    seek(d.position.load());
}

void MediaPlayer::close() {
    Impl& d = *impl_;
    d.stopThreads();
    d.host.close();
    d.queues.clear();
    d.primed.clear();
    d.videoCodec.reset();
    d.audioCodec.reset();
    d.format.reset();
    d.videoIndex = -1;
    d.audioIndex = -1;
    d.width = 0;
    d.height = 0;
    d.durationUnits = 0;
    d.lastVideoStart.reset();
    d.playing = false;
    d.position = 0;
}

bool MediaPlayer::isOpen() const {
    return impl_->format != nullptr && impl_->videoCodec != nullptr;
}

bool MediaPlayer::isPlaying() const {
    return impl_->playing;
}

bool MediaPlayer::audible() const {
    return impl_->audioCodec && impl_->host.isOpen() && !impl_->host.failed();
}

bool MediaPlayer::hasAudio() const {
    return impl_->audioCodec != nullptr;
}

int MediaPlayer::width() const {
    return impl_->width;
}

int MediaPlayer::height() const {
    return impl_->height;
}

MediaTime MediaPlayer::duration() const {
    return impl_->durationUnits;
}

MediaTime MediaPlayer::position() const {
    return impl_->position.load();
}

void MediaPlayer::seek(MediaTime t) {
    if (!isOpen()) {
        return;
    }
    Impl& d = *impl_;
    const bool wasPlaying = d.playing;
    d.stopThreads();
    t = std::max<MediaTime>(t, 0);
    if (d.durationUnits > 0) {
        t = std::min(t, d.durationUnits);
    }
    try {
        MediaTime from = t;
        MediaTime backoff = kUnitsPerSecond;
        for (int attempt = 1;; ++attempt) {
            const bool fromStart = attempt >= kMaxSeekAttempts || from <= 0 || !d.reposition(from);
            // Landing past the last key frame can leave nothing that decodes.
            const bool decoded = fromStart ? d.primeFromStart(t) : d.primeAt(t, false);
            if (decoded && (fromStart || d.primed.front().start <= t)) {
                break;
            }
            if (fromStart) {
                throw Error("Cannot decode the video " + d.fileName);
            }
            from = std::min(from, decoded ? d.primed.front().start : from) - backoff;
            backoff *= 2;
        }
    } catch (...) {
        d.playing = false;
        throw;
    }
    d.position = t;
    if (wasPlaying) {
        d.startThreads(t);
        return;
    }
    const Impl::PrimedFrame shown = std::move(d.primed.front());
    d.primed.pop_front();
    d.deliver(d.converter.convert(*shown.frame), shown.start);
}

MediaPlayer::Statistics MediaPlayer::statistics() const {
    return {impl_->framesPresented.load(), impl_->framesDropped.load(), impl_->audioSamples.load(),
            impl_->pcm.rate};
}

}  // namespace rw::media
