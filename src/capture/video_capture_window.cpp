/*
 * Builds and runs the video capture window. The constructor builds every control, copies the main
 * window's output directory and format into the output row without reporting them back, wires each
 * control and timer to its handler, binds the keys and starts the clock timer. The first show
 * centres the window, lists the capture devices, sets the movie defaults and enables or greys the
 * device controls. Resizes are snapped to the layout that LayOutCaptureWindow computes, and the
 * output row is placed by hand. The destructor stops every timer and the device's stream before
 * the recorder is closed and the device is released.
 */
#include "capture/video_capture_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "capture/blinking_led.h"
#include "capture/capture_view.h"
#include "capture/date_time_texts.h"
#include "core/codecs/output_format.h"
#include "core/rules/capture_texts.h"
#include "media/record/movie_recorder.h"
#include "ui/directory_edit.h"
#include "ui/handler.h"
#include "ui/tab_order.h"
#include "ui/window_actions.h"

namespace rw::ui {
namespace {

// Fixed width of the scrolling control column; only the picture area grows with the window.
constexpr int kLeftColumnWidth = 272;
// Height of the output row; its edit and list sit 3 pixels in from the top and are 6 pixels
// shorter, so 24 pixels tall.
constexpr int kOutputRowHeight = 30;
constexpr int kSideMargin = 4;

// Auto-default is off on every button, so Enter in a field never presses whichever button is the
// dialog's default; keyPressEvent handles Enter instead.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text,
                        const QString& hint = {}) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    if (!hint.isEmpty()) {
        button->setToolTip(hint);
    }
    return button;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& text,
                        const QString& hint) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setToolTip(hint);
    return box;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// The length is passed explicitly, so the view does not need a terminating NUL.
QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The recorder exists from construction on, so recorder() always has one to return; a recording's
// codec starts out as MPEG-4 Part 2.
VideoCaptureWindow::VideoCaptureWindow(CaptureWindowLink link, const QString& outputDirectory,
                                       int outputFormat, QWidget* parent)
    : QDialog(parent),
      link_(std::move(link)),
      codec_(media::RecordingCodec::Mpeg4Part2),
      recorder_(std::make_unique<media::MovieRecorder>()) {
    // refreshDateAndTime calls link_.now without checking it, so it must always be set; an empty
    // one falls back to the system clock.
    if (!link_.now) {
        link_.now = [] { return QDateTime::currentDateTime(); };
    }
    setObjectName("VideoCapForm");
    setWindowTitle("Video capture");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    buildControls();

    // Mirrored from the main window without reporting a change back to it.
    {
        const QSignalBlocker blockDirectory(outputDirectoryEdit_->lineEdit());
        const QSignalBlocker blockFormat(outputFormatList_);
        outputDirectoryEdit_->setText(outputDirectory);
        outputFormatList_->setCurrentIndex(outputFormat);
    }
    // Handlers are connected only after the mirrored directory and format are in place.
    connectHandlers();
    installKeys();
    setMinimumSize(kWidth, kMinHeight);
    resize(kWidth, kHeight);
    // Starts the clock; its ticks do nothing until the first show sets activated_.
    initialiseState();
}

VideoCaptureWindow::~VideoCaptureWindow() {
    shutDown();
}

