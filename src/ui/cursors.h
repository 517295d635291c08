#pragma once

#include <QCursor>

namespace rw::ui {

// The eyedropper the colour pickers show while a colour is being taken from a picture.
const QCursor& PipetteCursor();

}  // namespace rw::ui
