/*
 * Covers what a user can do with a past rename: undo, redo, rename by hand, preview, reveal and
 * clear the history. HistoryRig supplies the starting point, one file renamed at start-up and its
 * journal entry, which the tests pass to the model's actions. The answer appears in one of two
 * places: undo, redo and a reveal that no program could carry out write to rowNotices under the
 * entry's id, while hand renames and missing files on preview or reveal use the single notice with
 * the history scope.
 */
#include "app/shell/FileViewer.h"
#include "core/model/Strings.h"
#include "support/QtApplication.h"
#include "support/ShellRig.h"
#include "tests/support/RecordingLogSink.h"

#include <gtest/gtest.h>

namespace orrinel {
namespace {

using namespace orrinel::testing;

template <class Action> bool finishes(ShellRig& rig, Action action) {
    bool done = false;
    action([&done] { done = true; });
    return rig.wait([&] { return done; });
}

// A folder "/in" whose one file the start-up renamed; the recording viewer stands for the preview window and
// the file manager.
struct HistoryRig {
    // Settings, folder and file have to be in place before start-up, whose sweep makes the one
    // journal entry the tests rely on. EXPECT is used because GoogleTest's ASSERT macros return
    // from the function in a way a constructor does not allow.
    explicit HistoryRig(const std::string& language = "en") {
        rig.storeSettings([&](Settings& s) { s.language = language; });
        folder = rig.addFolder("/in");
        rig.seed("/in", "scan.pdf");
        EXPECT_TRUE(rig.startAndWait());
        EXPECT_TRUE(rig.wait([&] { return rig.model->journal().count() == 1; }));
        rig.model->setFileViewer(viewer);
    }
    // Reads the journal anew and returns a copy, so a value saved earlier keeps the state from
    // before an action while entry() shows the present one.
    JournalEntry entry() const { return rig.model->journal().entries.at(0); }
    std::filesystem::path current() const { return std::filesystem::path("/in") / entry().currentName(); }

