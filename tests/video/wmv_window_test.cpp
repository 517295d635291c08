/*
 * Tests the window that plays one video file, sizes itself to the picture and captures frames into
 * the main window's frame store. A pure sizing function is checked against a table of cases. The
 * other tests drive a real window made by openWmv, whose callback hands each captured picture and
 * its caption to MainWindow::AppendFrame. Sample clips come from the ffmpeg program; they are made
 * once per suite into a shared temporary folder and cached by file name, and a test skips when its
 * clip cannot be made. showPlaying waits until the file is open and the window sized; capture
 * relies on that and waits for frames to reach the store.
 */
#include "video/wmv_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <map>
#include <new>
#include <thread>

#include "core/codecs/frame_file.h"
#include "main_window_fixture.h"
#include "media/playback/media_player.h"

namespace rw::test {
namespace {

// Upper bound for every qWaitFor and signal wait below; a wait that runs out fails its assertion
// instead of hanging the test.
constexpr int kWaitMs = 20000;

// Records the captions a window goes through.
class TitleRecorder : public QObject {
public:
    // The filter is active from construction on, so the recorder must be made before show() to see
    // the first caption. It keeps a reference, so the window must outlive the recorder.
    explicit TitleRecorder(QWidget& window) : window_(window) { window.installEventFilter(this); }
    QStringList titles;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::WindowTitleChange) {
            titles << window_.windowTitle();
        }
        // Returning false lets the title change reach the window unchanged; the recorder only
        // watches.
        return false;
    }

private:
    QWidget& window_;
};

// 2-second clips with a test picture and a tone, each made when first needed
// into a folder the test suite shares.
class WmvWindowTest : public MainWindowFixture {
protected:
    // One folder serves the whole suite, so a clip asked for by several tests is made only once.
    static void SetUpTestSuite() { clipFolder_ = new QTemporaryDir; }
    static void TearDownTestSuite() {
        delete clipFolder_;
        clipFolder_ = nullptr;
        // The cached paths point into the folder just deleted, so the cache must be emptied with
        // it.
        clips_.clear();
    }

    // Skips the test when the ffmpeg program cannot make the clip.
    QString clip(const QString& file, const char* size, const char* encoderArgs) {
        // A failed make is cached too, as an empty path, so ffmpeg runs at most once per file name
        // in a suite.
        if (const auto found = clips_.find(file); found != clips_.end()) {
            return found->second;
        }
        const QString path = clipFolder_->path() + "/" + file;
        // Two generated inputs, a test picture at `size` with 25 frames a second and a 440 Hz
        // tone, both 2 seconds long; `encoderArgs` picks the codecs. -y overwrites and -nostdin
        // keeps ffmpeg from reading the terminal. The path is single-quoted so a space in the
        // temporary folder's path survives the shell.
        const std::string command =
            std::string(
                "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc=size=") +
            size +
            ":rate=25:duration=2 -f lavfi -i sine=frequency=440:duration=2 -pix_fmt yuv420p " +
            encoderArgs + " '" + path.toStdString() + "'";
        // A nonzero exit status stores and returns an empty path, which the callers check with
        // isEmpty() before skipping.
        return clips_[file] = std::system(command.c_str()) == 0 ? path : QString();
    }
    QString trailer() { return clip("Trailer.mov", "320x240", "-c:v libx264 -c:a aac"); }
    QString bigWmv() { return clip("Big.wmv", "640x480", "-c:v wmv2 -c:a wmav2"); }

    // The callback captures `main` by reference, so the main window must outlive the player
    // window; each test declares it first so it is destroyed last.
    std::unique_ptr<ui::WmvPlayerWindow> openWmv(ui::MainWindow& main, const QString& path) {
        return std::make_unique<ui::WmvPlayerWindow>(
            path, [&main](const Image& picture, const QString& caption) {
                main.AppendFrame(picture, caption);
            });
    }

