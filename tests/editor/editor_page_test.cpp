/*
 * Tests the editor page of the main window by driving its real widgets and comparing the results
 * with the core operations run directly on a copy of the source picture. Each test builds a window
 * through the fixture, appends frames, runs a command tick and loads frame 0. It then moves
 * sliders, types into fields, clicks buttons or drags the mouse. The preview is read from the
 * frame view's image, while the stored result is read back from the frame file on disk, so preview
 * and Apply are checked separately. Dialog answers and reports go through the fixture's `dialogs`
 * record, which several tests inspect.
 */
#include "editor/editor_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <utility>

#include "core/codecs/frame_file.h"
#include "core/ops/colour_shifts.h"
#include "core/ops/crop_flip.h"
#include "core/ops/pixel_maps.h"
#include "core/ops/thumbnail.h"
#include "editor/image_view.h"
#include "main_window_fixture.h"
#include "store/frame_panel.h"
#include "ui/spin_buttons.h"

namespace rw::test {
namespace {

namespace fs = std::filesystem;

// Builds windows holding known frames and reads back both the preview and the stored frame, so a
// test can tell what is only shown from what Apply wrote.
class EditorPageTest : public MainWindowFixture {
protected:
    // A picture with a different colour in every pixel, so each operation shows.
    static Image gradient(int width, int height) {
        // The values wrap modulo 256 through the cast; for example pixel (2, 1) gets bytes 15, 35
        // and 9, and x = 40, y = 0 gives 280, stored as 24 in the first byte.
        Image image(width, height);
        for (int y = 0; y < height; ++y) {
            std::uint8_t* p = image.row(y);
            for (int x = 0; x < width; ++x) {
                p[3 * x] = static_cast<std::uint8_t>(x * 7 + y);
                p[3 * x + 1] = static_cast<std::uint8_t>(y * 5 + 30);
                p[3 * x + 2] = static_cast<std::uint8_t>((x + y) * 3);
            }
        }
        return image;
    }

    // Appends the frames, enables the commands for them and opens the editor on frame 0.
    std::unique_ptr<ui::MainWindow> windowWith(const std::vector<Image>& frames) {
        // The command tick has to run after the frames are appended: before any tick the Apply
        // buttons stay disabled, as the enable test below shows.
        auto w = openWindow();
        for (const Image& frame : frames) {
            w->AppendFrame(frame, "frame");
        }
        w->onCommandTick();
        // Loading frame 0 here fills the preview and the resize fields before the first test step
        // reads them.
        page(*w).loadFrame(0);
        return w;
    }

