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

// Used for both size labels, for example a count of 921600 gives the text "921600 bytes".
QString ByteCountText(std::int64_t count) {
    return QString::number(count) + " bytes";
}

// The colour pickers and swatches work in QColor while the dialog's values hold Rgb, so these two
// helpers convert between them.
QColor ToQColor(Rgb c) {
    return QColor(c.red, c.green, c.blue);
}

// QColor's red(), green() and blue() return values in 0..255, so narrowing each channel to a byte
// keeps it exactly; alpha is dropped because Rgb has no such channel.
Rgb ToRgb(const QColor& c) {
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
            static_cast<std::uint8_t>(c.blue())};
}

}  // namespace

// Clears the result view and the compressed-size label so nothing from an earlier source is left
// on show; the last call copies the fitted zoom and scroll onto the result view so the two views
// line up.
void SaveParamsDialog::setSourceImage(const Image& image, int dpi) {
    source_ = image;
    dpi_ = dpi;
    sourceView_->setPicture(source_);
    resultView_->setPicture(Image{});
    compressedSizeLabel_->setText("---");
    sourceView_->fit();
    onSourceViewChanged();
}

// The throw comes before any tab is touched, so a format without values leaves the tab widget as
// it was.
void SaveParamsDialog::showOnlyTab(OutputFormat format) {
    const std::optional<SaveTab> tab = TabForFormat(format);
    if (!tab) {
        throw Error("There are no saving parameters for " +
                    std::string(DescribeOutputFormat(format).name) + ".");
    }
    // The SaveTab value is used directly as the tab index, so the tabs must be added in the enum's
    // order.
    const int shown = static_cast<int>(*tab);
    // The target tab is made visible and current before the others are hidden, so hiding the rest
    // never leaves a hidden tab current.
    formatTabs_->setTabVisible(shown, true);
    formatTabs_->setCurrentIndex(shown);
    for (int i = 0; i < formatTabs_->count(); ++i) {
        if (i != shown) {
            formatTabs_->setTabVisible(i, false);
        }
    }
}

SaveTab SaveParamsDialog::activeTab() const {
    // currentIndex() is -1 when no tab is current; clamping to 0 maps that case to the SaveTab
    // whose value is 0.
    return static_cast<SaveTab>(std::max(0, formatTabs_->currentIndex()));
}

void SaveParamsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Every showing runs onShown after the base class has handled the event, so each exec() starts
    // again from the reset values.
    Handler([this] { onShown(); })();
}

void SaveParamsDialog::onShown() {
    values_ = DialogValues{};
    dialogReady_ = true;
    // Each showing starts locked, so the manual Preview button is disabled while every change
    // previews by itself.
    lockPreviewButton_->setChecked(true);
    previewButton_->setEnabled(false);
    fillActiveTab();
    updatePreview();
}

