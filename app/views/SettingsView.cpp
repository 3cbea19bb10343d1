/*
 * Builds a settings form whose controls edit a draft and whose edits are applied as they are made,
 * without a save step. The widgets are created once; rendering methods then fill in the translated
 * texts, the draft's values and the model-dependent rows. A control's handler writes into
 * `m_draft` and calls `draftChanged`, which normalises the draft, compares it with the settings in
 * force and hands any difference to `AppModel`. The model's signals come back through
 * `modelSettingsChanged`, which decides whether the draft gives way. `m_sent` and `m_typingTimer`
 * arbitrate between local edits and late echoes. Everything here runs on the GUI thread, apart
 * from work posted to the model's serial lane.
 */
#include "app/views/SettingsView.h"

#include "adapters/login_item/LoginItem.h"
#include "adapters/login_item/LoginItemReconciler.h"
#include "app/shell/AppModel.h"
#include "app/shell/WindowPresenter.h"
#include "app/views/TemplateChipField.h"
#include "app/views/ViewStyle.h"
#include "core/model/Orrinel.h"
#include "core/model/Strings.h"
#include "core/naming/NameTemplate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>
#include <type_traits>
#include <variant>

namespace orrinel {
namespace {

using ViewStyle::qt;

// Font and colour are read from the parent when the label is made. Wrapping lets long translated
// text grow downwards inside the fixed-width window.
QLabel* captionLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(ViewStyle::caption(parent->font()));
    ViewStyle::setTextColor(label, ViewStyle::secondaryText(parent->palette()));
    label->setWordWrap(true);
    return label;
}

QPushButton* captionButton(const char* name, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    // In a dialog an auto-default button takes over Return once it has focus, which would compete
    // with Done.
    button->setAutoDefault(false);
    button->setFont(ViewStyle::caption(parent->font()));
    return button;
}

// A picker row: its label on the left, the menu on the right.
QComboBox* pickerRow(QVBoxLayout* section, const char* name, QLabel*& label, QWidget* parent) {
    auto* row = new QHBoxLayout;
    // The label goes back through the reference without text, because `renderTexts` fills it in
    // and refills it on each language change.
    label = new QLabel(parent);
    auto* picker = new QComboBox(parent);
    picker->setObjectName(name);
    label->setBuddy(picker);
    row->addWidget(label);
    row->addStretch(1);
    row->addWidget(picker);
    section->addLayout(row);
    return picker;
}

QCheckBox* toggle(QVBoxLayout* section, const char* name, QWidget* parent) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(name);
    section->addWidget(box);
    return box;
}

// Hands back both the box and its layout: the caller adds rows to the layout and keeps the box for
// its title, which `renderTexts` sets.
QGroupBox* section(QWidget* parent, QVBoxLayout*& layout) {
    auto* box = new QGroupBox(parent);
    layout = new QVBoxLayout(box);
    layout->setSpacing(8);
    return box;
}

// Shows a value without announcing it. `toggled` also fires for changes made in code, so without
// the blocker rendering the draft would run the edit handlers and call `draftChanged` for
// something the user did not do.
void setChecked(QCheckBox* box, bool checked) {
    const QSignalBlocker blocker(box);
    box->setChecked(checked);
}

// Selects by stored data, not by position, and silently for the same reason as `setChecked`. If no
// item carries the data, `findData` gives -1 and the picker shows no selection.
void selectData(QComboBox* picker, const QVariant& data) {
    const QSignalBlocker blocker(picker);
    picker->setCurrentIndex(picker->findData(data));
}

// Whether the template would be accepted by the naming pipeline.
bool parses(const std::string& text) {
    return NameTemplate::parse(text).hasValue();
}

// The share of the download in whole percent, cut toward zero. The small allowance keeps a fraction such as
// 0.29, which is a hair under 29 once multiplied in binary floating point, at 29.
int percent(double fraction) {
    // Cutting instead of rounding keeps 100 for the end: a fraction of 0.999 becomes 99.9 and
    // shows as 99.
    return static_cast<int>(std::floor(fraction * 100.0 + 1e-9));
}

} // namespace

