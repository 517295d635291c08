// The Video window's controls: building and laying them out, connecting them to
// their handlers.

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/rules/video_navigation.h"
#include "media/playback/video_graph.h"
#include "ui/handler.h"
#include "ui/teardown.h"
#include "video/range_group.h"
#include "video/time_ruler.h"
#include "video/video_view.h"
#include "video/video_window.h"

namespace rw::ui {
namespace {

// Milliseconds between time label ticks; each tick calls onTimeLabelTick, so the label and the
// ruler marker are refreshed once a second even when no new frame arrives, for instance while
// paused.
constexpr int kTimeLabelInterval = 1000;
// Milliseconds between repeats of a held step button: onStepPressed takes the first step and
// starts the timer, then onStepRepeatTick stops it, steps and restarts it while a repeat flag is
// still set.
constexpr int kStepRepeatInterval = 550;
// Fixed pixel width of the controls column; the video view gets all remaining width because it is
// added with stretch 1.
constexpr int kControlsWidth = 236;

// A channel name drawn in white on a filled block of its colour; autoFillBackground is needed or
// the Window colour set in the palette is never painted.
QLabel* makeSwatch(const char* name, const QString& text, const QColor& colour, QWidget* parent) {
    auto* swatch = new QLabel(text, parent);
    swatch->setObjectName(name);
    swatch->setAlignment(Qt::AlignCenter);
    swatch->setFixedWidth(44);
    swatch->setAutoFillBackground(true);
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::WindowText, Qt::white);
    swatch->setPalette(p);
    return swatch;
}

}  // namespace

// The graph is created in the initialiser list because connectHandlers connects to its signals;
// the file itself is not opened here but only on first show, through showEvent and onFirstShow.
VideoWindow::VideoWindow(QString selectedVideoFile, int saveDpi, AppendFrame appendFrame,
                         QWidget* parent)
    : QDialog(parent),
      selectedVideoFile_(std::move(selectedVideoFile)),
      saveDpi_(saveDpi),
      appendFrame_(std::move(appendFrame)),
      graph_(std::make_unique<media::VideoGraph>()) {
    setObjectName("form_video");
    setWindowTitle("Video");
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinMaxButtonsHint);

    videoView_ = new VideoView(this);
    videoView_->setObjectName("ImageEnView1");
    timeRuler_ = new TimeRuler(this);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(4, 4, 4, 0);
    top->setSpacing(6);
    top->addWidget(videoView_, 1);
    top->addWidget(buildControls());
    // The view and controls row takes all spare height, while the time ruler below keeps its own
    // height.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(top, 1);
    layout->addWidget(timeRuler_);

    // Both timers have to exist before connectHandlers runs, since it connects their timeout
    // signals.
    timeLabelTimer_ = new QTimer(this);
    timeLabelTimer_->setObjectName("Timer1");
    timeLabelTimer_->setInterval(kTimeLabelInterval);
    stepRepeatTimer_ = new QTimer(this);
    stepRepeatTimer_->setObjectName("StepTimer");
    stepRepeatTimer_->setInterval(kStepRepeatInterval);
    connectHandlers();
    installKeys();
    // The label timer runs from construction on; until onFirstShow sets graphOpen_, a tick only
    // moves the ruler marker from the graph's position and leaves the label text alone.
    timeLabelTimer_->start();

    // Never squeeze the controls: the window grows past its usual height when
    // the style's widgets need it.
    const int height = std::max(kHeight, minimumSizeHint().height());
    // For example, when the style's minimumSizeHint needs 520 pixels of height, the window becomes
    // 690 by 520; when it needs less, it stays 690 by 470.
    setMinimumSize(kWidth, height);
    resize(kWidth, height);
}

// Both timers are stopped and the graph closed before DeleteChildWidgets, so the timeouts that
// reach updateTimeLabel and onStepRepeatTick, which touch child widgets, cannot fire while those
// widgets are deleted.
VideoWindow::~VideoWindow() {
    timeLabelTimer_->stop();
    stepRepeatTimer_->stop();
    graph_->close();
    DeleteChildWidgets(*this);
}

// The text is the button's label where no icon is set: transport and step buttons pass empty text
// and get a standard style icon afterwards, while the Go to, 1:1 and Fit buttons show text.
QToolButton* VideoWindow::makeToolButton(const char* name, const QString& icon,
                                         const QString& hint) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    button->setText(icon);
    return button;
}

// Every adjustment slider starts at 0, the middle of its symmetric range, so a fresh window begins
// with no channel, luminosity or contrast change.
QSlider* VideoWindow::makeSlider(const char* name, int minimum, int maximum) {
    auto* bar = new QSlider(Qt::Horizontal, this);
    bar->setObjectName(name);
    bar->setRange(minimum, maximum);
    bar->setValue(0);
    return bar;
}

