#include "editor/image_view.h"

#include <QPainter>

#include "ui/image_conversion.h"

namespace rw::ui {

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Dark);
    setMinimumSize(160, 120);
}

void ImageView::setImage(Image image) {
    image_ = std::move(image);
    update();
}

void ImageView::clear() {
    setImage({});
}

void ImageView::paintEvent(QPaintEvent*) {
    if (image_.isEmpty()) {
        return;
    }
    QPainter painter(this);
    const QImage picture = WrapImage(image_);
    QSize size = picture.size();
    if (size.width() > width() || size.height() > height()) {
        size.scale(this->size(), Qt::KeepAspectRatio);
    }
    QRect target(QPoint(0, 0), size);
    target.moveCenter(rect().center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
}

}  // namespace rw::ui
