/*
 * A dialog that lays out a list of pictures one to a page and paints them into a printer, a live
 * QPrintPreviewWidget or a PDF printer. The controls on the left hold page position, margins, size
 * mode and gamma; options() reads them back into a PrintOptions, and any change asks the preview
 * to repaint. Each repaint runs paintPages, which places every picture with PlaceOnPrintPage in
 * paper inches and converts the result to device pixels of the printer in use. printer_ is shared
 * by the preview, the set-up and print dialogs, and the PDF page layout.
 */
#include "store/print_preview_dialog.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "core/base/error.h"
#include "ui/handler.h"
#include "ui/image_conversion.h"
#include "ui/teardown.h"
#include "ui/user_dialogs.h"

namespace rw::ui {
namespace {

// One entry per radio button of the position box: the position it sets, its object name and its
// label, which goes through tr when the button is made.
struct PositionButton {
    PagePosition position;
    const char* name;
    const char* text;
};

// Each entry's grid cell comes from the position's numeric value v, as row v / 3 and column v % 3;
// for example, 5 lands in row 1, column 2. v also indexes positionButtons_, which has nine slots.
constexpr PositionButton kPositionButtons[] = {
    {PagePosition::TopLeft, "PositionTopLeft", "Top left"},
    {PagePosition::TopCenter, "PositionTopCenter", "Top centre"},
    {PagePosition::TopRight, "PositionTopRight", "Top right"},
    {PagePosition::CenterLeft, "PositionCenterLeft", "Centre left"},
    {PagePosition::Center, "PositionCenter", "Centre"},
    {PagePosition::CenterRight, "PositionCenterRight", "Centre right"},
    {PagePosition::BottomLeft, "PositionBottomLeft", "Bottom left"},
    {PagePosition::BottomCenter, "PositionBottomCenter", "Bottom centre"},
    {PagePosition::BottomRight, "PositionBottomRight", "Bottom right"},
};

// A QImage that owns `image`: it stays valid for as long as any copy of it,
// also one a recorded preview page keeps.
QImage OwningImage(Image image) {
    // An empty image gives a null QImage and allocates nothing.
    if (image.isEmpty()) {
        return {};
    }
    // The Image moves to the heap, and the QImage reads its pixels in place as BGR bytes with the
    // image's own stride. Qt calls the cleanup function with owned when the last QImage sharing
    // the buffer goes away, and that deletes it.
    auto* owned = new Image(std::move(image));
    return QImage(
        owned->bits(), owned->width(), owned->height(), static_cast<qsizetype>(owned->stride()),
        QImage::Format_BGR888, [](void* p) { delete static_cast<Image*>(p); }, owned);
}

// The picture as printed: wrapped as it is, or a gamma-corrected copy.
QImage PrintedImage(const Image& picture, double gamma) {
    // A gamma of exactly 1 leaves the picture as it is. Any other value, for example 1.2, corrects
    // the local copy, whose ownership then passes to the returned QImage so it outlives this call.
    if (gamma == 1.0) {
        return WrapImage(picture);
    }
    Image corrected = picture;
    ApplyGamma(corrected, gamma);
    return OwningImage(std::move(corrected));
}

}  // namespace

// Delegates with a one-element resolution list, which the main constructor spreads over all the
// pictures.
PrintPreviewDialog::PrintPreviewDialog(std::vector<Image> pictures, int dpi,
                                       std::unique_ptr<QPrinter> printer, QWidget* parent)
    : PrintPreviewDialog(std::move(pictures), std::vector<int>{dpi}, std::move(printer), parent) {}

PrintPreviewDialog::PrintPreviewDialog(std::vector<Image> pictures, std::vector<int> dpis,
                                       std::unique_ptr<QPrinter> printer, QWidget* parent)
    : QDialog(parent),
      pictures_(std::move(pictures)),
      dpis_(std::move(dpis)),
      printer_(printer ? std::move(printer)
                       : std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    // Example: three pictures and {300} give {300, 300, 300}; no pictures and {300} give an empty
    // list, which matches; three pictures and {300, 150} stay two long and throw below.
    if (dpis_.size() == 1) {
        dpis_.assign(pictures_.size(), dpis_.front());
    }
    // The check runs before any child widget is created.
    if (dpis_.size() != pictures_.size()) {
        throw std::invalid_argument("PrintPreviewDialog: one resolution per picture");
    }
    setObjectName("PrintPreviewDialog");
    setWindowTitle(tr("Print preview"));
    resize(960, 680);

    // The make* functions set positions_, sizes_ and the spin box members, so they must run before
    // the connects below use them.
    auto* choices = new QVBoxLayout;
    choices->addWidget(makePositionBox());
    choices->addWidget(makeMarginBox());
    choices->addWidget(makeSizeBox());
    choices->addWidget(makeGammaBox());
    choices->addStretch(1);

    printerSetupButton_ = makeButton("PrinterSetupButton", tr("Printer set-up..."));
    printButton_ = makeButton("PrintButton", tr("Print..."));
    printToPdfButton_ = makeButton("PrintToPdfButton", tr("Print to PDF..."));
    closeButton_ = makeButton("CloseButton", tr("Close"));
    printButton_->setDefault(true);
    // With no pictures both print buttons stay disabled, and their handlers also return early in
    // that case.
    printButton_->setEnabled(!pictures_.empty());
    printToPdfButton_->setEnabled(!pictures_.empty());
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(printerSetupButton_);
    buttons->addStretch(1);
    buttons->addWidget(printToPdfButton_);
    buttons->addWidget(printButton_);
    buttons->addWidget(closeButton_);

    // The preview paints with printer_, so its pages show the paper and resolution of the printer
    // the dialog prints on.
    preview_ = new QPrintPreviewWidget(printer_.get(), this);
    preview_->setObjectName("Preview");
    preview_->fitInView();

    auto* top = new QHBoxLayout;
    top->addLayout(choices);
    top->addWidget(preview_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    connect(preview_, &QPrintPreviewWidget::paintRequested, this,
            Handler([this](QPrinter* target) { printTo(*target); }));
    // idToggled fires for the button turned off as well as the one turned on; only the latter
    // refreshes, so one click repaints once.
    connect(positions_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked) {
            choiceChanged();
        }
    });
    connect(sizes_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked) {
            choiceChanged();
        }
    });
    for (QDoubleSpinBox* box : {leftMarginBox_, topMarginBox_, rightMarginBox_, bottomMarginBox_,
                                specifiedWidthBox_, specifiedHeightBox_, gammaBox_}) {
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { choiceChanged(); });
    }
    connect(printerSetupButton_, &QPushButton::clicked, this, Handler([this] { setUpPrinter(); }));
    connect(printButton_, &QPushButton::clicked, this,
            Handler([this] { choosePrinterAndPrint(); }));
    connect(printToPdfButton_, &QPushButton::clicked, this,
            Handler([this] { chooseFileAndPrintToPdf(); }));
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
}

