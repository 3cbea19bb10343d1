/*
 * Shows one journal entry as a row: its names, a line about when and why, and buttons for preview,
 * undo or redo. The row works on its own copy of the entry, and layoutOf() turns that into one of
 * three layouts that decide where the name editor sits. build() makes the name lines anew for a
 * layout, while update() takes a new entry and rebuilds only if the layout changed. Actions first
 * clear the row's old notice, then go to MainWindowActions with the entry. The constructor
 * connects no model signal, so the owner calls refreshTexts() and refreshNotice() when language or
 * notices change.
 */
#include "app/main_window/HistoryRow.h"

#include "app/main_window/ElidedLabel.h"
#include "app/main_window/MainWindowActions.h"
#include "app/views/ChangedOnly.h"
#include "app/views/KeptFocus.h"
#include "app/views/NameEditor.h"
#include "app/views/SymbolIcon.h"
#include "app/views/ViewStyle.h"
#include "core/foundation/Text.h"
#include "core/model/Strings.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace orrinel {

using ViewStyle::qt;

namespace {

constexpr int editorMaxWidth = 460;

QString abbreviatedDateFormat(const QLocale& locale) {
    // Qt has no medium date style: the long one without the weekday and with the month shortened.
    QString format = locale.dateFormat(QLocale::LongFormat);
    // Four d's are the weekday, so the day number's one or two stay. "dddd, MMMM d, yyyy" becomes
    // "MMMM d, yyyy" here and "MMM d, yyyy" below. The final trim takes the space left by a
    // weekday at the end.
    format.remove(QRegularExpression(QStringLiteral("d{4}[,.]?\\s*")));
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return format.trimmed();
}

QString hoursAndMinutesFormat(const QLocale& locale) {
    // Some locales' short time still carries seconds; the row shows hours and minutes only.
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // The separator goes with the seconds: "h:mm:ss AP" becomes "h:mm AP".
    format.remove(QRegularExpression(QStringLiteral("[:.]ss?")));
    return format;
}

} // namespace

HistoryRow::HistoryRow(AppModel& model, MainWindowActions& actions, const JournalEntry& entry, int index,
                       QWidget* parent)
    : QWidget(parent), m_model(model), m_actions(actions), m_entry(entry), m_index(index),
      m_layout(layoutOf(entry)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(10);
    outer->addLayout(columns);

    m_names = new QVBoxLayout;
    m_names->setSpacing(2);
    columns->addLayout(m_names, 1);
    columns->addSpacing(8);

    auto* actionColumn = new QVBoxLayout;
    actionColumn->setSpacing(3);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_preview = new QPushButton(this);
    m_preview->setAutoDefault(false);
    // Captures the row and not the entry, so after an update() the click acts on the entry the row
    // then shows. Undo and redo do the same.
    connect(m_preview, &QPushButton::clicked, this, [this] {
        dropNotice();
        m_actions.preview(m_entry);
    });
    m_undo = new QPushButton(this);
    m_undo->setAutoDefault(false);
    connect(m_undo, &QPushButton::clicked, this, [this] {
        dropNotice();
        m_actions.undo(m_entry);
    });
    m_redo = new QPushButton(this);
    m_redo->setAutoDefault(false);
    connect(m_redo, &QPushButton::clicked, this, [this] {
        dropNotice();
        m_actions.redo(m_entry);
    });
    buttons->addWidget(m_preview);
    buttons->addWidget(m_undo);
    buttons->addWidget(m_redo);
    actionColumn->addLayout(buttons);
    m_undone = new QLabel(this);
    m_undone->setFont(ViewStyle::caption(font()));
    ViewStyle::setTextColor(m_undone, ViewStyle::secondaryText(palette()));
    actionColumn->addWidget(m_undone, 0, Qt::AlignRight);
    actionColumn->addStretch();
    columns->addLayout(actionColumn);
    columns->setAlignment(actionColumn, Qt::AlignTop);

    m_meta = new QLabel(this);
    m_meta->setFont(ViewStyle::caption(font()));
    ViewStyle::setTextColor(m_meta, ViewStyle::tertiaryText(palette()));
    m_meta->setText(metaLine(entry));
    m_names->addWidget(m_meta);
    m_notice = new QLabel(this);
    m_notice->setWordWrap(true);
    m_notice->setFont(ViewStyle::caption(font()));
    ViewStyle::setTextColor(m_notice, ViewStyle::secondaryText(palette()));
    m_names->addWidget(m_notice);

    m_willNotRename = new QLabel(this);
    m_willNotRename->setFont(ViewStyle::caption(font()));
    ViewStyle::setTextColor(m_willNotRename, ViewStyle::tertiaryText(palette()));
    outer->addWidget(m_willNotRename, 0, Qt::AlignRight);

    m_divider = new QFrame(this);
    static_cast<QFrame*>(m_divider)->setFrameShape(QFrame::HLine);
    static_cast<QFrame*>(m_divider)->setFrameShadow(QFrame::Sunken);
    outer->addSpacing(8);
    outer->addWidget(m_divider);

    // The order matters: build() creates the editor, the reveal button and the struck label, which
    // applyIndex() names and refreshTexts() labels.
    build();
    applyIndex();
    refreshTexts();
    refreshNotice();
}