// Builds the fixed-width column in top-to-bottom order and stores each control in its member,
// which the handlers and the public accessors rely on; it must run before connectHandlers.
QWidget* VideoWindow::buildControls() {
    auto* panel = new QWidget(this);
    panel->setObjectName("ControlsPanel");
    panel->setFixedWidth(kControlsWidth);
    QStyle* s = style();

    // The initial text keeps the label's width and format until showTime writes the real frame
    // time and duration.
    timeLabel_ = new QLabel("0:00:00.00 / 0:00:00.00", panel);
    timeLabel_->setObjectName("TimeLabel");
    timeLabel_->setToolTip("Position / Duration");
    timeLabel_->setAlignment(Qt::AlignCenter);
    QFont bold = timeLabel_->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    timeLabel_->setFont(bold);
    QPalette blue = timeLabel_->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    timeLabel_->setPalette(blue);

    playButton_ = makeToolButton("PlayButton", {}, "Play");
    playButton_->setIcon(s->standardIcon(QStyle::SP_MediaPlay));
    pauseButton_ = makeToolButton("PauseButton", {}, "Pause");
    pauseButton_->setIcon(s->standardIcon(QStyle::SP_MediaPause));
    stopButton_ = makeToolButton("StopButton", {}, "Stop");
    stopButton_->setIcon(s->standardIcon(QStyle::SP_MediaStop));
    // Nothing plays yet, so only Play is enabled; play, pause and stop then keep these three
    // buttons in step with the graph's state.
    pauseButton_->setEnabled(false);
    stopButton_->setEnabled(false);
    captureButton_ = new QPushButton("Capture", panel);
    captureButton_->setObjectName("btCapture");
    captureButton_->setToolTip("Captures a current frame");
    auto* transport = new QHBoxLayout;
    transport->addWidget(playButton_);
    transport->addWidget(pauseButton_);
    transport->addWidget(stopButton_);
    transport->addStretch(1);
    transport->addWidget(captureButton_);

    stepBackButton_ = makeToolButton("StepMButton", {}, "Backward");
    stepBackButton_->setIcon(s->standardIcon(QStyle::SP_MediaSeekBackward));
    previousFrameButton_ = makeToolButton("PrevFrameButton", {}, "Previous frame (Shift+Left)");
    previousFrameButton_->setIcon(s->standardIcon(QStyle::SP_MediaSkipBackward));
    nextFrameButton_ = makeToolButton("NextFrameButton", {}, "Next frame (Shift+Right)");
    nextFrameButton_->setIcon(s->standardIcon(QStyle::SP_MediaSkipForward));
    stepForwardButton_ = makeToolButton("StepPButton", {}, "Forward");
    stepForwardButton_->setIcon(s->standardIcon(QStyle::SP_MediaSeekForward));
    stepSecondsBox_ = new QDoubleSpinBox(panel);
    stepSecondsBox_->setObjectName("StepValue");
    stepSecondsBox_->setDecimals(1);
    // Steps range from 0.1 to 60 seconds in tenths; tryStep turns the value into graph units
    // through StepUnits, so a value of 1.5 moves one and a half seconds per step.
    stepSecondsBox_->setRange(0.1, 60);
    stepSecondsBox_->setSingleStep(0.1);
    stepSecondsBox_->setValue(1);
    stepSecondsBox_->setSuffix(" s");
    stepSecondsBox_->setToolTip("Step (seconds)");
    auto* steps = new QHBoxLayout;
    steps->addWidget(stepBackButton_);
    steps->addWidget(previousFrameButton_);
    steps->addWidget(nextFrameButton_);
    steps->addWidget(stepForwardButton_);
    steps->addStretch(1);
    steps->addWidget(stepSecondsBox_);

    const QString gotoHint = "Required time position (hours/minutes/seconds)";
    // Each Goto field starts with the text "0" and is right-aligned and narrow, sized for a short
    // number of hours, minutes or seconds.
    auto makeField = [&](const char* name) {
        auto* edit = new QLineEdit("0", panel);
        edit->setObjectName(name);
        edit->setToolTip(gotoHint);
        edit->setAlignment(Qt::AlignRight);
        edit->setFixedWidth(36);
        return edit;
    };
    gotoHoursField_ = makeField("Edit2");
    gotoMinutesField_ = makeField("Edit4");
    gotoSecondsField_ = makeField("Edit5");
    gotoButton_ = makeToolButton("GotoButton", "Go to", "jumps to a specified time position");
    gotoButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* gotoRow = new QHBoxLayout;
    gotoRow->addWidget(gotoHoursField_);
    gotoRow->addWidget(new QLabel(":", panel));
    gotoRow->addWidget(gotoMinutesField_);
    gotoRow->addWidget(new QLabel(":", panel));
    gotoRow->addWidget(gotoSecondsField_);
    gotoRow->addStretch(1);
    gotoRow->addWidget(gotoButton_);

    actualSizeButton_ = makeToolButton("ActualSizeButton", "1:1", "Actual Size");
    zoomFitButton_ = makeToolButton("ZoomFitButton", "Fit", "Zoom Fit");
    zoomLabel_ = new QLabel("Zoom: 100%", panel);
    zoomLabel_->setObjectName("Label18");
    zoomSlider_ = new QSlider(Qt::Horizontal, panel);
    zoomSlider_->setObjectName("TrackBar2");
    // Zoom moves in steps of 25 with matching ticks; the starting value 100 agrees with the
    // label's initial "Zoom: 100%", and each change goes to onZoomSliderChanged.
    zoomSlider_->setRange(kMinZoom, kMaxZoom);
    zoomSlider_->setSingleStep(25);
    zoomSlider_->setPageStep(25);
    zoomSlider_->setTickInterval(25);
    zoomSlider_->setTickPosition(QSlider::TicksBelow);
    zoomSlider_->setValue(100);
    auto* zoomRow = new QHBoxLayout;
    zoomRow->addWidget(actualSizeButton_);
    zoomRow->addWidget(zoomFitButton_);
    zoomRow->addStretch(1);
    zoomRow->addWidget(zoomLabel_);

    auto* channelsGroup = new QGroupBox(" Channels ", panel);
    channelsGroup->setObjectName("GroupBox2");
    redSlider_ = makeSlider("TrackBar3", -255, 255);
    greenSlider_ = makeSlider("TrackBar4", -255, 255);
    blueSlider_ = makeSlider("TrackBar5", -255, 255);
    // Each row puts a colour swatch in column 0 and its slider in column 1, red, green and blue
    // from top to bottom.
    auto* channels = new QGridLayout(channelsGroup);
    channels->setContentsMargins(6, 4, 6, 4);
    channels->setVerticalSpacing(2);
    channels->addWidget(makeSwatch("Panel5", "Red", QColor(200, 0, 0), channelsGroup), 0, 0);
    channels->addWidget(redSlider_, 0, 1);
    channels->addWidget(makeSwatch("Panel6", "Green", QColor(0, 140, 0), channelsGroup), 1, 0);
    channels->addWidget(greenSlider_, 1, 1);
    channels->addWidget(makeSwatch("Panel7", "Blue", QColor(0, 0, 200), channelsGroup), 2, 0);
    channels->addWidget(blueSlider_, 2, 1);

    auto* adjustGroup = new QGroupBox(" Adjust ", panel);
    adjustGroup->setObjectName("GroupBox3");
    luminositySlider_ = makeSlider("TrackBar6", -255, 255);
    luminositySlider_->setToolTip("Luminosity");
    contrastSlider_ = makeSlider("TrackBar7", -100, 100);
    contrastSlider_->setToolTip("Contrast");
    resetDisplayButton_ = new QPushButton("Default", panel);
    resetDisplayButton_->setObjectName("btnDefault");
    resetDisplayButton_->setToolTip("zero value for CHANNELS and ADJUST");
    auto* adjust = new QGridLayout(adjustGroup);
    adjust->setContentsMargins(6, 4, 6, 4);
    adjust->setVerticalSpacing(2);
    auto* luminosity = new QLabel("Light", adjustGroup);
    luminosity->setToolTip("Luminosity");
    auto* contrast = new QLabel("Contrast", adjustGroup);
    contrast->setToolTip("Contrast");
    adjust->addWidget(luminosity, 0, 0);
    adjust->addWidget(luminositySlider_, 0, 1);
    adjust->addWidget(contrast, 1, 0);
    adjust->addWidget(contrastSlider_, 1, 1);
    // The Default button spans both columns of the third row and sits at the right edge.
    adjust->addWidget(resetDisplayButton_, 2, 0, 1, 2, Qt::AlignRight);

    // The range group supplies the capture, save and stop range buttons and the in and out time
    // fields that connectHandlers wires below.
    rangeGroup_ = new RangeGroup(panel);

    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(timeLabel_);
    column->addLayout(transport);
    column->addLayout(steps);
    column->addLayout(gotoRow);
    column->addLayout(zoomRow);
    column->addWidget(zoomSlider_);
    column->addWidget(channelsGroup);
    column->addWidget(adjustGroup);
    column->addWidget(rangeGroup_);
    // The closing stretch takes any leftover height, so the controls keep their natural sizes at
    // the top of the column.
    column->addStretch(1);
    return panel;
}

