/*
 * Builds and runs the main window: a work folder and a frame store inside it, the frame panel, the
 * editor and GIF animator tabs, the output bar and a progress strip, plus menus that open modal
 * tool windows. Every modal tool window goes through runModal_. By default it restores the
 * window's saved place, runs exec() and saves the place again. A half-second timer recomputes from
 * the store and the GIF page which commands are enabled. The work folder's files are deleted once,
 * by closeWorkFolder, either on close or in the destructor. The child widgets are then deleted
 * before the store they refer to.
 */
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

#include "app/about_dialog.h"
#include "app/app_settings.h"
#include "app/bottom_bar.h"
#include "app/help_links.h"
#include "app/help_window.h"
#include "app/recent_videos.h"
#include "avitools/avi_export_window.h"
#include "avitools/avi_split_window.h"
#include "capture/motion_detector_window.h"
#include "capture/video_capture_window.h"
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

// Buttons follow the frame counts by polling, so a change in the store or the GIF page shows at
// the next tick, at most this many milliseconds later.
constexpr int kCommandTimerInterval = 500;
constexpr int kProgressStripHeight = 20;

bool IsVideoFile(const QString& path) {
    return HasVideoExtension(path.toStdString());
}

// The filter for drops on the main window: pictures and videos are both accepted.
bool IsPictureOrVideoFile(const QString& path) {
    return IsPictureFile(path) || IsVideoFile(path);
}

// Only the extension decides, in any letter case, whatever the file holds.
bool IsGifFile(const QString& path) {
    return QFileInfo(path).suffix().compare("gif", Qt::CaseInsensitive) == 0;
}

}  // namespace

// Uses the Documents folder when the platform reports one and the home folder otherwise; the beep
// is the application's own.
ShellEnvironment ShellEnvironment::standard() {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) {
        documents = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    }
    return {documents, DefaultSettingsFile(), [] { QApplication::beep(); }};
}

