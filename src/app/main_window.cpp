#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/about_form.h"
#include "app/app_settings.h"
#include "app/bottom_bar.h"
#include "app/help_links.h"
#include "app/help_window.h"
#include "app/recent_videos.h"
#include "avitools/avi_export_window.h"
#include "avitools/avi_split_window.h"
#include "capture/motion_det_form.h"
#include "capture/video_cap_form.h"
#include "core/base/version.h"
#include "core/codecs/frame_file.h"
#include "core/codecs/output_format.h"
#include "core/rules/command_enabling.h"
#include "core/rules/main_window_geometry.h"
#include "core/rules/video_file_kind.h"
#include "editor/editor_page.h"
#include "gif/gif_animator_page.h"
#include "store/frame_panel.h"
#include "store/print_preview_dialog.h"
#include "store/save_all_frames.h"
#include "store/save_params_dialog.h"
#include "ui/directory_edit.h"
#include "ui/file_drops.h"
#include "ui/handler.h"
#include "ui/long_command.h"
#include "ui/remembered_folders.h"
#include "ui/resolution_text.h"
#include "ui/teardown.h"
#include "ui/user_dialogs.h"
#include "ui/window_actions.h"
#include "ui/window_placement.h"
#include "video/video_window.h"
#include "video/wmv_window.h"

namespace rw::ui {
namespace {

constexpr int kControlTimerInterval = 500;
constexpr int kProgressStripHeight = 20;

bool IsVideoFile(const QString& path) {
    return HasVideoExtension(path.toStdString());
}

bool IsPictureOrVideoFile(const QString& path) {
    return IsPictureFile(path) || IsVideoFile(path);
}

bool IsGifFile(const QString& path) {
    return QFileInfo(path).suffix().compare("gif", Qt::CaseInsensitive) == 0;
}

}  // namespace

ShellEnvironment ShellEnvironment::standard() {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) {
        documents = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    }
    return {documents, DefaultSettingsFile(), [] { QApplication::beep(); }};
}

TForm1::TForm1(ShellEnvironment environment, QWidget* parent)
    : QMainWindow(parent), env_(std::move(environment)), runModal_([this](QDialog& window) {
          runPlaced(window, [](QDialog& shown) { shown.exec(); });
      }) {
    setObjectName("Form1");
    setWindowTitle(QStringLiteral("%1 %2").arg(kProductName, kVersion));
    setWindowIcon(QIcon(":/icons/reelwright.svg"));

    workFolder_.emplace(WorkFolder::Create(env_.documentsFolder.toStdString()));
    store_ = std::make_unique<FrameStore>(workFolder_->path());

    auto* central = new QWidget(this);
    central->setObjectName("Form1Client");
    QPalette silver = palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    // Disabled captions must stay readable on silver.
    for (const auto role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text}) {
        silver.setColor(QPalette::Disabled, role, QColor(118, 118, 118));
    }
    setPalette(silver);

    PageControl2_ = new QTabWidget(central);
    PageControl2_->setObjectName("PageControl2");
    editorPage_ = new EditorPage(*store_, IEn_, PageControl2_);
    gifPage_ = new GifAnimatorPage(
        *store_, IEn_, [this](QDialog& window) { runModal_(window); }, outputLink(), PageControl2_);
    PageControl2_->addTab(editorPage_, "Image Editor");
    PageControl2_->addTab(gifPage_, "GIF animator");
    PageControl2_->setCurrentIndex(0);

    FramePanel_ = new FramePanel(*store_, IEn_,
                                 {[this] { return editorPageShowing(); },
                                  [this](int index) { return editorPage_->LoadEditorFrame(index); },
                                  [this] { editorPage_->clearFrame(); }},
                                 central);
    Panel5_ = new BottomBar(central);

    auto* panel1 = new QWidget(central);
    panel1->setObjectName("Panel1");
    panel1->setFixedHeight(kProgressStripHeight);
    ProgressBar_ = new QProgressBar(panel1);
    ProgressBar_->setObjectName("ProgressBar");
    ProgressBar_->setTextVisible(false);
    ProgressBar_->setValue(0);
    auto* progressLayout = new QHBoxLayout(panel1);
    progressLayout->setContentsMargins(2, 2, 2, 2);
    progressLayout->addWidget(ProgressBar_);
    LongCommand::setProgressBar(ProgressBar_);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(2, 0, 2, 0);
    top->setSpacing(2);
    top->addWidget(FramePanel_);
    top->addWidget(PageControl2_, 1);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(top, 1);
    layout->addWidget(Panel5_);
    layout->addWidget(panel1);
    setCentralWidget(central);

    buildMenus();
    readSettings();
    aboutForm_ = new TAboutForm(this);
    SAVEparam_ = new TSAVEparam(SaveParams_, this);
    connect(FramePanel_->SpeedButton115(), &QToolButton::clicked, this,
            Handler([this] { SpeedButton115Click(); }));
    connect(FramePanel_->SpeedButton5(), &QToolButton::clicked, this,
            Handler([this] { SpeedButton5Click(); }));
    installKeysAndDrops();

    // Only the user's choice renames the hints; the settings set the list quietly.
    connect(Panel5_->ComboBox6(), &QComboBox::activated, this,
            Handler([this] { ComboBox6Change(); }));
    connect(PageControl2_, &QTabWidget::currentChanged, this,
            Handler([this](int index) { PageControl2Change(index); }));

    ControlTimer_ = new QTimer(this);
    ControlTimer_->setObjectName("ControlTimer");
    ControlTimer_->setInterval(kControlTimerInterval);
    connect(ControlTimer_, &QTimer::timeout, this, Handler([this] { ControlTimerTimer(); }));
    ControlTimer_->start();

    setMinimumSize(kMainWindowMinWidth, kMainWindowMinHeight);
    resize(kMainWindowMinWidth, kMainWindowMinHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    restorePlacement(*this);
    RememberPickerFoldersIn(env_.settingsFile, SettingsRoot());
    restoreFramesLeftBehind();
}