    // Shows the window and waits until it has opened the file and sized itself to the video.
    void showPlaying(ui::WmvPlayerWindow& w, int videoWidth, int videoHeight) {
        w.show();
        // firstShowPending() clears once the window has tried to open the file on its first show.
        // The playing check then prints any dialog errors, so a failed open explains itself.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.firstShowPending(); }, kWaitMs));
        ASSERT_TRUE(w.player().isPlaying()) << dialogs.errors.join("\n").toStdString();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return w.videoPicture()->size() == QSize(videoWidth, videoHeight); }, kWaitMs));
    }

    // Asks for a capture and waits until the frame store holds `count` frames. Playback starts
    // again from the start first, so pictures come even when the clip had played out.
    void capture(ui::WmvPlayerWindow& w, ui::MainWindow& main, int count) {
        // `count` is the store's total, not the number made by this call: a second capture in the
        // same test passes 2.
        w.player().seek(0);
        w.captureNextFrame();
        ASSERT_TRUE(QTest::qWaitFor([&] { return main.frameStore().count() == count; }, kWaitMs));
    }

    static QTemporaryDir* clipFolder_;
    static std::map<QString, QString> clips_;
};

QTemporaryDir* WmvWindowTest::clipFolder_ = nullptr;
std::map<QString, QString> WmvWindowTest::clips_;

