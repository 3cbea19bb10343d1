/*
 * Builds the live application model with its real adapters. The factory without parameters gathers
 * the process's arguments and environment and passes them to the second, which either diverts to
 * the UI-test model or builds storage, journal, telemetry, describer and engine in dependency
 * order and moves them into one Inputs value. The clock, the telemetry reporter and the model
 * server probe are each created once and shared by the parts that hold them. A data folder that
 * cannot be made, or a model folder that cannot be placed, does not stop the launch: a substitute
 * or a null goes in instead.
 */
#include "adapters/extraction/LiveExtractor.h"
#include "adapters/intelligence/FoundationModelProposer.h"
#include "adapters/login_item/LoginItem.h"
#include "adapters/login_item/SystemLoginItem.h"
#include "adapters/system/ApplicationSupportStorage.h"
#include "adapters/system/FSEventsWatcher.h"
#include "adapters/system/LiveFileSystem.h"
#include "adapters/system/ProcessEnvironment.h"
#include "adapters/system/SystemClock.h"
#include "adapters/system/UserDefaultsStorage.h"
#include "adapters/telemetry_sink/TelemetryDeckSink.h"
#include "adapters/vlm/ModelDownloader.h"
#include "adapters/vlm/VLMDescriber.h"
#include "app/shell/AppModel.h"
#include "app/shell/FolderAccess.h"
#include "app/shell/desktop/FolderPicker.h"
#include "app/shell/desktop/LiveProbes.h"
#include "core/engine/RenameEngine.h"
#include "core/foundation/Log.h"
#include "core/model/BundleInformation.h"
#include "core/model/JournalStore.h"
#include "core/model/NoopSink.h"
#include "core/model/Orrinel.h"
#include "core/model/OrrinelStore.h"
#include "core/model/Strings.h"
#include "core/model/TelemetryReporter.h"
#include "core/model/UnavailableFileStorage.h"
#include "core/model/VLMModelCatalog.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileStatus.h"
#include "platform/files/PathResolution.h"
#include "platform/files/XdgDirectories.h"
#include "platform/localmodel/ModelServerProbe.h"

#include <QCoreApplication>

#include <algorithm>

