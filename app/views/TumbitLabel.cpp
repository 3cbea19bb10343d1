#include "app/views/TumbitLabel.h"

#include "app/views/Tumbit.h"
#include "core/model/Orrinel.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSvgRenderer>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace orrinel {
namespace {

// Extra sizes, in pixels, that tray hosts commonly ask for; drawn directly so that no host scales a bitmap.
constexpr std::array<int, 5> trayPixelSizes{22, 24, 32, 48, 64};

// Only the shape of a template image counts: every drawn pixel takes the tint, keeping its coverage.
QImage tinted(QImage image, const QColor& tint) {
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), image.deviceIndependentSize()), tint);
    return image;
}

// WCAG's relative luminance of a colour.
qreal luminance(const QColor& colour) {
    const auto linear = [](qreal channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// The shape grown by `radius` pixels, with a soft last pixel: the alpha of the nearest covered pixel, fading
// over the half pixel beyond the radius.
QImage grown(const QImage& shape, qreal radius) {
    const int width = shape.width();
    const int height = shape.height();
    const int reach = static_cast<int>(std::ceil(radius + 0.5));
    struct Offset {
        int dx;
        int dy;
        qreal weight;
    };
    std::vector<Offset> disc;
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const qreal weight = std::clamp(radius + 0.5 - std::hypot(dx, dy), 0.0, 1.0);
            if (weight > 0) {
                disc.push_back({dx, dy, weight});
            }
        }
    }
    QImage out(shape.size(), QImage::Format_Alpha8);
    for (int y = 0; y < height; ++y) {
        uchar* line = out.scanLine(y);
        for (int x = 0; x < width; ++x) {
            qreal alpha = 0;
            for (const Offset& offset : disc) {
                const int sx = x + offset.dx;
                const int sy = y + offset.dy;
                if (sx >= 0 && sy >= 0 && sx < width && sy < height) {
                    alpha = std::max(alpha, qAlpha(shape.pixel(sx, sy)) * offset.weight);
                }
            }
            line[x] = static_cast<uchar>(std::lround(alpha));
        }
    }
    return out;
}

// The rim's width in pixels on an icon of that side.
qreal rimRadius(int side) {
    return std::max(TumbitLabel::thinnestRim, TumbitLabel::rimWidth * side);
}

// The desktop does not tell the panel's colour, and a figure tinted like the window's text vanishes on a
// panel of that colour: a rim in the colour farthest from the tint (black or white) keeps the figure's
// outline readable on a dark panel and a light one alike. The figure lies over the rim in the tint.
QImage haloed(const QImage& figure, const QColor& tint) {
    const QImage shape = figure.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const qreal contrastWithWhite = (1.0 + 0.05) / (luminance(tint) + 0.05);
    const qreal contrastWithBlack = (luminance(tint) + 0.05) / 0.05;
    const QColor rim = contrastWithWhite >= contrastWithBlack ? QColor(Qt::white) : QColor(Qt::black);
    const qreal radius = rimRadius(std::min(shape.width(), shape.height()));
    QImage out(shape.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(rim);
    {
        QPainter painter(&out);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, grown(shape, radius));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        QImage plain = shape;
        plain.setDevicePixelRatio(1);
        painter.drawImage(0, 0, tinted(plain, tint));
    }
    out.setDevicePixelRatio(figure.devicePixelRatio());
    return out;
}

// The figure on a square of `pixels`, drawn inside a margin of the rim's width so that the rim has room on
// every side, with its rim; none when the size gives no pixels.
QImage framedFigure(int pixels, qreal scale, bool isWorking, const QColor& tint) {
    if (pixels <= 0) {
        return {};
    }
    const qreal margin = rimRadius(pixels);
    QImage canvas(QSize(pixels, pixels), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        Tumbit::draw(painter, QRectF(margin, margin, pixels - 2 * margin, pixels - 2 * margin), isWorking,
                     Qt::black);
    }
    QImage framed = haloed(canvas, tint);
    framed.setDevicePixelRatio(scale);
    return framed;
}

// "abc" in three strokes on a 16-point grid: the symbol shown in place of a blank figure.
QByteArray fallbackSvg(const QColor& tint) {
    return QByteArrayLiteral(
               "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16' fill='none' stroke='COLOUR' "
               "stroke-width='1.4' stroke-linecap='round'>"
               "<circle cx='3.4' cy='10' r='2'/><path d='M5.4 7.6V12'/>"
               "<path d='M7.4 4.5V12'/><circle cx='9.4' cy='10' r='2'/>"
               "<path d='M15 8.4a2 2 0 1 0 0 3.2'/></svg>")
        .replace("COLOUR", tint.name(QColor::HexRgb).toLatin1());
}

QPixmap svgPixmap(QSvgRenderer& renderer, qreal points, qreal scale, const QColor& tint) {
    QImage image(QSize(qRound(points * scale), qRound(points * scale)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        renderer.render(&painter);
    }
    image.setDevicePixelRatio(scale);
    return QPixmap::fromImage(haloed(image, tint));
}

} // namespace

QImage TumbitLabel::drawFigure(bool isWorking, qreal scale) {
    return Tumbit::image(QSizeF(pointSize, pointSize), scale, isWorking, Qt::black);
}

std::optional<QImage> TumbitLabel::renderFigure(bool isWorking, qreal scale, const Renderer& renderer) {
    QImage bitmap = renderer(isWorking, scale);
    if (bitmap.isNull()) {
        return std::nullopt;
    }
    // The blank test reads alpha as every fourth byte; put any other layout into that one first.
    if (bitmap.format() != QImage::Format_RGBA8888_Premultiplied) {
        bitmap = bitmap.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    }
    if (!isVisible(std::span(bitmap.constBits(), static_cast<std::size_t>(bitmap.sizeInBytes())))) {
        return std::nullopt;
    }
    bitmap.setDevicePixelRatio(scale);
    return bitmap;
}

bool TumbitLabel::isVisible(std::span<const unsigned char> bytes) {
    if (bytes.empty()) {
        return true;
    }
    const std::size_t length = bytes.size();
    const std::size_t stride = length < 2048 ? 4 : 4 * (length / 2048);
    for (std::size_t position = 3; position < length; position += stride) {
        if (bytes[position] > 8) {
            return true;
        }
    }
    return false;
}

qreal TumbitLabel::backingScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 2.0;
}

QIcon TumbitLabel::icon(const QColor& tint, const Renderer& renderer) const {
    const std::optional<QImage> figure = renderFigure(m_isWorking, backingScale(), renderer);
    if (!figure) {
        return fallbackSymbol(tint);
    }
    // The checked drawing decides that the figure shows; the icon draws it again inside the rim's margin.
    QIcon icon(
        QPixmap::fromImage(framedFigure(figure->width(), figure->devicePixelRatio(), m_isWorking, tint)));
    for (const int pixels : trayPixelSizes) {
        icon.addPixmap(QPixmap::fromImage(framedFigure(pixels, 1, m_isWorking, tint)));
    }
    return icon;
}

QIcon TumbitLabel::fallbackSymbol(const QColor& tint) {
    QSvgRenderer renderer(fallbackSvg(tint));
    QIcon icon(svgPixmap(renderer, pointSize, backingScale(), tint));
    for (const int pixels : trayPixelSizes) {
        icon.addPixmap(svgPixmap(renderer, pixels, 1, tint));
    }
    return icon;
}

QString TumbitLabel::accessibleName() {
    return QString::fromUtf8(Orrinel::name.data(), static_cast<qsizetype>(Orrinel::name.size()));
}

} // namespace orrinel
