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

struct PositionButton {
    PagePosition position;
    const char* name;
    const char* text;
};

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
    if (image.isEmpty()) {
        return {};
    }
    auto* owned = new Image(std::move(image));
    return QImage(
        owned->bits(), owned->width(), owned->height(), static_cast<qsizetype>(owned->stride()),
        QImage::Format_BGR888, [](void* p) { delete static_cast<Image*>(p); }, owned);
}

// The picture as printed: wrapped as it is, or a gamma-corrected copy.
QImage PrintedImage(const Image& picture, double gamma) {
    if (gamma == 1.0) {
        return WrapImage(picture);
    }
    Image corrected = picture;
    ApplyGamma(corrected, gamma);
    return OwningImage(std::move(corrected));
}

}  // namespace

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
    if (dpis_.size() == 1) {
        dpis_.assign(pictures_.size(), dpis_.front());
    }
    if (dpis_.size() != pictures_.size()) {
        throw std::invalid_argument("PrintPreviewDialog: one resolution per picture");
    }
    setObjectName("PrintPreviewDialog");
    setWindowTitle(tr("Print preview"));
    resize(960, 680);

    auto* choices = new QVBoxLayout;
    choices->addWidget(makePositionBox());
    choices->addWidget(makeMarginBox());
    choices->addWidget(makeSizeBox());
    choices->addWidget(makeGammaBox());
    choices->addStretch(1);

    PrinterSetupButton_ = makeButton("PrinterSetupButton", tr("Printer set-up..."));
    PrintButton_ = makeButton("PrintButton", tr("Print..."));
    PrintToPdfButton_ = makeButton("PrintToPdfButton", tr("Print to PDF..."));
    CloseButton_ = makeButton("CloseButton", tr("Close"));
    PrintButton_->setDefault(true);
    PrintButton_->setEnabled(!pictures_.empty());
    PrintToPdfButton_->setEnabled(!pictures_.empty());
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(PrinterSetupButton_);
    buttons->addStretch(1);
    buttons->addWidget(PrintToPdfButton_);
    buttons->addWidget(PrintButton_);
    buttons->addWidget(CloseButton_);

    Preview_ = new QPrintPreviewWidget(printer_.get(), this);
    Preview_->setObjectName("Preview");
    Preview_->fitInView();

    auto* top = new QHBoxLayout;
    top->addLayout(choices);
    top->addWidget(Preview_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    connect(Preview_, &QPrintPreviewWidget::paintRequested, this,
            Handler([this](QPrinter* target) { printTo(*target); }));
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
    for (QDoubleSpinBox* box : {MarginLeft_, MarginTop_, MarginRight_, MarginBottom_,
                                SpecifiedWidth_, SpecifiedHeight_, Gamma_}) {
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { choiceChanged(); });
    }
    connect(PrinterSetupButton_, &QPushButton::clicked, this,
            Handler([this] { PrinterSetupButtonClick(); }));
    connect(PrintButton_, &QPushButton::clicked, this, Handler([this] { PrintButtonClick(); }));
    connect(PrintToPdfButton_, &QPushButton::clicked, this,
            Handler([this] { PrintToPdfButtonClick(); }));
    connect(CloseButton_, &QPushButton::clicked, this, &QDialog::reject);
}

PrintPreviewDialog::~PrintPreviewDialog() {
    // The preview draws with the printer and keeps pages that show the pictures.
    DeleteChildWidgets(*this);
}

QWidget* PrintPreviewDialog::makePositionBox() {
    PositionGroup_ = new QGroupBox(tr("Position on the page"), this);
    PositionGroup_->setObjectName("PositionGroup");
    positions_ = new QButtonGroup(this);
    auto* grid = new QGridLayout(PositionGroup_);
    for (const PositionButton& b : kPositionButtons) {
        const int place = static_cast<int>(b.position);
        auto* button = new QRadioButton(tr(b.text), PositionGroup_);
        button->setObjectName(b.name);
        positions_->addButton(button, place);
        grid->addWidget(button, place / 3, place % 3);
        positionButtons_[static_cast<std::size_t>(place)] = button;
    }
    positionButton(PrintOptions{}.position)->setChecked(true);
    return PositionGroup_;
}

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
    MarginLeft_ = makeLength("MarginLeft", defaults.marginLeft, 0.0);
    MarginTop_ = makeLength("MarginTop", defaults.marginTop, 0.0);
    MarginRight_ = makeLength("MarginRight", defaults.marginRight, 0.0);
    MarginBottom_ = makeLength("MarginBottom", defaults.marginBottom, 0.0);
    auto* box = new QGroupBox(tr("Margins (inches)"), this);
    box->setObjectName("MarginBox");
    auto* form = new QFormLayout(box);
    form->addRow(tr("Left:"), MarginLeft_);
    form->addRow(tr("Top:"), MarginTop_);
    form->addRow(tr("Right:"), MarginRight_);
    form->addRow(tr("Bottom:"), MarginBottom_);
    return box;
}

