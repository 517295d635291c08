// MPEG program and transport streams seek by decoding times, and only to where
// a guess lands: going back to their start must still reach their first group
// of pictures, in the Video window's graph and in the player alike.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <mutex>
#include <optional>
#include <string>

#include "media/playback/media_player.h"
#include "media/playback/video_graph.h"
#include "test_clips.h"

namespace rw::media {
namespace {

using test::DrawnFrameNumber;
using test::kClipDuration;
using test::kFrameUnits;

class StartOfStream : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        const auto file = test::ClipFile(test::ClipNamed(GetParam()));
        if (!file) {
            GTEST_SKIP() << test::kNoFfmpeg;
        }
        file_ = *file;
    }

    std::filesystem::path file_;
};

// Both with B-frames; the program stream's first key frame fills several packs.
INSTANTIATE_TEST_SUITE_P(Clips, StartOfStream,
                         testing::Values("Mpeg2ProgramStreamCif", "H264TransportStream"),
                         [](const auto& info) { return info.param; });

struct Target {
    MediaTime time;
    int frame;
};
// The first frame, frames inside and at the end of the first group of
// pictures (15 frames in the program stream, 25 in the transport stream),
// and the last frame.
const Target kTargets[] = {
    {0, 0},
    {7 * kFrameUnits + kFrameUnits / 2, 7},
    {14 * kFrameUnits, 14},
    {25 * kFrameUnits - 1, 24},
    {kClipDuration - 1, 99},
};
constexpr MediaTime kElsewhere = 3 * kUnitsPerSecond;

TEST_P(StartOfStream, GraphShowsTheFirstFramesAfterStop) {
    VideoGraph graph;
    graph.open(file_);
    EXPECT_EQ(DrawnFrameNumber(graph.grabFrame()), 0) << "after opening";
    for (const Target& target : kTargets) {
        graph.seek(kElsewhere);
        QSignalSpy frames(&graph, &VideoGraph::newFrame);
        graph.run();
        ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() >= 1; }, 5000));
        graph.stop();
        graph.seek(target.time);
        EXPECT_EQ(DrawnFrameNumber(graph.grabFrame()), target.frame)
            << "seek to " << target.time << " after stop";
    }
}

TEST_P(StartOfStream, PlayerGoesBackToTheFirstFrames) {
    MediaPlayer player(MediaPlayer::AudioOutput::None);
    std::mutex mutex;
    std::optional<std::pair<int, MediaTime>> shown;  // frame number and start
    player.setFrameSink([&](const Image& picture, MediaTime start) {
        std::lock_guard lock(mutex);
        shown.emplace(DrawnFrameNumber(picture), start);
    });
    player.open(file_);
    // The file states less: the last pictures are stored ahead of their time.
    EXPECT_EQ(player.duration(), kClipDuration);
    for (const Target& target : kTargets) {
        player.seek(kElsewhere);
        player.seek(target.time);
        std::lock_guard lock(mutex);
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->first, target.frame) << "seek to " << target.time;
        EXPECT_EQ(shown->second, target.frame * kFrameUnits) << "seek to " << target.time;
    }
}

}  // namespace
}  // namespace rw::media
