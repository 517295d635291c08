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
    void setUpPrinter();
    // Asks for the printer (or a file) and prints.
    void choosePrinterAndPrint();
    // Asks for a file name and writes the pages there as PDF.
    void chooseFileAndPrintToPdf();

    QPrinter& printer() const { return *printer_; }

    QGroupBox* positionGroup() const { return positionGroup_; }
    QRadioButton* positionButton(PagePosition position) const {
        return positionButtons_[static_cast<std::size_t>(position)];
    }
    QDoubleSpinBox* leftMarginBox() const { return leftMarginBox_; }
    QDoubleSpinBox* topMarginBox() const { return topMarginBox_; }
    QDoubleSpinBox* rightMarginBox() const { return rightMarginBox_; }
    QDoubleSpinBox* bottomMarginBox() const { return bottomMarginBox_; }
    QRadioButton* normalSizeButton() const { return normalSizeButton_; }
    QRadioButton* fitToPageButton() const { return fitToPageButton_; }
    QRadioButton* stretchToPageButton() const { return stretchToPageButton_; }
    QRadioButton* specifiedSizeButton() const { return specifiedSizeButton_; }
    QDoubleSpinBox* specifiedWidthBox() const { return specifiedWidthBox_; }
    QDoubleSpinBox* specifiedHeightBox() const { return specifiedHeightBox_; }
    QDoubleSpinBox* gammaBox() const { return gammaBox_; }
    QPushButton* printerSetupButton() const { return printerSetupButton_; }
    QPushButton* printButton() const { return printButton_; }
    QPushButton* printToPdfButton() const { return printToPdfButton_; }
    QPushButton* closeButton() const { return closeButton_; }
    QPrintPreviewWidget* preview() const { return preview_; }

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

    QGroupBox* positionGroup_;
    QButtonGroup* positions_;
    QButtonGroup* sizes_;
    std::array<QRadioButton*, 9> positionButtons_{};
    QDoubleSpinBox* leftMarginBox_;
    QDoubleSpinBox* topMarginBox_;
    QDoubleSpinBox* rightMarginBox_;
    QDoubleSpinBox* bottomMarginBox_;
    QRadioButton* normalSizeButton_;
    QRadioButton* fitToPageButton_;
    QRadioButton* stretchToPageButton_;
    QRadioButton* specifiedSizeButton_;
    QDoubleSpinBox* specifiedWidthBox_;
    QDoubleSpinBox* specifiedHeightBox_;
    QDoubleSpinBox* gammaBox_;
    QPushButton* printerSetupButton_;
    QPushButton* printButton_;
    QPushButton* printToPdfButton_;
    QPushButton* closeButton_;
    QPrintPreviewWidget* preview_;
};

}  // namespace rw::ui
