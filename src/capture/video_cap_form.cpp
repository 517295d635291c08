/*
 * Builds and runs the video capture dialog: a scrolled control column beside a status line and a
 * scrolled CaptureView, with an output directory and format row below. The constructor builds the
 * widgets, quietly mirrors the main window's directory and format, connects handlers, installs
 * keys and calls FormCreate, which starts the clock timer. The first show centres the window and
 * runs FormActivate once to list devices and set date separators. Directory and format changes go
 * back through the optional link_ callbacks. FormDestroy, run by the destructor, stops the timers,
 * then the stream, then the recorder, and then drops the device.
 */
#include "capture/video_cap_form.h"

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

// Fixed width of the scrolled control column on the left.
constexpr int kLeftColumnWidth = 272;
constexpr int kOutputRowHeight = 30;
// Left and right window margin; FormResize subtracts it to turn window positions into output-row
// positions.
constexpr int kSideMargin = 4;

// autoDefault is off, so no button becomes the dialog's default on focus; Enter only clicks the
// focused button, through keyPressEvent.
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

// A string_view need not end in a null character, so its length is passed explicitly.
QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TVideoCapForm::TVideoCapForm(CaptureWindowLink link, const QString& outputDirectory,
                             int outputFormat, QWidget* parent)
    : QDialog(parent),
      link_(std::move(link)),
      codec_(media::RecordingCodec::Mpeg4Part2),
      recorder_(std::make_unique<media::MovieRecorder>()) {
    // Without a clock from the link, the window reads the local current time.
    if (!link_.now) {
        link_.now = [] { return QDateTime::currentDateTime(); };
    }
    setObjectName("VideoCapForm");
    setWindowTitle("Video capture");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    // The widgets exist before the mirrored values are set and before any handler is connected.
    buildControls();

    // Mirrored from the main window without reporting a change back to it.
    {
        const QSignalBlocker blockDirectory(DirectoryEdit1_->lineEdit());
        const QSignalBlocker blockFormat(ComboBox6_);
        DirectoryEdit1_->setText(outputDirectory);
        // The index is taken as the OutputFormat number, matching the list buildOutputRow fills in
        // enum order.
        ComboBox6_->setCurrentIndex(outputFormat);
    }
    connectHandlers();
    installKeys();
    setMinimumSize(kWidth, kMinHeight);
    resize(kWidth, kHeight);
    // FormCreate runs last because it uses the timers and combo boxes built above.
    FormCreate();
}

// FormDestroy runs in the destructor body, while every child widget and timer still exists.
TVideoCapForm::~TVideoCapForm() {
    FormDestroy();
}

