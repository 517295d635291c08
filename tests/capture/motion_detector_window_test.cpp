/*
 * Drives MotionDetectorWindow over the test pattern, which moves in every frame, with one fake
 * clock shared by the window and the test sources so learning and recording pass in moments. The
 * fixture installs that clock in the source hooks before each test, builds the window in open()
 * and selects the pattern when it is listed, and destroys the window before clearing the hooks.
 * The tests cover the opening state, starts refused with a message, learning then recording with
 * the movie read back, the Space key, a device that stops delivering, and the minimum size.
 */
#include "capture/motion_detector_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <optional>

#include "../core/scoped_environment.h"
#include "../media/avi_probe.h"
#include "../media/fake_capture_clock.h"
#include "capture/capture_view.h"
#include "capture/motion_graph_view.h"
#include "media/capture/capture_device.h"
#include "media/capture/test_capture_sources.h"
#include "scripted_user_dialogs.h"

namespace rw::ui {
namespace {

// Ceiling for each qWaitFor that depends on frames arriving; a met condition ends the wait early,
// so the figure only bounds a stuck test.
constexpr int kWaitMs = 30000;

// The detector over the test pattern, which moves in every frame, on a clock
// whose sleeps return at once: seconds of the pattern pass in moments.
class MotionDetectorWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // Installed before any window is made, so test sources opened afterwards run on clock_
        // rather than on real time.
        media::TestSourceHooks hooks;
        hooks.clock = clock_;
        media::SetTestSourceHooks(hooks);
    }
    void TearDown() override {
        // The window is destroyed first, before the hooks it was opened with are reset to their
        // defaults.
        window_.reset();
        media::SetTestSourceHooks({});
    }

    MotionDetectorWindow& open() {
        window_ = std::make_unique<MotionDetectorWindow>(nullptr, clock_);
        window_->show();
        // findText gives -1 when the pattern isn't listed, as in the test without test devices;
        // the selection is then left alone.
        const int pattern = window_->deviceList()->findText(media::kTestPatternName);
        if (pattern >= 0) {
            window_->deviceList()->setCurrentIndex(pattern);
        }
        return *window_;
    }

    std::shared_ptr<test::FakeCaptureClock> clock_ = std::make_shared<test::FakeCaptureClock>();
    // Sets the test-devices variable to "1" for the fixture's lifetime so the test pattern is
    // offered as a device; a test can unset it with its own scoped value.
    test::ScopedEnvironment devices_{media::kTestDevicesVariable, "1"};
    test::ScriptedUserDialogs dialogs_;
    test::TempDir dir_;
    std::unique_ptr<MotionDetectorWindow> window_;
};

TEST_F(MotionDetectorWindowTest, OpensWithTheDeviceItsFormatsAndInputs) {
    MotionDetectorWindow& window = open();
    EXPECT_EQ(window.windowTitle(), "Motion Detector");
    EXPECT_EQ(window.size(), QSize(700, 505));
    EXPECT_EQ(window.deviceList()->currentText().toStdString(), media::kTestPatternName);
    EXPECT_EQ(window.deviceList()->toolTip(), window.deviceList()->currentText());
    ASSERT_EQ(window.formatList()->count(), 1);
    // One format entry naming the pixel format and a range of sizes; the width and height fields
    // start at the smaller one, 320x240.
    EXPECT_EQ(window.formatList()->item(0)->text(), "BGR3 320x240 to 1920x1080");
    EXPECT_GE(window.inputList()->count(), 1);
    EXPECT_EQ(window.widthEdit()->text(), "320");
    EXPECT_EQ(window.heightEdit()->text(), "240");
    EXPECT_EQ(window.frameRateEdit()->value(), 10);
    EXPECT_EQ(window.marginEdit()->value(), 0.0);
    EXPECT_TRUE(window.captureButton()->isCheckable());
    EXPECT_TRUE(window.captureButton()->isEnabled());
    EXPECT_EQ(window.modeLabel()->text(), "Pause");
    EXPECT_EQ(window.modeLabel()->palette().color(QPalette::Window), QColor(0, 128, 0));
    EXPECT_TRUE(window.outputFileEdit()->text().endsWith("/cap.avi"));
    EXPECT_EQ(window.device(), nullptr) << "the device is closed again after its lists are read";
}

TEST_F(MotionDetectorWindowTest, WithoutDevicesCaptureIsDisabled) {
    // Unsets the variable for this test only; if real devices remain, the empty list can't be
    // produced, so the test skips.
    const test::ScopedEnvironment noTestDevices(media::kTestDevicesVariable, std::nullopt);
    if (!media::ListCaptureDevices().empty()) {
        GTEST_SKIP() << "this machine has a capture device";
    }
    MotionDetectorWindow& window = open();
    EXPECT_EQ(window.deviceList()->count(), 0);
    EXPECT_FALSE(window.captureButton()->isEnabled());
}

TEST_F(MotionDetectorWindowTest, AStartThatCannotBeginSaysWhyAndReleasesTheButton) {
    MotionDetectorWindow& window = open();
    // An empty output path is refused before anything opens, with a message rather than an error,
    // and the checkable button is released again.
    window.outputFileEdit()->clear();
    window.captureButton()->click();
    EXPECT_EQ(dialogs_.shown, QStringList{"Choose an output directory."});
    EXPECT_FALSE(window.captureButton()->isChecked());
    EXPECT_FALSE(window.capturing());

    // A file inside a folder that doesn't exist: the window doesn't make the folder, so creating
    // the AVI fails and is reported as an error.
    window.outputFileEdit()->setText(QString::fromStdString((dir_ / "missing" / "m.avi").string()));
    window.captureButton()->click();
    ASSERT_EQ(dialogs_.errors.size(), 1);
    EXPECT_TRUE(dialogs_.errors[0].startsWith("unable to create AVI file"))
        << dialogs_.errors[0].toStdString();
    EXPECT_FALSE(window.captureButton()->isChecked());
    EXPECT_FALSE(window.capturing());
}

