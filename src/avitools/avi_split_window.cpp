#include "avitools/avi_split_window.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "core/base/error.h"
#include "core/rules/split_progress.h"
#include "media/avi/avi_splitter.h"
#include "ui/handler.h"
#include "ui/tab_order.h"
#include "ui/user_dialogs.h"
#include "ui/window_actions.h"

namespace rw::ui {
namespace {

constexpr const char* kAviFilter = "AVI files (*.avi)";
constexpr const char* kMp3Filter = "MP3 files (*.mp3)";

std::filesystem::path LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The folder a picker opens in: that of the name already in `edit`, if any.
QString FolderOf(const QLineEdit* edit) {
    return edit->text().isEmpty() ? QString() : QFileInfo(edit->text()).absolutePath();
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // No button is the dialog's default: Enter after typing a name must not
    // start a split. keyPressEvent lets Enter press the button that has focus.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

AviSplitWindow::AviSplitWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("SplitForm");
    setWindowTitle("Split AVI file into audio and video files");

    note_ = new QLabel(
        "if \"Source.avi\" is DivX/mp3, then result will be \n- Video.avi (DivX) \n- Audio.mp3 "
        "(mp3)",
        this);
    note_->setObjectName("Note");
    note_->setWordWrap(true);

    // Made in the order Tab moves in: each name, then its picker.
    auto makeRow = [this](QLabel*& label, const char* labelName, const QString& caption,
                          QLineEdit*& edit, const char* editName, QPushButton*& button,
                          const char* buttonName) {
        label = new QLabel(caption, this);
        label->setObjectName(labelName);
        edit = new QLineEdit(this);
        edit->setObjectName(editName);
        label->setBuddy(edit);
        button = MakeButton(this, buttonName, "Open");
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(button);
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        column->addWidget(label);
        column->addLayout(row);
        return column;
    };
    QLayout* source = makeRow(sourceLabel_, "Label1", "Source AVI file", sourceField_, "Edit1",
                              chooseSourceButton_, "Button2");
    QLayout* video = makeRow(videoOutputLabel_, "Label2", "AVI Video output", videoOutputField_,
                             "Edit2", chooseVideoOutputButton_, "Button3");
    QLayout* audio = makeRow(audioOutputLabel_, "Label3", "Audio output", audioOutputField_,
                             "Edit3", chooseAudioOutputButton_, "Button4");

    runButton_ = MakeButton(this, "Button1", "Run");
    pauseButton_ = MakeButton(this, "Button5", "Pause");
    closeButton_ = MakeButton(this, "Button6", "Close");
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName("progress1");
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    statusLabel_ = new QLabel("Closed", this);
    statusLabel_->setObjectName("Label4");
    progressTimer_ = new QTimer(this);
    progressTimer_->setObjectName("Timer1");
    progressTimer_->setInterval(kPollMs);

    auto* commands = new QHBoxLayout;
    commands->addWidget(runButton_);
    commands->addWidget(pauseButton_);
    commands->addStretch(1);
    commands->addWidget(closeButton_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(8);
    layout->addWidget(note_);
    layout->addLayout(source);
    layout->addLayout(video);
    layout->addLayout(audio);
    layout->addStretch(1);
    layout->addLayout(commands);
    layout->addWidget(progressBar_);
    layout->addWidget(statusLabel_);

    resize(kWidth, kHeight);

    connect(runButton_, &QPushButton::clicked, this, Handler([this] { runSplit(); }));
    connect(chooseSourceButton_, &QPushButton::clicked, this, Handler([this] { chooseSource(); }));
    connect(chooseVideoOutputButton_, &QPushButton::clicked, this,
            Handler([this] { chooseVideoOutput(); }));
    connect(chooseAudioOutputButton_, &QPushButton::clicked, this,
            Handler([this] { chooseAudioOutput(); }));
    connect(pauseButton_, &QPushButton::clicked, this, Handler([this] { pauseSplit(); }));
    connect(closeButton_, &QPushButton::clicked, this, Handler([this] { abortAndClose(); }));
    connect(progressTimer_, &QTimer::timeout, this, Handler([this] { onProgressTick(); }));

    setTabOrder();
    InstallWindowActions(*this,
                         {{"runAction", QKeySequence(Qt::CTRL | Qt::Key_Return), runButton_}});
    sourceField_->setFocus();
}

AviSplitWindow::~AviSplitWindow() {
    releaseSplit();
}

void AviSplitWindow::setTabOrder() {
    SetTabOrder({sourceField_, chooseSourceButton_, videoOutputField_, chooseVideoOutputButton_,
                 audioOutputField_, chooseAudioOutputButton_, runButton_, pauseButton_,
                 closeButton_});
}

void AviSplitWindow::releaseSplit() {
    if (!splitter_) {
        return;
    }
    const std::unique_ptr<media::AviSplitter> held = std::move(splitter_);
    ++run_;  // its end, queued as it aborts, is not this window's business any more
    held->abort();
}

void AviSplitWindow::buildSplit(const QString& source) {
    if (!QFileInfo(source).isFile()) {
        return;
    }
    releaseSplit();
    try {
        splitter_ = std::make_unique<media::AviSplitter>(LocalPath(source));
    } catch (const Error&) {
        statusLabel_->setText("Closed");
        throw;
    }
    ++run_;
    started_ = false;
    videoOut_.clear();
    audioOut_.clear();
    if (!splitter_->hasVideo()) {
        UserDialogs::instance().information("Video pin not found");
        return;
    }
    videoOut_ = videoOutputField_->text();
    if (!splitter_->hasAudio()) {
        UserDialogs::instance().information("Audio pin not found");
        return;
    }
    audioOut_ = audioOutputField_->text();
}

bool AviSplitWindow::replaceConfirmed(const QLineEdit* output) const {
    const QString name = output->text();
    return !QFileInfo(name).isFile() ||
           UserDialogs::instance().confirm(name + " already exists.\nDo you want to replace it?");
}

void AviSplitWindow::runSplit() {
    if (!replaceConfirmed(videoOutputField_) || !replaceConfirmed(audioOutputField_)) {
        return;
    }
    statusLabel_->setText("Initializing...");
    buildSplit(sourceField_->text());
    if (!splitter_) {
        return;
    }
    // Only the sound was asked for and the source has none: "Audio pin not
    // found" has said so, and there is nothing to split.
    if (splitter_->hasVideo() && !splitter_->hasAudio() && videoOut_.isEmpty()) {
        releaseSplit();
        statusLabel_->setText("Closed");
        return;
    }
    if (splitter_->hasVideo()) {
        // A clip shorter than half a second still gets a bar of one second:
        // a range of 0..0 would show the busy animation instead of progress.
        progressBar_->setMaximum(std::max(1, SplitProgressSeconds(splitter_->duration())));
        progressTimer_->start();
    }
    statusLabel_->setText("Running...");
    if (started_) {
        splitter_->resume();
        return;
    }
    const int run = run_;
    try {
        splitter_->run(
            LocalPath(videoOut_), LocalPath(audioOut_), [this, run](const media::SplitEnd& end) {
                // Called on the splitter's thread. The window outlives every
                // split it holds (it aborts them before it goes), and a call
                // still queued when it goes is dropped with it.
                QMetaObject::invokeMethod(
                    this, [this, run, end] { splitEnded(run, end); }, Qt::QueuedConnection);
            });
        started_ = true;
    } catch (const Error&) {
        releaseSplit();
        progressTimer_->stop();
        progressBar_->setValue(0);
        statusLabel_->setText("Closed");
        throw;
    }
}

void AviSplitWindow::splitEnded(int run, const media::SplitEnd& end) {
    if (run != run_ || !splitter_) {
        return;
    }
    // A split that failed on the way (a full disk) put nothing in place.
    statusLabel_->setText(end.kind == media::SplitEnd::Kind::Failed ? "Closed" : "Completed");
    progressBar_->setValue(0);
    releaseSplit();
    progressTimer_->stop();
    const QString message = QString::fromStdString(end.message);
    if (end.kind == media::SplitEnd::Kind::Failed) {
        UserDialogs::instance().error(message);
    } else if (end.kind == media::SplitEnd::Kind::Completed && !message.isEmpty()) {
        UserDialogs::instance().information(message);
    }
}

// The bar follows the split; its end comes from the splitter itself, so both
// files are whole even when the last second rounds up to the bar's end early.
void AviSplitWindow::onProgressTick() {
    if (!splitter_ || !splitter_->hasVideo()) {
        return;
    }
    progressBar_->setValue(
        std::min(progressBar_->maximum(), SplitProgressSeconds(splitter_->position())));
}

void AviSplitWindow::chooseSource() {
    const QString path =
        UserDialogs::instance().openFile(sourceLabel_->text(), FolderOf(sourceField_), kAviFilter);
    if (!path.isEmpty()) {
        sourceField_->setText(path);
    }
}

// Run asks its own question before a file is replaced: the pickers do not.
void AviSplitWindow::chooseVideoOutput() {
    const QString path = UserDialogs::instance().saveFile(
        videoOutputLabel_->text(), videoOutputField_->text(), kAviFilter,
        {.defaultSuffix = "avi", .confirmReplace = false});
    if (!path.isEmpty()) {
        videoOutputField_->setText(path);
    }
}

void AviSplitWindow::chooseAudioOutput() {
    const QString path = UserDialogs::instance().saveFile(
        audioOutputLabel_->text(), audioOutputField_->text(), kMp3Filter,
        {.defaultSuffix = "mp3", .confirmReplace = false});
    if (!path.isEmpty()) {
        audioOutputField_->setText(path);
    }
}

void AviSplitWindow::pauseSplit() {
    if (splitter_) {
        splitter_->pause();
    }
}

void AviSplitWindow::abortAndClose() {
    releaseSplit();
    close();
}

void AviSplitWindow::done(int result) {
    releaseSplit();
    progressTimer_->stop();
    QDialog::done(result);
}

void AviSplitWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Centred on the screen rather than over the main window.
void AviSplitWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (centred_ || screen() == nullptr) {
        return;
    }
    centred_ = true;
    QRect frame = frameGeometry();
    frame.moveCenter(screen()->availableGeometry().center());
    move(frame.topLeft());
}

}  // namespace rw::ui
