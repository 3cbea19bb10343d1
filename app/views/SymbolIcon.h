#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QSize>
#include <QWidget>

#include <string_view>
#include <vector>

namespace orrinel {

// Our own line drawings for the symbol names the views use ("plus", "xmark", "pause.circle", ...), kept as
// SVG in a Qt resource and drawn in one colour, so that they follow the palette on light and dark themes.
namespace SymbolIcon {

// Every symbol name that has a drawing, sorted.
std::vector<std::string_view> names();
bool exists(std::string_view name);

// The symbol drawn in `color` at `size` device-independent pixels for the given pixel ratio; a null pixmap
// for an unknown name.
QPixmap pixmap(std::string_view name, QSize size, const QColor& color, qreal devicePixelRatio = 1.0);

// An icon whose normal and disabled forms take the palette's colours of `role`.
QIcon icon(std::string_view name, const QPalette& palette, QPalette::ColorRole role = QPalette::ButtonText);

} // namespace SymbolIcon

// A symbol shown on its own, repainted in the palette's colour whenever it is drawn, so a change of theme
// needs no refresh. Secondary symbols draw in the placeholder text colour, which themes keep readable but
// quieter than the text.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    enum class Style { primary, secondary };

    SymbolView(std::string_view name, int size, Style style = Style::secondary, QWidget* parent = nullptr);

    const QString& symbolName() const { return m_name; }
    void setSymbolName(std::string_view name);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    int m_size;
    Style m_style;
};

} // namespace orrinel