    static ui::EditorPage& page(ui::MainWindow& w) { return *w.editorPage(); }
    // The preview image, which slider and field changes update without touching the file.
    static const Image& shown(ui::MainWindow& w) { return page(w).frameView()->image(); }
    static Image stored(ui::MainWindow& w, int index) {
        // Reads the frame file again from disk, so it only changes when Apply, Apply All or Undo
        // writes the file.
        return ReadFrameFile(w.frameStore().frameFile(index)).image;
    }
    static void choose(ui::MainWindow& w, EditOption option) {
        // Relies on each EditOption's integer value matching its position in the option list; the
        // sheet order test below pins that order.
        page(w).optionList()->setCurrentIndex(static_cast<int>(option));
    }
};

TEST_F(EditorPageTest, ControlsHaveTheirNamesListsRangesAndStartValues) {
    auto w = openWindow();
    ui::EditorPage& p = page(*w);
    EXPECT_EQ(p.zoomList()->currentText(), "100%");
    EXPECT_EQ(p.zoomList()->count(), 7);
    EXPECT_EQ(p.optionList()->currentText(), "Resize");
    EXPECT_EQ(p.resizeFilterList()->count(), 10);
    EXPECT_EQ(p.resizeFilterList()->currentText(), " None");
    EXPECT_TRUE(p.keepAspectBox()->isChecked());
    EXPECT_EQ(p.applyButton()->toolTip(), "Applys changes to current image");
    EXPECT_EQ(p.applyAllButton()->toolTip(), "Applys changes to all images");

    // The option list and the stacked sheets must line up index by index; choosing option i has to
    // show sheets[i].
    const char* sheets[] = {"ResizeSheet", "CropSheet",     "RotateSheet",     "FlipSheet",
                            "ColorSheet",  "ContrastSheet", "BrightnessSheet", "RGBSheet",
                            "HSVSheet",    "HSLSheet"};
    ASSERT_EQ(p.optionSheets()->count(), 10);
    for (int i = 0; i < 10; ++i) {
        p.optionList()->setCurrentIndex(i);
        EXPECT_EQ(p.optionSheets()->currentWidget()->objectName(), sheets[i]);
    }

    // Each slider is found by object name and must start at rest (0) inside its range.
    const struct {
        const char* slider;
        int minimum, maximum;
    } sliders[] = {{"TrackBar3", -100, 100},  {"TrackBar11", -255, 255}, {"TrackBar4", -255, 255},
                   {"TrackBar5", -255, 255},  {"TrackBar6", -255, 255},  {"TrackBar7", -180, 180},
                   {"TrackBar8", -100, 100},  {"TrackBar9", -100, 100},  {"TrackBar10", -180, 180},
                   {"TrackBar12", -100, 100}, {"TrackBar13", -100, 100}};
    for (const auto& s : sliders) {
        SCOPED_TRACE(s.slider);
        const auto* slider = p.findChild<QSlider*>(s.slider);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->minimum(), s.minimum);
        EXPECT_EQ(slider->maximum(), s.maximum);
        EXPECT_EQ(slider->value(), 0);
    }
    // Each numeric field is paired with the spinner that steps it; the field holds the start text
    // and the spinner holds the range.
    const struct {
        const char *field, *spinner;
        int minimum, maximum;
        const char* start;
    } numbers[] = {{"ResEditW", "ResW", 0, 9999, "1"},   {"ResEditH", "ResH", 0, 9999, "1"},
                   {"Edit11", "UpDown4", 0, 9999, "0"},  {"Edit12", "UpDown5", 0, 9999, "0"},
                   {"Edit9", "UpDown6", 0, 9999, "0"},   {"Edit10", "UpDown7", 0, 9999, "0"},
                   {"Edit13", "UpDown2", -359, 359, "0"}};
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.field);
        const auto* field = p.findChild<QLineEdit*>(n.field);
        const auto* spinner = p.findChild<ui::SpinButtons*>(n.spinner);
        ASSERT_NE(field, nullptr);
        ASSERT_NE(spinner, nullptr);
        EXPECT_EQ(field->text(), n.start);
        EXPECT_EQ(spinner->minimum(), n.minimum);
        EXPECT_EQ(spinner->maximum(), n.maximum);
    }
    // None of these radio buttons may start checked.
    for (const char* name : {"RadioButton4", "RadioButton5", "RadioButton6", "RadioButton7",
                             "RadioButton8", "RadioButton9"}) {
        ASSERT_NE(p.findChild<QRadioButton*>(name), nullptr) << name;
        EXPECT_FALSE(p.findChild<QRadioButton*>(name)->isChecked()) << name;
    }
    for (const char* name : {"CheckBox8", "CheckBox10", "CheckBox11"}) {
        ASSERT_NE(p.findChild<QCheckBox*>(name), nullptr) << name;
    }
}