// Each row gives the video size, the window's current outer width and the screen's available area.
// A window that grows is video + 30 wide and video + 95 high, with the seek bar 80 narrower: 640 x
// 480 gives 670 x 575 and a 590 bar. When that does not fit, the video shrinks with its shape
// kept: 1280 x 720 needs 815 high on a 770 area and is shown at 1200 x 675, while 1920 x 1080 on a
// 1280 wide area is held to 1250 wide and 1250 * 1080 / 1920 = 703 high.
TEST(WmvWindowSizing, FollowsTheVideoSizeWithinTheScreen) {
    const struct {
        int videoWidth, videoHeight, outerWidth;
        QSize area;  // the screen's available area
        ui::WmvWindowSizing expected;
    } cases[] = {
        // Narrow videos keep the window's width and are centred in it.
        {320, 240, 350, {1920, 1050}, {350, 335, 12, 13, 320, 240, 270}},
        {100, 50, 342, {1920, 1050}, {342, 145, 122, 13, 100, 50, 262}},
        // From 321 on the window grows with the video.
        {321, 240, 350, {1920, 1050}, {351, 335, 11, 13, 321, 240, 271}},
        {640, 480, 350, {1920, 1050}, {670, 575, 11, 13, 640, 480, 590}},
        // Exactly as large as the area: as it is.
        {1250, 705, 350, {1280, 800}, {1280, 800, 11, 13, 1250, 705, 1200}},
        // Too high for a 1280 x 800 screen with a panel: shown at 15/16.
        {1280, 720, 350, {1280, 770}, {1230, 770, 11, 13, 1200, 675, 1150}},
        // Too wide: the width decides.
        {1920, 1080, 350, {1280, 1024}, {1280, 798, 11, 13, 1250, 703, 1200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.videoWidth << " x " << c.videoHeight << " on "
                                        << c.area.width() << " x " << c.area.height());
        const ui::WmvWindowSizing got = ui::SizeWmvWindowForVideo(
            c.videoWidth, c.videoHeight, c.outerWidth, c.area.width(), c.area.height());
        EXPECT_EQ(got, c.expected)
            << got.outerWidth << " x " << got.outerHeight << ", video " << got.videoWidth << " x "
            << got.videoHeight << " at " << got.videoX << ", seek bar " << got.seekBarWidth;
    }
}

// Before it is shown, the window has its fixed start size, and capture stays disabled because
// nothing plays yet.
TEST_F(WmvWindowTest, StartsSmallWithItsControls) {
    auto main = openWindow();
    // Nothing is opened before the first show, so this path is never read.
    auto w = openWmv(*main, "/videos/Trailer.mov");
    EXPECT_EQ(w->objectName(), "wmvForm");
    EXPECT_EQ(w->size(), QSize(342, 192));
    EXPECT_EQ(w->videoPicture()->geometry(), QRect(11, 13, 320, 125));
    EXPECT_EQ(w->seekBar()->tickPosition(), QSlider::TicksBothSides);
    EXPECT_EQ(w->captureButton()->text(), "Capture");
    EXPECT_EQ(w->captureButton()->toolTip(), "Captures the current frame");
    EXPECT_FALSE(w->captureButton()->isEnabled());
    EXPECT_EQ(w->positionTimer()->interval(), 500);
    EXPECT_TRUE(w->firstShowPending());
    EXPECT_FALSE(w->firstFramePending());
    EXPECT_FALSE(w->captureRequested());
    EXPECT_EQ(w->captureCount(), 0);
    for (const char* name : {"VideoWindow", "DSTrackBar1", "btCapture"}) {
        EXPECT_NE(w->findChild<QWidget*>(name), nullptr) << name;
    }
}

// A row with outer width 0 is the 320 wide trailer, which keeps the window's 342 client width, as
// the narrow rows of the sizing table do.
TEST_F(WmvWindowTest, LoadsWithACaptionThenSizesItselfToTheVideo) {
    const struct {
        QString file;
        QString title;
        QSize video;
        int outerWidth;  // 0: the width it had
        int outerHeight;
        int videoX;
    } cases[] = {
        {trailer(), "Trailer.mov", {320, 240}, 0, 335, 12},
        {bigWmv(), "Big.wmv", {640, 480}, 670, 575, 11},
    };
    for (const auto& c : cases) {
        // Both clips are made while the table is built; if only the second is missing, the first
        // row has already been checked before the skip.
        if (c.file.isEmpty()) {
            GTEST_SKIP() << "the ffmpeg program cannot make the clips";
        }
        SCOPED_TRACE(c.title.toStdString());
        auto main = openWindow();
        auto w = openWmv(*main, c.file);
        // Made before showPlaying so that the loading caption is recorded.
        TitleRecorder recorder(*w);
        showPlaying(*w, c.video.width(), c.video.height());
        // Exactly two captions: the name followed by "  Loading..." while opening, then the plain
        // name; any extra caption fails the check.
        EXPECT_EQ(recorder.titles, QStringList({c.title + "  Loading...", c.title}));
        EXPECT_EQ(w->baseName(), QFileInfo(c.title).completeBaseName());
        EXPECT_TRUE(w->captureButton()->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(w->firstFramePending()) << "cleared by the first picture";
        EXPECT_TRUE(dialogs.errors.isEmpty());

        // The rule sets the outer size; the offscreen platform draws a thin frame too.
        const int frameWidth = w->frameGeometry().width() - w->width();
        const int outerWidth = c.outerWidth != 0 ? c.outerWidth : 342 + frameWidth;
        EXPECT_EQ(w->frameGeometry().size(), QSize(outerWidth, c.outerHeight));
        EXPECT_EQ(w->videoPicture()->pos(), QPoint(c.videoX, 13));
        // The seek bar is 80 narrower than the outer width, as in the sizing table.
        EXPECT_EQ(w->seekBar()->width(), outerWidth - 80);
        EXPECT_TRUE(w->rect().contains(w->captureButton()->geometry()));
        EXPECT_TRUE(w->rect().contains(w->seekBar()->geometry()));
        EXPECT_FALSE(w->captureButton()->geometry().intersects(w->seekBar()->geometry()));
        // Waiting for the latest picture's width shows that pictures are kept at the video's own
        // size.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return w->latestFrame().width() == c.video.width(); }, kWaitMs));
    }
}

TEST_F(WmvWindowTest, AVideoLargerThanTheScreenIsShownSmallerWithCaptureOnTheScreen) {
    const QString wide = clip("Wide.mov", "1280x720", "-c:v libx264 -c:a aac");
    if (wide.isEmpty()) {
        GTEST_SKIP() << "the ffmpeg program cannot make the clip";
    }
    auto main = openWindow();
    auto w = openWmv(*main, wide);
    w->show();
    const QRect area = w->screen()->availableGeometry();
    // The window's rule needs the video's height plus 95. If the screen were taller, the shrinking
    // path would not run, so the test stops here instead of passing without it.
    ASSERT_LT(area.height(), 720 + 95) << "the test needs a screen lower than the window's rule";
    // The start picture is 320 wide, so anything wider means the window has resized to the video.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->videoPicture()->width() > 320; }, kWaitMs));

    EXPECT_TRUE(area.contains(w->frameGeometry()))
        << "window " << w->frameGeometry().width() << " x " << w->frameGeometry().height() << " on "
        << area.width() << " x " << area.height();
    EXPECT_TRUE(w->rect().contains(w->captureButton()->geometry()));
    EXPECT_TRUE(w->rect().contains(w->videoPicture()->geometry()));
    const QSize shown = w->videoPicture()->size();
    EXPECT_LT(shown.width(), 1280);
    // The clip is 16:9, so the height must be 9/16 of the width, within 1 for rounding.
    EXPECT_NEAR(shown.width() * 9.0 / 16.0, shown.height(), 1.0) << "the shape is kept";
}

TEST_F(WmvWindowTest, CapturesCountPerWindowAndStoreThePictureDelivered) {
    const QString file = trailer();
    if (file.isEmpty()) {
        GTEST_SKIP() << "the ffmpeg program cannot make the clip";
    }
    auto main = openWindow();
    {
        auto w = openWmv(*main, file);
        showPlaying(*w, 320, 240);
        capture(*w, *main, 1);
        capture(*w, *main, 2);
        EXPECT_EQ(w->captureCount(), 2);
        EXPECT_FALSE(w->captureRequested());
    }
    auto again = openWmv(*main, file);
    showPlaying(*again, 320, 240);
    capture(*again, *main, 3);

    const auto& store = main->frameStore();
    EXPECT_EQ(store.caption(0), "Trailer[1]");
    EXPECT_EQ(store.caption(1), "Trailer[2]");
    EXPECT_EQ(store.caption(2), "Trailer[1]") << "a new window counts from 1 again";
    // The stored picture has the video's full 320 x 240 size.
    const Image stored = ReadFrameFile(store.frameFile(2)).image;
    EXPECT_EQ(stored.width(), 320);
    EXPECT_EQ(stored.height(), 240);
}

TEST_F(WmvWindowTest, ARequestTakesOnePictureHoweverOftenItWasMade) {
    // Without a file nothing plays: the pictures below are the only ones.
    std::ofstream((dir.path() + "/Clip.wmv").toStdString()) << "not a video";
    auto main = openWindow();
    auto w = openWmv(*main, dir.path() + "/Clip.wmv");
    // Called directly instead of show(), to run the failed open without waiting; it reports the
    // one error checked next.
    w->onFirstShow();
    ASSERT_EQ(dialogs.errors.size(), 1);

    Image first(64, 48);
    first.fill(10, 20, 200);
    Image second(64, 48);
    second.fill(200, 20, 10);
    // Two requests before any picture: the request is a flag, not a count, so only one capture
    // follows.
    w->captureNextFrame();
    w->captureNextFrame();
    // The pictures arrive from another thread, as from a decoder. The capture reaches the store
    // later on the main thread, hence the qWaitFor below.
    std::thread decoder([&] {
        w->onPictureDecoded(first);
        w->onPictureDecoded(second);
    });
    decoder.join();
    // The first picture has already cleared the request on the other thread, so this holds right
    // after join().
    EXPECT_FALSE(w->captureRequested());
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->frameStore().count() == 1; }, kWaitMs));
    // Lets any further queued capture arrive, so the count of 1 that follows shows that the second
    // picture queued none.
    QApplication::processEvents();
    ASSERT_EQ(main->frameStore().count(), 1);
    EXPECT_EQ(main->frameStore().caption(0), "Clip[1]");
    EXPECT_EQ(ReadFrameFile(main->frameStore().frameFile(0)).image, first);
    // The latest picture follows every delivery, whether or not it was captured.
    EXPECT_EQ(w->latestFrame(), second);
    EXPECT_EQ(w->videoPicture()->size(), QSize(320, 125)) << "only an opened file sizes the window";
}