void SaveParamsDialog::fillActiveTab() {
    // dialogReady_ is false until this function returns and is then restored; the signals fired by
    // the setters below reach handlers that return at once, so half-loaded controls never
    // overwrite values_.
    const QScopedValueRollback notReady(dialogReady_, false);
    originalSizeLabel_->setText(
        source_.isEmpty()
            ? QString("---")
            : ByteCountText(OriginalSize(source_.width(), source_.height(), kSourceBitsPerPixel)));
    const DialogValues& v = values_;
    switch (activeTab()) {
        case SaveTab::JPEG:
            jpegQualitySlider_->setValue(v.jpeg.quality);
            jpegQualityEdit_->setText(QString::number(v.jpeg.quality));
            jpegDctMethodList_->setCurrentIndex(static_cast<int>(v.jpeg.dctMethod));
            jpegSmoothingSpinBox_->setValue(v.jpeg.smoothing);
            jpegColourSpaceList_->setCurrentIndex(static_cast<int>(v.jpeg.colourSpace));
            jpegOptimalHuffmanCheckBox_->setChecked(v.jpeg.optimalHuffman);
            jpegProgressiveCheckBox_->setChecked(v.jpeg.progressive);
            break;
        case SaveTab::TIFF:
            tiffCompressionList_->setCurrentIndex(static_cast<int>(v.tiffCompression));
            tiffPhotometricList_->setCurrentIndex(static_cast<int>(v.tiffPhotometric));
            showColour(SaveTab::TIFF, tiffColoursList_,
                       TiffColoursFor(v.tiffDepth, v.tiffPhotometric));
            break;
        case SaveTab::GIF:
            // The list is zero-based and the bit count starts at 1, so 8 bits selects index 7;
            // onGifValuesChanged adds the 1 back.
            gifColoursList_->setCurrentIndex(v.gifColourBits - 1);
            gifTransparentCheckBox_->setChecked(v.gifTransparent);
            gifInterlacedCheckBox_->setChecked(v.gifInterlaced);
            gifTransparentColourSwatch_->setColour(v.gifTransparentColour);
            gifBackgroundSwatch_->setColour(v.gifBackground);
            enableTransparentColour();
            break;
        case SaveTab::BMP:
            // Index 0 means uncompressed and any other index means compressed, matching the test
            // in onBmpValuesChanged; PCX below uses the same rule.
            bmpCompressionList_->setCurrentIndex(v.bmpCompressed ? 1 : 0);
            showColour(SaveTab::BMP, bmpColoursList_, v.bmpColours);
            break;
        case SaveTab::PCX:
            pcxCompressionList_->setCurrentIndex(v.pcxCompressed ? 1 : 0);
            showColour(SaveTab::PCX, pcxColoursList_, v.pcxColours);
            break;
        case SaveTab::PNG:
            showColour(SaveTab::PNG, pngColoursList_, v.pngColours);
            pngBackgroundSwatch_->setColour(v.pngBackground);
            pngFilterList_->setCurrentIndex(static_cast<int>(v.pngFilter));
            pngInterlacedCheckBox_->setChecked(v.pngInterlaced);
            pngCompressionList_->setCurrentIndex(v.pngCompressionLevel);
            break;
        case SaveTab::TGA:
            showColour(SaveTab::TGA, tgaColoursList_, v.tgaColours);
            tgaBackgroundSwatch_->setColour(v.tgaBackground);
            tgaCompressedCheckBox_->setChecked(v.tgaCompressed);
            tgaNameEdit_->setText(QString::fromStdString(v.tgaName));
            tgaDescriptionEdit_->setText(QString::fromStdString(v.tgaDescription));
            break;
        case SaveTab::JPEG2000: {
            // The rate is stored as a fraction and the slider and edit work in thousandths, so
            // 0.25 becomes 250; lround rounds halves away from zero, so 0.2505 becomes 251.
            const int position = static_cast<int>(std::lround(v.jpeg2000Rate * 1000));
            jpeg2000RateEdit_->setText(QString::number(position));
            jpeg2000RateSlider_->setValue(position);
            jpeg2000ColourSpaceList_->setCurrentIndex(v.jpeg2000ColourSpace);
            break;
        }
    }
}

void SaveParamsDialog::updatePreview() {
    const SaveTab tab = activeTab();
    if (tab == SaveTab::JPEG2000) {
        return;  // no encoder behind this tab
    }
    // The palette is cleared first, so after an empty or failed preview the colour pickers offer
    // any colour rather than a stale palette.
    palette_.clear();
    if (source_.isEmpty()) {
        compressedSizeLabel_->setText("---");
        resultView_->setPicture(Image{});
        return;
    }
    // From here on, every exit, including a throw from the encoder or the JPEG decode, sets the
    // progress bar back to 0.
    const auto progressAtEnd = qScopeGuard([this] { setProgress(0); });
    // A copy is used so the TGA texts read from the edits reach the encoder without being stored
    // in values_; they are stored only by acceptValues.
    DialogValues values = values_;
    values.tgaName = tgaNameEdit_->text().toStdString();
    values.tgaDescription = tgaDescriptionEdit_->text().toStdString();

    setProgress(0);
    const Bytes file = EncodeTabPreview(tab, values, source_, dpi_);
    compressedSizeLabel_->setText(ByteCountText(static_cast<std::int64_t>(file.size())));
    // The JPEG result is the encoded file decoded back, so its losses show in the result view; the
    // other tabs take their picture from PreviewResult, which also fills palette_.
    if (tab == SaveTab::JPEG) {
        setProgress(50);
        const QImage decoded = QImage::fromData(file.data(), static_cast<int>(file.size()), "JPEG");
        if (decoded.isNull()) {
            throw Error("The JPEG preview cannot be decoded.");
        }
        resultView_->setPicture(ToImage(decoded));
    } else {
        resultView_->setPicture(PreviewResult(tab, values, source_, &palette_));
    }
    setProgress(100);
    // The result view has just received a new picture, so its zoom and scroll are copied again
    // from the source view.
    onSourceViewChanged();
}

void SaveParamsDialog::setProgress(int percent) {
    progressBar_->setValue(percent);
}

void SaveParamsDialog::previewIfLocked() {
    if (lockPreviewButton_->isChecked()) {
        updatePreview();
    }
}

// No handler tracks the TGA texts, so they are read here; only the active tab's group is written
// into params_, and the other groups stay as they were.
void SaveParamsDialog::acceptValues() {
    values_.tgaName = tgaNameEdit_->text().toStdString();
    values_.tgaDescription = tgaDescriptionEdit_->text().toStdString();
    WriteTabParams(activeTab(), values_, params_);
    accept();
}

