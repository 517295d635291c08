/*
 * Opens the fixture's clip, and other files it writes, in a video window, then checks playback, Go
 * to, stepping, zoom, display adjustment, capture and error reporting against fixed times of the
 * three-second, 25-frame-per-second clip. Most tests call `onFirstShow` directly and run paused.
 * The tests that need real show events, or a file that fails to open, show the window and wait for
 * `firstShowPending` to clear. Captures are checked through the main window's frame store: the
 * caption stamp and the pixels read back from the stored frame file.
 */
#include "video/video_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/codecs/frame_file.h"
#include "media/playback/video_graph.h"
#include "qt_quiet_period.h"
#include "ui/image_conversion.h"
#include "video/range_group.h"
#include "video/time_ruler.h"
#include "video/video_view.h"
#include "video_clip_fixture.h"

namespace rw::test {
namespace {

// The time unit for one second. Frame times below are fractions of it, for example one frame is
// `kSecond / 25`.
constexpr media::MediaTime kSecond = media::kUnitsPerSecond;

using VideoWindowTest = VideoClipFixture;

// After its first show the window plays at once, so Play is disabled. Duration and title come from
// the clip.
TEST_F(VideoWindowTest, OpensJumpsAndCapturesTheFrameWithItsTimeStamp) {
    auto main = openWindow();
    auto w = openVideo(*main, *clipPath_);
    w->onFirstShow();
    EXPECT_TRUE(w->graphOpen());
    EXPECT_EQ(w->windowTitle(), "clip.avi");
    EXPECT_EQ(w->durationSeconds(), 3);
    EXPECT_EQ(w->graph().state(), media::GraphState::Running);
    EXPECT_FALSE(w->playButton()->isEnabled());

    w->pause();
    w->gotoSecondsField()->setText("2");
    // Go to reads hours, minutes and seconds together. With only seconds set to 2, it lands at
    // exactly 2 s, and the label shows position and length to the hundredth.
    w->goToEnteredTime();
    EXPECT_EQ(w->graph().position(), 2 * kSecond);
    EXPECT_EQ(w->timeLabel()->text(), "0:00:02.00 / 0:00:03.00");
    EXPECT_EQ(w->markerSeconds(), 2);
    const Image shown = w->videoView()->frame();
    ASSERT_EQ(shown.width(), 160);

    // Display adjustments change the drawing, never the captured pixels.
    w->luminositySlider()->setValue(100);
    // The luminosity slider moves the red slider to the same value.
    EXPECT_EQ(w->redSlider()->value(), 100);
    // The drawn frame changes, but `frame()` still returns the decoded pixels, which is what the
    // capture below stores.
    EXPECT_NE(w->videoView()->drawnFrame(), ui::WrapImage(shown));

    w->captureFrame();
    ASSERT_EQ(main->frameStore().count(), 1);
    EXPECT_EQ(main->frameStore().caption(0), "clip.avi[0.00.02,00]");
    EXPECT_EQ(ReadFrameFile(main->frameStore().frameFile(0)).image, shown);
    EXPECT_EQ(w->graph().state(), media::GraphState::Paused) << "a paused graph stays paused";

    // One minute is 60 s, past the clip's 3 s, so Go to shows the out-of-range message and leaves
    // the position at 2 s.
    w->gotoMinutesField()->setText("1");
    w->goToEnteredTime();
    EXPECT_EQ(dialogs.shown.last(), "Out of range.\r\nDefine time correctly.");
    EXPECT_EQ(w->graph().position(), 2 * kSecond) << "nothing changes";
}

// A field Go to cannot take is named with what it holds, and nothing moves;
// an empty field counts as 0.
TEST_F(VideoWindowTest, GotoSaysWhichFieldItCannotTake) {
    // Every case resets all three fields to "0" before putting its bad text in one of them, so
    // only that field can be named in the error.
    auto main = openWindow();
    auto w = openVideo(*main, *clipPath_);
    w->onFirstShow();
    w->pause();
    w->graph().seek(kSecond);
    const struct {
        QLineEdit* field;
        const char* text;
        const char* message;
    } cases[] = {
        {w->gotoSecondsField(), "5.5",
         "Go to needs a whole number of 0 or more for the seconds, not \"5.5\"."},
        {w->gotoHoursField(), "-3",
         "Go to needs a whole number of 0 or more for the hours, not \"-3\"."},
        {w->gotoMinutesField(), "abc",
         "Go to needs a whole number of 0 or more for the minutes, not \"abc\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        for (QLineEdit* field :
             {w->gotoHoursField(), w->gotoMinutesField(), w->gotoSecondsField()}) {
            field->setText("0");
        }
        c.field->setText(c.text);
        dialogs.errors.clear();
        // The button click goes through the handler that shows errors, so a rejected value ends up
        // in `dialogs.errors`.
        w->gotoButton()->click();  // through the handler that shows errors
        EXPECT_EQ(dialogs.errors, QStringList{c.message});
        EXPECT_EQ(c.field->selectedText(), c.text) << "selected for typing over";
        EXPECT_EQ(w->graph().position(), kSecond) << "nothing moves";
    }

    // An empty hours field and a blank minutes field both count as 0, so Go to lands at 2 s with
    // no error.
    w->gotoHoursField()->setText("");
    w->gotoMinutesField()->setText(" ");
    w->gotoSecondsField()->setText("2");
    dialogs.errors.clear();
    w->gotoButton()->click();
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("\n").toStdString();
    EXPECT_EQ(w->graph().position(), 2 * kSecond);
}

// Capture takes the frame on show where it is, stamped with that frame's own
// start: at the end it stays at the end rather than run the file out and go
// back to the start. The label shows the frame's time to the hundredth, so a
// single frame step shows.
TEST_F(VideoWindowTest, CaptureStaysPutAndStampsTheFramesOwnStart) {
    // At 25 fps the frames start every 0.04 s. End lands on the last frame's start, 3.00 - 0.04 =
    // 2.96. A seek to 2.5 s falls inside the frame that starts at 2.48, and that start is the
    // stamp.
    auto main = openWindow();
    auto w = openVideo(*main, *clipPath_);
    w->onFirstShow();
    w->pause();
    const struct {
        const char* what;
        media::MediaTime seekTo;  // -1: End
        const char* stamp;
        const char* label;
    } cases[] = {
        {"the last frame", -1, "0.00.02,96", "0:00:02.96 / 0:00:03.00"},
        {"inside a frame", kSecond * 5 / 2, "0.00.02,48", "0:00:02.48 / 0:00:03.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A `seekTo` of -1 marks the End case in the table.
        if (c.seekTo < 0) {
            w->goToEnd();
        } else {
            w->graph().seek(c.seekTo);
            // After a raw seek, the shown frame and the label are refreshed by hand, as the
            // window's own moves would do.
            w->showCurrentFrame();
            w->updateTimeLabel();
        }
        const media::MediaTime position = w->graph().position();
        const Image shown = w->videoView()->frame();
        const int before = main->frameStore().count();
        w->captureFrame();
        // The graph posts an end of the file as soon as it meets it; 100 ms of
        // event processing would deliver one that the capture had caused.
        test::ProcessEventsThroughQuietPeriod(std::chrono::milliseconds(100));
        ASSERT_EQ(main->frameStore().count(), before + 1);
        EXPECT_EQ(main->frameStore().caption(before), std::string("clip.avi[") + c.stamp + "]");
        EXPECT_EQ(ReadFrameFile(main->frameStore().frameFile(before)).image, shown);
        // Capture leaves the position and the paused state as they were, even at the end of the
        // file.
        EXPECT_EQ(w->graph().position(), position);
        EXPECT_EQ(w->graph().state(), media::GraphState::Paused);
        EXPECT_EQ(w->timeLabel()->text(), c.label);
    }

    // One frame back from 2.48 is 2.44, a step the hundredths in the label can show.
    w->stepOneFrame(-1);
    EXPECT_EQ(w->timeLabel()->text(), "0:00:02.44 / 0:00:03.00");
}

TEST_F(VideoWindowTest, CapturingWhilePlayingLeavesItPlaying) {
    auto main = openWindow();
    auto w = openVideo(*main, *clipPath_);
    w->onFirstShow();
    // While running, the stamp depends on the moment of capture, so only its "0.00.0" prefix is
    // checked.
    w->captureFrame();
    ASSERT_EQ(main->frameStore().count(), 1);
    EXPECT_TRUE(main->frameStore().caption(0).starts_with("clip.avi[0.00.0"));
    EXPECT_EQ(w->graph().state(), media::GraphState::Running);
    // Stop rewinds to 0 and re-enables Play.
    w->stop();
    EXPECT_EQ(w->graph().state(), media::GraphState::Stopped);
    EXPECT_EQ(w->graph().position(), 0);
    EXPECT_TRUE(w->playButton()->isEnabled());
    EXPECT_FALSE(w->stopButton()->isEnabled());
}

TEST_F(VideoWindowTest, PlayingToTheEndShowsCapturesAndTellsFrameZero) {
    auto main = openWindow();
    auto w = openVideo(*main, *clipPath_);
    w->onFirstShow();
    const Image first = w->videoView()->frame();
    const int markerAtStart = w->timeRuler()->markerX();
    ASSERT_FALSE(first.isEmpty());
    // A seek to 2.7 s while running lets the clip play out its last 0.3 s. The test waits up to 5
    // s for the graph to reach Stopped.
    w->graph().seek(kSecond * 27 / 10);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return w->graph().state() == media::GraphState::Stopped; }, 5000));
    EXPECT_TRUE(w->playButton()->isEnabled());
    // At the end the window is back at 0: the frame, label, marker and ruler all match the start.
    EXPECT_EQ(w->graph().position(), 0);
    EXPECT_EQ(w->videoView()->frame(), first) << "the picture is the frame at 0";
    EXPECT_EQ(w->timeLabel()->text(), "0:00:00.00 / 0:00:03.00");
    EXPECT_EQ(w->markerSeconds(), 0);
    EXPECT_EQ(w->timeRuler()->markerX(), markerAtStart);

