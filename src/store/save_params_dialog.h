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
class TSAVEparam : public QDialog {
    Q_OBJECT
public:
    explicit TSAVEparam(SaveParams& params, QWidget* parent = nullptr);

    // The picture the preview encodes; `dpi` is written where a format holds it.
    void setSourceImage(const Image& image, int dpi = 100);
    // Only the tab of `format` is shown and active; throws rw::Error for a
    // format without values (WBMP, PostScript, PDF).
    void showOnlyTab(OutputFormat format);

    const SaveParams& saveParams() const { return params_; }
    const DialogValues& dialogValues() const { return values_; }
    SaveTab activeTab() const;

    // Resets the values, loads the active tab and previews; exec() runs it.
    void FormActivate();
    // Loads the active tab's controls from the values and shows the original size.
    void FillTab();
    // Encodes the source with the active tab's values: result view and file size.
    void Preview();

    void Button1Click();       // OK
    void Button3Click();       // "Preview"
    void SpeedButton1Click();  // "Lock preview"
    void ImageEn1ViewChange();

    void TrackBar13Change();
    void Edit22Change();
    void ComboBox2Click(TiffList changed);
    void ComboBox5Click();
    void ComboBox6Change();
    void ComboBox8Change();
    void ComboBox10Change();
    void ComboBox14Click();
    void TrackBar1Change();
    void Edit15Change();
    void Panel3Click();
    void Panel4Click();
    void Panel1Click();
    void Panel5Click();

    PreviewView* ImageEn1() const { return ImageEn1_; }
    PreviewView* ImageEn2() const { return ImageEn2_; }
    QProgressBar* ProgressBar1() const { return ProgressBar1_; }
    QTabWidget* PageControl1() const { return PageControl1_; }
    QPushButton* Button1() const { return Button1_; }
    QPushButton* Button2() const { return Button2_; }
    QPushButton* Button3() const { return Button3_; }
    QToolButton* SpeedButton1() const { return SpeedButton1_; }
    QLabel* Label4() const { return Label4_; }
    QLabel* Label25() const { return Label25_; }

    QLineEdit* Edit22() const { return Edit22_; }
    QSlider* TrackBar13() const { return TrackBar13_; }
    QComboBox* ComboBox1() const { return ComboBox1_; }
    QSpinBox* Edit23() const { return Edit23_; }
    QComboBox* ComboBox13() const { return ComboBox13_; }
    QCheckBox* CheckBox2() const { return CheckBox2_; }
    QCheckBox* CheckBox3() const { return CheckBox3_; }

    QComboBox* ComboBox2() const { return ComboBox2_; }
    QComboBox* ComboBox3() const { return ComboBox3_; }
    QComboBox* ComboBox4() const { return ComboBox4_; }

    QComboBox* ComboBox5() const { return ComboBox5_; }
    QCheckBox* CheckBox4() const { return CheckBox4_; }
    QLabel* TransparentColourLabel() const { return TransparentColourLabel_; }
    ColourSwatch* Panel3() const { return Panel3_; }
    QCheckBox* CheckBox5() const { return CheckBox5_; }
    ColourSwatch* Panel4() const { return Panel4_; }

    QComboBox* ComboBox6() const { return ComboBox6_; }
    QComboBox* ComboBox7() const { return ComboBox7_; }
    QComboBox* ComboBox8() const { return ComboBox8_; }
    QComboBox* ComboBox9() const { return ComboBox9_; }

    QComboBox* ComboBox10() const { return ComboBox10_; }
    ColourSwatch* Panel1() const { return Panel1_; }
    QComboBox* ComboBox11() const { return ComboBox11_; }
    QCheckBox* CheckBox6() const { return CheckBox6_; }
    QComboBox* ComboBox12() const { return ComboBox12_; }

    QComboBox* ComboBox14() const { return ComboBox14_; }
    ColourSwatch* Panel5() const { return Panel5_; }
    QCheckBox* CheckBox1() const { return CheckBox1_; }
    QLineEdit* Edit13() const { return Edit13_; }
    QLineEdit* Edit14() const { return Edit14_; }

    QLineEdit* Edit15() const { return Edit15_; }
    QSlider* TrackBar1() const { return TrackBar1_; }
    QComboBox* ComboBox15() const { return ComboBox15_; }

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

    // Runs Preview when "Lock preview" is down.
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

    PreviewView* ImageEn1_;
    PreviewView* ImageEn2_;
    QProgressBar* ProgressBar1_;
    QTabWidget* PageControl1_;
    QPushButton* Button1_;
    QPushButton* Button2_;
    QPushButton* Button3_;
    QToolButton* SpeedButton1_;
    QLabel* Label4_;
    QLabel* Label25_;

    QLineEdit* Edit22_ = nullptr;
    QSlider* TrackBar13_ = nullptr;
    QComboBox* ComboBox1_ = nullptr;
    QSpinBox* Edit23_ = nullptr;
    QComboBox* ComboBox13_ = nullptr;
    QCheckBox* CheckBox2_ = nullptr;
    QCheckBox* CheckBox3_ = nullptr;

    QComboBox* ComboBox2_ = nullptr;
    QComboBox* ComboBox3_ = nullptr;
    QComboBox* ComboBox4_ = nullptr;

    QComboBox* ComboBox5_ = nullptr;
    QCheckBox* CheckBox4_ = nullptr;
    QLabel* TransparentColourLabel_ = nullptr;
    ColourSwatch* Panel3_ = nullptr;
    QCheckBox* CheckBox5_ = nullptr;
    ColourSwatch* Panel4_ = nullptr;

    QComboBox* ComboBox6_ = nullptr;
    QComboBox* ComboBox7_ = nullptr;
    QComboBox* ComboBox8_ = nullptr;
    QComboBox* ComboBox9_ = nullptr;

    QComboBox* ComboBox10_ = nullptr;
    ColourSwatch* Panel1_ = nullptr;
    QComboBox* ComboBox11_ = nullptr;
    QCheckBox* CheckBox6_ = nullptr;
    QComboBox* ComboBox12_ = nullptr;

    QComboBox* ComboBox14_ = nullptr;
    ColourSwatch* Panel5_ = nullptr;
    QCheckBox* CheckBox1_ = nullptr;
    QLineEdit* Edit13_ = nullptr;
    QLineEdit* Edit14_ = nullptr;

    QLineEdit* Edit15_ = nullptr;
    QSlider* TrackBar1_ = nullptr;
    QComboBox* ComboBox15_ = nullptr;
};

}  // namespace rw::ui
