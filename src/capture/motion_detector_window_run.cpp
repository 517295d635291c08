// The motion detector's run: starting and stopping a session, and showing
// what the device's thread made of each frame.

#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "capture/capture_view.h"
#include "capture/date_time_texts.h"
#include "capture/motion_detector_window.h"
#include "capture/motion_graph_view.h"
#include "core/base/error.h"
#include "media/record/motion_session.h"
#include "ui/user_dialogs.h"

namespace rw::ui {
namespace {

// The whole number a size field holds, 0 otherwise.
int SizeValue(const QLineEdit* edit) {
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

}  // namespace

void MotionDetectorWindow::toggleCapture() {
    if (captureButton_->isChecked()) {
        startCapture();
    } else {
        stopCapture();
    }
}

void MotionDetectorWindow::startCapture() {
    // Whatever stops the start, the button comes back up.
    struct ReleaseOnFailure {
        QPushButton* button;
        bool started = false;
        ~ReleaseOnFailure() {
            if (!started) {
                button->setChecked(false);
            }
        }
    } release{captureButton_};

    if (outputFileEdit_->text().trimmed().isEmpty()) {
        UserDialogs::instance().information("Choose an output directory.");
        listDevices();
        return;
    }
    if (!device_) {
        openDevice();
    }
    // A size the device does not offer gives its nearest one.
    const media::FrameSize wanted{SizeValue(widthEdit_), SizeValue(heightEdit_)};
    try {
        device_->setSize(wanted);
    } catch (const Error&) {
        // The device keeps its format; the label shows what it uses.
    }

    media::MotionSessionOptions options;
    options.output = QFile::encodeName(outputFileEdit_->text().trimmed()).toStdString();
    options.framesPerSecond = frameRateEdit_->value();
    options.clock = clock_;
    options.recorderHooks = recorderHooks_;
    options.stampText = [] { return MotionStampText(QDateTime::currentDateTime()).toStdString(); };
    detector_.setMargin(marginEdit_->value());
    try {
        session_ = std::make_unique<media::MotionSession>(*device_, detector_, std::move(options));
    } catch (...) {
        device_.reset();
        throw;
    }
    const media::FrameSize size = device_->size();
    const std::vector<media::CaptureFormat> formats = device_->formats();
    captureStatusLabel_->setText(
        QString("Capturing at %1x%2 %3")
            .arg(size.width)
            .arg(size.height)
            .arg(formats.empty() ? QString() : QString::fromStdString(formats.front().name)));
    droppedLabel_->clear();
    release.started = true;
    pollTimer_->start();
}

void MotionDetectorWindow::stopCapture() {
    captureButton_->setChecked(false);
    captureStatusLabel_->clear();
    if (!session_) {
        return;
    }
    std::unique_ptr<media::MotionSession> session = std::move(session_);
    struct CloseDevice {
        std::unique_ptr<media::CaptureDevice>& device;
        ~CloseDevice() { device.reset(); }
    } closeDevice{device_};
    // The poll timer goes on while a period runs: its end still shows "Pause".
    session->stop();
}

void MotionDetectorWindow::onPollTick() {
    if (!session_) {
        // A period that was running at the stop still ends, and says so.
        if (detector_.endPeriodIfDue(clock_->now())) {
            showMode(detector_.mode());
        }
        if (!detector_.periodRunning()) {
            pollTimer_->stop();
        }
        return;
    }
    if (std::optional<Image> picture = session_->takePicture()) {
        liveView_->setPicture(std::move(*picture));
    }
    const std::vector<media::MotionFrame> frames = session_->takeFrames();
    const std::optional<double> threshold =
        session_->learning() ? std::nullopt : std::optional<double>(session_->threshold());
    for (const media::MotionFrame& frame : frames) {
        graphView_->advance(frame.score, threshold);
    }
    if (!frames.empty()) {
        showMode(frames.back().mode);
    }
    if (session_->endPeriodIfDue()) {
        showMode(session_->mode());
    }
    showDropped();
    if (const std::optional<std::string> error = session_->error()) {
        // The device went or the disk filled: the movie of what was written stays.
        std::string message = *error;
        try {
            stopCapture();
        } catch (const std::exception& e) {
            if (message != e.what()) {
                message += std::string("\n") + e.what();
            }
        }
        UserDialogs::instance().error(QString::fromStdString(message));
    }
}

void MotionDetectorWindow::showDropped() {
    const std::int64_t dropped = session_ ? session_->droppedFrames() : 0;
    if (dropped > 0) {
        droppedLabel_->setText(
            QString("%1 frames dropped: the encoder could not keep up").arg(dropped));
    }
}

}  // namespace rw::ui