TEST_F(EditorPageTest, PreviewShowsOneOperationOnTheStoredFrameAndApplyWritesOnlyTheShowingSheet) {
    const Image frame = gradient(60, 40);
    auto w = windowWith({frame});
    ui::EditorPage& p = page(*w);

    choose(*w, EditOption::Contrast);
    p.contrastSlider()->setValue(50);
    Image contrasted = frame;
    // The expected preview is the contrast operation run once on an untouched copy of the frame.
    ContrastImage(contrasted, 50);
    EXPECT_EQ(shown(*w), contrasted);

    // Brightness previews on the frame as stored, not on the contrast preview.
    choose(*w, EditOption::Brightness);
    p.brightnessSlider()->setValue(20);
    Image brighter = frame;
    ShiftRGB(brighter, 20, 20, 20);
    EXPECT_EQ(shown(*w), brighter);

    // Only the sheet on show applies, so the contrast slider still at 50 is ignored and the file
    // gets the brightness result alone.
    p.applyButton()->click();
    EXPECT_EQ(stored(*w, 0), brighter) << "the contrast slider does not apply";
    // Apply also rebuilds the frame's thumbnail from the new picture.
    EXPECT_EQ(w->frameStore().thumbnail(0),
              MakeThumbnail(brighter, kThumbnailWidth, kThumbnailHeight));
    EXPECT_EQ(shown(*w), brighter);
    // After Apply every slider is back at 0, so the next preview starts from the newly stored
    // frame.
    EXPECT_EQ(p.contrastSlider()->value(), 0);
    EXPECT_EQ(p.brightnessSlider()->value(), 0);

    // With the brightness back at rest an Apply writes the frame unchanged.
    p.contrastSlider()->setValue(70);
    choose(*w, EditOption::Brightness);
    p.applyButton()->click();
    EXPECT_EQ(stored(*w, 0), brighter);
}

TEST_F(EditorPageTest, NeutralSettingsApplyNothingAndDefaultShowsTheExactFrame) {
    const Image frame = gradient(50, 30);
    auto w = windowWith({frame});
    ui::EditorPage& p = page(*w);

    // HSV sliders moved and back quantise the preview; Default shows the frame again.
    choose(*w, EditOption::Hsv);
    p.hsvSaturationSlider()->setValue(30);
    p.hsvSaturationSlider()->setValue(0);
    // Moving the HSV slider away and back still runs the HSV shift with zero offsets, which
    // changes some pixels, so the preview differs from the frame.
    Image quantised = frame;
    ShiftHSV(quantised, 0, 0, 0);
    EXPECT_EQ(shown(*w), quantised);
    EXPECT_NE(shown(*w), frame);
    // Default brings the preview back to the exact stored frame, not to the zero-offset HSV
    // result.
    p.defaultButton()->click();
    EXPECT_EQ(shown(*w), frame);

    // Custom angle 0 and a crop with a zero side leave the frame as it is.
    choose(*w, EditOption::Rotate);
    // The custom angle field still holds 0, so neither the preview nor Apply rotates anything.
    p.customAngleButton()->click();
    EXPECT_EQ(shown(*w), frame);
    p.applyButton()->click();
    EXPECT_EQ(stored(*w, 0), frame);

    choose(*w, EditOption::Crop);
    p.cropWidthField()->setText("10");
    // A crop with one side 0 is skipped, even though the width is non-zero.
    p.cropHeightField()->setText("0");
    p.applyButton()->click();
    EXPECT_EQ(stored(*w, 0), frame);
}

TEST_F(EditorPageTest, RotationCornersAreGreyInThePreviewAndButtonFaceWhenApplied) {
    auto w = windowWith({gradient(60, 40)});
    ui::EditorPage& p = page(*w);
    choose(*w, EditOption::Rotate);
    p.customAngleButton()->click();
    p.customAngleField()->setText("30");
    // The comparison reads the first pixel's bytes in reverse order to build the Rgb value.
    const std::uint8_t* corner = shown(*w).row(0);
    EXPECT_EQ((Rgb{corner[2], corner[1], corner[0]}), (Rgb{128, 128, 128}));

    p.applyButton()->click();
    const Image applied = stored(*w, 0);
    // Turning a 60-pixel-wide frame by 30 degrees needs a wider picture to hold the corners.
    EXPECT_GT(applied.width(), 60);
    // The applied corners take the palette's button colour, while the preview corners were plain
    // grey 128.
    const QColor face = QApplication::palette().color(QPalette::Button);
    EXPECT_EQ(applied.row(0)[2], face.red());
    EXPECT_EQ(applied.row(0)[1], face.green());
    EXPECT_EQ(applied.row(0)[0], face.blue());
    EXPECT_FALSE(p.customAngleButton()->isChecked()) << "controls at rest after Apply";
    EXPECT_EQ(p.customAngleField()->text(), "0");
}

