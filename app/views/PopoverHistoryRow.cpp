#include "app/views/PopoverHistoryRow.h"

#include "app/shell/AppModel.h"
#include "app/views/ChangedOnly.h"
#include "app/views/KeptFocus.h"
#include "app/views/NameEditor.h"
#include "app/views/ViewStyle.h"
#include "core/model/Strings.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace orrinel {

using ViewStyle::qt;

namespace {

// The hover background reaches this far beyond the row's content; the row's margins make room for it.
constexpr int hoverReachX = 6;
constexpr int hoverReachY = 4;
constexpr qreal hoverOpacity = 0.06;
constexpr qreal hoverRadius = 5;

// The smallest text of the rows, a step below the caption.
QFont smallCaption(const QFont& base) {
    QFont font = ViewStyle::caption(base);
    if (base.pointSizeF() > 0) {
        font.setPointSizeF(base.pointSizeF() * 10.0 / 13.0);
    } else {
        font.setPixelSize(std::max(1, qRound(base.pixelSize() * 10.0 / 13.0)));
    }
    return font;
}

// A struck-through name on one line, shortened in the middle when the row is too narrow; the whole name stays
// its tooltip.
class StruckName : public QLabel {
public:
    StruckName(const QString& name, const QFont& font, const QColor& color, QWidget* parent)
        : QLabel(parent) {
        QFont struck = font;
        struck.setStrikeOut(true);
        setFont(struck);
        ViewStyle::setTextColor(this, color);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Level with the text of an editable name, which a line edit draws a little inside its edge.
        setIndent(2);
        setName(name);
    }

    void setName(const QString& name) {
        m_name = name;
        ChangedOnly::setToolTip(this, name);
        ChangedOnly::setAccessibleName(this, name);
        elide();
    }
    const QString& name() const { return m_name; }

    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() {
        const int room = std::max(0, contentsRect().width() - indent() * 2);
        const QString shown = fontMetrics().elidedText(m_name, Qt::ElideMiddle, room);
        if (text() != shown) {
            setText(shown);
        }
    }

    QString m_name;
};

} // namespace

PopoverHistoryRow::Layout PopoverHistoryRow::layoutOf(const JournalEntry& entry) {
    if (entry.givenNameIsRestoredName()) {
        return Layout::givenIsRestored;
    }
    return entry.differsFromRestoredName() ? Layout::notRestored : Layout::restored;
}

PopoverHistoryRow::PopoverHistoryRow(AppModel& model, const JournalEntry& entry, int index, QWidget* parent)
    : QWidget(parent), m_model(model), m_entry(entry), m_index(index), m_layout(layoutOf(entry)) {
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(hoverReachX, hoverReachY, hoverReachX, hoverReachY);
    m_stack->setSpacing(1);

    m_nameLine = new QHBoxLayout;
    m_nameLine->setSpacing(6);
    m_nameLine->addSpacing(4);
    m_undo = ViewStyle::linkButton("", this);
    m_undo->setFont(ViewStyle::caption(font()));
    connect(m_undo, &QPushButton::clicked, this, [this] {
        dropNotice();
        m_model.undo(m_entry);
    });
    m_redo = ViewStyle::linkButton("", this);
    m_redo->setFont(ViewStyle::caption(font()));
    connect(m_redo, &QPushButton::clicked, this, [this] {
        dropNotice();
        m_model.redo(m_entry);
    });
    m_nameLine->addWidget(m_undo, 0, Qt::AlignTop);
    m_nameLine->addWidget(m_redo, 0, Qt::AlignTop);
    m_stack->addLayout(m_nameLine);

    m_notice = new QLabel(this);
    m_notice->setWordWrap(true);
    m_notice->setFont(smallCaption(font()));
    m_notice->setContentsMargins(0, 1, 0, 0);
    ViewStyle::setTextColor(m_notice, ViewStyle::secondaryText(palette()));
    m_stack->addWidget(m_notice);

    build();
    applyIndex();
    refreshNotice();
}

NameEditor* PopoverHistoryRow::makeEditor(const QFont& font) {
    auto* editor = new NameEditor(qt(m_entry.currentName()), this);
    editor->setFont(font);
    editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // As high as its line of text, like the struck name it alternates with, so a row keeps the height the
    // list's size is worked out from.
    editor->setTextMargins(0, 0, 0, 0);
    editor->setFixedHeight(editor->fontMetrics().height() + 2);
    editor->setCursorPosition(0);
    // The rename is asked for the entry as this row holds it then.
    renameThroughJournal(*editor, m_model, m_entry.id, [this](const std::string& asked, auto finished) {
        dropNotice();
        m_model.rename(m_entry, asked, std::move(finished));
    });
    return editor;
}

void PopoverHistoryRow::dropNotice() {
    // What an earlier action said about this row is stale once the next one starts.
    if (m_model.rowNotices().count(m_entry.id) != 0) {
        m_model.setRowNotice(std::nullopt, m_entry.id);
    }
}

