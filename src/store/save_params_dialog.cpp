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
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <string>

#include "core/base/error.h"
#include "core/codecs/format_parameters.h"
#include "ui/handler.h"
#include "ui/image_conversion.h"
#include "ui/user_dialogs.h"

namespace rw::ui {
namespace {

// The source is always a 24-bit picture.
constexpr int kSourceBitsPerPixel = 24;

QComboBox* MakeList(QWidget* parent, const char* name, const QStringList& items) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->addItems(items);
    return list;
}

const FormatParameter& Parameter(OutputFormat format, std::string_view option) {
    const FormatParameter* parameter = FindParameter(format, option);
    Q_ASSERT(parameter != nullptr);
    return *parameter;
}

QString ControlName(const FormatParameter& parameter) {
    return QString::fromUtf8(parameter.control.data(),
                             static_cast<qsizetype>(parameter.control.size()));
}

// A list holding the entries the writers' parameter table declares.
QComboBox* MakeChoiceList(QWidget* parent, OutputFormat format, std::string_view option) {
    const FormatParameter& parameter = Parameter(format, option);
    QStringList items;
    for (const ParameterChoice& choice : parameter.choices) {
        items << QString::fromUtf8(choice.listText.data(),
                                   static_cast<qsizetype>(choice.listText.size()));
    }
    return MakeList(parent, ControlName(parameter).toUtf8().constData(), items);
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& text) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

QSlider* MakeSlider(QWidget* parent, const char* name, int maximum, int tickInterval) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setRange(0, maximum);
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

QString ByteCountText(std::int64_t count) {
    return QString::number(count) + " bytes";
}

QColor ToQColor(Rgb c) {
    return QColor(c.red, c.green, c.blue);
}

Rgb ToRgb(const QColor& c) {
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
            static_cast<std::uint8_t>(c.blue())};
}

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
    Edit22_ = MakeReadOnlyEdit(page, "Edit22");
    const FormatParameter& qualityRange = Parameter(OutputFormat::JPG, "quality");
    TrackBar13_ = MakeSlider(page, "TrackBar13", qualityRange.maximum, 5);
    TrackBar13_->setMinimum(qualityRange.minimum);
    ComboBox1_ = MakeChoiceList(page, OutputFormat::JPG, "dct");
    Edit23_ = new QSpinBox(page);
    Edit23_->setObjectName("Edit23");
    const FormatParameter& smoothing = Parameter(OutputFormat::JPG, "smoothing");
    Edit23_->setRange(smoothing.minimum, smoothing.maximum);
    ComboBox13_ = MakeChoiceList(page, OutputFormat::JPG, "color-space");
    CheckBox2_ = MakeCheckBox(page, "CheckBox2", "&Optimal Huffman");
    CheckBox3_ = MakeCheckBox(page, "CheckBox3", "P&rogressive");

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
    ComboBox2_ = MakeChoiceList(page, OutputFormat::TIF, "compression");
    ComboBox3_ = MakeChoiceList(page, OutputFormat::TIF, "photometric");
    ComboBox4_ = MakeChoiceList(page, OutputFormat::TIF, "colors");
    auto* grid = new QGridLayout(page);
    grid->addWidget(MakeLabel(page, "&Compression:", ComboBox2_), 0, 0);
    grid->addWidget(ComboBox2_, 0, 1);
    grid->addWidget(MakeLabel(page, "P&hotometric:", ComboBox3_), 1, 0);
    grid->addWidget(ComboBox3_, 1, 1);
    grid->addWidget(MakeLabel(page, "C&olors:", ComboBox4_), 2, 0);
    grid->addWidget(ComboBox4_, 2, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(3, 1);
    return page;
}

