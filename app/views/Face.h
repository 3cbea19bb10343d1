#pragma once

#include <QPainterPath>
#include <QRectF>

namespace orrinel {

// The mascot's face: an ellipse across the gap between hat and body, cut out of the silhouette.
struct Face {
    static QPainterPath path(const QRectF& rect);
};

} // namespace orrinel
