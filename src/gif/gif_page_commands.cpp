/*
 * Carries out the GIF page's commands on the shared GifProject and updates the page's controls to
 * match. Most commands refuse while a LongCommand runs, report progress through one for multi-item
 * work, and end by refreshing labels, global size and the selected frame. That refresh is often
 * placed in a qScopeGuard so it runs however the command leaves. showSelectedFrame is the common
 * last step: it reads the selected frame, fills its fields and shows it composed onto the project
 * canvas.
 */
#include "gif/gif_page_commands.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>

#include "core/codecs/image_readers.h"
#include "core/frames/frame_store.h"
#include "core/gif/gif_project.h"
#include "core/gif/transition_effects.h"
#include "gif/gif_frame_view.h"
#include "gif/gif_page_controls.h"
#include "gif/image_series_dialog.h"
#include "gif/transition_dialog.h"
#include "ui/cursors.h"
#include "ui/image_conversion.h"
#include "ui/long_command.h"
#include "ui/number_fields.h"
#include "ui/spin_buttons.h"
#include "ui/user_dialogs.h"

namespace rw::ui {
namespace {

// Busy cursor for a short command, restored however it ends.
class BusyCursor {
public:
    // Each override is paired with one restore; copying is deleted so no copy restores twice.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Open-dialog filter for Add image: a combined entry first, then one entry per format.
const QString kAddImageFilter =
    "All graphics (*.jpg *.jpeg *.gif *.tif *.tiff *.pcx *.png *.bmp *.wmf *.emf *.ico *.cur);;"
    "JPEG files (*.jpg *.jpeg);;GIF files (*.gif);;TIFF files (*.tif *.tiff);;PCX files (*.pcx);;"
    "PNG files (*.png);;BMP files (*.bmp);;WMF files (*.wmf);;EMF files (*.emf);;"
    "ICO files (*.ico);;CUR files (*.cur)";

}  // namespace

GifPageCommands::GifPageCommands(GifProject& project, GifPageControls& controls, FrameStore& store,
                                 FrameResolution resolution, ImageSeriesDialog& seriesDialog,
                                 ModalRunner runModal, QString& lastOpenedGif)
    : project_(project),
      controls_(controls),
      store_(store),
      resolution_(std::move(resolution)),
      seriesDialog_(seriesDialog),
      runModal_(std::move(runModal)),
      lastOpenedGif_(lastOpenedGif) {}

void GifPageCommands::showSelectedFrame() {
    // Any preview is ended first, even when no frame ends up shown.
    controls_.endPreview();
    const int p = controls_.selectedIndex();
    if (project_.isEmpty() || p < 0) {
        return;
    }
    // The page switches before the file check, so a missing file leaves the view showing its
    // previous canvas.
    controls_.viewPages()->setCurrentIndex(0);
    const std::filesystem::path file = project_.frameFile(p);
    if (!std::filesystem::exists(file)) {
        return;
    }
    const Image picture = project_.frameImage(p);
    controls_.frameSizeLabel()->setText(
        QString("%1x%2").arg(picture.width()).arg(picture.height()));
    const GifFrame& frame = project_.frame(p);
    SetField(controls_.leftOffsetField(), frame.offsetX);
    SetField(controls_.topOffsetField(), frame.offsetY);

    // The frame is placed at its offsets on the project canvas, and the window grows for the
    // result before the view takes it.
    Image canvas = project_.ComposeCanvas(picture, frame.offsetX, frame.offsetY);
    controls_.growWindowFor(canvas.width(), canvas.height());
    controls_.frameView()->setCanvas(std::move(canvas));
    controls_.frameView()->show();
}

void GifPageCommands::onOffsetStepped() {
    const int p = controls_.selectedIndex();
    if (p < 0 || p >= project_.count()) {
        return;
    }
    // A spinner step stores both fields' values, whichever one was stepped.
    project_.setOffset(p, FieldValue(controls_.leftOffsetField()),
                       FieldValue(controls_.topOffsetField()));
    showSelectedFrame();
}

void GifPageCommands::onLeftOffsetChanged() {
    const int p = controls_.selectedIndex();
    if (p < 0 || p >= project_.count()) {
        return;
    }
    // Only the left offset comes from its field; the top keeps its stored value.
    project_.setOffset(p, FieldValue(controls_.leftOffsetField()), project_.frame(p).offsetY);
    showSelectedFrame();
}

void GifPageCommands::onTopOffsetChanged() {
    const int p = controls_.selectedIndex();
    if (p < 0 || p >= project_.count()) {
        return;
    }
    project_.setOffset(p, project_.frame(p).offsetX, FieldValue(controls_.topOffsetField()));
    showSelectedFrame();
}

void GifPageCommands::onGlobalSizeChanged() {
    project_.setGlobalSize(FieldValue(controls_.globalWidthField()),
                           FieldValue(controls_.globalHeightField()));
    showSelectedFrame();
}

void GifPageCommands::onFrameDelayChanged() {
    // The field's raw text is handed over unparsed.
    project_.setFrameDelayText(controls_.frameDelayField()->text().toStdString());
}

void GifPageCommands::loadCapturedFrames() {
    if (LongCommand::running()) {
        return;
    }
    // The guard refreshes labels and size even if loading stops early or throws.
    const auto showAtEnd = qScopeGuard([this] {
        controls_.syncLabels(project_);
        controls_.showGlobalSize(project_);
    });
    // Progress runs over the store's frames, one beforeItem per index the project reports.
    LongCommand command(store_.count());
    project_.loadCapturedFrames(store_, [&](int i) { command.beforeItem(i); });
}

void GifPageCommands::copyFramesToFrameList() {
    if (LongCommand::running() || project_.isEmpty()) {
        return;
    }
    LongCommand command(project_.count() - 1);
    project_.captureInto(store_, resolution_(), [&](int k) { command.beforeItem(k); });
}

void GifPageCommands::openGif() {
    if (LongCommand::running()) {
        return;
    }
    const QString path = UserDialogs::instance().openFile("Open GIF", {}, "GIF files (*.gif)");
    // A cancelled dialog still refreshes the page and reselects the first frame.
    if (path.isEmpty()) {
        refreshAfterOpen();
        return;
    }
    openGifFile(path);
}

void GifPageCommands::openGifFile(const QString& path) {
    if (LongCommand::running()) {
        return;
    }
    // Set up before the path is stored and the file opened, so the page refreshes even if opening
    // throws.
    const auto refreshAtEnd = qScopeGuard([this] { refreshAfterOpen(); });
    // Stored before opening, so Save GIF proposes this name.
    lastOpenedGif_ = path;
    LongCommand command(0);
    project_.openGif(path.toStdString(), resolution_(), [&](int i) { command.beforeItem(i); });
}

void GifPageCommands::refreshAfterOpen() {
    controls_.syncLabels(project_);
    controls_.showGlobalSize(project_);
    SetField(controls_.frameDelayField(), project_.frameDelay());
    if (!project_.isEmpty()) {
        // Opening selects the first frame and shows it.
        controls_.select(0);
        showSelectedFrame();
    }
}

void GifPageCommands::copyCanvas() {
    if (controls_.frameView()->canvas().isEmpty()) {
        return;
    }
    // copy() gives the clipboard an image with its own pixel data.
    QApplication::clipboard()->setImage(WrapImage(controls_.frameView()->canvas()).copy());
}

void GifPageCommands::pasteOverSelected() {
    const QImage pasted = QApplication::clipboard()->image();
    // The clipboard is checked before the running and empty tests, so a missing picture is
    // reported even then.
    if (pasted.isNull()) {
        UserDialogs::instance().warning("Clipboard does not contain graphic objects");
        return;
    }
    if (LongCommand::running() || project_.isEmpty()) {
        return;
    }
    const BusyCursor busy;
    project_.replaceImage(controls_.positionOrZero(), ToImage(pasted), resolution_());
    showSelectedFrame();
}

void GifPageCommands::moveFrameUp() {
    if (LongCommand::running() || project_.isEmpty()) {
        return;
    }
    // moveUp's result is the frame's new index, so the moved frame stays selected.
    controls_.select(project_.moveUp(controls_.positionOrZero()));
    showSelectedFrame();
}

void GifPageCommands::moveFrameDown() {
    if (LongCommand::running() || project_.isEmpty()) {
        return;
    }
    controls_.select(project_.moveDown(controls_.positionOrZero()));
    showSelectedFrame();
}

void GifPageCommands::addImage() {
    if (LongCommand::running()) {
        return;
    }
    const BusyCursor busy;
    // The insert position is read before the dialog opens, and the busy cursor spans the dialog.
    const int p = controls_.positionOrZero();
    const QString path = UserDialogs::instance().openFile("Add an image", {}, kAddImageFilter);
    // From here on, both cancelling and adding end by redisplaying the selected frame.
    const auto refreshAtEnd = qScopeGuard([this] { showSelectedFrame(); });
    if (path.isEmpty()) {
        return;
    }
    project_.addImage(p, ReadImageFile(path.toStdString()), resolution_());
    controls_.syncLabels(project_);
    controls_.showGlobalSize(project_);
    // The selection moves to the last entry, whatever position the image was added at.
    controls_.select(project_.count() - 1);
}

void GifPageCommands::addImageSeries() {
    if (LongCommand::running()) {
        return;
    }
    runModal_(seriesDialog_);
    const QStringList paths = seriesDialog_.chosenFiles();
    // Nothing happens unless the dialog was accepted with at least one file.
    if (seriesDialog_.result() != QDialog::Accepted || paths.isEmpty()) {
        return;
    }
    // The chosen files are cleared after adding, so the next run starts empty.
    const auto clearAtEnd = qScopeGuard([this] { seriesDialog_.clearChosen(); });
    addImageFiles(paths);
}

void GifPageCommands::addImageFiles(const QStringList& paths) {
    if (LongCommand::running() || paths.isEmpty()) {
        return;
    }
    const auto atEnd = qScopeGuard([this] {
        controls_.syncLabels(project_);
        controls_.showGlobalSize(project_);
    });
    LongCommand command(static_cast<int>(paths.size()));
    for (int v = 0; v < paths.size(); ++v) {
        command.beforeItem(v);
        const Image picture = ReadImageFile(paths[v].toStdString());
        // The first picture into an empty project sets the global size: a 320×240 first file gives
        // 320×240, and later files keep it.
        if (project_.isEmpty()) {
            project_.setGlobalSize(picture.width(), picture.height());
        }
        project_.appendFrame(picture, resolution_());
    }
}

void GifPageCommands::addBlankImage() {
    if (LongCommand::running()) {
        return;
    }
    const BusyCursor busy;
    project_.addEmptyImage(controls_.positionOrZero(), resolution_());
    controls_.syncLabels(project_);
    controls_.showGlobalSize(project_);
    showSelectedFrame();
}

void GifPageCommands::removeSelectedFrame() {
    const int p = controls_.selectedIndex();
    if (LongCommand::running() || project_.isEmpty() || p < 0) {
        return;
    }
    // Asks before deleting; the busy cursor starts only after a yes.
    if (!UserDialogs::instance().confirm("This image will be deleted. Are you sure?")) {
        return;
    }
    const BusyCursor busy;
    project_.remove(p);
    controls_.syncLabels(project_);
    if (project_.isEmpty()) {
        controls_.clearView();
        return;
    }
    // Keeps the same position, or the new last one: removing entry 4 of 5 selects entry 3.
    controls_.select(std::min(p, project_.count() - 1));
    showSelectedFrame();
}

void GifPageCommands::removeAllFrames() {
    if (LongCommand::running() || project_.isEmpty()) {
        return;
    }
    const BusyCursor busy;
    if (!UserDialogs::instance().confirm("All images will be deleted. Are you sure?")) {
        return;
    }
    project_.removeAll();
    controls_.syncLabels(project_);
    controls_.clearView();
    controls_.showGlobalSize(project_);
    // With no frames left, the offset fields and size label show zero.
    SetField(controls_.leftOffsetField(), 0);
    SetField(controls_.topOffsetField(), 0);
    controls_.frameSizeLabel()->setText("0x0");
}

void GifPageCommands::addTransition() {
    int p = controls_.selectedIndex();
    // A transition needs a selected frame with another after it.
    if (LongCommand::running() || project_.isEmpty() || p < 0 || p >= project_.count() - 1) {
        return;
    }
    project_.requireCanvas();
    const int from = p;
    // Both ends are composed once; out starts as the first, and it and randomTotal go to every
    // step.
    const Image a = project_.ComposeFrame(p);
    const Image b = project_.ComposeFrame(p + 1);
    const Image blank = project_.BlankCanvas();
    Image out = a;
    int randomTotal = 0;
    // The guard refreshes the labels and reselects the first frame of the pair.
    const auto atEnd = qScopeGuard([this, from] {
        controls_.syncLabels(project_);
        controls_.select(from);
    });
    LongCommand command(kTransitionSteps + 1);
    // Step i inserts one frame right after the previous insert, so n steps put n − 1 frames
    // between the pair in order. The effect is reread at every step, and an unknown index falls
    // back to cross-dissolve.
    for (int i = 1; i < kTransitionSteps; ++i) {
        const auto kind = TransitionKindFromIndex(controls_.transitionList()->currentIndex());
        RenderTransitionStep(kind.value_or(TransitionKind::CrossDissolve), i, a, b, blank, out,
                             randomTotal);
        command.beforeItem(i + 1);
        ++p;
        project_.insertFrame(p, out, resolution_());
        controls_.syncLabels(project_);
    }
}

void GifPageCommands::showTransitionSample() {
    // The sample window is parented to the page, run through the modal runner and destroyed on
    // return.
    TransitionDialog window(&controls_.page());
    runModal_(window);
}

void GifPageCommands::chooseBackgroundColour() {
    const Rgb c = project_.background();
    const std::optional<QColor> chosen =
        UserDialogs::instance().colour(QColor(c.red, c.green, c.blue));
    if (!chosen) {
        return;
    }
    // QColor channels lie in 0 to 255, so narrowing to bytes keeps them.
    project_.setBackground(Rgb{static_cast<std::uint8_t>(chosen->red()),
                               static_cast<std::uint8_t>(chosen->green()),
                               static_cast<std::uint8_t>(chosen->blue())});
    controls_.showBackground(project_);
}

void GifPageCommands::onPipetteToggled() {
    // The pipette cursor shows on the frame view while the button is checked.
    if (controls_.pipetteButton()->isChecked()) {
        controls_.frameView()->setCursor(PipetteCursor());
    } else {
        controls_.frameView()->unsetCursor();
    }
}

void GifPageCommands::onFrameViewPressed(QPoint position) {
    const Image& canvas = controls_.frameView()->canvas();
    // Ignored unless the pipette is on and the point lies on the canvas.
    if (!controls_.pipetteButton()->isChecked() || position.x() < 0 || position.y() < 0 ||
        position.x() >= canvas.width() || position.y() >= canvas.height()) {
        return;
    }
    // The canvas is read as three bytes per pixel, red taken from the third byte and blue from the
    // first.
    const std::uint8_t* pixel =
        canvas.row(position.y()) + static_cast<std::ptrdiff_t>(position.x()) * 3;
    project_.setBackground(Rgb{pixel[2], pixel[1], pixel[0]});
    controls_.showBackground(project_);
    // One pick switches the pipette off again.
    controls_.pipetteButton()->setChecked(false);
    controls_.frameView()->unsetCursor();
}

}  // namespace rw::ui