void VideoCaptureWindow::buildControls() {
    auto* deviceRow = new QHBoxLayout;
    auto* inputLabel = MakeLabel(this, "Label1", "Video input:");
    deviceList_ = new QComboBox(this);
    deviceList_->setObjectName("ComboBox2");
    // Long device names must not widen the control column.
    deviceList_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Twelve characters is the narrowest the device list shrinks to.
    deviceList_->setMinimumContentsLength(12);
    inputLabel->setBuddy(deviceList_);
    deviceRow->addWidget(inputLabel);
    deviceRow->addWidget(deviceList_, 1);

    configureGroup_ = new QGroupBox(" Configure ", this);
    configureGroup_->setObjectName("GroupBox1");
    sourceButton_ = MakeButton(configureGroup_, "btSource", "Source...");
    formatButton_ = MakeButton(configureGroup_, "btFormat", "Format...");
    displayButton_ = MakeButton(configureGroup_, "btDisplay", "Display...");
    auto* configure = new QHBoxLayout(configureGroup_);
    configure->setContentsMargins(6, 4, 6, 6);
    configure->addWidget(sourceButton_);
    configure->addWidget(formatButton_);
    configure->addWidget(displayButton_);

    auto* left = new QWidget;
    left->setObjectName("ControlColumn");
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 4, 0);
    column->setSpacing(6);
    column->addLayout(deviceRow);
    column->addWidget(configureGroup_);
    column->addWidget(buildStillColumn());
    column->addWidget(buildRepetitiveGroup());
    column->addWidget(buildMovieGroup());
    column->addStretch(1);
    // The column scrolls vertically only, so a short window still reaches the movie group at the
    // bottom.
    auto* leftArea = new QScrollArea(this);
    leftArea->setObjectName("ControlArea");
    leftArea->setFrameShape(QFrame::NoFrame);
    leftArea->setWidgetResizable(true);
    leftArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    leftArea->setWidget(left);
    leftArea->setFixedWidth(kLeftColumnWidth);

    // Label6 gets the capture name at each clock tick, Label8 the device status in bold (the
    // no-device text among others), and Label5 the video size, hidden at first.
    captureNameLabel_ = MakeLabel(this, "Label6", {});
    deviceStatusLabel_ = MakeLabel(this, "Label8", {});
    QFont bold = deviceStatusLabel_->font();
    bold.setBold(true);
    deviceStatusLabel_->setFont(bold);
    videoSizeLabel_ = MakeLabel(this, "Label5", "Video size:");
    videoSizeLabel_->setVisible(false);
    auto* status = new QHBoxLayout;
    status->addWidget(captureNameLabel_);
    status->addStretch(1);
    status->addWidget(deviceStatusLabel_);
    status->addSpacing(12);
    status->addWidget(videoSizeLabel_);

    // The scroll area does not resize its widget, so the view keeps the size fitView gives it; the
    // area centres it when it is smaller and scrolls when it is larger.
    liveView_ = new CaptureView;
    pictureArea_ = new QScrollArea(this);
    pictureArea_->setObjectName("PictureArea");
    pictureArea_->setAlignment(Qt::AlignCenter);
    pictureArea_->setFrameShape(QFrame::NoFrame);
    pictureArea_->setBackgroundRole(QPalette::Mid);
    pictureArea_->setWidget(liveView_);

    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    right->addLayout(status);
    right->addWidget(pictureArea_, 1);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(leftArea);
    top->addLayout(right, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSideMargin, 8, kSideMargin, 4);
    layout->setSpacing(6);
    layout->addLayout(top, 1);
    layout->addWidget(buildOutputRow());

    // Four timers: the clock (one second), the preview that empties the device mailbox, the
    // repetitive interval (its period comes from the sampling interval list), and the LED blink
    // (300 ms). Only the clock is started here.
    clockTimer_ = new QTimer(this);
    clockTimer_->setObjectName("Timer1");
    clockTimer_->setInterval(kClockMs);
    previewTimer_ = new QTimer(this);
    previewTimer_->setObjectName("PreviewTimer");
    previewTimer_->setInterval(preview_.previewIntervalMs);
    intervalTimer_ = new QTimer(this);
    intervalTimer_->setObjectName("IntervalTimer");
    ledTimer_ = new QTimer(this);
    ledTimer_->setObjectName("LedTimer");
    ledTimer_->setInterval(kLedBlinkMs);

    // Tab order runs top to bottom through the control column, then along the output row.
    SetTabOrder({deviceList_,
                 sourceButton_,
                 formatButton_,
                 displayButton_,
                 showVideoButton_,
                 freezeButton_,
                 captureButton_,
                 saveButton_,
                 dateStampCheck_,
                 timeStampCheck_,
                 samplingIntervalList_,
                 captureCycleButton_,
                 saveCycleButton_,
                 stopCycleButton_,
                 movieFileEdit_,
                 frameRateEdit_,
                 audioCheck_,
                 compressionButton_,
                 recordButton_,
                 outputDirectoryEdit_->lineEdit(),
                 outputDirectoryEdit_->browseButton(),
                 outputFormatList_});
}