TEST_F(WmvWindowTest, AFileThatCannotBeOpenedIsReportedAndTheWindowCloses) {
    const QString broken = dir.path() + "/broken.mov";
    std::ofstream(broken.toStdString()) << "moov but not really";
    auto main = openWindow();
    auto w = openWmv(*main, broken);
    // Connected before show() so that a rejection during the first show is counted.
    QSignalSpy rejected(w.get(), &QDialog::rejected);
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->firstShowPending(); }, kWaitMs));
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].startsWith("Cannot open the video ")) << dialogs.errors[0];
    EXPECT_TRUE(dialogs.errors[0].contains("broken.mov"));
    // No busy cursor is left behind after a failed open.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->captureButton()->isEnabled());
    EXPECT_FALSE(w->player().isOpen());
    EXPECT_EQ(main->frameStore().count(), 0);
}

TEST_F(WmvWindowTest, TheSeekBarFollowsThePositionAndSeeksWhereItIsLetGo) {
    const QString file = trailer();
    if (file.isEmpty()) {
        GTEST_SKIP() << "the ffmpeg program cannot make the clip";
    }
    auto main = openWindow();
    auto w = openWmv(*main, file);
    QSignalSpy finished(&w->player(), &media::MediaPlayer::finished);
    showPlaying(*w, 320, 240);
    // Once the clip has finished, the position is at the end and stays there, giving a fixed value
    // to check the bar against.
    ASSERT_TRUE(finished.wait(kWaitMs));

    const media::MediaTime duration = w->player().duration();
    // Called directly instead of waiting for the 500 ms timer.
    w->onPositionTick();
    EXPECT_EQ(w->seekBar()->value(),
              w->player().position() * ui::WmvPlayerWindow::kSeekBarMaximum / duration);
    EXPECT_GT(w->seekBar()->value(), 900);

    QSlider* bar = w->seekBar();
    // A click in the middle moves the bar to about half, and the window seeks there.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->rect().center());
    EXPECT_NEAR(bar->value(), 500, 50);
    // The conversion back divides by the maximum, so the target can be slightly below the exact
    // point clicked; the position must be at least that.
    const media::MediaTime target = bar->value() * duration / ui::WmvPlayerWindow::kSeekBarMaximum;
    EXPECT_GE(w->player().position(), target);
    ASSERT_TRUE(finished.wait(kWaitMs)) << "playback went on from there";
}

