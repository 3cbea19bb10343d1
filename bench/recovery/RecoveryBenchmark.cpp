// The start of a program whose earlier run was killed with a long write-ahead log: 124,000 renames (about
// 66 MB of records), each of its file now under its new name in one watched folder of the in-memory file
// system. Recovery brings them back; measured with every outcome missing (each rename decided by a look at
// the disk) and with every outcome written. A third run asks the recovery to stop a moment after it started,
// as a quit does, and reports how long the stop took to be seen, also of a log of 100 MB (190,000 records).
#include "core/engine/RenameEngine.h"
#include "core/model/FixedClock.h"
#include "core/model/MemoryFileStorage.h"
#include "core/model/WriteAheadLog.h"
#include "harness/FakeFileSystem.h"
#include "harness/FixtureExtractor.h"
#include "harness/FixtureNameProposer.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace orrinel;
namespace fs = std::filesystem;

constexpr int64_t recordCount = 124000;
const Uuid folderID = *Uuid::parse("00000000-0000-0000-0000-00000000000A");

struct KilledRun {
    std::shared_ptr<FakeFileSystem> fileSystem = std::make_shared<FakeFileSystem>();
    std::shared_ptr<MemoryFileStorage> storage = std::make_shared<MemoryFileStorage>();
    std::size_t logBytes = 0;
};

// The disk and the log as a run killed after `count` renames left them, with or without their outcomes.
KilledRun killedRun(int64_t count, bool outcomesWritten) {
    KilledRun run;
    run.fileSystem->addFolder("/in");
    std::string text;
    for (int64_t i = 0; i < count; ++i) {
        const std::string from = fmt::format("Scan_{:06}.pdf", i);
        const std::string to = fmt::format("Acme Invoice {:06}.pdf", i);
        const FileIdentity identity{fmt::format("h1-{:016x}", 0x1234567800000000ull + i),
                                    "6f1c2a4e-93b1-4d0e-a0a5-2f6b8c1d9e37"};
        run.fileSystem->addFile(fs::path("/in") / to, identity, "%PDF");
        JournalEntry entry;
        entry.id = Uuid::random();
        entry.folderID = folderID;
        entry.originalName = from;
        entry.newName = to;
        entry.at = Date{800000000.0 + static_cast<double>(i)};
        entry.identity = identity;
        entry.kind = FileKind::pdf;
        entry.basis = NamingBasis::model;
        entry.confidence = 0.9;
        const auto number = static_cast<uint64_t>(i + 1);
        text += *WriteAheadLog::intentLine(
            number, WriteAheadLog::Intent{WriteAheadLog::Change::rename, fs::path("/in") / from,
                                          fs::path("/in") / to, identity, entry});
        if (outcomesWritten) {
            text += WriteAheadLog::endLine(number, true);
        }
    }
    run.logBytes = text.size();
    std::ignore = run.storage->write(text, WriteAheadLog::fileName);
    return run;
}

double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

std::unique_ptr<RenameEngine> engineOver(const KilledRun& run) {
    WatchedFolder folder;
    folder.id = folderID;
    folder.name = "in";
    folder.displayPath = "/in";
    folder.renamesExistingFiles = true;
    auto engine = std::make_unique<RenameEngine>(
        run.fileSystem,
        std::make_shared<FixtureExtractor>(FixtureExtractor::Contents{}, FixtureExtractor::Failures{}),
        std::make_shared<FixtureNameProposer>(std::vector<ModelFixture>{}, ModelAvailability::available,
                                              FixtureNameProposer::Miss::refuse),
        nullptr, std::make_shared<FixedClock>(Date{800000000}), Settings{},
        RenameJournal(HistoryLimit::fiveHundred, {}), 0.0, std::make_shared<WriteAheadLog>(run.storage));
    engine->setFolders({{folder, "/in"}});
    return engine;
}

void recovery(benchmark::State& state) {
    const bool outcomesWritten = state.range(0) != 0;
    std::size_t bytes = 0;
    double openMilliseconds = 0;
    double recoverMilliseconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const KilledRun run = killedRun(recordCount, outcomesWritten);
        bytes = run.logBytes;
        state.ResumeTiming();
        // The log opened at start, then every rename decided, as the start and the first resolution do.
        // Processor time of this thread, which a busy machine does not stretch as it stretches the wall
        // clock.
        const double opening = threadMilliseconds();
        auto engine = engineOver(run);
        const double recovering = threadMilliseconds();
        const std::size_t recovered = engine->recoverLogged();
        openMilliseconds = recovering - opening;
        recoverMilliseconds = threadMilliseconds() - recovering;
        benchmark::DoNotOptimize(recovered);
        state.PauseTiming();
        if (recovered != static_cast<std::size_t>(recordCount)) {
            state.SkipWithError("not every rename was brought back");
        }
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["open_cpu_ms"] = openMilliseconds;
    state.counters["recover_cpu_ms"] = recoverMilliseconds;
    state.SetLabel(fmt::format("{} records, {} MB, outcomes {}", recordCount, bytes / (1024 * 1024),
                               outcomesWritten ? "written" : "missing"));
}

// How long a stop asked for during recovery takes to end it: of a log of the number of records, the given
// milliseconds after the recovery began, which with a long log falls while the log is still being read.
void stopDuringRecovery(benchmark::State& state) {
    const int64_t count = state.range(0);
    const auto stopAfter = std::chrono::milliseconds(state.range(1));
    double stopMilliseconds = 0;
    std::size_t bytes = 0;
    bool whileReading = false;
    for (auto _ : state) {
        state.PauseTiming();
        const KilledRun run = killedRun(count, false);
        bytes = run.logBytes;
        auto engine = engineOver(run);
        state.ResumeTiming();
        std::stop_source quit;
        std::chrono::steady_clock::time_point asked;
        std::thread stopper([&] {
            std::this_thread::sleep_for(stopAfter);
            asked = std::chrono::steady_clock::now();
            quit.request_stop();
        });
        const std::size_t recovered = engine->recoverLogged(quit.get_token());
        const auto ended = std::chrono::steady_clock::now();
        stopper.join();
        stopMilliseconds = std::chrono::duration<double, std::milli>(ended - asked).count();
        // Nothing is brought back when the stop came before the log was read through.
        whileReading = recovered == 0;
        state.PauseTiming();
        if (recovered >= static_cast<std::size_t>(count)) {
            state.SkipWithError("recovery ended before the stop");
        }
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["stop_ms"] = stopMilliseconds;
    state.SetLabel(fmt::format("{} records, {} MB, stopped after {} ms while {}", count,
                               bytes / (1024 * 1024), stopAfter.count(),
                               whileReading ? "reading the log" : "deciding"));
}

BENCHMARK(recovery)->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(stopDuringRecovery)
    ->Args({recordCount, 300})
    ->Args({recordCount, 1500})
    ->Args({190000, 300})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
