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

constexpr int kTimeLabelInterval = 1000;
constexpr int kStepRepeatInterval = 550;
constexpr int kControlsWidth = 236;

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

Tform_video::Tform_video(QString selectedVideoFile, WorkImage& workImage, AppendFrame appendFrame,
                         QWidget* parent)
    : QDialog(parent),
      selectedVideoFile_(std::move(selectedVideoFile)),
      workImage_(workImage),
      appendFrame_(std::move(appendFrame)),
      graph_(std::make_unique<media::VideoGraph>()) {
    setObjectName("form_video");
    setWindowTitle("Video");
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinMaxButtonsHint);

    ImageEnView1_ = new VideoView(this);
    ImageEnView1_->setObjectName("ImageEnView1");
    PaintBox1_ = new TimeRuler(this);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(4, 4, 4, 0);
    top->setSpacing(6);
    top->addWidget(ImageEnView1_, 1);
    top->addWidget(buildControls());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(top, 1);
    layout->addWidget(PaintBox1_);

    Timer1_ = new QTimer(this);
    Timer1_->setObjectName("Timer1");
    Timer1_->setInterval(kTimeLabelInterval);
    StepTimer_ = new QTimer(this);
    StepTimer_->setObjectName("StepTimer");
    StepTimer_->setInterval(kStepRepeatInterval);
    connectHandlers();
    installKeys();
    Timer1_->start();

    // Never squeeze the controls: the window grows past its usual height when
    // the style's widgets need it.
    const int height = std::max(kHeight, minimumSizeHint().height());
    setMinimumSize(kWidth, height);
    resize(kWidth, height);
}

Tform_video::~Tform_video() {
    Timer1_->stop();
    StepTimer_->stop();
    graph_->close();
    DeleteChildWidgets(*this);
}

QToolButton* Tform_video::makeToolButton(const char* name, const QString& icon,
                                         const QString& hint) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    button->setText(icon);
    return button;
}

QSlider* Tform_video::makeTrackBar(const char* name, int minimum, int maximum) {
    auto* bar = new QSlider(Qt::Horizontal, this);
    bar->setObjectName(name);
    bar->setRange(minimum, maximum);
    bar->setValue(0);
    return bar;
}

