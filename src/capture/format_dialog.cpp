/*
 * Lets the user pick a pixel format and a frame size from a copy of the device's format list. Each
 * change of format row rebuilds the size controls in showSizes: a list page when the format has
 * discrete sizes, or a page of width and height spin boxes when it offers only a range.
 * selectedSizes maps the format row back into the copy, and chosenSize and updateOk read whichever
 * page is showing. Range sizes are snapped to the allowed steps whenever editing of either spin
 * box finishes.
 */
#include "capture/format_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "capture/dialog_buttons.h"
#include "media/capture/capture_rules.h"

namespace rw::ui {
namespace {

QString SizeText(media::FrameSize size) {
    return QStringLiteral("%1 x %2").arg(size.width).arg(size.height);
}

QString FormatText(const media::CaptureFormat& format) {
    QString text = QString::fromStdString(format.name);
    if (!format.description.empty()) {
        text += "  " + QString::fromStdString(format.description);
    }
    return text;
}

// A discrete list takes precedence over a range, and a format with neither offers nothing. In a
// range, a size counts as offered only when NearestAllowedSize returns it unchanged.
bool Offers(const media::FrameSizes& sizes, media::FrameSize size) {
    if (!sizes.discrete.empty()) {
        return std::ranges::find(sizes.discrete, size) != sizes.discrete.end();
    }
    return sizes.range && media::NearestAllowedSize(sizes, size) == size;
}

QSpinBox* MakeSideBox(QWidget* parent, const char* name) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setSuffix(" px");
    return box;
}

}  // namespace

