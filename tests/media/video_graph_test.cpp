#include "media/playback/video_graph.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <vector>

#include "../support/qt_quiet_period.h"
#include "../support/wait_until.h"
#include "core/base/error.h"
#include "test_clips.h"

namespace rw::media {
namespace {

using namespace std::chrono_literals;
using test::DrawnFrameNumber;
using test::kClipDuration;
using test::kFrameUnits;

constexpr int kWaitMs = 5000;

class GraphOnClip : public testing::TestWithParam<test::ClipKind> {
protected:
    void SetUp() override {
        const auto file = test::ClipFile(GetParam());
        if (!file) {
            GTEST_SKIP() << test::kNoFfmpeg;
        }
        graph_.open(*file);
    }

    VideoGraph graph_;
};

// The graph on the MPEG-4 clip, whose key frames are 2 s apart.
class Graph : public GraphOnClip {};

INSTANTIATE_TEST_SUITE_P(Clips, GraphOnClip, testing::ValuesIn(test::AllClips()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Mpeg4, Graph, testing::Values(test::ClipNamed("Mpeg4BFrames")),
                         [](const auto& info) { return info.param.name; });

// The frame on show, as the picture tells.
MediaTime ShownFrameStart(const VideoGraph& graph) {
    return DrawnFrameNumber(graph.grabFrame()) * kFrameUnits;
}

TEST(ClosedGraph, ReportsNothingAndIgnoresCommands) {
    VideoGraph graph;
    graph.run();
    graph.seek(kUnitsPerSecond);
    EXPECT_FALSE(graph.stepFrame(+1));
    graph.pause();
    graph.stop();
    graph.close();
    EXPECT_FALSE(graph.isOpen());
    EXPECT_EQ(graph.state(), GraphState::Stopped);
    EXPECT_EQ(graph.duration(), 0);
    EXPECT_EQ(graph.position(), 0);
    EXPECT_TRUE(graph.grabFrame().isEmpty());
    EXPECT_EQ(graph.info().width, 0);
    EXPECT_FALSE(graph.nextEvent().has_value());
}

TEST_P(Graph, OpensPausedOnTheFirstFrameAndMovesWhereTold) {
    EXPECT_TRUE(graph_.isOpen());
    EXPECT_EQ(graph_.state(), GraphState::Paused);
    EXPECT_EQ(graph_.position(), 0);
    EXPECT_EQ(graph_.duration(), kClipDuration);
    EXPECT_EQ(graph_.info().codec, "mpeg4");
    EXPECT_EQ(ShownFrameStart(graph_), 0);

    EXPECT_TRUE(graph_.stepFrame(+1));
    EXPECT_EQ(graph_.position(), kFrameUnits);
    EXPECT_EQ(ShownFrameStart(graph_), kFrameUnits);
    EXPECT_TRUE(graph_.stepFrame(-1));
    EXPECT_FALSE(graph_.stepFrame(-1));
    EXPECT_EQ(graph_.position(), 0);

    // After a seek the position is the target itself, clamped to the file;
    // frameStart() is the start of the frame on show.
    const MediaTime inside62 = 62 * kFrameUnits + 1234;
    graph_.seek(inside62);
    EXPECT_EQ(graph_.position(), inside62);
    EXPECT_EQ(ShownFrameStart(graph_), 62 * kFrameUnits);
    EXPECT_EQ(graph_.frameStart(), 62 * kFrameUnits);
    graph_.seek(-kUnitsPerSecond);
    EXPECT_EQ(graph_.position(), 0);
    EXPECT_EQ(ShownFrameStart(graph_), 0);
    EXPECT_EQ(graph_.frameStart(), 0);
    graph_.seek(kClipDuration + kUnitsPerSecond);
    EXPECT_EQ(graph_.position(), kClipDuration);
    EXPECT_EQ(ShownFrameStart(graph_), 99 * kFrameUnits);
    EXPECT_EQ(graph_.frameStart(), 99 * kFrameUnits);
    EXPECT_FALSE(graph_.stepFrame(+1));
    EXPECT_EQ(graph_.position(), kClipDuration);
    EXPECT_EQ(graph_.frameStart(), 99 * kFrameUnits);
    EXPECT_TRUE(graph_.stepFrame(-1));
    EXPECT_EQ(graph_.frameStart(), 98 * kFrameUnits);
    EXPECT_EQ(graph_.state(), GraphState::Paused);
}

TEST_P(Graph, FailedOpenLeavesTheGraphClosed) {
    const std::filesystem::path missing = test::ClipFolder() / "missing.mpg";
    EXPECT_THROW(graph_.open(missing), Error);
    EXPECT_FALSE(graph_.isOpen());
    EXPECT_EQ(graph_.state(), GraphState::Stopped);
    EXPECT_TRUE(graph_.grabFrame().isEmpty());
}

TEST_P(GraphOnClip, PlaysToTheEndPacedAndQueuesComplete) {
    const test::ClipKind& clip = GetParam();
    const MediaTime from = kClipDuration - 8 * kFrameUnits - kFrameUnits / 2;
    graph_.seek(from);
    std::vector<MediaTime> announced;
    QObject::connect(&graph_, &VideoGraph::newFrame,
                     [&] { announced.push_back(graph_.position()); });
    QSignalSpy events(&graph_, &VideoGraph::graphEvent);
    QElapsedTimer clock;
    clock.start();
    graph_.run();
    EXPECT_EQ(graph_.state(), GraphState::Running);
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.count() > 0; }, kWaitMs));
    const MediaTime elapsed = clock.nsecsElapsed() / 100;

