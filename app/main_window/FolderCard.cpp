/*
 * Shows one watched folder as a card and, while it is open, a row for each of its three name
 * templates. Card and rows work on copies of the folder that update() replaces; what the user does
 * goes out through MainWindowActions. A row stores each usable draft at once, but asks about files
 * renamed earlier only when the edit ends, by a lost focus, a finished drag or the closing of the
 * card. The rows live only while the card is open: setExpanded() builds and deletes them.
 */
#include "app/main_window/FolderCard.h"

#include "app/main_window/ElidedLabel.h"
#include "app/main_window/MainWindowActions.h"
#include "app/views/SymbolIcon.h"
#include "app/views/TemplateChipField.h"
#include "app/views/ViewStyle.h"
#include "core/foundation/Text.h"
#include "core/model/Strings.h"
#include "core/naming/NameTemplate.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orrinel {

using ViewStyle::qt;

namespace {

// The order of the rows on the card. m_rows uses the same indices, so templateRow() can find a row
// by its slot.
constexpr std::array<AppModel::TemplateSlot, 3> slots{
    AppModel::TemplateSlot::document, AppModel::TemplateSlot::receipt, AppModel::TemplateSlot::photo};

std::string slotLabel(AppModel::TemplateSlot slot, std::string_view language) {
    switch (slot) {
    case AppModel::TemplateSlot::document:
        return Strings::documents(language);
    case AppModel::TemplateSlot::receipt:
        return Strings::invoices(language);
    case AppModel::TemplateSlot::photo:
        return Strings::photos(language);
    }
    return {};
}

// Empty for the run state; applyStatus() sets this text whether or not the waiting symbol shows.
std::string waitingReason(const QueueReadiness& readiness, std::string_view language) {
    switch (readiness.state) {
    case QueueReadiness::Case::waitingForCooling:
        return Strings::pausedHot(language);
    case QueueReadiness::Case::paused:
        return Strings::pausedNotice(language);
    case QueueReadiness::Case::waitingForMains:
        return Strings::pausedOnBattery(language);
    case QueueReadiness::Case::waitingForHistory:
        return Strings::pausedHistoryUnsaved(language);
    case QueueReadiness::Case::run:
        break;
    }
    return {};
}

// True when `widget` is `root` or lies inside it, also across a popup window (a chip's menu) parented to it.
bool isWithin(const QWidget* widget, const QWidget* root) {
    // A null widget, as when the focus leaves the application, is within nothing, so it counts as
    // leaving the field.
    for (; widget; widget = widget->parentWidget()) {
        if (widget == root) {
            return true;
        }
    }
    return false;
}

} // namespace

// ---- FolderTemplate

FolderTemplate::FolderTemplate(AppModel& model, MainWindowActions& actions, const WatchedFolder& folder,
                               int index, AppModel::TemplateSlot slot, QWidget* parent)
    : QWidget(parent), m_model(model), m_actions(actions), m_folder(folder), m_slot(slot),
      m_field(new TemplateChipField(this)), m_stored(overrideOf(folder, slot)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);
    applySettings();
    // The draft starts from the stored override; showing it stores nothing.
    m_field->setTemplateText(m_stored.value_or(std::string()));
    update(folder, index);

    // Connected after the stored text has been put into the field, so that filling it cannot count
    // as an edit.
    connect(m_field, &TemplateChipField::templateEdited, this,
            [this](const std::string& text) { draftChanged(text); });
    connect(&m_model, &AppModel::settingsChanged, this, [this] { applySettings(); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Focus that moves between parts of the field, or into a chip's menu, does not end the
        // edit; only a move from inside to outside does.
        if (old && isWithin(old, m_field) && !isWithin(now, m_field)) {
            finishEdit();
        }
    });
}

FolderTemplate::~FolderTemplate() = default;

// Takes over the new folder but leaves the text in the field alone, so an update that arrives
// during typing does not overwrite the draft. Later drafts are compared with the override set
// here.
void FolderTemplate::update(const WatchedFolder& folder, int index) {
    m_folder = folder;
    m_stored = overrideOf(folder, m_slot);
    setObjectName(qt("folder-template-" + slotWord(m_slot) + "-" + std::to_string(index)));
}

void FolderTemplate::applySettings() {
    const Settings& settings = m_model.settings();
    m_field->setLabel(qt(slotLabel(m_slot, settings.language)));
    m_field->setLanguage(settings.language);
    m_field->setDateStyle(settings.dateStyle);
    m_field->setInheritedTemplate(inheritedOf(settings, m_slot));
}