QWidget* Tform_video::buildControls() {
    auto* panel = new QWidget(this);
    panel->setObjectName("ControlsPanel");
    panel->setFixedWidth(kControlsWidth);
    QStyle* s = style();

    TimeLabel_ = new QLabel("0:00:00.00 / 0:00:00.00", panel);
    TimeLabel_->setObjectName("TimeLabel");
    TimeLabel_->setToolTip("Position / Duration");
    TimeLabel_->setAlignment(Qt::AlignCenter);
    QFont bold = TimeLabel_->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    TimeLabel_->setFont(bold);
    QPalette blue = TimeLabel_->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    TimeLabel_->setPalette(blue);

    PlayButton_ = makeToolButton("PlayButton", {}, "Play");
    PlayButton_->setIcon(s->standardIcon(QStyle::SP_MediaPlay));
    PauseButton_ = makeToolButton("PauseButton", {}, "Pause");
    PauseButton_->setIcon(s->standardIcon(QStyle::SP_MediaPause));
    StopButton_ = makeToolButton("StopButton", {}, "Stop");
    StopButton_->setIcon(s->standardIcon(QStyle::SP_MediaStop));
    PauseButton_->setEnabled(false);
    StopButton_->setEnabled(false);
    btCapture_ = new QPushButton("Capture", panel);
    btCapture_->setObjectName("btCapture");
    btCapture_->setToolTip("Captures a current frame");
    auto* transport = new QHBoxLayout;
    transport->addWidget(PlayButton_);
    transport->addWidget(PauseButton_);
    transport->addWidget(StopButton_);
    transport->addStretch(1);
    transport->addWidget(btCapture_);

    StepMButton_ = makeToolButton("StepMButton", {}, "Backward");
    StepMButton_->setIcon(s->standardIcon(QStyle::SP_MediaSeekBackward));
    PrevFrameButton_ = makeToolButton("PrevFrameButton", {}, "Previous frame (Shift+Left)");
    PrevFrameButton_->setIcon(s->standardIcon(QStyle::SP_MediaSkipBackward));
    NextFrameButton_ = makeToolButton("NextFrameButton", {}, "Next frame (Shift+Right)");
    NextFrameButton_->setIcon(s->standardIcon(QStyle::SP_MediaSkipForward));
    StepPButton_ = makeToolButton("StepPButton", {}, "Forward");
    StepPButton_->setIcon(s->standardIcon(QStyle::SP_MediaSeekForward));
    StepValue_ = new QDoubleSpinBox(panel);
    StepValue_->setObjectName("StepValue");
    StepValue_->setDecimals(1);
    StepValue_->setRange(0.1, 60);
    StepValue_->setSingleStep(0.1);
    StepValue_->setValue(1);
    StepValue_->setSuffix(" s");
    StepValue_->setToolTip("Step (seconds)");
    auto* steps = new QHBoxLayout;
    steps->addWidget(StepMButton_);
    steps->addWidget(PrevFrameButton_);
    steps->addWidget(NextFrameButton_);
    steps->addWidget(StepPButton_);
    steps->addStretch(1);
    steps->addWidget(StepValue_);

    const QString gotoHint = "Required time position (hours/minutes/seconds)";
    auto makeField = [&](const char* name) {
        auto* edit = new QLineEdit("0", panel);
        edit->setObjectName(name);
        edit->setToolTip(gotoHint);
        edit->setAlignment(Qt::AlignRight);
        edit->setFixedWidth(36);
        return edit;
    };
    Edit2_ = makeField("Edit2");
    Edit4_ = makeField("Edit4");
    Edit5_ = makeField("Edit5");
    GotoButton_ = makeToolButton("GotoButton", "Go to", "jumps to a specified time position");
    GotoButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* gotoRow = new QHBoxLayout;
    gotoRow->addWidget(Edit2_);
    gotoRow->addWidget(new QLabel(":", panel));
    gotoRow->addWidget(Edit4_);
    gotoRow->addWidget(new QLabel(":", panel));
    gotoRow->addWidget(Edit5_);
    gotoRow->addStretch(1);
    gotoRow->addWidget(GotoButton_);

    ActualSizeButton_ = makeToolButton("ActualSizeButton", "1:1", "Actual Size");
    ZoomFitButton_ = makeToolButton("ZoomFitButton", "Fit", "Zoom Fit");
    Label18_ = new QLabel("Zoom: 100%", panel);
    Label18_->setObjectName("Label18");
    TrackBar2_ = new QSlider(Qt::Horizontal, panel);
    TrackBar2_->setObjectName("TrackBar2");
    TrackBar2_->setRange(kMinZoom, kMaxZoom);
    TrackBar2_->setSingleStep(25);
    TrackBar2_->setPageStep(25);
    TrackBar2_->setTickInterval(25);
    TrackBar2_->setTickPosition(QSlider::TicksBelow);
    TrackBar2_->setValue(100);
    auto* zoomRow = new QHBoxLayout;
    zoomRow->addWidget(ActualSizeButton_);
    zoomRow->addWidget(ZoomFitButton_);
    zoomRow->addStretch(1);
    zoomRow->addWidget(Label18_);

    auto* GroupBox2 = new QGroupBox(" Channels ", panel);
    GroupBox2->setObjectName("GroupBox2");
    TrackBar3_ = makeTrackBar("TrackBar3", -255, 255);
    TrackBar4_ = makeTrackBar("TrackBar4", -255, 255);
    TrackBar5_ = makeTrackBar("TrackBar5", -255, 255);
    auto* channels = new QGridLayout(GroupBox2);
    channels->setContentsMargins(6, 4, 6, 4);
    channels->setVerticalSpacing(2);
    channels->addWidget(makeSwatch("Panel5", "Red", QColor(200, 0, 0), GroupBox2), 0, 0);
    channels->addWidget(TrackBar3_, 0, 1);
    channels->addWidget(makeSwatch("Panel6", "Green", QColor(0, 140, 0), GroupBox2), 1, 0);
    channels->addWidget(TrackBar4_, 1, 1);
    channels->addWidget(makeSwatch("Panel7", "Blue", QColor(0, 0, 200), GroupBox2), 2, 0);
    channels->addWidget(TrackBar5_, 2, 1);

    auto* GroupBox3 = new QGroupBox(" Adjust ", panel);
    GroupBox3->setObjectName("GroupBox3");
    TrackBar6_ = makeTrackBar("TrackBar6", -255, 255);
    TrackBar6_->setToolTip("Luminosity");
    TrackBar7_ = makeTrackBar("TrackBar7", -100, 100);
    TrackBar7_->setToolTip("Contrast");
    btnDefault_ = new QPushButton("Default", panel);
    btnDefault_->setObjectName("btnDefault");
    btnDefault_->setToolTip("zero value for CHANNELS and ADJUST");
    auto* adjust = new QGridLayout(GroupBox3);
    adjust->setContentsMargins(6, 4, 6, 4);
    adjust->setVerticalSpacing(2);
    auto* luminosity = new QLabel("Light", GroupBox3);
    luminosity->setToolTip("Luminosity");
    auto* contrast = new QLabel("Contrast", GroupBox3);
    contrast->setToolTip("Contrast");
    adjust->addWidget(luminosity, 0, 0);
    adjust->addWidget(TrackBar6_, 0, 1);
    adjust->addWidget(contrast, 1, 0);
    adjust->addWidget(TrackBar7_, 1, 1);
    adjust->addWidget(btnDefault_, 2, 0, 1, 2, Qt::AlignRight);

    GroupBox6_ = new RangeGroup(panel);

    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(TimeLabel_);
    column->addLayout(transport);
    column->addLayout(steps);
    column->addLayout(gotoRow);
    column->addLayout(zoomRow);
    column->addWidget(TrackBar2_);
    column->addWidget(GroupBox2);
    column->addWidget(GroupBox3);
    column->addWidget(GroupBox6_);
    column->addStretch(1);
    return panel;
}

