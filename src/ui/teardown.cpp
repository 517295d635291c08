/*
 * Deletes direct child widgets only; their own children go with them.
 */
#include "ui/teardown.h"

#include <QWidget>

namespace rw::ui {

void DeleteChildWidgets(QWidget& window) {
    const auto children = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        delete child;
    }
}

}  // namespace rw::ui
