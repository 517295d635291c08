#pragma once

class QSettings;
class QWidget;

namespace rw::ui {

// A window's place kept in settings under "Windows/<its object name>" in the
// settings' current group: the normal (not maximised) rectangle, the frame
// around it, the screen it was on and whether it was maximised.
void SaveWindowPlacement(QSettings& settings, const QWidget& window);

// Puts a window back where SaveWindowPlacement left it, within its minimum and
// maximum size and wholly on a screen there is now (see PlaceSavedWindow).
// Returns false, leaving the window as it is, when nothing was saved for it.
bool RestoreWindowPlacement(QSettings& settings, QWidget& window);

}  // namespace rw::ui