// Space pauses and plays on, the arrows move 5 seconds (held to the file),
// Home and End go to its ends, Ctrl+Enter captures, also while paused; the
// seek bar with the focus keeps the arrows and seeks with them.
TEST_F(WmvWindowTest, KeysPlayPauseSeekAndCapture) {
    const QString file = trailer();
    if (file.isEmpty()) {
        GTEST_SKIP() << "the ffmpeg program cannot make the clip";
    }
    auto main = openWindow();
    auto w = openWmv(*main, file);
    showPlaying(*w, 320, 240);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    media::MediaPlayer& player = w->player();
    const media::MediaTime duration = player.duration();
    // The clip is shorter than one key step, so each arrow press overshoots an end and checks the
    // clamp: Left lands on 0 and Right on the duration.
    ASSERT_LT(duration, ui::WmvPlayerWindow::kKeySeek);
    w->setFocus();

    // Paused, the position stays exactly where each key puts it, so it can be compared with ==.
    QTest::keyClick(w.get(), Qt::Key_Space);
    EXPECT_FALSE(player.isPlaying());
    const struct {
        Qt::Key key;
        media::MediaTime position;
    } moves[] = {
        {Qt::Key_End, duration},
        {Qt::Key_Left, 0},
        {Qt::Key_Right, duration},
        {Qt::Key_Home, 0},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(QKeySequence(move.key).toString().toStdString());
        QTest::keyClick(w.get(), move.key);
        EXPECT_EQ(player.position(), move.position);
        // The bar follows each key at once, without waiting for the position timer.
        EXPECT_EQ(w->seekBar()->value(),
                  move.position * ui::WmvPlayerWindow::kSeekBarMaximum / duration);
        EXPECT_FALSE(player.isPlaying());
    }

    QTest::keyClick(w.get(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->frameStore().count() == 1; }, kWaitMs));
    EXPECT_EQ(ReadFrameFile(main->frameStore().frameFile(0)).image, w->latestFrame())
        << "paused, the picture on show";

    // With the focus, the bar handles the keys itself. End puts it at the end, and PageDown steps
    // back a twentieth of the range, which the window turns into a seek to 19/20 of the duration.
    w->seekBar()->setFocus();
    QTest::keyClick(w->seekBar(), Qt::Key_End);
    EXPECT_EQ(player.position(), duration);
    QTest::keyClick(w->seekBar(), Qt::Key_PageDown);
    EXPECT_NEAR(w->seekBar()->value(), ui::WmvPlayerWindow::kSeekBarMaximum * 19 / 20, 1);
    EXPECT_EQ(player.position(), duration * 19 / 20);

    // The spy is made before playback resumes, so the finish cannot be missed.
    QSignalSpy finished(&player, &media::MediaPlayer::finished);
    w->setFocus();
    QTest::keyClick(w.get(), Qt::Key_Space);
    EXPECT_TRUE(player.isPlaying());
    ASSERT_TRUE(finished.wait(kWaitMs)) << "played on from there";
}