PrintPreviewDialog::~PrintPreviewDialog() {
    // The preview draws with the printer and keeps pages that show the pictures.
    DeleteChildWidgets(*this);
}

QWidget* PrintPreviewDialog::makePositionBox() {
    positionGroup_ = new QGroupBox(tr("Position on the page"), this);
    positionGroup_->setObjectName("PositionGroup");
    positions_ = new QButtonGroup(this);
    auto* grid = new QGridLayout(positionGroup_);
    for (const PositionButton& b : kPositionButtons) {
        const int place = static_cast<int>(b.position);
        auto* button = new QRadioButton(tr(b.text), positionGroup_);
        button->setObjectName(b.name);
        positions_->addButton(button, place);
        grid->addWidget(button, place / 3, place % 3);
        positionButtons_[static_cast<std::size_t>(place)] = button;
    }
    // The default position is checked before the constructor connects idToggled, so no repaint
    // runs during construction.
    positionButton(PrintOptions{}.position)->setChecked(true);
    return positionGroup_;
}

// Lengths are in inches with two decimals and a step of 0.1, from minimum up to 100. Margins start
// at 0 and specified sizes at 0.01, so a size is never zero.
QDoubleSpinBox* PrintPreviewDialog::makeLength(const char* name, double value, double minimum) {
    auto* box = new QDoubleSpinBox(this);
    box->setObjectName(name);
    box->setDecimals(2);
    box->setRange(minimum, 100.0);
    box->setSingleStep(0.1);
    box->setSuffix(tr(" in"));
    box->setValue(value);
    return box;
}