void TVideoCapForm::buildControls() {
    auto* deviceRow = new QHBoxLayout;
    auto* inputLabel = MakeLabel(this, "Label1", "Video input:");
    ComboBox2_ = new QComboBox(this);
    ComboBox2_->setObjectName("ComboBox2");
    // Long device names must not widen the control column.
    ComboBox2_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The list's width is sized for 12 characters plus an icon.
    ComboBox2_->setMinimumContentsLength(12);
    inputLabel->setBuddy(ComboBox2_);
    deviceRow->addWidget(inputLabel);
    deviceRow->addWidget(ComboBox2_, 1);

    configureGroup_ = new QGroupBox(" Configure ", this);
    configureGroup_->setObjectName("GroupBox1");
    btSource_ = MakeButton(configureGroup_, "btSource", "Source...");
    btFormat_ = MakeButton(configureGroup_, "btFormat", "Format...");
    btDisplay_ = MakeButton(configureGroup_, "btDisplay", "Display...");
    auto* configure = new QHBoxLayout(configureGroup_);
    configure->setContentsMargins(6, 4, 6, 6);
    configure->addWidget(btSource_);
    configure->addWidget(btFormat_);
    configure->addWidget(btDisplay_);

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
    auto* leftArea = new QScrollArea(this);
    leftArea->setObjectName("ControlArea");
    leftArea->setFrameShape(QFrame::NoFrame);
    leftArea->setWidgetResizable(true);
    leftArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    leftArea->setWidget(left);
    // The column keeps a fixed width, so only the picture side grows with the window; a column
    // taller than the window scrolls vertically.
    leftArea->setFixedWidth(kLeftColumnWidth);

    // Label6 receives the capture name on each clock tick and Label8 messages such as the
    // no-device text; FormCreate clears both.
    Label6_ = MakeLabel(this, "Label6", {});
    Label8_ = MakeLabel(this, "Label8", {});
    QFont bold = Label8_->font();
    bold.setBold(true);
    Label8_->setFont(bold);
    Label5_ = MakeLabel(this, "Label5", "Video size:");
    // Label5 is built and placed but starts hidden.
    Label5_->setVisible(false);
    auto* status = new QHBoxLayout;
    status->addWidget(Label6_);
    status->addStretch(1);
    status->addWidget(Label8_);
    status->addSpacing(12);
    status->addWidget(Label5_);

    // The view is not resized by its area, so a picture larger than the area can be scrolled, and
    // a smaller one is centred.
    ImageEnVideoView1_ = new CaptureView;
    pictureArea_ = new QScrollArea(this);
    pictureArea_->setObjectName("PictureArea");
    pictureArea_->setAlignment(Qt::AlignCenter);
    pictureArea_->setFrameShape(QFrame::NoFrame);
    pictureArea_->setBackgroundRole(QPalette::Mid);
    pictureArea_->setWidget(ImageEnVideoView1_);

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

    // Timer1 drives the clock label, PreviewTimer takes its interval from preview_, and LedTimer
    // blinks at kLedBlinkMs; none of them starts here.
    Timer1_ = new QTimer(this);
    Timer1_->setObjectName("Timer1");
    Timer1_->setInterval(kClockMs);
    PreviewTimer_ = new QTimer(this);
    PreviewTimer_->setObjectName("PreviewTimer");
    PreviewTimer_->setInterval(preview_.previewIntervalMs);
    IntervalTimer_ = new QTimer(this);
    IntervalTimer_->setObjectName("IntervalTimer");
    LedTimer_ = new QTimer(this);
    LedTimer_->setObjectName("LedTimer");
    LedTimer_->setInterval(kLedBlinkMs);

    // Focus moves down the control column and then along the output row; the hidden CheckBox1 is
    // left out.
    SetTabOrder({ComboBox2_,
                 btSource_,
                 btFormat_,
                 btDisplay_,
                 btnOnOff_,
                 btFreeze_,
                 btCapture_,
                 btSave_,
                 CheckBox2_,
                 CheckBox3_,
                 ComboBox1_,
                 btCaptureCycle_,
                 btSaveCycle_,
                 btStop_,
                 Edit1_,
                 FrameEdit_,
                 CheckBox4_,
                 btCompress_,
                 btRecord_,
                 DirectoryEdit1_->lineEdit(),
                 DirectoryEdit1_->browseButton(),
                 ComboBox6_});
}

QWidget* TVideoCapForm::buildStillColumn() {
    auto* still = new QWidget;
    still->setObjectName("StillPanel");
    btnOnOff_ = MakeButton(still, "btnOnOff", "Show Video");
    btFreeze_ = MakeButton(still, "btFreeze", "Freeze");
    btCapture_ = MakeButton(still, "btCapture", "Capture", "Captures a current image");
    btSave_ = MakeButton(still, "btSave", "Save", "Saves a current image");
    CheckBox2_ = MakeCheckBox(still, "CheckBox2", "Add Date", "Adds date stamp to images");
    CheckBox3_ = MakeCheckBox(still, "CheckBox3", "Add Time", "Adds time stamp to images");
    // CheckBox1 is connected in connectHandlers but is hidden and not added to the grid.
    CheckBox1_ =
        MakeCheckBox(still, "CheckBox1", "Overlay", "Sending video input to video card directly");
    CheckBox1_->setVisible(false);

    auto* grid = new QGridLayout(still);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    grid->addWidget(btnOnOff_, 0, 0);
    grid->addWidget(btFreeze_, 0, 1);
    grid->addWidget(btCapture_, 1, 0);
    grid->addWidget(btSave_, 1, 1);
    grid->addWidget(CheckBox2_, 2, 0);
    grid->addWidget(CheckBox3_, 2, 1);
    return still;
}