// runModal_ is set in the initializer list so that pages built below can run dialogs through it;
// env_ is declared first, so it is moved in before anything uses it.
MainWindow::MainWindow(ShellEnvironment environment, QWidget* parent)
    : QMainWindow(parent), env_(std::move(environment)), runModal_([this](QDialog& window) {
          runPlaced(window, [](QDialog& shown) { shown.exec(); });
      }) {
    setObjectName("Form1");
    setWindowTitle(QStringLiteral("%1 %2").arg(kProductName, kVersion));
    setWindowIcon(QIcon(":/icons/reelwright.svg"));

    // The work folder comes first because the store is made inside it; a failure here throws out
    // of the constructor before any child widget exists, which main reports before exiting with 1.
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

    pages_ = new QTabWidget(central);
    pages_->setObjectName("PageControl2");
    // One resolution getter serves all three parts and reads the output bar's field at each call,
    // so an edit there applies to the next frame stored.
    const FrameResolution resolution = [this] { return frameResolution(); };
    editorPage_ = new EditorPage(*store_, resolution, pages_);
    // The page gets a lambda that calls runModal_, not a copy of it, so a runner set later with
    // setModalRunner still reaches the page's dialogs.
    gifPage_ = new GifAnimatorPage(
        *store_, resolution, [this](QDialog& window) { runModal_(window); }, outputLink(), pages_);
    pages_->addTab(editorPage_, "Image Editor");
    pages_->addTab(gifPage_, "GIF animator");
    pages_->setCurrentIndex(0);

    // The panel asks through these callbacks whether the editor tab is showing, loads a frame into
    // the editor by index, and clears the editor.
    framePanel_ = new FramePanel(*store_, resolution,
                                 {[this] { return editorPageShowing(); },
                                  [this](int index) { return editorPage_->loadFrame(index); },
                                  [this] { editorPage_->clearFrame(); }},
                                 central);
    bottomBar_ = new BottomBar(central);

    auto* progressStrip = new QWidget(central);
    progressStrip->setObjectName("Panel1");
    progressStrip->setFixedHeight(kProgressStripHeight);
    progressBar_ = new QProgressBar(progressStrip);
    progressBar_->setObjectName("ProgressBar");
    progressBar_->setTextVisible(false);
    progressBar_->setValue(0);
    auto* progressLayout = new QHBoxLayout(progressStrip);
    progressLayout->setContentsMargins(2, 2, 2, 2);
    progressLayout->addWidget(progressBar_);
    // The destructor sets this back to null before the bar is deleted.
    LongCommand::setProgressBar(progressBar_);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(2, 0, 2, 0);
    top->setSpacing(2);
    top->addWidget(framePanel_);
    // Stretch 1 against the panel's 0 gives all extra width to the pages.
    top->addWidget(pages_, 1);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(top, 1);
    layout->addWidget(bottomBar_);
    layout->addWidget(progressStrip);
    setCentralWidget(central);

    buildMenus();
    readSettings();
    aboutDialog_ = new AboutDialog(this);
    // The GIF page already holds outputLink's callbacks, but they reach this dialog only when
    // called, so it can be made after the page.
    saveParamsDialog_ = new SaveParamsDialog(saveParams_, this);
    connect(framePanel_->saveAllButton(), &QToolButton::clicked, this,
            Handler([this] { saveAllFrames(); }));
    connect(framePanel_->printButton(), &QToolButton::clicked, this,
            Handler([this] { printFrames(); }));
    installKeysAndDrops();

    // Only the user's choice renames the hints; the settings set the list quietly.
    connect(bottomBar_->outputFormatList(), &QComboBox::activated, this,
            Handler([this] { onOutputFormatChanged(); }));
    connect(pages_, &QTabWidget::currentChanged, this,
            Handler([this](int index) { onPageChanged(index); }));

    commandTimer_ = new QTimer(this);
    commandTimer_->setObjectName("ControlTimer");
    commandTimer_->setInterval(kCommandTimerInterval);
    connect(commandTimer_, &QTimer::timeout, this, Handler([this] { onCommandTick(); }));
    commandTimer_->start();

    // The window starts at its minimum size, centred on the primary screen; restorePlacement then
    // applies any place saved for it.
    setMinimumSize(kMainWindowMinWidth, kMainWindowMinHeight);
    resize(kMainWindowMinWidth, kMainWindowMinHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    restorePlacement(*this);
    RememberPickerFoldersIn(env_.settingsFile, SettingsRoot());
    // This runs last, because restored frames are selected in the frame panel and the question
    // needs the window's parts to exist.
    restoreFramesLeftBehind();
}

void MainWindow::restoreFramesLeftBehind() {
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
    // RestoreFrames returns how many frames it read, and the last one read is selected. For
    // example, with 5 ids and 3 read, thumbnail 2 is selected and 2 frames are reported lost.
    const int restored = store_->RestoreFrames(ids);
    if (restored > 0) {
        framePanel_->selectThumbnail(restored - 1);
    }
    if (const auto lost = static_cast<int>(ids.size()) - restored; lost > 0) {
        UserDialogs::instance().information(
            QStringLiteral("%1 of the frames could not be read and were removed.").arg(lost));
    }
}

// closed_ is already true when closeEvent has closed the folder, so the folder is never closed
// twice.
MainWindow::~MainWindow() {
    if (!closed_) {
        closeWorkFolder();
    }
    // The settings are read from the bottom bar, so they are written before the children are
    // deleted below.
    writeSettings();
    commandTimer_->stop();
    // This stops LongCommand from referring to the bar, which goes with the child widgets.
    LongCommand::setProgressBar(nullptr);
    // The frame panel, the pages and their models refer to the frame store and
    // the work image: they go before the members do.
    DeleteChildWidgets(*this);
}

void MainWindow::buildMenus() {
    QAction* openVideoAction = menuBar()->addAction("Open video");
    openVideoAction->setObjectName("Openvideo1");
    openVideoAction->setShortcut(QKeySequence::Open);
    connect(openVideoAction, &QAction::triggered, this, Handler([this] { openVideo(); }));

    recentVideosMenu_ = menuBar()->addMenu("Recent videos");
    recentVideosMenu_->setObjectName("RecentVideos1");
    // RecentVideos fills this menu from the settings file it is given. Picking an entry reopens
    // that file through openVideoFile, which puts it first again.
    recentVideos_ = new RecentVideos(*recentVideosMenu_, env_.settingsFile,
                                     [this](const QString& path) { openVideoFile(path); });

    QMenu* capture = menuBar()->addMenu("Capture");
    capture->setObjectName("Capture2");
    QAction* captureWindow = capture->addAction("Capture...");
    captureWindow->setObjectName("Capture1");
    connect(captureWindow, &QAction::triggered, this, Handler([this] { openCaptureWindow(); }));
    QAction* motionWindow = capture->addAction("Motion Detector");
    motionWindow->setObjectName("MotionDetector1");
    connect(motionWindow, &QAction::triggered, this, Handler([this] { openMotionDetector(); }));

    QMenu* options = menuBar()->addMenu("Options");
    options->setObjectName("Options1");
    QAction* exportAvi = options->addAction("Create AVI file from a series of image files");
    exportAvi->setObjectName("ExportAVIfromanimagesequence1");
    connect(exportAvi, &QAction::triggered, this, Handler([this] { openAviExport(); }));
    QAction* splitAvi = options->addAction("Split AVI file into audio and video files");
    splitAvi->setObjectName("SplitAVIfile1");
    connect(splitAvi, &QAction::triggered, this, Handler([this] { openAviSplitter(); }));

    QMenu* help = menuBar()->addMenu("Help");
    help->setObjectName("Help1");
    // The helper sets each Help action's object name and connects it. It returns the action so
    // that a shortcut can be chained onto it.
    auto add = [this, help](const char* name, const QString& text, auto handler) {
        QAction* action = help->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, Handler(handler));
        return action;
    };
    add("Content1", "Content", [this] {
        showHelpContents();
    })->setShortcut(QKeySequence::HelpContents);
    help->addSeparator();
    add("Emailus1", "E-mail us", [this] { writeToSupport(); });
    add("Webpage1", "Web page", [this] { showHomePage(); });
    help->addSeparator();
    add("About1", "About...", [this] { showAbout(); });
}

