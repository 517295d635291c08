#include "video/video_window.h"

#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <fstream>

#include "core/bmp_codec.h"
#include "media/video_graph.h"
#include "ui/image_conversion.h"
#include "video/video_view.h"
#include "video_clip_fixture.h"

namespace rw::test {
namespace {

constexpr media::MediaTime kSecond = media::kUnitsPerSecond;

using VideoWindowTest = VideoClipFixture;

TEST_F(VideoWindowTest, OpensJumpsAndCapturesTheFrameWithItsTimeStamp) {
    auto main = openWindow();
    auto w = openVideo(*main, *clipPath_);
    w->FormShow();
    EXPECT_TRUE(w->GraphOpen());
    EXPECT_EQ(w->windowTitle(), "clip.avi");
    EXPECT_EQ(w->DurationSeconds(), 3);
    EXPECT_EQ(w->graph().state(), media::GraphState::Running);
    EXPECT_FALSE(w->PlayButton()->isEnabled());

    w->OnPauseButton();
    w->Edit5()->setText("2");
    w->GotoButtonClick();
    EXPECT_EQ(w->graph().position(), 2 * kSecond);
    EXPECT_EQ(w->TimeLabel()->text(), "0:00:02 / 0:00:03");
    EXPECT_EQ(w->MarkerSeconds(), 2);
    const Image shown = w->ImageEnView1()->frame();
    ASSERT_EQ(shown.width(), 160);

    // Display adjustments change the drawing, never the captured pixels.
    w->TrackBar6()->setValue(100);
    EXPECT_EQ(w->TrackBar3()->value(), 100);
    EXPECT_NE(w->ImageEnView1()->drawnFrame(), ui::WrapImage(shown));

    w->btCaptureClick();
    ASSERT_EQ(main->frameStore().count(), 1);
    EXPECT_EQ(main->frameStore().caption(0), "clip.avi[0.00.02,00]");
    EXPECT_EQ(ReadBmp(main->frameStore().frameFile(0)).image, shown);
    EXPECT_EQ(w->graph().state(), media::GraphState::Paused) << "a paused graph stays paused";

    w->Edit4()->setText("1");
    w->GotoButtonClick();
    EXPECT_EQ(dialogs.shown.last(), "Out of range.\r\nDefine time correctly.");
    EXPECT_EQ(w->graph().position(), 2 * kSecond) << "nothing changes";
}

TEST_F(VideoWindowTest, CapturingWhilePlayingLeavesItPlaying) {
    auto main = openWindow();
    auto w = openVideo(*main, *clipPath_);
    w->FormShow();
    w->btCaptureClick();
    ASSERT_EQ(main->frameStore().count(), 1);
    EXPECT_TRUE(main->frameStore().caption(0).starts_with("clip.avi[0.00.0"));
    EXPECT_EQ(w->graph().state(), media::GraphState::Running);
    w->OnStopButton();
    EXPECT_EQ(w->graph().state(), media::GraphState::Stopped);
    EXPECT_EQ(w->graph().position(), 0);
    EXPECT_TRUE(w->PlayButton()->isEnabled());
    EXPECT_FALSE(w->StopButton()->isEnabled());
}

TEST_F(VideoWindowTest, StepsBySecondsAndBySingleFramesBothWays) {
    auto main = openWindow();
    auto w = openVideo(*main, *clipPath_);
    w->FormShow();
    w->OnPauseButton();
    w->graph().seek(0);

    w->StepButtonDown(true);
    EXPECT_EQ(w->graph().position(), kSecond);
    EXPECT_TRUE(w->StepTimer()->isActive());
    w->StepButtonUp();
    EXPECT_FALSE(w->StepTimer()->isActive());

    // One second back from 1 s would land on 0: refused.
    w->StepButtonDown(false);
    EXPECT_EQ(w->graph().position(), kSecond);
    w->StepButtonUp();

    const Image atOneSecond = w->ImageEnView1()->frame();
    w->StepOneFrame(1);
    EXPECT_EQ(w->graph().position(), kSecond + kSecond / 25);
    EXPECT_NE(w->ImageEnView1()->frame(), atOneSecond);
    w->StepOneFrame(-1);
    EXPECT_EQ(w->graph().position(), kSecond);
    EXPECT_EQ(w->ImageEnView1()->frame(), atOneSecond);
}

TEST_F(VideoWindowTest, ZoomFollowsTheTrackBarAndResets) {
    auto main = openWindow();
    auto w = openVideo(*main, *clipPath_);
    w->FormShow();
    w->TrackBar2()->setValue(200);
    EXPECT_EQ(w->ImageEnView1()->zoom(), 200);
    EXPECT_EQ(w->Label18()->text(), "Zoom: 200%");
    w->TrackBar7()->setValue(-40);
    w->btnDefaultClick();
    EXPECT_EQ(w->TrackBar7()->value(), 0);
    EXPECT_TRUE(w->ImageEnView1()->adjustment().isIdentity());
    EXPECT_EQ(w->ImageEnView1()->zoom(), 100);
    EXPECT_EQ(w->Label18()->text(), "Zoom: 100%");
}

TEST_F(VideoWindowTest, AFileThatCannotBePlayedIsReportedAndTheWindowStaysUsable) {
    const QString broken = dir.path() + "/broken.avi";
    std::ofstream(broken.toStdString()) << "RIFF but not really a video";
    auto main = openWindow();
    auto w = openVideo(*main, broken);
    w->show();
    QTRY_VERIFY_WITH_TIMEOUT(!w->FirstShow(), 5000);
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains("broken.avi")) << dialogs.errors[0];
    EXPECT_FALSE(w->GraphOpen());
    EXPECT_EQ(w->windowTitle(), "broken.avi");
    EXPECT_TRUE(w->PlayButton()->isEnabled());
    EXPECT_FALSE(w->PauseButton()->isEnabled());
    w->GotoButtonClick();
    w->btnDefaultClick();
    EXPECT_EQ(main->frameStore().count(), 0);
}

}  // namespace
}  // namespace rw::test