// Most connections wrap their lambda in Handler and use the window as context object, so Qt drops
// them when the window is destroyed.
void VideoWindow::connectHandlers() {
    connect(playButton_, &QToolButton::clicked, this, Handler([this] { play(); }));
    connect(pauseButton_, &QToolButton::clicked, this, Handler([this] { pause(); }));
    connect(stopButton_, &QToolButton::clicked, this, Handler([this] { stop(); }));
    connect(captureButton_, &QPushButton::clicked, this, Handler([this] { captureFrame(); }));
    // Both range buttons share one slot; the captured button pointer is what tells
    // captureOrSaveRange whether to append the frames or save them.
    for (QPushButton* button :
         {rangeGroup_->captureRangeButton(), rangeGroup_->saveRangeButton()}) {
        connect(button, &QPushButton::clicked, this,
                Handler([this, button] { captureOrSaveRange(button); }));
    }
    connect(rangeGroup_->stopRangeButton(), &QPushButton::clicked, this,
            Handler([this] { stopRange(); }));
    // Step buttons use pressed and released rather than clicked so that holding one repeats: press
    // takes one step and starts the repeat timer, and release of either button stops the timer and
    // clears both repeat flags.
    connect(stepForwardButton_, &QToolButton::pressed, this,
            Handler([this] { onStepPressed(true); }));
    connect(stepBackButton_, &QToolButton::pressed, this,
            Handler([this] { onStepPressed(false); }));
    connect(stepForwardButton_, &QToolButton::released, this,
            Handler([this] { onStepReleased(); }));
    connect(stepBackButton_, &QToolButton::released, this, Handler([this] { onStepReleased(); }));
    connect(stepRepeatTimer_, &QTimer::timeout, this, Handler([this] { onStepRepeatTick(); }));
    connect(previousFrameButton_, &QToolButton::clicked, this,
            Handler([this] { stepOneFrame(-1); }));
    connect(nextFrameButton_, &QToolButton::clicked, this, Handler([this] { stepOneFrame(1); }));
    connect(gotoButton_, &QToolButton::clicked, this, Handler([this] { goToEnteredTime(); }));
    // Return in a Goto field first moves the focus to the view; if a field's text cannot be used,
    // goToEnteredTime gives that field the focus back with its text selected.
    for (QLineEdit* field : {gotoHoursField_, gotoMinutesField_, gotoSecondsField_}) {
        connect(field, &QLineEdit::returnPressed, this, Handler([this] {
                    videoView_->setFocus();
                    goToEnteredTime();
                }));
    }
    for (QLineEdit* field : {rangeGroup_->inHoursField(), rangeGroup_->inMinutesField(),
                             rangeGroup_->inSecondsField(), rangeGroup_->outHoursField(),
                             rangeGroup_->outMinutesField(), rangeGroup_->outSecondsField()}) {
        // Return in a range time field only moves the focus to the view; this connection uses the
        // view as context and no Handler wrapper.
        connect(field, &QLineEdit::returnPressed, videoView_, [this] { videoView_->setFocus(); });
    }
    connect(zoomSlider_, &QSlider::valueChanged, this, Handler([this] { onZoomSliderChanged(); }));
    connect(actualSizeButton_, &QToolButton::clicked, this,
            Handler([this] { zoomToActualSize(); }));
    connect(zoomFitButton_, &QToolButton::clicked, this, Handler([this] { zoomToFit(); }));
    // Red, green, blue and contrast share one adjustment handler, while luminosity has a handler
    // of its own.
    for (QSlider* bar : {redSlider_, greenSlider_, blueSlider_, contrastSlider_}) {
        connect(bar, &QSlider::valueChanged, this, Handler([this] { onAdjustmentChanged(); }));
    }
    connect(luminositySlider_, &QSlider::valueChanged, this,
            Handler([this] { onLuminosityChanged(); }));
    connect(resetDisplayButton_, &QPushButton::clicked, this, Handler([this] { resetDisplay(); }));
    connect(timeLabelTimer_, &QTimer::timeout, this, Handler([this] { onTimeLabelTick(); }));
    // onNewFrame redraws only while the graph is open and running; onGraphEvent drains the graph's
    // queued events and calls stop on completion, which seeks back to frame 0.
    connect(graph_.get(), &media::VideoGraph::newFrame, this, Handler([this] { onNewFrame(); }));
    connect(graph_.get(), &media::VideoGraph::graphEvent, this,
            Handler([this] { onGraphEvent(); }));
    // A marker chosen on the ruler becomes markerSeconds_, and seekToMarker then seeks to that
    // many seconds times kUnitsPerSecond when the graph is open and redraws the frame and time.
    connect(timeRuler_, &TimeRuler::markerSecondsChosen, this,
            Handler([this](std::int64_t seconds) {
                markerSeconds_ = seconds;
                seekToMarker();
            }));
}

}  // namespace rw::ui
