#include "core/model/Strings.h"

#include "core/foundation/Text.h"
#include "core/model/ModelAvailability.h"
#include "core/model/UndoFailure.h"
#include "core/model/VLMDownloadFailure.h"
#include "core/naming/NameToken.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace orrinel {
namespace {

struct Text {
    std::string name;
    std::function<std::string(std::string_view)> make;
};

#define PLAIN(fn)                                                                                            \
    Text {                                                                                                   \
#fn, [](std::string_view l) { return Strings::fn(l); }                                               \
    }
#define WITH(fn, ...)                                                                                        \
    Text {                                                                                                   \
#fn, [](std::string_view l) { return Strings::fn(__VA_ARGS__, l); }                                  \
    }

// Every text function, with arguments where it takes them; counted texts appear once per form they can take.
const std::vector<Text>& allTexts() {
    static const std::vector<Text> texts{
        PLAIN(languageName),
        WITH(addFolderNamed, "Scans"),
        WITH(folderInsideWatched, "Scans"),
        WITH(folderInsideWatchedShort, "Scans"),
        WITH(alreadyWatched, "Scans"),
        WITH(folderLimitReached, 20),
        WITH(lostAccessTo, "Scans"),
        WITH(renamedWithDifferentName, "Invoice 2.pdf"),
        WITH(redoneWithDifferentName, "Invoice 2.pdf"),
        WITH(undoneWithDifferentName, "Invoice 2.pdf"),
        WITH(filesWaitingShort, 1),
        WITH(filesWaitingShort, 12),
        WITH(filesWaiting, 1),
        WITH(filesWaiting, 0),
        WITH(filesWaitingNotice, 1),
        WITH(filesWaitingNotice, 7),
        WITH(menuStatus, 1, 1),
        WITH(menuStatus, 3, 0),
        PLAIN(readingFiles),
        PLAIN(pausedNotice),
        PLAIN(pausedOnBattery),
        PLAIN(batteryHint),
        PLAIN(pausedHot),
        PLAIN(carriesOnByItself),
        PLAIN(renameOnBatteryToo),
        PLAIN(paused),
        PLAIN(intelligenceOn),
        PLAIN(openSystemSettings),
        PLAIN(intelligenceOff),
        PLAIN(intelligenceNotEligible),
        PLAIN(intelligenceNotReady),
        PLAIN(intelligenceOffExplanation),
        PLAIN(intelligenceNotEligibleExplanation),
        PLAIN(intelligenceNotReadyExplanation),
        PLAIN(foldersTab),
        PLAIN(noFoldersYet),
        PLAIN(noFoldersExplanation),
        PLAIN(addFolderEllipsis),
        PLAIN(subfoldersIncluded),
        PLAIN(options),
        PLAIN(removeFolder),
        PLAIN(pause),
        PLAIN(resume),
        PLAIN(separateTemplate),
        PLAIN(separateTemplateHelp),
        PLAIN(asInSettings),
        PLAIN(applyTemplateToRenamed),
        PLAIN(renameExistingToo),
        PLAIN(onlyNewFiles),
        PLAIN(checkTemplatesFirst),
        PLAIN(doNotRenameExisting),
        PLAIN(addFolderButton),
        PLAIN(lostAccessExplanation),
        PLAIN(pickAgain),
        PLAIN(historyTab),
        PLAIN(nothingRenamedYet),
        PLAIN(historyOffExplanation),
        PLAIN(undo),
        PLAIN(undone),
        PLAIN(redo),
        PLAIN(willNotRenameAgain),
        PLAIN(editName),
        PLAIN(notAFilename),
        PLAIN(nameIsYours),
        PLAIN(showInFinder),
        PLAIN(preview),
        PLAIN(clearHistory),
        PLAIN(clearHistoryWarning),
        PLAIN(skipLowConfidence),
        PLAIN(skipUnsupported),
        PLAIN(skipStillWriting),
        PLAIN(skipUnreadable),
        PLAIN(undoFileMissing),
        PLAIN(undoRenamedSince),
        PLAIN(undoSuperseded),
        PLAIN(undoOriginalNameTaken),
        PLAIN(undoFolderAccessLost),
        PLAIN(undoAgedOut),
        PLAIN(undoAlreadyUndone),
        PLAIN(redoRenamedSince),
        PLAIN(redoSuperseded),
        PLAIN(redoNameTaken),
        PLAIN(redoAlreadyRedone),
        PLAIN(nameTemplate),
        PLAIN(templateChoiceExplanation),
        PLAIN(documents),
        PLAIN(invoices),
        PLAIN(photos),
        PLAIN(availableFields),
        PLAIN(addField),
        PLAIN(removeField),
        PLAIN(moveLeft),
        PLAIN(moveRight),
        PLAIN(noFieldsYet),
        PLAIN(produces),
        PLAIN(templateUnreadable),
        PLAIN(extraInstruction),
        PLAIN(extraInstructionHint),
        PLAIN(dateFormat),
        PLAIN(dateFormatSorts),
        PLAIN(dateFormatDoesNotSort),
        PLAIN(applyDateFormatToRenamed),
        PLAIN(fieldHelpDate),
        PLAIN(fieldHelpTitle),
        PLAIN(fieldHelpSender),
        PLAIN(fieldHelpSubject),
        PLAIN(fieldHelpAmount),
        PLAIN(fieldHelpKind),
        PLAIN(fieldHelpOriginal),
        PLAIN(settingsTab),
        PLAIN(whenToRename),
        PLAIN(floorCautious),
        PLAIN(floorBalanced),
        PLAIN(floorEager),
        PLAIN(renamesToRemember),
        PLAIN(historyNone),
        PLAIN(historyOffWarning),
        PLAIN(showMascotInMenuBar),
        PLAIN(menuBarIconOffHelp),
        PLAIN(launchAtLogin),
        PLAIN(loginItemNotAllowed),
        PLAIN(loginItemStillOn),
        PLAIN(renameOnBatteryPowerToo),
        PLAIN(languageLabel),
        PLAIN(checkUpdatesAutomatically),
        PLAIN(updatesExplanation),
        PLAIN(checkForUpdates),
        PLAIN(sendUsageCounts),
        PLAIN(usageCountsExplanation),
        PLAIN(betterPhotoNames),
        PLAIN(photoModelExplanation),
        PLAIN(downloadingModel),
        PLAIN(removeDownload),
        PLAIN(privacy),
        PLAIN(terms),
        PLAIN(cancel),
        PLAIN(done),
        PLAIN(downloadOffline),
        PLAIN(downloadDamaged),
        PLAIN(downloadDiskFull),
        PLAIN(downloadFailed),
        PLAIN(welcome),
        PLAIN(privacyPromise),
        PLAIN(getStarted),
        PLAIN(withoutPhotoModel),
        PLAIN(openApp),
        PLAIN(openSettings),
        PLAIN(pauseEverything),
        PLAIN(resumeMenu),
        PLAIN(quit),
    };
    return texts;
}

// Functions of the header that are not texts.
const std::set<std::string> notTexts{"language", "systemLanguage"};

// A text function added to the header without a row above would escape every typography check.
TEST(StringsTable, CoversEveryTextFunctionOfTheHeader) {
    std::ifstream header(ORRINEL_SOURCE_DIR "/core/model/Strings.h");
    ASSERT_TRUE(header.good());
    std::set<std::string> declared;
    std::string line;
    while (std::getline(header, line)) {
        const std::string prefix = "std::string ";
        if (line.rfind(prefix, 0) == 0) {
            declared.insert(line.substr(prefix.size(), line.find('(') - prefix.size()));
        }
    }
    std::set<std::string> covered = notTexts;
    for (const auto& text : allTexts()) {
        covered.insert(text.name);
    }
    EXPECT_GT(declared.size(), 100u);
    EXPECT_EQ(declared, covered);
}

bool contains(std::string_view text, std::string_view piece) {
    return text.find(piece) != std::string_view::npos;
}

// Each occurrence of `mark` must have exactly one ordinary space on the sides asked for.
void expectSpaced(std::string_view text, std::string_view mark, bool before, bool after) {
    for (auto at = text.find(mark); at != std::string_view::npos; at = text.find(mark, at + 1)) {
        if (before) {
            EXPECT_TRUE(at > 0 && text[at - 1] == ' ') << "no space before " << mark;
        }
        if (after) {
            const auto next = at + mark.size();
            EXPECT_TRUE(next < text.size() && text[next] == ' ') << "no space after " << mark;
        }
    }
}

// Opening and closing marks alternate, starting with an opening one, and none is left open.
void expectPaired(std::string_view text, std::string_view open, std::string_view close) {
    bool inside = false;
    for (std::size_t i = 0; i < text.size();) {
        if (text.substr(i, open.size()) == open) {
            EXPECT_FALSE(inside) << "nested " << open;
            inside = true;
            i += open.size();
        } else if (text.substr(i, close.size()) == close) {
            EXPECT_TRUE(inside) << "stray " << close;
            inside = false;
            i += close.size();
        } else {
            ++i;
        }
    }
    EXPECT_FALSE(inside) << "unclosed " << open;
}

// The two French texts that keep a straight apostrophe.
const std::set<std::string> straightApostropheInFrench{"photoModelExplanation", "downloadDiskFull"};

TEST(StringsTable, EveryTextKeepsTheTypography) {
    for (const auto& entry : allTexts()) {
        for (const std::string_view language : {"en", "fr", "de"}) {
            const std::string text = entry.make(language);
            SCOPED_TRACE(entry.name + " " + std::string(language) + ": " + text);
            ASSERT_FALSE(text.empty());
            EXPECT_TRUE(text::isValidUtf8(text));
            EXPECT_TRUE(text::isNfc(text));
            EXPECT_EQ(text::trimmed(text), text);
            EXPECT_FALSE(contains(text, "  "));
            for (const char* nonBreaking : {"\u00A0", "\u202F", "\u2007", "\u2060", "\uFEFF"}) {
                EXPECT_FALSE(contains(text, nonBreaking)) << "non-breaking space";
            }
            EXPECT_FALSE(contains(text, "\"")) << "straight double quote";
            EXPECT_FALSE(contains(text, "‘"));
            if (language == "fr" && straightApostropheInFrench.count(entry.name) > 0) {
                EXPECT_FALSE(contains(text, "’"));
            } else {
                EXPECT_FALSE(contains(text, "'")) << "straight apostrophe";
            }
            EXPECT_FALSE(contains(text, "...")) << "three dots for an ellipsis";
            EXPECT_FALSE(contains(text, "–")) << "en dash";
            EXPECT_FALSE(contains(text, " - ")) << "hyphen for a dash";
            EXPECT_FALSE(contains(text, "--"));
            expectSpaced(text, "—", true, true);
            expectSpaced(text, "▸", true, true);
            expectSpaced(text, "·", true, true);
            EXPECT_FALSE(contains(text, " ,"));
            EXPECT_FALSE(contains(text, " ."));

            const auto words = text::words(text::lowercased(text));
            const auto hasWord = [&](std::initializer_list<std::string_view> banned) {
                return std::any_of(words.begin(), words.end(), [&](const std::string& word) {
                    return std::find(banned.begin(), banned.end(), word) != banned.end();
                });
            };
            if (language == "en") {
                for (const char* foreign : {"«", "»", "„"}) {
                    EXPECT_FALSE(contains(text, foreign));
                }
                expectPaired(text, "“", "”");
            } else if (language == "fr") {
                for (const char* foreign : {"“", "”", "„"}) {
                    EXPECT_FALSE(contains(text, foreign));
                }
                expectPaired(text, "«", "»");
                expectSpaced(text, "«", false, true);
                expectSpaced(text, "»", true, false);
                expectSpaced(text, ":", true, false);
                expectSpaced(text, "?", true, false);
                EXPECT_FALSE(hasWord({"tu", "toi", "ton", "ta", "tes", "te"})) << "French says vous";
            } else {
                for (const char* foreign : {"«", "»", "”"}) {
                    EXPECT_FALSE(contains(text, foreign));
                }
                expectPaired(text, "„", "“");
                EXPECT_FALSE(hasWord({"du", "dich", "dir", "dein", "deine", "deinen", "deiner", "deines"}))
                    << "German says Sie";
            }
        }
    }
}

TEST(StringsTable, EveryCodeButDeAndFrReadsEnglish) {
    for (const auto& entry : allTexts()) {
        SCOPED_TRACE(entry.name);
        const std::string english = entry.make("en");
        for (const std::string_view code : {"", "DE", "de-CH", "FR", "fr_FR", "it", "english"}) {
            EXPECT_EQ(entry.make(code), english) << code;
        }
    }
}

TEST(StringsLanguage, TakesTheFirstSupportedPreferredLanguage) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"de-CH", "en-US"}, "de"},
        {{"zh-Hans", "fr-FR"}, "fr"},
        {{"EN-GB"}, "en"},
        {{"it-IT"}, "en"},
        {{}, "en"},
        {{"f", "", "Fr"}, "fr"},
        {{"deu", "fr"}, "de"},
        {{"e"}, "en"},
    };
    for (const auto& [preferred, expected] : cases) {
        std::string trace;
        for (const auto& entry : preferred) {
            trace += entry + ",";
        }
        SCOPED_TRACE(trace);
        EXPECT_EQ(Strings::language(preferred), expected);
    }
    EXPECT_EQ(
        std::vector<std::string_view>(Strings::supportedLanguages.begin(), Strings::supportedLanguages.end()),
        (std::vector<std::string_view>{"en", "de", "fr"}));
}

