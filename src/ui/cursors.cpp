#include "ui/cursors.h"

#include <QIcon>

namespace rw::ui {

const QCursor& PipetteCursor() {
    // The tip of the pipette is at the lower left corner of the picture.
    static const QCursor cursor(QIcon(":/cursors/pipette.svg").pixmap(32, 32), 2, 29);
    return cursor;
}

}  // namespace rw::ui
