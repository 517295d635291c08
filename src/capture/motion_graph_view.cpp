/*
 * Draws the motion graph. advance passes each score and optional threshold to AdvanceMotionGraph,
 * along with the widget's current width and height; that call updates graph_, and advance then
 * schedules a repaint. paintEvent paints a grey border of kBorder pixels around a black inside and
 * draws graph_ at the border's corner.
 */
#include "capture/motion_graph_view.h"

#include <QPainter>

#include "core/motion/motion_detection.h"
#include "ui/image_conversion.h"

namespace rw::ui {

namespace {
constexpr int kBorder = 3;
}

MotionGraphView::MotionGraphView(QWidget* parent) : QWidget(parent) {
    setObjectName("ImageEnView3");
    setToolTip("How alike each frame is to the one before it; the red dots mark the threshold");
    setFixedHeight(kHeight);
    // Two borders plus one column leave room for at least one pixel of graph.
    setMinimumWidth(2 * kBorder + 1);
}

void MotionGraphView::advance(double score, std::optional<double> threshold) {
    AdvanceMotionGraph(graph_, width(), height(), score, threshold);
    update();
}

void MotionGraphView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(64, 64, 64));
    painter.fillRect(rect().adjusted(kBorder, kBorder, -kBorder, -kBorder), Qt::black);
    if (!graph_.isEmpty()) {
        painter.drawImage(QPoint(kBorder, kBorder), WrapImage(graph_));
    }
}

}  // namespace rw::ui