    w->captureFrame();
    ASSERT_EQ(main->frameStore().count(), 1);
    // A capture after the end takes the frame at 0 and stamps it 0.
    EXPECT_EQ(main->frameStore().caption(0), "clip.avi[0.00.00,00]");
    EXPECT_EQ(ReadFrameFile(main->frameStore().frameFile(0)).image, first);
}

TEST_F(VideoWindowTest, StepsBySecondsAndBySingleFramesBothWays) {
    auto main = openWindow();
    auto w = openVideo(*main, *clipPath_);
    w->onFirstShow();
    w->pause();
    w->graph().seek(0);

    w->onStepPressed(true);
    EXPECT_EQ(w->graph().position(), kSecond);
    EXPECT_TRUE(w->stepRepeatTimer()->isActive());
    w->onStepReleased();
    EXPECT_FALSE(w->stepRepeatTimer()->isActive());

    // One second back from 1 s would land on 0: refused.
    w->onStepPressed(false);
    EXPECT_EQ(w->graph().position(), kSecond);
    w->onStepReleased();

    const Image atOneSecond = w->videoView()->frame();
    w->stepOneFrame(1);
    EXPECT_EQ(w->graph().position(), kSecond + kSecond / 25);
    EXPECT_NE(w->videoView()->frame(), atOneSecond);
    w->stepOneFrame(-1);
    EXPECT_EQ(w->graph().position(), kSecond);
    EXPECT_EQ(w->videoView()->frame(), atOneSecond);
}

