/*
 * Renders symbols by name and judges them by their pixels. A pixmap comes straight from SymbolIcon
 * or out of a QIcon for a given mode, and inkOf reduces it to two counts that the tests compare:
 * equal counts mean that the whole drawing took the colour asked for. One test instead paints the
 * listed symbols on a light and a dark band and saves the sheet as an image to look at.
 */
#include "app/views/SymbolIcon.h"

#include "tests/app/views/support/QtApplication.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <string>

namespace orrinel {
namespace {

// The symbols the views and windows name.
constexpr std::string_view usedSymbols[] = {
    "plus",
    "chevron.down",
    "chevron.right",
    "pause.circle",
    "xmark",
    "gearshape",
    "arrow.up.forward.app",
    "battery.25",
    "thermometer.high",
    "sparkles",
    "folder.badge.questionmark",
    "textformat.abc",
};

// Counts the pixels that are drawn, and how many of them carry the colour asked for.
struct Ink {
    int drawn = 0;
    int tinted = 0;
};

Ink inkOf(const QPixmap& pixmap, const QColor& color) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Antialiased edges are left out: a half-covered pixel has an alpha near 128 and is
            // not counted at all.
            if (pixel.alpha() > 200) {
                ++ink.drawn;
                // Each channel may be off by up to 7, which absorbs rounding: for a wanted 230,
                // 223 to 237 pass and 222 does not.
                if (std::abs(pixel.red() - color.red()) < 8 && std::abs(pixel.green() - color.green()) < 8 &&
                    std::abs(pixel.blue() - color.blue()) < 8) {
                    ++ink.tinted;
                }
            }
        }
    }
    return ink;
}

TEST(SymbolIcon, EverySymbolTheViewsNameIsDrawnInTheColourAskedFor) {
    for (const auto name : usedSymbols) {
        SCOPED_TRACE(std::string(name));
        ASSERT_TRUE(SymbolIcon::exists(name));
        for (const QColor color : {QColor(Qt::black), QColor(230, 230, 230), QColor(10, 132, 255)}) {
            const QPixmap pixmap = SymbolIcon::pixmap(name, {24, 24}, color, 2.0);
            ASSERT_FALSE(pixmap.isNull());
            // QPixmap::size() is in device pixels, so 24 by 24 at a ratio of 2.0 makes 48 by 48.
            EXPECT_EQ(pixmap.size(), QSize(48, 48));
            const Ink ink = inkOf(pixmap, color);
            // Needed beside the equality below, which an empty pixmap would pass with 0 == 0.
            EXPECT_GT(ink.drawn, 20) << "the drawing is (nearly) empty";
            EXPECT_EQ(ink.tinted, ink.drawn) << "some strokes keep a colour of their own";
        }
    }
}

TEST(SymbolIcon, NamesListsTheDrawingsAndUnknownNamesGiveNothing) {
    const auto names = SymbolIcon::names();
    for (const auto name : usedSymbols) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    EXPECT_FALSE(SymbolIcon::exists("no.such.symbol"));
    EXPECT_TRUE(SymbolIcon::pixmap("no.such.symbol", {16, 16}, Qt::black).isNull());
}

TEST(SymbolIcon, IconFollowsThePaletteForEnabledAndDisabled) {
    QPalette light;
    light.setColor(QPalette::Active, QPalette::ButtonText, QColor(20, 20, 20));
    light.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(160, 160, 160));
    const QIcon icon = SymbolIcon::icon("plus", light);
    const QPixmap normal = icon.pixmap(QSize(24, 24), 1.0, QIcon::Normal);
    const QPixmap disabled = icon.pixmap(QSize(24, 24), 1.0, QIcon::Disabled);
    const Ink normalInk = inkOf(normal, QColor(20, 20, 20));
    const Ink disabledInk = inkOf(disabled, QColor(160, 160, 160));
    EXPECT_GT(normalInk.drawn, 0);
    EXPECT_EQ(normalInk.tinted, normalInk.drawn);
    EXPECT_GT(disabledInk.drawn, 0);
    EXPECT_EQ(disabledInk.tinted, disabledInk.drawn);
}

TEST(SymbolIcon, SheetOfAllSymbolsOnLightAndDark) {
    const auto names = SymbolIcon::names();
    const int cell = 40;
    // QImage leaves its pixels uninitialised; the two fills, each one cell high, cover the whole
    // sheet.
    QImage sheet(cell * static_cast<int>(names.size()), cell * 2, QImage::Format_ARGB32);
    QPainter painter(&sheet);
    painter.fillRect(0, 0, sheet.width(), cell, QColor(246, 246, 246));
    painter.fillRect(0, cell, sheet.width(), cell, QColor(40, 40, 40));
    int x = 0;
    for (const auto name : names) {
        // A 24 pixel symbol in a 40 pixel cell leaves 16, so an offset of 8 centres it.
        painter.drawPixmap(x + 8, 8, SymbolIcon::pixmap(name, {24, 24}, QColor(30, 30, 30)));
        painter.drawPixmap(x + 8, cell + 8, SymbolIcon::pixmap(name, {24, 24}, QColor(235, 235, 235)));
        x += cell;
    }
    painter.end();
    const auto file = testing::screenshotFolder() / "symbols.png";
    EXPECT_TRUE(sheet.save(QString::fromStdString(file.string())));
}

} // namespace
} // namespace orrinel
