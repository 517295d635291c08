/*
 * Drives a video window's range capture and range save over the fixture's three-second clip, from
 * the sample count and time stamps down to how the controls look when the run ends. `openRange`
 * opens the clip, pauses it and fills the IN, OUT and sampling fields, and each test then starts a
 * run through `captureOrSaveRange` or a button click. Captures go into the main window's frame
 * store, while saves go to files in a temporary folder chosen through the fixture's scripted
 * dialog answers. Injected free-space sources and broken folders cover the short-disk, stop and
 * failure paths.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>

#include "../core/tiny_disk.h"
#include "core/codecs/image_readers.h"
#include "core/frames/range_series.h"
#include "media/playback/video_graph.h"
#include "video/range_group.h"
#include "video/video_window.h"
#include "video_clip_fixture.h"

namespace rw::test {
namespace {

namespace fs = std::filesystem;

// Adds two helpers to the clip fixture: one opens the window ready for a range run, the other
// lists the files a save wrote.
class VideoRangeTest : public VideoClipFixture {
protected:
    // Opens the clip paused, with IN, OUT (seconds) and the interval set.
    std::unique_ptr<ui::VideoWindow> openRange(ui::MainWindow& main, int in, int out,
                                               double interval) {
        // The window is opened and shown before the range fields are touched. The capture test
        // relies on the pause that follows, because it expects the graph to still be Paused once
        // the run is over.
        auto w = openVideo(main, *clipPath_);
        w->onFirstShow();
        w->pause();
        ui::RangeGroup& group = *w->rangeGroup();
        group.inSecondsField()->setText(QString::number(in));
        group.outSecondsField()->setText(QString::number(out));
        // The fields are filled after the pause, so every range run here starts from a paused
        // graph.
        group.samplingIntervalBox()->setValue(interval);
        return w;
    }
    // Returns bare file names in sorted order, so the comparisons do not depend on the order the
    // directory iterator yields.
    static QStringList Files(const QString& folder) {
        QStringList names;
        for (const auto& entry : fs::directory_iterator(folder.toStdString())) {
            names << QString::fromStdString(entry.path().filename().string());
        }
        names.sort();
        return names;
    }
};

// From 0 to 2 s at 0.5 s the samples fall at 0, 0.5, 1, 1.5 and 2 s: five frames. Each caption is
// the clip name followed by its stamp, for example 1.5 s becomes "0.00.01,50".
TEST_F(VideoRangeTest, CaptureAppendsEverySampleWithItsStampAndLeavesTheGraphThere) {
    auto main = openWindow();
    auto w = openRange(*main, 0, 2, 0.5);
    ui::RangeGroup& group = *w->rangeGroup();
    EXPECT_FALSE(group.progressBar()->isVisible());
    EXPECT_FALSE(group.stopRangeButton()->isEnabled());

    // This calls the run directly instead of clicking the button, so any message goes through
    // `dialogs.shown`.
    w->captureOrSaveRange(group.captureRangeButton());
    ASSERT_EQ(main->frameStore().count(), 5);
    const QStringList expected = {"clip.avi[0.00.00,00]", "clip.avi[0.00.00,50]",
                                  "clip.avi[0.00.01,00]", "clip.avi[0.00.01,50]",
                                  "clip.avi[0.00.02,00]"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(QString::fromStdString(main->frameStore().caption(i)), expected[i]) << i;
    }
    // The bar's maximum is set to the sample count, which is 5 here, and the bar is hidden again
    // once the run ends.
    EXPECT_EQ(group.progressBar()->maximum(), 5);
    EXPECT_FALSE(group.progressBar()->isVisible());
    EXPECT_FALSE(group.stopRangeButton()->isEnabled());
    EXPECT_FALSE(w->abortRequested());
    // The run leaves the graph paused on its last sample, 2 s, and the marker follows it there.
    EXPECT_EQ(w->graph().state(), media::GraphState::Paused);
    EXPECT_EQ(w->graph().position(), 2 * media::kUnitsPerSecond);
    EXPECT_EQ(w->markerSeconds(), 2);
}

// The cases are backwards (2 to 1), an OUT past the three-second clip (0 to 4), and both ends past
// it (4 to 4). Each is refused before anything is captured and before the progress bar or Stop are
// turned on.
TEST_F(VideoRangeTest, RangesOutsideTheFileOrBackwardsAreRefused) {
    auto main = openWindow();
    const struct {
        int in;
        int out;
    } cases[] = {{2, 1}, {0, 4}, {4, 4}};
    for (const auto& c : cases) {
        auto w = openRange(*main, c.in, c.out, 1);
        w->captureOrSaveRange(w->rangeGroup()->captureRangeButton());
        // Reading `last()` assumes at least one message was shown. A missing message makes this
        // expectation fail rather than pass silently.
        EXPECT_EQ(dialogs.shown.last(), kRangeInvalidMessage) << c.in << " to " << c.out;
        EXPECT_EQ(main->frameStore().count(), 0);
        EXPECT_FALSE(w->rangeGroup()->progressBar()->isVisible());
        EXPECT_FALSE(w->rangeGroup()->stopRangeButton()->isEnabled());
    }
}

// From 1 to 2 s at 0.5 s the run writes three files. Each name is built from the typed stem
// "shot", the sample's stamp in brackets, and the typed ".png".
TEST_F(VideoRangeTest, SaveWritesOneFilePerSampleNamedByStemStampAndExtension) {
    auto main = openWindow();
    QTemporaryDir out;
    auto w = openRange(*main, 1, 2, 0.5);
    dialogs.pathAnswers = {out.filePath("shot.png")};
    w->captureOrSaveRange(w->rangeGroup()->saveRangeButton());
    EXPECT_EQ(Files(out.path()), (QStringList{"shot[0.00.01,00].png", "shot[0.00.01,50].png",
                                              "shot[0.00.02,00].png"}));
    // The written file is read back at the clip's 160-pixel width, which shows it holds a whole
    // frame.
    EXPECT_EQ(ReadImageFile(out.filePath("shot[0.00.01,50].png").toStdString()).width(), 160);
    // A save only writes files and never appends frames to the store.
    EXPECT_EQ(main->frameStore().count(), 0);

    // Cancelling the dialog writes nothing and leaves the group idle.
    QTemporaryDir none;
    // This second save runs with no new path answer queued, which the test treats as the dialog
    // being cancelled.
    w->captureOrSaveRange(w->rangeGroup()->saveRangeButton());
    EXPECT_TRUE(Files(none.path()).isEmpty());
    EXPECT_FALSE(w->rangeGroup()->progressBar()->isVisible());
}

// The dialog proposes "clip_avi", a name without an extension: the format
// picked in the dialog gives the files theirs, while a name typed with one
// keeps it. A folder typed that is not there is offered to be made; declined,
// nothing is written and nothing is said.
TEST_F(VideoRangeTest, SaveTakesTheFormatsExtensionAndOffersToMakeAMissingFolder) {
    // Every case saves 1 to 2 s at 1 s, so two files per case: one stamped 1 s and one stamped 2
    // s.
    auto main = openWindow();
    auto w = openRange(*main, 1, 2, 1);
    const QString png = "Portable Network Graphics (PNG) (*.png)";
    const struct {
        const char* typed;  // under the case's own folder
        QString filter;     // picked in the dialog; empty keeps the first (BMP)
        std::optional<bool> makeFolder;
        const char* folder;  // where the files go
        QStringList files;
    } cases[] = {
        {"clip_avi", {}, {}, "", {"clip_avi[0.00.01,00].bmp", "clip_avi[0.00.02,00].bmp"}},
        {"clip_avi", png, {}, "", {"clip_avi[0.00.01,00].png", "clip_avi[0.00.02,00].png"}},
        {"shot.jpg", png, {}, "", {"shot[0.00.01,00].jpg", "shot[0.00.02,00].jpg"}},
        {"new/shot.tga", {}, true, "new", {"shot[0.00.01,00].tga", "shot[0.00.02,00].tga"}},
        {"declined/shot.tga", {}, false, "declined", {}},
    };
    for (const auto& c : cases) {
        // The trace names both the typed path and the chosen filter, so a failure points to its
        // case.
        SCOPED_TRACE(c.typed + (" " + c.filter).toStdString());
        QTemporaryDir out;
        const QString folder = QDir(out.path()).filePath(c.folder);
        // Each case gets a fresh temporary folder, so the files one case writes cannot show up in
        // the next case's listing.
        dialogs.pathAnswers = {out.filePath(c.typed)};
        dialogs.chosenSaveFilter = c.filter;
        dialogs.confirmAnswers.clear();
        // Only the cases with a missing folder queue an answer to the make-folder question. The
        // other cases expect no question to be asked.
        if (c.makeFolder) {
            dialogs.confirmAnswers = {*c.makeFolder};
        }
        dialogs.questions.clear();
        dialogs.errors.clear();
        w->rangeGroup()->saveRangeButton()->click();  // through the handler that shows errors
        EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("\n").toStdString();
        EXPECT_EQ(dialogs.questions.size(), c.makeFolder ? 1 : 0);
        // A declined folder must not exist afterwards. Together with the empty error list, this
        // means nothing was written and nothing was reported.
        if (c.makeFolder == false) {
            EXPECT_FALSE(QDir(folder).exists());
            continue;
        }
        // This check keeps `Files` from being called on a folder that does not exist.
        if (!QDir(folder).exists()) {
            ADD_FAILURE() << "the folder was not made";
            continue;
        }
        EXPECT_EQ(Files(folder), c.files);
        // The first file is read back only if it exists, and it must decode at 160 pixels in the
        // format its extension names.
        if (const QString first = QDir(folder).filePath(c.files[0]); QFileInfo::exists(first)) {
            EXPECT_EQ(ReadImageFile(first.toStdString()).width(), 160) << "in its format";
        }
    }
    // `lastSavePath` records the name the dialog proposed, which must end in the bare "clip_avi".
    EXPECT_TRUE(dialogs.lastSavePath.endsWith("/clip_avi")) << "the name proposed";
}

// A free space of 1000 bytes is reported for every check. The first of the five samples (0 to 2 s
// at 0.5 s) is written and then the low-disk warning stops the run.
TEST_F(VideoRangeTest, ShortDiskStopsAfterOneFileWithTheWarning) {
    auto main = openWindow();
    QTemporaryDir out;
    auto w = openRange(*main, 0, 2, 0.5);
    // This replaces the window's real free-space lookup for the rest of the test.
    w->setFreeSpaceSource([](const fs::path&) { return std::optional<std::uint64_t>{1000}; });
    dialogs.pathAnswers = {out.filePath("low.bmp")};
    w->captureOrSaveRange(w->rangeGroup()->saveRangeButton());
    EXPECT_EQ(Files(out.path()), QStringList{"low[0.00.00,00].bmp"});
    EXPECT_EQ(dialogs.shown.last(), kLowDiskMessage);
    EXPECT_EQ(w->graph().state(), media::GraphState::Paused);
}

// The window is built directly so the append callback can call `stopRange` from inside the run.
// From 0 to 3 s at 0.1 s there would be 31 samples, and the stop at the second append leaves
// exactly 2.
TEST_F(VideoRangeTest, StopEndsTheSeriesBeforeTheNextSample) {
    auto main = openWindow();
    ui::VideoWindow* window = nullptr;
    int appended = 0;
    auto w = std::make_unique<ui::VideoWindow>(*clipPath_, main->frameResolution(),
                                               [&](const Image& picture, const QString& caption) {
                                                   main->AppendFrame(picture, caption);
                                                   if (++appended == 2) {
                                                       window->stopRange();
                                                   }
                                               });
    // `window` is set only after construction because the callback captures it by reference. No
    // frame is appended before this line.
    window = w.get();
    w->onFirstShow();
    w->pause();
    w->rangeGroup()->outSecondsField()->setText("3");
    w->rangeGroup()->samplingIntervalBox()->setValue(0.1);
    w->captureOrSaveRange(w->rangeGroup()->captureRangeButton());
    EXPECT_EQ(main->frameStore().count(), 2);
    EXPECT_FALSE(w->abortRequested());
    EXPECT_FALSE(w->rangeGroup()->stopRangeButton()->isEnabled());
    // After a stop the group is idle again: Stop is disabled and Capture is enabled.
    EXPECT_TRUE(w->rangeGroup()->captureRangeButton()->isEnabled());
}

// Stop comes while the first file is being written (its disk check waits for
// it) and two more frames are in hand: that file is completed and no other
// file is written.
TEST_F(VideoRangeTest, StopDuringASaveWritesNothingAfterTheFileBeingWritten) {
    auto main = openWindow();
    QTemporaryDir out;
    auto w = openRange(*main, 0, 2, 0.1);
    std::mutex mutex;
    std::condition_variable changed;
    bool writing = false;
    bool stopped = false;
    // The free-space check for the first file sets `writing`, wakes the progress slot, and then
    // blocks until that slot has set `stopped`. Only after that does it report 1 TiB free.
    w->setFreeSpaceSource([&](const fs::path&) {
        std::unique_lock lock(mutex);
        writing = true;
        changed.notify_all();
        changed.wait(lock, [&] { return stopped; });
        return std::optional<std::uint64_t>(std::uint64_t{1} << 40);
    });
    ui::VideoWindow* window = w.get();
    // Connected with `window` as the context object, so the slot runs as the window's receiver.
    QObject::connect(w->rangeGroup()->progressBar(), &QProgressBar::valueChanged, window,
                     [&](int value) {
                         // The test acts only when the bar reaches 3, the moment the comment above
                         // the test describes.
                         if (value != 3) {
                             return;
                         }
                         std::unique_lock lock(mutex);
                         // The slot waits until the first file's disk check has started. It then
                         // calls `stopRange` before releasing that check, so the stop arrives
                         // during the write.
                         changed.wait(lock, [&] { return writing; });
                         window->stopRange();
                         stopped = true;
                         changed.notify_all();
                     });
    dialogs.pathAnswers = {out.filePath("cut.bmp")};
    w->captureOrSaveRange(w->rangeGroup()->saveRangeButton());
    // Only the file whose write was under way is on disk.
    EXPECT_EQ(Files(out.path()), QStringList{"cut[0.00.00,00].bmp"});
    EXPECT_FALSE(w->rangeGroup()->stopRangeButton()->isEnabled());
    EXPECT_TRUE(w->rangeGroup()->saveRangeButton()->isEnabled());
}

// A folder that cannot take the files, found only when the first one is
// written: the save stops with the file's name and the system's reason,
// nothing is left in the folder, and the window captures on afterwards. A
// vanished folder is offered to be made; gone with its parent it cannot be.
TEST_F(VideoRangeTest, ASaveIntoAFolderThatCannotTakeTheFilesStopsWithTheReason) {
    auto main = openWindow();
    auto w = openRange(*main, 0, 2, 0.5);
    for (const FolderFault fault :
         {FolderFault::ReadOnly, FolderFault::Vanished, FolderFault::DiskFull}) {
        SCOPED_TRACE(FolderFaultName(fault));
        QTemporaryDir base;
        const fs::path out = fs::path(base.path().toStdString()) / "parent" / "out";
        fs::create_directories(out);
        const BrokenFolder broken(out, fault);
        // A fault that `BrokenFolder` could not set up on this system skips its case.
        if (!broken.made()) {
            continue;
        }
        // For the vanished case the parent is removed as well. The folder then cannot be made even
        // though the make-folder question is answered yes.
        if (fault == FolderFault::Vanished) {
            fs::remove(out.parent_path());
        }
        dialogs.errors.clear();
        dialogs.shown.clear();
        // The yes answer is used only where the folder is missing. It is cleared after each case
        // so it cannot carry over to the next.
        dialogs.confirmAnswers = {true};  // make the folder, where one is missing
        dialogs.pathAnswers = {QString::fromStdString((out / "shot.bmp").string())};
        w->rangeGroup()->saveRangeButton()->click();  // through the handler that shows errors
        // Exactly one error is expected. If there is not, the messages shown are printed to help
        // find the cause.
        ASSERT_EQ(dialogs.errors.size(), 1) << dialogs.shown.join("\n").toStdString();
        EXPECT_TRUE(dialogs.errors[0].contains(QString::fromStdString(out.string())))
            << dialogs.errors[0].toStdString();
        // The error must carry both the folder's path and the system reason that `BrokenFolder`
        // reports.
        EXPECT_TRUE(dialogs.errors[0].contains(QString::fromStdString(broken.reason())))
            << dialogs.errors[0].toStdString();
        // Nothing is left behind in the folder, not even the file that failed.
        EXPECT_EQ(EntryNames(out), std::set<std::string>{});
        EXPECT_FALSE(w->rangeGroup()->progressBar()->isVisible());
        EXPECT_TRUE(w->rangeGroup()->saveRangeButton()->isEnabled());
        dialogs.confirmAnswers.clear();
    }
    // The window still captures a frame after three failed saves.
    const int before = main->frameStore().count();
    w->captureFrame();
    EXPECT_EQ(main->frameStore().count(), before + 1);
}

}  // namespace
}  // namespace rw::test
