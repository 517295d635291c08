// Time from process start to the main window's first paint, the start-up budget.
// Run under a display (Xvfb works): xvfb-run -a bench_startup
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "app/application.h"
#include "app/main_window.h"

namespace {

using Clock = std::chrono::steady_clock;

// Event filter that prints the time from a given start point to the first paint event it sees,
// then asks the application to quit.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(Clock::time_point start) : start_(start) {}

    bool eventFilter(QObject*, QEvent* event) override {
        // seen_ keeps later paints from printing again or queuing a second quit.
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
            std::printf("first paint after %.1f ms\n", ms);
            // Quitting through a zero-delay timer lets the current paint finish first; exec in
            // main then returns.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        // Returning false passes the paint on to the window, so the filter only watches.
        return false;
    }

private:
    Clock::time_point start_;
    bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    // Taken before the application object is built, so its construction counts in the time.
    const Clock::time_point start = Clock::now();
    rw::ui::Application app(argc, argv);
    QTemporaryDir scratch;
    rw::ui::ShellEnvironment environment{scratch.path(), scratch.path() + "/settings.ini", [] {}};
    rw::ui::MainWindow window(environment);
    FirstPaint watch(start);
    window.installEventFilter(&watch);
    window.show();
    return app.exec();
}
