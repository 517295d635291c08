/*
 * Shows frame_ scaled by zoom_ in a scroll area whose scroll bar values are in zoomed pixels.
 * centre_ holds the picture point at the middle of the view, as fractions of the picture's size.
 * updateScrollBars decides which bars are shown, sets their ranges and scrolls so that centre_ is
 * in the middle again, which keeps that point in place through zooming and resizing. Scrolling by
 * the bars or by dragging updates centre_ in scrollContentsBy, except while updateScrollBars is
 * moving the bars itself. Painting draws drawnFrame into pictureRect. drawnFrame keeps the
 * adjusted copy until the frame or the adjustment changes.
 */
#include "video/video_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "ui/image_conversion.h"

namespace rw::ui {
namespace {

// Pixels scrolled by one arrow step.
constexpr int kScrollLine = 20;
// Rounding of a fitted zoom must not make a picture a hair wider than the view.
constexpr double kSlack = 0.001;

// The first visible pixel along one side: centred when the picture is
// narrower than the view, else where the scroll bar says.
double PictureStart(double picture, int view, const QScrollBar* bar) {
    // A 300-pixel picture in a 400-pixel view starts at 50. A 1000-pixel picture with the bar at
    // 250 starts at -250.
    return picture <= view + kSlack ? (view - picture) / 2 : -static_cast<double>(bar->value());
}

void SetRange(QScrollBar* bar, double picture, int view, double fraction) {
    // A 1000.4-pixel picture in a 600-pixel view gives ceil(1000.399) - 600 = 401. A
    // 600.0005-pixel picture gives 0, so it gets no range.
    const int maximum = std::max(0, static_cast<int>(std::ceil(picture - kSlack)) - view);
    bar->setRange(0, maximum);
    bar->setPageStep(std::max(1, view));
    bar->setSingleStep(kScrollLine);
    // Puts the fraction in the middle: 0.5 of 1000 in a 600-pixel view gives 500 - 300 = 200.
    // setValue clamps the result to the range.
    bar->setValue(static_cast<int>(std::lround(fraction * picture - view / 2.0)));
}

}  // namespace

VideoView::VideoView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::ClickFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(true);
    QPalette grey = viewport()->palette();
    grey.setColor(viewport()->backgroundRole(), QColor(128, 128, 128));
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    viewport()->setPalette(grey);
    setMinimumSize(160, 120);
}

QSizeF VideoView::zoomedSize() const {
    // A 640x480 frame at 50% gives 320x240.
    return QSizeF(frame_.width(), frame_.height()) * (zoom_ / 100.0);
}

QPointF VideoView::centreFraction() const {
    const QSizeF size = zoomedSize();
    const QSize view = viewport()->size();
    const auto along = [](double picture, int viewSide, const QScrollBar* bar) {
        // This inverts SetRange: a bar at 200 in a 600-pixel view on a 1000-pixel picture gives
        // (200 + 300) / 1000 = 0.5. A picture that fits counts as centred.
        return picture <= viewSide + kSlack ? 0.5 : (bar->value() + viewSide / 2.0) / picture;
    };
    return {along(size.width(), view.width(), horizontalScrollBar()),
            along(size.height(), view.height(), verticalScrollBar())};
}

