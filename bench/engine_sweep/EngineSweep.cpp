// 10,000 files seeded in the in-memory file system, swept, settled and drained through the rename engine with
// recorded answers, beside the planner planning the same files alone: the engine's cost beyond planning.
//
// The files lie in 20 watched folders of 500, the most folders the application watches and the most files its
// work queue holds, so every file is handled. A second run puts all 10,000 in one folder: its sweep queues
// only the first 500 (the rest wait, settled, for a later settle check), and each of those is planned against
// the whole 10,000-name listing.
#include "core/engine/RenameEngine.h"
#include "core/model/FixedClock.h"
#include "core/naming/RenamePlanner.h"
#include "harness/FakeFileSystem.h"
#include "harness/Scenario.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace orrinel;

namespace {

using Clock = std::chrono::steady_clock;

// The name a handled file had when the engine took it from the queue.
std::optional<std::string> takenName(const EngineOutcome& outcome) {
    if (const auto* renamed = std::get_if<EngineOutcome::Renamed>(&outcome.value)) {
        return renamed->entry.originalName;
    }
    if (const auto* left = std::get_if<EngineOutcome::LeftAlone>(&outcome.value)) {
        return left->name;
    }
    return std::nullopt;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Folder {
    WatchedFolder folder;
    std::filesystem::path url;
    std::vector<Scenario::SeededFile> files;
};

struct Run {
    std::size_t handled = 0;
    int engineRenamed = 0;
    int renamed = 0;
    double engineSeconds = 0;
    double planSeconds = 0;
};

// A mix like the scenarios': documents, collisions, hostile names and photographs, each name made unique.
std::vector<Folder> seed(int fileCount, int folderCount) {
    std::vector<Scenario::SeededFile> mix;
    for (const char* name : {"ordinary-downloads", "collisions", "hostile-names", "photographs"}) {
        const Scenario::Definition source = *Scenario::named(name);
        mix.insert(mix.end(), source.files.begin(), source.files.end());
    }
    std::vector<Folder> folders(static_cast<std::size_t>(folderCount));
    for (int f = 0; f < folderCount; ++f) {
        Folder& folder = folders[static_cast<std::size_t>(f)];
        folder.folder = Scenario::folder();
        folder.folder.id = Uuid::random();
        folder.url = Scenario::folderURL() / ("Folder " + std::to_string(f + 1));
        folder.folder.name = folder.url.filename().string();
        folder.folder.displayPath = folder.url.string();
    }
    for (int i = 0; i < fileCount; ++i) {
        Scenario::SeededFile file = mix[static_cast<std::size_t>(i) % mix.size()];
        file.name = std::to_string(i) + " " + file.name;
        folders[static_cast<std::size_t>(i % folderCount)].files.push_back(std::move(file));
    }
    return folders;
}

Run run(int fileCount, int folderCount) {
    const std::vector<Folder> folders = seed(fileCount, folderCount);
    Scenario::Definition definition = *Scenario::named("ordinary-downloads");
    definition.files.clear();
    for (const Folder& folder : folders) {
        definition.files.insert(definition.files.end(), folder.files.begin(), folder.files.end());
    }
    auto fileSystem = std::make_shared<FakeFileSystem>();
    for (const Folder& folder : folders) {
        for (const auto& file : folder.files) {
            fileSystem->addFile(file.name, folder.url, file.size, file.modifiedAt,
                                file.contents.value_or(""));
        }
    }
    // The listings as the sweep first finds them; the planner alone renames in them as the engine did, so
    // each file is planned against the names the engine saw and meets the same collisions.
    std::vector<std::vector<std::string>> listings;
    for (const Folder& folder : folders) {
        listings.push_back(*fileSystem->contentsOfDirectory(folder.url));
    }

    auto extractor = std::make_shared<FixtureExtractor>(definition.extractor());
    auto proposer =
        std::make_shared<FixtureNameProposer>(definition.proposer(FixtureNameProposer::Miss::refuse));
    RenameEngine engine(fileSystem, extractor, proposer, nullptr,
                        std::make_shared<FixedClock>(Scenario::now(), Scenario::timeZoneId()),
                        definition.settings(), RenameJournal(HistoryLimit::fiveHundred, {}), 0.0);
    std::vector<std::pair<WatchedFolder, std::filesystem::path>> registry;
    for (const Folder& folder : folders) {
        registry.emplace_back(folder.folder, folder.url);
    }
    engine.setFolders(registry);

    Run result;
    std::vector<std::vector<std::string>> handledNames(folders.size());
    const auto engineStart = Clock::now();
    for (std::size_t f = 0; f < folders.size(); ++f) {
        engine.sweep(folders[f].folder.id, RenameEngine::Sweep::ordinary);
        engine.recheckSettling();
        for (const EngineOutcome& outcome : engine.drainAll(definition.conditions)) {
            result.engineRenamed += std::holds_alternative<EngineOutcome::Renamed>(outcome.value) ? 1 : 0;
            if (auto name = takenName(outcome)) {
                handledNames[f].push_back(std::move(*name));
            }
        }
    }
    result.engineSeconds = secondsSince(engineStart);

    // The planner alone, on the same files with the same answers, in the engine's order. Only the planning is
    // timed, not keeping the listings.
    const RenamePlanner planner{MetadataNamer(Scenario::timeZoneId())};
    const NameTemplate nameTemplate = definition.parsedTemplate();
    const auto receipt = NameTemplate::parse(Settings::defaultReceiptTemplate);
    const auto photo = NameTemplate::parse(Settings::defaultPhotoTemplate);
    std::map<std::string, const Scenario::SeededFile*> byName;
    for (const Folder& folder : folders) {
        for (const auto& file : folder.files) {
            byName[file.name] = &file;
        }
    }
    Clock::duration planning{};
    for (std::size_t f = 0; f < folders.size(); ++f) {
        std::vector<std::string>& listing = listings[f];
        for (const std::string& name : handledNames[f]) {
            const Scenario::SeededFile& file = *byName.at(name);
            const auto planStart = Clock::now();
            const ExtractedContent content = file.extractedContent();
            std::optional<RawProposal> proposal;
            if (auto answer = proposer->propose(
                    NamingRequest::fromContent(file.kind(), content, nameTemplate.raw(), ""))) {
                proposal = *answer;
            }
            const RenamePlan plan = planner.plan({
                .kind = file.kind(),
                .content = content,
                .proposal = std::move(proposal),
                .generalTemplate = nameTemplate,
                .receiptTemplate = *receipt,
                .photoTemplate = *photo,
                .floor = definition.floor,
                .dateStyle = DateStyle::isoDayLast,
                .existingNames = listings[f],
            });
            planning += Clock::now() - planStart;
            ++result.handled;
            if (const auto newName = plan.newName()) {
                ++result.renamed;
                if (auto it = std::find(listing.begin(), listing.end(), name); it != listing.end()) {
                    *it = *newName;
                }
            }
        }
    }
    result.planSeconds = std::chrono::duration<double>(planning).count();
    return result;
}

void report(const char* label, int fileCount, const Run& r) {
    std::printf("%s\n", label);
    std::printf("  engine: %d files seeded and swept, %zu handled (%d renames) in %.3f s: %.0f files/s\n",
                fileCount, r.handled, r.engineRenamed, r.engineSeconds,
                static_cast<double>(r.handled) / r.engineSeconds);
    std::printf("  planner alone: %zu plans (%d renames) in %.3f s: %.0f plans/s\n", r.handled, r.renamed,
                r.planSeconds, static_cast<double>(r.handled) / r.planSeconds);
    std::printf("  engine cost beyond planning: %.2f of the planning cost (target at most 0.50)\n",
                (r.engineSeconds - r.planSeconds) / r.planSeconds);
}

} // namespace

int main(int argc, char** argv) {
    const int fileCount = argc > 1 ? std::atoi(argv[1]) : 10000;
    if (fileCount < 1) {
        std::fprintf(stderr, "usage: bench_engine_sweep [FILE_COUNT]\n");
        return 2;
    }
    report("20 folders:", fileCount, run(fileCount, 20));
    report("one folder (the queue takes the first 500):", fileCount, run(fileCount, 1));
    return 0;
}