std::string FolderTemplate::slotWord(AppModel::TemplateSlot slot) {
    switch (slot) {
    case AppModel::TemplateSlot::document:
        return "document";
    case AppModel::TemplateSlot::receipt:
        return "receipt";
    case AppModel::TemplateSlot::photo:
        return "photo";
    }
    return {};
}

// None means that the folder has no template of its own for this slot and follows the settings.
std::optional<std::string> FolderTemplate::overrideOf(const WatchedFolder& folder,
                                                      AppModel::TemplateSlot slot) {
    switch (slot) {
    case AppModel::TemplateSlot::document:
        return folder.templateOverride;
    case AppModel::TemplateSlot::receipt:
        return folder.receiptTemplateOverride;
    case AppModel::TemplateSlot::photo:
        return folder.photoTemplateOverride;
    }
    return std::nullopt;
}

// The reference points into the given settings and is valid only as long as they are. The document
// slot leaves the switch and takes the return at the end.
const std::string& FolderTemplate::inheritedOf(const Settings& settings, AppModel::TemplateSlot slot) {
    switch (slot) {
    case AppModel::TemplateSlot::receipt:
        return settings.receiptTemplate;
    case AppModel::TemplateSlot::photo:
        return settings.photoTemplate;
    case AppModel::TemplateSlot::document:
        break;
    }
    return settings.templateText;
}

// The two optionals tell three cases apart. A draft of blanks gives an outer value with nothing
// inside: remove the override. A text that does not parse gives no outer value: store nothing. Any
// other draft comes back trimmed, to be stored.
std::optional<std::optional<std::string>> FolderTemplate::overrideToStore(std::string_view draft) {
    std::string text = text::trimmed(draft);
    if (text.empty()) {
        return std::optional<std::string>();
    }
    // A text that is not a template would leave the folder naming files by a fallback nobody chose.
    if (!NameTemplate::parse(text)) {
        return std::nullopt;
    }
    return std::optional<std::string>(std::move(text));
}

void FolderTemplate::draftChanged(const std::string& text) {
    const auto toStore = overrideToStore(text);
    // While a half-typed text does not parse, the last usable override stays stored. A space added
    // at the end is trimmed away, equals m_stored and stores nothing either.
    if (!toStore || *toStore == m_stored) {
        return;
    }
    m_stored = *toStore;
    // Remembers that something was stored since the last question, so that many small changes lead
    // to one question at the end.
    m_changedSinceAsked = true;
    m_actions.setTemplateOverride(*toStore, m_slot, m_folder, {});
    // A drag can end without any change of focus, so its end is watched for separately.
    if (m_field->dragging()) {
        watchDragEnd();
    }
}

// Looks again every 20 ms until the drag is over. The timer is bound to this row and does not fire
// once the row is deleted. Several edits in one drag can start several of these chains; the first
// to finish clears the flag, and the others then find nothing to ask.
void FolderTemplate::watchDragEnd() {
    QTimer::singleShot(20, this, [this] {
        if (m_field->dragging()) {
            watchDragEnd();
        } else {
            finishEdit();
        }
    });
}

// Without a journal entry for this folder there is no earlier renaming to ask about.
bool FolderTemplate::folderHasEntries() const {
    const auto& entries = m_model.journal().entries;
    return std::any_of(entries.begin(), entries.end(),
                       [&](const JournalEntry& entry) { return entry.folderID == m_folder.id; });
}

