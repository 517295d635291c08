#include "media/decode/frame_series.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../support/wait_until.h"
#include "core/base/error.h"
#include "media/decode/video_decoder.h"
#include "test_clips.h"

namespace rw::media {
namespace {

using namespace std::chrono_literals;
using test::ClipKind;
using test::DrawnFrameNumber;
using test::kClipDuration;
using test::kFrameUnits;

std::filesystem::path Clip(const std::string& name) {
    return test::ClipPathOrFail(name);
}

// IN to OUT every `interval`, as a saved range asks (OUT included).
std::vector<MediaTime> Every(MediaTime interval, MediaTime in = 0, MediaTime out = kClipDuration) {
    std::vector<MediaTime> targets;
    for (MediaTime t = in; t <= out; t += interval) {
        targets.push_back(t);
    }
    return targets;
}

class SeriesOnEveryClip : public testing::TestWithParam<ClipKind> {};

INSTANTIATE_TEST_SUITE_P(Clips, SeriesOnEveryClip, testing::ValuesIn(test::AllClips()),
                         [](const auto& info) { return info.param.name; });

TEST_P(SeriesOnEveryClip, GivesTheFramesSeekingGivesAtTheSameTargets) {
    const ClipKind& clip = GetParam();
    const auto file = test::ClipFile(clip);
    if (!file) {
        GTEST_SKIP() << test::kNoFfmpeg;
    }
    // Every 0.1 s: two or three frames apart, through the gaps of dropped
    // frames, over the key frames and on to the last frame.
    const std::vector<MediaTime> targets = Every(1'000'000);
    FrameSeries series(*file, targets, 3);
    EXPECT_EQ(series.info().width, clip.width);
    EXPECT_EQ(series.info().height, clip.height);
    EXPECT_EQ(series.info().duration, kClipDuration);

    VideoDecoder reference(*file);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const std::optional<SeriesFrame> frame = series.next();
        ASSERT_TRUE(frame) << "target " << i;
        EXPECT_EQ(frame->index, i);
        reference.seek(targets[i]);
        EXPECT_EQ(frame->position, reference.position()) << "target " << targets[i];
        EXPECT_EQ(frame->stamp, std::min(targets[i], kClipDuration)) << "target " << targets[i];
        EXPECT_TRUE(frame->image == reference.currentImage()) << "target " << targets[i];
        EXPECT_EQ(DrawnFrameNumber(frame->image), test::FrameAt(clip, targets[i]))
            << "target " << targets[i];
    }
    EXPECT_FALSE(series.next());
    EXPECT_FALSE(series.next());
}

// Runs a series to its end and returns the decoder's work beyond opening the file.
VideoDecoder::Statistics WorkOf(const std::filesystem::path& file,
                                const std::vector<MediaTime>& targets, const ClipKind& clip) {
    const VideoDecoder::Statistics opening = VideoDecoder(file, 1).statistics();
    FrameSeries series(file, targets, 4);
    while (const std::optional<SeriesFrame> frame = series.next()) {
        EXPECT_EQ(DrawnFrameNumber(frame->image), test::FrameAt(clip, targets[frame->index]));
    }
    const VideoDecoder::Statistics total = series.statistics();
    return {total.framesDecoded - opening.framesDecoded, total.seeks - opening.seeks};
}

TEST(FrameSeriesWork, SparseSeriesSeeksOverWhatLiesBetweenItsSamples) {
    // Key frames every 12 frames (0.48 s) and every 25 frames (1 s).
    for (const char* name : {"OddSize", "MsMpeg4DroppedFrames"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = Clip(name);
        const ClipKind& clip = test::ClipNamed(name);
        const VideoDecoder::Statistics dense = WorkOf(file, Every(1'000'000), clip);
        const VideoDecoder::Statistics sparse = WorkOf(file, Every(2 * kUnitsPerSecond), clip);
        // Dense samples decode on: every frame once, never a seek back.
        EXPECT_EQ(dense.seeks, 0);
        EXPECT_GE(dense.framesDecoded,
                  static_cast<std::int64_t>(test::PresentFrames(clip).size()) - 1);
        EXPECT_LE(dense.framesDecoded, test::kClipFrames);
        // Sparse ones jump to the key frame before each sample.
        EXPECT_GE(sparse.seeks, 2);
        EXPECT_LT(sparse.framesDecoded * 2, dense.framesDecoded);
    }
}

TEST(FrameSeriesWork, DenseSeriesLeavesOutPicturesNoSampleShows) {
    // Matroska stamps every picture; the first 30 frames are all there, with
    // two B-frames between references. Samples 2.5 frames apart, each frame
    // compared with the one drawn: a B-frame that no sample shows is not decoded.
    const ClipKind& clip = test::ClipNamed("H264GapsMatroska");
    const std::vector<MediaTime> targets = Every(1'000'000, 0, 28 * kFrameUnits);
    const VideoDecoder::Statistics work = WorkOf(Clip(clip.name), targets, clip);
    EXPECT_EQ(work.seeks, 0);
    // Frames 1 to 28 lie on the way (28: the one after the last sample); more
    // than two of the B-frames among them that no sample shows are left out.
    EXPECT_LE(work.framesDecoded, 28 - 3);
}

TEST(FrameSeriesControl, StopEndsTheSeriesAfterTheFrameBeingDecoded) {
    const std::filesystem::path file = Clip("H264BFrames");
    const VideoDecoder::Statistics opening = VideoDecoder(file, 1).statistics();
    FrameSeries series(file, Every(kFrameUnits, 0, kClipDuration - 1), 2);
    for (std::size_t i = 0; i < 3; ++i) {
        const std::optional<SeriesFrame> frame = series.next();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->index, i);
    }
    series.stop();
    // 3 taken, 2 waiting and 1 being decoded, and the pictures the decoder
    // reads ahead; not the 100 of the whole series.
    EXPECT_LT(series.statistics().framesDecoded - opening.framesDecoded, 20);
    EXPECT_FALSE(series.next());
    SeriesFrame frame;
    EXPECT_EQ(series.next(frame, 0ms), SeriesWait::End);
    series.stop();

    // Stopped, or destroyed, before anything is taken.
    FrameSeries untouched(file, Every(kFrameUnits), 2);
    FrameSeries another(file, Every(kFrameUnits), 2);
    untouched.stop();
    EXPECT_FALSE(untouched.next());
}

TEST(FrameSeriesControl, TimedNextIsPendingWhileDecodingAndEndAfterTheLast) {
    const std::filesystem::path file = Clip("Mpeg4BFrames");
    const std::vector<MediaTime> targets = Every(5'000'000);
    FrameSeries series(file, targets, 1);
    std::size_t frames = 0;
    int pending = 0;
    const auto deadline = std::chrono::steady_clock::now() + test::kWaitLimit;
    for (;;) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the series never ended";
        SeriesFrame frame;
        const SeriesWait result = series.next(frame, 0ms);
        if (result == SeriesWait::End) {
            break;
        }
        if (result == SeriesWait::Pending) {
            ++pending;
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(frame.index, frames);
        EXPECT_EQ(DrawnFrameNumber(frame.image),
                  test::FrameAt(test::ClipNamed("Mpeg4BFrames"), targets[frames]));
        ++frames;
    }
    EXPECT_EQ(frames, targets.size());
    // Asked without waiting while each frame is decoded.
    EXPECT_GT(pending, 0);
    SeriesFrame frame;
    EXPECT_EQ(series.next(frame, 0ms), SeriesWait::End);
    EXPECT_EQ(series.next(frame, 50ms), SeriesWait::End);
    EXPECT_FALSE(series.next());

    // Waiting long enough gives every frame.
    FrameSeries waited(file, targets, 2);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        ASSERT_EQ(waited.next(frame, 60s), SeriesWait::Frame);
        EXPECT_EQ(frame.index, i);
    }
    EXPECT_EQ(waited.next(frame, 60s), SeriesWait::End);
}

