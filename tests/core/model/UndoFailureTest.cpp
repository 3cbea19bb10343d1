#include "core/model/UndoFailure.h"

#include "core/model/UndoOutcome.h"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

namespace orrinel {
namespace {

TEST(UndoFailure, RawValuesAreTheCaseNamesInOrder) {
    std::vector<std::string_view> raw;
    for (UndoFailure failure : UndoFailure::allCases()) {
        raw.push_back(failure.rawValue());
        EXPECT_EQ(UndoFailure::fromRawValue(failure.rawValue()), failure);
    }
    EXPECT_EQ(raw, (std::vector<std::string_view>{"fileMissing", "renamedSinceBySomeoneElse",
                                                  "supersededByLaterRename", "originalNameTaken",
                                                  "folderAccessLost", "agedOut", "alreadyUndone", "notUndone",
                                                  "historyNotSaved"}));
    EXPECT_EQ(UndoFailure::fromRawValue("AgedOut"), std::nullopt);
    EXPECT_EQ(UndoFailure::fromRawValue(""), std::nullopt);
    std::unordered_set<UndoFailure> set(UndoFailure::allCases().begin(), UndoFailure::allCases().end());
    EXPECT_EQ(set.size(), 9u);
}

TEST(UndoFailure, OnlyExactGermanAndFrenchCodesLeaveEnglish) {
    const UndoFailure failure = UndoFailure::agedOut;
    const std::string_view english =
        "That entry has dropped out of the history. Settings can remember more renames.";
    EXPECT_EQ(
        failure.undoMessage("de"),
        "Dieser Eintrag ist aus dem Verlauf gefallen. In den Einstellungen lassen sich mehr Umbenennungen "
        "merken.");
    EXPECT_EQ(failure.undoMessage("fr"),
              "Cette entrée est sortie de l’historique. Les réglages permettent d’en mémoriser davantage.");
    for (const char* code : {"en", "", "DE", "Fr", "fr-CH", "de_DE", "it"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(failure.undoMessage(code), english);
        EXPECT_EQ(failure.redoMessage(code), english);
    }
}

TEST(UndoFailure, UndoAndRedoTextsDifferWhereTheActionMatters) {
    struct Row {
        UndoFailure failure;
        const char* language;
        std::string_view undo;
        std::string_view redo;
    };
    const Row rows[] = {
        {UndoFailure::renamedSinceBySomeoneElse, "en",
         "That file has been renamed again since. Undo the later rename first.",
         "That file has been renamed since it was undone. The newer name stands."},
        {UndoFailure::supersededByLaterRename, "fr",
         "Orrinel a renommé ce fichier une nouvelle fois ensuite. Annulez d’abord l’entrée la plus récente.",
         "Orrinel a renommé ce fichier une nouvelle fois ensuite. L’entrée la plus récente prévaut."},
        {UndoFailure::originalNameTaken, "de",
         "Der ursprüngliche Name gehört inzwischen einer anderen Datei.",
         "Der Name von Orrinel gehört inzwischen einer anderen Datei."},
        {UndoFailure::folderAccessLost, "fr",
         "Orrinel n’a plus accès au dossier de ce fichier. Sélectionnez-le à nouveau dans l’onglet « "
         "Dossiers ».",
         "Orrinel n’a plus accès au dossier de ce fichier. Sélectionnez-le à nouveau dans l’onglet « "
         "Dossiers »."},
        {UndoFailure::folderAccessLost, "de",
         "Orrinel hat den Zugriff auf den Ordner dieser Datei verloren. Wählen Sie ihn im Reiter „Ordner“ "
         "erneut "
         "aus.",
         "Orrinel hat den Zugriff auf den Ordner dieser Datei verloren. Wählen Sie ihn im Reiter „Ordner“ "
         "erneut "
         "aus."},
        {UndoFailure::fileMissing, "fr", "Ce fichier n’est plus là où Orrinel l’a vu pour la dernière fois.",
         "Ce fichier n’est plus là où Orrinel l’a vu pour la dernière fois."},
        // Undo shares the "already undone" text, redo the "already has the name" text.
        {UndoFailure::alreadyUndone, "en", "That rename has already been undone.",
         "That file already has the name Orrinel gave it."},
        {UndoFailure::notUndone, "de", "Diese Umbenennung wurde bereits widerrufen.",
         "Diese Datei trägt bereits den Namen von Orrinel."},
        {UndoFailure::notUndone, "fr", "Ce renommage a déjà été annulé.",
         "Ce fichier porte déjà le nom donné par Orrinel."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.failure.rawValue()) + " " + row.language);
        EXPECT_EQ(row.failure.undoMessage(row.language), row.undo);
        EXPECT_EQ(row.failure.redoMessage(row.language), row.redo);
    }
}

TEST(UndoFailure, EveryCaseHasThreeDistinctNonEmptyTexts) {
    for (UndoFailure failure : UndoFailure::allCases()) {
        SCOPED_TRACE(failure.rawValue());
        for (auto message : {&UndoFailure::undoMessage, &UndoFailure::redoMessage}) {
            const std::set<std::string_view> texts{(failure.*message)("en"), (failure.*message)("fr"),
                                                   (failure.*message)("de")};
            EXPECT_EQ(texts.size(), 3u);
            EXPECT_EQ(texts.count(""), 0u);
        }
    }
}

TEST(UndoOutcome, EqualityAndAccessors) {
    const auto restore = UndoAction::restore("/d/Invoice.pdf", "Scan.pdf");
    const auto outcome = UndoOutcome::perform(restore);
    EXPECT_EQ(outcome.action(), restore);
    EXPECT_EQ(outcome.failure(), std::nullopt);
    EXPECT_EQ(outcome.action()->from(), std::filesystem::path("/d/Invoice.pdf"));
    EXPECT_EQ(outcome.action()->to(), "Scan.pdf");

    EXPECT_NE(outcome, UndoOutcome::perform(UndoAction::restoreCaseOnly("/d/Invoice.pdf", "Scan.pdf")));
    EXPECT_NE(outcome, UndoOutcome::perform(UndoAction::restore("/d/Invoice.pdf", "scan.pdf")));
    EXPECT_NE(UndoOutcome::perform(UndoAction::restoreWithSuffix("/d/a.pdf", "b 2.pdf", "b.pdf")),
              UndoOutcome::perform(UndoAction::restoreWithSuffix("/d/a.pdf", "b 2.pdf", "B.pdf")));

    const auto refused = UndoOutcome::refuse(UndoFailure::agedOut);
    EXPECT_EQ(refused.failure(), UndoFailure::agedOut);
    EXPECT_EQ(refused.action(), std::nullopt);
    EXPECT_EQ(refused, UndoOutcome::refuse(UndoFailure::agedOut));
    EXPECT_NE(refused, UndoOutcome::refuse(UndoFailure::notUndone));
}

} // namespace
} // namespace orrinel