// The order matters: `build` creates the widgets that the render methods dereference, and
// `m_language` must be set before `renderTexts` reads it. The draft still holds its default values
// here; `showEvent` replaces them with the model's settings before the user can edit.
SettingsView::SettingsView(AppModel& model, Scheduler& scheduler, MakerLinks links, OpenLink openLink,
                           QWidget* parent)
    : QWidget(parent), m_model(model), m_scheduler(scheduler), m_links(std::move(links)),
      m_openLink(std::move(openLink)) {
    setObjectName("settings-view");
    build();
    m_language = m_model.settings().language;
    renderTexts();
    renderDraft();
    renderLoginItemNotice();
    renderModelState();
    connect(&m_model, &AppModel::settingsChanged, this, &SettingsView::modelSettingsChanged);
    connect(&m_model, &AppModel::loginItemNoticeChanged, this, &SettingsView::renderLoginItemNotice);
    connect(&m_model, &AppModel::modelStateChanged, this, &SettingsView::renderModelState);
}

// Cancels the pause without applying it. On a normal close `hideEvent` has already applied pending
// text, so nothing is waiting by then.
SettingsView::~SettingsView() {
    cancelTypingPause();
}

// The returned function keeps a reference to the model, so the model must outlive both it and the
// views it makes. Each call creates a new view without a parent, which leaves ownership to the
// caller.
std::function<QWidget*()> SettingsView::rootViewFactory(AppModel& model) {
    return [&model]() -> QWidget* {
        return new SettingsView(model, model.scheduler(), MakerLinks::current(),
                                [](const QUrl& url) { return QDesktopServices::openUrl(url); });
    };
}

void SettingsView::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    setFixedWidth(width);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("settings-form");
    // The form follows the viewport's width, so captions wrap instead of running past an edge that
    // the switched-off horizontal bar could not reach.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumHeight(formMinimumHeight);
    auto* form = new QWidget(scroll);
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(16, 12, 16, 12);
    formLayout->setSpacing(14);
    formLayout->addWidget(buildTemplatesSection());
    formLayout->addWidget(buildHistorySection());
    formLayout->addWidget(buildGeneralSection());
    formLayout->addWidget(buildPrivacySection());
    // Spare height goes to this stretch, which keeps the sections together at the top.
    formLayout->addStretch(1);
    scroll->setWidget(form);
    outer->addWidget(scroll, 1);
    // The footer sits outside the scroll area, so Done and the links stay visible wherever the
    // form is scrolled.
    outer->addWidget(buildFooter());
}

QGroupBox* SettingsView::buildTemplatesSection() {
    QVBoxLayout* layout = nullptr;
    m_templatesBox = section(this, layout);
    m_explanation = captionLabel(m_templatesBox);
    layout->addWidget(m_explanation);

    // One builder serves the three templates by taking a pointer to the `Settings` member to edit.
    // It captures locals by reference because it runs only during this call; the handler inside
    // outlives the call and therefore captures just `this` and `field`, by value.
    const auto chipField = [&](const char* name, std::string Settings::*field) {
        auto* editor = new TemplateChipField(m_templatesBox);
        editor->setObjectName(name);
        connect(editor, &TemplateChipField::templateEdited, this, [this, field](const std::string& text) {
            m_draft.*field = text;
            draftChanged();
        });
        layout->addWidget(editor);
        return editor;
    };
    m_template = chipField("field-template", &Settings::templateText);
    m_receiptTemplate = chipField("field-receipt-template", &Settings::receiptTemplate);
    m_photoTemplate = chipField("field-photo-template", &Settings::photoTemplate);

    auto* instruction = new QVBoxLayout;
    instruction->setSpacing(6);
    m_instructionLabel = new QLabel(m_templatesBox);
    m_instructionLabel->setFont(ViewStyle::callout(font(), ViewStyle::Weight::semibold));
    m_instruction = new QLineEdit(m_templatesBox);
    m_instruction->setObjectName("field-instruction");
    m_instructionLabel->setBuddy(m_instruction);
    instruction->addWidget(m_instructionLabel);
    instruction->addWidget(m_instruction);
    layout->addLayout(instruction);
    // `textEdited` reports user input only, so the `setText` in `renderDraft` does not start a
    // typing pause. `editingFinished` comes with Return or when the field loses focus.
    connect(m_instruction, &QLineEdit::textEdited, this, &SettingsView::instructionEdited);
    connect(m_instruction, &QLineEdit::editingFinished, this, &SettingsView::instructionFinished);

    m_dateStyle = pickerRow(layout, "picker-date-style", m_dateStyleLabel, m_templatesBox);
    for (const DateStyle style : DateStyle::allCases()) {
        // The enum value travels as the item's data: `selectData` finds the item by it, and the
        // handler below casts it back.
        m_dateStyle->addItem(qt(style.example()), static_cast<int>(style));
    }
    // Connected only after the items are in. The first item added to an empty combo box becomes
    // current and emits this signal, which would otherwise write that item into the draft and try
    // to apply it.
    connect(m_dateStyle, &QComboBox::currentIndexChanged, this, [this] {
        m_draft.dateStyle = static_cast<DateStyle::Value>(m_dateStyle->currentData().toInt());
        draftChanged();
    });
    m_sortNote = captionLabel(m_templatesBox);
    layout->addWidget(m_sortNote);

    m_confidence = pickerRow(layout, "picker-confidence", m_confidenceLabel, m_templatesBox);
    for (const ConfidenceFloor floor : ConfidenceFloor::allCases()) {
        // The items start without text; `renderTexts` fills them in by position.
        m_confidence->addItem(QString(), static_cast<int>(floor));
    }
    connect(m_confidence, &QComboBox::currentIndexChanged, this, [this] {
        m_draft.confidenceFloor = static_cast<ConfidenceFloor::Value>(m_confidence->currentData().toInt());
        draftChanged();
    });
    return m_templatesBox;
}

