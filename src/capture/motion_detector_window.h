#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/image/image.h"
#include "core/motion/motion_detection.h"
#include "media/capture/capture_clock.h"
#include "media/capture/capture_device.h"
#include "media/record/movie_recorder.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolButton;

namespace rw::media {
class MotionSession;
}

namespace rw::ui {

class CaptureView;
class MotionGraphView;

// The "Motion Detector" window: watches a capture device, learns how much
// consecutive pictures of the quiet scene differ, and records 5-second blocks
// into an AVI movie whenever a pair differs more. Detection and stamping run
// on the device's thread and encoding on the recorder's, so the window only
// shows: it takes the newest picture and the frames' scores on its poll timer.
class MotionDetectorWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 700;
    static constexpr int kHeight = 505;
    static constexpr int kMinWidth = 700;
    static constexpr int kMinHeight = 500;
    static constexpr int kPollMs = 40;

    // `clock`: the time detection periods run on; unset, the real one.
    explicit MotionDetectorWindow(QWidget* parent = nullptr,
                                  std::shared_ptr<media::CaptureClock> clock = nullptr);
    ~MotionDetectorWindow() override;

    // Lists the devices afresh, the first one chosen, and reads its formats
    // and inputs (unless a capture runs); capture is enabled only with a device.
    void listDevices();
    // Sizes below the minimum snap back; the file field and the graph follow the width.
    void onResized();
    // Stops the poll timer, the session and the device; run by the destructor.
    void shutDown();
    void onDeviceChanged();
    void onInputChanged();
    void toggleCapture();
    // Shows the newest picture and the scores of the frames since the last
    // poll, and ends a detection period that is due.
    void onPollTick();
    void chooseOutputFile();

    bool capturing() const { return session_ != nullptr; }
    const media::CaptureDevice* device() const { return device_.get(); }
    const MotionDetector& detector() const { return detector_; }
    const Image& graph() const;
    // What the next sessions record with (tests fill a disk this way).
    void setRecorderHooks(media::RecorderHooks hooks) { recorderHooks_ = std::move(hooks); }

    QComboBox* deviceList() const { return deviceList_; }
    QListWidget* formatList() const { return formatList_; }
    QLineEdit* widthEdit() const { return widthEdit_; }
    QLineEdit* heightEdit() const { return heightEdit_; }
    QComboBox* inputList() const { return inputList_; }
    QSpinBox* frameRateEdit() const { return frameRateEdit_; }
    QDoubleSpinBox* marginEdit() const { return marginEdit_; }
    QPushButton* captureButton() const { return captureButton_; }
    MotionGraphView* graphView() const { return graphView_; }
    QLabel* modeLabel() const { return modeLabel_; }
    QLabel* captureStatusLabel() const { return captureStatusLabel_; }
    QLabel* droppedLabel() const { return droppedLabel_; }
    QLineEdit* outputFileEdit() const { return outputFileEdit_; }
    QToolButton* browseButton() const { return browseButton_; }
    CaptureView* liveView() const { return liveView_; }
    QTimer* pollTimer() const { return pollTimer_; }

public slots:
    // Every way of closing the window ends a recording first.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void connectHandlers();
    // Opens the chosen device, lists its formats and inputs, closes it again.
    void refreshDevice();
    void openDevice();
    void startCapture();
    void stopCapture();
    void showMode(MotionMode mode);
    void showDropped();

    std::shared_ptr<media::CaptureClock> clock_;
    std::vector<media::CaptureDeviceEntry> devices_;
    std::unique_ptr<media::CaptureDevice> device_;
    std::optional<int> chosenInput_;
    MotionDetector detector_;
    std::unique_ptr<media::MotionSession> session_;
    media::RecorderHooks recorderHooks_;
    bool activated_ = false;

    QComboBox* deviceList_ = nullptr;
    QListWidget* formatList_ = nullptr;
    QLineEdit* widthEdit_ = nullptr;
    QLineEdit* heightEdit_ = nullptr;
    QComboBox* inputList_ = nullptr;
    QSpinBox* frameRateEdit_ = nullptr;
    QDoubleSpinBox* marginEdit_ = nullptr;
    QPushButton* captureButton_ = nullptr;
    MotionGraphView* graphView_ = nullptr;
    QLabel* modeLabel_ = nullptr;
    QLabel* captureStatusLabel_ = nullptr;
    QLabel* droppedLabel_ = nullptr;
    QLineEdit* outputFileEdit_ = nullptr;
    QToolButton* browseButton_ = nullptr;
    QLabel* fileLabel_ = nullptr;
    CaptureView* liveView_ = nullptr;
    QTimer* pollTimer_ = nullptr;
};

}  // namespace rw::ui
