// The Video window at work: opening the file, playing, stepping and seeking
// through it, and capturing the frame on show.

#include "video/video_window.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>

#include "core/base/error.h"
#include "core/base/time_text.h"
#include "core/rules/video_navigation.h"
#include "media/playback/video_graph.h"
#include "ui/handler.h"
#include "ui/user_dialogs.h"
#include "video/time_ruler.h"
#include "video/video_view.h"

namespace rw::ui {
namespace {

using media::GraphState;
using media::kUnitsPerSecond;

}  // namespace

QString Tform_video::fileName() const {
    return QFileInfo(selectedVideoFile_).fileName();
}

void Tform_video::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (FirstShow_) {
        // Opening may take a moment; the window is on screen with its caption first.
        QTimer::singleShot(0, this, Handler([this] { FormShow(); }));
    }
}

void Tform_video::FormShow() {
    if (!FirstShow_) {
        return;
    }
    FirstShow_ = false;
    setWindowTitle(fileName() + "  Loading...");
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::optional<Error> failure;
    {
        const auto restore = qScopeGuard([this] {
            setWindowTitle(fileName());
            QApplication::restoreOverrideCursor();
        });
        graph_->close();
        try {
            OnPlayButton();
        } catch (const std::exception& e) {
            failure.emplace(e.what());
        }
    }
    if (failure) {
        // Nothing can be played: the window says why and closes rather than
        // offer buttons that would do nothing.
        ShowError(*failure);
        reject();
        return;
    }
    if (DurationSeconds_ == 0) {
        DurationSeconds_ = 1;
    }
    MarkerSeconds_ = 0;
    GraphOpen_ = true;
    UpdateTimeLabel();
    PaintBox1_->setDurationSeconds(DurationSeconds_);
    PaintBox1_->setGraphOpen(true);
    PaintBox1_->DrawRuler();
}

void Tform_video::OpenGraph() {
    if (!graph_->isOpen() && !selectedVideoFile_.isEmpty()) {
        graph_->open(selectedVideoFile_.toStdString());
        ShowCurrentFrame();
    }
    UpdateTimeLabel();
    const media::MediaTime duration = graph_->duration();
    DurationSeconds_ = static_cast<int>(WholeSeconds(duration));
    DurationText_ = QString::fromStdString(FormatClockHundredths(duration));
}

void Tform_video::OnPlayButton() {
    PlayButton_->setEnabled(false);
    PauseButton_->setEnabled(true);
    StopButton_->setEnabled(true);
    try {
        OpenGraph();
    } catch (...) {
        // A file that cannot be played leaves the window as it was.
        PlayButton_->setEnabled(true);
        PauseButton_->setEnabled(false);
        StopButton_->setEnabled(false);
        throw;
    }
    graph_->run();
}

void Tform_video::OnPauseButton() {
    PlayButton_->setEnabled(true);
    PauseButton_->setEnabled(false);
    StopButton_->setEnabled(true);
    graph_->pause();
}

void Tform_video::OnStopButton() {
    PlayButton_->setEnabled(true);
    PauseButton_->setEnabled(false);
    StopButton_->setEnabled(false);
    graph_->stop();
    if (graph_->isOpen()) {
        graph_->seek(0);
        // Back at the start, the picture, the time and a capture all show frame 0.
        ShowCurrentFrame();
        UpdateTimeLabel();
    }
}

void Tform_video::Timer1Timer() {
    UpdateTimeLabel();
}

void Tform_video::ImageEnView1DShowNewFrame() {
    if (graph_->isOpen() && graph_->state() == GraphState::Running) {
        UpdateTimeLabel();
        ShowCurrentFrame();
    }
}

void Tform_video::ImageEnView1DShowEvent() {
    if (!graph_->isOpen()) {
        return;
    }
    while (const auto event = graph_->nextEvent()) {
        if (event->code == media::EC_COMPLETE) {
            OnStopButton();
        }
    }
}

void Tform_video::ShowCurrentFrame() {
    ImageEnView1_->setFrame(graph_->grabFrame());
}

void Tform_video::UpdateTimeLabel() {
    if (GraphOpen_) {
        showTime(graph_->frameStart());
    }
    MarkerSeconds_ = WholeSeconds(graph_->position());
    PaintBox1_->MoveMarker(MarkerSeconds_);
}

void Tform_video::showTime(std::int64_t frameStart) {
    // The frame's own time, to the hundredth as captions give it, so that a
    // step of one frame shows.
    TimeLabel_->setText(QString::fromStdString(FormatClockHundredths(frameStart)) + " / " +
                        DurationText_);
}