QWidget* PrintPreviewDialog::makeMarginBox() {
    const PrintOptions defaults;
    leftMarginBox_ = makeLength("MarginLeft", defaults.marginLeft, 0.0);
    topMarginBox_ = makeLength("MarginTop", defaults.marginTop, 0.0);
    rightMarginBox_ = makeLength("MarginRight", defaults.marginRight, 0.0);
    bottomMarginBox_ = makeLength("MarginBottom", defaults.marginBottom, 0.0);
    auto* box = new QGroupBox(tr("Margins (inches)"), this);
    box->setObjectName("MarginBox");
    auto* form = new QFormLayout(box);
    form->addRow(tr("Left:"), leftMarginBox_);
    form->addRow(tr("Top:"), topMarginBox_);
    form->addRow(tr("Right:"), rightMarginBox_);
    form->addRow(tr("Bottom:"), bottomMarginBox_);
    return box;
}

QWidget* PrintPreviewDialog::makeSizeBox() {
    const PrintOptions defaults;
    auto* box = new QGroupBox(tr("Size"), this);
    box->setObjectName("SizeBox");
    sizes_ = new QButtonGroup(this);
    // Each size button's id is its PrintSize value, which options() casts back; only the button
    // matching the default size starts checked.
    const auto radio = [&](const char* name, const QString& text, PrintSize size) {
        auto* button = new QRadioButton(text, box);
        button->setObjectName(name);
        sizes_->addButton(button, static_cast<int>(size));
        button->setChecked(size == defaults.size);
        return button;
    };
    normalSizeButton_ = radio("SizeNormal", tr("Normal"), PrintSize::Normal);
    fitToPageButton_ = radio("SizeFit", tr("Fit to page"), PrintSize::FitToPage);
    stretchToPageButton_ = radio("SizeStretch", tr("Stretch to page"), PrintSize::StretchToPage);
    specifiedSizeButton_ = radio("SizeSpecified", tr("Specified size"), PrintSize::Specified);
    specifiedWidthBox_ = makeLength("SpecifiedWidth", defaults.width, 0.01);
    specifiedHeightBox_ = makeLength("SpecifiedHeight", defaults.height, 0.01);
    // The width and height boxes follow the Specified button: they are enabled now only if it is
    // the default, and its toggled signal keeps them in step afterwards.
    const bool specified = defaults.size == PrintSize::Specified;
    specifiedWidthBox_->setEnabled(specified);
    specifiedHeightBox_->setEnabled(specified);
    connect(specifiedSizeButton_, &QRadioButton::toggled, specifiedWidthBox_, &QWidget::setEnabled);
    connect(specifiedSizeButton_, &QRadioButton::toggled, specifiedHeightBox_,
            &QWidget::setEnabled);

    auto* layout = new QVBoxLayout(box);
    layout->addWidget(normalSizeButton_);
    layout->addWidget(fitToPageButton_);
    layout->addWidget(stretchToPageButton_);
    layout->addWidget(specifiedSizeButton_);
    auto* form = new QFormLayout;
    form->setContentsMargins(20, 0, 0, 0);
    form->addRow(tr("Width:"), specifiedWidthBox_);
    form->addRow(tr("Height:"), specifiedHeightBox_);
    layout->addLayout(form);
    return box;
}

QWidget* PrintPreviewDialog::makeGammaBox() {
    gammaBox_ = new QDoubleSpinBox(this);
    gammaBox_->setObjectName("Gamma");
    gammaBox_->setDecimals(2);
    // Gamma ranges from 0.1 to 5.0; a value of 1 prints the picture unchanged.
    gammaBox_->setRange(0.1, 5.0);
    gammaBox_->setSingleStep(0.1);
    gammaBox_->setValue(PrintOptions{}.gamma);
    gammaBox_->setToolTip(tr("Above 1 lightens the printed picture, below 1 darkens it"));
    auto* box = new QGroupBox(tr("Gamma correction"), this);
    box->setObjectName("GammaBox");
    auto* form = new QFormLayout(box);
    form->addRow(tr("Gamma:"), gammaBox_);
    return box;
}

