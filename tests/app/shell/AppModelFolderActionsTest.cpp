/*
 * Exercises what the application model does when folders are chosen, added, edited, picked again,
 * removed or swept. A test fills the rig before startAndWait: stored folders, the answers of the
 * folder picker, paths that refuse a bookmark. Choosing a folder only opens a pending value;
 * addPendingFolder turns it into a stored one and, like the other changes, ends by calling `then`.
 * The checks compare the model's folders with the store's, because both must agree after a change,
 * and look at the notice and the watcher's last selection.
 */
#include "core/model/Strings.h"
#include "support/QtApplication.h"
#include "support/ShellRig.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace orrinel {
namespace {

using namespace orrinel::testing;

// Runs an action that ends with `then` and waits for its end.
template <class Action> bool finishes(ShellRig& rig, Action action) {
    // The action receives the callback and hands it on to the model, so the caller's checks run
    // only after the change has landed; the result is that of the wait and belongs in an ASSERT.
    bool done = false;
    action([&done] { done = true; });
    return rig.wait([&] { return done; });
}

const char* const languages[] = {"en", "de", "fr"};

TEST(FolderActions, ChoosingAFolderOpensTheSheetAndACancelledPickKeepsIt) {
    ShellRig rig;
    rig.storeSettings([](Settings& s) { s.photoTemplate = "{date} photo"; });
    // Answers for the picker, used up in order by the three chooseFolder calls: a path, a cancel,
    // another path.
    rig.picks = {std::filesystem::path("/scans"), std::nullopt, std::filesystem::path("/other")};
    ASSERT_TRUE(rig.startAndWait());
    AppModel& model = *rig.model;

    model.chooseFolder();
    ASSERT_TRUE(model.pendingFolder());
    const AppModel::PendingFolder first = *model.pendingFolder();
    EXPECT_EQ(first.url, "/scans");
    EXPECT_EQ(first.templateText, model.settings().templateText);
    EXPECT_EQ(first.photoTemplate, "{date} photo");
    EXPECT_FALSE(first.skipsExisting);

    model.chooseFolder(); // cancelled
    EXPECT_EQ(model.pendingFolder(), first);
    model.chooseFolder();
    ASSERT_TRUE(model.pendingFolder());
    EXPECT_EQ(model.pendingFolder()->url, "/other");
    EXPECT_NE(model.pendingFolder()->id, first.id);
}

// Each refusal or failure of an addition, in each language: the Folders tab's notice, nothing stored, the
// sheet closed.
TEST(FolderActions, AddingRefusalsShowTheirNoticeAndStoreNothing) {
    struct Case {
        const char* label;
        std::filesystem::path pick;
        std::function<std::string(const std::string& language)> notice;
    };
    // Two picks end in a slash, where std::filesystem gives an empty filename, yet the notices
    // name "Scans" and "in". The slash does not hide a duplicate either: "/in/" counts as the
    // stored "/in". A nested pick is answered with the name of the watched parent, not its own.
    const std::vector<Case> cases = {
        {"no bookmark", "/gone/Scans/",
         [](const std::string& l) { return Strings::lostAccessTo("Scans", l); }},
        {"duplicate", "/in/", [](const std::string& l) { return Strings::alreadyWatched("in", l); }},
        {"nested", "/in/Receipts",
         [](const std::string& l) { return Strings::folderInsideWatched("in", l); }},
    };
    for (const char* language : languages) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.label) + " " + language);
            ShellRig rig;
            rig.storeSettings([&](Settings& s) { s.language = language; });
            rig.addFolder("/in");
            rig.access->unbookmarkable.insert("/gone/Scans/");
            rig.picks = {c.pick};
            ASSERT_TRUE(rig.startAndWait());
            // Starts on the other scope, so that finding `folders` afterwards shows the refusal
            // moved the notice there.
            rig.model->setNoticeScope(AppModel::NoticeScope::history);
            rig.model->chooseFolder();
            ASSERT_TRUE(finishes(rig, [&](auto then) { rig.model->addPendingFolder(then); }));
            EXPECT_FALSE(rig.model->pendingFolder());
            EXPECT_EQ(rig.model->notice(), c.notice(language));
            EXPECT_EQ(rig.model->noticeScope(), AppModel::NoticeScope::folders);
            EXPECT_EQ(rig.store->folders().size(), 1u);
            EXPECT_EQ(rig.model->folders().size(), 1u);
        }
    }
    // The limit: 20 folders already.
    for (const char* language : languages) {
        SCOPED_TRACE(language);
        ShellRig rig;
        rig.storeSettings([&](Settings& s) { s.language = language; });
        // "/f0" to "/f19" fill the limit exactly, so "/new" would be the twenty-first.
        for (int i = 0; i < 20; ++i) {
            rig.addFolder("/f" + std::to_string(i));
        }
        rig.picks = {std::filesystem::path("/new")};
        ASSERT_TRUE(rig.startAndWait());
        rig.model->chooseFolder();
        ASSERT_TRUE(finishes(rig, [&](auto then) { rig.model->addPendingFolder(then); }));
        EXPECT_EQ(rig.model->notice(), Strings::folderLimitReached(20, language));
        EXPECT_EQ(rig.store->folders().size(), 20u);
    }
}

