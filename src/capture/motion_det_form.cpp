/*
 * Builds the motion detector window: a source panel for the capture device, its input and a
 * picture size; frame rate and margin settings; a checkable Capture button beside a coloured mode
 * label; an output file row; a motion graph; and the live picture view. On first show it lists the
 * devices and, unless capturing, briefly opens the selected one to fill the format list and the
 * input combo, then releases it. An input the user picks is kept in chosenInput_ and applied
 * whenever the device is opened. Closing the window stops a running capture and reports any error;
 * destruction stops the poll timer and releases the session and the device.
 */
#include "capture/motion_det_form.h"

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

QLineEdit* MakeSizeEdit(QWidget* parent, const char* name, const QString& text) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setMaximumWidth(56);
    return edit;
}

// "160x120 to 640x480": the smallest and largest width and height a format offers.
std::string SmallestToLargest(const media::CaptureFormat& format) {
    media::FrameSize least;
    media::FrameSize most;
    // A range gives its minimum and maximum as they are. For a discrete list, widths and heights
    // are minimised and maximised separately, so 640x480 and 320x600 give "320x480 to 640x600", a
    // pair that need not itself be offered. With neither, both stay default FrameSize values.
    if (format.sizes.range) {
        least = format.sizes.range->min;
        most = format.sizes.range->max;
    } else if (!format.sizes.discrete.empty()) {
        least = most = format.sizes.discrete.front();
        for (const media::FrameSize& size : format.sizes.discrete) {
            least = {std::min(least.width, size.width), std::min(least.height, size.height)};
            most = {std::max(most.width, size.width), std::max(most.height, size.height)};
        }
    }
    return std::to_string(least.width) + "x" + std::to_string(least.height) + " to " +
           std::to_string(most.width) + "x" + std::to_string(most.height);
}

}  // namespace

TMotionDetForm::TMotionDetForm(QWidget* parent, std::shared_ptr<media::CaptureClock> clock)
    : QDialog(parent), clock_(clock ? std::move(clock) : media::SteadyCaptureClock()) {
    setObjectName("MotionDetForm");
    setWindowTitle("Motion Detector");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    buildControls();
    connectHandlers();
    // Space starts and stops, as the Capture button does.
    InstallWindowActions(*this, {{"captureAction", QKeySequence(Qt::Key_Space), btCapture_}});
    setMinimumSize(kMinWidth, kMinHeight);
    resize(kWidth, kHeight);
    // The mode label starts as Pause, white on green.
    showMode(MotionMode::Pause);
}

TMotionDetForm::~TMotionDetForm() {
    // Runs while the child widgets and PollTimer_ still exist, stopping the timer and releasing
    // the session and the device before the members and children are destroyed.
    FormDestroy();
}

