// The Video window's keyboard commands: one table, the keys pressing the
// buttons they stand for or doing what one press of them does.

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "media/playback/video_graph.h"
#include "ui/window_actions.h"
#include "video/video_window.h"

namespace rw::ui {

void VideoWindow::installKeys() {
    InstallWindowActions(
        *this,
        {
            {"playPauseAction", QKeySequence(Qt::Key_Space), nullptr,
             [this] { (pauseButton_->isEnabled() ? pauseButton_ : playButton_)->click(); }},
            {"stepBackAction", QKeySequence(Qt::Key_Left), nullptr, [this] { stepOnce(false); }},
            {"stepForwardAction", QKeySequence(Qt::Key_Right), nullptr, [this] { stepOnce(true); }},
            // The frame buttons' hints name their keys already.
            {"previousFrameAction", QKeySequence(Qt::SHIFT | Qt::Key_Left), nullptr,
             [this] { stepOneFrame(-1); }},
            {"nextFrameAction", QKeySequence(Qt::SHIFT | Qt::Key_Right), nullptr,
             [this] { stepOneFrame(1); }},
            {"startAction", QKeySequence(Qt::Key_Home), nullptr, [this] { goToStart(); }},
            {"endAction", QKeySequence(Qt::Key_End), nullptr, [this] { goToEnd(); }},
            {"gotoFieldAction", QKeySequence(Qt::CTRL | Qt::Key_G), nullptr,
             [this] {
                 gotoHoursField_->setFocus(Qt::ShortcutFocusReason);
                 gotoHoursField_->selectAll();
             }},
            {"captureAction", QKeySequence(Qt::CTRL | Qt::Key_Return), captureButton_},
        });
    // Text fields take Shift+Left and Shift+Right for selecting; in this window
    // those are the frame keys, wherever the focus is.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
    // No button is the dialog's default: Enter in a time field must not
    // capture a frame as well. keyPressEvent lets Enter press a focused button.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
    }
}

void VideoWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QAbstractButton*>(focusWidget())) {
            button->click();
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool VideoWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) &&
            modifiers == Qt::ShiftModifier) {
            // Not taken by the control, so the window's shortcut gets the key.
            event->ignore();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace rw::ui