QWidget* TSAVEparam::makeGifTab() {
    auto* page = new QWidget;
    ComboBox5_ = MakeChoiceList(page, OutputFormat::GIF, "colors");
    CheckBox4_ = MakeCheckBox(page, "CheckBox4", "&Transparent:");
    Panel3_ = new ColourSwatch(page);
    Panel3_->setObjectName("Panel3");
    TransparentColourLabel_ = MakeLabel(page, "T&ransparent color:", Panel3_);
    CheckBox5_ = MakeCheckBox(page, "CheckBox5", "I&nterlaced:");
    Panel4_ = new ColourSwatch(page);
    Panel4_->setObjectName("Panel4");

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
    ComboBox6_ = MakeChoiceList(page, OutputFormat::BMP, "compression");
    ComboBox7_ = MakeChoiceList(page, OutputFormat::BMP, "colors");
    auto* grid = new QGridLayout(page);
    grid->addWidget(MakeLabel(page, "&Compression:", ComboBox6_), 0, 0);
    grid->addWidget(ComboBox6_, 0, 1);
    grid->addWidget(MakeLabel(page, "C&olors:", ComboBox7_), 1, 0);
    grid->addWidget(ComboBox7_, 1, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
    return page;
}

QWidget* TSAVEparam::makePcxTab() {
    auto* page = new QWidget;
    ComboBox8_ = MakeChoiceList(page, OutputFormat::PCX, "compression");
    ComboBox9_ = MakeChoiceList(page, OutputFormat::PCX, "colors");
    auto* grid = new QGridLayout(page);
    grid->addWidget(MakeLabel(page, "&Compression:", ComboBox8_), 0, 0);
    grid->addWidget(ComboBox8_, 0, 1);
    grid->addWidget(MakeLabel(page, "C&olors:", ComboBox9_), 1, 0);
    grid->addWidget(ComboBox9_, 1, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
    return page;
}

QWidget* TSAVEparam::makePngTab() {
    auto* page = new QWidget;
    ComboBox10_ = MakeChoiceList(page, OutputFormat::PNG, "colors");
    Panel1_ = new ColourSwatch(page);
    Panel1_->setObjectName("Panel1");

    auto* advanced = new QGroupBox(" Advanced ", page);
    ComboBox11_ = MakeChoiceList(advanced, OutputFormat::PNG, "filter");
    CheckBox6_ = MakeCheckBox(advanced, "CheckBox6", "I&nterlaced:");
    ComboBox12_ =
        MakeList(advanced, "ComboBox12", {"NONE", "1", "2", "3", "4", "5", "6", "7", "8", "MAX"});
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
    ComboBox14_ = MakeChoiceList(page, OutputFormat::TGA, "colors");
    Panel5_ = new ColourSwatch(page);
    Panel5_->setObjectName("Panel5");
    CheckBox1_ = MakeCheckBox(page, "CheckBox1", "Compression:");
    Edit13_ = new QLineEdit(page);
    Edit13_->setObjectName("Edit13");
    Edit14_ = new QLineEdit(page);
    Edit14_->setObjectName("Edit14");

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

QWidget* TSAVEparam::makeJpeg2000Tab() {
    auto* page = new QWidget;
    Edit15_ = MakeReadOnlyEdit(page, "Edit15");
    TrackBar1_ = MakeSlider(page, "TrackBar1", 1000, 20);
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

void TSAVEparam::setSourceImage(const Image& image, int dpi) {
    source_ = image;
    dpi_ = dpi;
    ImageEn1_->setPicture(source_);
    ImageEn2_->setPicture(Image{});
    Label25_->setText("---");
    ImageEn1_->fit();
    ImageEn1ViewChange();
}

void TSAVEparam::showOnlyTab(OutputFormat format) {
    const std::optional<SaveTab> tab = TabForFormat(format);
    if (!tab) {
        throw Error("There are no saving parameters for " +
                    std::string(DescribeOutputFormat(format).name) + ".");
    }
    const int shown = static_cast<int>(*tab);
    PageControl1_->setTabVisible(shown, true);
    PageControl1_->setCurrentIndex(shown);
    for (int i = 0; i < PageControl1_->count(); ++i) {
        if (i != shown) {
            PageControl1_->setTabVisible(i, false);
        }
    }
}

SaveTab TSAVEparam::activeTab() const {
    return static_cast<SaveTab>(std::max(0, PageControl1_->currentIndex()));
}

void TSAVEparam::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Handler([this] { FormActivate(); })();
}

void TSAVEparam::FormActivate() {
    values_ = DialogValues{};
    dialogReady_ = true;
    SpeedButton1_->setChecked(true);
    Button3_->setEnabled(false);
    FillTab();
    Preview();
}

void TSAVEparam::FillTab() {
    const QScopedValueRollback notReady(dialogReady_, false);
    Label4_->setText(
        source_.isEmpty()
            ? QString("---")
            : ByteCountText(OriginalSize(source_.width(), source_.height(), kSourceBitsPerPixel)));
    const DialogValues& v = values_;
    switch (activeTab()) {
        case SaveTab::JPEG:
            TrackBar13_->setValue(v.jpeg.quality);
            Edit22_->setText(QString::number(v.jpeg.quality));
            ComboBox1_->setCurrentIndex(static_cast<int>(v.jpeg.dctMethod));
            Edit23_->setValue(v.jpeg.smoothing);
            ComboBox13_->setCurrentIndex(static_cast<int>(v.jpeg.colourSpace));
            CheckBox2_->setChecked(v.jpeg.optimalHuffman);
            CheckBox3_->setChecked(v.jpeg.progressive);
            break;
        case SaveTab::TIFF:
            ComboBox2_->setCurrentIndex(static_cast<int>(v.tiffCompression));
            ComboBox3_->setCurrentIndex(static_cast<int>(v.tiffPhotometric));
            showColour(SaveTab::TIFF, ComboBox4_, TiffColoursFor(v.tiffDepth, v.tiffPhotometric));
            break;
        case SaveTab::GIF:
            ComboBox5_->setCurrentIndex(v.gifColourBits - 1);
            CheckBox4_->setChecked(v.gifTransparent);
            CheckBox5_->setChecked(v.gifInterlaced);
            Panel3_->setColour(v.gifTransparentColour);
            Panel4_->setColour(v.gifBackground);
            enableTransparentColour();
            break;
        case SaveTab::BMP:
            ComboBox6_->setCurrentIndex(v.bmpCompressed ? 1 : 0);
            showColour(SaveTab::BMP, ComboBox7_, v.bmpColours);
            break;
        case SaveTab::PCX:
            ComboBox8_->setCurrentIndex(v.pcxCompressed ? 1 : 0);
            showColour(SaveTab::PCX, ComboBox9_, v.pcxColours);
            break;
        case SaveTab::PNG:
            showColour(SaveTab::PNG, ComboBox10_, v.pngColours);
            Panel1_->setColour(v.pngBackground);
            ComboBox11_->setCurrentIndex(static_cast<int>(v.pngFilter));
            CheckBox6_->setChecked(v.pngInterlaced);
            ComboBox12_->setCurrentIndex(v.pngCompressionLevel);
            break;
        case SaveTab::TGA:
            showColour(SaveTab::TGA, ComboBox14_, v.tgaColours);
            Panel5_->setColour(v.tgaBackground);
            CheckBox1_->setChecked(v.tgaCompressed);
            Edit13_->setText(QString::fromStdString(v.tgaName));
            Edit14_->setText(QString::fromStdString(v.tgaDescription));
            break;
        case SaveTab::JPEG2000: {
            const int position = static_cast<int>(std::lround(v.jpeg2000Rate * 1000));
            Edit15_->setText(QString::number(position));
            TrackBar1_->setValue(position);
            ComboBox15_->setCurrentIndex(v.jpeg2000ColourSpace);
            break;
        }
    }
}

void TSAVEparam::Preview() {
    const SaveTab tab = activeTab();
    if (tab == SaveTab::JPEG2000) {
        return;  // no encoder behind this tab
    }
    palette_.clear();
    if (source_.isEmpty()) {
        Label25_->setText("---");
        ImageEn2_->setPicture(Image{});
        return;
    }
    const auto progressAtEnd = qScopeGuard([this] { setProgress(0); });
    DialogValues values = values_;
    values.tgaName = Edit13_->text().toStdString();
    values.tgaDescription = Edit14_->text().toStdString();

    setProgress(0);
    const Bytes file = EncodeTabPreview(tab, values, source_, dpi_);
    Label25_->setText(ByteCountText(static_cast<std::int64_t>(file.size())));
    if (tab == SaveTab::JPEG) {
        setProgress(50);
        const QImage decoded = QImage::fromData(file.data(), static_cast<int>(file.size()), "JPEG");
        if (decoded.isNull()) {
            throw Error("The JPEG preview cannot be decoded.");
        }
        ImageEn2_->setPicture(ToImage(decoded));
    } else {
        ImageEn2_->setPicture(PreviewResult(tab, values, source_, &palette_));
    }
    setProgress(100);
    ImageEn1ViewChange();
}

void TSAVEparam::setProgress(int percent) {
    ProgressBar1_->setValue(percent);
}

void TSAVEparam::previewIfLocked() {
    if (SpeedButton1_->isChecked()) {
        Preview();
    }
}

void TSAVEparam::Button1Click() {
    values_.tgaName = Edit13_->text().toStdString();
    values_.tgaDescription = Edit14_->text().toStdString();
    WriteTabParams(activeTab(), values_, params_);
    accept();
}

void TSAVEparam::Button3Click() {
    Preview();
}

void TSAVEparam::SpeedButton1Click() {
    const bool locked = SpeedButton1_->isChecked();
    Button3_->setEnabled(!locked);
    if (locked) {
        Preview();
    }
}

void TSAVEparam::ImageEn1ViewChange() {
    ImageEn2_->setView(ImageEn1_->zoom(), ImageEn1_->scroll());
}

void TSAVEparam::TrackBar13Change() {
    if (!dialogReady_) {
        return;
    }
    JpegParams& jpeg = values_.jpeg;
    jpeg.smoothing = Edit23_->value();
    jpeg.quality = TrackBar13_->value();
    jpeg.dctMethod = static_cast<JpegDctMethod>(ComboBox1_->currentIndex());
    jpeg.colourSpace = static_cast<JpegColourSpace>(ComboBox13_->currentIndex());
    jpeg.optimalHuffman = CheckBox2_->isChecked();
    jpeg.progressive = CheckBox3_->isChecked();
    {
        const QScopedValueRollback notReady(dialogReady_, false);
        Edit22_->setText(QString::number(jpeg.quality));
    }
    previewIfLocked();
}

void TSAVEparam::Edit22Change() {
    if (!dialogReady_) {
        return;
    }
    bool isNumber = false;
    int quality = Edit22_->text().trimmed().toInt(&isNumber);
    if (!isNumber) {
        quality = 50;
    }
    const int smoothing = Edit23_->value();
    if (quality == values_.jpeg.quality && smoothing == values_.jpeg.smoothing) {
        return;
    }
    values_.jpeg.quality = quality;
    values_.jpeg.smoothing = smoothing;
    {
        const QScopedValueRollback notReady(dialogReady_, false);
        TrackBar13_->setValue(quality);
    }
    TrackBar13Change();
}

void TSAVEparam::ComboBox2Click(TiffList changed) {
    if (!dialogReady_) {
        return;
    }
    const TiffChoice choice =
        TiffListsAfterChange(changed, static_cast<TiffPhotometric>(ComboBox3_->currentIndex()),
                             colourAt(SaveTab::TIFF, ComboBox4_));
    {
        const QScopedValueRollback notReady(dialogReady_, false);
        ComboBox3_->setCurrentIndex(static_cast<int>(choice.photometric));
        showColour(SaveTab::TIFF, ComboBox4_, choice.colours);
    }
    values_.tiffCompression = static_cast<TiffCompression>(ComboBox2_->currentIndex());
    values_.tiffPhotometric = choice.photometric;
    values_.tiffDepth = choice.depth;
    previewIfLocked();
}

void TSAVEparam::ComboBox5Click() {
    if (!dialogReady_) {
        return;
    }
    values_.gifColourBits = ComboBox5_->currentIndex() + 1;
    values_.gifInterlaced = CheckBox5_->isChecked();
    values_.gifTransparent = CheckBox4_->isChecked();
    enableTransparentColour();
    previewIfLocked();
}

void TSAVEparam::enableTransparentColour() {
    TransparentColourLabel_->setEnabled(CheckBox4_->isChecked());
    Panel3_->setEnabled(CheckBox4_->isChecked());
}

void TSAVEparam::ComboBox6Change() {
    if (!dialogReady_) {
        return;
    }
    values_.bmpColours = colourAt(SaveTab::BMP, ComboBox7_);
    values_.bmpCompressed = ComboBox6_->currentIndex() != 0;
    previewIfLocked();
}

void TSAVEparam::ComboBox8Change() {
    if (!dialogReady_) {
        return;
    }
    values_.pcxColours = colourAt(SaveTab::PCX, ComboBox9_);
    values_.pcxCompressed = ComboBox8_->currentIndex() != 0;
    previewIfLocked();
}

void TSAVEparam::ComboBox10Change() {
    if (!dialogReady_) {
        return;
    }
    values_.pngColours = colourAt(SaveTab::PNG, ComboBox10_);
    values_.pngFilter = static_cast<PngFilter>(ComboBox11_->currentIndex());
    values_.pngCompressionLevel = ComboBox12_->currentIndex();
    values_.pngInterlaced = CheckBox6_->isChecked();
    previewIfLocked();
}

void TSAVEparam::ComboBox14Click() {
    if (!dialogReady_) {
        return;
    }
    values_.tgaColours = colourAt(SaveTab::TGA, ComboBox14_);
    values_.tgaCompressed = CheckBox1_->isChecked();
    previewIfLocked();
}

void TSAVEparam::TrackBar1Change() {
    if (!dialogReady_) {
        return;
    }
    values_.jpeg2000Rate = TrackBar1_->value() / 1000.0;
    values_.jpeg2000ColourSpace = ComboBox15_->currentIndex();
    {
        const QScopedValueRollback notReady(dialogReady_, false);
        Edit15_->setText(QString::number(TrackBar1_->value()));
    }
    previewIfLocked();
}

void TSAVEparam::Edit15Change() {
    if (!dialogReady_) {
        return;
    }
    bool isNumber = false;
    int position = Edit15_->text().trimmed().toInt(&isNumber);
    if (!isNumber) {
        position = 1000;
    }
    values_.jpeg2000Rate = position / 1000.0;
    {
        const QScopedValueRollback notReady(dialogReady_, false);
        TrackBar1_->setValue(position);
    }
    previewIfLocked();
}

// A swatch chooses from the palette the last preview kept (GIF, and PNG or TGA
// of 256 colours or fewer), and from any colour when there is none.
bool TSAVEparam::chooseColour(ColourSwatch* swatch, Rgb& stored) {
    std::optional<QColor> chosen;
    if (!palette_.empty()) {
        QList<QColor> entries;
        for (const Rgb& entry : palette_) {
            entries << ToQColor(entry);
        }
        chosen = UserDialogs::instance().paletteColour(entries, ToQColor(stored));
    } else {
        chosen = UserDialogs::instance().colour(ToQColor(stored));
    }
    if (!chosen || !chosen->isValid()) {
        return false;
    }
    stored = ToRgb(*chosen);
    swatch->setColour(stored);
    return true;
}

void TSAVEparam::Panel3Click() {
    if (chooseColour(Panel3_, values_.gifTransparentColour)) {
        previewIfLocked();
    }
}

void TSAVEparam::Panel4Click() {
    if (chooseColour(Panel4_, values_.gifBackground)) {
        previewIfLocked();
    }
}

void TSAVEparam::Panel1Click() {
    if (chooseColour(Panel1_, values_.pngBackground)) {
        previewIfLocked();
    }
}

void TSAVEparam::Panel5Click() {
    if (chooseColour(Panel5_, values_.tgaBackground)) {
        previewIfLocked();
    }
}

ColourChoice TSAVEparam::colourAt(SaveTab tab, const QComboBox* list) const {
    const std::span<const ColourChoice> choices = ColourList(tab);
    const auto index = static_cast<std::size_t>(std::max(0, list->currentIndex()));
    return index < choices.size() ? choices[index] : ColourChoice::Colours16M;
}

void TSAVEparam::showColour(SaveTab tab, QComboBox* list, ColourChoice colours) {
    const std::span<const ColourChoice> choices = ColourList(tab);
    const auto found = std::find(choices.begin(), choices.end(), colours);
    if (found != choices.end()) {
        list->setCurrentIndex(static_cast<int>(found - choices.begin()));
    }
}

}  // namespace rw::ui