void TMotionDetForm::buildControls() {
    auto* source = new QGroupBox(" Source ", this);
    source->setObjectName("GroupBox1");
    ComboBox1_ = new QComboBox(source);
    ComboBox1_->setObjectName("ComboBox1");
    // A long device name does not widen the combo past about 14 characters; FormActivate and
    // ComboBox1Change put the full name in the tooltip.
    ComboBox1_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBox1_->setMinimumContentsLength(14);
    auto* inputLabel = MakeLabel(source, "Label1", "Video Input");
    inputLabel->setBuddy(ComboBox1_);
    ListBox1_ = new QListWidget(source);
    ListBox1_->setObjectName("ListBox1");
    auto* formatsLabel = MakeLabel(source, "Label2", "Supported formats:");
    formatsLabel->setBuddy(ListBox1_);
    Edit1_ = MakeSizeEdit(source, "Edit1", "320");
    Edit2_ = MakeSizeEdit(source, "Edit2", "240");
    auto* widthLabel = MakeLabel(source, "Label5", "Width");
    widthLabel->setBuddy(Edit1_);
    auto* heightLabel = MakeLabel(source, "Label6", "Height");
    heightLabel->setBuddy(Edit2_);
    ComboBox2_ = new QComboBox(source);
    ComboBox2_->setObjectName("ComboBox2");
    auto* videoSourceLabel = MakeLabel(source, "Label3", "Video Source");
    videoSourceLabel->setBuddy(ComboBox2_);

    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(widthLabel);
    sizeRow->addWidget(Edit1_);
    sizeRow->addSpacing(6);
    sizeRow->addWidget(heightLabel);
    sizeRow->addWidget(Edit2_);
    sizeRow->addStretch(1);
    auto* sourceGrid = new QGridLayout(source);
    sourceGrid->setContentsMargins(6, 4, 6, 6);
    sourceGrid->setSpacing(4);
    sourceGrid->addWidget(inputLabel, 0, 0);
    sourceGrid->addWidget(ComboBox1_, 0, 1);
    sourceGrid->addWidget(formatsLabel, 1, 0, 1, 2);
    sourceGrid->addWidget(ListBox1_, 2, 0, 1, 2);
    sourceGrid->addLayout(sizeRow, 3, 0, 1, 2);
    sourceGrid->addWidget(videoSourceLabel, 4, 0);
    sourceGrid->addWidget(ComboBox2_, 4, 1);
    source->setFixedWidth(260);
    ListBox1_->setFixedHeight(58);

    FrameEdit_ = new QSpinBox(this);
    FrameEdit_->setObjectName("FrameEdit");
    // The upper bound follows media::MovieRecorder::kMaxFramesPerSecond, so the box cannot hold a
    // rate above it.
    FrameEdit_->setRange(1, media::MovieRecorder::kMaxFramesPerSecond);
    FrameEdit_->setValue(10);
    FrameEdit_->setToolTip("Frames per second written into the movie");
    auto* rateLabel = MakeLabel(this, "Label7", "FrameRate:");
    rateLabel->setBuddy(FrameEdit_);
    MarginEdit_ = new QDoubleSpinBox(this);
    MarginEdit_->setObjectName("MarginEdit");
    MarginEdit_->setRange(0.0, 0.1);
    MarginEdit_->setDecimals(3);
    MarginEdit_->setSingleStep(0.005);
    MarginEdit_->setValue(0.0);
    MarginEdit_->setToolTip(
        "Records only when a frame is less alike than the learned threshold by this much; "
        "raise it when noise or flicker records a still scene");
    auto* marginLabel = MakeLabel(this, "Label8", "Margin:");
    marginLabel->setBuddy(MarginEdit_);

    btCapture_ = new QPushButton("Capture", this);
    btCapture_->setObjectName("btCapture");
    btCapture_->setCheckable(true);
    // Not auto-default, so Enter in one of the edits does not press Capture; Space does, through
    // the window action.
    btCapture_->setAutoDefault(false);
    ModeLabel_ = MakeLabel(this, "ModeLabel", "Pause");
    ModeLabel_->setToolTip("Status");
    QFont bold = ModeLabel_->font();
    bold.setBold(true);
    // 1.3 times the label's font, so 9 pt becomes 11.7 pt.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    ModeLabel_->setFont(bold);
    ModeLabel_->setAlignment(Qt::AlignCenter);
    // Needed for the Window colour that showMode puts in the palette to paint the background;
    // without it only the text colour would change.
    ModeLabel_->setAutoFillBackground(true);
    ModeLabel_->setMinimumWidth(90);
    Label4_ = MakeLabel(this, "Label4", {});
    droppedLabel_ = MakeLabel(this, "DroppedLabel", {});

    fileLabel_ = MakeLabel(this, "Label9", "Output file:");
    // The tooltip repeats the full path because the edit may be too narrow to show it.
    FilenameEdit1_ = new QLineEdit(QDir::homePath() + "/cap.avi", this);
    FilenameEdit1_->setObjectName("FilenameEdit1");
    FilenameEdit1_->setToolTip(FilenameEdit1_->text());
    fileLabel_->setBuddy(FilenameEdit1_);
    browse_ = new QToolButton(this);
    browse_->setObjectName("FilenameEdit1Browse");
    browse_->setText("...");
    browse_->setToolTip("Choose the output file");

    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(rateLabel);
    rateRow->addWidget(FrameEdit_);
    rateRow->addSpacing(10);
    rateRow->addWidget(marginLabel);
    rateRow->addWidget(MarginEdit_);
    rateRow->addStretch(1);
    auto* fileRow = new QHBoxLayout;
    fileRow->setSpacing(2);
    fileRow->addWidget(fileLabel_);
    fileRow->addWidget(FilenameEdit1_);
    fileRow->addWidget(browse_);
    fileRow->addStretch(1);
    auto* captureRow = new QHBoxLayout;
    captureRow->addWidget(btCapture_);
    captureRow->addWidget(ModeLabel_);
    captureRow->addStretch(1);
    auto* middle = new QVBoxLayout;
    middle->setSpacing(6);
    middle->addLayout(rateRow);
    middle->addLayout(captureRow);
    middle->addWidget(Label4_);
    middle->addWidget(droppedLabel_);
    middle->addStretch(1);

    ImageEnView3_ = new MotionGraphView(this);
    auto* graphColumn = new QVBoxLayout;
    graphColumn->addWidget(ImageEnView3_);
    graphColumn->addStretch(1);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(source);
    top->addLayout(middle, 1);
    top->addLayout(graphColumn);

    ImageEnView1_ = new CaptureView(this);
    ImageEnView1_->setObjectName("ImageEnView1");
    ImageEnView1_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addLayout(top);
    layout->addLayout(fileRow);
    layout->addWidget(ImageEnView1_, 1);

    PollTimer_ = new QTimer(this);
    PollTimer_->setObjectName("PollTimer");
    PollTimer_->setInterval(kPollMs);

    SetTabOrder({ComboBox1_, ListBox1_, Edit1_, Edit2_, ComboBox2_, FrameEdit_, MarginEdit_,
                 FilenameEdit1_, browse_, btCapture_});
}

