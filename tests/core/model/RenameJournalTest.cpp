#include "core/model/RenameJournal.h"

#include <gtest/gtest.h>

namespace orrinel {
namespace {

Uuid idNumber(uint8_t n) {
    std::array<uint8_t, 16> bytes{};
    bytes[15] = n;
    return Uuid(bytes);
}

const Uuid folder = idNumber(200);

JournalEntry entryFor(uint8_t n, const FileIdentity& identity, std::string newName, Date at = Date{1000}) {
    return JournalEntry{idNumber(n),
                        folder,
                        "Scan " + std::to_string(n) + ".pdf",
                        std::move(newName),
                        at,
                        identity,
                        FileKind::pdf,
                        NamingBasis::model,
                        0.8};
}

JournalEntry entryNumber(uint8_t n) {
    return entryFor(n, FileIdentity{std::to_string(n), "vol"}, "Name " + std::to_string(n) + ".pdf");
}

// Entries numbered from `first` down, so the highest number is newest (index 0).
std::vector<JournalEntry> entriesNewestFirst(int count) {
    std::vector<JournalEntry> list;
    for (int i = count; i >= 1; --i) {
        list.push_back(entryNumber(static_cast<uint8_t>(i % 250)));
        list.back().id = Uuid::random();
    }
    return list;
}

TEST(RenameJournal, InitKeepsTheNewestUpToTheCap) {
    const auto list = entriesNewestFirst(150);
    const RenameJournal hundred(HistoryLimit::hundred, list);
    ASSERT_EQ(hundred.count(), 100u);
    EXPECT_EQ(hundred.entries.front(), list[0]);
    EXPECT_EQ(hundred.entries.back(), list[99]);
    EXPECT_TRUE(hundred.isRecording());

    const RenameJournal none(HistoryLimit::none, list);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(none.isRecording());
    EXPECT_EQ(RenameJournal(HistoryLimit::fiveHundred, list).count(), 150u);
}

TEST(RenameJournal, RecordPutsNewestFirstAndDropsTheOldest) {
    RenameJournal journal(HistoryLimit::hundred, entriesNewestFirst(100));
    const JournalEntry formerLast = journal.entries.back();
    const JournalEntry newest = entryNumber(1);
    journal.record(newest);
    EXPECT_EQ(journal.count(), 100u);
    EXPECT_EQ(journal.entries.front(), newest);
    EXPECT_NE(journal.entries.back(), formerLast);
    EXPECT_FALSE(journal.entry(formerLast.id));

    RenameJournal off(HistoryLimit::none, {});
    off.record(newest);
    EXPECT_TRUE(off.isEmpty());
}

TEST(RenameJournal, LimitChangesTrimAndNeverRestore) {
    RenameJournal journal(HistoryLimit::fiveHundred, entriesNewestFirst(300));
    const auto newest200 = std::vector<JournalEntry>(journal.entries.begin(), journal.entries.begin() + 200);
    journal.setLimit(HistoryLimit::twoHundred);
    EXPECT_EQ(journal.entries, newest200);
    journal.setLimit(HistoryLimit::fiveHundred);
    EXPECT_EQ(journal.count(), 200u);
    journal.setLimit(HistoryLimit::none);
    EXPECT_TRUE(journal.isEmpty());

    RenameJournal cleared(HistoryLimit::twoHundred, entriesNewestFirst(3));
    cleared.clear();
    EXPECT_TRUE(cleared.isEmpty());
    EXPECT_EQ(cleared.limit, HistoryLimit::twoHundred);

    // Direct assignment may pass the cap until the next trim.
    RenameJournal assigned;
    assigned.entries = entriesNewestFirst(120);
    EXPECT_EQ(assigned.count(), 120u);
    assigned.trim();
    EXPECT_EQ(assigned.count(), 100u);
}

TEST(RenameJournal, SettersFindTheFirstEntryAndReportMisses) {
    RenameJournal journal(HistoryLimit::hundred, {entryNumber(3), entryNumber(2), entryNumber(1)});
    const Uuid middle = idNumber(2);

    EXPECT_TRUE(journal.setUndoState(middle, UndoState::undone, "Scan 2 2.pdf"));
    EXPECT_TRUE(journal.setUndoState(middle, UndoState::undone));
    EXPECT_EQ(journal.entry(middle)->undoneAs, "Scan 2 2.pdf"); // no name keeps the stored one
    EXPECT_EQ(journal.entry(middle)->undoState, UndoState::undone);
    EXPECT_TRUE(journal.setUndoState(middle, UndoState::undoable));
    EXPECT_EQ(journal.entry(middle)->undoneAs, "Scan 2 2.pdf"); // a redo leaves it

    EXPECT_TRUE(journal.setEditedAs(middle, "Mine.pdf"));
    EXPECT_EQ(journal.entry(middle)->editedAs, "Mine.pdf");

    const Uuid absent = idNumber(99);
    EXPECT_FALSE(journal.setUndoState(absent, UndoState::undone));
    EXPECT_FALSE(journal.setEditedAs(absent, "x.pdf"));
    EXPECT_FALSE(journal.entry(absent));
    EXPECT_EQ(journal.entries[0], entryNumber(3));
    EXPECT_EQ(journal.entries[2], entryNumber(1));
}

TEST(RenameJournal, LaterEntriesAreThoseInFront) {
    RenameJournal journal(HistoryLimit::hundred,
                          {entryNumber(4), entryNumber(3), entryNumber(2), entryNumber(1)});
    EXPECT_EQ(journal.laterEntries(idNumber(1)),
              (std::vector<JournalEntry>{entryNumber(4), entryNumber(3), entryNumber(2)}));
    EXPECT_TRUE(journal.laterEntries(idNumber(4)).empty());
    EXPECT_TRUE(journal.laterEntries(idNumber(9)).empty());
}

TEST(RenameJournal, WasUndoneOrEditedLooksAtEveryEntryOfTheFile) {
    const FileIdentity file{"7", "vol"};
    const FileIdentity other{"7", "other-vol"};
    JournalEntry older = entryFor(1, file, "A.pdf");
    older.undoState = UndoState::undone;
    RenameJournal journal(HistoryLimit::hundred, {entryFor(2, file, "B.pdf"), older});
    EXPECT_TRUE(journal.wasUndoneOrEdited(file));
    EXPECT_FALSE(journal.wasUndoneOrEdited(other));

    JournalEntry edited = entryFor(3, other, "C.pdf");
    edited.editedAs = "Mine.pdf";
    journal.record(edited);
    EXPECT_TRUE(journal.wasUndoneOrEdited(other));

    JournalEntry unavailable = entryFor(4, FileIdentity{"8", "vol"}, "D.pdf");
    unavailable.undoState = UndoState::unavailable;
    journal.record(unavailable);
    EXPECT_FALSE(journal.wasUndoneOrEdited(unavailable.identity));
}

TEST(RenameJournal, EntryRenamedBySomeoneElseComparesFoldedNames) {
    const FileIdentity file{"7", "vol"};
    const RenameJournal journal(HistoryLimit::hundred,
                                {entryFor(2, file, "B.pdf"), entryFor(1, file, "A.pdf")});
    struct Row {
        const char* current;
        std::optional<Uuid> expected;
    };
    const Row rows[] = {
        {"B.pdf", idNumber(1)}, // the newer one matches, so the older one is the stale one
        {"b.PDF", idNumber(1)},
        {"C.pdf", idNumber(2)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.current);
        EXPECT_EQ(journal.entryRenamedBySomeoneElse(file, row.current), row.expected);
    }
    EXPECT_EQ(journal.entryRenamedBySomeoneElse(FileIdentity{"8", "vol"}, "C.pdf"), std::nullopt);

    // Composition does not count as a rename.
    const RenameJournal accented(HistoryLimit::hundred, {entryFor(1, file, "R\xC3\xA9sum\xC3\xA9.pdf")});
    EXPECT_EQ(accented.entryRenamedBySomeoneElse(file, "Re\xCC\x81sume\xCC\x81.pdf"), std::nullopt);

    // Undone and edited entries are passed over.
    JournalEntry undone = entryFor(3, file, "X.pdf");
    undone.undoState = UndoState::undone;
    JournalEntry edited = entryFor(4, file, "Y.pdf");
    edited.editedAs = "Z.pdf";
    const RenameJournal skipped(HistoryLimit::hundred, {edited, undone, entryFor(1, file, "A.pdf")});
    EXPECT_EQ(skipped.entryRenamedBySomeoneElse(file, "A.pdf"), std::nullopt);
    EXPECT_EQ(skipped.entryRenamedBySomeoneElse(file, "Z.pdf"), idNumber(1));
}

TEST(RenameJournal, NameGivenToSkipsUndoneAndEditedEntries) {
    const FileIdentity file{"7", "vol"};
    JournalEntry edited = entryFor(3, file, "C.pdf");
    edited.editedAs = "Mine.pdf";
    JournalEntry undone = entryFor(2, file, "B.pdf");
    undone.undoState = UndoState::undone;
    const RenameJournal journal(HistoryLimit::hundred, {edited, undone, entryFor(1, file, "A.pdf")});
    EXPECT_EQ(journal.nameGivenTo(file), "A.pdf");
    EXPECT_EQ(journal.nameGivenTo(FileIdentity{"9", "vol"}), std::nullopt);
}

TEST(RenameJournal, RecentNamesWindowIsInclusive) {
    const Date now{10000};
    JournalEntry undone = entryFor(4, FileIdentity{"4", "v"}, "Undone.pdf", now);
    undone.undoState = UndoState::undone;
    JournalEntry edited = entryFor(5, FileIdentity{"5", "v"}, "Edited.pdf", now);
    edited.editedAs = "Other.pdf";
    const RenameJournal journal(HistoryLimit::hundred,
                                {entryFor(1, FileIdentity{"1", "v"}, "Future.pdf", now.adding(60)),
                                 entryFor(2, FileIdentity{"2", "v"}, "Edge.pdf", now.adding(-300)),
                                 entryFor(3, FileIdentity{"3", "v"}, "Old.pdf", now.adding(-300.5)), undone,
                                 edited});
    EXPECT_EQ(journal.recentNames(now, 300), (std::set<std::string>{"Future.pdf", "Edge.pdf", "Edited.pdf"}));
    const auto view = journal.recentNamesView(now, 300);
    EXPECT_EQ(std::set<std::string>(view.begin(), view.end()), journal.recentNames(now, 300));
}

TEST(RenameJournal, OneFilesEntriesAnswerAsTheWholeJournal) {
    const FileIdentity a{"7", "vol"};
    const FileIdentity b{"8", "vol"};
    JournalEntry undone = entryFor(3, a, "Undone.pdf");
    undone.undoState = UndoState::undone;
    JournalEntry edited = entryFor(4, b, "Edited.pdf");
    edited.editedAs = "Mine.pdf";
    const std::vector<std::vector<JournalEntry>> journals = {
        {},
        {entryFor(1, a, "A.pdf")},
        {entryFor(2, b, "B.pdf"), entryFor(1, a, "A.pdf"), entryFor(5, a, "Older.pdf")},
        {undone, entryFor(2, b, "B.pdf"), entryFor(1, a, "A.pdf")},
        {edited, entryFor(1, a, "A.pdf"), entryFor(2, b, "B.pdf")},
    };
    for (std::size_t i = 0; i < journals.size(); ++i) {
        const RenameJournal journal(HistoryLimit::hundred, journals[i]);
        for (const FileIdentity& file : {a, b, FileIdentity{"9", "vol"}}) {
            SCOPED_TRACE("journal " + std::to_string(i) + ", file " + file.fileID);
            const RenameJournal own = journal.entriesFor(file);
            EXPECT_TRUE(std::all_of(own.entries.begin(), own.entries.end(),
                                    [&](const JournalEntry& e) { return e.identity == file; }));
            EXPECT_EQ(own.wasUndoneOrEdited(file), journal.wasUndoneOrEdited(file));
            EXPECT_EQ(own.nameGivenTo(file), journal.nameGivenTo(file));
            for (const char* current : {"A.pdf", "a.PDF", "Other.pdf"}) {
                EXPECT_EQ(own.entryRenamedBySomeoneElse(file, current),
                          journal.entryRenamedBySomeoneElse(file, current));
            }
        }
    }
}

TEST(JournalEntry, DerivedNames) {
    JournalEntry e = entryFor(1, FileIdentity{"1", "v"}, "Invoice.pdf");
    e.originalName = "Scan.pdf";
    EXPECT_EQ(e.currentName(), "Invoice.pdf");
    EXPECT_EQ(e.givenName(), "Invoice.pdf");
    EXPECT_EQ(e.restoredName(), "Scan.pdf");
    EXPECT_FALSE(e.hasRestoredName());
    EXPECT_FALSE(e.isUndoneOrEdited());

    e.undoState = UndoState::undone;
    EXPECT_EQ(e.currentName(), "Scan.pdf");
    EXPECT_TRUE(e.hasRestoredName());
    EXPECT_TRUE(e.isReverted());
    EXPECT_TRUE(e.isUndoneOrEdited());
    e.undoneAs = "Scan 2.pdf";
    EXPECT_EQ(e.currentName(), "Scan 2.pdf");
    EXPECT_EQ(e.restoredName(), "Scan 2.pdf");

    e.editedAs = "Typed.pdf"; // wins whatever the state
    EXPECT_EQ(e.currentName(), "Typed.pdf");
    EXPECT_EQ(e.givenName(), "Typed.pdf");
    EXPECT_TRUE(e.differsFromRestoredName());
    EXPECT_FALSE(e.isReverted());
    e.undoState = UndoState::undoable;
    EXPECT_EQ(e.currentName(), "Typed.pdf");

    // Unfolded but canonical: another case differs, another composition does not.
    e.editedAs = "scan 2.pdf";
    EXPECT_FALSE(e.hasRestoredName());
    e.undoneAs = "Cafe\xCC\x81.pdf";
    e.editedAs = "Caf\xC3\xA9.pdf";
    EXPECT_TRUE(e.hasRestoredName());
    EXPECT_TRUE(e.givenNameIsRestoredName());
    EXPECT_FALSE(e.isReverted());
}

TEST(JournalEntry, EqualityIsCanonicalForNames) {
    JournalEntry a = entryFor(1, FileIdentity{"1", "v"}, "Caf\xC3\xA9.pdf");
    JournalEntry b = a;
    b.newName = "Cafe\xCC\x81.pdf";
    EXPECT_EQ(a, b);
    b.newName = "caf\xC3\xA9.pdf";
    EXPECT_NE(a, b);
    b = a;
    b.undoneAs = "";
    EXPECT_NE(a, b); // present-but-empty differs from absent
    b = a;
    b.confidence = 0.81;
    EXPECT_NE(a, b);
}

} // namespace
} // namespace orrinel