QGroupBox* TVideoCapForm::buildRepetitiveGroup() {
    repetitiveGroup_ = new QGroupBox(" Repetitive operation ");
    repetitiveGroup_->setObjectName("GroupBox2");
    auto* intervalLabel = MakeLabel(repetitiveGroup_, "Label2", "Sampling Interval:");
    ComboBox1_ = new QComboBox(repetitiveGroup_);
    ComboBox1_->setObjectName("ComboBox1");
    for (const SamplingInterval& interval : kSamplingIntervals) {
        ComboBox1_->addItem(FromView(interval.text));
    }
    // kDefaultSamplingInterval indexes kSamplingIntervals, whose order fills the list.
    ComboBox1_->setCurrentIndex(kDefaultSamplingInterval);
    intervalLabel->setBuddy(ComboBox1_);
    btCaptureCycle_ = MakeButton(repetitiveGroup_, "btCaptureCycle", "Capture",
                                 "Captures an images at a regular interval");
    btSaveCycle_ = MakeButton(repetitiveGroup_, "btSaveCycle", "Save",
                              "Saves an images at a regular interval to disk");

    ProgressPanel_ = new QWidget(repetitiveGroup_);
    ProgressPanel_->setObjectName("ProgressPanel");
    btStop_ = MakeButton(ProgressPanel_, "btStop", "Stop");
    ProgressBar_ = new QProgressBar(ProgressPanel_);
    ProgressBar_->setObjectName("ProgressBar");
    ProgressBar_->setRange(0, 10);
    ProgressBar_->setValue(0);
    ProgressBar_->setTextVisible(false);
    auto* progress = new QHBoxLayout(ProgressPanel_);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->addWidget(btStop_);
    progress->addWidget(ProgressBar_, 1);
    // Hidden, it keeps its place, so the group does not jump when a cycle starts.
    QSizePolicy keepPlace = ProgressPanel_->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    ProgressPanel_->setSizePolicy(keepPlace);
    ProgressPanel_->setVisible(false);

    auto* grid = new QGridLayout(repetitiveGroup_);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setSpacing(4);
    grid->addWidget(intervalLabel, 0, 0);
    grid->addWidget(ComboBox1_, 0, 1);
    grid->addWidget(btCaptureCycle_, 1, 0);
    grid->addWidget(btSaveCycle_, 1, 1);
    grid->addWidget(ProgressPanel_, 2, 0, 1, 2);
    return repetitiveGroup_;
}

