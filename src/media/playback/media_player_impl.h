#pragma once

// MediaPlayer's private state, for the player's own sources only.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "media/base/ffmpeg_handles.h"
#include "media/base/media_file.h"
#include "media/decode/frame_converter.h"
#include "media/playback/audio_host.h"
#include "media/playback/media_player.h"
#include "media/playback/packet_queues.h"
#include "media/playback/pcm_ring.h"
#include "media/playback/playback_clock.h"

namespace rw::media {

constexpr AVRational kUnitTimeBase{1, static_cast<int>(kUnitsPerSecond)};

constexpr int kMaxReadErrors = 64;

// Threads: the owner thread calls every member. During playback a reading
// thread feeds the packet queues, a video thread decodes, converts and
// presents pictures, and an audio thread decodes and resamples sound into the
// ring the audio output thread plays. The owner stops and joins all of them
// before it touches the file or the decoders (seek, close), so those are used
// by one thread at a time.
struct MediaPlayer::Impl {
    // A picture decoded ahead of playback, presented first when it starts.
    struct PrimedFrame {
        FramePtr frame;
        MediaTime start = 0;
    };

    Impl(MediaPlayer& player, AudioOutput audio)
        : owner(player), audioChoice(audio), host(ring, clock) {}

    // Opening and priming: media_player_streams.cpp.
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

    // Playback threads: media_player.cpp.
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
    void deliver(const Image& picture, MediaTime start);

    // The sound: media_player_audio.cpp.
    void playAudio(MediaTime runStart);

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

}  // namespace rw::media
