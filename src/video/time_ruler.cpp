/*
 * Renders the time strip into buffer_, and paintEvent copies that image to the widget. Tick, label
 * and marker positions come from the ruler_scale functions. drawRuler repaints the whole strip.
 * moveMarker only erases the marker at markerX_ and draws it again at the new place, which works
 * because the marker is drawn with an XOR raster operation. Mouse events are converted to strip
 * pixels and handled in the onMouse* methods, which emit markerSecondsChosen. Drawing and mouse
 * input are ignored while graphOpen_ is false.
 */
#include "video/time_ruler.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include "core/rules/ruler_scale.h"

namespace rw::ui {
namespace {

const QColor kSilver(192, 192, 192);
const QColor kNavy(0, 0, 128);

}  // namespace

// The marker starts at the left end of the scale, the same place as second 0.
TimeRuler::TimeRuler(QWidget* parent) : QWidget(parent), markerX_(kRulerMargin) {
    setObjectName("PaintBox1");
    setFixedHeight(kRulerHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TimeRuler::setGraphOpen(bool open) {
    graphOpen_ = open;
    if (!open) {
        // Closing the graph also ends a drag, so reopening it does not resume one.
        dragging_ = false;
    }
    update();
}

void TimeRuler::setDurationSeconds(int seconds) {
    // Only exactly 0 is replaced. Other values, negatives included, are stored as given.
    durationSeconds_ = seconds == 0 ? 1 : seconds;
}

void TimeRuler::drawRuler() {
    if (!graphOpen_ || width() <= 0 || height() <= 0) {
        return;
    }
    // The image is reallocated only on a size change. It is refilled on every call.
    if (buffer_.size() != size()) {
        buffer_ = QImage(size(), QImage::Format_RGB32);
    }
    buffer_.fill(kSilver);

    const int w = width();
    const RulerLayout layout = LayoutRuler(w, durationSeconds_, markerSeconds_);
    // Taken from the layout so that a later moveMarker erases the marker where this draw puts it,
    // also after a resize.
    markerX_ = layout.markerX;
    QPainter painter(&buffer_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(kRulerMargin, kRulerBaseline, w - kRulerMargin, kRulerBaseline);
    for (const int x : layout.majorX) {
        painter.drawLine(x, kRulerMajorTop, x, kRulerTickBottom);
    }
    for (const int x : layout.minorX) {
        painter.drawLine(x, kRulerMinorTop, x, kRulerTickBottom);
    }
    // The strip is silver already, so the text needs no background of its own.
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const int baseline = kRulerLabelTop + metrics.ascent();
    for (const RulerLabel& label : layout.labels) {
        const QString text = QString::fromStdString(label.text);
        painter.drawText(RulerLabelLeft(label.x, metrics.horizontalAdvance(text), w), baseline,
                         text);
    }
    // The marker is drawn once on the fresh strip, so a single XOR pass in moveMarker removes it.
    drawMarker(painter, markerX_);
    painter.end();
    update();
}

void TimeRuler::moveMarker(std::int64_t markerSeconds) {
    if (!graphOpen_) {
        return;
    }
    markerSeconds_ = markerSeconds;
    const int x = RulerMarkerX(width(), durationSeconds_, markerSeconds);
    // Before the first render only the position is kept. drawRuler then recomputes it from
    // markerSeconds_.
    if (buffer_.isNull()) {
        markerX_ = x;  // drawn by the first drawRuler
        return;
    }
    QPainter painter(&buffer_);
    // Erases at the old x first. This needs markerX_ to be where the marker really is in the
    // buffer.
    drawMarker(painter, markerX_);
    markerX_ = x;
    drawMarker(painter, markerX_);
    painter.end();
    update();
}

void TimeRuler::drawMarker(QPainter& painter, int x) {
    // Exact pixels both times, so that the second drawing undoes the first.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // With NOT-XOR, drawing the same pixels twice gives ~(s^~(s^d)) = d. On silver (192,192,192)
    // the silver fill comes out white, and the navy outline comes out (63,63,191).
    painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    painter.setPen(QPen(kNavy, 1));
    painter.setBrush(kSilver);
    const QPolygon triangle({QPoint(x, kRulerMarkerApex),
                             QPoint(x + kRulerMarkerHalfWidth, kRulerMarkerBase),
                             QPoint(x - kRulerMarkerHalfWidth, kRulerMarkerBase)});
    painter.drawPolygon(triangle);
    // Resets the mode so that later drawing with this painter is normal.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

bool TimeRuler::chooseAt(int x, int y) {
    if (!RulerHit(width(), x, y)) {
        return false;
    }
    emit markerSecondsChosen(RulerSecondsAt(width(), durationSeconds_, x));
    return true;
}

void TimeRuler::onMousePress(int x, int y) {
    // A drag can only start with a press inside the band.
    if (!graphOpen_ || !RulerHit(width(), x, y)) {
        return;
    }
    dragging_ = true;
    chooseAt(x, y);
}

void TimeRuler::onMouseMove(int x, int y) {
    if (!graphOpen_ || !dragging_) {
        return;
    }
    // Leaving the band ends the drag; coming back does not resume it.
    if (!chooseAt(x, y)) {
        dragging_ = false;
    }
}

void TimeRuler::onMouseRelease() {
    dragging_ = false;
}

void TimeRuler::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Before the first render, or with the graph closed, the strip is plain silver.
    if (graphOpen_ && !buffer_.isNull()) {
        painter.drawImage(0, 0, buffer_);
    } else {
        painter.fillRect(rect(), kSilver);
    }
}

void TimeRuler::resizeEvent(QResizeEvent*) {
    // A resize re-lays the ticks and the marker for the new width.
    if (graphOpen_) {
        drawRuler();
    }
}

void TimeRuler::mousePressEvent(QMouseEvent* event) {
    // The event position is fractional and is rounded to strip pixels.
    const QPoint at = event->position().toPoint();
    onMousePress(at.x(), at.y());
}

void TimeRuler::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    onMouseMove(at.x(), at.y());
}

void TimeRuler::mouseReleaseEvent(QMouseEvent*) {
    onMouseRelease();
}

}  // namespace rw::ui
