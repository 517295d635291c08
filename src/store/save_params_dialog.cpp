// The save-parameters dialog's window: the pictures, the buttons and one tab
// of controls for each format, connected to their handlers.

#include "store/save_params_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "core/codecs/format_parameters.h"
#include "ui/handler.h"

namespace rw::ui {
namespace {

QComboBox* MakeList(QWidget* parent, const QString& name, const QStringList& items) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->addItems(items);
    return list;
}

QSlider* MakeSlider(QWidget* parent, const QString& name, int minimum, int maximum,
                    int tickInterval) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setRange(minimum, maximum);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(tickInterval);
    return slider;
}

QLineEdit* MakeReadOnlyEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFixedWidth(48);
    return edit;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// A page of labelled controls, one to a row, kept at the top left.
void LayOutRows(QWidget* page, std::initializer_list<std::pair<const char*, QWidget*>> rows) {
    auto* grid = new QGridLayout(page);
    int row = 0;
    for (const auto& [text, control] : rows) {
        grid->addWidget(MakeLabel(page, text, control), row, 0);
        grid->addWidget(control, row, 1);
        ++row;
    }
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(row, 1);
}

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Makes the controls of one format's values on `parent`, each named after its
// row of the parameter table and given the row's range or list entries.
class ParameterControls {
public:
    ParameterControls(QWidget* parent, OutputFormat format) : parent_(parent), format_(format) {}

    // A Choice lists its entries; a Number lists `items`, one for each value.
    QComboBox* list(std::string_view option, QStringList items = {}) const {
        const FormatParameter& p = row(option);
        for (const ParameterChoice& choice : p.choices) {
            items << ToQString(choice.listText);
        }
        Q_ASSERT(p.kind == ParameterKind::Choice || items.size() == p.maximum - p.minimum + 1);
        return MakeList(parent_, ToQString(p.control), items);
    }

    QSlider* slider(std::string_view option, int tickInterval) const {
        const FormatParameter& p = row(option);
        return MakeSlider(parent_, ToQString(p.control), p.minimum, p.maximum, tickInterval);
    }

    QSpinBox* spinBox(std::string_view option) const {
        auto* spin = make<QSpinBox>(option);
        spin->setRange(row(option).minimum, row(option).maximum);
        return spin;
    }

    QCheckBox* checkBox(std::string_view option, const QString& text) const {
        auto* box = make<QCheckBox>(option);
        box->setText(text);
        return box;
    }

    // A control that takes only its name from the table.
    template <typename Control>
    Control* make(std::string_view option) const {
        auto* control = new Control(parent_);
        control->setObjectName(ToQString(row(option).control));
        return control;
    }

private:
    const FormatParameter& row(std::string_view option) const {
        const FormatParameter* parameter = FindParameter(format_, option);
        Q_ASSERT(parameter != nullptr);
        return *parameter;
    }

    QWidget* parent_;
    OutputFormat format_;
};

}  // namespace

