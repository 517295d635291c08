#include "media/avi/avi_splitter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/base/atomic_file.h"
#include "core/base/error.h"
#include "core/base/time_text.h"
#include "core/codecs/avi_index_check.h"
#include "core/codecs/avi_stream_headers.h"
#include "media/avi/avi_split_outputs.h"
#include "media/avi/avi_split_source.h"

namespace rw::media {
namespace {

namespace fs = std::filesystem;

// How far one split stream got, in 100 ns units from the stream's start.
struct StreamProgress {
    std::int64_t start = AV_NOPTS_VALUE;
    std::int64_t end = 0;
};

// One run's source, outputs and callback, owned by the worker.
struct Job {
    SplitSource source;
    std::optional<VideoCopyOutput> video;
    std::optional<AudioWavOutput> audio;
    std::function<void(const SplitEnd&)> onEnd;
};

bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) || fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

}  // namespace

struct AviSplitter::State {
    fs::path source;
    // Opened by the constructor for the headers; the first run reads it on,
    // later runs open the file again.
    std::optional<SplitSource> opened;
    bool hasVideo = false;
    bool hasAudio = false;
    std::int64_t duration = 0;
    // The first audio stream's format block, or why it could not be read.
    std::vector<std::uint8_t> audioFormat;
    std::string audioFormatError;

    std::atomic<std::thread::id> workerId{};
    std::atomic<bool> stopping{false};
    std::atomic<bool> running{false};
    std::atomic<bool> pauseWanted{false};
    std::atomic<std::int64_t> position{0};
    std::mutex mutex;
    std::condition_variable wake;
    std::thread worker;

    AVIOInterruptCB interrupt() { return {&State::Interrupted, this}; }
    static int Interrupted(void* state) {
        return static_cast<State*>(state)->stopping.load(std::memory_order_relaxed) ? 1 : 0;
    }
    // Whether the caller is the worker (in onEnd), which cannot wait for itself.
    bool onWorker() const { return workerId.load() == std::this_thread::get_id(); }

    // Blocks while paused; tells whether to go on.
    bool waitWhilePaused();
    void work(Job& job);
    SplitEnd split(Job& job);
};

bool AviSplitter::State::waitWhilePaused() {
    if (pauseWanted.load(std::memory_order_acquire)) {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return !pauseWanted || stopping; });
    }
    return !stopping.load(std::memory_order_acquire);
}

void AviSplitter::State::work(Job& job) {
    workerId = std::this_thread::get_id();
    SplitEnd end;
    try {
        end = split(job);
    } catch (const std::exception& e) {
        end = {SplitEnd::Kind::Failed, e.what()};
    }
    if (end.kind != SplitEnd::Kind::Completed) {
        if (job.video) {
            job.video->discard();
        }
        if (job.audio) {
            job.audio->discard();
        }
    }
    // Every file is closed before the caller hears of the end.
    job.video.reset();
    job.audio.reset();
    job.source.format.reset();
    pauseWanted = false;
    running = false;
    if (job.onEnd) {
        job.onEnd(end);
    }
    // A thread made later may get this one's id.
    workerId = std::thread::id();
}

