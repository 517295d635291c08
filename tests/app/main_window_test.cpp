/*
 * Tests the main window through a fixture that opens windows against a temporary directory and a
 * scripted dialogs object, which records every message and question and feeds queued path and
 * yes/no answers. setModalRunner swaps running a modal window for a lambda, so a test can inspect
 * or edit a dialog and go on without blocking. Covered are opening videos by extension,
 * output-format hints, the capture, print, help and mail actions, settings kept in an INI file,
 * resizing, the work folder's cleanup at close and the recovery of frames left by a crashed run.
 * QDesktopServices handlers are pointed at a recorder so no outside program is started.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "app/about_dialog.h"
#include "app/app_settings.h"
#include "app/bottom_bar.h"
#include "app/help_window.h"
#include "capture/video_capture_window.h"
#include "core/base/error.h"
#include "core/codecs/frame_file.h"
#include "editor/editor_page.h"
#include "editor/image_view.h"
#include "main_window_fixture.h"
#include "store/frame_list_view.h"
#include "store/frame_panel.h"
#include "store/print_preview_dialog.h"
#include "ui/directory_edit.h"
#include "ui/link_label.h"

namespace rw::test {
namespace {

namespace fs = std::filesystem;

using MainWindowTest = MainWindowFixture;

// QDesktopServices::setUrlHandler calls its slot by name through the meta-object system, so open
// must be invokable and the class needs Q_OBJECT; the moc file included at the end of the file
// provides that code.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Every URL handed to the recorder, in order; tests expect it empty or holding exactly one.
    QList<QUrl> opened;
    Q_INVOKABLE void open(const QUrl& url) { opened << url; }
};

// The extension check ignores case (.AVI, .VOB), and a file with no extension goes to form_video
// like any extension outside the wmvForm set.
TEST_F(MainWindowTest, OpenVideoChoosesTheWindowByExtension) {
    const struct {
        const char* file;
        const char* window;   // objectName of the window shown, "" for none
        const char* message;  // "" for none
    } cases[] = {
        {"/videos/Movie.AVI", "form_video", ""},    {"/videos/a.mpe", "form_video", ""},
        {"/videos/b.divx", "form_video", ""},       {"/videos/clip.mkv", "form_video", ""},
        {"/videos/e.MP4", "form_video", ""},        {"/videos/f.m2ts", "form_video", ""},
        {"/videos/no-extension", "form_video", ""}, {"/videos/talk.wmv", "wmvForm", ""},
        {"/videos/dvd.VOB", "wmvForm", ""},         {"/videos/c.asf", "wmvForm", ""},
        {"/videos/d.mov", "wmvForm", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        dialogs.shown.clear();
        // A fresh window for each case, so the selected file and the modal runner start clean.
        auto w = openWindow();
        QString shownWindow;
        // Records which window would have been shown; nothing runs modally, so the loop never
        // waits for a user.
        w->setModalRunner([&](QDialog& window) { shownWindow = window.objectName(); });
        // The scripted file dialog answers with this path.
        dialogs.pathAnswers = {c.file};
        w->openVideo();
        EXPECT_EQ(w->selectedVideoFile(), c.file);
        EXPECT_EQ(shownWindow, c.window);
        // Every case expects no message, so the joined list must be empty.
        EXPECT_EQ(dialogs.shown.join(""), c.message);
    }

    // The dialog offers the containers FFmpeg reads, and every file.
    for (const char* pattern : {"*.avi", "*.mp4", "*.mkv", "*.webm", "*.ts", "*.m2ts", "*.mts",
                                "*.flv", "*.ogv", "*.3gp", "*.m4v", "*.vob", "*.mov"}) {
        // section(";;", 0, 0) keeps only the first filter, so every pattern has to sit in that one
        // combined filter rather than in entries of its own.
        EXPECT_TRUE(dialogs.lastFilter.section(";;", 0, 0).contains(pattern)) << pattern;
    }
    EXPECT_TRUE(dialogs.lastFilter.endsWith(";;All files (*)")) << dialogs.lastFilter.toStdString();

    // Cancelling the dialog changes nothing.
    auto w = openWindow();
    w->openVideo();
    EXPECT_EQ(w->selectedVideoFile(), "");
}

TEST_F(MainWindowTest, ChoosingAnOutputFormatNamesItInTheHints) {
    auto w = openWindow();
    QComboBox* list = w->bottomBar()->outputFormatList();
    // The tooltip keeps the form's text until a choice is made; index 0 at the end gives the
    // Windows Bitmap hint, not this text.
    EXPECT_EQ(list->toolTip(), "Output format") << "the form's text until the first choice";
    const struct {
        int index;
        const char* hint;
    } cases[] = {
        {1, "Saves an images to disk as JPEG Bitmap"},
        {4, "Saves an images to disk as PaintBrush"},
        {9, "Saves an images to disk as Adobe PDF"},
        {0, "Saves an images to disk as Windows Bitmap"},
    };
    // Indexes follow the list checked at 294: 1 is JPG, 4 PCX, 9 PDF, 0 BMP; the hint names each
    // one's long format name.
    for (const auto& c : cases) {
        list->setCurrentIndex(c.index);
        w->onOutputFormatChanged();
        EXPECT_EQ(list->toolTip(), c.hint);
        // The Save All button carries the same hint as the list.
        EXPECT_EQ(w->framePanel()->saveAllButton()->toolTip(), c.hint);
    }
}

TEST_F(MainWindowTest, TheCaptureWindowTakesAndGivesBackTheOutputSettings) {
    auto w = openWindow();
    w->bottomBar()->outputDirectoryEdit()->setText("/before");
    w->bottomBar()->outputFormatList()->setCurrentIndex(3);
    QString shown;
    w->setModalRunner([&](QDialog& dialog) {
        shown = dialog.objectName();
        // The cast holds only if Capture1 runs a VideoCaptureWindow; its objectName is checked
        // once the action returns.
        auto& capture = static_cast<ui::VideoCaptureWindow&>(dialog);
        EXPECT_EQ(capture.outputDirectoryEdit()->text(), "/before");
        EXPECT_EQ(capture.outputFormatList()->currentIndex(), 3);
        capture.outputDirectoryEdit()->setText("/after");
        capture.outputFormatList()->setCurrentIndex(9);
    });
    // The runner first sees the bottom bar's values in the capture window, then changes them;
    // after trigger returns the main window must have copied them back and refreshed the hint for
    // index 9.
    w->findChild<QAction*>("Capture1")->trigger();
    EXPECT_EQ(shown, "VideoCapForm");
    EXPECT_EQ(w->bottomBar()->outputDirectoryEdit()->text(), "/after");
    EXPECT_EQ(w->bottomBar()->outputFormatList()->currentIndex(), 9);
    EXPECT_EQ(w->bottomBar()->outputFormatList()->toolTip(),
              "Saves an images to disk as Adobe PDF");
}

TEST_F(MainWindowTest, TheCaptureMenuOpensItsTwoWindowsModally) {
    auto w = openWindow();
    QStringList shown;
    w->setModalRunner([&](QDialog& dialog) { shown << dialog.objectName(); });
    w->findChild<QAction*>("Capture1")->trigger();
    w->findChild<QAction*>("MotionDetector1")->trigger();
    // Both actions go through the modal runner, in the order they were triggered.
    EXPECT_EQ(shown, QStringList({"VideoCapForm", "MotionDetForm"}));
}

TEST_F(MainWindowTest, PrintOpensThePreviewWithTheFramesStillOnDisk) {
    auto w = openWindow();
    appendFrames(*w, 3);
    // One of the three frame files is deleted first, so the preview must still print from the two
    // left on disk.
    fs::remove(w->frameStore().frameFile(1));
    QString shown;
    QString pdf = dir.path() + "/frames.pdf";
    w->setModalRunner([&](QDialog& dialog) {
        shown = dialog.objectName();
        auto& preview = static_cast<ui::PrintPreviewDialog&>(dialog);
        EXPECT_TRUE(preview.printToPdf(pdf));
    });
    w->printFrames();
    EXPECT_EQ(shown, "PrintPreviewDialog");
    EXPECT_TRUE(fs::exists(pdf.toStdString()));
    // The progress bar is back at zero once printing ends.
    EXPECT_EQ(w->progressBar()->value(), 0);
}

TEST_F(MainWindowTest, StartsWithItsLayoutAndEveryControlFindableByName) {
    auto w = openWindow();
    EXPECT_EQ(w->windowTitle(), "Reelwright 7.4.5");
    EXPECT_EQ(w->pages()->tabText(0), "Image Editor");
    EXPECT_EQ(w->pages()->tabText(1), "GIF animator");
    EXPECT_TRUE(w->editorPageShowing());
    for (const char* name :
         {"FramePanel", "ImageEnMView1", "FramesPanel", "SpeedButton1", "SpeedButton114",
          "SpeedButton5", "SpeedButton115", "PageControl2", "TabSheet4", "TabSheet2", "FrameEditor",
          "ListBox3", "Panel5", "ResolutionEdit", "DirectoryEdit1", "ComboBox6", "Panel1",
          "ProgressBar", "ControlTimer"}) {
        // findChild searches all descendants, so each name only has to exist somewhere below the
        // window.
        EXPECT_NE(w->findChild<QObject*>(name), nullptr) << name;
    }
    EXPECT_EQ(w->framePanel()->removeMarkedButton()->toolTip(), "Removes the marked image");
    EXPECT_EQ(w->framePanel()->saveAllButton()->toolTip(),
              "Saves an images to disk as Windows Bitmap");
    QStringList formats;
    for (int i = 0; i < w->bottomBar()->outputFormatList()->count(); ++i) {
        formats << w->bottomBar()->outputFormatList()->itemText(i);
    }
    EXPECT_EQ(formats,
              QStringList({"BMP", "JPG", "GIF", "TIF", "PCX", "PNG", "TGA", "WBMP", "PS", "PDF"}));
    EXPECT_EQ(w->commandTimer()->interval(), 500);
    EXPECT_TRUE(w->commandTimer()->isActive());
    // With the store empty all four frame buttons start off.
    EXPECT_EQ(storeButtons(*w), (StoreButtons{false, false, false, false}));
    EXPECT_TRUE(fs::is_directory(w->workFolder()));
    // Appending an empty element gives a trailing separator, so the work folder must be returned
    // ending in one.
    EXPECT_EQ(w->workFolder(), fs::path(dir.path().toStdString()) / "Documents" / "zek" / "");
}

// Buttons follow the store only when onCommandTick runs; the test calls it directly instead of
// waiting for the 500 ms timer.
TEST_F(MainWindowTest, CommandsFollowTheStoreAtTheNextTick) {
    auto w = openWindow();
    appendFrames(*w, 1);
    EXPECT_EQ(storeButtons(*w), (StoreButtons{false, false, false, false}))
        << "changed before the tick";
    w->onCommandTick();
    EXPECT_EQ(storeButtons(*w), (StoreButtons{true, true, true, true}))
        << "the new frame is marked";
    w->framePanel()->frameList()->clearSelection();
    w->onCommandTick();
    // With nothing selected only the first button, which needs a marked frame, goes off.
    EXPECT_EQ(storeButtons(*w), (StoreButtons{false, true, true, true}));
}

// The first window saves at close, the INI file is read directly to check the keys, and a second
// window reads them back.
TEST_F(MainWindowTest, SettingsDefaultOnFirstRunAndRoundTripThroughClose) {
    {
        auto w = openWindow();
        EXPECT_EQ(w->bottomBar()->outputFormatList()->currentIndex(), 0);
        EXPECT_EQ(w->bottomBar()->outputDirectoryEdit()->text(), QDir::homePath());
        EXPECT_EQ(w->bottomBar()->resolutionEdit()->text(), "100");
        w->bottomBar()->outputFormatList()->setCurrentIndex(5);
        w->bottomBar()->outputDirectoryEdit()->setText("/srv/frames");
        w->bottomBar()->resolutionEdit()->setText("300");
        w->close();
    }
    {
        QSettings stored(dir.path() + "/settings.ini", QSettings::IniFormat);
        stored.beginGroup(ui::SettingsGroup());
        EXPECT_EQ(stored.value("OutFormat").toInt(), 5);
        EXPECT_EQ(stored.value("OutDir").toString(), "/srv/frames");
        EXPECT_EQ(stored.value("Resolution").toInt(), 300);
    }
    {
        auto w = openWindow();
        EXPECT_EQ(w->bottomBar()->outputFormatList()->currentIndex(), 5);
        EXPECT_EQ(w->bottomBar()->outputDirectoryEdit()->text(), "/srv/frames");
        EXPECT_EQ(w->bottomBar()->resolutionEdit()->text(), "300");
        w->bottomBar()->resolutionEdit()->setText("abc");
        w->close();
    }
    // The "abc" saved by the second window is read back as 100 when this window loads its
    // settings.
    auto w = openWindow();
    EXPECT_EQ(w->bottomBar()->resolutionEdit()->text(), "100")
        << "a resolution that is no number is kept as 100";
}

TEST_F(MainWindowTest, ResizeSnapsToTheMinimumAndStretchesTheBottomBar) {
    auto w = openWindow();
    // The window must be shown and events processed before the layout places the bottom bar.
    w->show();
    w->resize(1000, 600);
    QCoreApplication::processEvents();
    // At a width of 1000 the directory field is 695 wide and the format list starts at x 925.
    EXPECT_EQ(w->bottomBar()->outputDirectoryEdit()->width(), 695);
    EXPECT_EQ(w->bottomBar()->outputFormatList()->mapTo(w.get(), QPoint(0, 0)).x(), 925);
    w->resize(700, 400);
    QCoreApplication::processEvents();
    // A smaller size is raised to the 800 by 500 minimum.
    EXPECT_EQ(w->size(), QSize(800, 500));
}

// Only direct entries are listed; a set makes the comparison independent of order.
std::set<std::string> EntryNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// At close the program deletes what it made and nothing the user put into
// the work folder; the folder goes only when that leaves it empty.
TEST_F(MainWindowTest, CloseDeletesOnlyTheProgramsOwnFilesWithOneBeep) {
    for (const bool userFiles : {false, true}) {
        SCOPED_TRACE(userFiles ? "with the user's files" : "nothing but ours");
        beeps = 0;
        auto w = openWindow();
        appendFrames(*w, 3);
        // Removing frame 1 leaves frames 0 and 2 on disk; g0.zek is a GIF frame file the program
        // also counts as its own.
        w->frameStore().RemoveFrame(1, false);
        const fs::path work = w->workFolder();
        std::ofstream(work / "g0.zek") << "a GIF frame";
        if (userFiles) {
            std::ofstream(work / "saved.jpg") << "the user's picture";
            fs::create_directories(work / "sub");
            // Its name matches a frame file, but it lies in the user's subfolder, so cleanup must
            // not reach into it.
            std::ofstream(work / "sub" / "0.zek") << "the user's";
        }
        w->close();
        if (userFiles) {
            EXPECT_EQ(EntryNames(work), (std::set<std::string>{"saved.jpg", "sub"}));
            EXPECT_TRUE(fs::exists(work / "sub" / "0.zek"));
        } else {
            // Nothing of the user's was there, so the emptied folder is removed too.
            EXPECT_FALSE(fs::exists(work));
        }
        // Exactly one beep per close, and no dialog.
        EXPECT_EQ(beeps, 1);
        EXPECT_TRUE(dialogs.shown.isEmpty());
    }
}

// Frames of a run that crashed are offered back at start. Taken back, they
// come first in the list and new captures never overwrite them; declined,
// they are deleted. What cannot be taken back (GIF frames, temporaries, a
// frame cut short) goes either way.
TEST_F(MainWindowTest, FramesLeftByACrashedRunAreOfferedBack) {
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer ? "restored" : "declined");
        const fs::path zek = fs::path(dir.path().toStdString()) / "Documents" / "zek";
        fs::create_directories(zek);
        const Image first = flatImage(30, 20, 60);
        const Image second = flatImage(40, 20, 200);
        // Two readable frames (4, 11), one cut short (7), a GIF frame and a partial temporary
        // file; only the three numbered .zek files are counted in the question.
        WriteFrameFile(zek / "4.zek", first, 96);
        WriteFrameFile(zek / "11.zek", second, 96);
        std::ofstream(zek / "7.zek") << "cut short";
        std::ofstream(zek / "g2.zek") << "a GIF frame";
        std::ofstream(zek / ".12.zek.4242.part") << "half";
        dialogs.shown.clear();
        dialogs.questions.clear();
        // The single question takes this answer from the queue.
        dialogs.confirmAnswers = {answer};

        auto w = openWindow();
        ASSERT_EQ(w->workFolder(), zek / "");
        EXPECT_EQ(dialogs.questions,
                  QStringList{"Frames from an earlier session that did not close properly were "
                              "found (3). Restore them into the frame list?"});
        // Enter keeps the frames: only an explicit No throws them away.
        EXPECT_EQ(dialogs.questionDefaults.back(), ui::UserDialogs::DefaultAnswer::Yes);
        FrameStore& store = w->frameStore();
        if (answer) {
            // Frame 7 cannot be read, so two of three come back, in numeric order 4 then 11, and
            // the last one is selected.
            ASSERT_EQ(store.count(), 2);
            EXPECT_EQ(store.FrameCaptions(),
                      (std::vector<std::string>{"Restored 1", "Restored 2"}));
            EXPECT_EQ(store.thumbnail(0), first);
            EXPECT_EQ(store.thumbnail(1), second);
            EXPECT_EQ(w->framePanel()->selectedIndex(), 1);
            EXPECT_EQ(dialogs.shown.last(), "1 of the frames could not be read and were removed.");
        } else {
            EXPECT_EQ(store.count(), 0);
            // When declined, the question was the only thing shown: no report about unreadable
            // frames.
            EXPECT_EQ(dialogs.shown, dialogs.questions);
        }
        appendFrames(*w, 1, "new");
        // When restored the new frame gets 12, one past the highest restored id 11, so it cannot
        // overwrite 4.zek or 11.zek; when declined numbering starts again at 0.
        const std::string newId = answer ? "12" : "0";
        EXPECT_EQ(store.frameId(store.count() - 1), newId);
        // The lock file stays in the folder while the window is open.
        std::set<std::string> files = {".reelwright.lock", newId + ".zek"};
        if (answer) {
            files.insert({"4.zek", "11.zek"});
            EXPECT_EQ(ReadFrameFile(zek / "4.zek").image, first);
            EXPECT_EQ(ReadFrameFile(zek / "11.zek").image, second);
        }
        EXPECT_EQ(EntryNames(zek), files);

        w->close();
        // In both passes everything left is the program's own, so close removes the whole folder.
        EXPECT_FALSE(fs::exists(zek));
    }
    // A clean start asks nothing.
    dialogs.questions.clear();
    auto w = openWindow();
    EXPECT_TRUE(dialogs.questions.isEmpty());
}

TEST_F(MainWindowTest, ASecondInstanceKeepsItsOwnFrames) {
    auto first = openWindow();
    auto second = openWindow();
    // Each window needs a work folder of its own, or closing one would delete the other's frames.
    ASSERT_NE(first->workFolder(), second->workFolder());
    appendFrames(*first, 1);
    appendFrames(*second, 1);
    second->close();
    EXPECT_TRUE(fs::exists(first->workFolder() / "0.zek"));
    // Closing the second window removes its folder and leaves the first one's 0.zek in place.
    EXPECT_FALSE(fs::exists(second->workFolder()));
}

TEST_F(MainWindowTest, AFolderThatCannotBeMadeIsReported) {
    // A plain file named Documents blocks creating the work folder, and opening the window throws
    // Error.
    std::ofstream(dir.path().toStdString() + "/Documents") << "not a folder";
    EXPECT_THROW(openWindow(), Error);
}

TEST_F(MainWindowTest, HelpContentAndWebPageShowTheBuiltInPageInTheProgramsOwnWindow) {
    // No desktop program is asked for the page: a recorder stands in for one.
    UrlRecorder recorder;
    const char* const schemes[] = {"file", "http", "https"};
    for (const char* scheme : schemes) {
        QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    }
    // The guard restores the handlers even when an ASSERT below returns early.
    const auto unset = qScopeGuard([&] {
        for (const char* scheme : schemes) {
            QDesktopServices::unsetUrlHandler(scheme);
        }
    });
    auto w = openWindow();
    w->show();
    w->activateWindow();
    // F1 is a key shortcut, so the window must be active for the key click to reach it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // No help window exists until one is asked for.
    EXPECT_EQ(w->helpWindow(), nullptr);
    QTest::keyClick(w.get(), Qt::Key_F1);
    ui::HelpWindow* help = w->helpWindow();
    ASSERT_NE(help, nullptr) << "F1 opens the help window";
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowTitle(), "Reelwright help");
    EXPECT_TRUE(help->browser()->toPlainText().contains("Captured frames"));
    const int topOfPage = help->browser()->verticalScrollBar()->value();

    // Web page is the About section of the same page, in the same window.
    help->resize(400, 200);
    w->showHomePage();
    EXPECT_EQ(w->helpWindow(), help);
    EXPECT_EQ(help->browser()->source().fragment(), "about");
    EXPECT_GT(help->browser()->verticalScrollBar()->value(), topOfPage);
    help->close();
    // Content1 shows the same window again, scrolled back to the top.
    w->findChild<QAction*>("Content1")->trigger();
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->browser()->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(recorder.opened.isEmpty());
}

TEST_F(MainWindowTest, EmailUsOpensAMailWithTheSubject) {
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler("mailto", &recorder, "open");
    auto w = openWindow();
    w->writeToSupport();
    QDesktopServices::unsetUrlHandler("mailto");
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened[0].scheme(), "mailto");
    // FullyDecoded turns the percent-encoded subject back into plain text before comparing.
    EXPECT_EQ(QUrlQuery(recorder.opened[0]).queryItemValue("subject", QUrl::FullyDecoded),
              "Feedback (Reelwright)");
}

TEST_F(MainWindowTest, FolderButtonFillsTheOutputDirectory) {
    auto w = openWindow();
    dialogs.pathAnswers = {"/srv/pictures"};
    QTest::mouseClick(w->bottomBar()->outputDirectoryEdit()->browseButton(), Qt::LeftButton);
    EXPECT_EQ(w->bottomBar()->outputDirectoryEdit()->text(), "/srv/pictures");
    // No path answer is queued now, so the dialog acts as cancelled and the field keeps its text.
    QTest::mouseClick(w->bottomBar()->outputDirectoryEdit()->browseButton(),
                      Qt::LeftButton);  // cancelled
    EXPECT_EQ(w->bottomBar()->outputDirectoryEdit()->text(), "/srv/pictures");
}

TEST_F(MainWindowTest, AboutBoxShowsProductVersionAndLinks) {
    auto w = openWindow();
    const ui::AboutDialog& about = *w->aboutDialog();
    EXPECT_EQ(about.windowTitle(), "About");
    EXPECT_EQ(about.size(), QSize(268, 178));
    QStringList texts;
    for (const QLabel* label : about.findChildren<QLabel*>()) {
        texts << label->text();
    }
    // contains compares whole label texts, so each of these strings must be a label's exact text.
    for (const char* text : {"Reelwright", "Version 7.4.5", "Home Page:", "Support:"}) {
        EXPECT_TRUE(texts.contains(text)) << text;
    }
    EXPECT_EQ(QUrlQuery(about.supportLink()->url()).queryItemValue("subject", QUrl::FullyDecoded),
              "Information request");
    EXPECT_EQ(about.homePageLink()->url().fragment(), "about");
    // The support link's text must be drawn in plain blue.
    EXPECT_EQ(about.supportLink()->palette().color(QPalette::WindowText), QColor(Qt::blue));
}

}  // namespace
}  // namespace rw::test

#include "main_window_test.moc"
