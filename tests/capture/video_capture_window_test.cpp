/*
 * Drives VideoCaptureWindow through a CaptureWindowLink whose callbacks record into the fixture:
 * appended frames and captions, the directory and format reported back, and modal dialog titles,
 * with a fixed now_ so every capture and saved still gets one name. Capture and Save, by button,
 * key or direct call, set flags in requests() that onFrameDelivered serves with the delivered
 * frame or, while frozen, with the still. Most tests call the timer slots and onFrameDelivered
 * directly and check the bar, the appended list and the written files; the live-video, recording
 * and vanishing-device tests use the test pattern and wait for real frames. Movies are read back
 * with ffprobe.
 */
#include "capture/video_capture_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../core/scoped_environment.h"
#include "../media/avi_probe.h"
#include "capture/blinking_led.h"
#include "capture/capture_view.h"
#include "capture/compression_dialog.h"
#include "core/codecs/image_readers.h"
#include "core/rules/capture_texts.h"
#include "media/capture/capture_device.h"
#include "media/capture/test_capture_sources.h"
#include "media/record/movie_recorder.h"
#include "qt_quiet_period.h"
#include "scripted_user_dialogs.h"
#include "ui/directory_edit.h"

namespace rw::ui {
namespace {

// Ceiling for waits on real frames from the test pattern, the recorder or an error dialog; a met
// condition ends the wait early.
constexpr int kWaitMs = 20000;

// What works only with a device in the list.
std::vector<QWidget*> DeviceControls(const VideoCaptureWindow& window) {
    // The configure buttons are left out: they stay enabled without a device and answer with a
    // message instead.
    return {window.captureButton(),   window.saveButton(),      window.freezeButton(),
            window.showVideoButton(), window.repetitiveGroup(), window.movieGroup()};
}

// One call of the link's appendFrame: the caption and picture as the window passed them.
struct Appended {
    QString caption;
    Image picture;
};

// A window over a stand-in main window: its work image, the frames it was
// given, its output settings, a fixed clock and a scripted modal runner.
// The date and time follow the US English formats, so their separators
// ("/" and ":") must come out as dots.
class VideoCaptureWindowTest : public testing::Test {
protected:
    // Each test starts in US English, whose short formats use slashes and colons; TearDown sets
    // the C locale back so the default doesn't carry into later tests.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override {
        // The window is destroyed before the hooks some tests install are cleared and the locale
        // is reset.
        window_.reset();
        media::SetTestSourceHooks({});
        QLocale::setDefault(QLocale::c());
    }

    VideoCaptureWindow& open(const QString& directory = {}) {
        // Every callback writes into or reads from this fixture, so tests check what the window
        // told its main window without one existing.
        CaptureWindowLink link;
        link.appendFrame = [this](const Image& picture, const QString& caption) {
            appended_.push_back({caption, picture});
        };
        link.resolutionText = [this] { return resolution_; };
        link.setOutputDirectory = [this](const QString& text) { mainDirectory_ = text; };
        link.setOutputFormat = [this](int index) { mainFormat_ = index; };
        // A fixed now_ means every capture gets the same name, so a second save in a test hits the
        // file the first one wrote.
        link.now = [this] { return now_; };
        // Records each dialog's title and runs modal_ when a test set one; otherwise the runner
        // returns without showing anything, so no test blocks on a dialog.
        link.runModal = [this](QDialog& dialog) {
            modalShown_ << dialog.windowTitle();
            if (modal_) {
                modal_(dialog);
            }
        };
        // 5 is the output-format index the window starts on; the opening test reads it back as PNG
        // among ten formats.
        window_ = std::make_unique<VideoCaptureWindow>(std::move(link), directory, /*PNG*/ 5);
        window_->show();
        // One manual tick fills the date, time and capture-name labels before the test reads them,
        // without waiting for the 1 s timer.
        window_->onClockTick();
        return *window_;
    }

    std::string folder() const { return dir_.path().string(); }
    QString qFolder() const { return QString::fromStdString(folder()); }

    // A solid grey picture, 160x120 by default; its first byte tells which delivered frame ended
    // up appended or saved.
    static Image Picture(std::uint8_t grey, int width = 160, int height = 120) {
        Image picture(width, height);
        picture.fill(grey, grey, grey);
        return picture;
    }

