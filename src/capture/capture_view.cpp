#include "capture/capture_view.h"

#include <QPainter>

#include "ui/image_conversion.h"

namespace rw::ui {

CaptureView::CaptureView(QWidget* parent) : QWidget(parent) {
    setObjectName("ImageEnVideoView1");
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(kIdleWidth, kIdleHeight);
}

void CaptureView::setPicture(Image picture) {
    picture_ = std::move(picture);
    update();
}

void CaptureView::setSmoothScaling(bool smooth) {
    smooth_ = smooth;
    update();
}

void CaptureView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(128, 128, 128));
    if (picture_.isEmpty()) {
        return;
    }
    // Stretched to fill the view, its shape kept.
    const QSize size =
        QSize(picture_.width(), picture_.height()).scaled(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    // Only a picture shown larger than it is gains from filtering; a smaller
    // one is drawn with the nearest pixels unless smooth scaling is asked for.
    const bool enlarged = picture_.width() < size.width() || picture_.height() < size.height();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth_ || enlarged);
    painter.drawImage(target, WrapImage(picture_));
}

}  // namespace rw::ui
