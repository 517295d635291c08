/*
 * Shows the current preview options as two check boxes and a millisecond spin box; options() reads
 * them back into a PreviewOptions. The dialog itself applies nothing.
 */
#include "capture/display_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "capture/dialog_buttons.h"

namespace rw::ui {

DisplayDialog::DisplayDialog(const PreviewOptions& current, QWidget* parent) : QDialog(parent) {
    setObjectName("DisplayDialog");
    setWindowTitle("Display");

    fitToView_ = new QCheckBox("&Fit the picture to the view", this);
    fitToView_->setObjectName("fitToView");
    fitToView_->setChecked(current.fitToView);
    smoothScaling_ = new QCheckBox("&Smooth scaling", this);
    smoothScaling_->setObjectName("smoothScaling");
    smoothScaling_->setChecked(current.smoothScaling);

    previewInterval_ = new QSpinBox(this);
    previewInterval_->setObjectName("previewInterval");
    // The range is set before the value, so an incoming interval is clamped into 20 to 1000 ms (5
    // becomes 20) instead of being cut to the spin box's default maximum of 99.
    previewInterval_->setRange(kMinIntervalMs, kMaxIntervalMs);
    previewInterval_->setSingleStep(10);
    previewInterval_->setSuffix(" ms");
    previewInterval_->setValue(current.previewIntervalMs);
    auto* intervalLabel = new QLabel("Show a &picture every", this);
    intervalLabel->setBuddy(previewInterval_);
    auto* interval = new QHBoxLayout;
    interval->addWidget(intervalLabel);
    interval->addWidget(previewInterval_);
    interval->addStretch(1);

    QDialogButtonBox* buttons = MakeOkCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fitToView_);
    layout->addWidget(smoothScaling_);
    layout->addLayout(interval);
    layout->addSpacing(8);
    layout->addWidget(buttons);

    QWidget::setTabOrder(fitToView_, smoothScaling_);
    QWidget::setTabOrder(smoothScaling_, previewInterval_);
    QWidget::setTabOrder(previewInterval_, buttons);
    fitToView_->setFocus();
    // At least 300 px wide even if the layout asks for less, as high as the layout needs, then
    // fixed so the user cannot resize it.
    setFixedSize(sizeHint().expandedTo({300, 0}));
}

PreviewOptions DisplayDialog::options() const {
    // The brace order has to match PreviewOptions' members: fit to view, smooth scaling, then the
    // interval.
    return {fitToView_->isChecked(), smoothScaling_->isChecked(), previewInterval_->value()};
}

}  // namespace rw::ui
