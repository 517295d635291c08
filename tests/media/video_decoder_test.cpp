#include "media/decode/video_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "test_clips.h"

namespace rw::media {
namespace {

using test::ClipKind;
using test::DrawnFrameNumber;
using test::kClipDuration;
using test::kFrameUnits;

std::string ClipName(const testing::TestParamInfo<ClipKind>& info) {
    return info.param.name;
}

class EveryClip : public testing::TestWithParam<ClipKind> {
protected:
    void SetUp() override {
        const auto file = test::ClipFile(GetParam());
        if (!file) {
            GTEST_SKIP() << test::kNoFfmpeg;
        }
        file_ = *file;
    }

    std::filesystem::path file_;
};

INSTANTIATE_TEST_SUITE_P(Clips, EveryClip, testing::ValuesIn(test::AllClips()), ClipName);

// The frame on show is `frame`: by its start and by the number drawn into it.
void ExpectShowing(VideoDecoder& decoder, int frame, const std::string& context) {
    EXPECT_EQ(decoder.position(), frame * kFrameUnits) << context;
    EXPECT_EQ(DrawnFrameNumber(decoder.currentImage()), frame) << context;
}

TEST_P(EveryClip, DescribesTheFileWithTimesFromTheFirstFrame) {
    const ClipKind& clip = GetParam();
    VideoDecoder decoder(file_);
    const VideoInfo& info = decoder.info();
    EXPECT_EQ(info.container, clip.container);
    EXPECT_EQ(info.codec, clip.codec);
    EXPECT_EQ(info.width, clip.width);
    EXPECT_EQ(info.height, clip.height);
    EXPECT_DOUBLE_EQ(info.frameRate, 25.0);
    ASSERT_EQ(info.keyFrameInterval.has_value(), clip.keyFrameInterval.has_value());
    if (clip.keyFrameInterval) {
        const MediaTime slack = *clip.keyFrameInterval > kFrameUnits ? 2 * kFrameUnits : 0;
        EXPECT_NEAR(*info.keyFrameInterval, *clip.keyFrameInterval, slack);
    }
    // 100 frames of 1/25 s, whatever the container's start time.
    EXPECT_EQ(info.duration, kClipDuration);
    EXPECT_EQ(decoder.duration(), kClipDuration);
    ExpectShowing(decoder, 0, "after opening");
}

TEST_P(EveryClip, StepsThroughEveryFrameAndBackToTheSamePixels) {
    VideoDecoder decoder(file_);
    const std::vector<int> frames = test::PresentFrames(GetParam());
    std::vector<Image> forward;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (i > 0) {
            ASSERT_TRUE(decoder.step(+1)) << "to frame " << frames[i];
        }
        forward.push_back(decoder.currentImage());
        ASSERT_EQ(decoder.position(), frames[i] * kFrameUnits);
        ASSERT_EQ(DrawnFrameNumber(forward.back()), frames[i]);
    }
    EXPECT_FALSE(decoder.step(+1));
    EXPECT_EQ(decoder.position(), frames.back() * kFrameUnits);