TEST(FolderActions, AnAddedFolderIsStoredResolvedWatchedAndSwept) {
    ShellRig rig;
    rig.addFolder("/in");
    rig.picks = {std::filesystem::path("/scans")};
    ASSERT_TRUE(rig.startAndWait());
    rig.model->setNotice("an earlier notice");
    rig.seed("/scans", "a.pdf");
    rig.model->chooseFolder();
    // Works on a copy that has to be set back before the confirmation. The document and receipt
    // templates stay equal to the settings, which is why they end as nullopt below and only the
    // photo template becomes an override.
    auto pending = *rig.model->pendingFolder();
    pending.photoTemplate = " {date} "; // differs by its spaces: an override, spaces kept
    pending.skipsExisting = false;
    rig.model->setPendingFolder(pending);
    const auto watchesBefore = rig.watcher->log().size();

    ASSERT_TRUE(finishes(rig, [&](auto then) { rig.model->addPendingFolder(then); }));
    ASSERT_EQ(rig.store->folders().size(), 2u);
    const WatchedFolder added = rig.store->folders().back();
    EXPECT_EQ(rig.model->folders(), rig.store->folders());
    EXPECT_EQ(added.templateOverride, std::nullopt);
    EXPECT_EQ(added.receiptTemplateOverride, std::nullopt);
    EXPECT_EQ(added.photoTemplateOverride, " {date} ");
    // The stored flag is the reverse of the sheet's: skipsExisting false becomes
    // renamesExistingFiles true.
    EXPECT_TRUE(added.renamesExistingFiles);
    EXPECT_EQ(added.addedAt, rig.clock->now());
    EXPECT_EQ(rig.model->notice(), std::nullopt);
    EXPECT_TRUE(rig.model->resolved().contains(added.id));
    EXPECT_GT(rig.watcher->log().size(), watchesBefore);
    ASSERT_EQ(rig.watcher->selections().back().size(), 2u);
    // The sweep offered the file already in the new folder, and the pump renamed it.
    EXPECT_TRUE(rig.wait([&] { return rig.model->journal().count() == 1; }));

    // A second confirmation finds no pending folder.
    ASSERT_TRUE(finishes(rig, [&](auto then) { rig.model->addPendingFolder(then); }));
    EXPECT_EQ(rig.store->folders().size(), 2u);
}

TEST(FolderActions, TwoOverridesFromOneStaleFolderValueBothPersist) {
    ShellRig rig;
    const WatchedFolder stale = rig.addFolder("/in");
    ASSERT_TRUE(rig.startAndWait());
    // Sent back to back, both from the value the card held before either landed.
    int done = 0;
    // Each call must change just its own field of the stored folder. Writing back the whole stale
    // value would let the third call wipe the two templates. The text is trimmed here, "
    // {title}\n" to "{title}", unlike the photo template that keeps its spaces when a folder is
    // added.
    rig.model->setTemplateOverride("  {title}\n", AppModel::TemplateSlot::document, stale, [&] { ++done; });
    rig.model->setTemplateOverride("{date} receipt", AppModel::TemplateSlot::receipt, stale, [&] { ++done; });
    rig.model->setFolderEnabled(false, stale, [&] { ++done; });
    ASSERT_TRUE(rig.wait([&] { return done == 3; }));
    const WatchedFolder stored = rig.store->folders().at(0);
    EXPECT_EQ(stored.templateOverride, "{title}");
    EXPECT_EQ(stored.receiptTemplateOverride, "{date} receipt");
    EXPECT_FALSE(stored.isEnabled);
    EXPECT_EQ(rig.model->folders(), rig.store->folders());
    // Nothing but white space clears the override.
    ASSERT_TRUE(finishes(rig, [&](auto then) {
        rig.model->setTemplateOverride(" \n ", AppModel::TemplateSlot::document, stale, then);
    }));
    // The trimmed text is empty, and an empty override is stored as none; the receipt slot is left
    // alone.
    EXPECT_EQ(rig.store->folders().at(0).templateOverride, std::nullopt);
    EXPECT_EQ(rig.store->folders().at(0).receiptTemplateOverride, "{date} receipt");
}

