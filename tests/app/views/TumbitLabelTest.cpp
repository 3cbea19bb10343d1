/*
 * Checks the hat-and-face figure pixel by pixel at three stages: drawn straight into an image,
 * wrapped as a tray icon, and painted by a widget. Small helpers turn a point into a pixel, count
 * covered pixels, trace the figure's edge and measure contrast, and the tests combine them.
 * Positions are mostly given as fractions of the figure's square, so the same spots for body, face
 * and dot recur at other sizes once scale and margin are applied. Swapping in a renderer that
 * draws nothing useful leads the icon to its fallback symbol. The contrast test also writes a few
 * sample pictures under the build directory.
 */
#include "app/views/TumbitLabel.h"

#include "app/views/Tumbit.h"

#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace orrinel {
namespace {

// Coverage of the pixel that holds the point (x, y), in points, of an image drawn at `scale`.
int alphaAt(const QImage& image, qreal x, qreal y, qreal scale) {
    // Flooring gives the pixel that contains the point: 13.44 at scale 2 is 26.88, so column 26.
    // The point has to lie inside the image, as nothing here checks the bounds.
    return qAlpha(
        image.pixel(static_cast<int>(std::floor(x * scale)), static_cast<int>(std::floor(y * scale))));
}

// An alpha of 8 or less counts as clear, the same limit that the isVisible cases below use.
int opaqueCount(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 8 ? 1 : 0;
        }
    }
    return count;
}

// Has the right size but alpha 8 everywhere, the highest value that still counts as clear, so a
// caller can refuse it for its blankness alone.
QImage blankRenderer(bool, qreal scale) {
    QImage image(QSize(qRound(16 * scale), qRound(16 * scale)), QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor(0, 0, 0, 8));
    return image;
}

// Both sizes agree only if the image carries the scale as its device pixel ratio: at scale 3 it
// has 48 pixels a side, and 48 / 3 gives 16 points again.
TEST(TumbitLabelTest, TheFigureIsSixteenPointsAtTheScaleItIsDrawnAt) {
    for (const qreal scale : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        const auto figure = TumbitLabel::renderFigure(false, scale);
        ASSERT_TRUE(figure.has_value());
        EXPECT_EQ(figure->size(), QSize(qRound(16 * scale), qRound(16 * scale)));
        EXPECT_EQ(figure->deviceIndependentSize(), QSizeF(16, 16));
    }
}

TEST(TumbitLabelTest, HatAndBodyAreFilledWhileTheFaceAndTheGapBesideItAreCutOut) {
    // A large scale, so that each probe sits well inside its part of the figure.
    const qreal scale = 16;
    const QImage figure = TumbitLabel::drawFigure(false, scale);
    const struct {
        const char* where;
        // Fractions of the figure's side, from the top left. At scale 16 the hat's (0.5, 0.25) is
        // the point (8, 4) and so the pixel (128, 64).
        qreal fx, fy;
        bool filled;
    } probes[] = {
        {"hat", 0.5, 0.25, true},      {"hat's brim", 0.2, 0.44, true},
        {"body", 0.5, 0.85, true},     {"body's side", 0.25, 0.6, true},
        {"face", 0.5, 0.57, false},    {"face's edge", 0.33, 0.57, false},
        {"gap", 0.15, 0.48, false},    {"above the hat", 0.5, 0.01, false},
        {"corner", 0.05, 0.95, false}, {"dot's place", 0.84, 0.16, false},
    };
    for (const auto& probe : probes) {
        SCOPED_TRACE(probe.where);
        const int alpha = alphaAt(figure, 16 * probe.fx, 16 * probe.fy, scale);
        // Exact 255 and 0 leave no room for antialiasing, so a new probe must stay clear of the
        // edges of its part.
        if (probe.filled) {
            EXPECT_EQ(alpha, 255);
        } else {
            EXPECT_EQ(alpha, 0);
        }
    }
    // The probes above read alpha only; this one pixel of the body, (128, 217), also pins the
    // colour.
    EXPECT_EQ(figure.pixelColor(static_cast<int>(0.5 * 16 * scale), static_cast<int>(0.85 * 16 * scale)),
              QColor(Qt::black));
}