void PopoverHistoryRow::build() {
    // A focus inside the lines that go stays with the row: the new editor takes it only from a click or Tab.
    KeptFocus::handOver(m_previous, this);
    KeptFocus::handOver(m_name, this);
    delete m_previous;
    delete m_name;
    m_previous = m_name = nullptr;
    m_editor = nullptr;
    m_struck = nullptr;

    const QFont captionFont = ViewStyle::caption(font());
    const QFont smallFont = smallCaption(font());
    switch (m_layout) {
    case Layout::notRestored:
        m_struck =
            new StruckName(qt(m_entry.restoredName()), smallFont, ViewStyle::tertiaryText(palette()), this);
        m_previous = m_struck;
        m_name = m_editor = makeEditor(captionFont);
        break;
    case Layout::restored:
        m_previous = m_editor = makeEditor(smallFont);
        m_struck =
            new StruckName(qt(m_entry.givenName()), captionFont, ViewStyle::secondaryText(palette()), this);
        m_name = m_struck;
        break;
    case Layout::givenIsRestored:
        m_name = m_editor = makeEditor(captionFont);
        break;
    }
    if (m_previous) {
        m_stack->insertWidget(0, m_previous);
        m_previous->show();
    }
    m_nameLine->insertWidget(0, m_name, 1);
    m_name->show();
    refreshTexts();
}

void PopoverHistoryRow::settle() {
    if (m_editor) {
        m_editor->commit();
    }
}

std::vector<QWidget*> PopoverHistoryRow::tabStops() const {
    const bool undone = m_entry.undoState == UndoState::undone;
    return {m_editor, undone ? m_redo : m_undo};
}

void PopoverHistoryRow::applyIndex() {
    const auto name = [this](QWidget* widget, QLatin1StringView prefix) {
        ChangedOnly::setIndexedName(widget, prefix, m_index);
    };
    if (m_previous) {
        name(m_previous, QLatin1StringView("popover-previous-"));
    }
    name(m_name, QLatin1StringView("popover-name-"));
    name(m_undo, QLatin1StringView("popover-undo-"));
    name(m_redo, QLatin1StringView("popover-redo-"));
    name(m_notice, QLatin1StringView("popover-notice-"));
}

void PopoverHistoryRow::refreshTexts() {
    const std::string& language = m_model.settings().language;
    const bool undone = m_entry.undoState == UndoState::undone;
    m_undo->setText(qt(Strings::undo(language)));
    ChangedOnly::setAccessibleName(m_undo, m_undo->text());
    m_redo->setText(qt(Strings::redo(language)));
    ChangedOnly::setAccessibleName(m_redo, m_redo->text());
    // Undo shows for entries that can be undone and for those that cannot any more alike: the model answers
    // a refusal with a row notice.
    // The link pressed gives way to the other one, which takes the focus it had.
    if (undone) {
        KeptFocus::swap(m_undo, m_redo);
    } else {
        KeptFocus::swap(m_redo, m_undo);
    }
    if (m_editor) {
        const QString edit = qt(Strings::editName(language));
        ChangedOnly::setToolTip(m_editor, edit);
        ChangedOnly::setAccessibleName(m_editor, edit);
    }
}

void PopoverHistoryRow::refreshNotice() {
    const auto& notices = m_model.rowNotices();
    const auto found = notices.find(m_entry.id);
    const bool shown = found != notices.end();
    const QString text = shown ? qt(found->second) : QString();
    if (m_notice->text() != text) {
        m_notice->setText(text);
    }
    m_notice->setVisible(shown);
}

void PopoverHistoryRow::update(const JournalEntry& entry, int index) {
    const bool sameEntry = entry == m_entry;
    if (sameEntry && index == m_index) {
        return;
    }
    if (!sameEntry) {
        const Layout layout = layoutOf(entry);
        if (layout != m_layout) {
            // The editable field moves to the other line. What it holds is committed first, against the entry
            // as it was, as a field that disappears does.
            settle();
            m_layout = layout;
            m_entry = entry;
            build();
        } else {
            m_entry = entry;
            // A field with the focus keeps what is being typed; the others follow the journal.
            m_editor->setCurrentName(qt(m_entry.currentName()));
            if (auto* struck = static_cast<StruckName*>(m_struck)) {
                struck->setName(
                    qt(m_layout == Layout::restored ? m_entry.givenName() : m_entry.restoredName()));
            }
        }
        refreshTexts();
        refreshNotice();
    }
    m_index = index;
    applyIndex();
}

void PopoverHistoryRow::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    m_hovered = true;
    QWidget::update();
}

void PopoverHistoryRow::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_hovered = false;
    QWidget::update();
}

void PopoverHistoryRow::paintEvent(QPaintEvent*) {
    if (!m_hovered) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(hoverOpacity);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), hoverRadius, hoverRadius);
    painter.fillPath(path, fill);
}

} // namespace orrinel