    test::ScopedEnvironment devices_{media::kTestDevicesVariable, "1"};
    test::ScriptedUserDialogs dialogs_;
    test::TempDir dir_;
    std::vector<Appended> appended_;
    // Returned as the main window's resolution and expected as the density written into saved
    // PNGs.
    QString resolution_ = "300";
    QString mainDirectory_;
    // Stays -1 until the window reports an output format back.
    int mainFormat_ = -1;
    QDateTime now_{QDate(2024, 12, 11), QTime(21, 5, 7)};
    QStringList modalShown_;
    std::function<void(QDialog&)> modal_;
    std::unique_ptr<VideoCaptureWindow> window_;
};

TEST_F(VideoCaptureWindowTest, OpensWithItsDefaultsAndTheDeviceList) {
    VideoCaptureWindow& window = open("/somewhere");
    EXPECT_EQ(window.windowTitle(), "Video capture");
    EXPECT_EQ(window.size(), QSize(680, 500));
    EXPECT_EQ(window.showVideoButton()->text(), "Show Video");
    EXPECT_EQ(window.freezeButton()->text(), "Freeze");
    EXPECT_EQ(window.recordButton()->text(), "Record");
    EXPECT_EQ(window.movieFileEdit()->text(), "Capture.avi");
    EXPECT_EQ(window.frameRateEdit()->value(), 15);
    EXPECT_EQ(window.samplingIntervalList()->currentText(), "10 sec.");
    EXPECT_EQ(window.cycleProgressBar()->maximum(), 10);
    EXPECT_FALSE(window.cycleProgressPanel()->isVisible());
    EXPECT_FALSE(window.videoSizeLabel()->isVisible());
    EXPECT_FALSE(window.overlayCheck()->isVisible());
    EXPECT_EQ(window.outputDirectoryEdit()->text(), "/somewhere");
    EXPECT_EQ(window.outputFormatList()->currentText(), "PNG");
    EXPECT_EQ(window.outputFormatList()->count(), 10);
    EXPECT_TRUE(mainDirectory_.isEmpty()) << "mirroring in must not report back";
    EXPECT_EQ(window.clockTimer()->interval(), 1000);
    EXPECT_TRUE(window.clockTimer()->isActive());

    // The test pattern is expected last, after any real devices, which is why later tests select
    // count() - 1.
    ASSERT_GE(window.deviceList()->count(), 1);
    EXPECT_EQ(window.deviceList()->itemText(window.deviceList()->count() - 1).toStdString(),
              media::kTestPatternName);
    for (QWidget* control : DeviceControls(window)) {
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    }
    EXPECT_TRUE(window.deviceStatusLabel()->text().isEmpty())
        << "nothing to say while there are devices";

    // The clock label names the next capture, with dots for separators.
    EXPECT_EQ(window.dateText(), "12.11.24");
    EXPECT_EQ(window.timeText(), "9.05.07 PM");
    // The capture name is the date, an underscore and the time, all with dots.
    EXPECT_EQ(window.captureNameLabel()->text(), "12.11.24_9.05.07 PM");
}

TEST_F(VideoCaptureWindowTest, WithoutDevicesOnlyTheConfigureButtonsWorkAndSayNotAvailable) {
    const test::ScopedEnvironment noTestDevices(media::kTestDevicesVariable, std::nullopt);
    if (!media::ListCaptureDevices().empty()) {
        GTEST_SKIP() << "this machine has a capture device";
    }
    VideoCaptureWindow& window = open();
    EXPECT_EQ(window.deviceList()->count(), 0);
    EXPECT_EQ(window.deviceStatusLabel()->text(), "There is no capture device to connect to.");
    for (QWidget* control : DeviceControls(window)) {
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    }
    // Only the configure group stays usable; its three buttons say their dialog isn't available
    // and run no modal dialog.
    EXPECT_TRUE(window.configureGroup()->isEnabled());
    window.sourceButton()->click();
    window.formatButton()->click();
    window.displayButton()->click();
    EXPECT_EQ(dialogs_.shown, QStringList({"Configure Source dialog not available",
                                           "Configure Format dialog not available",
                                           "Configure Display dialog not available"}));
    EXPECT_TRUE(modalShown_.isEmpty());
}

TEST_F(VideoCaptureWindowTest, CaptureAppendsTheNextFrameOnceStampedAsTicked) {
    VideoCaptureWindow& window = open();
    // Every combination of the two stamp boxes, with the stamp text each should draw; the caption
    // ignores the boxes.
    const struct {
        bool date;
        bool time;
        const char* stamp;
    } cases[] = {
        {false, false, ""},
        {true, false, "12.11.24"},
        {false, true, "9.05.07 PM"},
        {true, true, "12.11.24 9.05.07 PM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamp);
        appended_.clear();
        window.dateStampCheck()->setChecked(c.date);
        window.timeStampCheck()->setChecked(c.time);
        window.captureStill();
        window.captureStill();  // two requests before a frame: served once
        const Image frame = Picture(0);
        // Two frames: the first serves the single pending capture, the second finds no request, so
        // exactly one frame is appended.
        window.onFrameDelivered(frame);
        window.onFrameDelivered(frame);
        ASSERT_EQ(appended_.size(), 1u);
        EXPECT_EQ(appended_[0].caption, "12.11.24_9.05.07 PM");

        // White stamp pixels at the top left only; none without a stamp.
        const Image& picture = appended_[0].picture;
        // The frame is black, so any white pixel was drawn by the stamp; it must lie in the top 16
        // rows, and appear only when stamp text is expected.
        int white = 0;
        int whiteElsewhere = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const std::uint8_t* p = picture.row(y) + x * 3;
                const bool isWhite = p[0] == 255 && p[1] == 255 && p[2] == 255;
                (y < 16 ? white : whiteElsewhere) += isWhite;
            }
        }
        EXPECT_EQ(white > 0, std::string(c.stamp).size() > 0);
        EXPECT_EQ(whiteElsewhere, 0);
    }
}

