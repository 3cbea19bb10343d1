#include "core/engine/RenameEngine.h"
#include "core/model/MemoryFileStorage.h"
#include "core/model/MutableClock.h"
#include "core/model/WriteAheadLog.h"
#include "harness/FakeFileSystem.h"
#include "support/ScriptedServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>

namespace orrinel {
namespace {

namespace fs = std::filesystem;
using namespace orrinel::testing;

const Uuid folderA = *Uuid::parse("00000000-0000-0000-0000-00000000000A");
const WorkConditions running{};

WatchedFolder folder() {
    WatchedFolder f;
    f.id = folderA;
    f.name = "In";
    f.displayPath = "/in";
    f.renamesExistingFiles = true;
    return f;
}

// Memory files whose appends can be watched: the test looks at the folder at the moment a record is written.
class WatchedAppends final : public FileStorage {
public:
    std::optional<std::string> read(std::string_view name) override { return files.read(name); }
    Expected<void, StorageError> write(std::string_view bytes, std::string_view name) override {
        return files.write(bytes, name);
    }
    Expected<void, StorageError> append(std::string_view bytes, std::string_view name) override {
        if (onAppend) {
            onAppend(bytes);
        }
        return files.append(bytes, name);
    }
    Expected<void, StorageError> remove(std::string_view name) override { return files.remove(name); }
    std::optional<StorageError> writeProblem(std::string_view name) override {
        return files.writeProblem(name);
    }

    MemoryFileStorage files;
    std::function<void(std::string_view)> onAppend;
};

// An engine over a fake folder that logs its renames to memory files; "a later start" is a second engine made
// over the same disk and the same files, with the history as it was last saved.
struct Rig {
    Rig() { fileSystem->addFolder("/in"); }

    std::unique_ptr<RenameEngine> makeEngine(RenameJournal journal = RenameJournal{HistoryLimit::fiveHundred,
                                                                                   {}}) {
        log = std::make_shared<WriteAheadLog>(storage);
        auto engine = std::make_unique<RenameEngine>(fileSystem, extractor, proposer, nullptr, clock,
                                                     Settings{}, std::move(journal), 0.0, log);
        engine->setFolders({{folder(), "/in"}});
        return engine;
    }

    void arrive(RenameEngine& engine, const fs::path& url) {
        if (!fileSystem->exists(url)) {
            fileSystem->write(url, "%PDF " + url.filename().string(), Date{500});
        }
        engine.handle(FileEvent{folderA, url, FileEventKind::appeared, clock->now(), WorkOrigin::arrival});
        engine.handle(FileEvent{folderA, url, FileEventKind::changed, clock->now(), WorkOrigin::arrival});
    }

    std::string logText() { return storage->read(WriteAheadLog::fileName).value_or(""); }
    void setLogText(const std::string& text) {
        ASSERT_TRUE(storage->files.write(text, WriteAheadLog::fileName));
    }

    std::shared_ptr<FakeFileSystem> fileSystem = std::make_shared<FakeFileSystem>();
    std::shared_ptr<MutableClock> clock = std::make_shared<MutableClock>(Date{1000});
    std::shared_ptr<WatchedAppends> storage = std::make_shared<WatchedAppends>();
    std::shared_ptr<WriteAheadLog> log; // the last engine's
    std::shared_ptr<ScriptedExtractor> extractor = std::make_shared<ScriptedExtractor>(
        [](const fs::path& url, FileKind) -> Expected<ExtractedContent, ExtractionError> {
            ExtractedContent content;
            content.sourceFilename = url.filename().string();
            content.text = "Acme Corporation\nInvoice\nTotal CHF 120.00";
            content.pageCount = 1;
            return content;
        });
    std::shared_ptr<ScriptedProposer> proposer =
        std::make_shared<ScriptedProposer>([](const NamingRequest&) -> Expected<RawProposal, ProposalError> {
            return RawProposal({{NameToken::sender, "Acme"}, {NameToken::title, "Invoice"}}, 0.9,
                               NamingBasis::model);
        });
};

class WriteAhead : public ::testing::Test, public Rig {};

TEST_F(WriteAhead, EachRenameIsLoggedWithItsEntryWhileTheFileStillHasItsOldName) {
    auto engine = makeEngine();
    std::vector<bool> oldNameAtAppend;
    storage->onAppend = [&](std::string_view) {
        oldNameAtAppend.push_back(fileSystem->exists("/in/scan.pdf"));
    };
    arrive(*engine, "/in/scan.pdf");
    const auto outcome = engine->processNext(running);
    ASSERT_TRUE(outcome);
    const auto* renamed = std::get_if<EngineOutcome::Renamed>(&outcome->value);
    ASSERT_NE(renamed, nullptr);
    // The intent was flushed before the rename, the outcome after it.
    EXPECT_EQ(oldNameAtAppend, (std::vector<bool>{true, false}));

    const auto records = WriteAheadLog(storage).records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].intent.change, WriteAheadLog::Change::rename);
    EXPECT_EQ(records[0].intent.from, fs::path("/in/scan.pdf"));
    EXPECT_EQ(records[0].intent.to, fs::path("/in/Acme Invoice.pdf"));
    EXPECT_EQ(records[0].intent.entry, renamed->entry);
    EXPECT_EQ(records[0].made, true);