void MainWindow::readSettings() {
    QSettings settings(env_.settingsFile, QSettings::IniFormat);
    const OutputSettings values = ReadOutputSettings(settings);
    bottomBar_->outputFormatList()->setCurrentIndex(values.outFormat);
    bottomBar_->outputDirectoryEdit()->setText(values.outDir);
    // The resolution is kept as a number and shown as text; writeSettings parses it back.
    bottomBar_->resolutionEdit()->setText(QString::number(values.resolution));
}

void MainWindow::writeSettings() {
    QSettings settings(env_.settingsFile, QSettings::IniFormat);
    // The resolution is saved as the value the field parses to, the same value frameResolution
    // would use.
    WriteOutputSettings(settings, {bottomBar_->outputFormatList()->currentIndex(),
                                   bottomBar_->outputDirectoryEdit()->text(),
                                   ResolutionFromText(bottomBar_->resolutionEdit()->text())});
    savePlacement(*this);
}

// The place is restored before `show` and saved after it returns; with exec() this means where the
// user left the dialog on closing it.
void MainWindow::runPlaced(QDialog& window, const ModalRunner& show) {
    restorePlacement(window);
    show(window);
    savePlacement(window);
}

// Each call opens the INI file afresh under the settings root group, so placements of all windows
// share one file.
void MainWindow::restorePlacement(QWidget& window) {
    QSettings settings(env_.settingsFile, QSettings::IniFormat);
    settings.beginGroup(SettingsRoot());
    RestoreWindowPlacement(settings, window);
}

void MainWindow::savePlacement(const QWidget& window) {
    QSettings settings(env_.settingsFile, QSettings::IniFormat);
    settings.beginGroup(SettingsRoot());
    SaveWindowPlacement(settings, window);
}

