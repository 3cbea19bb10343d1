/*
 * Drives a rename engine through in-memory fakes to check what becomes of a file that stops half
 * way: while settling, while queued in a paused folder, or when its rename is refused. A file is
 * seeded on the fake disk, announced by an event, and then waits as a settle sample until a
 * recheck finds that enough clock time has passed to queue it; processing takes it from the queue.
 * Time moves by explicit clock advances, so each advance has to be followed by a recheck before
 * the queue can change.
 */
#include "core/engine/Eligibility.h"
#include "core/engine/RenameEngine.h"
#include "core/model/MutableClock.h"
#include "harness/FakeFileSystem.h"
#include "support/ScriptedServices.h"

#include <gtest/gtest.h>

namespace orrinel {
namespace {

namespace fs = std::filesystem;
using namespace orrinel::testing;

const Uuid folderA = *Uuid::parse("00000000-0000-0000-0000-00000000000A");

// The id is the same whether or not the folder is enabled, so passing folder(false) to setFolders
// pauses the folder already registered instead of adding a second one.
WatchedFolder folder(bool enabled = true) {
    WatchedFolder f;
    f.id = folderA;
    f.name = "In";
    f.displayPath = "/in";
    f.renamesExistingFiles = true;
    f.isEnabled = enabled;
    return f;
}

// An engine with a 5-second settle interval over the in-memory file system, so that a file stays settling
// between the test's steps.
struct Rig {
    // The file is added and taken out again before the folder is registered, so the engine starts
    // on /in with no file in it.
    Rig() {
        fileSystem->addFile("keep.txt", "/in", 1, Date{1}, "x");
        fileSystem->removeFile("keep.txt", "/in");
        engine.setFolders({{folder(), "/in"}});
    }

    // Seeding a name again gives the same path a new size under the same date, 500; the cases that
    // grow or empty scan.pdf rely on this.
    fs::path seed(std::string_view name, int64_t size) {
        return fileSystem->addFile(name, "/in", size, Date{500}, "Acme invoice");
    }
    void arrive(const fs::path& url) {
        engine.handle(FileEvent{folderA, url, FileEventKind::appeared, clock->now(), WorkOrigin::arrival});
    }

