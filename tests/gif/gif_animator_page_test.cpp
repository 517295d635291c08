/*
 * Tests the GIF animator page: its project of frames, the frame list labels, the canvas view with
 * offsets, the background colour, the clipboard, importing captured frames, image series and GIF
 * files, and the layout of its command buttons. Helpers give each test frame a tag byte, append
 * frames straight to the page's project and then call projectChanged so the list and fields catch
 * up. Reading the tags back shows the order of the frames. Dialog answers are queued in the
 * fixture's `dialogs` before a command runs; an empty queue acts as a cancel or a "no", and
 * messages and errors are read back from the same record.
 */
#include "gif/gif_animator_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "../core/test_gif.h"
#include "core/codecs/frame_file.h"
#include "core/gif/transition_effects.h"
#include "gif/gif_frame_view.h"
#include "gif/image_series_dialog.h"
#include "main_window_fixture.h"
#include "ui/handler.h"
#include "ui/image_conversion.h"
#include "ui/spin_buttons.h"

namespace rw::test {
namespace {

namespace fs = std::filesystem;

// Fills the page's project directly and reads back frame order and list labels, so a test does not
// have to go through the file dialogs.
class GifAnimatorPageTest : public MainWindowFixture {
protected:
    static ui::GifAnimatorPage& page(ui::MainWindow& w) { return *w.gifPage(); }

    // A picture whose every pixel holds `tag` in blue, so positions can be told apart.
    static Image Tagged(int tag, int width = 8, int height = 6) {
        // The first byte of every pixel is `tag` and the other two are 10 and 20; a frame with tag
        // 0 therefore reads back as Rgb{20, 10, 0} in the eyedropper test.
        Image image(width, height);
        image.fill(static_cast<std::uint8_t>(tag), 10, 20);
        return image;
    }

    static std::vector<int> tags(ui::MainWindow& w) {
        std::vector<int> result;
        GifProject& project = page(w).project();
        for (int p = 0; p < project.count(); ++p) {
            const Image image = project.frameImage(p);
            // An empty frame image is recorded as -1, so it can never match a tag.
            result.push_back(image.isEmpty() ? -1 : image.row(0)[0]);
        }
        return result;
    }

    static QStringList labels(ui::MainWindow& w) {
        QStringList result;
        for (int i = 0; i < page(w).controls().frameList()->count(); ++i) {
            result << page(w).controls().frameList()->item(i)->text();
        }
        return result;
    }

    // Frames get tags 0 to count - 1 and a delay of 100 each. The global size is grown to fit
    // them, and projectChanged must follow so the list and size fields are rebuilt.
    static void addFrames(ui::MainWindow& w, int count, int width = 8, int height = 6) {
        GifProject& project = page(w).project();
        for (int i = 0; i < count; ++i) {
            project.appendFrame(Tagged(i, width, height), 100);
        }
        project.growGlobalSize(width, height);
        page(w).projectChanged();
    }

    static void selectPosition(ui::MainWindow& w, int position) {
        page(w).controls().frameList()->setCurrentRow(position);
    }

