#include "app/shell/AppModel.h"
#include "core/engine/RenameEngine.h"
#include "core/model/FixedClock.h"
#include "core/model/JournalStore.h"
#include "core/model/MemoryFileStorage.h"
#include "harness/FakeFileSystem.h"
#include "harness/FixtureExtractor.h"
#include "harness/FixtureNameProposer.h"
#include "tests/app/shell/support/QtApplication.h"
#include "tests/app/shell/support/ShellRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace orrinel {
namespace {

RenameJournal journalOf(std::size_t entries) {
    RenameJournal journal(HistoryLimit::fiveHundred, {});
    for (std::size_t i = 0; i < entries; ++i) {
        JournalEntry entry;
        entry.id = Uuid::random();
        entry.originalName = "scan " + std::to_string(i) + ".pdf";
        entry.newName = "Invoice " + std::to_string(i) + ".pdf";
        entry.identity = FileIdentity{std::to_string(i), "volume"};
        journal.record(entry);
    }
    return journal;
}

TEST(AppModelLanes, PublishedAndSavedJournalsNeverGoBackToAnOlderOne) {
    auto clock = std::make_shared<FixedClock>(FixedClock::fromIso8601("2026-07-14T08:00:00Z"));
    auto engine = std::make_shared<RenameEngine>(
        std::make_shared<FakeFileSystem>(),
        std::make_shared<FixtureExtractor>(FixtureExtractor::Contents{}, FixtureExtractor::Failures{}),
        std::make_shared<FixtureNameProposer>(std::vector<ModelFixture>{}, ModelAvailability::available,
                                              FixtureNameProposer::Miss::refuse),
        nullptr, clock, Settings{}, RenameJournal{}, 0.0);
    auto storage = std::make_shared<MemoryFileStorage>();
    AppModel::Inputs inputs;
    inputs.engine = engine;
    inputs.journalStore = std::make_shared<JournalStore>(storage, HistoryLimit::fiveHundred, *clock);
    AppModel model(std::move(inputs));

    // The history grows on the drain lane while the GUI republishes and saves after each step, as the pump
    // does; a slow save must never land after a newer one.
    constexpr std::size_t steps = 60;
    std::vector<std::size_t> published;
    for (std::size_t i = 1; i <= steps; ++i) {
        model.drainLane().post([engine, i] { engine->setJournal(journalOf(i)); });
        model.republishJournal([&] {
            published.push_back(model.journal().count());
            model.saveJournal();
        });
    }
    ASSERT_TRUE(testing::processEventsUntil([&] { return published.size() == steps; }));
    ASSERT_TRUE(testing::processEventsUntil(
        [&] { return model.serialLane().isIdle() && model.drainLane().isIdle(); }));
    // The last read may still have raced the drain lane's last step: publish once more, as the pump's next
    // round would.
    bool settled = false;
    model.republishJournal([&] {
        model.saveJournal();
        settled = true;
    });
    ASSERT_TRUE(testing::processEventsUntil(
        [&] { return settled && model.serialLane().isIdle() && model.journalSaver().isIdle(); }));

    EXPECT_TRUE(std::is_sorted(published.begin(), published.end()));
    EXPECT_EQ(model.journal().count(), steps);
    const auto stored = RenameJournal::fromJsonText(*storage->read(JournalStore::fileName));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->count(), steps);
}

// A history action reads the journal for publishing, a drain renames a file and saves, and only then does the
// action's save come: it must not take the drain's entry off storage.
TEST(AppModelLanes, AHistoryActionsSaveAfterADrainsSaveKeepsTheDrainsEntry) {
    testing::ShellRig rig;
    rig.addFolder("/in");
    rig.seed("/in", "a.pdf");
    rig.seed("/in", "b.pdf");
    rig.seed("/in", "c.pdf");
    rig.extractor->hold("b.pdf");
    // Keeps the drain going, so that no save at its end hides a lost entry.
    rig.extractor->hold("c.pdf");
    rig.startHeld();
    ASSERT_TRUE(rig.extractor->waitForArrival("b.pdf"));
    ASSERT_TRUE(rig.wait([&] {
        return rig.storedEntries() == 1 && rig.model->serialLane().isIdle() &&
               rig.model->journalSaver().isIdle();
    }));

    bool saved = false;
    rig.model->republishJournal([&] {
        rig.model->saveJournal();
        saved = true;
    });
    // The read is made (one entry) and its result waits for the GUI thread.
    ASSERT_TRUE(testing::waitOffTheGuiThread([&] { return rig.model->serialLane().isIdle(); }));
    rig.extractor->release("b.pdf");
    ASSERT_TRUE(testing::waitOffTheGuiThread([&] { return rig.storedEntries() == 2; }));
    EXPECT_FALSE(saved);

    ASSERT_TRUE(rig.wait([&] {
        const auto extracted = rig.extractor->extracted();
        return saved && std::ranges::count(extracted, std::string("c.pdf")) == 1;
    }));
    // Until the views have taken in b.pdf, and whatever they publish after it.
    ASSERT_TRUE(rig.wait([&] {
        return rig.model->renamedThisLaunch() == 2 && rig.model->serialLane().isIdle() &&
               rig.model->journalSaver().isIdle();
    }));
    rig.settle();
    EXPECT_EQ(rig.storedEntries(), 2u);
    EXPECT_EQ(rig.model->journal().count(), 2u);
}

} // namespace
} // namespace orrinel
