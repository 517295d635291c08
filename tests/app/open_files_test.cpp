// Getting files into the main window: its keys for the frame list's buttons,
// "Recent videos", files dropped on it and its windows, and files given to the
// program.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <deque>
#include <filesystem>
#include <functional>
#include <vector>

#include "../core/test_gif.h"
#include "app/app_settings.h"
#include "app/bottom_bar.h"
#include "app/recent_videos.h"
#include "editor/editor_page.h"
#include "gif/gif_animator_page.h"
#include "main_window_fixture.h"
#include "store/frame_list_view.h"
#include "store/frame_panel.h"
#include "ui/directory_edit.h"

namespace rw::test {
namespace {

// A modal window the main window ran: its objectName and the video file
// the main window had chosen for it.
struct Shown {
    QString window;
    QString file;
    friend bool operator==(const Shown&, const Shown&) = default;
    friend void PrintTo(const Shown& s, std::ostream* os) {
        *os << s.window.toStdString() << ":" << s.file.toStdString();
    }
};

// Drags `paths` onto `target` as a file manager would; true when the drop was taken.
bool DropFiles(QWidget& target, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls << QUrl::fromLocalFile(path);
    }
    data.setUrls(urls);
    const QPoint centre = target.rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
    return drop.isAccepted();
}

class OpenFilesTest : public MainWindowFixture {
protected:
    QString file(const QString& name) const { return dir.path() + "/" + name; }

    // An empty file: the window runner never reads it.
    QString touch(const QString& name) const {
        QFile f(file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return f.fileName();
    }

    QString picture(const QString& name, int width = 24, int height = 16) const {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(file(name)));
        return file(name);
    }

    // Records every modal window; `during` runs while the window is "open".
    void recordWindows(ui::MainWindow& w, std::function<void(QDialog&)> during = {}) {
        w.setModalRunner([this, &w, during](QDialog& window) {
            shownWindows.push_back({window.objectName(), w.selectedVideoFile()});
            if (during) {
                during(window);
            }
        });
    }

    static QStringList menuEntries(const ui::MainWindow& w) {
        QStringList entries;
        for (const QAction* action : w.recentVideosMenu()->actions()) {
            if (action->isVisible() && !action->isSeparator()) {
                entries << action->text() + (action->isEnabled() ? "" : " (disabled)");
            }
        }
        return entries;
    }

    QStringList storedRecent() {
        QSettings settings(dir.path() + "/settings.ini", QSettings::IniFormat);
        settings.beginGroup(ui::SettingsGroup());
        QStringList values;
        for (int i = 1; i <= 8; ++i) {
            values << settings.value(QStringLiteral("RecentVideo%1").arg(i)).toString();
        }
        return values;
    }