    const RenameEngine::History history = engine->history();
    EXPECT_EQ(history.logged, records[0].number);
    EXPECT_EQ(history.journal.entries, std::vector<JournalEntry>{renamed->entry});
    EXPECT_TRUE(history.renamed.contains(renamed->entry.identity));
}

TEST_F(WriteAhead, WhileTheLogCannotBeWrittenNothingIsRenamedAndTheFileWaitsForIt) {
    auto engine = makeEngine();
    arrive(*engine, "/in/scan.pdf");
    storage->files.setFailWrites(StorageError{"No space left on device"});

    const auto refused = engine->processNext(running);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->value, (EngineOutcome{EngineOutcome::HistoryNotWritable{"scan.pdf"}}.value));
    EXPECT_TRUE(fileSystem->exists("/in/scan.pdf"));
    EXPECT_TRUE(engine->journal().isEmpty());
    EXPECT_EQ(engine->queuedCount(), 1);
    // No file is read again only to be refused: the drain ends at once.
    const int readsBefore = extractor->calls;
    EXPECT_TRUE(engine->drainAll(running).empty());
    EXPECT_EQ(extractor->calls, readsBefore);
    EXPECT_EQ(engine->queuedCount(), 1);
}

// A file refused for want of a record goes back first in line, even when arrivals filled the queue while it
// was read, and no file already queued is pushed out for it.
TEST_F(WriteAhead, AFileRefusedForItsRecordKeepsItsPlaceInAFullQueue) {
    const int capacity = static_cast<int>(WorkQueue::defaultCapacity);
    std::unique_ptr<RenameEngine> engine;
    std::atomic<bool> filled = false;
    extractor = std::make_shared<ScriptedExtractor>(
        [&](const fs::path& url, FileKind) -> Expected<ExtractedContent, ExtractionError> {
            // While the first file is read, a burst fills the queue and the disk fills up.
            if (!filled.exchange(true)) {
                for (int i = 0; i < capacity; ++i) {
                    arrive(*engine, "/in/burst " + std::to_string(i) + ".pdf");
                }
                storage->files.setFailWrites(StorageError{"No space left on device"});
            }
            ExtractedContent content;
            content.sourceFilename = url.filename().string();
            content.text = "Some text";
            content.pageCount = 1;
            return content;
        });
    proposer = std::make_shared<ScriptedProposer>(
        [](const NamingRequest& request) -> Expected<RawProposal, ProposalError> {
            return RawProposal({{NameToken::title, "Named " + fs::path(request.currentName).stem().string()}},
                               0.9, NamingBasis::model);
        });
    engine = makeEngine();
    arrive(*engine, "/in/scan.pdf");
    ASSERT_EQ(engine->queuedCount(), 1);

    const auto refused = engine->processNext(running);
    ASSERT_TRUE(refused);
    ASSERT_TRUE(std::holds_alternative<EngineOutcome::HistoryNotWritable>(refused->value));
    EXPECT_EQ(engine->queuedCount(), capacity);

    storage->files.setFailWrites(std::nullopt);
    ASSERT_TRUE(log->forgetThrough(engine->history().logged));
    std::vector<std::string> renamedFrom;
    for (;;) {
        engine->recheckSettling();
        const auto outcomes = engine->drainAll(running);
        if (outcomes.empty()) {
            break;
        }
        for (const EngineOutcome& outcome : outcomes) {
            if (const auto* renamed = std::get_if<EngineOutcome::Renamed>(&outcome.value)) {
                renamedFrom.push_back(renamed->entry.originalName);
            }
        }
    }
    ASSERT_FALSE(renamedFrom.empty());
    EXPECT_EQ(renamedFrom.front(), "scan.pdf");
    EXPECT_EQ(renamedFrom.size(), static_cast<std::size_t>(capacity + 1)) << "a queued file was dropped";
}

