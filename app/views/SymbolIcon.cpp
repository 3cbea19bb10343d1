/*
 * Turns a symbol name into a tinted picture: the name becomes a resource path, the SVG text gets
 * the colour written in, and the result is rasterised for the given pixel ratio. Icons and the
 * widget both go through the same pixmap function. Nothing drawn is cached here, so a widget's
 * repaint reads and parses the drawing again and picks up the current palette.
 */
#include "app/views/SymbolIcon.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <string>

namespace orrinel {

namespace {

QString resourcePath(std::string_view name) {
    return QStringLiteral(":/symbols/") +
           QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) + QStringLiteral(".svg");
}

} // namespace

namespace SymbolIcon {

std::vector<std::string_view> names() {
    // The names live as long as the program: the resource's file list does not change.
    static const std::vector<std::string> stored = [] {
        std::vector<std::string> result;
        const auto entries =
            QDir(QStringLiteral(":/symbols")).entryList({QStringLiteral("*.svg")}, QDir::Files);
        for (const QString& entry : entries) {
            // Drops the four characters of ".svg", so "pause.circle.svg" gives "pause.circle";
            // resourcePath adds them back.
            result.push_back(entry.chopped(4).toStdString());
        }
        std::sort(result.begin(), result.end());
        return result;
    }();
    return {stored.begin(), stored.end()};
}

bool exists(std::string_view name) {
    return QFile::exists(resourcePath(name));
}

QPixmap pixmap(std::string_view name, QSize size, const QColor& color, qreal devicePixelRatio) {
    QFile file(resourcePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // The drawings use "currentColor"; the renderer gets the tint written in its place.
    QByteArray svg = file.readAll();
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        return {};
    }
    // The pixmap holds physical pixels while painting stays in logical ones: a 16 by 16 symbol at
    // ratio 2 gets 32 by 32 pixels, yet is rendered into a 16 by 16 rectangle.
    QPixmap result(size * devicePixelRatio);
    result.setDevicePixelRatio(devicePixelRatio);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    // HexRgb carries no alpha, so a translucent colour gets its transparency from the painter
    // instead.
    painter.setOpacity(color.alphaF());
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return result;
}

QIcon icon(std::string_view name, const QPalette& palette, QPalette::ColorRole role) {
    QIcon result;
    for (const int side : {12, 16, 24, 32}) {
        const QSize size(side, side);
        // The tint is fixed in these pixmaps, so an icon has to be made again after a palette
        // change.
        result.addPixmap(pixmap(name, size, palette.color(QPalette::Active, role), 2.0), QIcon::Normal);
        result.addPixmap(pixmap(name, size, palette.color(QPalette::Disabled, role), 2.0), QIcon::Disabled);
    }
    return result;
}

} // namespace SymbolIcon

SymbolView::SymbolView(std::string_view name, int size, Style style, QWidget* parent)
    : QWidget(parent), m_name(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))),
      m_size(size), m_style(style) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setSymbolName(std::string_view name) {
    m_name = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    update();
}

QSize SymbolView::sizeHint() const {
    return {m_size, m_size};
}

void SymbolView::paintEvent(QPaintEvent*) {
    const QColor color =
        palette().color(m_style == Style::primary ? QPalette::WindowText : QPalette::PlaceholderText);
    const QPixmap drawn =
        SymbolIcon::pixmap(m_name.toStdString(), {m_size, m_size}, color, devicePixelRatioF());
    QPainter painter(this);
    painter.drawPixmap(QPoint((width() - m_size) / 2, (height() - m_size) / 2), drawn);
}

} // namespace orrinel
