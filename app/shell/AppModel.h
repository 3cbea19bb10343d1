#pragma once

#include "adapters/login_item/LoginItemNotice.h"
#include "adapters/vlm/ModelDownloadService.h"
#include "app/shell/JournalSaver.h"
#include "app/shell/Scheduler.h"
#include "app/shell/WorkLane.h"
#include "core/engine/RenameEngine.h"
#include "core/engine/WorkConditions.h"
#include "core/foundation/Uuid.h"
#include "core/model/AppConfig.h"
#include "core/model/DescribeFailureReason.h"
#include "core/model/ModelAvailability.h"
#include "core/model/RenameJournal.h"
#include "core/model/Settings.h"
#include "core/model/UndoFailure.h"
#include "core/model/VLMModelState.h"
#include "core/model/WatchedFolder.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

namespace orrinel {

class Clock;
class FolderAccess;
class FolderWatcher;
class JournalStore;
class LoginItem;
class NameProposer;
class OrrinelStore;
class PowerProbe;
class RenameEngine;
class SharedConditions;
struct DrainedFile;
class TelemetryReporter;
class TelemetrySink;
class ThermalProbe;
class FileViewer;
struct JournalEntry;
class Updater;
class WatchLoop;
struct FileEvent;

// The one object between the views and the services, living on the GUI thread. Each observed property has a
// getter and a change signal of its own; a write compares first and signals only a real change, except the
// changes made in place (counters, merged sets, one field of the settings) and the row notices, which always
// signal. Views read the getters and connect to the signals; they never call a service themselves.
//
// The services are called off the GUI thread through the two lanes (see WorkLane.h); what they answer comes
// back to the GUI thread and is published here.
class AppModel : public QObject {
    Q_OBJECT

public:
    // A picked folder awaiting confirmation in the new-folder sheet; `id` is new for every pick.
    struct PendingFolder {
        Uuid id;
        std::filesystem::path url;
        std::string templateText;
        std::string receiptTemplate;
        std::string photoTemplate;
        bool skipsExisting = false;

        friend bool operator==(const PendingFolder&, const PendingFolder&) = default;
    };

    // The main-window tab whose notice line shows `notice`.
    enum class NoticeScope { folders, history };
    // Which of a folder's three template overrides an edit targets.
    enum class TemplateSlot { document, receipt, photo };

    // The folder picker: blocks in its dialog on the GUI thread; none when the user cancels.
    using PickFolder = std::function<std::optional<std::filesystem::path>()>;
    // Makes the caption model's downloader, reporting to the callback; none when there is no model folder.
    using MakeDownloader =
        std::function<std::shared_ptr<ModelDownloadService>(ModelDownloadService::StateCallback)>;
    // The process environment: variable name to value.
    using Environment = std::map<std::string, std::string>;

    static constexpr std::string_view uiTestArgument = "-OrrinelUITestMode";
    // How long a row notice stays before it clears itself.
    static constexpr std::chrono::seconds rowNoticeDuration{8};

    // What a composition root hands the model; nothing of it changes afterwards.
    struct Inputs {
        std::shared_ptr<OrrinelStore> store;
        std::shared_ptr<JournalStore> journalStore;
        std::shared_ptr<RenameEngine> engine;
        std::shared_ptr<FolderWatcher> watcher;
        std::shared_ptr<FolderAccess> access;
        std::shared_ptr<NameProposer> proposer;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<TelemetryReporter> telemetry;
        AppConfig config;
        PickFolder pickFolder;
        bool startsUpdater = false;
        std::optional<WatchedFolder> seedFolder;
        bool suppressFirstRunNotice = false;
        std::optional<WorkConditions> fixedConditions;
        std::shared_ptr<LoginItem> loginItem;
        // Where the composition differs by platform or mode: the caption-model downloader is made through
        // this (none: no model folder), the machine's power and heat are read through the probes (none: mains
        // and nominal, as with fixed conditions), and timed work goes through the scheduler (none: timers
        // owned by the model).
        MakeDownloader makeDownloader;
        std::shared_ptr<PowerProbe> powerProbe;
        std::shared_ptr<ThermalProbe> thermalProbe;
        std::shared_ptr<Scheduler> scheduler;
        // Starts a content reader ahead once a folder is registered, so that the first file does not pay for
        // it; returns at once (none: nothing to start).
        std::function<void()> prepareExtraction;
    };

    // In its initial state: default settings, no folders, an empty journal, readiness run.
    explicit AppModel(Inputs inputs, QObject* parent = nullptr);
    ~AppModel() override;
    AppModel(const AppModel&) = delete;
    AppModel& operator=(const AppModel&) = delete;