TEST_F(WriteAhead, RenamingResumesOnceTheLogIsRewrittenAfterAFailure) {
    auto log = std::make_shared<WriteAheadLog>(storage);
    RenameEngine engine(fileSystem, extractor, proposer, nullptr, clock, Settings{},
                        RenameJournal{HistoryLimit::fiveHundred, {}}, 0.0, log);
    engine.setFolders({{folder(), "/in"}});
    arrive(engine, "/in/scan.pdf");
    storage->files.setFailWrites(StorageError{"No space left on device"});
    ASSERT_TRUE(engine.processNext(running));
    EXPECT_FALSE(log->isWritable());
    // A rewrite still fails while the disk is full.
    EXPECT_FALSE(log->forgetThrough(engine.history().logged));
    EXPECT_FALSE(engine.processNext(running));

    storage->files.setFailWrites(std::nullopt);
    ASSERT_TRUE(log->forgetThrough(engine.history().logged));
    const auto outcome = engine.processNext(running);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(std::holds_alternative<EngineOutcome::Renamed>(outcome->value));
    EXPECT_TRUE(fileSystem->exists("/in/Acme Invoice.pdf"));
}

// What a start finds after a run was killed at each moment around one rename: the entry comes back exactly
// when the file carries its new name, and no file is renamed a second time.
TEST_F(WriteAhead, AStartBringsBackTheRenamesAKilledRunMadeAndOnlyThose) {
    struct Case {
        std::string moment;
        // Leaves the disk and the log as the run left them.
        std::function<void(Rig&)> kill;
        bool renamed;
    };
    const std::vector<Case> cases = {
        {"after the outcome was noted",
         [](Rig& rig) {
             auto engine = rig.makeEngine();
             rig.arrive(*engine, "/in/scan.pdf");
             ASSERT_TRUE(engine->processNext(running));
         },
         true},
        {"between the rename and its outcome",
         [](Rig& rig) {
             auto engine = rig.makeEngine();
             rig.arrive(*engine, "/in/scan.pdf");
             ASSERT_TRUE(engine->processNext(running));
             std::string text = rig.logText();
             const auto made = text.find("\"made\"");
             ASSERT_NE(made, std::string::npos);
             rig.setLogText(text.substr(0, text.rfind('\n', made) + 1));
         },
         true},
        {"between the intent and the rename",
         [](Rig& rig) {
             auto engine = rig.makeEngine();
             rig.arrive(*engine, "/in/scan.pdf");
             ASSERT_TRUE(engine->processNext(running));
             // As if the rename had not happened yet: the file back under its old name, the outcome not
             // written.
             ASSERT_TRUE(rig.fileSystem->rename("/in/Acme Invoice.pdf", "scan.pdf"));
             std::string text = rig.logText();
             rig.setLogText(text.substr(0, text.find('\n') + 1));
         },
         false},
        {"after a rename that failed",
         [](Rig& rig) {
             auto engine = rig.makeEngine();
             rig.arrive(*engine, "/in/scan.pdf");
             ASSERT_TRUE(engine->processNext(running));
             ASSERT_TRUE(rig.fileSystem->rename("/in/Acme Invoice.pdf", "scan.pdf"));
             std::string text = rig.logText();
             rig.setLogText(text.substr(0, text.find('\n') + 1) +
                            WriteAheadLog::endLine(WriteAheadLog(rig.storage).lastNumber(), false));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        Rig rig;
        c.kill(rig);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        const auto identity =
            rig.fileSystem->attributes(c.renamed ? "/in/Acme Invoice.pdf" : "/in/scan.pdf")->identity;

        // Neither journal.json nor renamed.json was written by the killed run.
        auto restarted = rig.makeEngine();
        EXPECT_EQ(restarted->recoverLogged(), c.renamed ? 1u : 0u);
        const RenameJournal journal = restarted->journal();
        ASSERT_EQ(journal.count(), c.renamed ? 1u : 0u);
        EXPECT_EQ(restarted->renamedFiles().contains(identity), c.renamed);
        if (c.renamed) {
            EXPECT_EQ(journal.entries[0].originalName, "scan.pdf");
            EXPECT_EQ(journal.entries[0].newName, "Acme Invoice.pdf");
            EXPECT_EQ(journal.entries[0].identity, identity);
        }

        // The restarted run sweeps the folder: a recovered file is left alone, one never renamed is renamed
        // once.
        restarted->sweep(std::nullopt, RenameEngine::Sweep::ordinary);
        restarted->recheckSettling();
        restarted->drainAll(running);
        EXPECT_TRUE(rig.fileSystem->exists("/in/Acme Invoice.pdf"));
        EXPECT_FALSE(rig.fileSystem->exists("/in/scan.pdf"));
        ASSERT_EQ(restarted->journal().count(), 1u);
        EXPECT_EQ(restarted->journal().entries[0].originalName, "scan.pdf");
        // A second recovery (the save failed, another start) changes nothing.
        EXPECT_EQ(restarted->recoverLogged(), 0u);
    }
}

TEST_F(WriteAhead, UndoRedoAndRenamesByHandAreLoggedAndRecovered) {
    auto engine = makeEngine();
    arrive(*engine, "/in/scan.pdf");
    ASSERT_TRUE(engine->processNext(running));
    const RenameJournal saved = engine->journal(); // the history on disk before the user's changes
    const Uuid id = saved.entries[0].id;

    ASSERT_NE(engine->undo(id, fs::path("/in")).entry(), std::nullopt);
    ASSERT_NE(engine->redo(id, fs::path("/in")).entry(), std::nullopt);
    const auto edited = engine->rename(id, "Acme March");
    ASSERT_TRUE(std::holds_alternative<RenameEngine::EditResult::Renamed>(edited.value));
    EXPECT_TRUE(fileSystem->exists("/in/Acme March.pdf"));

    const auto records = WriteAheadLog(storage).records();
    std::vector<WriteAheadLog::Change> changes;
    for (const auto& record : records) {
        changes.push_back(record.intent.change);
        EXPECT_EQ(record.made, true);
    }
    EXPECT_EQ(changes, (std::vector{WriteAheadLog::Change::rename, WriteAheadLog::Change::undo,
                                    WriteAheadLog::Change::redo, WriteAheadLog::Change::edit}));

    // Killed before any of it was saved: the start ends with the entry as the run left it.
    auto restarted = makeEngine(saved);
    EXPECT_GT(restarted->recoverLogged(), 0u);
    EXPECT_EQ(restarted->journal(), engine->journal());
}

TEST_F(WriteAhead, AnUndoThatCannotBeLoggedIsRefusedAndChangesNothing) {
    auto engine = makeEngine();
    arrive(*engine, "/in/scan.pdf");
    ASSERT_TRUE(engine->processNext(running));
    const RenameJournal before = engine->journal();
    const Uuid id = before.entries[0].id;
    storage->files.setFailWrites(StorageError{"Permission denied"});

    EXPECT_EQ(engine->undo(id, fs::path("/in")),
              RenameEngine::UndoResult{RenameEngine::UndoResult::Refused{UndoFailure::historyNotSaved}});
    EXPECT_EQ(engine->rename(id, "Mine"),
              RenameEngine::EditResult{RenameEngine::EditResult::Refused{UndoFailure::historyNotSaved}});
    EXPECT_TRUE(fileSystem->exists("/in/Acme Invoice.pdf"));
    EXPECT_EQ(engine->journal(), before);
}

// A file system that hands every call to the fake one, and lets a test act at each look at an item.
class LookingFileSystem final : public FileSystem {
public:
    explicit LookingFileSystem(std::shared_ptr<FakeFileSystem> fake) : m_fake(std::move(fake)) {}

    Expected<FileAttributes, FileSystemError> attributes(const fs::path& url) const override {
        if (onLook) {
            onLook(url);
        }
        return m_fake->attributes(url);
    }
    Expected<fs::path, FileSystemError> rename(const fs::path& url, std::string_view newName) override {
        return m_fake->rename(url, newName);
    }
    Expected<fs::path, FileSystemError> renameInside(const FolderAnchor& folder, const fs::path& relative,
                                                     std::string_view newName,
                                                     const FileVersion& expected) override {
        return m_fake->renameInside(folder, relative, newName, expected);
    }
    Expected<OpenedFile, FileSystemError> openInside(const FolderAnchor& folder, const fs::path& relative,
                                                     const FileVersion& expected) const override {
        return m_fake->openInside(folder, relative, expected);
    }
    std::string resolvedPath(const fs::path& url) const override { return m_fake->resolvedPath(url); }
    bool exists(const fs::path& url) const override { return m_fake->exists(url); }
    Expected<std::vector<std::string>, FileSystemError>
    contentsOfDirectory(const fs::path& folder) const override {
        return m_fake->contentsOfDirectory(folder);
    }
    std::optional<fs::path> locate(const FileIdentity& identity, const fs::path& folder) const override {
        return m_fake->locate(identity, folder);
    }
    Expected<std::string, FileSystemError> digest(const OpenedFile& file) const override {
        return m_fake->digest(file);
    }

    std::function<void(const fs::path&)> onLook;

private:
    std::shared_ptr<FakeFileSystem> m_fake;
};

JournalEntry entryFor(const std::string& from, const std::string& to, const FileIdentity& identity) {
    JournalEntry entry;
    entry.id = Uuid::random();
    entry.folderID = folderA;
    entry.originalName = from;
    entry.newName = to;
    entry.at = Date{900};
    entry.identity = identity;
    entry.kind = FileKind::pdf;
    entry.basis = NamingBasis::model;
    entry.confidence = 0.9;
    return entry;
}

// What a run killed in the middle of renames left: records written ahead in "journal.log", the files on a
// disk, and nothing saved. "A later start" is an engine made over the same disk and log.
struct RecoveryRig : Rig {
    // Writes down a rename of /in/<from> to /in/<to> as the engine does before making it, for the file now
    // called `fileAt` (made when missing); `made` is its outcome as written after it, none when the run was
    // killed in between.
    FileIdentity logRename(const std::string& from, const std::string& to, std::optional<bool> made,
                           std::optional<std::string> fileAt = std::nullopt) {
        const fs::path url = fs::path("/in") / fileAt.value_or(from);
        if (!fileSystem->exists(url)) {
            fileSystem->write(url, "%PDF " + from, Date{500});
        }
        const FileIdentity identity = fileSystem->attributes(url)->identity;
        WriteAheadLog writer(storage);
        const auto number =
            writer.begin(WriteAheadLog::Intent{WriteAheadLog::Change::rename, fs::path("/in") / from,
                                               fs::path("/in") / to, identity, entryFor(from, to, identity)});
        EXPECT_TRUE(number);
        if (number && made) {
            writer.end(*number, *made);
        }
        return identity;
    }

    // A start: the engine registers the folders that resolved, then recovers what the log holds.
    std::unique_ptr<RenameEngine> start(bool folderResolves) {
        auto engine = makeEngine();
        if (!folderResolves) {
            engine->setFolders({});
        }
        engine->recoverLogged();
        return engine;
    }

    // The save a start makes once it has recovered: the log forgets what the saved history covers.
    void save(RenameEngine& engine) { ASSERT_TRUE(log->forgetThrough(engine.history().logged)); }

    std::vector<uint64_t> undecidedNumbers() {
        std::vector<uint64_t> numbers;
        for (const auto& record : WriteAheadLog(storage).records()) {
            if (!record.made) {
                numbers.push_back(record.number);
            }
        }
        return numbers;
    }
};

class Recovery : public ::testing::Test, public RecoveryRig {};

// A removable or network folder not yet mounted at a start: the interrupted rename in it is neither taken as
// made nor dropped; it waits in the log, over saves and starts, until its folder is back.
TEST_F(Recovery, ARenameWhoseFolderCannotBeSeenWaitsUntilItIs) {
    struct Case {
        std::string name;
        // The file as the killed run left it, once the folder is back.
        std::string leftAs;
        bool made;
    };
    for (const Case& c : {Case{"killed after the rename", "Acme Invoice.pdf", true},
                          Case{"killed before the rename", "scan.pdf", false}}) {
        SCOPED_TRACE(c.name);
        RecoveryRig rig;
        const FileIdentity identity = rig.logRename("scan.pdf", "Acme Invoice.pdf", std::nullopt, c.leftAs);
        // Unmounted: nothing of the folder can be seen, and it does not resolve.
        ASSERT_TRUE(rig.fileSystem->moveFile(c.leftAs, "/in", "/offline"));

        for (int start = 0; start < 2; ++start) {
            auto engine = rig.start(false);
            EXPECT_TRUE(engine->journal().isEmpty());
            EXPECT_FALSE(engine->renamedFiles().contains(identity));
            rig.save(*engine);
            EXPECT_EQ(rig.undecidedNumbers().size(), 1u) << "kept for a later start";
        }

        ASSERT_TRUE(rig.fileSystem->moveFile(c.leftAs, "/offline", "/in"));
        auto engine = rig.start(true);
        EXPECT_EQ(engine->journal().count(), c.made ? 1u : 0u);
        EXPECT_EQ(engine->renamedFiles().contains(identity), c.made);
        rig.save(*engine);
        EXPECT_TRUE(rig.undecidedNumbers().empty());
        // The start sweeps: a file renamed before is left alone, one that was not is renamed, once.
        engine->sweep(std::nullopt, RenameEngine::Sweep::ordinary);
        engine->recheckSettling();
        engine->drainAll(running);
        EXPECT_TRUE(rig.fileSystem->exists("/in/Acme Invoice.pdf"));
        EXPECT_FALSE(rig.fileSystem->exists("/in/scan.pdf"));
        EXPECT_EQ(engine->journal().count(), 1u);
    }
}

// Until its rename is decided, the file is not taken in, even where its folder can already be reached; the
// decision comes with the next recovery, which follows each registration of folders.
TEST_F(Recovery, AFileWithAnUndecidedRenameIsLeftAloneUntilItIsDecided) {
    const FileIdentity identity = logRename("scan.pdf", "Acme Invoice.pdf", std::nullopt, "Acme Invoice.pdf");

    auto engine = start(false);
    // Another rename of this run is logged after the undecided one: a save keeps the undecided one, written
    // again after it, and forgets the rest.
    engine->setFolders({{folder(), "/in"}});
    arrive(*engine, "/in/Acme Invoice.pdf");
    EXPECT_EQ(engine->queuedCount(), 0);
    arrive(*engine, "/in/other.pdf");
    const auto outcome = engine->processNext(running);
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(std::holds_alternative<EngineOutcome::Renamed>(outcome->value));
    save(*engine);
    const auto kept = WriteAheadLog(storage).records();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].intent.identity, identity);
    EXPECT_FALSE(kept[0].made);

    // The decision, once the folder is registered and recovery runs: made, so the file stays as it is.
    EXPECT_EQ(engine->recoverLogged(), 1u);
    EXPECT_TRUE(engine->renamedFiles().contains(identity));
    EXPECT_EQ(engine->journal().count(), 2u);
    arrive(*engine, "/in/Acme Invoice.pdf");
    EXPECT_EQ(engine->queuedCount(), 0);
    save(*engine);
    EXPECT_TRUE(WriteAheadLog(storage).records().empty());
}

