/*
 * Writes an AVI movie through FFmpeg on a writer thread. push and the sound source's callback
 * queue frames and sound under one mutex; run takes them off, encodes each frame into its slot at
 * the nominal rate, and writes packets through an AVIOContext onto a FileSink that writes straight
 * to the temporary file's descriptor. The header is written only when the first frame arrives, so
 * sound before it is dropped. Each packet is flushed, and goodEnd marks how far the file is known
 * to be written; after a failure closeMovie repairs the file up to goodEnd and keeps it if frames
 * survive. create must come before push, and closeMovie or abort stops the thread and frees the
 * FFmpeg objects.
 */
#include "media/record/movie_recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/base/atomic_file.h"
#include "core/base/error.h"
#include "core/base/unique_fd.h"
#include "core/rules/capture_cycle.h"
#include "media/avi/avi_header_repair.h"
#include "media/base/ffmpeg_handles.h"
#include "media/record/recording_encoder.h"

namespace rw::media {
namespace {

constexpr const char* kCannotCreate = "unable to create AVI file";
// Sound waiting for the writer; more is dropped.
constexpr std::size_t kQueuedAudioBytes = 8u << 20;
constexpr int kAvioBufferSize = 64 << 10;

// The movie's file, written through a descriptor of our own so that what has
// reached the disk is known when a write fails.
struct FileSink {
    UniqueFd fd;
    std::int64_t position = 0;
    std::int64_t size = 0;
    std::optional<std::int64_t> limit;

    // Writes with pwrite at the sink's own position rather than the descriptor's offset, so seek
    // only has to move position. With a limit, only the bytes below it are written: limit 1000,
    // position 900, count 200 writes 100 bytes, advances by 100 and reports ENOSPC.
    static int write(void* opaque, std::uint8_t* bytes, int count) {
        auto& sink = *static_cast<FileSink*>(opaque);
        std::int64_t allowed = count;
        if (sink.limit) {
            allowed = std::clamp<std::int64_t>(*sink.limit - sink.position, 0, count);
        }
        std::int64_t done = 0;
        while (done < allowed) {
            const ssize_t n =
                ::pwrite(sink.fd.get(), bytes + done, static_cast<std::size_t>(allowed - done),
                         sink.position + done);
            // An interrupted call is retried without counting anything.
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // A write of zero bytes is reported as ENOSPC; either way the bytes already written
            // are counted, so position and size match the file.
            if (n <= 0) {
                const int error = n < 0 ? errno : ENOSPC;
                sink.advance(done);
                return AVERROR(error);
            }
            done += n;
        }
        sink.advance(done);
        return done < count ? AVERROR(ENOSPC) : count;
    }

    static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
        auto& sink = *static_cast<FileSink*>(opaque);
        // AVSEEK_FORCE is masked off because any position can be reached; AVSEEK_SIZE answers with
        // the furthest position any write has reached.
        switch (whence & ~AVSEEK_FORCE) {
            case AVSEEK_SIZE:
                return sink.size;
            case SEEK_SET:
                sink.position = offset;
                break;
            case SEEK_CUR:
                sink.position += offset;
                break;
            case SEEK_END:
                sink.position = sink.size + offset;
                break;
            default:
                return AVERROR(EINVAL);
        }
        return sink.position;
    }

    // size only grows: after seeking back to rewrite the header, the end stays where the furthest
    // write left it.
    void advance(std::int64_t count) {
        position += count;
        size = std::max(size, position);
    }
};

// The buffer is freed through the context's own pointer, since FFmpeg may replace the buffer it
// was given.
struct AvioFreer {
    void operator()(AVIOContext* context) const {
        av_freep(&context->buffer);
        avio_context_free(&context);
    }
};
// The muxer without its file: the AVIOContext is ours.
struct MuxerFreer {
    void operator()(AVFormatContext* context) const {
        context->pb = nullptr;
        avformat_free_context(context);
    }
};
using AvioPtr = std::unique_ptr<AVIOContext, AvioFreer>;
using MuxerPtr = std::unique_ptr<AVFormatContext, MuxerFreer>;

// A picture waiting for the writer, with its movie timestamp in microseconds.
struct QueuedFrame {
    Image picture;
    std::int64_t timestampUs = 0;
};

}  // namespace