QGroupBox* TVideoCapForm::buildMovieGroup() {
    movieGroup_ = new QGroupBox(" Movie capture ");
    movieGroup_->setObjectName("GroupBox3");
    auto* fileLabel = MakeLabel(movieGroup_, "Label3", "Output file:");
    Edit1_ = new QLineEdit(movieGroup_);
    Edit1_->setObjectName("Edit1");
    fileLabel->setBuddy(Edit1_);
    auto* rateLabel = MakeLabel(movieGroup_, "Label4", "FrameRate:");
    FrameEdit_ = new QSpinBox(movieGroup_);
    FrameEdit_->setObjectName("FrameEdit");
    // The rate is limited to what MovieRecorder accepts and starts at 15; FormActivate sets 15
    // again on the first show.
    FrameEdit_->setRange(1, media::MovieRecorder::kMaxFramesPerSecond);
    FrameEdit_->setValue(15);
    rateLabel->setBuddy(FrameEdit_);
    CheckBox4_ =
        MakeCheckBox(movieGroup_, "CheckBox4", "Audio", "captures audio input with video input");
    LED1_ = new BlinkingLed(movieGroup_);
    LED1_->setObjectName("LED1");
    btCompress_ = MakeButton(movieGroup_, "btCompress", "Compression...");
    btRecord_ = MakeButton(movieGroup_, "btRecord", "Record");
    // droppedLabel_ starts empty under the movie buttons, spanning both columns.
    droppedLabel_ = MakeLabel(movieGroup_, "DroppedLabel", {});

    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(FrameEdit_);
    rateRow->addSpacing(8);
    rateRow->addWidget(CheckBox4_);
    rateRow->addStretch(1);
    rateRow->addWidget(LED1_);

    auto* grid = new QGridLayout(movieGroup_);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setSpacing(4);
    grid->addWidget(fileLabel, 0, 0);
    grid->addWidget(Edit1_, 0, 1);
    grid->addWidget(rateLabel, 1, 0);
    grid->addLayout(rateRow, 1, 1);
    grid->addWidget(btCompress_, 2, 0);
    grid->addWidget(btRecord_, 2, 1);
    grid->addWidget(droppedLabel_, 3, 0, 1, 2);
    return movieGroup_;
}

QWidget* TVideoCapForm::buildOutputRow() {
    outputRow_ = new QWidget(this);
    outputRow_->setObjectName("OutputRow");
    // The row has a fixed height and no layout; FormResize places its three children with
    // setGeometry.
    outputRow_->setFixedHeight(kOutputRowHeight);
    outputLabel_ = MakeLabel(outputRow_, "Label7", "Output directory:");
    DirectoryEdit1_ = new DirectoryEdit(outputRow_);
    DirectoryEdit1_->setObjectName("DirectoryEdit1");
    DirectoryEdit1_->setToolTip("Output directory");
    outputLabel_->setBuddy(DirectoryEdit1_->lineEdit());
    ComboBox6_ = new QComboBox(outputRow_);
    ComboBox6_->setObjectName("ComboBox6");
    ComboBox6_->setToolTip("Output format");
    // Item i describes OutputFormat i, so the combo index and the format number are the same.
    for (int i = 0; i < kOutputFormatCount; ++i) {
        ComboBox6_->addItem(FromView(DescribeOutputFormat(static_cast<OutputFormat>(i)).listText));
    }
    return outputRow_;
}

// Each connection wraps its slot in Handler.
void TVideoCapForm::connectHandlers() {
    connect(btnOnOff_, &QPushButton::clicked, this, Handler([this] { btnOnOffClick(); }));
    connect(btFreeze_, &QPushButton::clicked, this, Handler([this] { btFreezeClick(); }));
    connect(btSource_, &QPushButton::clicked, this, Handler([this] { btSourceClick(); }));
    connect(btFormat_, &QPushButton::clicked, this, Handler([this] { btFormatClick(); }));
    connect(btDisplay_, &QPushButton::clicked, this, Handler([this] { btDisplayClick(); }));
    connect(CheckBox1_, &QCheckBox::clicked, this, Handler([this] { CheckBox1Click(); }));
    connect(ComboBox2_, &QComboBox::currentIndexChanged, this,
            Handler([this] { ComboBox2Change(); }));
    connect(btCapture_, &QPushButton::clicked, this, Handler([this] { btCaptureClick(); }));
    connect(btSave_, &QPushButton::clicked, this, Handler([this] { btSaveClick(); }));
    connect(DirectoryEdit1_->lineEdit(), &QLineEdit::textChanged, this,
            Handler([this] { DirectoryEdit1Change(); }));
    connect(ComboBox6_, &QComboBox::currentIndexChanged, this,
            Handler([this] { ComboBox6Change(); }));
    connect(Timer1_, &QTimer::timeout, this, Handler([this] { Timer1Timer(); }));
    connect(PreviewTimer_, &QTimer::timeout, this, Handler([this] { PreviewTimerTimer(); }));
    connect(ComboBox1_, &QComboBox::currentIndexChanged, this,
            Handler([this] { ComboBox1Change(); }));
    connect(btCaptureCycle_, &QPushButton::clicked, this,
            Handler([this] { btCaptureCycleClick(); }));
    connect(btSaveCycle_, &QPushButton::clicked, this, Handler([this] { btSaveCycleClick(); }));
    connect(btStop_, &QPushButton::clicked, this, Handler([this] { btStopClick(); }));
    connect(IntervalTimer_, &QTimer::timeout, this, Handler([this] { IntervalTimerTimer(); }));
    connect(btRecord_, &QPushButton::clicked, this, Handler([this] { btRecordClick(); }));
    connect(btCompress_, &QPushButton::clicked, this, Handler([this] { btCompressClick(); }));
    connect(LedTimer_, &QTimer::timeout, this, Handler([this] { LedTimerTimer(); }));
    // deviceFailed uses Qt's automatic connection, so an emit from another thread runs
    // onDeviceFailed on this window's thread.
    connect(this, &TVideoCapForm::deviceFailed, this,
            Handler([this](const QString& message) { onDeviceFailed(message); }));
}