Strings::EnvironmentLookup environmentOf(std::map<std::string, std::string> variables) {
    return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
        const auto found = variables.find(std::string(name));
        if (found == variables.end()) {
            return std::nullopt;
        }
        return found->second;
    };
}

TEST(StringsLanguage, ReadsTheSessionLanguagesInGettextOrder) {
    const auto all = environmentOf({{"LANGUAGE", "it:fr_CH::de"},
                                    {"LC_ALL", ""},
                                    {"LC_MESSAGES", "de_DE.UTF-8"},
                                    {"LANG", "en_US.UTF-8"}});
    EXPECT_EQ(Strings::preferredLanguages(all),
              (std::vector<std::string>{"it", "fr_CH", "de", "de_DE.UTF-8", "en_US.UTF-8"}));

    const std::vector<std::pair<std::map<std::string, std::string>, std::string>> cases{
        {{}, "en"},
        {{{"LANG", "de_CH.UTF-8"}}, "de"},
        {{{"LANG", "de_CH.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, "fr"},
        {{{"LANG", "fr_FR.UTF-8"}, {"LC_ALL", "de_AT.UTF-8"}}, "de"},
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "fr:de"}}, "fr"},
        {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "it:pt"}}, "de"},
        {{{"LANG", "C.UTF-8"}}, "en"},
        {{{"LC_ALL", "POSIX"}, {"LANG", "fr_BE"}}, "fr"},
    };
    for (const auto& [variables, expected] : cases) {
        std::string trace;
        for (const auto& [name, value] : variables) {
            trace += name + "=" + value + " ";
        }
        SCOPED_TRACE(trace);
        EXPECT_EQ(Strings::systemLanguage(environmentOf(variables)), expected);
    }
}

