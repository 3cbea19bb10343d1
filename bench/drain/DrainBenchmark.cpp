// The built program in live mode renaming many files with the fake model server answering every one of them
// on 127.0.0.1, each figure printed beside its target:
// - a burst: 2,000 small PDFs moved at once into a watched folder, from the first rename to the last;
// - a backlog: 20 watched folders of 500 small PDFs each, renamed as existing files from the start, with the
//   pace of the first and the last fifth of the drain, so that a cost that grows with the backlog shows;
// - resident memory of the program and its content readers: at its peak, and a minute after each drain ended.
// The program's own cost per file is what is left of the time per file once reading the file alone (the same
// files read by the same extraction helper, beforehand) and the model's answer alone (the same request sent
// to the same server by a bare client, beforehand) are taken away.
//
// The program finds its model server on the usual ports (8080, 11434, 1234), so the fake server listens on
// the first free one of them. The run has a network namespace of its own where the machine allows one, so a
// model server of the machine's is not seen; when none can be made and another server already answers there,
// the run says so and stops. Run from `make bench`; `bench_drain [--history=LENGTHS] [BURST_FILES [FOLDERS
// FILES_PER_FOLDER]]` runs other figures: each drain runs once per history length in LENGTHS, comma-separated
// (by default 100, the setting a new user has, and 500, the largest: the journal's rows are what the program
// holds beyond its work), and FOLDERS 0 leaves out the backlog.
#include "adapters/extraction/LiveExtractor.h"
#include "adapters/system/SystemClock.h"
#include "adapters/system/UserDefaultsStorage.h"
#include "app/shell/FolderAccess.h"
#include "bench/app/ProcessReadings.h"
#include "bench/app/ProgramRun.h"
#include "bench/support/FakeServerRun.h"
#include "core/model/HistoryLimit.h"
#include "core/model/Orrinel.h"
#include "core/model/OrrinelStore.h"
#include "core/naming/ModelPrompt.h"
#include "core/naming/NamingRequest.h"
#include "platform/localmodel/ChatClient.h"
#include "platform/localmodel/ModelServerDiscovery.h"
#include "tests/support/PrivateLoopback.h"
#include "tests/support/extraction/PdfWriter.h"

#include <QCoreApplication>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace orrinel;
using namespace orrinel::bench;
namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

constexpr double ownCostTargetMs = 3.0;
constexpr double residentTargetMB = 80.0;
constexpr const char* seededPrefix = "scan ";

double secondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

std::vector<std::string> documentLines(int number) {
    return {"Acme AG", "Invoice " + std::to_string(100000 + number),
            "Total CHF " + std::to_string(10 + number % 90), "Thank you for your order"};
}

void writeDocuments(const fs::path& folder, int first, int count) {
    fs::create_directories(folder);
    for (int i = first; i < first + count; ++i) {
        testing::PdfWriter writer;
        writer.addTextPage(documentLines(i));
        // A word of its own in each name: the planner keeps it beside the model's answer, which is the same
        // for every file, so that the names do not all collide.
        writer.write(folder / (seededPrefix + std::string("kestrel") + std::to_string(i) + ".pdf"));
    }
}

struct Reference {
    double readingMs = 0; // per file, the extraction helper alone
    double modelMs = 0;   // per file, the server's answer alone
};

std::optional<Reference> reference(const fs::path& folder, int port) {
    LiveExtractor extractor(LiveExtractor::defaultTimeout, ORRINEL_EXTRACT_HELPER);
    std::optional<ExtractedContent> sample;
    int files = 0;
    const auto start = SteadyClock::now();
    for (const auto& entry : fs::directory_iterator(folder)) {
        auto content = extractor.extract(entry.path(), FileKind::pdf);
        if (!content) {
            std::fprintf(stderr, "%s could not be read\n", entry.path().c_str());
            return std::nullopt;
        }
        if (!sample) {
            sample = std::move(*content);
        }
        ++files;
    }
    Reference figures;
    figures.readingMs = 1000.0 * secondsSince(start) / files;
    ChatRequest chat;
    chat.model = "fake-model";
    const NamingRequest request = NamingRequest::fromContent(FileKind::pdf, *sample, "{sender} {title}", "");
    chat.messages = {{"system", std::string(ModelPrompt::instructions()), {}},
                     {"user", ModelPrompt::userPrompt(request), {}}};
    const auto model = bareAnswerMilliseconds(port, ChatClient::requestBody(chat), files);
    if (!model) {
        std::fprintf(stderr, "the fake model server did not answer a bare request\n");
        return std::nullopt;
    }
    figures.modelMs = *model;
    return figures;
}