void TMotionDetForm::connectHandlers() {
    connect(ComboBox1_, &QComboBox::currentIndexChanged, this,
            Handler([this] { ComboBox1Change(); }));
    connect(ComboBox2_, &QComboBox::currentIndexChanged, this,
            Handler([this] { ComboBox2Change(); }));
    connect(btCapture_, &QPushButton::clicked, this, Handler([this] { btCaptureClick(); }));
    connect(browse_, &QToolButton::clicked, this, Handler([this] { FilenameEdit1Browse(); }));
    connect(PollTimer_, &QTimer::timeout, this, Handler([this] { PollTimerTimer(); }));
}

void TMotionDetForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show centres the window and runs FormActivate; a later show after hiding
    // keeps its position and device list.
    if (!activated_) {
        activated_ = true;
        if (const QScreen* screen = this->screen()) {
            // Screen centre minus the window's own centre gives its top-left corner: 1920x1040
            // available and an 800x600 window give (960,520) - (399,299) = (561,221).
            move(screen->availableGeometry().center() - rect().center());
        }
        FormActivate();
    }
}

void TMotionDetForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

void TMotionDetForm::FormResize() {
    // The window is grown back if it is ever smaller than the minimum; the resize this causes
    // arrives as another resize event, which then lays out the width-dependent controls.
    const int w = std::max(width(), kMinWidth);
    const int h = std::max(height(), kMinHeight);
    if (w != width() || h != height()) {
        resize(w, h);
        return;
    }
    FilenameEdit1_->setFixedWidth(
        std::max(120, w - 360 - browse_->sizeHint().width() - fileLabel_->sizeHint().width()));
    // The graph widens with the window beyond 555 px of other content, but never below
    // MotionGraphView::kWidth.
    ImageEnView3_->setFixedWidth(std::max(MotionGraphView::kWidth, w - 555));
}

void TMotionDetForm::FormActivate() {
    {
        // Blocked so that clearing and refilling the combo does not run ComboBox1Change;
        // refreshDevice is called explicitly below instead.
        const QSignalBlocker block(ComboBox1_);
        devices_ = media::ListCaptureDevices();
        ComboBox1_->clear();
        for (const media::CaptureDeviceEntry& entry : devices_) {
            ComboBox1_->addItem(QString::fromStdString(entry.text));
        }
        // With no devices the combo has no selection, and refreshDevice then only clears the two
        // lists.
        ComboBox1_->setCurrentIndex(devices_.empty() ? -1 : 0);
        ComboBox1_->setToolTip(ComboBox1_->currentText());
    }
    // Skipped while capturing, because refreshDevice opens a new device into device_ and then
    // releases it, replacing the one in use.
    if (!capturing()) {
        refreshDevice();
    }
    // Capture is only possible when at least one device was found.
    btCapture_->setEnabled(!devices_.empty());
}