    for (std::size_t i = frames.size() - 1; i > 0; --i) {
        ASSERT_TRUE(decoder.step(-1)) << "back to frame " << frames[i - 1];
        ASSERT_EQ(decoder.position(), frames[i - 1] * kFrameUnits);
        ASSERT_TRUE(decoder.currentImage() == forward[i - 1])
            << "frame " << frames[i - 1] << " differs on the way back";
    }
    EXPECT_FALSE(decoder.step(-1));
    EXPECT_EQ(decoder.position(), 0);
    EXPECT_EQ(decoder.nextFrameStart(), frames[1] * kFrameUnits);
}

// A file's bytes in memory read as the file: the same description, and the
// same pixels after steps and seeks both ways (byte seeks for the MPEG streams).
TEST_P(EveryClip, ReadsTheFileFromMemoryAsFromDisc) {
    std::ifstream in(file_, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    VideoDecoder fromFile(file_);
    VideoDecoder fromMemory(bytes, "clip");
    EXPECT_EQ(fromMemory.info().container, fromFile.info().container);
    EXPECT_EQ(fromMemory.info().duration, fromFile.info().duration);
    EXPECT_EQ(fromMemory.info().keyFrameInterval, fromFile.info().keyFrameInterval);
    for (const MediaTime t : {MediaTime{0}, 37 * kFrameUnits, kClipDuration - 1, 2 * kFrameUnits}) {
        fromFile.seek(t);
        fromMemory.seek(t);
        fromFile.step(+1);
        fromMemory.step(+1);
        ASSERT_EQ(fromMemory.position(), fromFile.position()) << "seek to " << t;
        ASSERT_TRUE(fromMemory.currentImage() == fromFile.currentImage()) << "seek to " << t;
    }
}

// Targets on frame boundaries, one unit before them and inside frames, around
// the key frames of every clip and the gaps of the one with dropped frames;
// and the ends.
std::vector<MediaTime> SeekTargets(const ClipKind& clip) {
    std::vector<MediaTime> targets{0,
                                   -1,
                                   -kUnitsPerSecond,
                                   std::numeric_limits<MediaTime>::min(),
                                   kClipDuration - 1,
                                   kClipDuration,
                                   kClipDuration + kUnitsPerSecond,
                                   std::numeric_limits<MediaTime>::max()};
    std::vector<int> boundaries{1,  2,  11, 12, 13, 24, 25, 26, 37,
                                49, 50, 51, 63, 74, 75, 76, 98, 99};
    for (int dropped : clip.droppedFrames) {
        boundaries.push_back(dropped);
        boundaries.push_back(dropped + 1);
    }
    for (int b : boundaries) {
        targets.push_back(b * kFrameUnits);
        targets.push_back(b * kFrameUnits - 1);
        targets.push_back(b * kFrameUnits + kFrameUnits / 2);
    }
    return targets;
}

// Keeping one frame, as a single grab does, lets the decoder leave out pictures
// nothing refers to on its way to a far target; the frame it lands on is the same.
TEST_P(EveryClip, SeeksToTheFrameWhoseSpanHoldsTheTarget) {
    const ClipKind& clip = GetParam();
    std::vector<MediaTime> targets = SeekTargets(clip);
    std::sort(targets.begin(), targets.end());
    std::vector<MediaTime> backward(targets.rbegin(), targets.rend());
    std::vector<MediaTime> shuffled = targets;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(20240607));
    for (const std::size_t kept : {64, 1}) {
        VideoDecoder decoder(file_, kept);
        for (const auto* order : {&targets, &backward, &shuffled}) {
            for (MediaTime t : *order) {
                decoder.seek(t);
                ExpectShowing(decoder, test::FrameAt(clip, t),
                              "seek to " + std::to_string(t) + " keeping " + std::to_string(kept));
            }
        }
    }
}

TEST_P(EveryClip, ConvertsColoursTrulyUpToTheLastRowAndColumn) {
    const ClipKind& clip = GetParam();
    VideoDecoder decoder(file_);
    // 45 sets bits 0, 2, 3 and 5: the top-left and top-right blocks are white.
    decoder.seek(45 * kFrameUnits);
    const Image image = decoder.currentImage();
    ASSERT_EQ(image.width(), clip.width);
    ASSERT_EQ(image.height(), clip.height);
    ASSERT_EQ(DrawnFrameNumber(image), 45);

    const int w = image.width();
    const int h = image.height();
    const int barY = h * 5 / 6;
    const int g = test::kGreyLevel;
    struct Spot {
        const char* name;
        int x;
        int y;
        test::Bgr expected;
        int tolerance;
    };
    const Spot spots[] = {
        {"red bar", w * 3 / 24, barY, {0, 0, 255}, 16},
        {"green bar", w * 9 / 24, barY, {0, 255, 0}, 16},
        {"blue bar", w * 15 / 24, barY, {255, 0, 0}, 16},
        // Dark grey tells a wrong value range apart: about 12 levels off.
        {"grey bar", w * 21 / 24, barY, {g, g, g}, 6},
        {"black block", w * 3 / 8, h / 6, {0, 0, 0}, 16},
    };
    for (const Spot& spot : spots) {
        const test::Bgr seen = test::MeanColour(image, spot.x, spot.y);
        const bool close = std::abs(seen.blue - spot.expected.blue) <= spot.tolerance &&
                           std::abs(seen.green - spot.expected.green) <= spot.tolerance &&
                           std::abs(seen.red - spot.expected.red) <= spot.tolerance;
        EXPECT_TRUE(close) << spot.name << ": " << seen << ", expected " << spot.expected;
    }
    // The corner pixels are converted too. Encoders smear the colour of an odd
    // last row or column, so only their brightness is compared.
    const auto level = [](const test::Bgr& c) { return (c.blue + c.green + c.red) / 3; };
    const struct {
        const char* name;
        int x;
        int y;
        int level;
    } corners[] = {{"top-left", 0, 0, 255},
                   {"top-right", w - 1, 0, 255},
                   {"bottom-left", 0, h - 1, 85},  // red: a third of full brightness
                   {"bottom-right", w - 1, h - 1, g}};
    for (const auto& corner : corners) {
        const test::Bgr seen = test::MeanColour(image, corner.x, corner.y, 0);
        EXPECT_NEAR(level(seen), corner.level, 12) << corner.name << " pixel: " << seen;
    }
}

class KeptFrames : public testing::Test {
protected:
    std::filesystem::path clip(const std::string& name) {
        const auto file = test::ClipFile(test::ClipNamed(name));
        if (!file) {
            ADD_FAILURE() << test::kNoFfmpeg;
            return {};
        }
        return *file;
    }
};

TEST_F(KeptFrames, ServeTheGroupOfPicturesWithoutDecodingAgain) {
    // Key frames at 0, about 50 and about 99.
    VideoDecoder decoder(clip("Mpeg4BFrames"));
    decoder.seek(10 * kFrameUnits);
    const VideoDecoder::Statistics atTen = decoder.statistics();

    // Past the next key frame: seeks there rather than decoding 60 frames on.
    decoder.seek(70 * kFrameUnits);
    const VideoDecoder::Statistics atSeventy = decoder.statistics();
    EXPECT_EQ(atSeventy.seeks, atTen.seeks + 1);
    EXPECT_LE(atSeventy.framesDecoded, atTen.framesDecoded + 30);
    ExpectShowing(decoder, 70, "past the key frame");

    // Back inside the group: the kept frames serve, nothing is decoded.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(decoder.step(-1));
    }
    decoder.seek(65 * kFrameUnits + 1);
    ExpectShowing(decoder, 65, "back in the group");
    EXPECT_EQ(decoder.statistics().framesDecoded, atSeventy.framesDecoded);
    EXPECT_EQ(decoder.statistics().seeks, atSeventy.seeks);

