/*
 * A label that opens its URL with QDesktopServices on a left-button release inside it, and
 * underlines its font while the mouse is over it.
 */
#include "ui/link_label.h"

#include <QDesktopServices>
#include <QMouseEvent>

namespace rw::ui {

LinkLabel::LinkLabel(const QString& text, QUrl url, QWidget* parent)
    : QLabel(text, parent), url_(std::move(url)) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    setPalette(p);
    setCursor(Qt::PointingHandCursor);
    // The tooltip shows the address the label opens.
    setToolTip(url_.toDisplayString());
}

void LinkLabel::enterEvent(QEnterEvent* event) {
    setUnderlined(true);
    // The QLabel handler still runs, so the base behaviour is kept.
    QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent* event) {
    setUnderlined(false);
    QLabel::leaveEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // A release after dragging off the label does not open the address.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        QDesktopServices::openUrl(url_);
    }
    QLabel::mouseReleaseEvent(event);
}

void LinkLabel::setUnderlined(bool on) {
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
}

}  // namespace rw::ui
