#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

#include "app/application.h"
#include "app/main_window.h"
#include "cli/command_line.h"
#include "cli/picture_memory.h"
#include "core/base/error.h"
#include "ui/handler.h"

int main(int argc, char** argv) {
    if (rw::cli::IsCommandLineInvocation(argc, argv)) {
        return rw::cli::RunCommandLine(argc, argv);
    }
    // Range saves make and free a picture per frame on other threads, as the
    // command line does.
    rw::cli::KeepFreedPicturesForReuse();
    // Every argument is a file to open (a file manager's "Open with").
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        files << QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath();
    }
    rw::ui::Application app(argc, argv);
    std::unique_ptr<rw::ui::MainWindow> window;
    try {
        window = std::make_unique<rw::ui::MainWindow>(rw::ui::ShellEnvironment::standard());
    } catch (const rw::Error& e) {
        // Without a work folder no frame can be kept.
        QMessageBox::critical(nullptr, app.applicationDisplayName(),
                              QString::fromStdString(e.what()));
        return 1;
    }
    window->show();
    if (!files.isEmpty()) {
        // The videos' windows come up over the main window, once it is shown.
        QTimer::singleShot(0, window.get(),
                           rw::ui::Handler([&window, files] { window->openFiles(files); }));
    }
    return app.exec();
}
