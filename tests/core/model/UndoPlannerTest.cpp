#include "core/model/UndoPlanner.h"

#include "harness/FakeFileSystem.h"

#include <gtest/gtest.h>

namespace orrinel {
namespace {

namespace fs = std::filesystem;

const fs::path folder = "/home/ada/Downloads";
const FileIdentity fileID{"101", "vol"};
const FileIdentity otherID{"202", "vol"};

JournalEntry renameOf(std::string originalName, std::string newName, FileIdentity identity = fileID) {
    return JournalEntry{Uuid::random(),     Uuid::random(),     std::move(originalName),
                        std::move(newName), Date{500},          std::move(identity),
                        FileKind::pdf,      NamingBasis::model, 0.9};
}

class UndoPlannerTest : public ::testing::Test {
protected:
    UndoOutcome undo(const JournalEntry& entry, std::optional<fs::path> where = folder) const {
        return planner.planUndo(entry, journal, where, files);
    }
    UndoOutcome redo(const JournalEntry& entry, std::optional<fs::path> where = folder) const {
        return planner.planRedo(entry, journal, where, files);
    }
    JournalEntry recorded(JournalEntry entry) {
        journal.record(entry);
        return entry;
    }

    UndoPlanner planner;
    RenameJournal journal;
    // Linux volumes tell names apart by case: the planner must find a file by its folded name itself.
    FakeFileSystem files{FakeFileSystem::Names::exact};
};

TEST_F(UndoPlannerTest, UndoRestoresTheOriginalNameWhenItIsFree) {
    const auto entry = recorded(renameOf("Scan.pdf", "ACME Invoice.pdf"));
    files.addFile(folder / "ACME Invoice.pdf", fileID);
    files.addFile(folder / "Other.pdf", otherID);
    EXPECT_EQ(undo(entry),
              UndoOutcome::perform(UndoAction::restore(folder / "ACME Invoice.pdf", "Scan.pdf")));
}

TEST_F(UndoPlannerTest, StateChecksComeFirst) {
    auto undone = renameOf("Scan.pdf", "ACME Invoice.pdf");
    undone.undoState = UndoState::undone;
    // Refused as undone even though the journal no longer holds it.
    EXPECT_EQ(undo(undone), UndoOutcome::refuse(UndoFailure::alreadyUndone));
    for (UndoState state : {UndoState::undoable, UndoState::unavailable}) {
        SCOPED_TRACE(state.rawValue());
        auto entry = renameOf("Scan.pdf", "ACME Invoice.pdf");
        entry.undoState = state;
        EXPECT_EQ(redo(entry), UndoOutcome::refuse(UndoFailure::notUndone));
    }
    EXPECT_EQ(files.calls(), 0);
}

TEST_F(UndoPlannerTest, AgedOutAndNoFolderAreRefusedWithoutTouchingTheDisk) {
    files.addFile(folder / "ACME Invoice.pdf", fileID);
    const auto gone = renameOf("Scan.pdf", "ACME Invoice.pdf");
    EXPECT_EQ(undo(gone, std::nullopt), UndoOutcome::refuse(UndoFailure::agedOut));
    auto undoneGone = gone;
    undoneGone.undoState = UndoState::undone;
    EXPECT_EQ(redo(undoneGone), UndoOutcome::refuse(UndoFailure::agedOut));

    const auto kept = recorded(renameOf("Scan.pdf", "ACME Invoice.pdf"));
    EXPECT_EQ(undo(kept, std::nullopt), UndoOutcome::refuse(UndoFailure::folderAccessLost));
    journal.setUndoState(kept.id, UndoState::undone);
    EXPECT_EQ(redo(*journal.entry(kept.id), std::nullopt),
              UndoOutcome::refuse(UndoFailure::folderAccessLost));
    EXPECT_EQ(files.calls(), 0);
}

TEST_F(UndoPlannerTest, OnlyANewerEntryInForceForTheSameFileSupersedes) {
    const auto older = recorded(renameOf("Scan.pdf", "Invoice.pdf"));
    const auto other = recorded(renameOf("Photo.jpg", "Beach.jpg", otherID));
    files.addFile(folder / "Invoice.pdf", fileID);
    EXPECT_TRUE(undo(older).action()); // a newer entry for another file does not stop it

    for (UndoState state : {UndoState::undoable, UndoState::unavailable}) {
        SCOPED_TRACE(state.rawValue());
        RenameJournal saved = journal;
        auto newer = renameOf("Invoice.pdf", "ACME Invoice.pdf");
        newer.undoState = state;
        journal.record(newer);
        EXPECT_EQ(undo(older), UndoOutcome::refuse(UndoFailure::supersededByLaterRename));
        journal.setUndoState(newer.id, UndoState::undone);
        EXPECT_EQ(undo(older), UndoOutcome::perform(UndoAction::restore(folder / "Invoice.pdf", "Scan.pdf")));
        journal = saved;
    }
    (void)other;
}

TEST_F(UndoPlannerTest, FileMovedBelowTheFolderIsFoundAndItsOwnFolderListed) {
    const auto entry = recorded(renameOf("Scan.pdf", "Invoice.pdf"));
    files.addFolder(folder / "2026" / "July");
    files.addFile(folder / "2026" / "July" / "Invoice.pdf", fileID);
    files.addFile(folder / "Scan.pdf",
                  otherID); // taken in the watched folder, free where the file is now
    files.failListing(folder, FileSystemError::permissionDenied(folder.string()));
    EXPECT_EQ(undo(entry), UndoOutcome::perform(
                               UndoAction::restore(folder / "2026" / "July" / "Invoice.pdf", "Scan.pdf")));
}

TEST_F(UndoPlannerTest, ACandidateThatIsAnotherFileIsPassedOver) {
    const auto entry = recorded(renameOf("Scan.pdf", "Invoice.pdf"));
    files.addFile(folder / "Invoice.pdf", otherID);
    files.addFile(folder / "sub" / "Invoice.pdf", fileID);
    EXPECT_EQ(planner.locate(entry, folder, files), folder / "sub" / "Invoice.pdf");

    files.failAttributes(folder / "Invoice.pdf", FileSystemError::notFound("Invoice.pdf"));
    EXPECT_EQ(planner.locate(entry, folder, files), folder / "sub" / "Invoice.pdf");
}

TEST_F(UndoPlannerTest, MissingFileIsRefused) {
    const auto entry = recorded(renameOf("Scan.pdf", "Invoice.pdf"));
    files.addFile(folder / "Invoice.pdf", otherID);
    EXPECT_EQ(planner.locate(entry, folder, files), std::nullopt);
    EXPECT_EQ(undo(entry), UndoOutcome::refuse(UndoFailure::fileMissing));
}

TEST_F(UndoPlannerTest, NameIsComparedFoldedWithTheGivenName) {
    const auto entry = recorded(renameOf("Scan.pdf", "Invoice.pdf"));
    files.addFile(folder / "INVOICE.pdf", fileID);
    EXPECT_EQ(undo(entry), UndoOutcome::perform(UndoAction::restore(folder / "INVOICE.pdf", "Scan.pdf")));

    // Edited: found under the edited name, then refused because it is not the
    // given name.
    auto edited = recorded(renameOf("Draft.pdf", "Letter.pdf", otherID));
    journal.setEditedAs(edited.id, "My letter.pdf");
    files.addFile(folder / "My letter.pdf", otherID);
    EXPECT_EQ(planner.locate(*journal.entry(edited.id), folder, files), folder / "My letter.pdf");
    EXPECT_EQ(undo(*journal.entry(edited.id)), UndoOutcome::refuse(UndoFailure::renamedSinceBySomeoneElse));
}

TEST_F(UndoPlannerTest, CollisionOutcomesBecomeActionsOrRefusals) {
    struct Row {
        const char* label;
        std::string original;
        std::string given;
        std::vector<std::string> others;
        UndoOutcome expected;
    };
    std::vector<std::string> allTaken{"Report.pdf"};
    for (int n = 2; n <= 50; ++n) {
        allTaken.push_back("Report " + std::to_string(n) + ".pdf");
    }
    const std::vector<Row> rows{
        {"taken in another case",
         "Report.pdf",
         "Q3 Report.pdf",
         {"report.pdf"},
         UndoOutcome::perform(
             UndoAction::restoreWithSuffix(folder / "Q3 Report.pdf", "Report 2.pdf", "Report.pdf"))},
        {"case-only rename",
         "Report.pdf",
         "report.pdf",
         {},
         UndoOutcome::perform(UndoAction::restoreCaseOnly(folder / "report.pdf", "Report.pdf"))},
        {"all variants taken", "Report.pdf", "Q3 Report.pdf", allTaken,
         UndoOutcome::refuse(UndoFailure::originalNameTaken)},
        {"already the first free variant",
         "Report.pdf",
         "Report 2.pdf",
         {"Report.pdf"},
         UndoOutcome::refuse(UndoFailure::alreadyUndone)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        RenameJournal rowJournal;
        FakeFileSystem rowFiles{FakeFileSystem::Names::exact};
        const auto entry = renameOf(row.original, row.given);
        rowJournal.record(entry);
        rowFiles.addFile(folder / row.given, fileID);
        int other = 1000;
        for (const auto& name : row.others) {
            rowFiles.addFile(folder / name, FileIdentity{std::to_string(other++), "vol"});
        }
        EXPECT_EQ(planner.planUndo(entry, rowJournal, folder, rowFiles), row.expected);
    }
}

TEST_F(UndoPlannerTest, UnlistableFolderIsAccessLost) {
    const auto entry = recorded(renameOf("Scan.pdf", "Invoice.pdf"));
    files.addFile(folder / "Invoice.pdf", fileID);
    files.failListing(folder, FileSystemError::permissionDenied(folder.string()));
    EXPECT_EQ(undo(entry), UndoOutcome::refuse(UndoFailure::folderAccessLost));
    journal.setUndoState(entry.id, UndoState::undone);
    files.addFile(folder / "Scan.pdf", fileID);
    EXPECT_EQ(redo(*journal.entry(entry.id)), UndoOutcome::refuse(UndoFailure::folderAccessLost));
}

TEST_F(UndoPlannerTest, RedoLooksForTheRestoredNameAndGivesTheNewNameBack) {
    auto entry = recorded(renameOf("Scan.pdf", "Invoice.pdf"));
    journal.setUndoState(entry.id, UndoState::undone, "Scan 2.pdf");
    entry = *journal.entry(entry.id);
    files.addFile(folder / "Scan 2.pdf", fileID);
    files.addFile(folder / "Scan.pdf", otherID);
    EXPECT_EQ(planner.locate(entry, folder, files), folder / "Scan 2.pdf");
    EXPECT_EQ(redo(entry), UndoOutcome::perform(UndoAction::restore(folder / "Scan 2.pdf", "Invoice.pdf")));

    files.addFile(folder / "invoice.PDF", FileIdentity{"303", "vol"});
    EXPECT_EQ(redo(entry), UndoOutcome::perform(UndoAction::restoreWithSuffix(
                               folder / "Scan 2.pdf", "Invoice 2.pdf", "Invoice.pdf")));
}

TEST_F(UndoPlannerTest, RedoRefusesAFileRenamedSinceTheUndo) {
    auto entry = recorded(renameOf("Scan.pdf", "Invoice.pdf"));
    journal.setUndoState(entry.id, UndoState::undone);
    entry = *journal.entry(entry.id);
    files.addFile(folder / "Renamed by hand.pdf", fileID);
    EXPECT_EQ(redo(entry), UndoOutcome::refuse(UndoFailure::renamedSinceBySomeoneElse));

    // A name typed while undone becomes the expected one.
    journal.setUndoState(entry.id, UndoState::undone, "Renamed by hand.pdf");
    EXPECT_EQ(redo(*journal.entry(entry.id)),
              UndoOutcome::perform(UndoAction::restore(folder / "Renamed by hand.pdf", "Invoice.pdf")));
}

} // namespace
} // namespace orrinel