    // The composition roots. makeLive reads the process's arguments and environment; given the UI-test
    // argument as one whole argument it gives makeUITest of the environment and builds nothing live.
    static std::unique_ptr<AppModel> makeLive();
    static std::unique_ptr<AppModel> makeLive(const std::vector<std::string>& arguments,
                                              const Environment& environment);
    static std::unique_ptr<AppModel> makeUITest(const Environment& environment);
    // The name given to the login item: the program information's "CFBundleName", else the maker's name.
    static std::string loginItemAppName();
    // The analytics sink for an app identifier; none when no client can be started for it.
    static std::shared_ptr<TelemetrySink> makeAnalyticsSink(std::string appID);
    // The caption model's folder under the application-support folder; none when the user's data folder
    // cannot be named. Creates nothing.
    static std::optional<std::filesystem::path> modelDirectory();
    // The image describer's failure callback: sends the describer-failed usage signal. Returns at once.
    static void recordDescriberFailure(DescribeFailureReason reason,
                                       const std::shared_ptr<TelemetryReporter>& telemetry);

    // Observed properties.
    const Settings& settings() const { return m_settings; }
    void setSettings(Settings settings);
    // Changes the settings in place (such as one field): always announced.
    void changeSettings(const std::function<void(Settings&)>& change);

    const std::vector<WatchedFolder>& folders() const { return m_folders; }
    void setFolders(std::vector<WatchedFolder> folders);

    const RenameJournal& journal() const { return m_journal; }
    // Also drops a drain's journal still waiting to be published: the one set here is as new.
    void setJournal(RenameJournal journal);
    // Reads the engine's journal on the serial lane and publishes it on the GUI thread, then calls `then`.
    void republishJournal(std::function<void()> then = {});
    // Saves the engine's journal and its record of renamed files, as they are when the saver writes them
    // (JournalSaver.h); returns at once.
    void saveJournal();

    ModelAvailability availability() const { return m_availability; }
    void setAvailability(ModelAvailability availability);

    const VLMModelState& modelState() const { return m_modelState; }

    std::optional<LoginItemNotice> loginItemNotice() const { return m_loginItemNotice; }
    void setLoginItemNotice(std::optional<LoginItemNotice> notice);

    const std::set<Uuid>& foldersWithoutAccess() const { return m_foldersWithoutAccess; }
    void setFoldersWithoutAccess(std::set<Uuid> ids);
    // In place: always announced.
    void mergeFoldersWithoutAccess(const std::set<Uuid>& ids);
    void removeFromFoldersWithoutAccess(const Uuid& id);

    const std::optional<std::string>& notice() const { return m_notice; }
    void setNotice(std::optional<std::string> notice);

    NoticeScope noticeScope() const { return m_noticeScope; }
    void setNoticeScope(NoticeScope scope);

    const std::map<Uuid, std::string>& rowNotices() const { return m_rowNotices; }
    // Sets the entry's row notice, or removes it given none; always announced. A set notice clears itself
    // after rowNoticeDuration unless a newer notice or a removal for the same entry comes first.
    void setRowNotice(std::optional<std::string> text, const Uuid& entryID);

    int64_t renamedThisLaunch() const { return m_renamedThisLaunch; }
    // In place: always announced, also for 0.
    void addRenamedThisLaunch(int64_t count);

    const std::map<Uuid, int64_t>& workByFolder() const { return m_workByFolder; }
    void setWorkByFolder(std::map<Uuid, int64_t> work);
    // The number of queued files: the sum over workByFolder.
    int64_t queuedCount() const;

    bool hasWork() const { return m_hasWork; }
    void setHasWork(bool hasWork);

    const std::optional<PendingFolder>& pendingFolder() const { return m_pendingFolder; }
    void setPendingFolder(std::optional<PendingFolder> folder);

    bool isWorking() const { return m_isWorking; }
    void setIsWorking(bool working);

    QueueReadiness readiness() const { return m_readiness; }
    void setReadiness(QueueReadiness readiness);

    // Whether the rename history could be written when last tried (a save, or a rename's record written
    // ahead). While it cannot, renaming waits, the readiness says why, and every tick of the pump tries a
    // save again; the first that succeeds lets renaming go on.
    bool historyWritable() const { return m_historyWritable; }
    void setHistoryWritable(bool writable);

    double currentPumpInterval() const { return m_currentPumpInterval; }
    void setCurrentPumpInterval(double seconds);