// Unlocking enables manual previews; locking again previews at once, so the result catches up with
// changes made while unlocked.
void SaveParamsDialog::onLockPreviewToggled() {
    const bool locked = lockPreviewButton_->isChecked();
    previewButton_->setEnabled(!locked);
    if (locked) {
        updatePreview();
    }
}

void SaveParamsDialog::onSourceViewChanged() {
    resultView_->setView(sourceView_->zoom(), sourceView_->scroll());
}

// Each JPEG control is read again, not only the one that changed; quality comes from the slider,
// and the edit is rewritten with dialogReady_ false so onJpegTextsChanged does not run again.
void SaveParamsDialog::onJpegValuesChanged() {
    if (!dialogReady_) {
        return;
    }
    JpegParams& jpeg = values_.jpeg;
    jpeg.smoothing = jpegSmoothingSpinBox_->value();
    jpeg.quality = jpegQualitySlider_->value();
    jpeg.dctMethod = static_cast<JpegDctMethod>(jpegDctMethodList_->currentIndex());
    jpeg.colourSpace = static_cast<JpegColourSpace>(jpegColourSpaceList_->currentIndex());
    jpeg.optimalHuffman = jpegOptimalHuffmanCheckBox_->isChecked();
    jpeg.progressive = jpegProgressiveCheckBox_->isChecked();
    {
        const QScopedValueRollback notReady(dialogReady_, false);
        jpegQualityEdit_->setText(QString::number(jpeg.quality));
    }
    previewIfLocked();
}

void SaveParamsDialog::onJpegTextsChanged() {
    if (!dialogReady_) {
        return;
    }
    bool isNumber = false;
    // Text that is not a whole number falls back to 50, so "abc" gives quality 50.
    int quality = jpegQualityEdit_->text().trimmed().toInt(&isNumber);
    if (!isNumber) {
        quality = 50;
    }
    const int smoothing = jpegSmoothingSpinBox_->value();
    // Unchanged values stop here, so text such as " 75" after "75" causes no new preview.
    if (quality == values_.jpeg.quality && smoothing == values_.jpeg.smoothing) {
        return;
    }
    values_.jpeg.quality = quality;
    values_.jpeg.smoothing = smoothing;
    {
        const QScopedValueRollback notReady(dialogReady_, false);
        // QSlider clamps to its range, and onJpegValuesChanged then reads quality back from the
        // slider and rewrites the edit, so a number outside the range ends up at the slider's
        // limit.
        jpegQualitySlider_->setValue(quality);
    }
    onJpegValuesChanged();
}

void SaveParamsDialog::onTiffListChanged(TiffList changed) {
    if (!dialogReady_) {
        return;
    }
    // TiffListsAfterChange decides the photometric and colour choice together from whichever list
    // changed; both lists are then redrawn without any handler running.
    const TiffChoice choice = TiffListsAfterChange(
        changed, static_cast<TiffPhotometric>(tiffPhotometricList_->currentIndex()),
        colourAt(SaveTab::TIFF, tiffColoursList_));
    {
        const QScopedValueRollback notReady(dialogReady_, false);
        tiffPhotometricList_->setCurrentIndex(static_cast<int>(choice.photometric));
        showColour(SaveTab::TIFF, tiffColoursList_, choice.colours);
    }
    values_.tiffCompression = static_cast<TiffCompression>(tiffCompressionList_->currentIndex());
    values_.tiffPhotometric = choice.photometric;
    values_.tiffDepth = choice.depth;
    previewIfLocked();
}

void SaveParamsDialog::onGifValuesChanged() {
    if (!dialogReady_) {
        return;
    }
    // This undoes the offset used in fillActiveTab: list index 7 gives 8 bits.
    values_.gifColourBits = gifColoursList_->currentIndex() + 1;
    values_.gifInterlaced = gifInterlacedCheckBox_->isChecked();
    values_.gifTransparent = gifTransparentCheckBox_->isChecked();
    enableTransparentColour();
    previewIfLocked();
}

void SaveParamsDialog::enableTransparentColour() {
    // The transparent-colour label and swatch are usable only while transparency is checked;
    // fillActiveTab calls this too, so a loaded tab shows the right state.
    gifTransparentColourLabel_->setEnabled(gifTransparentCheckBox_->isChecked());
    gifTransparentColourSwatch_->setEnabled(gifTransparentCheckBox_->isChecked());
}

