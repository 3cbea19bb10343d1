// The engine over the live file system in a real temporary folder: what only shows on a real disk.
#include "adapters/system/ApplicationSupportStorage.h"
#include "adapters/system/LiveFileSystem.h"
#include "core/engine/RenameEngine.h"
#include "core/model/JournalStore.h"
#include "core/model/MutableClock.h"
#include "tests/core/engine/support/ScriptedServices.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stop_token>
#include <sys/stat.h>
#include <unistd.h>

namespace orrinel {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedExtractor;
using testing::ScriptedProposer;
using testing::TemporaryFolder;

const Uuid folderID = *Uuid::parse("00000000-0000-0000-0000-0000000000A1");
const WorkConditions running{};

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void put(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Names in a folder, sorted; hidden ones included, so that a stranded temporary name would show.
// A document of the burst: ten share a first line.
std::string document(int i) {
    return "Batch " + std::to_string(i / 10) + "\ndocument " + std::to_string(i);
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A real watched folder, an engine over the live file system, and scripted reading and naming: every file
// is read by its bytes and named after its first line, which ten documents share, so the folder fills with
// "Acme Batch 1", "Acme Batch 1 2", ... as a burst of similar documents does.
class LiveRig {
public:
    explicit LiveRig(HistoryLimit limit, RenameJournal journal = {}, RenamedFiles renamed = {}) {
        fs::create_directories(in);
        journal.setLimit(limit);
        Settings settings;
        settings.historyLimit = limit;
        engine = std::make_unique<RenameEngine>(fileSystem, extractor, proposer, nullptr, clock, settings,
                                                std::move(journal), 0.0);
        engine->setRenamedFiles(std::move(renamed));
        register_(in);
    }

    void register_(const fs::path& url) {
        WatchedFolder folder;
        folder.id = folderID;
        folder.name = url.filename().string();
        folder.displayPath = url.string();
        folder.renamesExistingFiles = true;
        engine->setFolders({{folder, url}});
    }

    // What the watcher reports for a file that was written: it appears, then it is seen again unchanged.
    void arrive(const fs::path& url) {
        engine->handle(FileEvent{folderID, url, FileEventKind::appeared, clock->now(), WorkOrigin::arrival});
        engine->handle(FileEvent{folderID, url, FileEventKind::changed, clock->now(), WorkOrigin::arrival});
    }
    // Every file now in the folder reported again, as the events of the engine's own renames come in after
    // the drain that made them.
    void reportEverything() {
        for (const auto& name : namesIn(in)) {
            arrive(in / name);
        }
        engine->recheckSettling();
    }
    std::vector<EngineOutcome> drain() { return engine->drainAll(running); }

    static int renamedCount(const std::vector<EngineOutcome>& outcomes) {
        return static_cast<int>(
            std::count_if(outcomes.begin(), outcomes.end(), [](const EngineOutcome& outcome) {
                return std::holds_alternative<EngineOutcome::Renamed>(outcome.value);
            }));
    }

    TemporaryFolder temp;
    fs::path in = fs::path(temp.path()) / "in";
    std::shared_ptr<LiveFileSystem> fileSystem = std::make_shared<LiveFileSystem>();
    std::shared_ptr<MutableClock> clock = std::make_shared<MutableClock>(Date{1000});
    // Called with the path before and after each read; a test may change the disk there.
    std::function<void(const fs::path&)> beforeReading;
    std::function<void(const fs::path&)> afterReading;
    std::map<std::string, int> readsByContent;
    // Reads as the live extractor does: through the descriptor of the file the engine opened.
    std::shared_ptr<ScriptedExtractor> extractor =
        std::make_shared<ScriptedExtractor>(ScriptedExtractor::OpenedAnswer(
            [this](const OpenedFile& file, FileKind) -> Expected<ExtractedContent, ExtractionError> {
                const fs::path url = file.url();
                if (beforeReading) {
                    beforeReading(url);
                }
                if (!file.descriptor()) {
                    return unexpected(ExtractionError::unreadable("not opened"));
                }
                ExtractedContent content;
                content.sourceFilename = url.filename().string();
                content.text = contents("/proc/self/fd/" + std::to_string(*file.descriptor()));
                content.pageCount = 1;
                ++readsByContent[*content.text];
                if (afterReading) {
                    afterReading(url);
                }
                return content;
            }));
    std::shared_ptr<ScriptedProposer> proposer = std::make_shared<ScriptedProposer>(
        [](const NamingRequest& request) -> Expected<RawProposal, ProposalError> {
            // The title is the document's first line, which a batch of ten documents shares.
            const std::string text = request.excerpt.value_or("Invoice");
            return RawProposal(
                {{NameToken::sender, "Acme"}, {NameToken::title, text.substr(0, text.find('\n'))}}, 0.9,
                NamingBasis::model);
        });
    std::unique_ptr<RenameEngine> engine;
};

void expectEachReadOnce(const std::map<std::string, int>& reads, int files) {
    EXPECT_EQ(static_cast<int>(reads.size()), files);
    for (const auto& [content, count] : reads) {
        EXPECT_EQ(count, 1) << content << " was read " << count << " times";
    }
}

TEST(RenameSafety, ABurstBeyondTheHistoryIsRenamedOnceAlsoWithHistoryOff) {
    constexpr int files = 150; // more than the history of 100 keeps
    for (const HistoryLimit limit : {HistoryLimit::hundred, HistoryLimit::none}) {
        SCOPED_TRACE(limit.rawValue());
        LiveRig rig(limit);
        for (int i = 0; i < files; ++i) {
            put(rig.in / ("scan " + std::to_string(i) + ".pdf"), document(i));
        }
        for (const auto& name : namesIn(rig.in)) {
            rig.arrive(rig.in / name);
        }
        EXPECT_EQ(LiveRig::renamedCount(rig.drain()), files);

        // The events of those renames, and later looks at the folder, find nothing new.
        for (int round = 0; round < 2; ++round) {
            rig.reportEverything();
            rig.engine->sweep(std::nullopt, RenameEngine::Sweep::ordinary);
            rig.engine->recheckSettling();
            EXPECT_EQ(LiveRig::renamedCount(rig.drain()), 0);
        }
        expectEachReadOnce(rig.readsByContent, files);
        const auto names = namesIn(rig.in);
        EXPECT_EQ(names.size(), static_cast<std::size_t>(files));
        EXPECT_EQ(
            std::count_if(names.begin(), names.end(), [](const auto& n) { return n.starts_with("scan"); }),
            0);
    }
}

TEST(RenameSafety, AfterARestartInTheMiddleOfADrainNothingIsRenamedTwice) {
    constexpr int files = 120;
    for (const HistoryLimit limit : {HistoryLimit::hundred, HistoryLimit::none}) {
        SCOPED_TRACE(limit.rawValue());
        TemporaryFolder data;
        auto storage = std::make_shared<ApplicationSupportStorage>(data.path());
        std::map<std::string, int> reads;
        fs::path in;
        {
            LiveRig first(limit);
            in = first.in;
            // The folder outlives the first rig's temporary folder for the second run.
            for (int i = 0; i < files; ++i) {
                put(in / ("scan " + std::to_string(i) + ".pdf"), document(i));
            }
            for (const auto& name : namesIn(in)) {
                first.arrive(in / name);
            }
            JournalStore store(storage, limit, *first.clock);
            // Killed after 70 renames: each was saved as it happened.
            for (int i = 0; i < 70; ++i) {
                ASSERT_TRUE(first.engine->processNext(running));
                store.save(first.engine->journal(), first.engine->renamedFiles());
            }
            first.engine.reset(); // ends a reading ahead before its count is taken
            reads = first.readsByContent;
            fs::rename(in, data / "in");
        }
        in = data / "in";

        JournalStore store(storage, limit, MutableClock(Date{2000}));
        LiveRig second(limit, store.journal(), store.renamedFiles());
        fs::remove_all(second.in);
        second.register_(in);
        second.in = in;
        second.engine->sweep(std::nullopt, RenameEngine::Sweep::ordinary);
        second.engine->recheckSettling();
        EXPECT_EQ(LiveRig::renamedCount(second.drain()), files - 70);
        second.reportEverything();
        EXPECT_EQ(LiveRig::renamedCount(second.drain()), 0);

        // The first run may have read the file after its last rename ahead of its turn: that file, and no
        // other, is read once more after the restart.
        for (const auto& [content, count] : second.readsByContent) {
            reads[content] += count;
        }
        EXPECT_EQ(static_cast<int>(reads.size()), files);
        int readAgain = 0;
        for (const auto& [content, count] : reads) {
            EXPECT_LE(count, 2) << content << " was read " << count << " times";
            readAgain += count == 2 ? 1 : 0;
        }
        EXPECT_LE(readAgain, 1);
    }
}

TEST(RenameSafety, AFolderSwappedForALinkBeforeTheRenameRenamesNothingElsewhere) {
    LiveRig rig(HistoryLimit::hundred);
    const fs::path other = fs::path(rig.temp.path()) / "other";
    fs::create_directories(other);
    for (int i = 0; i < 5; ++i) {
        const std::string name = "scan " + std::to_string(i) + ".pdf";
        put(rig.in / name, "watched " + std::to_string(i));
        put(other / name, "someone else's " + std::to_string(i));
        rig.arrive(rig.in / name);
    }
    ASSERT_EQ(rig.engine->queuedCount(), 5);
    const auto otherBefore = namesIn(other);

    // Between queueing and renaming the watched folder goes and a link to another folder takes its name.
    const fs::path moved = fs::path(rig.temp.path()) / "in-moved";
    fs::rename(rig.in, moved);
    fs::create_directory_symlink(other, rig.in);
    const auto outcomes = rig.drain();
    ASSERT_FALSE(outcomes.empty());
    for (const auto& outcome : outcomes) {
        ASSERT_TRUE(std::holds_alternative<EngineOutcome::FolderAccessLost>(outcome.value));
        EXPECT_EQ(std::get<EngineOutcome::FolderAccessLost>(outcome.value).folderID, folderID);
    }
    EXPECT_EQ(namesIn(other), otherBefore);
    EXPECT_EQ(namesIn(moved), otherBefore);
    EXPECT_TRUE(rig.engine->journal().isEmpty());
    // Lost before anything was read, in either folder.
    EXPECT_EQ(rig.extractor->calls, 0);
}

TEST(RenameSafety, ASubfolderSwappedForALinkOutsideRenamesNothingThere) {
    LiveRig rig(HistoryLimit::hundred);
    const fs::path outside = fs::path(rig.temp.path()) / "outside";
    fs::create_directories(outside);
    fs::create_directories(rig.in / "sub");
    put(rig.in / "sub" / "scan.pdf", "inside");
    put(outside / "scan.pdf", "outside");
    rig.arrive(rig.in / "sub" / "scan.pdf");
    ASSERT_EQ(rig.engine->queuedCount(), 1);

    fs::rename(rig.in / "sub", fs::path(rig.temp.path()) / "sub-moved");
    fs::create_directory_symlink(outside, rig.in / "sub");
    const auto outcomes = rig.drain();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(LiveRig::renamedCount(outcomes), 0);
    EXPECT_EQ(namesIn(outside), std::vector<std::string>{"scan.pdf"});
    EXPECT_EQ(rig.extractor->calls, 0) << "nothing outside was read";
}

TEST(RenameSafety, AFileReplacedAfterReadingIsLeftAloneAndStartsOver) {
    LiveRig rig(HistoryLimit::hundred);
    const fs::path file = rig.in / "scan.pdf";
    put(file, "the first letter");
    rig.arrive(file);
    // While the first file is read, another program writes a new file under its name.
    rig.beforeReading = [&](const fs::path& url) {
        rig.beforeReading = nullptr;
        const fs::path next = rig.in / ".scan.pdf.part";
        put(next, "a new letter");
        fs::rename(next, url);
    };
    const auto outcomes = rig.drain();
    ASSERT_EQ(outcomes.size(), 1u);
    const auto* left = std::get_if<EngineOutcome::LeftAlone>(&outcomes.front().value);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->reason, SkipReason::fileVanished);
    EXPECT_EQ(namesIn(rig.in), std::vector<std::string>{"scan.pdf"});
    EXPECT_EQ(contents(file), "a new letter");
    EXPECT_TRUE(rig.engine->journal().isEmpty());

    // Its own events start the new file over: read afresh, and named from what it holds.
    const auto identity = LiveFileSystem::identity(file);
    ASSERT_TRUE(identity);
    rig.arrive(file);
    EXPECT_EQ(LiveRig::renamedCount(rig.drain()), 1);
    // The first reading went through the file as it was opened, which was the first letter still.
    EXPECT_EQ(rig.readsByContent["the first letter"], 1);
    EXPECT_EQ(rig.readsByContent["a new letter"], 1);
    ASSERT_EQ(rig.engine->journal().count(), 1u);
    const JournalEntry entry = rig.engine->journal().entries.front();
    EXPECT_EQ(entry.identity, *identity);
    EXPECT_EQ(namesIn(rig.in), std::vector<std::string>{entry.newName});
}

// Written over in place (the same file) while it is read: what was read is not what the file holds any more,
// so the file is left alone under its name and its own events start it over, named from what it now holds.
TEST(RenameSafety, AFileWrittenOverInPlaceWhileReadIsLeftAloneAndStartsOver) {
    struct Case {
        const char* name;
        std::string next;
        bool keepsDates; // as `touch -r` after the write would leave it
    };
    const Case cases[] = {
        {"a longer letter", "Another letter\nwith more lines", false},
        {"as long, dates put back", "A new letter!!", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LiveRig rig(HistoryLimit::hundred);
        const fs::path file = rig.in / "slow.pdf";
        const std::string first = "The old letter";
        ASSERT_EQ(first.size(), std::string("A new letter!!").size());
        put(file, first);
        const auto identity = LiveFileSystem::identity(file);
        ASSERT_TRUE(identity);
        rig.arrive(file);
        rig.afterReading = [&](const fs::path& url) {
            rig.afterReading = nullptr;
            struct stat before {};
            ASSERT_EQ(::stat(url.c_str(), &before), 0);
            ::usleep(30'000); // past the step of the clock behind the dates
            put(url, c.next);
            if (c.keepsDates) {
                const timespec dates[2] = {before.st_atim, before.st_mtim};
                ASSERT_EQ(::utimensat(AT_FDCWD, url.c_str(), dates, 0), 0);
            }
        };
        const auto outcomes = rig.drain();
        ASSERT_EQ(outcomes.size(), 1u);
        const auto* left = std::get_if<EngineOutcome::LeftAlone>(&outcomes.front().value);
        ASSERT_NE(left, nullptr);
        EXPECT_EQ(left->reason, SkipReason::fileVanished);
        EXPECT_EQ(namesIn(rig.in), std::vector<std::string>{"slow.pdf"});
        EXPECT_EQ(contents(file), c.next);
        EXPECT_EQ(rig.readsByContent[first], 1);
        EXPECT_TRUE(rig.engine->journal().isEmpty());
        EXPECT_EQ(rig.engine->renamedFiles().count(), 0u);

        rig.arrive(file);
        EXPECT_EQ(LiveRig::renamedCount(rig.drain()), 1);
        EXPECT_EQ(rig.readsByContent[c.next], 1);
        ASSERT_EQ(rig.engine->journal().count(), 1u);
        const JournalEntry entry = rig.engine->journal().entries.front();
        EXPECT_EQ(entry.identity, *identity);
        EXPECT_EQ(entry.originalName, "slow.pdf");
        const std::string title = c.next.substr(0, c.next.find('\n'));
        EXPECT_NE(entry.newName.find(title), std::string::npos) << entry.newName;
        EXPECT_EQ(namesIn(rig.in), std::vector<std::string>{entry.newName});
    }
}

// The watched folder swapped for a link to another folder part way through a burst: what was renamed before
// stays, and afterwards each file is lost with the folder before any of it is read, in either folder.
TEST(RenameSafety, AFolderSwappedForALinkMidwayIsLostBeforeAnotherFileIsRead) {
    LiveRig rig(HistoryLimit::hundred);
    const fs::path other = fs::path(rig.temp.path()) / "other";
    fs::create_directories(other);
    constexpr int files = 6;
    for (int i = 0; i < files; ++i) {
        const std::string name = "scan " + std::to_string(i) + ".pdf";
        put(rig.in / name, "Watched " + std::to_string(i));
        put(other / name, "Someone else's " + std::to_string(i));
        rig.arrive(rig.in / name);
    }
    const fs::path moved = fs::path(rig.temp.path()) / "in-moved";
    int read = 0;
    rig.afterReading = [&](const fs::path&) {
        if (++read == 2) {
            // In one step, as the engine reads on meanwhile: the link takes the folder's place, which is
            // never empty in between (a folder that is simply gone is another case).
            const fs::path link = fs::path(rig.temp.path()) / "link";
            fs::create_directory_symlink(other, link);
            ASSERT_EQ(::renameat2(AT_FDCWD, link.c_str(), AT_FDCWD, rig.in.c_str(), RENAME_EXCHANGE), 0)
                << std::strerror(errno);
            fs::rename(link, moved);
        }
    };
    const auto outcomes = rig.drain();
    const std::size_t recorded = rig.engine->journal().count();
    rig.engine.reset(); // a reading ahead ends before what it read is looked at
    ASSERT_EQ(outcomes.size(), static_cast<std::size_t>(files));
    // The swap is made as the second file's reading ends. That file is read ahead while the first waits for
    // its rename, so the first is renamed or finds the folder gone, as the two threads meet; the second and
    // every later file find it gone.
    const int renamed = LiveRig::renamedCount(outcomes);
    EXPECT_LE(renamed, 1);
    for (std::size_t i = renamed; i < outcomes.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(std::holds_alternative<EngineOutcome::FolderAccessLost>(outcomes[i].value));
    }
    EXPECT_EQ(read, 2);
    for (const auto& [content, count] : rig.readsByContent) {
        EXPECT_EQ(content.rfind("Watched ", 0), 0u) << content << " was read";
    }
    EXPECT_EQ(recorded, static_cast<std::size_t>(renamed));
    for (int i = 0; i < files; ++i) {
        EXPECT_TRUE(fs::exists(other / ("scan " + std::to_string(i) + ".pdf")));
    }
    EXPECT_EQ(namesIn(moved).size(), static_cast<std::size_t>(files));
}

// A quit while a file is read: the reading is abandoned, nothing is renamed or recorded, and the next run
// reads the file again and names it.
TEST(RenameSafety, AStopWhileAFileIsReadLeavesItForTheNextRun) {
    LiveRig rig(HistoryLimit::hundred);
    const fs::path file = rig.in / "slow.pdf";
    put(file, "The letter");
    rig.arrive(file);
    std::stop_source quit;
    rig.afterReading = [&](const fs::path&) { quit.request_stop(); };
    EXPECT_EQ(rig.engine->processNext(running, quit.get_token()), std::nullopt);
    EXPECT_EQ(rig.readsByContent["The letter"], 1);
    EXPECT_EQ(namesIn(rig.in), std::vector<std::string>{"slow.pdf"});
    EXPECT_TRUE(rig.engine->journal().isEmpty());
    EXPECT_EQ(rig.engine->renamedFiles().count(), 0u);

    rig.afterReading = nullptr;
    rig.engine->sweep(std::nullopt, RenameEngine::Sweep::ordinary);
    rig.engine->recheckSettling();
    EXPECT_EQ(LiveRig::renamedCount(rig.drain()), 1);
    EXPECT_EQ(rig.readsByContent["The letter"], 2);
    ASSERT_EQ(rig.engine->journal().count(), 1u);
    EXPECT_EQ(namesIn(rig.in), std::vector<std::string>{rig.engine->journal().entries.front().newName});
}

} // namespace
} // namespace orrinel