    fs::path writeImageFile(const std::string& name, const Image& image) {
        // Writes into the fixture's temporary directory, so each test gets its own files.
        const fs::path path = fs::path(dir.path().toStdString()) / name;
        WriteFrameFile(path, image, 100);
        return path;
    }
};

TEST_F(GifAnimatorPageTest, ButtonsFollowTheProjectAndTheSelection) {
    auto w = openWindow();
    ui::GifAnimatorPage& p = page(*w);
    auto enabled = [&](const char* name) { return p.button(name)->isEnabled(); };
    w->onCommandTick();
    EXPECT_FALSE(enabled("SpeedButton23"));
    EXPECT_FALSE(enabled("SpeedButton22"));
    EXPECT_TRUE(enabled("SpeedButton19"));

    // Frames go both into the window's frame store and into the GIF project before the tick, and
    // selecting position 2 makes it the last of three.
    appendFrames(*w, 1);
    addFrames(*w, 3);
    selectPosition(*w, 2);
    w->onCommandTick();
    EXPECT_TRUE(enabled("SpeedButton23"));
    EXPECT_TRUE(enabled("SpeedButton22"));
    EXPECT_TRUE(enabled("SpeedButton17"));
    EXPECT_FALSE(enabled("SpeedButton18"));  // the last frame cannot move down
    EXPECT_FALSE(enabled("SpeedButton2"));   // nor have a transition after it
    selectPosition(*w, 0);
    w->onCommandTick();
    EXPECT_FALSE(enabled("SpeedButton17"));
    EXPECT_TRUE(enabled("SpeedButton2"));
}

TEST_F(GifAnimatorPageTest, TransitionGoesBetweenTheSelectedFrameAndTheNext) {
    auto w = openWindow();
    ui::GifAnimatorPage& p = page(*w);
    addFrames(*w, 5);
    selectPosition(*w, 2);
    // The transition list is indexed by the TransitionKind value.
    p.controls().transitionList()->setCurrentIndex(static_cast<int>(TransitionKind::CrossDissolve));
    p.button("SpeedButton2")->click();

    // Cross-dissolving position 2 into 3 inserts 9 in-between frames after position 2: 5 + 9 = 14.
    // The labels are renumbered 1 to 14, and the old frames 3 and 4 move to positions 12 and 13.
    ASSERT_EQ(p.project().count(), 14);
    EXPECT_EQ(labels(*w).size(), 14);
    EXPECT_EQ(labels(*w).front(), "Image 1");
    EXPECT_EQ(labels(*w).back(), "Image 14");
    // The selection stays on the frame the transition starts from.
    EXPECT_EQ(p.selectedIndex(), 2);
    const std::vector<int> t = tags(*w);
    EXPECT_EQ((std::vector<int>{t[0], t[1], t[2], t[12], t[13]}),
              (std::vector<int>{0, 1, 2, 3, 4}));
    // Cross-dissolving 2 into 3; halfway, 2.5 goes to the even 2.
    for (int step = 1; step <= 9; ++step) {
        EXPECT_EQ(t[static_cast<std::size_t>(2 + step)], step <= 5 ? 2 : 3) << step;
    }
    EXPECT_EQ(w->progressBar()->value(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // With the last frame selected nothing happens.
    selectPosition(*w, 13);
    p.commands().addTransition();
    EXPECT_EQ(p.project().count(), 14);
}

TEST_F(GifAnimatorPageTest, AddedImageGoesBeforeTheSelectionWhichMovesToTheLastLabel) {
    auto w = openWindow();
    ui::GifAnimatorPage& p = page(*w);
    // A 30 x 20 file tagged 50, used both for the empty-project case and for insertion.
    const fs::path file = writeImageFile("added.bmp", Tagged(50, 30, 20));
    dialogs.pathAnswers = {QString::fromStdString(file.string())};
    p.commands().addImage();
    // The first image of an empty project sets the global size.
    EXPECT_EQ(p.controls().globalWidthField()->text(), "30");
    EXPECT_EQ(p.controls().globalHeightField()->text(), "20");

    // Clears the project so that the following insertion test starts from five known frames.
    p.project().removeAll();
    p.projectChanged();
    addFrames(*w, 5);
    selectPosition(*w, 2);
    dialogs.pathAnswers = {QString::fromStdString(file.string())};
    p.commands().addImage();
    // The image is inserted at the selected position 2, pushing the old frames 2 to 4 along; the
    // selection then moves to the last position, 5.
    EXPECT_EQ(tags(*w), (std::vector<int>{0, 1, 50, 2, 3, 4}));
    EXPECT_EQ(p.selectedIndex(), 5);
    EXPECT_EQ(labels(*w).size(), 6);

    // The path answer queue is empty now, so the file dialog counts as cancelled.
    p.commands().addImage();  // cancelled: nothing added
    EXPECT_EQ(p.project().count(), 6);
}

TEST_F(GifAnimatorPageTest, RemovingAsksFirstAndKeepsLabelsInOrder) {
    auto w = openWindow();
    ui::GifAnimatorPage& p = page(*w);
    addFrames(*w, 3);
    selectPosition(*w, 1);
    // No confirm answer is queued, so the question is answered no and nothing is removed.
    p.commands().removeSelectedFrame();  // declined
    EXPECT_EQ(p.project().count(), 3);
    dialogs.confirmAnswers = {true};
    p.commands().removeSelectedFrame();
    EXPECT_EQ(dialogs.questions.back(), "This image will be deleted. Are you sure?");
    // Position 1 (tag 1) goes; the labels are renumbered from 1 and the selection stays at
    // position 1, now tag 2.
    EXPECT_EQ(tags(*w), (std::vector<int>{0, 2}));
    EXPECT_EQ(labels(*w), (QStringList{"Image 1", "Image 2"}));
    EXPECT_EQ(p.selectedIndex(), 1);

    dialogs.confirmAnswers = {true};
    p.commands().removeAllFrames();
    EXPECT_EQ(dialogs.questions.back(), "All images will be deleted. Are you sure?");
    EXPECT_EQ(p.project().count(), 0);
    EXPECT_TRUE(labels(*w).isEmpty());
    // Removing everything also zeroes the global size fields and empties the canvas.
    EXPECT_EQ(p.controls().globalWidthField()->text(), "0");
    EXPECT_EQ(p.controls().frameSizeLabel()->text(), "0x0");
    EXPECT_TRUE(p.controls().frameView()->canvas().isEmpty());
}

TEST_F(GifAnimatorPageTest, FrameViewShowsTheFrameAtItsOffsetsOnTheCanvas) {
    auto w = openWindow();
    ui::GifAnimatorPage& p = page(*w);
    addFrames(*w, 2, 8, 6);
    // Typing a global width of 20 widens the view to 20 pixels while the frame stays 8 x 6.
    p.controls().globalWidthField()->setText("20");
    selectPosition(*w, 1);
    EXPECT_EQ(p.controls().frameSizeLabel()->text(), "8x6");
    EXPECT_EQ(p.controls().frameView()->width(), 20);
    p.controls().leftOffsetSpinner()->step(1);  // left offset 1
    p.controls().topOffsetField()->setText("-2");
    // The left offset 1 and top offset -2 are stored in frame 1's record in the project.
    EXPECT_EQ(p.project().frame(1), (GifFrame{1, 1, -2}));
    const Image& canvas = p.controls().frameView()->canvas();
    // The canvas is white background except where the frame lies: frame columns 0 to 7 land on
    // canvas columns 1 to 8, and frame rows 0 to 5 move up by 2 onto canvas rows 0 to 3, so row 4
    // is background again.
    EXPECT_EQ(canvas.row(0)[0], 255);      // background column 0
    EXPECT_EQ(canvas.row(0)[3], 1);        // the frame from column 1
    EXPECT_EQ(canvas.row(3)[3 * 8], 1);    // its last column, 8
    EXPECT_EQ(canvas.row(4)[3 * 1], 255);  // rows past its moved-up bottom
    // Choosing frame 0 loads its own offsets.
    selectPosition(*w, 0);
    EXPECT_EQ(p.controls().leftOffsetField()->text(), "0");
    // Selecting frame 0 loads its offset into the fields without changing frame 1's stored
    // offsets.
    EXPECT_EQ(p.project().frame(1), (GifFrame{1, 1, -2}));
}

TEST_F(GifAnimatorPageTest, EyedropperTakesTheBackgroundFromTheView) {
    auto w = openWindow();
    ui::GifAnimatorPage& p = page(*w);
    addFrames(*w, 1);
    selectPosition(*w, 0);
    // A press while the eyedropper toggle is up leaves the white background as it was.
    p.commands().onFrameViewPressed(QPoint(2, 2));  // the toggle is up: nothing
    EXPECT_EQ(p.project().background(), (Rgb{255, 255, 255}));
    p.button("SpeedButton4")->click();
    EXPECT_EQ(p.controls().frameView()->cursor().shape(), Qt::BitmapCursor);
    // With the toggle down, the press takes the colour under (2, 2), which is the tag 0 frame. The
    // toggle then pops up and the arrow cursor returns.
    p.commands().onFrameViewPressed(QPoint(2, 2));
    EXPECT_EQ(p.project().background(), (Rgb{20, 10, 0}));
    EXPECT_FALSE(p.button("SpeedButton4")->isChecked());
    EXPECT_EQ(p.controls().frameView()->cursor().shape(), Qt::ArrowCursor);

    // The colour dialog's answer is queued, so chooseBackgroundColour sets the background straight
    // from it.
    dialogs.colourAnswers = {QColor(1, 2, 3)};
    p.commands().chooseBackgroundColour();
    EXPECT_EQ(p.project().background(), (Rgb{1, 2, 3}));
}

TEST_F(GifAnimatorPageTest, ClipboardCopiesTheCanvasAndPastesOverTheSelectedFrame) {
    auto w = openWindow();
    ui::GifAnimatorPage& p = page(*w);
    addFrames(*w, 2);
    selectPosition(*w, 1);
    // The clipboard holds only text, so pasting reports a message and changes nothing.
    QApplication::clipboard()->setText("words");
    p.commands().pasteOverSelected();
    EXPECT_EQ(dialogs.shown.back(), "Clipboard does not contain graphic objects");

    // An offset on frame 1 makes the copied canvas differ from the bare frame.
    p.project().setOffset(1, 3, 0);
    p.commands().copyCanvas();
    EXPECT_EQ(ui::ToImage(QApplication::clipboard()->image()), p.controls().frameView()->canvas());
    // copy() gives the clipboard its own QImage pixel data, which does not depend on the temporary
    // tagged Image.
    QApplication::clipboard()->setImage(ui::WrapImage(Tagged(77, 5, 4)).copy());
    p.commands().pasteOverSelected();
    // The pasted image replaces frame 1 whole; its offset goes back to 0 and the size label
    // follows the new 5 x 4 picture.
    EXPECT_EQ(tags(*w), (std::vector<int>{0, 77}));
    EXPECT_EQ(p.project().frame(1).offsetX, 0);
    EXPECT_EQ(p.controls().frameSizeLabel()->text(), "5x4");
}

TEST_F(GifAnimatorPageTest, CapturedFramesGoIntoTheProjectAndBackToTheList) {
    auto w = openWindow();
    ui::GifAnimatorPage& p = page(*w);
    appendFrames(*w, 3);
    // The button is enabled by hand because no command tick has run since the capture frames were
    // appended.
    p.button("SpeedButton23")->setEnabled(true);
    p.commands().loadCapturedFrames();
    EXPECT_EQ(p.project().count(), 3);
    EXPECT_EQ(labels(*w).size(), 3);
    // The global width comes from the widest captured frame, and no row is selected after the
    // load.
    EXPECT_EQ(p.controls().globalWidthField()->text(), "66");  // the widest of 64, 65, 66
    EXPECT_EQ(p.selectedIndex(), -1);

    // The three project frames are appended after the store's three, with captions of a six-digit
    // position in brackets; the current frame stays 0.
    p.commands().copyFramesToFrameList();
    ASSERT_EQ(w->frameStore().count(), 6);
    EXPECT_EQ(w->frameStore().caption(3), "[000001]");
    EXPECT_EQ(w->frameStore().caption(5), "[000003]");
    EXPECT_EQ(w->frameStore().CurrentFrameIndex(), 0);
}

TEST_F(GifAnimatorPageTest, SeriesIsAppendedInListOrderAndTheListEmptiedAfterwards) {
    auto w = openWindow();
    ui::GifAnimatorPage& p = page(*w);
    const fs::path folder = fs::path(dir.path().toStdString()) / "series";
    fs::create_directory(folder);
    WriteFrameFile(folder / "a.bmp", Tagged(60, 320, 240), 100);
    WriteFrameFile(folder / "b.bmp", Tagged(61, 400, 300), 100);
    WriteFrameFile(folder / "c.bmp", Tagged(62, 320, 240), 100);
    bool accept = false;
    // Stands in for running the series dialog: it picks the folder, selects every file, adds them
    // to the chosen list, then accepts or rejects depending on `accept`.
    w->setModalRunner([&](QDialog& window) {
        auto& series = dynamic_cast<ui::ImageSeriesDialog&>(window);
        series.setFolder(QString::fromStdString(folder.string()));
        series.fileList()->selectAll();
        series.addSelectedFiles();
        accept ? series.accept() : series.reject();
    });
    // Rejecting adds nothing, but the three chosen files stay in the dialog's list.
    p.commands().addImageSeries();  // cancelled: the list stays for next time
    EXPECT_EQ(p.project().count(), 0);
    EXPECT_EQ(p.seriesDialog()->chosenFiles().size(), 3);

    // Empties the chosen list so the accepted run below adds each file once, to a project emptied
    // after having a selection.
    p.seriesDialog()->clearChosen();
    addFrames(*w, 1);
    selectPosition(*w, 0);
    p.project().removeAll();
    p.projectChanged();
    accept = true;
    p.commands().addImageSeries();
    // The files go in list order (a, b, c). Only a's 320 x 240 sets the global size, not b's 400 x
    // 300.
    EXPECT_EQ(tags(*w), (std::vector<int>{60, 61, 62}));
    EXPECT_EQ(labels(*w).size(), 3);
    // Only the first image of an empty project sets the global size.
    EXPECT_EQ(p.controls().globalWidthField()->text(), "320");
    EXPECT_EQ(p.controls().globalHeightField()->text(), "240");
    EXPECT_TRUE(p.seriesDialog()->chosenFiles().isEmpty());
    EXPECT_EQ(w->progressBar()->value(), 0);

    // An unreadable file ends the add; what came before stays and the list is emptied.
    fs::remove(folder / "b.bmp");
    std::ofstream(folder / "b.bmp") << "not a picture";
    p.button("SpeedButton26")->click();
    // a is added before b fails, so the count goes from 3 to 4. There is one error, and the chosen
    // list is still emptied.
    EXPECT_EQ(p.project().count(), 4);
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(p.seriesDialog()->chosenFiles().isEmpty());
    EXPECT_EQ(labels(*w).size(), 4);
}

TEST_F(GifAnimatorPageTest, OpenedGifIsAppendedShownAndSetsTheDelay) {
    auto w = openWindow();
    ui::GifAnimatorPage& p = page(*w);
    addFrames(*w, 1, 2, 2);
    const fs::path file = fs::path(dir.path().toStdString()) / "clip.gif";
    // A 4 x 3 GIF with two frames; the size is checked below through the global size fields.
    test::gif::WriteGif(file, {4,
                               3,
                               true,
                               0,
                               {{0, 0, "012|345|678", test::gif::Control(1, 10)},
                                {0, 0, "9ab|cde|f01", test::gif::Control(1, 7)}}});
    // No path is queued, so the open is cancelled, leaving one frame and the selection at 0.
    p.commands().openGif();  // cancelled: only the view refreshes
    EXPECT_EQ(p.project().count(), 1);
    EXPECT_EQ(p.selectedIndex(), 0);

    dialogs.pathAnswers = {QString::fromStdString(file.string())};
    p.commands().openGif();
    // The two GIF frames are appended after the existing one. The selection stays at position 0,
    // whose 2 x 2 frame sets the size label.
    EXPECT_EQ(p.project().count(), 3);
    EXPECT_EQ(labels(*w).size(), 3);
    EXPECT_EQ(p.controls().frameDelayField()->text(), "70");
    EXPECT_EQ(p.project().frameDelay(), 70);
    EXPECT_EQ(p.controls().globalWidthField()->text(), "4");
    EXPECT_EQ(p.controls().globalHeightField()->text(), "3");
    EXPECT_EQ(p.selectedIndex(), 0);
    EXPECT_EQ(p.controls().frameSizeLabel()->text(), "2x2");
    // The bar is idle again, not left in its busy animation.
    EXPECT_EQ(w->progressBar()->value(), 0);
    // A QProgressBar with minimum equal to maximum shows the busy animation, so a wider range
    // means the bar is back to normal.
    EXPECT_GT(w->progressBar()->maximum(), w->progressBar()->minimum());

    p.commands().copyFramesToFrameList();
    // Frames from a GIF carry the file name before the six-digit position in their caption; store
    // index 2 is the third project frame.
    EXPECT_EQ(w->frameStore().caption(2), "clip.gif[000003]");
}

// Damaged GIFs: one message naming the file and the damage; the frames read
// before a cut stay in the project (frames are appended as they are read),
// nothing else is added, the bar is idle, and a whole GIF opens after.
TEST_F(GifAnimatorPageTest, DamagedGifsAreReportedKeepingOnlyTheFramesReadBeforeTheDamage) {
    auto w = openWindow();
    ui::GifAnimatorPage& p = page(*w);
    addFrames(*w, 2);
    const fs::path good = fs::path(dir.path().toStdString()) / "good.gif";
    // A three-frame GIF whose bytes are the base for the cut and corrupt cases below.
    test::gif::WriteGif(good, {4,
                               3,
                               true,
                               0,
                               {{0, 0, "012|345|678", test::gif::Control(1, 10)},
                                {0, 0, "9ab|cde|f01", test::gif::Control(1, 7)},
                                {0, 0, "876|543|210", test::gif::Control(1, 7)}}});
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string corrupt = bytes;
    // Changes every other byte from offset 6 on, leaving the first six bytes as written.
    for (std::size_t i = 6; i < corrupt.size(); i += 2) {
        corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
    }
    const struct {
        const char* what;
        std::optional<std::string> bytes;  // none: a folder of the name
        const char* reason;
        int framesKept;
    } cases[] = {
        {"empty", std::string(), "the file is truncated", 0},
        {"cut off after the first frame", bytes.substr(0, bytes.size() * 2 / 3),
         "the file is truncated", 1},
        {"corrupt", corrupt, "the file is damaged", 0},
        {"a folder", std::nullopt, "Is a directory", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = fs::path(dir.path().toStdString()) / (std::string(c.what) + ".gif");
        if (c.bytes) {
            std::ofstream(file, std::ios::binary) << *c.bytes;
        } else {
            // A directory with the .gif name makes the open fail before any frame is read.
            fs::create_directory(file);
        }
        dialogs.errors.clear();
        const int before = p.project().count();
        dialogs.pathAnswers = {QString::fromStdString(file.string())};
        // Runs openGif through the same ui::Handler wrapper as its button, so each failure must
        // end in exactly one error dialog.
        ui::Handler([&] { p.commands().openGif(); })();  // as its button calls it
        ASSERT_EQ(dialogs.errors.size(), 1);
        EXPECT_EQ(dialogs.errors[0].toStdString(),
                  "Cannot read the image " + file.string() + ": " + c.reason);
        // Only the frames read before the damage stay: after the four cases the count is 2 + 1 =
        // 3.
        EXPECT_EQ(p.project().count(), before + c.framesKept);
        EXPECT_EQ(labels(*w).size(), before + c.framesKept);
        EXPECT_EQ(w->progressBar()->value(), 0);
    }
    dialogs.errors.clear();
    dialogs.pathAnswers = {QString::fromStdString(good.string())};
    ui::Handler([&] { p.commands().openGif(); })();
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("\n").toStdString();
    // The whole GIF still opens after the failures, adding its three frames: 3 + 3 = 6.
    EXPECT_EQ(p.project().count(), 6);
}

TEST_F(GifAnimatorPageTest, FrameListKeysMoveAndRemoveTheSelectedFrame) {
    auto w = openWindow();
    ui::GifAnimatorPage& p = page(*w);
    w->pages()->setCurrentWidget(&p);
    w->show();
    addFrames(*w, 3);
    selectPosition(*w, 0);
    p.controls().frameList()->setFocus();
    // Key presses only reach the list once the window is active and the list has focus.
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // Ctrl+Down moves the selected frame one place down, and the selection follows it to position
    // 1.
    QTest::keyClick(p.controls().frameList(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(tags(*w), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(p.selectedIndex(), 1);
    dialogs.confirmAnswers = {true};
    // Delete removes the selected frame (tag 0) after the queued confirmation.
    QTest::keyClick(p.controls().frameList(), Qt::Key_Delete);
    EXPECT_EQ(tags(*w), (std::vector<int>{1, 2}));
}

// The command row never cuts a caption short: narrow, it shows the icons
// alone; wide enough, the captions come back under them.
TEST_F(GifAnimatorPageTest, CommandCaptionsShowOnlyWhereTheyFit) {
    auto w = openWindow();
    ui::GifAnimatorPage& p = page(*w);
    w->pages()->setCurrentWidget(&p);
    w->show();
    const struct {
        int windowWidth;
        Qt::ToolButtonStyle style;
    } cases[] = {{800, Qt::ToolButtonIconOnly}, {1280, Qt::ToolButtonTextUnderIcon}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windowWidth);
        w->resize(c.windowWidth, 600);
        QApplication::processEvents();
        for (const char* name : {"SpeedButton8", "SpeedButton26", "SpeedButton22"}) {
            const auto* button = p.findChild<QToolButton*>(name);
            ASSERT_NE(button, nullptr) << name;
            EXPECT_EQ(button->toolButtonStyle(), c.style) << name;
            // A button narrower than its size hint would cut its caption or icon.
            EXPECT_GE(button->width(), button->sizeHint().width()) << name;
        }
    }
}

// The transition and output commands are wholly on screen, not scrolled away
// or cut off, from the main window's default size up.
TEST_F(GifAnimatorPageTest, OutputCommandsAreInSightFromTheDefaultWindowSizeUp) {
    auto w = openWindow();
    ui::GifAnimatorPage& p = page(*w);
    w->pages()->setCurrentWidget(&p);
    w->show();
    QApplication::processEvents();
    // The default size is measured after the window is shown, so it is the size the user first
    // sees.
    const QSize defaultSize = w->size();
    for (const QSize size : {defaultSize, QSize(800, 600), QSize(1280, 800)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        w->resize(size);
        QApplication::processEvents();
        for (const char* name : {"ComboBox8", "SpeedButton2", "SpeedButton27", "btGIFpreview",
                                 "SpeedButton9", "OptimiseGIF", "SplitGIF", "SpeedButton24"}) {
            const auto* control = p.findChild<QWidget*>(name);
            ASSERT_NE(control, nullptr) << name;
            EXPECT_TRUE(control->isVisible()) << name;
            // A visible region equal to the whole rectangle means no part of the control is
            // covered or clipped.
            EXPECT_EQ(control->visibleRegion().boundingRect(), control->rect()) << name;
            EXPECT_TRUE(p.rect().contains(QRect(control->mapTo(&p, QPoint(0, 0)), control->size())))
                << name;
            // The control must also have at least its minimum width, so its content is not
            // squeezed.
            EXPECT_GE(control->width(), control->minimumSizeHint().width()) << name;
        }
    }
}

// A canvas larger than the page scrolls to its far corner.
TEST_F(GifAnimatorPageTest, ALargeCanvasScrolls) {
    auto w = openWindow();
    ui::GifAnimatorPage& p = page(*w);
    w->pages()->setCurrentWidget(&p);
    w->show();
    QApplication::processEvents();
    // Records the window size before the large frame is added, for the no-growth check below.
    const QSize before = w->size();
    addFrames(*w, 1, 1920, 1080);
    selectPosition(*w, 0);
    QApplication::processEvents();
    EXPECT_EQ(p.controls().frameView()->size(), QSize(1920, 1080));
    EXPECT_EQ(w->size(), before) << "a canvas larger than the screen does not grow the window";
    QScrollArea& scroll = *p.controls().frameViewScroll();
    ASSERT_TRUE(scroll.horizontalScrollBar()->isVisible());
    ASSERT_TRUE(scroll.verticalScrollBar()->isVisible());
    scroll.horizontalScrollBar()->setValue(scroll.horizontalScrollBar()->maximum());
    scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->maximum());
    // After scrolling to both maxima, the canvas's bottom-right pixel (1919, 1079) must fall
    // inside the viewport.
    const QPoint corner = p.controls().frameView()->mapTo(scroll.viewport(), QPoint(1919, 1079));
    EXPECT_TRUE(scroll.viewport()->rect().contains(corner));
}

TEST_F(GifAnimatorPageTest, EmptyImageMoveAndDelayField) {
    auto w = openWindow();
    ui::GifAnimatorPage& p = page(*w);
    // A blank image in an empty project is 100 pixels wide and sets the global width to 100.
    p.commands().addBlankImage();
    EXPECT_EQ(p.project().globalWidth(), 100);
    EXPECT_EQ(p.project().frameImage(0).width(), 100);
    addFrames(*w, 2);
    selectPosition(*w, 2);
    p.commands().moveFrameUp();
    EXPECT_EQ(p.selectedIndex(), 1);
    // Moving changes the order, but the labels stay numbered by position.
    EXPECT_EQ(labels(*w), (QStringList{"Image 1", "Image 2", "Image 3"}));
    p.commands().moveFrameDown();
    EXPECT_EQ(p.selectedIndex(), 2);

    p.controls().frameDelayField()->setText("70");
    EXPECT_EQ(p.project().frameDelay(), 70);
    // Text that is not a number sets the project's frame delay to 500.
    p.controls().frameDelayField()->setText("fast");
    EXPECT_EQ(p.project().frameDelay(), 500);
}

}  // namespace
}  // namespace rw::test
