// Takes the help page's pictures of the program's windows. It builds the main
// window as the program does, drives it through its own commands over sample
// files, and saves each window with QWidget::grab() as it would look in use.
// Tool windows run modally in the program; here the main window's modal
// runner shows them, lets them settle, grabs them and closes them again.
//
// Usage: help_screenshots OUTPUT_FOLDER SAMPLE_FOLDER
// SAMPLE_FOLDER holds clip.avi (video with sound), clip.mov and pictures/. The
// work folder, settings and output folder go into the home folder, which the
// caller makes fresh for the run.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "app/about_dialog.h"
#include "app/application.h"
#include "app/bottom_bar.h"
#include "app/help_window.h"
#include "app/main_window.h"
#include "avitools/avi_export_window.h"
#include "avitools/avi_split_window.h"
#include "capture/motion_detector_window.h"
#include "capture/video_capture_window.h"
#include "core/codecs/output_format.h"
#include "gif/gif_animator_page.h"
#include "gif/image_series_dialog.h"
#include "gif/transition_dialog.h"
#include "store/frame_panel.h"
#include "store/print_preview_dialog.h"
#include "store/save_params_dialog.h"
#include "ui/directory_edit.h"
#include "ui/user_dialogs.h"
#include "video/video_window.h"
#include "video/wmv_window.h"

namespace {

using rw::ui::UserDialogs;

// Lets events run for `ms` milliseconds.
void Wait(int ms) {
    // A local event loop keeps timers, decoding and repaints running while the tool waits, also
    // inside a modal runner's callback.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Lets events run until `done` holds; false after `ms` milliseconds without.
bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    // The condition is checked before the clock, so one that already holds returns true even with
    // `ms` at 0. Otherwise it is polled every 20 ms.
    while (!done()) {
        if (clock.elapsed() > ms) {
            return false;
        }
        Wait(20);
    }
    return true;
}

// Answers the pickers from a queue of paths; declines every question and
// reports every message, so a picture never shows a message box.
class SampleDialogs : public UserDialogs {
public:
    // Makes this object the program's dialog handler for as long as it lives; the destructor
    // removes it again.
    SampleDialogs() { install(this); }
    ~SampleDialogs() override { install(nullptr); }

    // Every file and folder picker takes the next path in order, so paths must be queued in the
    // order the following commands ask for them.
    std::deque<QString> paths;
    // Any message makes run() return 1.
    int messages = 0;

    void information(const QString& text) override { report("information", text); }
    bool confirm(const QString& text, DefaultAnswer) override {
        report("question", text);
        // Declining every question means no command goes on past one.
        return false;
    }
    void warning(const QString& text) override { report("warning", text); }
    void error(const QString& text) override { report("error", text); }
    QString openFile(const QString&, const QString&, const QString&) override { return next(); }
    QStringList openFiles(const QString&, const QString&, const QString&) override {
        // An empty queue gives a list holding one empty path.
        return {next()};
    }
    QString saveFile(const QString&, const QString&, const QString&,
                     const rw::ui::SaveFileOptions&) override {
        return next();
    }
    QString folder(const QString&, const QString&) override { return next(); }
    // The colour pickers always return no colour, as if cancelled.
    std::optional<QColor> colour(const QColor&) override { return std::nullopt; }
    std::optional<QColor> paletteColour(const QList<QColor>&, const QColor&) override {
        return std::nullopt;
    }

private:
    QString next() {
        if (paths.empty()) {
            // An empty path, as a picker gives when nothing is chosen.
            return {};
        }
        QString path = paths.front();
        paths.pop_front();
        return path;
    }
    void report(const char* kind, const QString& text) {
        ++messages;
        std::fprintf(stderr, "help_screenshots: %s shown: %s\n", kind, qPrintable(text));
    }
};

class Shooter {
public:
    Shooter(QString output, QString samples)
        : output_(std::move(output)), samples_(std::move(samples)) {
        // The work folder, settings file and output folder all go under the home folder, which the
        // caller makes fresh for each run.
        const QString home = QDir::homePath();
        outputFolder_ = home + "/Pictures/frames";
        QDir().mkpath(home + "/Documents");
        QDir().mkpath(outputFolder_);
        main_ = std::make_unique<rw::ui::MainWindow>(rw::ui::ShellEnvironment{
            home + "/Documents", home + "/.config/reelwright-screenshots.ini", [] {}});
        // Every modal window the program opens comes through this runner. Without a callback set
        // for it, the runner throws, and main() ends the run with exit code 1.
        main_->setModalRunner([this](QDialog& window) {
            if (!modal_) {
                throw std::runtime_error("an unexpected window opened: " +
                                         window.windowTitle().toStdString());
            }
            // The callback is cleared before it runs, so each one serves a single window, and a
            // second window, even one opened from inside the callback, throws.
            auto run = std::exchange(modal_, nullptr);
            window.show();
            run(window);
            // Closed after the callback even when the callback has already rejected the dialog.
            window.close();
        });
        // Saved and captured files go to the fresh folder instead of anywhere in the user's
        // settings.
        main_->bottomBar()->outputDirectoryEdit()->setText(outputFolder_);
        main_->show();
        // Lets the main window lay itself out and paint before the first grab.
        Wait(300);
    }

