#include "adapters/login_item/LoginItem.h"
#include "adapters/login_item/ScriptedLoginItem.h"
#include "adapters/vlm/ScriptedModelDownloader.h"
#include "app/shell/AppModel.h"
#include "app/shell/FolderAccess.h"
#include "app/shell/desktop/FolderPicker.h"
#include "core/engine/RenameEngine.h"
#include "core/model/FixedClock.h"
#include "core/model/JournalStore.h"
#include "core/model/MemoryFileStorage.h"
#include "core/model/MemoryStorage.h"
#include "core/model/OrrinelStore.h"
#include "core/model/RecordingSink.h"
#include "core/model/TelemetryReporter.h"
#include "harness/FakeFileSystem.h"
#include "harness/FixtureExtractor.h"
#include "harness/FixtureNameProposer.h"
#include "harness/Scenario.h"
#include "harness/ScriptedWatcher.h"

namespace orrinel {
namespace {

// The variable's value when it is set; switches count only with their one listed value, compared exactly.
std::optional<std::string> variable(const AppModel::Environment& environment, std::string_view name) {
    const auto found = environment.find(std::string(name));
    return found == environment.end() ? std::nullopt : std::optional(found->second);
}

bool switchedOn(const AppModel::Environment& environment, std::string_view name,
                std::string_view value = "1") {
    return variable(environment, name) == value;
}

} // namespace

std::unique_ptr<AppModel> AppModel::makeUITest(const Environment& environment) {
    const std::string scenarioName = variable(environment, "ORRINEL_SCENARIO").value_or("ordinary-downloads");
    const Scenario::Definition definition = Scenario::named(scenarioName).value_or(Scenario::all().front());

    auto fileSystem = std::make_shared<FakeFileSystem>();
    for (const Scenario::SeededFile& file : definition.files) {
        fileSystem->addFile(
            file.name, Scenario::folderURL(), file.size, file.modifiedAt, file.contents.value_or(""),
            FakeFileSystem::Flags{file.isDownloading, file.isUbiquitousPlaceholder, false, false, false});
    }

    ModelAvailability availability = definition.availability;
    if (const auto named = variable(environment, "ORRINEL_MODEL")) {
        availability = ModelAvailability::fromRawValue(*named).value_or(availability);
    }
    auto proposer = std::make_shared<FixtureNameProposer>(definition.modelFixtures(), availability,
                                                          FixtureNameProposer::Miss::refuse);
    auto clock = std::make_shared<FixedClock>(Scenario::now(), Scenario::timeZoneId());

    const std::string language = variable(environment, "ORRINEL_LANGUAGE").value_or("en");
    Settings seeded = definition.settings();
    seeded.language = language;
    if (switchedOn(environment, "ORRINEL_MAINS_ONLY")) {
        seeded.renamesOnBatteryToo = false;
        seeded.hasSeenFirstRunNotice = true;
    }
    if (switchedOn(environment, "ORRINEL_LAUNCH_AT_LOGIN")) {
        seeded.launchAtLogin = true;
    }
    auto defaults = std::make_shared<MemoryStorage>();
    // Settings that cannot be written (a language that is not UTF-8) leave the store to its defaults.
    if (const auto text = json::dump(seeded.toJson())) {
        defaults->set(*text, OrrinelStore::settingsKey);
    }

    auto engine = std::make_shared<RenameEngine>(
        fileSystem, std::make_shared<FixtureExtractor>(Scenario::extractor(definition.files)), proposer,
        nullptr, clock, definition.settings(), RenameJournal(HistoryLimit::hundred, {}), 0.0);

    std::vector<FileEvent> script;
    for (const Scenario::SeededFile& file : definition.files) {
        script.push_back(FileEvent{Scenario::folderID(), Scenario::folderURL() / file.name,
                                   FileEventKind::appeared, Scenario::now(), WorkOrigin::arrival});
    }

    WorkConditions conditions = definition.conditions;
    if (switchedOn(environment, "ORRINEL_POWER", "battery")) {
        conditions.power = PowerState::battery;
    }

    const std::string appName = loginItemAppName();
    Inputs inputs;
    inputs.store = std::make_shared<OrrinelStore>(defaults, language);
    inputs.journalStore = std::make_shared<JournalStore>(std::make_shared<MemoryFileStorage>(),
                                                         definition.historyLimit, *clock);
    inputs.engine = std::move(engine);
    inputs.watcher = std::make_shared<ScriptedWatcher>(std::move(script));
    inputs.access = std::make_shared<FixedFolderAccess>(
        Scenario::folderURL(), switchedOn(environment, "ORRINEL_FOLDER_ACCESS", "lost"));
    inputs.proposer = proposer;
    inputs.clock = clock;
    inputs.telemetry = std::make_shared<TelemetryReporter>(std::make_shared<RecordingSink>(), clock, true);
    inputs.config = AppConfig{};
    inputs.pickFolder = [] { return std::optional(Scenario::folderURL()); };
    // An end-to-end run that reads the real folder picker asks for it. A folder picked there is never read or
    // renamed: this composition's files live in memory, and its folder access resolves to the scenario's.
    if (switchedOn(environment, "ORRINEL_FOLDER_PICKER", "panel")) {
        inputs.pickFolder = [] { return pickFolderWithPanel(); };
    }
    inputs.startsUpdater = false;
    if (!switchedOn(environment, "ORRINEL_NO_FOLDERS")) {
        inputs.seedFolder = Scenario::folder();
    }
    inputs.suppressFirstRunNotice = !switchedOn(environment, "ORRINEL_FIRST_RUN");
    inputs.fixedConditions = conditions;
    const auto statusText = variable(environment, "ORRINEL_LOGINITEM_STATUS");
    inputs.loginItem = std::make_shared<LoginItem>(
        std::make_shared<ScriptedLoginItem>(statusText ? std::optional<std::string_view>(*statusText)
                                                       : std::nullopt,
                                            switchedOn(environment, "ORRINEL_LOGINITEM_REFUSES")),
        appName);
    // Neither the real model folder nor the network: photo descriptions switched on in a scenario, or the
    // settings' "Remove download", play against a scripted downloader. Given its states, it plays them one
    // per start or advance, so that a window can be seen at each; otherwise a start completes a download.
    std::optional<std::vector<VLMModelState>> steps;
    if (const auto text = variable(environment, "ORRINEL_DOWNLOAD_STEPS")) {
        steps = ScriptedModelDownloader::parseScript(*text);
    }
    inputs.makeDownloader =
        [steps](ModelDownloadService::StateCallback onState) -> std::shared_ptr<ModelDownloadService> {
        if (steps) {
            return std::make_shared<ScriptedModelDownloader>(
                std::move(onState), VLMModelState::idle(), *steps, ScriptedModelDownloader::Pace::oneAtATime);
        }
        return std::make_shared<ScriptedModelDownloader>(std::move(onState));
    };
    return std::make_unique<AppModel>(std::move(inputs));
}

} // namespace orrinel
