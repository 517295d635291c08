#include "ui/window_actions.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include "ui/handler.h"

namespace rw::ui {
namespace {

// Shows "hint (keys)" for a button whose hint the window may change at any
// time: the keys are added when the tooltip appears, never stored in it.
class ShortcutTooltip : public QObject {
public:
    ShortcutTooltip(QAbstractButton& button, QString keys)
        : QObject(&button), button_(button), keys_(std::move(keys)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &button_ || event->type() != QEvent::ToolTip) {
            return false;
        }
        const QString hint = button_.toolTip();
        const QString text = hint.isEmpty() ? keys_ : QStringLiteral("%1 (%2)").arg(hint, keys_);
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, &button_);
        return true;
    }

private:
    QAbstractButton& button_;
    QString keys_;
};

void PressIfUsable(QAbstractButton* button) {
    if (button->isEnabled() && button->isVisible()) {
        button->click();
    }
}

}  // namespace

QString ShortcutText(const QKeySequence& keys) {
    return keys.toString(QKeySequence::NativeText);
}

QList<QAction*> InstallWindowActions(QWidget& window, const std::vector<WindowAction>& table) {
    QList<QAction*> actions;
    for (const WindowAction& row : table) {
        auto* action = new QAction(&window);
        action->setObjectName(QString::fromLatin1(row.name));
        action->setShortcut(row.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        if (QAbstractButton* button = row.button) {
            QObject::connect(action, &QAction::triggered, button,
                             [button] { PressIfUsable(button); });
            button->installEventFilter(new ShortcutTooltip(*button, ShortcutText(row.keys)));
        } else {
            QObject::connect(action, &QAction::triggered, &window, Handler(row.run));
        }
        window.addAction(action);
        actions.push_back(action);
    }
    return actions;
}

}  // namespace rw::ui
