/*
 * Keeps the template as text and derives everything shown from it. An edit parses the text,
 * changes the list of parts, serialises it, renders and then emits templateEdited; setters store
 * their value and render without emitting. Rendering refills the existing chips by position, so a
 * widget stands for a place in the row and not for a particular part, and focus has to be moved
 * separately. A drag adds state of its own, set by beginDrag and cleared by endDrag, and reorders
 * the template as chips are entered.
 */
#include "app/views/TemplateChipField.h"

#include "app/views/FlowLayout.h"
#include "app/views/RoundedPanel.h"
#include "app/views/SymbolIcon.h"
#include "app/views/TemplateChip.h"
#include "app/views/ViewStyle.h"
#include "core/model/Strings.h"

#include <QDrag>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace orrinel {

namespace {

constexpr std::string_view sampleDate = "2026-07-14";

using ViewStyle::qt;

// One line, cut off in the middle when it does not fit; text() keeps the whole.
class MiddleElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    // A zero minimum width lets the layout make the label narrower than its text; otherwise a long
    // name would hold the row wide and never be elided.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, width());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
};

// A two-line item of the add-field menu: the placeholder with its sample, then its help. It triggers its
// action itself, because QMenu neither sizes nor draws items of more than one line.
class FieldMenuItem : public QWidget {
public:
    FieldMenuItem(QWidgetAction* action, const QString& title, const QString& help, QWidget* parent)
        : QWidget(parent), m_action(action) {
        setMouseTracking(true);
        // Hover tracking repaints the item as the pointer enters and leaves, which is what lets
        // paintEvent rely on underMouse for the highlight.
        setAttribute(Qt::WA_Hover);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 4, 12, 4);
        column->setSpacing(1);
        auto* titleLabel = new QLabel(title, this);
        titleLabel->setTextFormat(Qt::PlainText);
        auto* helpLabel = new QLabel(help, this);
        helpLabel->setTextFormat(Qt::PlainText);
        helpLabel->setFont(ViewStyle::caption(font()));
        ViewStyle::setTextColor(helpLabel, ViewStyle::secondaryText(palette()));
        column->addWidget(titleLabel);
        column->addWidget(helpLabel);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (isEnabled() && underMouse()) {
            QPainter painter(this);
            painter.fillRect(rect(), ViewStyle::tint(palette(), 0.25));
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Letting go outside the item cancels the choice, as in an ordinary menu, and a disabled
        // item does nothing.
        if (event->button() != Qt::LeftButton || !isEnabled() ||
            !rect().contains(event->position().toPoint())) {
            return;
        }
        // Close every menu in the chain first: the action rewrites the template.
        for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget()) {
            if (auto* menu = qobject_cast<QMenu*>(widget)) {
                menu->close();
            }
        }
        m_action->trigger();
    }

private:
    QWidgetAction* m_action;
};

} // namespace