TEST_F(MotionDetectorWindowTest, LearnsThenRecordsAndKeepsTheMovieOnStop) {
    if (!test::HaveFfmpegTools()) {
        GTEST_SKIP() << "ffprobe reads the movie back";
    }
    MotionDetectorWindow& window = open();
    const std::filesystem::path movie = dir_ / "motion.avi";
    window.outputFileEdit()->setText(QString::fromStdString(movie.string()));
    window.captureButton()->click();
    ASSERT_TRUE(window.capturing()) << dialogs_.shown.join("\n").toStdString();
    EXPECT_TRUE(window.captureButton()->isChecked());
    EXPECT_EQ(window.captureStatusLabel()->text(), "Capturing at 320x240 BGR3");

    // Learning comes first with the label on Pause; after 150 frames of the always-moving pattern
    // it switches to Recording and turns red.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window.modeLabel()->text() == "Recording"; }, kWaitMs));
    EXPECT_EQ(window.modeLabel()->palette().color(QPalette::Window), QColor(255, 0, 0));
    // Past learning, the newest column marks the threshold in red.
    const Image& graph = window.graph();
    ASSERT_FALSE(graph.isEmpty());
    // Counts the pixels of the graph's last column whose three bytes are 0, 0 and 255; exactly one
    // such pixel is the threshold mark.
    int red = 0;
    for (int y = 0; y < graph.height(); ++y) {
        const std::uint8_t* p = graph.row(y) + (graph.width() - 1) * 3;
        red += p[0] == 0 && p[1] == 0 && p[2] == 255;
    }
    EXPECT_EQ(red, 1);
    EXPECT_FALSE(window.liveView()->picture().isEmpty());
    window.captureButton()->click();
    EXPECT_FALSE(window.capturing());
    EXPECT_TRUE(window.captureStatusLabel()->text().isEmpty());
    EXPECT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join("\n").toStdString();

    // ffprobe reads the finished file: the msvideo1 codec, 10 frames per second from the
    // frame-rate field's default, and the pattern's 320 width.
    const test::AviStream stream = test::ProbeAvi(movie);
    EXPECT_EQ(stream.codec, "msvideo1");
    EXPECT_EQ(stream.rate, "10/1");
    EXPECT_EQ(stream.width, 320);
    EXPECT_GT(stream.frames, 0);
}

// Space starts and stops as the Capture button does, except in a text field.
TEST_F(MotionDetectorWindowTest, SpaceStartsAndStopsLikeTheCaptureButton) {
    MotionDetectorWindow& window = open();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.outputFileEdit()->setText(QString::fromStdString((dir_ / "motion.avi").string()));
    window.outputFileEdit()->setFocus();
    // With the file field focused, Space is typed into the path and capture stays off; the path is
    // then set back.
    QTest::keyClick(window.outputFileEdit(), Qt::Key_Space);
    EXPECT_FALSE(window.capturing());
    EXPECT_TRUE(window.outputFileEdit()->text().endsWith(" "));
    window.outputFileEdit()->setText(QString::fromStdString((dir_ / "motion.avi").string()));

    // Focus moves away from any text field, so Space reaches the window and toggles capture on and
    // then off, like the button.
    window.liveView()->setFocus();
    QTest::keyClick(&window, Qt::Key_Space);
    ASSERT_TRUE(window.capturing()) << dialogs_.shown.join("\n").toStdString();
    EXPECT_TRUE(window.captureButton()->isChecked());
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_FALSE(window.capturing());
    EXPECT_FALSE(window.captureButton()->isChecked());
    EXPECT_TRUE(std::filesystem::exists(dir_ / "motion.avi"));
}

TEST_F(MotionDetectorWindowTest, AVanishingDeviceEndsTheRecordingWithAMessage) {
    // Replaces the fixture's hooks with ones that also make the pattern vanish after 400 frames,
    // still on the fake clock.
    media::TestSourceHooks hooks;
    hooks.clock = clock_;
    hooks.vanishAfterFrames = 400;  // past learning (150 frames) into recording
    media::SetTestSourceHooks(hooks);
    MotionDetectorWindow& window = open();
    const std::filesystem::path movie = dir_ / "motion.avi";
    window.outputFileEdit()->setText(QString::fromStdString(movie.string()));
    window.captureButton()->click();
    // The end shows up as exactly one error dialog; the window is then off and the button
    // released.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs_.errors.size() == 1; }, kWaitMs));
    EXPECT_TRUE(dialogs_.errors[0].contains("stopped delivering"))
        << dialogs_.errors[0].toStdString();
    EXPECT_FALSE(window.capturing());
    EXPECT_FALSE(window.captureButton()->isChecked());
    EXPECT_TRUE(std::filesystem::exists(movie)) << "what was recorded stays";
}

TEST_F(MotionDetectorWindowTest, SmallSizesSnapBack) {
    MotionDetectorWindow& window = open();
    window.resize(600, 400);
    // 600x400 is below the minimum and comes back as 700x500, five pixels shorter than the 700x505
    // the window opens at.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() == QSize(700, 500); }, 5000));
    window.resize(900, 600);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() == QSize(900, 600); }, 5000));
    // At 900 wide the graph view gets everything beyond 555 pixels, that is 345.
    EXPECT_EQ(window.graphView()->width(), 900 - 555);
}

}  // namespace
}  // namespace rw::ui
