#include "video/video_view.h"

#include <QPainter>
#include <algorithm>

#include "ui/image_conversion.h"

namespace rw::ui {

VideoView::VideoView(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(grey);
    setMinimumSize(160, 120);
}

void VideoView::setFrame(Image frame) {
    frame_ = std::move(frame);
    adjustedValid_ = false;
    update();
}

void VideoView::setZoom(double percent) {
    zoom_ = percent;
    update();
}

double VideoView::fitZoom() const {
    if (frame_.isEmpty()) {
        return 100;
    }
    return std::min(static_cast<double>(width()) / frame_.width(),
                    static_cast<double>(height()) / frame_.height()) *
           100.0;
}

void VideoView::setAdjustment(const DisplayAdjustment& adjustment) {
    if (adjustment == adjustment_) {
        return;
    }
    adjustment_ = adjustment;
    adjustedValid_ = false;
    update();
}

QImage VideoView::drawnFrame() const {
    if (adjustment_.isIdentity()) {
        return WrapImage(frame_);
    }
    if (!adjustedValid_) {
        ApplyDisplayAdjustment(frame_, adjustment_, adjusted_);
        adjustedValid_ = true;
    }
    return WrapImage(adjusted_);
}

void VideoView::paintEvent(QPaintEvent*) {
    if (frame_.isEmpty()) {
        return;
    }
    QPainter painter(this);
    const QImage picture = drawnFrame();
    const QSizeF size = QSizeF(picture.size()) * (zoom_ / 100.0);
    QRectF target(QPointF(0, 0), size);
    target.moveCenter(QRectF(rect()).center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 100);
    painter.drawImage(target, picture);
}

}  // namespace rw::ui
