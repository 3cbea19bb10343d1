#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QWidget>

namespace orrinel {

// The mascot as a view: the figure in the largest centred square of the widget, in the palette's text colour,
// with the working dot while `isWorking`.
class Tumbit : public QWidget {
public:
    explicit Tumbit(bool isWorking = false, QWidget* parent = nullptr);

    bool isWorking() const { return m_isWorking; }
    void setWorking(bool isWorking);

    // Draws the figure into the largest square centred in `offered`. The face erases what the silhouette
    // drew beneath it, so draw onto a layer of its own (see image) unless erasing the background is wanted.
    static void draw(QPainter& painter, const QRectF& offered, bool isWorking, const QColor& color);

    // The figure alone on a transparent image of `size` points at `scale` pixels per point, with that
    // device pixel ratio; a null image when the size or scale gives no pixels.
    static QImage image(const QSizeF& size, qreal scale, bool isWorking, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_isWorking;
};

} // namespace orrinel
