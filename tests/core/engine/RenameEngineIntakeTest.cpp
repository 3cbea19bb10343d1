/*
 * Checks how files get from an event or a sweep into the engine's queue. A file that passes the
 * folder, eligibility and journal tests gets a sample and has to stay unchanged for the settle
 * interval; then a further event or recheckSettling moves it into the queue. The tests drive this
 * by writing to a fake file system, sending an event and moving the clock, and then read the
 * counts the engine reports. Arrivals and swept files take the same path but are counted apart, as
 * work by folder and as backlog. No file is named here, so queued files stay queued.
 */
#include "core/engine/RenameEngine.h"
#include "core/model/MutableClock.h"
#include "harness/FakeFileSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace orrinel {
namespace {

namespace fs = std::filesystem;

const Uuid folderA = *Uuid::parse("00000000-0000-0000-0000-00000000000A");
const Uuid folderB = *Uuid::parse("00000000-0000-0000-0000-00000000000B");

// Begins with "/in" registered as folderA. "/other" exists without being registered, for tests
// that need a file outside the watched folders.
class Intake : public ::testing::Test {
protected:
    Intake() {
        fileSystem->addFolder("/in");
        fileSystem->addFolder("/other");
        engine.setFolders({{folder(folderA), "/in"}});
    }

    // The real path is not set here but passed beside the folder to setFolders, so "/in" as
    // display path does no harm for other folders. A file dated before 100 is older than the
    // folder's registration, which matters only when renamesExisting is false.
    static WatchedFolder folder(Uuid id, bool renamesExisting = true) {
        WatchedFolder f;
        f.id = id;
        f.name = "In";
        f.displayPath = "/in";
        f.renamesExistingFiles = renamesExisting;
        f.addedAt = Date{100};
        return f;
    }

    void event(const fs::path& url, FileEventKind kind = FileEventKind::appeared,
               WorkOrigin origin = WorkOrigin::arrival, Uuid id = folderA) {
        // Handled before the call returns, so counts can be checked straight away. The event is
        // stamped with the fake clock, which means advance has to be called before it, not after.
        engine.handle(FileEvent{id, url, kind, clock->now(), origin});
    }

    void advance(double seconds) { clock->advance(seconds); }

