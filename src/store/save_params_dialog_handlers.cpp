// The save-parameters dialog at work: the active tab loaded from its values,
// the values following the controls, and the preview of the file they give.

#include <QCheckBox>
#include <QComboBox>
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
#include <algorithm>
#include <cmath>
#include <string>

#include "core/base/error.h"
#include "store/save_params_dialog.h"
#include "ui/handler.h"
#include "ui/image_conversion.h"
#include "ui/user_dialogs.h"

namespace rw::ui {
namespace {

// The source is always a 24-bit picture.
constexpr int kSourceBitsPerPixel = 24;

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