SplitEnd AviSplitter::State::split(Job& job) {
    if (!job.video && !job.audio) {
        return {};
    }
    // A demuxer trusts the index to find the chunks of a file it takes for
    // not interleaved, and ends where an entry points wrong. An index that
    // does not match the data is hidden, so the data list is read chunk by
    // chunk.
    const AviIndexCheck index = CheckAviIndex(source);
    std::string indexWarning;
    if (!index.agrees) {
        job.source.format.reset();  // before the reader it may read through
        job.source = OpenSplitSource(source, interrupt(), index.withoutIndex);
        indexWarning = "The index of " + source.string() +
                       " does not match its data; the streams were read from the data itself.";
    }
    AVFormatContext& format = *job.source.format;
    const int video = job.video ? job.source.video : -1;
    const int audio = job.audio ? job.source.audio : -1;
    // Chunks of other streams are skipped by the demuxer, not read.
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const int index = static_cast<int>(i);
        format.streams[i]->discard =
            index == video || index == audio ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }

    StreamProgress videoProgress;
    StreamProgress audioProgress;
    std::uint64_t videoBytes = 0;
    std::uint64_t audioBytes = 0;
    bool damaged = false;
    PacketPtr packet(av_packet_alloc());
    if (!packet) {
        throw Error("Not enough memory to split " + source.string() + ".");
    }
    while (video >= 0 || audio >= 0) {
        if (!waitWhilePaused()) {
            return {SplitEnd::Kind::Aborted, {}};
        }
        const int error = av_read_frame(&format, packet.get());
        if (stopping.load(std::memory_order_acquire)) {
            av_packet_unref(packet.get());
            return {SplitEnd::Kind::Aborted, {}};
        }
        if (error == AVERROR_EOF) {
            break;
        }
        if (error < 0) {
            // A read error in the middle: what came before is kept.
            damaged = true;
            break;
        }
        const PacketDataRelease release(packet.get());
        // A chunk the file ends inside of: left out, as a player would drop it.
        if ((packet->flags & AV_PKT_FLAG_CORRUPT) != 0) {
            damaged = true;
            continue;
        }
        const bool isVideo = packet->stream_index == video;
        if (!isVideo && packet->stream_index != audio) {
            continue;
        }
        const AVStream& stream = *format.streams[packet->stream_index];
        StreamProgress& progress = isVideo ? videoProgress : audioProgress;
        const std::int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        const std::int64_t duration = packet->duration;
        (isVideo ? videoBytes : audioBytes) += static_cast<std::uint64_t>(packet->size);
        if (isVideo) {
            job.video->write(*packet);
        } else {
            job.audio->write(std::span<const std::uint8_t>(packet->data,
                                                           static_cast<std::size_t>(packet->size)));
        }
        if (stamp != AV_NOPTS_VALUE) {
            if (progress.start == AV_NOPTS_VALUE) {
                progress.start = stream.start_time != AV_NOPTS_VALUE
                                     ? std::min(stream.start_time, stamp)
                                     : stamp;
            }
            const std::int64_t at =
                av_rescale_q(stamp - progress.start, stream.time_base, kHundredNanoseconds);
            progress.end =
                std::max(progress.end, at + av_rescale_q(std::max<std::int64_t>(duration, 0),
                                                         stream.time_base, kHundredNanoseconds));
            if (at > position.load(std::memory_order_relaxed)) {
                position.store(at, std::memory_order_release);
            }
        }
    }

    // Less than the index lists: the read ended short of the data, which is
    // never to pass for a whole split.
    const auto indexed = [&index](int stream) {
        return static_cast<std::size_t>(stream) < index.indexedBytes.size()
                   ? index.indexedBytes[static_cast<std::size_t>(stream)]
                   : 0;
    };
    const bool endedShort = index.agrees && ((video >= 0 && videoBytes < indexed(video)) ||
                                             (audio >= 0 && audioBytes < indexed(audio)));
    damaged = damaged || endedShort || RiffChunksPassTheEnd(source);
    if (job.video && !damaged) {
        const AVStream& stream = *format.streams[video];
        if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) {
            job.video->padTo((stream.start_time != AV_NOPTS_VALUE ? stream.start_time : 0) +
                             stream.duration);
        }
    }
    if (job.audio) {
        job.audio->finish();
    }
    if (job.video) {
        job.video->finish();
    }
    if (stopping.load(std::memory_order_acquire)) {
        return {SplitEnd::Kind::Aborted, {}};
    }
    // Both or neither: an old file is put back when the other cannot be replaced.
    std::vector<PendingFile*> finished;
    if (job.audio) {
        finished.push_back(&job.audio->file());
    }
    if (job.video) {
        finished.push_back(&job.video->file());
    }
    CommitTogether(finished);
    if (!damaged) {
        return {SplitEnd::Kind::Completed, indexWarning};
    }
    std::int64_t reached = std::numeric_limits<std::int64_t>::max();
    if (job.video) {
        reached = std::min(reached, videoProgress.end);
    }
    if (job.audio) {
        reached = std::min(reached, audioProgress.end);
    }
    const std::string damage = source.string() + " is damaged or cut short: it was split up to " +
                               FormatClock(reached) + ".";
    return {SplitEnd::Kind::Completed,
            indexWarning.empty() ? damage : indexWarning + "\n" + damage};
}