void Tform_video::SeekToMarker() {
    PaintBox1_->MoveMarker(MarkerSeconds_);
    if (graph_->isOpen()) {
        graph_->seek(MarkerSeconds_ * kUnitsPerSecond);
    }
    ShowCurrentFrame();
    UpdateTimeLabel();
}

bool Tform_video::stepOnce(bool forward) {
    const std::int64_t step = StepUnits(StepValue_->value());
    const media::MediaTime position = graph_->position();
    const std::optional<std::int64_t> target =
        forward ? StepForwardTarget(position, step, graph_->duration())
                : StepBackTarget(position, step);
    if (!target) {
        return false;
    }
    graph_->seek(*target);
    MarkerSeconds_ = WholeSeconds(graph_->position());
    PaintBox1_->MoveMarker(MarkerSeconds_);
    ShowCurrentFrame();
    UpdateTimeLabel();
    return true;
}

void Tform_video::StepOnce(bool forward) {
    if (graph_->isOpen()) {
        stepOnce(forward);
    }
}

void Tform_video::StepButtonDown(bool forward) {
    if (!graph_->isOpen()) {
        return;
    }
    // The timer runs whatever the step does, so a held button keeps trying.
    const auto startTimer = qScopeGuard([this] { StepTimer_->start(); });
    if (stepOnce(forward)) {
        (forward ? StepForwardRepeat_ : StepBackRepeat_) = true;
    }
}

void Tform_video::StepTimerTimer() {
    StepTimer_->stop();
    if (!graph_->isOpen()) {
        return;
    }
    const auto restart = qScopeGuard([this] {
        if (StepForwardRepeat_ || StepBackRepeat_) {
            StepTimer_->start();
        }
    });
    if (StepForwardRepeat_) {
        stepOnce(true);
    }
    if (StepBackRepeat_) {
        stepOnce(false);
    }
}

void Tform_video::StepButtonUp() {
    StepTimer_->stop();
    StepForwardRepeat_ = false;
    StepBackRepeat_ = false;
}

void Tform_video::StepOneFrame(int direction) {
    if (!graph_->isOpen()) {
        return;
    }
    if (graph_->state() == GraphState::Running) {
        OnPauseButton();
    }
    if (graph_->stepFrame(direction)) {
        ShowCurrentFrame();
        UpdateTimeLabel();
    }
}

void Tform_video::GoToStart() {
    if (!graph_->isOpen()) {
        return;
    }
    graph_->seek(0);
    ShowCurrentFrame();
    UpdateTimeLabel();
}

void Tform_video::GoToEnd() {
    if (!graph_->isOpen()) {
        return;
    }
    // Playing on from the end would stop and go back to the start at once.
    if (graph_->state() == GraphState::Running) {
        OnPauseButton();
    }
    graph_->seek(graph_->duration());
    ShowCurrentFrame();
    UpdateTimeLabel();
}

void Tform_video::GotoButtonClick() {
    if (!graph_->isOpen()) {
        return;
    }
    // A field Go to cannot take keeps the focus, its text selected for typing over.
    const auto fieldValue = [](QLineEdit* field, GotoField which) {
        const std::string text = field->text().toStdString();
        if (const std::optional<int> value = GotoFieldValue(text)) {
            return *value;
        }
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
        throw Error(BadGotoFieldMessage(which, text));
    };
    const int hours = fieldValue(Edit2_, GotoField::Hours);
    const int minutes = fieldValue(Edit4_, GotoField::Minutes);
    const int seconds = fieldValue(Edit5_, GotoField::Seconds);
    const std::int64_t target = GotoTargetSeconds(hours, minutes, seconds);
    if (!GotoTargetInRange(target, graph_->duration())) {
        UserDialogs::instance().information("Out of range.\r\nDefine time correctly.");
        return;
    }
    MarkerSeconds_ = target;
    SeekToMarker();
}

void Tform_video::btCaptureClick() {
    if (!graph_->isOpen()) {
        return;
    }
    const QString name = fileName();
    const bool wasRunning = graph_->state() == GraphState::Running;
    // Paused where it is, never run: running on from the last frame would end
    // the file and go back to the start.
    OnPauseButton();
    // The frame on show, so the picture and its time stamp agree even when a
    // frame shown during playback has not been drawn yet. The stamp is the
    // frame's own start, as `reelwright grab --at` gives it.
    ShowCurrentFrame();
    workImage_.image = ImageEnView1_->frame();
    appendFrame_(name + "[" + QString::fromStdString(FormatStamp(graph_->frameStart())) + "]");
    if (wasRunning) {
        OnPlayButton();
    }
}

}  // namespace rw::ui
