/*
 * Paints the figure as a filled silhouette with the face cut out of it, and a dot while working.
 * The painting runs on a transparent image of its own, which the paint event then copies onto the
 * widget, so the cut-out shows the widget's background instead of erasing it.
 */
#include "app/views/Tumbit.h"

#include "app/views/Face.h"
#include "app/views/Silhouette.h"

#include <QPaintEvent>

#include <algorithm>
#include <cmath>

namespace orrinel {

Tumbit::Tumbit(bool isWorking, QWidget* parent) : QWidget(parent), m_isWorking(isWorking) {}

void Tumbit::setWorking(bool isWorking) {
    if (isWorking != m_isWorking) {
        m_isWorking = isWorking;
        update();
    }
}

void Tumbit::draw(QPainter& painter, const QRectF& offered, bool isWorking, const QColor& color) {
    const qreal side = std::min(offered.width(), offered.height());
    const QRectF square(offered.x() + (offered.width() - side) / 2,
                        offered.y() + (offered.height() - side) / 2, side, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.fillPath(Silhouette::path(square), color);
    // This mode removes what is already there according to the new shape's alpha, so black serves
    // only as an opaque colour. Source-over has to return before the dot, which would otherwise
    // erase too.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.fillPath(Face::path(square), Qt::black);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (isWorking) {
        // With a side of 100 the dot has radius 8 around (84, 16), so it reaches 92 across and 8
        // from the top, inside the square.
        const qreal radius = 0.08 * side;
        const QPointF centre(square.x() + 0.84 * side, square.y() + 0.16 * side);
        painter.setBrush(color);
        painter.drawEllipse(centre, radius, radius);
    }
    painter.restore();
}

QImage Tumbit::image(const QSizeF& size, qreal scale, bool isWorking, const QColor& color) {
    // Written as a negation so that a NaN scale, for which every comparison is false, is turned
    // away too.
    if (!(scale > 0) || !std::isfinite(scale) || size.isEmpty()) {
        return {};
    }
    const QSize pixels(static_cast<int>(std::lround(size.width() * scale)),
                       static_cast<int>(std::lround(size.height() * scale)));
    // Rounding can still give zero: 0.3 points at scale 1 become 0 pixels.
    if (pixels.isEmpty()) {
        return {};
    }
    // Alpha is the last byte of each pixel in this format on every byte order, which the blank test relies
    // on.
    QImage image(pixels, QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull()) {
        return {};
    }
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.scale(scale, scale);
        draw(painter, QRectF(QPointF(0, 0), size), isWorking, color);
    }
    // Set after painting, because QPainter applies an image's ratio itself and would scale a
    // second time.
    image.setDevicePixelRatio(scale);
    return image;
}

void Tumbit::paintEvent(QPaintEvent*) {
    const QImage figure =
        image(QSizeF(size()), devicePixelRatioF(), m_isWorking, palette().color(QPalette::WindowText));
    if (!figure.isNull()) {
        QPainter painter(this);
        painter.drawImage(QPointF(0, 0), figure);
    }
}

} // namespace orrinel