TEST_F(VideoCaptureWindowTest, FrozenBranchesUseTheStill) {
    VideoCaptureWindow& window = open(qFolder());
    window.outputFormatList()->setCurrentIndex(0);  // BMP, read back exactly
    // Freezing attaches the frame handler and makes the next delivered frame, grey 40, the still.
    window.toggleFreeze();
    EXPECT_EQ(window.freezeButton()->text(), "UnFreeze");
    EXPECT_TRUE(window.requests().handlerAttached);
    window.onFrameDelivered(Picture(40));  // the grabbed frame becomes the still
    EXPECT_EQ(window.still().row(0)[0], 40);

    // Later frames while frozen: capture appends the still, save writes it.
    window.captureStill();
    window.saveStill();
    // This grey-200 frame serves both requests, yet the appended picture and the written BMP hold
    // the still's 40.
    window.onFrameDelivered(Picture(200));
    ASSERT_EQ(appended_.size(), 1u);
    EXPECT_EQ(appended_[0].picture.row(0)[0], 40);
    const std::filesystem::path saved = dir_ / "12.11.24_9.05.07 PM.bmp";
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(ReadImageFile(saved).row(0)[0], 40);

    // Unfrozen, the frame itself is appended and saved (after a replace question).
    window.toggleFreeze();
    EXPECT_EQ(window.freezeButton()->text(), "Freeze");
    // The second save lands on the same name because now_ is fixed, so one yes is queued for the
    // replace question.
    dialogs_.confirmAnswers = {true};
    window.captureStill();
    window.saveStill();
    window.onFrameDelivered(Picture(200));
    ASSERT_EQ(appended_.size(), 2u);
    EXPECT_EQ(appended_[1].picture.row(0)[0], 200);
    EXPECT_EQ(ReadImageFile(saved).row(0)[0], 200);
    // The question joins the full path and its text with \r\n.
    EXPECT_EQ(dialogs_.questions, QStringList{QString::fromStdString(saved.string()) +
                                              " already exists.\r\nDo you want to replace it?"});
}

