#include "app/main_window/HistoryTab.h"

#include "app/main_window/HistoryRow.h"
#include "app/main_window/MainWindowActions.h"
#include "app/views/KeptFocus.h"
#include "app/views/NoticeSlot.h"
#include "app/views/RowStack.h"
#include "app/views/RowsNearView.h"
#include "app/views/ViewStyle.h"
#include "core/model/Strings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <set>

namespace orrinel {

using ViewStyle::qt;

HistoryTab::HistoryTab(AppModel& model, MainWindowActions& actions, QWidget* parent)
    : QWidget(parent), m_model(model), m_actions(actions) {
    setObjectName("history-tab");
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);

    m_off = new QLabel(this);
    m_off->setObjectName("history-off");
    m_off->setWordWrap(true);
    ViewStyle::setTextColor(m_off, ViewStyle::secondaryText(palette()));
    stack->addWidget(m_off);
    m_empty = new QLabel(this);
    m_empty->setObjectName("no-renames");
    ViewStyle::setTextColor(m_empty, ViewStyle::secondaryText(palette()));
    stack->addWidget(m_empty);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName("history-list");
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room on the right for the scroll bar; before any row is measured, a row is guessed at about the height
    // of one.
    m_list = new RowStack(QMargins(0, 0, 14, 0), 10, 64, m_scroll, [this] { place(); });
    stack->addWidget(m_scroll, 1);

    m_noticeSlot = new NoticeSlot(this);
    stack->addWidget(m_noticeSlot);

    m_clearRow = new QWidget(this);
    auto* clearRow = new QHBoxLayout(m_clearRow);
    clearRow->setContentsMargins(0, 0, 0, 0);
    clearRow->addStretch();
    m_clear = new QPushButton(m_clearRow);
    m_clear->setObjectName("clear-history");
    m_clear->setAutoDefault(false);
    connect(m_clear, &QPushButton::clicked, this, [this] { confirmClear(); });
    clearRow->addWidget(m_clear);
    stack->addWidget(m_clearRow);

    m_spacer = new QWidget(this);
    m_spacer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    stack->addWidget(m_spacer, 1);

    connect(&m_model, &AppModel::journalChanged, this, [this] { renderJournal(); });
    connect(&m_model, &AppModel::noticeChanged, this, [this] { renderNotice(); });
    connect(&m_model, &AppModel::noticeScopeChanged, this, [this] { renderNotice(); });
    connect(&m_model, &AppModel::rowNoticesChanged, this, [this] {
        for (const auto& [id, row] : m_rows) {
            row->refreshNotice();
        }
        place();
    });
    connect(&m_model, &AppModel::settingsChanged, this, [this] {
        renderTexts();
        for (const auto& [id, row] : m_rows) {
            row->refreshTexts();
        }
        m_list->forgetHeights();
        place();
    });

    renderTexts();
    renderJournal();
    renderNotice();
}

// A field being edited commits as it goes and the model may announce the result: this tab, half taken
// apart, no longer listens.
HistoryTab::~HistoryTab() {
    disconnect(&m_model, nullptr, this, nullptr);
}

void HistoryTab::renderTexts() {
    const std::string& language = m_model.settings().language;
    m_off->setText(qt(Strings::historyOffExplanation(language)));
    m_empty->setText(qt(Strings::nothingRenamedYet(language)));
    m_clear->setText(qt(Strings::clearHistory(language)));
    m_clear->setAccessibleName(m_clear->text());
}

namespace {

// Rows of one shape are of one height: the same name lines, the same captions, a divider or none.
int shapeOf(const JournalEntry& entry, bool last) {
    const int undone = entry.undoState == UndoState::undone ? 1 : 0;
    return (static_cast<int>(HistoryRow::layoutOf(entry)) * 2 + undone) * 2 + (last ? 1 : 0);
}

} // namespace

const std::vector<JournalEntry>& HistoryTab::listedEntries() const {
    static const std::vector<JournalEntry> none;
    const RenameJournal& journal = m_model.journal();
    return journal.isRecording() ? journal.entries : none;
}