FormatDialog::FormatDialog(const media::CaptureDevice& device, QWidget* parent)
    : QDialog(parent), formatList_(device.formats()), deviceSize_(device.size()) {
    setObjectName("FormatDialog");
    setWindowTitle("Format");

    formats_ = new QListWidget(this);
    formats_->setObjectName("formats");
    for (const media::CaptureFormat& format : formatList_) {
        formats_->addItem(FormatText(format));
    }
    auto* formatsLabel = new QLabel("Pixel &format:", this);
    formatsLabel->setBuddy(formats_);

    sizes_ = new QListWidget(this);
    sizes_->setObjectName("sizes");
    width_ = MakeSideBox(this, "width");
    height_ = MakeSideBox(this, "height");
    sizeRange_ = new QLabel(this);
    sizeRange_->setObjectName("sizeRange");
    sizeRange_->setWordWrap(true);
    auto* rangePage = new QWidget(this);
    auto* rangeForm = new QFormLayout(rangePage);
    rangeForm->setContentsMargins(0, 0, 0, 0);
    rangeForm->addRow("&Width:", width_);
    rangeForm->addRow("&Height:", height_);
    rangeForm->addRow(sizeRange_);
    sizePages_ = new QStackedWidget(this);
    sizePages_->addWidget(sizes_);
    sizePages_->addWidget(rangePage);
    sizesLabel_ = new QLabel("&Size:", this);

    QDialogButtonBox* buttons = MakeOkCancelButtons(this);
    ok_ = buttons->button(QDialogButtonBox::Ok);

    auto* grid = new QGridLayout;
    grid->addWidget(formatsLabel, 0, 0);
    grid->addWidget(formats_, 1, 0);
    grid->addWidget(sizesLabel_, 0, 1);
    grid->addWidget(sizePages_, 1, 1);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    // Preselects the first format that offers the device's current size, falling back to row 0; if
    // only the third format offers it, row 2 is selected.
    int start = 0;
    for (std::size_t i = 0; i < formatList_.size(); ++i) {
        if (Offers(formatList_[i].sizes, deviceSize_)) {
            start = static_cast<int>(i);
            break;
        }
    }
    // With no formats, this selects nothing, so selectedSizes returns null and showSizes leaves an
    // empty list with OK disabled. The connections are only made below, so this first fill is
    // called by hand.
    formats_->setCurrentRow(start);
    showSizes();

    connect(formats_, &QListWidget::currentRowChanged, this, [this] { showSizes(); });
    connect(sizes_, &QListWidget::currentRowChanged, this, [this] { updateOk(); });
    connect(sizes_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(width_, &QSpinBox::editingFinished, this, [this] { snapRangeSize(); });
    connect(height_, &QSpinBox::editingFinished, this, [this] { snapRangeSize(); });

    QWidget::setTabOrder(formats_, sizes_);
    QWidget::setTabOrder(sizes_, width_);
    QWidget::setTabOrder(width_, height_);
    QWidget::setTabOrder(height_, buttons);
    formats_->setFocus();
    setFixedSize(460, 300);
}

const media::FrameSizes* FormatDialog::selectedSizes() const {
    const int row = formats_->currentRow();
    // Row -1, from no selection or an empty list, yields null, which every caller treats as
    // nothing to choose.
    if (row < 0 || row >= static_cast<int>(formatList_.size())) {
        return nullptr;
    }
    return &formatList_[row].sizes;
}

void FormatDialog::showSizes() {
    // The blocker stops clear() and setCurrentRow from firing updateOk halfway through the
    // rebuild; it is called once at the end instead.
    const QSignalBlocker quietList(sizes_);
    sizes_->clear();
    const media::FrameSizes* sizes = selectedSizes();
    // Only a format with no discrete sizes shows the range page, the same precedence that Offers
    // and chosenSize follow.
    if (sizes && sizes->discrete.empty() && sizes->range) {
        const media::FrameSizeRange& range = *sizes->range;
        const media::FrameSize start = media::NearestAllowedSize(*sizes, deviceSize_);
        width_->setRange(range.min.width, range.max.width);
        // A reported step of 0 would leave the arrows doing nothing, so the step is at least 1.
        width_->setSingleStep(std::max(1, range.step.width));
        width_->setValue(start.width);
        height_->setRange(range.min.height, range.max.height);
        height_->setSingleStep(std::max(1, range.step.height));
        // Both boxes start at the allowed size nearest the device's current one, not at the
        // range's minimum.
        height_->setValue(start.height);
        sizeRange_->setText(
            QStringLiteral("%1 to %2\nin steps of %3")
                .arg(SizeText(range.min), SizeText(range.max), SizeText(range.step)));
        sizePages_->setCurrentIndex(1);
        sizesLabel_->setBuddy(width_);
    } else {
        if (sizes && !sizes->discrete.empty()) {
            for (const media::FrameSize& size : sizes->discrete) {
                sizes_->addItem(SizeText(size));
            }
            // The allowed size nearest the device's current one is preselected by its position in
            // the list.
            const media::FrameSize start = media::NearestAllowedSize(*sizes, deviceSize_);
            const auto at = std::ranges::find(sizes->discrete, start);
            sizes_->setCurrentRow(static_cast<int>(at - sizes->discrete.begin()));
        }
        sizePages_->setCurrentIndex(0);
        sizesLabel_->setBuddy(sizes_);
    }
    updateOk();
}

void FormatDialog::snapRangeSize() {
    const media::FrameSizes* sizes = selectedSizes();
    // A format without a range has nothing to snap.
    if (!sizes || !sizes->range) {
        return;
    }
    // chosenSize passes the typed width and height through NearestAllowedSize; writing the result
    // back shows the user the exact size OK would return.
    const media::FrameSize snapped = chosenSize();
    width_->setValue(snapped.width);
    height_->setValue(snapped.height);
}

media::FrameSize FormatDialog::chosenSize() const {
    const media::FrameSizes* sizes = selectedSizes();
    if (!sizes) {
        return deviceSize_;
    }
    if (!sizes->discrete.empty()) {
        const int row = sizes_->currentRow();
        // With no size row selected, the device's current size is returned.
        return row >= 0 ? sizes->discrete[row] : deviceSize_;
    }
    if (sizes->range) {
        return media::NearestAllowedSize(*sizes, {width_->value(), height_->value()});
    }
    // A format offering neither a list nor a range also yields the device's current size.
    return deviceSize_;
}

void FormatDialog::updateOk() {
    const media::FrameSizes* sizes = selectedSizes();
    // OK needs a selected format and either a selected size row or the range page; a format
    // offering neither leaves it disabled.
    ok_->setEnabled(sizes &&
                    (sizes_->currentRow() >= 0 || (sizes->discrete.empty() && sizes->range)));
}

}  // namespace rw::ui
