/*
 * Builds a banner's widgets once from its content and afterwards changes only their colours. The
 * box's constructor lays out the symbol and the rows, collects the labels that are not titles and
 * colours them from the palette; a later palette change runs that same colouring step. The outer
 * view decides at construction whether there is a box at all, and has no way to add one later.
 * Child widgets belong to their Qt parents, so the stored pointers own nothing.
 */
#include "app/views/BannerBox.h"

#include "app/views/SymbolIcon.h"
#include "app/views/ViewStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orrinel {

BannerBox::BannerBox(const BannerContent& content, std::function<void(BannerRow::Action)> onAction,
                     QWidget* parent)
    : RoundedPanel(
          8, [](const QPalette& palette) { return ViewStyle::quaternaryFill(palette, 0.4); }, {}, parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    row->setAlignment(Qt::AlignTop);

    // The symbol takes the size of the surrounding text; it says nothing the title does not.
    const int symbolSize = qRound(QFontMetrics(ViewStyle::callout(font())).height() * 1.25);
    m_symbol = new SymbolView(content.symbol, symbolSize, SymbolView::Style::secondary, this);
    m_symbol->setObjectName(QStringLiteral("banner-symbol"));
    m_symbol->setAccessibleName(QString());
    row->addWidget(m_symbol, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    for (const BannerRow& entry : content.rows) {
        const QString text = ViewStyle::qt(entry.text);
        QWidget* widget = nullptr;
        if (entry.kind == BannerRow::Kind::button) {
            auto* button = new QPushButton(text, this);
            // Inside a dialog a push button is otherwise auto-default, and Enter could press it.
            button->setAutoDefault(false);
            const auto action = entry.action;
            // The closure copies the callback and the action, because content may be gone by the
            // time of a click. With the box as context, the connection ends when the box is
            // destroyed.
            QObject::connect(button, &QPushButton::clicked, this, [onAction, action] {
                if (onAction) {
                    onAction(action);
                }
            });
            column->addWidget(button, 0, Qt::AlignLeft);
            widget = button;
        } else {
            auto* label = new QLabel(text, this);
            // Without this, a label guesses the format, and text that looks like HTML would be
            // rendered as markup.
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
            const bool title = entry.kind == BannerRow::Kind::title;
            label->setFont(
                ViewStyle::callout(font(), title ? ViewStyle::Weight::medium : ViewStyle::Weight::regular));
            // Titles keep the label's normal text colour; the other texts are remembered for
            // recolouring.
            if (!title) {
                m_secondary.push_back(label);
            }
            column->addWidget(label);
            widget = label;
        }
        widget->setAccessibleName(text);
        if (!entry.identifier.empty()) {
            widget->setObjectName(ViewStyle::qt(entry.identifier));
        }
    }
    // The stretch of 1 gives the column all the width the symbol leaves.
    row->addLayout(column, 1);
    // Comes after the loop, since it colours the labels gathered there.
    applyPalette();
}

void BannerBox::applyPalette() {
    for (QWidget* widget : m_secondary) {
        // The cast holds because the constructor puts nothing but labels in this list.
        ViewStyle::setTextColor(static_cast<QLabel*>(widget), ViewStyle::secondaryText(palette()));
    }
}

void BannerBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        // The secondary colour is worked out from the palette of the moment, so a switch between
        // light and dark would leave the old one on the labels.
        applyPalette();
    }
    RoundedPanel::changeEvent(event);
}

BannerView::BannerView(const std::optional<BannerContent>& content,
                       std::function<void(BannerRow::Action)> onAction, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!content) {
        // The early return leaves m_box null, which box() reports as none. The ignored size policy
        // keeps the view from asking for space even if a parent shows it.
        setVisible(false);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        return;
    }
    m_box = new BannerBox(*content, std::move(onAction), this);
    layout->addWidget(m_box);
}

} // namespace orrinel
