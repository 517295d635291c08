#pragma once

#include <QDateTime>
#include <QDialog>
#include <QSize>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/preview_options.h"
#include "core/image/image.h"
#include "core/image/work_image.h"
#include "core/rules/capture_cycle.h"
#include "media/capture/capture_device.h"
#include "media/capture/frame_mailbox.h"
#include "media/record/movie_recorder.h"
#include "media/record/recording_codec.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;
class QWidget;

namespace rw::ui {

class BlinkingLed;
class CaptureView;
class DirectoryEdit;

// What the capture window needs of the main window: its work image and the
// frame append, its output settings (mirrored both ways), the clock the names
// and stamps are taken from, and the way tool dialogs are shown.
struct CaptureWindowLink {
    WorkImage* workImage = nullptr;
    std::function<void(const QString& caption)> appendFrame;
    std::function<QString()> resolutionText;
    std::function<void(const QString& directory)> setOutputDirectory;
    // Selects the output format and runs the main window's format change.
    std::function<void(int formatIndex)> setOutputFormat;
    // Unset: the real date and time.
    std::function<QDateTime()> now;
    // Unset: QDialog::exec().
    std::function<void(QDialog& dialog)> runModal;
};

// The "Video capture" window: the live picture of a capture device, turned
// into stills (appended to the frame list or saved as files, once or at a
// sampling interval, optionally stamped with date and time) and into AVI
// movies recorded on a worker thread.
//
// The device runs on a thread of its own; its pictures reach this window
// through a mailbox that the preview timer empties, so a slow window only
// ever skips pictures and never holds the device up. Each picture taken from
// the mailbox is a delivered frame: it is shown (unless frozen) and, once the
// frame handler is attached, serves the pending requests. While frozen the
// device keeps delivering, so requests raised while frozen are served at once
// from the frozen still.
class TVideoCapForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 680;
    static constexpr int kHeight = 500;
    static constexpr int kMinHeight = 300;
    static constexpr int kClockMs = 1000;
    static constexpr int kLedBlinkMs = 300;
    // Shown in the status label when no device is listed, and the error of a connect to none.
    static constexpr const char* kNoDeviceText = "There is no capture device to connect to.";

    TVideoCapForm(CaptureWindowLink link, const QString& outputDirectory, int outputFormat,
                  QWidget* parent = nullptr);
    ~TVideoCapForm() override;

    void FormCreate();
    // The first time the window is shown: the device list, the movie settings,
    // the date and time texts.
    void FormActivate();
    void FormResize();
    void FormDestroy();

    void btnOnOffClick();
    void btFreezeClick();
    void btSourceClick();
    void btFormatClick();
    void btDisplayClick();
    void CheckBox1Click();
    void ComboBox2Change();
    void btCaptureClick();
    void btSaveClick();
    void DirectoryEdit1Change();
    void ComboBox6Change();
    void Timer1Timer();
    // The frame handler: serves the pending requests with one delivered frame.
    void ImageEnVideoView1VideoFrame(const Image& frame);
    // Takes the newest picture the device delivered, if any, as a delivered
    // frame. Runs on the preview timer.
    void PreviewTimerTimer();
    // A frame the device delivered: shown unless frozen, and given to the
    // frame handler once it is attached.
    void VideoFrameDelivered(Image frame);

    void ComboBox1Change();
    void btCaptureCycleClick();
    void btSaveCycleClick();
    void btStopClick();
    void IntervalTimerTimer();
    void btRecordClick();
    void btCompressClick();
    // Blinks the indicator and follows the recording (its dropped frames, an
    // error that ended it).
    void LedTimerTimer();

    // The window's state, for tests and the status texts.
    const QString& DateText() const { return DateText_; }
    const QString& TimeText() const { return TimeText_; }
    const CaptureRequests& requests() const { return requests_; }
    const RepetitiveCycle& cycle() const { return cycle_; }
    const Image& Still() const { return Still_; }
    bool frozen() const;
    bool videoShown() const;
    bool recording() const;
    const media::CaptureDevice* device() const { return device_.get(); }
    media::RecordingCodec codec() const { return codec_; }
    const PreviewOptions& previewOptions() const { return preview_; }
    const media::MovieRecorder& recorder() const { return *recorder_; }
    // What the next recordings are made with (tests fill a disk this way).
    void setRecorderHooks(media::RecorderHooks hooks) { recorderHooks_ = std::move(hooks); }