TEST(StringsLanguage, NamesEachLanguageInItself) {
    const std::vector<std::pair<std::string_view, std::string>> cases{{"de", "Deutsch"}, {"fr", "Français"},
                                                                      {"en", "English"}, {"DE", "English"},
                                                                      {"pt", "English"}, {"", "English"}};
    for (const auto& [code, name] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Strings::languageName(code), name);
    }
}

TEST(StringsCounted, SingularForOneAndDigitsOtherwise) {
    struct Case {
        std::function<std::string(int64_t, std::string_view)> make;
        int64_t count;
        std::string_view language;
        std::string expected;
    };
    const std::vector<Case> cases{
        {Strings::filesWaiting, 0, "en", "0 files are waiting."},
        {Strings::filesWaiting, 1, "en", "1 file is waiting."},
        {Strings::filesWaiting, 12, "en", "12 files are waiting."},
        {Strings::filesWaiting, -3, "en", "-3 files are waiting."},
        {Strings::filesWaiting, 1234567, "en", "1234567 files are waiting."},
        {Strings::filesWaiting, 1, "de", "1 Datei wartet."},
        {Strings::filesWaiting, 2, "de", "2 Dateien warten."},
        {Strings::filesWaiting, 1, "fr", "1 fichier en attente."},
        {Strings::filesWaiting, 0, "fr", "0 fichiers en attente."},
        {Strings::filesWaitingShort, 1, "en", "1 file waiting"},
        {Strings::filesWaitingShort, 5, "en", "5 files waiting"},
        {Strings::filesWaitingShort, 1, "fr", "1 fichier en attente"},
        {Strings::filesWaitingShort, 5, "fr", "5 fichiers en attente"},
        {Strings::filesWaitingShort, 1, "de", "1 Datei wartet"},
        {Strings::filesWaitingShort, 5, "de", "5 Dateien warten"},
        {Strings::folderLimitReached, 20, "en",
         "Orrinel watches up to 20 folders. Remove one before adding another."},
        {Strings::folderLimitReached, 20, "de",
         "Orrinel überwacht bis zu 20 Ordner. Entfernen Sie einen, bevor Sie einen weiteren hinzufügen."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.make(c.count, c.language), c.expected);
    }
}

