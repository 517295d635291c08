/*
 * Presses real keys on whatever widget has the focus in a shown, active video window, and checks
 * which key reaches the video and which one a focused control keeps for itself. `showVideo` waits
 * for the window to become active and for its first show to open the graph. `press` then sends
 * each key to `QApplication::focusWidget`, so the widget each test focuses decides where the key
 * goes. The checks cover playback state, position, the capture count and the control values.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "media/playback/video_graph.h"
#include "tab_chain.h"
#include "video/range_group.h"
#include "video/video_view.h"
#include "video/video_window.h"
#include "video_clip_fixture.h"

namespace rw::test {
namespace {

// The clip's time unit for one second, from the media layer.
constexpr media::MediaTime kSecond = media::kUnitsPerSecond;
// One frame step of the test clip: a frame step from 1 s lands on `kSecond + kFrame`.
constexpr media::MediaTime kFrame = kSecond / 25;

class VideoWindowKeysTest : public VideoClipFixture {
protected:
    // The window on screen and active, its clip open and playing.
    std::unique_ptr<ui::VideoWindow> showVideo(ui::MainWindow& main) {
        // The window is shown and activated rather than only first-shown, because keys reach a
        // widget only in an active window.
        auto w = openVideo(main, *clipPath_);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        // The first show opens the graph after the window appears. The test waits up to 5 s for
        // it, and `graphOpen` then confirms the open worked.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w->firstShowPending(); }, 5000));
        EXPECT_TRUE(w->graphOpen());
        return w;
    }

    // The key goes to the focused widget, not to the window, so it follows Qt's normal routing
    // from there. With no focus the helper fails fatally, which is why the tests check
    // `HasFatalFailure`.
    static void press(QKeyCombination key) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key.key(), key.keyboardModifiers());
    }
};

// Space plays and pauses as the Play and Pause buttons do; a focused button
// keeps Space for itself.
TEST_F(VideoWindowKeysTest, SpacePlaysAndPausesUnlessAButtonHasTheFocus) {
    auto main = openWindow();
    auto w = showVideo(*main);
    // `showVideo` reports failures through EXPECT only, so this line stops the test if any of its
    // checks failed.
    ASSERT_FALSE(HasFatalFailure());
    w->videoView()->setFocus();
    ASSERT_EQ(w->graph().state(), media::GraphState::Running);
    press(Qt::Key_Space);
    EXPECT_EQ(w->graph().state(), media::GraphState::Paused);
    EXPECT_TRUE(w->playButton()->isEnabled());
    EXPECT_FALSE(w->pauseButton()->isEnabled());
    press(Qt::Key_Space);
    EXPECT_EQ(w->graph().state(), media::GraphState::Running);
    // Stop leaves the graph stopped. The next Space plays from there, just as Play would.
    w->stopButton()->click();
    press(Qt::Key_Space);
    EXPECT_EQ(w->graph().state(), media::GraphState::Running) << "stopped, Space plays";

    w->contrastSlider()->setValue(40);
    // With the Default button focused, Space presses that button and resets the contrast from 40
    // to 0. The graph is left running.
    w->resetDisplayButton()->setFocus();
    press(Qt::Key_Space);
    EXPECT_EQ(w->contrastSlider()->value(), 0) << "Space pressed the focused Default button";
    EXPECT_EQ(w->graph().state(), media::GraphState::Running);
}

// The arrows, Home and End do what one press of their buttons does, whether
// the picture or a button has the focus.
TEST_F(VideoWindowKeysTest, KeysMoveThroughTheFileLikeTheirButtons) {
    auto main = openWindow();
    auto w = showVideo(*main);
    ASSERT_FALSE(HasFatalFailure());
    const media::MediaTime duration = w->graph().duration();
    w->pauseButton()->click();
    // Steps of 0.4 s: from 1 s, Right goes to 1.4 s and then 1.8 s, and Left goes back to 1.4 s.
    // Shift adds or removes one frame. End and Home clamp, so Right at the end and Left at 0 do
    // not move.
    w->stepSecondsBox()->setValue(0.4);

    for (QWidget* focus :
         {static_cast<QWidget*>(w->videoView()), static_cast<QWidget*>(w->resetDisplayButton())}) {
        SCOPED_TRACE(focus->objectName().toStdString());
        focus->setFocus();
        // Both focus cases start from 1 s, so the same table of positions holds for each.
        w->graph().seek(kSecond);
        const struct {
            QKeyCombination key;
            media::MediaTime position;
        } steps[] = {
            {Qt::Key_Right, kSecond * 14 / 10},
            {Qt::Key_Right, kSecond * 18 / 10},
            {Qt::Key_Left, kSecond * 14 / 10},
            {Qt::SHIFT | Qt::Key_Right, kSecond * 14 / 10 + kFrame},
            {Qt::SHIFT | Qt::Key_Left, kSecond * 14 / 10},
            {Qt::Key_End, duration},
            {Qt::Key_Right, duration},  // no step past the end
            {Qt::Key_Home, 0},
            {Qt::Key_Left, 0},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
            press(step.key);
            EXPECT_EQ(w->graph().position(), step.position);
            // The marker shows whole seconds: 1.4 s gives 1, and the end gives the clip's
            // full-second length.
            EXPECT_EQ(w->markerSeconds(), step.position / kSecond);
            // The repeat timer belongs to holding a step button down. A key press must leave it
            // stopped.
            EXPECT_FALSE(w->stepRepeatTimer()->isActive()) << "a key takes one step, never repeats";
        }
        EXPECT_EQ(w->graph().state(), media::GraphState::Paused);
    }

    // End while playing stops at the last frame rather than playing out.
    w->playButton()->click();
    w->videoView()->setFocus();
    // End while running pauses on the last frame. The frame it shows is kept, and a later
    // Shift+Right must not change it.
    press(Qt::Key_End);
    EXPECT_EQ(w->graph().state(), media::GraphState::Paused);
    EXPECT_EQ(w->graph().position(), duration);
    const Image last = w->videoView()->frame();
    ASSERT_FALSE(last.isEmpty());
    press(Qt::SHIFT | Qt::Key_Right);
    EXPECT_EQ(w->videoView()->frame(), last) << "no frame after the one End shows";
}

TEST_F(VideoWindowKeysTest, CaptureAndGotoKeysAndControlsThatKeepTheirKeys) {
    auto main = openWindow();
    auto w = showVideo(*main);
    ASSERT_FALSE(HasFatalFailure());
    w->pauseButton()->click();
    w->graph().seek(kSecond);

    w->videoView()->setFocus();
    // Ctrl+Return captures from the picture, stamped 1 s because the graph was paused there.
    press(Qt::CTRL | Qt::Key_Return);
    ASSERT_EQ(main->frameStore().count(), 1);
    EXPECT_EQ(main->frameStore().caption(0), "clip.avi[0.00.01,00]");
    // With Capture disabled, its key is ignored and the store count stays 1.
    w->captureButton()->setEnabled(false);
    press(Qt::CTRL | Qt::Key_Return);
    EXPECT_EQ(main->frameStore().count(), 1) << "a disabled button's key does nothing";
    w->captureButton()->setEnabled(true);

    w->gotoHoursField()->setText("0");
    // Ctrl+G focuses the hours field and selects its "0".
    press(Qt::CTRL | Qt::Key_G);
    EXPECT_TRUE(w->gotoHoursField()->hasFocus());
    EXPECT_EQ(w->gotoHoursField()->selectedText(), "0");
    // Left, Home and Space stay in the field.
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_Left), QKeyCombination(Qt::Key_Home),
                                      QKeyCombination(Qt::Key_Space)}) {
        press(key);
    }
    // Left and Home collapse the selection and put the cursor before "0", and Space then inserts a
    // space. This gives " 0", and the video neither moves nor plays.
    EXPECT_EQ(w->gotoHoursField()->text(), " 0");
    EXPECT_EQ(w->graph().position(), kSecond);
    EXPECT_EQ(w->graph().state(), media::GraphState::Paused);

    // A focused slider or spin box moves itself, not the video.
    const struct {
        QWidget* control;
        QKeyCombination key;
    } kept[] = {
        {w->zoomSlider(), Qt::Key_Right},
        {w->luminositySlider(), Qt::Key_Home},
        {w->stepSecondsBox(), Qt::Key_Left},
    };
    // Each key moves the focused control and leaves the position at 1 s.
    for (const auto& c : kept) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        c.control->setFocus();
        press(c.key);
        EXPECT_EQ(w->graph().position(), kSecond);
    }
    // The zoom slider stepped up to 125 on Right, and Home took the luminosity slider to its
    // minimum of -255.
    EXPECT_EQ(w->zoomSlider()->value(), 125);
    EXPECT_EQ(w->luminositySlider()->value(), -255);
}

// Enter in a field acts on that field only: a Go to field goes there, the
// others keep what they hold, and none captures a frame as well. Enter on a
// focused button presses it.
TEST_F(VideoWindowKeysTest, EnterInAFieldActsOnThatFieldOnly) {
    auto main = openWindow();
    auto w = showVideo(*main);
    ASSERT_FALSE(HasFatalFailure());
    w->pauseButton()->click();
    // The seconds field holds 2, so Enter in either Go to field, hours included, jumps to 2 s.
    // Enter in the range and step fields leaves the video at 1 s.
    w->gotoSecondsField()->setText("2");
    ui::RangeGroup* range = w->rangeGroup();
    const struct {
        QWidget* field;
        media::MediaTime position;
    } fields[] = {
        {w->gotoHoursField(), 2 * kSecond}, {w->gotoSecondsField(), 2 * kSecond},
        {range->inSecondsField(), kSecond}, {range->outSecondsField(), kSecond},
        {w->stepSecondsBox(), kSecond},     {range->samplingIntervalBox(), kSecond},
    };
    for (const auto& f : fields) {
        for (const QKeyCombination enter : {QKeyCombination(Qt::Key_Return),
                                            QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter)}) {
            SCOPED_TRACE(f.field->objectName().toStdString() + " " +
                         QKeySequence(enter).toString().toStdString());
            w->graph().seek(kSecond);
            f.field->setFocus();
            press(enter);
            EXPECT_EQ(w->graph().position(), f.position);
            // No field's Enter also captures, so the count stays 0 through every pass.
            EXPECT_EQ(main->frameStore().count(), 0) << "no frame captured";
            EXPECT_EQ(w->graph().state(), media::GraphState::Paused);
        }
    }

    w->contrastSlider()->setValue(40);
    w->resetDisplayButton()->setFocus();
    // Return on the focused Default button resets the contrast. Return on the focused Capture
    // button then adds one frame.
    press(Qt::Key_Return);
    EXPECT_EQ(w->contrastSlider()->value(), 0) << "Enter pressed the focused Default button";
    w->captureButton()->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(main->frameStore().count(), 1);
}

// Tab goes through the controls as they are read: the panel top to bottom,
// each row left to right, group by group.
TEST_F(VideoWindowKeysTest, TabFollowsTheControlsInReadingOrder) {
    auto main = openWindow();
    auto w = showVideo(*main);
    ASSERT_FALSE(HasFatalFailure());
    w->pauseButton()->click();
    QStringList names;
    // `TabChain` follows the focus chain from the Play button. The expected names are the widgets'
    // object names, listed in reading order.
    for (const QWidget* control : TabChain(*w->playButton())) {
        names << control->objectName();
    }
    EXPECT_EQ(names.join(' '),
              "PlayButton StopButton btCapture "
              "StepMButton PrevFrameButton NextFrameButton StepPButton StepValue "
              "Edit2 Edit4 Edit5 GotoButton ActualSizeButton ZoomFitButton TrackBar2 "
              "TrackBar3 TrackBar4 TrackBar5 TrackBar6 TrackBar7 btnDefault "
              "Edit1 Edit6 Edit7 Edit8 Edit9 Edit10 SamplingValue btCaptureRange btRangeSave");
}

}  // namespace
}  // namespace rw::test