struct MovieRecorder::Impl {
    // The owner's; the writer thread reads them while it runs.
    std::unique_ptr<PendingFile> file;
    std::unique_ptr<AudioSource> audio;
    std::thread thread;
    int rate = 0;
    RecordingCodec codec = RecordingCodec::MsVideo1;
    RecorderHooks hooks;
    int channels = 0;
    int sampleRate = 0;

    // The writer thread's while it runs, the owner's before and after.
    FileSink sink;
    AvioPtr avio;
    MuxerPtr muxer;
    std::optional<RecordingEncoder> encoder;
    PacketPtr packet;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    bool headerWritten = false;
    // The first frame's timestamp; slots are counted from it.
    std::int64_t firstTimestamp = 0;
    // Starting at -1 lets the first frame's slot 0 through the merge check.
    std::int64_t lastSlot = -1;
    // The pts of the next sound packet, in sample frames.
    std::int64_t audioSamples = 0;
    std::int64_t goodEnd = 0;  // the end of the last packet known to be on the disk

    // Shared, under mutex.
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<QueuedFrame> frames;
    // Compared with kQueuedBytes in push; soundBytes is compared with kQueuedAudioBytes in the
    // sound callback.
    std::size_t queuedBytes = 0;
    std::deque<std::vector<std::int16_t>> sound;
    std::size_t soundBytes = 0;
    // accepting gates push and the sound callback; stopping lets run return once the queues are
    // empty.
    bool accepting = false;
    bool stopping = false;
    // The size of the first nonempty pushed frame; every later frame must match it.
    int width = 0;
    int height = 0;
    std::optional<std::string> error;

    std::atomic<std::int64_t> written{0};
    std::atomic<std::int64_t> dropped{0};
    // Frames that fell into a slot already written and were skipped.
    std::atomic<std::int64_t> merged{0};

    std::string writeError(int code) const {
        return "Cannot write the movie " + file->path().string() + ": " + FfmpegErrorText(code);
    }
    void fail(std::string message);
    void run();
    void startMovie(const Image& first);
    void writeFrame(const QueuedFrame& frame);
    void writeSound(std::deque<std::vector<std::int16_t>>& buffers);
    void drainEncoder();
    void writePacket(AVPacket& packet, AVRational from, AVStream& stream);
    void finish();
    void stopThreads(bool drain) noexcept;
    void release() noexcept;
};

// Keeps the first message, stops accepting and empties both queues, so nothing more is queued or
// written; run returns at its next wakeup because error is set.
void MovieRecorder::Impl::fail(std::string message) {
    std::lock_guard lock(mutex);
    if (!error) {
        error = std::move(message);
    }
    accepting = false;
    frames.clear();
    queuedBytes = 0;
    sound.clear();
    soundBytes = 0;
}

void MovieRecorder::Impl::run() {
    try {
        for (;;) {
            // The hook runs once per pass, outside the lock.
            if (hooks.beforeFrame) {
                hooks.beforeFrame();
            }
            std::optional<QueuedFrame> frame;
            std::deque<std::vector<std::int16_t>> buffers;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return stopping || !frames.empty() || !sound.empty(); });
                if (error) {
                    return;
                }
                if (!frames.empty()) {
                    // Each pass takes one frame but all queued sound, which is written after that
                    // frame.
                    frame = std::move(frames.front());
                    frames.pop_front();
                    queuedBytes -= frame->picture.byteCount();
                }
                buffers.swap(sound);
                soundBytes = 0;
                if (!frame && buffers.empty()) {
                    return;  // stopping, and nothing left
                }
            }
            if (frame) {
                writeFrame(*frame);
            }
            // The movie starts with its first frame: sound from before is dropped.
            if (headerWritten) {
                writeSound(buffers);
            }
        }
    } catch (const Error& e) {
        // An error ends the thread; fail records it for the owner, and closeMovie later repairs
        // what reached the file.
        fail(e.what());
    } catch (const std::bad_alloc&) {
        fail("Not enough memory to go on recording the movie " + file->path().string() + ".");
    }
}

