/*
 * Draws one rounded shape, fill first and border over it; the setters only store a value and
 * schedule a repaint, so the radius and colours take effect in paintEvent.
 */
#include "app/views/RoundedPanel.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace orrinel {

RoundedPanel::RoundedPanel(qreal radius, ColorOf fill, ColorOf border, QWidget* parent)
    : QWidget(parent), m_radius(radius), m_fill(std::move(fill)), m_border(std::move(border)) {}

void RoundedPanel::setRadius(qreal radius) {
    m_radius = radius;
    update();
}

void RoundedPanel::setFill(ColorOf fill) {
    m_fill = std::move(fill);
    update();
}

void RoundedPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so that a one-pixel border lies inside the shape.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Capped at half the inset height: a widget 20 high has a shape 19 high, so a radius of 100
    // becomes 9.5.
    const qreal radius = std::min(m_radius, shape.height() / 2);
    QPainterPath path;
    path.addRoundedRect(shape, radius, radius);
    // Either colour function may be empty, which skips its step; calling an empty one would throw
    // std::bad_function_call.
    if (m_fill) {
        painter.fillPath(path, m_fill(palette()));
    }
    if (m_border) {
        painter.setPen(QPen(m_border(palette()), 1.0));
        painter.drawPath(path);
    }
}

} // namespace orrinel
