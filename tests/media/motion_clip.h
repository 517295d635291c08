#pragma once

#include <filesystem>
#include <string>

#include "../core/run_command.h"

namespace rw::test {

// The motion clips' scene: a dark grey 160x120 picture at 10 frames per second
// with a red 20x20 square whose top-left corner is at (20, 50) while it stands still.
inline constexpr int kMotionClipRate = 10;
inline constexpr int kSquareX = 20;
inline constexpr int kSquareY = 50;

// Made with the ffmpeg program into `folder`: the square stands still for
// `stillSeconds`, then jumps 10 pixels right every frame (wrapping every 12
// frames) for `movingSeconds`. Motion JPEG, so that still frames decode the
// same to the last bit.
inline std::filesystem::path MakeMotionClip(const std::filesystem::path& folder, int stillSeconds,
                                            int movingSeconds) {
    const std::filesystem::path clip = folder / "scene.avi";
    const std::string still = std::to_string(stillSeconds);
    const std::string length = std::to_string(stillSeconds + movingSeconds);
    const std::string x = "if(lt(t," + still + ")," + std::to_string(kSquareX) + "," +
                          std::to_string(kSquareX) + "+mod(round((t-" + still + ")*10)*10,120))";
    RunCommand("ffmpeg -nostdin -v error -y -filter_complex \"color=c=0x404040:s=160x120:r=10:d=" +
               length + "[bg];color=c=red:s=20x20:r=10:d=" + length + "[box];[bg][box]overlay=x='" +
               x + "':y=" + std::to_string(kSquareY) + "\" -c:v mjpeg -q:v 2 -pix_fmt yuvj420p '" +
               clip.string() + "'");
    return clip;
}

}  // namespace rw::test