QWidget* PrintPreviewDialog::makeSizeBox() {
    const PrintOptions defaults;
    auto* box = new QGroupBox(tr("Size"), this);
    box->setObjectName("SizeBox");
    sizes_ = new QButtonGroup(this);
    const auto radio = [&](const char* name, const QString& text, PrintSize size) {
        auto* button = new QRadioButton(text, box);
        button->setObjectName(name);
        sizes_->addButton(button, static_cast<int>(size));
        button->setChecked(size == defaults.size);
        return button;
    };
    SizeNormal_ = radio("SizeNormal", tr("Normal"), PrintSize::Normal);
    SizeFit_ = radio("SizeFit", tr("Fit to page"), PrintSize::FitToPage);
    SizeStretch_ = radio("SizeStretch", tr("Stretch to page"), PrintSize::StretchToPage);
    SizeSpecified_ = radio("SizeSpecified", tr("Specified size"), PrintSize::Specified);
    SpecifiedWidth_ = makeLength("SpecifiedWidth", defaults.width, 0.01);
    SpecifiedHeight_ = makeLength("SpecifiedHeight", defaults.height, 0.01);
    const bool specified = defaults.size == PrintSize::Specified;
    SpecifiedWidth_->setEnabled(specified);
    SpecifiedHeight_->setEnabled(specified);
    connect(SizeSpecified_, &QRadioButton::toggled, SpecifiedWidth_, &QWidget::setEnabled);
    connect(SizeSpecified_, &QRadioButton::toggled, SpecifiedHeight_, &QWidget::setEnabled);

    auto* layout = new QVBoxLayout(box);
    layout->addWidget(SizeNormal_);
    layout->addWidget(SizeFit_);
    layout->addWidget(SizeStretch_);
    layout->addWidget(SizeSpecified_);
    auto* form = new QFormLayout;
    form->setContentsMargins(20, 0, 0, 0);
    form->addRow(tr("Width:"), SpecifiedWidth_);
    form->addRow(tr("Height:"), SpecifiedHeight_);
    layout->addLayout(form);
    return box;
}

QWidget* PrintPreviewDialog::makeGammaBox() {
    Gamma_ = new QDoubleSpinBox(this);
    Gamma_->setObjectName("Gamma");
    Gamma_->setDecimals(2);
    Gamma_->setRange(0.1, 5.0);
    Gamma_->setSingleStep(0.1);
    Gamma_->setValue(PrintOptions{}.gamma);
    Gamma_->setToolTip(tr("Above 1 lightens the printed picture, below 1 darkens it"));
    auto* box = new QGroupBox(tr("Gamma correction"), this);
    box->setObjectName("GammaBox");
    auto* form = new QFormLayout(box);
    form->addRow(tr("Gamma:"), Gamma_);
    return box;
}

QPushButton* PrintPreviewDialog::makeButton(const char* name, const QString& text) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

PrintOptions PrintPreviewDialog::options() const {
    PrintOptions o;
    o.position = static_cast<PagePosition>(positions_->checkedId());
    o.marginLeft = MarginLeft_->value();
    o.marginTop = MarginTop_->value();
    o.marginRight = MarginRight_->value();
    o.marginBottom = MarginBottom_->value();
    o.size = static_cast<PrintSize>(sizes_->checkedId());
    o.width = SpecifiedWidth_->value();
    o.height = SpecifiedHeight_->value();
    o.gamma = Gamma_->value();
    return o;
}

void PrintPreviewDialog::choiceChanged() {
    Preview_->updatePreview();
}

void PrintPreviewDialog::printTo(QPrinter& printer) {
    paintPages(printer);
}

bool PrintPreviewDialog::paintPages(QPrinter& printer) {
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
        if (i > 0 && !printer.newPage()) {
            return false;
        }
        const Image& picture = pictures_[i];
        const RectF r = PlaceOnPrintPage(picture.width(), picture.height(), dpis_[i], paper.width(),
                                         paper.height(), o);
        const QRectF target(r.x * perInch - origin.x(), r.y * perInch - origin.y(),
                            r.width * perInch, r.height * perInch);
        painter.drawImage(target, PrintedImage(picture, o.gamma));
    }
    return painter.end();
}

bool PrintPreviewDialog::printToPdf(const QString& path) {
    if (pictures_.empty()) {
        return false;
    }
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    pdf.setPageLayout(printer_->pageLayout());
    return paintPages(pdf);
}

void PrintPreviewDialog::PrinterSetupButtonClick() {
    QPageSetupDialog dialog(printer_.get(), this);
    if (dialog.exec() == QDialog::Accepted) {
        Preview_->updatePreview();
    }
}

void PrintPreviewDialog::PrintButtonClick() {
    if (pictures_.empty()) {
        return;
    }
    QPrintDialog dialog(printer_.get(), this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    Preview_->updatePreview();  // the paper may have changed
    if (accepted && !paintPages(*printer_)) {
        throw Error("The printer could not be started");
    }
}

void PrintPreviewDialog::PrintToPdfButtonClick() {
    if (pictures_.empty()) {
        return;
    }
    QString path =
        UserDialogs::instance().saveFile(tr("Print to PDF"), QString(), tr("PDF files (*.pdf)"));
    if (path.isEmpty()) {
        return;
    }
    if (QFileInfo(path).suffix().isEmpty()) {
        path += ".pdf";
    }
    if (!printToPdf(path)) {
        throw Error("Cannot write the file " + path.toStdString());
    }
}

}  // namespace rw::ui
