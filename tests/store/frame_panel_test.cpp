/*
 * Exercises the frame panel inside a main window built by the fixture: removing frames after a
 * scripted confirmation, keeping the frame store, the editor's picture and the list's tooltip hint
 * in step, letting a selection drive the editor only on the editor page, and turning dropped or
 * failing picture files into frames or reported errors. Each test opens a window, fills it with
 * appendFrames or AppendFrame, answers dialogs through the fixture's dialogs object
 * (confirmAnswers queued, questions and errors recorded), then checks the store, the list model
 * and the frame files in the work folder.
 */
#include "store/frame_panel.h"

#include <gtest/gtest.h>

#include <QListView>
#include <QProgressBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <set>

#include "../core/temp_dir.h"
#include "../core/tiny_disk.h"
#include "core/codecs/frame_file.h"
#include "editor/editor_page.h"
#include "editor/image_view.h"
#include "main_window_fixture.h"
#include "store/frame_list_view.h"
#include "ui/handler.h"

namespace rw::test {
namespace {

namespace fs = std::filesystem;

using FramePanelTest = MainWindowFixture;

TEST_F(FramePanelTest, RemoveButtonsAskFirstAndKeepListEditorAndHintInStep) {
    auto w = openWindow();
    ui::FramePanel& panel = *w->framePanel();
    // The checks below read frame 0 as 64 pixels wide and frame 2 as 66, so the editor's image
    // width tells which frame it shows.
    appendFrames(*w, 3);
    w->onCommandTick();

    // Declining changes nothing but the hint.
    dialogs.confirmAnswers = {false};
    QTest::mouseClick(panel.removeMarkedButton(), Qt::LeftButton);
    EXPECT_EQ(dialogs.questions.last(), "Marked image will be deleted. Are you sure?");
    EXPECT_EQ(w->frameStore().count(), 3);
    EXPECT_EQ(panel.frameList()->toolTip(), "3 Images");

    // Removing the marked last frame with the editor showing moves the editor to frame 0.
    dialogs.confirmAnswers = {true};
    // After the appends the last frame, "2", is the marked one, so this removal takes it.
    QTest::mouseClick(panel.removeMarkedButton(), Qt::LeftButton);
    EXPECT_EQ(w->frameStore().FrameIds(), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(w->frameStore().CurrentFrameIndex(), 0);
    EXPECT_EQ(panel.selectedIndex(), 0);
    EXPECT_EQ(w->editorPage()->frameView()->image().width(), 64) << "frame 0 is in the editor";
    // Each frame lives in the work folder as a file named after its id, so the removed frame's
    // file must be gone too.
    EXPECT_FALSE(fs::exists(w->workFolder() / "2.zek"));

    // The thumbnail is marked again before the scripted removal, so that removal targets frame 1
    // whatever the declined attempt left marked.
    panel.selectThumbnail(1);
    QTest::mouseClick(panel.removeMarkedButton(), Qt::LeftButton);  // unscripted: declined
    dialogs.confirmAnswers = {true};
    panel.selectThumbnail(1);
    QTest::mouseClick(panel.removeMarkedButton(), Qt::LeftButton);
    // The hint uses the singular for one frame.
    EXPECT_EQ(panel.frameList()->toolTip(), "1 Image");

    dialogs.confirmAnswers = {true};
    // Remove-all asks its own question and empties the store.
    QTest::mouseClick(panel.removeAllButton(), Qt::LeftButton);
    EXPECT_EQ(dialogs.questions.last(), "All images will be removed. Are you sure?");
    EXPECT_EQ(w->frameStore().count(), 0);
    // An empty store has no current frame: the index is -1 and the editor shows an empty image.
    EXPECT_EQ(w->frameStore().CurrentFrameIndex(), -1);
    EXPECT_TRUE(w->editorPage()->frameView()->image().isEmpty());
    EXPECT_EQ(panel.frameList()->toolTip(), "");
    EXPECT_FALSE(fs::exists(w->workFolder() / "0.zek"));

    // With no frames left, the tick leaves all four store buttons disabled.
    w->onCommandTick();
    EXPECT_EQ(storeButtons(*w), (StoreButtons{false, false, false, false}));
}

TEST_F(FramePanelTest, TheHintFollowsTheListWhenTheNextFrameCannotBeLoaded) {
    auto w = openWindow();
    ui::FramePanel& panel = *w->framePanel();
    appendFrames(*w, 3);
    // Frame 0's file is overwritten with bytes that are not a frame, so the editor fails when it
    // moves to frame 0 after the removal below.
    std::ofstream(w->frameStore().frameFile(0), std::ios::trunc) << "BM damaged";
    w->onCommandTick();

    dialogs.confirmAnswers = {true};
    QTest::mouseClick(panel.removeMarkedButton(), Qt::LeftButton);
    ASSERT_EQ(dialogs.errors.size(), 1) << "the damaged frame 0 is reported";
    EXPECT_TRUE(dialogs.errors[0].contains("0.zek")) << dialogs.errors[0];
    EXPECT_EQ(w->frameStore().FrameIds(), (std::vector<std::string>{"0", "1"}));
    // The removal itself still happened, and the hint counts the two frames that remain.
    EXPECT_EQ(panel.frameList()->toolTip(), "2 Images");
}

TEST_F(FramePanelTest, SelectionDrivesTheEditorOnlyOnItsPage) {
    auto w = openWindow();
    ui::FramePanel& panel = *w->framePanel();
    appendFrames(*w, 3);
    EXPECT_EQ(w->frameStore().CurrentFrameIndex(), 0)
        << "every append points the editor at frame 0";

    // The last frame is marked after the appends; clicking it still opens it.
    QListView& list = *panel.frameList();
    // The list must be shown and the row scrolled into view, or visualRect gives no place a click
    // can land on.
    list.show();
    list.scrollTo(list.model()->index(2, 0));
    // Setting the current index to the row already current would change nothing, so a real mouse
    // click is sent instead.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualRect(list.model()->index(2, 0)).center());
    EXPECT_EQ(w->frameStore().CurrentFrameIndex(), 2);
    EXPECT_EQ(w->editorPage()->frameView()->image().width(), 66);

    list.setCurrentIndex(list.model()->index(0, 0));
    EXPECT_EQ(w->frameStore().CurrentFrameIndex(), 0);
    EXPECT_EQ(w->editorPage()->frameView()->image().width(), 64);
    // Frame 2 is marked again so the click on the GIF page below moves the mark to another row.
    list.setCurrentIndex(list.model()->index(2, 0));

    // Page 1 is the GIF page; there a changed selection leaves the editor's frame alone.
    w->pages()->setCurrentIndex(1);
    panel.frameList()->setCurrentIndex(panel.frameList()->model()->index(1, 0));
    EXPECT_EQ(w->frameStore().CurrentFrameIndex(), 2) << "on the GIF page a click only marks";

    // Removing one of several frames on the GIF page leaves the editor's frame alone.
    dialogs.confirmAnswers = {true};
    // The marked frame is frame 1, not the editor's, so the editor's index is expected unchanged.
    panel.removeMarkedFrame();
    EXPECT_EQ(w->frameStore().CurrentFrameIndex(), 2);

    // Back on the editor page the marked thumbnail becomes the editor's frame.
    panel.selectThumbnail(1);
    // Switching back to page 0 is what hands the marked thumbnail to the editor.
    w->pages()->setCurrentIndex(0);
    EXPECT_EQ(w->frameStore().CurrentFrameIndex(), 1);
}

TEST_F(FramePanelTest, DroppedPicturesBecomeFramesAndUnreadableOnesAreReported) {
    auto w = openWindow();
    const QString good = dir.path() + "/holiday.png";
    QImage picture(40, 30, QImage::Format_RGB888);
    picture.fill(QColor(255, 0, 0));
    ASSERT_TRUE(picture.save(good));
    const QString broken = dir.path() + "/broken.jpg";
    std::ofstream(broken.toStdString()) << "not a jpeg";

    // Only local files with picture extensions pass; the text file and the remote URL are dropped,
    // while the broken file is kept because its content is not read here.
    const QStringList dropped = ui::DroppedImageFiles(
        {QUrl::fromLocalFile(good), QUrl::fromLocalFile(dir.path() + "/notes.txt"),
         QUrl::fromLocalFile(broken), QUrl("https://example.org/a.png")});
    EXPECT_EQ(dropped, QStringList({good, broken}));

    // The readable picture becomes a frame captioned with its file name; the unreadable one
    // becomes a single error, and the progress bar ends back at 0.
    w->framePanel()->appendImageFiles(dropped);
    ASSERT_EQ(w->frameStore().count(), 1);
    EXPECT_EQ(w->frameStore().caption(0), "holiday.png");
    const FrameFileData stored = ReadFrameFile(w->frameStore().frameFile(0));
    EXPECT_EQ(stored.image.width(), 40);
    // Bytes are stored blue, green, red, so byte 2 of the first pixel is the red channel; a
    // channel swap would leave 0 there.
    EXPECT_EQ(stored.image.row(0)[2], 255) << "red stays red";
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains("broken.jpg"));
    EXPECT_EQ(w->progressBar()->value(), 0);
}

TEST_F(FramePanelTest, AFrameThatCannotBeStoredIsReportedAndNothingHalfAdded) {
    auto w = openWindow();
    appendFrames(*w, 1);
    QStringList files;
    for (const char* name : {"a.png", "b.png"}) {
        QImage picture(8, 8, QImage::Format_RGB888);
        picture.fill(Qt::blue);
        files << dir.path() + "/" + name;
        ASSERT_TRUE(picture.save(files.last()));
    }
    // With the folder gone, writing the first new frame, id 1, fails.
    fs::remove_all(w->workFolder());  // as good as a full disk for the writer

    w->framePanel()->appendImageFiles(files);
    ASSERT_EQ(dialogs.errors.size(), 1) << "one message, not one per file";
    EXPECT_TRUE(
        dialogs.errors[0].contains(QString::fromStdString((w->workFolder() / "1.zek").string())))
        << dialogs.errors[0];
    // On failure the store rolls back: no id, caption or list row is added, and id 1 is not used
    // up.
    EXPECT_EQ(w->frameStore().FrameIds(), (std::vector<std::string>{"0"}));
    EXPECT_EQ(w->frameStore().FrameCaptions(), (std::vector<std::string>{"frame0"}));
    EXPECT_EQ(w->frameStore().NextFrameId(), 1);
    EXPECT_EQ(w->framePanel()->frameList()->model()->rowCount(), 1);
}

// The work folder's disk fills up: the frame that does not fit is reported
// with the system's reason, every frame before it stays whole on the disk,
// no temporary is left beside them, and once a frame is removed the next
// one goes in.
TEST_F(FramePanelTest, AFullWorkFolderRefusesTheFrameAndKeepsEveryOneBefore) {
    // The work folder is created first so the small disk can be mounted on it; the window then
    // uses that folder, as the assertion below checks.
    const fs::path work = fs::path(dir.path().toStdString()) / "Documents" / "zek";
    fs::create_directories(work);
    const TinyDisk disk(work, "256k");
    if (!disk.mounted()) {
        GTEST_SKIP() << "only root mounts a small disk";
    }
    auto w = openWindow();
    // Appending an empty path adds the trailing separator the window's folder carries.
    ASSERT_EQ(w->workFolder(), work / "");
    const auto append = [&](int i) {
        const Image picture = flatImage(120, 100, static_cast<std::uint8_t>(i));
        // As a frame source's handler calls it, showing what it throws.
        ui::Handler([&] { w->AppendFrame(picture, "frame" + QString::number(i)); })();
    };
    int stored = 0;
    // Frames are appended until the first error; the cap of 20 ends the loop if the disk never
    // fills.
    while (dialogs.errors.isEmpty() && stored < 20) {
        append(stored);
        if (dialogs.errors.isEmpty()) {
            ++stored;
        }
    }
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains("No space left on device")) << dialogs.errors[0];
    EXPECT_TRUE(dialogs.errors[0].contains(QString::fromStdString(work.string())))
        << dialogs.errors[0];
    ASSERT_GE(stored, 2);
    ASSERT_EQ(w->frameStore().count(), stored);
    // Taking away each stored frame's file from the folder's entries must leave exactly one name,
    // so no half-written temporary remains.
    std::set<std::string> expected = EntryNames(work);
    for (int i = 0; i < stored; ++i) {
        EXPECT_EQ(ReadFrameFile(w->frameStore().frameFile(i)).image.width(), 120) << i;
        expected.erase(std::to_string(i) + ".zek");
    }
    EXPECT_EQ(expected.size(), 1u) << "nothing but the lock file besides the frames";
    EXPECT_EQ(w->framePanel()->frameList()->model()->rowCount(), stored);

    dialogs.errors.clear();
    dialogs.confirmAnswers = {true};
    // Removing a frame frees room, so the next append fits and the count returns to where it was.
    w->framePanel()->removeMarkedFrame();
    append(99);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("\n").toStdString();
    EXPECT_EQ(w->frameStore().count(), stored);
    EXPECT_EQ(w->frameStore().FrameCaptions().back(), "frame99");
}

TEST_F(FramePanelTest, DeleteKeyRemovesTheMarkedFrameAfterAsking) {
    auto w = openWindow();
    appendFrames(*w, 2);
    w->onCommandTick();
    dialogs.confirmAnswers = {true};
    QTest::keyClick(w->framePanel()->frameList(), Qt::Key_Delete);
    EXPECT_EQ(dialogs.questions, QStringList({"Marked image will be deleted. Are you sure?"}));
    EXPECT_EQ(w->frameStore().FrameIds(), (std::vector<std::string>{"0"}));
}

}  // namespace
}  // namespace rw::test