// The first test that holds wins. Whatever the outcome, the editor carries currentName(); the
// layout only settles its place and which other name, if any, is struck out.
HistoryRow::Layout HistoryRow::layoutOf(const JournalEntry& entry) {
    if (entry.givenNameIsRestoredName()) {
        return Layout::givenIsRestored;
    }
    if (entry.differsFromRestoredName()) {
        return Layout::notRestored;
    }
    return Layout::restored;
}

QString HistoryRow::metaLine(const JournalEntry& entry) {
    const QLocale locale = QLocale::system();
    // Worked out once per locale: hundreds of rows share them.
    static QString formatsOf;
    static QString dateFormat;
    static QString timeFormat;
    // The empty format covers the first call; after that the formats are made again only when the
    // system locale changes. The statics are written without a lock, so this belongs on the GUI
    // thread.
    if (formatsOf != locale.name() || dateFormat.isEmpty()) {
        formatsOf = locale.name();
        dateFormat = abbreviatedDateFormat(locale);
        timeFormat = hoursAndMinutesFormat(locale);
    }
    // Seconds to milliseconds: 12.5 becomes 12500, and what is below a millisecond is cut off.
    const QDateTime at =
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(entry.at.unixTime() * 1000.0)).toLocalTime();
    const QString when =
        locale.toString(at.date(), dateFormat) + QLatin1Char(' ') + locale.toString(at.time(), timeFormat);
    const QString separator = QStringLiteral(" \u00B7 ");
    return qt(entry.kind.rawValue()) + separator + qt(entry.basis.rawValue()) + separator + when;
}

QToolButton* HistoryRow::makeReveal() {
    auto* reveal = new QToolButton(this);
    reveal->setAutoRaise(true);
    reveal->setIconSize({11, 11});
    // Drawn once per palette and shared by every row.
    static QPalette drawnFor;
    static QIcon icon;
    // A null icon means the first call. Later rows draw again only if their palette differs from
    // the one last drawn for.
    if (icon.isNull() || drawnFor != palette()) {
        drawnFor = palette();
        icon = SymbolIcon::icon("arrow.up.forward.app", palette(), QPalette::PlaceholderText);
    }
    reveal->setIcon(icon);
    connect(reveal, &QToolButton::clicked, this, [this] {
        dropNotice();
        m_actions.revealInFinder(m_entry);
    });
    return reveal;
}

