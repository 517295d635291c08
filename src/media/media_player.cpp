#include "media/media_player.h"

#include <QMetaObject>
#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/base/error.h"
#include "media/audio_host.h"
#include "media/ffmpeg_handles.h"
#include "media/frame_converter.h"
#include "media/media_file.h"
#include "media/packet_queues.h"
#include "media/pcm_ring.h"
#include "media/playback_clock.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace rw::media {
namespace {

constexpr AVRational kUnitTimeBase{1, static_cast<int>(kUnitsPerSecond)};

constexpr int kMaxReadErrors = 64;
// Packets read while looking for the picture at a seek target.
constexpr int kMaxPrimingPackets = 100000;
// Seeks that land after the target (MPEG program streams seek by guessing
// positions) are tried again from further back, at last from the start.
constexpr int kMaxSeekAttempts = 6;
// The longest silence put before sound that starts after the picture.
constexpr MediaTime kMaxLeadingSilence = 10 * kUnitsPerSecond;
// Sound decoded ahead of the device.
constexpr MediaTime kPcmBufferTime = kUnitsPerSecond / 2;
// A picture waiting for the audio clock looks at it this often.
constexpr auto kAudioClockPoll = std::chrono::milliseconds(20);

struct ResamplerFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerFreer>;

// Owns an AVChannelLayout's allocation, if any.
struct ChannelLayout {
    AVChannelLayout layout{};
    ChannelLayout() = default;
    explicit ChannelLayout(int channels) { av_channel_layout_default(&layout, channels); }
    ChannelLayout(const ChannelLayout&) = delete;
    ChannelLayout& operator=(const ChannelLayout&) = delete;
    ~ChannelLayout() { av_channel_layout_uninit(&layout); }
};

// A picture decoded ahead of playback, presented first when it starts.
struct PrimedFrame {
    FramePtr frame;
    MediaTime start = 0;
};

}  // namespace

// Threads: the owner thread calls every member. During playback a reading
// thread feeds the packet queues, a video thread decodes, converts and
// presents pictures, and an audio thread decodes and resamples sound into the
// ring the audio output thread plays. The owner stops and joins all of them
// before it touches the file or the decoders (seek, close), so those are used
// by one thread at a time.
struct MediaPlayer::Impl {
    Impl(MediaPlayer& player, AudioOutput audio)
        : owner(player), audioChoice(audio), host(ring, clock) {}

    [[noreturn]] void failOpen(std::string reason) const {
        FailOpenVideo(fileName, std::move(reason));
    }
    void openFile(const std::filesystem::path& file);
    void openVideoCodec();
    void openAudioCodec();
    void measureDuration();
    void measureToLastPicture();

    MediaTime videoStart(const AVFrame& frame);
    // None when the frame carries no stamp.
    std::optional<MediaTime> audioStart(const AVFrame& frame) const;
    std::int64_t seekTicks(MediaTime t) const {
        return originPts + av_rescale_q_rnd(t, kUnitTimeBase, videoTimeBase, AV_ROUND_DOWN);
    }
    // Moves the reader to the key frame before t; false when the file cannot seek there.
    bool reposition(MediaTime t);
    void flushDecoders();
    // False when no picture decodes from where the reader stands.
    bool primeAt(MediaTime t, bool opening);
    // primeAt(t) from the start of the file; false when no picture decodes there.
    bool primeFromStart(MediaTime t);

    void startThreads(MediaTime at);
    void stopThreads();
    // Runs a playback thread's work. What it throws stops the run, and its
    // message reaches the owner as failed().
    template <typename Work>
    void guarded(std::uint64_t run, Work work) noexcept;
    void failRun(std::uint64_t run, const std::string& message) noexcept;
    void readPackets();
    void playVideo(std::deque<PrimedFrame> primed, MediaTime runStart, std::uint64_t run);
    // Presents the picture when the clock reaches its start; false when stopping.
    bool present(const AVFrame& frame, MediaTime start, MediaTime runStart);
    bool waitForClock(MediaTime t);
    void playAudio(MediaTime runStart);
    void deliver(const Image& picture, MediaTime start);

    MediaPlayer& owner;
    const AudioOutput audioChoice;

    std::string fileName;
    FormatContextPtr format;
    CodecContextPtr videoCodec;
    CodecContextPtr audioCodec;
    int videoIndex = -1;
    int audioIndex = -1;
    AVRational videoTimeBase{1, 1};
    AVRational audioTimeBase{1, 1};
    std::int64_t originPts = 0;  // the first picture's stamp: time 0
    MediaTime originUnits = 0;
    MediaTime frameUnits = kUnitsPerSecond / 25;  // nominal picture duration
    MediaTime durationUnits = 0;
    int width = 0;
    int height = 0;
    std::optional<MediaTime> lastVideoStart;    // of the picture decoded last
    std::optional<MediaTime> firstPrimedStart;  // of the first picture primeAt() decoded
    FrameConverter converter;
    std::deque<PrimedFrame> primed;

