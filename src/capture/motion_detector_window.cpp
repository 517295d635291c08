/*
 * Builds the Motion Detector dialog and runs its device side. The constructor lays out the
 * controls, routes each control's signal to a handler method and starts in Pause. On first show it
 * centres itself and lists the capture devices. refreshDevice opens the chosen device only long
 * enough to read its formats and inputs, then closes it, while chosenInput_ carries the user's
 * input choice into the next openDevice. done() ends a running capture before any close, and the
 * destructor stops the timer, session and device through shutDown.
 */
#include "capture/motion_detector_window.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "capture/capture_view.h"
#include "capture/motion_graph_view.h"
#include "core/base/error.h"
#include "media/record/motion_session.h"
#include "ui/handler.h"
#include "ui/tab_order.h"
#include "ui/user_dialogs.h"
#include "ui/window_actions.h"

namespace rw::ui {
namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// Size fields are capped at 56 pixels wide so the two fit on one row of the 260-pixel Source box.
QLineEdit* MakeSizeEdit(QWidget* parent, const char* name, const QString& text) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setMaximumWidth(56);
    return edit;
}

// "160x120 to 640x480": the smallest and largest width and height a format offers.
std::string SmallestToLargest(const media::CaptureFormat& format) {
    // Both stay default-constructed FrameSize values when a format has neither a range nor any
    // discrete sizes.
    media::FrameSize least;
    media::FrameSize most;
    if (format.sizes.range) {
        least = format.sizes.range->min;
        most = format.sizes.range->max;
    } else if (!format.sizes.discrete.empty()) {
        // Seeding with the first size lets min and max start from a real size rather than from a
        // default value.
        least = most = format.sizes.discrete.front();
        for (const media::FrameSize& size : format.sizes.discrete) {
            // Width and height are reduced separately, so the ends can mix sizes: 640x360 and
            // 480x480 give "480x360 to 640x480".
            least = {std::min(least.width, size.width), std::min(least.height, size.height)};
            most = {std::max(most.width, size.width), std::max(most.height, size.height)};
        }
    }
    return std::to_string(least.width) + "x" + std::to_string(least.height) + " to " +
           std::to_string(most.width) + "x" + std::to_string(most.height);
}

}  // namespace

MotionDetectorWindow::MotionDetectorWindow(QWidget* parent,
                                           std::shared_ptr<media::CaptureClock> clock)
    : QDialog(parent), clock_(clock ? std::move(clock) : media::SteadyCaptureClock()) {
    setObjectName("MotionDetForm");
    setWindowTitle("Motion Detector");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    buildControls();
    connectHandlers();
    // Space starts and stops, as the Capture button does.
    InstallWindowActions(*this, {{"captureAction", QKeySequence(Qt::Key_Space), captureButton_}});
    setMinimumSize(kMinWidth, kMinHeight);
    resize(kWidth, kHeight);
    // Sets the label's text and colours to the Pause look, since the label is created with only
    // the text.
    showMode(MotionMode::Pause);
}

MotionDetectorWindow::~MotionDetectorWindow() {
    shutDown();
}