void TMotionDetForm::openDevice() {
    const int index = ComboBox1_->currentIndex();
    // An empty combo gives -1, which ends in an Error instead of an out-of-range index.
    if (index < 0 || index >= static_cast<int>(devices_.size())) {
        throw Error("There is no capture device to connect to.");
    }
    device_ = media::OpenCaptureDevice(devices_[static_cast<std::size_t>(index)]);
    // A remembered input is applied only when it differs from the device's current one.
    if (chosenInput_ && *chosenInput_ != device_->currentInput()) {
        device_->selectInput(*chosenInput_);
    }
}

void TMotionDetForm::refreshDevice() {
    // Blocked so that refilling the combo does not run ComboBox2Change and record the device's
    // default input as the user's choice in chosenInput_.
    const QSignalBlocker blockInputs(ComboBox2_);
    ListBox1_->clear();
    ComboBox2_->clear();
    if (ComboBox1_->currentIndex() < 0) {
        return;
    }
    // An Error from openDevice propagates to the caller with both lists already cleared.
    openDevice();
    for (const media::CaptureFormat& format : device_->formats()) {
        ListBox1_->addItem(QString::fromStdString(format.name + " " + SmallestToLargest(format)));
    }
    for (const std::string& input : device_->inputs()) {
        ComboBox2_->addItem(QString::fromStdString(input));
    }
    ComboBox2_->setCurrentIndex(device_->currentInput());
    ComboBox2_->setToolTip(ComboBox2_->currentText());
    // The device was opened only to read its formats and inputs; device_ is null again afterwards.
    device_.reset();
}

void TMotionDetForm::ComboBox1Change() {
    // Ignored mid-capture for the same reason as in FormActivate: refreshDevice would replace and
    // then release the device in use.
    if (capturing()) {
        return;
    }
    // A newly picked device starts on its own current input, so the previous device's input choice
    // is forgotten.
    chosenInput_.reset();
    refreshDevice();
    ComboBox1_->setToolTip(ComboBox1_->currentText());
}

void TMotionDetForm::ComboBox2Change() {
    // Remembered even when no device is open, so openDevice applies it next time; an open device
    // switches at once.
    chosenInput_ = ComboBox2_->currentIndex();
    if (device_) {
        device_->selectInput(*chosenInput_);
    }
    ComboBox2_->setToolTip(ComboBox2_->currentText());
}

void TMotionDetForm::FilenameEdit1Browse() {
    const QString chosen = UserDialogs::instance().saveFile("Output file", FilenameEdit1_->text(),
                                                            "AVI files (*.avi)", {"avi", true});
    // An empty result leaves the current file name as it was.
    if (!chosen.isEmpty()) {
        FilenameEdit1_->setText(chosen);
        FilenameEdit1_->setToolTip(chosen);
    }
}

void TMotionDetForm::showMode(MotionMode mode) {
    struct Look {
        const char* text;
        QColor colour;
    };
    // Indexed by the mode's integer value, so the rows have to follow MotionMode's enumerator
    // values.
    static const Look looks[] = {
        {"Pause", QColor(0, 128, 0)},
        {"Learning", QColor(255, 255, 0)},
        {"Recording", QColor(255, 0, 0)},
    };
    const Look& look = looks[static_cast<int>(mode)];
    ModeLabel_->setText(look.text);
    QPalette palette = ModeLabel_->palette();
    palette.setColor(QPalette::Window, look.colour);
    // Black text on the yellow of Learning, white on the green and red of the other modes.
    palette.setColor(QPalette::WindowText, mode == MotionMode::Learning ? Qt::black : Qt::white);
    ModeLabel_->setPalette(palette);
}

const Image& TMotionDetForm::graph() const {
    return ImageEnView3_->graph();
}

void TMotionDetForm::done(int result) {
    // A failure while stopping is shown but does not keep the window open; QDialog::done runs
    // either way.
    if (capturing()) {
        try {
            stopCapture();
        } catch (const std::exception& e) {
            ShowError(e);
        }
    }
    QDialog::done(result);
}

void TMotionDetForm::FormDestroy() {
    // The timer stops first, so no poll runs against a session that is being released.
    PollTimer_->stop();
    // Without a window to say it in, a recording's error goes unreported
    // here; done() has reported it on every normal close.
    session_.reset();
    device_.reset();
}

}  // namespace rw::ui