void Tform_video::connectHandlers() {
    connect(PlayButton_, &QToolButton::clicked, this, Handler([this] { OnPlayButton(); }));
    connect(PauseButton_, &QToolButton::clicked, this, Handler([this] { OnPauseButton(); }));
    connect(StopButton_, &QToolButton::clicked, this, Handler([this] { OnStopButton(); }));
    connect(btCapture_, &QPushButton::clicked, this, Handler([this] { btCaptureClick(); }));
    for (QPushButton* button : {GroupBox6_->btCaptureRange(), GroupBox6_->btRangeSave()}) {
        connect(button, &QPushButton::clicked, this,
                Handler([this, button] { Capture_Save(button); }));
    }
    connect(GroupBox6_->btAbort(), &QPushButton::clicked, this,
            Handler([this] { btAbortClick(); }));
    connect(StepPButton_, &QToolButton::pressed, this, Handler([this] { StepButtonDown(true); }));
    connect(StepMButton_, &QToolButton::pressed, this, Handler([this] { StepButtonDown(false); }));
    connect(StepPButton_, &QToolButton::released, this, Handler([this] { StepButtonUp(); }));
    connect(StepMButton_, &QToolButton::released, this, Handler([this] { StepButtonUp(); }));
    connect(StepTimer_, &QTimer::timeout, this, Handler([this] { StepTimerTimer(); }));
    connect(PrevFrameButton_, &QToolButton::clicked, this, Handler([this] { StepOneFrame(-1); }));
    connect(NextFrameButton_, &QToolButton::clicked, this, Handler([this] { StepOneFrame(1); }));
    connect(GotoButton_, &QToolButton::clicked, this, Handler([this] { GotoButtonClick(); }));
    for (QLineEdit* field : {Edit2_, Edit4_, Edit5_}) {
        connect(field, &QLineEdit::returnPressed, this, Handler([this] {
                    ImageEnView1_->setFocus();
                    GotoButtonClick();
                }));
    }
    for (QLineEdit* field : {GroupBox6_->Edit1(), GroupBox6_->Edit6(), GroupBox6_->Edit7(),
                             GroupBox6_->Edit8(), GroupBox6_->Edit9(), GroupBox6_->Edit10()}) {
        connect(field, &QLineEdit::returnPressed, ImageEnView1_,
                [this] { ImageEnView1_->setFocus(); });
    }
    connect(TrackBar2_, &QSlider::valueChanged, this, Handler([this] { TrackBar2Change(); }));
    connect(ActualSizeButton_, &QToolButton::clicked, this,
            Handler([this] { ActualSizeButtonClick(); }));
    connect(ZoomFitButton_, &QToolButton::clicked, this, Handler([this] { ZoomFitButtonClick(); }));
    for (QSlider* bar : {TrackBar3_, TrackBar4_, TrackBar5_, TrackBar7_}) {
        connect(bar, &QSlider::valueChanged, this, Handler([this] { adjustmentChanged(); }));
    }
    connect(TrackBar6_, &QSlider::valueChanged, this, Handler([this] { TrackBar6Change(); }));
    connect(btnDefault_, &QPushButton::clicked, this, Handler([this] { btnDefaultClick(); }));
    connect(Timer1_, &QTimer::timeout, this, Handler([this] { Timer1Timer(); }));
    connect(graph_.get(), &media::VideoGraph::newFrame, this,
            Handler([this] { ImageEnView1DShowNewFrame(); }));
    connect(graph_.get(), &media::VideoGraph::graphEvent, this,
            Handler([this] { ImageEnView1DShowEvent(); }));
    connect(PaintBox1_, &TimeRuler::markerSecondsChosen, this,
            Handler([this](std::int64_t seconds) {
                MarkerSeconds_ = seconds;
                SeekToMarker();
            }));
}

}  // namespace rw::ui
