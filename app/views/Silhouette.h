#pragma once

#include <QPainterPath>
#include <QRectF>

namespace orrinel {

// The mascot's outline: a pointed hat over a rounded body, with a thin gap between them.
struct Silhouette {
    static QPainterPath path(const QRectF& rect);
};

} // namespace orrinel
