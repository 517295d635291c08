#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "core/image/image.h"
#include "media/base/video_info.h"
#include "media/decode/video_decoder.h"

namespace rw::media {

// One frame of a series: the target it was asked for, the start of the frame
// on show at the target, the time the frame is named by and the picture.
struct SeriesFrame {
    std::size_t index = 0;  // into the targets
    MediaTime position = 0;
    // The target within [0, duration]: the position a VideoGraph reports after
    // seeking there, which the Video window stamps its captures with.
    MediaTime stamp = 0;
    Image image;
};

enum class SeriesWait { Frame, Pending, End };

// Decodes the frames at a list of ascending targets on a thread of its own,
// with its own decoder, while the caller uses the frames already decoded:
// at most `ahead` frames wait for the caller. A target in the group of
// pictures being decoded is reached by decoding forward; a target beyond the
// next key frame by seeking, so a sparse series does not decode what lies
// between its samples.
class FrameSeries {
public:
    // Opens the file (throws rw::Error as VideoDecoder does) and starts decoding.
    FrameSeries(const std::filesystem::path& file, std::vector<MediaTime> targets,
                std::size_t ahead = 4);
    // Decodes with a decoder opened already (to learn the duration the
    // targets depend on). Keeping 1 frame suits a series: it only moves on.
    FrameSeries(VideoDecoder decoder, std::vector<MediaTime> targets, std::size_t ahead = 4);
    ~FrameSeries();  // stops and waits for the thread
    FrameSeries(const FrameSeries&) = delete;
    FrameSeries& operator=(const FrameSeries&) = delete;

    // Waits for the next frame. None after the last target or after stop().
    // When decoding failed, rethrows its rw::Error once the frames before the
    // failure are taken; the series then ends.
    std::optional<SeriesFrame> next();
    // The same, waiting at most `timeout`: Pending when the frame is not ready
    // yet, so a user-interface thread can serve its events in between.
    SeriesWait next(SeriesFrame& frame, std::chrono::milliseconds timeout);

    // Ends the series: the thread stops after the frame it is decoding, and
    // stop() returns once it has.
    void stop();

    const VideoInfo& info() const;
    // The decoder's work so far.
    VideoDecoder::Statistics statistics() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rw::media