void MainWindow::closeWorkFolder() {
    // This flag is set first so that the destructor skips this method once it has run.
    closed_ = true;
    // DeleteOwnFiles is handed the environment's beep and a way to show a message box for each
    // message it reports.
    workFolder_->DeleteOwnFiles({env_.beep, [](const std::string& message) {
                                     UserDialogs::instance().information(
                                         QString::fromStdString(message));
                                 }});
    // The files went with the lock; deleting them by name now could hit the
    // files of an instance that has taken the folder since.
    store_->ForgetAll();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A long command lets events run between its items; closing under it would
    // delete the frames it is still working on.
    if (LongCommand::running()) {
        event->ignore();
        return;
    }
    // Once the folder is closed here, the destructor leaves it alone.
    if (!closed_) {
        closeWorkFolder();
    }
    event->accept();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    onResized();
}

// resize() sends another resize event that comes back here with the new size. The equality check
// stops further resizing once the size FormResizeGeometry returns matches the window's.
void MainWindow::onResized() {
    const MainWindowGeometry g = FormResizeGeometry(width(), height());
    if (g.width != width() || g.height != height()) {
        resize(g.width, g.height);
    }
    bottomBar_->placeControls(g.directoryEditWidth, g.formatListLeft);
}

void MainWindow::onCommandTick() {
    // The inputs are the number of frames stored, whether a thumbnail is selected, and the GIF
    // page's frame count and selection. Each button below follows its matching state.
    const CommandStates c =
        ComputeCommandStates({store_->count(), framePanel_->selectedIndex() >= 0,
                              gifPage_->frameCount(), gifPage_->selectedIndex()});
    framePanel_->removeMarkedButton()->setEnabled(c.removeMarkedFrame);
    framePanel_->removeAllButton()->setEnabled(c.removeAllFrames);
    framePanel_->printButton()->setEnabled(c.printFrames);
    framePanel_->saveAllButton()->setEnabled(c.saveAllFrames);
    gifPage_->applyCommandStates(c);
    editorPage_->applyCommandStates(c);
    // Removing frames does not tell the editor; what undo keeps for them goes here.
    editorPage_->forgetRemovedFrames();
}

bool MainWindow::editorPageShowing() const {
    return pages_->currentWidget() == editorPage_;
}

void MainWindow::onPageChanged(int) {
    // This acts only on switching to the editor while frames are stored. The selected thumbnail,
    // or frame 0 when none is selected, becomes the current frame, is loaded and is selected. For
    // example, with 4 frames and no selection, frame 0 is loaded.
    if (editorPageShowing() && !store_->isEmpty()) {
        const int selected = framePanel_->selectedIndex();
        editorPage_->onOptionChanged();
        store_->setCurrentFrameIndex(selected >= 0 ? selected : 0);
        editorPage_->loadFrame(store_->CurrentFrameIndex());
        framePanel_->selectThumbnail(store_->CurrentFrameIndex());
    }
}

void MainWindow::openAviExport() {
    AviExportWindow window(this);
    runModal_(window);
}

void MainWindow::openCaptureWindow() {
    // The capture window reaches the main window only through this link. It appends frames and can
    // set the output folder and format; setting the format also updates the save hints.
    CaptureWindowLink link;
    link.appendFrame = [this](const Image& picture, const QString& caption) {
        AppendFrame(picture, caption);
    };
    link.resolutionText = [this] { return bottomBar_->resolutionEdit()->text(); };
    link.setOutputDirectory = [this](const QString& directory) {
        bottomBar_->outputDirectoryEdit()->setText(directory);
    };
    link.setOutputFormat = [this](int index) {
        bottomBar_->outputFormatList()->setCurrentIndex(index);
        onOutputFormatChanged();
    };
    link.runModal = [this](QDialog& dialog) { runModal_(dialog); };
    VideoCaptureWindow window(std::move(link), bottomBar_->outputDirectoryEdit()->text(),
                              bottomBar_->outputFormatList()->currentIndex(), this);
    runModal_(window);
}

