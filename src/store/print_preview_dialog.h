#pragma once

#include <QDialog>
#include <QPrinter>  // callers pass std::unique_ptr<QPrinter>, also a null one
#include <array>
#include <memory>
#include <vector>

#include "core/image/image.h"
#include "core/rules/print_layout.h"

class QButtonGroup;
class QDoubleSpinBox;
class QGroupBox;
class QPrintPreviewWidget;
class QPushButton;
class QRadioButton;

namespace rw::ui {

// Prints captured pictures one to a page: where on the page, how large, within
// which margins and with which gamma. A live preview shows the pages; they go
// to a printer or to a PDF file.
class PrintPreviewDialog : public QDialog {
    Q_OBJECT
public:
    // `dpis` holds one resolution per picture, or one for all of them. A null
    // `printer` means a new high-resolution one. Throws std::invalid_argument
    // when the counts differ otherwise.
    PrintPreviewDialog(std::vector<Image> pictures, std::vector<int> dpis,
                       std::unique_ptr<QPrinter> printer = nullptr, QWidget* parent = nullptr);
    // Every picture at the same resolution.
    PrintPreviewDialog(std::vector<Image> pictures, int dpi,
                       std::unique_ptr<QPrinter> printer = nullptr, QWidget* parent = nullptr);
    ~PrintPreviewDialog() override;

    // The choices the controls show.
    PrintOptions options() const;

    // Renders every picture on a page of its own; nothing when there are none.
    void printTo(QPrinter& printer);
    // Writes the pages as a PDF file on the paper of the dialog's printer.
    // False when there is nothing to print or the file cannot be written.
    bool printToPdf(const QString& path);

    // "Printer set-up": paper, orientation and margins of the printer.
    void PrinterSetupButtonClick();
    // Asks for the printer (or a file) and prints.
    void PrintButtonClick();
    // Asks for a file name and writes the pages there as PDF.
    void PrintToPdfButtonClick();

    QPrinter& printer() const { return *printer_; }

    QGroupBox* PositionGroup() const { return PositionGroup_; }
    QRadioButton* positionButton(PagePosition position) const {
        return positionButtons_[static_cast<std::size_t>(position)];
    }
    QDoubleSpinBox* MarginLeft() const { return MarginLeft_; }
    QDoubleSpinBox* MarginTop() const { return MarginTop_; }
    QDoubleSpinBox* MarginRight() const { return MarginRight_; }
    QDoubleSpinBox* MarginBottom() const { return MarginBottom_; }
    QRadioButton* SizeNormal() const { return SizeNormal_; }
    QRadioButton* SizeFit() const { return SizeFit_; }
    QRadioButton* SizeStretch() const { return SizeStretch_; }
    QRadioButton* SizeSpecified() const { return SizeSpecified_; }
    QDoubleSpinBox* SpecifiedWidth() const { return SpecifiedWidth_; }
    QDoubleSpinBox* SpecifiedHeight() const { return SpecifiedHeight_; }
    QDoubleSpinBox* Gamma() const { return Gamma_; }
    QPushButton* PrinterSetupButton() const { return PrinterSetupButton_; }
    QPushButton* PrintButton() const { return PrintButton_; }
    QPushButton* PrintToPdfButton() const { return PrintToPdfButton_; }
    QPushButton* CloseButton() const { return CloseButton_; }
    QPrintPreviewWidget* Preview() const { return Preview_; }

private:
    QWidget* makePositionBox();
    QWidget* makeMarginBox();
    QWidget* makeSizeBox();
    QWidget* makeGammaBox();
    QDoubleSpinBox* makeLength(const char* name, double value, double minimum);
    QPushButton* makeButton(const char* name, const QString& text);
    void choiceChanged();
    // False when the painter could not start on `printer`.
    bool paintPages(QPrinter& printer);

    std::vector<Image> pictures_;
    std::vector<int> dpis_;
    std::unique_ptr<QPrinter> printer_;

    QGroupBox* PositionGroup_;
    QButtonGroup* positions_;
    QButtonGroup* sizes_;
    std::array<QRadioButton*, 9> positionButtons_{};
    QDoubleSpinBox* MarginLeft_;
    QDoubleSpinBox* MarginTop_;
    QDoubleSpinBox* MarginRight_;
    QDoubleSpinBox* MarginBottom_;
    QRadioButton* SizeNormal_;
    QRadioButton* SizeFit_;
    QRadioButton* SizeStretch_;
    QRadioButton* SizeSpecified_;
    QDoubleSpinBox* SpecifiedWidth_;
    QDoubleSpinBox* SpecifiedHeight_;
    QDoubleSpinBox* Gamma_;
    QPushButton* PrinterSetupButton_;
    QPushButton* PrintButton_;
    QPushButton* PrintToPdfButton_;
    QPushButton* CloseButton_;
    QPrintPreviewWidget* Preview_;
};

}  // namespace rw::ui
