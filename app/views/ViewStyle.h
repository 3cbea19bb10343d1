#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QLabel;

class QPushButton;

namespace orrinel {

// The few text styles and fills the views share, derived from the application's font and palette so that
// they follow the desktop's theme. Sizes keep the proportions of a 13-point body text.
namespace ViewStyle {

enum class Weight { regular, medium, semibold };

QFont callout(const QFont& base, Weight weight = Weight::regular);
QFont caption(const QFont& base, Weight weight = Weight::regular);
QFont captionMonospaced(const QFont& base);

// Text colours one, two and three steps quieter than the window's text.
QColor secondaryText(const QPalette& palette);
QColor tertiaryText(const QPalette& palette);
// A faint fill of the text colour, for boxes and chips; `opacity` scales it further.
QColor quaternaryFill(const QPalette& palette, qreal opacity = 1.0);
QColor separator(const QPalette& palette);
// The accent the theme highlights with, at the given opacity.
QColor tint(const QPalette& palette, qreal opacity = 1.0);

// Sets a label's text colour (on its own palette, so it follows later theme changes of the parent only
// through the caller re-applying it).
void setTextColor(QLabel* label, const QColor& color);

inline QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A flat button that reads as a link, for the privacy and terms links.
QPushButton* linkButton(const char* name, QWidget* parent);
// The same, leading to `link`: shown only when there is one, and a click hands it to `open`.
QPushButton* linkButton(const char* name, std::optional<QUrl> link, std::function<void(const QUrl&)> open,
                        QWidget* parent);

} // namespace ViewStyle
} // namespace orrinel
