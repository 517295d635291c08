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

    QLineEdit* inHoursField() const { return inHoursField_; }
    QLineEdit* inMinutesField() const { return inMinutesField_; }
    QLineEdit* inSecondsField() const { return inSecondsField_; }
    QLineEdit* outHoursField() const { return outHoursField_; }
    QLineEdit* outMinutesField() const { return outMinutesField_; }
    QLineEdit* outSecondsField() const { return outSecondsField_; }
    QDoubleSpinBox* samplingIntervalBox() const { return samplingIntervalBox_; }
    QProgressBar* progressBar() const { return progressBar_; }
    QPushButton* captureRangeButton() const { return captureRangeButton_; }
    QPushButton* saveRangeButton() const { return saveRangeButton_; }
    QPushButton* stopRangeButton() const { return stopRangeButton_; }

private:
    QLineEdit* inHoursField_ = nullptr;
    QLineEdit* inMinutesField_ = nullptr;
    QLineEdit* inSecondsField_ = nullptr;
    QLineEdit* outHoursField_ = nullptr;
    QLineEdit* outMinutesField_ = nullptr;
    QLineEdit* outSecondsField_ = nullptr;
    QDoubleSpinBox* samplingIntervalBox_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* captureRangeButton_ = nullptr;
    QPushButton* saveRangeButton_ = nullptr;
    QPushButton* stopRangeButton_ = nullptr;
};

}  // namespace rw::ui
