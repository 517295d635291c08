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

constexpr std::array kZoomPercents{25, 50, 100, 200, 400, 800, 1600};
constexpr int kZoom100 = 2;
// What a rotation uncovers in the preview: the view's own grey.
constexpr Rgb kPreviewBackground{128, 128, 128};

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
      FrameEditor_(new ImageView(this)),
      btnApplyOne_(new QPushButton("Apply", this)),
      btnApplyAll_(new QPushButton("Apply All", this)),
      btnDefault_(new QPushButton("Default", this)),
      btnUndo_(new QPushButton("Undo", this)),
      FrameZoom_(new QComboBox(this)),
      OptionComboBox_(new QComboBox(this)),
      PageControl1_(new QStackedWidget(this)) {
    setObjectName("TabSheet4");
    FrameEditor_->setObjectName("FrameEditor");
    btnApplyOne_->setObjectName("btnApplyOne");
    btnApplyOne_->setToolTip("Applys changes to current image");
    btnApplyAll_->setObjectName("btnApplyAll");
    btnApplyAll_->setToolTip("Applys changes to all images");
    // Enabled by the main window's command tick once there are frames.
    btnApplyOne_->setEnabled(false);
    btnApplyAll_->setEnabled(false);
    btnDefault_->setObjectName("btnDefault");
    btnUndo_->setObjectName("btnUndo");
    btnUndo_->setShortcut(QKeySequence::Undo);
    updateUndoHint();
    FrameZoom_->setObjectName("FrameZoom");
    FrameZoom_->addItems({"25%", "50%", "100%", "200%", "400%", "800%", "1600%"});
    FrameZoom_->setCurrentIndex(kZoom100);
    FrameZoom_->setToolTip("Changes the zoom level");
    OptionComboBox_->setObjectName("OptionComboBox");
    OptionComboBox_->addItems({"Resize", "Crop", "Rotate", "Flip", "Color", "Contrast",
                               "Brightness", "RGB", "HSV", "HSL"});
    PageControl1_->setObjectName("PageControl1");
    buildSheets();

    auto* top = new QWidget(this);
    top->setObjectName("EditorTopPanel");
    top->setFixedHeight(kTopPanelHeight);
    auto* commands = new QGridLayout;
    commands->setContentsMargins(0, 0, 0, 0);
    commands->addWidget(btnApplyOne_, 0, 0);
    commands->addWidget(btnApplyAll_, 0, 1);
    commands->addWidget(new QLabel("Zoom:", top), 1, 0);
    commands->addWidget(FrameZoom_, 1, 1);
    commands->addWidget(btnUndo_, 1, 2);
    commands->addWidget(new QLabel("Option:", top), 2, 0);
    commands->addWidget(OptionComboBox_, 2, 1);
    commands->addWidget(btnDefault_, 2, 2);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(4, 2, 4, 2);
    topLayout->addLayout(commands);
    topLayout->addWidget(PageControl1_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(FrameEditor_, 1);
    connectHandlers();
}

std::filesystem::path EditorPage::currentFile() const {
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
    FrameEditor_->setImage(ReadFrameFile(file).image);
    return true;
}

bool EditorPage::LoadEditorFrame(int index) {
    if (index < 0 || index >= store_.count() || !std::filesystem::exists(store_.frameFile(index))) {
        return false;
    }
    store_.setCurrentFrameIndex(index);
    FrameZoomChange();
    reloadView();
    LoadedWidth_ = FrameEditor_->image().width();
    LoadedHeight_ = FrameEditor_->image().height();
    ResetEditor();
    return true;
}

void EditorPage::clearFrame() {
    forgetRemovedFrames();
    FrameEditor_->deselect();
    FrameEditor_->clear();
}

void EditorPage::ResetEditor() {
    if (!reloadView()) {
        return;
    }
    // The fields take the frame's own size, which the aspect rule keeps and
    // whose resize preview is the frame as it is now shown.
    setResizeFields({FrameEditor_->image().width(), FrameEditor_->image().height()});
    // The crop rectangle goes with the crop fields it stands for.
    CropRect_ = QRect(0, 0, 0, 0);
    FrameEditor_->deselect();
    for (QLineEdit* field : {Edit11_, Edit12_, Edit9_, Edit10_}) {
        SetField(field, 0);
    }
    for (QRadioButton* button : {RadioButton6_, RadioButton7_, RadioButton8_, RadioButton9_,
                                 RadioButton4_, RadioButton5_}) {
        Uncheck(button);
    }
    SetField(Edit13_, 0);
    for (QCheckBox* box : {CheckBox8_, CheckBox10_, CheckBox11_}) {
        box->setChecked(false);
    }
    for (QSlider* slider : {TrackBar3_, TrackBar11_, TrackBar4_, TrackBar5_, TrackBar6_, TrackBar7_,
                            TrackBar8_, TrackBar9_, TrackBar10_, TrackBar12_, TrackBar13_}) {
        const QSignalBlocker quiet(slider);
        slider->setValue(0);
    }
}

EditOption EditorPage::showingOption() const {
    return static_cast<EditOption>(PageControl1_->currentIndex());
}

EditOperation EditorPage::operation(EditOption option) const {
    EditOperation op;
    op.option = option;
    op.width = FieldValue(ResEditW_);
    op.height = FieldValue(ResEditH_);
    op.filter = ResampleFilterFromIndex(ResFilter_->currentIndex());
    op.cropWidth = FieldValue(Edit11_);
    op.cropHeight = FieldValue(Edit12_);
    op.cropLeft = FieldValue(Edit9_);
    op.cropTop = FieldValue(Edit10_);
    op.rotate = RadioButton6_->isChecked()   ? RotateChoice::Clockwise
                : RadioButton7_->isChecked() ? RotateChoice::Counterclockwise
                : RadioButton8_->isChecked() ? RotateChoice::HalfTurn
                : RadioButton9_->isChecked() ? RotateChoice::Custom
                                             : RotateChoice::None;
    op.customAngle = FieldValue(Edit13_);
    op.antialias = CheckBox8_->isChecked();
    if (RadioButton4_->isChecked()) {
        op.flip = FlipDirection::Horizontal;
    } else if (RadioButton5_->isChecked()) {
        op.flip = FlipDirection::Vertical;
    }
    op.autoEqualize = CheckBox10_->isChecked();
    op.negative = CheckBox11_->isChecked();
    op.contrast = TrackBar3_->value();
    op.brightness = TrackBar11_->value();
    op.red = TrackBar4_->value();
    op.green = TrackBar5_->value();
    op.blue = TrackBar6_->value();
    op.hsvHue = TrackBar7_->value();
    op.hsvSaturation = TrackBar8_->value();
    op.hsvValue = TrackBar9_->value();
    op.hslHue = TrackBar10_->value();
    op.hslSaturation = TrackBar12_->value();
    op.hslLightness = TrackBar13_->value();
    return op;
}

void EditorPage::preview(EditOption option) {
    if (!reloadView()) {
        return;
    }
    ApplyEdit(FrameEditor_->editImage(), operation(option), kPreviewBackground);
    FrameEditor_->imageChanged();
}

ResizeFields EditorPage::resizeFields() const {
    return {FieldValue(ResEditW_), FieldValue(ResEditH_)};
}

void EditorPage::setResizeFields(ResizeFields fields) {
    if (FieldValue(ResEditW_) != fields.width) {
        SetField(ResEditW_, fields.width);
    }
    if (FieldValue(ResEditH_) != fields.height) {
        SetField(ResEditH_, fields.height);
    }
}

void EditorPage::ResEditWChange(ResizeSide changed) {
    setResizeFields(ApplyAspectRule(resizeFields(), changed, LoadedWidth_, LoadedHeight_,
                                    CheckBox2_->isChecked()));
    if (store_.CurrentFrameIndex() >= 0) {
        preview(EditOption::Resize);
    }
}

void EditorPage::ResWClick(ResizeSide changed) {
    const ResizeFields fields = resizeFields();
    if (fields.width == 0 || fields.height == 0) {
        return;
    }
    ResEditWChange(changed);
}

void EditorPage::selectCropRect() {
    const int width = FieldValue(Edit11_);
    const int height = FieldValue(Edit12_);
    if (width != 0 && height != 0) {
        FrameEditor_->select(QRect(FieldValue(Edit9_), FieldValue(Edit10_), width, height));
    }
}

void EditorPage::UpDown4Click() {
    if (store_.CurrentFrameIndex() >= 0) {
        selectCropRect();
    }
}

void EditorPage::FrameEditorMouseMove() {
    if (store_.CurrentFrameIndex() < 0) {
        return;
    }
    const auto& selection = FrameEditor_->selection();
    SetField(Edit9_, selection ? selection->left() : 0);
    SetField(Edit10_, selection ? selection->top() : 0);
    SetField(Edit11_, selection ? selection->width() : 0);
    SetField(Edit12_, selection ? selection->height() : 0);
}

void EditorPage::RadioButton6Click() {
    preview(EditOption::Rotate);
}

void EditorPage::RadioButton4Click() {
    preview(EditOption::Flip);
}

void EditorPage::CheckBox10Click() {
    preview(EditOption::Color);
}

void EditorPage::TrackBar3ChangedValue() {
    preview(EditOption::Contrast);
}

void EditorPage::TrackBar11ChangedValue() {
    preview(EditOption::Brightness);
}

void EditorPage::TrackBar4ChangedValue() {
    preview(EditOption::Rgb);
}

void EditorPage::TrackBar7ChangedValue() {
    preview(EditOption::Hsv);
}

void EditorPage::TrackBar10ChangedValue() {
    preview(EditOption::Hsl);
}

void EditorPage::FrameZoomChange() {
    FrameEditor_->setZoom(kZoomPercents.at(static_cast<std::size_t>(
        std::clamp(FrameZoom_->currentIndex(), 0, static_cast<int>(kZoomPercents.size()) - 1))));
}

void EditorPage::OptionComboBoxChange() {
    PageControl1_->setCurrentIndex(OptionComboBox_->currentIndex());
    if (store_.CurrentFrameIndex() < 0) {
        return;
    }
    if (showingOption() == EditOption::Crop) {
        FrameEditor_->setSelecting(true);
        FrameEditor_->deselect();
        selectCropRect();
    } else {
        FrameEditor_->setSelecting(false);
        if (FrameEditor_->selection()) {
            FrameEditor_->deselect();
            for (QLineEdit* field : {Edit11_, Edit12_, Edit9_, Edit10_}) {
                SetField(field, 0);
            }
        }
    }
}

void EditorPage::applyTo(Image& picture, const EditOperation& op) {
    if (op.option == EditOption::Crop) {
        CropRect_ = QRect(op.cropLeft, op.cropTop, op.cropWidth, op.cropHeight);
    }
    ApplyEdit(picture, op, ButtonFace());
}

void EditorPage::btnApplyOneClick() {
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
    const auto hintAtEnd = qScopeGuard([this] { updateUndoHint(); });
    undo_.begin(OptionComboBox_->itemText(static_cast<int>(option)).toStdString() + " on \"" +
                store_.caption(store_.CurrentFrameIndex()) + "\"");
    undo_.keep(store_, store_.CurrentFrameIndex());
    RewriteFrame(store_, store_.CurrentFrameIndex(), frame.image,
                 frame.dpi > 0 ? frame.dpi : resolution_());
    ResetEditor();
}

void EditorPage::btnApplyAllClick() {
    if (LongCommand::running() || store_.CurrentFrameIndex() < 0) {
        return;
    }
    // Events run between frames; every frame still gets the values of the click.
    const EditOperation op = operation(showingOption());
    const auto hintAtEnd = qScopeGuard([this] { updateUndoHint(); });
    undo_.begin(OptionComboBox_->itemText(static_cast<int>(op.option)).toStdString() +
                " on all images");
    try {
        LongCommand command(store_.count());
        for (int i = 0; i < store_.count(); ++i) {
            command.beforeItem(i);
            const std::filesystem::path file = store_.frameFile(i);
            if (!std::filesystem::exists(file)) {
                continue;
            }
            FrameFileData frame = ReadFrameFile(file);
            applyTo(frame.image, op);
            undo_.keep(store_, i);
            RewriteFrame(store_, i, frame.image, frame.dpi > 0 ? frame.dpi : resolution_());
        }
    } catch (...) {
        ResetEditor();
        throw;
    }
    ResetEditor();
}

void EditorPage::btnUndoClick() {
    if (LongCommand::running() || !undo_.canUndo()) {
        return;
    }
    const auto hintAtEnd = qScopeGuard([this] { updateUndoHint(); });
    const std::vector<int> restored = undo_.undo(store_);
    if (std::find(restored.begin(), restored.end(), store_.CurrentFrameIndex()) != restored.end()) {
        ResetEditor();
    }
}

void EditorPage::forgetRemovedFrames() {
    undo_.forgetRemovedFrames(store_);
    updateUndoHint();
}

void EditorPage::applyCommandStates(const CommandStates& states) {
    btnApplyOne_->setEnabled(states.btnApplyOne);
    btnApplyAll_->setEnabled(states.btnApplyAll);
}

void EditorPage::updateUndoHint() {
    btnUndo_->setEnabled(undo_.canUndo());
    btnUndo_->setToolTip(undo_.canUndo()
                             ? "Undo " + QString::fromStdString(undo_.description()) + " (Ctrl+Z)"
                             : QString("Nothing to undo"));
}

}  // namespace rw::ui