TemplateChipField::TemplateChipField(QWidget* parent)
    : QWidget(parent), m_dragKey(QUuid::createUuid().toByteArray(QUuid::WithoutBraces)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    m_label = new QLabel(this);
    m_label->setFont(ViewStyle::callout(font(), ViewStyle::Weight::semibold));
    m_label->setTextFormat(Qt::PlainText);
    column->addWidget(m_label);

    m_box = new RoundedPanel(
        7, [](const QPalette& palette) { return ViewStyle::quaternaryFill(palette, 0.35); },
        [](const QPalette& palette) { return ViewStyle::separator(palette); }, this);
    auto* boxRow = new QHBoxLayout(m_box);
    boxRow->setContentsMargins(8, 6, 8, 6);
    boxRow->setSpacing(6);

    m_placeholder = new QLabel(m_box);
    m_placeholder->setObjectName(QStringLiteral("template-placeholder"));
    m_placeholder->setFont(ViewStyle::callout(font()));
    m_placeholder->setTextFormat(Qt::PlainText);
    boxRow->addWidget(m_placeholder, 1);

    m_chipArea = new QWidget(m_box);
    m_flow = new FlowLayout(6, m_chipArea);
    boxRow->addWidget(m_chipArea, 1);

    m_addMenu = new QMenu(this);
    m_addButton = new QToolButton(m_box);
    m_addButton->setObjectName(QStringLiteral("add-field"));
    m_addButton->setAutoRaise(true);
    m_addButton->setPopupMode(QToolButton::InstantPopup);
    m_addButton->setMenu(m_addMenu);
    m_addButton->setIconSize(QSize(14, 14));
    m_addButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_addButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    boxRow->addWidget(m_addButton, 0, Qt::AlignVCenter);
    column->addWidget(m_box);

    m_previewRow = new QWidget(this);
    auto* previewLine = new QHBoxLayout(m_previewRow);
    previewLine->setContentsMargins(0, 0, 0, 0);
    previewLine->setSpacing(4);
    m_producesLabel = new QLabel(m_previewRow);
    m_producesLabel->setObjectName(QStringLiteral("template-produces"));
    m_producesLabel->setFont(ViewStyle::caption(font()));
    m_preview = new MiddleElidedLabel(m_previewRow);
    m_preview->setObjectName(QStringLiteral("template-preview"));
    m_preview->setFont(ViewStyle::captionMonospaced(font()));
    m_preview->setTextFormat(Qt::PlainText);
    m_preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    previewLine->addWidget(m_producesLabel);
    previewLine->addWidget(m_preview, 1);
    column->addWidget(m_previewRow);

    // Both calls reach into the child widgets, so they come after all of these have been created.
    applyPalette();
    render();
}

void TemplateChipField::applyPalette() {
    m_addButton->setIcon(SymbolIcon::icon("plus", palette(), QPalette::WindowText));
    ViewStyle::setTextColor(m_placeholder, ViewStyle::tertiaryText(palette()));
    ViewStyle::setTextColor(m_producesLabel, ViewStyle::secondaryText(palette()));
    ViewStyle::setTextColor(m_preview, ViewStyle::secondaryText(palette()));
}

void TemplateChipField::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        applyPalette();
    }
    QWidget::changeEvent(event);
}

void TemplateChipField::setLabel(const QString& label) {
    m_label->setText(label);
    // Layouts skip hidden widgets, so an empty label leaves neither a blank line nor its spacing.
    m_label->setVisible(!label.isEmpty());
}

void TemplateChipField::setLanguage(std::string language) {
    m_language = std::move(language);
    render();
}

void TemplateChipField::setDateStyle(DateStyle style) {
    m_dateStyle = style;
    render();
}

void TemplateChipField::setInheritedTemplate(std::optional<std::string> inheritedTemplate) {
    m_inheritedTemplate = std::move(inheritedTemplate);
    render();
}

void TemplateChipField::setTemplateText(std::string text) {
    // An embedder that answers templateEdited by setting the same text back causes no second
    // render.
    if (text == m_template) {
        return;
    }
    m_template = std::move(text);
    render();
}

// Literal parts appear as they are, tokens as their example, and the date as the fixed sample in
// the chosen style, so that the preview follows setDateStyle. No parts give an empty string.
std::string TemplateChipField::previewName(const std::vector<TemplatePart>& parts, DateStyle style) {
    std::string result;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            result += ' ';
        }
        const TemplatePart& part = parts[i];
        if (!part.isToken()) {
            result += part.text();
        } else if (part.tokenValue() == NameToken::date) {
            result += style.format(sampleDate);
        } else {
            result += part.tokenValue().example();
        }
    }
    return result;
}

std::vector<TemplatePart> TemplateChipField::move(std::vector<TemplatePart> parts, std::ptrdiff_t from,
                                                  std::ptrdiff_t to) {
    const auto count = static_cast<std::ptrdiff_t>(parts.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) {
        return parts;
    }
    TemplatePart moved = parts[static_cast<std::size_t>(from)];
    parts.erase(parts.begin() + from);
    // After the erase, `to` counts in the shortened list, which makes it the part's final index in
    // either direction. Moving 0 to 2 in A B C D leaves B C D, and inserting at 2 gives B C A D;
    // moving 3 to 1 gives A D B C.
    parts.insert(parts.begin() + to, std::move(moved));
    return parts;
}