    ShellRig rig;
    WatchedFolder folder;
    std::shared_ptr<RecordingFileViewer> viewer = std::make_shared<RecordingFileViewer>();
};

const char* const languages[] = {"en", "de", "fr"};

bool hasLine(const RecordingLogSink& logs, std::string_view message) {
    return std::ranges::any_of(
        logs.lines(), [&](const auto& line) { return line.category == "shell" && line.message == message; });
}

TEST(HistoryActions, UndoAndRedoAnswerBesideTheEntryInEachLanguage) {
    for (const char* language : languages) {
        SCOPED_TRACE(language);
        HistoryRig t(language);
        // Kept from before the undo and passed to each undo and redo below. Its undo state is out
        // of date after the first call, so the answers rest on the model's journal and not on this
        // copy.
        const JournalEntry entry = t.entry();
        const auto undone = Signal::undone(entry.kind, UndoAgeBucket::minute, entry.basis);
        const std::size_t savedBefore = t.rig.storedEntries();
        ASSERT_EQ(savedBefore, 1u);

        ASSERT_TRUE(finishes(t.rig, [&](auto then) { t.rig.model->undo(entry, then); }));
        EXPECT_FALSE(t.rig.model->rowNotices().contains(entry.id));
        EXPECT_TRUE(t.rig.fileSystem->exists("/in/scan.pdf"));
        EXPECT_EQ(t.rig.model->journal().entries.at(0).undoState, UndoState::undone);
        EXPECT_TRUE(t.rig.wait([&] { return t.rig.count(undone) == 1; }));

        // Redo puts the given name back and clears the row notice; a second redo is refused beside the entry.
        t.rig.model->setRowNotice("an earlier notice", entry.id);
        ASSERT_TRUE(finishes(t.rig, [&](auto then) { t.rig.model->redo(entry, then); }));
        EXPECT_FALSE(t.rig.model->rowNotices().contains(entry.id));
        EXPECT_FALSE(t.rig.fileSystem->exists("/in/scan.pdf"));
        // The first redo has already put the entry back, so there is no undo left to reverse and
        // the answer is notUndone in the redo wording.
        ASSERT_TRUE(finishes(t.rig, [&](auto then) { t.rig.model->redo(entry, then); }));
        EXPECT_EQ(t.rig.model->rowNotices().at(entry.id),
                  UndoFailure(UndoFailure::notUndone).redoMessage(language));

        // A refused undo: the undo wording beside the entry, not counted, the journal saved all the same.
        t.rig.fileSystem->removeFile(t.entry().currentName(), "/in");
        // The file was removed under the name that redo gave back to it. With nothing there to
        // rename, undo fails with fileMissing and the entry becomes unavailable.
        ASSERT_TRUE(finishes(t.rig, [&](auto then) { t.rig.model->undo(entry, then); }));
        EXPECT_EQ(t.rig.model->rowNotices().at(entry.id),
                  UndoFailure(UndoFailure::fileMissing).undoMessage(language));
        EXPECT_EQ(t.rig.model->journal().entries.at(0).undoState, UndoState::unavailable);
        t.rig.settle();
        EXPECT_EQ(t.rig.count(undone), 1);
        // The journal on disk is the one published, after every action.
        EXPECT_TRUE(t.rig.wait([&] {
            // A second JournalStore loads from the rig's files, so the comparison covers what was
            // written. It is repeated in a wait because saving may finish after `then`.
            return JournalStore(t.rig.files, HistoryLimit::fiveHundred, *t.rig.clock).journal().entries ==
                   t.rig.model->journal().entries;
        }));
    }
}

TEST(HistoryActions, AnUndoAnsweredWithAnotherNameSaysSo) {
    HistoryRig t;
    const JournalEntry entry = t.entry();
    t.rig.seed("/in", "scan.pdf"); // the original name is taken again
    // An hour moves the undo out of the `minute` bucket into `day`, the one counted below.
    t.rig.clock->advance(3600);
    ASSERT_TRUE(finishes(t.rig, [&](auto then) { t.rig.model->undo(entry, then); }));
    EXPECT_EQ(t.rig.model->rowNotices().at(entry.id), Strings::undoneWithDifferentName("scan 2.pdf", "en"));
    EXPECT_TRUE(t.rig.wait(
        [&] { return t.rig.count(Signal::undone(entry.kind, UndoAgeBucket::day, entry.basis)) == 1; }));
}

TEST(HistoryActions, RenamesByHandAnswerOnTheHistoryTab) {
    struct Case {
        const char* language;
        const char* typed;
        const char* notice; // as the user reads it
        const char* log;
    };
    // The texts are written out instead of taken from Strings, so a changed wording or a mixed-up
    // language shows here. Two spaces leave nothing to build a name from and are rejected; "My
    // scan" is free and needs no correction, hence asAsked=1.
    const Case cases[] = {
        {"en", "My scan", "That name is yours — Orrinel will not change it again.",
         "rename applied asAsked=1"},
        {"fr", "My scan", "Ce nom est le vôtre — Orrinel ne le modifiera plus.", "rename applied asAsked=1"},
        {"de", "My scan", "Dieser Name stammt von Ihnen — Orrinel ändert ihn nicht mehr.",
         "rename applied asAsked=1"},
        {"en", "  ", "That cannot be made into a filename.", "rename rejected"},
        {"fr", "  ", "Cette saisie ne peut pas devenir un nom de fichier.", "rename rejected"},
        {"de", "  ", "Aus dieser Eingabe lässt sich kein Dateiname machen.", "rename rejected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " '" + c.typed + "'");
        HistoryRig t(c.language);
        auto logs = RecordingLogSink::install();
        t.rig.model->setNoticeScope(AppModel::NoticeScope::folders);
        ASSERT_TRUE(finishes(t.rig, [&](auto then) { t.rig.model->rename(t.entry(), c.typed, then); }));
        EXPECT_EQ(t.rig.model->notice(), c.notice);
        EXPECT_EQ(t.rig.model->noticeScope(), AppModel::NoticeScope::history);
        EXPECT_TRUE(hasLine(*logs, c.log));
        EXPECT_TRUE(t.rig.model->rowNotices().empty());
    }
}

// A name typed by hand that the file could not take is answered with the true reason: "taken" only when
// another file had the name.
TEST(HistoryActions, ANameNotGivenAsTypedSaysWhy) {
    const std::string tooLong(145, 'x');
    // 116 characters and ".pdf" make 120. When the cut name is taken, " 2.pdf" brings the result
    // to 122, so the number is added after the cut and is not part of its count.
    const std::string cut(116, 'x');
    struct Case {
        const char* label;
        const char* language;
        std::string typed;
        std::string occupied; // a file already in the folder, or empty
        std::string notice;
    };
    // The wording depends on two questions: was the text changed, and was the resulting name
    // taken. "Q3/Q4" becomes "Q3-Q4.pdf", which alone gives the corrected notice; with that file
    // present it goes on to "Q3-Q4 2.pdf" and both reasons are named.
    const Case cases[] = {
        {"shortened", "en", tooLong, "",
         "That name was too long, so the file is now called “" + cut + ".pdf”."},
        {"shortened", "fr", tooLong, "",
         "Le nom était trop long : le fichier s’appelle désormais « " + cut + ".pdf »."},
        {"shortened", "de", tooLong, "",
         "Der Name war zu lang, daher heisst die Datei jetzt „" + cut + ".pdf“."},
        {"shortened and taken", "en", tooLong, cut + ".pdf",
         "That name was too long and the shortened name was taken, so the file is now called “" + cut +
             " 2.pdf”."},
        {"taken", "en", "Budget", "Budget.pdf",
         "That name was taken, so the file is now called “Budget 2.pdf”."},
        {"corrected", "en", "Q3/Q4", "",
         "That name could not be used as typed, so the file is now called “Q3-Q4.pdf”."},
        {"corrected and taken", "de", "Q3/Q4", "Q3-Q4.pdf",
         "Der Name war so nicht möglich und der korrigierte Name war belegt, daher heisst die Datei jetzt "
         "„Q3-Q4 "
         "2.pdf“."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + c.language);
        HistoryRig t(c.language);
        if (!c.occupied.empty()) {
            // Added after the start-up sweep, so the file keeps this name and blocks it, and entry
            // 0 remains the scan.
            t.rig.seed("/in", c.occupied);
        }
        ASSERT_TRUE(finishes(t.rig, [&](auto then) { t.rig.model->rename(t.entry(), c.typed, then); }));
        EXPECT_EQ(t.rig.model->notice(), c.notice);
        EXPECT_EQ(t.rig.model->noticeScope(), AppModel::NoticeScope::history);
    }
}

TEST(HistoryActions, ANameTakenOrTheFileGoneIsSaid) {
    HistoryRig t("de");
    t.rig.seed("/in", "Budget.pdf");
    ASSERT_TRUE(finishes(t.rig, [&](auto then) { t.rig.model->rename(t.entry(), "Budget", then); }));
    EXPECT_EQ(t.rig.model->notice(), Strings::renamedWithDifferentName("Budget 2.pdf", "de"));
    EXPECT_TRUE(t.rig.fileSystem->exists("/in/Budget 2.pdf"));

    auto logs = RecordingLogSink::install();
    t.rig.fileSystem->removeFile("Budget 2.pdf", "/in");
    ASSERT_TRUE(finishes(t.rig, [&](auto then) { t.rig.model->rename(t.entry(), "Other", then); }));
    EXPECT_EQ(t.rig.model->notice(), UndoFailure(UndoFailure::fileMissing).undoMessage("de"));
    EXPECT_TRUE(hasLine(*logs, "rename refused fileMissing"));
}

TEST(HistoryActions, ACaseOnlyNameIsRecordedAsTheUsers) {
    HistoryRig t;
    const std::string name = t.entry().currentName();
    // The extension is cut off since a typed name goes without it, as "Budget" above ends as
    // "Budget 2.pdf".
    std::string shouted = name.substr(0, name.rfind('.'));
    // std::toupper is defined only for EOF and the values of unsigned char, so a byte above 127
    // must not arrive as a negative char.
    std::ranges::transform(shouted, shouted.begin(), [](unsigned char ch) { return std::toupper(ch); });
    ASSERT_TRUE(finishes(t.rig, [&](auto then) { t.rig.model->rename(t.entry(), shouted, then); }));
    EXPECT_EQ(t.rig.model->notice(), Strings::nameIsYours("en"));
    // `name` dates from before the call: the entry records the spelling the file already had, not
    // the capitals typed.
    EXPECT_EQ(t.entry().editedAs, name);
}

TEST(HistoryActions, PreviewAndRevealShowTheFileWhereItIsNow) {
    for (const char* language : languages) {
        SCOPED_TRACE(language);
        HistoryRig t(language);
        const auto file = t.current();
        ASSERT_TRUE(finishes(t.rig, [&](auto then) { t.rig.model->preview(t.entry(), then); }));
        ASSERT_TRUE(finishes(t.rig, [&](auto then) { t.rig.model->revealInFinder(t.entry(), then); }));
        EXPECT_EQ(t.viewer->calls,
                  (std::vector<RecordingFileViewer::Call>{{"preview", file, std::filesystem::path("/in")},
                                                          {"reveal", file, std::nullopt}}));
        EXPECT_EQ(t.rig.model->notice(), std::nullopt);

        t.rig.fileSystem->removeFile(file.filename().string(), "/in");
        t.rig.model->setNoticeScope(AppModel::NoticeScope::folders);
        ASSERT_TRUE(finishes(t.rig, [&](auto then) { t.rig.model->preview(t.entry(), then); }));
        EXPECT_EQ(t.rig.model->notice(), UndoFailure(UndoFailure::fileMissing).undoMessage(language));
        EXPECT_EQ(t.rig.model->noticeScope(), AppModel::NoticeScope::history);
        // Cleared in between, as reveal is expected to give the same text and a leftover from the
        // preview would pass for it.
        t.rig.model->setNotice(std::nullopt);
        ASSERT_TRUE(finishes(t.rig, [&](auto then) { t.rig.model->revealInFinder(t.entry(), then); }));
        EXPECT_EQ(t.rig.model->notice(), UndoFailure(UndoFailure::fileMissing).undoMessage(language));
        EXPECT_EQ(t.viewer->calls.size(), 2u);
    }
}

// "Show in folder" on a desktop with no program to show the folder says so beside the entry, in each
// language.
TEST(HistoryActions, ARevealNoProgramCouldShowIsSaidBesideTheEntry) {
    for (const char* language : languages) {
        SCOPED_TRACE(language);
        HistoryRig t(language);
        t.viewer->opens = false;
        const JournalEntry entry = t.entry();
        ASSERT_TRUE(finishes(t.rig, [&](auto then) { t.rig.model->revealInFinder(entry, then); }));
        // The viewer was asked and could not show the folder, which sets this apart from a missing
        // file: the answer stands in the row and the tab's notice stays empty.
        ASSERT_EQ(t.viewer->calls.size(), 1u);
        EXPECT_EQ(t.rig.model->rowNotices().at(entry.id), Strings::folderCouldNotBeOpened(language));
        EXPECT_EQ(t.rig.model->notice(), std::nullopt);
    }
}

TEST(HistoryActions, ClearingTheHistoryEmptiesAndSavesItAndKeepsRowNotices) {
    HistoryRig t;
    const JournalEntry entry = t.entry();
    t.rig.model->setRowNotice("shown", entry.id);
    t.rig.model->setNotice("a Folders notice");
    ASSERT_TRUE(finishes(t.rig, [&](auto then) { t.rig.model->clearHistory(then); }));
    EXPECT_EQ(t.rig.model->journal().count(), 0u);
    EXPECT_TRUE(t.rig.wait([&] { return t.rig.storedEntries() == 0; }));
    EXPECT_EQ(t.rig.model->notice(), std::nullopt);
    EXPECT_EQ(t.rig.model->noticeScope(), AppModel::NoticeScope::history);
    // Row notices are kept by entry id apart from the journal, so they outlast the entry.
    EXPECT_EQ(t.rig.model->rowNotices().at(entry.id), "shown");
}

TEST(HistoryActions, AnEntryWhoseFolderWentRunsWithoutAccessOrFolder) {
    HistoryRig t;
    const JournalEntry entry = t.entry();
    ASSERT_TRUE(finishes(t.rig, [&](auto then) { t.rig.model->removeFolder(t.folder.id, then); }));
    ASSERT_TRUE(finishes(t.rig, [&](auto then) { t.rig.model->undo(entry, then); }));
    // The entry outlives its folder, but with the folder no longer watched its file cannot be
    // reached, and undo says so beside the entry.
    EXPECT_EQ(t.rig.model->rowNotices().at(entry.id),
              UndoFailure(UndoFailure::folderAccessLost).undoMessage("en"));
    ASSERT_TRUE(finishes(t.rig, [&](auto then) { t.rig.model->preview(entry, then); }));
    // `then` still runs, although the viewer gets no call.
    EXPECT_TRUE(t.viewer->calls.empty());
}

} // namespace
} // namespace orrinel