TEST_F(EditorPageTest, ResizeFieldsKeepTheLoadedAspectWhenAsked) {
    // Typed key by key: each keystroke's number is followed, and what was typed stays.
    const struct {
        int frameWidth, frameHeight;
        ResizeSide side;
        const char* typed;
        QString width, height;
    } typing[] = {
        {640, 480, ResizeSide::Width, "320", "320", "240"},
        {720, 528, ResizeSide::Width, "360", "360", "264"},
        {720, 528, ResizeSide::Height, "264", "360", "264"},
    };
    for (const auto& t : typing) {
        SCOPED_TRACE(testing::Message()
                     << t.frameWidth << " x " << t.frameHeight << ", " << t.typed);
        auto w = windowWith({gradient(t.frameWidth, t.frameHeight)});
        ui::EditorPage& p = page(*w);
        EXPECT_EQ(p.resizeWidthField()->text(), QString::number(t.frameWidth));
        EXPECT_EQ(p.resizeHeightField()->text(), QString::number(t.frameHeight));
        QLineEdit* field =
            t.side == ResizeSide::Width ? p.resizeWidthField() : p.resizeHeightField();
        // Clearing the field and then typing each key runs the aspect rule after every keystroke
        // ("3", "32", "320"), and the typed field must keep its text.
        field->clear();
        QTest::keyClicks(field, t.typed);
        EXPECT_EQ(p.resizeWidthField()->text(), t.width);
        EXPECT_EQ(p.resizeHeightField()->text(), t.height);
        // The preview is resized to exactly the two numbers in the fields.
        EXPECT_EQ(shown(*w).width(), t.width.toInt());
        EXPECT_EQ(shown(*w).height(), t.height.toInt());
    }

    auto w = windowWith({gradient(640, 480)});
    ui::EditorPage& p = page(*w);
    p.resizeWidthField()->clear();
    QTest::keyClicks(p.resizeWidthField(), "320");

    // A spinner step adds 1 to the width and recomputes the height from the loaded 640 x 480
    // aspect, rounding 240.75 up to 241.
    p.resizeWidthSpinner()->step(1);
    EXPECT_EQ(p.resizeWidthField()->text(), "321");
    EXPECT_EQ(p.resizeHeightField()->text(), "241") << "321 x 3/4 = 240.75";

    p.keepAspectBox()->setChecked(false);
    p.resizeWidthField()->setText("100");
    // Runs the width field's change handler directly after setText; with keep-aspect off the
    // height must stay 241.
    p.onResizeFieldChanged(ResizeSide::Width);
    EXPECT_EQ(p.resizeHeightField()->text(), "241");
    EXPECT_EQ(shown(*w).width(), 100);

    // A spinner click with a side at 0 does not even preview.
    p.resizeHeightField()->setText("0");
    // The width still steps to 101, but with the height at 0 the preview keeps its 100-pixel
    // width.
    p.resizeWidthSpinner()->step(1);
    EXPECT_EQ(p.resizeWidthField()->text(), "101");
    EXPECT_EQ(shown(*w).width(), 100);
}

