/*
 * A small boxed frame of fixed size that shows an Rgb as its background colour, and turns
 * left-button releases inside it into clicked and left double-clicks into doubleClicked.
 */
#include "ui/colour_swatch.h"

#include <QMouseEvent>

namespace rw::ui {

ColourSwatch::ColourSwatch(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setFixedSize(41, 21);
    setCursor(Qt::PointingHandCursor);
    // Applies the default colour_ so that the palette matches colour() from the start.
    setColour(colour_);
}

void ColourSwatch::setColour(Rgb colour) {
    colour_ = colour;
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(colour.red, colour.green, colour.blue));
    setPalette(p);
}

void ColourSwatch::mouseReleaseEvent(QMouseEvent* event) {
    // A release after dragging off the swatch is not a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

void ColourSwatch::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        emit doubleClicked();
    }
}

}  // namespace rw::ui
