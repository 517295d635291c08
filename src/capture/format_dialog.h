#pragma once

#include <QDialog>
#include <vector>

#include "media/capture/capture_device.h"

class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace rw::ui {

// "Format": the device's pixel formats and, for the selected one, the picture
// sizes it offers: a list, or width and height within a range. It only asks;
// the capture window stops the stream and sets the chosen size itself.
class FormatDialog : public QDialog {
    Q_OBJECT
public:
    FormatDialog(const media::CaptureDevice& device, QWidget* parent = nullptr);

    static bool Available(const media::CaptureDevice& device) { return !device.formats().empty(); }

    // The size selected in the list, or the range's width and height snapped
    // to its steps.
    media::FrameSize chosenSize() const;

    QListWidget* formats() const { return formats_; }
    QListWidget* sizes() const { return sizes_; }
    QSpinBox* width() const { return width_; }
    QSpinBox* height() const { return height_; }
    QLabel* sizeRange() const { return sizeRange_; }
    QPushButton* ok() const { return ok_; }

private:
    // Fills the size controls for the selected format, the device's size
    // selected, or the nearest offered.
    void showSizes();
    const media::FrameSizes* selectedSizes() const;
    void snapRangeSize();
    void updateOk();

    const std::vector<media::CaptureFormat> formatList_;
    const media::FrameSize deviceSize_;
    QListWidget* formats_ = nullptr;
    QLabel* sizesLabel_ = nullptr;
    QStackedWidget* sizePages_ = nullptr;
    QListWidget* sizes_ = nullptr;
    QSpinBox* width_ = nullptr;
    QSpinBox* height_ = nullptr;
    QLabel* sizeRange_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace rw::ui
