#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/image/image.h"
#include "media/base/video_info.h"

namespace rw::media {

// Reads the video of one file with FFmpeg (audio is never decoded) and moves
// over it frame by frame: the engine under VideoGraph and `reelwright grab`.
//
// There is always a current frame. Times count from the start of the first
// frame, whatever the container's start time; the frame at a time T is the one
// whose span [its start, the next frame's start) contains T, and the last
// frame's span ends at the duration.
//
// The frames decoded last (those of the current group of pictures, at most 64
// and 256 MB) are kept as the decoder gave them, so moving among them decodes
// nothing. Not thread-safe: one thread at a time.
class VideoDecoder {
public:
    // Opens the file and decodes its first frame, which becomes current. Throws
    // rw::Error "Cannot open the video <file>: <reason>" when the file cannot be
    // read, holds no video, has a codec FFmpeg lacks, or no frame decodes.
    //
    // `keptFrames` bounds the frames kept (1 to 64): a caller that only jumps
    // to single targets keeps 1 and saves the memory and its first touch.
    explicit VideoDecoder(const std::filesystem::path& file, std::size_t keptFrames = 64);
    // The same over a file's bytes in memory, which must outlive the decoder;
    // `shownName` stands for the file in messages.
    VideoDecoder(std::span<const std::uint8_t> bytes, const std::string& shownName,
                 std::size_t keptFrames = 64);
    ~VideoDecoder();
    VideoDecoder(VideoDecoder&&) noexcept;
    VideoDecoder& operator=(VideoDecoder&&) noexcept;

    const VideoInfo& info() const;
    // Grows if the file turns out to hold frames past the length it states.
    MediaTime duration() const;
    // The start of the current frame.
    MediaTime position() const;

    // Makes the frame at t current: negative t counts as 0, t at or past the end
    // means the last frame. Served from the kept frames when they hold t; decodes
    // on when t lies ahead in the same group of pictures; otherwise seeks to the
    // key frame before t and decodes forward. Throws rw::Error when nothing can
    // be decoded there; the current frame then stays.
    void seek(MediaTime t);
    // Makes the frame at t current by decoding on from the current frame,
    // never seeking, whatever key frames lie between: for short hops ahead.
    // A t before the current frame, or after a failed seek, is as seek(t).
    void decodeOnTo(MediaTime t);
    // The only times seek() and decodeOnTo() will be asked for from now on
    // (FrameSeries): on the way to them the decoder leaves out the pictures
    // nothing refers to that none of them shows, where the file stamps each
    // picture with its time. The frames kept may then lack those, so step()
    // and nextFrameStart() can pass over them; an empty list ends the plan.
    void planTargets(std::vector<MediaTime> targets);
    // Moves exactly one frame forward (direction > 0) or back (direction < 0).
    // Returns false, changing nothing, at either end (and for direction 0).
    bool step(int direction);
    // The start of the frame after the current one, decoding it if needed
    // (playback asks this before it presents that frame with step(+1)); none
    // when the current frame is the last.
    std::optional<MediaTime> nextFrameStart();

    // The current frame as a 24-bit picture of the video's size (info()): a
    // frame of another size, where the stream changes size midway, is scaled.
    Image currentImage();

    // Work done so far, for tests and benchmarks.
    struct Statistics {
        std::int64_t framesDecoded = 0;
        std::int64_t seeks = 0;
    };
    Statistics statistics() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rw::media