void FolderTemplate::finishEdit() {
    // A question in the middle of a drag would open a dialog inside the drag's own event loop.
    if (m_field->dragging()) {
        watchDragEnd();
        return;
    }
    // While a question is open the flag stays set, so a change made meanwhile is asked about when
    // a later edit ends.
    if (!m_changedSinceAsked || m_question) {
        return;
    }
    // Cleared before the journal is looked at: a change in a folder without entries is settled
    // without a question.
    m_changedSinceAsked = false;
    if (!folderHasEntries()) {
        return;
    }
    const std::string& language = m_model.settings().language;
    // Owned by the window and not by this row, because closing the card calls finishEdit() and
    // then deletes the row while the question is still open.
    auto* box = new QMessageBox(window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setObjectName("folder-template-question");
    box->setIcon(QMessageBox::Question);
    box->setText(qt(Strings::applyTemplateToRenamed(language)));
    QPushButton* apply = box->addButton(qt(Strings::renameExistingToo(language)), QMessageBox::AcceptRole);
    QPushButton* keep = box->addButton(qt(Strings::onlyNewFiles(language)), QMessageBox::RejectRole);
    apply->setObjectName("folder-template-apply");
    keep->setObjectName("folder-template-keep");
    // Escape means the same as the keep button: the new template stays stored and the files
    // already renamed keep their names.
    box->setEscapeButton(keep);
    box->setDefaultButton(apply);
    // The handler outlives the row, so it captures the actions and a copy of the folder, never
    // `this`. The copy also ties the answer to the folder as it was when the question was asked.
    MainWindowActions* actions = &m_actions;
    const WatchedFolder folder = m_folder;
    connect(box, &QMessageBox::buttonClicked, box, [actions, folder, apply](QAbstractButton* button) {
        if (button == apply) {
            actions->renameExistingFiles(folder);
        }
    });
    m_question = box;
    // Returns at once; the answer comes later through buttonClicked.
    box->open();
}

// ---- FolderCard

FolderCard::FolderCard(AppModel& model, MainWindowActions& actions, const WatchedFolder& folder, int index,
                       QWidget* parent)
    : RoundedPanel(
          9, [](const QPalette& palette) { return ViewStyle::quaternaryFill(palette, 0.25); },
          [](const QPalette& palette) { return ViewStyle::separator(palette); }, parent),
      m_model(model), m_actions(actions), m_folder(folder), m_index(index) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    column->addLayout(header);

    m_expand = new QToolButton(this);
    m_expand->setAutoRaise(true);
    m_expand->setIconSize({12, 12});
    connect(m_expand, &QToolButton::clicked, this, [this] { setExpanded(!m_expanded); });
    header->addWidget(m_expand, 0, Qt::AlignTop);

    auto* titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(2);
    m_name = new QLabel(this);
    m_name->setTextFormat(Qt::PlainText);
    QFont nameFont = font();
    nameFont.setWeight(QFont::Medium);
    m_name->setFont(nameFont);
    m_path = new ElidedLabel(Qt::ElideLeft, this);
    m_path->setFont(ViewStyle::caption(font()));
    ViewStyle::setTextColor(m_path, ViewStyle::secondaryText(palette()));
    titleBlock->addWidget(m_name);
    titleBlock->addWidget(m_path);
    header->addLayout(titleBlock, 1);

    m_working = new QProgressBar(this);
    // An empty range makes the bar a moving busy sign, with no share of the work claimed.
    m_working->setRange(0, 0);
    m_working->setTextVisible(false);
    m_working->setFixedSize(48, 10);
    header->addWidget(m_working);
    m_waiting = new SymbolView("pause.circle", 14, SymbolView::Style::secondary, this);
    header->addWidget(m_waiting);

    m_paused = new QLabel(this);
    m_paused->setFont(ViewStyle::caption(font()));
    ViewStyle::setTextColor(m_paused, ViewStyle::secondaryText(palette()));
    header->addWidget(m_paused);

    m_pause = new QPushButton(this);
    m_pause->setAutoDefault(false);
    connect(m_pause, &QPushButton::clicked, this,
            [this] { m_actions.setFolderEnabled(!m_folder.isEnabled, m_folder); });
    header->addWidget(m_pause);
    m_remove = new QPushButton(this);
    m_remove->setAutoDefault(false);
    // No confirmation: the folder leaves the list, its files stay as they are.
    connect(m_remove, &QPushButton::clicked, this, [this] { m_actions.removeFolder(m_folder); });
    header->addWidget(m_remove);

    update(folder, index);
    setExpanded(false);
}

void FolderCard::update(const WatchedFolder& folder, int index) {
    m_folder = folder;
    m_index = index;
    applyIndex();
    // The entries are null while the card is closed.
    for (FolderTemplate* row : m_rows) {
        if (row) {
            row->update(folder, index);
        }
    }
    refresh();
}

// The object names carry the index and not the folder's id, so they are set again whenever
// update() brings a new index.
void FolderCard::applyIndex() {
    const std::string suffix = std::to_string(m_index);
    m_expand->setObjectName(qt("expand-folder-" + suffix));
    m_name->setObjectName(qt("folder-name-" + suffix));
    m_working->setObjectName(qt("folder-working-" + suffix));
    m_waiting->setObjectName(qt("folder-waiting-" + suffix));
    m_pause->setObjectName(qt("pause-folder-" + suffix));
    m_remove->setObjectName(qt("remove-folder-" + suffix));
}