    // Made once, on first use, through the composition's downloader factory; none when there is no model
    // folder. Announces when it is made.
    const std::shared_ptr<ModelDownloadService>& downloader() const { return m_downloader; }
    std::shared_ptr<ModelDownloadService> ensureDownloader();
    // Publishes a state the downloader reported and sends the usage signal of a finished or failed download.
    void setModelState(const VLMModelState& state);

    // Plain members, set by the composition.
    const std::shared_ptr<OrrinelStore>& store() const { return m_inputs.store; }
    const std::shared_ptr<JournalStore>& journalStore() const { return m_inputs.journalStore; }
    const std::shared_ptr<RenameEngine>& engine() const { return m_inputs.engine; }
    const std::shared_ptr<FolderWatcher>& watcher() const { return m_inputs.watcher; }
    const std::shared_ptr<FolderAccess>& access() const { return m_inputs.access; }
    const std::shared_ptr<NameProposer>& proposer() const { return m_inputs.proposer; }
    const std::shared_ptr<const Clock>& clock() const { return m_inputs.clock; }
    const std::shared_ptr<TelemetryReporter>& telemetry() const { return m_inputs.telemetry; }
    const AppConfig& config() const { return m_inputs.config; }
    const PickFolder& pickFolder() const { return m_inputs.pickFolder; }
    bool startsUpdater() const { return m_inputs.startsUpdater; }
    const std::optional<WatchedFolder>& seedFolder() const { return m_inputs.seedFolder; }
    bool suppressFirstRunNotice() const { return m_inputs.suppressFirstRunNotice; }
    const std::optional<WorkConditions>& fixedConditions() const { return m_inputs.fixedConditions; }
    const std::shared_ptr<LoginItem>& loginItem() const { return m_inputs.loginItem; }
    const std::shared_ptr<PowerProbe>& powerProbe() const { return m_inputs.powerProbe; }
    const std::shared_ptr<ThermalProbe>& thermalProbe() const { return m_inputs.thermalProbe; }
    Scheduler& scheduler() const { return *m_scheduler; }
    // The software updater; none on Linux, where no update framework exists (see Updater.h).
    const Updater* updater() const { return m_updater.get(); }

    // Plain state of the folder resolution and the pump.
    const std::map<Uuid, std::filesystem::path>& resolved() const { return m_resolved; }
    void setResolved(std::map<Uuid, std::filesystem::path> resolved) { m_resolved = std::move(resolved); }
    bool isPumping() const { return m_isPumping; }
    void setIsPumping(bool pumping) { m_isPumping = pumping; }

    // The lanes on which services are called (WorkLane.h says how to use them).
    WorkLane& serialLane() { return m_serialLane; }
    WorkLane& drainLane() { return m_drainLane; }
    // The one writer of the journal and of the record of renamed files.
    JournalSaver& journalSaver() { return m_saver; }

    // The long operations run as chains of queued steps on the GUI thread; each ends by calling `then` (which
    // may be empty). Between steps other GUI work runs, as between the awaits of an asynchronous routine.
    using Then = std::function<void()>;

    // Start-up and settings (AppModelStartup.cpp). `published` runs once the stored settings and folders are
    // published, before the services are brought up and long before `then` (which waits for the first drain).
    void start(Then then = {}, Then published = {});
    void applySettings(Settings settings, Then then = {});
    // Whether an applySettings has not yet published what it stored: an editor then keeps its own draft,
    // since the settings announced meanwhile are older than what it has already sent.
    bool isApplyingSettings() const { return m_settingsApplies > 0; }
    void startUpdaterIfAllowed();
    void setPaused(bool paused, Then then = {});
    void removeModelDownload(Then then = {});

    // Folders and the watch loop (AppModelWatch.cpp).
    void resolveFolders(Then then = {});
    void restartWatching();
    void sweep(std::optional<Uuid> folderID, RenameEngine::Sweep kind, Then then = {});
    // After a folder left the list: watching restarts without it, then the remaining folders are swept (not
    // forced), so that files that arrived while the watch was down are taken in.
    void restartWatchingAfterRemoval(Then then = {});

    // The pump (AppModelPump.cpp).
    static constexpr double busyPumpInterval = 3.0;
    static constexpr double idlePumpInterval = 30.0;
    static constexpr double heartbeatInterval = 86400.0;
    WorkConditions currentConditions() const;
    void pump(Then then = {});
    void restartPump();
    void refreshPumpInterval();