void TForm1::restoreFramesLeftBehind() {
    const std::vector<std::string> ids = workFolder_->FramesLeftBehind();
    // The captures are the user's work: they go only when the user says so.
    const bool restore =
        !ids.empty() &&
        UserDialogs::instance().confirm(QString::fromStdString(RestoreFramesQuestion(ids.size())),
                                        UserDialogs::DefaultAnswer::Yes);
    workFolder_->RemoveLeftovers(restore);
    if (!restore) {
        return;
    }
    const int restored = store_->RestoreFrames(ids);
    if (restored > 0) {
        FramePanel_->selectThumbnail(restored - 1);
    }
    if (const auto lost = static_cast<int>(ids.size()) - restored; lost > 0) {
        UserDialogs::instance().information(
            QStringLiteral("%1 of the frames could not be read and were removed.").arg(lost));
    }
}

TForm1::~TForm1() {
    if (!closed_) {
        FormCloseQuery();
    }
    FormDestroy();
    ControlTimer_->stop();
    LongCommand::setProgressBar(nullptr);
    // The frame panel, the pages and their models refer to the frame store and
    // the work image: they go before the members do.
    DeleteChildWidgets(*this);
}

void TForm1::buildMenus() {
    QAction* openVideo = menuBar()->addAction("Open video");
    openVideo->setObjectName("Openvideo1");
    openVideo->setShortcut(QKeySequence::Open);
    connect(openVideo, &QAction::triggered, this, Handler([this] { Openvideo1Click(); }));

    RecentVideos1_ = menuBar()->addMenu("Recent videos");
    RecentVideos1_->setObjectName("RecentVideos1");
    recentVideos_ = new RecentVideos(*RecentVideos1_, env_.settingsFile,
                                     [this](const QString& path) { openVideoFile(path); });

    QMenu* capture = menuBar()->addMenu("Capture");
    capture->setObjectName("Capture2");
    QAction* captureWindow = capture->addAction("Capture...");
    captureWindow->setObjectName("Capture1");
    connect(captureWindow, &QAction::triggered, this, Handler([this] { Capture1Click(); }));
    QAction* motionWindow = capture->addAction("Motion Detector");
    motionWindow->setObjectName("MotionDetector1");
    connect(motionWindow, &QAction::triggered, this, Handler([this] { MotionDetector1Click(); }));

    QMenu* options = menuBar()->addMenu("Options");
    options->setObjectName("Options1");
    QAction* exportAvi = options->addAction("Create AVI file from a series of image files");
    exportAvi->setObjectName("ExportAVIfromanimagesequence1");
    connect(exportAvi, &QAction::triggered, this,
            Handler([this] { ExportAVIfromanimagesequence1Click(); }));
    QAction* splitAvi = options->addAction("Split AVI file into audio and video files");
    splitAvi->setObjectName("SplitAVIfile1");
    connect(splitAvi, &QAction::triggered, this, Handler([this] { SplitAVIfile1Click(); }));

    QMenu* help = menuBar()->addMenu("Help");
    help->setObjectName("Help1");
    auto add = [this, help](const char* name, const QString& text, auto handler) {
        QAction* action = help->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, Handler(handler));
        return action;
    };
    add("Content1", "Content", [this] {
        Content1Click();
    })->setShortcut(QKeySequence::HelpContents);
    help->addSeparator();
    add("Emailus1", "E-mail us", [this] { Emailus1Click(); });
    add("Webpage1", "Web page", [this] { Webpage1Click(); });
    help->addSeparator();
    add("About1", "About...", [this] { About1Click(); });
}