void MovieRecorder::Impl::startMovie(const Image& first) {
    // The encoder takes the first frame's size, and the video time base is one frame, so a
    // packet's pts is its slot.
    encoder.emplace(codec, first.width(), first.height(), rate);
    packet.reset(av_packet_alloc());
    videoStream = avformat_new_stream(muxer.get(), nullptr);
    if (!packet || videoStream == nullptr ||
        avcodec_parameters_from_context(videoStream->codecpar, &encoder->context()) < 0) {
        throw Error("Not enough memory to record the movie " + file->path().string() + ".");
    }
    videoStream->codecpar->codec_tag = encoder->codecTag();
    videoStream->time_base = AVRational{1, rate};
    videoStream->avg_frame_rate = AVRational{rate, 1};
    // Sound is raw 16-bit little-endian PCM: with 2 channels at 48,000 Hz, block_align is 4 and
    // bit_rate is 16 × 2 × 48,000 = 1,536,000.
    if (audio) {
        audioStream = avformat_new_stream(muxer.get(), nullptr);
        if (audioStream == nullptr) {
            throw Error("Not enough memory to record the movie " + file->path().string() + ".");
        }
        AVCodecParameters& par = *audioStream->codecpar;
        par.codec_type = AVMEDIA_TYPE_AUDIO;
        par.codec_id = AV_CODEC_ID_PCM_S16LE;
        par.sample_rate = sampleRate;
        av_channel_layout_default(&par.ch_layout, channels);
        par.bits_per_coded_sample = 16;
        par.block_align = 2 * channels;
        par.bit_rate = std::int64_t{16} * channels * sampleRate;
        audioStream->time_base = AVRational{1, sampleRate};
    }
    AVDictionary* options = nullptr;
    if (codec == RecordingCodec::Uncompressed) {
        // The encoder's rows are bottom-up, as a bitmap of positive height.
        av_dict_set(&options, "flipped_raw_rgb", "1", 0);
    }
    // The header is flushed only if it was written; avio->error is checked first so that a disk
    // error from the sink is reported rather than the muxer's code.
    const int written = avformat_write_header(muxer.get(), &options);
    av_dict_free(&options);
    if (written >= 0) {
        avio_flush(avio.get());
    }
    if (avio->error < 0) {
        throw Error(writeError(avio->error));
    }
    if (written < 0) {
        throw Error(std::string(kCannotCreate) + " " + file->path().string() + ": " +
                    FfmpegErrorText(written));
    }
    // From here the file holds a complete header, and goodEnd marks its end.
    goodEnd = avio_tell(avio.get());
    headerWritten = true;
}

// Rescales the timestamps from the caller's time base to the stream's, writes the packet and
// flushes it, so goodEnd moves only past bytes the sink has written.
void MovieRecorder::Impl::writePacket(AVPacket& out, AVRational from, AVStream& stream) {
    out.stream_index = stream.index;
    av_packet_rescale_ts(&out, from, stream.time_base);
    if (const int error = av_interleaved_write_frame(muxer.get(), &out); error < 0) {
        // When the sink failed, its error explains more than the muxer's own code.
        throw Error(writeError(avio->error < 0 ? avio->error : error));
    }
    avio_flush(avio.get());
    if (avio->error < 0) {
        throw Error(writeError(avio->error));
    }
    goodEnd = avio_tell(avio.get());
}

void MovieRecorder::Impl::drainEncoder() {
    for (;;) {
        const int received = encoder->receive(*packet);
        // EAGAIN means the encoder wants more input; EOF comes after a flush, when nothing is
        // left.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
            return;
        }
        if (received < 0) {
            throw Error("The video encoder failed: " + FfmpegErrorText(received));
        }
        // Each video packet lasts exactly one slot.
        packet->duration = 1;
        writePacket(*packet, AVRational{1, rate}, *videoStream);
    }
}

void MovieRecorder::Impl::writeFrame(const QueuedFrame& frame) {
    if (!headerWritten) {
        startMovie(frame.picture);
        firstTimestamp = frame.timestampUs;
    }
    const std::int64_t elapsed = frame.timestampUs - firstTimestamp;
    // The nearest slot; halves go to the later one.
    const std::int64_t scaled = elapsed * rate;
    const std::int64_t slot =
        scaled >= 0 ? (scaled + 500'000) / 1'000'000 : -((-scaled + 499'999) / 1'000'000);
    // Frames 0 and 40,000 µs after the first both land in slot 0 at 10 fps, so the second is
    // counted as merged and not encoded.
    if (slot <= lastSlot) {
        merged.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // The slot is the frame's pts in the 1/rate time base, and slots need not be consecutive.
    if (const int sent = encoder->send(frame.picture, slot); sent < 0) {
        throw Error("The video encoder failed: " + FfmpegErrorText(sent));
    }
    lastSlot = slot;
    drainEncoder();
    written.fetch_add(1, std::memory_order_relaxed);
}

