/*
 * Draws a composed canvas unscaled from the top-left corner and reports left-button presses as
 * canvas points. Its fixed size is zero until setCanvas gives it the canvas's size.
 */
#include "gif/gif_frame_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <utility>

#include "ui/image_conversion.h"

namespace rw::ui {

GifFrameView::GifFrameView(QWidget* parent) : QWidget(parent) {
    setFixedSize(0, 0);
}

void GifFrameView::setCanvas(Image canvas) {
    canvas_ = std::move(canvas);
    setFixedSize(canvas_.width(), canvas_.height());
    update();
}

void GifFrameView::paintEvent(QPaintEvent*) {
    if (canvas_.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), WrapImage(canvas_));
}

void GifFrameView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        emit mousePressed(event->position().toPoint());
    }
}

}  // namespace rw::ui