TEST_F(VideoCaptureWindowTest, SaveAsksForAFolderAndBeforeReplacing) {
    VideoCaptureWindow& window = open();
    // No folder: said, nothing written, the request is gone.
    window.saveStill();
    window.onFrameDelivered(Picture(10));
    EXPECT_EQ(dialogs_.shown, QStringList{"Choose an output directory."});
    // The failed save still clears its request, so a later frame won't retry it.
    EXPECT_FALSE(window.requests().save);

    // A missing folder: declined writes nothing; accepted makes it.
    const QString missing = qFolder() + "/stills";
    window.outputDirectoryEdit()->setText(missing);
    EXPECT_EQ(mainDirectory_, missing) << "the main window follows at once";
    dialogs_.shown.clear();
    window.saveStill();
    // No answer is queued, so the create-folder question is declined: the folder stays missing and
    // no file is written.
    window.onFrameDelivered(Picture(10));
    EXPECT_FALSE(std::filesystem::exists(missing.toStdString()));
    EXPECT_EQ(dialogs_.shown, QStringList{"The folder:\r\n" + missing +
                                          "\r\ndoes not exist. Do you want the folder to be "
                                          "created?"});
    dialogs_.confirmAnswers = {true};
    window.saveStill();
    window.onFrameDelivered(Picture(10));
    const std::filesystem::path png = dir_ / "stills" / "12.11.24_9.05.07 PM.png";
    ASSERT_TRUE(std::filesystem::exists(png));
    // ImageMagick's identify prints the horizontal density in pixels per inch, which must be the
    // 300 returned by resolutionText.
    EXPECT_EQ(test::RunCommand("identify -units PixelsPerInch -format %x " + test::Quoted(png)),
              "300")
        << "at the main window's resolution";

    // The same second again: declining the replace question keeps the file.
    const auto written = std::filesystem::last_write_time(png);
    // Again with no queued answer the replace question is declined: the write time and the grey 10
    // stay although grey 99 was delivered.
    window.saveStill();
    window.onFrameDelivered(Picture(99));
    EXPECT_EQ(std::filesystem::last_write_time(png), written);
    EXPECT_EQ(ReadImageFile(png).row(0)[0], 10);

    // The format list flows back too.
    window.outputFormatList()->setCurrentIndex(1);
    EXPECT_EQ(mainFormat_, 1);
}

TEST_F(VideoCaptureWindowTest, RepetitiveCaptureRaisesOneRequestPerInterval) {
    VideoCaptureWindow& window = open();
    window.samplingIntervalList()->setCurrentIndex(0);  // "1 sec.": 4 ticks of 250 ms
    EXPECT_EQ(window.intervalTimer()->interval(), 250);
    EXPECT_EQ(window.cycleProgressBar()->maximum(), 4);

    // In a fresh window the handler is not attached: the press's own request
    // waits for the end of the first interval.
    window.startCaptureCycle();
    EXPECT_TRUE(window.cycleProgressPanel()->isVisible());
    EXPECT_TRUE(window.intervalTimer()->isActive());
    window.onFrameDelivered(Picture(1));
    EXPECT_TRUE(appended_.empty());
    std::vector<int> bar;
    // Eight ticks make two full intervals: the bar counts 1 to 4 and wraps, and each interval's
    // end yields one appended frame, two in all.
    for (int tick = 0; tick < 8; ++tick) {
        window.onIntervalTick();
        bar.push_back(window.cycleProgressBar()->value());
        window.onFrameDelivered(Picture(1));
    }
    EXPECT_EQ(bar, (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4}));
    EXPECT_EQ(appended_.size(), 2u);

    // A change of interval takes effect at once without resetting the count.
    window.samplingIntervalList()->setCurrentIndex(9);  // "10 min."
    // At 10 min. the interval is far longer than 100 ticks, so none ends and nothing is appended
    // while the tick count keeps growing.
    for (int tick = 0; tick < 100; ++tick) {
        window.onIntervalTick();
    }
    EXPECT_EQ(window.cycle().tickCount(), 100);
    // Back at 1 sec., the count of 100 is already past four ticks, so the very next tick ends an
    // interval and one more frame is appended.
    window.samplingIntervalList()->setCurrentIndex(0);
    window.onIntervalTick();
    window.onFrameDelivered(Picture(1));
    EXPECT_EQ(appended_.size(), 3u);

    // Stop clears a pending single capture too.
    window.captureStill();
    // Stopping clears the pending single capture as well, hides the progress panel, stops the
    // timer and zeroes the bar, so the next frame adds nothing.
    window.stopCycles();
    EXPECT_FALSE(window.requests().capture);
    EXPECT_FALSE(window.cycleProgressPanel()->isVisible());
    EXPECT_FALSE(window.intervalTimer()->isActive());
    EXPECT_EQ(window.cycleProgressBar()->value(), 0);
    window.onFrameDelivered(Picture(1));
    EXPECT_EQ(appended_.size(), 3u);
}

