#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace rw::media {

// Media time: signed 64-bit counts of 100 ns, 10,000,000 per second.
using MediaTime = std::int64_t;
inline constexpr MediaTime kUnitsPerSecond = 10'000'000;

// What a video file holds, for `reelwright info` and the windows.
struct VideoInfo {
    std::string container;  // FFmpeg's short name of the format, e.g. "avi"
    std::string codec;      // FFmpeg's short name of the video codec, e.g. "h264"
    int width = 0;
    int height = 0;
    MediaTime duration = 0;  // from the start of the first frame to the end of the last
    double frameRate = 0;    // frames per second; 0 when the file does not tell
    // The usual distance between key frames, when the file's index tells.
    std::optional<MediaTime> keyFrameInterval;
};

}  // namespace rw::media
