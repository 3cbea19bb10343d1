// A burst of small PDFs dropped at once into a real watched folder, taken in and renamed by the application
// model as the program drives it: the live watcher and its watch loop, the engine over the live file system
// with the live extractor, the model's pumps and timers, and the journal saved to a real folder after each
// rename. Beside it, the same files read by the extractor alone. Timed from the drop to the last rename; the
// target is that, less the settle interval every file waits anyway, at most twice the reading alone.
//
// Twice: first with names from a proposer that reads the documents' first line, so that no model is needed;
// then with the live proposer asking the fake model server (tests/support/fake-model-server) on a loopback
// port of its own, beside the time the server takes to answer alone. What is left per file once reading and
// the server's answer are taken away is the application's own cost.
#include "adapters/extraction/LiveExtractor.h"
#include "adapters/intelligence/FoundationModelProposer.h"
#include "adapters/system/ApplicationSupportStorage.h"
#include "adapters/system/FSEventsWatcher.h"
#include "adapters/system/LiveFileSystem.h"
#include "adapters/system/SecurityScopedBookmarks.h"
#include "adapters/system/SystemClock.h"
#include "app/shell/AppModel.h"
#include "app/shell/FolderAccess.h"
#include "bench/support/FakeServerRun.h"
#include "core/engine/RenameEngine.h"
#include "core/foundation/Log.h"
#include "core/model/JournalStore.h"
#include "core/model/MemoryFileStorage.h"
#include "core/model/MemoryStorage.h"
#include "core/model/NameProposer.h"
#include "core/model/NoopSink.h"
#include "core/model/OrrinelStore.h"
#include "core/model/TelemetryReporter.h"
#include "core/naming/ModelPrompt.h"
#include "platform/localmodel/ChatClient.h"
#include "platform/localmodel/ModelServerProbe.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/extraction/PdfWriter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

using namespace orrinel;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double settleInterval = 5.0; // the program's
constexpr double ownCostTargetMs = 3.0;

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
        // The sender's name is on the page, as the fake model server's answer gives it.
        writer.addTextPage({"Invoice " + std::to_string(100000 + i), "Acme AG",
                            "Total CHF " + std::to_string(10 + i % 90), "Thank you for your order"});
        // A word of its own in each name: the planner keeps it beside the model's answer, which is the same
        // for every file, so that the names do not all collide.
        writer.write(folder / ("scan kestrel" + std::to_string(i) + ".pdf"));
    }
}

// `sample`: set to the content of one of the files.
double extractionAlone(const fs::path& folder, std::optional<ExtractedContent>* sample = nullptr) {
    LiveExtractor extractor(LiveExtractor::defaultTimeout, ORRINEL_EXTRACT_HELPER);
    const auto start = Clock::now();
    int failed = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        auto content = extractor.extract(entry.path(), FileKind::pdf);
        failed += content ? 0 : 1;
        if (content && sample && !*sample) {
            *sample = std::move(*content);
        }
    }
    const double seconds = secondsSince(start);
    if (failed > 0) {
        std::fprintf(stderr, "%d files could not be read\n", failed);
    }
    return seconds;
}

// Keeps errors only: a notice per renamed file would time the terminal.
class ErrorsOnly final : public log::Sink {
public:
    void write(log::Level level, std::string_view category, std::string_view message) override {
        if (level >= log::Level::error) {
            std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(category.size()), category.data(),
                         static_cast<int>(message.size()), message.data());
        }
    }
};

std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// Runs the GUI thread's event loop, as the program does, until the condition holds or the limit passes; the
// condition is looked at every few milliseconds.
bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    if (condition()) {
        return true;
    }
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (condition()) {
            loop.quit();
        }
    });
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    look.start(std::chrono::milliseconds(2));
    loop.exec();
    return condition();
}

struct Intake {
    double secondsFromDrop = 0;
    int64_t renamed = 0;
    int64_t renamedLater = 0;  // renames after the last of the burst: a second rename of our own output
    std::size_t namesLeft = 0; // files still under their dropped name
    bool finished = false;
};