TEST_F(VideoCaptureWindowTest, RepetitiveSaveStopsWhenTheFileCannotBeWritten) {
    // A file stands where the folder would be made.
    const std::filesystem::path blocker = dir_ / "taken";
    // A plain file at the output path, so the folder the save needs can't be made.
    test::WriteTextFile(blocker, "x");
    VideoCaptureWindow& window = open(QString::fromStdString(blocker.string()));
    window.captureStill();  // attaches the handler
    // This first frame is appended, leaving one entry that the failed save must not remove.
    window.onFrameDelivered(Picture(1));
    // Yes to the create-folder question, so the window tries to make the folder and fails.
    dialogs_.confirmAnswers = {true};
    window.startSaveCycle();
    // The write failure escapes onFrameDelivered as an exception, and by then the save cycle is
    // stopped and its timer off.
    EXPECT_THROW(window.onFrameDelivered(Picture(1)), std::exception);
    EXPECT_FALSE(window.cycle().running());
    EXPECT_FALSE(window.intervalTimer()->isActive());
    EXPECT_EQ(appended_.size(), 1u) << "what was captured stays";
}

TEST_F(VideoCaptureWindowTest, LiveVideoFromTheTestPattern) {
    VideoCaptureWindow& window = open();
    window.deviceList()->setCurrentIndex(window.deviceList()->count() - 1);
    window.showVideoButton()->click();
    EXPECT_EQ(window.showVideoButton()->text(), "Hide Video");
    EXPECT_TRUE(window.videoSizeLabel()->isVisible());
    // The test pattern delivers 640x480, which the size label shows once video is on.
    EXPECT_EQ(window.videoSizeLabel()->text(), "Video size: 640x480");
    EXPECT_TRUE(window.deviceStatusLabel()->text().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.liveView()->picture().isEmpty(); }, kWaitMs));

    window.captureButton()->click();
    // Capture pressed during live video appends the next real frame at its full 640 width.
    ASSERT_TRUE(QTest::qWaitFor([&] { return appended_.size() == 1u; }, kWaitMs));
    EXPECT_EQ(appended_[0].picture.width(), 640);

    // Frozen, the view keeps the grabbed picture while the device goes on.
    window.freezeButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.still().isEmpty(); }, kWaitMs));
    // A copy of what the frozen view shows, compared byte for byte after the quiet period.
    const Image shown = window.liveView()->picture();
    // The test pattern moves with every frame and comes about every 33 ms:
    // 300 ms is several new pictures that the frozen view must not take.
    test::ProcessEventsThroughQuietPeriod(std::chrono::milliseconds(300));
    EXPECT_EQ(window.liveView()->picture().byteCount(), shown.byteCount());
    EXPECT_TRUE(std::equal(shown.bits(), shown.bits() + shown.byteCount(),
                           window.liveView()->picture().bits()));

    // Hiding video closes the device but keeps the frozen state, so the button still reads
    // UnFreeze.
    window.showVideoButton()->click();
    EXPECT_EQ(window.showVideoButton()->text(), "Show Video");
    EXPECT_EQ(window.device(), nullptr);
    EXPECT_EQ(window.freezeButton()->text(), "UnFreeze") << "frozen is remembered while hidden";
}

TEST_F(VideoCaptureWindowTest, AVanishingDeviceEndsCaptureWithAMessage) {
    media::TestSourceHooks hooks;
    // The pattern vanishes after 5 frames; no fake clock is set here.
    hooks.vanishAfterFrames = 5;
    media::SetTestSourceHooks(hooks);
    VideoCaptureWindow& window = open();
    window.deviceList()->setCurrentIndex(window.deviceList()->count() - 1);
    // A repetitive cycle and a single capture are both pending when video starts, so the stop must
    // end the cycle as well as the device.
    window.startCaptureCycle();
    window.captureStill();
    window.showVideoButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs_.errors.size() == 1; }, kWaitMs));
    EXPECT_TRUE(dialogs_.errors[0].contains("stopped delivering"))
        << dialogs_.errors[0].toStdString();
    EXPECT_EQ(window.showVideoButton()->text(), "Show Video");
    EXPECT_EQ(window.device(), nullptr);
    EXPECT_FALSE(window.cycle().running());
    EXPECT_LE(appended_.size(), 1u);
}