    // Declared before the engine, which takes both this and the clock in its initialiser.
    std::shared_ptr<FakeFileSystem> fileSystem = std::make_shared<FakeFileSystem>();
    std::shared_ptr<MutableClock> clock = std::make_shared<MutableClock>(Date{1000});
    // The last argument is the settle interval of 5 seconds, on which the advance calls in the
    // tests are based.
    RenameEngine engine{fileSystem, nullptr, nullptr, nullptr, clock, Settings{}, RenameJournal{}, 5.0};
};

TEST_F(Intake, AFileIsQueuedOnlyAfterItStayedUnchangedForTheInterval) {
    EXPECT_EQ(engine.secondsUntilNextSettled(), std::nullopt);
    fileSystem->write("/in/scan.pdf", "pdf", Date{500});
    event("/in/scan.pdf");
    EXPECT_EQ(engine.queuedCount(), 0);
    EXPECT_TRUE(engine.hasWork());
    // A file that is still settling already counts as work, although the queue is empty.
    EXPECT_EQ(engine.workByFolder(), (std::map<Uuid, int64_t>{{folderA, 1}}));
    EXPECT_EQ(engine.secondsUntilNextSettled(), 5.0);
    advance(4);
    // A later arrival does not put off the earlier file's settle check.
    fileSystem->write("/in/later.pdf", "pdf", Date{500});
    event("/in/later.pdf");
    // scan.pdf has waited 4 of its 5 seconds and later.pdf none, so the next check is due in 1.
    // The tolerance allows for rounding in the sums of clock steps.
    EXPECT_NEAR(engine.secondsUntilNextSettled().value_or(-1), 1.0, 1e-9);
    advance(0.9);
    // At 4.9 seconds the check must leave the file where it is.
    engine.recheckSettling();
    EXPECT_EQ(engine.queuedCount(), 0);
    advance(0.1);
    engine.recheckSettling();
    EXPECT_EQ(engine.queuedCount(), 1);
    EXPECT_EQ(engine.queuedFolderIDs(), std::set<Uuid>{folderA});
    // scan.pdf has left the settling files for the queue; later.pdf has waited 1 second and has 4
    // to go.
    EXPECT_NEAR(engine.secondsUntilNextSettled().value_or(-1), 4.0, 1e-9);
}

TEST_F(Intake, AChangeRestartsTheWaitAndAnEmptyFileKeepsItsSample) {
    fileSystem->write("/in/a.pdf", "x", Date{500});
    event("/in/a.pdf");
    advance(4);
    // Emptied after 4 of 5 seconds, as happens when a program truncates a file before writing it
    // anew.
    fileSystem->write("/in/a.pdf", "", Date{501});
    event("/in/a.pdf", FileEventKind::changed);
    EXPECT_TRUE(engine.hasWork()); // not eligible while empty, but still settling
    // Long enough for the empty file to have settled. The new content must still start a full wait
    // and not profit from this time.
    advance(10);
    fileSystem->write("/in/a.pdf", "xyz", Date{502});
    event("/in/a.pdf", FileEventKind::changed);
    advance(4);
    // 4 seconds after the last change, although 18 after the first event.
    engine.recheckSettling();
    EXPECT_EQ(engine.queuedCount(), 0);
    advance(1);
    engine.recheckSettling();
    EXPECT_EQ(engine.queuedCount(), 1);
}

TEST_F(Intake, EventsOfUnregisteredFoldersOrOutsideTheirFolderChangeLittle) {
    fileSystem->write("/other/x.pdf", "x", Date{500});
    // The folder of this event is not registered, so there is nowhere to route the file.
    event("/other/x.pdf", FileEventKind::appeared, WorkOrigin::backlog, folderB);
    EXPECT_FALSE(engine.hasWork());
    // This folder is registered, but the file does not lie in it; the id in the event alone is not
    // enough.
    event("/other/x.pdf", FileEventKind::appeared, WorkOrigin::backlog, folderA);
    EXPECT_FALSE(engine.hasWork());
}

TEST_F(Intake, VanishedRemovesTheSampleAndQueuedItems) {
    fileSystem->write("/in/a.pdf", "x", Date{500});
    event("/in/a.pdf");
    advance(5);
    // The file is unchanged after the full interval, so this event queues it by itself, without a
    // call to recheckSettling.
    event("/in/a.pdf", FileEventKind::changed);
    ASSERT_EQ(engine.queuedCount(), 1);
    fileSystem->write("/in/b.pdf", "x", Date{500});
    event("/in/b.pdf");
    // a.pdf is in the queue and b.pdf is still settling, so the two events cover both places a
    // file can wait in.
    event("/in/a.pdf", FileEventKind::vanished);
    event("/in/b.pdf", FileEventKind::vanished);
    EXPECT_EQ(engine.queuedCount(), 0);
    EXPECT_FALSE(engine.hasWork());
}

TEST_F(Intake, OldFilesOfAFolderThatSkipsExistingFiles) {
    engine.setFolders({{folder(folderA, /*renamesExisting=*/false), "/in"}});
    // The folder was registered at 100. A file dated 99.5 was there before and is skipped; one
    // dated exactly 100 counts as new, which leaves a count of 1.
    fileSystem->write("/in/old.pdf", "x", Date{99.5});
    fileSystem->write("/in/exact.pdf", "x", Date{100});
    event("/in/old.pdf");
    event("/in/exact.pdf");
    EXPECT_EQ(engine.workByFolder(), (std::map<Uuid, int64_t>{{folderA, 1}}));
}

TEST_F(Intake, JournalTestsKeepRenamedUndoneAndEditedFilesOut) {
    fileSystem->write("/in/Acme Invoice.pdf", "x", Date{500});
    const auto identity = *fileSystem->attributes("/in/Acme Invoice.pdf");
    JournalEntry given;
    given.id = Uuid::random();
    given.folderID = folderA;
    given.originalName = "scan.pdf";
    // Differs from the name on disk in case alone, so a plain comparison would take the file for
    // one renamed by its user.
    given.newName = "ACME INVOICE.PDF";
    given.at = Date{0}; // long ago: not a recent name
    given.identity = identity.identity;
    given.kind = FileKind::pdf;
    RenameJournal journal;
    journal.record(given);
    engine.setJournal(journal);

    // Still carries the name the engine gave it (folded): dropped.
    event("/in/Acme Invoice.pdf");
    EXPECT_FALSE(engine.hasWork());

    // A forced sweep lets it settle again.
    engine.sweep(std::nullopt, RenameEngine::Sweep::forced);
    advance(5);
    engine.recheckSettling();
    EXPECT_EQ(engine.queuedCount(), 1);
}

TEST_F(Intake, AFileTheEngineRenamedIsNotNewAgainWithoutAnyHistory) {
    Settings historyOff;
    // No journal is kept with this limit, so the engine cannot recognise the file by an entry.
    historyOff.historyLimit = HistoryLimit::none;
    engine.setSettings(historyOff);
    // A name that has nothing of the template's shape, as a collision suffix or an edit can give.
    fileSystem->write("/in/acme-invoice_2~final.pdf", "x", Date{500});
    RenamedFiles renamed;
    // Holds the file's identity and no name, so the file is known whatever it is called now.
    renamed.insert(fileSystem->attributes("/in/acme-invoice_2~final.pdf")->identity);
    engine.setRenamedFiles(renamed);
    ASSERT_TRUE(engine.journal().isEmpty());

    for (const auto kind : {FileEventKind::appeared, FileEventKind::changed}) {
        event("/in/acme-invoice_2~final.pdf", kind);
        // Moves on after each event. If the first one had wrongly made a sample, the second would
        // find it settled and queue the file.
        advance(5);
    }
    engine.sweep(std::nullopt, RenameEngine::Sweep::ordinary);
    advance(5);
    engine.recheckSettling();
    EXPECT_FALSE(engine.hasWork());

    // "Rename existing files too" offers it all the same.
    engine.sweep(std::nullopt, RenameEngine::Sweep::forced);
    advance(5);
    engine.recheckSettling();
    EXPECT_EQ(engine.queuedCount(), 1);
}

TEST_F(Intake, ABurstLargerThanTheQueueWaitsSettledInsteadOfPushingFilesOut) {
    // 100 more than the queue holds, so that some files settle without finding room.
    const int files = static_cast<int>(WorkQueue::defaultCapacity) + 100;
    std::vector<fs::path> urls;
    for (int i = 0; i < files; ++i) {
        urls.push_back("/in/scan " + std::to_string(1000 + i) + ".pdf");
        fileSystem->write(urls.back(), "x", Date{500});
        event(urls.back());
    }
    advance(4);
    engine.recheckSettling();
    EXPECT_FALSE(engine.hasSettledWork()) << "still settling";
    advance(1);
    engine.recheckSettling();
    // The queue is exactly full, and the files that did not fit have not replaced any in it.
    EXPECT_EQ(engine.queuedCount(), WorkQueue::defaultCapacity);
    // None was pushed out: the rest wait with their settled samples, and say so, so that a drain that
    // empties the queue takes them in at once.
    EXPECT_EQ(engine.workByFolder().at(folderA), files);
    EXPECT_TRUE(engine.hasSettledWork());

    // Once the queue has room, the next settle check offers them at once.
    for (int i = 0; i < static_cast<int>(WorkQueue::defaultCapacity); ++i) {
        // The queued files are the first ones written, so removing as many as the queue holds
        // empties it.
        fileSystem->remove(urls[static_cast<std::size_t>(i)]);
        event(urls[static_cast<std::size_t>(i)], FileEventKind::vanished);
    }
    EXPECT_EQ(engine.queuedCount(), 0);
    // The clock has not moved since the last check. The remaining 100 go straight in because their
    // samples settled long ago.
    engine.recheckSettling();
    EXPECT_EQ(engine.queuedCount(), 100);
    EXPECT_FALSE(engine.hasSettledWork());
}

// In a burst every settle check and every count walks all waiting files: routing them by the path their event
// resolved keeps the disk out of the counts and leaves a check one look at each file.
TEST_F(Intake, WaitingFilesAreCountedAndRecheckedWithoutResolvingTheirPathsAgain) {
    fileSystem->addFolder("/in/sub");
    const std::vector<fs::path> urls{"/in/a.pdf", "/in/b.pdf", "/in/sub/c.pdf"};
    for (const fs::path& url : urls) {
        fileSystem->write(url, "x", Date{500});
        event(url);
    }
    // Measured after the events, which have to use the disk to resolve each path; what counts is
    // how many calls are added later.
    const int afterEvents = fileSystem->calls();
    EXPECT_EQ(engine.workByFolder(), (std::map<Uuid, int64_t>{{folderA, 3}}));
    EXPECT_EQ(fileSystem->calls(), afterEvents);

    advance(2);
    engine.recheckSettling();
    // Three files, three calls: one look each at size and date, with none spent on resolving the
    // path again.
    EXPECT_EQ(fileSystem->calls() - afterEvents, static_cast<int>(urls.size()));
    EXPECT_EQ(engine.queuedCount(), 0);

    // A subfolder swapped for a link to somewhere outside: the file's next event finds it outside, and no
    // later check takes it in by the path remembered from before.
    fileSystem->replaceFolderWithLink("/in/sub", "/other");
    // Gives the link a file of the same name to lead to, so that the event finds a file and has to
    // reject it for where it lies.
    fileSystem->write("/other/c.pdf", "x", Date{500});
    event("/in/sub/c.pdf", FileEventKind::changed);
    advance(5);
    engine.recheckSettling();
    // a.pdf and b.pdf. Had the remembered path of c.pdf been kept, there would be 3.
    EXPECT_EQ(engine.queuedCount(), 2);
}

TEST_F(Intake, ARenameOutsideTheApplicationIsRecordedAsAnEdit) {
    fileSystem->write("/in/Mine.pdf", "x", Date{500});
    JournalEntry given;
    given.id = Uuid::random();
    given.folderID = folderA;
    given.originalName = "scan.pdf";
    given.newName = "Acme Invoice.pdf";
    given.at = Date{0};
    // The identity ties the entry to the file, while its name, "Mine.pdf", is neither the original
    // nor the given one. From this the engine concludes that somebody renamed it elsewhere.
    given.identity = fileSystem->attributes("/in/Mine.pdf")->identity;
    given.kind = FileKind::pdf;
    RenameJournal journal;
    journal.record(given);
    engine.setJournal(journal);
    event("/in/Mine.pdf");
    // The event alone writes the edit into the journal; the file does not have to settle first.
    EXPECT_EQ(engine.journal().entries.front().editedAs, "Mine.pdf");
    EXPECT_FALSE(engine.hasWork());
    // From now on the file is the user's.
    event("/in/Mine.pdf", FileEventKind::changed);
    EXPECT_FALSE(engine.hasWork());
}

TEST_F(Intake, SweepsScanSixLevelsAndSkipDisabledFolders) {
    fs::path dir = "/in";
    // Each folder lies inside the one before and holds one file, so the number in a file's name is
    // its depth.
    for (int level = 1; level <= 7; ++level) {
        dir /= "d" + std::to_string(level);
        fileSystem->addFolder(dir);
        fileSystem->write(dir / ("f" + std::to_string(level) + ".pdf"), "x", Date{500});
    }
    fileSystem->write("/in/top.pdf", "x", Date{500});
    fileSystem->addFolder("/in/.hidden");
    fileSystem->write("/in/.hidden/h.pdf", "x", Date{500});
    engine.sweep(std::nullopt, RenameEngine::Sweep::ordinary);
    advance(5);
    engine.recheckSettling();
    // top.pdf plus the files of levels 1 to 6; level 7 and the hidden folder are never listed.
    EXPECT_EQ(engine.queuedCount(), 7);
    // Files found by a sweep count as backlog, which is why the work by folder below is empty
    // although seven files are queued.
    EXPECT_EQ(engine.backlogCount(), 7);
    EXPECT_TRUE(engine.workByFolder().empty());

    WatchedFolder disabled = folder(folderB);
    disabled.isEnabled = false;
    fileSystem->write("/other/x.pdf", "x", Date{500});
    engine.setFolders({{folder(folderA), "/in"}, {disabled, "/other"}});
    // The disabled folder is asked for by its id and still not scanned, so its file does not join
    // the seven.
    engine.sweep(folderB, RenameEngine::Sweep::ordinary);
    EXPECT_EQ(engine.queuedCount(), 7);
}

TEST_F(Intake, ADirectoryEventScansTheNewDirectory) {
    fileSystem->addFolder("/in/new");
    fileSystem->write("/in/new/a.pdf", "x", Date{500});
    // The event names the folder, not the file. Files copied in along with a new folder may get no
    // event of their own, so the folder is scanned, and what it finds counts as an arrival.
    event("/in/new");
    EXPECT_EQ(engine.workByFolder(), (std::map<Uuid, int64_t>{{folderA, 1}}));
}

// Swept files and arrivals still settling, interleaved in path order within a folder and across folders: only
// the arrivals count, each for its own folder.
TEST_F(Intake, SettlingArrivalsAreCountedWhereverSweptFilesFallAmongThem) {
    fileSystem->addFolder("/b");
    engine.setFolders({{folder(folderA), "/in"}, {folder(folderB), "/b"}});
    for (const char* name :
         {"/b/1.pdf", "/b/2.pdf", "/in/a.pdf", "/in/b.pdf", "/in/c.pdf", "/in/d.pdf", "/in/e.pdf"}) {
        fileSystem->write(name, "x", Date{500});
    }
    // Gives all seven files a sample as swept files, none of which counts yet.
    engine.sweep(folderA, RenameEngine::Sweep::ordinary);
    engine.sweep(folderB, RenameEngine::Sweep::ordinary);
    EXPECT_TRUE(engine.workByFolder().empty());
    // An arrival event for a file already swept turns it into an arrival. b.pdf and d.pdf have
    // swept files before, between and after them in path order.
    event("/in/b.pdf");
    event("/in/d.pdf");
    EXPECT_EQ(engine.workByFolder(), (std::map<Uuid, int64_t>{{folderA, 2}}));
    event("/b/2.pdf");
    event("/in/a.pdf");
    // "/in" now has a, b and d; "/b" has 2.pdf alone.
    EXPECT_EQ(engine.workByFolder(), (std::map<Uuid, int64_t>{{folderA, 3}, {folderB, 1}}));
    EXPECT_EQ(engine.queuedCount(), 0) << "all still settling";
}

TEST_F(Intake, WorkByFolderCountsArrivalsNotBacklog) {
    fileSystem->addFolder("/b");
    engine.setFolders({{folder(folderA), "/in"}, {folder(folderB), "/b"}});
    for (const char* name : {"/in/1.pdf", "/in/2.pdf", "/b/1.pdf", "/b/2.pdf", "/b/3.pdf"}) {
        fileSystem->write(name, "x", Date{500});
    }
    // The three files of "/b" become backlog, while the two events that follow make arrivals in
    // "/in".
    engine.sweep(folderB, RenameEngine::Sweep::ordinary);
    event("/in/1.pdf");
    event("/in/2.pdf");
    advance(5);
    engine.recheckSettling();
    // Written after the others were queued, so it is still settling when the counts are taken.
    fileSystem->write("/in/3.pdf", "x", Date{500});
    event("/in/3.pdf");
    // Two queued arrivals and one settling make 3. The files of "/b" do not appear at all, not
    // even as a zero.
    EXPECT_EQ(engine.workByFolder(), (std::map<Uuid, int64_t>{{folderA, 3}}));
    EXPECT_EQ(engine.backlogCount(), 3);
    // The two arrivals and the three swept files; 3.pdf is not among them yet.
    EXPECT_EQ(engine.queuedCount(), 5);
    EXPECT_EQ(engine.queuedFolderIDs(), (std::set<Uuid>{folderA, folderB}));

    // An arrival event for a swept file makes it count as the folder's work.
    engine.setFolders({{folder(folderA), "/in"}}); // B's queued items go at once
    // The two arrivals of "/in" stay in the queue when the other folder is removed.
    EXPECT_EQ(engine.queuedCount(), 2);
}

// The counts are asked after every file and kept between changes: each change that moves them shows in the
// next count, however many counts came before it.
TEST_F(Intake, WorkByFolderFollowsEveryChangeBetweenCounts) {
    fileSystem->addFolder("/in/sub");
    for (const char* name : {"/in/a.pdf", "/in/b.pdf", "/in/c.pdf", "/in/sub/x.pdf"}) {
        fileSystem->write(name, "x", Date{500});
    }
    struct Step {
        const char* what;
        std::function<void()> change;
        std::map<Uuid, int64_t> expected;
    };
    // The steps build on each other. Registering "/in/sub" as a folder of its own moves x.pdf from
    // folderA to folderB without any new event, because the longest containing folder wins. When
    // that folder is removed again, x.pdf is already queued for it and is dropped, not handed
    // back, so folderA keeps 2: a.pdf and c.pdf.
    const std::vector<Step> steps = {
        {"arrivals settling",
         [&] {
             event("/in/a.pdf");
             event("/in/b.pdf");
             event("/in/sub/x.pdf");
         },
         {{folderA, 3}}},
        {"asked again", [] {}, {{folderA, 3}}},
        {"a file vanished", [&] { event("/in/b.pdf", FileEventKind::vanished); }, {{folderA, 2}}},
        {"a swept file is not counted",
         [&] { event("/in/c.pdf", FileEventKind::appeared, WorkOrigin::backlog); },
         {{folderA, 2}}},
        {"an arrival event makes it count",
         [&] { event("/in/c.pdf", FileEventKind::changed); },
         {{folderA, 3}}},
        {"a folder registered inside takes its files",
         [&] {
             engine.setFolders({{folder(folderA), "/in"}, {folder(folderB), "/in/sub"}});
         },
         {{folderA, 2}, {folderB, 1}}},
        {"settled and queued, still counted",
         [&] {
             advance(5);
             engine.recheckSettling();
         },
         {{folderA, 2}, {folderB, 1}}},
        {"taken out of the queue",
         [&] {
             engine.setFolders({{folder(folderA), "/in"}});
         },
         {{folderA, 2}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // Asked twice on purpose: the first call has to notice the change, and the second must
        // give the same answer from what was kept.
        EXPECT_EQ(engine.workByFolder(), step.expected);
        EXPECT_EQ(engine.workByFolder(), step.expected);
    }
}

TEST_F(Intake, HistoryLimitOfTheSettingsRulesTheJournal) {
    // This journal's own limit has room for all 300 entries, so any cut comes from the engine's
    // settings.
    RenameJournal journal(HistoryLimit::fiveHundred, {});
    for (int i = 0; i < 300; ++i) {
        JournalEntry e;
        e.id = Uuid::random();
        e.folderID = folderA;
        e.originalName = "a.pdf";
        e.newName = "b" + std::to_string(i) + ".pdf";
        e.identity = FileIdentity{std::to_string(i), "v"};
        // Added directly to the list, which fixes the order: "b0.pdf" is at the front.
        journal.entries.push_back(e);
    }
    Settings settings;
    settings.historyLimit = HistoryLimit::twoHundred;
    engine.setSettings(settings);
    // The settings are already in place, so the journal is cut as it is handed over: 200 entries
    // are kept from the front and the last 100 go.
    engine.setJournal(journal);
    EXPECT_EQ(engine.journal().entries.size(), 200u);
    EXPECT_EQ(engine.journal().entries.front().newName, "b0.pdf");
    settings.historyLimit = HistoryLimit::none;
    // Here the journal is already in the engine, so a change of settings has to cut it at once,
    // without another setJournal.
    engine.setSettings(settings);
    EXPECT_TRUE(engine.journal().entries.empty());
}

} // namespace
} // namespace orrinel
