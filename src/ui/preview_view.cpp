/*
 * Draws an Image scaled by a zoom percentage, with scroll_ as the picture point shown at the top
 * left. Every zoom or scroll change from the wheel, a drag or fit goes through setView. setView
 * clamps both values, repaints and emits viewChanged only when something changed. setPicture and
 * resizes reclamp scroll_ without emitting.
 */
#include "ui/preview_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "ui/image_conversion.h"
#include "ui/picture_fit.h"

namespace rw::ui {
namespace {

constexpr double kMinZoom = 1;
constexpr double kMaxZoom = 3200;
constexpr double kWheelStep = 1.25;

}  // namespace

PreviewView::PreviewView(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(grey);
    setCursor(Qt::OpenHandCursor);
}

void PreviewView::setPicture(Image picture) {
    picture_ = std::move(picture);
    // A smaller new picture may leave the old scroll position past its edge.
    scroll_ = clampedScroll(scroll_);
    update();
}

void PreviewView::setView(double zoom, QPointF scroll) {
    const double oldZoom = zoom_;
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    scroll = clampedScroll(scroll);
    // Comparing after clamping keeps a drag pressed against an edge from emitting viewChanged on
    // every move.
    if (zoom_ == oldZoom && scroll == scroll_) {
        return;
    }
    scroll_ = scroll;
    update();
    emit viewChanged();
}

void PreviewView::fit() {
    setView(100 * FitScale({picture_.width(), picture_.height()}, size()), QPointF(0, 0));
}

QPointF PreviewView::clampedScroll(QPointF scroll) const {
    const double scale = zoom_ / 100.0;
    // The view shows width() / scale picture pixels, so scrolling stops where the picture's right
    // edge meets the view's: a 1000-wide picture at 200% in a 300-wide view allows x up to 850.
    const double maxX = std::max(0.0, picture_.width() - width() / scale);
    const double maxY = std::max(0.0, picture_.height() - height() / scale);
    return {std::clamp(scroll.x(), 0.0, maxX), std::clamp(scroll.y(), 0.0, maxY)};
}

void PreviewView::paintEvent(QPaintEvent*) {
    if (picture_.isEmpty()) {
        return;
    }
    QPainter painter(this);
    const double scale = zoom_ / 100.0;
    const QSizeF size(picture_.width() * scale, picture_.height() * scale);
    // Each axis is handled on its own: a picture narrower than the view is centred and scroll_ is
    // ignored; otherwise the scroll offset, turned into view pixels, shifts the picture left.
    const double x = size.width() < width() ? (width() - size.width()) / 2 : -scroll_.x() * scale;
    const double y =
        size.height() < height() ? (height() - size.height()) / 2 : -scroll_.y() * scale;
    // Smoothing only when shrinking keeps enlarged pixels as sharp blocks.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 100);
    painter.drawImage(QRectF(QPointF(x, y), size), WrapImage(picture_));
}

void PreviewView::wheelEvent(QWheelEvent* event) {
    // angleDelta is in eighths of a degree and 120 is one standard notch, so a high-resolution
    // wheel gives fractional notches.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0 || picture_.isEmpty()) {
        return;
    }
    // The picture point under the cursor stays under it.
    const QPointF at = event->position();
    const double scale = zoom_ / 100.0;
    const QPointF point = scroll_ + at / scale;
    // Each notch multiplies the zoom by 1.25: one notch up takes 100 to 125, two notches down take
    // it to 64.
    const double zoom = std::clamp(zoom_ * std::pow(kWheelStep, notches), kMinZoom, kMaxZoom);
    // Solving point = scroll + at / newScale for scroll keeps the same picture point under the
    // cursor.
    setView(zoom, point - at / (zoom / 100.0));
    event->accept();
}

void PreviewView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragStart_ = event->position();
        dragScroll_ = scroll_;
        setCursor(Qt::ClosedHandCursor);
    }
}

void PreviewView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) {
        // The offset is measured from the press rather than from the last move, so the picture
        // follows the cursor; dividing by the scale turns view pixels into picture pixels.
        setView(zoom_, dragScroll_ - (event->position() - dragStart_) / (zoom_ / 100.0));
    }
}

void PreviewView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // This clamp emits no viewChanged.
    scroll_ = clampedScroll(scroll_);
}

}  // namespace rw::ui