    PacketQueues queues;
    PcmRing ring;
    PlaybackClock clock;
    AudioHost host;
    PcmFormat pcm;  // what the sound is resampled to

    std::thread reader;
    std::thread videoThread;
    std::thread audioThread;
    std::mutex wakeMutex;
    std::condition_variable wake;
    bool stopping = false;  // guarded by wakeMutex
    // Counts playback runs, so a run stopped since does not report its end.
    std::atomic<std::uint64_t> runCount{0};

    bool playing = false;
    std::atomic<MediaTime> position{0};

    std::mutex sinkMutex;
    FrameSink sink;

    std::atomic<std::int64_t> framesPresented{0};
    std::atomic<std::int64_t> framesDropped{0};
    std::atomic<bool> dropLatePictures{true};
    std::atomic<std::int64_t> audioSamples{0};
};

void MediaPlayer::Impl::openFile(const std::filesystem::path& file) {
    fileName = file.string();
    openVideoCodec();
    openAudioCodec();
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (static_cast<int>(i) != videoIndex && static_cast<int>(i) != audioIndex) {
            format->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    queues.setHasAudio(audioIndex >= 0);
    primeAt(0, true);
    width = primed.front().frame->width;
    height = primed.front().frame->height;
    try {
        Image::checkSize(width, height);
    } catch (const Error&) {
        failOpen("its frames are too large (" + std::to_string(width) + " x " +
                 std::to_string(height) + " pixels)");
    }
    measureDuration();
}

void MediaPlayer::Impl::openVideoCodec() {
    OpenedVideo opened = OpenVideo(fileName);
    format = std::move(opened.format);
    videoCodec = std::move(opened.codec);
    const AVStream* stream = opened.stream;
    videoIndex = opened.streamIndex;
    videoTimeBase = stream->time_base;
    AVRational rate = stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) {
        rate = stream->r_frame_rate;
    }
    if (rate.num > 0 && rate.den > 0) {
        frameUnits = std::max<MediaTime>(1, av_rescale_q(1, av_inv_q(rate), kUnitTimeBase));
    }
}

// A file whose sound cannot be decoded plays without it.
void MediaPlayer::Impl::openAudioCodec() {
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) {
        return;
    }
    AVStream* stream = format->streams[index];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (decoder == nullptr) {
        return;
    }
    CodecContextPtr codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0) {
        return;
    }
    codec->pkt_timebase = stream->time_base;
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0) {
        return;
    }
    audioCodec = std::move(codec);
    audioIndex = index;
    audioTimeBase = stream->time_base;
}

void MediaPlayer::Impl::measureDuration() {
    std::int64_t endMicroseconds = AV_NOPTS_VALUE;
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
        endMicroseconds =
            format->duration + (format->start_time != AV_NOPTS_VALUE ? format->start_time : 0);
    }
    if (endMicroseconds != AV_NOPTS_VALUE) {
        durationUnits = av_rescale_q(endMicroseconds, AV_TIME_BASE_Q, kUnitTimeBase) - originUnits;
    } else if (const AVStream* stream = format->streams[videoIndex];
               stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        const std::int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        durationUnits =
            av_rescale_q(start + stream->duration - originPts, videoTimeBase, kUnitTimeBase);
    }
    durationUnits = std::max<MediaTime>(durationUnits, 0);
    if (format->duration_estimation_method == AVFMT_DURATION_FROM_PTS) {
        measureToLastPicture();
    }
}

// FFmpeg estimates the length of a file without an index (MPEG program
// streams) from the stamps of its last packets, which misses pictures stored
// ahead of their time, and seeks stop at the length. Decoding the end finds
// the last picture; then the first is primed again.
void MediaPlayer::Impl::measureToLastPicture() {
    if (reposition(std::max<MediaTime>(0, durationUnits - kUnitsPerSecond)) &&
        primeAt(std::numeric_limits<MediaTime>::max(), false)) {
        durationUnits = std::max(durationUnits, primed.front().start + frameUnits);
    }
    if (!primeFromStart(0)) {
        failOpen("no frame in it can be decoded");
    }
}

// Stamps missing or out of order follow on from the picture before.
MediaTime MediaPlayer::Impl::videoStart(const AVFrame& frame) {
    std::int64_t pts = frame.best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) {
        pts = frame.pts;
    }
    MediaTime start = 0;
    if (pts != AV_NOPTS_VALUE) {
        start = av_rescale_q(pts - originPts, videoTimeBase, kUnitTimeBase);
    } else if (lastVideoStart) {
        start = *lastVideoStart + frameUnits;
    }
    if (lastVideoStart && start <= *lastVideoStart) {
        start = *lastVideoStart + frameUnits;
    }
    lastVideoStart = start;
    return start;
}