// The dot's centre is (0.84, 0.16) of 16 points, that is (13.44, 2.56). Even at scale 1 its pixel
// (13, 2) is fully covered, since that pixel's farthest corner is about 0.79 points from the
// centre and the radius is 1.28.
TEST(TumbitLabelTest, TheWorkingDotIsDrawnOnlyWhileWorkingAtItsPlaceAndSize) {
    for (const qreal scale : {1.0, 2.0, 8.0}) {
        SCOPED_TRACE(scale);
        const QImage idle = TumbitLabel::drawFigure(false, scale);
        const QImage working = TumbitLabel::drawFigure(true, scale);
        EXPECT_EQ(alphaAt(idle, 13.44, 2.56, scale), 0);
        EXPECT_EQ(alphaAt(working, 13.44, 2.56, scale), 255);
        EXPECT_GT(opaqueCount(working), opaqueCount(idle));
    }
    // Diameter 2.56 points: inside the radius filled, beyond it empty, on all four sides.
    const qreal scale = 16;
    const QImage working = TumbitLabel::drawFigure(true, scale);
    // The radius of 1.28 points is 20.48 pixels here. The probes at 1.1 and 1.5 points fall 17.6
    // and 24 pixels out, which leaves the blended rim between them.
    for (const auto& [dx, dy] : std::vector<std::pair<qreal, qreal>>{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        SCOPED_TRACE(::testing::Message() << dx << "," << dy);
        EXPECT_EQ(alphaAt(working, 13.44 + dx * 1.1, 2.56 + dy * 1.1, scale), 255);
        EXPECT_EQ(alphaAt(working, 13.44 + dx * 1.5, 2.56 + dy * 1.5, scale), 0);
    }
    // Apart from the dot the two drawings are the same.
    QImage withoutDot = working;
    QImage idle = TumbitLabel::drawFigure(false, scale);
    int differing = 0;
    for (int y = 0; y < idle.height(); ++y) {
        for (int x = 0; x < idle.width(); ++x) {
            // Distance from the dot's centre in points, measured from the middle of the pixel,
            // hence the added half.
            const qreal px = (x + 0.5) / scale - 13.44;
            const qreal py = (y + 0.5) / scale - 2.56;
            // The limit of 1.4 lies about two pixels beyond the dot's radius at this scale, so its
            // antialiased rim is not counted as a difference.
            if (std::hypot(px, py) > 1.4 && idle.pixel(x, y) != withoutDot.pixel(x, y)) {
                ++differing;
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST(TumbitLabelTest, ANonSquareSpaceDrawsTheSameFigureInItsCentredSquare) {
    const QImage square = Tumbit::image(QSizeF(100, 100), 1, true, Qt::black);
    for (const QSizeF offered : {QSizeF(200, 100), QSizeF(100, 160)}) {
        SCOPED_TRACE(::testing::Message() << offered.width() << "x" << offered.height());
        const QImage wide = Tumbit::image(offered, 1, true, Qt::black);
        ASSERT_EQ(wide.size(), offered.toSize());
        // An offer of 200 x 100 gives left 50 and top 0; 100 x 160 gives left 0 and top 30.
        const int left = (wide.width() - 100) / 2;
        const int top = (wide.height() - 100) / 2;
        EXPECT_EQ(wide.copy(left, top, 100, 100), square);
        // Nothing outside the square.
        EXPECT_EQ(opaqueCount(wide), opaqueCount(square));
    }
}

// With four bytes to a pixel, alpha is byte 4 * pixel + 3. In 1024 bytes the last pixel is number
// 255 and its alpha byte 1023, while 1022 is one of its colour bytes. The longer rows set a byte
// in a sampled pixel and then in its neighbour, so changing the sampling step means working out
// these indexes again.
TEST(TumbitLabelTest, BlankTestSamplesTheAlphaByteOfEveryPixelOrOfEvenlySpacedOnes) {
    const struct {
        const char* name;
        std::size_t length;
        std::size_t opaqueByte; // set above 8; length means none
        unsigned char value;
        bool visible;
    } cases[] = {
        {"no bytes", 0, 0, 0, true},
        {"16 x 16 all clear", 1024, 1024, 0, false},
        {"alpha 8 is clear", 1024, 1023, 8, false},
        {"alpha 9 of the last pixel", 1024, 1023, 9, true},
        {"a colour byte does not count", 1024, 1022, 255, false},
        {"4096 bytes: every second pixel, even pixel seen", 4096, 2 * 4 + 3, 255, true},
        {"4096 bytes: odd pixel not sampled", 4096, 1 * 4 + 3, 255, false},
        {"9216 bytes: every fourth pixel", 9216, 4 * 4 * 5 + 3, 255, true},
        {"9216 bytes: between samples", 9216, 4 * (4 * 5 + 1) + 3, 255, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<unsigned char> bytes(row.length, 0);
        // Skips the rows that set no byte, and keeps the empty vector from being indexed.
        if (row.opaqueByte < row.length) {
            bytes[row.opaqueByte] = row.value;
        }
        EXPECT_EQ(TumbitLabel::isVisible(bytes), row.visible);
    }
}

TEST(TumbitLabelTest, ABlankOrMissingDrawingGivesTheFallbackSymbolInstead) {
    const TumbitLabel::Renderer noBitmap = [](bool, qreal) { return QImage(); };
    EXPECT_FALSE(TumbitLabel::renderFigure(false, 2, blankRenderer).has_value());
    EXPECT_FALSE(TumbitLabel::renderFigure(false, 2, noBitmap).has_value());
    EXPECT_FALSE(TumbitLabel::renderFigure(false, 0).has_value()) << "no pixels at scale 0";

    const QColor tint(Qt::darkBlue);
    const QImage fallback = TumbitLabel::fallbackSymbol(tint).pixmap(QSize(32, 32)).toImage();
    // Without this, a fallback that came out empty would equal an equally empty icon and the loop
    // below would prove nothing.
    EXPECT_GT(opaqueCount(fallback), 20) << "the symbol itself shows";
    // The explicit Renderer gives both list elements one type, which the braced list needs.
    for (const auto& renderer : {TumbitLabel::Renderer(blankRenderer), noBitmap}) {
        const QImage shown = TumbitLabel(false).icon(tint, renderer).pixmap(QSize(32, 32)).toImage();
        // QImage compares unequal when the formats differ, so both sides are first brought to the
        // same one.
        EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32),
                  fallback.convertToFormat(QImage::Format_ARGB32));
    }
    const QImage figure = TumbitLabel(false).icon(tint).pixmap(QSize(32, 32)).toImage();
    // Guards against an icon that shows the fallback even when the figure can be drawn.
    EXPECT_NE(figure.convertToFormat(QImage::Format_ARGB32), fallback.convertToFormat(QImage::Format_ARGB32));
}

TEST(TumbitLabelTest, TheIconIsTheFigureInTheTintWithItsFaceStillCutOut) {
    const QColor tint(200, 40, 10);
    for (const bool isWorking : {false, true}) {
        SCOPED_TRACE(isWorking);
        // The figure fills the square inside a margin of the rim's width: 0.07 of the side.
        const QImage icon = TumbitLabel(isWorking).icon(tint).pixmap(QSize(64, 64)).toImage();
        ASSERT_EQ(icon.size(), QSize(64, 64));
        // At 64 pixels the margin is 4.48 and the figure 55.04 wide. The dot's centre is then at
        // 4.48 + 0.84 * 55.04 = 50.7 across and 4.48 + 0.16 * 55.04 = 13.3 down, hence the pixel
        // (50, 13) below.
        EXPECT_EQ(icon.pixelColor(32, 54), tint) << "body";
        EXPECT_EQ(qAlpha(icon.pixel(32, 36)), 0) << "face";
        EXPECT_EQ(qAlpha(icon.pixel(50, 13)), isWorking ? 255 : 0) << "dot";
        const QImage small = TumbitLabel(isWorking).icon(tint).pixmap(QSize(16, 16)).toImage();
        ASSERT_EQ(small.size(), QSize(16, 16));
        EXPECT_EQ(small.pixelColor(8, 12), tint) << "body";
        // Looser than at 64 pixels: the face need only differ from the tint here, not be fully
        // clear.
        EXPECT_NE(small.pixelColor(8, 9), tint) << "face";
    }
    EXPECT_EQ(TumbitLabel::accessibleName(), "Orrinel");
}

// WCAG's contrast ratio of two opaque colours, from 1 (the same) to 21 (black and white).
double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double channel) {
            // Undoes the sRGB encoding, which is a straight line near black and a power curve
            // above it; luminance must be summed from linear light.
            return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Taking the larger value first makes the order of the arguments irrelevant. A ratio of 3
    // needs a luminance of at least 0.10 against black, or at most 0.30 against white.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The icon as the tray shows it on a panel of one colour.
QImage onPanel(const QImage& icon, const QColor& panel) {
    QImage shown(icon.size(), QImage::Format_ARGB32);
    shown.fill(panel);
    QPainter painter(&shown);
    QImage plain = icon;
    // With a ratio of 2 the painter would draw the icon at half size, and its pixels would no
    // longer match those of the outline. The change is made on a copy, so the caller's icon keeps
    // its ratio.
    plain.setDevicePixelRatio(1);
    painter.drawImage(0, 0, plain);
    return shown;
}

// The pixels on the edge of the figure (inside it, with a 4-neighbour outside it): where the eye finds its
// shape.
std::vector<QPoint> outline(const QImage& figure) {
    // Positions beyond the image count as outside, so a figure that touches the border still has
    // an edge there. At least half coverage counts as inside.
    const auto inside = [&figure](int x, int y) {
        return x >= 0 && y >= 0 && x < figure.width() && y < figure.height() &&
               qAlpha(figure.pixel(x, y)) >= 128;
    };
    std::vector<QPoint> edge;
    for (int y = 0; y < figure.height(); ++y) {
        for (int x = 0; x < figure.width(); ++x) {
            if (inside(x, y) &&
                (!inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1))) {
                edge.emplace_back(x, y);
            }
        }
    }
    return edge;
}

// The desktop does not tell the panel's colour, and the tint follows the window's text: dark text on a dark
// panel was all but invisible. On a black and on a white panel alike, at every tray size and for light, dark
// and middling tints, each pixel of the figure's outline has a pixel of at least 3:1 contrast with the panel
// at most two pixels from it, so the whole silhouette can be seen.
TEST(TumbitLabelTest, TheFiguresOutlineKeepsThreeToOneOnABlackAndOnAWhitePanel) {
    const QString folder = QStringLiteral(ORRINEL_BINARY_DIR "/screenshots/tray");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The greys test the middle: 128 passes 3:1 on both panels by itself, but 150 has a luminance
    // of about 0.305 and reaches only 2.96 on white, so there the contrast has to come from
    // something other than the tint.
    for (const QColor tint : {QColor(Qt::black), QColor(Qt::white), QColor(0x23, 0x26, 0x29),
                              QColor(0xfc, 0xfc, 0xfc), QColor(128, 128, 128), QColor(150, 150, 150)}) {
        for (const bool isWorking : {false, true}) {
            for (const int pixels : {16, 22, 24, 32, 48}) {
                const QImage icon = TumbitLabel(isWorking).icon(tint).pixmap(QSize(pixels, pixels)).toImage();
                ASSERT_EQ(icon.size(), QSize(pixels, pixels));
                // The figure as the icon places it, inside the rim's margin.
                const qreal margin = std::max(TumbitLabel::thinnestRim, TumbitLabel::rimWidth * pixels);
                QImage figure(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
                figure.fill(Qt::transparent);
                {
                    // The inner block ends the painter before the image is read. Black will do for
                    // any tint, since the outline looks at alpha alone.
                    QPainter painter(&figure);
                    Tumbit::draw(painter, QRectF(margin, margin, pixels - 2 * margin, pixels - 2 * margin),
                                 isWorking, Qt::black);
                }
                const std::vector<QPoint> edge = outline(figure);
                // An empty outline would satisfy the final count with 0 of 0.
                ASSERT_GT(edge.size(), 20u);
                for (const QColor panel : {QColor(Qt::black), QColor(Qt::white)}) {
                    SCOPED_TRACE(tint.name().toStdString() + " on " + panel.name().toStdString() + ", " +
                                 std::to_string(pixels) + " px" + (isWorking ? ", working" : ""));
                    const QImage shown = onPanel(icon, panel);
                    const auto contrasting = [&](QPoint at) {
                        // Searches the 5 x 5 pixels around the outline pixel, so two pixels along
                        // each axis, and skips those that fall off the image.
                        for (int dy = -2; dy <= 2; ++dy) {
                            for (int dx = -2; dx <= 2; ++dx) {
                                const QPoint near = at + QPoint(dx, dy);
                                if (shown.rect().contains(near) &&
                                    contrast(shown.pixelColor(near), panel) >= 3.0) {
                                    return true;
                                }
                            }
                        }
                        return false;
                    };
                    const auto seen = std::count_if(edge.begin(), edge.end(), contrasting);
                    EXPECT_EQ(seen, static_cast<std::ptrdiff_t>(edge.size()));
                    // Saves four samples, black and white tint on each panel, enlarged four times.
                    // Dropping the leading # of the colour names gives files such as
                    // 000000-on-ffffff.png. A failed save fails the test.
                    if (pixels == 24 && !isWorking && (tint == Qt::black || tint == Qt::white)) {
                        EXPECT_TRUE(shown.scaled(96, 96).save(folder + "/" + tint.name().mid(1) + "-on-" +
                                                              panel.name().mid(1) + ".png"));
                    }
                }
            }
        }
    }
}

TEST(TumbitLabelTest, TheViewPaintsTheFigureInItsTextColourInTheCentredSquare) {
    const QColor text(10, 120, 30);
    Tumbit view(false);
    view.resize(96, 64);
    QPalette palette = view.palette();
    palette.setColor(QPalette::WindowText, text);
    view.setPalette(palette);
    // The square is 64 points wide, 16 points in from the left.
    const auto colourAt = [&view](qreal fx, qreal fy) {
        // Grabs anew on each call, so the last reading shows the state after setWorking. The grab
        // may have more pixels than the widget has points, hence the ratio: body (0.5, 0.85) is
        // the point (48, 54.4) before it is applied.
        const QImage shot = view.grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        return shot.pixelColor(static_cast<int>((16 + fx * 64) * ratio), static_cast<int>(fy * 64 * ratio));
    };
    EXPECT_EQ(colourAt(0.5, 0.85), text) << "body";
    EXPECT_NE(colourAt(0.5, 0.57), text) << "face";
    EXPECT_NE(colourAt(0.84, 0.16), text) << "no dot";
    view.setWorking(true);
    EXPECT_TRUE(view.isWorking());
    EXPECT_EQ(colourAt(0.84, 0.16), text) << "dot";
}

} // namespace
} // namespace orrinel
