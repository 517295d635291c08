#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/frames/range_series.h"
#include "ui/append_frame.h"

class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;

namespace rw {
class RangeSaver;
}

namespace rw::media {
class VideoGraph;
}

namespace rw::ui {

class RangeGroup;
class TimeRuler;
class VideoView;

// The "Video" window: plays an AVI, MPEG or DivX file, moves through it
// (play, pause, stop, step, single frames, Goto, the time ruler), shows the
// frame with display-only adjustments and zoom, and captures the frame on
// show into the frame store, or a range of frames into the store or files.
class VideoWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 690;
    static constexpr int kHeight = 470;

    VideoWindow(QString selectedVideoFile, int saveDpi, AppendFrame appendFrame,
                QWidget* parent = nullptr);
    ~VideoWindow() override;

    // First show: opens the file and starts playback. Later calls do nothing.
    void onFirstShow();

    void play();
    void pause();
    void stop();
    void onTimeLabelTick();
    void onNewFrame();
    void onGraphEvent();
    void onStepPressed(bool forward);
    void onStepReleased();
    void onStepRepeatTick();
    // One step of the step value, as one press of a step button.
    void stepOnce(bool forward);
    // Moves exactly one frame forward (+1) or back (-1), pausing playback first.
    void stepOneFrame(int direction);
    // The first frame; playback goes on from there.
    void goToStart();
    // The last frame, pausing playback first.
    void goToEnd();
    void goToEnteredTime();
    void onZoomSliderChanged();
    void zoomToActualSize();
    void zoomToFit();
    void onLuminosityChanged();
    void resetDisplay();
    void captureFrame();
    // Both range buttons: appends (captureRangeButton) or saves (saveRangeButton) the
    // frames of the range the group's fields give.
    void captureOrSaveRange(QObject* sender);
    void stopRange();
    bool abortRequested() const { return abortRequested_; }
    // Where a saved range learns the free space of its folder; tests replace it.
    void setFreeSpaceSource(FreeSpaceSource source) { freeSpace_ = std::move(source); }

    void showCurrentFrame();
    void updateTimeLabel();
    void seekToMarker();

    bool firstShowPending() const { return firstShowPending_; }
    bool graphOpen() const { return graphOpen_; }
    int durationSeconds() const { return durationSeconds_; }
    std::int64_t markerSeconds() const { return markerSeconds_; }
    media::VideoGraph& graph() { return *graph_; }

