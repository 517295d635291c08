// The capture window's stills: single and repetitive capture and save, served
// by the frame handler.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <filesystem>

#include "capture/video_capture_window.h"
#include "core/base/write_bytes.h"
#include "core/codecs/output_writer.h"
#include "core/ops/text_stamp.h"
#include "core/rules/capture_texts.h"
#include "ui/directory_edit.h"
#include "ui/output_folder.h"
#include "ui/resolution_text.h"
#include "ui/user_dialogs.h"

namespace rw::ui {

// Only raises flags: the frame handler serves them when it next calls serveRequests with a frame,
// and handlerAttached marks that a request is waiting there.
void VideoCaptureWindow::captureStill() {
    requests_.capture = true;
    requests_.handlerAttached = true;
}

// Like captureStill, this only sets flags; the file is written from serveRequests once a frame
// arrives.
void VideoCaptureWindow::saveStill() {
    requests_.save = true;
    requests_.handlerAttached = true;
}

// ServeFrame turns the pending requests and the frozen state into actions. The steps run in a
// fixed order: keep the frame as still, append, refresh the still for saving, then write. An
// append of the still therefore uses still_ as it stood before refreshStillForSave replaces it.
void VideoCaptureWindow::serveRequests(const Image& frame) {
    const FrameActions actions = ServeFrame(requests_, frozen_);
    try {
        if (actions.keepAsStill) {
            still_ = frame;
        }
        if (actions.append != FrameActions::Append::Nothing) {
            // The stamp is drawn on this local picture, not on still_ or the incoming frame.
            Image picture = actions.append == FrameActions::Append::Frame ? frame : still_;
            const std::string stamp =
                StampText(dateText_.toStdString(), timeText_.toStdString(),
                          dateStampCheck_->isChecked(), timeStampCheck_->isChecked());
            // An empty stamp text means no stamp was asked for, so DrawTextStamp is not called.
            if (!stamp.empty()) {
                DrawTextStamp(picture, stamp);
            }
            link_.appendFrame(picture, QString::fromStdString(CaptureName(
                                           dateText_.toStdString(), timeText_.toStdString())));
        }
        if (actions.refreshStillForSave) {
            still_ = frame;
        }
        if (actions.saveStill) {
            writeStillFile();
        }
    } catch (...) {
        // A repetitive capture or save would meet the same fault every
        // interval: it ends here, and what it made so far stays.
        if (cycle_.running()) {
            // Only a running cycle is stopped; a single capture or save just passes the exception
            // on.
            stopCycles();
        }
        throw;
    }
}

// Both refusals return nullopt without an error: an empty field shows a hint, and a declined or
// failed folder creation is left to OfferToCreateFolder. Callers treat nullopt as "do nothing".
std::optional<QString> VideoCaptureWindow::outputFolder() {
    const QString text = outputDirectoryEdit_->text();
    if (text.isEmpty()) {
        UserDialogs::instance().information("Choose an output directory.");
        return std::nullopt;
    }
    if (!OfferToCreateFolder(text)) {
        return std::nullopt;
    }
    return text;
}

void VideoCaptureWindow::writeStillFile() {
    // The dpi comes from link_'s resolutionText callback when one is set, otherwise from an empty
    // text.
    const int dpi = ResolutionFromText(link_.resolutionText ? link_.resolutionText() : QString());
    const std::optional<QString> folder = outputFolder();
    if (!folder) {
        return;
    }
    // The list index is cast straight to OutputFormat, so the list entries must stay in the enum's
    // order.
    const auto format = static_cast<OutputFormat>(outputFormatList_->currentIndex());
    const std::filesystem::path path = StillFilePath(folder->toStdString(), dateText_.toStdString(),
                                                     timeText_.toStdString(), format);
    // An existing file is replaced only after the user confirms; a refusal writes nothing and
    // raises no error.
    if (std::filesystem::exists(path) &&
        !UserDialogs::instance().confirm(QString::fromStdString(ReplaceQuestion(path)))) {
        return;
    }
    // Each format with its default settings: the save parameters of the
    // main window's output are not this window's.
    WriteBytesToFile(path, EncodeOutputImage(still_, format, dpi, SaveParams{}));
}

void VideoCaptureWindow::onSamplingIntervalChanged() {
    // currentIndex is -1 when nothing is selected; it is clamped to the first interval.
    cycle_.setInterval(std::max(0, samplingIntervalList_->currentIndex()));
    cycleProgressBar_->setMaximum(cycle_.interval().ticksPerInterval);
    intervalTimer_->setInterval(cycle_.interval().periodMs);
}

// The timer takes the period of the interval now set in cycle_ each time a cycle starts.
void VideoCaptureWindow::startCaptureCycle() {
    cycle_.startCapture(requests_);
    intervalTimer_->setInterval(cycle_.interval().periodMs);
    intervalTimer_->start();
    cycleProgressPanel_->setVisible(true);
}

void VideoCaptureWindow::startSaveCycle() {
    cycle_.startSave(requests_);
    intervalTimer_->setInterval(cycle_.interval().periodMs);
    intervalTimer_->start();
    cycleProgressPanel_->setVisible(true);
}

// cycle_.stop clears the cycle's requests; the progress bar is reset so the next cycle starts from
// zero.
void VideoCaptureWindow::stopCycles() {
    cycle_.stop(requests_);
    intervalTimer_->stop();
    cycleProgressPanel_->setVisible(false);
    cycleProgressBar_->setValue(0);
}

void VideoCaptureWindow::onIntervalTick() {
    // The bar moves only on ticks for which the cycle reports a position.
    if (const std::optional<int> position = cycle_.tick(requests_)) {
        cycleProgressBar_->setValue(*position);
    }
}

}  // namespace rw::ui
