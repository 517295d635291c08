/*
 * Installs a window's keyboard commands as QActions whose shortcuts work only while that window is
 * active. Each action either clicks a button, and only when that button is enabled and visible, or
 * calls the row's function through Handler. For each button row, a filter on the button builds its
 * tooltip each time it appears, so the key text follows whatever hint the button has then. A
 * single application-wide filter per call catches ShortcutOverride events inside the window. When
 * ControlUsesKey says the focused control handles the key, the filter accepts the override, so Qt
 * delivers the key press to that control instead of firing the shortcut.
 */
#include "ui/window_actions.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>
#include <QWidget>

#include "ui/handler.h"

namespace rw::ui {
namespace {

// Shows "hint (keys)" for a button whose hint the window may change at any
// time: the keys are added when the tooltip appears, never stored in it.
class ShortcutTooltip : public QObject {
public:
    // Parented to the button, so the filter is deleted together with it.
    ShortcutTooltip(QAbstractButton& button, QString keys)
        : QObject(&button), button_(button), keys_(std::move(keys)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Lets through every other event and every event meant for another object.
        if (watched != &button_ || event->type() != QEvent::ToolTip) {
            return false;
        }
        const QString hint = button_.toolTip();
        // With hint "Save frame" and keys "Ctrl+S" this gives "Save frame (Ctrl+S)". An empty hint
        // shows "Ctrl+S" alone.
        const QString text = hint.isEmpty() ? keys_ : QStringLiteral("%1 (%2)").arg(hint, keys_);
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, &button_);
        // Consuming the event keeps Qt's own tooltip handling from showing the bare hint over this
        // text.
        return true;
    }

private:
    QAbstractButton& button_;
    QString keys_;
};

// Whether the focused control does something with the key itself.
bool ControlUsesKey(const QWidget& control, const QKeyEvent& key) {
    // The keypad bit is dropped so that keypad arrows and digits count like the main ones.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    // A chord with Ctrl, Alt or Meta always goes to the shortcut. Shift alone does not end the
    // check here.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return false;
    }
    const bool picksItems = qobject_cast<const QComboBox*>(&control) != nullptr ||
                            qobject_cast<const QAbstractItemView*>(&control) != nullptr;
    switch (key.key()) {
        case Qt::Key_Space:
            // Only bare Space counts, and only for item pickers and buttons. Shift+Space still
            // goes to the shortcut.
            return modifiers == Qt::NoModifier &&
                   (picksItems || qobject_cast<const QAbstractButton*>(&control) != nullptr);
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // Navigation keys count only without modifiers, and only for item pickers, sliders and
            // spin boxes.
            return modifiers == Qt::NoModifier &&
                   (picksItems || qobject_cast<const QAbstractSlider*>(&control) != nullptr ||
                    qobject_cast<const QAbstractSpinBox*>(&control) != nullptr);
        default:
            // Printable text is kept for keyboard search in combo boxes and item views. Shift+A
            // has the text "A", so a focused list keeps it.
            return picksItems && !key.text().isEmpty() && key.text().front().isPrint();
    }
}

// Leaves a window's keys to the focused control of that window that uses
// them: the shortcut is not taken and the control gets the key press.
// Watches the application, so controls added later are covered too.
class FocusedControlKeys : public QObject {
public:
    FocusedControlKeys(QWidget& window, QList<QKeySequence> keys)
        : QObject(&window), window_(window), keys_(std::move(keys)) {
        // Filtering the whole application sees every widget's events. The window as parent ties
        // the filter's life to the window's.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // ShortcutOverride reaches the focus widget before shortcuts are matched. Accepting it
        // makes Qt send the key as an ordinary key press instead.
        if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType()) {
            return false;
        }
        const auto* control = static_cast<QWidget*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        // Rebuilt as a one-key sequence without the keypad bit, so it compares equal to the
        // sequences in the table.
        const QKeySequence pressed(
            QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
        // The key must be one of this table's keys, pressed in a control inside this window, that
        // the control uses.
        if (!keys_.contains(pressed) || !window_.isAncestorOf(control) ||
            !ControlUsesKey(*control, *key)) {
            return false;
        }
        event->accept();
        return true;
    }

private:
    QWidget& window_;
    QList<QKeySequence> keys_;
};

// Keys do only what a mouse click could do: nothing while the button is disabled or hidden.
void PressIfUsable(QAbstractButton* button) {
    if (button->isEnabled() && button->isVisible()) {
        button->click();
    }
}

}  // namespace

QString ShortcutText(const QKeySequence& keys) {
    return keys.toString(QKeySequence::NativeText);
}

// Each row yields one action. Every row's keys are also collected for the focus filter.
QList<QAction*> InstallWindowActions(QWidget& window, const std::vector<WindowAction>& table) {
    QList<QAction*> actions;
    QList<QKeySequence> keys;
    for (const WindowAction& row : table) {
        keys.push_back(row.keys);
        auto* action = new QAction(&window);
        action->setObjectName(QString::fromLatin1(row.name));
        action->setShortcut(row.keys);
        // WindowShortcut limits the action to when this window is active, so a modal window's keys
        // do not fire here.
        action->setShortcutContext(Qt::WindowShortcut);
        if (QAbstractButton* button = row.button) {
            QObject::connect(action, &QAction::triggered, button,
                             [button] { PressIfUsable(button); });
            button->installEventFilter(new ShortcutTooltip(*button, ShortcutText(row.keys)));
        } else {
            // With the window as the connection's context, the connection ends when the window is
            // destroyed.
            QObject::connect(action, &QAction::triggered, &window, Handler(row.run));
        }
        window.addAction(action);
        actions.push_back(action);
    }
    // One focus filter covers the keys of the whole table. It is owned by the window, so the
    // result is not kept.
    new FocusedControlKeys(window, std::move(keys));
    return actions;
}

}  // namespace rw::ui