TEST_F(WmvWindowTest, AnErrorDuringPlaybackIsShownAndStopsIt) {
    const QString file = trailer();
    if (file.isEmpty()) {
        GTEST_SKIP() << "the ffmpeg program cannot make the clip";
    }
    auto main = openWindow();
    auto w = openWmv(*main, file);
    showPlaying(*w, 320, 240);
    // Pictures the window cannot take, as when memory runs out, from the start again.
    w->player().setFrameSink([](const Image&, media::MediaTime) { throw std::bad_alloc(); });
    // The clip may already have finished; going back to the start makes pictures flow into the
    // throwing sink.
    w->player().seek(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.errors.size() == 1; }, kWaitMs));
    // The message names the file and the exception's what() text.
    EXPECT_EQ(dialogs.errors[0], "Playback of the video " + file + " stopped: std::bad_alloc");
    EXPECT_FALSE(w->player().isPlaying());
    // Only playback stops: the file stays open and the window stays on the screen.
    EXPECT_TRUE(w->player().isOpen());
    EXPECT_TRUE(w->isVisible());
}

TEST_F(WmvWindowTest, ClosingWhilePicturesFlowStopsThemWithoutHanging) {
    const QString file = bigWmv();
    if (file.isEmpty()) {
        GTEST_SKIP() << "the ffmpeg program cannot make the clip";
    }
    auto main = openWindow();
    auto w = openWmv(*main, file);
    showPlaying(*w, 640, 480);
    // Closing the window releases the file and the last picture.
    w->reject();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->player().isOpen());
    EXPECT_TRUE(w->latestFrame().isEmpty());

    // Destroyed while pictures, a capture and repaints are on their way to it.
    auto playing = openWmv(*main, file);
    playing->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !playing->latestFrame().isEmpty(); }, kWaitMs));
    playing->captureNextFrame();
    // Once the request is cleared, a capture is already on its way to the store.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !playing->captureRequested(); }, kWaitMs));
    // The window is destroyed with pictures, the capture and repaints still queued for it; the
    // test hangs or crashes if that is not handled.
    playing.reset();
    QApplication::processEvents();
    // The queued capture may or may not have landed, so at most one frame is allowed.
    EXPECT_LE(main->frameStore().count(), 1);
}

}  // namespace
}  // namespace rw::test