void TVideoCapForm::installKeys() {
    // Key C presses Capture, S presses Save and Space presses Record.
    InstallWindowActions(*this, {
                                    {"captureAction", QKeySequence(Qt::Key_C), btCapture_},
                                    {"saveAction", QKeySequence(Qt::Key_S), btSave_},
                                    {"recordAction", QKeySequence(Qt::Key_Space), btRecord_},
                                });
}

// Resets state for a fresh window: the date and time texts read "0" until the first refresh, the
// status labels and requests_ are emptied, ComboBox1Change applies the default sampling interval,
// and the clock timer starts.
void TVideoCapForm::FormCreate() {
    DateText_ = "0";
    TimeText_ = "0";
    Label6_->clear();
    Label8_->clear();
    requests_ = {};
    ComboBox1Change();
    Timer1_->start();
}

void TVideoCapForm::FormActivate() {
    // Runs once, on the first show; later shows return here.
    if (activated_) {
        return;
    }
    activated_ = true;
    Edit1_->setText("Capture.avi");
    FrameEdit_->setValue(15);

    // Devices are listed on the first show. Filling the combo under a signal blocker keeps
    // ComboBox2Change from running for each added entry, and index -1 leaves nothing selected when
    // there are no devices.
    devices_ = media::ListCaptureDevices();
    {
        const QSignalBlocker block(ComboBox2_);
        ComboBox2_->clear();
        for (const media::CaptureDeviceEntry& entry : devices_) {
            ComboBox2_->addItem(QString::fromStdString(entry.text));
        }
        ComboBox2_->setCurrentIndex(devices_.empty() ? -1 : 0);
    }
    // Only the still buttons and the repetitive and movie groups follow device presence here; the
    // device list and Configure buttons are not touched.
    enableDeviceControls(!devices_.empty());
    // Greyed buttons alone would not say why nothing can be shown.
    if (devices_.empty()) {
        Label8_->setText(kNoDeviceText);
    }

    // Dates and times in names and stamps use "." between their fields,
    // whatever the user's locale writes there, from now on.
    UseDotSeparators();
    // The texts are refreshed only after the separators change, so the first texts already use
    // dots.
    refreshDateAndTime();
}

void TVideoCapForm::enableDeviceControls(bool haveDevice) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             btCapture_, btSave_, btFreeze_, btnOnOff_, repetitiveGroup_, movieGroup_}) {
        control->setEnabled(haveDevice);
    }
}

void TVideoCapForm::refreshDateAndTime() {
    // link_.now is always set, because the constructor supplies a default when the link has none.
    const QDateTime now = link_.now();
    DateText_ = ShortDateText(now.date());
    TimeText_ = LongTimeText(now.time());
}