NameEditor* HistoryRow::makeEditor(const QFont& font, QWidget* parent) {
    auto* editor = new NameEditor(qt(m_entry.currentName()), parent);
    editor->setFont(font);
    editor->setToolTip(qt(Strings::editName(m_model.settings().language)));
    // As wide as its text, so that the reveal button sits right after the name.
    editor->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const auto fit = [editor](const QString& text) {
        // Text width plus 12 pixels, kept between 48 and 460: a name 100 wide gives 112, one 20
        // wide gives 48 and one 500 wide gives 460. The font must be set before this, since its
        // metrics do the measuring.
        editor->setFixedWidth(qBound(48, editor->fontMetrics().horizontalAdvance(text) + 12, editorMaxWidth));
    };
    fit(editor->text());
    // textChanged also fires when code sets the text, not just on typing, so the width follows
    // both. With the editor as context the connection ends with it.
    connect(editor, &QLineEdit::textChanged, editor, fit);
    renameThroughJournal(*editor, m_model, m_entry.id, [this](const std::string& asked, auto finished) {
        dropNotice();
        m_actions.rename(m_entry, asked, std::move(finished));
    });
    return editor;
}

// Deletes at once, along with the line's children, so the caller must drop its pointers into the
// line. Null is fine, as a layout may have no previous line.
void HistoryRow::retire(QWidget* line) {
    if (line) {
        line->hide();
        delete line;
    }
}

// Goes to the model only if this row has a notice, so other clicks cause no needless change.
void HistoryRow::dropNotice() {
    // What an earlier action said about this row is stale once the next one starts.
    if (m_model.rowNotices().count(m_entry.id) != 0) {
        m_model.setRowNotice(std::nullopt, m_entry.id);
    }
}

// Expects m_entry and m_layout to be up to date. The new widgets have no object names, and the
// reveal button no tooltip, so applyIndex() and refreshTexts() must follow.
void HistoryRow::build() {
    // The editor moves between the lines only when the layout changes; the old one commits as it goes. A
    // focus inside the old lines stays with the row: the new editor takes it only from a click or Tab.
    KeptFocus::handOver(m_previousLine, this);
    KeptFocus::handOver(m_currentLine, this);
    retire(m_previousLine);
    retire(m_currentLine);
    m_previousLine = m_currentLine = nullptr;
    // These three lived in the lines just deleted. m_struck stays null in the one-line layout, and
    // update() tests for that.
    m_struck = nullptr;
    m_editor = nullptr;
    m_reveal = nullptr;

    const auto editorLine = [this](const QFont& font) {
        auto* line = new QWidget(this);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        m_editor = makeEditor(font, line);
        m_reveal = makeReveal();
        // Created under the row, the button belongs to the line from here on and is deleted with
        // it.
        m_reveal->setParent(line);
        row->addWidget(m_editor);
        row->addWidget(m_reveal);
        row->addStretch();
        return line;
    };
    const auto struckLine = [this](const std::string& name, const QFont& base, bool secondary) {
        // The label is the whole line here, without a wrapper: m_struck and the line pointer
        // returned are the same widget.
        m_struck = new ElidedLabel(Qt::ElideMiddle, this);
        QFont font = base;
        font.setStrikeOut(true);
        m_struck->setFont(font);
        if (secondary) {
            ViewStyle::setTextColor(m_struck, ViewStyle::secondaryText(palette()));
        }
        m_struck->setFullText(qt(name));
        return m_struck;
    };

    const QFont captionFont = ViewStyle::caption(font());
    // givenIsRestored has one line and nothing struck. notRestored strikes restoredName() in small
    // type above the editor; restored puts the small editor on top and strikes givenName() below
    // it.
    switch (m_layout) {
    case Layout::givenIsRestored:
        m_currentLine = editorLine(font());
        break;
    case Layout::notRestored:
        m_previousLine = struckLine(m_entry.restoredName(), captionFont, true);
        m_currentLine = editorLine(font());
        break;
    case Layout::restored:
        m_previousLine = editorLine(captionFont);
        m_currentLine = struckLine(m_entry.givenName(), font(), true);
        break;
    }
    // The meta line and the notice are already in this layout, so the names are inserted ahead of
    // them: at 0 and 1 with two lines, at 0 with one.
    int at = 0;
    if (m_previousLine) {
        m_names->insertWidget(at++, m_previousLine);
        m_previousLine->show();
    }
    m_names->insertWidget(at, m_currentLine);
    m_currentLine->show();
}

