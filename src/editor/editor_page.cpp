/*
 * Builds the image editor page and runs its edit cycle. loadFrame makes a stored frame current and
 * puts every control at rest. Each control's handler reloads the frame file into the view and
 * previews the showing sheet's operation on it. Apply and Apply All read frame files, edit them
 * with the same operation, record each frame in undo_ and write it back through RewriteFrame. The
 * operation is rebuilt from the controls by operation() each time, so the controls hold all the
 * edit state. Values the code writes into fields and sliders go under signal blockers so they
 * start no new preview.
 */
#include "editor/editor_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "core/codecs/frame_file.h"
#include "editor/image_view.h"
#include "ui/handler.h"
#include "ui/long_command.h"
#include "ui/number_fields.h"
#include "ui/spin_buttons.h"

namespace rw::ui {
namespace {

// Entries line up with the zoom list's items; index kZoom100 (2) is 100%.
constexpr std::array kZoomPercents{25, 50, 100, 200, 400, 800, 1600};
constexpr int kZoom100 = 2;
// What a rotation uncovers in the preview: the view's own grey.
constexpr Rgb kPreviewBackground{128, 128, 128};

// Used as the background for edits that are really applied, in place of the preview grey. QColor
// channels are 0..255, so the narrowing casts keep the value.
Rgb ButtonFace() {
    const QColor c = QApplication::palette().color(QPalette::Button);
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
            static_cast<std::uint8_t>(c.blue())};
}

}  // namespace

