/*
 * Scales the ellipse with the rectangle: in a 100 by 100 square at the origin it spans x 28 to 72
 * and y 44 to 70.
 */
#include "app/views/Face.h"

namespace orrinel {

QPainterPath Face::path(const QRectF& rect) {
    QPainterPath path;
    path.addEllipse(QRectF(rect.x() + 0.28 * rect.width(), rect.y() + 0.44 * rect.height(),
                           0.44 * rect.width(), 0.26 * rect.height()));
    return path;
}

} // namespace orrinel
