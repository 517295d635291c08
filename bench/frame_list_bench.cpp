// The frame list as the user has it: 10,000 frames of 640x480 appended through
// the main window (file, thumbnail, model row, marking), then the list scrolled
// from top to bottom. Prints appends per second, resident memory and the time
// per scroll-and-repaint. Runs offscreen: bench_frame_list [frames]
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "app/application.h"
#include "app/main_window.h"
#include "resident_memory.h"
#include "store/frame_list_view.h"
#include "store/frame_panel.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    rw::ui::Application app(argc, argv);
    const int frames = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir scratch(qEnvironmentVariable("REELWRIGHT_BENCH_DIR", QDir::tempPath()) +
                          "/reelwright-bench-XXXXXX");
    rw::ui::ShellEnvironment environment{scratch.path(), scratch.path() + "/settings.ini", [] {}};
    rw::ui::MainWindow window(environment);
    window.show();
    QApplication::processEvents();
    const double before = rw::bench::ResidentMB();

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < frames; ++i) {
        rw::Image image(640, 480);
        image.fill(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 7), 128);
        window.AppendFrame(image, QString("frame %1").arg(i));
        if (i % 100 == 0) {
            QApplication::processEvents();
        }
    }
    const double appendSeconds = timer.elapsed() / 1000.0;
    std::printf("%d appends: %.1f s, %.0f frames/s\n", frames, appendSeconds,
                frames / appendSeconds);
    const double after = rw::bench::ResidentMB();
    std::printf("resident: %.0f MB (%.0f MB more than the empty window)\n", after, after - before);

    QListView& list = *window.framePanel()->frameList();
    QScrollBar& bar = *list.verticalScrollBar();
    constexpr int kSteps = 500;
    timer.restart();
    for (int i = 0; i <= kSteps; ++i) {
        bar.setValue(bar.maximum() * i / kSteps);
        list.viewport()->repaint();
    }
    std::printf("scroll and repaint: %.2f ms per step\n",
                static_cast<double>(timer.elapsed()) / (kSteps + 1));
    window.close();
    return 0;
}