    std::shared_ptr<FakeFileSystem> fileSystem = std::make_shared<FakeFileSystem>();
    std::shared_ptr<MutableClock> clock = std::make_shared<MutableClock>(Date{1000});
    std::shared_ptr<ScriptedExtractor> extractor = std::make_shared<ScriptedExtractor>(
        [](const fs::path& url, FileKind) -> Expected<ExtractedContent, ExtractionError> {
            ExtractedContent content;
            content.sourceFilename = url.filename().string();
            content.text = "Acme Corporation\nInvoice 2026-07-14";
            content.pageCount = 1;
            return content;
        });
    std::shared_ptr<ScriptedProposer> proposer =
        std::make_shared<ScriptedProposer>([](const NamingRequest&) -> Expected<RawProposal, ProposalError> {
            return RawProposal({{NameToken::sender, "Acme"}, {NameToken::title, "Invoice"}}, 0.9,
                               NamingBasis::model);
        });
    // Declared last because members are initialised in declaration order and the engine is built
    // from the pointers above.
    RenameEngine engine{fileSystem, extractor, proposer, nullptr, clock, Settings{}, RenameJournal{}, 5.0};
};

// A settle sample that can no longer settle, or whose folder went, must not keep the engine busy: the shell
// pumps every 3 seconds while there is work and shows the file as waiting.
TEST(StrandedWork, SamplesThatCanNoLongerSettleAreDropped) {
    struct Case {
        const char* name;
        // Applied after the file has arrived and before the first recheck.
        std::function<void(Rig&)> change;
    };
    const std::vector<Case> cases = {
        {"grown past the size limit", [](Rig& rig) { rig.seed("scan.pdf", Eligibility::sizeLimit + 1); }},
        {"emptied", [](Rig& rig) { rig.seed("scan.pdf", 0); }},
        {"vanished", [](Rig& rig) { rig.fileSystem->removeFile("scan.pdf", "/in"); }},
        {"its folder removed", [](Rig& rig) { rig.engine.setFolders({}); }},
        {"its folder paused",
         [](Rig& rig) {
             rig.engine.setFolders({{folder(false), "/in"}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.arrive(rig.seed("scan.pdf", 1200));
        // Shows that the sample counts as work before the change; without this, the checks for no
        // work below could pass on a file that was never taken in.
        ASSERT_TRUE(rig.engine.hasWork());
        ASSERT_EQ(rig.engine.workByFolder(), (std::map<Uuid, int64_t>{{folderA, 1}}));

        c.change(rig);
        // One second is short of the 5-second interval, so the work disappears because the sample
        // was dropped, not because the file settled.
        rig.clock->advance(1);
        rig.engine.recheckSettling();
        EXPECT_FALSE(rig.engine.hasWork());
        EXPECT_TRUE(rig.engine.workByFolder().empty());
        // Now 11 seconds after arrival: a sample that had been kept would be due, so finding
        // nothing to process confirms it is gone.
        rig.clock->advance(10);
        rig.engine.recheckSettling();
        EXPECT_FALSE(rig.engine.processNext(WorkConditions{}));
    }
}

TEST(StrandedWork, AFileStillSettlingKeepsItsSampleUntilItSettles) {
    Rig rig;
    const fs::path url = rig.seed("scan.pdf", 1200);
    rig.arrive(url);
    rig.clock->advance(2);
    rig.engine.recheckSettling();
    EXPECT_TRUE(rig.engine.hasWork());
    EXPECT_EQ(rig.engine.queuedCount(), 0);
    // 2 + 4 = 6 seconds since arrival passes the 5-second interval, where the recheck at 2 seconds
    // left the file unqueued.
    rig.clock->advance(4);
    rig.engine.recheckSettling();
    EXPECT_EQ(rig.engine.queuedCount(), 1);
    EXPECT_TRUE(rig.engine.processNext(WorkConditions{}));
}

TEST(PausedFolder, ItsQueuedFilesStayAsTheyAreAndItsEventsAreIgnored) {
    Rig rig;
    const fs::path url = rig.seed("scan.pdf", 1200);
    rig.arrive(url);
    rig.clock->advance(6);
    rig.engine.recheckSettling();
    ASSERT_EQ(rig.engine.queuedCount(), 1);

    rig.engine.setFolders({{folder(false), "/in"}});
    EXPECT_FALSE(rig.engine.processNext(WorkConditions{}));
    // The queued file no longer counts as work while its folder is paused, though it stays queued
    // for the resume.
    EXPECT_FALSE(rig.engine.hasWork());
    rig.arrive(rig.seed("other.pdf", 900));
    EXPECT_FALSE(rig.engine.hasWork());
    EXPECT_EQ(rig.extractor->calls, 0);
    EXPECT_TRUE(rig.fileSystem->exists("/in/scan.pdf"));

    // Resuming sweeps the folder again.
    rig.engine.setFolders({{folder(true), "/in"}});
    rig.engine.sweep(folderA, RenameEngine::Sweep::ordinary);
    rig.clock->advance(6);
    rig.engine.recheckSettling();
    // scan.pdf is counted once although the sweep meets it again, and other.pdf, whose event was
    // ignored, is the second.
    EXPECT_EQ(rig.engine.queuedCount(), 2);
}

TEST(PermissionRefused, OneFileIsLeftAloneWhileAFolderThatCannotBeListedIsLost) {
    struct Case {
        const char* name;
        bool folderListable;
        EngineOutcome expected;
    };
    const std::vector<Case> cases = {
        {"a file that may not be renamed", true,
         EngineOutcome::leftAlone("scan.pdf", SkipReason::permissionLost)},
        {"a folder that can no longer be listed", false, EngineOutcome::folderAccessLost(folderA)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.arrive(rig.seed("scan.pdf", 1200));
        rig.clock->advance(6);
        rig.engine.recheckSettling();
        ASSERT_EQ(rig.engine.queuedCount(), 1);
        // Both cases get the same refusal, so the outcome depends on whether /in can still be
        // listed.
        rig.fileSystem->setFailNextRename(FileSystemError::permissionDenied("scan.pdf"));
        if (!c.folderListable) {
            rig.fileSystem->setUnreadableDirectories({"/in"});
        }
        const auto outcome = rig.engine.processNext(WorkConditions{});
        ASSERT_TRUE(outcome);
        EXPECT_EQ(*outcome, c.expected);
        EXPECT_TRUE(rig.fileSystem->exists("/in/scan.pdf"));
        // A refused rename leaves no history entry, so there is nothing to undo for a file that
        // kept its name.
        EXPECT_TRUE(rig.engine.journal().entries.empty());
    }
}

} // namespace
} // namespace orrinel
