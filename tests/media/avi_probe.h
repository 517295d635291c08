#pragma once

// Reads back the AVI movies the tests write with FFmpeg's own command-line
// tools, a reader independent of the writer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../core/run_command.h"
#include "../core/temp_dir.h"
#include "core/image/image.h"
#include "core/image/rgb.h"

namespace rw::test {

inline bool HaveFfmpegTools() {
    return std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") ==
           0;
}

// A test that writes movie.avi in a folder of its own and reads it back with
// ffmpeg's tools; skipped where they are not installed.
class MovieFileTest : public testing::Test {
protected:
    void SetUp() override {
        if (!HaveFfmpegTools()) {
            GTEST_SKIP() << "ffmpeg and ffprobe read the movies back";
        }
    }
    TempDir dir_;
    const std::filesystem::path movie_ = dir_ / "movie.avi";
};

inline std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// The video stream as ffprobe sees it, packets counted.
struct AviStream {
    std::string codec;
    std::string tag;
    int width = 0;
    int height = 0;
    std::string rate;  // "10/1"
    int frames = 0;
    int keyFrames = 0;
};

inline AviStream ProbeAvi(const std::filesystem::path& file) {
    std::map<std::string, std::string> values;
    std::istringstream lines(
        RunCommand("ffprobe -v error -select_streams v:0 -count_packets -show_entries "
                   "stream=codec_name,codec_tag_string,width,height,r_frame_rate,nb_read_packets "
                   "-of default=nw=1 " +
                   Quoted(file)));
    for (std::string line; std::getline(lines, line);) {
        if (const std::size_t equals = line.find('='); equals != std::string::npos) {
            values[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    AviStream stream;
    stream.codec = values["codec_name"];
    stream.tag = values["codec_tag_string"];
    stream.width = std::atoi(values["width"].c_str());
    stream.height = std::atoi(values["height"].c_str());
    stream.rate = values["r_frame_rate"];
    stream.frames = std::atoi(values["nb_read_packets"].c_str());
    std::istringstream flags(
        RunCommand("ffprobe -v error -select_streams v:0 -show_entries packet=flags -of csv=p=0 " +
                   Quoted(file)));
    for (std::string line; std::getline(flags, line);) {
        stream.keyFrames += !line.empty() && line[0] == 'K';
    }
    return stream;
}

// What ffmpeg says while decoding every frame; empty for a movie that plays.
inline std::string DecodingErrors(const std::filesystem::path& file) {
    return RunCommand("ffmpeg -nostdin -v error -i " + Quoted(file) + " -f null - 2>&1");
}

// Every frame decoded to 24-bit pictures of width x height.
inline std::vector<Image> DecodeAvi(const std::filesystem::path& file, int width, int height) {
    const std::string bytes =
        RunCommand("ffmpeg -nostdin -v error -i " + Quoted(file) + " -f rawvideo -pix_fmt bgr24 -");
    const std::size_t frameBytes = static_cast<std::size_t>(width) * height * 3;
    std::vector<Image> frames;
    for (std::size_t at = 0; frameBytes > 0 && at + frameBytes <= bytes.size(); at += frameBytes) {
        Image frame(width, height);
        for (int y = 0; y < height; ++y) {
            std::copy_n(bytes.data() + at + static_cast<std::size_t>(y) * width * 3, width * 3,
                        frame.row(y));
        }
        frames.push_back(std::move(frame));
    }
    EXPECT_EQ(bytes.size() % (frameBytes > 0 ? frameBytes : 1), 0u);
    return frames;
}

// Whether a decoded pixel shows the colour, allowing for MS Video 1's 5 bits
// a channel.
inline testing::AssertionResult ShowsColour(const Image& frame, int x, int y, Rgb colour,
                                            int tolerance = 8) {
    const std::uint8_t* p = frame.row(y) + static_cast<std::size_t>(x) * 3;
    const int red = p[2];
    const int green = p[1];
    const int blue = p[0];
    if (std::abs(red - colour.red) <= tolerance && std::abs(green - colour.green) <= tolerance &&
        std::abs(blue - colour.blue) <= tolerance) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "(" << x << ", " << y << ") is " << red << "," << green << "," << blue << ", not "
           << int{colour.red} << "," << int{colour.green} << "," << int{colour.blue};
}

}  // namespace rw::test