// The resident memory of the program and its content readers, in megabytes.
double residentMB(pid_t program) {
    uint64_t kilobytes = residentKilobytes(program).value_or(0);
    for (const pid_t child : childrenOf(program)) {
        kilobytes += residentKilobytes(child).value_or(0);
    }
    return double(kilobytes) / 1024.0;
}

int namesLeft(const std::vector<fs::path>& folders) {
    int left = 0;
    for (const fs::path& folder : folders) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            left += entry.path().filename().string().starts_with(seededPrefix) ? 1 : 0;
        }
    }
    return left;
}

struct Drain {
    bool finished = false;
    int files = 0;
    double firstToLast = 0;
    std::vector<double> renamedAt; // seconds after the first rename at which each fifth was done
    double peakMB = 0;
    double afterMinuteMB = 0;
    double secondsToUnderTarget = -1; // after the drain's end; negative: not within the minute
};

// Watches the folders until no file keeps its seeded name: each look lists them all, and the memory is read
// at each.
Drain watchDrain(pid_t program, const std::vector<fs::path>& folders, int files, std::chrono::seconds limit) {
    Drain drain;
    drain.files = files;
    const auto deadline = SteadyClock::now() + limit;
    std::optional<SteadyClock::time_point> first;
    int nextFifth = 1;
    while (SteadyClock::now() < deadline) {
        const int left = namesLeft(folders);
        const auto now = SteadyClock::now();
        drain.peakMB = std::max(drain.peakMB, residentMB(program));
        if (!first && left < files) {
            first = now;
        }
        while (first && nextFifth <= 5 && files - left >= files * nextFifth / 5) {
            drain.renamedAt.push_back(std::chrono::duration<double>(now - *first).count());
            ++nextFifth;
        }
        if (left == 0) {
            drain.finished = true;
            drain.firstToLast = std::chrono::duration<double>(now - *first).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(files > 5000 ? 100 : 20));
    }
    if (!drain.finished) {
        return drain;
    }
    const auto ended = SteadyClock::now();
    while (secondsSince(ended) < 60) {
        const double now = residentMB(program);
        drain.peakMB = std::max(drain.peakMB, now);
        if (drain.secondsToUnderTarget < 0 && now <= residentTargetMB) {
            drain.secondsToUnderTarget = secondsSince(ended);
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    drain.afterMinuteMB = residentMB(program);
    return drain;
}

void seedFolders(const ProgramRun& run, const std::vector<fs::path>& folders, bool renamesExisting,
                 HistoryLimit history) {
    auto defaults =
        std::make_shared<UserDefaultsStorage>(run.configHome() / Orrinel::bundleIdentifier / "defaults.json");
    OrrinelStore store(defaults, "en");
    Settings settings = store.settings();
    settings.hasSeenFirstRunNotice = true;
    settings.historyLimit = history;
    settings.telemetryEnabled = false;
    settings.automaticUpdates = false;
    store.setSettings(settings);
    LiveFolderAccess access;
    SystemClock clock;
    for (const fs::path& folder : folders) {
        auto made = access.makeFolder(folder, clock.now());
        if (made) {
            made->renamesExistingFiles = renamesExisting;
        }
        if (!made || !store.addFolder(*made)) {
            throw std::runtime_error("cannot add a watched folder through the store");
        }
    }
}

void printDrain(const char* what, const Drain& drain, const Reference& reference) {
    if (!drain.finished) {
        std::printf("%s: did not finish\n", what);
        return;
    }
    const double perFileMs = 1000.0 * drain.firstToLast / drain.files;
    const double ownMs = perFileMs - reference.readingMs - reference.modelMs;
    std::printf("%s: %d files, first rename to last %.1f s (%.0f files/s)\n", what, drain.files,
                drain.firstToLast, drain.files / drain.firstToLast);
    std::printf("  per file %.2f ms = reading %.2f + model %.2f + the program's own %.2f\n", perFileMs,
                reference.readingMs, reference.modelMs, ownMs);
    std::printf("  %-56s %8.2f ms  target <= %.1f ms  %s\n", "the program's own cost per file", ownMs,
                ownCostTargetMs, ownMs <= ownCostTargetMs ? "met" : "MISSED");
    if (drain.renamedAt.size() == 5) {
        const double firstFifth = 1000.0 * drain.renamedAt[0] / (drain.files / 5.0);
        const double lastFifth = 1000.0 * (drain.renamedAt[4] - drain.renamedAt[3]) / (drain.files / 5.0);
        std::printf("  per file in the first fifth %.2f ms, in the last fifth %.2f ms (ratio %.2f)\n",
                    firstFifth, lastFifth, lastFifth / firstFifth);
    }
    std::printf("  %-56s %8.1f MB\n", "resident memory, program and readers, at the peak", drain.peakMB);
    std::printf("  %-56s %8.1f MB  target <= %.0f MB  %s", "resident memory a minute after the drain",
                drain.afterMinuteMB, residentTargetMB,
                drain.afterMinuteMB <= residentTargetMB ? "met" : "MISSED");
    if (drain.secondsToUnderTarget >= 0) {
        std::printf(" (under the target %.0f s after the drain)", drain.secondsToUnderTarget);
    }
    std::printf("\n");
}

// The ports the program looks for a model server on.
QStringList usualPorts() {
    QStringList ports;
    for (const ModelServerCandidate& candidate : defaultModelServers()) {
        ports << QString::fromStdString(candidate.baseUrl.substr(candidate.baseUrl.rfind(':') + 1));
    }
    return ports;
}

bool waitForStart(ProgramRun& run) {
    return waitUntilAtRest(run.pid(), std::chrono::seconds(2), 3, std::chrono::seconds(60)).has_value();
}

std::string withHistory(const char* what, HistoryLimit history) {
    return std::string(what) + ", history " + std::to_string(history.rawValue());
}

// A burst of `files` moved at once into a watched folder; false when a figure could not be taken.
bool burst(int files, HistoryLimit history) {
    ProgramRun run(ORRINEL_PROGRAM);
    FakeServerRun server(ORRINEL_FAKE_MODEL_SERVER, run.home(), usualPorts());
    if (!server.port()) {
        std::printf("the fake model server did not start\n");
        return false;
    }
    const fs::path staging = run.home() / "staging";
    const fs::path alone = run.home() / "alone";
    const fs::path inbox = run.home() / "Inbox";
    writeDocuments(staging, 0, files);
    writeDocuments(alone, 0, files);
    fs::create_directories(inbox);
    const auto figures = reference(alone, *server.port());
    if (!figures) {
        return false;
    }
    fs::remove_all(alone);
    seedFolders(run, {inbox}, true, history);
    if (!run.start({}) || !waitForStart(run)) {
        std::printf("the program did not start or never came to rest\n%s", run.errorOutput().c_str());
        return false;
    }
    std::printf("the program at rest before the burst, history %d: %.1f MB\n", history.rawValue(),
                residentMB(run.pid()));
    for (const auto& entry : fs::directory_iterator(staging)) {
        fs::rename(entry.path(), inbox / entry.path().filename());
    }
    const Drain drain = watchDrain(run.pid(), {inbox}, files, std::chrono::minutes(10));
    printDrain(withHistory("burst moved into a watched folder", history).c_str(), drain, *figures);
    run.stop();
    return true;
}

// `folderCount` watched folders of `filesPerFolder` files each, renamed as existing files from the start.
bool backlog(int folderCount, int filesPerFolder, HistoryLimit history) {
    ProgramRun run(ORRINEL_PROGRAM);
    FakeServerRun server(ORRINEL_FAKE_MODEL_SERVER, run.home(), usualPorts());
    if (!server.port()) {
        std::printf("the fake model server did not start\n");
        return false;
    }
    std::vector<fs::path> folders;
    for (int f = 0; f < folderCount; ++f) {
        folders.push_back(run.home() / "watched" / ("Folder " + std::to_string(f + 1)));
        writeDocuments(folders.back(), f * filesPerFolder, filesPerFolder);
    }
    // Reading alone over one folder's worth: the files are alike.
    const fs::path alone = run.home() / "alone";
    writeDocuments(alone, 0, std::min(filesPerFolder, 1000));
    const auto figures = reference(alone, *server.port());
    if (!figures) {
        return false;
    }
    fs::remove_all(alone);
    seedFolders(run, folders, true, history);
    const int files = folderCount * filesPerFolder;
    if (!run.start({})) {
        std::printf("the program did not start\n");
        return false;
    }
    const Drain drain = watchDrain(run.pid(), folders, files, std::chrono::minutes(30));
    printDrain(withHistory("backlog renamed as existing files", history).c_str(), drain, *figures);
    run.stop();
    return true;
}

// The history lengths of `--history=100,500`; none when one of them is not a length the setting offers.
std::optional<std::vector<HistoryLimit>> historyLengths(std::string_view list) {
    std::vector<HistoryLimit> lengths;
    while (!list.empty()) {
        const std::string_view item = list.substr(0, list.find(','));
        list.remove_prefix(std::min(list.size(), item.size() + 1));
        int raw = -1;
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), raw);
        const auto length = HistoryLimit::fromRawValue(raw);
        if (error != std::errc() || end != item.data() + item.size() || !length) {
            return std::nullopt;
        }
        lengths.push_back(*length);
    }
    if (lengths.empty()) {
        return std::nullopt;
    }
    return lengths;
}

} // namespace

