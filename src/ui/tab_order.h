#pragma once

#include <initializer_list>

class QWidget;

namespace rw::ui {

// Tab moves through the widgets in the order given: the order a window's
// controls are read in, when it differs from the order they were made in.
void SetTabOrder(std::initializer_list<QWidget*> widgets);

}  // namespace rw::ui
