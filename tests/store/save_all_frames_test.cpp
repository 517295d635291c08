/*
 * Tests that saving all stored frames from the main window asks for save parameters at most once
 * and writes one file per frame, named by its caption plus the format's extension, into the bottom
 * bar's output directory. The tests also cover an empty directory, a cancelled dialog, a missing
 * folder and a name collision. The fixture's modal runner stands in for exec(): it counts each
 * dialog, calls onShown as a real showing would, then presses OK or Cancel according to pressOk.
 * Message boxes and questions go through the inherited scripted dialogs, whose recorded texts the
 * tests compare.
 */
#include "store/save_all_frames.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <filesystem>

#include "app/bottom_bar.h"
#include "core/codecs/frame_file.h"
#include "main_window_fixture.h"
#include "store/save_params_dialog.h"
#include "ui/directory_edit.h"

namespace rw::test {
namespace {

namespace fs = std::filesystem;

// The main window with its save-parameters dialog answered by the test.
class SaveAllFramesTest : public MainWindowFixture {
protected:
    std::unique_ptr<ui::MainWindow> windowSavingTo(const QString& directory, OutputFormat format) {
        auto w = openWindow();
        w->bottomBar()->outputDirectoryEdit()->setText(directory);
        // The format is chosen by casting the enum to a list index, so this relies on the list's
        // entries being in OutputFormat order.
        w->bottomBar()->outputFormatList()->setCurrentIndex(static_cast<int>(format));
        // The runner replaces the modal loop. An ASSERT inside the lambda returns only from the
        // lambda, so a dialog of another type records a failure and is left unanswered.
        w->setModalRunner([this](QDialog& dialog) {
            ++dialogsShown;
            auto* parameters = qobject_cast<ui::SaveParamsDialog*>(&dialog);
            ASSERT_NE(parameters, nullptr);
            // No exec() runs here, so onShown is called by hand to reset the controls as a real
            // showing does.
            parameters->onShown();
            if (pressOk) {
                parameters->acceptValues();
            } else {
                dialog.reject();
            }
        });
        return w;
    }

    // Counted across every window a test opens, since the fixture lives for the whole test.
    int dialogsShown = 0;
    // Read each time a dialog is shown, so a test can switch it between the windows it opens.
    bool pressOk = true;
};

TEST_F(SaveAllFramesTest, WritesEveryFrameNamedByItsCaptionAfterOneDialog) {
    const QString out = dir.path() + "/out";
    ASSERT_TRUE(QDir().mkpath(out));
    auto w = windowSavingTo(out, OutputFormat::PNG);
    // The caption keeps its dots, bracket and comma in the file name: "clip.avi[0.00.05,2" with
    // index 0 becomes "clip.avi[0.00.05,20.png".
    appendFrames(*w, 2, "clip.avi[0.00.05,2");
    w->saveAllFrames();
    EXPECT_EQ(dialogsShown, 1);
    EXPECT_TRUE(fs::exists((out + "/clip.avi[0.00.05,20.png").toStdString()));
    EXPECT_TRUE(fs::exists((out + "/clip.avi[0.00.05,21.png").toStdString()));
    // No message box was raised; on failure their texts are joined with "|" so they can be read.
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join("|");
}

TEST_F(SaveAllFramesTest, FormatsWithoutParametersNeedNoDialog) {
    // WBMP has no parameters tab, so the runner is never called and the default caption "frame0"
    // names the file.
    auto w = windowSavingTo(dir.path(), OutputFormat::WBMP);
    appendFrames(*w, 1);
    w->saveAllFrames();
    EXPECT_EQ(dialogsShown, 0);
    EXPECT_TRUE(fs::exists((dir.path() + "/frame0.wbmp").toStdString()));
}

TEST_F(SaveAllFramesTest, CancelEmptyFolderAndMissingFolderAreHandledBeforeWriting) {
    {
        SCOPED_TRACE("no output directory");
        auto w = windowSavingTo("", OutputFormat::BMP);
        appendFrames(*w, 1);
        w->saveAllFrames();
        // An empty directory is reported before any parameters dialog is shown.
        EXPECT_EQ(dialogs.shown, QStringList({"Choose an output directory."}));
        EXPECT_EQ(dialogsShown, 0);
    }
    {
        SCOPED_TRACE("cancelled");
        dialogs.shown.clear();
        pressOk = false;
        auto w = windowSavingTo(dir.path(), OutputFormat::JPG);
        appendFrames(*w, 1);
        w->saveAllFrames();
        // After Cancel nothing is written, even though the directory exists.
        EXPECT_FALSE(fs::exists((dir.path() + "/frame0.jpg").toStdString()));
    }
    {
        SCOPED_TRACE("a missing folder is made after asking");
        dialogs.shown.clear();
        pressOk = true;
        const QString missing = dir.path() + "/new";
        auto w = windowSavingTo(missing, OutputFormat::TGA);
        appendFrames(*w, 1);
        // The single true answer accepts the question that asks to create the folder, and the file
        // is then written into it.
        dialogs.confirmAnswers = {true};
        w->saveAllFrames();
        EXPECT_EQ(dialogs.questions,
                  QStringList({"The folder:\r\n" + missing +
                               "\r\ndoes not exist. Do you want the folder to be created?"}));
        EXPECT_TRUE(fs::exists((missing + "/frame0.tga").toStdString()));
    }
}

TEST_F(SaveAllFramesTest, AFrameWithTheSameCaptionAsksBeforeReplacing) {
    auto w = windowSavingTo(dir.path(), OutputFormat::BMP);
    appendFrames(*w, 1, "same");
    // Both calls caption their frame "same0", so the second write hits the first file; the false
    // answer declines to replace it.
    appendFrames(*w, 1, "same");
    dialogs.confirmAnswers = {false};
    w->saveAllFrames();
    const QString file = dir.path() + "/same0.bmp";
    EXPECT_EQ(dialogs.questions,
              QStringList({file + " already exists.\r\nDo you want to replace it?"}));
}

// A frame is stored at the resolution the output bar shows when it arrives; a
// save writes its files at the bar's resolution and leaves the frames' alone.
TEST_F(SaveAllFramesTest, FramesTakeTheBarsResolutionWhenTheyArriveAndASaveChangesNone) {
    const QString out = dir.path() + "/out";
    ASSERT_TRUE(QDir().mkpath(out));
    auto w = windowSavingTo(out, OutputFormat::BMP);
    QLineEdit& resolution = *w->bottomBar()->resolutionEdit();
    // Reads back the resolution stored in the i-th frame's file in the store.
    const auto storedDpi = [&](int i) { return ReadFrameFile(w->frameStore().frameFile(i)).dpi; };

    resolution.setText("300");
    appendFrames(*w, 1, "a");
    // "abc" holds no whole number, so the frame that arrives next is stored at 100 dpi.
    resolution.setText("abc");
    appendFrames(*w, 1, "b");
    resolution.setText("72");
    // The save writes its files at 72 dpi but leaves the stored frames at their own resolutions.
    w->saveAllFrames();
    resolution.setText("150");
    appendFrames(*w, 1, "c");

    EXPECT_EQ(storedDpi(0), 300);
    EXPECT_EQ(storedDpi(1), 100) << "no whole number in the field";
    EXPECT_EQ(storedDpi(2), 150) << "the save before it left no resolution behind";
    EXPECT_EQ(ReadFrameFile((out + "/a0.bmp").toStdString()).dpi, 72);
    EXPECT_EQ(ReadFrameFile((out + "/b0.bmp").toStdString()).dpi, 72);
}

}  // namespace
}  // namespace rw::test