TEST_F(VideoCaptureWindowTest, RecordsAMovieWithTheChosenCodecAndRate) {
    if (!test::HaveFfmpegTools()) {
        GTEST_SKIP() << "ffprobe reads the movie back";
    }
    VideoCaptureWindow& window = open(qFolder());
    window.deviceList()->setCurrentIndex(window.deviceList()->count() - 1);
    // The scripted runner picks Motion JPEG in the compression dialog and accepts it, which sets
    // the window's codec.
    modal_ = [](QDialog& dialog) {
        auto* compression = qobject_cast<CompressionDialog*>(&dialog);
        ASSERT_NE(compression, nullptr);
        const auto items = compression->codecs()->findItems("Motion JPEG", Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        compression->codecs()->setCurrentItem(items[0]);
        dialog.accept();
    };
    window.compressionButton()->click();
    EXPECT_EQ(window.codec(), media::RecordingCodec::MotionJpeg);

    window.frameRateEdit()->setValue(10);
    window.movieFileEdit()->setText("movie.avi");
    window.recordButton()->click();  // records with the picture hidden
    EXPECT_EQ(window.recordButton()->text(), "Stop");
    EXPECT_TRUE(window.ledTimer()->isActive());
    // While recording, a 300 ms timer blinks the LED; one manual tick turns it red, and stopping
    // leaves it green.
    EXPECT_EQ(window.ledTimer()->interval(), 300);
    window.onLedTick();
    EXPECT_EQ(window.recordingLed()->colour(), QColor(230, 0, 0));
    // Records for 1.2 s: the movie's length is this test's input, not a wait.
    QTest::qWait(1200);
    window.recordButton()->click();
    EXPECT_EQ(window.recordButton()->text(), "Record");
    EXPECT_FALSE(window.ledTimer()->isActive());
    EXPECT_EQ(window.recordingLed()->colour(), QColor(0, 200, 0));
    EXPECT_EQ(window.device(), nullptr) << "a device run for the movie alone stops with it";

    // ffprobe reads back mjpeg at the 10 frames per second set above, 640 wide; 1.2 s at that rate
    // allows at least two frames.
    const test::AviStream stream = test::ProbeAvi(dir_ / "movie.avi");
    EXPECT_EQ(stream.codec, "mjpeg");
    EXPECT_EQ(stream.rate, "10/1");
    EXPECT_EQ(stream.width, 640);
    EXPECT_GE(stream.frames, 2);
    // A busy machine may drop frames here; the count the label shows is the recorder's.
    EXPECT_EQ(window.droppedLabel()->text().isEmpty(), window.recorder().droppedFrames() == 0);
    EXPECT_TRUE(dialogs_.errors.isEmpty());
}

TEST_F(VideoCaptureWindowTest, AFullDiskEndsTheRecordingAndKeepsWhatWasWritten) {
    if (!test::HaveFfmpegTools()) {
        GTEST_SKIP() << "ffmpeg reads the movie back";
    }
    VideoCaptureWindow& window = open(qFolder());
    window.deviceList()->setCurrentIndex(window.deviceList()->count() - 1);
    modal_ = [](QDialog& dialog) {
        // Picks Uncompressed so each 640x480 frame takes a large share of the file limit.
        auto& compression = static_cast<CompressionDialog&>(dialog);
        compression.codecs()->setCurrentItem(
            compression.codecs()->findItems("Uncompressed", Qt::MatchExactly).value(0));
        dialog.accept();
    };
    window.compressionButton()->click();
    ASSERT_EQ(window.codec(), media::RecordingCodec::Uncompressed);
    media::RecorderHooks hooks;
    hooks.fileSizeLimit = 4'000'000;  // room for three or four pictures
    // These hooks apply to the recorder the window starts next; the limit is what ends this
    // recording with an error.
    window.setRecorderHooks(hooks);
    window.showVideoButton()->click();
    window.recordButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs_.errors.size() == 1; }, kWaitMs));
    EXPECT_EQ(window.recordButton()->text(), "Record");
    EXPECT_FALSE(window.ledTimer()->isActive());
    EXPECT_EQ(window.showVideoButton()->text(), "Hide Video") << "the picture goes on";
    const std::filesystem::path movie = dir_ / "Capture.avi";
    ASSERT_TRUE(std::filesystem::exists(movie));
    EXPECT_GT(test::ProbeAvi(movie).frames, 0);
    // An empty decoding report means the frames kept before the failure read back cleanly.
    EXPECT_EQ(test::DecodingErrors(movie), "");
}

