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
class TMotionDetForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 700;
    static constexpr int kHeight = 505;
    static constexpr int kMinWidth = 700;
    static constexpr int kMinHeight = 500;
    static constexpr int kPollMs = 40;

    // `clock`: the time detection periods run on; unset, the real one.
    explicit TMotionDetForm(QWidget* parent = nullptr,
                            std::shared_ptr<media::CaptureClock> clock = nullptr);
    ~TMotionDetForm() override;

    void FormActivate();
    void FormResize();
    void FormDestroy();
    void ComboBox1Change();
    void ComboBox2Change();
    void btCaptureClick();
    // Shows the newest picture and the scores of the frames since the last
    // poll, and ends a detection period that is due.
    void PollTimerTimer();
    void FilenameEdit1Browse();

    bool capturing() const { return session_ != nullptr; }
    const media::CaptureDevice* device() const { return device_.get(); }
    const MotionDetector& detector() const { return detector_; }
    const Image& graph() const;
    // What the next sessions record with (tests fill a disk this way).
    void setRecorderHooks(media::RecorderHooks hooks) { recorderHooks_ = std::move(hooks); }

    QComboBox* ComboBox1() const { return ComboBox1_; }
    QListWidget* ListBox1() const { return ListBox1_; }
    QLineEdit* Edit1() const { return Edit1_; }
    QLineEdit* Edit2() const { return Edit2_; }
    QComboBox* ComboBox2() const { return ComboBox2_; }
    QSpinBox* FrameEdit() const { return FrameEdit_; }
    QDoubleSpinBox* MarginEdit() const { return MarginEdit_; }
    QPushButton* btCapture() const { return btCapture_; }
    MotionGraphView* ImageEnView3() const { return ImageEnView3_; }
    QLabel* ModeLabel() const { return ModeLabel_; }
    QLabel* Label4() const { return Label4_; }
    QLabel* droppedLabel() const { return droppedLabel_; }
    QLineEdit* FilenameEdit1() const { return FilenameEdit1_; }
    QToolButton* browseButton() const { return browse_; }
    CaptureView* ImageEnView1() const { return ImageEnView1_; }
    QTimer* PollTimer() const { return PollTimer_; }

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

    QComboBox* ComboBox1_ = nullptr;
    QListWidget* ListBox1_ = nullptr;
    QLineEdit* Edit1_ = nullptr;
    QLineEdit* Edit2_ = nullptr;
    QComboBox* ComboBox2_ = nullptr;
    QSpinBox* FrameEdit_ = nullptr;
    QDoubleSpinBox* MarginEdit_ = nullptr;
    QPushButton* btCapture_ = nullptr;
    MotionGraphView* ImageEnView3_ = nullptr;
    QLabel* ModeLabel_ = nullptr;
    QLabel* Label4_ = nullptr;
    QLabel* droppedLabel_ = nullptr;
    QLineEdit* FilenameEdit1_ = nullptr;
    QToolButton* browse_ = nullptr;
    QLabel* fileLabel_ = nullptr;
    CaptureView* ImageEnView1_ = nullptr;
    QTimer* PollTimer_ = nullptr;
};

}  // namespace rw::ui
