#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/image/image.h"
#include "media/capture/audio_source.h"
#include "media/record/recording_codec.h"

namespace rw::media {

// Test seams of a recording: a way to hold the writer thread, and a file that
// runs out of space after so many bytes.
struct RecorderHooks {
    // Runs on the writer thread before it takes each frame from the queue.
    std::function<void()> beforeFrame;
    // Writes that would make the file larger than this fail as on a full disk.
    std::optional<std::int64_t> fileSizeLimit;
};

// Records live pictures into an AVI movie. The device thread hands frames to
// push(), which never waits: they go into a small queue that a writer thread
// of the recorder's own converts, encodes and writes; a frame that finds the
// queue full is dropped and counted.
//
// Frames are placed on the movie's time line by their timestamps: the first
// frame is slot 0 and a frame at t goes to slot round((t - first) * rate), so
// the movie keeps real time. A frame landing in the slot of the one before is
// left out (counted as merged); skipped slots become the AVI's empty chunks,
// which repeat the frame before.
//
// The movie is written under a temporary name beside its path and put in
// place by close(). A write error (a full disk, ...) ends the recording:
// error() tells it, and close() still puts in place a movie of what was
// written before it, then throws the error. abort() and the destructor remove
// everything.
//
// create(), close() and abort() belong to the owner's thread; push() may come
// from one other thread; the counters and error() from any.
class MovieRecorder {
public:
    static constexpr int kMaxFramesPerSecond = 30;
    // A second of frames at the highest rate (within kQueuedBytes) may wait
    // for the writer, so a stall of the disk or the machine loses none.
    static constexpr int kQueuedFrames = kMaxFramesPerSecond;
    static constexpr std::size_t kQueuedBytes = 64u << 20;

    MovieRecorder();
    ~MovieRecorder();
    MovieRecorder(const MovieRecorder&) = delete;
    MovieRecorder& operator=(const MovieRecorder&) = delete;

    // Starts a recording at 1..30 frames per second, with the sound of
    // `audio` when given (started here). Throws rw::Error("unable to create
    // AVI file <path>") when the file cannot be made, the rate is out of
    // range or the codec is missing; what the audio source throws is passed
    // on.
    void create(const std::filesystem::path& path, int framesPerSecond, RecordingCodec codec,
                std::unique_ptr<AudioSource> audio = nullptr, RecorderHooks hooks = {});
    // Queues a frame captured at `timestampUs` microseconds (the clock the
    // audio source uses, when there is one). Every frame must have the first
    // frame's size. Returns false when the frame was dropped: queue full,
    // another size, no recording, or the recording stopped by an error.
    bool push(Image frame, std::int64_t timestampUs);
    // Writes what is queued, ends the movie and puts it in place. Throws
    // rw::Error when the recording met an error (after placing what was
    // written) or when nothing could be placed.
    void close();
    // As close(), but a recording that got no frame is put in place as a movie
    // of no frames, `width` x `height`, instead of being refused.
    void closeKeepingEmpty(int width, int height);
    // Stops and removes the movie being written.
    void abort() noexcept;

    bool isOpen() const;
    // Frames in the movie (empty chunks not counted); the counters and the
    // error stay after close() until the next create().
    std::int64_t framesWritten() const;
    // Frames that found the queue full (or another size).
    std::int64_t droppedFrames() const;
    // Frames left out for landing in the slot of the frame before.
    std::int64_t mergedFrames() const;
    // The error that ended the recording, as the user reads it.
    std::optional<std::string> error() const;

private:
    // close(); `emptySize` (width, height) keeps a movie that got no frame.
    void closeMovie(std::optional<std::pair<int, int>> emptySize);

    struct Impl;
    std::unique_ptr<Impl> impl_;  // for the recorder's whole life: push() may always reach it
};

}  // namespace rw::media
