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
    // Only a picture smaller than the view gains from filtering; a larger one
    // is drawn with the nearest pixels unless smooth scaling is asked for.
    const bool smaller = picture_.width() < width() || picture_.height() < height();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth_ || smaller);
    painter.drawImage(rect(), WrapImage(picture_));
}

}  // namespace rw::ui
