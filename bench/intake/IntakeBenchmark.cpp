// A burst of small PDFs dropped at once into a real watched folder, taken in by the live watcher and renamed
// by the engine over the live file system with the live extractor, beside the same files read by the
// extractor alone. The engine's part is timed from the moment the last file is settled (the engine saw it
// arrive, plus the settle interval) to the moment the last one is renamed; the target is at most twice the
// time of the reading alone.
//
// The shell's driving is played by three threads: one hands the watcher's events to the engine, one runs the
// periodic settle check, one drains the queue. Names come from a proposer that reads the documents' first
// line, so no model is needed.
#include "adapters/extraction/LiveExtractor.h"
#include "adapters/system/FSEventsWatcher.h"
#include "adapters/system/LiveFileSystem.h"
#include "adapters/system/SecurityScopedBookmarks.h"
#include "adapters/system/SystemClock.h"
#include "core/engine/RenameEngine.h"
#include "core/model/NameProposer.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/extraction/PdfWriter.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

using namespace orrinel;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double settleInterval = Quiescence::defaultSettleInterval;
constexpr auto settleCheckEvery = std::chrono::milliseconds(250);

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Names a document after its first line.
class FirstLineProposer final : public NameProposer {
public:
    ModelAvailability availability() const override { return ModelAvailability::available; }
    Expected<RawProposal, ProposalError> propose(const NamingRequest& request, std::stop_token) override {
        const std::string text = request.excerpt.value_or("Document");
        return RawProposal({{NameToken::sender, "Acme"}, {NameToken::title, text.substr(0, text.find('\n'))}},
                           0.9, NamingBasis::model);
    }
};

void writeDocuments(const fs::path& folder, int count) {
    fs::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        testing::PdfWriter writer;
        writer.addTextPage({"Invoice " + std::to_string(100000 + i),
                            "Total CHF " + std::to_string(10 + i % 90), "Thank you for your order"});
        writer.write(folder / ("scan " + std::to_string(i) + ".pdf"));
    }
}

double extractionAlone(const fs::path& folder) {
    LiveExtractor extractor(LiveExtractor::defaultTimeout, ORRINEL_EXTRACT_HELPER);
    const auto start = Clock::now();
    int failed = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        failed += extractor.extract(entry.path(), FileKind::pdf) ? 0 : 1;
    }
    const double seconds = secondsSince(start);
    if (failed > 0) {
        std::fprintf(stderr, "%d files could not be read\n", failed);
    }
    return seconds;
}

struct Intake {
    double secondsAfterSettling = 0;
    int renamed = 0;
    int renamedTwice = 0;
    std::size_t namesAfter = 0;
    bool finished = false;
};

Intake intake(const fs::path& staging, const fs::path& watched, int count) {
    fs::create_directories(watched);
    WatchedFolder folder;
    folder.id = Uuid::random();
    folder.name = "in";
    folder.displayPath = watched.string();
    folder.bookmark = *SecurityScopedBookmarks::makeBookmark(watched);
    folder.renamesExistingFiles = true;

    auto clock = std::make_shared<SystemClock>();
    RenameEngine engine(
        std::make_shared<LiveFileSystem>(),
        std::make_shared<LiveExtractor>(LiveExtractor::defaultTimeout, ORRINEL_EXTRACT_HELPER),
        std::make_shared<FirstLineProposer>(), nullptr, clock, Settings{}, RenameJournal{}, settleInterval);
    engine.setFolders({{folder, watched}});
    FSEventsWatcher watcher(clock);
    FileEventStream stream = watcher.events({folder});

    std::atomic<int> renamed{0};
    std::map<FileIdentity, int> renamesByFile; // the drain thread's alone
    // When the engine saw the last of the dropped files: its settle interval runs from there.
    std::atomic<int> arrivals{0};
    std::atomic<Clock::rep> lastArrival{0};
    std::jthread events([&](std::stop_token stop) {
        while (auto event = stream.next(stop)) {
            engine.handle(*event);
            if (event->kind == FileEventKind::appeared &&
                event->url.filename().string().starts_with("scan ")) {
                lastArrival = Clock::now().time_since_epoch().count();
                ++arrivals;
            }
        }
    });
    std::jthread settle([&](std::stop_token stop) {
        while (!stop.stop_requested()) {
            std::this_thread::sleep_for(settleCheckEvery);
            engine.recheckSettling();
        }
    });
    std::jthread drain([&](std::stop_token stop) {
        while (!stop.stop_requested()) {
            auto outcome = engine.processNext(WorkConditions{});
            if (!outcome) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            if (const auto* done = std::get_if<EngineOutcome::Renamed>(&outcome->value)) {
                ++renamesByFile[done->entry.identity];
                ++renamed;
            }
        }
    });

    // Dropped at once: moved in from a folder on the same volume, as a copy finishes into its place.
    for (const auto& entry : fs::directory_iterator(staging)) {
        fs::rename(entry.path(), watched / entry.path().filename());
    }
    const auto deadline = Clock::now() + std::chrono::minutes(5);
    while (renamed.load() < count && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto settled =
        Clock::time_point(Clock::duration(lastArrival.load())) +
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(settleInterval));
    Intake result;
    result.finished = renamed.load() >= count;
    result.secondsAfterSettling = std::chrono::duration<double>(Clock::now() - settled).count();
    // A while longer, so that a second rename of the engine's own output would show.
    std::this_thread::sleep_for(std::chrono::duration<double>(settleInterval + 2.0));
    drain.request_stop();
    settle.request_stop();
    events.request_stop();
    drain.join();
    settle.join();
    events.join();
    stream.stop();
    result.renamed = renamed.load();
    for (const auto& [file, times] : renamesByFile) {
        result.renamedTwice += times > 1 ? 1 : 0;
    }
    result.namesAfter = static_cast<std::size_t>(std::distance(fs::directory_iterator(watched), {}));
    return result;
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    if (count < 1) {
        std::fprintf(stderr, "usage: bench_intake [FILE_COUNT]\n");
        return 2;
    }
    testing::TemporaryFolder temp;
    const fs::path staging = fs::path(temp.path()) / "staging";
    writeDocuments(staging, count);
    const double reading = extractionAlone(staging);
    std::printf("%d small PDFs read by the extractor alone: %.2f s (%.1f ms per file)\n", count, reading,
                1000.0 * reading / count);

    const Intake result = intake(staging, fs::path(temp.path()) / "in", count);
    if (!result.finished) {
        std::printf("intake did not finish: %d of %d renamed after %.1f s\n", result.renamed, count,
                    result.secondsAfterSettling);
        return 1;
    }
    const double ratio = result.secondsAfterSettling / reading;
    std::printf(
        "dropped at once into a watched folder: all %d renamed %.2f s after settling (%.0f files/s)\n", count,
        result.secondsAfterSettling, count / result.secondsAfterSettling);
    std::printf("  renamed twice: %d; files in the folder afterwards: %zu\n", result.renamedTwice,
                result.namesAfter);
    std::printf("  intake / reading alone: %.2f (target at most 2.00): %s\n", ratio,
                ratio <= 2.0 && result.renamedTwice == 0 ? "met" : "missed");
    return 0;
}