QWidget* VideoCaptureWindow::buildStillColumn() {
    auto* stillPanel = new QWidget;
    stillPanel->setObjectName("StillPanel");
    showVideoButton_ = MakeButton(stillPanel, "btnOnOff", "Show Video");
    freezeButton_ = MakeButton(stillPanel, "btFreeze", "Freeze");
    captureButton_ = MakeButton(stillPanel, "btCapture", "Capture", "Captures a current image");
    saveButton_ = MakeButton(stillPanel, "btSave", "Save", "Saves a current image");
    dateStampCheck_ =
        MakeCheckBox(stillPanel, "CheckBox2", "Add Date", "Adds date stamp to images");
    timeStampCheck_ =
        MakeCheckBox(stillPanel, "CheckBox3", "Add Time", "Adds time stamp to images");
    overlayCheck_ = MakeCheckBox(stillPanel, "CheckBox1", "Overlay",
                                 "Sending video input to video card directly");
    // The overlay check is built and connected but hidden and left out of the grid.
    overlayCheck_->setVisible(false);

    auto* grid = new QGridLayout(stillPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    grid->addWidget(showVideoButton_, 0, 0);
    grid->addWidget(freezeButton_, 0, 1);
    grid->addWidget(captureButton_, 1, 0);
    grid->addWidget(saveButton_, 1, 1);
    grid->addWidget(dateStampCheck_, 2, 0);
    grid->addWidget(timeStampCheck_, 2, 1);
    return stillPanel;
}

QGroupBox* VideoCaptureWindow::buildRepetitiveGroup() {
    repetitiveGroup_ = new QGroupBox(" Repetitive operation ");
    repetitiveGroup_->setObjectName("GroupBox2");
    auto* intervalLabel = MakeLabel(repetitiveGroup_, "Label2", "Sampling Interval:");
    samplingIntervalList_ = new QComboBox(repetitiveGroup_);
    samplingIntervalList_->setObjectName("ComboBox1");
    // Items follow kSamplingIntervals, so the list index is the interval index that the cycle is
    // given.
    for (const SamplingInterval& interval : kSamplingIntervals) {
        samplingIntervalList_->addItem(FromView(interval.text));
    }
    samplingIntervalList_->setCurrentIndex(kDefaultSamplingInterval);
    intervalLabel->setBuddy(samplingIntervalList_);
    captureCycleButton_ = MakeButton(repetitiveGroup_, "btCaptureCycle", "Capture",
                                     "Captures an images at a regular interval");
    saveCycleButton_ = MakeButton(repetitiveGroup_, "btSaveCycle", "Save",
                                  "Saves an images at a regular interval to disk");

    cycleProgressPanel_ = new QWidget(repetitiveGroup_);
    cycleProgressPanel_->setObjectName("ProgressPanel");
    stopCycleButton_ = MakeButton(cycleProgressPanel_, "btStop", "Stop");
    cycleProgressBar_ = new QProgressBar(cycleProgressPanel_);
    cycleProgressBar_->setObjectName("ProgressBar");
    // Provisional range; onSamplingIntervalChanged, called from initialiseState, sets the maximum
    // to the ticks of one interval.
    cycleProgressBar_->setRange(0, 10);
    cycleProgressBar_->setValue(0);
    cycleProgressBar_->setTextVisible(false);
    auto* progress = new QHBoxLayout(cycleProgressPanel_);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->addWidget(stopCycleButton_);
    progress->addWidget(cycleProgressBar_, 1);
    // Hidden, it keeps its place, so the group does not jump when a cycle starts.
    QSizePolicy keepPlace = cycleProgressPanel_->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    cycleProgressPanel_->setSizePolicy(keepPlace);
    // Hidden until a capture or save cycle starts; stopping hides it again and sets the bar back
    // to 0.
    cycleProgressPanel_->setVisible(false);

    auto* grid = new QGridLayout(repetitiveGroup_);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setSpacing(4);
    grid->addWidget(intervalLabel, 0, 0);
    grid->addWidget(samplingIntervalList_, 0, 1);
    grid->addWidget(captureCycleButton_, 1, 0);
    grid->addWidget(saveCycleButton_, 1, 1);
    grid->addWidget(cycleProgressPanel_, 2, 0, 1, 2);
    return repetitiveGroup_;
}

QGroupBox* VideoCaptureWindow::buildMovieGroup() {
    movieGroup_ = new QGroupBox(" Movie capture ");
    movieGroup_->setObjectName("GroupBox3");
    auto* fileLabel = MakeLabel(movieGroup_, "Label3", "Output file:");
    movieFileEdit_ = new QLineEdit(movieGroup_);
    movieFileEdit_->setObjectName("Edit1");
    fileLabel->setBuddy(movieFileEdit_);
    auto* rateLabel = MakeLabel(movieGroup_, "Label4", "FrameRate:");
    frameRateEdit_ = new QSpinBox(movieGroup_);
    frameRateEdit_->setObjectName("FrameEdit");
    // The frame rate is kept between 1 and the recorder's maximum; onFirstShow sets 15 again.
    frameRateEdit_->setRange(1, media::MovieRecorder::kMaxFramesPerSecond);
    frameRateEdit_->setValue(15);
    rateLabel->setBuddy(frameRateEdit_);
    audioCheck_ =
        MakeCheckBox(movieGroup_, "CheckBox4", "Audio", "captures audio input with video input");
    recordingLed_ = new BlinkingLed(movieGroup_);
    recordingLed_->setObjectName("LED1");
    compressionButton_ = MakeButton(movieGroup_, "btCompress", "Compression...");
    recordButton_ = MakeButton(movieGroup_, "btRecord", "Record");
    droppedLabel_ = MakeLabel(movieGroup_, "DroppedLabel", {});

    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(frameRateEdit_);
    rateRow->addSpacing(8);
    rateRow->addWidget(audioCheck_);
    rateRow->addStretch(1);
    rateRow->addWidget(recordingLed_);

    auto* grid = new QGridLayout(movieGroup_);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setSpacing(4);
    grid->addWidget(fileLabel, 0, 0);
    grid->addWidget(movieFileEdit_, 0, 1);
    grid->addWidget(rateLabel, 1, 0);
    grid->addLayout(rateRow, 1, 1);
    grid->addWidget(compressionButton_, 2, 0);
    grid->addWidget(recordButton_, 2, 1);
    grid->addWidget(droppedLabel_, 3, 0, 1, 2);
    return movieGroup_;
}

QWidget* VideoCaptureWindow::buildOutputRow() {
    outputRow_ = new QWidget(this);
    outputRow_->setObjectName("OutputRow");
    outputRow_->setFixedHeight(kOutputRowHeight);
    outputLabel_ = MakeLabel(outputRow_, "Label7", "Output directory:");
    outputDirectoryEdit_ = new DirectoryEdit(outputRow_);
    outputDirectoryEdit_->setObjectName("DirectoryEdit1");
    outputDirectoryEdit_->setToolTip("Output directory");
    outputLabel_->setBuddy(outputDirectoryEdit_->lineEdit());
    outputFormatList_ = new QComboBox(outputRow_);
    outputFormatList_->setObjectName("ComboBox6");
    outputFormatList_->setToolTip("Output format");
    // Item i describes OutputFormat i, so a current index casts straight back to the format when a
    // still is saved.
    for (int i = 0; i < kOutputFormatCount; ++i) {
        outputFormatList_->addItem(
            FromView(DescribeOutputFormat(static_cast<OutputFormat>(i)).listText));
    }
    return outputRow_;
}

void VideoCaptureWindow::connectHandlers() {
    connect(showVideoButton_, &QPushButton::clicked, this, Handler([this] { toggleVideo(); }));
    connect(freezeButton_, &QPushButton::clicked, this, Handler([this] { toggleFreeze(); }));
    connect(sourceButton_, &QPushButton::clicked, this, Handler([this] { showSourceDialog(); }));
    connect(formatButton_, &QPushButton::clicked, this, Handler([this] { showFormatDialog(); }));
    connect(displayButton_, &QPushButton::clicked, this, Handler([this] { showDisplayDialog(); }));
    connect(overlayCheck_, &QCheckBox::clicked, this, Handler([this] { onOverlayClicked(); }));
    // Fires on every change of the chosen device, except while the list is filled on first show,
    // when its signals are blocked.
    connect(deviceList_, &QComboBox::currentIndexChanged, this,
            Handler([this] { onDeviceChanged(); }));
    connect(captureButton_, &QPushButton::clicked, this, Handler([this] { captureStill(); }));
    connect(saveButton_, &QPushButton::clicked, this, Handler([this] { saveStill(); }));
    connect(outputDirectoryEdit_->lineEdit(), &QLineEdit::textChanged, this,
            Handler([this] { onOutputDirectoryChanged(); }));
    connect(outputFormatList_, &QComboBox::currentIndexChanged, this,
            Handler([this] { onOutputFormatChanged(); }));
    connect(clockTimer_, &QTimer::timeout, this, Handler([this] { onClockTick(); }));
    connect(previewTimer_, &QTimer::timeout, this, Handler([this] { onPreviewTick(); }));
    connect(samplingIntervalList_, &QComboBox::currentIndexChanged, this,
            Handler([this] { onSamplingIntervalChanged(); }));
    connect(captureCycleButton_, &QPushButton::clicked, this,
            Handler([this] { startCaptureCycle(); }));
    connect(saveCycleButton_, &QPushButton::clicked, this, Handler([this] { startSaveCycle(); }));
    connect(stopCycleButton_, &QPushButton::clicked, this, Handler([this] { stopCycles(); }));
    connect(intervalTimer_, &QTimer::timeout, this, Handler([this] { onIntervalTick(); }));
    connect(recordButton_, &QPushButton::clicked, this, Handler([this] { toggleRecording(); }));
    connect(compressionButton_, &QPushButton::clicked, this,
            Handler([this] { chooseCompression(); }));
    connect(ledTimer_, &QTimer::timeout, this, Handler([this] { onLedTick(); }));
    // deviceFailed is emitted on the device's thread; with Qt's default connection, a signal from
    // another thread is queued, so onDeviceFailed runs on the window's thread.
    connect(this, &VideoCaptureWindow::deviceFailed, this,
            Handler([this](const QString& message) { onDeviceFailed(message); }));
}

void VideoCaptureWindow::installKeys() {
    // C, S and Space act through the same buttons the mouse uses, so a disabled button also
    // disables its key.
    InstallWindowActions(*this, {
                                    {"captureAction", QKeySequence(Qt::Key_C), captureButton_},
                                    {"saveAction", QKeySequence(Qt::Key_S), saveButton_},
                                    {"recordAction", QKeySequence(Qt::Key_Space), recordButton_},
                                });
}

void VideoCaptureWindow::initialiseState() {
    // "0" stands in for the date and time until the first show reads the clock.
    dateText_ = "0";
    timeText_ = "0";
    captureNameLabel_->clear();
    deviceStatusLabel_->clear();
    requests_ = {};
    // Applies the default sampling interval to the cycle, the progress bar maximum and the
    // interval timer before any cycle can start.
    onSamplingIntervalChanged();
    clockTimer_->start();
}

void VideoCaptureWindow::onFirstShow() {
    if (activated_) {
        return;
    }
    // Set first, so anything this step shows cannot run the first-show work a second time.
    activated_ = true;
    movieFileEdit_->setText("Capture.avi");
    frameRateEdit_->setValue(15);

    // Signals are blocked while the list is filled, so filling it does not connect a device; an
    // empty list is left with no current item (-1).
    devices_ = media::ListCaptureDevices();
    {
        const QSignalBlocker block(deviceList_);
        deviceList_->clear();
        for (const media::CaptureDeviceEntry& entry : devices_) {
            deviceList_->addItem(QString::fromStdString(entry.text));
        }
        deviceList_->setCurrentIndex(devices_.empty() ? -1 : 0);
    }
    // Without a device, the capture, save, freeze, show, repetitive and movie controls are all
    // greyed.
    enableDeviceControls(!devices_.empty());
    // Greyed buttons alone would not say why nothing can be shown.
    if (devices_.empty()) {
        deviceStatusLabel_->setText(kNoDeviceText);
    }

    // Dates and times in names and stamps use "." between their fields,
    // whatever the user's locale writes there, from now on.
    UseDotSeparators();
    refreshDateAndTime();
}

void VideoCaptureWindow::enableDeviceControls(bool haveDevice) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{captureButton_, saveButton_, freezeButton_,
                                         showVideoButton_, repetitiveGroup_, movieGroup_}) {
        control->setEnabled(haveDevice);
    }
}