// Names follow the role of a line, not the kind of widget: "history-previous-" is the editor in
// the restored layout and the struck label in notRestored, and "history-name-" the other way
// round. The casts give both branches a common type.
void HistoryRow::applyIndex() {
    const auto name = [this](QWidget* widget, QLatin1StringView prefix) {
        ChangedOnly::setIndexedName(widget, prefix, m_index);
    };
    if (m_previousLine) {
        name(m_layout == Layout::restored ? static_cast<QWidget*>(m_editor) : m_struck,
             QLatin1StringView("history-previous-"));
    }
    name(m_layout == Layout::restored ? static_cast<QWidget*>(m_struck) : m_editor,
         QLatin1StringView("history-name-"));
    name(m_reveal, QLatin1StringView("reveal-"));
    name(m_notice, QLatin1StringView("row-notice-"));
    name(m_preview, QLatin1StringView("preview-"));
    name(m_undo, QLatin1StringView("undo-"));
    name(m_redo, QLatin1StringView("redo-"));
    name(m_undone, QLatin1StringView("undone-"));
    name(m_willNotRename, QLatin1StringView("will-not-rename-"));
}

// Offers only the button that fits the undo state. build() replaces the editor and the reveal
// button, so a list taken before a layout change must be fetched again.
std::vector<QWidget*> HistoryRow::tabStops() const {
    const bool undone = m_entry.undoState == UndoState::undone;
    return {m_editor, m_reveal, m_preview, undone ? m_redo : m_undo};
}

void HistoryRow::refreshTexts() {
    const std::string& language = m_model.settings().language;
    const bool undone = m_entry.undoState == UndoState::undone;
    m_preview->setText(qt(Strings::preview(language)));
    m_undo->setText(qt(Strings::undo(language)));
    m_redo->setText(qt(Strings::redo(language)));
    // The button pressed gives way to the other one, which takes the focus it had.
    if (undone) {
        KeptFocus::swap(m_undo, m_redo);
    } else {
        KeptFocus::swap(m_redo, m_undo);
    }
    m_undone->setText(qt(Strings::undone(language)));
    m_undone->setVisible(undone);
    m_willNotRename->setText(qt(Strings::willNotRenameAgain(language)));
    m_willNotRename->setVisible(undone);
    const QString show = qt(Strings::showInFinder(language));
    // Needed after build() as well as after a language change, since the reveal button is then a
    // new one without tooltip or accessible name.
    ChangedOnly::setToolTip(m_reveal, show);
    ChangedOnly::setAccessibleName(m_reveal, show);
    ChangedOnly::setToolTip(m_editor, qt(Strings::editName(language)));
}

void HistoryRow::refreshNotice() {
    const auto& notices = m_model.rowNotices();
    const auto found = notices.find(m_entry.id);
    const bool shown = found != notices.end();
    const QString text = shown ? qt(found->second) : QString();
    if (m_notice->text() != text) {
        m_notice->setText(text);
    }
    m_notice->setVisible(shown);
}

void HistoryRow::update(const JournalEntry& entry, int index, bool last) {
    // Set before the early return: when a row is added below the last one, that row's entry and
    // index stay the same, yet its divider has to appear.
    m_divider->setVisible(!last);
    // The undo state is compared by itself too, because the choice of buttons hangs on it.
    const bool sameEntry = entry == m_entry && entry.undoState == m_entry.undoState;
    if (sameEntry && index == m_index) {
        return;
    }
    m_index = index;
    if (!sameEntry) {
        m_entry = entry;
        const Layout layout = layoutOf(entry);
        if (layout != m_layout) {
            m_layout = layout;
            build();
        } else {
            // With the same layout the widgets stay and only take the new names, so the lines are
            // not torn down under the user.
            m_editor->setCurrentName(qt(entry.currentName()));
            if (m_struck) {
                m_struck->setFullText(
                    qt(m_layout == Layout::restored ? m_entry.givenName() : m_entry.restoredName()));
            }
        }
        m_meta->setText(metaLine(entry));
        refreshTexts();
    }
    // Needed in both cases that get here: a new index changes the names, and a rebuilt line has
    // none yet.
    applyIndex();
}

} // namespace orrinel