TEST_F(VideoWindowTest, FrameKeysStepWhereverTheFocusIs) {
    auto main = openWindow();
    auto w = openVideo(*main, *clipPath_);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->firstShowPending(); }, 5000));
    ASSERT_TRUE(w->graphOpen());
    w->pause();
    w->graph().seek(kSecond);
    ui::RangeGroup* range = w->rangeGroup();
    QWidget* controls[] = {
        w->gotoHoursField(),    w->gotoMinutesField(),        w->gotoSecondsField(),
        range->inHoursField(),  range->inMinutesField(),      range->inSecondsField(),
        range->outHoursField(), range->outMinutesField(),     range->outSecondsField(),
        w->stepSecondsBox(),    range->samplingIntervalBox(), w->zoomSlider(),
        w->videoView()};
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->objectName().toStdString());
        control->setFocus();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_Right, Qt::ShiftModifier);
        EXPECT_EQ(w->graph().position(), kSecond + kSecond / 25);
        QTest::keyClick(focus, Qt::Key_Left, Qt::ShiftModifier);
        EXPECT_EQ(w->graph().position(), kSecond);
    }

    // Enter in a Go to field jumps there and hands the keys back to the picture.
    w->gotoSecondsField()->setText("2");
    w->gotoSecondsField()->setFocus();
    QTest::keyClick(w->gotoSecondsField(), Qt::Key_Return);
    EXPECT_EQ(w->graph().position(), 2 * kSecond);
    EXPECT_TRUE(w->videoView()->hasFocus());
    range->inSecondsField()->setFocus();
    QTest::keyClick(range->inSecondsField(), Qt::Key_Return);
    EXPECT_TRUE(w->videoView()->hasFocus());
    EXPECT_EQ(w->graph().position(), 2 * kSecond);
}