void TForm1::readSettings() {
    QSettings settings(env_.settingsFile, QSettings::IniFormat);
    const OutputSettings values = ReadOutputSettings(settings);
    Panel5_->ComboBox6()->setCurrentIndex(values.outFormat);
    Panel5_->DirectoryEdit1()->setText(values.outDir);
    Panel5_->ResolutionEdit()->setText(QString::number(values.resolution));
}

void TForm1::FormDestroy() {
    QSettings settings(env_.settingsFile, QSettings::IniFormat);
    WriteOutputSettings(settings,
                        {Panel5_->ComboBox6()->currentIndex(), Panel5_->DirectoryEdit1()->text(),
                         ResolutionFromText(Panel5_->ResolutionEdit()->text())});
    savePlacement(*this);
}

void TForm1::runPlaced(QDialog& window, const ModalRunner& show) {
    restorePlacement(window);
    show(window);
    savePlacement(window);
}

void TForm1::restorePlacement(QWidget& window) {
    QSettings settings(env_.settingsFile, QSettings::IniFormat);
    settings.beginGroup(SettingsRoot());
    RestoreWindowPlacement(settings, window);
}

void TForm1::savePlacement(const QWidget& window) {
    QSettings settings(env_.settingsFile, QSettings::IniFormat);
    settings.beginGroup(SettingsRoot());
    SaveWindowPlacement(settings, window);
}