EditorPage::EditorPage(FrameStore& store, FrameResolution resolution, QWidget* parent)
    : QWidget(parent),
      store_(store),
      resolution_(std::move(resolution)),
      frameView_(new ImageView(this)),
      applyButton_(new QPushButton("Apply", this)),
      applyAllButton_(new QPushButton("Apply All", this)),
      defaultButton_(new QPushButton("Default", this)),
      undoButton_(new QPushButton("Undo", this)),
      zoomList_(new QComboBox(this)),
      optionList_(new QComboBox(this)),
      optionSheets_(new QStackedWidget(this)) {
    setObjectName("TabSheet4");
    frameView_->setObjectName("FrameEditor");
    applyButton_->setObjectName("btnApplyOne");
    applyButton_->setToolTip("Applys changes to current image");
    applyAllButton_->setObjectName("btnApplyAll");
    applyAllButton_->setToolTip("Applys changes to all images");
    // Enabled by the main window's command tick once there are frames.
    applyButton_->setEnabled(false);
    applyAllButton_->setEnabled(false);
    defaultButton_->setObjectName("btnDefault");
    undoButton_->setObjectName("btnUndo");
    undoButton_->setShortcut(QKeySequence::Undo);
    // Sets the Undo button's state and tooltip from undo_ before any apply has run.
    updateUndoHint();
    zoomList_->setObjectName("FrameZoom");
    // Items are added and indexes set before connectHandlers runs, so the index signals these
    // calls emit reach no handler.
    zoomList_->addItems({"25%", "50%", "100%", "200%", "400%", "800%", "1600%"});
    zoomList_->setCurrentIndex(kZoom100);
    zoomList_->setToolTip("Changes the zoom level");
    optionList_->setObjectName("OptionComboBox");
    // This item order has to match the order in which buildSheets adds sheets. onOptionChanged
    // shows the sheet at the list's index, and the apply methods name the undo step by the item
    // text at the option's index.
    optionList_->addItems({"Resize", "Crop", "Rotate", "Flip", "Color", "Contrast", "Brightness",
                           "RGB", "HSV", "HSL"});
    optionSheets_->setObjectName("PageControl1");
    // This must run before the layout and connectHandlers, which use the control pointers it fills
    // in; those pointers are nullptr until then.
    buildSheets();

    auto* top = new QWidget(this);
    top->setObjectName("EditorTopPanel");
    top->setFixedHeight(kTopPanelHeight);
    auto* commands = new QGridLayout;
    commands->setContentsMargins(0, 0, 0, 0);
    commands->addWidget(applyButton_, 0, 0);
    commands->addWidget(applyAllButton_, 0, 1);
    commands->addWidget(new QLabel("Zoom:", top), 1, 0);
    commands->addWidget(zoomList_, 1, 1);
    commands->addWidget(undoButton_, 1, 2);
    commands->addWidget(new QLabel("Option:", top), 2, 0);
    commands->addWidget(optionList_, 2, 1);
    commands->addWidget(defaultButton_, 2, 2);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(4, 2, 4, 2);
    topLayout->addLayout(commands);
    topLayout->addWidget(optionSheets_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(frameView_, 1);
    // Connected last, once every control exists.
    connectHandlers();
}

std::filesystem::path EditorPage::currentFile() const {
    // The index is range-checked against the store, and a file that is no longer on disk counts
    // the same as no current frame.
    const int index = store_.CurrentFrameIndex();
    if (index < 0 || index >= store_.count()) {
        return {};
    }
    std::filesystem::path file = store_.frameFile(index);
    return std::filesystem::exists(file) ? file : std::filesystem::path();
}

bool EditorPage::reloadView() {
    const std::filesystem::path file = currentFile();
    if (file.empty()) {
        return false;
    }
    // The view takes the file as stored, which drops any earlier preview; every preview starts
    // again from this.
    frameView_->setImage(ReadFrameFile(file).image);
    return true;
}

bool EditorPage::loadFrame(int index) {
    if (index < 0 || index >= store_.count() || !std::filesystem::exists(store_.frameFile(index))) {
        return false;
    }
    store_.setCurrentFrameIndex(index);
    // The zoom is set before the new image goes into the view.
    onZoomChanged();
    reloadView();
    // The size as loaded is what ApplyAspectRule scales from later. It is read before resetEditor
    // and stays at 1 until a frame loads.
    loadedWidth_ = frameView_->image().width();
    loadedHeight_ = frameView_->image().height();
    resetEditor();
    return true;
}

void EditorPage::clearFrame() {
    // Undo records for frames that have left the store are dropped first.
    forgetRemovedFrames();
    frameView_->deselect();
    frameView_->clear();
}

void EditorPage::resetEditor() {
    if (!reloadView()) {
        return;
    }
    // The fields take the frame's own size, which the aspect rule keeps and
    // whose resize preview is the frame as it is now shown.
    setResizeFields({frameView_->image().width(), frameView_->image().height()});
    // The crop rectangle goes with the crop fields it stands for.
    cropRect_ = QRect(0, 0, 0, 0);
    // The selection is cleared together with the zeroed crop fields so the view and the fields
    // agree.
    frameView_->deselect();
    for (QLineEdit* field : {cropWidthField_, cropHeightField_, cropLeftField_, cropTopField_}) {
        SetField(field, 0);
    }
    for (QRadioButton* button : {clockwiseButton_, counterclockwiseButton_, halfTurnButton_,
                                 customAngleButton_, flipHorizontalButton_, flipVerticalButton_}) {
        // Programmatic changes do not emit clicked, so clearing the buttons starts no preview.
        Uncheck(button);
    }
    SetField(customAngleField_, 0);
    for (QCheckBox* box : {rotateAntialiasBox_, autoEqualizeBox_, negativeBox_}) {
        box->setChecked(false);
    }
    for (QSlider* slider : {contrastSlider_, brightnessSlider_, redSlider_, greenSlider_,
                            blueSlider_, hsvHueSlider_, hsvSaturationSlider_, hsvValueSlider_,
                            hslHueSlider_, hslSaturationSlider_, hslLightnessSlider_}) {
        // valueChanged fires on setValue, so without the blocker each of the eleven sliders would
        // run a preview.
        const QSignalBlocker quiet(slider);
        slider->setValue(0);
    }
}

EditOption EditorPage::showingOption() const {
    // This cast is only right while the sheet order matches EditOption's values: Resize = 0
    // through Hsl = 9.
    return static_cast<EditOption>(optionSheets_->currentIndex());
}

EditOperation EditorPage::operation(EditOption option) const {
    EditOperation op;
    op.option = option;
    // A blank or non-numeric field enters the operation as 0.
    op.width = FieldValue(resizeWidthField_);
    op.height = FieldValue(resizeHeightField_);
    op.filter = ResampleFilterFromIndex(resizeFilterList_->currentIndex());
    op.cropWidth = FieldValue(cropWidthField_);
    op.cropHeight = FieldValue(cropHeightField_);
    op.cropLeft = FieldValue(cropLeftField_);
    op.cropTop = FieldValue(cropTopField_);
    // The first checked button in this order wins; with none checked the result is None.
    op.rotate = clockwiseButton_->isChecked()          ? RotateChoice::Clockwise
                : counterclockwiseButton_->isChecked() ? RotateChoice::Counterclockwise
                : halfTurnButton_->isChecked()         ? RotateChoice::HalfTurn
                : customAngleButton_->isChecked()      ? RotateChoice::Custom
                                                       : RotateChoice::None;
    op.customAngle = FieldValue(customAngleField_);
    op.antialias = rotateAntialiasBox_->isChecked();
    // With neither flip button checked, op.flip keeps EditOperation's default.
    if (flipHorizontalButton_->isChecked()) {
        op.flip = FlipDirection::Horizontal;
    } else if (flipVerticalButton_->isChecked()) {
        op.flip = FlipDirection::Vertical;
    }
    op.autoEqualize = autoEqualizeBox_->isChecked();
    op.negative = negativeBox_->isChecked();
    // Every sheet's controls are read whatever option is asked for; op.option is the field that
    // names the operation.
    op.contrast = contrastSlider_->value();
    op.brightness = brightnessSlider_->value();
    op.red = redSlider_->value();
    op.green = greenSlider_->value();
    op.blue = blueSlider_->value();
    op.hsvHue = hsvHueSlider_->value();
    op.hsvSaturation = hsvSaturationSlider_->value();
    op.hsvValue = hsvValueSlider_->value();
    op.hslHue = hslHueSlider_->value();
    op.hslSaturation = hslSaturationSlider_->value();
    op.hslLightness = hslLightnessSlider_->value();
    return op;
}

void EditorPage::preview(EditOption option) {
    if (!reloadView()) {
        return;
    }
    // The view's image is edited in place, then imageChanged is called so the view picks up the
    // change.
    ApplyEdit(frameView_->editImage(), operation(option), kPreviewBackground);
    frameView_->imageChanged();
}

ResizeFields EditorPage::resizeFields() const {
    return {FieldValue(resizeWidthField_), FieldValue(resizeHeightField_)};
}

void EditorPage::setResizeFields(ResizeFields fields) {
    // A field is rewritten only when its value differs. If the user has typed "0120", FieldValue
    // gives 120, which equals 120, so the typed text stays as it is.
    if (FieldValue(resizeWidthField_) != fields.width) {
        SetField(resizeWidthField_, fields.width);
    }
    if (FieldValue(resizeHeightField_) != fields.height) {
        SetField(resizeHeightField_, fields.height);
    }
}

void EditorPage::onResizeFieldChanged(ResizeSide changed) {
    // The rule gets the size the frame was loaded at, so the ratio comes from the frame and not
    // from earlier field values.
    setResizeFields(ApplyAspectRule(resizeFields(), changed, loadedWidth_, loadedHeight_,
                                    keepAspectBox_->isChecked()));
    // With no current frame the fields are still updated, but no preview runs.
    if (store_.CurrentFrameIndex() >= 0) {
        preview(EditOption::Resize);
    }
}

void EditorPage::onResizeSpinnerClicked(ResizeSide changed) {
    const ResizeFields fields = resizeFields();
    // A click while either side reads 0 does nothing, leaving the fields as the spinner set them.
    if (fields.width == 0 || fields.height == 0) {
        return;
    }
    onResizeFieldChanged(changed);
}

void EditorPage::selectCropRect() {
    const int width = FieldValue(cropWidthField_);
    const int height = FieldValue(cropHeightField_);
    // With a zero width or height, the view's current selection is left untouched.
    if (width != 0 && height != 0) {
        frameView_->select(
            QRect(FieldValue(cropLeftField_), FieldValue(cropTopField_), width, height));
    }
}

void EditorPage::onCropSpinnerClicked() {
    if (store_.CurrentFrameIndex() >= 0) {
        selectCropRect();
    }
}

void EditorPage::onViewMouseMoved() {
    if (store_.CurrentFrameIndex() < 0) {
        return;
    }
    const auto& selection = frameView_->selection();
    // With no selection, all four crop fields go to 0.
    SetField(cropLeftField_, selection ? selection->left() : 0);
    SetField(cropTopField_, selection ? selection->top() : 0);
    SetField(cropWidthField_, selection ? selection->width() : 0);
    SetField(cropHeightField_, selection ? selection->height() : 0);
}

void EditorPage::onRotationChanged() {
    preview(EditOption::Rotate);
}

void EditorPage::onFlipClicked() {
    preview(EditOption::Flip);
}

void EditorPage::onColourChanged() {
    preview(EditOption::Color);
}

void EditorPage::onContrastChanged() {
    preview(EditOption::Contrast);
}

void EditorPage::onBrightnessChanged() {
    preview(EditOption::Brightness);
}

void EditorPage::onRgbChanged() {
    preview(EditOption::Rgb);
}

void EditorPage::onHsvChanged() {
    preview(EditOption::Hsv);
}

void EditorPage::onHslChanged() {
    preview(EditOption::Hsl);
}

void EditorPage::onZoomChanged() {
    // currentIndex is -1 when the list is empty; the clamp turns that into 0 (25%) so at() stays
    // in range.
    frameView_->setZoom(kZoomPercents.at(static_cast<std::size_t>(
        std::clamp(zoomList_->currentIndex(), 0, static_cast<int>(kZoomPercents.size()) - 1))));
}

void EditorPage::onOptionChanged() {
    // The sheet follows the list even with no frame loaded; the view changes below need a frame.
    optionSheets_->setCurrentIndex(optionList_->currentIndex());
    if (store_.CurrentFrameIndex() < 0) {
        return;
    }
    if (showingOption() == EditOption::Crop) {
        // The crop sheet turns on rubber-band selection and rebuilds the selection from the crop
        // fields, dropping any old one.
        frameView_->setSelecting(true);
        frameView_->deselect();
        selectCropRect();
    } else {
        frameView_->setSelecting(false);
        // Leaving the crop sheet zeroes the crop fields only when a selection existed.
        if (frameView_->selection()) {
            frameView_->deselect();
            for (QLineEdit* field :
                 {cropWidthField_, cropHeightField_, cropLeftField_, cropTopField_}) {
                SetField(field, 0);
            }
        }
    }
}

void EditorPage::applyTo(Image& picture, const EditOperation& op) {
    if (op.option == EditOption::Crop) {
        // cropRect_ keeps the last crop applied; cropRect() exposes it.
        cropRect_ = QRect(op.cropLeft, op.cropTop, op.cropWidth, op.cropHeight);
    }
    ApplyEdit(picture, op, ButtonFace());
}

void EditorPage::applyToCurrentFrame() {
    // No apply starts while a long command is running.
    if (LongCommand::running()) {
        return;
    }
    const std::filesystem::path file = currentFile();
    if (file.empty()) {
        return;
    }
    FrameFileData frame = ReadFrameFile(file);
    const EditOption option = showingOption();
    applyTo(frame.image, operation(option));
    // The guard updates the Undo hint on every way out, an exception included.
    const auto hintAtEnd = qScopeGuard([this] { updateUndoHint(); });
    undo_.begin(optionList_->itemText(static_cast<int>(option)).toStdString() + " on \"" +
                store_.caption(store_.CurrentFrameIndex()) + "\"");
    // The frame is kept in undo_ before RewriteFrame replaces its file.
    undo_.keep(store_, store_.CurrentFrameIndex());
    RewriteFrame(store_, store_.CurrentFrameIndex(), frame.image,
                 frame.dpi > 0 ? frame.dpi : resolution_());
    // Reloads the rewritten frame and puts the controls at rest.
    resetEditor();
}

void EditorPage::applyToAllFrames() {
    if (LongCommand::running() || store_.CurrentFrameIndex() < 0) {
        return;
    }
    // Events run between frames; every frame still gets the values of the click.
    const EditOperation op = operation(showingOption());
    const auto hintAtEnd = qScopeGuard([this] { updateUndoHint(); });
    undo_.begin(optionList_->itemText(static_cast<int>(op.option)).toStdString() +
                " on all images");
    try {
        LongCommand command(store_.count());
        for (int i = 0; i < store_.count(); ++i) {
            command.beforeItem(i);
            const std::filesystem::path file = store_.frameFile(i);
            if (!std::filesystem::exists(file)) {
                // A frame whose file is missing gets no undo record and no rewrite.
                continue;
            }
            FrameFileData frame = ReadFrameFile(file);
            applyTo(frame.image, op);
            undo_.keep(store_, i);
            RewriteFrame(store_, i, frame.image, frame.dpi > 0 ? frame.dpi : resolution_());
        }
    } catch (...) {
        // Frames already rewritten stay rewritten and recorded under this undo step. The view is
        // reset to show the stored state before the exception goes on.
        resetEditor();
        throw;
    }
    resetEditor();
}

void EditorPage::undoLastApply() {
    if (LongCommand::running() || !undo_.canUndo()) {
        return;
    }
    const auto hintAtEnd = qScopeGuard([this] { updateUndoHint(); });
    const std::vector<int> restored = undo_.undo(store_);
    // The editor is reset only when the current frame was among those restored; otherwise the
    // preview stays.
    if (std::find(restored.begin(), restored.end(), store_.CurrentFrameIndex()) != restored.end()) {
        resetEditor();
    }
}

void EditorPage::forgetRemovedFrames() {
    undo_.forgetRemovedFrames(store_);
    updateUndoHint();
}

void EditorPage::applyCommandStates(const CommandStates& states) {
    applyButton_->setEnabled(states.applyToFrame);
    applyAllButton_->setEnabled(states.applyToAllFrames);
}

void EditorPage::updateUndoHint() {
    undoButton_->setEnabled(undo_.canUndo());
    // The tooltip joins undo_.description() between "Undo " and " (Ctrl+Z)".
    undoButton_->setToolTip(
        undo_.canUndo() ? "Undo " + QString::fromStdString(undo_.description()) + " (Ctrl+Z)"
                        : QString("Nothing to undo"));
}

}  // namespace rw::ui