TSAVEparam::TSAVEparam(SaveParams& params, QWidget* parent)
    : QDialog(parent),
      params_(params),
      ImageEn1_(new PreviewView(this)),
      ImageEn2_(new PreviewView(this)),
      ProgressBar1_(new QProgressBar(this)),
      PageControl1_(new QTabWidget(this)),
      Button1_(new QPushButton("OK", this)),
      Button2_(new QPushButton("Cancel", this)),
      Button3_(new QPushButton("Preview", this)),
      SpeedButton1_(new QToolButton(this)),
      Label4_(new QLabel("---", this)),
      Label25_(new QLabel("---", this)) {
    setObjectName("SAVEparam");
    setWindowTitle("Paramters preview");
    setFixedSize(524, 417);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    ImageEn1_->setObjectName("ImageEn1");
    ImageEn2_->setObjectName("ImageEn2");
    ImageEn1_->setFixedSize(238, 168);
    ImageEn2_->setFixedSize(238, 168);
    ProgressBar1_->setObjectName("ProgressBar1");
    ProgressBar1_->setRange(0, 100);
    ProgressBar1_->setValue(0);
    ProgressBar1_->setTextVisible(false);
    ProgressBar1_->setFixedHeight(12);

    PageControl1_->setObjectName("PageControl1");
    PageControl1_->setTabPosition(QTabWidget::South);
    PageControl1_->addTab(makeJpegTab(), "JPEG");
    PageControl1_->addTab(makeTiffTab(), "TIFF");
    PageControl1_->addTab(makeGifTab(), "GIF");
    PageControl1_->addTab(makeBmpTab(), "BMP");
    PageControl1_->addTab(makePcxTab(), "PCX");
    PageControl1_->addTab(makePngTab(), "PNG");
    PageControl1_->addTab(makeTgaTab(), "TGA");
    PageControl1_->addTab(makeJpeg2000Tab(), "JPEG2000");
    PageControl1_->setTabVisible(static_cast<int>(SaveTab::JPEG2000), false);

    Button1_->setObjectName("Button1");
    Button1_->setDefault(true);
    Button2_->setObjectName("Button2");
    Button3_->setObjectName("Button3");
    SpeedButton1_->setObjectName("SpeedButton1");
    SpeedButton1_->setCheckable(true);
    SpeedButton1_->setChecked(true);
    SpeedButton1_->setText("Lock");
    SpeedButton1_->setToolTip("Lock preview");
    SpeedButton1_->setStatusTip("Lock preview");
    SpeedButton1_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Button3_->setEnabled(false);
    Label4_->setObjectName("Label4");
    Label25_->setObjectName("Label25");

    auto* pictures = new QGridLayout;
    pictures->setSpacing(4);
    pictures->addWidget(new QLabel("Source:", this), 0, 0);
    pictures->addWidget(new QLabel("Result:", this), 0, 1);
    pictures->addWidget(ImageEn1_, 1, 0);
    pictures->addWidget(ImageEn2_, 1, 1);
    pictures->addWidget(ProgressBar1_, 2, 0, 1, 2);
    pictures->setColumnStretch(2, 1);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(Button1_);
    buttons->addWidget(Button2_);
    buttons->addSpacing(8);
    buttons->addWidget(Button3_);
    buttons->addWidget(SpeedButton1_);
    buttons->addStretch(1);

    auto* middle = new QHBoxLayout;
    middle->addWidget(PageControl1_, 1);
    middle->addLayout(buttons);

    auto* sizes = new QHBoxLayout;
    sizes->addWidget(new QLabel("Original size:", this));
    sizes->addWidget(Label4_, 1);
    sizes->addWidget(new QLabel("Compressed size:", this));
    sizes->addWidget(Label25_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    layout->addLayout(pictures);
    layout->addLayout(middle, 1);
    layout->addLayout(sizes);

    connectHandlers();
}

QWidget* TSAVEparam::makeJpegTab() {
    auto* page = new QWidget;
    const ParameterControls table(page, OutputFormat::JPG);
    Edit22_ = MakeReadOnlyEdit(page, "Edit22");
    TrackBar13_ = table.slider("quality", 5);
    ComboBox1_ = table.list("dct");
    Edit23_ = table.spinBox("smoothing");
    ComboBox13_ = table.list("color-space");
    CheckBox2_ = table.checkBox("optimize", "&Optimal Huffman");
    CheckBox3_ = table.checkBox("progressive", "P&rogressive");

    auto* advanced = new QGroupBox(" Advanced ", page);
    auto* grid = new QGridLayout(advanced);
    grid->setVerticalSpacing(2);
    grid->addWidget(MakeLabel(advanced, "&DCT method:", ComboBox1_), 0, 0);
    grid->addWidget(ComboBox1_, 0, 1);
    grid->addWidget(MakeLabel(advanced, "Color space:", ComboBox13_), 0, 2);
    grid->addWidget(ComboBox13_, 0, 3);
    grid->addWidget(MakeLabel(advanced, "&Smoothing factor:", Edit23_), 1, 0);
    grid->addWidget(Edit23_, 1, 1);
    grid->addWidget(CheckBox2_, 1, 2, 1, 2);
    grid->addWidget(CheckBox3_, 2, 2, 1, 2);

    auto* quality = new QHBoxLayout;
    quality->addWidget(MakeLabel(page, "&Quality:", TrackBar13_));
    quality->addWidget(Edit22_);
    quality->addWidget(TrackBar13_, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(quality);
    layout->addWidget(advanced);
    layout->addStretch(1);
    return page;
}

QWidget* TSAVEparam::makeTiffTab() {
    auto* page = new QWidget;
    const ParameterControls table(page, OutputFormat::TIF);
    ComboBox2_ = table.list("compression");
    ComboBox3_ = table.list("photometric");
    ComboBox4_ = table.list("colors");
    LayOutRows(
        page,
        {{"&Compression:", ComboBox2_}, {"P&hotometric:", ComboBox3_}, {"C&olors:", ComboBox4_}});
    return page;
}

QWidget* TSAVEparam::makeGifTab() {
    auto* page = new QWidget;
    const ParameterControls table(page, OutputFormat::GIF);
    ComboBox5_ = table.list("colors");
    CheckBox4_ = table.checkBox("transparent", "&Transparent:");
    Panel3_ = table.make<ColourSwatch>("transparent-color");
    TransparentColourLabel_ = MakeLabel(page, "T&ransparent color:", Panel3_);
    CheckBox5_ = table.checkBox("interlace", "I&nterlaced:");
    Panel4_ = table.make<ColourSwatch>("background");

    auto* grid = new QGridLayout(page);
    grid->addWidget(MakeLabel(page, "&Colors:", ComboBox5_), 0, 0);
    grid->addWidget(ComboBox5_, 0, 1);
    grid->addWidget(CheckBox4_, 1, 0);
    grid->addWidget(TransparentColourLabel_, 1, 1, Qt::AlignRight);
    grid->addWidget(Panel3_, 1, 2);
    grid->addWidget(CheckBox5_, 2, 0);
    grid->addWidget(MakeLabel(page, "&Background:", Panel4_), 3, 0);
    grid->addWidget(Panel4_, 3, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(4, 1);
    return page;
}

QWidget* TSAVEparam::makeBmpTab() {
    auto* page = new QWidget;
    const ParameterControls table(page, OutputFormat::BMP);
    ComboBox6_ = table.list("compression");
    ComboBox7_ = table.list("colors");
    LayOutRows(page, {{"&Compression:", ComboBox6_}, {"C&olors:", ComboBox7_}});
    return page;
}

QWidget* TSAVEparam::makePcxTab() {
    auto* page = new QWidget;
    const ParameterControls table(page, OutputFormat::PCX);
    ComboBox8_ = table.list("compression");
    ComboBox9_ = table.list("colors");
    LayOutRows(page, {{"&Compression:", ComboBox8_}, {"C&olors:", ComboBox9_}});
    return page;
}

QWidget* TSAVEparam::makePngTab() {
    auto* page = new QWidget;
    const ParameterControls table(page, OutputFormat::PNG);
    ComboBox10_ = table.list("colors");
    Panel1_ = table.make<ColourSwatch>("background");

    auto* advanced = new QGroupBox(" Advanced ", page);
    const ParameterControls advancedTable(advanced, OutputFormat::PNG);
    ComboBox11_ = advancedTable.list("filter");
    CheckBox6_ = advancedTable.checkBox("interlace", "I&nterlaced:");
    ComboBox12_ =
        advancedTable.list("level", {"NONE", "1", "2", "3", "4", "5", "6", "7", "8", "MAX"});
    auto* inner = new QGridLayout(advanced);
    inner->setVerticalSpacing(2);
    inner->addWidget(MakeLabel(advanced, "&Filter", ComboBox11_), 0, 0);
    inner->addWidget(ComboBox11_, 0, 1);
    inner->addWidget(CheckBox6_, 0, 2);
    inner->addWidget(MakeLabel(advanced, "Co&mpression", ComboBox12_), 1, 0);
    inner->addWidget(ComboBox12_, 1, 1);

    auto* grid = new QGridLayout(page);
    grid->addWidget(MakeLabel(page, "C&olors:", ComboBox10_), 0, 0);
    grid->addWidget(ComboBox10_, 0, 1);
    grid->addWidget(MakeLabel(page, "&Background:", Panel1_), 0, 2, Qt::AlignRight);
    grid->addWidget(Panel1_, 0, 3);
    grid->addWidget(advanced, 1, 0, 1, 5);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(2, 1);
    return page;
}

QWidget* TSAVEparam::makeTgaTab() {
    auto* page = new QWidget;
    const ParameterControls table(page, OutputFormat::TGA);
    ComboBox14_ = table.list("colors");
    Panel5_ = table.make<ColourSwatch>("background");
    CheckBox1_ = table.checkBox("compression", "Compression:");
    Edit13_ = table.make<QLineEdit>("name");
    Edit14_ = table.make<QLineEdit>("description");

    auto* grid = new QGridLayout(page);
    grid->addWidget(MakeLabel(page, "C&olors:", ComboBox14_), 0, 0);
    grid->addWidget(ComboBox14_, 0, 1);
    grid->addWidget(MakeLabel(page, "&Background:", Panel5_), 0, 2, Qt::AlignRight);
    grid->addWidget(Panel5_, 0, 3);
    grid->addWidget(CheckBox1_, 1, 0, 1, 2);
    grid->addWidget(MakeLabel(page, "&Name:", Edit13_), 2, 0);
    grid->addWidget(Edit13_, 2, 1, 1, 4);
    grid->addWidget(MakeLabel(page, "&Description:", Edit14_), 3, 0);
    grid->addWidget(Edit14_, 3, 1, 1, 4);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(4, 1);
    return page;
}

// JPEG 2000 has no writer, so no row of the parameter table describes these.
QWidget* TSAVEparam::makeJpeg2000Tab() {
    auto* page = new QWidget;
    Edit15_ = MakeReadOnlyEdit(page, "Edit15");
    TrackBar1_ = MakeSlider(page, "TrackBar1", 0, 1000, 20);
    ComboBox15_ = MakeList(page, "ComboBox15", {"GrayScale", "RGB", "YCbCr"});
    auto* grid = new QGridLayout(page);
    grid->addWidget(MakeLabel(page, "&Rate:", TrackBar1_), 0, 0);
    grid->addWidget(Edit15_, 0, 1);
    grid->addWidget(TrackBar1_, 0, 2);
    grid->addWidget(MakeLabel(page, "Color space:", ComboBox15_), 1, 0);
    grid->addWidget(ComboBox15_, 1, 1, 1, 2, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
    return page;
}

void TSAVEparam::connectHandlers() {
    connect(Button1_, &QPushButton::clicked, this, Handler([this] { Button1Click(); }));
    connect(Button2_, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3_, &QPushButton::clicked, this, Handler([this] { Button3Click(); }));
    connect(SpeedButton1_, &QToolButton::clicked, this, Handler([this] { SpeedButton1Click(); }));
    connect(ImageEn1_, &PreviewView::viewChanged, this, Handler([this] { ImageEn1ViewChange(); }));

    const auto onIndex = [this](QComboBox* list, auto handler) {
        connect(list, &QComboBox::currentIndexChanged, this, Handler(handler));
    };
    const auto onToggle = [this](QCheckBox* box, auto handler) {
        connect(box, &QCheckBox::toggled, this, Handler(handler));
    };

    const auto jpeg = [this] { TrackBar13Change(); };
    connect(TrackBar13_, &QSlider::valueChanged, this, Handler(jpeg));
    onIndex(ComboBox1_, jpeg);
    onIndex(ComboBox13_, jpeg);
    onToggle(CheckBox2_, jpeg);
    onToggle(CheckBox3_, jpeg);
    connect(Edit22_, &QLineEdit::textChanged, this, Handler([this] { Edit22Change(); }));
    connect(Edit23_, &QSpinBox::valueChanged, this, Handler([this] { Edit22Change(); }));

    onIndex(ComboBox2_, [this] { ComboBox2Click(TiffList::Compression); });
    onIndex(ComboBox3_, [this] { ComboBox2Click(TiffList::Photometric); });
    onIndex(ComboBox4_, [this] { ComboBox2Click(TiffList::Colours); });

    const auto gif = [this] { ComboBox5Click(); };
    onIndex(ComboBox5_, gif);
    onToggle(CheckBox4_, gif);
    onToggle(CheckBox5_, gif);
    connect(Panel3_, &ColourSwatch::clicked, this, Handler([this] { Panel3Click(); }));
    connect(Panel4_, &ColourSwatch::clicked, this, Handler([this] { Panel4Click(); }));

    onIndex(ComboBox6_, [this] { ComboBox6Change(); });
    onIndex(ComboBox7_, [this] { ComboBox6Change(); });
    onIndex(ComboBox8_, [this] { ComboBox8Change(); });
    onIndex(ComboBox9_, [this] { ComboBox8Change(); });

    const auto png = [this] { ComboBox10Change(); };
    onIndex(ComboBox10_, png);
    onIndex(ComboBox11_, png);
    onIndex(ComboBox12_, png);
    onToggle(CheckBox6_, png);
    connect(Panel1_, &ColourSwatch::clicked, this, Handler([this] { Panel1Click(); }));

    onIndex(ComboBox14_, [this] { ComboBox14Click(); });
    onToggle(CheckBox1_, [this] { ComboBox14Click(); });
    connect(Panel5_, &ColourSwatch::clicked, this, Handler([this] { Panel5Click(); }));

    connect(TrackBar1_, &QSlider::valueChanged, this, Handler([this] { TrackBar1Change(); }));
    onIndex(ComboBox15_, [this] { TrackBar1Change(); });
    connect(Edit15_, &QLineEdit::textChanged, this, Handler([this] { Edit15Change(); }));
}

}  // namespace rw::ui
