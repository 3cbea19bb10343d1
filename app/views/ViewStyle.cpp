/*
 * Derives fonts, colours and link buttons from the font, palette or parent the caller passes in.
 * Nothing is cached, so a caller must ask again for a font or colour after a theme change. Font
 * sizes are fractions of the base size, and colours are the palette's text or highlight colour at
 * a chosen alpha.
 */
#include "app/views/ViewStyle.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>

namespace orrinel::ViewStyle {

namespace {

QFont scaled(const QFont& base, qreal factor, Weight weight) {
    QFont font = base;
    // A font sized in pixels reports a point size of -1, so its pixel size is scaled instead, kept
    // at 1 or more because Qt refuses a size of zero.
    if (base.pointSizeF() > 0) {
        font.setPointSizeF(base.pointSizeF() * factor);
    } else {
        font.setPixelSize(std::max(1, qRound(base.pixelSize() * factor)));
    }
    switch (weight) {
    case Weight::regular:
        font.setWeight(QFont::Normal);
        break;
    case Weight::medium:
        font.setWeight(QFont::Medium);
        break;
    case Weight::semibold:
        font.setWeight(QFont::DemiBold);
        break;
    }
    return font;
}

QColor withAlpha(QColor color, qreal alpha) {
    // Replaces the alpha the colour came with; the two are not multiplied.
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

} // namespace

QFont callout(const QFont& base, Weight weight) {
    // A base of 13 points gives 12, and one of 26 gives 24.
    return scaled(base, 12.0 / 13.0, weight);
}

QFont caption(const QFont& base, Weight weight) {
    return scaled(base, 11.0 / 13.0, weight);
}

QFont captionMonospaced(const QFont& base) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // When the base is sized in pixels there is no point size to take over, and the system's fixed
    // font keeps its own.
    font.setPointSizeF(caption(base).pointSizeF() > 0 ? caption(base).pointSizeF() : font.pointSizeF());
    return font;
}

QColor secondaryText(const QPalette& palette) {
    return withAlpha(palette.color(QPalette::WindowText), 0.62);
}

QColor tertiaryText(const QPalette& palette) {
    return withAlpha(palette.color(QPalette::WindowText), 0.42);
}

QColor quaternaryFill(const QPalette& palette, qreal opacity) {
    // An opacity of 0.5 gives an alpha of 0.05.
    return withAlpha(palette.color(QPalette::WindowText), 0.10 * opacity);
}

QColor separator(const QPalette& palette) {
    return withAlpha(palette.color(QPalette::WindowText), 0.16);
}

QColor tint(const QPalette& palette, qreal opacity) {
    return withAlpha(palette.color(QPalette::Highlight), opacity);
}

void setTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QPushButton* linkButton(const char* name, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    // The font is read from the parent, so the parent must not be null.
    button->setFont(caption(parent->font()));
    // A link, not a button: no frame and no button-wide padding.
    button->setStyleSheet("QPushButton { border: none; padding: 2px 4px; color: palette(link); }");
    return button;
}

QPushButton* linkButton(const char* name, std::optional<QUrl> link, std::function<void(const QUrl&)> open,
                        QWidget* parent) {
    QPushButton* button = linkButton(name, parent);
    // Read the link here, before the handler below takes it over by move.
    button->setVisible(link.has_value());
    // The handler owns the link and the callback, and the connection ends with the button. An
    // empty callback makes a click do nothing.
    QObject::connect(button, &QPushButton::clicked, button, [link = std::move(link), open = std::move(open)] {
        if (link && open) {
            open(*link);
        }
    });
    return button;
}

} // namespace orrinel::ViewStyle