TEST(StringsCounted, MenuStatusPicksTheWordByTheFolderCount) {
    EXPECT_EQ(Strings::menuStatus(3, 0, "en"), "Watching 3 folders · 0 renamed");
    EXPECT_EQ(Strings::menuStatus(1, 1, "en"), "Watching 1 folder · 1 renamed");
    EXPECT_EQ(Strings::menuStatus(3, 0, "de"), "3 Ordner überwacht · 0 umbenannt");
    EXPECT_EQ(Strings::menuStatus(1, 1, "de"), "1 Ordner überwacht · 1 umbenannt");
    EXPECT_EQ(Strings::menuStatus(1, 1, "fr"), "1 dossier surveillé · 1 renommés");
    EXPECT_EQ(Strings::menuStatus(0, 5, "fr"), "0 dossiers surveillés · 5 renommés");
}

TEST(StringsNames, QuoteFolderAndFileNamesAsEachLanguageDoes) {
    EXPECT_EQ(Strings::alreadyWatched("Downloads", "en"), "Downloads is already being watched.");
    EXPECT_EQ(Strings::alreadyWatched("Downloads", "fr"), "« Downloads » est déjà surveillé.");
    EXPECT_EQ(Strings::alreadyWatched("Downloads", "de"), "„Downloads“ wird bereits überwacht.");
    EXPECT_EQ(Strings::addFolderNamed("Scans", "en"), "Add Scans");
    EXPECT_EQ(Strings::addFolderNamed("Scans", "fr"), "Ajouter « Scans »");
    EXPECT_EQ(Strings::addFolderNamed("Scans", "de"), "„Scans“ hinzufügen");
    EXPECT_EQ(Strings::lostAccessTo("Scans", "en"), "Orrinel has lost access to Scans.");
    EXPECT_EQ(Strings::lostAccessTo("Scans", "fr"), "Orrinel n’a plus accès à « Scans ».");
    EXPECT_EQ(Strings::lostAccessTo("Scans", "de"), "Orrinel hat den Zugriff auf „Scans“ verloren.");
    EXPECT_EQ(
        Strings::folderInsideWatched("Home", "en"),
        "That folder is inside Home, which Orrinel already watches — subfolders are included, so there is "
        "nothing more to do.");
    EXPECT_EQ(Strings::folderInsideWatched("Home", "fr"),
              "Ce dossier se trouve dans « Home », déjà surveillé par Orrinel — les sous-dossiers sont "
              "inclus, il n’y "
              "a donc rien à faire.");
    EXPECT_EQ(Strings::folderInsideWatchedShort("Home", "de"),
              "Dieser Ordner liegt in „Home“, das Orrinel bereits überwacht.");
    EXPECT_EQ(Strings::renamedWithDifferentName("A 2.pdf", "en"),
              "That name was taken, so the file is now called “A 2.pdf”.");
    EXPECT_EQ(Strings::redoneWithDifferentName("A 2.pdf", "fr"),
              "Le nom voulu était pris : le fichier s’appelle désormais « A 2.pdf ».");
    EXPECT_EQ(Strings::undoneWithDifferentName("A 2.pdf", "de"),
              "Der ursprüngliche Name war belegt, daher heisst die Datei jetzt „A 2.pdf“.");
}