TEST(FrameSeriesErrors, UnreadableFileIsRefusedAtOnce) {
    const std::filesystem::path missing = test::ClipFolder() / "missing.avi";
    try {
        FrameSeries series(missing, {0});
        ADD_FAILURE() << "a missing file was opened";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot open the video " + missing.string()),
                  std::string::npos)
            << e.what();
    }
}

TEST(FrameSeriesErrors, DecodingErrorComesAfterTheFramesBeforeIt) {
    // A copy of a clip that is emptied while the series runs, as when the disk
    // holding it goes away. Its frames are larger than what FFmpeg reads ahead.
    const std::filesystem::path file = test::ClipFolder() / "vanishing.avi";
    std::filesystem::copy_file(Clip("RawBgr"), file,
                               std::filesystem::copy_options::overwrite_existing);
    // 0.01 s and 0.02 s lie in frame 0, which the decoder holds after the
    // first target: they read nothing. 3 s is sought.
    const std::vector<MediaTime> targets{0, 100'000, 200'000, 3 * kUnitsPerSecond};
    FrameSeries series(file, targets, 2);

    std::optional<SeriesFrame> frame = series.next();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->index, 0u);
    // The thread now decodes no further than the third target until the
    // second frame is taken.
    std::filesystem::resize_file(file, 0);
    const VideoDecoder::Statistics before = series.statistics();
    frame = series.next();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->index, 1u);
    // Waits until the last target has failed, with the third frame still waiting.
    ASSERT_TRUE(test::WaitUntil([&] { return series.statistics().seeks > before.seeks; }))
        << "the thread never sought the last target";
    frame = series.next();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->index, 2u);
    EXPECT_EQ(frame->position, 0);
    try {
        series.next();
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot decode the video " + file.string()),
                  std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(series.next());
    SeriesFrame last;
    EXPECT_EQ(series.next(last, 0ms), SeriesWait::End);
}

}  // namespace
}  // namespace rw::media