QPushButton* PrintPreviewDialog::makeButton(const char* name, const QString& text) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    // With autoDefault off, focus does not make a button the default, so Enter goes to the Print
    // button.
    button->setAutoDefault(false);
    return button;
}

// Each value is read fresh from the controls; the button groups' checked ids are the enum values
// set when the buttons were made.
PrintOptions PrintPreviewDialog::options() const {
    PrintOptions o;
    o.position = static_cast<PagePosition>(positions_->checkedId());
    o.marginLeft = leftMarginBox_->value();
    o.marginTop = topMarginBox_->value();
    o.marginRight = rightMarginBox_->value();
    o.marginBottom = bottomMarginBox_->value();
    o.size = static_cast<PrintSize>(sizes_->checkedId());
    o.width = specifiedWidthBox_->value();
    o.height = specifiedHeightBox_->value();
    o.gamma = gammaBox_->value();
    return o;
}

void PrintPreviewDialog::choiceChanged() {
    preview_->updatePreview();
}

void PrintPreviewDialog::printTo(QPrinter& printer) {
    paintPages(printer);
}

bool PrintPreviewDialog::paintPages(QPrinter& printer) {
    // No pictures count as success, without a painter ever starting on the printer.
    if (pictures_.empty()) {
        return true;
    }
    const PrintOptions o = options();
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Lengths are measured from the paper's corner; the painter starts at the
    // corner of the printable area.
    const QRectF paper = printer.paperRect(QPrinter::Inch);
    const QPointF origin = printer.pageRect(QPrinter::DevicePixel).topLeft();
    const double perInch = printer.resolution();
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
        // Every picture after the first starts a new page; a failed newPage stops painting and
        // returns false.
        if (i > 0 && !printer.newPage()) {
            return false;
        }
        const Image& picture = pictures_[i];
        const RectF r = PlaceOnPrintPage(picture.width(), picture.height(), dpis_[i], paper.width(),
                                         paper.height(), o);
        // Example: a rectangle at x = 1 inch on a 1200-dpi printer whose printable area starts 50
        // pixels in is drawn at 1200 − 50 = 1150 device pixels.
        const QRectF target(r.x * perInch - origin.x(), r.y * perInch - origin.y(),
                            r.width * perInch, r.height * perInch);
        // Each repaint builds the printed image afresh from pictures_[i] and the current gamma.
        painter.drawImage(target, PrintedImage(picture, o.gamma));
    }
    // The result of ending the painter is the result of the whole run.
    return painter.end();
}

bool PrintPreviewDialog::printToPdf(const QString& path) {
    if (pictures_.empty()) {
        return false;
    }
    // A separate high-resolution PDF printer takes printer_'s page layout, so the file has the
    // paper and margins chosen in printer set-up.
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    pdf.setPageLayout(printer_->pageLayout());
    return paintPages(pdf);
}

void PrintPreviewDialog::setUpPrinter() {
    QPageSetupDialog dialog(printer_.get(), this);
    // The preview repaints only when the set-up dialog is accepted.
    if (dialog.exec() == QDialog::Accepted) {
        preview_->updatePreview();
    }
}

void PrintPreviewDialog::choosePrinterAndPrint() {
    if (pictures_.empty()) {
        return;
    }
    QPrintDialog dialog(printer_.get(), this);
    // Every page prints, because the dialog offers no page range.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    preview_->updatePreview();  // the paper may have changed
    // A cancelled dialog prints nothing; a painter that cannot start becomes an Error thrown to
    // the caller.
    if (accepted && !paintPages(*printer_)) {
        throw Error("The printer could not be started");
    }
}

void PrintPreviewDialog::chooseFileAndPrintToPdf() {
    if (pictures_.empty()) {
        return;
    }
    QString path =
        UserDialogs::instance().saveFile(tr("Print to PDF"), QString(), tr("PDF files (*.pdf)"));
    if (path.isEmpty()) {
        return;
    }
    // A name without a suffix gets .pdf, so report becomes report.pdf; scan.v2 has the suffix v2
    // and stays as it is.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += ".pdf";
    }
    if (!printToPdf(path)) {
        throw Error("Cannot write the file " + path.toStdString());
    }
}

}  // namespace rw::ui
