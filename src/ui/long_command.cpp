/*
 * A scoped busy state shared through two file-level variables: a guarded pointer to the progress
 * bar and a nesting depth that running() reports. The constructor raises the depth, pushes the
 * wait cursor and resets the bar; the destructor undoes all three.
 */
#include "ui/long_command.h"

#include <QApplication>
#include <QPointer>
#include <QProgressBar>
#include <algorithm>

namespace rw::ui {
namespace {

// QPointer becomes null once the bar is deleted, so each use below skips it.
QPointer<QProgressBar> progressBar;
int depth = 0;

}  // namespace

LongCommand::LongCommand(int itemCount) {
    ++depth;
    // Override cursors stack; each destructor restores exactly one.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (progressBar) {
        progressBar->setRange(0, itemCount);
        progressBar->setValue(0);
    }
}

LongCommand::~LongCommand() {
    if (progressBar) {
        progressBar->setValue(progressBar->maximum());
        // A range of 0..0 is the busy animation, which must not outlast the command.
        progressBar->setMaximum(std::max(progressBar->maximum(), 1));
        progressBar->setValue(0);
    }
    QApplication::restoreOverrideCursor();
    --depth;
}

void LongCommand::beforeItem(int index) {
    if (progressBar) {
        progressBar->setValue(index);
    }
    // Runs queued events, which is why running() must be checked before the frame store is
    // changed.
    QApplication::processEvents();
}

bool LongCommand::running() {
    return depth > 0;
}

void LongCommand::setProgressBar(QProgressBar* bar) {
    progressBar = bar;
}

}  // namespace rw::ui
