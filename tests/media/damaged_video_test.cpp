#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "media/decode/video_decoder.h"
#include "test_clips.h"

namespace rw::media {
namespace {

using test::DrawnFrameNumber;
using test::kFrameUnits;

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string RandomBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random() & 0xff);
    }
    return bytes;
}

std::filesystem::path Clip(const std::string& name) {
    return test::ClipPathOrFail(name);
}

struct BadFile {
    const char* what;
    const char* fileName;
    std::function<void(const std::filesystem::path&)> make;
};

TEST(UnreadableVideo, IsRefusedWithTheFileAndTheReason) {
    const BadFile files[] = {
        {"a missing file", "missing.avi", [](const auto&) {}},
        {"an empty file", "empty.avi", [](const auto& f) { WriteBytes(f, ""); }},
        {"random bytes", "random.avi", [](const auto& f) { WriteBytes(f, RandomBytes(65536, 7)); }},
        {"a text file", "notes.txt",
         [](const auto& f) { WriteBytes(f, "Frames to grab:\n12, 48 and 96.\n"); }},
        {"a folder", "folder.avi", [](const auto& f) { std::filesystem::create_directory(f); }},
        {"a clip cut off after its headers", "headers_only.avi",
         [](const auto& f) {
             const std::string clip = ReadBytes(Clip("Mpeg4BFrames"));
             WriteBytes(f, clip.substr(0, clip.find("movi") + 4));
         }},
        {"a clip whose pictures are all noise", "noise.mpg",
         [](const auto& f) {
             std::string clip = ReadBytes(Clip("Mpeg2ProgramStream"));
             // Every byte after each pack header's first 64 bytes is noise.
             const std::string noise = RandomBytes(clip.size(), 11);
             for (std::size_t i = 0; i < clip.size(); ++i) {
                 if (i % 2048 >= 64) {
                     clip[i] = noise[i];
                 }
             }
             WriteBytes(f, clip);
         }},
    };
    for (const BadFile& bad : files) {
        const std::filesystem::path file = test::ClipFolder() / bad.fileName;
        bad.make(file);
        try {
            VideoDecoder decoder(file);
            ADD_FAILURE() << bad.what << " was opened";
        } catch (const Error& e) {
            const std::string message = e.what();
            const std::string start = "Cannot open the video " + file.string() + ": ";
            EXPECT_EQ(message.substr(0, start.size()), start) << bad.what << ": " << message;
            EXPECT_GT(message.size(), start.size()) << bad.what << " gives no reason";
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

TEST(UnreadableVideo, InMemoryIsRefusedUnderItsShownName) {
    for (const std::string& bytes : {std::string(), RandomBytes(65536, 7)}) {
        const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
        try {
            VideoDecoder decoder(data, "pasted clip");
            ADD_FAILURE() << data.size() << " bytes were opened";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Cannot open the video pasted clip: ", 0), 0u)
                << e.what();
        }
    }
}

TEST(UnreadableVideo, AudioOnlyFileHoldsNoVideo) {
    const std::string ffmpeg = RW_FFMPEG_PROGRAM;
    if (ffmpeg.empty()) {
        GTEST_SKIP() << test::kNoFfmpeg;
    }
    const std::filesystem::path file = test::ClipFolder() / "tone.wav";
    const std::string command =
        ffmpeg + " -nostdin -v error -y -f lavfi -i sine=d=0.5 " + file.string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    try {
        VideoDecoder decoder(file);
        ADD_FAILURE() << "a sound file was opened as a video";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open the video " + file.string() + ": it holds no video");
    }
}

// A transport stream whose pictures change size midway: every picture comes
// out at the size the video starts with, so what holds one frame holds all.
TEST(ResizedVideo, EveryPictureHasTheSizeItStartsWith) {
    const std::string ffmpeg = RW_FFMPEG_PROGRAM;
    if (ffmpeg.empty()) {
        GTEST_SKIP() << test::kNoFfmpeg;
    }
    std::string joined;
    for (const char* size : {"48x16", "16x64"}) {
        const std::filesystem::path part = test::ClipFolder() / (std::string(size) + ".ts");
        const std::string command = ffmpeg + " -nostdin -v error -y -f lavfi -i testsrc=s=" + size +
                                    ":r=25 -frames:v 5 -c:v mpeg2video " + part.string();
        ASSERT_EQ(std::system(command.c_str()), 0);
        joined += ReadBytes(part);
    }
    const std::filesystem::path file = test::ClipFolder() / "resized.ts";
    WriteBytes(file, joined);
    VideoDecoder decoder(file);
    ASSERT_EQ(decoder.info().width, 48);
    ASSERT_EQ(decoder.info().height, 16);
    int frames = 1;
    do {
        const Image picture = decoder.currentImage();
        EXPECT_EQ(picture.width(), 48) << "frame " << frames;
        EXPECT_EQ(picture.height(), 16) << "frame " << frames;
    } while (decoder.step(+1) && ++frames);
    EXPECT_GT(frames, 5);
}

// Noise over a stretch of packets in the middle of the frames, around frame 30.
class DamagedInTheMiddle : public testing::TestWithParam<std::string> {};

INSTANTIATE_TEST_SUITE_P(Clips, DamagedInTheMiddle,
                         testing::Values("Mpeg4BFrames", "Mpeg2ProgramStream", "H264BFrames",
                                         "Mpeg4WithoutIndex"),
                         [](const auto& info) { return info.param; });

TEST_P(DamagedInTheMiddle, SkipsTheDamageAndDecodesOn) {
    const std::filesystem::path original = Clip(GetParam());
    std::string bytes = ReadBytes(original);
    std::size_t first = 0;
    std::size_t end = bytes.size();
    if (const std::size_t movi = bytes.find("movi"); movi != std::string::npos) {
        first = movi;
        end = std::min(end, bytes.rfind("idx1"));
    }
    const std::size_t at = first + (end - first) * 3 / 10;
    bytes.replace(at, 1500, RandomBytes(1500, 3));
    const std::filesystem::path file = test::ClipFolder() / ("damaged_" + GetParam());
    WriteBytes(file, bytes);

    // The time stamps after the damage are only as good as the demuxer makes
    // them; what holds is that every move ends and the ends stay exact.
    VideoDecoder decoder(file);
    int steps = 0;
    while (steps < 1000 && decoder.step(+1)) {
        ++steps;
    }
    EXPECT_LT(steps, 1000);
    EXPECT_EQ(DrawnFrameNumber(decoder.currentImage()), 99);

    std::vector<MediaTime> targets;
    for (int frame = 0; frame < test::kClipFrames; frame += 3) {
        targets.push_back(frame * kFrameUnits + kFrameUnits / 3);
    }
    std::shuffle(targets.begin(), targets.end(), std::mt19937(5));
    for (MediaTime t : targets) {
        EXPECT_NO_THROW(decoder.seek(t)) << "seek to " << t;
    }
    decoder.seek(test::kClipDuration);
    EXPECT_EQ(DrawnFrameNumber(decoder.currentImage()), 99);
    steps = 0;
    while (steps < 1000 && decoder.step(-1)) {
        ++steps;
    }
    EXPECT_LT(steps, 1000);
    EXPECT_EQ(decoder.position(), 0);
    EXPECT_EQ(DrawnFrameNumber(decoder.currentImage()), 0);
}

}  // namespace
}  // namespace rw::media
