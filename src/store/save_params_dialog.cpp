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

// Items keep their order, so list index i means items[i]; addItems makes index 0 current before
// any handler is connected.
QComboBox* MakeList(QWidget* parent, const QString& name, const QStringList& items) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->addItems(items);
    return list;
}

// Ticks are drawn below the slider, one every tickInterval steps.
QSlider* MakeSlider(QWidget* parent, const QString& name, int minimum, int maximum,
                    int tickInterval) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setRange(minimum, maximum);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(tickInterval);
    return slider;
}

// A narrow read-only box: the user cannot type into it, so its text changes only through code.
QLineEdit* MakeReadOnlyEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFixedWidth(48);
    return edit;
}

// Setting the buddy makes an & mnemonic in the label's text move focus to that control.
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

// The length is passed explicitly because a string_view need not end in a null character.
QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Makes the controls of one format's values on `parent`, each named after its
// row of the parameter table and given the row's range or list entries.
class ParameterControls {
public:
    // Holds only the parent and the format; every lookup goes back to the parameter table through
    // row().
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

    // The range comes from the row; the tick spacing comes from the caller.
    QSlider* slider(std::string_view option, int tickInterval) const {
        const FormatParameter& p = row(option);
        return MakeSlider(parent_, ToQString(p.control), p.minimum, p.maximum, tickInterval);
    }

    QSpinBox* spinBox(std::string_view option) const {
        auto* spin = make<QSpinBox>(option);
        spin->setRange(row(option).minimum, row(option).maximum);
        return spin;
    }

    // Only the object name comes from the table; the text, with its & mnemonic, comes from the
    // caller.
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
    // option must name a row of format_'s table; the assert checks this in debug builds.
    const FormatParameter& row(std::string_view option) const {
        const FormatParameter* parameter = FindParameter(format_, option);
        Q_ASSERT(parameter != nullptr);
        return *parameter;
    }

    // Controls become children of parent_. PNG uses a second table on its group box so that those
    // controls land inside it.
    QWidget* parent_;
    OutputFormat format_;
};

}  // namespace