void MovieRecorder::Impl::writeSound(std::deque<std::vector<std::int16_t>>& buffers) {
    for (const std::vector<std::int16_t>& samples : buffers) {
        // Each buffer becomes one key packet; count is in sample frames, so 960 values in stereo
        // give 480, and audioSamples advances so that packets follow without gaps.
        const int bytes = static_cast<int>(samples.size() * sizeof(std::int16_t));
        // The allocation failure becomes bad_alloc, which run turns into the out-of-memory
        // message.
        if (av_new_packet(packet.get(), bytes) < 0) {
            throw std::bad_alloc();
        }
        std::memcpy(packet->data, samples.data(), static_cast<std::size_t>(bytes));
        const std::int64_t count = static_cast<std::int64_t>(samples.size()) / channels;
        packet->pts = packet->dts = audioSamples;
        packet->duration = count;
        packet->flags |= AV_PKT_FLAG_KEY;
        audioSamples += count;
        PacketDataRelease release(packet.get());
        writePacket(*packet, AVRational{1, sampleRate}, *audioStream);
    }
}

// After the thread has ended: the frames the encoder holds, the index.
void MovieRecorder::Impl::finish() {
    try {
        // Flushing releases the frames the encoder still holds; the trailer then writes the index,
        // and a failure is recorded through fail like the writer's own errors.
        if (encoder->flush() >= 0) {
            drainEncoder();
        }
        if (const int error = av_write_trailer(muxer.get()); error < 0) {
            throw Error(writeError(avio->error < 0 ? avio->error : error));
        }
        avio_flush(avio.get());
        if (avio->error < 0) {
            throw Error(writeError(avio->error));
        }
        goodEnd = avio_tell(avio.get());
    } catch (const Error& e) {
        fail(e.what());
    }
}

void MovieRecorder::Impl::stopThreads(bool drain) noexcept {
    // The sound source is stopped first so that its callback queues nothing more. Without drain
    // the queues are emptied and the thread ends at once; with drain it writes everything left
    // before returning.
    if (audio) {
        audio->stop();
    }
    {
        std::lock_guard lock(mutex);
        accepting = false;
        stopping = true;
        if (!drain) {
            frames.clear();
            queuedBytes = 0;
            sound.clear();
            soundBytes = 0;
        }
    }
    wake.notify_all();
    // The thread is not joinable if create failed before starting it, or on a second call.
    if (thread.joinable()) {
        thread.join();
    }
}

void MovieRecorder::Impl::release() noexcept {
    // The encoder and muxer go before the AVIOContext the muxer writes to, and the descriptor
    // after it.
    encoder.reset();
    muxer.reset();
    avio.reset();
    packet.reset();
    sink.fd.reset();
    audio.reset();
    file.reset();
    videoStream = nullptr;
    audioStream = nullptr;
}

MovieRecorder::MovieRecorder() : impl_(std::make_unique<Impl>()) {}

MovieRecorder::~MovieRecorder() {
    abort();
}