std::optional<MediaTime> MediaPlayer::Impl::audioStart(const AVFrame& frame) const {
    std::int64_t pts = frame.best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) {
        pts = frame.pts;
    }
    if (pts == AV_NOPTS_VALUE) {
        return std::nullopt;
    }
    return av_rescale_q(pts, audioTimeBase, kUnitTimeBase) - originUnits;
}

bool MediaPlayer::Impl::reposition(MediaTime t) {
    const bool moved =
        av_seek_frame(format.get(), videoIndex, seekTicks(t), AVSEEK_FLAG_BACKWARD) >= 0;
    flushDecoders();
    return moved;
}

// A landing from the start counts only when its first picture is the file's
// first: MPEG program and transport streams may land a group of pictures on.
bool MediaPlayer::Impl::primeFromStart(MediaTime t) {
    bool decoded = false;
    RewindToStart(*format, videoIndex, originPts, [&] {
        flushDecoders();
        decoded = primeAt(t, false);
        return decoded && firstPrimedStart == 0;
    });
    return decoded;
}

void MediaPlayer::Impl::flushDecoders() {
    avcodec_flush_buffers(videoCodec.get());
    if (audioCodec) {
        avcodec_flush_buffers(audioCodec.get());
    }
    queues.clear();
    primed.clear();
    lastVideoStart.reset();
}

// Decodes forward to the picture whose span holds t and keeps it, and the
// picture after it when one was decoded, for playback. Sound read on the way
// waits in its queue. When opening, the first picture defines time 0.
bool MediaPlayer::Impl::primeAt(MediaTime t, bool opening) {
    FramePtr received(av_frame_alloc());
    PacketPtr packet(av_packet_alloc());
    if (!received || !packet) {
        throw Error("Not enough memory to decode the video");
    }
    std::optional<PrimedFrame> atTarget;
    std::optional<PrimedFrame> after;
    firstPrimedStart.reset();
    // Takes what the decoder has ready; true once the pictures needed are there.
    const auto takeFrames = [&] {
        for (;;) {
            const int got = avcodec_receive_frame(videoCodec.get(), received.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) {
                return false;
            }
            if (got < 0) {
                continue;  // a picture that failed; the next one may not
            }
            if (opening && !atTarget) {
                std::int64_t pts = received->best_effort_timestamp;
                originPts = pts != AV_NOPTS_VALUE ? pts : 0;
                originUnits = av_rescale_q(originPts, videoTimeBase, kUnitTimeBase);
            }
            PrimedFrame frame{FramePtr(av_frame_alloc()), 0};
            if (!frame.frame) {
                throw Error("Not enough memory to decode the video");
            }
            av_frame_move_ref(frame.frame.get(), received.get());
            frame.start = videoStart(*frame.frame);
            if (!firstPrimedStart) {
                firstPrimedStart = frame.start;
            }
            if (!atTarget || frame.start <= t) {
                atTarget = std::move(frame);
                if (opening) {
                    return true;
                }
            } else {
                after = std::move(frame);
                return true;
            }
        }
    };

    int readErrors = 0;
    bool drained = false;
    for (int packets = 0; !drained && packets < kMaxPrimingPackets; ++packets) {
        const int read = av_read_frame(format.get(), packet.get());
        if (read < 0) {
            if (read == AVERROR_EOF || (format->pb != nullptr && avio_feof(format->pb) != 0) ||
                ++readErrors > kMaxReadErrors) {
                avcodec_send_packet(videoCodec.get(), nullptr);
                drained = true;
                if (takeFrames()) {
                    break;
                }
            }
            continue;
        }
        readErrors = 0;
        if (packet->stream_index == audioIndex) {
            PacketPtr sound(av_packet_alloc());
            if (sound) {
                av_packet_move_ref(sound.get(), packet.get());
                queues.push(PacketQueues::kAudio, std::move(sound));
            }
            continue;
        }
        PacketDataRelease release(packet.get());
        if (packet->stream_index != videoIndex) {
            continue;
        }
        // Whatever the decoder holds was taken before this packet: it has room.
        avcodec_send_packet(videoCodec.get(), packet.get());
        if (takeFrames()) {
            break;
        }
    }
    if (!atTarget) {
        if (opening) {
            failOpen("no frame in it can be decoded");
        }
        return false;
    }
    primed.clear();
    primed.push_back(std::move(*atTarget));
    if (after) {
        primed.push_back(std::move(*after));
    }
    return true;
}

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