void MotionDetectorWindow::buildControls() {
    auto* source = new QGroupBox(" Source ", this);
    source->setObjectName("GroupBox1");
    deviceList_ = new QComboBox(source);
    deviceList_->setObjectName("ComboBox1");
    // Sizes the device combo for about 14 characters instead of its longest entry, so long device
    // names cannot widen the fixed Source box.
    deviceList_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    deviceList_->setMinimumContentsLength(14);
    auto* inputLabel = MakeLabel(source, "Label1", "Video Input");
    inputLabel->setBuddy(deviceList_);
    formatList_ = new QListWidget(source);
    formatList_->setObjectName("ListBox1");
    auto* formatsLabel = MakeLabel(source, "Label2", "Supported formats:");
    formatsLabel->setBuddy(formatList_);
    widthEdit_ = MakeSizeEdit(source, "Edit1", "320");
    heightEdit_ = MakeSizeEdit(source, "Edit2", "240");
    auto* widthLabel = MakeLabel(source, "Label5", "Width");
    widthLabel->setBuddy(widthEdit_);
    auto* heightLabel = MakeLabel(source, "Label6", "Height");
    heightLabel->setBuddy(heightEdit_);
    inputList_ = new QComboBox(source);
    inputList_->setObjectName("ComboBox2");
    auto* videoSourceLabel = MakeLabel(source, "Label3", "Video Source");
    videoSourceLabel->setBuddy(inputList_);

    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(widthLabel);
    sizeRow->addWidget(widthEdit_);
    sizeRow->addSpacing(6);
    sizeRow->addWidget(heightLabel);
    sizeRow->addWidget(heightEdit_);
    sizeRow->addStretch(1);
    auto* sourceGrid = new QGridLayout(source);
    sourceGrid->setContentsMargins(6, 4, 6, 6);
    sourceGrid->setSpacing(4);
    sourceGrid->addWidget(inputLabel, 0, 0);
    sourceGrid->addWidget(deviceList_, 0, 1);
    sourceGrid->addWidget(formatsLabel, 1, 0, 1, 2);
    sourceGrid->addWidget(formatList_, 2, 0, 1, 2);
    sourceGrid->addLayout(sizeRow, 3, 0, 1, 2);
    sourceGrid->addWidget(videoSourceLabel, 4, 0);
    sourceGrid->addWidget(inputList_, 4, 1);
    source->setFixedWidth(260);
    formatList_->setFixedHeight(58);

    frameRateEdit_ = new QSpinBox(this);
    frameRateEdit_->setObjectName("FrameEdit");
    // Frames per second run from 1 up to the recorder's limit, starting at 10.
    frameRateEdit_->setRange(1, media::MovieRecorder::kMaxFramesPerSecond);
    frameRateEdit_->setValue(10);
    frameRateEdit_->setToolTip("Frames per second written into the movie");
    auto* rateLabel = MakeLabel(this, "Label7", "FrameRate:");
    rateLabel->setBuddy(frameRateEdit_);
    marginEdit_ = new QDoubleSpinBox(this);
    marginEdit_->setObjectName("MarginEdit");
    // Margin runs from 0 to 0.1 in steps of 0.005, with 3 decimals shown.
    marginEdit_->setRange(0.0, 0.1);
    marginEdit_->setDecimals(3);
    marginEdit_->setSingleStep(0.005);
    marginEdit_->setValue(0.0);
    marginEdit_->setToolTip(
        "Records only when a frame is less alike than the learned threshold by this much; "
        "raise it when noise or flicker records a still scene");
    auto* marginLabel = MakeLabel(this, "Label8", "Margin:");
    marginLabel->setBuddy(marginEdit_);

    captureButton_ = new QPushButton("Capture", this);
    captureButton_->setObjectName("btCapture");
    captureButton_->setCheckable(true);
    // Without auto-default, pressing Enter in a field of this dialog does not press Capture.
    captureButton_->setAutoDefault(false);
    modeLabel_ = MakeLabel(this, "ModeLabel", "Pause");
    modeLabel_->setToolTip("Status");
    QFont bold = modeLabel_->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    modeLabel_->setFont(bold);
    modeLabel_->setAlignment(Qt::AlignCenter);
    // The background fill is needed for the palette's Window colour, set in showMode, to be
    // painted behind the text.
    modeLabel_->setAutoFillBackground(true);
    modeLabel_->setMinimumWidth(90);
    captureStatusLabel_ = MakeLabel(this, "Label4", {});
    droppedLabel_ = MakeLabel(this, "DroppedLabel", {});

    fileLabel_ = MakeLabel(this, "Label9", "Output file:");
    // The default output is cap.avi in the home folder, and the tooltip mirrors the full path
    // because the field may be too narrow to show it.
    outputFileEdit_ = new QLineEdit(QDir::homePath() + "/cap.avi", this);
    outputFileEdit_->setObjectName("FilenameEdit1");
    outputFileEdit_->setToolTip(outputFileEdit_->text());
    fileLabel_->setBuddy(outputFileEdit_);
    browseButton_ = new QToolButton(this);
    browseButton_->setObjectName("FilenameEdit1Browse");
    browseButton_->setText("...");
    browseButton_->setToolTip("Choose the output file");

    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(rateLabel);
    rateRow->addWidget(frameRateEdit_);
    rateRow->addSpacing(10);
    rateRow->addWidget(marginLabel);
    rateRow->addWidget(marginEdit_);
    rateRow->addStretch(1);
    auto* fileRow = new QHBoxLayout;
    fileRow->setSpacing(2);
    fileRow->addWidget(fileLabel_);
    fileRow->addWidget(outputFileEdit_);
    fileRow->addWidget(browseButton_);
    fileRow->addStretch(1);
    auto* captureRow = new QHBoxLayout;
    captureRow->addWidget(captureButton_);
    captureRow->addWidget(modeLabel_);
    captureRow->addStretch(1);
    auto* middle = new QVBoxLayout;
    middle->setSpacing(6);
    middle->addLayout(rateRow);
    middle->addLayout(captureRow);
    middle->addWidget(captureStatusLabel_);
    middle->addWidget(droppedLabel_);
    middle->addStretch(1);

    graphView_ = new MotionGraphView(this);
    auto* graphColumn = new QVBoxLayout;
    graphColumn->addWidget(graphView_);
    graphColumn->addStretch(1);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(source);
    // Only the middle column gets stretch, so extra width goes there and the graph's width is set
    // in onResized.
    top->addLayout(middle, 1);
    top->addLayout(graphColumn);

    liveView_ = new CaptureView(this);
    liveView_->setObjectName("ImageEnView1");
    liveView_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addLayout(top);
    layout->addLayout(fileRow);
    // The live view takes all height left below the top rows and the file row.
    layout->addWidget(liveView_, 1);

    pollTimer_ = new QTimer(this);
    pollTimer_->setObjectName("PollTimer");
    // The interval is set here but the timer is not started.
    pollTimer_->setInterval(kPollMs);

    SetTabOrder({deviceList_, formatList_, widthEdit_, heightEdit_, inputList_, frameRateEdit_,
                 marginEdit_, outputFileEdit_, browseButton_, captureButton_});
}