void VideoCaptureWindow::refreshDateAndTime() {
    // Date and time come from one reading of the clock, so a name never pairs one second's date
    // with another second's time.
    const QDateTime now = link_.now();
    dateText_ = ShortDateText(now.date());
    timeText_ = LongTimeText(now.time());
}

void VideoCaptureWindow::onClockTick() {
    // Before the first show, ticks do not touch the texts or Label6.
    if (!activated_) {
        return;
    }
    refreshDateAndTime();
    captureNameLabel_->setText(
        QString::fromStdString(CaptureName(dateText_.toStdString(), timeText_.toStdString())));
}

void VideoCaptureWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!activated_) {
        // Centred on the screen's available area only before the first activation; later shows
        // keep the user's position. With no screen, the window is not moved.
        if (const QScreen* screen = this->screen()) {
            move(screen->availableGeometry().center() - rect().center());
        }
        onFirstShow();
    }
}

void VideoCaptureWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    onResized();
}

void VideoCaptureWindow::onResized() {
    // When the computed layout differs from the current size, the window is resized and returns;
    // that resize brings another resizeEvent, and only the accepted size places the row. For
    // example, with width 680, formatListLeft 500 and directoryEditWidth 300, comboLeft is 496,
    // rowWidth is 672 and editLeft is 196; the label gets width 192, the edit 196..496 and the
    // list 496..672.
    const CaptureWindowLayout layout = LayOutCaptureWindow(width(), height());
    if (layout.width != width() || layout.height != height()) {
        resize(layout.width, layout.height);
        return;
    }
    // The row spans the window less the margins; its controls are placed
    // from the window's edges.
    const int comboLeft = layout.formatListLeft - kSideMargin;
    const int rowWidth = width() - 2 * kSideMargin;
    const int editLeft = comboLeft - layout.directoryEditWidth;
    // Clamped at 0, so a narrow layout gives the label no width rather than a negative one.
    outputLabel_->setGeometry(0, 0, std::max(0, editLeft - 4), kOutputRowHeight);
    outputDirectoryEdit_->setGeometry(editLeft, 3, layout.directoryEditWidth, kOutputRowHeight - 6);
    outputFormatList_->setGeometry(comboLeft, 3, rowWidth - comboLeft, kOutputRowHeight - 6);
    // The picture area has its new size once the layout has run.
    QMetaObject::invokeMethod(
        this, [this] { fitView(); }, Qt::QueuedConnection);
}

