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

QString VideoWindow::fileName() const {
    return QFileInfo(selectedVideoFile_).fileName();
}

void VideoWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (firstShowPending_) {
        // Opening may take a moment; the window is on screen with its caption first.
        QTimer::singleShot(0, this, Handler([this] { onFirstShow(); }));
    }
}

void VideoWindow::onFirstShow() {
    if (!firstShowPending_) {
        return;
    }
    firstShowPending_ = false;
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
            play();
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
    if (durationSeconds_ == 0) {
        durationSeconds_ = 1;
    }
    markerSeconds_ = 0;
    graphOpen_ = true;
    updateTimeLabel();
    timeRuler_->setDurationSeconds(durationSeconds_);
    timeRuler_->setGraphOpen(true);
    timeRuler_->drawRuler();
}

void VideoWindow::openGraph() {
    if (!graph_->isOpen() && !selectedVideoFile_.isEmpty()) {
        graph_->open(selectedVideoFile_.toStdString());
        showCurrentFrame();
    }
    updateTimeLabel();
    const media::MediaTime duration = graph_->duration();
    durationSeconds_ = static_cast<int>(WholeSeconds(duration));
    durationText_ = QString::fromStdString(FormatClockHundredths(duration));
}

void VideoWindow::play() {
    playButton_->setEnabled(false);
    pauseButton_->setEnabled(true);
    stopButton_->setEnabled(true);
    try {
        openGraph();
    } catch (...) {
        // A file that cannot be played leaves the window as it was.
        playButton_->setEnabled(true);
        pauseButton_->setEnabled(false);
        stopButton_->setEnabled(false);
        throw;
    }
    graph_->run();
}

void VideoWindow::pause() {
    playButton_->setEnabled(true);
    pauseButton_->setEnabled(false);
    stopButton_->setEnabled(true);
    graph_->pause();
}

void VideoWindow::stop() {
    playButton_->setEnabled(true);
    pauseButton_->setEnabled(false);
    stopButton_->setEnabled(false);
    graph_->stop();
    if (graph_->isOpen()) {
        graph_->seek(0);
        // Back at the start, the picture, the time and a capture all show frame 0.
        showCurrentFrame();
        updateTimeLabel();
    }
}

void VideoWindow::onTimeLabelTick() {
    updateTimeLabel();
}

void VideoWindow::onNewFrame() {
    if (graph_->isOpen() && graph_->state() == GraphState::Running) {
        updateTimeLabel();
        showCurrentFrame();
    }
}

void VideoWindow::onGraphEvent() {
    if (!graph_->isOpen()) {
        return;
    }
    while (const auto event = graph_->nextEvent()) {
        if (event->code == media::EC_COMPLETE) {
            stop();
        }
    }
}

void VideoWindow::showCurrentFrame() {
    videoView_->setFrame(graph_->grabFrame());
}

void VideoWindow::updateTimeLabel() {
    if (graphOpen_) {
        showTime(graph_->frameStart());
    }
    markerSeconds_ = WholeSeconds(graph_->position());
    timeRuler_->moveMarker(markerSeconds_);
}

void VideoWindow::showTime(std::int64_t frameStart) {
    // The frame's own time, to the hundredth as captions give it, so that a
    // step of one frame shows.
    timeLabel_->setText(QString::fromStdString(FormatClockHundredths(frameStart)) + " / " +
                        durationText_);
}

void VideoWindow::seekToMarker() {
    timeRuler_->moveMarker(markerSeconds_);
    if (graph_->isOpen()) {
        graph_->seek(markerSeconds_ * kUnitsPerSecond);
    }
    showCurrentFrame();
    updateTimeLabel();
}

bool VideoWindow::tryStep(bool forward) {
    const std::int64_t step = StepUnits(stepSecondsBox_->value());
    const media::MediaTime position = graph_->position();
    const std::optional<std::int64_t> target =
        forward ? StepForwardTarget(position, step, graph_->duration())
                : StepBackTarget(position, step);
    if (!target) {
        return false;
    }
    graph_->seek(*target);
    markerSeconds_ = WholeSeconds(graph_->position());
    timeRuler_->moveMarker(markerSeconds_);
    showCurrentFrame();
    updateTimeLabel();
    return true;
}

void VideoWindow::stepOnce(bool forward) {
    if (graph_->isOpen()) {
        tryStep(forward);
    }
}

void VideoWindow::onStepPressed(bool forward) {
    if (!graph_->isOpen()) {
        return;
    }
    // The timer runs whatever the step does, so a held button keeps trying.
    const auto startTimer = qScopeGuard([this] { stepRepeatTimer_->start(); });
    if (tryStep(forward)) {
        (forward ? stepForwardRepeat_ : stepBackRepeat_) = true;
    }
}

void VideoWindow::onStepRepeatTick() {
    stepRepeatTimer_->stop();
    if (!graph_->isOpen()) {
        return;
    }
    const auto restart = qScopeGuard([this] {
        if (stepForwardRepeat_ || stepBackRepeat_) {
            stepRepeatTimer_->start();
        }
    });
    if (stepForwardRepeat_) {
        tryStep(true);
    }
    if (stepBackRepeat_) {
        tryStep(false);
    }
}

void VideoWindow::onStepReleased() {
    stepRepeatTimer_->stop();
    stepForwardRepeat_ = false;
    stepBackRepeat_ = false;
}

void VideoWindow::stepOneFrame(int direction) {
    if (!graph_->isOpen()) {
        return;
    }
    if (graph_->state() == GraphState::Running) {
        pause();
    }
    if (graph_->stepFrame(direction)) {
        showCurrentFrame();
        updateTimeLabel();
    }
}

void VideoWindow::goToStart() {
    if (!graph_->isOpen()) {
        return;
    }
    graph_->seek(0);
    showCurrentFrame();
    updateTimeLabel();
}

void VideoWindow::goToEnd() {
    if (!graph_->isOpen()) {
        return;
    }
    // Playing on from the end would stop and go back to the start at once.
    if (graph_->state() == GraphState::Running) {
        pause();
    }
    graph_->seek(graph_->duration());
    showCurrentFrame();
    updateTimeLabel();
}

void VideoWindow::goToEnteredTime() {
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
    const int hours = fieldValue(gotoHoursField_, GotoField::Hours);
    const int minutes = fieldValue(gotoMinutesField_, GotoField::Minutes);
    const int seconds = fieldValue(gotoSecondsField_, GotoField::Seconds);
    const std::int64_t target = GotoTargetSeconds(hours, minutes, seconds);
    if (!GotoTargetInRange(target, graph_->duration())) {
        UserDialogs::instance().information("Out of range.\r\nDefine time correctly.");
        return;
    }
    markerSeconds_ = target;
    seekToMarker();
}

void VideoWindow::captureFrame() {
    if (!graph_->isOpen()) {
        return;
    }
    const QString name = fileName();
    const bool wasRunning = graph_->state() == GraphState::Running;
    // Paused where it is, never run: running on from the last frame would end
    // the file and go back to the start.
    pause();
    // The frame on show, so the picture and its time stamp agree even when a
    // frame shown during playback has not been drawn yet. The stamp is the
    // frame's own start, as `reelwright grab --at` gives it.
    showCurrentFrame();
    appendFrame_(videoView_->frame(),
                 name + "[" + QString::fromStdString(FormatStamp(graph_->frameStart())) + "]");
    if (wasRunning) {
        play();
    }
}

}  // namespace rw::ui