void TForm1::FormCloseQuery() {
    closed_ = true;
    workFolder_->DeleteOwnFiles({env_.beep, [](const std::string& message) {
                                     UserDialogs::instance().information(
                                         QString::fromStdString(message));
                                 }});
    // The files went with the lock; deleting them by name now could hit the
    // files of an instance that has taken the folder since.
    store_->ForgetAll();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A long command lets events run between its items; closing under it would
    // delete the frames it is still working on.
    if (LongCommand::running()) {
        event->ignore();
        return;
    }
    if (!closed_) {
        FormCloseQuery();
    }
    event->accept();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TForm1::FormResize() {
    const MainWindowGeometry g = FormResizeGeometry(width(), height());
    if (g.width != width() || g.height != height()) {
        resize(g.width, g.height);
    }
    Panel5_->placeControls(g.directoryEditWidth, g.formatListLeft);
}

void TForm1::ControlTimerTimer() {
    const CommandStates c =
        ComputeCommandStates({store_->count(), FramePanel_->selectedIndex() >= 0,
                              gifPage_->frameCount(), gifPage_->selectedIndex()});
    FramePanel_->SpeedButton1()->setEnabled(c.SpeedButton1);
    FramePanel_->SpeedButton114()->setEnabled(c.SpeedButton114);
    FramePanel_->SpeedButton5()->setEnabled(c.SpeedButton5);
    FramePanel_->SpeedButton115()->setEnabled(c.SpeedButton115);
    gifPage_->applyCommandStates(c);
    editorPage_->applyCommandStates(c);
    // Removing frames does not tell the editor; what undo keeps for them goes here.
    editorPage_->forgetRemovedFrames();
}

bool TForm1::editorPageShowing() const {
    return PageControl2_->currentWidget() == editorPage_;
}

void TForm1::PageControl2Change(int) {
    if (editorPageShowing() && !store_->isEmpty()) {
        const int selected = FramePanel_->selectedIndex();
        editorPage_->OptionComboBoxChange();
        store_->setCurrentFrameIndex(selected >= 0 ? selected : 0);
        editorPage_->LoadEditorFrame(store_->CurrentFrameIndex());
        FramePanel_->selectThumbnail(store_->CurrentFrameIndex());
    }
}

void TForm1::ExportAVIfromanimagesequence1Click() {
    AviExportWindow window(this);
    runModal_(window);
}

void TForm1::Capture1Click() {
    CaptureWindowLink link;
    link.workImage = &IEn_;
    link.appendFrame = [this](const QString& caption) { AppendFrame(caption); };
    link.resolutionText = [this] { return Panel5_->ResolutionEdit()->text(); };
    link.setOutputDirectory = [this](const QString& directory) {
        Panel5_->DirectoryEdit1()->setText(directory);
    };
    link.setOutputFormat = [this](int index) {
        Panel5_->ComboBox6()->setCurrentIndex(index);
        ComboBox6Change();
    };
    link.runModal = [this](QDialog& dialog) { runModal_(dialog); };
    TVideoCapForm window(std::move(link), Panel5_->DirectoryEdit1()->text(),
                         Panel5_->ComboBox6()->currentIndex(), this);
    runModal_(window);
}

void TForm1::MotionDetector1Click() {
    TMotionDetForm window(this);
    runModal_(window);
}

void TForm1::SplitAVIfile1Click() {
    AviSplitWindow window(this);
    runModal_(window);
}

void TForm1::Openvideo1Click() {
    const QString path = UserDialogs::instance().openFile(
        "Open video",
        SelectedVideoFile_.isEmpty() ? QString() : QFileInfo(SelectedVideoFile_).absolutePath(),
        QString::fromStdString(VideoOpenFilter()));
    if (path.isEmpty()) {
        return;
    }
    openVideoFile(path);
}

void TForm1::openVideoFile(const QString& path) {
    // A file that does not play stays listed: its window says why, and the
    // next try may work (a disc mounted, a codec installed).
    for (QString next = path; !next.isEmpty(); next = runVideoWindow(next)) {
        SelectedVideoFile_ = next;
        recentVideos_->add(next);
    }
}

QString TForm1::runVideoWindow(const QString& path) {
    QString dropped;
    auto run = [&](QDialog& window) {
        InstallFileDrops(window, IsVideoFile, [&](const QStringList& paths) {
            dropped = paths.front();
            window.reject();
        });
        runModal_(window);
    };
    const auto append = [this](const QString& caption) { AppendFrame(caption); };
    switch (VideoWindowForFile(path.toStdString())) {
        case VideoWindowKind::Video: {
            VideoWindow window(path, IEn_, append, this);
            run(window);
            break;
        }
        case VideoWindowKind::Wmv: {
            WmvPlayerWindow window(path, IEn_, append, this);
            run(window);
            break;
        }
    }
    return dropped;
}

void TForm1::openFiles(const QStringList& paths) {
    if (LongCommand::running()) {
        return;
    }
    QStringList pictures;
    QStringList videos;
    for (const QString& path : paths) {
        (IsPictureFile(path) ? pictures : videos) << path;
    }
    FramePanel_->appendImageFiles(pictures);
    for (const QString& video : videos) {
        openVideoFile(video);
    }
}

void TForm1::dropOnGifPage(const QStringList& paths) {
    // In the order dropped: a GIF's frames come in as Open GIF brings them,
    // other pictures as the series dialog adds them.
    QStringList pictures;
    const auto addPictures = [&] {
        gifPage_->addImageFiles(pictures);
        pictures.clear();
    };
    for (const QString& path : paths) {
        if (IsGifFile(path)) {
            addPictures();
            gifPage_->openGifFile(path);
        } else {
            pictures << path;
        }
    }
    addPictures();
}

void TForm1::installKeysAndDrops() {
    InstallWindowActions(*this,
                         {{"RemoveMarkedFrame", QKeySequence::Delete, FramePanel_->SpeedButton1()},
                          {"SaveAllFrames", QKeySequence::Save, FramePanel_->SpeedButton115()},
                          {"PrintFrames", QKeySequence::Print, FramePanel_->SpeedButton5()}});
    // The frame list takes the pictures dropped on it itself; what it leaves
    // and what lands elsewhere in the window comes here.
    InstallFileDrops(*this, IsPictureOrVideoFile,
                     [this](const QStringList& paths) { openFiles(paths); });
    InstallFileDrops(*gifPage_, IsPictureFile,
                     [this](const QStringList& paths) { dropOnGifPage(paths); });
}

OutputLink TForm1::outputLink() {
    return {[this] {
                return OutputChoice{Panel5_->DirectoryEdit1()->text(),
                                    static_cast<OutputFormat>(Panel5_->ComboBox6()->currentIndex()),
                                    Panel5_->ResolutionEdit()->text()};
            },
            [this]() -> const SaveParams& { return SaveParams_; },
            [this](const Image& firstFrame, OutputFormat format) {
                if (!firstFrame.isEmpty()) {
                    SAVEparam_->setSourceImage(firstFrame, IEn_.dpi);
                }
                SAVEparam_->showOnlyTab(format);
                runModal_(*SAVEparam_);
                return SAVEparam_->result() == QDialog::Accepted;
            }};
}

void TForm1::SpeedButton115Click() {
    SaveAllFrames(*store_, IEn_, outputLink());
}

void TForm1::SpeedButton5Click() {
    if (LongCommand::running()) {
        return;
    }
    std::vector<Image> pictures;
    std::vector<int> dpis;
    {
        LongCommand command(store_->count());
        for (int i = 0; i < store_->count(); ++i) {
            command.beforeItem(i);
            const std::filesystem::path file = store_->frameFile(i);
            if (std::filesystem::exists(file)) {
                FrameFileData frame = ReadFrameFile(file);
                pictures.push_back(std::move(frame.image));
                dpis.push_back(frame.dpi > 0 ? frame.dpi : IEn_.dpi);
            }
        }
    }
    PrintPreviewDialog preview(std::move(pictures), std::move(dpis), nullptr, this);
    runModal_(preview);
}

void TForm1::ComboBox6Change() {
    const auto format = static_cast<OutputFormat>(Panel5_->ComboBox6()->currentIndex());
    const QString hint =
        "Saves an images to disk as " + QString::fromUtf8(DescribeOutputFormat(format).name.data(),
                                                          DescribeOutputFormat(format).name.size());
    FramePanel_->SpeedButton115()->setToolTip(hint);
    FramePanel_->SpeedButton115()->setStatusTip(hint);
    Panel5_->ComboBox6()->setToolTip(hint);
}

void TForm1::AppendFrame(const QString& caption) {
    FramePanel_->AppendFrame(caption);
}

void TForm1::Content1Click() {
    showHelp({});
}

void TForm1::showHelp(const QString& section) {
    if (!helpWindow_) {
        helpWindow_ = new HelpWindow(this);
    }
    helpWindow_->showSection(section);
}

void TForm1::Emailus1Click() {
    QDesktopServices::openUrl(SupportMailUrl("Feedback (Reelwright)"));
}

void TForm1::Webpage1Click() {
    // There is no public site: the home page is the About section of the help.
    showHelp(HomePageUrl().fragment());
}

void TForm1::About1Click() {
    aboutForm_->exec();
}

}  // namespace rw::ui