// `support`: where the journal is saved; none keeps it in memory, to tell the saves' share of the time.
Intake intake(const fs::path& staging, const fs::path& watched, const std::optional<fs::path>& support,
              int count, std::shared_ptr<NameProposer> proposer) {
    fs::create_directories(watched);
    auto clock = std::make_shared<SystemClock>();
    auto extractor = std::make_shared<LiveExtractor>(LiveExtractor::defaultTimeout, ORRINEL_EXTRACT_HELPER);
    auto engine = std::make_shared<RenameEngine>(std::make_shared<LiveFileSystem>(), extractor, proposer,
                                                 nullptr, clock, Settings{}, RenameJournal{}, settleInterval);
    auto store = std::make_shared<OrrinelStore>(std::make_shared<MemoryStorage>(), "en");
    std::shared_ptr<FileStorage> files = std::make_shared<MemoryFileStorage>();
    if (support) {
        fs::create_directories(*support);
        files = std::make_shared<ApplicationSupportStorage>(support->string());
    }

    WatchedFolder folder;
    folder.id = Uuid::random();
    folder.name = "in";
    folder.displayPath = watched.string();
    folder.bookmark = *SecurityScopedBookmarks::makeBookmark(watched);
    folder.renamesExistingFiles = true;
    folder.addedAt = clock->now();
    if (!store->addFolder(folder)) {
        std::fprintf(stderr, "the folder could not be added\n");
        return {};
    }

    AppModel::Inputs inputs;
    inputs.store = store;
    inputs.journalStore = std::make_shared<JournalStore>(files, Settings{}.historyLimit, *clock);
    inputs.engine = engine;
    inputs.watcher = std::make_shared<FSEventsWatcher>(clock);
    inputs.access = std::make_shared<LiveFolderAccess>();
    inputs.proposer = proposer;
    inputs.clock = clock;
    inputs.telemetry = std::make_shared<TelemetryReporter>(std::make_shared<NoopSink>(), clock, false);
    inputs.suppressFirstRunNotice = true;
    inputs.fixedConditions = WorkConditions{};
    inputs.prepareExtraction = [extractor] { extractor->prepare(); };
    AppModel model(std::move(inputs));

    // One file before the start, taken in by the start's sweep: once it is renamed, seconds later, the
    // watcher is surely live. It is not counted.
    {
        testing::PdfWriter writer;
        writer.addTextPage({"Warm-up", "Acme AG", "Nothing to see"});
        writer.write(watched / "warm-up.pdf");
    }
    bool started = false;
    model.start([&started] { started = true; });
    Intake result;
    if (!runUntil([&] { return started && model.renamedThisLaunch() == 1; }, std::chrono::seconds(60))) {
        std::fprintf(stderr, "the model did not start or did not rename the first file\n");
        return result;
    }

    // Dropped at once: moved in from a folder on the same volume, as a copy finishes into its place.
    const auto drop = Clock::now();
    for (const auto& entry : fs::directory_iterator(staging)) {
        fs::rename(entry.path(), watched / entry.path().filename());
    }
    result.finished =
        runUntil([&] { return model.renamedThisLaunch() >= count + 1; }, std::chrono::minutes(5));
    result.secondsFromDrop = secondsSince(drop);
    result.renamed = model.renamedThisLaunch() - 1;
    // A while longer, so that a second rename of the engine's own output would show.
    runUntil([] { return false; },
             std::chrono::milliseconds(static_cast<int64_t>(1000 * (settleInterval + 4))));
    result.renamedLater = model.renamedThisLaunch() - 1 - result.renamed;
    for (const auto& entry : fs::directory_iterator(watched)) {
        result.namesLeft += entry.path().filename().string().starts_with("scan ") ? 1 : 0;
    }
    bool quit = false;
    model.quit([&quit](bool) { quit = true; });
    runUntil([&] { return quit; }, std::chrono::seconds(30));
    return result;
}

struct Figures {
    double reading = 0;      // seconds, the extractor alone
    double modelPerFile = 0; // seconds, the server's answer alone
};

