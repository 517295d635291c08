#pragma once

#include <QList>
#include <QWidget>

namespace rw::test {

// The controls Tab visits, from `first` round to it again: those that take
// focus by Tab and can have it now.
inline QList<QWidget*> TabChain(QWidget& first) {
    QList<QWidget*> chain;
    QWidget* w = &first;
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(w->window()) && w->isEnabled() &&
            w->focusProxy() == nullptr) {
            chain.push_back(w);
        }
        w = w->nextInFocusChain();
    } while (w != &first);
    return chain;
}

}  // namespace rw::test