// A quit during the recovery of a long log ends it between two records; what was not decided stays in the log
// for the next start, which decides the rest, each rename once.
TEST_F(Recovery, AStopEndsRecoveryPromptlyAndLeavesTheRestUndecided) {
    constexpr int count = 200;
    for (int i = 0; i < count; ++i) {
        const std::string name = "scan " + std::to_string(i) + ".pdf";
        logRename(name, "Named " + name, std::nullopt, "Named " + name);
    }
    {
        // Stopped before it read the log: a save then lets the log forget nothing.
        auto early = makeEngine();
        std::stop_source stopped;
        stopped.request_stop();
        EXPECT_EQ(early->recoverLogged(stopped.get_token()), 0u);
        save(*early);
        EXPECT_EQ(undecidedNumbers().size(), static_cast<std::size_t>(count));
    }

    auto looking = std::make_shared<LookingFileSystem>(fileSystem);
    std::stop_source quit;
    int looks = 0;
    looking->onLook = [&](const fs::path&) {
        if (++looks == count / 2) {
            quit.request_stop();
        }
    };
    log = std::make_shared<WriteAheadLog>(storage);
    RenameEngine engine(looking, extractor, proposer, nullptr, clock, Settings{},
                        RenameJournal{HistoryLimit::fiveHundred, {}}, 0.0, log);
    engine.setFolders({{folder(), "/in"}});
    const std::size_t recovered = engine.recoverLogged(quit.get_token());
    EXPECT_GT(recovered, 0u);
    EXPECT_LT(recovered, static_cast<std::size_t>(count) / 2) << "the stop was seen at the next record";
    const int looksAtStop = looks;
    EXPECT_EQ(engine.journal().count(), recovered);
    save(engine);
    EXPECT_EQ(undecidedNumbers().size(), static_cast<std::size_t>(count) - recovered);

    // Another pass of the same run stops at once too.
    EXPECT_EQ(engine.recoverLogged(quit.get_token()), 0u);
    EXPECT_EQ(looks, looksAtStop);

    auto restarted = makeEngine(engine.journal());
    restarted->setRenamedFiles(engine.renamedFiles());
    EXPECT_EQ(restarted->recoverLogged(), static_cast<std::size_t>(count) - recovered);
    EXPECT_EQ(restarted->journal().count(), static_cast<std::size_t>(count));
    std::set<Uuid> ids;
    for (const JournalEntry& entry : restarted->journal().entries) {
        ids.insert(entry.id);
    }
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(count)) << "no rename came back twice";
    save(*restarted);
    EXPECT_TRUE(WriteAheadLog(storage).records().empty());
}

