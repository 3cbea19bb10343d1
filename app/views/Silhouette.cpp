/*
 * Builds the outline as two closed subpaths from points given as fractions of the rectangle, so it
 * stretches with it. The upper shape ends at 0.46 of the height and the lower starts at 0.5.
 */
#include "app/views/Silhouette.h"

namespace orrinel {

QPainterPath Silhouette::path(const QRectF& rect) {
    const auto at = [&rect](qreal fx, qreal fy) {
        return QPointF(rect.x() + fx * rect.width(), rect.y() + fy * rect.height());
    };
    QPainterPath path;
    path.moveTo(at(0.5, 0.04));
    path.quadTo(at(0.82, 0.18), at(0.9, 0.46));
    path.lineTo(at(0.1, 0.46));
    path.quadTo(at(0.18, 0.18), at(0.5, 0.04));
    path.closeSubpath();

    path.moveTo(at(0.18, 0.5));
    path.quadTo(at(0.22, 0.88), at(0.5, 0.96));
    path.quadTo(at(0.78, 0.88), at(0.82, 0.5));
    path.closeSubpath();
    return path;
}

} // namespace orrinel
