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

constexpr int kMaxField = 9999;

}  // namespace

QWidget* EditorPage::makeSheet(const char* name) {
    auto* sheet = new QWidget(PageControl1_);
    sheet->setObjectName(name);
    PageControl1_->addWidget(sheet);
    return sheet;
}

QSlider* EditorPage::makeSlider(QWidget* sheet, const char* name, int minimum, int maximum) {
    auto* slider = new QSlider(Qt::Horizontal, sheet);
    slider->setObjectName(name);
    slider->setRange(minimum, maximum);
    slider->setValue(0);
    return slider;
}

void EditorPage::buildSheets() {
    auto addPair = [](QGridLayout* grid, int row, int column, const QString& label,
                      QLineEdit* field, SpinButtons* spinner) {
        grid->addWidget(new QLabel(label), row, column);
        grid->addLayout(FieldWithSpinner(field, spinner), row, column + 1);
    };

    {  // 0 Resize
        QWidget* sheet = makeSheet("ResizeSheet");
        auto* group = new QGroupBox(" Size (pixels) ", sheet);
        ResEditW_ = MakeNumberField(group, "ResEditW", 0, kMaxField, 1, "Width");
        ResEditH_ = MakeNumberField(group, "ResEditH", 0, kMaxField, 1, "Height");
        ResW_ = MakeSpinner(group, "ResW", *ResEditW_, 0, kMaxField);
        ResH_ = MakeSpinner(group, "ResH", *ResEditH_, 0, kMaxField);
        ResW_->setToolTip("Width");
        ResH_->setToolTip("Height");
        auto* size = new QGridLayout(group);
        size->setContentsMargins(4, 2, 4, 2);
        addPair(size, 0, 0, "Width", ResEditW_, ResW_);
        addPair(size, 1, 0, "Height", ResEditH_, ResH_);
        ResFilter_ = new QComboBox(sheet);
        ResFilter_->setObjectName("ResFilter");
        ResFilter_->addItems({" None", " Triangle", " Hermite", " Bell", " B-Spline", " Lanczos3",
                              " Mitchell", " Nearest", " Linear", " Fast Linear"});
        CheckBox2_ = new QCheckBox("Maintain aspect ratio", sheet);
        CheckBox2_->setObjectName("CheckBox2");
        CheckBox2_->setChecked(true);
        auto* right = new QVBoxLayout;
        right->addWidget(new QLabel("Antialiasing filter:", sheet));
        right->addWidget(ResFilter_);
        right->addWidget(CheckBox2_);
        auto* layout = new QHBoxLayout(sheet);
        layout->setContentsMargins(2, 0, 2, 0);
        layout->addWidget(group);
        layout->addLayout(right);
        layout->addStretch();
    }
    {  // 1 Crop
        QWidget* sheet = makeSheet("CropSheet");
        Edit11_ = MakeNumberField(sheet, "Edit11", 0, kMaxField, 0);
        Edit12_ = MakeNumberField(sheet, "Edit12", 0, kMaxField, 0);
        Edit9_ = MakeNumberField(sheet, "Edit9", 0, kMaxField, 0);
        Edit10_ = MakeNumberField(sheet, "Edit10", 0, kMaxField, 0);
        UpDown4_ = MakeSpinner(sheet, "UpDown4", *Edit11_, 0, kMaxField);
        UpDown5_ = MakeSpinner(sheet, "UpDown5", *Edit12_, 0, kMaxField);
        UpDown6_ = MakeSpinner(sheet, "UpDown6", *Edit9_, 0, kMaxField);
        UpDown7_ = MakeSpinner(sheet, "UpDown7", *Edit10_, 0, kMaxField);
        auto* grid = new QGridLayout(sheet);
        grid->setContentsMargins(2, 0, 2, 0);
        addPair(grid, 0, 0, "Width", Edit11_, UpDown4_);
        addPair(grid, 1, 0, "Height", Edit12_, UpDown5_);
        addPair(grid, 0, 2, "Left", Edit9_, UpDown6_);
        addPair(grid, 1, 2, "Top", Edit10_, UpDown7_);
        grid->setColumnStretch(4, 1);
    }
    {  // 2 Rotate
        QWidget* sheet = makeSheet("RotateSheet");
        RadioButton6_ = new QRadioButton("90° Clockwise", sheet);
        RadioButton7_ = new QRadioButton("90° Counterclockwise", sheet);
        RadioButton8_ = new QRadioButton("180°", sheet);
        RadioButton9_ = new QRadioButton("Custom:", sheet);
        RadioButton6_->setObjectName("RadioButton6");
        RadioButton7_->setObjectName("RadioButton7");
        RadioButton8_->setObjectName("RadioButton8");
        RadioButton9_->setObjectName("RadioButton9");
        Edit13_ = MakeNumberField(sheet, "Edit13", -359, 359, 0);
        UpDown2_ = MakeSpinner(sheet, "UpDown2", *Edit13_, -359, 359);
        CheckBox8_ = new QCheckBox("Antialiasing", sheet);
        CheckBox8_->setObjectName("CheckBox8");
        auto* grid = new QGridLayout(sheet);
        grid->setContentsMargins(2, 0, 2, 0);
        grid->addWidget(RadioButton6_, 0, 0);
        grid->addWidget(RadioButton7_, 1, 0);
        grid->addWidget(RadioButton8_, 2, 0);
        grid->addWidget(RadioButton9_, 0, 1);
        auto* custom = new QHBoxLayout;
        custom->setSpacing(0);
        custom->addWidget(Edit13_);
        custom->addWidget(UpDown2_);
        custom->addStretch();
        grid->addLayout(custom, 0, 2);
        grid->addWidget(CheckBox8_, 1, 1);
        grid->setColumnStretch(3, 1);
    }
    const auto stackOn = [](QWidget* sheet, std::initializer_list<QWidget*> controls) {
        auto* layout = new QVBoxLayout(sheet);
        for (QWidget* control : controls) {
            layout->addWidget(control);
        }
        layout->addStretch();
    };
    {  // 3 Flip
        QWidget* sheet = makeSheet("FlipSheet");
        RadioButton4_ = new QRadioButton("Flip Horizontally", sheet);
        RadioButton5_ = new QRadioButton("Flip Vertically", sheet);
        RadioButton4_->setObjectName("RadioButton4");
        RadioButton5_->setObjectName("RadioButton5");
        stackOn(sheet, {RadioButton4_, RadioButton5_});
    }
    {  // 4 Color
        QWidget* sheet = makeSheet("ColorSheet");
        CheckBox10_ = new QCheckBox("Auto Equalize", sheet);
        CheckBox11_ = new QCheckBox("Negative", sheet);
        CheckBox10_->setObjectName("CheckBox10");
        CheckBox11_->setObjectName("CheckBox11");
        stackOn(sheet, {CheckBox10_, CheckBox11_});
    }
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
            grid->setRowStretch(row, 1);
        };
    sliderSheet("ContrastSheet", {{"", "TrackBar3", -100, 100, &TrackBar3_}});
    sliderSheet("BrightnessSheet", {{"", "TrackBar11", -255, 255, &TrackBar11_}});
    sliderSheet("RGBSheet", {{"Red", "TrackBar4", -255, 255, &TrackBar4_},
                             {"Green", "TrackBar5", -255, 255, &TrackBar5_},
                             {"Blue", "TrackBar6", -255, 255, &TrackBar6_}});
    sliderSheet("HSVSheet", {{"Hue", "TrackBar7", -180, 180, &TrackBar7_},
                             {"Saturation", "TrackBar8", -100, 100, &TrackBar8_},
                             {"Value", "TrackBar9", -100, 100, &TrackBar9_}});
    sliderSheet("HSLSheet", {{"Hue", "TrackBar10", -180, 180, &TrackBar10_},
                             {"Saturation", "TrackBar12", -100, 100, &TrackBar12_},
                             {"Luminosity", "TrackBar13", -100, 100, &TrackBar13_}});
}