    QComboBox* ComboBox2() const { return ComboBox2_; }
    QGroupBox* configureGroup() const { return configureGroup_; }
    QPushButton* btSource() const { return btSource_; }
    QPushButton* btFormat() const { return btFormat_; }
    QPushButton* btDisplay() const { return btDisplay_; }
    QPushButton* btnOnOff() const { return btnOnOff_; }
    QPushButton* btCapture() const { return btCapture_; }
    QPushButton* btSave() const { return btSave_; }
    QPushButton* btFreeze() const { return btFreeze_; }
    QCheckBox* CheckBox1() const { return CheckBox1_; }
    QCheckBox* CheckBox2() const { return CheckBox2_; }
    QCheckBox* CheckBox3() const { return CheckBox3_; }
    QLabel* Label5() const { return Label5_; }
    QLabel* Label6() const { return Label6_; }
    QLabel* Label8() const { return Label8_; }
    DirectoryEdit* DirectoryEdit1() const { return DirectoryEdit1_; }
    QComboBox* ComboBox6() const { return ComboBox6_; }
    CaptureView* ImageEnVideoView1() const { return ImageEnVideoView1_; }
    QTimer* Timer1() const { return Timer1_; }
    QTimer* PreviewTimer() const { return PreviewTimer_; }

    QGroupBox* repetitiveGroup() const { return repetitiveGroup_; }
    QComboBox* ComboBox1() const { return ComboBox1_; }
    QPushButton* btCaptureCycle() const { return btCaptureCycle_; }
    QPushButton* btSaveCycle() const { return btSaveCycle_; }
    QWidget* ProgressPanel() const { return ProgressPanel_; }
    QPushButton* btStop() const { return btStop_; }
    QProgressBar* ProgressBar() const { return ProgressBar_; }
    QTimer* IntervalTimer() const { return IntervalTimer_; }

    QGroupBox* movieGroup() const { return movieGroup_; }
    QLineEdit* Edit1() const { return Edit1_; }
    QSpinBox* FrameEdit() const { return FrameEdit_; }
    QCheckBox* CheckBox4() const { return CheckBox4_; }
    BlinkingLed* LED1() const { return LED1_; }
    QPushButton* btCompress() const { return btCompress_; }
    QPushButton* btRecord() const { return btRecord_; }
    QLabel* droppedLabel() const { return droppedLabel_; }
    QTimer* LedTimer() const { return LedTimer_; }

public slots:
    // Every way of closing the window ends a recording first.
    void done(int result) override;

signals:
    // From the device's thread: the device stopped delivering.
    void deviceFailed(const QString& message);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    QWidget* buildStillColumn();
    QGroupBox* buildRepetitiveGroup();
    QGroupBox* buildMovieGroup();
    QWidget* buildOutputRow();
    void connectHandlers();
    // C, S and Space press Capture, Save and Record.
    void installKeys();
    void enableDeviceControls(bool haveDevice);
    void runModal(QDialog& dialog);

    void refreshDateAndTime();
    // Shows the device's frame size and sizes the view for it.
    void VideoSizeStep();
    // Connects to the device chosen in ComboBox2 (reporting the job status),
    // or throws. The device is opened stopped.
    void connectDevice();
    void disconnectDevice();
    // Connects when needed and runs the picture, then the size step, also
    // when connecting failed (the size then reads 0x0); rethrows the failure.
    void connectAndShow();
    // Runs the device's stream whenever the picture is shown or a movie is
    // recorded, and stops it otherwise.
    void updateStream();
    void startStream();
    void stopStream();
    // The device's frame callback, on its thread.
    void deliverFromDevice(Image&& frame);
    void onDeviceFailed(const QString& message);
    // Sizes the view for the video size: its own, or fitted to the picture area.
    void fitView();
    // Runs `use` on the chosen device, connected for it when it is not;
    // returns what `use` returned (whether a dialog was shown), false when
    // there is no device.
    bool withDevice(const std::function<bool(media::CaptureDevice& device)>& use);
    // After a device dialog: the size step when it was shown, else the
    // "not available" message.
    void reportDialog(bool shown, const char* what);

