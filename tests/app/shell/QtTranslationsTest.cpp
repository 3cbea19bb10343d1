#include "app/shell/QtTranslations.h"

#include "app/shell/AppModel.h"
#include "app/shell/desktop/FolderPicker.h"
#include "tests/app/shell/support/QtApplication.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace orrinel {
namespace {

using namespace std::chrono_literals;

// What a person reads on the folder picker: the label of the folder list and the two buttons.
struct PickerTexts {
    QString lookIn;
    QString choose;
    QString cancel;

    friend bool operator==(const PickerTexts&, const PickerTexts&) = default;
};

void PrintTo(const PickerTexts& texts, std::ostream* out) {
    *out << "{" << texts.lookIn.toStdString() << " | " << texts.choose.toStdString() << " | "
         << texts.cancel.toStdString() << "}";
}

PickerTexts textsOf(const QFileDialog& dialog) {
    const auto* label = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    const auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!label || !buttons) {
        return {};
    }
    const QPushButton* choose = buttons->button(QDialogButtonBox::Open);
    const QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    return {label->text(), choose ? choose->text() : QString(), cancel ? cancel->text() : QString()};
}

const PickerTexts english{QStringLiteral("Look in:"), QStringLiteral("&Choose"), QStringLiteral("Cancel")};
const PickerTexts french{QStringLiteral("Voir dans :"), QStringLiteral("&Choisir"),
                         QStringLiteral("Annuler")};
const PickerTexts germanTexts{QStringLiteral("Suchen in:"), QStringLiteral("&Auswählen"),
                              QStringLiteral("Abbrechen")};

// The picker as a person sees it, for looking at after a change.
void keepScreenshot(QFileDialog& dialog, const std::string& language) {
    const QString folder = QStringLiteral(ORRINEL_BINARY_DIR "/screenshots/folder-picker");
    ASSERT_TRUE(QDir().mkpath(folder));
    dialog.resize(640, 420);
    EXPECT_TRUE(dialog.grab().save(folder + "/folder-picker-" + QString::fromStdString(language) + ".png"));
}

bool installs(QtTranslations& translations, const std::string& language) {
    return testing::processEventsUntil([&] { return translations.installed() == language; });
}

// The folder picker and a message box's standard buttons in the language chosen, and in the next one chosen.
TEST(QtTranslations, QtsOwnDialogsSpeakTheChosenLanguageAndFollowItsChanges) {
    QtTranslations translations;
    EXPECT_EQ(textsOf(*FolderPicker::makeDialog()), english);
    keepScreenshot(*FolderPicker::makeDialog(), "en");

    translations.use("fr");
    ASSERT_TRUE(installs(translations, "fr")) << "is qt6-translations-l10n installed?";
    const auto dialog = FolderPicker::makeDialog();
    EXPECT_EQ(textsOf(*dialog), french);
    keepScreenshot(*dialog, "fr");
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Annuler"));

    translations.use("de");
    ASSERT_TRUE(installs(translations, "de"));
    const auto german = FolderPicker::makeDialog();
    EXPECT_EQ(textsOf(*german), germanTexts);
    keepScreenshot(*german, "de");

    // English, and any language the interface does not speak, is Qt's own text.
    for (const std::string language : {"en", "it", "fr-CA"}) {
        SCOPED_TRACE(language);
        translations.use("fr");
        ASSERT_TRUE(installs(translations, "fr"));
        translations.use(language);
        ASSERT_TRUE(installs(translations, ""));
        EXPECT_EQ(textsOf(*FolderPicker::makeDialog()), english);
    }
}

// A language chosen while another one's catalogue is still being read wins, whichever is read last.
TEST(QtTranslations, TheLatestChoiceWins) {
    QtTranslations translations;
    QSignalSpy changes(&translations, &QtTranslations::installedChanged);
    translations.use("fr");
    translations.use("de");
    ASSERT_TRUE(installs(translations, "de"));
    testing::processEventsUntil([] { return false; }, 50ms);
    EXPECT_EQ(translations.installed(), "de");
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(textsOf(*FolderPicker::makeDialog()), germanTexts);

    translations.use("fr");
    translations.use("en");
    testing::processEventsUntil([] { return false; }, 50ms);
    EXPECT_EQ(translations.installed(), "");
    EXPECT_EQ(textsOf(*FolderPicker::makeDialog()), english);
}

// Without Qt's catalogues (the package is missing) the dialogs stay English and nothing else changes.
TEST(QtTranslations, WithoutTheCataloguesQtStaysEnglish) {
    QtTranslations translations(QStringLiteral("/nonexistent/translations"));
    QSignalSpy changes(&translations, &QtTranslations::installedChanged);
    translations.use("fr");
    testing::processEventsUntil([] { return false; }, 100ms);
    EXPECT_EQ(translations.installed(), "");
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(textsOf(*FolderPicker::makeDialog()), english);
}

// The application's model decides: its language at once, then each language its settings change to.
TEST(QtTranslations, FollowsTheModelsLanguageSetting) {
    const std::unique_ptr<AppModel> model =
        AppModel::makeUITest({{"ORRINEL_SCENARIO", "still-writing"}, {"ORRINEL_LANGUAGE", "de"}});
    model->changeSettings([](Settings& settings) { settings.language = "de"; });
    QtTranslations translations;
    translations.follow(*model);
    ASSERT_TRUE(installs(translations, "de"));
    model->changeSettings([](Settings& settings) { settings.language = "fr"; });
    ASSERT_TRUE(installs(translations, "fr"));
    EXPECT_EQ(textsOf(*FolderPicker::makeDialog()), french);
    model->changeSettings([](Settings& settings) { settings.language = "en"; });
    ASSERT_TRUE(installs(translations, ""));
}

} // namespace
} // namespace orrinel
