#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>

#include "core/codecs/save_params.h"
#include "core/frames/frame_store.h"
#include "core/frames/work_folder.h"
#include "ui/append_frame.h"
#include "ui/save_frames_to_folder.h"

class QAction;
class QDialog;
class QMenu;
class QProgressBar;
class QTabWidget;
class QTimer;

namespace rw::ui {

class BottomBar;
class EditorPage;
class FramePanel;
class GifAnimatorPage;
class HelpWindow;
class RecentVideos;
class AboutDialog;
class SaveParamsDialog;

// Where the main window keeps its files and how it sounds; tests give their own.
struct ShellEnvironment {
    QString documentsFolder;  // the work folder is made in here
    QString settingsFile;     // per-user settings (INI)
    std::function<void()> beep;

    static ShellEnvironment standard();
};

// The main window: frame list on the left, the editor and GIF animator pages in
// the centre, output settings and the progress bar along the bottom.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Throws rw::Error "Cannot create temporary directory" when no work folder can be had.
    explicit MainWindow(ShellEnvironment environment, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Appends `picture` as a new frame at the frame resolution.
    void AppendFrame(const Image& picture, const QString& caption);
    // The resolution new frames are stored with: the output bar's, 100 dpi
    // when its field holds no whole number.
    int frameResolution() const;

    void openVideo();
    // Opens a video as "Open video" does once its file is chosen: the window its
    // extension names, the file put first in "Recent videos". A video dropped on
    // that window closes it and opens in its place.
    void openVideoFile(const QString& path);
    // Files given to the program (`reelwright FILE...`) or dropped on the window:
    // pictures are added to the frame list, then every other file opens as a
    // video, one window after the other.
    void openFiles(const QStringList& paths);
    // Capture > "Capture...": the live capture window.
    void openCaptureWindow();
    // Capture > "Motion Detector".
    void openMotionDetector();
    // Options > "Create AVI file from a series of image files".
    void openAviExport();
    // Options > "Split AVI file into audio and video files".
    void openAviSplitter();
    // "Saves an images to disk" and "Prints an images".
    void saveAllFrames();
    void printFrames();
    // The user chose another output format: the save button and the list say which.
    void onOutputFormatChanged();
    void onCommandTick();
    void onResized();
    void closeWorkFolder();
    void writeSettings();
    void onPageChanged(int index);
    void showHelpContents();
    void writeToSupport();
    void showHomePage();
    void showAbout();

    bool editorPageShowing() const;

    FrameStore& frameStore() { return *store_; }
    const std::filesystem::path& workFolder() const { return workFolder_->path(); }
    FramePanel* framePanel() const { return framePanel_; }
    EditorPage* editorPage() const { return editorPage_; }
    GifAnimatorPage* gifPage() const { return gifPage_; }
    BottomBar* bottomBar() const { return bottomBar_; }
    QTabWidget* pages() const { return pages_; }
    QProgressBar* progressBar() const { return progressBar_; }
    QTimer* commandTimer() const { return commandTimer_; }
    AboutDialog* aboutDialog() const { return aboutDialog_; }
    QMenu* recentVideosMenu() const { return recentVideosMenu_; }
    RecentVideos* recentVideos() const { return recentVideos_; }
    // The help reader, once Help > Content or Web page has opened it.
    HelpWindow* helpWindow() const { return helpWindow_; }
    SaveParamsDialog* saveParamsDialog() const { return saveParamsDialog_; }
    SaveParams& saveParams() { return saveParams_; }
    const QString& selectedVideoFile() const { return selectedVideoFile_; }

    // Shows a tool window modally; tests put their own in place of exec().
    using ModalRunner = std::function<void(QDialog& window)>;
    void setModalRunner(ModalRunner runner) { runModal_ = std::move(runner); }
    // Shows a tool window with `show` where the user last left a window of its
    // name, and remembers where it is left this time (the default runner).
    void runPlaced(QDialog& window, const ModalRunner& show);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenus();
    void installKeysAndDrops();
    // A window's place in the per-user settings.
    void restorePlacement(QWidget& window);
    void savePlacement(const QWidget& window);
    // Runs the video's window; returns a video dropped on it, empty when none was.
    QString runVideoWindow(const QString& path);
    // Files dropped on the GIF animator page join its project.
    void dropOnGifPage(const QStringList& paths);
    void readSettings();
    // At start: offers back the frames a crashed run left in the work folder.
    void restoreFramesLeftBehind();
    void showHelp(const QString& section);
    // The output bar, the save parameters and their dialog, for the commands
    // that write frames out.
    OutputLink outputLink();

    ShellEnvironment env_;
    std::optional<WorkFolder> workFolder_;
    std::unique_ptr<FrameStore> store_;
    EditorPage* editorPage_ = nullptr;
    GifAnimatorPage* gifPage_ = nullptr;
    FramePanel* framePanel_ = nullptr;
    QTabWidget* pages_ = nullptr;
    BottomBar* bottomBar_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QTimer* commandTimer_ = nullptr;
    AboutDialog* aboutDialog_ = nullptr;
    QMenu* recentVideosMenu_ = nullptr;
    RecentVideos* recentVideos_ = nullptr;
    HelpWindow* helpWindow_ = nullptr;
    SaveParams saveParams_;
    SaveParamsDialog* saveParamsDialog_ = nullptr;
    QString selectedVideoFile_;
    ModalRunner runModal_;
    bool closed_ = false;
};

}  // namespace rw::ui