void MainWindow::openMotionDetector() {
    MotionDetectorWindow window(this);
    runModal_(window);
}

void MainWindow::openAviSplitter() {
    AviSplitWindow window(this);
    runModal_(window);
}

void MainWindow::openVideo() {
    // The picker starts in the folder of the last video opened, or in the default folder before
    // any video has been opened.
    const QString path = UserDialogs::instance().openFile(
        "Open video",
        selectedVideoFile_.isEmpty() ? QString() : QFileInfo(selectedVideoFile_).absolutePath(),
        QString::fromStdString(VideoOpenFilter()));
    // An empty path means the picker was cancelled.
    if (path.isEmpty()) {
        return;
    }
    openVideoFile(path);
}

void MainWindow::openVideoFile(const QString& path) {
    // A file that does not play stays listed: its window says why, and the
    // next try may work (a disc mounted, a codec installed).
    for (QString next = path; !next.isEmpty(); next = runVideoWindow(next)) {
        // Each video is recorded before its window runs. runVideoWindow returns a file dropped on
        // that window, which loops round to open the same way; the loop ends when a window closes
        // with nothing dropped.
        selectedVideoFile_ = next;
        recentVideos_->add(next);
    }
}

QString MainWindow::runVideoWindow(const QString& path) {
    QString dropped;
    auto run = [&](QDialog& window) {
        // Only the first dropped path is kept. Rejecting ends exec, so openVideoFile opens the
        // dropped file next.
        InstallFileDrops(window, IsVideoFile, [&](const QStringList& paths) {
            dropped = paths.front();
            window.reject();
        });
        runModal_(window);
    };
    const auto append = [this](const Image& picture, const QString& caption) {
        AppendFrame(picture, caption);
    };
    // The extension picks the window; only VideoWindow is given the frame resolution.
    switch (VideoWindowForFile(path.toStdString())) {
        case VideoWindowKind::Video: {
            VideoWindow window(path, frameResolution(), append, this);
            run(window);
            break;
        }
        case VideoWindowKind::Wmv: {
            WmvPlayerWindow window(path, append, this);
            run(window);
            break;
        }
    }
    return dropped;
}

void MainWindow::openFiles(const QStringList& paths) {
    // Ignored during a long command, as closing is, because it lets events run between its items.
    if (LongCommand::running()) {
        return;
    }
    QStringList pictures;
    QStringList videos;
    for (const QString& path : paths) {
        (IsPictureFile(path) ? pictures : videos) << path;
    }
    // All pictures go in together in the given order. Every other file goes to openVideoFile,
    // whose modal windows run one after the other.
    framePanel_->appendImageFiles(pictures);
    for (const QString& video : videos) {
        openVideoFile(video);
    }
}

