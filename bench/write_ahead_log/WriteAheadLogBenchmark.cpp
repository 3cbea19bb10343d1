// The start of a program whose saves failed for a long time, or that was killed again and again before it
// could save: the write-ahead log it finds holds every rename since, and is read whole, then handed over as
// records, before the first file is taken. Each record is a rename with its outcome, about 600 bytes as the
// program writes them, read from a real folder: 12,400 records, 50,000 (30 MB) and 124,000 (74 MB), so that
// the time is seen to grow with the log and no faster.
#include "adapters/system/ApplicationSupportStorage.h"
#include "core/model/WriteAheadLog.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace orrinel;

// Shaped like the live records: a scan renamed after its sender, identified by a kernel file handle.
WriteAheadLog::Intent intent(int64_t number) {
    const FileIdentity identity{fmt::format("h1-{:016x}", 0x1234567800000000ull + number),
                                "6f1c2a4e-93b1-4d0e-a0a5-2f6b8c1d9e37"};
    JournalEntry entry;
    entry.id = Uuid::random();
    entry.folderID = Uuid::random();
    entry.originalName = fmt::format("Scan_{}.pdf", number);
    entry.newName = fmt::format("Acme Invoice {}.pdf", number);
    entry.at = Date{800000000.0 + static_cast<double>(number)};
    entry.identity = identity;
    return WriteAheadLog::Intent{WriteAheadLog::Change::rename, "/home/u/In/" + entry.originalName,
                                 "/home/u/In/" + entry.newName, identity, entry};
}

void openAndReadRecords(benchmark::State& state) {
    const int64_t count = state.range(0);
    char pattern[] = "/tmp/orrinel-write-ahead-log-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (!folder) {
        state.SkipWithError("no temporary folder");
        return;
    }
    auto storage = std::make_shared<ApplicationSupportStorage>(folder);
    std::string text;
    for (int64_t n = 1; n <= count; ++n) {
        text += WriteAheadLog::intentLine(static_cast<uint64_t>(n), intent(n)).value_or("");
        text += WriteAheadLog::endLine(static_cast<uint64_t>(n), true);
    }
    if (!storage->write(text, WriteAheadLog::fileName)) {
        state.SkipWithError("the log could not be written");
        return;
    }
    std::size_t read = 0;
    for (auto _ : state) {
        const WriteAheadLog log(storage);
        const auto records = log.records();
        read = records.size();
        benchmark::DoNotOptimize(records.data());
    }
    if (read != static_cast<std::size_t>(count)) {
        state.SkipWithError("records were lost");
    }
    state.SetLabel(fmt::format("{} MB on disk", text.size() / 1000000));
    std::filesystem::remove_all(folder);
}

BENCHMARK(openAndReadRecords)
    ->Arg(12400)
    ->Arg(50000)
    ->Arg(124000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
