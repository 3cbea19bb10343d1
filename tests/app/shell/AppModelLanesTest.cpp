#include "app/shell/AppModel.h"
#include "core/engine/RenameEngine.h"
#include "core/model/FixedClock.h"
#include "core/model/JournalStore.h"
#include "core/model/MemoryFileStorage.h"
#include "harness/FakeFileSystem.h"
#include "harness/FixtureExtractor.h"
#include "harness/FixtureNameProposer.h"
#include "tests/app/shell/support/QtApplication.h"

#include <gtest/gtest.h>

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
    ASSERT_TRUE(testing::processEventsUntil([&] { return settled && model.serialLane().isIdle(); }));

    EXPECT_TRUE(std::is_sorted(published.begin(), published.end()));
    EXPECT_EQ(model.journal().count(), steps);
    const auto stored = RenameJournal::fromJsonText(*storage->read(JournalStore::fileName));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->count(), steps);
}

} // namespace
} // namespace orrinel