    std::vector<Shown> shownWindows;
};

// The shortcuts press the frame list's buttons, so Delete asks as Remove does,
// and a text field keeps its Delete.
TEST_F(OpenFilesTest, KeysPressTheFrameListButtons) {
    auto w = openWindow();
    recordWindows(*w);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    appendFrames(*w, 3);
    w->onCommandTick();
    const QString question = "Marked image will be deleted. Are you sure?";

    const struct {
        const char* name;
        std::function<QWidget*()> focus;
        std::deque<bool> answers;
        QStringList asked;
        int framesLeft;
    } cases[] = {
        {"declined on the frame list",
         [&] { return w->framePanel()->frameList(); },
         {false},
         {question},
         3},
        {"accepted on the tabs", [&] { return w->pages(); }, {true}, {question}, 2},
        {"in the directory field",
         [&] { return w->bottomBar()->outputDirectoryEdit()->lineEdit(); },
         {true},
         {},
         2},
        {"in the resolution field",
         [&] { return w->bottomBar()->resolutionEdit(); },
         {true},
         {},
         2},
        {"in an editor field", [&] { return w->editorPage()->cropWidthField(); }, {true}, {}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        dialogs.confirmAnswers = c.answers;
        QWidget* focus = c.focus();
        focus->setFocus();
        ASSERT_TRUE(focus->hasFocus());
        QTest::keyClick(focus, Qt::Key_Delete);
        EXPECT_EQ(dialogs.shown, c.asked);
        EXPECT_EQ(w->frameStore().count(), c.framesLeft);
    }

    // On the GIF animator's list, Delete is that list's own.
    w->pages()->setCurrentIndex(1);
    w->gifPage()->commands().addBlankImage();
    w->gifPage()->controls().frameList()->setCurrentRow(0);
    w->onCommandTick();
    dialogs.shown.clear();
    w->gifPage()->controls().frameList()->setFocus();
    QTest::keyClick(w->gifPage()->controls().frameList(), Qt::Key_Delete);
    EXPECT_EQ(dialogs.shown, QStringList{"This image will be deleted. Are you sure?"});
    EXPECT_EQ(w->frameStore().count(), 2);

    // Ctrl+S asks for the save parameters of JPEG, Ctrl+P shows the print preview.
    w->pages()->setFocus();
    w->bottomBar()->outputDirectoryEdit()->setText(dir.path());
    w->bottomBar()->outputFormatList()->setCurrentIndex(1);
    QTest::keyClick(w.get(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(w.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(shownWindows, (std::vector<Shown>{{"SAVEparam", ""}, {"PrintPreviewDialog", ""}}));

    // With the frame list empty the buttons are off, and so are their keys.
    dialogs.confirmAnswers = {true};
    w->framePanel()->removeAllFrames();
    w->onCommandTick();
    dialogs.shown.clear();
    shownWindows.clear();
    w->pages()->setFocus();
    for (const Qt::Key key : {Qt::Key_S, Qt::Key_P}) {
        QTest::keyClick(w.get(), key, Qt::ControlModifier);
    }
    QTest::keyClick(w.get(), Qt::Key_Delete);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_TRUE(shownWindows.empty());
}

TEST_F(OpenFilesTest, RecentVideosListsTheOpenedFilesNewestFirstAndForgetsDeletedOnes) {
    const QString a = touch("a.avi");
    const QString b = touch("Tom & Jerry.wmv");
    {
        auto w = openWindow();
        recordWindows(*w);
        EXPECT_EQ(menuEntries(*w), (QStringList{"(none) (disabled)", "Clear list (disabled)"}));

        dialogs.pathAnswers = {a, b};
        w->openVideo();
        w->openVideo();
        EXPECT_EQ(menuEntries(*w), (QStringList{"&1 Tom && Jerry.wmv", "&2 a.avi", "Clear list"}));
        EXPECT_EQ(w->recentVideosMenu()->actions().first()->toolTip(), b);

        // Choosing an entry opens it as Open video does and moves it to the top.
        w->recentVideosMenu()->findChild<QAction*>("RecentVideo2")->trigger();
        EXPECT_EQ(shownWindows,
                  (std::vector<Shown>{{"form_video", a}, {"wmvForm", b}, {"form_video", a}}));
        EXPECT_EQ(menuEntries(*w), (QStringList{"&1 a.avi", "&2 Tom && Jerry.wmv", "Clear list"}));
        EXPECT_EQ(storedRecent(), (QStringList{a, b, "", "", "", "", "", ""}));
    }

    // A new window reads the list; a file deleted since leaves it when the menu opens.
    auto w = openWindow();
    EXPECT_EQ(w->recentVideos()->files(), (QStringList{a, b}));
    ASSERT_TRUE(QFile::remove(a));
    emit w->recentVideosMenu()->aboutToShow();
    EXPECT_EQ(menuEntries(*w), (QStringList{"&1 Tom && Jerry.wmv", "Clear list"}));
    EXPECT_EQ(storedRecent(), (QStringList{b, "", "", "", "", "", "", ""}));

    w->recentVideosMenu()->findChild<QAction*>("ClearRecentVideos1")->trigger();
    EXPECT_EQ(menuEntries(*w), (QStringList{"(none) (disabled)", "Clear list (disabled)"}));
    EXPECT_EQ(storedRecent(), QStringList(8, ""));
}

// Files dropped on the main window go where "Open video" and the frame list
// put them; the frame list keeps taking pictures itself.
TEST_F(OpenFilesTest, FilesDroppedOnTheMainWindowOpenAsVideosOrBecomeFrames) {
    auto w = openWindow();
    recordWindows(*w);
    const QString clip = touch("clip.mp4");
    const QString talk = touch("talk.MOV");
    const QString photo = picture("photo.png");
    const QString notes = touch("notes.txt");

    EXPECT_TRUE(DropFiles(*w->editorPage(), {clip, photo, notes, talk}));
    EXPECT_EQ(w->frameStore().count(), 1);
    EXPECT_EQ(w->frameStore().caption(0), "photo.png");
    EXPECT_EQ(shownWindows, (std::vector<Shown>{{"form_video", clip}, {"wmvForm", talk}}));

    // A video dropped on the frame list passes on to the window; a picture stays with the list.
    shownWindows.clear();
    EXPECT_TRUE(DropFiles(*w->framePanel()->frameList(), {clip}));
    EXPECT_TRUE(DropFiles(*w->framePanel()->frameList(), {photo}));
    EXPECT_EQ(shownWindows, (std::vector<Shown>{{"form_video", clip}}));
    EXPECT_EQ(w->frameStore().count(), 2);

    EXPECT_FALSE(DropFiles(*w->editorPage(), {notes}));
    EXPECT_EQ(w->recentVideos()->files(), (QStringList{clip, talk}));
}

// A video dropped on the open video window takes its place.
TEST_F(OpenFilesTest, AVideoDroppedOnItsWindowReplacesIt) {
    auto w = openWindow();
    const QString first = touch("first.avi");
    const QString second = touch("second.vob");
    const QString third = touch("third.mkv");
    const QString photo = picture("photo.png");
    std::deque<QStringList> drops = {{photo}, {second}, {third}, {}};
    std::vector<bool> taken;
    recordWindows(*w, [&](QDialog& window) {
        const QStringList files = drops.front();
        drops.pop_front();
        if (!files.isEmpty()) {
            taken.push_back(DropFiles(window, files));
        }
    });
    dialogs.pathAnswers = {first};
    w->openVideo();
    EXPECT_EQ(taken, (std::vector<bool>{false}));
    EXPECT_EQ(shownWindows, (std::vector<Shown>{{"form_video", first}}));

    drops = {{second}, {third}, {}};
    taken.clear();
    shownWindows.clear();
    w->openVideoFile(first);
    EXPECT_EQ(taken, (std::vector<bool>{true, true}));
    EXPECT_EQ(
        shownWindows,
        (std::vector<Shown>{{"form_video", first}, {"wmvForm", second}, {"form_video", third}}));
    EXPECT_EQ(w->selectedVideoFile(), third);
    EXPECT_EQ(w->recentVideos()->files(), (QStringList{third, second, first}));
    EXPECT_EQ(w->frameStore().count(), 0);
}

TEST_F(OpenFilesTest, PicturesAndGifsDroppedOnTheGifPageJoinTheProject) {
    auto w = openWindow();
    recordWindows(*w);
    ui::GifAnimatorPage& page = *w->gifPage();
    w->pages()->setCurrentIndex(1);
    const QString wide = picture("wide.png", 40, 20);
    const QString small = picture("small.bmp", 10, 10);
    const QString clip = touch("clip.avi");

    EXPECT_TRUE(DropFiles(page, {wide, small}));
    EXPECT_EQ(page.frameCount(), 2);
    EXPECT_EQ(page.controls().globalWidthField()->text(), "40");
    EXPECT_EQ(page.controls().globalHeightField()->text(), "20");
    EXPECT_EQ(w->frameStore().count(), 0);

    const std::filesystem::path gif = (dir.path() + "/anim.gif").toStdString();
    gif::WriteGif(gif, {3,
                        2,
                        true,
                        0,
                        {{0, 0, "012|345", gif::Control(1, 10)},
                         {0, 0, "111|111", gif::Control(1, 10)},
                         {0, 0, "222|222", gif::Control(1, 10)}}});
    const QString anim = QString::fromStdString(gif.string());
    // A GIF brings all its frames, as Open GIF does, in the order of the drop.
    EXPECT_TRUE(DropFiles(*page.controls().frameList(), {anim}));
    EXPECT_EQ(page.frameCount(), 5);
    EXPECT_EQ(page.controls().globalWidthField()->text(), "40");
    EXPECT_TRUE(DropFiles(page, {small, anim, wide}));
    EXPECT_EQ(page.frameCount(), 10);
    // A video goes on to the main window.
    EXPECT_TRUE(DropFiles(page, {clip}));
    EXPECT_EQ(page.frameCount(), 10);
    EXPECT_EQ(shownWindows, (std::vector<Shown>{{"form_video", clip}}));
}

// `reelwright FILE...`: pictures become frames, then the videos open one after the other.
TEST_F(OpenFilesTest, FilesGivenToTheProgramOpenInTheirPlaces) {
    auto w = openWindow();
    recordWindows(*w);
    const QString clip = touch("clip.webm");
    const QString player = touch("talk.asf");
    const QString photo = picture("photo.jpg");
    const QString other = touch("stream.nut");
    w->openFiles({clip, photo, player, other, picture("second.bmp")});
    EXPECT_EQ(w->frameStore().count(), 2);
    EXPECT_EQ(w->frameStore().caption(1), "second.bmp");
    // Any other file is tried as a video, as Open video's "All files" would.
    EXPECT_EQ(shownWindows, (std::vector<Shown>{
                                {"form_video", clip}, {"wmvForm", player}, {"form_video", other}}));
}

}  // namespace
}  // namespace rw::test