TEST_F(EditorPageTest, CropRectangleFollowsTheFieldsAndTheMouse) {
    const Image frame = gradient(80, 60);
    auto w = windowWith({frame});
    ui::EditorPage& p = page(*w);
    ui::ImageView& view = *p.frameView();
    choose(*w, EditOption::Crop);
    // Choosing Crop puts the view into rectangle-selecting mode.
    EXPECT_TRUE(view.selecting());

    p.cropLeftField()->setText("5");
    p.cropTopField()->setText("6");
    p.cropWidthField()->setText("20");
    p.cropHeightField()->setText("10");
    EXPECT_FALSE(view.selection()) << "typing alone does not move the rectangle";
    // A spinner step does move the rectangle: it takes the four fields with the width stepped from
    // 20 to 21.
    p.cropWidthSpinner()->step(1);
    ASSERT_TRUE(view.selection());
    EXPECT_EQ(*view.selection(), QRect(5, 6, 21, 10));

    // Dragging on the view at 200% selects image pixels and fills the fields.
    p.zoomList()->setCurrentIndex(3);
    w->show();
    QWidget* canvas = view.canvas();
    // At 200% the press at (20, 10) is image pixel (10, 5), and the release at (61, 41) halves
    // down to (30, 20); inclusive corners make the rectangle 21 by 16.
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(20, 10));
    QTest::mouseMove(canvas, QPoint(61, 41));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(61, 41));
    ASSERT_TRUE(view.selection());
    EXPECT_EQ(*view.selection(), QRect(QPoint(10, 5), QPoint(30, 20)));
    EXPECT_EQ(p.cropLeftField()->text(), "10");
    EXPECT_EQ(p.cropTopField()->text(), "5");
    EXPECT_EQ(p.cropWidthField()->text(), "21");
    EXPECT_EQ(p.cropHeightField()->text(), "16");

    p.applyButton()->click();
    // Apply crops the stored frame to the rectangle taken from the fields.
    EXPECT_EQ(stored(*w, 0), CropImage(frame, 10, 5, 21, 16));
    EXPECT_EQ(p.cropWidthField()->text(), "0") << "controls at rest after Apply";
    EXPECT_FALSE(view.selection()) << "the rectangle goes with the fields";
    EXPECT_TRUE(view.selecting()) << "a new one can be dragged";

    // Default too sets the fields to 0 and takes the rectangle away.
    p.cropWidthField()->setText("4");
    p.cropHeightField()->setText("4");
    // The spinner step is needed to make a rectangle appear before Default is tested.
    p.cropWidthSpinner()->step(1);
    ASSERT_TRUE(view.selection());
    p.defaultButton()->click();
    EXPECT_EQ(p.cropWidthField()->text(), "0");
    EXPECT_FALSE(view.selection());

    // Another option drops the selection and empties the crop fields.
    view.select(QRect(1, 1, 5, 5));
    choose(*w, EditOption::Flip);
    EXPECT_FALSE(view.selection());
    EXPECT_FALSE(view.selecting());
    EXPECT_EQ(p.cropWidthField()->text(), "0");
}

TEST_F(EditorPageTest, ADragSelectsAsManyPixelsAsTheMouseMoved) {
    // The zoom stays at its 100% start, so screen and image pixels are one to one.
    auto w = windowWith({gradient(300, 200)});
    ui::EditorPage& p = page(*w);
    choose(*w, EditOption::Crop);
    w->show();
    QWidget* canvas = page(*w).frameView()->canvas();
    const struct {
        const char* what;
        QPoint from;
        QPoint to;
        QRect selected;  // left, top, width, height
    } drags[] = {
        {"down and right", {10, 10}, {190, 160}, {10, 10, 180, 150}},
        {"up and left", {190, 160}, {10, 10}, {10, 10, 180, 150}},
        {"past the picture's corner", {250, 150}, {400, 300}, {250, 150, 50, 50}},
    };
    // A reversed drag gives the same rectangle as the forward one. A drag past the corner of the
    // 300 x 200 picture is cut at its edge: from (250, 150) that leaves 50 x 50.
    for (const auto& d : drags) {
        SCOPED_TRACE(d.what);
        QTest::mousePress(canvas, Qt::LeftButton, {}, d.from);
        QTest::mouseMove(canvas, d.to);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, d.to);
        ASSERT_TRUE(p.frameView()->selection());
        EXPECT_EQ(*p.frameView()->selection(), d.selected);
        EXPECT_EQ(p.cropWidthField()->text().toInt(), d.selected.width());
        EXPECT_EQ(p.cropHeightField()->text().toInt(), d.selected.height());
    }

    // A click without a drag selects nothing.
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_FALSE(p.frameView()->selection());
}

