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
class Tform_video : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 690;
    static constexpr int kHeight = 470;

    Tform_video(QString selectedVideoFile, int saveDpi, AppendFrame appendFrame,
                QWidget* parent = nullptr);
    ~Tform_video() override;

    // First show: opens the file and starts playback. Later calls do nothing.
    void FormShow();

    void OnPlayButton();
    void OnPauseButton();
    void OnStopButton();
    void Timer1Timer();
    void ImageEnView1DShowNewFrame();
    void ImageEnView1DShowEvent();
    void StepButtonDown(bool forward);
    void StepButtonUp();
    void StepTimerTimer();
    // One step of the step value, as one press of a step button.
    void StepOnce(bool forward);
    // Moves exactly one frame forward (+1) or back (-1), pausing playback first.
    void StepOneFrame(int direction);
    // The first frame; playback goes on from there.
    void GoToStart();
    // The last frame, pausing playback first.
    void GoToEnd();
    void GotoButtonClick();
    void TrackBar2Change();
    void ActualSizeButtonClick();
    void ZoomFitButtonClick();
    void TrackBar6Change();
    void btnDefaultClick();
    void btCaptureClick();
    // Both range buttons: appends (btCaptureRange) or saves (btRangeSave) the
    // frames of the range the group's fields give.
    void Capture_Save(QObject* sender);
    void btAbortClick();
    bool AbortRequested() const { return AbortRequested_; }
    // Where a saved range learns the free space of its folder; tests replace it.
    void setFreeSpaceSource(FreeSpaceSource source) { freeSpace_ = std::move(source); }

    void ShowCurrentFrame();
    void UpdateTimeLabel();
    void SeekToMarker();

    bool FirstShow() const { return FirstShow_; }
    bool GraphOpen() const { return GraphOpen_; }
    int DurationSeconds() const { return DurationSeconds_; }
    std::int64_t MarkerSeconds() const { return MarkerSeconds_; }
    media::VideoGraph& graph() { return *graph_; }

    VideoView* ImageEnView1() const { return ImageEnView1_; }
    QLabel* TimeLabel() const { return TimeLabel_; }
    QPushButton* btCapture() const { return btCapture_; }
    QToolButton* PlayButton() const { return PlayButton_; }
    QToolButton* PauseButton() const { return PauseButton_; }
    QToolButton* StopButton() const { return StopButton_; }
    QToolButton* StepMButton() const { return StepMButton_; }
    QToolButton* StepPButton() const { return StepPButton_; }
    QToolButton* PrevFrameButton() const { return PrevFrameButton_; }
    QToolButton* NextFrameButton() const { return NextFrameButton_; }
    QDoubleSpinBox* StepValue() const { return StepValue_; }
    QLineEdit* Edit2() const { return Edit2_; }
    QLineEdit* Edit4() const { return Edit4_; }
    QLineEdit* Edit5() const { return Edit5_; }
    QToolButton* GotoButton() const { return GotoButton_; }
    QToolButton* ActualSizeButton() const { return ActualSizeButton_; }
    QToolButton* ZoomFitButton() const { return ZoomFitButton_; }
    QLabel* Label18() const { return Label18_; }
    QSlider* TrackBar2() const { return TrackBar2_; }
    QSlider* TrackBar3() const { return TrackBar3_; }
    QSlider* TrackBar4() const { return TrackBar4_; }
    QSlider* TrackBar5() const { return TrackBar5_; }
    QSlider* TrackBar6() const { return TrackBar6_; }
    QSlider* TrackBar7() const { return TrackBar7_; }
    QPushButton* btnDefault() const { return btnDefault_; }
    RangeGroup* GroupBox6() const { return GroupBox6_; }
    TimeRuler* PaintBox1() const { return PaintBox1_; }
    QTimer* Timer1() const { return Timer1_; }
    QTimer* StepTimer() const { return StepTimer_; }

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
    QSlider* makeTrackBar(const char* name, int minimum, int maximum);
    void connectHandlers();
    // The window's keyboard commands.
    void installKeys();
    void OpenGraph();
    // One step of the step buttons; false when it cannot be taken.
    bool stepOnce(bool forward);
    void adjustmentChanged();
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

    bool FirstShow_ = true;
    bool GraphOpen_ = false;
    int DurationSeconds_ = 1;
    QString DurationText_;
    std::int64_t MarkerSeconds_ = 0;
    bool StepForwardRepeat_ = false;
    bool StepBackRepeat_ = false;
    bool AbortRequested_ = false;
    bool rangeRunning_ = false;
    FreeSpaceSource freeSpace_ = FreeBytes;
    RangeSaver* rangeSaver_ = nullptr;  // while a range save runs, for Stop

    VideoView* ImageEnView1_ = nullptr;
    QLabel* TimeLabel_ = nullptr;
    QPushButton* btCapture_ = nullptr;
    QToolButton* PlayButton_ = nullptr;
    QToolButton* PauseButton_ = nullptr;
    QToolButton* StopButton_ = nullptr;
    QToolButton* StepMButton_ = nullptr;
    QToolButton* StepPButton_ = nullptr;
    QToolButton* PrevFrameButton_ = nullptr;
    QToolButton* NextFrameButton_ = nullptr;
    QDoubleSpinBox* StepValue_ = nullptr;
    QLineEdit* Edit2_ = nullptr;
    QLineEdit* Edit4_ = nullptr;
    QLineEdit* Edit5_ = nullptr;
    QToolButton* GotoButton_ = nullptr;
    QToolButton* ActualSizeButton_ = nullptr;
    QToolButton* ZoomFitButton_ = nullptr;
    QLabel* Label18_ = nullptr;
    QSlider* TrackBar2_ = nullptr;
    QSlider* TrackBar3_ = nullptr;
    QSlider* TrackBar4_ = nullptr;
    QSlider* TrackBar5_ = nullptr;
    QSlider* TrackBar6_ = nullptr;
    QSlider* TrackBar7_ = nullptr;
    QPushButton* btnDefault_ = nullptr;
    RangeGroup* GroupBox6_ = nullptr;
    TimeRuler* PaintBox1_ = nullptr;
    QTimer* Timer1_ = nullptr;
    QTimer* StepTimer_ = nullptr;
};

}  // namespace rw::ui