AviSplitter::AviSplitter(const fs::path& source) : state_(std::make_unique<State>()) {
    State& state = *state_;
    state.source = source;
    state.opened = OpenSplitSource(source, state.interrupt());
    const SplitSource& opened = *state.opened;
    state.hasVideo = opened.video >= 0;
    state.hasAudio = opened.audio >= 0;
    state.duration = SourceDuration(*opened.format);
    if (state.hasAudio) {
        // The audio file's format chunk is the source's own, byte for byte:
        // that of the stream whose packets go into it, found by the demuxer's
        // numbering, not the first header that says audio.
        try {
            std::optional<std::vector<std::uint8_t>> block =
                AudioFormatBlockOfStream(ReadAviStreamHeaders(source), opened.audio);
            if (block) {
                state.audioFormat = std::move(*block);
            } else {
                state.audioFormatError = "Cannot find the audio format of " + source.string() + ".";
            }
        } catch (const Error& e) {
            state.audioFormatError = e.what();
        }
    }
}

AviSplitter::~AviSplitter() {
    abort();
    if (state_->worker.joinable()) {
        state_->worker.join();
    }
}

bool AviSplitter::hasVideo() const {
    return state_->hasVideo;
}

bool AviSplitter::hasAudio() const {
    return state_->hasAudio;
}

std::int64_t AviSplitter::duration() const {
    return state_->duration;
}

void AviSplitter::run(const fs::path& videoOut, const fs::path& audioOut,
                      std::function<void(const SplitEnd&)> onEnd) {
    State& state = *state_;
    if (state.running || state.onWorker()) {
        throw Error("A split of " + state.source.string() + " is already running.");
    }
    if (state.worker.joinable()) {
        state.worker.join();  // the last run's thread, ended or ending
    }
    if (!videoOut.empty() && !state.hasVideo) {
        throw Error(state.source.string() + " has no video stream.");
    }
    if (!audioOut.empty() && !state.hasAudio) {
        throw Error(state.source.string() + " has no audio stream.");
    }
    if (!audioOut.empty() && !state.audioFormatError.empty()) {
        throw Error(state.audioFormatError);
    }
    for (const fs::path& out : {videoOut, audioOut}) {
        if (!out.empty() && SameFile(out, state.source)) {
            throw Error(out.string() + " is the file being split; choose another name.");
        }
    }
    for (const fs::path& out : {videoOut, audioOut}) {
        // The temporary beside it could be written, but not renamed over a folder.
        if (std::error_code ec; !out.empty() && fs::is_directory(out, ec)) {
            throw Error("Cannot create the file " + out.string() + ": " + std::strerror(EISDIR));
        }
    }
    if (!videoOut.empty() && !audioOut.empty() && SameFile(videoOut, audioOut)) {
        throw Error("The video and the audio cannot both go to " + videoOut.string() + ".");
    }

    auto job = std::make_unique<Job>();
    if (!videoOut.empty() || !audioOut.empty()) {
        if (state.opened) {
            job->source = std::move(*state.opened);
            state.opened.reset();
        } else {
            job->source = OpenSplitSource(state.source, state.interrupt());
        }
    }
    if (!videoOut.empty()) {
        job->video.emplace(videoOut, *job->source.format->streams[job->source.video]);
    }
    if (!audioOut.empty()) {
        job->audio.emplace(audioOut, state.audioFormat);
    }
    job->onEnd = std::move(onEnd);

    state.stopping = false;
    state.pauseWanted = false;
    state.position = 0;
    state.running = true;
    try {
        state.worker = std::thread([&state, job = std::move(job)] { state.work(*job); });
    } catch (const std::system_error& e) {
        state.running = false;
        throw Error("Cannot start splitting " + state.source.string() + ": " + e.what());
    }
}

void AviSplitter::pause() {
    if (state_->running) {
        const std::lock_guard lock(state_->mutex);
        state_->pauseWanted = true;
    }
}

void AviSplitter::resume() {
    {
        const std::lock_guard lock(state_->mutex);
        state_->pauseWanted = false;
    }
    state_->wake.notify_all();
}

void AviSplitter::abort() {
    State& state = *state_;
    if (!state.running || state.onWorker()) {
        return;
    }
    {
        const std::lock_guard lock(state.mutex);
        state.stopping = true;
    }
    state.wake.notify_all();
    state.worker.join();
}

bool AviSplitter::running() const {
    return state_->running;
}

bool AviSplitter::paused() const {
    return state_->running && state_->pauseWanted;
}

std::int64_t AviSplitter::position() const {
    return state_->position.load(std::memory_order_acquire);
}

}  // namespace rw::media
