/*
 * Lets the user check a new folder's templates and whether its existing files are left alone,
 * before the folder is added. The fields and the checkbox write to the sheet's own copy of the
 * pending folder. Adding puts a cleaned copy into the model and starts the add action; cancelling
 * clears the model's pending folder. Neither closes the sheet: dismiss() does that, and from then
 * on both do nothing.
 */
#include "app/main_window/NewFolderSheet.h"

#include "app/main_window/FolderCard.h"
#include "app/main_window/MainWindowActions.h"
#include "app/views/TemplateChipField.h"
#include "app/views/ViewStyle.h"
#include "core/model/Strings.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orrinel {

using ViewStyle::qt;

NewFolderSheet::NewFolderSheet(AppModel& model, MainWindowActions& actions, AppModel::PendingFolder pending,
                               QWidget* parent)
    : QDialog(parent), m_model(model), m_actions(actions), m_pending(std::move(pending)) {
    setWindowModality(Qt::WindowModal);
    setObjectName("new-folder-sheet");
    setFixedWidth(width);
    const Settings& settings = m_model.settings();
    const std::string& language = settings.language;
    setWindowTitle(qt(Strings::addFolderNamed(m_pending.url.filename().string(), language)));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    // The dialog takes its layout's size hint, so it follows fields that grow or shrink. Its width
    // then comes from the contents, which is why hint and fields are fixed at width - 40: the 20
    // pixel margins on both sides make up the rest.
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName("new-folder-title");
    // The title holds a folder name, and a name such as "<b>x</b>" must appear as typed rather
    // than as rich text.
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = font();
    // Scales with the system font: a 13 point base gives a 20 point title.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 20.0 / 13.0);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    column->addWidget(title);

    auto* hint = new QLabel(qt(Strings::checkTemplatesFirst(language)), this);
    hint->setWordWrap(true);
    hint->setFont(ViewStyle::callout(font()));
    ViewStyle::setTextColor(hint, ViewStyle::secondaryText(palette()));
    hint->setFixedWidth(width - 40);
    column->addWidget(hint);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    // Pairs each field with the member of the pending folder it edits and the Settings template
    // behind it. `inherited` refers into the model's settings and is used only while the
    // constructor runs.
    struct Slot {
        const char* identifier;
        std::string label;
        std::string AppModel::PendingFolder::*text;
        const std::string& inherited;
    };
    const Slot slots[] = {
        {"new-folder-template", Strings::documents(language), &AppModel::PendingFolder::templateText,
         settings.templateText},
        {"new-folder-receipt-template", Strings::invoices(language),
         &AppModel::PendingFolder::receiptTemplate, settings.receiptTemplate},
        {"new-folder-photo-template", Strings::photos(language), &AppModel::PendingFolder::photoTemplate,
         settings.photoTemplate},
    };
    for (const Slot& slot : slots) {
        auto* field = new TemplateChipField(this);
        field->setObjectName(slot.identifier);
        field->setLabel(qt(slot.label));
        field->setLanguage(language);
        field->setDateStyle(settings.dateStyle);
        // An emptied editor is stored as no override, so it names what the folder then falls back to.
        field->setInheritedTemplate(slot.inherited);
        field->setTemplateText(m_pending.*slot.text);
        field->setFixedWidth(width - 40);
        // The handler outlives the slots array, so it captures a copy of the member pointer
        // instead of the slot. It is connected after the text is set, so filling the field does
        // not reach it.
        auto member = slot.text;
        connect(field, &TemplateChipField::templateEdited, this,
                [this, member](const std::string& text) { m_pending.*member = text; });
        column->addWidget(field);
    }

    auto* skip = new QCheckBox(qt(Strings::doNotRenameExisting(language)), this);
    skip->setObjectName("new-folder-skip-existing");
    skip->setFont(ViewStyle::callout(font()));
    skip->setChecked(m_pending.skipsExisting);
    connect(skip, &QCheckBox::toggled, this, [this](bool on) { m_pending.skipsExisting = on; });
    column->addWidget(skip);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancelButton = new QPushButton(qt(Strings::cancel(language)), this);
    cancelButton->setObjectName("new-folder-cancel");
    // Keeps Add the default button even while Cancel has the focus.
    cancelButton->setAutoDefault(false);
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    buttons->addWidget(cancelButton);
    auto* addButton = new QPushButton(qt(Strings::addFolderButton(language)), this);
    addButton->setObjectName("new-folder-add");
    addButton->setDefault(true);
    connect(addButton, &QPushButton::clicked, this, [this] { add(); });
    buttons->addWidget(addButton);
    column->addLayout(buttons);
}

void NewFolderSheet::add() {
    if (m_dismissed) {
        return;
    }
    // A template that is empty or cannot be read becomes the one of Settings, so that no override is made of
    // it: the folder would otherwise name files by a fallback that nobody chose.
    const Settings& settings = m_model.settings();
    // The replacements go into a second copy, so m_pending still matches what the fields show
    // while the sheet stays open.
    AppModel::PendingFolder edited = m_pending;
    const auto keepReadable = [](std::string& text, const std::string& inherited) {
        // The edited text is kept, in the form overrideToStore returned, only when both levels of
        // the optional hold a value. An emptied photo field thus ends up with
        // settings.photoTemplate, while the other two templates keep their own result.
        const auto stored = FolderTemplate::overrideToStore(text);
        text = stored && *stored ? **stored : inherited;
    };
    keepReadable(edited.templateText, settings.templateText);
    keepReadable(edited.receiptTemplate, settings.receiptTemplate);
    keepReadable(edited.photoTemplate, settings.photoTemplate);
    // addPendingFolder() takes no argument, so the edited folder has to be in the model before it
    // is called.
    m_model.setPendingFolder(edited);
    m_actions.addPendingFolder();
}

void NewFolderSheet::cancel() {
    // After dismissal a late call must not clear a pending folder that the model may have taken on
    // since.
    if (m_dismissed) {
        return;
    }
    m_model.setPendingFolder(std::nullopt);
}

void NewFolderSheet::reject() {
    // Escape and the window's close button cancel; the Folders tab closes the sheet once the model let go.
    cancel();
}

void NewFolderSheet::dismiss() {
    // Set before done(), whose signals could lead back into add() or cancel(). done() does not
    // pass through reject(), so closing leaves the model alone. The result is Rejected after an
    // add as well and does not tell the two outcomes apart.
    m_dismissed = true;
    done(QDialog::Rejected);
}

} // namespace orrinel