TEST_F(EditorPageTest, ApplyAllGivesEveryFrameTheSameSizeAndSkipsMissingFiles) {
    auto w = windowWith({gradient(640, 480), gradient(100, 300), gradient(33, 17)});
    ui::EditorPage& p = page(*w);
    // Frame 2's file is deleted first, so Apply All has to step over it without reporting anything
    // and without recreating it.
    fs::remove(w->frameStore().frameFile(2));
    p.resizeWidthField()->setText("320");
    p.resizeHeightField()->setText("240");
    p.applyAllButton()->click();
    // Both remaining frames get 320 x 240 even though their aspects differ (4:3 and 1:3), and each
    // thumbnail is rebuilt.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Image frame = stored(*w, i);
        EXPECT_EQ(frame.width(), 320);
        EXPECT_EQ(frame.height(), 240);
        EXPECT_EQ(w->frameStore().thumbnail(i),
                  MakeThumbnail(frame, kThumbnailWidth, kThumbnailHeight));
    }
    EXPECT_FALSE(fs::exists(w->frameStore().frameFile(2)));
    // After the run the progress bar is reset to 0 and no override cursor is left active.
    EXPECT_EQ(w->progressBar()->value(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(shown(*w).width(), 320);
    EXPECT_EQ(dialogs.shown.size(), 0);
}

TEST_F(EditorPageTest, ApplyAllEndedByADamagedFrameRestoresThePageAndCanBeUndone) {
    auto w = windowWith({gradient(20, 10), gradient(20, 10), gradient(20, 10)});
    ui::EditorPage& p = page(*w);
    {
        // Overwrites frame 1's file with text so that reading it fails partway through Apply All.
        std::ofstream damaged(w->frameStore().frameFile(1), std::ios::binary | std::ios::trunc);
        damaged << "not a picture";
    }
    choose(*w, EditOption::Color);
    p.negativeBox()->setChecked(true);
    p.applyAllButton()->click();

    // The run stops at the damaged frame: frame 0 was already negated, frame 2 is untouched, and
    // exactly one error is reported.
    ASSERT_EQ(dialogs.errors.size(), 1);
    Image negative = gradient(20, 10);
    NegativeImage(negative);
    EXPECT_EQ(stored(*w, 0), negative);
    EXPECT_EQ(stored(*w, 2), gradient(20, 10));
    EXPECT_EQ(w->progressBar()->value(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The page is put back in order: the preview shows the new frame 0 and the negative box is
    // unchecked.
    EXPECT_EQ(shown(*w), negative);
    EXPECT_FALSE(p.negativeBox()->isChecked());

    // Undo also covers a run of Apply All that stopped early, putting frame 0 back.
    p.undoButton()->click();
    EXPECT_EQ(stored(*w, 0), gradient(20, 10));
    EXPECT_EQ(shown(*w), gradient(20, 10));
}

TEST_F(EditorPageTest, ApplyAndApplyAllAreEnabledOnlyWithFrames) {
    auto w = openWindow();
    ui::EditorPage& p = page(*w);
    const auto applyButtons = [&p] {
        return std::pair(p.applyButton()->isEnabled(), p.applyAllButton()->isEnabled());
    };
    // Before the first tick the buttons are disabled; a tick with no frames keeps them disabled.
    EXPECT_EQ(applyButtons(), std::pair(false, false)) << "before the first tick";
    w->onCommandTick();
    EXPECT_EQ(applyButtons(), std::pair(false, false));

    appendFrames(*w, 1);
    w->onCommandTick();
    EXPECT_EQ(applyButtons(), std::pair(true, true));

    // Queues a yes for the confirmation that removing all frames asks for.
    dialogs.confirmAnswers = {true};
    w->framePanel()->removeAllFrames();
    ASSERT_EQ(w->frameStore().count(), 0);
    w->onCommandTick();
    EXPECT_EQ(applyButtons(), std::pair(false, false));
}

TEST_F(EditorPageTest, CommandsDoNothingWithoutACurrentFrame) {
    auto w = openWindow();
    ui::EditorPage& p = page(*w);
    choose(*w, EditOption::Brightness);
    p.brightnessSlider()->setValue(40);
    // Their buttons are disabled then; the handlers still check.
    p.applyToCurrentFrame();
    p.applyToAllFrames();
    p.defaultButton()->click();
    EXPECT_TRUE(shown(*w).isEmpty());
    EXPECT_EQ(dialogs.shown.size(), 0);
}

TEST_F(EditorPageTest, EnteringThePageLoadsTheMarkedFrameOrFrameZero) {
    auto w = openWindow();
    for (int i = 0; i < 4; ++i) {
        w->AppendFrame(gradient(20 + i, 10), "frame");
    }
    // Marks thumbnail 3 while another page is showing. Coming back to page 0 must load that frame,
    // whose width is 20 + 3 = 23.
    w->pages()->setCurrentIndex(1);
    w->framePanel()->selectThumbnail(3);
    w->pages()->setCurrentIndex(0);
    EXPECT_EQ(shown(*w).width(), 23);
    EXPECT_EQ(page(*w).loadedWidth(), 23);
    EXPECT_EQ(w->framePanel()->selectedIndex(), 3);
}

TEST_F(EditorPageTest, UndoPutsBackTheFramesOfTheLastApply) {
    const std::vector<Image> frames{gradient(64, 48), gradient(40, 30)};
    auto w = windowWith(frames);
    ui::EditorPage& p = page(*w);
    QPushButton& undo = *p.undoButton();
    EXPECT_FALSE(undo.isEnabled());
    EXPECT_EQ(undo.toolTip(), "Nothing to undo");

    choose(*w, EditOption::Color);
    p.negativeBox()->click();
    p.applyButton()->click();
    // The tooltip names the last applied option and either the frame caption or all images.
    EXPECT_EQ(undo.toolTip(), "Undo Color on \"frame\" (Ctrl+Z)");
    choose(*w, EditOption::Resize);
    p.resizeWidthField()->setText("10");
    p.resizeHeightField()->setText("10");
    p.applyAllButton()->click();
    EXPECT_EQ(undo.toolTip(), "Undo Resize on all images (Ctrl+Z)");

    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // Ctrl+Z only reaches the button once the window is active, hence the wait above.
    QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
    // A shortcut clicks its button from the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !undo.isEnabled(); }, 5000));
    Image negative = frames[0];
    NegativeImage(negative);
    // Undo keeps only the last apply: the resize of both frames is undone, but the earlier Color
    // apply on frame 0 stays.
    EXPECT_EQ(stored(*w, 0), negative) << "back to the Color apply, not further";
    EXPECT_EQ(stored(*w, 1), frames[1]);
    EXPECT_EQ(w->frameStore().thumbnail(1),
              MakeThumbnail(frames[1], kThumbnailWidth, kThumbnailHeight));
    EXPECT_EQ(shown(*w), negative);
    // The resize fields are reloaded from the restored 64 x 48 frame.
    EXPECT_EQ(p.resizeWidthField()->text(), "64");

    // Removing the frame lets go of what undo kept for it.
    p.brightnessSlider()->setValue(5);
    choose(*w, EditOption::Brightness);
    p.applyButton()->click();
    EXPECT_TRUE(undo.isEnabled());
    dialogs.confirmAnswers = {true};
    w->framePanel()->selectThumbnail(0);
    // Removing the frame that the undo data belongs to disables Undo at the next tick.
    w->framePanel()->removeMarkedFrame();
    w->onCommandTick();
    EXPECT_FALSE(undo.isEnabled());
}

}  // namespace
}  // namespace rw::test