std::optional<std::string> TemplateChipField::storedOverride(std::string_view templateText) {
    // Judged by the parsed parts and not by the text's length, so text that parses to nothing also
    // counts as empty. Otherwise the text is returned as given, without normalising.
    if (TemplatePart::parse(templateText).empty()) {
        return std::nullopt;
    }
    return std::string(templateText);
}

std::string TemplateChipField::inheritedPlaceholder(std::string_view inheritedTemplate,
                                                    std::string_view language) {
    return Strings::asInSettings(language) + ": " + std::string(inheritedTemplate);
}

void TemplateChipField::edit(std::vector<TemplatePart> parts) {
    m_template = TemplatePart::serialise(parts);
    // Rendering comes before the signal, so a listener finds the chips already matching the new
    // template.
    render();
    Q_EMIT templateEdited(m_template);
}

void TemplateChipField::appendToken(NameToken token) {
    auto parts = TemplatePart::parse(m_template);
    parts.push_back(TemplatePart::token(token));
    edit(std::move(parts));
}

void TemplateChipField::removePart(std::ptrdiff_t position) {
    auto parts = TemplatePart::parse(m_template);
    if (position >= 0 && position < static_cast<std::ptrdiff_t>(parts.size())) {
        parts.erase(parts.begin() + position);
    }
    // Read before the edit, because rendering may hide the focused chip. A position outside the
    // list removes nothing, and chipAt then gives null here.
    const bool hadFocus = chipAt(position) && chipAt(position)->hasFocus();
    edit(std::move(parts));
    if (hadFocus) {
        // The part after the removed one slides into the same position, so that index stays the
        // target, limited to the new last chip. Removing 1 of three parts aims at 1, removing 2
        // also aims at 1, and removing the sole part gives -1, for which there is no chip.
        focusChip(std::min<std::ptrdiff_t>(position, static_cast<std::ptrdiff_t>(m_chips.size()) - 1));
    }
}

void TemplateChipField::moveLeft(std::ptrdiff_t position) {
    // The widgets stay where they are and the two parts swap between them, so focus must go to the
    // neighbouring widget to stay with the part. At position 0 the move changes nothing and
    // focusChip(-1) finds no chip, but the edit is still announced.
    edit(move(TemplatePart::parse(m_template), position, position - 1));
    focusChip(position - 1);
}

void TemplateChipField::moveRight(std::ptrdiff_t position) {
    edit(move(TemplatePart::parse(m_template), position, position + 1));
    focusChip(position + 1);
}

// Focus follows a moved chip only when a chip of this editor had it, so that a menu edit does not pull focus.
void TemplateChipField::focusChip(std::ptrdiff_t position) {
    const bool chipFocused =
        std::any_of(m_chips.begin(), m_chips.end(), [](auto* chip) { return chip->hasFocus(); });
    if (!chipFocused) {
        return;
    }
    if (TemplateChip* chip = chipAt(position)) {
        chip->setFocus(Qt::OtherFocusReason);
    }
}

TemplateChip* TemplateChipField::chipAt(std::ptrdiff_t position) const {
    if (position < 0 || position >= static_cast<std::ptrdiff_t>(m_chips.size())) {
        return nullptr;
    }
    return m_chips[static_cast<std::size_t>(position)];
}

// The actions hold the position from when the menu was built, not the chip, since widgets are
// refilled by edits. With three parts, position 2 can move left, but 2 + 1 is not below 3, so
// moving right is disabled.
QMenu* TemplateChipField::makeContextMenu(std::ptrdiff_t position) {
    const auto count = static_cast<std::ptrdiff_t>(TemplatePart::parse(m_template).size());
    auto* menu = new QMenu(this);
    QPointer<TemplateChipField> self(this);
    QAction* left = menu->addAction(qt(Strings::moveLeft(m_language)), [self, position] {
        if (self) {
            self->moveLeft(position);
        }
    });
    left->setObjectName(QStringLiteral("move-left"));
    left->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Left));
    left->setEnabled(position > 0);
    QAction* right = menu->addAction(qt(Strings::moveRight(m_language)), [self, position] {
        if (self) {
            self->moveRight(position);
        }
    });
    right->setObjectName(QStringLiteral("move-right"));
    right->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Right));
    right->setEnabled(position + 1 < count);
    menu->addSeparator();
    QAction* remove = menu->addAction(qt(Strings::removeField(m_language)), [self, position] {
        if (self) {
            self->removePart(position);
        }
    });
    remove->setObjectName(QStringLiteral("remove-field"));
    remove->setShortcut(QKeySequence(Qt::Key_Delete));
    for (QAction* action : {left, right, remove}) {
        // The chip handles these keys itself; the menu only shows them.
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setShortcutVisibleInContextMenu(true);
    }
    return menu;
}

