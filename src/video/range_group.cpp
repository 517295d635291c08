/*
 * Builds the controls of the video window's range group, parents them to the group, gives each an
 * object name and tooltip, and lays them out. The layout is a vertical stack of four parts: a grid
 * with the IN and OUT rows of hour, minute and second fields, the sampling interval row, a thin
 * progress gauge that starts hidden, and the Capture, Save and Stop buttons. The group only
 * creates and arranges these widgets. The window reaches them through the getters and wires their
 * behaviour.
 */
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

// Every time field starts at "0", right-aligned in a fixed 36-pixel width.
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

    // The three fields of one point share a single tooltip.
    const QString inHint = "IN point (hours/minutes/seconds)";
    const QString outHint = "OUT point (hours/minutes/seconds)";
    inHoursField_ = MakeField(this, "Edit1", inHint);
    inMinutesField_ = MakeField(this, "Edit6", inHint);
    inSecondsField_ = MakeField(this, "Edit7", inHint);
    outHoursField_ = MakeField(this, "Edit8", outHint);
    outMinutesField_ = MakeField(this, "Edit9", outHint);
    outSecondsField_ = MakeField(this, "Edit10", outHint);

    samplingIntervalBox_ = new QDoubleSpinBox(this);
    samplingIntervalBox_->setObjectName("SamplingValue");
    samplingIntervalBox_->setToolTip("Sampling interval (seconds)");
    // The interval is in seconds, from 0.1 to 60 in steps of 0.1, shown with one decimal and
    // starting at 1.
    samplingIntervalBox_->setDecimals(1);
    samplingIntervalBox_->setRange(0.1, 60);
    samplingIntervalBox_->setSingleStep(0.1);
    samplingIntervalBox_->setValue(1);

    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName("Gauge1");
    progressBar_->setTextVisible(false);
    progressBar_->setFixedHeight(6);
    // The style sheet fixes the gauge's look: a grey border, a white track and a navy chunk.
    progressBar_->setStyleSheet(
        "QProgressBar { border: 1px solid gray; background: white; }"
        "QProgressBar::chunk { background: navy; }");
    // The gauge keeps its room while hidden, so a series does not shift the controls.
    QSizePolicy keepRoom = progressBar_->sizePolicy();
    // Without this, hiding the gauge would give its 6 pixels back to the layout and the buttons
    // would jump.
    keepRoom.setRetainSizeWhenHidden(true);
    progressBar_->setSizePolicy(keepRoom);
    progressBar_->setVisible(false);

    captureRangeButton_ =
        MakeButton(this, "btCaptureRange", "Capture", "Captures a frames of the specified range");
    saveRangeButton_ =
        MakeButton(this, "btRangeSave", "Save", "Saves a frames of the specified range to disk");
    // Stop has no tooltip and starts disabled, because no range command is running when the group
    // is built.
    stopRangeButton_ = MakeButton(this, "btAbort", "Stop", "");
    stopRangeButton_->setEnabled(false);

    // Created without a parent. It is adopted when it is added to the outer layout below.
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(1);
    // Columns: 0 label, 1 hours, 2 ":", 3 minutes, 4 ":", 5 seconds.
    const auto addPoint = [&](int row, const QString& label, QLineEdit* h, QLineEdit* m,
                              QLineEdit* s) {
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(h, row, 1);
        grid->addWidget(new QLabel(":", this), row, 2);
        grid->addWidget(m, row, 3);
        grid->addWidget(new QLabel(":", this), row, 4);
        grid->addWidget(s, row, 5);
    };
    addPoint(0, "IN point", inHoursField_, inMinutesField_, inSecondsField_);
    addPoint(1, "OUT point", outHoursField_, outMinutesField_, outSecondsField_);
    auto* sampling = new QHBoxLayout;
    sampling->addWidget(new QLabel("sampling interval", this));
    // The stretch pushes the spin box to the right edge, under the seconds fields.
    sampling->addStretch(1);
    samplingIntervalBox_->setFixedWidth(64);
    sampling->addWidget(samplingIntervalBox_);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(captureRangeButton_);
    buttons->addWidget(saveRangeButton_);
    buttons->addWidget(stopRangeButton_);

    // Passing this makes the stack the group's own layout. The rows are added from top to bottom
    // in the order shown on screen.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(2);
    layout->addLayout(grid);
    layout->addLayout(sampling);
    layout->addWidget(progressBar_);
    layout->addLayout(buttons);
}

}  // namespace rw::ui