namespace orrinel {
namespace {

constexpr std::string_view logCategory = "shell";
// The user-defaults file inside $XDG_CONFIG_HOME/<bundle id>/.
constexpr std::string_view defaultsFileName = "defaults.json";
constexpr double liveSettleInterval = 5.0;

// The history limit the user stored, read without writing anything back. The journal store trims what it
// loads to the limit it is built with: built with the default (100) it would cut a history of 200 or 500 at
// every launch, and the first save would make the loss permanent.
HistoryLimit storedHistoryLimit(KeyValueStorage& defaults, const std::string& systemLanguage) {
    if (const auto bytes = defaults.data(OrrinelStore::settingsKey)) {
        if (const auto stored = Settings::fromJsonText(*bytes)) {
            return stored->historyLimit;
        }
    }
    return Settings::withLanguage(systemLanguage).historyLimit;
}

} // namespace

// QCoreApplication::arguments() is empty until an application object exists, so the caller has to
// construct that first; with no arguments the UI-test flag could not be seen.
std::unique_ptr<AppModel> AppModel::makeLive() {
    std::vector<std::string> arguments;
    for (const QString& argument : QCoreApplication::arguments()) {
        arguments.push_back(argument.toStdString());
    }
    return makeLive(arguments, environmentSnapshot());
}

std::unique_ptr<AppModel> AppModel::makeLive(const std::vector<std::string>& arguments,
                                             const Environment& environment) {
    // Checked before anything else, because the lines below delete leftovers in the user's
    // configuration folder and open the stored settings; a UI-test run returns before reaching
    // either.
    if (std::ranges::find(arguments, uiTestArgument) != arguments.end()) {
        return makeUITest(environment);
    }

    const std::filesystem::path configFolder =
        std::filesystem::path(platform::xdgConfigHome()) / Orrinel::bundleIdentifier;
    // The settings are written atomically too; what a write cut short by a kill left beside them goes. The
    // only instance allowed to write there is this one.
    for (const std::string& leftover : platform::removeAtomicWriteLeftovers(configFolder.string())) {
        log::notice(logCategory, "removed {}, left by a write that was cut short", leftover);
    }
    // Opened only after the leftovers are gone, so that the cleanup cannot catch a temporary file
    // belonging to a write of this storage.
    auto defaults = std::make_shared<UserDefaultsStorage>(configFolder / defaultsFileName);
    // The lookup reads the environment passed in, not the process's own, and answers none for an
    // absent name, which keeps it distinct from a variable set to empty text.
    const std::string systemLanguage = Strings::systemLanguage([&environment](std::string_view name) {
        const auto found = environment.find(std::string(name));
        return found == environment.end() ? std::nullopt : std::optional(found->second);
    });
    auto store = std::make_shared<OrrinelStore>(
        defaults, systemLanguage, [](const std::string& a, const std::string& b) {
            return platform::isSameEntry(platform::resolvedPath(a), platform::resolvedPath(b));
        });

    std::shared_ptr<FileStorage> files;
    if (auto support = ApplicationSupportStorage::create(Orrinel::bundleIdentifier)) {
        files = std::make_shared<ApplicationSupportStorage>(std::move(*support));
    } else {
        // Renaming with the history in memory only would let files renamed in this run be renamed again at
        // the next launch: renaming waits instead, as for a full disk, here until the next launch.
        const std::string folder = platform::xdgDataHome() + "/" + std::string(Orrinel::bundleIdentifier);
        log::error(
            logCategory,
            "the data folder {} could not be made ({}); no rename history can be kept, so renaming waits "
            "until the folder can be made and the program is started again",
            folder, support.error().message());
        files = std::make_shared<UnavailableFileStorage>(folder + ": " + support.error().message());
    }
    auto clock = std::make_shared<SystemClock>();
    // Both branches above set the file storage, so the journal store has one to talk to even when
    // the data folder is missing. Its limit is the stored one, unlike the default limit given to
    // the engine's journal below.
    auto journalStore =
        std::make_shared<JournalStore>(files, storedHistoryLimit(*defaults, systemLanguage), *clock);

    const AppConfig config = AppConfig::load(BundleInformation::main());
    std::shared_ptr<TelemetrySink> sink;
    if (config.telemetryAppID) {
        sink = makeAnalyticsSink(*config.telemetryAppID);
    }
    // Covers two cases: no telemetry id configured, and a null sink coming back for the id. The
    // reporter therefore starts with a sink that is not null.
    if (!sink) {
        sink = std::make_shared<NoopSink>();
    }
    // The engine and the reporter start from default settings and an empty journal; stored
    // settings are read directly in this function only for the history limit.
    const Settings defaultSettings;
    auto telemetry = std::make_shared<TelemetryReporter>(sink, clock, defaultSettings.telemetryEnabled);

    const std::optional<std::filesystem::path> models = modelDirectory();
    std::shared_ptr<ImageDescriber> describer;
    // Without a model folder the describer stays null and the engine is given that null. The
    // callback holds its own reference to the reporter, so the reporter lives at least as long as
    // the callback.
    if (models) {
        describer = std::make_shared<VLMDescriber>(*models, [telemetry](DescribeFailureReason reason) {
            recordDescriberFailure(reason, telemetry);
        });
    }

    // One look-out for the local model servers, shared by the engine's proposer and the model's.
    auto probe = std::make_shared<ModelServerProbe>();
    auto extractor = std::make_shared<LiveExtractor>(LiveExtractor::defaultTimeout);
    // The log is taken from the journal store here, while the local pointer still holds it;
    // further down that pointer is moved into the inputs and is null afterwards.
    auto engine = std::make_shared<RenameEngine>(
        std::make_shared<LiveFileSystem>(), extractor,
        std::make_shared<FoundationModelProposer>(probe, FoundationModelProposer::defaultTimeout), describer,
        clock, defaultSettings, RenameJournal(defaultSettings.historyLimit, {}), liveSettleInterval,
        journalStore->log());

    const std::string appName = loginItemAppName();
    Inputs inputs;
    inputs.store = std::move(store);
    inputs.journalStore = std::move(journalStore);
    inputs.engine = std::move(engine);
    inputs.prepareExtraction = [extractor] { extractor->prepare(); };
    inputs.watcher = std::make_shared<FSEventsWatcher>(clock);
    inputs.access = std::make_shared<LiveFolderAccess>();
    inputs.proposer =
        std::make_shared<FoundationModelProposer>(probe, FoundationModelProposer::defaultTimeout);
    inputs.clock = clock;
    inputs.telemetry = std::move(telemetry);
    inputs.config = config;
    inputs.pickFolder = [] { return pickFolderWithPanel(); };
    inputs.startsUpdater = true;
    inputs.loginItem = std::make_shared<LoginItem>(std::make_shared<SystemLoginItem>(appName), appName);
    // The folder is captured by copy because the model may call this after makeLive has returned.
    // Null tells the caller that no download is possible; otherwise each call builds a new
    // downloader around the callback it was given.
    inputs.makeDownloader =
        [models](ModelDownloadService::StateCallback onState) -> std::shared_ptr<ModelDownloadService> {
        if (!models) {
            return nullptr;
        }
        return std::make_shared<ModelDownloader>(VLMModelCatalog::photoModel(), *models, std::move(onState));
    };
    inputs.powerProbe = std::make_shared<LivePowerProbe>();
    inputs.thermalProbe = std::make_shared<LiveThermalProbe>();
    return std::make_unique<AppModel>(std::move(inputs));
}

std::string AppModel::loginItemAppName() {
    const json::Value* name = BundleInformation::main().value("CFBundleName");
    if (name && name->is_string()) {
        return name->get<std::string>();
    }
    return "Corvale";
}

std::shared_ptr<TelemetrySink> AppModel::makeAnalyticsSink(std::string appID) {
    return TelemetryDeckSink::make(TelemetryDeckSink::configuration(std::move(appID)));
}

std::optional<std::filesystem::path> AppModel::modelDirectory() {
    const std::filesystem::path dataHome = platform::xdgDataHome();
    // A relative data home would make the folder depend on the working directory, so it is refused
    // like an empty one: "share" gives none, while "/home/u/.local/share" goes on to the model's
    // folder under the bundle identifier.
    if (dataHome.empty() || !dataHome.is_absolute()) {
        return std::nullopt;
    }
    return ModelDownloader::modelDirectory(dataHome / Orrinel::bundleIdentifier,
                                           VLMModelCatalog::photoModel());
}

void AppModel::recordDescriberFailure(DescribeFailureReason reason,
                                      const std::shared_ptr<TelemetryReporter>& telemetry) {
    // The reporter hands the signal to its sink, which only queues it: this returns at once on the
    // describer's thread.
    telemetry->send(Signal::describerFailed(reason));
}

} // namespace orrinel