void TemplateChipField::rebuildAddFieldMenu() {
    const auto parts = TemplatePart::parse(m_template);
    // The entries depend on the language alone, so other renders keep them. This matters when a
    // click on an entry appends its token: the render that follows must not delete the item whose
    // handler is still running. The test for no actions forces the first build, as an unset
    // property would otherwise equal an empty language.
    const bool sameTexts =
        !m_addMenu->actions().isEmpty() && m_addMenu->property("language").toString() == qt(m_language);
    if (!sameTexts) {
        m_addMenu->clear();
        m_addMenu->setProperty("language", qt(m_language));
        for (const NameToken token : NameToken::allCases()) {
            auto* action = new QWidgetAction(m_addMenu);
            const QString title = qt(token.placeholder()) + QStringLiteral("  ·  ") + qt(token.example());
            const QString help = qt(token.help(m_language));
            action->setText(title + QLatin1Char('\n') + help);
            action->setObjectName(QStringLiteral("add-field-") + qt(token.rawValue()));
            // The action takes ownership of the widget, and the menu owns the action, so clear()
            // above disposes of both when the language changes.
            action->setDefaultWidget(new FieldMenuItem(action, title, help, m_addMenu));
            QPointer<TemplateChipField> self(this);
            connect(action, &QAction::triggered, this, [self, token] {
                if (self) {
                    self->appendToken(token);
                }
            });
            m_addMenu->addAction(action);
        }
    }
    const auto actions = m_addMenu->actions();
    // Actions are matched to tokens by index, so the menu must hold one action per token in the
    // order of allCases, with nothing such as a separator in between. A token already in the
    // template is disabled here; appendToken itself does not check for duplicates.
    for (std::size_t i = 0; i < NameToken::allCases().size(); ++i) {
        const TemplatePart token = TemplatePart::token(NameToken::allCases()[i]);
        actions[static_cast<qsizetype>(i)]->setEnabled(std::find(parts.begin(), parts.end(), token) ==
                                                       parts.end());
    }
    const QString addLabel = qt(Strings::addField(m_language));
    m_addButton->setText(addLabel);
    m_addButton->setAccessibleName(addLabel);
    m_addButton->setToolTip(addLabel);
}

void TemplateChipField::render() {
    const auto parts = TemplatePart::parse(m_template);
    if (parts.empty()) {
        m_placeholder->setText(m_inheritedTemplate
                                   ? qt(inheritedPlaceholder(*m_inheritedTemplate, m_language))
                                   : qt(Strings::noFieldsYet(m_language)));
    }
    // The placeholder and the chip area share the same stretch in the row and take turns, so
    // exactly one of them is meant to show. The preview is hidden as well when there is nothing to
    // preview.
    m_placeholder->setVisible(parts.empty());
    m_chipArea->setVisible(!parts.empty());
    renderChips(parts);
    rebuildAddFieldMenu();
    m_previewRow->setVisible(!parts.empty());
    m_producesLabel->setText(qt(Strings::produces(m_language)));
    m_preview->setText(qt(previewName(parts, m_dateStyle)));
}

