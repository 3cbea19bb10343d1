#include "app/views/TumbitLabel.h"

#include "app/views/Tumbit.h"
#include "core/model/Orrinel.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSvgRenderer>

#include <array>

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

QPixmap svgPixmap(QSvgRenderer& renderer, qreal points, qreal scale) {
    QImage image(QSize(qRound(points * scale), qRound(points * scale)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        renderer.render(&painter);
    }
    image.setDevicePixelRatio(scale);
    return QPixmap::fromImage(image);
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
    QIcon icon(QPixmap::fromImage(tinted(*figure, tint)));
    for (const int pixels : trayPixelSizes) {
        const QImage drawn = Tumbit::image(QSizeF(pixels, pixels), 1, m_isWorking, tint);
        if (!drawn.isNull()) {
            icon.addPixmap(QPixmap::fromImage(drawn));
        }
    }
    return icon;
}

QIcon TumbitLabel::fallbackSymbol(const QColor& tint) {
    QSvgRenderer renderer(fallbackSvg(tint));
    QIcon icon(svgPixmap(renderer, pointSize, backingScale()));
    for (const int pixels : trayPixelSizes) {
        icon.addPixmap(svgPixmap(renderer, pixels, 1));
    }
    return icon;
}

QString TumbitLabel::accessibleName() {
    return QString::fromUtf8(Orrinel::name.data(), static_cast<qsizetype>(Orrinel::name.size()));
}

} // namespace orrinel
