#pragma once

#include <QKeySequence>
#include <QList>
#include <functional>
#include <vector>

class QAbstractButton;
class QAction;
class QWidget;

namespace rw::ui {

// One keyboard command of a window. With a button, the keys press that
// button, so they reach its handler and do nothing while it is disabled or
// hidden; without one, `run` is called.
struct WindowAction {
    const char* name;  // the QAction's objectName
    QKeySequence keys;
    QAbstractButton* button = nullptr;
    std::function<void()> run = {};
};

// Adds one QAction per row to `window`, each on its window only (a modal
// window's keys never reach the one under it). A button's tooltip shows its
// keys after its own hint, also when the hint changes later. A key without
// Ctrl, Alt or Meta stays with a focused control that uses it itself: Space
// presses a focused button, arrows, Home and End move a slider, a spin box, a
// combo box or a list, letters pick in a combo box or a list (text fields keep
// their keys anyway). Returns the actions in the order of the table.
QList<QAction*> InstallWindowActions(QWidget& window, const std::vector<WindowAction>& table);

// The keys as the user reads them in a tooltip or menu ("Ctrl+S").
QString ShortcutText(const QKeySequence& keys);

}  // namespace rw::ui