TEST(FolderActions, ARepickSurvivesAStaleEdit) {
    ShellRig rig;
    const WatchedFolder stale = rig.addFolder("/old");
    rig.access->urls.erase(stale.id); // its access is lost
    rig.picks = {std::filesystem::path("/new/place")};
    ASSERT_TRUE(rig.startAndWait());
    EXPECT_EQ(rig.model->foldersWithoutAccess(), std::set<Uuid>{stale.id});
    rig.model->setNotice("earlier");

    // Only the place changes: path, name and resolved location are new, while the id and the time
    // of addition stay, so the folder remains the same one to whatever refers to it by id.
    ASSERT_TRUE(finishes(rig, [&](auto then) { rig.model->repickFolder(stale, then); }));
    WatchedFolder stored = rig.store->folders().at(0);
    EXPECT_EQ(stored.id, stale.id);
    EXPECT_EQ(stored.displayPath, "/new/place");
    EXPECT_EQ(stored.name, "place");
    EXPECT_EQ(stored.addedAt, stale.addedAt);
    EXPECT_EQ(rig.model->notice(), std::nullopt);
    EXPECT_TRUE(rig.model->foldersWithoutAccess().empty());
    EXPECT_EQ(rig.model->resolved().at(stale.id), "/new/place");

    // The card still holds the value from before the pick.
    ASSERT_TRUE(finishes(rig, [&](auto then) {
        // `stale` still carries "/old"; saving it whole would undo the pick, so just the photo
        // template may reach the store.
        rig.model->setTemplateOverride("{title}", AppModel::TemplateSlot::photo, stale, then);
    }));
    stored = rig.store->folders().at(0);
    EXPECT_EQ(stored.displayPath, "/new/place");
    EXPECT_EQ(stored.photoTemplateOverride, "{title}");
    EXPECT_EQ(rig.model->resolved().at(stale.id), "/new/place");
}

TEST(FolderActions, APickWithoutBookmarkLeavesTheFolderAsItWas) {
    for (const char* language : languages) {
        SCOPED_TRACE(language);
        ShellRig rig;
        rig.storeSettings([&](Settings& s) { s.language = language; });
        const WatchedFolder folder = rig.addFolder("/old");
        rig.access->unbookmarkable.insert("/elsewhere/Docs");
        ASSERT_TRUE(rig.startAndWait());
        ASSERT_TRUE(finishes(
            rig, [&](auto then) { rig.model->replaceFolderAccess(folder, "/elsewhere/Docs", then); }));
        EXPECT_EQ(rig.model->notice(), Strings::lostAccessTo("Docs", language));
        EXPECT_EQ(rig.store->folders(), std::vector<WatchedFolder>{folder});
    }
    // A cancelled pick changes nothing and asks nothing.
    ShellRig rig;
    const WatchedFolder folder = rig.addFolder("/old");
    ASSERT_TRUE(rig.startAndWait());
    // No picks are queued, which the rig answers as a cancel; `then` runs all the same, so a
    // caller waiting for it is not left hanging.
    ASSERT_TRUE(finishes(rig, [&](auto then) { rig.model->repickFolder(folder, then); }));
    EXPECT_EQ(rig.pickCount, 1);
    EXPECT_EQ(rig.store->folders(), std::vector<WatchedFolder>{folder});
}

TEST(FolderActions, RemovingAFolderStopsWatchingItAndClearsTheNotice) {
    ShellRig rig;
    const WatchedFolder keep = rig.addFolder("/keep");
    const WatchedFolder gone = rig.addFolder("/gone");
    ASSERT_TRUE(rig.startAndWait());
    rig.model->setNotice("earlier");
    rig.model->setNoticeScope(AppModel::NoticeScope::history);
    // Attached after start-up, so announcements made while loading are not counted.
    QSignalSpy announced(rig.model.get(), &AppModel::foldersWithoutAccessChanged);

    ASSERT_TRUE(finishes(rig, [&](auto then) { rig.model->removeFolder(gone.id, then); }));
    EXPECT_EQ(rig.store->folders(), std::vector<WatchedFolder>{keep});
    EXPECT_EQ(rig.model->folders(), std::vector<WatchedFolder>{keep});
    EXPECT_GE(announced.count(), 1); // also though the folder was not without access
    EXPECT_EQ(rig.model->notice(), std::nullopt);
    EXPECT_EQ(rig.model->noticeScope(), AppModel::NoticeScope::folders);
    EXPECT_FALSE(rig.model->resolved().contains(gone.id));
    EXPECT_EQ(rig.watcher->selections().back(), std::vector<WatchedFolder>{keep});
}

TEST(FolderActions, RenamingExistingFilesSweepsOnlyKnownFolders) {
    ShellRig rig;
    const WatchedFolder in = rig.addFolder("/in");
    ASSERT_TRUE(rig.startAndWait());
    // Seeded after start-up, so its sweep has passed and the file waits for one that is asked for.
    rig.seed("/in", "a.pdf");
    WatchedFolder unknown = in;
    // Same path, another id: a folder is known by its id, so this one is not swept although "/in"
    // is watched.
    unknown.id = Uuid::random();
    ASSERT_TRUE(finishes(rig, [&](auto then) { rig.model->renameExistingFiles(unknown, then); }));
    rig.settle();
    EXPECT_EQ(rig.model->journal().count(), 0u);
    ASSERT_TRUE(finishes(rig, [&](auto then) { rig.model->renameExistingFiles(in, then); }));
    // The same file is now renamed, which shows that the zero above came from the unknown id.
    // `then` may run before the rename is done, hence the wait on the journal.
    EXPECT_TRUE(rig.wait([&] { return rig.model->journal().count() == 1; }));
}

} // namespace
} // namespace orrinel
