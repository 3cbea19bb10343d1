/*
 * Runs RenameEngine against an in-memory file system and scripted reading, naming and captioning
 * services, and checks what becomes of one queued file at a time. A test puts files through
 * intake, may change the disk, the settings or a service's answer, then has the engine take the
 * next file and compares the outcome with the journal, the disk and the requests the services
 * received. Tests about timing run the engine on a worker thread, hold it inside a service with a
 * gate, act from the test thread, then open the gate and join. Table tests build a new rig for
 * each case, so no scripted failure or journal entry carries over.
 */
#include "core/engine/RenameEngine.h"
#include "core/foundation/Fnv.h"
#include "core/model/MutableClock.h"
#include "harness/FakeFileSystem.h"
#include "support/ScriptedServices.h"

#include <gtest/gtest.h>

#include <thread>

namespace orrinel {
namespace {

namespace fs = std::filesystem;
using namespace orrinel::testing;

// Shared by the watched folder, the events and the expected outcomes, so that they all speak of
// the same folder. The parse result is dereferenced unchecked, so the literal has to stay a valid
// UUID.
const Uuid folderA = *Uuid::parse("00000000-0000-0000-0000-00000000000A");
// The default conditions let work run; tests that want a refusal build their own with a pause or
// battery power.
const WorkConditions running{};

// A new copy on each call, so a test can alter its folder, for instance with a template override,
// without touching the others.
WatchedFolder folder() {
    WatchedFolder f;
    f.id = folderA;
    f.name = "In";
    f.displayPath = "/in";
    f.renamesExistingFiles = true;
    return f;
}

// Sender and title are joined into the file name, which is why the tests expect "Acme
// Invoice.pdf". The default confidence of 0.9 is enough for a rename; tests about weak proposals
// pass a lower one.
RawProposal invoiceProposal(double confidence = 0.9) {
    return RawProposal({{NameToken::sender, "Acme"}, {NameToken::title, "Invoice"}}, confidence,
                       NamingBasis::model);
}

// Everything one processing test needs; a table of cases makes one per case.
struct Rig {
    // The body runs after all the member initialisers, so the engine already exists here. The
    // folder is made on the fake disk before the engine is told to watch it.
    Rig() {
        fileSystem->addFolder("/in");
        engine.setFolders({{folder(), "/in"}});
    }

    // Puts a file through intake until it is queued.
    void arrive(const fs::path& url, std::string content = "%PDF", WorkOrigin origin = WorkOrigin::arrival) {
        fileSystem->write(url, std::move(content), Date{500});
        // Intake takes two events: the file appears, then is reported again. Nothing moves the
        // clock, so both carry the same time, and the file is queued when this returns.
        engine.handle(FileEvent{folderA, url, FileEventKind::appeared, clock->now(), origin});
        engine.handle(FileEvent{folderA, url, FileEventKind::changed, clock->now(), origin});
    }

    // Gives nullopt when no file was taken or the one in hand was dropped without a verdict; a
    // file left alone still gives an outcome.
    std::optional<EngineOutcome> next() { return engine.processNext(running); }

    static ExtractedContent documentContent(const fs::path& url) {
        ExtractedContent content;
        content.sourceFilename = url.filename().string();
        content.text = "Acme Corporation\nInvoice 2026-07-14\nTotal CHF 120.00";
        content.pageCount = 1;
        return content;
    }

