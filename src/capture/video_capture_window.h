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
#include "core/rules/capture_cycle.h"
#include "media/capture/capture_device.h"
#include "media/capture/frame_mailbox.h"
#include "media/record/movie_recorder.h"
#include "media/record/recording_codec.h"
#include "ui/append_frame.h"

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
    AppendFrame appendFrame;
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
class VideoCaptureWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 680;
    static constexpr int kHeight = 500;
    static constexpr int kMinHeight = 300;
    static constexpr int kClockMs = 1000;
    static constexpr int kLedBlinkMs = 300;
    // Shown in the status label when no device is listed, and the error of a connect to none.
    static constexpr const char* kNoDeviceText = "There is no capture device to connect to.";

    VideoCaptureWindow(CaptureWindowLink link, const QString& outputDirectory, int outputFormat,
                       QWidget* parent = nullptr);
    ~VideoCaptureWindow() override;

    // The state of a new window: texts "0", labels and requests empty, the
    // sampling interval applied, the clock running.
    void initialiseState();
    // The first time the window is shown: the device list, the movie settings,
    // the date and time texts.
    void onFirstShow();
    // Sizes below the minimum snap back; the output row follows the width.
    void onResized();
    // Stops the timers, the device's stream and a recording; run by the destructor.
    void shutDown();

    void toggleVideo();
    void toggleFreeze();
    void showSourceDialog();
    void showFormatDialog();
    void showDisplayDialog();
    void onOverlayClicked();
    void onDeviceChanged();
    void captureStill();
    void saveStill();
    void onOutputDirectoryChanged();
    void onOutputFormatChanged();
    void onClockTick();
    // The frame handler: serves the pending requests with one delivered frame.
    void serveRequests(const Image& frame);
    // Takes the newest picture the device delivered, if any, as a delivered
    // frame. Runs on the preview timer.
    void onPreviewTick();
    // A frame the device delivered: shown unless frozen, and given to the
    // frame handler once it is attached.
    void onFrameDelivered(Image frame);

    void onSamplingIntervalChanged();
    void startCaptureCycle();
    void startSaveCycle();
    void stopCycles();
    void onIntervalTick();
    void toggleRecording();
    void chooseCompression();
    // Blinks the indicator and follows the recording (its dropped frames, an
    // error that ended it).
    void onLedTick();

    // The window's state, for tests and the status texts.
    const QString& dateText() const { return dateText_; }
    const QString& timeText() const { return timeText_; }
    const CaptureRequests& requests() const { return requests_; }
    const RepetitiveCycle& cycle() const { return cycle_; }
    const Image& still() const { return still_; }
    bool frozen() const;
    bool videoShown() const;
    bool recording() const;
    const media::CaptureDevice* device() const { return device_.get(); }
    media::RecordingCodec codec() const { return codec_; }
    const PreviewOptions& previewOptions() const { return preview_; }
    const media::MovieRecorder& recorder() const { return *recorder_; }
    // What the next recordings are made with (tests fill a disk this way).
    void setRecorderHooks(media::RecorderHooks hooks) { recorderHooks_ = std::move(hooks); }

    QComboBox* deviceList() const { return deviceList_; }
    QGroupBox* configureGroup() const { return configureGroup_; }
    QPushButton* sourceButton() const { return sourceButton_; }
    QPushButton* formatButton() const { return formatButton_; }
    QPushButton* displayButton() const { return displayButton_; }
    QPushButton* showVideoButton() const { return showVideoButton_; }
    QPushButton* captureButton() const { return captureButton_; }
    QPushButton* saveButton() const { return saveButton_; }
    QPushButton* freezeButton() const { return freezeButton_; }
    QCheckBox* overlayCheck() const { return overlayCheck_; }
    QCheckBox* dateStampCheck() const { return dateStampCheck_; }
    QCheckBox* timeStampCheck() const { return timeStampCheck_; }
    QLabel* videoSizeLabel() const { return videoSizeLabel_; }
    QLabel* captureNameLabel() const { return captureNameLabel_; }
    QLabel* deviceStatusLabel() const { return deviceStatusLabel_; }
    DirectoryEdit* outputDirectoryEdit() const { return outputDirectoryEdit_; }
    QComboBox* outputFormatList() const { return outputFormatList_; }
    CaptureView* liveView() const { return liveView_; }
    QTimer* clockTimer() const { return clockTimer_; }
    QTimer* previewTimer() const { return previewTimer_; }

    QGroupBox* repetitiveGroup() const { return repetitiveGroup_; }
    QComboBox* samplingIntervalList() const { return samplingIntervalList_; }
    QPushButton* captureCycleButton() const { return captureCycleButton_; }
    QPushButton* saveCycleButton() const { return saveCycleButton_; }
    QWidget* cycleProgressPanel() const { return cycleProgressPanel_; }
    QPushButton* stopCycleButton() const { return stopCycleButton_; }
    QProgressBar* cycleProgressBar() const { return cycleProgressBar_; }
    QTimer* intervalTimer() const { return intervalTimer_; }

    QGroupBox* movieGroup() const { return movieGroup_; }
    QLineEdit* movieFileEdit() const { return movieFileEdit_; }
    QSpinBox* frameRateEdit() const { return frameRateEdit_; }
    QCheckBox* audioCheck() const { return audioCheck_; }
    BlinkingLed* recordingLed() const { return recordingLed_; }
    QPushButton* compressionButton() const { return compressionButton_; }
    QPushButton* recordButton() const { return recordButton_; }
    QLabel* droppedLabel() const { return droppedLabel_; }
    QTimer* ledTimer() const { return ledTimer_; }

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
    void showVideoSize();
    // Connects to the device chosen in deviceList_ (reporting the job status),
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
    void writeStillFile();
    // The output directory as a folder, after asking to make a missing one;
    // none when there is no directory text or the user declined.
    std::optional<QString> outputFolder();

    void startRecording();
    void stopRecording();
    void showDropped();

    CaptureWindowLink link_;

    QString dateText_ = "0";
    QString timeText_ = "0";
    CaptureRequests requests_;
    RepetitiveCycle cycle_;
    Image still_;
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

    QComboBox* deviceList_ = nullptr;
    QGroupBox* configureGroup_ = nullptr;
    QPushButton* sourceButton_ = nullptr;
    QPushButton* formatButton_ = nullptr;
    QPushButton* displayButton_ = nullptr;
    QPushButton* showVideoButton_ = nullptr;
    QPushButton* captureButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* freezeButton_ = nullptr;
    QCheckBox* overlayCheck_ = nullptr;
    QCheckBox* dateStampCheck_ = nullptr;
    QCheckBox* timeStampCheck_ = nullptr;
    QLabel* videoSizeLabel_ = nullptr;
    QLabel* captureNameLabel_ = nullptr;
    QLabel* deviceStatusLabel_ = nullptr;
    QLabel* outputLabel_ = nullptr;
    DirectoryEdit* outputDirectoryEdit_ = nullptr;
    QComboBox* outputFormatList_ = nullptr;
    QWidget* outputRow_ = nullptr;
    QScrollArea* pictureArea_ = nullptr;
    CaptureView* liveView_ = nullptr;
    QTimer* clockTimer_ = nullptr;
    QTimer* previewTimer_ = nullptr;

    QGroupBox* repetitiveGroup_ = nullptr;
    QComboBox* samplingIntervalList_ = nullptr;
    QPushButton* captureCycleButton_ = nullptr;
    QPushButton* saveCycleButton_ = nullptr;
    QWidget* cycleProgressPanel_ = nullptr;
    QPushButton* stopCycleButton_ = nullptr;
    QProgressBar* cycleProgressBar_ = nullptr;
    QTimer* intervalTimer_ = nullptr;

    QGroupBox* movieGroup_ = nullptr;
    QLineEdit* movieFileEdit_ = nullptr;
    QSpinBox* frameRateEdit_ = nullptr;
    QCheckBox* audioCheck_ = nullptr;
    BlinkingLed* recordingLed_ = nullptr;
    QPushButton* compressionButton_ = nullptr;
    QPushButton* recordButton_ = nullptr;
    QLabel* droppedLabel_ = nullptr;
    QTimer* ledTimer_ = nullptr;
};

}  // namespace rw::ui