void VideoView::updateScrollBars() {
    const QSizeF size = zoomedSize();
    // Which bars are needed follows from the whole area: a bar along one side
    // takes room from the other, which may then need its bar too.
    const QSize area = contentsRect().size();
    const int barHeight = horizontalScrollBar()->sizeHint().height();
    const int barWidth = verticalScrollBar()->sizeHint().width();
    bool across = size.width() > area.width() + kSlack;
    bool down = size.height() > area.height() + kSlack;
    // For an area of 600x400 and a picture of 590x410, the vertical bar is needed. With a 16-pixel
    // bar the width left is 584, so the horizontal bar is needed as well.
    down = down || (across && size.height() > area.height() - barHeight + kSlack);
    across = across || (down && size.width() > area.width() - barWidth + kSlack);
    // Setting ranges and values scrolls the content. While this flag is set, scrollContentsBy
    // leaves centre_ alone, so intermediate values do not overwrite it.
    settingBars_ = true;
    // Lays the viewport out at once while the view is on screen.
    setHorizontalScrollBarPolicy(across ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(down ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // Read after the policies are set, so it is the width and height left beside the bars.
    const QSize view = viewport()->size();
    SetRange(horizontalScrollBar(), size.width(), view.width(), centre_.x());
    SetRange(verticalScrollBar(), size.height(), view.height(), centre_.y());
    settingBars_ = false;
    updateCursor();
    viewport()->update();
}

void VideoView::setFrame(Image frame) {
    // A frame of a new size starts centred. A frame of the same size, such as the next one of the
    // same video, keeps the current pan.
    const bool resized = frame.width() != frame_.width() || frame.height() != frame_.height();
    frame_ = std::move(frame);
    // The cached adjusted copy belongs to the old frame.
    adjustedValid_ = false;
    if (resized) {
        centre_ = {0.5, 0.5};
        updateScrollBars();
    }
    viewport()->update();
}

void VideoView::setZoom(double percent) {
    // centre_ is unchanged, so the same picture point is put back in the middle at the new zoom.
    zoom_ = percent;
    updateScrollBars();
}

double VideoView::fitZoom() const {
    if (frame_.isEmpty()) {
        return 100;
    }
    const QSize area = contentsRect().size();
    // The whole contents area is used, with no bars, since a fitted picture needs none. A 1600x900
    // frame in an 800x600 area gives min(0.5, 0.667) × 100 = 50.
    return std::min(static_cast<double>(area.width()) / frame_.width(),
                    static_cast<double>(area.height()) / frame_.height()) *
           100.0;
}

void VideoView::setAdjustment(const DisplayAdjustment& adjustment) {
    // An equal adjustment keeps the cached copy and skips a repaint.
    if (adjustment == adjustment_) {
        return;
    }
    adjustment_ = adjustment;
    adjustedValid_ = false;
    viewport()->update();
}

QImage VideoView::drawnFrame() const {
    // With the identity adjustment the frame is drawn as it is, and adjusted_ is not used.
    if (adjustment_.isIdentity()) {
        return WrapImage(frame_);
    }
    if (!adjustedValid_) {
        // The cache members are mutable, so this const method can fill them on first use.
        ApplyDisplayAdjustment(frame_, adjustment_, adjusted_);
        adjustedValid_ = true;
    }
    return WrapImage(adjusted_);
}

QRectF VideoView::pictureRect() const {
    const QSizeF size = zoomedSize();
    const QSize view = viewport()->size();
    return {QPointF(PictureStart(size.width(), view.width(), horizontalScrollBar()),
                    PictureStart(size.height(), view.height(), verticalScrollBar())),
            size};
}

void VideoView::paintEvent(QPaintEvent*) {
    if (frame_.isEmpty()) {
        return;
    }
    QPainter painter(viewport());
    // Smoothing is used only when shrinking. At 100% and above, enlarged pixels keep sharp edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 100);
    painter.drawImage(pictureRect(), drawnFrame());
}

void VideoView::resizeEvent(QResizeEvent* event) {
    // The base class runs first so that the viewport has its new size before the bars are
    // recomputed.
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void VideoView::scrollContentsBy(int, int) {
    if (!settingBars_) {
        // Only scrolling that comes from the user moves the remembered centre.
        centre_ = centreFraction();
    }
    viewport()->update();
}

bool VideoView::pannable() const {
    // The view can be panned when either bar has a range to move in.
    return horizontalScrollBar()->maximum() > 0 || verticalScrollBar()->maximum() > 0;
}

void VideoView::updateCursor() {
    if (dragging_) {
        viewport()->setCursor(Qt::ClosedHandCursor);
    } else if (pannable()) {
        viewport()->setCursor(Qt::OpenHandCursor);
    } else {
        viewport()->unsetCursor();
    }
}

void VideoView::mousePressEvent(QMouseEvent* event) {
    // Only a left press on a pannable picture starts a drag. Other presses go to the base class.
    if (event->button() == Qt::LeftButton && pannable()) {
        dragging_ = true;
        dragFrom_ = event->position().toPoint();
        updateCursor();
        event->accept();
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void VideoView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    const QPoint moved = at - dragFrom_;
    dragFrom_ = at;
    // Dragging right moves the picture right, so the bar value falls. Clamped bar changes reach
    // scrollContentsBy, which updates centre_.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - moved.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() - moved.y());
    event->accept();
}

void VideoView::mouseReleaseEvent(QMouseEvent* event) {
    // Only the left button ends a drag. Other releases pass to the base class.
    if (dragging_ && event->button() == Qt::LeftButton) {
        dragging_ = false;
        updateCursor();
        event->accept();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

}  // namespace rw::ui