    // The order matters: the four frames the Video window captures are the ones the main window
    // pages, save and print windows and GIF page show.
    int run() {
        videoWindow();
        mainWindowPages();
        player();
        saveAndPrint();
        gifDialogs();
        aviTools();
        capture();
        about();
        helpWindow();
        // Exit code 0 only when no message would have been shown and every picture was written and
        // every expectation held.
        return dialogs_.messages == 0 && failures_ == 0 ? 0 : 1;
    }

private:
    void save(QWidget& window, const QString& name) {
        const QString path = output_ + "/" + name;
        // grab() paints the widget into a pixmap, and save() picks the format from the .png
        // extension.
        if (!window.grab().save(path)) {
            std::fprintf(stderr, "help_screenshots: cannot write %s\n", qPrintable(path));
            ++failures_;
        }
    }
    void expect(bool condition, const char* what) {
        // Logs and counts the failure but goes on, so one failure does not stop the remaining
        // pictures.
        if (!condition) {
            std::fprintf(stderr, "help_screenshots: %s\n", what);
            ++failures_;
        }
    }
    QString sample(const QString& name) const { return samples_ + "/" + name; }

    // Plays the clip, captures four frames along it and shows the last one.
    void videoWindow() {
        // Answers the file picker that openVideo opens.
        dialogs_.paths.push_back(sample("clip.avi"));
        modal_ = [this](QDialog& dialog) {
            // The cast holds because this callback is set just before the command that opens the
            // Video window.
            auto& window = static_cast<rw::ui::VideoWindow&>(dialog);
            expect(WaitFor([&] { return window.graphOpen(); }, 10000), "the clip did not open");
            // Four captures a second apart, taken along the playing clip.
            for (int shot = 0; shot < 4; ++shot) {
                Wait(1000);
                window.captureFrame();
            }
            // Paused and fitted so the picture holds still for the grab.
            window.pause();
            window.zoomToFit();
            Wait(500);
            save(window, "video-window.png");
        };
        main_->openVideo();
        // Checked after openVideo returns, which is after the runner has closed the window.
        expect(main_->frameStore().count() == 4, "the Video window captured no frames");
    }

    void mainWindowPages() {
        main_->pages()->setCurrentIndex(0);
        main_->framePanel()->selectThumbnail(1);
        main_->onPageChanged(0);
        Wait(500);
        save(*main_, "main-window.png");

        rw::ui::GifAnimatorPage& gif = *main_->gifPage();
        main_->pages()->setCurrentIndex(1);
        // Loads the captured frames into the GIF page; row 1 is the second one.
        gif.commands().loadCapturedFrames();
        gif.controls().frameList()->setCurrentRow(1);
        gif.commands().showSelectedFrame();
        Wait(500);
        save(*main_, "gif-animator.png");
    }

    void player() {
        dialogs_.paths.push_back(sample("clip.mov"));
        modal_ = [this](QDialog& dialog) {
            // The cast assumes the same openVideo command opens the player window for the .mov
            // file.
            auto& window = static_cast<rw::ui::WmvPlayerWindow&>(dialog);
            expect(WaitFor([&] { return !window.latestFrame().isEmpty(); }, 10000),
                   "the player showed no picture");
            Wait(1500);
            save(window, "player-window.png");
        };
        main_->openVideo();
    }

    void saveAndPrint() {
        // With JPG chosen, saving all frames opens the parameters window that the runner grabs.
        main_->bottomBar()->outputFormatList()->setCurrentIndex(
            static_cast<int>(rw::OutputFormat::JPG));
        main_->onOutputFormatChanged();
        modal_ = [this](QDialog& dialog) {
            Wait(1000);
            save(dialog, "save-parameters.png");
            // Rejected so that no frames are written.
            dialog.reject();
        };
        main_->saveAllFrames();
        // Back to PNG for the commands that follow.
        main_->bottomBar()->outputFormatList()->setCurrentIndex(
            static_cast<int>(rw::OutputFormat::PNG));
        main_->onOutputFormatChanged();

        modal_ = [this](QDialog& dialog) {
            Wait(1500);
            save(dialog, "print-preview.png");
        };
        main_->printFrames();
    }