int main(int argc, char** argv) {
    // Before the application starts a thread: a process with more than one cannot have a user namespace made.
    const orrinel::testing::PrivateLoopback network = orrinel::testing::enterPrivateLoopback();
    QCoreApplication application(argc, argv);
    // Each figure as soon as it is taken: the whole run lasts minutes.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    constexpr std::string_view historyFlag = "--history=";
    std::optional<std::vector<HistoryLimit>> histories =
        std::vector<HistoryLimit>{HistoryLimit::hundred, HistoryLimit::fiveHundred};
    std::vector<std::string_view> counts;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.starts_with(historyFlag)) {
            histories = historyLengths(argument.substr(historyFlag.size()));
        } else {
            counts.push_back(argument);
        }
    }
    const auto count = [&](std::size_t i, int otherwise) {
        return i < counts.size() ? std::atoi(std::string(counts[i]).c_str()) : otherwise;
    };
    const int burstFiles = count(0, 2000);
    const int folderCount = count(1, 20);
    const int filesPerFolder = count(2, 500);
    if (!histories || counts.size() > 3 || burstFiles < 10 || folderCount < 0 || filesPerFolder < 1) {
        std::fprintf(stderr, "usage: bench_drain [--history=0|100|200|500[,...]] [BURST_FILES [FOLDERS "
                             "FILES_PER_FOLDER]]\n");
        return 2;
    }
    const ModelServerStatus running = discoverModelServer(defaultModelServers(), std::chrono::seconds(1));
    if (running.state != ModelServerStatus::State::noServer) {
        std::printf(
            "a model server already answers at %s and no network namespace could be made to run beside "
            "it (%s): the program would use it; nothing measured\n",
            running.baseUrl.c_str(), network.whyNot.c_str());
        return 1;
    }
    std::printf("load average before: %s\n", loadAverage().c_str());
    std::printf("network: %s\n", network.entered ? "a namespace of the run's own"
                                                 : ("the machine's, " + network.whyNot).c_str());
    for (const HistoryLimit history : *histories) {
        if (!burst(burstFiles, history)) {
            return 1;
        }
    }
    for (const HistoryLimit history : *histories) {
        if (folderCount > 0 && !backlog(folderCount, filesPerFolder, history)) {
            return 1;
        }
    }
    std::printf("load average after: %s\n", loadAverage().c_str());
    return 0;
}