    // For the extractor: declared first, so that it outlives the engine, whose reading ahead may still come
    // to it once the test is done.
    Gate readingGate;
    // The engine holds these same objects, so a test changes a service by assigning through the
    // pointer, as in *extractor = ...; pointing the member at a new object would leave the engine
    // with the old one.
    std::shared_ptr<FakeFileSystem> fileSystem = std::make_shared<FakeFileSystem>();
    std::shared_ptr<MutableClock> clock = std::make_shared<MutableClock>(Date{1000});
    std::shared_ptr<ScriptedExtractor> extractor = std::make_shared<ScriptedExtractor>(
        [](const fs::path& url, FileKind) -> Expected<ExtractedContent, ExtractionError> {
            return documentContent(url);
        });
    std::shared_ptr<ScriptedProposer> proposer = std::make_shared<ScriptedProposer>(
        [](const NamingRequest&) -> Expected<RawProposal, ProposalError> { return invoiceProposal(); });
    std::shared_ptr<ScriptedDescriber> describer = std::make_shared<ScriptedDescriber>(
        [](const DescribeRequest&) -> Expected<std::string, DescribeError> {
            return std::string("a dog on a beach");
        });
    // Has to stay below the services, since members are initialised in order of declaration and
    // this one is built from the pointers above.
    RenameEngine engine{fileSystem, extractor, proposer, describer, clock, Settings{}, RenameJournal{}, 0.0};
};

// Inheriting the rig lets a test body use its members by bare name. Table tests ignore this one
// and make a local Rig per case.
class Processing : public ::testing::Test, public Rig {};

TEST_F(Processing, ADocumentIsRenamedAndJournaled) {
    arrive("/in/scan.pdf");
    const auto outcome = next();
    ASSERT_TRUE(outcome);
    const auto* renamed = std::get_if<EngineOutcome::Renamed>(&outcome->value);
    ASSERT_NE(renamed, nullptr) << "outcome index " << outcome->value.index();
    EXPECT_EQ(renamed->entry.originalName, "scan.pdf");
    EXPECT_EQ(renamed->entry.newName, "Acme Invoice.pdf");
    EXPECT_EQ(renamed->entry.folderID, folderA);
    EXPECT_EQ(renamed->entry.kind, FileKind::pdf);
    EXPECT_EQ(renamed->entry.basis, NamingBasis::model);
    EXPECT_EQ(renamed->entry.undoState, UndoState::undoable);
    EXPECT_TRUE(fileSystem->exists("/in/Acme Invoice.pdf"));
    EXPECT_FALSE(fileSystem->exists("/in/scan.pdf"));
    ASSERT_EQ(engine.journal().entries.size(), 1u);
    // The outcome and the journal have to carry the same entry, not merely similar ones, since an
    // undo later goes by the journal's id.
    EXPECT_EQ(engine.journal().entries.front(), renamed->entry);
    EXPECT_FALSE(next());
}

TEST_F(Processing, TheRequestCarriesTheTrimmedInstructionTemplateAndExcerpt) {
    Settings settings;
    settings.instruction = "  Use English titles\n";
    engine.setSettings(settings);
    WatchedFolder custom = folder();
    custom.templateOverride = "  {date} {title}  ";
    // Registering the same id again replaces the folder set up by the rig, so the override is in
    // force before the file arrives.
    engine.setFolders({{custom, "/in"}});
    *extractor =
        ScriptedExtractor([](const fs::path& url, FileKind) -> Expected<ExtractedContent, ExtractionError> {
            ExtractedContent content = documentContent(url);
            // Longer than the excerpt limit: of these 5000 characters the request may carry only
            // 2000.
            content.text = std::string(5000, 'x');
            return content;
        });
    arrive("/in/scan.pdf");
    next();
    ASSERT_EQ(proposer->requests.size(), 1u);
    EXPECT_EQ(proposer->requests[0].instruction, "Use English titles");
    EXPECT_EQ(proposer->requests[0].templateText, "{date} {title}");
    EXPECT_EQ(proposer->requests[0].excerpt->size(), 2000u);
}

TEST_F(Processing, NothingIsTakenUnlessWorkMayRunAndArrivalsGoFirst) {
    // The backlog file is queued first on purpose, so that plain queue order would give a, b, c
    // and only the precedence of arrivals gives b, c, a.
    arrive("/in/a.pdf", "%PDF", WorkOrigin::backlog);
    arrive("/in/b.pdf");
    arrive("/in/c.pdf");
    EXPECT_FALSE(engine.processNext(WorkConditions{.isPaused = true}));
    EXPECT_FALSE(
        engine.processNext(WorkConditions{.power = PowerState::battery, .renamesOnBatteryToo = false}));
    // A refused call takes nothing off the queue, so all three files are still there after both
    // refusals.
    EXPECT_EQ(engine.queuedCount(), 3);
    std::vector<std::string> order;
    for (const auto& outcome : engine.drainAll(running)) {
        // std::get throws when the outcome is anything but a rename, so this also checks that each
        // of the three files was renamed.
        order.push_back(std::get<EngineOutcome::Renamed>(outcome.value).entry.originalName);
    }
    // The three files want the same name: the later ones take numbered forms.
    EXPECT_EQ(order, (std::vector<std::string>{"b.pdf", "c.pdf", "a.pdf"}));
}

// Each case disturbs a file that is already queued, so the engine meets the trouble at the file's
// turn and not at intake. Whatever the stage, the file yields one outcome with its reason and the
// journal stays empty.
TEST_F(Processing, FilesLeftAloneWithTheirReasons) {
    struct Case {
        const char* label;
        std::function<void(Rig&)> before; // after the file is queued
        SkipReason reason;
    };
    const Case cases[] = {
        {"gone", [](Rig& t) { t.fileSystem->remove("/in/scan.pdf"); }, SkipReason::fileVanished},
        {"emptied", [](Rig& t) { t.fileSystem->write("/in/scan.pdf", "", Date{600}); },
         SkipReason::stillWriting},
        {"extraction fails",
         [](Rig& t) {
             *t.extractor = ScriptedExtractor(
                 [](const fs::path&, FileKind) -> Expected<ExtractedContent, ExtractionError> {
                     return unexpected(ExtractionError::encrypted());
                 });
         },
         SkipReason::extractionFailed},
        {"name taken at the rename",
         [](Rig& t) { t.fileSystem->setFailNextRename(FileSystemError::nameTaken("Acme Invoice.pdf")); },
         SkipReason::collisionUnresolvable},
        {"file gone at the rename",
         [](Rig& t) { t.fileSystem->setFailNextRename(FileSystemError::notFound("x")); },
         SkipReason::fileVanished},
        {"another file written under the name while it was read",
         [](Rig& t) {
             *t.extractor = ScriptedExtractor(
                 [&t](const fs::path& url, FileKind) -> Expected<ExtractedContent, ExtractionError> {
                     // The swap happens in the middle of the reading: the path still leads to a
                     // file, but to a different one. What was read must not name the newcomer, so
                     // the file counts as vanished.
                     t.fileSystem->replaceWithNewFile(url);
                     return documentContent(url);
                 });
         },
         SkipReason::fileVanished},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Built inside the loop because a scripted rename failure or a replaced extractor would
        // otherwise leak into the next case.
        Rig t;
        t.arrive("/in/scan.pdf");
        c.before(t);
        const auto outcome = t.next();
        ASSERT_TRUE(outcome);
        EXPECT_EQ(*outcome, EngineOutcome::leftAlone("scan.pdf", c.reason));
        EXPECT_TRUE(t.engine.journal().entries.empty());
        // With nothing read there is nothing to ask the model about, so the proposer must not be
        // called.
        if (c.reason == SkipReason::extractionFailed) {
            EXPECT_TRUE(t.proposer->requests.empty());
        }
    }
}

TEST_F(Processing, AFolderSwappedForALinkLosesTheFolderAndRenamesNothingElsewhere) {
    fileSystem->addFolder("/elsewhere");
    // Same file name as the queued one, so that after the swap /in/scan.pdf still resolves, but to
    // a file outside the watched folder.
    fileSystem->write("/elsewhere/scan.pdf", "%PDF someone else's", Date{500});
    arrive("/in/scan.pdf");
    fileSystem->replaceFolderWithLink("/in", "/elsewhere");
    // The verdict is about the folder, not the file: a path that still opens is no proof that it
    // leads to the folder that was registered.
    EXPECT_EQ(next(), EngineOutcome::folderAccessLost(folderA));
    EXPECT_TRUE(fileSystem->exists("/elsewhere/scan.pdf"));
    EXPECT_FALSE(fileSystem->exists("/elsewhere/Acme Invoice.pdf"));
    EXPECT_TRUE(engine.journal().entries.empty());
}

TEST_F(Processing, ANameTakenBehindTheRememberedListingIsPlannedAgainstAFreshOne) {
    arrive("/in/a.pdf");
    // The first rename takes "Acme Invoice.pdf" and leaves the engine with a listing of the folder
    // that it may reuse for the next file.
    ASSERT_TRUE(std::holds_alternative<EngineOutcome::Renamed>(next()->value));
    // Another program takes the next numbered name without the folder's date showing it (this file system
    // keeps one date for its folders).
    fileSystem->write("/in/Acme Invoice 2.pdf", "theirs", Date{500});
    arrive("/in/b.pdf");
    const auto outcome = next();
    ASSERT_TRUE(outcome);
    const auto* renamed = std::get_if<EngineOutcome::Renamed>(&outcome->value);
    ASSERT_NE(renamed, nullptr);
    // "Acme Invoice.pdf" belongs to a.pdf and "Acme Invoice 2.pdf" to the other program, so the
    // next free form is 3. A plan made from the remembered listing alone would have settled on 2.
    EXPECT_EQ(renamed->entry.newName, "Acme Invoice 3.pdf");
    EXPECT_EQ(fileSystem->contentsByPath().at("/in/Acme Invoice 2.pdf"), "theirs");
}

TEST_F(Processing, ARefusedRenameInAFolderStillListedLeavesTheFileAlone) {
    arrive("/in/scan.pdf");
    fileSystem->setFailNextRename(FileSystemError::permissionDenied("/in"));
    // Permission was refused for one rename while the folder itself can still be read, so only
    // this file is given up; the outcome is not folderAccessLost.
    EXPECT_EQ(next(), EngineOutcome::leftAlone("scan.pdf", SkipReason::permissionLost));
    EXPECT_TRUE(engine.journal().entries.empty());
}

TEST_F(Processing, AFailingProposerStillLetsThePlannerWork) {
    *proposer = ScriptedProposer([](const NamingRequest&) -> Expected<RawProposal, ProposalError> {
        return unexpected(ProposalError::timedOut());
    });
    arrive("/in/scan.pdf");
    const auto outcome = next();
    ASSERT_TRUE(outcome);
    // One request only: a timed-out proposer is not asked a second time for the same file.
    EXPECT_EQ(proposer->requests.size(), 1u);
    // The model's failure is dropped, never the reason: the planner judges the file's own evidence, which
    // here is too thin for the default floor.
    EXPECT_EQ(*outcome, EngineOutcome::leftAlone("scan.pdf", SkipReason::lowConfidence));
}

TEST_F(Processing, WithoutHistoryTheRenameIsReportedButNotRecorded) {
    Settings settings;
    settings.historyLimit = HistoryLimit::none;
    engine.setSettings(settings);
    arrive("/in/scan.pdf");
    const auto outcome = next();
    ASSERT_TRUE(outcome);
    // The caller still learns of the rename through the outcome, though with no history there is
    // no entry an undo could find later.
    EXPECT_TRUE(std::holds_alternative<EngineOutcome::Renamed>(outcome->value));
    EXPECT_TRUE(engine.journal().entries.empty());
}

TEST_F(Processing, ScreenshotsAskForACaptionOnlyWhenTheProposalIsWeak) {
    struct Case {
        double confidence;
        bool blank;
        bool captionAsked;
    };
    // The limit lies at 0.65: a proposal at 0.64 is weak and a caption is asked for, one at
    // exactly 0.65 is not. The last case is confident at 0.9 but its title is blank, which counts
    // as weak too.
    const Case cases[] = {{0.64, false, true}, {0.65, false, false}, {0.9, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.confidence);
        Rig t;
        Settings settings;
        settings.describesPhotos = true;
        t.engine.setSettings(settings);
        *t.proposer = ScriptedProposer([c](const NamingRequest&) -> Expected<RawProposal, ProposalError> {
            if (c.blank) {
                // Two spaces rather than an empty string, so the title has to be trimmed before it
                // is judged blank.
                return RawProposal({{NameToken::title, "  "}}, c.confidence, NamingBasis::model);
            }
            return invoiceProposal(c.confidence);
        });
        *t.extractor = ScriptedExtractor(
            [](const fs::path& url, FileKind) -> Expected<ExtractedContent, ExtractionError> {
                ExtractedContent content;
                content.sourceFilename = url.filename().string();
                content.text = "Build failed";
                return content;
            });
        t.arrive("/in/Screenshot 2026-07-14 at 10.15.32.png", "png");
        t.next();
        EXPECT_EQ(t.describer->requests.size(), c.captionAsked ? 1u : 0u);
    }
}

// Variant 0 has the setting off, variant 1 has it on while the describer is still downloading, and
// variant 2 has both in place. Only the last may send a request. The proposal here is a confident
// 0.9, so for a photo, unlike a screenshot, a good proposal does not spare the caption.
TEST_F(Processing, ACaptionNeedsTheSettingAndAnAvailableDescriber) {
    auto photoContent = [](const fs::path& url, FileKind) -> Expected<ExtractedContent, ExtractionError> {
        ExtractedContent content;
        content.sourceFilename = url.filename().string();
        content.sceneLabels = {"dog", "beach"};
        return content;
    };
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        Rig t;
        Settings settings;
        settings.describesPhotos = variant != 0;
        t.engine.setSettings(settings);
        if (variant == 1) {
            t.describer->state = DescriberAvailability::downloading(0.5);
        }
        *t.extractor = ScriptedExtractor(photoContent);
        t.arrive("/in/IMG_0001.jpg", "jpeg");
        t.next();
        EXPECT_EQ(t.describer->requests.size(), variant == 2 ? 1u : 0u);
        if (variant == 2) {
            EXPECT_EQ(t.describer->requests[0].currentName, "IMG_0001.jpg");
            // The digest is taken over the file's bytes, which here are just the string given to
            // arrive.
            EXPECT_EQ(t.describer->requests[0].imageDigest, fnv1aHex("jpeg"));
        }
    }
}

// The caption reads the photo that was opened: with the folder swapped for a link to another folder holding a
// photo of the same name while the photo waits for the model, the digest and the picture the describer gets
// are still those of the photo that was read, and nothing is renamed.
TEST_F(Processing, ACaptionReadsThePhotoThatWasOpenedWhateverItsPathNowLeadsTo) {
    Settings settings;
    settings.describesPhotos = true;
    engine.setSettings(settings);
    *extractor =
        ScriptedExtractor([](const fs::path& url, FileKind) -> Expected<ExtractedContent, ExtractionError> {
            ExtractedContent content;
            content.sourceFilename = url.filename().string();
            content.sceneLabels = {"dog", "beach"};
            return content;
        });
    fileSystem->addFolder("/elsewhere");
    // Same name but different bytes, so the digest in the caption request shows which of the two
    // photos was read.
    fileSystem->write("/elsewhere/IMG_0001.jpg", "jpeg theirs", Date{500});
    Gate gate;
    proposer->gate = &gate;
    arrive("/in/IMG_0001.jpg", "jpeg mine");
    std::optional<EngineOutcome> outcome;
    std::thread worker([&] { outcome = next(); });
    // The swap must wait until the worker is inside the proposer. By then the photo has been
    // opened; an earlier swap would test the opening of the file instead.
    gate.waitForArrival();
    fileSystem->replaceFolderWithLink("/in", "/elsewhere");
    gate.open();
    worker.join();

    // The lost folder is noticed at the rename, after the caption was made, which is why one
    // describer request is still expected below.
    EXPECT_EQ(outcome, EngineOutcome::folderAccessLost(folderA));
    ASSERT_EQ(describer->requests.size(), 1u);
    EXPECT_EQ(describer->requests[0].imageDigest, fnv1aHex("jpeg mine"));
    EXPECT_EQ(fileSystem->contentsByPath().at("/elsewhere/IMG_0001.jpg"), "jpeg theirs");
    EXPECT_TRUE(engine.journal().entries.empty());
}

TEST_F(Processing, ChangesDuringTheProposalApplyToTheLaterSteps) {
    Gate gate;
    proposer->gate = &gate;
    arrive("/in/scan.pdf");
    // A second entry, to undo-like edit and to clear while the file waits for the model.
    std::optional<EngineOutcome> outcome;
    std::thread worker([&] { outcome = engine.processNext(running); });
    // From here until the gate opens the worker is held in the proposer, so each call below would
    // hang the test if the engine kept its lock while waiting for a model.
    gate.waitForArrival();

    // While the file is suspended the engine keeps serving: settings, folders and the journal change.
    Settings settings;
    settings.historyLimit = HistoryLimit::hundred;
    settings.templateText = "{title}"; // read before the suspension: no effect on this file
    engine.setSettings(settings);
    engine.setFolders({});
    engine.clearJournal();
    fileSystem->write("/in/other.pdf", "%PDF", Date{500});
    engine.handle(
        FileEvent{folderA, "/in/other.pdf", FileEventKind::appeared, clock->now(), WorkOrigin::arrival});
    // The file in hand has already left the queue, and other.pdf names a folder that is no longer
    // registered, so its event is dropped.
    EXPECT_EQ(engine.queuedCount(), 0);

    gate.open();
    worker.join();
    ASSERT_TRUE(outcome);
    const auto& renamed = std::get<EngineOutcome::Renamed>(outcome->value);
    // The folder left the registry meanwhile; the file is renamed all the same, under its folder's id.
    EXPECT_EQ(renamed.entry.folderID, folderA);
    // The template was changed to the title alone during the wait; had it applied, the name would
    // be "Invoice.pdf".
    EXPECT_EQ(renamed.entry.newName, "Acme Invoice.pdf");
    // The cleared journal receives the entry in the state it has now.
    ASSERT_EQ(engine.journal().entries.size(), 1u);
    EXPECT_EQ(engine.journal().entries.front().id, renamed.entry.id);
}

// The program's last save: once renaming stops, the file in hand keeps its name and no other is taken, so no
// rename can land after that save unrecorded.
TEST_F(Processing, AfterRenamingStopsTheFileInHandKeepsItsNameAndNoOtherIsTaken) {
    // The rig's gate and not a local one, because the extractor may still be called from reading
    // ahead after this body has ended, when a local gate would be gone.
    Gate& gate = readingGate;
    extractor->gate = &gate;
    arrive("/in/scan.pdf");
    arrive("/in/later.pdf");
    std::optional<EngineOutcome> outcome;
    std::thread worker([&] { outcome = engine.processNext(running); });
    gate.waitForArrival();
    // Called while the worker is held in the extractor, so the file has been taken but not yet
    // renamed.
    engine.stopRenaming();
    gate.open();
    worker.join();

    // A file dropped by the stop gives no outcome at all, not a skip with a reason.
    EXPECT_FALSE(outcome);
    EXPECT_FALSE(next()) << "later.pdf is not taken";
    EXPECT_TRUE(fileSystem->exists("/in/scan.pdf"));
    EXPECT_TRUE(fileSystem->exists("/in/later.pdf"));
    EXPECT_EQ(engine.journal().count(), 0u);
    EXPECT_EQ(engine.renamedFiles().count(), 0u);
    // Only scan.pdf was read; later.pdf was neither taken nor read ahead.
    EXPECT_EQ(extractor->calls, 1);
}

// After a quit no file is taken: those queued stay queued for the next start, unread.
TEST_F(Processing, AfterAQuitNoFileIsTaken) {
    arrive("/in/a.pdf");
    arrive("/in/b.pdf");
    std::stop_source quit;
    quit.request_stop();
    // The stop was requested before the call, so the token is checked before a file leaves the
    // queue, not only between the later steps.
    EXPECT_FALSE(engine.processNext(running, quit.get_token()));
    EXPECT_EQ(engine.queuedCount(), 2);
    EXPECT_EQ(extractor->calls, 0);
}

// A quit while the file in hand waits for a model: an answer cut short by the stop names nothing, so the file
// is neither renamed from what it holds alone nor recorded. It keeps its name, and when it is offered again
// (the next start) the model's answer names it, once. An answer that came in before the stop is used.
TEST(ProcessingStopped, AFileWhoseModelAnswerAQuitCutShortKeepsItsNameUntilTheModelNamesIt) {
    // Says where the file is when the stop comes. The first two cut an answer short; in the third
    // the answer is complete and has to be used.
    enum class Stop { duringProposal, duringCaption, afterTheProposal };
    struct Case {
        const char* name;
        Stop stop;
        const char* file;
        NamingBasis basis; // what names it once the models answer
    };
    const Case cases[] = {
        {"a document waiting for its proposal", Stop::duringProposal, "/in/statement.pdf",
         NamingBasis::model},
        {"a photo waiting for its caption", Stop::duringCaption, "/in/IMG_0001.jpg", NamingBasis::vlm},
        {"a document whose proposal came before the stop", Stop::afterTheProposal, "/in/statement.pdf",
         NamingBasis::model},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig t;
        Settings settings;
        settings.describesPhotos = true;
        t.engine.setSettings(settings);
        // Either file would be renamed from its own title or date when no model answered.
        *t.extractor = ScriptedExtractor(
            [](const fs::path& url, FileKind kind) -> Expected<ExtractedContent, ExtractionError> {
                ExtractedContent content;
                content.sourceFilename = url.filename().string();
                content.capturedAt = Date{800'000'000};
                if (kind == FileKind::pdf) {
                    content.metadata[MetadataKey::title] = "Northwind Traders Quarterly Statement";
                    content.metadata[MetadataKey::author] = "Northwind Traders";
                    content.pageCount = 1;
                } else {
                    content.sceneLabels = {"dog", "beach"};
                }
                return content;
            });
        std::stop_source quit;
        Gate gate;
        // Only one service is gated per case. The photo therefore gets its proposal unhindered and
        // is held at the describer.
        if (c.stop == Stop::duringProposal) {
            t.proposer->gate = &gate;
        } else if (c.stop == Stop::duringCaption) {
            t.describer->gate = &gate;
        } else {
            // The answer is in before the quit arrives.
            *t.proposer =
                ScriptedProposer([&quit](const NamingRequest&) -> Expected<RawProposal, ProposalError> {
                    // Requesting the stop from inside the answer fixes the order without a gate:
                    // the stop is in force before the engine sees the proposal, yet the proposal
                    // is whole.
                    quit.request_stop();
                    return invoiceProposal();
                });
        }
        t.arrive(c.file, "bytes");
        // Noted before the run because it stays with the file through a rename, while the path
        // does not.
        const FileIdentity identity = t.fileSystem->attributes(c.file)->identity;
        std::optional<EngineOutcome> outcome;
        std::thread worker([&] { outcome = t.engine.processNext(running, quit.get_token()); });
        if (c.stop != Stop::afterTheProposal) {
            gate.waitForArrival();
            quit.request_stop();
        }
        // The gate is still closed here, so the join returns only because the stop itself ends the
        // wait in the service.
        worker.join();

        if (c.stop == Stop::afterTheProposal) {
            ASSERT_TRUE(outcome);
            const auto* renamed = std::get_if<EngineOutcome::Renamed>(&outcome->value);
            ASSERT_NE(renamed, nullptr);
            EXPECT_EQ(renamed->entry.basis, c.basis);
            continue;
        }
        EXPECT_FALSE(outcome);
        EXPECT_TRUE(t.fileSystem->exists(c.file)) << ::testing::PrintToString(t.fileSystem->contentsByPath());
        EXPECT_EQ(t.engine.journal().count(), 0u);
        // The identity must not be among the renamed files either, since the file kept its name
        // and is to be named later.
        EXPECT_FALSE(t.engine.renamedFiles().contains(identity));

        // Offered again with the models answering: named from their answer, once.
        gate.open();
        // The same two events as in arrive, but without writing the file again, so it keeps the
        // identity compared below.
        for (const FileEventKind kind : {FileEventKind::appeared, FileEventKind::changed}) {
            t.engine.handle(FileEvent{folderA, c.file, kind, t.clock->now(), WorkOrigin::backlog});
        }
        const auto again = t.next();
        ASSERT_TRUE(again);
        const auto* renamed = std::get_if<EngineOutcome::Renamed>(&again->value);
        ASSERT_NE(renamed, nullptr);
        EXPECT_EQ(renamed->entry.basis, c.basis);
        EXPECT_EQ(renamed->entry.identity, identity);
        EXPECT_EQ(t.engine.journal().count(), 1u);
        EXPECT_FALSE(t.next());
    }
}

TEST_F(Processing, AnUndoRunsWhileAnotherFileWaitsForTheModel) {
    fileSystem->write("/in/Old Name.pdf", "%PDF old", Date{400});
    JournalEntry earlier;
    earlier.id = Uuid::random();
    earlier.folderID = folderA;
    earlier.originalName = "old.pdf";
    earlier.newName = "Old Name.pdf";
    earlier.at = Date{10};
    // Taken from the fake disk, so that the undo finds the very file this entry describes.
    earlier.identity = fileSystem->attributes("/in/Old Name.pdf")->identity;
    earlier.kind = FileKind::pdf;
    RenameJournal journal;
    journal.record(earlier);
    engine.setJournal(journal);

    Gate gate;
    proposer->gate = &gate;
    arrive("/in/scan.pdf");
    std::optional<EngineOutcome> outcome;
    std::thread worker([&] { outcome = engine.processNext(running); });
    gate.waitForArrival();
    // Runs on the test thread while the worker is held at the gate, which opens only afterwards.
    // If undo waited for the file in hand, neither would ever finish.
    const auto undone = engine.undo(earlier.id, fs::path("/in"));
    EXPECT_TRUE(std::holds_alternative<RenameEngine::UndoResult::Undone>(undone.value));
    gate.open();
    worker.join();
    ASSERT_TRUE(std::holds_alternative<EngineOutcome::Renamed>(outcome->value));
    const auto entries = engine.journal().entries;
    ASSERT_EQ(entries.size(), 2u);
    // The journal lists the newest entry first: the rename that has just ended is at 0 and the
    // undone one has moved to 1. Recording the rename must not bring back the state from before
    // the undo.
    EXPECT_EQ(entries[0].originalName, "scan.pdf");
    EXPECT_EQ(entries[1].undoState, UndoState::undone);
    EXPECT_TRUE(fileSystem->exists("/in/old.pdf"));
}

TEST_F(Processing, AnEventForTheFileBeingProcessedStartsANewSample) {
    Gate& gate = readingGate;
    extractor->gate = &gate;
    arrive("/in/scan.pdf");
    std::optional<EngineOutcome> outcome;
    std::thread worker([&] { outcome = engine.processNext(running); });
    gate.waitForArrival();
    // The path is that of the file in hand, which is no longer in the queue, so the event is not
    // merged into it but starts a sample of its own.
    engine.handle(
        FileEvent{folderA, "/in/scan.pdf", FileEventKind::changed, clock->now(), WorkOrigin::arrival});
    EXPECT_TRUE(engine.hasWork());
    // The sample counts as work at once but joins the queue only when settling is checked again.
    engine.recheckSettling();
    EXPECT_EQ(engine.queuedCount(), 1); // a second item with the same URL
    gate.open();
    worker.join();
    EXPECT_TRUE(std::holds_alternative<EngineOutcome::Renamed>(outcome->value));
    // The old URL is gone by the time the second item is taken.
    EXPECT_EQ(next(), EngineOutcome::leftAlone("scan.pdf", SkipReason::fileVanished));
}

// Waits a while for a condition another thread makes true.
bool eventually(const std::function<bool()>& condition) {
    for (int i = 0; i < 500 && !condition(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

TEST_F(Processing, TheNextFileIsReadWhileTheFileInHandWaitsForTheModelAndNotAgainAtItsTurn) {
    Gate gate;
    proposer->gate = &gate;
    arrive("/in/a.pdf");
    arrive("/in/b.pdf");
    std::optional<EngineOutcome> outcome;
    std::thread worker([&] { outcome = engine.processNext(running); });
    gate.waitForArrival();
    // The second call can only be for b.pdf, as a.pdf is still held in the proposer. The reading
    // ahead runs beside the worker, so the test has to poll for it.
    EXPECT_TRUE(eventually([&] { return extractor->calls == 2; })) << "b.pdf is read while a.pdf waits";
    EXPECT_TRUE(fileSystem->exists("/in/b.pdf"));
    gate.open();
    worker.join();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(std::holds_alternative<EngineOutcome::Renamed>(outcome->value));

    const auto second = next();
    ASSERT_TRUE(second);
    const auto* renamed = std::get_if<EngineOutcome::Renamed>(&second->value);
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->entry.originalName, "b.pdf");
    // Still 2 after b.pdf was renamed: its turn used what had been read ahead.
    EXPECT_EQ(extractor->calls, 2);
    EXPECT_FALSE(next());
}

// What was read ahead serves only the file as it was read: one written over since, or one whose turn comes
// under other conditions, is read again or not at all.
TEST_F(Processing, AFileChangedAfterItWasReadAheadIsReadAgainAndAPauseReadsNothingAhead) {
    std::vector<std::string> texts;
    std::mutex textsMutex;
    // Records the text of each reading in order, so the list shows which version of which file was
    // read. The mutex is needed because readings come from engine threads while the test thread
    // looks at the list.
    auto reading = std::make_shared<ScriptedExtractor>(ScriptedExtractor::Answer(
        [&](const fs::path& url, FileKind) -> Expected<ExtractedContent, ExtractionError> {
            ExtractedContent content = documentContent(url);
            content.text = fileSystem->contentsByPath()[url.string()];
            std::lock_guard lock(textsMutex);
            texts.push_back(*content.text);
            return content;
        }));
    Gate gate;
    proposer->gate = &gate;
    // A second engine on the rig's file system and clock, with the recording extractor and no
    // describer. It is declared after the list, the mutex and the gate that its services use, so
    // it is destroyed before them.
    RenameEngine readingEngine{fileSystem, reading,    proposer,        nullptr,
                               clock,      Settings{}, RenameJournal{}, 0.0};
    readingEngine.setFolders({{folder(), "/in"}});
    // Does what Rig::arrive does, but sends the events to this engine, as the rig's helper is
    // bound to its own.
    const auto arriveAt = [&](const fs::path& url, const std::string& content) {
        fileSystem->write(url, content, Date{500});
        readingEngine.handle(
            FileEvent{folderA, url, FileEventKind::appeared, clock->now(), WorkOrigin::arrival});
        readingEngine.handle(
            FileEvent{folderA, url, FileEventKind::changed, clock->now(), WorkOrigin::arrival});
    };
    // Three files for three fates: a is in hand, b is read ahead and then overwritten, and c must
    // stay unread.
    arriveAt("/in/a.pdf", "%PDF a");
    arriveAt("/in/b.pdf", "%PDF b");
    arriveAt("/in/c.pdf", "%PDF c");

    std::thread worker([&] { std::ignore = readingEngine.processNext(running); });
    gate.waitForArrival();
    EXPECT_TRUE(eventually([&] {
        std::lock_guard lock(textsMutex);
        return texts.size() == 2;
    }));
    // Both the content and the date change, after the first version of b.pdf has been read ahead
    // and before its turn.
    fileSystem->write("/in/b.pdf", "%PDF b, written over", Date{600});
    gate.open();
    worker.join();

    // b.pdf's turn: read again as it is now. The pause pressed meanwhile keeps c.pdf from being read ahead.
    bool paused = false;
    const RenameEngine::ConditionsNow conditions = [&] {
        WorkConditions now;
        // std::exchange returns the old value, so the first query says not paused and each later
        // one says paused. That lets b.pdf be taken and then stops the reading ahead of c.pdf.
        now.isPaused = std::exchange(paused, true);
        return now;
    };
    const auto second = readingEngine.processNext(conditions);
    ASSERT_TRUE(second);
    EXPECT_TRUE(std::holds_alternative<EngineOutcome::Renamed>(second->value));
    // b.pdf appears twice, first as read ahead and then as overwritten, so the stale text was not
    // used; c.pdf does not appear at all.
    EXPECT_EQ(texts, (std::vector<std::string>{"%PDF a", "%PDF b", "%PDF b, written over"}));
    // The one left is c.pdf: the pause kept it queued as well as unread.
    EXPECT_EQ(readingEngine.queuedCount(), 1);
}

} // namespace
} // namespace orrinel