// Prints the run's figures; false when the run did not finish.
bool report(const char* what, const Intake& result, const Figures& figures, int count, bool savesInMemory) {
    std::printf("%s\n", what);
    if (!result.finished) {
        std::printf("  intake did not finish: %lld of %d renamed after %.1f s\n",
                    static_cast<long long>(result.renamed), count, result.secondsFromDrop);
        return false;
    }
    const double afterSettling = result.secondsFromDrop - settleInterval;
    const double ratio = afterSettling / figures.reading;
    std::printf("  dropped at once into a watched folder: the last of %d renamed %.2f s after the drop "
                "(%.0f files/s), journal saved %s\n",
                count, result.secondsFromDrop, count / result.secondsFromDrop,
                savesInMemory ? "in memory only" : "to disk after each rename");
    std::printf("  after the %.0f s settle interval: %.2f s\n", settleInterval, afterSettling);
    std::printf("  renamed again afterwards: %lld; files left under their dropped name: %zu\n",
                static_cast<long long>(result.renamedLater), result.namesLeft);
    const double ownMs = 1000.0 * (afterSettling - figures.reading) / count - 1000.0 * figures.modelPerFile;
    std::printf("  per file: reading %.2f ms, the model's answer %.2f ms, the application's own %.2f ms "
                "(target at most %.1f ms): %s\n",
                1000.0 * figures.reading / count, 1000.0 * figures.modelPerFile, ownMs, ownCostTargetMs,
                ownMs <= ownCostTargetMs ? "met" : "missed");
    const bool met = ratio <= 2.0 && result.renamedLater == 0 && result.namesLeft == 0;
    std::printf("  (drop to last rename - settle interval) / reading alone: %.2f (target at most 2.00): %s\n",
                ratio, met ? "met" : "missed");
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    const bool savesInMemory = argc > 2 && std::string_view(argv[2]) == "--journal-in-memory";
    if (count < 1 || (argc > 2 && !savesInMemory)) {
        std::fprintf(stderr, "usage: bench_intake [FILE_COUNT [--journal-in-memory]]\n");
        return 2;
    }
    QCoreApplication application(argc, argv);
    log::setSink(std::make_shared<ErrorsOnly>());
    std::printf("load average before: %s\n", loadAverage().c_str());
    testing::TemporaryFolder temp;
    const fs::path root(temp.path());
    const fs::path staging = root / "staging";
    writeDocuments(staging, count);
    std::optional<ExtractedContent> sample;
    Figures figures;
    figures.reading = extractionAlone(staging, &sample);
    std::printf("%d small PDFs read by the extractor alone: %.2f s (%.1f ms per file)\n", count,
                figures.reading, 1000.0 * figures.reading / count);
    const auto support = [&](const char* name) {
        return savesInMemory ? std::nullopt : std::optional<fs::path>(root / name);
    };

    const Intake plain =
        intake(staging, root / "in", support("support"), count, std::make_shared<FirstLineProposer>());
    bool finished = report("named from the first line, no model:", plain, figures, count, savesInMemory);

    // A port range of this process's own, so that runs side by side do not meet.
    QStringList ports;
    for (int i = 0; i < 20; ++i) {
        ports << QString::number(20000 + (::getpid() * 20 + i) % 20000);
    }
    bench::FakeServerRun server(ORRINEL_FAKE_MODEL_SERVER, root, ports);
    if (!server.port() || !sample) {
        std::printf("the fake model server did not start\n");
        return 1;
    }
    ChatRequest chat;
    chat.model = "fake-model";
    chat.messages = {{"system", std::string(ModelPrompt::instructions()), {}},
                     {"user",
                      ModelPrompt::userPrompt(
                          NamingRequest::fromContent(FileKind::pdf, *sample, Settings{}.templateText, "")),
                      {}}};
    const auto answer = bench::bareAnswerMilliseconds(*server.port(), ChatClient::requestBody(chat), count);
    if (!answer) {
        std::printf("the fake model server did not answer\n");
        return 1;
    }
    figures.modelPerFile = *answer / 1000.0;
    std::printf("%d answers of the fake model server alone: %.2f ms each\n", count, *answer);
    auto probe = std::make_shared<ModelServerProbe>(
        std::vector<ModelServerCandidate>{{"fake", server.baseUrl()}}, std::chrono::seconds(5));
    probe->refreshAndWait(std::chrono::seconds(10));
    auto proposer = std::make_shared<FoundationModelProposer>(probe);
    {
        // The same answers through the application's proposer alone: its request, time limit and scoring.
        const NamingRequest request =
            NamingRequest::fromContent(FileKind::pdf, *sample, Settings{}.templateText, "");
        int failed = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) {
            failed += proposer->propose(request) ? 0 : 1;
        }
        std::printf("%d proposals of the application's proposer alone: %.2f ms each%s\n", count,
                    1000.0 * secondsSince(start) / count, failed > 0 ? " (some failed)" : "");
    }
    const fs::path secondStaging = root / "staging-model";
    writeDocuments(secondStaging, count);
    const Intake modelled =
        intake(secondStaging, root / "in-model", support("support-model"), count, proposer);
    finished = report("named by the fake model server:", modelled, figures, count, savesInMemory) && finished;
    std::printf("load average after: %s\n", loadAverage().c_str());
    return finished ? 0 : 1;
}