QGroupBox* SettingsView::buildHistorySection() {
    QVBoxLayout* layout = nullptr;
    m_historyBox = section(this, layout);
    m_history = pickerRow(layout, "picker-history", m_historyLabel, m_historyBox);
    for (const HistoryLimit limit : HistoryLimit::allCases()) {
        // A limit that keeps history shows its number, which needs no translation. The one that
        // keeps none stays blank until `renderTexts` gives it its wording.
        m_history->addItem(limit.keepsHistory() ? QString::number(limit.rawValue()) : QString(),
                           static_cast<int>(limit));
    }
    connect(m_history, &QComboBox::currentIndexChanged, this, [this] {
        m_draft.historyLimit = static_cast<HistoryLimit::Value>(m_history->currentData().toInt());
        draftChanged();
    });
    m_historyWarning = captionLabel(m_historyBox);
    m_historyWarning->setFont(ViewStyle::callout(font()));
    m_historyWarning->setObjectName("history-none-warning");
    layout->addWidget(m_historyWarning);
    return m_historyBox;
}

QGroupBox* SettingsView::buildGeneralSection() {
    QVBoxLayout* layout = nullptr;
    m_generalBox = section(this, layout);
    const auto boundToggle = [&](const char* name, bool Settings::*field) {
        QCheckBox* box = toggle(layout, name, m_generalBox);
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            m_draft.*field = on;
            draftChanged();
        });
        return box;
    };
    m_menuBar = boundToggle("toggle-menu-bar", &Settings::showsMenuBarIcon);
    m_menuBarCaption = captionLabel(m_generalBox);
    layout->addWidget(m_menuBarCaption);
    m_launchAtLogin = boundToggle("toggle-launch-at-login", &Settings::launchAtLogin);
    // Text and visibility both come from `renderLoginItemNotice`, so the line takes up space only
    // while there is a notice.
    m_loginNotice = captionLabel(m_generalBox);
    m_loginNotice->setObjectName("launch-at-login-notice");
    layout->addWidget(m_loginNotice);
    m_battery = boundToggle("toggle-ac-power", &Settings::renamesOnBatteryToo);
    m_languagePicker = pickerRow(layout, "picker-language", m_languageLabel, m_generalBox);
    for (const std::string_view code : Strings::supportedLanguages) {
        // A language's name depends on its code alone, so these items are filled once and
        // `renderTexts` leaves them as they are.
        m_languagePicker->addItem(QString::fromStdString(Strings::languageName(code)), qt(code));
    }
    connect(m_languagePicker, &QComboBox::currentIndexChanged, this, [this] {
        m_draft.language = m_languagePicker->currentData().toString().toStdString();
        draftChanged();
    });
    return m_generalBox;
}