void MovieRecorder::create(const std::filesystem::path& path, int framesPerSecond,
                           RecordingCodec codec, std::unique_ptr<AudioSource> audio,
                           RecorderHooks hooks) {
    // Any movie still open is aborted and the counters and shared state are reset before the
    // arguments are checked, so a failed create keeps no error from the previous movie.
    abort();
    Impl& s = *impl_;
    s.written = 0;
    s.dropped = 0;
    s.merged = 0;
    {
        std::lock_guard lock(s.mutex);
        s.error.reset();
        s.width = 0;
        s.height = 0;
        s.stopping = false;
    }
    const std::string cannotCreate = std::string(kCannotCreate) + " " + path.string();
    if (framesPerSecond < 1 || framesPerSecond > kMaxFramesPerSecond) {
        throw Error(cannotCreate + ": the rate must be 1 to " +
                    std::to_string(kMaxFramesPerSecond) + " frames per second.");
    }
    const std::vector<RecordingCodec> available = AvailableRecordingCodecs();
    if (std::ranges::find(available, codec) == available.end()) {
        throw Error(cannotCreate + ": this FFmpeg has no " +
                    std::string(RecordingCodecText(codec)) + " encoder.");
    }
    try {
        s.file = std::make_unique<PendingFile>(path);
    } catch (const TemporaryFileError& e) {
        throw Error(cannotCreate + ": " + e.reason());
    }
    try {
        s.sink = FileSink{};
        s.sink.limit = hooks.fileSizeLimit;
        // Without O_CREAT the pending file's temporary must already exist; O_NOFOLLOW refuses a
        // symbolic link in its place.
        s.sink.fd.reset(
            ::open(s.file->temporary().c_str(), O_RDWR | O_TRUNC | O_CLOEXEC | O_NOFOLLOW));
        if (!s.sink.fd) {
            throw Error(cannotCreate + ": " + std::strerror(errno));
        }
        auto* buffer = static_cast<std::uint8_t*>(av_malloc(kAvioBufferSize));
        AVIOContext* avio = buffer == nullptr
                                ? nullptr
                                : avio_alloc_context(buffer, kAvioBufferSize, 1, &s.sink, nullptr,
                                                     &FileSink::write, &FileSink::seek);
        // Once the context exists it owns the buffer; if the context cannot be made, the buffer is
        // freed here.
        if (avio == nullptr) {
            av_free(buffer);
            throw Error(cannotCreate + ": not enough memory.");
        }
        s.avio.reset(avio);
        AVFormatContext* muxer = nullptr;
        if (avformat_alloc_output_context2(&muxer, nullptr, "avi", nullptr) < 0) {
            throw Error(cannotCreate + ": FFmpeg has no AVI writer.");
        }
        s.muxer.reset(muxer);
        // The muxer writes through this AVIOContext; MuxerFreer clears pb so the context is freed
        // only once.
        muxer->pb = s.avio.get();
        s.rate = framesPerSecond;
        s.codec = codec;
        s.hooks = std::move(hooks);
        s.headerWritten = false;
        s.lastSlot = -1;
        s.audioSamples = 0;
        s.goodEnd = 0;
        if (audio) {
            s.channels = audio->channels();
            s.sampleRate = audio->sampleRate();
            // Sound is accepted at 1 to 8 channels and any positive rate.
            if (s.channels < 1 || s.channels > 8 || s.sampleRate < 1) {
                throw Error(cannotCreate + ": the sound input gives " + std::to_string(s.channels) +
                            " channels at " + std::to_string(s.sampleRate) + " Hz.");
            }
            s.audio = std::move(audio);
        }
        {
            std::lock_guard lock(s.mutex);
            s.accepting = true;
        }
        // The thread is started only after accepting is set; it holds a reference to s, and
        // stopThreads joins it before Impl can go away.
        s.thread = std::thread([&s] { s.run(); });
        if (s.audio) {
            // The callback copies count sample frames times channels values and ignores the
            // timestamp; 480 stereo frames add 1,920 bytes, and sound beyond 8 MiB queued is
            // dropped.
            s.audio->start([&s](const std::int16_t* samples, std::size_t count, std::int64_t) {
                const std::size_t values = count * static_cast<std::size_t>(s.channels);
                std::lock_guard lock(s.mutex);
                if (!s.accepting || s.soundBytes + values * 2 > kQueuedAudioBytes) {
                    return;
                }
                s.sound.emplace_back(samples, samples + values);
                s.soundBytes += values * 2;
                s.wake.notify_one();
            });
        }
    } catch (...) {
        // On any failure, abort stops the thread and drops the pending file before the exception
        // is rethrown.
        abort();
        throw;
    }
}