void MainWindow::dropOnGifPage(const QStringList& paths) {
    // In the order dropped: a GIF's frames come in as Open GIF brings them,
    // other pictures as the series dialog adds them.
    QStringList pictures;
    // Pictures collected so far are flushed before each GIF, to keep the drop order. For example,
    // with a.png, b.gif, c.png, a.png is added, then b.gif's frames, then c.png by the final call.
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

void MainWindow::installKeysAndDrops() {
    // The Delete, Save and Print keys are bound to the frame panel's matching buttons.
    InstallWindowActions(
        *this, {{"RemoveMarkedFrame", QKeySequence::Delete, framePanel_->removeMarkedButton()},
                {"SaveAllFrames", QKeySequence::Save, framePanel_->saveAllButton()},
                {"PrintFrames", QKeySequence::Print, framePanel_->printButton()}});
    // The frame list takes the pictures dropped on it itself; what it leaves
    // and what lands elsewhere in the window comes here.
    InstallFileDrops(*this, IsPictureOrVideoFile,
                     [this](const QStringList& paths) { openFiles(paths); });
    // The GIF page takes picture files only and sends them to dropOnGifPage instead of openFiles.
    InstallFileDrops(*gifPage_, IsPictureFile,
                     [this](const QStringList& paths) { dropOnGifPage(paths); });
}

OutputLink MainWindow::outputLink() {
    // Each callback reads its source when called, so a save uses the bar as it stands at that
    // moment. The third callback shows only the chosen format's tab, previews the first frame when
    // one is given, and returns whether the user accepted.
    return {[this] {
                // The list's index is cast straight to OutputFormat, so the list order must match
                // the enum's.
                return OutputChoice{
                    bottomBar_->outputDirectoryEdit()->text(),
                    static_cast<OutputFormat>(bottomBar_->outputFormatList()->currentIndex()),
                    bottomBar_->resolutionEdit()->text()};
            },
            [this]() -> const SaveParams& { return saveParams_; },
            [this](const Image& firstFrame, OutputFormat format) {
                if (!firstFrame.isEmpty()) {
                    saveParamsDialog_->setSourceImage(firstFrame, frameResolution());
                }
                saveParamsDialog_->showOnlyTab(format);
                runModal_(*saveParamsDialog_);
                return saveParamsDialog_->result() == QDialog::Accepted;
            }};
}

void MainWindow::saveAllFrames() {
    SaveAllFrames(*store_, outputLink());
}

void MainWindow::printFrames() {
    // Only one long command runs at a time.
    if (LongCommand::running()) {
        return;
    }
    std::vector<Image> pictures;
    std::vector<int> dpis;
    {
        // The braces end the command before the preview opens, so the progress finishes and
        // LongCommand::running no longer blocks closing while the preview is shown.
        LongCommand command(store_->count());
        for (int i = 0; i < store_->count(); ++i) {
            command.beforeItem(i);
            const std::filesystem::path file = store_->frameFile(i);
            // Frames whose files are missing are skipped. pictures and dpis stay the same length,
            // but they may hold fewer items than the store.
            if (std::filesystem::exists(file)) {
                FrameFileData frame = ReadFrameFile(file);
                pictures.push_back(std::move(frame.image));
                // A frame with no stored dpi (0 or less) prints at the current frame resolution.
                // For example, dpi 0 with the bar at 150 prints at 150.
                dpis.push_back(frame.dpi > 0 ? frame.dpi : frameResolution());
            }
        }
    }
    PrintPreviewDialog preview(std::move(pictures), std::move(dpis), nullptr, this);
    runModal_(preview);
}

void MainWindow::onOutputFormatChanged() {
    const auto format = static_cast<OutputFormat>(bottomBar_->outputFormatList()->currentIndex());
    const QString hint =
        "Saves an images to disk as " + QString::fromUtf8(DescribeOutputFormat(format).name.data(),
                                                          DescribeOutputFormat(format).name.size());
    // The save button's tooltip and status tip and the list's tooltip all name the chosen format.
    framePanel_->saveAllButton()->setToolTip(hint);
    framePanel_->saveAllButton()->setStatusTip(hint);
    bottomBar_->outputFormatList()->setToolTip(hint);
}

void MainWindow::AppendFrame(const Image& picture, const QString& caption) {
    framePanel_->AppendFrame(picture, caption);
}

int MainWindow::frameResolution() const {
    return ResolutionFromText(bottomBar_->resolutionEdit()->text());
}

void MainWindow::showHelpContents() {
    showHelp({});
}

void MainWindow::showHelp(const QString& section) {
    // The help window is made on first use and kept as a child. Closing only hides it, so later
    // calls reuse the same window.
    if (!helpWindow_) {
        helpWindow_ = new HelpWindow(this);
    }
    helpWindow_->showSection(section);
}

void MainWindow::writeToSupport() {
    QDesktopServices::openUrl(SupportMailUrl("Feedback (Reelwright)"));
}

void MainWindow::showHomePage() {
    // There is no public site: the home page is the About section of the help.
    showHelp(HomePageUrl().fragment());
}

void MainWindow::showAbout() {
    // This dialog is made once in the constructor and run with exec, not through runModal_, so its
    // place is not remembered.
    aboutDialog_->exec();
}

}  // namespace rw::ui
