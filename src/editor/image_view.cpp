/*
 * Displays an Image scaled by a percentage zoom inside a grey scroll area and lets the user drag
 * out a rectangle of image pixels. ImageView holds the picture, zoom, drag anchor and selection.
 * The inner ImageCanvas is sized by resizeCanvas, paints from that state and sends left-button
 * presses, drags and releases back to pressAt, dragTo and the anchor. Every change of picture or
 * zoom must end in imageChanged so the canvas is resized and repainted.
 */
#include "editor/image_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/image_conversion.h"

namespace rw::ui {

class ImageCanvas : public QWidget {
public:
    explicit ImageCanvas(ImageView& view) : QWidget(nullptr), view_(view) {
        // Needed so moves with no button held also reach mouseMoveEvent and mouseMoved.
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (view_.image_.isEmpty()) {
            return;
        }
        QPainter painter(this);
        const double scale = view_.zoom_ / 100.0;
        // Only the exposed pixels are scaled: at 1600% the whole canvas would be huge.
        const QRectF exposed = event->rect();
        // Floors the exposed start and ceils its end in image pixels, so partly exposed pixels are
        // drawn whole: at scale 4, an exposed left of 10 starts at pixel 2. Clipping keeps the
        // source inside the picture.
        const QRect source =
            QRect(QPoint(static_cast<int>(std::floor(exposed.left() / scale)),
                         static_cast<int>(std::floor(exposed.top() / scale))),
                  QPoint(static_cast<int>(std::ceil(exposed.right() / scale)),
                         static_cast<int>(std::ceil(exposed.bottom() / scale))))
                .intersected(QRect(0, 0, view_.image_.width(), view_.image_.height()));
        // The source is mapped back to canvas coordinates, so the pixels land where a full paint
        // would put them.
        const QRectF target(source.left() * scale, source.top() * scale, source.width() * scale,
                            source.height() * scale);
        painter.drawImage(target, WrapImage(view_.image_), source);
        if (view_.selection_) {
            const QRect& s = *view_.selection_;
            const QRectF area(s.left() * scale, s.top() * scale, s.width() * scale,
                              s.height() * scale);
            painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
            painter.setBrush(Qt::NoBrush);
            // Shrinking by one keeps the 1-pixel outline on the selection's last row and column.
            painter.drawRect(area.adjusted(0, 0, -1, -1));
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            view_.pressAt(event->position().toPoint());
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (event->buttons() & Qt::LeftButton) {
            view_.dragTo(event->position().toPoint());
        }
        emit view_.mouseMoved();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            // Without an anchor, dragTo ignores moves until the next press.
            view_.anchor_.reset();
        }
    }

private:
    ImageView& view_;
};

ImageView::ImageView(QWidget* parent) : QScrollArea(parent) {
    setBackgroundRole(QPalette::NoRole);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(grey);
    setAutoFillBackground(true);
    viewport()->setPalette(grey);
    viewport()->setAutoFillBackground(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The scroll area takes the canvas as its child; the canvas reads this view's members as a
    // friend.
    setWidget(new ImageCanvas(*this));
    setMinimumSize(160, 120);
    resizeCanvas();
}

void ImageView::setImage(Image image) {
    image_ = std::move(image);
    if (selection_) {
        // A selection is clipped to the new picture and dropped if nothing remains; clear's empty
        // picture always drops it.
        selection_ = selection_->intersected(QRect(0, 0, image_.width(), image_.height()));
        if (selection_->isEmpty()) {
            selection_.reset();
        }
    }
    imageChanged();
}

void ImageView::clear() {
    setImage({});
}

void ImageView::imageChanged() {
    resizeCanvas();
    widget()->update();
}

void ImageView::setZoom(int percent) {
    // At least 1%, so the scale is never zero in pixelAt and edgeAt.
    zoom_ = std::max(1, percent);
    imageChanged();
}

void ImageView::resizeCanvas() {
    const double scale = zoom_ / 100.0;
    // At least 1×1 even for an empty picture; 50×30 at 250% gives 125×75.
    widget()->resize(std::max(1, static_cast<int>(image_.width() * scale)),
                     std::max(1, static_cast<int>(image_.height() * scale)));
}

void ImageView::select(const QRect& pixels) {
    const QRect clipped = pixels.intersected(QRect(0, 0, image_.width(), image_.height()));
    if (clipped.isEmpty()) {
        selection_.reset();
    } else {
        selection_ = clipped;
    }
    widget()->update();
}

void ImageView::deselect() {
    selection_.reset();
    anchor_.reset();
    widget()->update();
}

QPoint ImageView::pixelAt(QPoint canvasPoint) const {
    const double scale = zoom_ / 100.0;
    const int x = static_cast<int>(canvasPoint.x() / scale);
    const int y = static_cast<int>(canvasPoint.y() / scale);
    // Truncation picks the pixel holding the point: at 400%, canvas x 10 is pixel 2. The upper
    // bound stays at least 0 so the clamp range is valid for an empty picture.
    return {std::clamp(x, 0, std::max(0, image_.width() - 1)),
            std::clamp(y, 0, std::max(0, image_.height() - 1))};
}

QPoint ImageView::edgeAt(QPoint canvasPoint) const {
    const double scale = zoom_ / 100.0;
    // Rounding picks the nearest boundary: at 400%, canvas x 10 is 2.5 pixels and rounds to edge
    // 3.
    const int x = static_cast<int>(std::lround(canvasPoint.x() / scale));
    const int y = static_cast<int>(std::lround(canvasPoint.y() / scale));
    return {std::clamp(x, 0, image_.width()), std::clamp(y, 0, image_.height())};
}

void ImageView::pressAt(QPoint canvasPoint) {
    if (!selecting_ || image_.isEmpty()) {
        return;
    }
    // Each press starts a fresh selection and drops the old one.
    deselect();
    anchor_ = edgeAt(canvasPoint);
}

void ImageView::dragTo(QPoint canvasPoint) {
    if (!selecting_ || !anchor_) {
        return;
    }
    // The pixels between the two edges: a drag of n pixels selects n of them.
    const QPoint here = edgeAt(canvasPoint);
    // One is taken off the far corner to turn edges into inclusive pixels: edges 1 and 4 give
    // pixels 1 to 3. Equal edges give an empty rectangle, which select turns into no selection.
    select(QRect(
        QPoint(std::min(anchor_->x(), here.x()), std::min(anchor_->y(), here.y())),
        QPoint(std::max(anchor_->x(), here.x()), std::max(anchor_->y(), here.y())) - QPoint(1, 1)));
}

}  // namespace rw::ui