void VideoCaptureWindow::keyPressEvent(QKeyEvent* event) {
    // Enter in a field must not press a button; Escape closes as usual.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter clicks only a focused button; on any other widget it is swallowed, so QDialog's
        // own default-button handling never runs for it.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

void VideoCaptureWindow::onOutputDirectoryChanged() {
    // textChanged fires on every keystroke, so each intermediate directory text is passed to the
    // main window.
    if (link_.setOutputDirectory) {
        link_.setOutputDirectory(outputDirectoryEdit_->text());
    }
}

void VideoCaptureWindow::onOutputFormatChanged() {
    // Main window's format change runs on each selection; nothing is sent without a link.
    if (link_.setOutputFormat) {
        link_.setOutputFormat(outputFormatList_->currentIndex());
    }
}

void VideoCaptureWindow::runModal(QDialog& dialog) {
    // An injected runner replaces the modal loop, so dialogs can be driven without blocking.
    if (link_.runModal) {
        link_.runModal(dialog);
    } else {
        dialog.exec();
    }
}

void VideoCaptureWindow::shutDown() {
    // Timers stop first, so no preview, interval or LED tick runs into a half-torn-down window.
    intervalTimer_->stop();
    ledTimer_->stop();
    clockTimer_->stop();
    previewTimer_->stop();
    // The device's thread ends before the recorder it feeds is closed.
    stopStream();
    if (recorder_->isOpen()) {
        // Reached from the destructor, where an escaping exception would terminate the program, so
        // a failing close is swallowed.
        try {
            recorder_->close();
        } catch (const std::exception&) {
            // The window is going; the movie of what was written is in place.
        }
    }
    // The device is released only after its stream has stopped and the recorder is closed.
    device_.reset();
    still_ = Image();
}

}  // namespace rw::ui