    const std::optional<GraphEvent> event = graph_.nextEvent();
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->code, EC_COMPLETE);
    EXPECT_FALSE(graph_.nextEvent().has_value());

    // Later frames are announced in order, each at most once: a busy receiver
    // may see several presented frames merged into one notification, but
    // never a frame that is not in the file. The last stays on show.
    std::vector<MediaTime> expected;
    for (int frame : test::PresentFrames(clip)) {
        if (frame > test::FrameAt(clip, from)) {
            expected.push_back(frame * kFrameUnits);
        }
    }
    ASSERT_FALSE(announced.empty());
    EXPECT_LE(announced.size(), expected.size());
    EXPECT_TRUE(
        std::includes(expected.begin(), expected.end(), announced.begin(), announced.end()));
    EXPECT_TRUE(std::adjacent_find(announced.begin(), announced.end()) == announced.end());
    EXPECT_EQ(announced.back(), expected.back());
    EXPECT_EQ(graph_.position(), 99 * kFrameUnits);
    EXPECT_EQ(ShownFrameStart(graph_), 99 * kFrameUnits);
    // Paced by the time stamps, to the end of the last frame: never faster.
    EXPECT_GE(elapsed, (kClipDuration - from) * 9 / 10);

    graph_.pause();
    EXPECT_EQ(graph_.state(), GraphState::Paused);
    EXPECT_EQ(graph_.position(), 99 * kFrameUnits);
}

TEST_P(Graph, PauseStopsTheFlowOfFramesOnTheFrameShown) {
    QSignalSpy frames(&graph_, &VideoGraph::newFrame);
    graph_.run();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() >= 3; }, kWaitMs));
    graph_.pause();
    EXPECT_EQ(graph_.state(), GraphState::Paused);
    const int announced = frames.count();
    const MediaTime paused = graph_.position();
    EXPECT_GE(paused, 3 * kFrameUnits);
    EXPECT_EQ(ShownFrameStart(graph_), paused);

    // Five frame periods: a worker still playing would have announced frames.
    test::ProcessEventsThroughQuietPeriod(200ms);
    EXPECT_EQ(frames.count(), announced);
    EXPECT_EQ(graph_.position(), paused);

    // Running again goes on from there; stop keeps the position.
    graph_.run();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() > announced; }, kWaitMs));
    graph_.stop();
    EXPECT_EQ(graph_.state(), GraphState::Stopped);
    EXPECT_GT(graph_.position(), paused);
    EXPECT_EQ(ShownFrameStart(graph_), graph_.position());
}

// A receiver that is busy while frames come gets one notification for them,
// and the picture it then takes is the newest one, converted by the worker.
TEST_P(Graph, ABusyReceiverGetsTheNewestFrameWithoutABacklog) {
    std::vector<int> shownAtDelivery;
    QObject::connect(&graph_, &VideoGraph::newFrame,
                     [&] { shownAtDelivery.push_back(DrawnFrameNumber(graph_.grabFrame())); });
    graph_.run();
    // The owner thread is busy, processing no events, for about ten frames.
    ASSERT_TRUE(test::WaitUntil([&] { return graph_.position() >= 10 * kFrameUnits; }))
        << "the worker presented no ten frames";
    const MediaTime reached = graph_.position();
    QCoreApplication::processEvents();
    graph_.pause();
    ASSERT_GE(reached, 4 * kFrameUnits) << "too few frames were presented to tell";
    ASSERT_FALSE(shownAtDelivery.empty());
    EXPECT_LE(shownAtDelivery.size(), 2U) << "one notification stands for every frame missed";
    EXPECT_GE(shownAtDelivery.front() * kFrameUnits, reached);

    // Nothing more arrives for the frames of the paused run.
    const std::size_t delivered = shownAtDelivery.size();
    // Two and a half frame periods: a notification still on its way comes sooner.
    test::ProcessEventsThroughQuietPeriod(100ms);
    EXPECT_EQ(shownAtDelivery.size(), delivered);
    EXPECT_EQ(DrawnFrameNumber(graph_.grabFrame()) * kFrameUnits, graph_.position());
}

TEST_P(Graph, SeekWhileRunningGoesOnFromTheTarget) {
    QSignalSpy frames(&graph_, &VideoGraph::newFrame);
    graph_.run();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() >= 2; }, kWaitMs));
    const MediaTime target = 62 * kFrameUnits + kFrameUnits / 4;
    graph_.seek(target);
    EXPECT_EQ(graph_.state(), GraphState::Running);
    EXPECT_EQ(graph_.position(), target);
    const int before = frames.count();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() > before; }, kWaitMs));
    EXPECT_GE(graph_.position(), 63 * kFrameUnits);
    EXPECT_LT(graph_.position(), 90 * kFrameUnits);
    graph_.pause();
    EXPECT_EQ(ShownFrameStart(graph_), graph_.position());
}

TEST_P(Graph, ClosingOrDestroyingWhileRunningNeverBlocks) {
    const std::filesystem::path file = *test::ClipFile(GetParam());
    for (int i = 0; i < 12; ++i) {
        VideoGraph graph;
        graph.open(file);
        graph.run();
        // The test's input, not a wait: each graph plays a little longer before
        // its seek, close or destruction (0 to 77 ms, events processed).
        QTest::qWait(i * 7);
        if (i % 3 == 0) {
            graph.seek(i * 5 * kFrameUnits);
            graph.stepFrame(-1);
            EXPECT_EQ(graph.state(), GraphState::Running);
        }
        if (i % 2 == 0) {
            graph.close();
            EXPECT_FALSE(graph.isOpen());
            EXPECT_EQ(graph.state(), GraphState::Stopped);
        }
    }
    // Notifications posted by graphs now gone are never delivered: their
    // workers are joined, so every notification they posted is queued by now.
    QCoreApplication::sendPostedEvents();
}

}  // namespace
}  // namespace rw::media
