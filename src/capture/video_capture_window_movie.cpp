// The capture window's movie: recording the device into an AVI file on the
// recorder's writer thread, and the blinking indicator that follows it.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "capture/blinking_led.h"
#include "capture/video_capture_window.h"
#include "core/base/error.h"
#include "media/capture/audio_source.h"
#include "media/record/movie_recorder.h"
#include "ui/user_dialogs.h"

namespace rw::ui {
namespace {

const QColor kLedGreen(0, 200, 0);
const QColor kLedRed(230, 0, 0);

}  // namespace

bool VideoCaptureWindow::recording() const {
    return recordingActive_.load(std::memory_order_relaxed);
}

void VideoCaptureWindow::toggleRecording() {
    if (recording()) {
        stopRecording();
    } else {
        startRecording();
    }
}

void VideoCaptureWindow::startRecording() {
    const std::optional<QString> folder = outputFolder();
    if (!folder) {
        return;
    }
    QString path = *folder;
    if (!path.endsWith('/')) {
        path += '/';
    }
    path += movieFileEdit_->text();
    const int framesPerSecond = frameRateEdit_->value();

    std::unique_ptr<media::AudioSource> audio;
    if (audioCheck_->isChecked()) {
        audio = media::OpenAudioInput();
    }
    const bool withAudio = audio != nullptr;
    recorder_->create(QFile::encodeName(path).toStdString(), framesPerSecond, codec_,
                      std::move(audio), recorderHooks_);
    recordingWithAudio_.store(withAudio, std::memory_order_relaxed);
    recordingActive_.store(true, std::memory_order_release);
    try {
        if (!device_) {
            connectDevice();
        }
        updateStream();
    } catch (...) {
        recordingActive_.store(false, std::memory_order_release);
        recorder_->abort();
        throw;
    }
    recordButton_->setText("Stop");
    droppedLabel_->clear();
    ledRed_ = false;
    ledTimer_->start();
}

void VideoCaptureWindow::stopRecording() {
    recordingActive_.store(false, std::memory_order_release);
    ledTimer_->stop();
    recordingLed_->setColour(kLedGreen);
    recordButton_->setText("Record");
    // A device kept running only for the movie stops with it.
    if (!shown_) {
        disconnectDevice();
    }
    showDropped();
    recorder_->close();
}

void VideoCaptureWindow::showDropped() {
    const std::int64_t dropped = recorder_->droppedFrames();
    droppedLabel_->setText(dropped == 0 ? QString()
                                        : QString("%1 frames dropped: the encoder could not keep "
                                                  "up")
                                              .arg(dropped));
}

void VideoCaptureWindow::onLedTick() {
    if (!recording()) {
        ledTimer_->stop();
        return;
    }
    ledRed_ = !ledRed_;
    recordingLed_->setColour(ledRed_ ? kLedRed : kLedGreen);
    showDropped();
    if (const std::optional<std::string> error = recorder_->error()) {
        // The disk filled up or the file could not be written: the movie of
        // what was written is closed and kept.
        stopRecording();
    }
}

void VideoCaptureWindow::done(int result) {
    // Closing ends a recording; what it met is said before the window goes.
    if (recording()) {
        try {
            stopRecording();
        } catch (const std::exception& e) {
            ShowError(e);
        }
    }
    QDialog::done(result);
}

}  // namespace rw::ui
