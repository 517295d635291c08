// The capture window's stills: single and repetitive capture and save, served
// by the frame handler.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <filesystem>

#include "capture/video_cap_form.h"
#include "core/base/write_bytes.h"
#include "core/codecs/output_writer.h"
#include "core/ops/text_stamp.h"
#include "core/rules/capture_texts.h"
#include "ui/directory_edit.h"
#include "ui/output_folder.h"
#include "ui/resolution_text.h"
#include "ui/user_dialogs.h"

namespace rw::ui {

// Only raises the request; the frame handler serves it with a later delivered frame. Setting
// handlerAttached lets delivered frames reach the handler.
void TVideoCapForm::btCaptureClick() {
    requests_.capture = true;
    requests_.handlerAttached = true;
}

void TVideoCapForm::btSaveClick() {
    requests_.save = true;
    requests_.handlerAttached = true;
}

// ServeFrame decides from the requests and the frozen flag what this one frame is used for. The
// still is kept before the append, so an append of the still in the same frame already sees this
// frame.
void TVideoCapForm::ImageEnVideoView1VideoFrame(const Image& frame) {
    const FrameActions actions = ServeFrame(requests_, frozen_);
    try {
        if (actions.keepAsStill) {
            Still_ = frame;
        }
        if (actions.append != FrameActions::Append::Nothing) {
            Image picture = actions.append == FrameActions::Append::Frame ? frame : Still_;
            // The stamp is drawn on the local picture only, so Still_ and a later save stay
            // unstamped; an empty stamp draws nothing.
            const std::string stamp = StampText(DateText_.toStdString(), TimeText_.toStdString(),
                                                CheckBox2_->isChecked(), CheckBox3_->isChecked());
            if (!stamp.empty()) {
                DrawTextStamp(picture, stamp);
            }
            link_.appendFrame(picture, QString::fromStdString(CaptureName(
                                           DateText_.toStdString(), TimeText_.toStdString())));
        }
        // Done after the append, so an append of the still earlier in this step used the still as
        // it stood then.
        if (actions.refreshStillForSave) {
            Still_ = frame;
        }
        if (actions.saveStill) {
            SaveStill();
        }
    } catch (...) {
        // A repetitive capture or save would meet the same fault every
        // interval: it ends here, and what it made so far stays.
        if (cycle_.running()) {
            // Stops the cycle, which clears its requests and hides the progress panel.
            btStopClick();
        }
        // Rethrown, so the fault still reaches whoever handles this frame.
        throw;
    }
}

std::optional<QString> TVideoCapForm::OutputFolder() {
    const QString text = DirectoryEdit1_->text();
    if (text.isEmpty()) {
        // Without a directory nothing is written; the user is told and the save is dropped.
        UserDialogs::instance().information("Choose an output directory.");
        return std::nullopt;
    }
    if (!OfferToCreateFolder(text)) {
        return std::nullopt;
    }
    return text;
}

void TVideoCapForm::SaveStill() {
    // Takes the DPI from the main window's resolution text; with no resolution link, an empty text
    // is parsed.
    const int dpi = ResolutionFromText(link_.resolutionText ? link_.resolutionText() : QString());
    const std::optional<QString> folder = OutputFolder();
    if (!folder) {
        return;
    }
    // The format list holds one item per OutputFormat in enum order, so its index is the format.
    const auto format = static_cast<OutputFormat>(ComboBox6_->currentIndex());
    // Two saves in the same second share date and time, and so the path; that is when the replace
    // question comes up.
    const std::filesystem::path path = StillFilePath(folder->toStdString(), DateText_.toStdString(),
                                                     TimeText_.toStdString(), format);
    if (std::filesystem::exists(path) &&
        !UserDialogs::instance().confirm(QString::fromStdString(ReplaceQuestion(path)))) {
        return;
    }
    // Each format with its default settings: the save parameters of the
    // main window's output are not this window's.
    WriteBytesToFile(path, EncodeOutputImage(Still_, format, dpi, SaveParams{}));
}

void TVideoCapForm::ComboBox1Change() {
    // An empty list reports index -1, which is clamped to interval 0.
    cycle_.setInterval(std::max(0, ComboBox1_->currentIndex()));
    ProgressBar_->setMaximum(cycle_.interval().ticksPerInterval);
    IntervalTimer_->setInterval(cycle_.interval().periodMs);
}

void TVideoCapForm::btCaptureCycleClick() {
    cycle_.startCapture(requests_);
    // Period taken from the cycle again, so the timer uses the current sampling interval.
    IntervalTimer_->setInterval(cycle_.interval().periodMs);
    IntervalTimer_->start();
    ProgressPanel_->setVisible(true);
}

void TVideoCapForm::btSaveCycleClick() {
    cycle_.startSave(requests_);
    IntervalTimer_->setInterval(cycle_.interval().periodMs);
    IntervalTimer_->start();
    ProgressPanel_->setVisible(true);
}

void TVideoCapForm::btStopClick() {
    cycle_.stop(requests_);
    IntervalTimer_->stop();
    ProgressPanel_->setVisible(false);
    ProgressBar_->setValue(0);
}

void TVideoCapForm::IntervalTimerTimer() {
    // The bar moves only on ticks that report a position; other ticks leave it where it is.
    if (const std::optional<int> position = cycle_.tick(requests_)) {
        ProgressBar_->setValue(*position);
    }
}

}  // namespace rw::ui