void HistoryTab::renderJournal() {
    {
        // The rows are placed once, when all of them know their entries.
        const QScopedValueRollback placing(m_placing, true);
        const std::vector<JournalEntry>& entries = listedEntries();
        m_shapes.resize(entries.size());
        std::map<Uuid, HistoryRow*> kept;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const JournalEntry& entry = entries[i];
            const bool last = i + 1 == entries.size();
            m_shapes[i] = shapeOf(entry, last);
            // Rows that stay keep their widgets (and an editor its text, cursor and focus); only their place
            // moves.
            if (const auto found = m_rows.find(entry.id); found != m_rows.end()) {
                found->second->update(entry, static_cast<int>(i), last);
                kept.insert(m_rows.extract(found));
            }
        }
        // What is left are the rows of entries that left the journal.
        for (const auto& [id, row] : m_rows) {
            retire(row);
        }
        m_rows = std::move(kept);

        const RenameJournal& journal = m_model.journal();
        const bool off = !journal.isRecording();
        const bool listed = !off && !journal.isEmpty();
        m_off->setVisible(off);
        m_empty->setVisible(!off && journal.isEmpty());
        m_scroll->setVisible(listed);
        m_clearRow->setVisible(listed);
        m_spacer->setVisible(!listed);
    }
    m_placeAgain = false;
    place();
}

void HistoryTab::retire(HistoryRow* row) {
    // The focus stays in the list rather than passing to whichever control follows the row.
    KeptFocus::handOver(row, m_scroll);
    row->hide(); // an editor on the row commits as it disappears
    delete row;
}

void HistoryTab::place() {
    if (m_placing) {
        // A scroll bar that moved while the rows were being placed: once more after this pass.
        m_placeAgain = true;
        return;
    }
    const QScopedValueRollback placing(m_placing, true);
    const std::vector<JournalEntry>& entries = listedEntries();
    placeRowsNearView(
        *m_list, entries, m_shapes, m_model.rowNotices(), m_rows, m_placeAgain,
        [&](std::size_t i) {
            auto* made = new HistoryRow(m_model, m_actions, entries[i], static_cast<int>(i), m_list);
            made->update(entries[i], static_cast<int>(i), i + 1 == entries.size());
            return made;
        },
        [&](HistoryRow* row) { retire(row); });
    orderTabStops();
}

void HistoryTab::orderTabStops() {
    // From the last row, Tab goes on to Clear history.
    QWidget::setTabOrder(orderRowTabStops(m_rows, m_scroll), m_clear);
}

void HistoryTab::renderNotice() {
    const bool ours = m_model.noticeScope() == AppModel::NoticeScope::history;
    m_noticeSlot->setNotice(ours ? m_model.notice() : std::nullopt);
}

void HistoryTab::confirmClear() {
    if (m_confirmation) {
        return;
    }
    const std::string& language = m_model.settings().language;
    auto* box = new QMessageBox(window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setObjectName("clear-history-confirmation");
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(qt(Strings::clearHistory(language)));
    box->setText(qt(Strings::clearHistory(language)));
    box->setInformativeText(qt(Strings::clearHistoryWarning(language)));
    QPushButton* clear = box->addButton(qt(Strings::clearHistory(language)), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(qt(Strings::cancel(language)), QMessageBox::RejectRole);
    clear->setObjectName("clear-history-confirm");
    cancel->setObjectName("clear-history-cancel");
    // Emptying the history cannot be taken back: Return and Escape both keep it.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    MainWindowActions* actions = &m_actions;
    connect(box, &QMessageBox::buttonClicked, box, [actions, clear](QAbstractButton* button) {
        if (button == clear) {
            actions->clearHistory();
        }
    });
    m_confirmation = box;
    box->open();
}

HistoryRow* HistoryTab::row(const Uuid& entryID) const {
    const auto found = m_rows.find(entryID);
    return found == m_rows.end() ? nullptr : found->second;
}

} // namespace orrinel
