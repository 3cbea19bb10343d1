/*
 * Tests the banners in two layers. The Banners tests ask for content as plain data, a symbol plus
 * rows with kind, text, identifier and action, and compare it with literal texts or the shared
 * Strings. The BannerWidgets tests build Qt widgets from the same kind of input and check
 * visibility, clicks, wrapping and pictures. Identifiers tie the layers together: the one written
 * into a row is the object name under which a test finds the label or button. An empty optional
 * means there is nothing to explain, and the widget then stays hidden.
 */
#include "app/views/Banners.h"

#include "app/views/FolderAccessBanner.h"
#include "app/views/ModelBanner.h"
#include "app/views/NoticeLine.h"
#include "app/views/ReadinessBanner.h"
#include "app/views/SymbolIcon.h"
#include "core/model/Strings.h"
#include "tests/app/views/support/QtApplication.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orrinel {
namespace {

using Kind = BannerRow::Kind;
using Action = BannerRow::Action;

// An empty `expected` stands for no banner. Otherwise a case spells out the full content: the
// symbol, then the rows in display order with their identifiers and actions.
struct ReadinessCase {
    QueueReadiness readiness;
    int64_t queued;
    std::string language;
    std::optional<BannerContent> expected;
};

TEST(Banners, ReadinessMatrix) {
    // The first three cases pin when no banner is due: a running queue gives none even with 5
    // files, and a halted one gives none at 0 or below. The rest fix the row order title, detail,
    // count, button. Paused has no detail row, and cooling has no button because it ends by
    // itself. A count of 1 takes the singular, 2 and 3 the plural, and 1200 is printed without a
    // thousands separator.
    const std::vector<ReadinessCase> cases = {
        {QueueReadiness::run(), 5, "en", std::nullopt},
        {QueueReadiness::paused(), 0, "en", std::nullopt},
        {QueueReadiness::waitingForMains(), -3, "de", std::nullopt},
        {QueueReadiness::paused(), 1, "en",
         BannerContent{
             "pause.circle",
             {{Kind::title, "Paused — new files are not being renamed.", "readiness-banner", Action::none},
              {Kind::count, "1 file is waiting.", "readiness-count", Action::none},
              {Kind::button, "Resume", "resume-everything", Action::resume}}}},
        {QueueReadiness::paused(), 2, "de",
         BannerContent{"pause.circle",
                       {{Kind::title, "Pausiert — neue Dateien werden nicht umbenannt.", "readiness-banner",
                         Action::none},
                        {Kind::count, "2 Dateien warten.", "readiness-count", Action::none},
                        {Kind::button, "Fortsetzen", "resume-everything", Action::resume}}}},
        {QueueReadiness::waitingForMains(), 3, "fr",
         BannerContent{
             "battery.25",
             {{Kind::title, "Le renommage est en pause tant que cet ordinateur fonctionne sur batterie.",
               "readiness-banner", Action::none},
              {Kind::detail,
               "Activez « Renommer aussi sur batterie » — ou branchez l’ordinateur sur secteur.", "",
               Action::none},
              {Kind::count, "3 fichiers en attente.", "readiness-count", Action::none},
              {Kind::button, "Renommer aussi sur batterie", "rename-on-battery", Action::renameOnBattery}}}},
        {QueueReadiness::waitingForMains(), 1, "de",
         BannerContent{
             "battery.25",
             {{Kind::title, "Das Umbenennen pausiert, solange dieser Computer im Batteriebetrieb läuft.",
               "readiness-banner", Action::none},
              {Kind::detail,
               "Schalten Sie „Auch im Batteriebetrieb umbenennen“ ein — oder schließen Sie den Computer ans "
               "Stromnetz an.",
               "", Action::none},
              {Kind::count, "1 Datei wartet.", "readiness-count", Action::none},
              {Kind::button, "Auch im Batteriebetrieb umbenennen", "rename-on-battery",
               Action::renameOnBattery}}}},
        {QueueReadiness::waitingForCooling(ThermalState::critical), 1200, "en",
         BannerContent{"thermometer.high",
                       {{Kind::title, "Renaming is paused until this computer cools down.",
                         "readiness-banner", Action::none},
                        {Kind::detail, "It will carry on by itself. Nothing is lost in the meantime.", "",
                         Action::none},
                        {Kind::count, "1200 files are waiting.", "readiness-count", Action::none}}}},
    };
    for (const auto& c : cases) {
        // The cases share one comparison, so language, state number and count are added to a
        // failure to tell which case it came from.
        SCOPED_TRACE(c.language + " " + std::to_string(static_cast<int>(c.readiness.state)) + " " +
                     std::to_string(c.queued));
        EXPECT_EQ(Banners::readiness(c.readiness, c.queued, c.language), c.expected);
    }
}

TEST(Banners, CoolingLooksTheSameWhateverTheThermalState) {
    for (const auto language : {"en", "fr", "de"}) {
        SCOPED_TRACE(language);
        const auto serious =
            Banners::readiness(QueueReadiness::waitingForCooling(ThermalState::serious), 2, language);
        const auto critical =
            Banners::readiness(QueueReadiness::waitingForCooling(ThermalState::critical), 2, language);
        // Ends the test on an empty optional, because the lines below dereference it.
        ASSERT_TRUE(serious);
        EXPECT_EQ(serious, critical);
        EXPECT_EQ(serious->symbol, "thermometer.high");
        // The rows are title, detail, count. Index 1 is therefore the promise to carry on by
        // itself, and a count in last place shows that no button follows.
        EXPECT_EQ(serious->rows[1].text, Strings::carriesOnByItself(language));
        EXPECT_EQ(serious->rows.back().kind, Kind::count);
    }
    // The loop compares the two thermal states with each other and would miss a wrong title shared
    // by both. The French and German titles are therefore written out here; the English one is in
    // ReadinessMatrix.
    EXPECT_EQ(Banners::readinessTitle(QueueReadiness::waitingForCooling(ThermalState::serious), "fr"),
              "Le renommage est en pause le temps que cet ordinateur refroidisse.");
    EXPECT_EQ(Banners::readinessTitle(QueueReadiness::waitingForCooling(ThermalState::serious), "de"),
              "Das Umbenennen pausiert, bis dieser Computer abgekühlt ist.");
}

TEST(Banners, ModelMatrix) {
    // An available model gives an empty optional, not a banner with no rows.
    EXPECT_EQ(Banners::model(ModelAvailability::available, "en"), std::nullopt);
    struct Case {
        ModelAvailability availability;
        std::string language;
        std::string title;
    };
    const std::vector<Case> cases = {
        {ModelAvailability::appleIntelligenceOff, "en", "No local model server found."},
        {ModelAvailability::appleIntelligenceOff, "fr", "Aucun serveur de modèles local trouvé."},
        {ModelAvailability::appleIntelligenceOff, "de", "Kein lokaler Modellserver gefunden."},
        {ModelAvailability::notEligible, "en", "This computer cannot run a local language model."},
        {ModelAvailability::notEligible, "fr",
         "Cet ordinateur ne peut pas faire tourner de modèle de langage "
         "local."},
        {ModelAvailability::notReady, "de", "Das lokale Sprachmodell wird noch vorbereitet."},
        {ModelAvailability::notReady, "en", "The local language model is still getting ready."},
    };
    // Title and explanation only: no settings page, of the desktop or of Orrinel, starts a model server.
    for (const auto& c : cases) {
        // The titles differ from case to case, so the title alone identifies a failing one.
        SCOPED_TRACE(c.title);
        const auto content = Banners::model(c.availability, c.language);
        ASSERT_TRUE(content);
        EXPECT_EQ(content->symbol, "sparkles");
        // This has to be an ASSERT: rows 0 and 1 are indexed below, and a shorter list would be
        // read past its end.
        ASSERT_EQ(content->rows.size(), 2u);
        EXPECT_EQ(content->rows[0], (BannerRow{Kind::title, c.title, "model-banner", Action::none}));
        EXPECT_EQ(content->rows[1].kind, Kind::detail);
        // The detail row must repeat the availability's own explanation, so the two cannot drift
        // apart. The dereference relies on these states having an explanation.
        EXPECT_EQ(content->rows[1].text, *c.availability.explanation(c.language));
    }
    // Without a server the banner says where Orrinel looks and what it names files from meanwhile.
    EXPECT_EQ(
        Banners::model(ModelAvailability::appleIntelligenceOff, "en")->rows[1].text,
        "Orrinel looks for a local model server on 127.0.0.1, ports 8080, 11434 and 1234 (llama-server, "
        "Ollama, LM Studio). Without one, names come only from what a file carries itself, such as a "
        "PDF’s title or a photo’s date, and only where that is clear enough for “When to rename”.");
}

TEST(Banners, FolderAccessNamesTheFolderInTheLanguagesQuotes) {
    WatchedFolder folder;
    // The straight quotes inside the name must reach the title unchanged. French then puts « » and
    // German „ “ around the whole name, while English adds no quotes.
    folder.name = "Scans \"2026\" neu";
    const struct {
        std::string language;
        std::string title;
        std::string button;
    } cases[] = {
        {"en", "Orrinel has lost access to Scans \"2026\" neu.", "Pick it again…"},
        {"fr", "Orrinel n’a plus accès à « Scans \"2026\" neu ».", "Sélectionner à nouveau…"},
        {"de", "Orrinel hat den Zugriff auf „Scans \"2026\" neu“ verloren.", "Erneut auswählen…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const auto content = Banners::folderAccess(folder, c.language);
        EXPECT_EQ(content.symbol, "folder.badge.questionmark");
        ASSERT_EQ(content.rows.size(), 3u);
        EXPECT_EQ(content.rows[0], (BannerRow{Kind::title, c.title, "folder-access-banner", Action::none}));
        EXPECT_EQ(content.rows[1].kind, Kind::detail);
        EXPECT_EQ(content.rows[1].text, Strings::lostAccessExplanation(c.language));
        EXPECT_EQ(content.rows[2], (BannerRow{Kind::button, c.button, "repick-folder", Action::repick}));
    }
    // The loop takes its explanation from Strings and would accept any wording found there. This
    // line pins the English text itself.
    EXPECT_EQ(Banners::folderAccess(folder, "en").rows[1].text,
              "This happens when the folder is moved or renamed. Pick it again to carry on.");
}

TEST(Banners, LanguageOtherThanExactlyDeOrFrGivesEnglish) {
    // Codes are matched as they stand: "de-CH" is not cut down to "de", "DE" is not lowercased,
    // and "fr_FR" does not count as French.
    for (const auto language : {"de-CH", "DE", "", "fr_FR", "es"}) {
        SCOPED_TRACE(language);
        // Three queued files make sure there is a banner to compare. With 0, both sides would be
        // empty optionals and the check would hold for any language.
        EXPECT_EQ(Banners::readiness(QueueReadiness::paused(), 3, language),
                  Banners::readiness(QueueReadiness::paused(), 3, "en"));
        EXPECT_EQ(Banners::model(ModelAvailability::notReady, language),
                  Banners::model(ModelAvailability::notReady, "en"));
        EXPECT_EQ(Banners::folderAccess(WatchedFolder{}, language),
                  Banners::folderAccess(WatchedFolder{}, "en"));
    }
}

TEST(Banners, SymbolsAllHaveDrawings) {
    // The optionals are dereferenced right away, so the inputs must be ones that yield a banner: a
    // halted queue with 1 file, or a model that is not ready. Folder access returns its content
    // directly. A symbol added to Banners later has to be listed here to be covered.
    for (const auto& content :
         {*Banners::readiness(QueueReadiness::paused(), 1, "en"),
          *Banners::readiness(QueueReadiness::waitingForMains(), 1, "en"),
          *Banners::readiness(QueueReadiness::waitingForCooling(ThermalState::serious), 1, "en"),
          *Banners::model(ModelAvailability::notReady, "en"), Banners::folderAccess(WatchedFolder{}, "en")}) {
        EXPECT_TRUE(SymbolIcon::exists(content.symbol)) << content.symbol;
    }
}

TEST(Banners, FoldersWithoutAccessKeepTheUsersOrder) {
    BannerState state;
    for (const auto name : {"A", "B", "C"}) {
        WatchedFolder folder;
        folder.id = Uuid::random();
        folder.name = name;
        state.folders.push_back(folder);
    }
    // These are the ids of C and A plus one that belongs to no folder. The set sorts by id, and
    // the ids are random, so its order says nothing about the folders. The result must follow
    // `state.folders` instead, A before C, and drop the unknown id: three ids in, two folders out.
    state.foldersWithoutAccess = {state.folders[2].id, state.folders[0].id, Uuid::random()};
    const auto lost = Banners::foldersWithoutAccess(state);
    ASSERT_EQ(lost.size(), 2u);
    EXPECT_EQ(lost[0].name, "A");
    EXPECT_EQ(lost[1].name, "C");
}

// Stands for the application model: the same getters, nothing else.
struct ModelLike {
    struct SettingsLike {
        std::string language;
    };
    QueueReadiness readiness() const { return QueueReadiness::waitingForMains(); }
    int64_t queuedCount() const { return 4; }
    ModelAvailability availability() const { return ModelAvailability::notReady; }
    const std::vector<WatchedFolder>& folders() const { return m_folders; }
    const std::set<Uuid>& foldersWithoutAccess() const { return m_lost; }
    const SettingsLike& settings() const { return m_settings; }

    // One folder and one lost id keep both collections filled, so a collection left empty in the
    // state is noticed. The id need not belong to the folder, because stateFrom passes the ids on
    // without matching them.
    std::vector<WatchedFolder> m_folders{WatchedFolder{}};
    std::set<Uuid> m_lost{Uuid::random()};
    SettingsLike m_settings{"fr"};
};

TEST(Banners, StateIsReadFromTheModel) {
    // Being const, the model shows that stateFrom gets by with const getters. Its type is
    // unrelated to the application model, so stateFrom has to stay generic over the model it
    // reads.
    const ModelLike model;
    const BannerState state = Banners::stateFrom(model);
    EXPECT_EQ(state.readiness, QueueReadiness::waitingForMains());
    EXPECT_EQ(state.queued, 4);
    EXPECT_EQ(state.availability, ModelAvailability::notReady);
    EXPECT_EQ(state.folders, model.m_folders);
    EXPECT_EQ(state.foldersWithoutAccess, model.m_lost);
    EXPECT_EQ(state.language, "fr");
}

// Collects the object names of the descendants at any depth. Unnamed widgets are skipped, as are
// names starting with "qt_", which Qt gives to internal children of its own. The `template`
// keyword is needed because the type of `widget` depends on the template parameter.
template <class Widget> std::vector<QString> identifiers(const Widget& widget) {
    std::vector<QString> result;
    for (auto* child : widget.template findChildren<QWidget*>()) {
        if (!child->objectName().isEmpty() && !child->objectName().startsWith("qt_")) {
            result.push_back(child->objectName());
        }
    }
    return result;
}

TEST(BannerWidgets, RenderNothingWhenThereIsNothingToExplain) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    // Five files are queued, yet a running queue needs no banner. The callbacks can stay empty
    // because there is no button to press.
    auto* quiet = new ReadinessBanner(QueueReadiness::run(), 5, "en", {}, {}, &window);
    auto* available = new ModelBanner(ModelAvailability::available, "en", &window);
    column->addWidget(quiet);
    column->addWidget(available);
    // A child of a hidden window does not count as visible, so the window is shown first. Without
    // this the two isVisible checks would pass whatever the banners did.
    window.show();
    EXPECT_FALSE(quiet->isVisible());
    EXPECT_EQ(quiet->box(), nullptr);
    EXPECT_FALSE(available->isVisible());
    // The banners are children of the window too, so this also requires that a banner with nothing
    // to say carries no identifier itself.
    EXPECT_TRUE(identifiers(window).empty());
}

TEST(BannerWidgets, ButtonsCallTheCallersActions) {
    int renamed = 0;
    int resumed = 0;
    int repicked = 0;
    // The three readiness banners get both callbacks, whatever their state. If one of the buttons
    // called both, a counter would end at 2 instead of 1.
    ReadinessBanner battery(
        QueueReadiness::waitingForMains(), 3, "en", [&] { ++renamed; }, [&] { ++resumed; });
    ReadinessBanner paused(
        QueueReadiness::paused(), 1, "en", [&] { ++renamed; }, [&] { ++resumed; });
    ReadinessBanner cooling(
        QueueReadiness::waitingForCooling(ThermalState::serious), 1, "en", [&] { ++renamed; },
        [&] { ++resumed; });
    ModelBanner model(ModelAvailability::appleIntelligenceOff, "de");
    WatchedFolder folder;
    folder.name = "Scans";
    FolderAccessBanner access(folder, "fr", [&] { ++repicked; });

    EXPECT_EQ(battery.findChildren<QPushButton*>().size(), 1);
    // The banners are not shown in this test. QTest delivers the click straight to the button, so
    // no visible window is needed.
    QTest::mouseClick(battery.findChild<QPushButton*>("rename-on-battery"), Qt::LeftButton);
    EXPECT_EQ(paused.findChildren<QPushButton*>().size(), 1);
    QTest::mouseClick(paused.findChild<QPushButton*>("resume-everything"), Qt::LeftButton);
    EXPECT_TRUE(cooling.findChildren<QPushButton*>().isEmpty());
    EXPECT_TRUE(model.findChildren<QPushButton*>().isEmpty());
    auto* repick = access.findChild<QPushButton*>("repick-folder");
    // The accessible name matches the visible label, so a screen reader speaks the same words in
    // the banner's language.
    EXPECT_EQ(repick->accessibleName(), "Sélectionner à nouveau…");
    QTest::mouseClick(repick, Qt::LeftButton);
    EXPECT_EQ(renamed, 1);
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(repicked, 1);

    EXPECT_EQ(battery.findChild<QLabel*>("readiness-banner")->text(),
              "Renaming is paused while this computer is on battery.");
    EXPECT_EQ(battery.findChild<QLabel*>("readiness-count")->text(), "3 files are waiting.");
    EXPECT_EQ(battery.box()->symbol()->symbolName(), "battery.25");
    EXPECT_EQ(access.box()->symbol()->symbolName(), "folder.badge.questionmark");
    EXPECT_EQ(access.findChild<QLabel*>("folder-access-banner")->text(),
              "Orrinel n’a plus accès à « Scans ».");
}

TEST(BannerWidgets, NoticeLineWrapsAndCarriesItsIdentifier) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    // Two of these 40-letter runs and their space make 81 characters, too wide for a 200 pixel
    // window. Each run therefore takes a line of its own, and the notice must be taller than two
    // lines of text.
    auto* notice = new NoticeLine(
        std::string(40, 'x') + " " + std::string(40, 'y') + " " + std::string(40, 'z'), &window);
    column->addWidget(notice);
    window.resize(200, 200);
    window.show();
    // The layout assigns sizes while events are processed, so the height is measured after this.
    QApplication::processEvents();
    EXPECT_EQ(notice->objectName(), "notice");
    EXPECT_TRUE(notice->wordWrap());
    EXPECT_GT(notice->height(), 2 * notice->fontMetrics().height());
    NoticeLine empty("");
    EXPECT_EQ(empty.text(), "");
}