TEST(StringsNames, InsertTheArgumentAsGiven) {
    // Names are neither trimmed, shortened nor escaped, even when they hold quotation marks or braces.
    const std::string odd = " «x» {title} \"q\" ";
    EXPECT_EQ(Strings::addFolderNamed(odd, "en"), "Add " + odd);
    EXPECT_EQ(Strings::alreadyWatched("", "fr"), "«  » est déjà surveillé.");
    const std::string longName(300, 'n');
    EXPECT_EQ(Strings::renamedWithDifferentName(longName, "de"),
              "Der Name war belegt, daher heisst die Datei jetzt „" + longName + "“.");
}

TEST(StringsFixed, WordingsThatMustNotDrift) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases{
        {Strings::undo("de"), Strings::undone("de"), "Widerrufen"},
        {Strings::options("fr"), Strings::settingsTab("fr"), "Réglages"},
        {Strings::options("de"), Strings::settingsTab("de"), "Einstellungen"},
        {Strings::showMascotInMenuBar("en"), "Show the tumbit in the menu bar", ""},
        {Strings::showMascotInMenuBar("fr"), "Afficher le tumbit dans la barre des menus", ""},
        {Strings::showMascotInMenuBar("de"), "Tumbel in der Menüleiste zeigen", ""},
        {Strings::done("fr"), "Terminé", ""},
        {Strings::done("it"), "Done", ""},
        {Strings::getStarted("de"), "Los geht’s", ""},
        {Strings::getStarted("fr"), "C’est parti", ""},
        {Strings::addFolderEllipsis("en"), "Add folder…", ""},
        {Strings::pickAgain("en"), "Pick it again…", ""},
        {Strings::batteryHint("de"),
         "Schalten Sie „Auch im Batteriebetrieb umbenennen“ ein — oder schließen Sie den Mac ans Stromnetz "
         "an.",
         ""},
        {Strings::loginItemNotAllowed("en"),
         "macOS is not launching Orrinel at login yet. Allow it in System Settings ▸ General ▸ Login Items.",
         ""},
        {Strings::noFoldersExplanation("fr"),
         "Choisissez un dossier — « Téléchargements », par exemple — et Orrinel renommera les nouveaux "
         "fichiers "
         "d’après leur contenu.",
         ""},
    };
    for (const auto& [actual, expected, alsoExpected] : cases) {
        EXPECT_EQ(actual, expected);
        if (!alsoExpected.empty()) {
            EXPECT_EQ(actual, alsoExpected);
        }
    }
    // The battery hint names the switch by its own label.
    for (const std::string_view language : {"en", "fr", "de"}) {
        SCOPED_TRACE(language);
        EXPECT_TRUE(contains(Strings::batteryHint(language), Strings::renameOnBatteryPowerToo(language)));
    }
}