// A rename that only changes letter case passes through a hidden stand-in name; one left there by a kill, or
// by a failure of both moves, is finished or put back at the start, never left hidden.
TEST_F(Recovery, ACaseOnlyRenameLeftUnderItsStandInIsFinishedOrPutBack) {
    struct Case {
        std::string name;
        std::optional<bool> made; // as written in the log
        std::string endsAs;
    };
    const std::vector<Case> cases = {
        {"killed between the two moves", std::nullopt, "Invoice.pdf"},
        {"both moves failed", false, "invoice.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecoveryRig rig;
        const FileIdentity identity = rig.logRename("invoice.pdf", "Invoice.pdf", c.made);
        const std::string standIn = ".orrinel-" + Uuid::random().string();
        ASSERT_TRUE(rig.fileSystem->rename("/in/invoice.pdf", standIn));

        auto engine = rig.start(true);
        EXPECT_FALSE(rig.fileSystem->exists(fs::path("/in") / standIn));
        const auto names = rig.fileSystem->contentsOfDirectory("/in");
        ASSERT_TRUE(names);
        EXPECT_EQ(*names, std::vector<std::string>{c.endsAs});
        EXPECT_EQ(rig.fileSystem->attributes(fs::path("/in") / c.endsAs)->identity, identity);
        const bool made = c.endsAs == "Invoice.pdf";
        EXPECT_EQ(engine->journal().count(), made ? 1u : 0u);
        EXPECT_EQ(engine->renamedFiles().contains(identity), made);
        rig.save(*engine);
        EXPECT_TRUE(rig.undecidedNumbers().empty());
    }
}

} // namespace
} // namespace orrinel