TEST_F(VideoWindowTest, ZoomFollowsTheTrackBarAndResets) {
    auto main = openWindow();
    auto w = openVideo(*main, *clipPath_);
    w->onFirstShow();
    w->zoomSlider()->setValue(200);
    EXPECT_EQ(w->videoView()->zoom(), 200);
    EXPECT_EQ(w->zoomLabel()->text(), "Zoom: 200%");
    w->contrastSlider()->setValue(-40);
    w->resetDisplay();
    EXPECT_EQ(w->contrastSlider()->value(), 0);
    EXPECT_TRUE(w->videoView()->adjustment().isIdentity());
    EXPECT_EQ(w->videoView()->zoom(), 100);
    EXPECT_EQ(w->zoomLabel()->text(), "Zoom: 100%");
}

// Each video case is made on the spot by the ffmpeg command-line tool: one second of a 160 x 120,
// 25 fps test pattern in the named codec. Non-video cases are a text file written with the video's
// extension.
TEST_F(VideoWindowTest, OpenVideoPlaysEveryContainerFfmpegReadsAndReportsWhatItCannot) {
    const struct {
        const char* file;
        const char* codec;  // nullptr: the file is not a video
    } cases[] = {
        {"clip.mp4", "mpeg4"}, {"clip.MKV", "mpeg4"},   {"clip.m2ts", "mpeg2video"},
        {"clip.flv", "flv"},   {"broken.mp4", nullptr}, {"notes.txt", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.path() + "/" + c.file;
        if (c.codec) {
            const std::string command =
                std::string("ffmpeg -nostdin -hide_banner -loglevel error -f lavfi ") +
                "-i testsrc=size=160x120:rate=25 -t 1 -c:v " + c.codec + " -y '" +
                path.toStdString() + "'";
            // The test needs `ffmpeg` on the path, and a failed encode stops it here.
            ASSERT_EQ(std::system(command.c_str()), 0);
        } else {
            std::ofstream(path.toStdString()) << "not a video at all";
        }
        dialogs.errors.clear();
        auto main = openWindow();
        bool shown = false;
        bool opened = false;
        bool visibleAfterOpening = false;
        // The modal runner stands in for running the dialog. It shows the video window, waits for
        // its first show, captures one frame if the graph opened, and closes the window.
        main->setModalRunner([&](QDialog& window) {
            auto* video = qobject_cast<ui::VideoWindow*>(&window);
            // Only a video window may be run as a dialog here.
            ASSERT_NE(video, nullptr) << window.objectName().toStdString();
            shown = true;
            video->show();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !video->firstShowPending(); }, 5000));
            opened = video->graphOpen();
            visibleAfterOpening = video->isVisible();
            if (opened) {
                video->pause();
                video->captureFrame();
            }
            video->close();
        });
        dialogs.pathAnswers = {path};
        // `openVideo` takes its file from the queued path answer.
        main->openVideo();
        ASSERT_TRUE(shown) << "every file but WMV, ASF, VOB and MOV goes to the Video window";
        EXPECT_EQ(opened, c.codec != nullptr) << dialogs.errors.join("\n").toStdString();
        // A window that cannot open is hidden again, so visibility must match the open result.
        EXPECT_EQ(visibleAfterOpening, opened);
        if (opened) {
            EXPECT_TRUE(dialogs.errors.isEmpty());
            ASSERT_EQ(main->frameStore().count(), 1);
            // The caption starts with the file's own name, upper-case extension included, and with
            // a stamp in the first seconds.
            EXPECT_TRUE(main->frameStore().caption(0).starts_with(std::string(c.file) + "[0.00.0"))
                << main->frameStore().caption(0);
        } else {
            ASSERT_EQ(dialogs.errors.size(), 1);
            EXPECT_TRUE(dialogs.errors[0].startsWith("Cannot open the video "))
                << dialogs.errors[0];
            EXPECT_TRUE(dialogs.errors[0].contains(c.file)) << dialogs.errors[0];
        }
    }
}