void TVideoCapForm::Timer1Timer() {
    // Timer1 starts in the constructor, but the label stays empty until FormActivate has run.
    if (!activated_) {
        return;
    }
    refreshDateAndTime();
    Label6_->setText(
        QString::fromStdString(CaptureName(DateText_.toStdString(), TimeText_.toStdString())));
}

void TVideoCapForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!activated_) {
        // Moves the window's centre to the centre of the available screen area, once, before the
        // one-time activation; with no screen the window stays where it is.
        if (const QScreen* screen = this->screen()) {
            move(screen->availableGeometry().center() - rect().center());
        }
        FormActivate();
    }
}

void TVideoCapForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

void TVideoCapForm::FormResize() {
    // LayOutCaptureWindow can return another size; resize then leads to another resizeEvent, and
    // the pass whose size matches places the row.
    const CaptureWindowLayout layout = LayOutCaptureWindow(width(), height());
    if (layout.width != width() || layout.height != height()) {
        resize(layout.width, layout.height);
        return;
    }
    // The row spans the window less the margins; its controls are placed
    // from the window's edges.
    const int comboLeft = layout.formatListLeft - kSideMargin;
    // With width 800, formatListLeft 600 and directoryEditWidth 300: comboLeft is 596, rowWidth
    // 792 and editLeft 296. The label is then 292 wide and the combo 196 wide from 596, and the
    // 3-pixel insets centre 24-pixel controls in the 30-pixel row.
    const int rowWidth = width() - 2 * kSideMargin;
    const int editLeft = comboLeft - layout.directoryEditWidth;
    // max keeps the label width from going negative when the edit starts within 4 pixels of the
    // row's left edge.
    outputLabel_->setGeometry(0, 0, std::max(0, editLeft - 4), kOutputRowHeight);
    DirectoryEdit1_->setGeometry(editLeft, 3, layout.directoryEditWidth, kOutputRowHeight - 6);
    ComboBox6_->setGeometry(comboLeft, 3, rowWidth - comboLeft, kOutputRowHeight - 6);
    // The picture area has its new size once the layout has run.
    QMetaObject::invokeMethod(
        this, [this] { fitView(); }, Qt::QueuedConnection);
}

void TVideoCapForm::keyPressEvent(QKeyEvent* event) {
    // Enter in a field must not press a button; Escape closes as usual.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter is consumed either way: QDialog never sees it, so it cannot press a default
        // button.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

void TVideoCapForm::DirectoryEdit1Change() {
    // The callbacks are optional; without one the change stays in this window.
    if (link_.setOutputDirectory) {
        link_.setOutputDirectory(DirectoryEdit1_->text());
    }
}

void TVideoCapForm::ComboBox6Change() {
    if (link_.setOutputFormat) {
        link_.setOutputFormat(ComboBox6_->currentIndex());
    }
}

void TVideoCapForm::runModal(QDialog& dialog) {
    // The link may run the dialog its own way; otherwise it runs modally with exec.
    if (link_.runModal) {
        link_.runModal(dialog);
    } else {
        dialog.exec();
    }
}

void TVideoCapForm::FormDestroy() {
    // The timers stop first, so no tick runs while the stream, recorder and device are torn down.
    IntervalTimer_->stop();
    LedTimer_->stop();
    Timer1_->stop();
    PreviewTimer_->stop();
    // The device's thread ends before the recorder it feeds is closed.
    stopStream();
    if (recorder_->isOpen()) {
        // A std::exception from close stops here, since this also runs from the destructor.
        try {
            recorder_->close();
        } catch (const std::exception&) {
            // The window is going; the movie of what was written is in place.
        }
    }
    // The device goes after the stream that reads it and the recorder it fed, and the held still
    // picture is dropped.
    device_.reset();
    Still_ = Image();
}

}  // namespace rw::ui