TEST(StringsFixed, TwinNamesGiveTheSameText) {
    for (const std::string_view language : {"en", "fr", "de", "", "DE", "xx"}) {
        SCOPED_TRACE(language);
        EXPECT_EQ(Strings::resume(language), Strings::resumeMenu(language));
        for (const int64_t count : {-1, 0, 1, 2, 99}) {
            EXPECT_EQ(Strings::filesWaiting(count, language), Strings::filesWaitingNotice(count, language));
        }
    }
    EXPECT_EQ(Strings::resumeMenu("fr"), "Reprendre");
    EXPECT_EQ(Strings::resumeMenu("de"), "Fortsetzen");
}

// The refusals are owned by UndoFailure; the table must give its texts, every one of them, and nothing else.
TEST(StringsTwins, UndoAndRedoRefusalsAreThoseOfUndoFailure) {
    using Text = std::function<std::string(std::string_view)>;
    const std::vector<std::tuple<UndoFailure, Text, Text>> cases{
        {UndoFailure::fileMissing, Strings::undoFileMissing, Strings::undoFileMissing},
        {UndoFailure::renamedSinceBySomeoneElse, Strings::undoRenamedSince, Strings::redoRenamedSince},
        {UndoFailure::supersededByLaterRename, Strings::undoSuperseded, Strings::redoSuperseded},
        {UndoFailure::originalNameTaken, Strings::undoOriginalNameTaken, Strings::redoNameTaken},
        {UndoFailure::folderAccessLost, Strings::undoFolderAccessLost, Strings::undoFolderAccessLost},
        {UndoFailure::agedOut, Strings::undoAgedOut, Strings::undoAgedOut},
        {UndoFailure::alreadyUndone, Strings::undoAlreadyUndone, Strings::redoAlreadyRedone},
        {UndoFailure::notUndone, Strings::undoAlreadyUndone, Strings::redoAlreadyRedone},
    };
    ASSERT_EQ(cases.size(), UndoFailure::allCases().size());
    for (const auto& [failure, undoText, redoText] : cases) {
        for (const std::string_view language : {"en", "fr", "de", "DE", ""}) {
            SCOPED_TRACE(std::string(failure.rawValue()) + " " + std::string(language));
            EXPECT_EQ(undoText(language), failure.undoMessage(language));
            EXPECT_EQ(redoText(language), failure.redoMessage(language));
        }
    }
    EXPECT_EQ(
        Strings::undoAgedOut("de"),
        "Dieser Eintrag ist aus dem Verlauf gefallen. In den Einstellungen lassen sich mehr Umbenennungen "
        "merken.");
    EXPECT_EQ(Strings::redoNameTaken("en"), "The name Orrinel gave it now belongs to a different file.");
}