// The file has an AVI name but does not hold a playable video.
TEST_F(VideoWindowTest, AFileThatCannotBePlayedIsReportedAndTheWindowCloses) {
    const QString broken = dir.path() + "/broken.avi";
    std::ofstream(broken.toStdString()) << "RIFF but not really a video";
    auto main = openWindow();
    auto w = openVideo(*main, broken);
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->firstShowPending(); }, 5000));
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].startsWith("Cannot open the video ")) << dialogs.errors[0];
    EXPECT_TRUE(dialogs.errors[0].contains("broken.avi")) << dialogs.errors[0];
    EXPECT_FALSE(w->graphOpen());
    // A failed open rejects and hides the dialog but keeps the file name as its title.
    EXPECT_FALSE(w->isVisible()) << "no window is left with buttons that do nothing";
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_EQ(w->windowTitle(), "broken.avi");
    // The busy cursor set for the open is taken down on failure too.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(main->frameStore().count(), 0);
}

// Damaged videos: what holds no picture is reported and the window closes; a
// cut-off file opens with what it holds, and a jump past the cut captures the
// last frame there is. Either way the main window goes on.
TEST_F(VideoWindowTest, EmptyCutOffOrCorruptVideosAndFoldersAreReportedOrPlayedAsFarAsTheyGo) {
    // The whole clip is read into memory as the source for the damaged copies.
    std::string good;
    {
        std::ifstream in(clipPath_->toStdString(), std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string corrupt = good;
    // XORs every third byte from offset 12 on with a fixed mask, and leaves the first 12 bytes as
    // they were.
    for (std::size_t i = 12; i < corrupt.size(); i += 3) {
        corrupt[i] = static_cast<char>(corrupt[i] ^ 0xA5);
    }
    const struct {
        const char* what;
        // A case that is a folder gets a directory at the path in place of a file.
        std::string bytes;  // empty with `folder`: a folder of the file's name
        bool folder;
        bool opens;
    } cases[] = {
        {"empty", "", false, false},
        {"corrupt", corrupt, false, false},
        {"a folder", "", true, false},
        {"cut off half-way", good.substr(0, good.size() / 2), false, true},
    };
    // One main window serves every case, so the closing check shows a failed or partial file does
    // not stop the next open.
    auto main = openWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.path() + "/" + c.what + ".avi";
        if (c.folder) {
            std::filesystem::create_directory(path.toStdString());
        } else {
            std::ofstream(path.toStdString(), std::ios::binary) << c.bytes;
        }
        dialogs.errors.clear();
        const int before = main->frameStore().count();
        auto w = openVideo(*main, path);
        w->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->firstShowPending(); }, 5000));
        EXPECT_EQ(w->graphOpen(), c.opens);
        EXPECT_EQ(w->isVisible(), c.opens);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        if (!c.opens) {
            ASSERT_EQ(dialogs.errors.size(), 1);
            // The error names the full path that failed.
            EXPECT_TRUE(dialogs.errors[0].startsWith("Cannot open the video " + path))
                << dialogs.errors[0].toStdString();
            continue;
        }
        w->pause();
        // For the cut-off file, End goes to the last frame the file holds. The capture of that
        // frame must still be 160 pixels wide.
        w->goToEnd();  // past the cut: the last frame there is
        w->captureFrame();
        EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("\n").toStdString();
        ASSERT_EQ(main->frameStore().count(), before + 1);
        EXPECT_EQ(ReadFrameFile(main->frameStore().frameFile(before)).image.width(), 160);
        w->close();
    }
    // The main window still opens a whole video.
    auto w = openVideo(*main, *clipPath_);
    w->onFirstShow();
    EXPECT_TRUE(w->graphOpen());
}

}  // namespace
}  // namespace rw::test