    // The caption-model download (AppModelDownload.cpp). `previous` is the describesPhotos setting before the
    // change being applied, none at start-up.
    void refreshModelState(std::optional<bool> previous, Then then = {});

    // The quit path (AppModelQuit.cpp): stops the watch and the pump, lets the file in progress finish for up
    // to `bound`, saves the engine's journal and then calls `finished` with whether the drain had ended.
    // When it had not, a call still runs on the engine: the caller must end the process without destroying
    // the model.
    static constexpr std::chrono::seconds quitBound{25};
    void quit(std::function<void(bool drainEnded)> finished, std::chrono::milliseconds bound = quitBound);
    bool isQuitting() const { return m_quitting; }

    // Folder actions (AppModelFolderActions.cpp). A change of one field of a folder goes to the stored record
    // of that id, so two quick edits made from one stale copy of a folder both stay and an edit never puts
    // back what a later pick replaced. Refusals and failures become the Folders tab's notice.
    void chooseFolder();
    void addPendingFolder(Then then = {});
    void renameExistingFiles(std::optional<WatchedFolder> folder, Then then = {});
    void repickFolder(const WatchedFolder& folder, Then then = {});
    void replaceFolderAccess(const WatchedFolder& folder, const std::filesystem::path& picked,
                             Then then = {});
    void removeFolder(const Uuid& folderID, Then then = {});
    void setFolderEnabled(bool enabled, const WatchedFolder& folder, Then then = {});
    void setTemplateOverride(std::optional<std::string> text, TemplateSlot slot, const WatchedFolder& folder,
                             Then then = {});

    // History actions (AppModelHistoryActions.cpp). Each works on the entry under access to its folder and
    // answers with a row notice (undo, redo) or the History tab's notice; those that can change the journal
    // republish and save it, in order, whatever the engine answered. Once quitting has begun, those that can
    // change a file or the history do nothing.
    void undo(const JournalEntry& entry, Then then = {});
    void redo(const JournalEntry& entry, Then then = {});
    void rename(const JournalEntry& entry, std::string typed, Then then = {});
    void preview(const JournalEntry& entry, Then then = {});
    void revealInFinder(const JournalEntry& entry, Then then = {});
    void clearHistory(Then then = {});
    // Where preview and reveal show a file. The application sets the live one (the preview window, the file
    // manager), which lives with the windows; a model composed without windows shows nothing.
    void setFileViewer(std::shared_ptr<FileViewer> viewer) { m_fileViewer = std::move(viewer); }

Q_SIGNALS:
    void settingsChanged();
    void foldersChanged();
    void journalChanged();
    void availabilityChanged();
    void modelStateChanged();
    void loginItemNoticeChanged();
    void foldersWithoutAccessChanged();
    void noticeChanged();
    void noticeScopeChanged();
    void rowNoticesChanged();
    void renamedThisLaunchChanged();
    void workByFolderChanged();
    void hasWorkChanged();
    void pendingFolderChanged();
    void isWorkingChanged();
    void readinessChanged();
    void currentPumpIntervalChanged();
    void downloaderChanged();

private:
    // Stores the value; announces through the signal only when it differs from the one held.
    template <class T> void assign(T& member, T value, void (AppModel::*changed)()) {
        const bool differs = !(member == value);
        member = std::move(value);
        if (differs) {
            Q_EMIT(this->*changed)();
        }
    }
    void clearRowNoticeWhenDue(const Uuid& entryID);

