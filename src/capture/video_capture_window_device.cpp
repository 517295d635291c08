// The capture window's device: connecting, the stream and its pictures,
// freeze, the video input and the device dialogs.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <chrono>

#include "capture/capture_view.h"
#include "capture/compression_dialog.h"
#include "capture/display_dialog.h"
#include "capture/format_dialog.h"
#include "capture/source_dialog.h"
#include "capture/video_capture_window.h"
#include "core/base/error.h"
#include "media/record/movie_recorder.h"
#include "ui/picture_fit.h"
#include "ui/user_dialogs.h"

namespace rw::ui {
namespace {

// The button texts double as state: toggleVideo and toggleFreeze pick their branch by comparing
// the button's current text with these strings.
const QString kShowVideo = "Show Video";
const QString kHideVideo = "Hide Video";
const QString kFreeze = "Freeze";
const QString kUnFreeze = "UnFreeze";

}  // namespace

bool VideoCaptureWindow::frozen() const {
    return frozen_;
}

bool VideoCaptureWindow::videoShown() const {
    return shown_;
}

// Showing connects when needed and starts the stream. Hiding keeps the device open while a movie
// records, so updateStream only stops the preview timer and frames still reach the recorder.
// Otherwise hiding disconnects.
void VideoCaptureWindow::toggleVideo() {
    if (showVideoButton_->text() == kShowVideo) {
        shown_ = true;
        showVideoButton_->setText(kHideVideo);
        // If this throws, shown_ and the "Hide Video" text have already been set, so the window
        // stays in its shown state without a picture.
        connectAndShow();
    } else {
        shown_ = false;
        showVideoButton_->setText(kShowVideo);
        if (!recording()) {
            disconnectDevice();
        } else {
            updateStream();
        }
        // Both the disconnect and the recording case blank the view; a recording keeps its frames.
        liveView_->setPicture(Image());
    }
}

// The failure is held back so showVideoSize still runs. With no device the size becomes a default
// FrameSize and the label is updated before the error is rethrown.
void VideoCaptureWindow::connectAndShow() {
    std::optional<Error> failure;
    try {
        if (!device_) {
            connectDevice();
        }
        updateStream();
    } catch (const Error& error) {
        // No picture; the status keeps "Connecting..." and the size reads 0x0.
        failure = error;
    }
    showVideoSize();
    if (failure) {
        throw *failure;
    }
}

void VideoCaptureWindow::connectDevice() {
    const int index = deviceList_->currentIndex();
    deviceStatusLabel_->setText("Connecting...");
    // Paints the status at once, before opening the device can hold up the event loop. It is set
    // before the range check, so a failed connect leaves "Connecting..." showing.
    deviceStatusLabel_->repaint();
    if (index < 0 || index >= static_cast<int>(devices_.size())) {
        throw Error(kNoDeviceText);
    }
    // On a throw here, device_ and connectedIndex_ are left as they were and the status keeps
    // "Connecting...".
    device_ = media::OpenCaptureDevice(devices_[static_cast<std::size_t>(index)]);
    connectedIndex_ = index;
    // Applied at every connect, so a size chosen in the format dialog survives disconnects and
    // device changes.
    if (wantedSize_) {
        device_->setSize(*wantedSize_);
    }
    deviceStatusLabel_->clear();
}

void VideoCaptureWindow::disconnectDevice() {
    // The stream is stopped before the device is destroyed, so no frame callback runs against a
    // freed device.
    stopStream();
    device_.reset();
    connectedIndex_ = -1;
}

// The stream runs only when the device is connected and the window is shown or recording. For
// example, hidden and recording: the stream stays and the preview timer stops.
void VideoCaptureWindow::updateStream() {
    const bool wanted = device_ && (shown_ || recording());
    if (wanted && !streaming_) {
        startStream();
    } else if (!wanted && streaming_) {
        stopStream();
    }
    // The picture is taken from the mailbox only while it is shown.
    if (streaming_ && shown_) {
        // The interval is re-read on each call, so a new preview interval from the display dialog
        // takes effect through the updateStream call there.
        previewTimer_->setInterval(preview_.previewIntervalMs);
        previewTimer_->start();
    } else {
        previewTimer_->stop();
    }
}

void VideoCaptureWindow::startStream() {
    (void)mailbox_.take();
    device_->start(
        [this](Image&& frame) { deliverFromDevice(std::move(frame)); },
        [this](const std::string& message) { emit deviceFailed(QString::fromStdString(message)); });
    // Set only after start returns; if start throws, streaming_ stays false and stopStream will
    // not call stop.
    streaming_ = true;
}

void VideoCaptureWindow::stopStream() {
    previewTimer_->stop();
    if (streaming_ && device_) {
        device_->stop();
    }
    streaming_ = false;
}

// Runs on the device's thread. While a recording is active the frame is pushed to the recorder
// with a microsecond stamp first, then handed to the mailbox for the preview. With sound the stamp
// uses the system clock; without sound it uses the steady clock.
void VideoCaptureWindow::deliverFromDevice(Image&& frame) {
    if (recordingActive_.load(std::memory_order_acquire)) {
        using namespace std::chrono;
        // With sound, frames go by the wall clock the sound's timestamps use.
        const std::int64_t timestamp =
            recordingWithAudio_.load(std::memory_order_relaxed)
                ? duration_cast<microseconds>(system_clock::now().time_since_epoch()).count()
                : duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
        recorder_->push(frame, timestamp);
    }
    mailbox_.put(std::move(frame));
}

void VideoCaptureWindow::onPreviewTick() {
    // At most one picture per tick; whatever the device replaced in the mailbox between ticks is
    // never seen here.
    if (std::optional<Image> frame = mailbox_.take()) {
        onFrameDelivered(std::move(*frame));
    }
}

void VideoCaptureWindow::onFrameDelivered(Image frame) {
    // A pending grab lets exactly one frame through while frozen; later frames are not shown but
    // are still served.
    if (grabPending_ || !frozen_) {
        grabPending_ = false;
        // When the handler is attached the view gets a copy, because frame is still needed by
        // serveRequests; otherwise it is moved.
        liveView_->setPicture(requests_.handlerAttached ? frame : std::move(frame));
    }
    if (requests_.handlerAttached) {
        serveRequests(frame);
    }
}

void VideoCaptureWindow::showVideoSize() {
    const media::FrameSize size = device_ ? device_->size() : media::FrameSize{};
    videoSize_ = QSize(size.width, size.height);
    videoSizeLabel_->setText(QString("Video size: %1x%2").arg(size.width).arg(size.height));
    videoSizeLabel_->setVisible(true);
    fitView();
}

void VideoCaptureWindow::fitView() {
    // An invalid size leaves the view alone. An empty but valid size such as 0x0 skips fitting and
    // resizes the view to that size.
    if (!videoSize_.isValid()) {
        return;
    }
    // At its own size, unless it is to fit a picture area smaller than that.
    const QSize size = preview_.fitToView && !videoSize_.isEmpty()
                           ? FitSize(videoSize_, pictureArea_->viewport()->size())
                           : videoSize_;
    liveView_->resize(size);
}

void VideoCaptureWindow::onDeviceFailed(const QString& message) {
    // The failure arrives through the deviceFailed signal, so it can come after a stop; it is
    // ignored then.
    if (!streaming_) {
        return;  // stopped since; the report came late
    }
    QString text = message;
    // The recording is ended first so that its own error is appended to the device's message in
    // one report.
    if (recording()) {
        try {
            stopRecording();
        } catch (const std::exception& e) {
            text += "\n" + QString::fromUtf8(e.what());
        }
    }
    if (cycle_.running()) {
        stopCycles();
    }
    disconnectDevice();
    shown_ = false;
    showVideoButton_->setText(kShowVideo);
    UserDialogs::instance().error(text);
}

void VideoCaptureWindow::toggleFreeze() {
    if (freezeButton_->text() == kFreeze) {
        // A grab is pending only when frames arrive (streaming and shown); otherwise the picture
        // already in the view stays. Freezing also requests a still and attaches the handler;
        // unfreezing leaves both as they are.
        frozen_ = true;
        // The next picture the device delivers is the one that stays.
        grabPending_ = streaming_ && shown_;
        freezeButton_->setText(kUnFreeze);
        requests_.still = true;
        requests_.handlerAttached = true;
    } else {
        frozen_ = false;
        grabPending_ = false;
        freezeButton_->setText(kFreeze);
    }
}

void VideoCaptureWindow::onOverlayClicked() {
    // Every device here draws into the window; overlay is kept as a choice only.
}

void VideoCaptureWindow::onDeviceChanged() {
    const int index = deviceList_->currentIndex();
    // With no device connected there is nothing to switch, because the next connect reads the
    // current index anyway.
    if (!device_ || index == connectedIndex_) {
        return;
    }
    if (recording()) {
        // The list is set back with its signals blocked, so this handler does not run again for
        // the restore.
        const QSignalBlocker block(deviceList_);
        deviceList_->setCurrentIndex(connectedIndex_);
        UserDialogs::instance().information(
            "Stop the recording before choosing another video input.");
        return;
    }
    disconnectDevice();
    liveView_->setPicture(Image());
    if (shown_) {
        connectAndShow();
    }
}

// A device opened only for `use` is closed again on both a normal return and a throw. A throw from
// connectDevice itself propagates with nothing opened.
bool VideoCaptureWindow::withDevice(const std::function<bool(media::CaptureDevice& device)>& use) {
    if (deviceList_->currentIndex() < 0) {
        return false;
    }
    const bool temporary = !device_;
    if (temporary) {
        connectDevice();
    }
    bool shown = false;
    try {
        shown = use(*device_);
    } catch (...) {
        if (temporary) {
            disconnectDevice();
        }
        throw;
    }
    if (temporary) {
        disconnectDevice();
    }
    return shown;
}

void VideoCaptureWindow::reportDialog(bool shown, const char* what) {
    if (shown) {
        // After a temporary connect device_ is null again, so the size is refreshed only for a
        // device that stays connected.
        if (device_) {
            showVideoSize();
        }
    } else {
        UserDialogs::instance().information(QString("Configure %1 dialog not available").arg(what));
    }
}

void VideoCaptureWindow::showSourceDialog() {
    const bool shown = withDevice([this](media::CaptureDevice& device) {
        if (!SourceDialog::Available(device)) {
            return false;
        }
        SourceDialog dialog(device, this);
        runModal(dialog);
        return true;
    });
    reportDialog(shown, "Source");
}

void VideoCaptureWindow::showFormatDialog() {
    const bool shown = withDevice([this](media::CaptureDevice& device) {
        if (!FormatDialog::Available(device)) {
            return false;
        }
        FormatDialog dialog(device, this);
        runModal(dialog);
        // Only an accepted dialog with a new size changes anything. Returning true while recording
        // avoids the "not available" message.
        if (dialog.result() == QDialog::Accepted && dialog.chosenSize() != device.size()) {
            if (recording()) {
                UserDialogs::instance().information(
                    "The size cannot change while a movie is recorded.");
                return true;
            }
            const bool wasStreaming = streaming_;
            stopStream();
            // Stored before setSize, so even when setSize throws, the chosen size is asked of the
            // device at the next connect; the stream is restarted in either case.
            wantedSize_ = dialog.chosenSize();
            try {
                device.setSize(*wantedSize_);
            } catch (...) {
                if (wasStreaming) {
                    updateStream();
                }
                throw;
            }
            if (wasStreaming) {
                updateStream();
            }
        }
        return true;
    });
    reportDialog(shown, "Format");
}

void VideoCaptureWindow::showDisplayDialog() {
    // The preview options are the window's own; they need a device to show.
    if (deviceList_->currentIndex() < 0) {
        reportDialog(false, "Display");
        return;
    }
    DisplayDialog dialog(preview_, this);
    runModal(dialog);
    if (dialog.result() == QDialog::Accepted) {
        preview_ = dialog.options();
        liveView_->setSmoothScaling(preview_.smoothScaling);
        updateStream();
    }
    // Reported as shown whether the dialog was accepted or cancelled.
    reportDialog(true, "Display");
}

void VideoCaptureWindow::chooseCompression() {
    CompressionDialog dialog(codec_, this);
    runModal(dialog);
    if (dialog.result() == QDialog::Accepted) {
        // The codec is replaced only on acceptance; cancelling keeps the previous choice.
        codec_ = dialog.codec();
    }
}

}  // namespace rw::ui
