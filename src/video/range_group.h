#pragma once

#include <QGroupBox>

class QDoubleSpinBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace rw::ui {

// The " selected range " group of the Video window: IN and OUT points in
// hours, minutes and seconds, the sampling interval, the progress gauge and
// the Capture, Save and Stop buttons. The window runs the commands.
class RangeGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RangeGroup(QWidget* parent = nullptr);

    QLineEdit* Edit1() const { return Edit1_; }  // IN hours
    QLineEdit* Edit6() const { return Edit6_; }  // IN minutes
    QLineEdit* Edit7() const { return Edit7_; }  // IN seconds
    QLineEdit* Edit8() const { return Edit8_; }  // OUT hours
    QLineEdit* Edit9() const { return Edit9_; }
    QLineEdit* Edit10() const { return Edit10_; }
    QDoubleSpinBox* SamplingValue() const { return SamplingValue_; }
    QProgressBar* Gauge1() const { return Gauge1_; }
    QPushButton* btCaptureRange() const { return btCaptureRange_; }
    QPushButton* btRangeSave() const { return btRangeSave_; }
    QPushButton* btAbort() const { return btAbort_; }

private:
    QLineEdit* Edit1_ = nullptr;
    QLineEdit* Edit6_ = nullptr;
    QLineEdit* Edit7_ = nullptr;
    QLineEdit* Edit8_ = nullptr;
    QLineEdit* Edit9_ = nullptr;
    QLineEdit* Edit10_ = nullptr;
    QDoubleSpinBox* SamplingValue_ = nullptr;
    QProgressBar* Gauge1_ = nullptr;
    QPushButton* btCaptureRange_ = nullptr;
    QPushButton* btRangeSave_ = nullptr;
    QPushButton* btAbort_ = nullptr;
};

}  // namespace rw::ui
