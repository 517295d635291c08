// The ten option sheets of the editor page and the wiring of its controls.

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
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <initializer_list>

#include "editor/editor_page.h"
#include "editor/image_view.h"
#include "ui/handler.h"
#include "ui/number_fields.h"
#include "ui/spin_buttons.h"

namespace rw::ui {
namespace {

// The upper bound for the resize and crop fields and their spinners.
constexpr int kMaxField = 9999;

}  // namespace

QWidget* EditorPage::makeSheet(const char* name) {
    // Each sheet becomes the next page of optionSheets_, so a page's index is the order of its
    // makeSheet call in buildSheets. That order has to match the option list and EditOption.
    auto* sheet = new QWidget(optionSheets_);
    sheet->setObjectName(name);
    optionSheets_->addWidget(sheet);
    return sheet;
}

QSlider* EditorPage::makeSlider(QWidget* sheet, const char* name, int minimum, int maximum) {
    auto* slider = new QSlider(Qt::Horizontal, sheet);
    slider->setObjectName(name);
    slider->setRange(minimum, maximum);
    // Every slider starts at 0, the rest value resetEditor also sets. Each range in this file runs
    // symmetrically around 0.
    slider->setValue(0);
    return slider;
}

void EditorPage::buildSheets() {
    auto addPair = [](QGridLayout* grid, int row, int column, const QString& label,
                      QLineEdit* field, SpinButtons* spinner) {
        // Each pair takes two columns: the label in `column` and the field with its spinner in
        // `column + 1`. That is why the crop sheet places its second pairs at column 2.
        grid->addWidget(new QLabel(label), row, column);
        grid->addLayout(FieldWithSpinner(field, spinner), row, column + 1);
    };

    {  // 0 Resize
        QWidget* sheet = makeSheet("ResizeSheet");
        auto* group = new QGroupBox(" Size (pixels) ", sheet);
        resizeWidthField_ = MakeNumberField(group, "ResEditW", 0, kMaxField, 1, "Width");
        resizeHeightField_ = MakeNumberField(group, "ResEditH", 0, kMaxField, 1, "Height");
        // Each spinner is bound to its field and given the field's own range.
        resizeWidthSpinner_ = MakeSpinner(group, "ResW", *resizeWidthField_, 0, kMaxField);
        resizeHeightSpinner_ = MakeSpinner(group, "ResH", *resizeHeightField_, 0, kMaxField);
        resizeWidthSpinner_->setToolTip("Width");
        resizeHeightSpinner_->setToolTip("Height");
        auto* size = new QGridLayout(group);
        size->setContentsMargins(4, 2, 4, 2);
        addPair(size, 0, 0, "Width", resizeWidthField_, resizeWidthSpinner_);
        addPair(size, 1, 0, "Height", resizeHeightField_, resizeHeightSpinner_);
        resizeFilterList_ = new QComboBox(sheet);
        resizeFilterList_->setObjectName("ResFilter");
        // The position of each item is the index that ResampleFilterFromIndex converts, so
        // reordering the items changes which filter is applied.
        resizeFilterList_->addItems({" None", " Triangle", " Hermite", " Bell", " B-Spline",
                                     " Lanczos3", " Mitchell", " Nearest", " Linear",
                                     " Fast Linear"});
        keepAspectBox_ = new QCheckBox("Maintain aspect ratio", sheet);
        keepAspectBox_->setObjectName("CheckBox2");
        // Checked at start, so by default onResizeFieldChanged has ApplyAspectRule keep the loaded
        // frame's ratio.
        keepAspectBox_->setChecked(true);
        auto* right = new QVBoxLayout;
        right->addWidget(new QLabel("Antialiasing filter:", sheet));
        right->addWidget(resizeFilterList_);
        right->addWidget(keepAspectBox_);
        auto* layout = new QHBoxLayout(sheet);
        layout->setContentsMargins(2, 0, 2, 0);
        layout->addWidget(group);
        layout->addLayout(right);
        layout->addStretch();
    }
    {  // 1 Crop
        QWidget* sheet = makeSheet("CropSheet");
        // The crop fields allow 0, which selectCropRect and onViewMouseMoved treat as no
        // selection.
        cropWidthField_ = MakeNumberField(sheet, "Edit11", 0, kMaxField, 0);
        cropHeightField_ = MakeNumberField(sheet, "Edit12", 0, kMaxField, 0);
        cropLeftField_ = MakeNumberField(sheet, "Edit9", 0, kMaxField, 0);
        cropTopField_ = MakeNumberField(sheet, "Edit10", 0, kMaxField, 0);
        cropWidthSpinner_ = MakeSpinner(sheet, "UpDown4", *cropWidthField_, 0, kMaxField);
        cropHeightSpinner_ = MakeSpinner(sheet, "UpDown5", *cropHeightField_, 0, kMaxField);
        cropLeftSpinner_ = MakeSpinner(sheet, "UpDown6", *cropLeftField_, 0, kMaxField);
        cropTopSpinner_ = MakeSpinner(sheet, "UpDown7", *cropTopField_, 0, kMaxField);
        auto* grid = new QGridLayout(sheet);
        grid->setContentsMargins(2, 0, 2, 0);
        addPair(grid, 0, 0, "Width", cropWidthField_, cropWidthSpinner_);
        addPair(grid, 1, 0, "Height", cropHeightField_, cropHeightSpinner_);
        addPair(grid, 0, 2, "Left", cropLeftField_, cropLeftSpinner_);
        addPair(grid, 1, 2, "Top", cropTopField_, cropTopSpinner_);
        // Column 4 takes the spare width, holding the two field pairs at the left edge.
        grid->setColumnStretch(4, 1);
    }
    {  // 2 Rotate
        QWidget* sheet = makeSheet("RotateSheet");
        clockwiseButton_ = new QRadioButton("90° Clockwise", sheet);
        counterclockwiseButton_ = new QRadioButton("90° Counterclockwise", sheet);
        halfTurnButton_ = new QRadioButton("180°", sheet);
        customAngleButton_ = new QRadioButton("Custom:", sheet);
        clockwiseButton_->setObjectName("RadioButton6");
        counterclockwiseButton_->setObjectName("RadioButton7");
        halfTurnButton_->setObjectName("RadioButton8");
        customAngleButton_->setObjectName("RadioButton9");
        // The angle runs from -359 to 359 in both the field and its spinner.
        customAngleField_ = MakeNumberField(sheet, "Edit13", -359, 359, 0);
        customAngleSpinner_ = MakeSpinner(sheet, "UpDown2", *customAngleField_, -359, 359);
        rotateAntialiasBox_ = new QCheckBox("Antialiasing", sheet);
        rotateAntialiasBox_->setObjectName("CheckBox8");
        auto* grid = new QGridLayout(sheet);
        grid->setContentsMargins(2, 0, 2, 0);
        // The three fixed-angle buttons share column 0; the custom button, its field and the
        // antialias box sit to their right.
        grid->addWidget(clockwiseButton_, 0, 0);
        grid->addWidget(counterclockwiseButton_, 1, 0);
        grid->addWidget(halfTurnButton_, 2, 0);
        grid->addWidget(customAngleButton_, 0, 1);
        auto* custom = new QHBoxLayout;
        custom->setSpacing(0);
        custom->addWidget(customAngleField_);
        custom->addWidget(customAngleSpinner_);
        custom->addStretch();
        grid->addLayout(custom, 0, 2);
        grid->addWidget(rotateAntialiasBox_, 1, 1);
        // Column 3 takes the spare width, holding the rotate controls at the left.
        grid->setColumnStretch(3, 1);
    }
    // Stacks the given controls from the top of a sheet, with a stretch below to take the rest of
    // the height.
    const auto stackOn = [](QWidget* sheet, std::initializer_list<QWidget*> controls) {
        auto* layout = new QVBoxLayout(sheet);
        for (QWidget* control : controls) {
            layout->addWidget(control);
        }
        layout->addStretch();
    };
    {  // 3 Flip
        QWidget* sheet = makeSheet("FlipSheet");
        flipHorizontalButton_ = new QRadioButton("Flip Horizontally", sheet);
        flipVerticalButton_ = new QRadioButton("Flip Vertically", sheet);
        flipHorizontalButton_->setObjectName("RadioButton4");
        flipVerticalButton_->setObjectName("RadioButton5");
        // Both flip buttons share the sheet as parent, so they are exclusive of each other.
        stackOn(sheet, {flipHorizontalButton_, flipVerticalButton_});
    }
    {  // 4 Color
        QWidget* sheet = makeSheet("ColorSheet");
        autoEqualizeBox_ = new QCheckBox("Auto Equalize", sheet);
        negativeBox_ = new QCheckBox("Negative", sheet);
        autoEqualizeBox_->setObjectName("CheckBox10");
        negativeBox_->setObjectName("CheckBox11");
        stackOn(sheet, {autoEqualizeBox_, negativeBox_});
    }
    // Each tuple gives a label, an object name, a minimum, a maximum and the address of the member
    // that receives the slider. One row is added per tuple, and an empty label leaves column 0 of
    // that row empty.
    auto sliderSheet =
        [this](
            const char* name,
            std::initializer_list<std::tuple<QString, const char*, int, int, QSlider**>> sliders) {
            QWidget* sheet = makeSheet(name);
            auto* grid = new QGridLayout(sheet);
            grid->setContentsMargins(2, 0, 2, 0);
            int row = 0;
            for (const auto& [label, sliderName, minimum, maximum, member] : sliders) {
                *member = makeSlider(sheet, sliderName, minimum, maximum);
                if (!label.isEmpty()) {
                    grid->addWidget(new QLabel(label, sheet), row, 0);
                }
                grid->addWidget(*member, row, 1);
                ++row;
            }
            // The stretch row after the last slider keeps the sliders at the top of the sheet.
            grid->setRowStretch(row, 1);
        };
    // A sheet with one slider passes an empty label, so the slider sits alone in column 1.
    sliderSheet("ContrastSheet", {{"", "TrackBar3", -100, 100, &contrastSlider_}});
    sliderSheet("BrightnessSheet", {{"", "TrackBar11", -255, 255, &brightnessSlider_}});
    sliderSheet("RGBSheet", {{"Red", "TrackBar4", -255, 255, &redSlider_},
                             {"Green", "TrackBar5", -255, 255, &greenSlider_},
                             {"Blue", "TrackBar6", -255, 255, &blueSlider_}});
    sliderSheet("HSVSheet", {{"Hue", "TrackBar7", -180, 180, &hsvHueSlider_},
                             {"Saturation", "TrackBar8", -100, 100, &hsvSaturationSlider_},
                             {"Value", "TrackBar9", -100, 100, &hsvValueSlider_}});
    sliderSheet("HSLSheet", {{"Hue", "TrackBar10", -180, 180, &hslHueSlider_},
                             {"Saturation", "TrackBar12", -100, 100, &hslSaturationSlider_},
                             {"Luminosity", "TrackBar13", -100, 100, &hslLightnessSlider_}});
}

void EditorPage::connectHandlers() {
    // Each slot is bound to `this` as context, so the connection ends when the page is destroyed.
    connect(applyButton_, &QPushButton::clicked, this, Handler([this] { applyToCurrentFrame(); }));
    connect(applyAllButton_, &QPushButton::clicked, this, Handler([this] { applyToAllFrames(); }));
    connect(defaultButton_, &QPushButton::clicked, this, Handler([this] { restoreDefaults(); }));
    connect(undoButton_, &QPushButton::clicked, this, Handler([this] { undoLastApply(); }));
    // currentIndexChanged fires for programmatic changes as well, but the zoom and option lists
    // were filled before this runs.
    connect(zoomList_, &QComboBox::currentIndexChanged, this, Handler([this] { onZoomChanged(); }));
    connect(optionList_, &QComboBox::currentIndexChanged, this,
            Handler([this] { onOptionChanged(); }));
    connect(frameView_, &ImageView::mouseMoved, this, Handler([this] { onViewMouseMoved(); }));

    // textEdited fires only on user typing, not on setText, so values the code writes into the
    // resize fields do not loop back here.
    connect(resizeWidthField_, &QLineEdit::textEdited, this,
            Handler([this] { onResizeFieldChanged(ResizeSide::Width); }));
    connect(resizeHeightField_, &QLineEdit::textEdited, this,
            Handler([this] { onResizeFieldChanged(ResizeSide::Height); }));
    // A filter change reuses the width path: the aspect rule runs with Width as the changed side,
    // then the resize preview runs.
    connect(resizeFilterList_, &QComboBox::currentIndexChanged, this,
            Handler([this] { onResizeFieldChanged(ResizeSide::Width); }));
    // The spinners go through onResizeSpinnerClicked, which skips the update while either side
    // reads 0.
    connect(resizeWidthSpinner_, &SpinButtons::clicked, this,
            Handler([this] { onResizeSpinnerClicked(ResizeSide::Width); }));
    connect(resizeHeightSpinner_, &SpinButtons::clicked, this,
            Handler([this] { onResizeSpinnerClicked(ResizeSide::Height); }));

    for (SpinButtons* spinner :
         {cropWidthSpinner_, cropHeightSpinner_, cropLeftSpinner_, cropTopSpinner_}) {
        // A crop spinner only moves the selection to match the fields; it does not preview an
        // edit.
        connect(spinner, &SpinButtons::clicked, this, Handler([this] { onCropSpinnerClicked(); }));
    }
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             clockwiseButton_, counterclockwiseButton_, halfTurnButton_, customAngleButton_,
             rotateAntialiasBox_}) {
        connect(button, &QAbstractButton::clicked, this, Handler([this] { onRotationChanged(); }));
    }
    // textChanged also fires on setText; resetEditor writes this field through SetField, whose
    // blocker keeps a reset from previewing.
    connect(customAngleField_, &QLineEdit::textChanged, this,
            Handler([this] { onRotationChanged(); }));
    connect(customAngleSpinner_, &SpinButtons::clicked, this,
            Handler([this] { onRotationChanged(); }));
    for (QRadioButton* button : {flipHorizontalButton_, flipVerticalButton_}) {
        connect(button, &QAbstractButton::clicked, this, Handler([this] { onFlipClicked(); }));
    }
    for (QCheckBox* box : {autoEqualizeBox_, negativeBox_}) {
        connect(box, &QAbstractButton::clicked, this, Handler([this] { onColourChanged(); }));
    }
    // The member-function pointer is captured by value, so each slider runs its own group's
    // handler. The RGB, HSV and HSL groups share one handler per group because operation() reads
    // all of a group's sliders together.
    auto onSlide = [this](std::initializer_list<QSlider*> sliders, void (EditorPage::*handler)()) {
        for (QSlider* slider : sliders) {
            connect(slider, &QSlider::valueChanged, this,
                    Handler([this, handler] { (this->*handler)(); }));
        }
    };
    onSlide({contrastSlider_}, &EditorPage::onContrastChanged);
    onSlide({brightnessSlider_}, &EditorPage::onBrightnessChanged);
    // Moving any one of the three colour sliders previews all three values at once.
    onSlide({redSlider_, greenSlider_, blueSlider_}, &EditorPage::onRgbChanged);
    onSlide({hsvHueSlider_, hsvSaturationSlider_, hsvValueSlider_}, &EditorPage::onHsvChanged);
    onSlide({hslHueSlider_, hslSaturationSlider_, hslLightnessSlider_}, &EditorPage::onHslChanged);
}

}  // namespace rw::ui
