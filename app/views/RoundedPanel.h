#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

#include <functional>

namespace orrinel {

// A widget drawn as a filled rounded rectangle, optionally with a hairline border inside it. The colours are
// asked for at every paint, from the widget's palette, so the panel follows theme changes.
class RoundedPanel : public QWidget {
public:
    using ColorOf = std::function<QColor(const QPalette&)>;

    RoundedPanel(qreal radius, ColorOf fill, ColorOf border = {}, QWidget* parent = nullptr);

    // A radius of half the height or more draws a capsule.
    void setRadius(qreal radius);
    void setFill(ColorOf fill);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    ColorOf m_fill;
    ColorOf m_border;
};

} // namespace orrinel
