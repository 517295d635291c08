#pragma once

class QProgressBar;

namespace rw::ui {

// A command that works through many items: shows the busy cursor, drives the
// main window's progress bar and lets queued window events run before each
// item. Commands that change the frame store refuse to start while one runs,
// since those events may reach them in the middle of it.
class LongCommand {
public:
    explicit LongCommand(int itemCount);
    ~LongCommand();
    LongCommand(const LongCommand&) = delete;
    LongCommand& operator=(const LongCommand&) = delete;

    // Call before item `index` (0-based).
    void beforeItem(int index);

    static bool running();
    // The bar every long command drives; set by the main window.
    static void setProgressBar(QProgressBar* bar);
};

}  // namespace rw::ui
