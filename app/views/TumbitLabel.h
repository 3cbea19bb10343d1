#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>

namespace orrinel {

// The tray icon's picture: the mascot drawn at 16 × 16 points, or the "textformat.abc" symbol when the
// drawing comes out blank, so the icon never becomes invisible. Rebuilt whenever `isWorking` changes.
class TumbitLabel {
public:
    // Draws the figure for `isWorking` at a scale (pixels per point); a null image stands for no bitmap.
    using Renderer = std::function<QImage(bool isWorking, qreal scale)>;

    static constexpr qreal pointSize = 16;
    // The width of the rim around the figure, as a fraction of the icon's side, and at least this many
    // pixels.
    static constexpr qreal rimWidth = 0.07;
    static constexpr qreal thinnestRim = 1.25;

    explicit TumbitLabel(bool isWorking) : m_isWorking(isWorking) {}
    bool isWorking() const { return m_isWorking; }

    // The figure in black on transparent, 16 × 16 points at `scale`.
    static QImage drawFigure(bool isWorking, qreal scale);

    // The drawn figure when it shows anything, none when the renderer gave no bitmap or a blank one.
    static std::optional<QImage> renderFigure(bool isWorking, qreal scale,
                                              const Renderer& renderer = drawFigure);
    static std::optional<QImage> renderFigure(bool isWorking) {
        return renderFigure(isWorking, backingScale());
    }

    // Whether a bitmap of four bytes per pixel, alpha last, shows anything: samples the alpha byte of every
    // pixel up to 2048 bytes and of evenly spaced pixels beyond, so the cost stays flat at any scale. No
    // bytes count as visible.
    static bool isVisible(std::span<const unsigned char> bytes);

    // The primary screen's pixels per point, or 2 when there is no screen.
    static qreal backingScale();

    // The label as an icon in `tint` (the figure is a template: only its shape counts), or the fallback
    // symbol in the same tint; either with a rim in black or white, whichever differs more from the tint, so
    // that it reads on a dark panel and a light one.
    QIcon icon(const QColor& tint, const Renderer& renderer = drawFigure) const;
    static QIcon fallbackSymbol(const QColor& tint);

    // The label's accessible name, the product's name.
    static QString accessibleName();

private:
    bool m_isWorking;
};

} // namespace orrinel
