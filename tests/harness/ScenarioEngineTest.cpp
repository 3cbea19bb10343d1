#include "core/engine/RenameEngine.h"
#include "core/model/FixedClock.h"
#include "harness/FakeFileSystem.h"
#include "harness/Scenario.h"
#include "harness/ScriptedWatcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace orrinel {
namespace {

// The real engine over the harness gives the names and the journal the headless runner predicts. Where they
// differ on purpose: the engine's journal ids are its own (the runner numbers them), its identities are the
// fake volume's ("f1", ...) where the runner uses the file name, and its queue takes the settled files in its
// own order rather than the table's, so the journal is compared as a set of renames.
TEST(ScenarioEngine, TheEngineOverTheHarnessRenamesAsTheRunnerPlans) {
    // Both take their zone from the scenarios, never from the machine, whose zone is set far from it here.
    ::setenv("TZ", "Pacific/Kiritimati", 1);
    ::tzset();
    for (const Scenario::Definition& definition : Scenario::all()) {
        SCOPED_TRACE(definition.name);
        auto fileSystem = std::make_shared<FakeFileSystem>();
        std::vector<FileEvent> script;
        for (const Scenario::SeededFile& file : definition.files) {
            const auto url = fileSystem->addFile(
                file.name, Scenario::folderURL(), file.size, file.modifiedAt, file.contents.value_or(""),
                FakeFileSystem::Flags{.isDownloading = file.isDownloading,
                                      .isUbiquitousPlaceholder = file.isUbiquitousPlaceholder});
            script.push_back(FileEvent{Scenario::folderID(), url, FileEventKind::appeared, Scenario::now(),
                                       WorkOrigin::arrival});
        }
        auto extractor = std::make_shared<FixtureExtractor>(definition.extractor());
        auto proposer =
            std::make_shared<FixtureNameProposer>(definition.proposer(FixtureNameProposer::Miss::refuse));
        auto clock = std::make_shared<FixedClock>(Scenario::now(), Scenario::timeZoneId());
        RenameEngine engine(fileSystem, extractor, proposer, nullptr, clock, definition.settings(),
                            RenameJournal(definition.historyLimit, {}), 0.0);
        engine.setFolders({{Scenario::folder(), Scenario::folderURL()}});
        ScriptedWatcher watcher(script);
        auto stream = watcher.events({Scenario::folder()});
        while (auto event = stream.next()) {
            engine.handle(*event);
        }
        engine.recheckSettling();
        engine.drainAll(definition.conditions);

        // The engine is composed without an image describer, as in the UI-test mode, so no caption reaches
        // it: it is held to the runner's plan without captions.
        Scenario::Definition withoutCaptions = definition;
        withoutCaptions.describesPhotos = false;
        const AppSnapshot expected = withoutCaptions.run();
        EXPECT_EQ(engine.queuedCount(), expected.queued);
        std::set<std::string> predicted;
        for (const Scenario::SeededFile& file : definition.files) {
            predicted.insert(file.name);
        }
        for (const RenamePlan& plan : expected.plans) {
            if (plan.newName()) {
                predicted.erase(plan.currentName);
                predicted.insert(*plan.newName());
            }
        }
        std::set<std::string> onDisk;
        for (const auto& [path, contents] : fileSystem->contentsByPath()) {
            onDisk.insert(std::filesystem::path(path).filename().string());
        }
        EXPECT_EQ(onDisk, predicted);
        using Row = std::tuple<std::string, std::string, std::string>;
        auto rows = [](const RenameJournal& journal) {
            std::set<Row> out;
            for (const JournalEntry& entry : journal.entries) {
                out.insert({entry.originalName, entry.newName, std::string(entry.basis.rawValue())});
            }
            return out;
        };
        const RenameJournal journal = engine.journal();
        EXPECT_EQ(journal.count(), expected.journal.count());
        EXPECT_EQ(journal.limit, expected.journal.limit);
        EXPECT_EQ(rows(journal), rows(expected.journal));
    }
}

} // namespace
} // namespace orrinel