TEST(StringsTwins, ModelStatesAreThoseOfModelAvailability) {
    using Text = std::function<std::string(std::string_view)>;
    const std::vector<std::tuple<ModelAvailability, Text, Text>> cases{
        {ModelAvailability::appleIntelligenceOff, Strings::intelligenceOff,
         Strings::intelligenceOffExplanation},
        {ModelAvailability::notEligible, Strings::intelligenceNotEligible,
         Strings::intelligenceNotEligibleExplanation},
        {ModelAvailability::notReady, Strings::intelligenceNotReady,
         Strings::intelligenceNotReadyExplanation},
    };
    for (const auto& [state, title, explanation] : cases) {
        for (const std::string_view language : {"en", "fr", "de", "de-CH", ""}) {
            SCOPED_TRACE(std::string(state.rawValue()) + " " + std::string(language));
            EXPECT_EQ(title(language), state.title(language));
            EXPECT_EQ(explanation(language), state.explanation(language));
        }
    }
    EXPECT_EQ(Strings::intelligenceNotReady("fr"), "Apple Intelligence se prépare encore.");
    EXPECT_EQ(Strings::intelligenceNotReady("it"), "Apple Intelligence is still getting ready.");
}

TEST(StringsTwins, DownloadFailuresAreThoseOfVLMDownloadFailure) {
    using Text = std::function<std::string(std::string_view)>;
    const std::vector<std::pair<VLMDownloadFailure, Text>> cases{
        {VLMDownloadFailure::offline, Strings::downloadOffline},
        {VLMDownloadFailure::checksumMismatch, Strings::downloadDamaged},
        {VLMDownloadFailure::diskFull, Strings::downloadDiskFull},
        {VLMDownloadFailure::other, Strings::downloadFailed},
    };
    ASSERT_EQ(cases.size(), VLMDownloadFailure::allCases().size());
    for (const auto& [failure, text] : cases) {
        for (const std::string_view language : {"en", "fr", "de", "DE", ""}) {
            SCOPED_TRACE(std::string(failure.rawValue()) + " " + std::string(language));
            EXPECT_EQ(text(language), failure.message(language));
        }
    }
    EXPECT_EQ(Strings::downloadDiskFull("fr"), "Pas assez d'espace libre pour le téléchargement.");
}

TEST(StringsTwins, FieldHelpIsThatOfNameToken) {
    using Text = std::function<std::string(std::string_view)>;
    const std::vector<std::pair<NameToken, Text>> cases{
        {NameToken::date, Strings::fieldHelpDate},         {NameToken::title, Strings::fieldHelpTitle},
        {NameToken::sender, Strings::fieldHelpSender},     {NameToken::subject, Strings::fieldHelpSubject},
        {NameToken::amount, Strings::fieldHelpAmount},     {NameToken::kind, Strings::fieldHelpKind},
        {NameToken::original, Strings::fieldHelpOriginal},
    };
    ASSERT_EQ(cases.size(), NameToken::allCases().size());
    for (const auto& [token, text] : cases) {
        for (const std::string_view language : {"en", "fr", "de", "Fr", ""}) {
            SCOPED_TRACE(std::string(token.rawValue()) + " " + std::string(language));
            EXPECT_EQ(text(language), token.help(language));
        }
    }
    EXPECT_EQ(Strings::fieldHelpTitle("fr"), "Ce dont il s’agit — « Facture », « Bail ».");
}

} // namespace
} // namespace orrinel