    void gifDialogs() {
        rw::ui::GifAnimatorPage& gif = *main_->gifPage();
        modal_ = [this](QDialog& dialog) {
            auto& window = static_cast<rw::ui::ImageSeriesDialog&>(dialog);
            window.setFolder(sample("pictures"));
            QListWidget* files = window.fileList();
            // Takes up to three files, fewer if the folder holds fewer.
            for (int i = 0; i < std::min(3, files->count()); ++i) {
                files->item(i)->setSelected(true);
            }
            window.addSelectedFiles();
            files->clearSelection();
            files->setCurrentRow(1);
            window.previewSelectedFile();
            Wait(800);
            save(window, "gif-series.png");
            dialog.reject();
        };
        gif.commands().addImageSeries();
        // Runs after the dialog has closed, clearing the chosen series so it is not carried into
        // later pictures.
        gif.seriesDialog()->clearChosen();

        modal_ = [this](QDialog& dialog) {
            // Gives the transition sample time to play before the grab.
            Wait(2500);
            save(dialog, "transition-sample.png");
        };
        gif.commands().showTransitionSample();
    }

    void aviTools() {
        modal_ = [this](QDialog& dialog) {
            auto& window = static_cast<rw::ui::AviExportWindow&>(dialog);
            window.setFolder(sample("pictures"));
            window.fileList()->setCurrentRow(0);
            window.previewCurrentFile();
            Wait(800);
            save(window, "avi-export.png");
        };
        main_->openAviExport();

        // Taken in this order by chooseSource, chooseVideoOutput and chooseAudioOutput.
        dialogs_.paths.push_back(sample("clip.avi"));
        dialogs_.paths.push_back(outputFolder_ + "/clip-picture.avi");
        dialogs_.paths.push_back(outputFolder_ + "/clip-sound.wav");
        modal_ = [this](QDialog& dialog) {
            auto& window = static_cast<rw::ui::AviSplitWindow&>(dialog);
            window.chooseSource();
            window.chooseVideoOutput();
            window.chooseAudioOutput();
            Wait(500);
            save(window, "split-avi.png");
        };
        main_->openAviSplitter();
    }

    void capture() {
        modal_ = [this](QDialog& dialog) {
            auto& window = static_cast<rw::ui::VideoCaptureWindow&>(dialog);
            Wait(300);
            // The button toggles: the first click starts the video and the second stops it before
            // the window closes.
            window.showVideoButton()->click();
            Wait(2000);
            save(window, "video-capture.png");
            window.showVideoButton()->click();
        };
        main_->openCaptureWindow();

        modal_ = [this](QDialog& dialog) {
            auto& window = static_cast<rw::ui::MotionDetectorWindow&>(dialog);
            // The capture file goes into the fresh output folder.
            window.outputFileEdit()->setText(outputFolder_ + "/cap.avi");
            Wait(300);
            window.captureButton()->click();
            // Lets the capture record for 8 seconds before the grab.
            Wait(8000);
            save(window, "motion-detector.png");
            window.captureButton()->click();
        };
        main_->openMotionDetector();
    }

    void about() {
        // The About window is shown directly, without the modal runner, so no callback is set for
        // it.
        rw::ui::AboutDialog& window = *main_->aboutDialog();
        window.show();
        Wait(300);
        save(window, "about.png");
        window.close();
    }

    // Not a picture for the page: shows that the page's pictures reach the
    // help window, in the sample folder for a look.
    void helpWindow() {
        main_->showHelpContents();
        rw::ui::HelpWindow& help = *main_->helpWindow();
        help.showSection("video");
        Wait(500);
        // Saved next to the samples instead of in the output folder, so it is not taken for one of
        // the page's pictures.
        help.grab().save(samples_ + "/help-window-check.png");
        help.close();
    }

    QString output_;
    QString samples_;
    QString outputFolder_;
    // Declared before main_, so the dialog handler is installed before the main window is built
    // and removed only after it is destroyed.
    SampleDialogs dialogs_;
    std::unique_ptr<rw::ui::MainWindow> main_;
    // A one-shot callback for the next modal window, cleared by the runner when it starts.
    std::function<void(QDialog&)> modal_;
    int failures_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    rw::ui::Application app(argc, argv);
    // A wrong argument count exits with 2, apart from the 1 of a failed run.
    if (argc != 3) {
        std::fprintf(stderr, "usage: help_screenshots OUTPUT_FOLDER SAMPLE_FOLDER\n");
        return 2;
    }
    // Exceptions from the modal runner or from any step end the run with exit code 1 and the
    // message.
    try {
        Shooter shooter(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
        return shooter.run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "help_screenshots: %s\n", e.what());
        return 1;
    }
}