// Chips are updated in place by position; the chip a drag started on is never destroyed while the drag runs
// (QDrag::exec is a nested event loop that still refers to it), and no chip is destroyed synchronously, since
// the edit may come from that chip's own handler.
void TemplateChipField::renderChips(const std::vector<TemplatePart>& parts) {
    const QString removeLabel = qt(Strings::removeField(m_language));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The list grows at its end by one chip per step, so the index is never more than one past
        // the last chip.
        if (i == m_chips.size()) {
            auto* chip = new TemplateChip(this);
            // The constructor takes the field as parent to keep its pointer, and the chip then
            // moves into the area the layout manages. Changing the parent hides a widget, hence
            // the explicit show.
            chip->setParent(m_chipArea);
            m_flow->addWidget(chip);
            chip->show();
            m_chips.push_back(chip);
        }
        m_chips[i]->showPart(static_cast<int>(i), parts[i], removeLabel);
    }
    while (m_chips.size() > parts.size()) {
        // Surplus widgets come off the end whichever part was removed: taking B from A B C refills
        // the second chip with C and drops the third.
        TemplateChip* chip = m_chips.back();
        m_chips.pop_back();
        m_flow->removeWidget(chip);
        chip->hide();
        if (chip == m_dragSource) {
            // Even deleteLater would be too early here, since the drag's own event loop could
            // carry it out. The chip waits in m_parked until endDrag.
            m_parked.emplace_back(chip);
        } else {
            chip->deleteLater();
        }
    }
    m_flow->invalidate();
}

QMimeData* TemplateChipField::beginDrag(TemplateChip* source) {
    const auto parts = TemplatePart::parse(m_template);
    const std::ptrdiff_t position = source ? source->position() : -1;
    // The last test refuses a chip that this editor no longer shows at that position, or one
    // belonging to another editor. The checks come before any state is set, so a refused drag
    // leaves nothing to clear.
    if (position < 0 || position >= static_cast<std::ptrdiff_t>(parts.size()) || chipAt(position) != source) {
        return nullptr;
    }
    // The part is remembered by value and the widget separately, because reordering shows the part
    // in other widgets while the drag still belongs to the one it started on.
    m_dragging = parts[static_cast<std::size_t>(position)];
    m_dragSource = source;
    auto* data = new QMimeData;
    data->setText(QString::number(position));
    data->setData(QString::fromLatin1(chipMimeType), m_dragKey);
    return data;
}

void TemplateChipField::startDrag(TemplateChip* source) {
    QMimeData* data = beginDrag(source);
    if (!data) {
        return;
    }
    // The drag is a child of the chip, so destroying the chip would destroy the drag while exec is
    // still running. It also takes ownership of the data.
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    drag->setPixmap(source->grab());
    drag->setHotSpot(QPoint(source->width() / 2, source->height() / 2));
    // The drag runs a nested event loop in which the window, and this field with it, may be closed and
    // deleted.
    const QPointer<TemplateChipField> self(this);
    drag->exec(Qt::MoveAction);
    if (self) {
        endDrag();
    }
}

// Runs after a cancelled drag as well as a completed one. Reordering done along the way stays,
// since no earlier order is kept.
void TemplateChipField::endDrag() {
    m_dragging.reset();
    m_dragSource = nullptr;
    for (const auto& chip : m_parked) {
        // A parked chip can have been destroyed along with its parent, in which case the pointer
        // is null.
        if (chip) {
            chip->deleteLater();
        }
    }
    m_parked.clear();
}

bool TemplateChipField::acceptsDrag(const QMimeData* data) const {
    return m_dragging && data && data->hasFormat(QString::fromLatin1(chipMimeType)) &&
           data->data(QString::fromLatin1(chipMimeType)) == m_dragKey;
}

void TemplateChipField::dropEntered(std::ptrdiff_t position) {
    if (!m_dragging) {
        return;
    }
    const auto parts = TemplatePart::parse(m_template);
    // Searched anew on each entry, because earlier entries have already moved the part. Dragging A
    // from A B C over the last chip gives B C A, and then over the middle one B A C. If the part
    // is already at this position, or has left the template, there is no edit and no signal.
    const auto found = std::find(parts.begin(), parts.end(), *m_dragging);
    if (found == parts.end() || found - parts.begin() == position) {
        return;
    }
    edit(move(parts, found - parts.begin(), position));
}

void TemplateChipField::performDrop() {
    // Stops further reordering and acceptance at once. The source and the parked chips are left to
    // endDrag, because the drag's event loop has not returned yet and still needs the source.
    m_dragging.reset();
}

} // namespace orrinel