    // Ahead in the same group: decodes on without seeking.
    decoder.seek(90 * kFrameUnits);
    EXPECT_EQ(decoder.statistics().seeks, atSeventy.seeks);
    ExpectShowing(decoder, 90, "ahead in the group");

    // Back across the key frame: one seek decodes the previous group, whose
    // frames then serve every step back to the start.
    decoder.seek(45 * kFrameUnits);
    const VideoDecoder::Statistics atFortyFive = decoder.statistics();
    EXPECT_EQ(atFortyFive.seeks, atSeventy.seeks + 1);
    ExpectShowing(decoder, 45, "back across the key frame");
    for (int frame = 44; frame >= 0; --frame) {
        ASSERT_TRUE(decoder.step(-1));
    }
    ExpectShowing(decoder, 0, "back at the start");
    EXPECT_EQ(decoder.statistics().framesDecoded, atFortyFive.framesDecoded);
    EXPECT_EQ(decoder.statistics().seeks, atFortyFive.seeks);
}

TEST_F(KeptFrames, AreAtMostSixtyFour) {
    // Every frame is a key frame, so only the kept frames spare decoding.
    VideoDecoder decoder(clip("Mjpeg"));
    for (int i = 0; i < 80; ++i) {
        ASSERT_TRUE(decoder.step(+1));
    }
    const std::int64_t decoded = decoder.statistics().framesDecoded;
    for (int i = 0; i < 63; ++i) {
        ASSERT_TRUE(decoder.step(-1));
    }
    EXPECT_EQ(decoder.statistics().framesDecoded, decoded);
    ExpectShowing(decoder, 17, "at the oldest kept frame");
    ASSERT_TRUE(decoder.step(-1));
    EXPECT_GT(decoder.statistics().framesDecoded, decoded);
    ExpectShowing(decoder, 16, "before the kept frames");
}

TEST_F(KeptFrames, WithoutAnIndexShortHopsAheadDecodeOn) {
    VideoDecoder decoder(clip("Mpeg2ProgramStream"));
    decoder.seek(10 * kFrameUnits);
    const std::int64_t seeks = decoder.statistics().seeks;
    decoder.seek(20 * kFrameUnits);
    EXPECT_EQ(decoder.statistics().seeks, seeks);
    ExpectShowing(decoder, 20, "a short hop ahead");
    decoder.seek(90 * kFrameUnits);
    EXPECT_GT(decoder.statistics().seeks, seeks);
    ExpectShowing(decoder, 90, "a long jump ahead");
}

}  // namespace
}  // namespace rw::media