QGroupBox* SettingsView::buildPrivacySection() {
    QVBoxLayout* layout = nullptr;
    m_privacyBox = section(this, layout);
    // No update checks: Linux has no updater, so neither the automatic-check switch nor the manual check is
    // offered (software comes through the distribution's packages).
    const auto boundToggle = [&](const char* name, bool Settings::*field) {
        QCheckBox* box = toggle(layout, name, m_privacyBox);
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            m_draft.*field = on;
            draftChanged();
        });
        return box;
    };
    m_telemetry = boundToggle("toggle-telemetry", &Settings::telemetryEnabled);
    m_telemetryCaption = captionLabel(m_privacyBox);
    layout->addWidget(m_telemetryCaption);
    m_photos = boundToggle("toggle-photo-descriptions", &Settings::describesPhotos);
    m_photosCaption = captionLabel(m_privacyBox);
    layout->addWidget(m_photosCaption);

    m_downloadLine = captionLabel(m_privacyBox);
    layout->addWidget(m_downloadLine);
    // Message and retry button share one container, so a single `setVisible` in `renderModelState`
    // shows or hides them together.
    m_failureLine = new QWidget(m_privacyBox);
    auto* failure = new QHBoxLayout(m_failureLine);
    failure->setContentsMargins(0, 0, 0, 0);
    m_failureText = captionLabel(m_failureLine);
    m_retry = captionButton("describer-retry", m_failureLine);
    failure->addWidget(m_failureText, 1, Qt::AlignVCenter);
    failure->addWidget(m_retry, 0, Qt::AlignVCenter);
    layout->addWidget(m_failureLine);
    m_remove = captionButton("describer-remove", m_privacyBox);
    layout->addWidget(m_remove, 0, Qt::AlignLeft);
    connect(m_retry, &QPushButton::clicked, this, &SettingsView::retryDownload);
    connect(m_remove, &QPushButton::clicked, this, &SettingsView::removeDownload);
    return m_privacyBox;
}

QWidget* SettingsView::buildFooter() {
    auto* footer = new QWidget(this);
    footer->setObjectName("settings-footer");
    auto* stack = new QVBoxLayout(footer);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(4);
    auto* row = new QHBoxLayout;
    stack->addLayout(row);
    // Where the desktop has no program for a link, the footer says so rather than nothing happening.
    m_linkNotOpened = captionLabel(footer);
    m_linkNotOpened->setObjectName("settings-link-not-opened");
    m_linkNotOpened->hide();
    stack->addWidget(m_linkNotOpened);
    const auto open = [this](const QUrl& url) {
        // The message follows the latest click: a link that opens clears the message left by an
        // earlier failure. A view built without an opener shows it for each click.
        m_linkNotOpened->setVisible(!m_openLink || !m_openLink(url));
    };
    m_privacyLink = ViewStyle::linkButton("settings-privacy-link", m_links.privacy, open, footer);
    m_termsLink = ViewStyle::linkButton("settings-terms-link", m_links.terms, open, footer);
    m_version = new QLabel(qt(Orrinel::name) + " " + qt(Orrinel::version), footer);
    m_version->setObjectName("settings-version");
    m_version->setFont(ViewStyle::caption(font()));
    ViewStyle::setTextColor(m_version, ViewStyle::secondaryText(palette()));
    m_done = new QPushButton(footer);
    m_done->setObjectName("settings-done");
    m_done->setDefault(true);
    // Done only closes the window, since edits have been applied along the way.
    connect(m_done, &QPushButton::clicked, this, &SettingsView::closeWindow);
    row->addWidget(m_privacyLink, 0, Qt::AlignVCenter);
    row->addWidget(m_termsLink, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_version, 0, Qt::AlignVCenter);
    row->addWidget(m_done, 0, Qt::AlignVCenter);
    return footer;
}

// Each template falls back on its own, so one unfinished template does not hold up other edits.
// With a broken receipt template and a new date style, the result carries the new date style and
// the model's receipt template. The argument is left unchanged, so the user keeps seeing the text
// being worked on.
Settings SettingsView::normalisedDraft(const Settings& draft) const {
    Settings normalised = draft;
    const Settings& applied = m_model.settings();
    if (!parses(normalised.templateText)) {
        normalised.templateText = applied.templateText;
    }
    if (!parses(normalised.receiptTemplate)) {
        normalised.receiptTemplate = applied.receiptTemplate;
    }
    if (!parses(normalised.photoTemplate)) {
        normalised.photoTemplate = applied.photoTemplate;
    }
    return normalised;
}

