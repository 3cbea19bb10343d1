/*
 * Checks what can be done with a rename after it has happened: undo, redo, a new name typed by
 * hand, and finding the file's current path. Rig builds an engine with one registered folder, and
 * its renamed helper places a file and a matching journal entry as if the engine had renamed it.
 * Each test then calls the engine and looks at three things: the returned result, the file in the
 * fake file system, and the entry in the journal. Refusals matter as much as successes, because
 * some of them change the entry and others must leave it alone.
 */
#include "core/engine/RenameEngine.h"
#include "core/model/MutableClock.h"
#include "harness/FakeFileSystem.h"

#include <gtest/gtest.h>

namespace orrinel {
namespace {

namespace fs = std::filesystem;

const Uuid folderA = *Uuid::parse("00000000-0000-0000-0000-00000000000A");

// A registered folder and its journal; a table of cases makes one per case.
struct Rig {
    Rig() {
        fileSystem->addFolder("/in");
        WatchedFolder folder;
        folder.id = folderA;
        folder.name = "In";
        folder.displayPath = "/in";
        engine.setFolders({{folder, "/in"}});
    }

    // A file the engine renamed from `original` to `given`.
    Uuid renamed(const std::string& original, const std::string& given) {
        // The file is written straight under its new name; no rename takes place. Its attributes
        // are read below, so it has to exist before the entry is filled in.
        fileSystem->write("/in/" + given, "content of " + given, Date{500});
        JournalEntry entry;
        entry.id = Uuid::random();
        entry.folderID = folderA;
        entry.originalName = original;
        entry.newName = given;
        entry.at = Date{900};
        // The entry must carry the identity of the real file, which stays the same when the name
        // changes.
        entry.identity = fileSystem->attributes("/in/" + given)->identity;
        entry.kind = FileKind::fromFileName(given);
        entry.basis = NamingBasis::model;
        entry.confidence = 0.9;
        // A copy is extended and handed back through setJournal, which keeps the entries of
        // earlier calls.
        RenameJournal journal = engine.journal();
        journal.record(entry);
        engine.setJournal(journal);
        return entry.id;
    }

    // Dereferences without a check, so the id must be one that renamed returned and that is still
    // in the journal.
    JournalEntry entry(const Uuid& id) const { return *engine.journal().entry(id); }