void MediaPlayer::Impl::playAudio(MediaTime runStart) {
    const bool toDevice = host.isOpen() && !host.failed();
    FramePtr received(av_frame_alloc());
    if (!received) {
        return;
    }
    ResamplerPtr resampler;
    std::vector<std::uint8_t> out;
    // Sound before runStart is left out; sound starting after it is preceded by silence.
    bool aligning = true;
    // Sound that cannot be resampled is dropped, packets still taken so the reader goes on.
    bool unplayable = false;
    // The time after the sound put out last, for sound without stamps.
    MediaTime following = runStart;
    // Puts out sound whose first sample is stamped `pts`: the clock follows the stamps.
    const auto output = [&](const std::uint8_t* data, std::int64_t samples, MediaTime pts) {
        if (samples <= 0) {
            return true;
        }
        audioSamples += samples;
        following = pts + samples * kUnitsPerSecond / pcm.rate;
        if (!toDevice) {
            return true;
        }
        return ring.write(data, static_cast<std::size_t>(samples) * pcm.bytesPerFrame(), pts);
    };
    const auto resample = [&](const AVFrame* frame) -> std::int64_t {
        const int inSamples = frame != nullptr ? frame->nb_samples : 0;
        const int capacity = swr_get_out_samples(resampler.get(), inSamples);
        if (capacity <= 0) {
            return 0;
        }
        out.resize(static_cast<std::size_t>(capacity) * pcm.bytesPerFrame());
        std::uint8_t* target = out.data();
        return swr_convert(
            resampler.get(), &target, capacity,
            frame != nullptr ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr,
            inSamples);
    };
    const auto handle = [&](const AVFrame& frame) {
        if (unplayable) {
            return true;
        }
        if (!resampler) {
            ChannelLayout in;
            if (frame.ch_layout.order != AV_CHANNEL_ORDER_UNSPEC) {
                av_channel_layout_copy(&in.layout, &frame.ch_layout);
            } else {
                av_channel_layout_default(&in.layout, frame.ch_layout.nb_channels);
            }
            ChannelLayout outLayout(pcm.channels);
            SwrContext* made = nullptr;
            if (swr_alloc_set_opts2(&made, &outLayout.layout, pcm.sampleFormat, pcm.rate,
                                    &in.layout, static_cast<AVSampleFormat>(frame.format),
                                    frame.sample_rate, 0, nullptr) < 0) {
                unplayable = true;
                return true;
            }
            resampler.reset(made);
            if (swr_init(resampler.get()) < 0) {
                resampler.reset();
                unplayable = true;
                return true;
            }
        }
        const std::int64_t samples = resample(&frame);
        if (samples <= 0) {
            return true;
        }
        const MediaTime start = audioStart(frame).value_or(following);
        std::int64_t skip = 0;
        if (aligning) {
            if (start < runStart) {
                skip = std::min<std::int64_t>(
                    samples, av_rescale(runStart - start, pcm.rate, kUnitsPerSecond));
                if (skip == samples) {
                    return true;
                }
            } else if (start > runStart) {
                const std::int64_t silence = av_rescale(
                    std::min(start - runStart, kMaxLeadingSilence), pcm.rate, kUnitsPerSecond);
                std::vector<std::uint8_t> quiet(
                    static_cast<std::size_t>(silence) * pcm.bytesPerFrame(),
                    pcm.sampleFormat == AV_SAMPLE_FMT_U8 ? 0x80 : 0);
                if (!output(quiet.data(), silence, runStart)) {
                    return false;
                }
            }
            aligning = false;
        }
        return output(out.data() + skip * pcm.bytesPerFrame(), samples - skip,
                      start + skip * kUnitsPerSecond / pcm.rate);
    };

    for (;;) {
        std::optional<PacketPtr> packet = queues.pop(PacketQueues::kAudio);
        if (!packet) {
            return;
        }
        avcodec_send_packet(audioCodec.get(), packet->get());
        for (;;) {
            const int got = avcodec_receive_frame(audioCodec.get(), received.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) {
                break;
            }
            if (got < 0) {
                continue;
            }
            const bool goOn = handle(*received);
            av_frame_unref(received.get());
            if (!goOn) {
                return;
            }
        }
        if (!*packet) {
            break;
        }
    }
    if (resampler && !aligning) {
        if (const std::int64_t rest = resample(nullptr);
            rest > 0 && !output(out.data(), rest, following)) {
            return;
        }
    }
    ring.markEnded();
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
    const PrimedFrame shown = std::move(d.primed.front());
    d.primed.pop_front();
    d.deliver(d.converter.convert(*shown.frame), shown.start);
}

MediaPlayer::Statistics MediaPlayer::statistics() const {
    return {impl_->framesPresented.load(), impl_->framesDropped.load(), impl_->audioSamples.load(),
            impl_->pcm.rate};
}

}  // namespace rw::media
