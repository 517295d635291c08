#pragma once

#include <QDialog>

#include "core/codecs/output_format.h"
#include "core/codecs/save_params.h"
#include "core/image/image.h"
#include "core/rules/save_dialog_rules.h"
#include "ui/colour_swatch.h"
#include "ui/preview_view.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace rw::ui {

// "Paramters preview": the encoding values of one output format, with the
// picture as that file would hold it and the size of the file.
//
// The caller sets the source picture, shows the format's tab, runs exec() and
// on OK finds the tab's values in the SaveParams record it passed; Cancel and
// the other tabs' groups leave that record as it was. Every showing starts
// from the reset values (DialogValues{}).
class SaveParamsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SaveParamsDialog(SaveParams& params, QWidget* parent = nullptr);

    // The picture the preview encodes; `dpi` is written where a format holds it.
    void setSourceImage(const Image& image, int dpi = 100);
    // Only the tab of `format` is shown and active; throws rw::Error for a
    // format without values (WBMP, PostScript, PDF).
    void showOnlyTab(OutputFormat format);

    const SaveParams& saveParams() const { return params_; }
    const DialogValues& dialogValues() const { return values_; }
    SaveTab activeTab() const;

    // Resets the values, loads the active tab and previews; exec() runs it.
    void onShown();
    // Loads the active tab's controls from the values and shows the original size.
    void fillActiveTab();
    // Encodes the source with the active tab's values: result view and file size.
    // The "Preview" button runs it.
    void updatePreview();

    void acceptValues();          // OK
    void onLockPreviewToggled();  // "Lock preview"
    void onSourceViewChanged();

    void onJpegValuesChanged();
    void onJpegTextsChanged();
    void onTiffListChanged(TiffList changed);
    void onGifValuesChanged();
    void onBmpValuesChanged();
    void onPcxValuesChanged();
    void onPngValuesChanged();
    void onTgaValuesChanged();
    void onJpeg2000ValuesChanged();
    void onJpeg2000RateTextChanged();
    void chooseGifTransparentColour();
    void chooseGifBackground();
    void choosePngBackground();
    void chooseTgaBackground();

    PreviewView* sourceView() const { return sourceView_; }
    PreviewView* resultView() const { return resultView_; }
    QProgressBar* progressBar() const { return progressBar_; }
    QTabWidget* formatTabs() const { return formatTabs_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* previewButton() const { return previewButton_; }
    QToolButton* lockPreviewButton() const { return lockPreviewButton_; }
    QLabel* originalSizeLabel() const { return originalSizeLabel_; }
    QLabel* compressedSizeLabel() const { return compressedSizeLabel_; }

    QLineEdit* jpegQualityEdit() const { return jpegQualityEdit_; }
    QSlider* jpegQualitySlider() const { return jpegQualitySlider_; }
    QComboBox* jpegDctMethodList() const { return jpegDctMethodList_; }
    QSpinBox* jpegSmoothingSpinBox() const { return jpegSmoothingSpinBox_; }
    QComboBox* jpegColourSpaceList() const { return jpegColourSpaceList_; }
    QCheckBox* jpegOptimalHuffmanCheckBox() const { return jpegOptimalHuffmanCheckBox_; }
    QCheckBox* jpegProgressiveCheckBox() const { return jpegProgressiveCheckBox_; }

    QComboBox* tiffCompressionList() const { return tiffCompressionList_; }
    QComboBox* tiffPhotometricList() const { return tiffPhotometricList_; }
    QComboBox* tiffColoursList() const { return tiffColoursList_; }

    QComboBox* gifColoursList() const { return gifColoursList_; }
    QCheckBox* gifTransparentCheckBox() const { return gifTransparentCheckBox_; }
    QLabel* gifTransparentColourLabel() const { return gifTransparentColourLabel_; }
    ColourSwatch* gifTransparentColourSwatch() const { return gifTransparentColourSwatch_; }
    QCheckBox* gifInterlacedCheckBox() const { return gifInterlacedCheckBox_; }
    ColourSwatch* gifBackgroundSwatch() const { return gifBackgroundSwatch_; }

    QComboBox* bmpCompressionList() const { return bmpCompressionList_; }
    QComboBox* bmpColoursList() const { return bmpColoursList_; }
    QComboBox* pcxCompressionList() const { return pcxCompressionList_; }
    QComboBox* pcxColoursList() const { return pcxColoursList_; }

    QComboBox* pngColoursList() const { return pngColoursList_; }
    ColourSwatch* pngBackgroundSwatch() const { return pngBackgroundSwatch_; }
    QComboBox* pngFilterList() const { return pngFilterList_; }
    QCheckBox* pngInterlacedCheckBox() const { return pngInterlacedCheckBox_; }
    QComboBox* pngCompressionList() const { return pngCompressionList_; }

    QComboBox* tgaColoursList() const { return tgaColoursList_; }
    ColourSwatch* tgaBackgroundSwatch() const { return tgaBackgroundSwatch_; }
    QCheckBox* tgaCompressedCheckBox() const { return tgaCompressedCheckBox_; }
    QLineEdit* tgaNameEdit() const { return tgaNameEdit_; }
    QLineEdit* tgaDescriptionEdit() const { return tgaDescriptionEdit_; }

    QLineEdit* jpeg2000RateEdit() const { return jpeg2000RateEdit_; }
    QSlider* jpeg2000RateSlider() const { return jpeg2000RateSlider_; }
    QComboBox* jpeg2000ColourSpaceList() const { return jpeg2000ColourSpaceList_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeJpegTab();
    QWidget* makeTiffTab();
    QWidget* makeGifTab();
    QWidget* makeBmpTab();
    QWidget* makePcxTab();
    QWidget* makePngTab();
    QWidget* makeTgaTab();
    QWidget* makeJpeg2000Tab();
    void connectHandlers();

    // Runs updatePreview when "Lock preview" is down.
    void previewIfLocked();
    void setProgress(int percent);
    // Opens the colour picker for a swatch; true when the user chose a colour.
    bool chooseColour(ColourSwatch* swatch, Rgb& stored);
    ColourChoice colourAt(SaveTab tab, const QComboBox* list) const;
    void showColour(SaveTab tab, QComboBox* list, ColourChoice colours);
    void enableTransparentColour();

    SaveParams& params_;
    DialogValues values_;
    Image source_;
    std::vector<Rgb> palette_;  // kept by the last preview's colour reduction
    int dpi_ = 100;
    bool dialogReady_ = false;

    PreviewView* sourceView_;
    PreviewView* resultView_;
    QProgressBar* progressBar_;
    QTabWidget* formatTabs_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    QPushButton* previewButton_;
    QToolButton* lockPreviewButton_;
    QLabel* originalSizeLabel_;
    QLabel* compressedSizeLabel_;

    QLineEdit* jpegQualityEdit_ = nullptr;
    QSlider* jpegQualitySlider_ = nullptr;
    QComboBox* jpegDctMethodList_ = nullptr;
    QSpinBox* jpegSmoothingSpinBox_ = nullptr;
    QComboBox* jpegColourSpaceList_ = nullptr;
    QCheckBox* jpegOptimalHuffmanCheckBox_ = nullptr;
    QCheckBox* jpegProgressiveCheckBox_ = nullptr;

    QComboBox* tiffCompressionList_ = nullptr;
    QComboBox* tiffPhotometricList_ = nullptr;
    QComboBox* tiffColoursList_ = nullptr;

    QComboBox* gifColoursList_ = nullptr;
    QCheckBox* gifTransparentCheckBox_ = nullptr;
    QLabel* gifTransparentColourLabel_ = nullptr;
    ColourSwatch* gifTransparentColourSwatch_ = nullptr;
    QCheckBox* gifInterlacedCheckBox_ = nullptr;
    ColourSwatch* gifBackgroundSwatch_ = nullptr;

    QComboBox* bmpCompressionList_ = nullptr;
    QComboBox* bmpColoursList_ = nullptr;
    QComboBox* pcxCompressionList_ = nullptr;
    QComboBox* pcxColoursList_ = nullptr;

    QComboBox* pngColoursList_ = nullptr;
    ColourSwatch* pngBackgroundSwatch_ = nullptr;
    QComboBox* pngFilterList_ = nullptr;
    QCheckBox* pngInterlacedCheckBox_ = nullptr;
    QComboBox* pngCompressionList_ = nullptr;

    QComboBox* tgaColoursList_ = nullptr;
    ColourSwatch* tgaBackgroundSwatch_ = nullptr;
    QCheckBox* tgaCompressedCheckBox_ = nullptr;
    QLineEdit* tgaNameEdit_ = nullptr;
    QLineEdit* tgaDescriptionEdit_ = nullptr;

    QLineEdit* jpeg2000RateEdit_ = nullptr;
    QSlider* jpeg2000RateSlider_ = nullptr;
    QComboBox* jpeg2000ColourSpaceList_ = nullptr;
};

}  // namespace rw::ui