    // Declared before the engine, as is the clock: members are initialised in order of
    // declaration, and the engine's initialiser uses both.
    std::shared_ptr<FakeFileSystem> fileSystem = std::make_shared<FakeFileSystem>();
    std::shared_ptr<MutableClock> clock = std::make_shared<MutableClock>(Date{1000});
    RenameEngine engine{fileSystem, nullptr, nullptr, nullptr, clock, Settings{}, RenameJournal{}, 0.0};
};

// Inherits from Rig so that tests use its members directly, while a table test can still make a
// Rig of its own for each row.
class History : public ::testing::Test, public Rig {};

TEST_F(History, UndoGivesTheOldNameBackAndRedoAppliesTheRenameAgain) {
    const Uuid id = renamed("scan.pdf", "Acme Invoice.pdf");
    // Copied first, because the result carries the entry as it was before the undo and the call
    // changes the one in the journal.
    const JournalEntry before = entry(id);
    EXPECT_EQ(engine.undo(id, fs::path("/in")),
              RenameEngine::UndoResult{RenameEngine::UndoResult::Undone{before}});
    EXPECT_TRUE(fileSystem->exists("/in/scan.pdf"));
    EXPECT_EQ(entry(id).undoState, UndoState::undone);
    EXPECT_EQ(entry(id).undoneAs, "scan.pdf");

    // Taken again for the same reason: the redo result carries the entry in its undone state.
    const JournalEntry undone = entry(id);
    EXPECT_EQ(engine.redo(id, fs::path("/in")),
              RenameEngine::RedoResult{RenameEngine::RedoResult::Redone{undone}});
    EXPECT_TRUE(fileSystem->exists("/in/Acme Invoice.pdf"));
    EXPECT_EQ(entry(id).undoState, UndoState::undoable);
}

TEST_F(History, UndoRefusalsMarkTheEntryUnavailable) {
    const Uuid id = renamed("scan.pdf", "Acme Invoice.pdf");
    const auto unknown = Uuid::random();
    // An id that is not in the journal is reported as aged out.
    EXPECT_EQ(engine.undo(unknown, fs::path("/in")),
              RenameEngine::UndoResult{RenameEngine::UndoResult::Refused{UndoFailure::agedOut}});
    // No folder path means the folder cannot be reached. Unlike the unknown id, this refusal has
    // an entry to mark, and the undo is no longer offered.
    EXPECT_EQ(engine.undo(id, std::nullopt),
              RenameEngine::UndoResult{RenameEngine::UndoResult::Refused{UndoFailure::folderAccessLost}});
    EXPECT_EQ(entry(id).undoState, UndoState::unavailable);
}

TEST_F(History, ASecondUndoOfAnUndoneEntryLeavesItUndone) {
    const Uuid id = renamed("scan.pdf", "Acme Invoice.pdf");
    ASSERT_TRUE(engine.undo(id, fs::path("/in")).entry());
    // This refusal must not mark the entry unavailable as a lost folder does, or the redo below
    // would be impossible.
    EXPECT_EQ(engine.undo(id, fs::path("/in")),
              RenameEngine::UndoResult{RenameEngine::UndoResult::Refused{UndoFailure::alreadyUndone}});
    EXPECT_EQ(entry(id).undoState, UndoState::undone);
    EXPECT_EQ(entry(id).undoneAs, "scan.pdf");
    // Still undone, so it can be redone and is never taken for a file the engine may rename.
    EXPECT_TRUE(engine.redo(id, fs::path("/in")).entry());
    EXPECT_TRUE(fileSystem->exists("/in/Acme Invoice.pdf"));
}

TEST_F(History, AFailedUndoRenameIsFileMissing) {
    const Uuid id = renamed("scan.pdf", "Acme Invoice.pdf");
    // The next rename fails although the file is there, so the error reaches the engine from the
    // rename itself and not from an earlier look at the folder.
    fileSystem->setFailNextRename(FileSystemError::notFound("Acme Invoice.pdf"));
    EXPECT_EQ(engine.undo(id, fs::path("/in")),
              RenameEngine::UndoResult{RenameEngine::UndoResult::Refused{UndoFailure::fileMissing}});
    EXPECT_EQ(entry(id).undoState, UndoState::unavailable);
    EXPECT_TRUE(fileSystem->exists("/in/Acme Invoice.pdf"));
}

TEST_F(History, UndoOntoATakenNameTakesANumberedName) {
    const Uuid id = renamed("scan.pdf", "Acme Invoice.pdf");
    // Takes the original name, so the undo cannot give it back and must not overwrite this file.
    fileSystem->write("/in/scan.pdf", "another file", Date{950});
    const auto result = engine.undo(id, fs::path("/in"));
    const auto* different = std::get_if<RenameEngine::UndoResult::UndoneWithDifferentName>(&result.value);
    ASSERT_NE(different, nullptr);
    EXPECT_EQ(different->name, "scan 2.pdf");
    // The entry records the name really given, "scan 2.pdf", since that is where a later redo or
    // edit has to find the file.
    EXPECT_EQ(entry(id).undoneAs, "scan 2.pdf");
    EXPECT_EQ(result.entry(), different->entry);
}

TEST_F(History, RedoRefusedLeavesTheEntryAsItWas) {
    const Uuid id = renamed("scan.pdf", "Acme Invoice.pdf");
    // The entry was never undone, so there is nothing to redo. The refusal leaves it undoable
    // instead of marking it unavailable.
    const auto result = engine.redo(id, fs::path("/in"));
    EXPECT_TRUE(std::holds_alternative<RenameEngine::RedoResult::Refused>(result.value));
    EXPECT_EQ(entry(id).undoState, UndoState::undoable);
    EXPECT_FALSE(result.entry());
}

TEST_F(History, RenamesByHand) {
    struct Case {
        std::string label;
        std::string typed;
        std::string occupied; // another file already in the folder, or empty
        // The entry inside stays empty in the table and is filled in by the loop, because its id
        // is random for each row.
        RenameEngine::EditResult expected;
        std::string fileAfter;
        // Empty when the typed name was rejected and the journal entry must show no edit.
        std::optional<std::string> editedAs;
        std::string given = "Acme Invoice.pdf"; // the name the file carries before the edit
    };
    using Edit = RenameEngine::EditResult;
    using Repair = ValidatedName::Repair;
    // Longer than a file name may be: cut to 116 characters and ".pdf".
    const std::string tooLong(145, 'x');
    const std::string cut = std::string(116, 'x') + ".pdf";
    // The number is added after the cut and does not shorten the name again, so this one has 122
    // characters.
    const std::string cutNumbered = std::string(116, 'x') + " 2.pdf";
    // After the entry, Renamed holds the resulting name, whether that is the name asked for, the
    // repairs made, and whether a number was added. Extension, outer blanks and case do not count
    // against the name asked for: "ACME INVOICE" still gives true. A repair or a number gives
    // false, and a name that was cut and is also taken reports both.
    const std::vector<Case> cases = {
        {"typed extension is dropped", "  Quarterly report.docx  ", "",
         Edit{Edit::Renamed{{}, "Quarterly report.pdf", true, {}, false}}, "Quarterly report.pdf",
         "Quarterly report.pdf"},
        {"blank", "   ", "", Edit{Edit::Rejected{}}, "Acme Invoice.pdf", std::nullopt},
        {"one character", "Q", "", Edit{Edit::Rejected{}}, "Acme Invoice.pdf", std::nullopt},
        // Neither renames the file, yet both leave the name to the user.
        {"case change alone is not applied", "ACME INVOICE", "",
         Edit{Edit::Renamed{{}, "Acme Invoice.pdf", true, {}, false}}, "Acme Invoice.pdf",
         "Acme Invoice.pdf"},
        {"the current name without its extension", "Acme Invoice", "",
         Edit{Edit::Renamed{{}, "Acme Invoice.pdf", true, {}, false}}, "Acme Invoice.pdf",
         "Acme Invoice.pdf"},
        {"taken name gets a number", "Budget", "Budget.pdf",
         Edit{Edit::Renamed{{}, "Budget 2.pdf", false, {}, true}}, "Budget 2.pdf", "Budget 2.pdf"},
        {"repaired name", "Q3/Q4 report", "",
         Edit{Edit::Renamed{{}, "Q3-Q4 report.pdf", false, {Repair::illegalCharacters}, false}},
         "Q3-Q4 report.pdf", "Q3-Q4 report.pdf"},
        // Too long is not taken: the person is told which of the two happened, or that both did.
        {"too long name is shortened", tooLong, "",
         Edit{Edit::Renamed{{}, cut, false, {Repair::truncated}, false}}, cut, cut},
        {"shortened name that is taken gets a number", tooLong, cut,
         Edit{Edit::Renamed{{}, cutNumbered, false, {Repair::truncated}, true}}, cutNumbered, cutNumbered},
        // The file already carries the numbered form of a taken name: it keeps it, and that is not the name
        // asked for.
        {"taken name whose numbered form the file has", "Budget", "Budget.pdf",
         Edit{Edit::Renamed{{}, "Budget 2.pdf", false, {}, true}}, "Budget 2.pdf", "Budget 2.pdf",
         "Budget 2.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new Rig for each row, since the edit changes both the files and the journal. The
        // fixture's own members are not used here.
        Rig t;
        const Uuid id = t.renamed("scan.pdf", c.given);
        if (!c.occupied.empty()) {
            // Another file under the wanted name. The date and content do not matter, only that
            // the name is taken.
            t.fileSystem->write("/in/" + c.occupied, "other", Date{10});
        }
        // The table is const, so the entry is filled into a copy. Rows that expect Rejected have
        // no entry and pass through unchanged.
        RenameEngine::EditResult expected = c.expected;
        if (auto* renamed = std::get_if<Edit::Renamed>(&expected.value)) {
            // Must be read before the rename below: the result carries the entry as it was before
            // the edit.
            renamed->entry = t.entry(id);
        }
        EXPECT_EQ(t.engine.rename(id, c.typed), expected);
        EXPECT_TRUE(t.fileSystem->exists("/in/" + c.fileAfter));
        EXPECT_EQ(t.entry(id).editedAs, c.editedAs);
    }
}

TEST_F(History, RenameByHandOfAnUndoneEntryMovesItsUndoneName) {
    const Uuid id = renamed("scan.pdf", "Acme Invoice.pdf");
    // The file is now called "scan.pdf", so the edit has to start from that name and not from
    // "Acme Invoice.pdf".
    engine.undo(id, fs::path("/in"));
    const auto result = engine.rename(id, "My scan");
    ASSERT_TRUE(std::holds_alternative<RenameEngine::EditResult::Renamed>(result.value));
    EXPECT_TRUE(fileSystem->exists("/in/My scan.pdf"));
    EXPECT_EQ(entry(id).undoState, UndoState::undone);
    // The typed name replaces the undone name, and editedAs stays empty. The entry still counts as
    // undone, with the file findable under its present name.
    EXPECT_EQ(entry(id).undoneAs, "My scan.pdf");
    EXPECT_EQ(entry(id).editedAs, std::nullopt);
}

TEST_F(History, RenameByHandAndCurrentURLNeedTheFolderRegistered) {
    const Uuid id = renamed("scan.pdf", "Acme Invoice.pdf");
    // The path is put together from the registered folder and the name the file has now.
    EXPECT_EQ(engine.currentURL(id), fs::path("/in/Acme Invoice.pdf"));
    EXPECT_EQ(engine.currentURL(Uuid::random()), std::nullopt);
    // Unregisters the folder. The journal entry stays, but its path can no longer be built.
    engine.setFolders({});
    EXPECT_EQ(engine.currentURL(id), std::nullopt);
    EXPECT_EQ(engine.rename(id, "Other"),
              RenameEngine::EditResult{RenameEngine::EditResult::Refused{UndoFailure::folderAccessLost}});
    // No folder is registered here either, yet an unknown id gives agedOut, so the entry is looked
    // up before the folder.
    EXPECT_EQ(engine.rename(Uuid::random(), "Other"),
              RenameEngine::EditResult{RenameEngine::EditResult::Refused{UndoFailure::agedOut}});
}

} // namespace
} // namespace orrinel
