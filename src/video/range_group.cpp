#include "video/range_group.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace rw::ui {
namespace {

QLineEdit* MakeField(QWidget* parent, const char* name, const QString& hint) {
    auto* edit = new QLineEdit("0", parent);
    edit->setObjectName(name);
    edit->setToolTip(hint);
    edit->setAlignment(Qt::AlignRight);
    edit->setFixedWidth(36);
    return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text,
                        const QString& hint) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    return button;
}

}  // namespace

RangeGroup::RangeGroup(QWidget* parent) : QGroupBox(" selected range ", parent) {
    setObjectName("GroupBox6");
    setToolTip("Capture range");

    const QString inHint = "IN point (hours/minutes/seconds)";
    const QString outHint = "OUT point (hours/minutes/seconds)";
    Edit1_ = MakeField(this, "Edit1", inHint);
    Edit6_ = MakeField(this, "Edit6", inHint);
    Edit7_ = MakeField(this, "Edit7", inHint);
    Edit8_ = MakeField(this, "Edit8", outHint);
    Edit9_ = MakeField(this, "Edit9", outHint);
    Edit10_ = MakeField(this, "Edit10", outHint);

    SamplingValue_ = new QDoubleSpinBox(this);
    SamplingValue_->setObjectName("SamplingValue");
    SamplingValue_->setToolTip("Sampling interval (seconds)");
    SamplingValue_->setDecimals(1);
    SamplingValue_->setRange(0.1, 60);
    SamplingValue_->setSingleStep(0.1);
    SamplingValue_->setValue(1);

    Gauge1_ = new QProgressBar(this);
    Gauge1_->setObjectName("Gauge1");
    Gauge1_->setTextVisible(false);
    Gauge1_->setFixedHeight(6);
    Gauge1_->setStyleSheet(
        "QProgressBar { border: 1px solid gray; background: white; }"
        "QProgressBar::chunk { background: navy; }");
    // The gauge keeps its room while hidden, so a series does not shift the controls.
    QSizePolicy keepRoom = Gauge1_->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    Gauge1_->setSizePolicy(keepRoom);
    Gauge1_->setVisible(false);

    btCaptureRange_ =
        MakeButton(this, "btCaptureRange", "Capture", "Captures a frames of the specified range");
    btRangeSave_ =
        MakeButton(this, "btRangeSave", "Save", "Saves a frames of the specified range to disk");
    btAbort_ = MakeButton(this, "btAbort", "Stop", "");
    btAbort_->setEnabled(false);

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(1);
    const auto addPoint = [&](int row, const QString& label, QLineEdit* h, QLineEdit* m,
                              QLineEdit* s) {
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(h, row, 1);
        grid->addWidget(new QLabel(":", this), row, 2);
        grid->addWidget(m, row, 3);
        grid->addWidget(new QLabel(":", this), row, 4);
        grid->addWidget(s, row, 5);
    };
    addPoint(0, "IN point", Edit1_, Edit6_, Edit7_);
    addPoint(1, "OUT point", Edit8_, Edit9_, Edit10_);
    auto* sampling = new QHBoxLayout;
    sampling->addWidget(new QLabel("sampling interval", this));
    sampling->addStretch(1);
    SamplingValue_->setFixedWidth(64);
    sampling->addWidget(SamplingValue_);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btCaptureRange_);
    buttons->addWidget(btRangeSave_);
    buttons->addWidget(btAbort_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(2);
    layout->addLayout(grid);
    layout->addLayout(sampling);
    layout->addWidget(Gauge1_);
    layout->addLayout(buttons);
}

}  // namespace rw::ui
