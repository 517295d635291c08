#include "avitools/split_form.h"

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

TSplitForm::TSplitForm(QWidget* parent) : QDialog(parent) {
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
    QLayout* source =
        makeRow(Label1_, "Label1", "Source AVI file", Edit1_, "Edit1", Button2_, "Button2");
    QLayout* video =
        makeRow(Label2_, "Label2", "AVI Video output", Edit2_, "Edit2", Button3_, "Button3");
    QLayout* audio =
        makeRow(Label3_, "Label3", "Audio output", Edit3_, "Edit3", Button4_, "Button4");

    Button1_ = MakeButton(this, "Button1", "Run");
    Button5_ = MakeButton(this, "Button5", "Pause");
    Button6_ = MakeButton(this, "Button6", "Close");
    progress1_ = new QProgressBar(this);
    progress1_->setObjectName("progress1");
    progress1_->setRange(0, 100);
    progress1_->setValue(0);
    progress1_->setTextVisible(false);
    Label4_ = new QLabel("Closed", this);
    Label4_->setObjectName("Label4");
    Timer1_ = new QTimer(this);
    Timer1_->setObjectName("Timer1");
    Timer1_->setInterval(kPollMs);

    auto* commands = new QHBoxLayout;
    commands->addWidget(Button1_);
    commands->addWidget(Button5_);
    commands->addStretch(1);
    commands->addWidget(Button6_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(8);
    layout->addWidget(note_);
    layout->addLayout(source);
    layout->addLayout(video);
    layout->addLayout(audio);
    layout->addStretch(1);
    layout->addLayout(commands);
    layout->addWidget(progress1_);
    layout->addWidget(Label4_);

    resize(kWidth, kHeight);

    connect(Button1_, &QPushButton::clicked, this, Handler([this] { Button1Click(); }));
    connect(Button2_, &QPushButton::clicked, this, Handler([this] { Button2Click(); }));
    connect(Button3_, &QPushButton::clicked, this, Handler([this] { Button3Click(); }));
    connect(Button4_, &QPushButton::clicked, this, Handler([this] { Button4Click(); }));
    connect(Button5_, &QPushButton::clicked, this, Handler([this] { Button5Click(); }));
    connect(Button6_, &QPushButton::clicked, this, Handler([this] { Button6Click(); }));
    connect(Timer1_, &QTimer::timeout, this, Handler([this] { Timer1Timer(); }));

    setTabOrder();
    InstallWindowActions(*this, {{"runAction", QKeySequence(Qt::CTRL | Qt::Key_Return), Button1_}});
    Edit1_->setFocus();
}

TSplitForm::~TSplitForm() {
    FormDestroy();
}

void TSplitForm::setTabOrder() {
    SetTabOrder(
        {Edit1_, Button2_, Edit2_, Button3_, Edit3_, Button4_, Button1_, Button5_, Button6_});
}

void TSplitForm::FormDestroy() {
    ReleaseSplitGraph();
}

void TSplitForm::ReleaseSplitGraph() {
    if (!splitter_) {
        return;
    }
    const std::unique_ptr<media::AviSplitter> held = std::move(splitter_);
    ++run_;  // its end, queued as it aborts, is not this window's business any more
    held->abort();
}

void TSplitForm::BuildSplitGraph(const QString& source) {
    if (!QFileInfo(source).isFile()) {
        return;
    }
    ReleaseSplitGraph();
    try {
        splitter_ = std::make_unique<media::AviSplitter>(LocalPath(source));
    } catch (const Error&) {
        Label4_->setText("Closed");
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
    videoOut_ = Edit2_->text();
    if (!splitter_->hasAudio()) {
        UserDialogs::instance().information("Audio pin not found");
        return;
    }
    audioOut_ = Edit3_->text();
}

bool TSplitForm::replaceConfirmed(const QLineEdit* output) const {
    const QString name = output->text();
    return !QFileInfo(name).isFile() ||
           UserDialogs::instance().confirm(name + " already exists.\nDo you want to replace it?");
}

void TSplitForm::Button1Click() {
    if (!replaceConfirmed(Edit2_) || !replaceConfirmed(Edit3_)) {
        return;
    }
    Label4_->setText("Initializing...");
    BuildSplitGraph(Edit1_->text());
    if (!splitter_) {
        return;
    }
    // Only the sound was asked for and the source has none: "Audio pin not
    // found" has said so, and there is nothing to split.
    if (splitter_->hasVideo() && !splitter_->hasAudio() && videoOut_.isEmpty()) {
        ReleaseSplitGraph();
        Label4_->setText("Closed");
        return;
    }
    if (splitter_->hasVideo()) {
        // A clip shorter than half a second still gets a bar of one second:
        // a range of 0..0 would show the busy animation instead of progress.
        progress1_->setMaximum(std::max(1, SplitProgressSeconds(splitter_->duration())));
        Timer1_->start();
    }
    Label4_->setText("Running...");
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
        ReleaseSplitGraph();
        Timer1_->stop();
        progress1_->setValue(0);
        Label4_->setText("Closed");
        throw;
    }
}

void TSplitForm::splitEnded(int run, const media::SplitEnd& end) {
    if (run != run_ || !splitter_) {
        return;
    }
    // A split that failed on the way (a full disk) put nothing in place.
    Label4_->setText(end.kind == media::SplitEnd::Kind::Failed ? "Closed" : "Completed");
    progress1_->setValue(0);
    ReleaseSplitGraph();
    Timer1_->stop();
    const QString message = QString::fromStdString(end.message);
    if (end.kind == media::SplitEnd::Kind::Failed) {
        UserDialogs::instance().error(message);
    } else if (end.kind == media::SplitEnd::Kind::Completed && !message.isEmpty()) {
        UserDialogs::instance().information(message);
    }
}

// The bar follows the split; its end comes from the splitter itself, so both
// files are whole even when the last second rounds up to the bar's end early.
void TSplitForm::Timer1Timer() {
    if (!splitter_ || !splitter_->hasVideo()) {
        return;
    }
    progress1_->setValue(
        std::min(progress1_->maximum(), SplitProgressSeconds(splitter_->position())));
}

void TSplitForm::Button2Click() {
    const QString path =
        UserDialogs::instance().openFile(Label1_->text(), FolderOf(Edit1_), kAviFilter);
    if (!path.isEmpty()) {
        Edit1_->setText(path);
    }
}

// Run asks its own question before a file is replaced: the pickers do not.
void TSplitForm::Button3Click() {
    const QString path =
        UserDialogs::instance().saveFile(Label2_->text(), Edit2_->text(), kAviFilter,
                                         {.defaultSuffix = "avi", .confirmReplace = false});
    if (!path.isEmpty()) {
        Edit2_->setText(path);
    }
}

void TSplitForm::Button4Click() {
    const QString path =
        UserDialogs::instance().saveFile(Label3_->text(), Edit3_->text(), kMp3Filter,
                                         {.defaultSuffix = "mp3", .confirmReplace = false});
    if (!path.isEmpty()) {
        Edit3_->setText(path);
    }
}

void TSplitForm::Button5Click() {
    if (splitter_) {
        splitter_->pause();
    }
}

void TSplitForm::Button6Click() {
    ReleaseSplitGraph();
    close();
}

void TSplitForm::done(int result) {
    ReleaseSplitGraph();
    Timer1_->stop();
    QDialog::done(result);
}

void TSplitForm::keyPressEvent(QKeyEvent* event) {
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
void TSplitForm::showEvent(QShowEvent* event) {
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