void FolderCard::refresh() {
    applyTexts();
    applyStatus();
}

// Reads the language anew on each call, so a refresh() after a change of language relabels the
// whole card. The hint exists only while the card is open.
void FolderCard::applyTexts() {
    const std::string& language = m_model.settings().language;
    m_expand->setIcon(SymbolIcon::icon(m_expanded ? "chevron.down" : "chevron.right", palette(),
                                       QPalette::PlaceholderText));
    const QString options = qt(Strings::options(language));
    m_expand->setAccessibleName(options);
    m_expand->setToolTip(options);
    m_name->setText(qt(m_folder.name));
    m_name->setAccessibleName(qt(m_folder.name));
    m_path->setFullText(qt(m_folder.displayPath));
    m_paused->setText(qt(Strings::paused(language)));
    m_paused->setVisible(!m_folder.isEnabled);
    const QString pause = qt(m_folder.isEnabled ? Strings::pause(language) : Strings::resume(language));
    m_pause->setText(pause);
    m_pause->setAccessibleName(pause);
    const QString remove = qt(Strings::removeFolder(language));
    m_remove->setText(remove);
    m_remove->setAccessibleName(remove);
    if (m_hint) {
        m_hint->setText(qt(Strings::separateTemplateHelp(language)));
    }
}

void FolderCard::applyStatus() {
    const auto& work = m_model.workByFolder();
    const auto found = work.find(m_folder.id);
    // A folder that is missing from the map has no work. With two files queued, the bar shows if
    // the queue can run and the waiting symbol if it cannot; with none queued, neither shows.
    const bool queued = found != work.end() && found->second >= 1;
    const QueueReadiness readiness = m_model.readiness();
    const std::string& language = m_model.settings().language;
    m_working->setVisible(queued && readiness.canRun());
    m_working->setToolTip(qt(Strings::readingFiles(language)));
    m_waiting->setVisible(queued && !readiness.canRun());
    m_waiting->setToolTip(qt(waitingReason(readiness, language)));
    m_waiting->setAccessibleName(m_waiting->toolTip());
}

void FolderCard::setExpanded(bool expanded) {
    // Returns only when both the flag and the rows already match, so opening an open card does not
    // build a second set of rows.
    if (expanded == m_expanded && (m_templates != nullptr) == expanded) {
        return;
    }
    m_expanded = expanded;
    if (!expanded && m_templates) {
        // Closing the card finishes its edits; the rows and their drafts go with it.
        for (FolderTemplate* row : m_rows) {
            // Needs no null check: whenever m_templates exists, all three rows do. It must run
            // before the deletion below, since the row decides here whether to ask its question.
            row->finishEdit();
        }
        // The rows and the hint are children of m_templates and go with it. Their pointers are
        // cleared first, because update() and applyTexts() test them for null.
        m_rows = {};
        m_hint = nullptr;
        delete m_templates;
        m_templates = nullptr;
    }
    if (expanded) {
        m_templates = new QWidget(this);
        auto* column = new QVBoxLayout(m_templates);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        auto* divider = new QFrame(m_templates);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Sunken);
        column->addWidget(divider);
        m_hint = new QLabel(m_templates);
        m_hint->setWordWrap(true);
        m_hint->setFont(ViewStyle::caption(font()));
        ViewStyle::setTextColor(m_hint, ViewStyle::secondaryText(palette()));
        column->addWidget(m_hint);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            // A new row starts from the card's current copy of the folder, so a draft that was
            // never stored does not come back on reopening.
            m_rows[i] = new FolderTemplate(m_model, m_actions, m_folder, m_index, slots[i], m_templates);
            column->addWidget(m_rows[i]);
        }
        // The cast relies on the constructor having given the card a QVBoxLayout.
        static_cast<QVBoxLayout*>(layout())->addWidget(m_templates);
        m_templates->show();
    }
    // Turns the arrow and, after opening, fills the hint, which was created without a text.
    applyTexts();
}

// Null while the card is closed, so a caller must check the result.
FolderTemplate* FolderCard::templateRow(AppModel::TemplateSlot slot) const {
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i] == slot) {
            return m_rows[i];
        }
    }
    return nullptr;
}

} // namespace orrinel