void MotionDetectorWindow::connectHandlers() {
    // currentIndexChanged also fires on programmatic changes, which is why listDevices and
    // refreshDevice block these signals while they refill the lists.
    connect(deviceList_, &QComboBox::currentIndexChanged, this,
            Handler([this] { onDeviceChanged(); }));
    connect(inputList_, &QComboBox::currentIndexChanged, this,
            Handler([this] { onInputChanged(); }));
    connect(captureButton_, &QPushButton::clicked, this, Handler([this] { toggleCapture(); }));
    connect(browseButton_, &QToolButton::clicked, this, Handler([this] { chooseOutputFile(); }));
    connect(pollTimer_, &QTimer::timeout, this, Handler([this] { onPollTick(); }));
}

void MotionDetectorWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show centres the window and lists devices; later shows keep the position and
    // the current list.
    if (!activated_) {
        activated_ = true;
        if (const QScreen* screen = this->screen()) {
            move(screen->availableGeometry().center() - rect().center());
        }
        listDevices();
    }
}

void MotionDetectorWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    onResized();
}

void MotionDetectorWindow::onResized() {
    const int w = std::max(width(), kMinWidth);
    const int h = std::max(height(), kMinHeight);
    // A size below the minimum is resized and left; the resize event this causes runs onResized
    // again with a size in range.
    if (w != width() || h != height()) {
        resize(w, h);
        return;
    }
    // With a window 700 wide, a 24-pixel browse button and a 70-pixel label, the file field gets
    // 700 - 360 - 24 - 70 = 246 pixels, but never less than 120.
    outputFileEdit_->setFixedWidth(std::max(
        120, w - 360 - browseButton_->sizeHint().width() - fileLabel_->sizeHint().width()));
    // The graph keeps at least its own kWidth and otherwise takes all width beyond 555 pixels.
    graphView_->setFixedWidth(std::max(MotionGraphView::kWidth, w - 555));
}

void MotionDetectorWindow::listDevices() {
    {
        // Blocking the combo stops onDeviceChanged from running during the clear and refill; the
        // formats and inputs are read once below, after the blocker goes out of scope.
        const QSignalBlocker block(deviceList_);
        devices_ = media::ListCaptureDevices();
        deviceList_->clear();
        for (const media::CaptureDeviceEntry& entry : devices_) {
            deviceList_->addItem(QString::fromStdString(entry.text));
        }
        // With no devices, index -1 leaves nothing selected, which refreshDevice treats as "no
        // device".
        deviceList_->setCurrentIndex(devices_.empty() ? -1 : 0);
        deviceList_->setToolTip(deviceList_->currentText());
    }
    // refreshDevice replaces device_ and then resets it, so it is skipped while a session exists.
    if (!capturing()) {
        refreshDevice();
    }
    captureButton_->setEnabled(!devices_.empty());
}

