/*
 * Paints a fixed-size round lamp shaded from a lighter to a darker tone of its colour; setting the
 * colour it already has schedules no repaint.
 */
#include "capture/blinking_led.h"

#include <QPainter>

namespace rw::ui {

BlinkingLed::BlinkingLed(QWidget* parent) : QWidget(parent) {
    setFixedSize(sizeHint());
}

void BlinkingLed::setColour(const QColor& colour) {
    if (colour != colour_) {
        colour_ = colour;
        update();
    }
}

void BlinkingLed::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient's centre sits up and to the left of the lamp's middle (4.9 against 8 px for a
    // 14 px lamp), so it looks lit from the top left.
    QRadialGradient light(QPointF(kDiameter * 0.35, kDiameter * 0.35), kDiameter * 0.7);
    light.setColorAt(0, colour_.lighter(170));
    light.setColorAt(1, colour_.darker(130));
    painter.setBrush(light);
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    painter.drawEllipse(QRectF(1, 1, kDiameter, kDiameter));
}

}  // namespace rw::ui
