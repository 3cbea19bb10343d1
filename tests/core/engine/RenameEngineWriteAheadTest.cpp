#include "core/engine/RenameEngine.h"
#include "core/model/MemoryFileStorage.h"
#include "core/model/MutableClock.h"
#include "core/model/WriteAheadLog.h"
#include "harness/FakeFileSystem.h"
#include "support/ScriptedServices.h"

#include <gtest/gtest.h>

#include <functional>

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
        auto engine =
            std::make_unique<RenameEngine>(fileSystem, extractor, proposer, nullptr, clock, Settings{},
                                           std::move(journal), 0.0, std::make_shared<WriteAheadLog>(storage));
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

} // namespace
} // namespace orrinel