// Every child widget is created in the initializer list with this as parent, before the body
// configures and lays them out.
SaveParamsDialog::SaveParamsDialog(SaveParams& params, QWidget* parent)
    : QDialog(parent),
      params_(params),
      sourceView_(new PreviewView(this)),
      resultView_(new PreviewView(this)),
      progressBar_(new QProgressBar(this)),
      formatTabs_(new QTabWidget(this)),
      okButton_(new QPushButton("OK", this)),
      cancelButton_(new QPushButton("Cancel", this)),
      previewButton_(new QPushButton("Preview", this)),
      lockPreviewButton_(new QToolButton(this)),
      originalSizeLabel_(new QLabel("---", this)),
      compressedSizeLabel_(new QLabel("---", this)) {
    setObjectName("SAVEparam");
    setWindowTitle("Paramters preview");
    setFixedSize(524, 417);
    // The size is fixed, and the Windows hint asks for a fixed-size dialog frame.
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    sourceView_->setObjectName("ImageEn1");
    resultView_->setObjectName("ImageEn2");
    sourceView_->setFixedSize(238, 168);
    resultView_->setFixedSize(238, 168);
    progressBar_->setObjectName("ProgressBar1");
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    progressBar_->setFixedHeight(12);

    formatTabs_->setObjectName("PageControl1");
    // Tab indexes follow the order of addTab. The hide call below takes its index from
    // SaveTab::JPEG2000, so that value and this order must agree.
    formatTabs_->setTabPosition(QTabWidget::South);
    formatTabs_->addTab(makeJpegTab(), "JPEG");
    formatTabs_->addTab(makeTiffTab(), "TIFF");
    formatTabs_->addTab(makeGifTab(), "GIF");
    formatTabs_->addTab(makeBmpTab(), "BMP");
    formatTabs_->addTab(makePcxTab(), "PCX");
    formatTabs_->addTab(makePngTab(), "PNG");
    formatTabs_->addTab(makeTgaTab(), "TGA");
    formatTabs_->addTab(makeJpeg2000Tab(), "JPEG2000");
    // The hidden JPEG2000 tab is still built, and connectHandlers still connects its controls.
    formatTabs_->setTabVisible(static_cast<int>(SaveTab::JPEG2000), false);

    okButton_->setObjectName("Button1");
    okButton_->setDefault(true);
    cancelButton_->setObjectName("Button2");
    previewButton_->setObjectName("Button3");
    lockPreviewButton_->setObjectName("SpeedButton1");
    lockPreviewButton_->setCheckable(true);
    // Lock starts checked. Its slot is connected to clicked, which setChecked does not emit, so
    // this call reaches no handler.
    lockPreviewButton_->setChecked(true);
    lockPreviewButton_->setText("Lock");
    lockPreviewButton_->setToolTip("Lock preview");
    lockPreviewButton_->setStatusTip("Lock preview");
    lockPreviewButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    previewButton_->setEnabled(false);
    originalSizeLabel_->setObjectName("Label4");
    compressedSizeLabel_->setObjectName("Label25");

    auto* pictures = new QGridLayout;
    pictures->setSpacing(4);
    pictures->addWidget(new QLabel("Source:", this), 0, 0);
    pictures->addWidget(new QLabel("Result:", this), 0, 1);
    pictures->addWidget(sourceView_, 1, 0);
    pictures->addWidget(resultView_, 1, 1);
    // The progress bar spans both picture columns under the views, runs from 0 to 100 and shows no
    // text.
    pictures->addWidget(progressBar_, 2, 0, 1, 2);
    // An empty third column takes spare width, so the two views keep their fixed size at the left.
    pictures->setColumnStretch(2, 1);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    buttons->addSpacing(8);
    buttons->addWidget(previewButton_);
    buttons->addWidget(lockPreviewButton_);
    buttons->addStretch(1);

    auto* middle = new QHBoxLayout;
    middle->addWidget(formatTabs_, 1);
    middle->addLayout(buttons);

    auto* sizes = new QHBoxLayout;
    sizes->addWidget(new QLabel("Original size:", this));
    sizes->addWidget(originalSizeLabel_, 1);
    sizes->addWidget(new QLabel("Compressed size:", this));
    sizes->addWidget(compressedSizeLabel_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    layout->addLayout(pictures);
    // The middle row, with the tabs and buttons, gets all spare height.
    layout->addLayout(middle, 1);
    layout->addLayout(sizes);

    // Handlers are connected last: every control pointer is set by then, and values set while
    // building, such as list index 0, reach no handler.
    connectHandlers();
}

QWidget* SaveParamsDialog::makeJpegTab() {
    // Pages are made without a parent; addTab makes formatTabs_ their owner.
    auto* page = new QWidget;
    const ParameterControls table(page, OutputFormat::JPG);
    // The quality edit takes a fixed name, not one from the table.
    jpegQualityEdit_ = MakeReadOnlyEdit(page, "Edit22");
    // The slider's range comes from the JPEG quality row, with a tick every 5.
    jpegQualitySlider_ = table.slider("quality", 5);
    jpegDctMethodList_ = table.list("dct");
    jpegSmoothingSpinBox_ = table.spinBox("smoothing");
    jpegColourSpaceList_ = table.list("color-space");
    jpegOptimalHuffmanCheckBox_ = table.checkBox("optimize", "&Optimal Huffman");
    jpegProgressiveCheckBox_ = table.checkBox("progressive", "P&rogressive");

    // In the advanced grid the lists sit in columns 1 and 3 with their labels before them; both
    // check boxes span columns 2 and 3, in rows 1 and 2.
    auto* advanced = new QGroupBox(" Advanced ", page);
    auto* grid = new QGridLayout(advanced);
    grid->setVerticalSpacing(2);
    grid->addWidget(MakeLabel(advanced, "&DCT method:", jpegDctMethodList_), 0, 0);
    grid->addWidget(jpegDctMethodList_, 0, 1);
    grid->addWidget(MakeLabel(advanced, "Color space:", jpegColourSpaceList_), 0, 2);
    grid->addWidget(jpegColourSpaceList_, 0, 3);
    grid->addWidget(MakeLabel(advanced, "&Smoothing factor:", jpegSmoothingSpinBox_), 1, 0);
    grid->addWidget(jpegSmoothingSpinBox_, 1, 1);
    grid->addWidget(jpegOptimalHuffmanCheckBox_, 1, 2, 1, 2);
    grid->addWidget(jpegProgressiveCheckBox_, 2, 2, 1, 2);

    auto* quality = new QHBoxLayout;
    quality->addWidget(MakeLabel(page, "&Quality:", jpegQualitySlider_));
    quality->addWidget(jpegQualityEdit_);
    quality->addWidget(jpegQualitySlider_, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(quality);
    layout->addWidget(advanced);
    layout->addStretch(1);
    return page;
}

QWidget* SaveParamsDialog::makeTiffTab() {
    auto* page = new QWidget;
    const ParameterControls table(page, OutputFormat::TIF);
    // Each list's items come from its row's choices, in table order.
    tiffCompressionList_ = table.list("compression");
    tiffPhotometricList_ = table.list("photometric");
    tiffColoursList_ = table.list("colors");
    LayOutRows(page, {{"&Compression:", tiffCompressionList_},
                      {"P&hotometric:", tiffPhotometricList_},
                      {"C&olors:", tiffColoursList_}});
    return page;
}

QWidget* SaveParamsDialog::makeGifTab() {
    auto* page = new QWidget;
    const ParameterControls table(page, OutputFormat::GIF);
    gifColoursList_ = table.list("colors");
    gifTransparentCheckBox_ = table.checkBox("transparent", "&Transparent:");
    // The swatches take only their object names from the table.
    gifTransparentColourSwatch_ = table.make<ColourSwatch>("transparent-color");
    // Unlike the other labels, which are made inline, the transparent-colour label is kept in a
    // member.
    gifTransparentColourLabel_ =
        MakeLabel(page, "T&ransparent color:", gifTransparentColourSwatch_);
    gifInterlacedCheckBox_ = table.checkBox("interlace", "I&nterlaced:");
    gifBackgroundSwatch_ = table.make<ColourSwatch>("background");

    auto* grid = new QGridLayout(page);
    grid->addWidget(MakeLabel(page, "&Colors:", gifColoursList_), 0, 0);
    grid->addWidget(gifColoursList_, 0, 1);
    grid->addWidget(gifTransparentCheckBox_, 1, 0);
    grid->addWidget(gifTransparentColourLabel_, 1, 1, Qt::AlignRight);
    grid->addWidget(gifTransparentColourSwatch_, 1, 2);
    grid->addWidget(gifInterlacedCheckBox_, 2, 0);
    grid->addWidget(MakeLabel(page, "&Background:", gifBackgroundSwatch_), 3, 0);
    grid->addWidget(gifBackgroundSwatch_, 3, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(4, 1);
    return page;
}

QWidget* SaveParamsDialog::makeBmpTab() {
    auto* page = new QWidget;
    const ParameterControls table(page, OutputFormat::BMP);
    bmpCompressionList_ = table.list("compression");
    bmpColoursList_ = table.list("colors");
    LayOutRows(page, {{"&Compression:", bmpCompressionList_}, {"C&olors:", bmpColoursList_}});
    return page;
}

QWidget* SaveParamsDialog::makePcxTab() {
    auto* page = new QWidget;
    const ParameterControls table(page, OutputFormat::PCX);
    pcxCompressionList_ = table.list("compression");
    pcxColoursList_ = table.list("colors");
    LayOutRows(page, {{"&Compression:", pcxCompressionList_}, {"C&olors:", pcxColoursList_}});
    return page;
}

QWidget* SaveParamsDialog::makePngTab() {
    auto* page = new QWidget;
    const ParameterControls table(page, OutputFormat::PNG);
    pngColoursList_ = table.list("colors");
    pngBackgroundSwatch_ = table.make<ColourSwatch>("background");

    auto* advanced = new QGroupBox(" Advanced ", page);
    // Same format but a different parent: only where the controls live changes.
    const ParameterControls advancedTable(advanced, OutputFormat::PNG);
    pngFilterList_ = advancedTable.list("filter");
    pngInterlacedCheckBox_ = advancedTable.checkBox("interlace", "I&nterlaced:");
    // The ten texts are given here. When level is a Number row, list() asserts that its range
    // spans ten values.
    pngCompressionList_ =
        advancedTable.list("level", {"NONE", "1", "2", "3", "4", "5", "6", "7", "8", "MAX"});
    auto* inner = new QGridLayout(advanced);
    inner->setVerticalSpacing(2);
    inner->addWidget(MakeLabel(advanced, "&Filter", pngFilterList_), 0, 0);
    inner->addWidget(pngFilterList_, 0, 1);
    inner->addWidget(pngInterlacedCheckBox_, 0, 2);
    inner->addWidget(MakeLabel(advanced, "Co&mpression", pngCompressionList_), 1, 0);
    inner->addWidget(pngCompressionList_, 1, 1);

    auto* grid = new QGridLayout(page);
    grid->addWidget(MakeLabel(page, "C&olors:", pngColoursList_), 0, 0);
    grid->addWidget(pngColoursList_, 0, 1);
    grid->addWidget(MakeLabel(page, "&Background:", pngBackgroundSwatch_), 0, 2, Qt::AlignRight);
    grid->addWidget(pngBackgroundSwatch_, 0, 3);
    // The advanced box spans five columns of row 1; column 4 and row 2 take the stretch.
    grid->addWidget(advanced, 1, 0, 1, 5);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(2, 1);
    return page;
}

QWidget* SaveParamsDialog::makeTgaTab() {
    auto* page = new QWidget;
    const ParameterControls table(page, OutputFormat::TGA);
    tgaColoursList_ = table.list("colors");
    tgaBackgroundSwatch_ = table.make<ColourSwatch>("background");
    // Here compression is a check box, where the TIFF, BMP and PCX tabs use a list.
    tgaCompressedCheckBox_ = table.checkBox("compression", "Compression:");
    // Name and description are plain line edits named from the table.
    tgaNameEdit_ = table.make<QLineEdit>("name");
    tgaDescriptionEdit_ = table.make<QLineEdit>("description");

    auto* grid = new QGridLayout(page);
    grid->addWidget(MakeLabel(page, "C&olors:", tgaColoursList_), 0, 0);
    grid->addWidget(tgaColoursList_, 0, 1);
    grid->addWidget(MakeLabel(page, "&Background:", tgaBackgroundSwatch_), 0, 2, Qt::AlignRight);
    grid->addWidget(tgaBackgroundSwatch_, 0, 3);
    grid->addWidget(tgaCompressedCheckBox_, 1, 0, 1, 2);
    grid->addWidget(MakeLabel(page, "&Name:", tgaNameEdit_), 2, 0);
    // Both edits span columns 1 to 4, so they reach the stretching column.
    grid->addWidget(tgaNameEdit_, 2, 1, 1, 4);
    grid->addWidget(MakeLabel(page, "&Description:", tgaDescriptionEdit_), 3, 0);
    grid->addWidget(tgaDescriptionEdit_, 3, 1, 1, 4);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(4, 1);
    return page;
}

// JPEG 2000 has no writer, so no row of the parameter table describes these.
QWidget* SaveParamsDialog::makeJpeg2000Tab() {
    // The slider runs from 0 to 1000 with a tick every 20, the list has three fixed colour spaces,
    // and every object name is fixed here.
    auto* page = new QWidget;
    jpeg2000RateEdit_ = MakeReadOnlyEdit(page, "Edit15");
    jpeg2000RateSlider_ = MakeSlider(page, "TrackBar1", 0, 1000, 20);
    jpeg2000ColourSpaceList_ = MakeList(page, "ComboBox15", {"GrayScale", "RGB", "YCbCr"});
    auto* grid = new QGridLayout(page);
    grid->addWidget(MakeLabel(page, "&Rate:", jpeg2000RateSlider_), 0, 0);
    grid->addWidget(jpeg2000RateEdit_, 0, 1);
    grid->addWidget(jpeg2000RateSlider_, 0, 2);
    grid->addWidget(MakeLabel(page, "Color space:", jpeg2000ColourSpaceList_), 1, 0);
    grid->addWidget(jpeg2000ColourSpaceList_, 1, 1, 1, 2, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);
    return page;
}

// Every slot goes through Handler; onIndex and onToggle take any handler type through their auto
// parameter.
void SaveParamsDialog::connectHandlers() {
    connect(okButton_, &QPushButton::clicked, this, Handler([this] { acceptValues(); }));
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(previewButton_, &QPushButton::clicked, this, Handler([this] { updatePreview(); }));
    connect(lockPreviewButton_, &QToolButton::clicked, this,
            Handler([this] { onLockPreviewToggled(); }));
    connect(sourceView_, &PreviewView::viewChanged, this,
            Handler([this] { onSourceViewChanged(); }));

    const auto onIndex = [this](QComboBox* list, auto handler) {
        connect(list, &QComboBox::currentIndexChanged, this, Handler(handler));
    };
    const auto onToggle = [this](QCheckBox* box, auto handler) {
        connect(box, &QCheckBox::toggled, this, Handler(handler));
    };

    // One JPEG handler serves the quality slider, both lists and both check boxes; the quality
    // text and the smoothing value go to onJpegTextsChanged instead.
    const auto jpeg = [this] { onJpegValuesChanged(); };
    connect(jpegQualitySlider_, &QSlider::valueChanged, this, Handler(jpeg));
    onIndex(jpegDctMethodList_, jpeg);
    onIndex(jpegColourSpaceList_, jpeg);
    onToggle(jpegOptimalHuffmanCheckBox_, jpeg);
    onToggle(jpegProgressiveCheckBox_, jpeg);
    connect(jpegQualityEdit_, &QLineEdit::textChanged, this,
            Handler([this] { onJpegTextsChanged(); }));
    connect(jpegSmoothingSpinBox_, &QSpinBox::valueChanged, this,
            Handler([this] { onJpegTextsChanged(); }));

    // Each TIFF list tells the shared handler which of the three lists changed.
    onIndex(tiffCompressionList_, [this] { onTiffListChanged(TiffList::Compression); });
    onIndex(tiffPhotometricList_, [this] { onTiffListChanged(TiffList::Photometric); });
    onIndex(tiffColoursList_, [this] { onTiffListChanged(TiffList::Colours); });

    const auto gif = [this] { onGifValuesChanged(); };
    // toggled and currentIndexChanged also fire when code changes a value, unlike clicked on the
    // lock button.
    onIndex(gifColoursList_, gif);
    onToggle(gifTransparentCheckBox_, gif);
    onToggle(gifInterlacedCheckBox_, gif);
    // Swatch clicks go to their own choose handlers, not to onGifValuesChanged.
    connect(gifTransparentColourSwatch_, &ColourSwatch::clicked, this,
            Handler([this] { chooseGifTransparentColour(); }));
    connect(gifBackgroundSwatch_, &ColourSwatch::clicked, this,
            Handler([this] { chooseGifBackground(); }));

    // BMP and PCX each send both of their lists to one handler.
    onIndex(bmpCompressionList_, [this] { onBmpValuesChanged(); });
    onIndex(bmpColoursList_, [this] { onBmpValuesChanged(); });
    onIndex(pcxCompressionList_, [this] { onPcxValuesChanged(); });
    onIndex(pcxColoursList_, [this] { onPcxValuesChanged(); });

    // All four PNG controls, including those in the advanced box, share one handler.
    const auto png = [this] { onPngValuesChanged(); };
    onIndex(pngColoursList_, png);
    onIndex(pngFilterList_, png);
    onIndex(pngCompressionList_, png);
    onToggle(pngInterlacedCheckBox_, png);
    connect(pngBackgroundSwatch_, &ColourSwatch::clicked, this,
            Handler([this] { choosePngBackground(); }));

    // The TGA colours list and compression box share onTgaValuesChanged.
    onIndex(tgaColoursList_, [this] { onTgaValuesChanged(); });
    onToggle(tgaCompressedCheckBox_, [this] { onTgaValuesChanged(); });
    connect(tgaBackgroundSwatch_, &ColourSwatch::clicked, this,
            Handler([this] { chooseTgaBackground(); }));

    // The JPEG2000 controls are connected even though their tab is hidden.
    connect(jpeg2000RateSlider_, &QSlider::valueChanged, this,
            Handler([this] { onJpeg2000ValuesChanged(); }));
    onIndex(jpeg2000ColourSpaceList_, [this] { onJpeg2000ValuesChanged(); });
    // Rate text changes have their own handler, separate from slider and list changes.
    connect(jpeg2000RateEdit_, &QLineEdit::textChanged, this,
            Handler([this] { onJpeg2000RateTextChanged(); }));
}

}  // namespace rw::ui