void EditorPage::connectHandlers() {
    connect(btnApplyOne_, &QPushButton::clicked, this, Handler([this] { btnApplyOneClick(); }));
    connect(btnApplyAll_, &QPushButton::clicked, this, Handler([this] { btnApplyAllClick(); }));
    connect(btnDefault_, &QPushButton::clicked, this, Handler([this] { btnDefaultClick(); }));
    connect(btnUndo_, &QPushButton::clicked, this, Handler([this] { btnUndoClick(); }));
    connect(FrameZoom_, &QComboBox::currentIndexChanged, this,
            Handler([this] { FrameZoomChange(); }));
    connect(OptionComboBox_, &QComboBox::currentIndexChanged, this,
            Handler([this] { OptionComboBoxChange(); }));
    connect(FrameEditor_, &ImageView::mouseMoved, this,
            Handler([this] { FrameEditorMouseMove(); }));

    connect(ResEditW_, &QLineEdit::textEdited, this,
            Handler([this] { ResEditWChange(ResizeSide::Width); }));
    connect(ResEditH_, &QLineEdit::textEdited, this,
            Handler([this] { ResEditWChange(ResizeSide::Height); }));
    connect(ResFilter_, &QComboBox::currentIndexChanged, this,
            Handler([this] { ResEditWChange(ResizeSide::Width); }));
    connect(ResW_, &SpinButtons::clicked, this, Handler([this] { ResWClick(ResizeSide::Width); }));
    connect(ResH_, &SpinButtons::clicked, this, Handler([this] { ResWClick(ResizeSide::Height); }));

    for (SpinButtons* spinner : {UpDown4_, UpDown5_, UpDown6_, UpDown7_}) {
        connect(spinner, &SpinButtons::clicked, this, Handler([this] { UpDown4Click(); }));
    }
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             RadioButton6_, RadioButton7_, RadioButton8_, RadioButton9_, CheckBox8_}) {
        connect(button, &QAbstractButton::clicked, this, Handler([this] { RadioButton6Click(); }));
    }
    connect(Edit13_, &QLineEdit::textChanged, this, Handler([this] { RadioButton6Click(); }));
    connect(UpDown2_, &SpinButtons::clicked, this, Handler([this] { RadioButton6Click(); }));
    for (QRadioButton* button : {RadioButton4_, RadioButton5_}) {
        connect(button, &QAbstractButton::clicked, this, Handler([this] { RadioButton4Click(); }));
    }
    for (QCheckBox* box : {CheckBox10_, CheckBox11_}) {
        connect(box, &QAbstractButton::clicked, this, Handler([this] { CheckBox10Click(); }));
    }
    auto onSlide = [this](std::initializer_list<QSlider*> sliders, void (EditorPage::*handler)()) {
        for (QSlider* slider : sliders) {
            connect(slider, &QSlider::valueChanged, this,
                    Handler([this, handler] { (this->*handler)(); }));
        }
    };
    onSlide({TrackBar3_}, &EditorPage::TrackBar3ChangedValue);
    onSlide({TrackBar11_}, &EditorPage::TrackBar11ChangedValue);
    onSlide({TrackBar4_, TrackBar5_, TrackBar6_}, &EditorPage::TrackBar4ChangedValue);
    onSlide({TrackBar7_, TrackBar8_, TrackBar9_}, &EditorPage::TrackBar7ChangedValue);
    onSlide({TrackBar10_, TrackBar12_, TrackBar13_}, &EditorPage::TrackBar10ChangedValue);
}

}  // namespace rw::ui