    // Writes the still into the output directory with its questions.
    void SaveStill();
    // The output directory as a folder, after asking to make a missing one;
    // none when there is no directory text or the user declined.
    std::optional<QString> OutputFolder();

    void startRecording();
    void stopRecording();
    void showDropped();

    CaptureWindowLink link_;

    QString DateText_ = "0";
    QString TimeText_ = "0";
    CaptureRequests requests_;
    RepetitiveCycle cycle_;
    Image Still_;
    bool frozen_ = false;
    bool shown_ = false;
    bool grabPending_ = false;  // the next delivered frame becomes the frozen picture
    bool activated_ = false;
    PreviewOptions preview_;
    media::RecordingCodec codec_;

    std::vector<media::CaptureDeviceEntry> devices_;
    int connectedIndex_ = -1;
    std::unique_ptr<media::CaptureDevice> device_;
    bool streaming_ = false;
    QSize videoSize_;
    // The size chosen in the format dialog, asked of the device at each connect.
    std::optional<media::FrameSize> wantedSize_;
    media::FrameMailbox mailbox_;
    std::unique_ptr<media::MovieRecorder> recorder_;
    media::RecorderHooks recorderHooks_;
    // Read on the device's thread.
    std::atomic<bool> recordingActive_ = false;
    std::atomic<bool> recordingWithAudio_ = false;
    bool ledRed_ = false;

    QComboBox* ComboBox2_ = nullptr;
    QGroupBox* configureGroup_ = nullptr;
    QPushButton* btSource_ = nullptr;
    QPushButton* btFormat_ = nullptr;
    QPushButton* btDisplay_ = nullptr;
    QPushButton* btnOnOff_ = nullptr;
    QPushButton* btCapture_ = nullptr;
    QPushButton* btSave_ = nullptr;
    QPushButton* btFreeze_ = nullptr;
    QCheckBox* CheckBox1_ = nullptr;
    QCheckBox* CheckBox2_ = nullptr;
    QCheckBox* CheckBox3_ = nullptr;
    QLabel* Label5_ = nullptr;
    QLabel* Label6_ = nullptr;
    QLabel* Label8_ = nullptr;
    QLabel* outputLabel_ = nullptr;
    DirectoryEdit* DirectoryEdit1_ = nullptr;
    QComboBox* ComboBox6_ = nullptr;
    QWidget* outputRow_ = nullptr;
    QScrollArea* pictureArea_ = nullptr;
    CaptureView* ImageEnVideoView1_ = nullptr;
    QTimer* Timer1_ = nullptr;
    QTimer* PreviewTimer_ = nullptr;

    QGroupBox* repetitiveGroup_ = nullptr;
    QComboBox* ComboBox1_ = nullptr;
    QPushButton* btCaptureCycle_ = nullptr;
    QPushButton* btSaveCycle_ = nullptr;
    QWidget* ProgressPanel_ = nullptr;
    QPushButton* btStop_ = nullptr;
    QProgressBar* ProgressBar_ = nullptr;
    QTimer* IntervalTimer_ = nullptr;

    QGroupBox* movieGroup_ = nullptr;
    QLineEdit* Edit1_ = nullptr;
    QSpinBox* FrameEdit_ = nullptr;
    QCheckBox* CheckBox4_ = nullptr;
    BlinkingLed* LED1_ = nullptr;
    QPushButton* btCompress_ = nullptr;
    QPushButton* btRecord_ = nullptr;
    QLabel* droppedLabel_ = nullptr;
    QTimer* LedTimer_ = nullptr;
};

}  // namespace rw::ui