TEST_F(VideoCaptureWindowTest, RecordWithoutAFolderStartsNothing) {
    VideoCaptureWindow& window = open();
    // With no output directory, Record shows the same message as a save and leaves nothing
    // recording.
    window.recordButton()->click();
    EXPECT_EQ(dialogs_.shown, QStringList{"Choose an output directory."});
    EXPECT_EQ(window.recordButton()->text(), "Record");
    EXPECT_FALSE(window.recording());
}

// C, S and Space press Capture, Save and Record: only while the button can
// be pressed, and never while a text field takes the key.
TEST_F(VideoCaptureWindowTest, KeysPressCaptureSaveAndRecord) {
    VideoCaptureWindow& window = open(qFolder());
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.deviceList()->setCurrentIndex(window.deviceList()->count() - 1);
    // Each row pairs a key with its button and a check of what pressing it starts: a capture
    // request, a save request, or a recording.
    const struct {
        Qt::Key key;
        QPushButton* button;
        std::function<bool()> pressed;
    } rows[] = {
        {Qt::Key_C, window.captureButton(), [&] { return window.requests().capture; }},
        {Qt::Key_S, window.saveButton(), [&] { return window.requests().save; }},
        {Qt::Key_Space, window.recordButton(), [&] { return window.recording(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(QKeySequence(row.key).toString().toStdString());
        // Inside the movie-file field the key is typed as one character and starts nothing.
        window.movieFileEdit()->clear();
        window.movieFileEdit()->setFocus();
        QTest::keyClick(window.movieFileEdit(), row.key);
        EXPECT_FALSE(row.pressed());
        EXPECT_EQ(window.movieFileEdit()->text().size(), 1) << "the file name field keeps the key";
        window.movieFileEdit()->setText("movie.avi");

        window.setFocus();
        // With the window focused, the key does nothing while its button is disabled and presses
        // it once enabled.
        row.button->setEnabled(false);
        QTest::keyClick(&window, row.key);
        EXPECT_FALSE(row.pressed()) << "a disabled button's key does nothing";
        row.button->setEnabled(true);
        QTest::keyClick(&window, row.key);
        EXPECT_TRUE(row.pressed());
    }
    // The Space row left a recording running; once a frame is written a second Space stops it and
    // the movie file exists.
    EXPECT_EQ(window.recordButton()->text(), "Stop");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.recorder().framesWritten() > 0; }, kWaitMs));
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_FALSE(window.recording());
    EXPECT_EQ(window.recordButton()->text(), "Record");
    EXPECT_TRUE(std::filesystem::exists(dir_ / "movie.avi"));

    // The device stopped with the movie: the requests of C and S take the next frame given.
    window.onFrameDelivered(Picture(10));
    EXPECT_EQ(appended_.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "12.11.24_9.05.07 PM.png"));
    EXPECT_TRUE(dialogs_.errors.isEmpty()) << dialogs_.errors.join("\n").toStdString();
}

TEST_F(VideoCaptureWindowTest, SmallSizesSnapBack) {
    VideoCaptureWindow& window = open();
    window.resize(500, 200);
    // 500x200 is below the minimum and returns as 680x300: the minimum width equals the opening
    // width, the height is 200 less than the opening 500.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() == QSize(680, 300); }, 5000));
    window.resize(900, 600);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() == QSize(900, 600); }, 5000));
    // At 900 wide the directory field stretches to 715 and the format list sits 75 pixels from the
    // right edge.
    EXPECT_EQ(window.outputDirectoryEdit()->width(), 900 - 185);
    EXPECT_EQ(window.outputFormatList()->mapTo(&window, QPoint(0, 0)).x(), 900 - 75);
}

}  // namespace
}  // namespace rw::ui