void MotionDetectorWindow::openDevice() {
    const int index = deviceList_->currentIndex();
    // refreshDevice already returns on index -1, so this throw is reached from other callers or
    // when the list and devices_ disagree.
    if (index < 0 || index >= static_cast<int>(devices_.size())) {
        throw Error("There is no capture device to connect to.");
    }
    device_ = media::OpenCaptureDevice(devices_[static_cast<std::size_t>(index)]);
    // Reapplies the input the user picked earlier, but only when it differs from the one the
    // device opened with.
    if (chosenInput_ && *chosenInput_ != device_->currentInput()) {
        device_->selectInput(*chosenInput_);
    }
}

void MotionDetectorWindow::refreshDevice() {
    // Without the blocker, clearing and refilling the inputs would run onInputChanged and
    // overwrite chosenInput_ with the refilled index.
    const QSignalBlocker blockInputs(inputList_);
    formatList_->clear();
    inputList_->clear();
    if (deviceList_->currentIndex() < 0) {
        return;
    }
    openDevice();
    for (const media::CaptureFormat& format : device_->formats()) {
        formatList_->addItem(QString::fromStdString(format.name + " " + SmallestToLargest(format)));
    }
    for (const std::string& input : device_->inputs()) {
        inputList_->addItem(QString::fromStdString(input));
    }
    // After openDevice this is the user's chosen input if one is set, otherwise the device's own.
    inputList_->setCurrentIndex(device_->currentInput());
    inputList_->setToolTip(inputList_->currentText());
    // Closing the device here leaves device_ null, so a later input change is only stored in
    // chosenInput_ until the next openDevice.
    device_.reset();
}

void MotionDetectorWindow::onDeviceChanged() {
    // While a session exists, device changes do not reread formats or inputs.
    if (capturing()) {
        return;
    }
    // A stored input index belongs to the previous device, so it is dropped before the new device
    // is read.
    chosenInput_.reset();
    refreshDevice();
    deviceList_->setToolTip(deviceList_->currentText());
}

void MotionDetectorWindow::onInputChanged() {
    chosenInput_ = inputList_->currentIndex();
    // With a device open the input switches at once; otherwise the choice waits for openDevice.
    if (device_) {
        device_->selectInput(*chosenInput_);
    }
    inputList_->setToolTip(inputList_->currentText());
}

void MotionDetectorWindow::chooseOutputFile() {
    const QString chosen = UserDialogs::instance().saveFile("Output file", outputFileEdit_->text(),
                                                            "AVI files (*.avi)", {"avi", true});
    // An empty result means the dialog was cancelled, and the current path is kept.
    if (!chosen.isEmpty()) {
        outputFileEdit_->setText(chosen);
        outputFileEdit_->setToolTip(chosen);
    }
}

void MotionDetectorWindow::showMode(MotionMode mode) {
    struct Look {
        const char* text;
        QColor colour;
    };
    // The table is indexed by the mode cast to int, so its order must match MotionMode's values:
    // Pause green, Learning yellow, Recording red.
    static const Look looks[] = {
        {"Pause", QColor(0, 128, 0)},
        {"Learning", QColor(255, 255, 0)},
        {"Recording", QColor(255, 0, 0)},
    };
    const Look& look = looks[static_cast<int>(mode)];
    modeLabel_->setText(look.text);
    QPalette palette = modeLabel_->palette();
    palette.setColor(QPalette::Window, look.colour);
    // Learning gets black text because white would be hard to read on yellow.
    palette.setColor(QPalette::WindowText, mode == MotionMode::Learning ? Qt::black : Qt::white);
    modeLabel_->setPalette(palette);
}

const Image& MotionDetectorWindow::graph() const {
    return graphView_->graph();
}

void MotionDetectorWindow::done(int result) {
    // A failing stop is reported but does not block the close, so the window still closes.
    if (capturing()) {
        try {
            stopCapture();
        } catch (const std::exception& e) {
            ShowError(e);
        }
    }
    QDialog::done(result);
}

void MotionDetectorWindow::shutDown() {
    // The timer is stopped first so no poll tick runs while the session is released, then the
    // session goes, then the device.
    pollTimer_->stop();
    // Without a window to say it in, a recording's error goes unreported
    // here; done() has reported it on every normal close.
    session_.reset();
    device_.reset();
}

}  // namespace rw::ui