// Saves one picture per entry. The test checks that saving worked and does not compare the
// pictures with anything, so their look has to be judged by eye.
TEST(BannerWidgets, Screenshots) {
    for (const std::string shot : {"en", "fr", "de", "en-dark"}) {
        // "en-dark" gives the language "en". The full entry goes into the file name, which keeps
        // "banners-en-dark.png" apart from "banners-en.png".
        const std::string language = shot.substr(0, 2);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->setSpacing(10);
        column->addWidget(
            new ReadinessBanner(QueueReadiness::waitingForMains(), 3, language, {}, {}, &window));
        column->addWidget(new ReadinessBanner(QueueReadiness::paused(), 1, language, {}, {}, &window));
        column->addWidget(new ReadinessBanner(QueueReadiness::waitingForCooling(ThermalState::serious), 1200,
                                              language, {}, {}, &window));
        column->addWidget(new ModelBanner(ModelAvailability::appleIntelligenceOff, language, &window));
        column->addWidget(new ModelBanner(ModelAvailability::notReady, language, &window));
        WatchedFolder folder;
        folder.name = "Scans 2026";
        column->addWidget(new FolderAccessBanner(folder, language, {}, &window));
        column->addWidget(new NoticeLine(Strings::lostAccessTo("Belege", language), &window));
        // The stretch takes up spare height, so the banners are not pulled apart while the window
        // is taller than they need.
        column->addStretch();
        window.resize(520, 400);
        // The palette is set on the window, and its children inherit it.
        if (shot.ends_with("-dark")) {
            window.setPalette(testing::darkPalette());
        }
        window.show();
        QApplication::processEvents();
        // The 400 above is provisional. Wrapped text makes the needed height depend on the width,
        // so it is asked for at 520. Qt answers -1 when a widget has no such dependency, and the
        // size hint decides then.
        window.resize(520, window.heightForWidth(520) > 0 ? window.heightForWidth(520)
                                                          : window.sizeHint().height());
        QApplication::processEvents();
        const auto file = testing::screenshotFolder() / ("banners-" + shot + ".png");
        EXPECT_TRUE(window.grab().save(QString::fromStdString(file.string())));
    }
}

} // namespace
} // namespace orrinel
