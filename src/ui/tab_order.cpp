/*
 * Chains QWidget::setTabOrder over each consecutive pair, so n widgets make n-1 links.
 */
#include "ui/tab_order.h"

#include <QWidget>

namespace rw::ui {

void SetTabOrder(std::initializer_list<QWidget*> widgets) {
    QWidget* previous = nullptr;
    for (QWidget* widget : widgets) {
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, widget);
        }
        previous = widget;
    }
}

}  // namespace rw::ui
