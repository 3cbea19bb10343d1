// One save of the history as the shell makes it after a rename: the engine's record of renamed files copied
// out and written with the journal beside it, each file replaced atomically and flushed to disk, in a real
// folder. Run at 2,000 identities (a few weeks of use) and at 20,000 (the record's capacity).
#include "adapters/system/ApplicationSupportStorage.h"
#include "core/model/FixedClock.h"
#include "core/model/JournalStore.h"
#include "core/model/RenamedFiles.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace orrinel;

// Shaped like the live identities: a kernel file handle in hex and a volume UUID.
FileIdentity identity(int64_t number) {
    return FileIdentity{fmt::format("h1-{:016x}{:016x}", 0x1234567800000000ull + number, 0xfeedull * number),
                        "6f1c2a4e-93b1-4d0e-a0a5-2f6b8c1d9e37"};
}

RenameJournal journal() {
    RenameJournal made(HistoryLimit::hundred, {});
    for (int64_t i = 0; i < 100; ++i) {
        JournalEntry entry;
        entry.id = Uuid::random();
        entry.folderID = Uuid::random();
        entry.originalName = fmt::format("Scan_{}.pdf", i);
        entry.newName = fmt::format("Acme Invoice {}.pdf", i);
        entry.at = Date{800000000.0 + static_cast<double>(i)};
        entry.identity = identity(i);
        made.record(entry);
    }
    return made;
}

void saveAfterARename(benchmark::State& state) {
    const int64_t count = state.range(0);
    char pattern[] = "/tmp/orrinel-journal-save-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (!folder) {
        state.SkipWithError("no temporary folder");
        return;
    }
    auto storage = std::make_shared<ApplicationSupportStorage>(folder);
    const FixedClock clock(Date{800000000});
    JournalStore store(storage, HistoryLimit::hundred, clock);
    RenamedFiles engineRecord;
    for (int64_t i = 0; i < count; ++i) {
        engineRecord.insert(identity(i));
    }
    const RenameJournal history = journal();
    int64_t next = count;
    for (auto _ : state) {
        // The record is full at the capacity: each new identity then pushes out the oldest.
        engineRecord.insert(identity(next++));
        store.save(history, RenamedFiles(engineRecord));
    }
    state.SetLabel(fmt::format(
        "{} KB on disk",
        std::filesystem::file_size(std::filesystem::path(folder) / JournalStore::renamedFileName) / 1024));
    std::filesystem::remove_all(folder);
}

BENCHMARK(saveAfterARename)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