// Seeding at each show makes a reopened window start from the model's settings, not from the draft
// it was closed with.
void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    seedDraft();
}

void SettingsView::hideEvent(QHideEvent* event) {
    // Closing the window ends nothing: typing still waiting for its pause is applied now.
    instructionFinished();
    QWidget::hideEvent(event);
}

void SettingsView::keyPressEvent(QKeyEvent* event) {
    // Return presses Done, from any control that passes it on (the text field does, after finishing).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The click goes through `closeWindow`, and the hide event that follows applies any
        // instruction text still waiting.
        m_done->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The pending pause is cancelled first because the draft it was meant to apply is about to be
// replaced.
void SettingsView::seedDraft() {
    cancelTypingPause();
    m_draft = m_model.settings();
    m_sent = m_draft;
    renderDraft();
    draftChanged();
    // The notice from the applied switch and the login item's status, read off the GUI thread (it reads the
    // autostart folder).
    if (const std::shared_ptr<LoginItem>& loginItem = m_model.loginItem()) {
        QPointer<SettingsView> self(this);
        // The first function runs on the serial lane and holds its own `shared_ptr`, which keeps
        // the login item alive while its status is read. The second receives the result and checks
        // `self`, because the window may be gone by then.
        m_model.serialLane().post(
            this, [loginItem] { return loginItem->status(); },
            [self](LoginItemStatus status) {
                if (self) {
                    // The applied switch is read when the answer arrives, not when the question
                    // was posted, so a change made in between is taken into account. The view does
                    // not draw the notice here; it does so on `loginItemNoticeChanged`.
                    self->m_model.setLoginItemNotice(
                        LoginItemReconciler::notice(self->m_model.settings().launchAtLogin, status));
                }
            });
    }
}

void SettingsView::modelSettingsChanged() {
    Settings incoming = m_model.settings();
    // Text being typed stays: it is applied itself once typing pauses or the field is left.
    if (m_typingTimer != 0 || m_instruction->hasFocus()) {
        // Only this field is carried over. If another setting changes elsewhere while the user
        // types, the draft takes that change and keeps the typed text.
        incoming.instruction = m_draft.instruction;
    }
    // While applies are on their way, what is announced is older than the draft: quick changes in a row would
    // otherwise be undone by the echo of the first. The last apply's echo brings the draft in line.
    if (!m_model.isApplyingSettings()) {
        // Once nothing is in flight, the baseline follows the model. It takes the model's own
        // settings, not `incoming`, because `incoming` may hold typed text that has not been
        // applied.
        m_sent = m_model.settings();
    }
    if (!m_model.isApplyingSettings() && !(incoming == m_draft)) {
        m_draft = std::move(incoming);
        renderDraft();
    }
    // The language is compared with the one on show and outside the checks above, so the texts
    // follow the applied language even while further applies are running.
    if (m_model.settings().language != m_language) {
        m_language = m_model.settings().language;
        renderTexts();
        // The title was given when the window opened; it follows the language like every other text.
        if (QWidget* shown = window(); shown != this) {
            shown->setWindowTitle(WindowPresenter::settingsTitle(m_language));
        }
        renderLoginItemNotice();
        renderModelState();
    }
}

// Refreshes the dependent rows first, because they follow the draft even when nothing is applied.
// An edit whose only difference is a template that does not parse normalises back to the current
// settings and stops at the comparison.
void SettingsView::draftChanged() {
    renderDraftFollowers();
    const Settings normalised = normalisedDraft(m_draft);
    // During an apply the model still reports the old values, so the comparison uses what was last
    // sent. Example: a switch is on, the user turns it off and then on again before the first
    // apply ends. Against the model's "on" the second edit would look like no change, and the
    // switch would end up off.
    const Settings& current = m_model.isApplyingSettings() ? m_sent : m_model.settings();
    if (normalised == current) {
        return;
    }
    // Must be worked out before `m_sent` is assigned: `current` may refer to `m_sent` itself, and
    // after the assignment the two date styles would be equal.
    const bool dateChanged = normalised.dateStyle != current.dateStyle;
    m_sent = normalised;
    QPointer<SettingsView> self(this);
    m_model.applySettings(normalised, [self, dateChanged] {
        // Asks once the new settings are applied, and only if the journal has entries, since the
        // question concerns files already renamed.
        if (self && dateChanged && !self->m_model.journal().entries.empty()) {
            self->askAboutDates();
        }
    });
}

void SettingsView::instructionEdited(const QString& text) {
    // The draft follows each keystroke even though applying waits. If another control applies the
    // draft meanwhile, the typed text goes with it, and the pause then finds nothing left to
    // apply.
    m_draft.instruction = text.toStdString();
    // Each keystroke restarts the pause. With 700 ms, keys at 0, 300 and 600 ms lead to one apply
    // at about 1300 ms.
    cancelTypingPause();
    QPointer<SettingsView> self(this);
    m_typingTimer = m_scheduler.schedule(typingPause, [self] {
        if (self) {
            // The token is cleared before applying because the timer is spent. Left set, it would
            // make `modelSettingsChanged` believe typing was still going on, and
            // `instructionFinished` would apply again.
            self->m_typingTimer = 0;
            self->draftChanged();
        }
    });
}

// Ends the pause early when the field is left or the window hides. A zero token means nothing is
// waiting, so leaving an untouched field does nothing; cancelling first keeps the timer from
// firing after this apply.
void SettingsView::instructionFinished() {
    if (m_typingTimer == 0) {
        return;
    }
    cancelTypingPause();
    draftChanged();
}

void SettingsView::cancelTypingPause() {
    if (m_typingTimer != 0) {
        m_scheduler.cancel(m_typingTimer);
        m_typingTimer = 0;
    }
}

void SettingsView::askAboutDates() {
    // One question at a time. The box deletes itself on closing, which resets the `QPointer`, so a
    // later date change can ask again.
    if (m_dateQuestion) {
        return;
    }
    const std::string& language = m_model.settings().language;
    auto* box = new QMessageBox(this);
    box->setObjectName("date-question");
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(qt(Orrinel::name));
    box->setText(QString::fromStdString(Strings::applyDateFormatToRenamed(language)));
    QPushButton* renameToo =
        box->addButton(QString::fromStdString(Strings::renameExistingToo(language)), QMessageBox::AcceptRole);
    renameToo->setObjectName("date-question-rename-existing");
    QPushButton* onlyNew =
        box->addButton(QString::fromStdString(Strings::onlyNewFiles(language)), QMessageBox::RejectRole);
    onlyNew->setObjectName("date-question-only-new");
    // The choice that leaves existing files alone is both the default and the escape button, so
    // dismissing the question by reflex renames nothing.
    box->setDefaultButton(onlyNew);
    box->setEscapeButton(onlyNew);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // Only this answer needs a handler; the other one just closes the box.
    connect(renameToo, &QPushButton::clicked, this,
            [this] { m_model.sweep(std::nullopt, RenameEngine::Sweep::forced); });
    m_dateQuestion = box;
    // `open` returns at once and the answer arrives through the button's signal, so the event loop
    // keeps running while the question is up.
    box->open();
}

void SettingsView::renderDraft() {
    const auto showTemplate = [](TemplateChipField* field, const std::string& text) {
        // Text that already matches is not set again, so a field the user is editing is not reset
        // by the rendering of its own edit.
        if (field->templateText() != text) {
            field->setTemplateText(text);
        }
    };
    showTemplate(m_template, m_draft.templateText);
    showTemplate(m_receiptTemplate, m_draft.receiptTemplate);
    showTemplate(m_photoTemplate, m_draft.photoTemplate);
    const QString instruction = QString::fromStdString(m_draft.instruction);
    // The focus check protects the text and cursor even when no pause is running, for example
    // after the typed text has been applied but before the field is left.
    if (!m_instruction->hasFocus() && m_instruction->text() != instruction) {
        m_instruction->setText(instruction);
    }
    selectData(m_dateStyle, static_cast<int>(m_draft.dateStyle));
    selectData(m_confidence, static_cast<int>(m_draft.confidenceFloor));
    selectData(m_history, static_cast<int>(m_draft.historyLimit));
    selectData(m_languagePicker, qt(m_draft.language));
    setChecked(m_menuBar, m_draft.showsMenuBarIcon);
    setChecked(m_launchAtLogin, m_draft.launchAtLogin);
    setChecked(m_battery, m_draft.renamesOnBatteryToo);
    setChecked(m_telemetry, m_draft.telemetryEnabled);
    setChecked(m_photos, m_draft.describesPhotos);
    renderDraftFollowers();
}

void SettingsView::renderDraftFollowers() {
    const std::string& language = m_model.settings().language;
    for (TemplateChipField* field : {m_template, m_receiptTemplate, m_photoTemplate}) {
        // Taken from the draft, so the fields and the sort note below change with the picker
        // without waiting for the apply.
        field->setDateStyle(m_draft.dateStyle);
    }
    m_sortNote->setText(QString::fromStdString(m_draft.dateStyle.sortsByDate()
                                                   ? Strings::dateFormatSorts(language)
                                                   : Strings::dateFormatDoesNotSort(language)));
    m_historyWarning->setVisible(m_draft.historyLimit == HistoryLimit::none);
    // Needed here because the remove button depends on the draft's photo switch as well as on the
    // download state.
    renderModelState();
}

// Sets the texts in `m_language`, which the caller must have updated beforehand. It leaves the
// draft alone and can be run again at any language change.
void SettingsView::renderTexts() {
    const std::string& language = m_language;
    const auto text = [](const std::string& value) { return QString::fromStdString(value); };
    m_templatesBox->setTitle(text(Strings::nameTemplate(language)));
    m_explanation->setText(text(Strings::templateChoiceExplanation(language)));
    const std::pair<TemplateChipField*, std::string> fields[] = {
        {m_template, Strings::documents(language)},
        {m_receiptTemplate, Strings::invoices(language)},
        {m_photoTemplate, Strings::photos(language)}};
    for (const auto& [field, label] : fields) {
        field->setLabel(text(label));
        field->setLanguage(language);
        field->setAccessibleName(text(label));
    }
    m_instructionLabel->setText(text(Strings::extraInstruction(language)));
    m_instruction->setPlaceholderText(text(Strings::extraInstructionHint(language)));
    m_instruction->setAccessibleName(m_instructionLabel->text());
    m_dateStyleLabel->setText(text(Strings::dateFormat(language)));
    m_confidenceLabel->setText(text(Strings::whenToRename(language)));
    const std::string floorTexts[] = {Strings::floorCautious(language), Strings::floorBalanced(language),
                                      Strings::floorEager(language)};
    for (int index = 0; index < m_confidence->count(); ++index) {
        // Texts and items are matched by position, so the array must keep the order of
        // `ConfidenceFloor::allCases()`, and a new case there needs a text here.
        m_confidence->setItemText(index, text(floorTexts[index]));
    }
    m_historyBox->setTitle(text(Strings::historyTab(language)));
    m_historyLabel->setText(text(Strings::renamesToRemember(language)));
    // Looked up by data, so the entry is found wherever it stands among the limits.
    m_history->setItemText(m_history->findData(static_cast<int>(HistoryLimit::none)),
                           text(Strings::historyNone(language)));
    m_historyWarning->setText(text(Strings::historyOffWarning(language)));
    m_generalBox->setTitle(qt(Orrinel::name));
    m_menuBar->setText(text(Strings::showMascotInMenuBar(language)));
    m_menuBarCaption->setText(text(Strings::menuBarIconOffHelp(language)));
    m_launchAtLogin->setText(text(Strings::launchAtLogin(language)));
    m_battery->setText(text(Strings::renameOnBatteryPowerToo(language)));
    m_languageLabel->setText(text(Strings::languageLabel(language)));
    m_privacyBox->setTitle(text(Strings::privacy(language)));
    m_telemetry->setText(text(Strings::sendUsageCounts(language)));
    m_telemetryCaption->setText(text(Strings::usageCountsExplanation(language)));
    m_photos->setText(text(Strings::betterPhotoNames(language)));
    m_photosCaption->setText(text(Strings::photoModelExplanation(language)));
    m_retry->setText(text(Strings::tryAgain(language)));
    m_remove->setText(text(Strings::removeDownload(language)));
    m_privacyLink->setText(text(Strings::privacy(language)));
    m_termsLink->setText(text(Strings::terms(language)));
    m_linkNotOpened->setText(text(Strings::linkCouldNotBeOpened(language)));
    m_done->setText(text(Strings::done(language)));
    // Accessible names are copied from the labels, so this has to come after the labels have
    // received their new text.
    m_dateStyle->setAccessibleName(m_dateStyleLabel->text());
    m_confidence->setAccessibleName(m_confidenceLabel->text());
    m_history->setAccessibleName(m_historyLabel->text());
    m_languagePicker->setAccessibleName(m_languageLabel->text());
    // The sort note is worded by the followers and the download rows by `renderModelState`, which
    // they call, so this brings those texts into the new language too.
    renderDraftFollowers();
}

void SettingsView::renderLoginItemNotice() {
    const std::optional<LoginItemNotice> notice = m_model.loginItemNotice();
    // Without a notice the line is only hidden; its old text is overwritten before it is shown
    // again.
    m_loginNotice->setVisible(notice.has_value());
    if (notice) {
        m_loginNotice->setText(QString::fromStdString(*notice == LoginItemNotice::willNotLaunch
                                                          ? Strings::loginItemNotAllowed(m_language)
                                                          : Strings::loginItemStillOn(m_language)));
    }
}

void SettingsView::renderModelState() {
    const std::string& language = m_language;
    const QString downloading = QString::fromStdString(Strings::downloadingModel(language));
    // The flags start as false and a state switches on just the row it needs. A state without a
    // branch below therefore shows none of them.
    bool showsLine = false;
    bool showsFailure = false;
    bool showsRemove = false;
    std::visit(
        [&](const auto& state) {
            using State = std::decay_t<decltype(state)>;
            // `if constexpr` compiles each branch only for its own state type, which is what
            // allows `state.fraction` and `state.failure` to be used although other states need
            // not have them.
            if constexpr (std::is_same_v<State, VLMModelState::Downloading>) {
                showsLine = true;
                m_downloadLine->setObjectName("describer-downloading");
                // A fraction of 0.425 ends the line with "42%".
                m_downloadLine->setText(downloading + QString::fromUtf8(" — ") +
                                        QString::number(percent(state.fraction)) + "%");
            } else if constexpr (std::is_same_v<State, VLMModelState::Verifying>) {
                showsLine = true;
                // The object name marks the downloading state only, so it is cleared while
                // verifying, although the same label stays on show.
                m_downloadLine->setObjectName(QString());
                m_downloadLine->setText(downloading + QString::fromUtf8(" — 100%"));
            } else if constexpr (std::is_same_v<State, VLMModelState::Failed>) {
                showsFailure = true;
                m_failureText->setText(qt(state.failure.message(language)));
            } else if constexpr (std::is_same_v<State, VLMModelState::Ready>) {
                // Reads the draft, so the button appears as soon as the photo switch is turned off
                // and goes again when it is turned back on.
                showsRemove = !m_draft.describesPhotos;
            }
        },
        m_model.modelState().state);
    m_downloadLine->setVisible(showsLine);
    m_failureLine->setVisible(showsFailure);
    m_remove->setVisible(showsRemove);
}

void SettingsView::retryDownload() {
    // The applied switch decides, not the draft.
    if (!m_model.settings().describesPhotos) {
        return;
    }
    if (const std::shared_ptr<ModelDownloadService> downloader = m_model.ensureDownloader()) {
        // The start runs on the serial lane; the captured `shared_ptr` keeps the service alive
        // until then. If there is no downloader, the click does nothing.
        m_model.serialLane().post([downloader] { downloader->start(); });
    }
}

void SettingsView::removeDownload() {
    // The rows are not touched here; they are redrawn when the model emits `modelStateChanged`.
    m_model.removeModelDownload();
}

void SettingsView::closeWindow() {
    if (QWidget* top = window()) {
        // Closes the enclosing window, not just this view. Hiding the view with it triggers
        // `hideEvent`, which applies text still waiting for its pause.
        top->close();
    }
}

} // namespace orrinel