void SaveParamsDialog::onBmpValuesChanged() {
    if (!dialogReady_) {
        return;
    }
    values_.bmpColours = colourAt(SaveTab::BMP, bmpColoursList_);
    values_.bmpCompressed = bmpCompressionList_->currentIndex() != 0;
    previewIfLocked();
}

void SaveParamsDialog::onPcxValuesChanged() {
    if (!dialogReady_) {
        return;
    }
    values_.pcxColours = colourAt(SaveTab::PCX, pcxColoursList_);
    values_.pcxCompressed = pcxCompressionList_->currentIndex() != 0;
    previewIfLocked();
}

void SaveParamsDialog::onPngValuesChanged() {
    if (!dialogReady_) {
        return;
    }
    values_.pngColours = colourAt(SaveTab::PNG, pngColoursList_);
    values_.pngFilter = static_cast<PngFilter>(pngFilterList_->currentIndex());
    values_.pngCompressionLevel = pngCompressionList_->currentIndex();
    values_.pngInterlaced = pngInterlacedCheckBox_->isChecked();
    previewIfLocked();
}

void SaveParamsDialog::onTgaValuesChanged() {
    if (!dialogReady_) {
        return;
    }
    values_.tgaColours = colourAt(SaveTab::TGA, tgaColoursList_);
    values_.tgaCompressed = tgaCompressedCheckBox_->isChecked();
    previewIfLocked();
}

void SaveParamsDialog::onJpeg2000ValuesChanged() {
    if (!dialogReady_) {
        return;
    }
    // A slider position of 250 gives a rate of 0.25.
    values_.jpeg2000Rate = jpeg2000RateSlider_->value() / 1000.0;
    values_.jpeg2000ColourSpace = jpeg2000ColourSpaceList_->currentIndex();
    {
        const QScopedValueRollback notReady(dialogReady_, false);
        jpeg2000RateEdit_->setText(QString::number(jpeg2000RateSlider_->value()));
    }
    previewIfLocked();
}

void SaveParamsDialog::onJpeg2000RateTextChanged() {
    if (!dialogReady_) {
        return;
    }
    bool isNumber = false;
    int position = jpeg2000RateEdit_->text().trimmed().toInt(&isNumber);
    if (!isNumber) {
        // Text that is not a whole number counts as position 1000, which is a rate of 1.0.
        position = 1000;
    }
    values_.jpeg2000Rate = position / 1000.0;
    {
        const QScopedValueRollback notReady(dialogReady_, false);
        jpeg2000RateSlider_->setValue(position);
    }
    previewIfLocked();
}

// A swatch chooses from the palette the last preview kept (GIF, and PNG or TGA
// of 256 colours or fewer), and from any colour when there is none.
bool SaveParamsDialog::chooseColour(ColourSwatch* swatch, Rgb& stored) {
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
    // A cancelled or invalid choice returns false and leaves both the stored colour and the swatch
    // unchanged, so callers skip the preview.
    if (!chosen || !chosen->isValid()) {
        return false;
    }
    stored = ToRgb(*chosen);
    swatch->setColour(stored);
    return true;
}

void SaveParamsDialog::chooseGifTransparentColour() {
    if (chooseColour(gifTransparentColourSwatch_, values_.gifTransparentColour)) {
        previewIfLocked();
    }
}

void SaveParamsDialog::chooseGifBackground() {
    if (chooseColour(gifBackgroundSwatch_, values_.gifBackground)) {
        previewIfLocked();
    }
}

void SaveParamsDialog::choosePngBackground() {
    if (chooseColour(pngBackgroundSwatch_, values_.pngBackground)) {
        previewIfLocked();
    }
}

void SaveParamsDialog::chooseTgaBackground() {
    if (chooseColour(tgaBackgroundSwatch_, values_.tgaBackground)) {
        previewIfLocked();
    }
}

// The list index is mapped through the tab's ColourList; an index of -1 is clamped to 0, and an
// index past the end of the list falls back to Colours16M.
ColourChoice SaveParamsDialog::colourAt(SaveTab tab, const QComboBox* list) const {
    const std::span<const ColourChoice> choices = ColourList(tab);
    const auto index = static_cast<std::size_t>(std::max(0, list->currentIndex()));
    return index < choices.size() ? choices[index] : ColourChoice::Colours16M;
}

// A choice that is not in the tab's list leaves the current selection unchanged.
void SaveParamsDialog::showColour(SaveTab tab, QComboBox* list, ColourChoice colours) {
    const std::span<const ColourChoice> choices = ColourList(tab);
    const auto found = std::find(choices.begin(), choices.end(), colours);
    if (found != choices.end()) {
        list->setCurrentIndex(static_cast<int>(found - choices.begin()));
    }
}

}  // namespace rw::ui
