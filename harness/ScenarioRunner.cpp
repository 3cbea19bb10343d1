#include "core/engine/Eligibility.h"
#include "core/foundation/Date.h"
#include "core/naming/CaptionNamer.h"
#include "core/naming/RenamePlanner.h"
#include "harness/AppSnapshot.h"
#include "harness/Scenario.h"
#include "harness/StateRenderer.h"

#include <set>

namespace orrinel {
namespace {

Uuid entryID(int64_t count) {
    std::string digits = std::to_string(count);
    digits.insert(0, 12 - std::min<std::size_t>(12, digits.size()), '0');
    return *Uuid::parse("00000000-0000-0000-0000-" + digits);
}

std::optional<NameTemplate> parsedOrNone(std::string_view text) {
    auto parsed = NameTemplate::parse(text);
    if (!parsed) {
        return std::nullopt;
    }
    return std::move(*parsed);
}

} // namespace

Settings Scenario::Definition::settings() const {
    Settings settings;
    settings.templateText = templateText;
    settings.receiptTemplate = std::string(Settings::defaultReceiptTemplate);
    settings.photoTemplate = std::string(Settings::defaultPhotoTemplate);
    settings.instruction = instruction;
    settings.dateStyle = DateStyle::isoDayLast;
    settings.confidenceFloor = floor;
    settings.historyLimit = historyLimit;
    settings.showsMenuBarIcon = true;
    settings.isPaused = conditions.isPaused;
    settings.launchAtLogin = false;
    settings.automaticUpdates = true;
    settings.telemetryEnabled = true;
    settings.renamesOnBatteryToo = conditions.renamesOnBatteryToo;
    settings.describesPhotos = describesPhotos;
    settings.language = "en";
    settings.hasSeenFirstRunNotice = false;
    return settings;
}

NameTemplate Scenario::Definition::parsedTemplate() const {
    auto parsed = NameTemplate::parse(templateText);
    return parsed ? std::move(*parsed) : NameTemplate::defaultTemplate();
}

std::vector<ModelFixture> Scenario::Definition::modelFixtures() const {
    const std::string raw = parsedTemplate().raw();
    std::vector<ModelFixture> fixtures;
    for (const SeededFile& file : files) {
        if (!file.modelAnswer) {
            continue;
        }
        fixtures.push_back(ModelFixture{name + "/" + file.name, file.kind(),
                                        file.namingRequest(raw, instruction).digest(),
                                        ModelFixture::Response::fields(*file.modelAnswer), std::nullopt});
    }
    return fixtures;
}

FixtureExtractor Scenario::Definition::extractor() const {
    return Scenario::extractor(files);
}

FixtureNameProposer Scenario::Definition::proposer(FixtureNameProposer::Miss onMiss) const {
    return FixtureNameProposer(modelFixtures(), availability, onMiss);
}

std::optional<RawProposal> Scenario::Definition::sceneProposal(const SeededFile& file) const {
    const FileKind kind = file.kind();
    if (!describesPhotos || (kind != FileKind::image && kind != FileKind::screenshot) || !file.caption) {
        return std::nullopt;
    }
    const auto* caption = std::get_if<CaptionFixture::Response::Caption>(&file.caption->value);
    if (!caption) {
        return std::nullopt;
    }
    const auto title = CaptionNamer::clean(caption->text);
    if (!title) {
        return std::nullopt;
    }
    return RawProposal({{NameToken::title, *title}}, 0.7, NamingBasis::vlm);
}

AppSnapshot Scenario::Definition::run() const {
    const NameTemplate nameTemplate = parsedTemplate();
    const Settings scenarioSettings = settings();
    const std::optional<NameTemplate> receiptTemplate = parsedOrNone(scenarioSettings.receiptTemplate);
    const std::optional<NameTemplate> photoTemplate = parsedOrNone(scenarioSettings.photoTemplate);
    FixtureExtractor fixtureExtractor = extractor();
    FixtureNameProposer fixtureProposer = proposer(FixtureNameProposer::Miss::refuse);
    const RenamePlanner planner{MetadataNamer(Scenario::timeZoneId())};
    std::set<std::string> namesInFolder;
    for (const SeededFile& file : files) {
        namesInFolder.insert(file.name);
    }
    RenameJournal journal(historyLimit, {});
    const QueueReadiness readiness = conditions.readiness();
    std::vector<RenamePlan> plans;
    int64_t queued = 0;

    for (const SeededFile& file : files) {
        const FileKind kind = file.kind();
        FileAttributes attributes;
        attributes.name = file.name;
        attributes.size = file.size;
        attributes.modifiedAt = file.modifiedAt;
        attributes.kind = kind;
        attributes.identity = FileIdentity{file.name, "scenario"};
        attributes.isHidden = file.name.starts_with('.');
        attributes.isUbiquitousPlaceholder = file.isUbiquitousPlaceholder;
        attributes.isDownloading = file.isDownloading;

        if (const auto reason = Eligibility::skipReason(attributes, nameTemplate, std::set<std::string>{})) {
            plans.push_back(
                RenamePlan{file.name, kind, RenameDecision::leaveAlone(*reason), std::nullopt, 0});
            continue;
        }
        if (!readiness.canRun()) {
            ++queued;
            continue;
        }
        auto extracted = fixtureExtractor.extract(Scenario::folderURL() / file.name, kind);
        const ExtractedContent content = extracted ? std::move(*extracted) : file.extractedContent();
        const NamingRequest request =
            NamingRequest::fromContent(kind, content, nameTemplate.raw(), instruction);
        std::optional<RawProposal> proposal;
        if (auto answered = fixtureProposer.propose(request)) {
            proposal = std::move(*answered);
        }
        const std::vector<std::string> existingNames(namesInFolder.begin(), namesInFolder.end());
        RenamePlan plan = planner.plan({
            .kind = kind,
            .content = content,
            .proposal = std::move(proposal),
            .captionProposal = sceneProposal(file),
            .generalTemplate = nameTemplate,
            .receiptTemplate = receiptTemplate,
            .photoTemplate = photoTemplate,
            .floor = floor,
            .dateStyle = scenarioSettings.dateStyle,
            .existingNames = existingNames,
        });
        plans.push_back(plan);
        if (const auto newName = plan.newName()) {
            namesInFolder.erase(file.name);
            namesInFolder.insert(*newName);
            JournalEntry entry;
            entry.id = entryID(static_cast<int64_t>(plans.size()));
            entry.folderID = Scenario::folderID();
            entry.originalName = file.name;
            entry.newName = *newName;
            entry.at = Scenario::now();
            entry.identity = FileIdentity{file.name, "scenario"};
            entry.kind = kind;
            entry.basis = plan.basis.value_or(NamingBasis::filename);
            entry.confidence = plan.confidence;
            entry.undoState = UndoState::undoable;
            journal.record(std::move(entry));
        }
    }
    return AppSnapshot{name,
                       summary,
                       "en",
                       scenarioSettings,
                       availability,
                       conditions,
                       {Scenario::folder()},
                       std::move(plans),
                       std::move(journal),
                       queued};
}

std::string Scenario::Definition::render() const {
    return StateRenderer::render(run());
}

} // namespace orrinel
