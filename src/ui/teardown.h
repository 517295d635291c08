#pragma once

class QWidget;

namespace rw::ui {

// Deletes the window's child widgets, and the models and helpers they own, now.
// A window whose children refer to its members (a frame store, a media graph)
// calls this in its destructor: members are destroyed before QObject's
// destructor would delete the children, so without it the children outlive
// what they observe.
void DeleteChildWidgets(QWidget& window);

}  // namespace rw::ui