bool MovieRecorder::push(Image frame, std::int64_t timestampUs) {
    Impl& s = *impl_;
    {
        std::lock_guard lock(s.mutex);
        // Not accepting happens before create, after close and after a failure; only the failure
        // case counts the frame as dropped.
        if (!s.accepting) {
            if (s.error) {
                s.dropped.fetch_add(1, std::memory_order_relaxed);
            }
            return false;
        }
        if (s.width == 0 && !frame.isEmpty()) {
            s.width = frame.width();
            s.height = frame.height();
        }
        // An empty queue always takes one frame, however large, so a single big frame is never
        // refused; otherwise the queue is limited by kQueuedBytes and kQueuedFrames.
        const bool fits = s.queuedBytes + frame.byteCount() <= kQueuedBytes || s.frames.empty();
        if (frame.width() != s.width || frame.height() != s.height ||
            s.frames.size() >= kQueuedFrames || !fits) {
            s.dropped.fetch_add(1, std::memory_order_relaxed);
        } else {
            s.queuedBytes += frame.byteCount();
            s.frames.push_back(QueuedFrame{std::move(frame), timestampUs});
            s.wake.notify_one();
            return true;
        }
    }
    return false;  // the dropped picture is freed outside the lock
}

void MovieRecorder::close() {
    closeMovie(std::nullopt);
}

void MovieRecorder::closeKeepingEmpty(int width, int height) {
    closeMovie(std::pair(width, height));
}

// Drains the queues and joins the writer, then gives a movie with no frames a header from a blank
// image of emptySize, finishes the movie, and after a failure repairs the file up to goodEnd
// before committing it.
void MovieRecorder::closeMovie(std::optional<std::pair<int, int>> emptySize) {
    Impl& s = *impl_;
    if (!s.file) {
        return;
    }
    s.stopThreads(true);
    if (!s.headerWritten && emptySize && !error()) {
        try {
            s.startMovie(Image(emptySize->first, emptySize->second));
        } catch (const Error& e) {
            s.fail(e.what());
        }
    }
    if (s.headerWritten && !error()) {
        s.finish();
    }
    // failure is the error as it stood before any repair; a repaired movie is still committed, and
    // this error is thrown afterwards.
    std::optional<std::string> failure = error();
    try {
        // Without a header there is nothing to keep: the error, or the no-frames message, is
        // thrown and the temporary discarded.
        if (!s.headerWritten) {
            if (!failure) {
                failure = "The movie " + s.file->path().string() +
                          " has no frames, so it was not written.";
            }
            throw Error(*failure);
        }
        // The muxer goes without writing more; what follows works on the descriptor.
        s.encoder.reset();
        s.muxer.reset();
        s.avio.reset();
        const int fd = s.sink.fd.get();
        if (failure) {
            // The repair works on the raw descriptor up to goodEnd; its result replaces the
            // written count, and a result of none or zero discards the movie.
            const std::optional<std::int64_t> kept = RepairCutAvi(fd, s.goodEnd);
            if (!kept || *kept == 0) {
                throw Error(*failure);
            }
            s.written = *kept;
        }
        // The per-frame duration is written onto the descriptor after the muxer is gone.
        SetMicrosecondsPerFrame(fd, static_cast<std::uint32_t>(MicrosecondsPerFrame(s.rate)));
        if (!s.sink.fd.close()) {
            // A failing close is reported as a write error, and the movie is discarded.
            throw Error(s.writeError(AVERROR(errno)));
        }
        s.file->commit();
    } catch (const Error& e) {
        {
            std::lock_guard lock(s.mutex);
            if (!s.error) {
                s.error = e.what();
            }
        }
        s.file->discard();
        s.release();
        throw;
    }
    s.release();
    if (failure) {
        throw Error(*failure);
    }
}

void MovieRecorder::abort() noexcept {
    Impl& s = *impl_;
    // This path does not drain, so queued frames and sound are dropped.
    s.stopThreads(false);
    // Dropping the pending file removes the temporary.
    s.release();
}

bool MovieRecorder::isOpen() const {
    // Open from a successful create until close or abort releases the file.
    return impl_->file != nullptr;
}

std::int64_t MovieRecorder::framesWritten() const {
    return impl_->written.load(std::memory_order_relaxed);
}

std::int64_t MovieRecorder::droppedFrames() const {
    return impl_->dropped.load(std::memory_order_relaxed);
}

std::int64_t MovieRecorder::mergedFrames() const {
    return impl_->merged.load(std::memory_order_relaxed);
}

std::optional<std::string> MovieRecorder::error() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->error;
}

}  // namespace rw::media