    VideoView* videoView() const { return videoView_; }
    QLabel* timeLabel() const { return timeLabel_; }
    QPushButton* captureButton() const { return captureButton_; }
    QToolButton* playButton() const { return playButton_; }
    QToolButton* pauseButton() const { return pauseButton_; }
    QToolButton* stopButton() const { return stopButton_; }
    QToolButton* stepBackButton() const { return stepBackButton_; }
    QToolButton* stepForwardButton() const { return stepForwardButton_; }
    QToolButton* previousFrameButton() const { return previousFrameButton_; }
    QToolButton* nextFrameButton() const { return nextFrameButton_; }
    QDoubleSpinBox* stepSecondsBox() const { return stepSecondsBox_; }
    QLineEdit* gotoHoursField() const { return gotoHoursField_; }
    QLineEdit* gotoMinutesField() const { return gotoMinutesField_; }
    QLineEdit* gotoSecondsField() const { return gotoSecondsField_; }
    QToolButton* gotoButton() const { return gotoButton_; }
    QToolButton* actualSizeButton() const { return actualSizeButton_; }
    QToolButton* zoomFitButton() const { return zoomFitButton_; }
    QLabel* zoomLabel() const { return zoomLabel_; }
    QSlider* zoomSlider() const { return zoomSlider_; }
    QSlider* redSlider() const { return redSlider_; }
    QSlider* greenSlider() const { return greenSlider_; }
    QSlider* blueSlider() const { return blueSlider_; }
    QSlider* luminositySlider() const { return luminositySlider_; }
    QSlider* contrastSlider() const { return contrastSlider_; }
    QPushButton* resetDisplayButton() const { return resetDisplayButton_; }
    RangeGroup* rangeGroup() const { return rangeGroup_; }
    TimeRuler* timeRuler() const { return timeRuler_; }
    QTimer* timeLabelTimer() const { return timeLabelTimer_; }
    QTimer* stepRepeatTimer() const { return stepRepeatTimer_; }

protected:
    void showEvent(QShowEvent* event) override;
    // Keeps Shift+Left and Shift+Right for the frame keys in every control.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Enter acts on the control that has the focus only: a field has taken it
    // already, a focused button is pressed, nothing else happens.
    void keyPressEvent(QKeyEvent* event) override;
    // Closing ends a running range first.
    void done(int result) override;

private:
    QWidget* buildControls();
    QToolButton* makeToolButton(const char* name, const QString& icon, const QString& hint);
    QSlider* makeSlider(const char* name, int minimum, int maximum);
    void connectHandlers();
    // The window's keyboard commands.
    void installKeys();
    void openGraph();
    // One step of the step buttons; false when it cannot be taken.
    bool tryStep(bool forward);
    void onAdjustmentChanged();
    QString fileName() const;
    // The series of a range command over its samples; returns the position of
    // the last frame visited, if any.
    std::optional<std::int64_t> runSeries(const std::vector<Tenths>& samples,
                                          const std::optional<RangeSaveTarget>& saveTo);
    // Shows a sample of a series: `position` is the time it is stamped with,
    // `frameStart` that of the frame itself.
    void showSeriesFrame(const Image& frame, std::int64_t position, std::int64_t frameStart);
    // The time label: the frame's start and the file's duration.
    void showTime(std::int64_t frameStart);

    QString selectedVideoFile_;
    // The resolution of the range save's pictures.
    int saveDpi_;
    AppendFrame appendFrame_;
    std::unique_ptr<media::VideoGraph> graph_;

    bool firstShowPending_ = true;
    bool graphOpen_ = false;
    int durationSeconds_ = 1;
    QString durationText_;
    std::int64_t markerSeconds_ = 0;
    bool stepForwardRepeat_ = false;
    bool stepBackRepeat_ = false;
    bool abortRequested_ = false;
    bool rangeRunning_ = false;
    FreeSpaceSource freeSpace_ = FreeBytes;
    RangeSaver* rangeSaver_ = nullptr;  // while a range save runs, for Stop

    VideoView* videoView_ = nullptr;
    QLabel* timeLabel_ = nullptr;
    QPushButton* captureButton_ = nullptr;
    QToolButton* playButton_ = nullptr;
    QToolButton* pauseButton_ = nullptr;
    QToolButton* stopButton_ = nullptr;
    QToolButton* stepBackButton_ = nullptr;
    QToolButton* stepForwardButton_ = nullptr;
    QToolButton* previousFrameButton_ = nullptr;
    QToolButton* nextFrameButton_ = nullptr;
    QDoubleSpinBox* stepSecondsBox_ = nullptr;
    QLineEdit* gotoHoursField_ = nullptr;
    QLineEdit* gotoMinutesField_ = nullptr;
    QLineEdit* gotoSecondsField_ = nullptr;
    QToolButton* gotoButton_ = nullptr;
    QToolButton* actualSizeButton_ = nullptr;
    QToolButton* zoomFitButton_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    QSlider* zoomSlider_ = nullptr;
    QSlider* redSlider_ = nullptr;
    QSlider* greenSlider_ = nullptr;
    QSlider* blueSlider_ = nullptr;
    QSlider* luminositySlider_ = nullptr;
    QSlider* contrastSlider_ = nullptr;
    QPushButton* resetDisplayButton_ = nullptr;
    RangeGroup* rangeGroup_ = nullptr;
    TimeRuler* timeRuler_ = nullptr;
    QTimer* timeLabelTimer_ = nullptr;
    QTimer* stepRepeatTimer_ = nullptr;
};

}  // namespace rw::ui