    struct DrainRun;
    // Rechecks settling files, then processes queued files one at a time until the engine gives none.
    void drain(std::shared_ptr<DrainRun> run, Then finished);
    void drainFiles(std::shared_ptr<DrainRun> run, Then finished);
    // Takes in what one file of the drain did: counts, notices, telemetry, journal and work.
    void takeDrainedFile(DrainRun& run, DrainedFile& file);
    // Hands the conditions the GUI thread owns to m_conditions, where a drain reads them.
    void shareConditions();
    // Publishes the journal a drain read after a file once the GUI thread has handled the results that
    // arrived meanwhile, so that files that come faster than the views redraw are taken in by one redraw.
    void publishDrainJournal(RenameJournal journal);
    void publishPendingDrainJournal();
    void finishPump(std::shared_ptr<DrainRun> run, Then then);
    // One tick of the pump task: pump, heartbeat, availability, interval check, next tick.
    void runPumpLoop(uint64_t generation);
    void heartbeat(Then then);
    void scheduleNextTick(uint64_t generation, double interval);
    // A pump when the earliest settling file is due, so that a file is renamed once it has settled rather
    // than at the next tick of the pump task.
    void scheduleSettleCheck(std::optional<double> nextSettled);
    double wantedPumpInterval() const;
    // The watch task's body on the GUI thread: the watch loop's thread takes events from the stream and hands
    // them here a run at a time; the engine takes them in their order, then one pump follows. The loop takes
    // its next run only once `handled` is called.
    void watchEvents(const std::vector<FileEvent>& events, Then handled);
    void applyLoginItem(Then then);
    void sweepAtStart(Then then);
    void whenWatchCaughtUp(Then then);
    // Calls `then` on the GUI thread once the last restart of the watch is in place.
    void whenWatching(Then then);
    std::function<void()> backOnGuiThread(Then then);
    void saveEngineJournal(Then then = {});
    void finishQuit(bool drainEnded);
    std::optional<std::filesystem::path> resolvedURL(const Uuid& folderID) const;
    // The resolved folders, in the order of the folder list: all of them, or the one asked for.
    std::vector<std::filesystem::path> resolvedURLs(std::optional<Uuid> folderID = std::nullopt) const;
    void republishAndSaveJournal(Then then);
    // A refusal of an undo, redo or rename by hand because its record could not be written.
    void noteRefusal(UndoFailure failure);
    // True, having called `then`, once quitting has begun.
    bool quitRefuses(const Then& then);
    void
    lookUpCurrentURL(const JournalEntry& entry,
                     std::function<void(std::filesystem::path, std::optional<std::filesystem::path>)> found,
                     Then then);

    const Inputs m_inputs;

    Settings m_settings;
    std::vector<WatchedFolder> m_folders;
    RenameJournal m_journal;
    ModelAvailability m_availability = ModelAvailability::available;
    VLMModelState m_modelState = VLMModelState::idle();
    std::optional<LoginItemNotice> m_loginItemNotice;
    std::set<Uuid> m_foldersWithoutAccess;
    std::optional<std::string> m_notice;
    NoticeScope m_noticeScope = NoticeScope::folders;
    std::map<Uuid, std::string> m_rowNotices;
    std::map<Uuid, Scheduler::Token> m_rowNoticeTasks;
    int64_t m_renamedThisLaunch = 0;
    std::map<Uuid, int64_t> m_workByFolder;
    bool m_hasWork = false;
    std::optional<PendingFolder> m_pendingFolder;
    bool m_isWorking = false;
    QueueReadiness m_readiness = QueueReadiness::run();
    bool m_historyWritable = true;
    std::map<Uuid, std::filesystem::path> m_resolved;
    bool m_isPumping = false;
    // A history writable again asked for a pump while one ran, which did not see it: one more follows.
    bool m_pumpAfterPump = false;
    std::unique_ptr<Updater> m_updater;
    double m_currentPumpInterval = 3.0;
    std::shared_ptr<ModelDownloadService> m_downloader;

    std::shared_ptr<Scheduler> m_scheduler;
    std::shared_ptr<FileViewer> m_fileViewer;

    // The pump loop: the task of a generation ends once a newer one starts.
    uint64_t m_pumpGeneration = 0;
    Scheduler::Token m_pumpTimer = 0;
    Scheduler::Token m_settleTimer = 0;
    // The newest journal of a drain's files, until its queued publication or a newer journal.
    std::optional<RenameJournal> m_drainJournal;
    // Set once start-up has handed the stored history to the engine; until then there is none to save.
    bool m_journalLoaded = false;
    int m_settingsApplies = 0;
    static constexpr int64_t settleCheckMargin = 50; // milliseconds
    bool m_pumpStarted = false;
    // Asked at quit, so that a model call of the file in progress gives up early, the drain takes no next
    // file and a recovery of an earlier run's renames ends between two of them.
    std::stop_source m_drainStop;
    // Read by the drain for each file; before the lanes, so that it outlives their jobs.
    const std::shared_ptr<SharedConditions> m_conditions;
    bool m_quitting = false;
    std::function<void(bool)> m_quitFinished;
    Scheduler::Token m_quitTimer = 0;
    // Before the lanes, so that a save asked for by their last jobs is still written.
    JournalSaver m_saver;
    // Last, so that they stop (and no result of theirs can arrive) before anything above goes.
    WorkLane m_serialLane{"orrinel-shell"};
    WorkLane m_drainLane{"orrinel-drain"};
    // The watch loop's thread, made on the first restartWatching; after the lanes, so that it is the first to
    // stop and hands no event over while they go.
    std::unique_ptr<WatchLoop> m_watchLoop;
};

} // namespace orrinel
