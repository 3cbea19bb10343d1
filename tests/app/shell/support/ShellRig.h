#pragma once

#include "adapters/login_item/LoginItem.h"
#include "adapters/login_item/ScriptedLoginItem.h"
#include "adapters/vlm/ScriptedModelDownloader.h"
#include "app/shell/AppModel.h"
#include "app/shell/FakeScheduler.h"
#include "app/shell/FolderAccess.h"
#include "app/shell/PowerProbe.h"
#include "core/engine/RenameEngine.h"
#include "core/model/FileStorage.h"
#include "core/model/FolderWatcher.h"
#include "core/model/JournalStore.h"
#include "core/model/MemoryFileStorage.h"
#include "core/model/MemoryStorage.h"
#include "core/model/MutableClock.h"
#include "core/model/NameProposer.h"
#include "core/model/OrrinelStore.h"
#include "core/model/RecordingSink.h"
#include "core/model/TelemetryReporter.h"
#include "core/naming/ContentExtractor.h"
#include "harness/FakeFileSystem.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orrinel::testing {

// Extracts a fixed invoice text from any file; the extraction of a file whose name is held waits until it is
// released, so a test can look at the shell while the engine is busy on that file. A file held as stoppable
// also gives up when its stop is asked for, as the live reader does; one held plainly ignores the stop, as a
// reader that cannot be interrupted would.
class GatedExtractor final : public ContentExtractor {
public:
    Expected<ExtractedContent, ExtractionError> extract(const OpenedFile& file, FileKind kind,
                                                        std::stop_token stop) override;
    using ContentExtractor::extract;

    void hold(const std::string& name);
    void holdStoppable(const std::string& name);
    void release(const std::string& name);
    // True once the file's extraction has begun (held or not) within the limit.
    bool waitForArrival(const std::string& name, std::chrono::milliseconds limit = std::chrono::seconds(10));
    std::vector<std::string> extracted() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::set<std::string> m_held;
    std::set<std::string> m_stoppable;
    std::vector<std::string> m_arrived;
};

// Proposes "Acme Invoice <n>" with a rising n; its availability is what the test sets.
class ScriptedProposer final : public NameProposer {
public:
    ModelAvailability availability() const override { return m_availability.load(); }
    Expected<RawProposal, ProposalError> propose(const NamingRequest& request, std::stop_token stop) override;

    std::atomic<ModelAvailability::Value> m_availability{ModelAvailability::available};

private:
    std::atomic<int> m_count{0};
};

// A watcher whose stream the test feeds; every start and stop of a stream is written down in order.
class ControlledWatcher final : public FolderWatcher {
public:
    FileEventStream events(const std::vector<WatchedFolder>& folders) override;

    // To the stream started last; false when there is none or it ended.
    bool yield(FileEvent event);
    std::vector<std::string> log() const;
    std::vector<std::vector<WatchedFolder>> selections() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_log;
    std::vector<std::vector<WatchedFolder>> m_selections;
    std::optional<FileEventStream::Continuation> m_current;
};

// Resolves each folder to the path the test gave for it, refuses the others, and runs bodies directly; a
// body can be held, to stand for a long engine call (a sweep of many files).
class ScriptedFolderAccess final : public FolderAccess {
public:
    Expected<Resolved, BookmarkError> resolve(const WatchedFolder& folder) override;
    Expected<WatchedFolder, BookmarkError> makeFolder(const std::filesystem::path& url,
                                                      Date addedAt) override;

    void holdNextBody();
    void releaseBody();
    bool waitForHeldBody(std::chrono::milliseconds limit = std::chrono::seconds(10));

    std::map<Uuid, std::filesystem::path> urls;
    std::map<Uuid, std::vector<uint8_t>> refreshed;
    // Picked folders of which no folder can be made; the folders made of the others resolve to their path.
    std::set<std::filesystem::path> unbookmarkable;
    std::set<std::string> made;
    // Bodies run so far: every sweep, every look at the settling files and every file of a drain is one.
    std::atomic<int> bodies{0};

protected:
    void runWithAccess(const std::vector<std::filesystem::path>& urls,
                       const std::function<void()>& body) override;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holdNext = false;
    bool m_holding = false;
};

// Hands every call on to the files given; its writes can be held, to stand for a slow disk, and are counted
// by name.
class GatedFileStorage final : public FileStorage {
public:
    explicit GatedFileStorage(std::shared_ptr<FileStorage> files) : m_files(std::move(files)) {}

    std::optional<std::string> read(std::string_view name) override { return m_files->read(name); }
    Expected<std::optional<std::string>, StorageError> readIfPresent(std::string_view name) override {
        return m_files->readIfPresent(name);
    }
    Expected<void, StorageError> rename(std::string_view name, std::string_view newName) override {
        return m_files->rename(name, newName);
    }
    Expected<void, StorageError> write(std::string_view bytes, std::string_view name) override;
    // Appends go through at once: they stand for the engine's records, not for a save.
    Expected<void, StorageError> append(std::string_view bytes, std::string_view name) override {
        return m_files->append(bytes, name);
    }
    Expected<void, StorageError> remove(std::string_view name) override { return m_files->remove(name); }
    std::optional<StorageError> writeProblem(std::string_view name) override {
        return m_files->writeProblem(name);
    }

    void holdWrites();
    void releaseWrites();
    // True once a write waits to be released, within the limit.
    bool waitForHeldWrite(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Writes of the name that have ended.
    int writes(const std::string& name) const;

private:
    const std::shared_ptr<FileStorage> m_files;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    bool m_waiting = false;
    std::map<std::string, int> m_writes;
};

// Answers what the test last set.
class SwitchablePowerProbe final : public PowerProbe {
public:
    bool isOnBatteryPower() const override { return onBattery.load(); }
    std::atomic<bool> onBattery{false};
};

// Every service of the shell over the harness's doubles, and the model made over them by make().
struct ShellRig {
    ShellRig();
    ~ShellRig();

    // A watched folder at the path, stored and resolvable.
    WatchedFolder addFolder(const std::string& path, bool enabled = true);
    // A file of the folder, to be swept in or announced by an event.
    std::filesystem::path seed(const std::string& folder, const std::string& name);
    // Announces the file as having appeared in the folder now, once the watch loop takes the event.
    bool announce(const WatchedFolder& folder, const std::filesystem::path& url);
    void storeSettings(const std::function<void(Settings&)>& change);

    AppModel& make();
    // Runs start and lets it end.
    bool startAndWait();
    // Runs start without waiting: start ends only after its first drain, which a held file keeps going.
    void startHeld();
    // The number of entries in "journal.json" now.
    std::size_t storedEntries() const;
    bool wait(const std::function<bool()>& condition,
              std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Lets queued work run for a while without expecting anything.
    void settle(std::chrono::milliseconds time = std::chrono::milliseconds(150));
    int count(const Signal& signal) const;

    std::shared_ptr<MemoryStorage> defaults = std::make_shared<MemoryStorage>();
    std::shared_ptr<OrrinelStore> store = std::make_shared<OrrinelStore>(defaults, "en");
    std::shared_ptr<MemoryFileStorage> files = std::make_shared<MemoryFileStorage>();
    std::shared_ptr<MutableClock> clock = std::make_shared<MutableClock>(Date{800000000});
    std::shared_ptr<FakeFileSystem> fileSystem = std::make_shared<FakeFileSystem>();
    std::shared_ptr<GatedExtractor> extractor = std::make_shared<GatedExtractor>();
    std::shared_ptr<ScriptedProposer> proposer = std::make_shared<ScriptedProposer>();
    std::shared_ptr<ControlledWatcher> watcher = std::make_shared<ControlledWatcher>();
    std::shared_ptr<ScriptedFolderAccess> access = std::make_shared<ScriptedFolderAccess>();
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::shared_ptr<ScriptedLoginItem> loginService =
        std::make_shared<ScriptedLoginItem>(std::nullopt, false);
    std::shared_ptr<FakeScheduler> scheduler = std::make_shared<FakeScheduler>();
    double settleInterval = 0;
    // The disk as the engine sees it, when not fileSystem itself (a test that watches the engine's looks).
    std::shared_ptr<FileSystem> engineFileSystem;
    std::optional<WatchedFolder> seedFolder;
    bool suppressFirstRunNotice = false;
    std::optional<WorkConditions> fixedConditions;
    // Read on every pump unless the conditions are fixed; none: mains.
    std::shared_ptr<PowerProbe> powerProbe;
    // The folders the picker gives, one a pick, in order; none when they are used up (a cancelled pick).
    std::vector<std::optional<std::filesystem::path>> picks;
    int pickCount = 0;
    // The downloader's first state and what a start plays; makesDownloader false: no model folder.
    bool makesDownloader = true;
    VLMModelState downloaderInitial = VLMModelState::idle();
    std::vector<VLMModelState> downloadScript = ScriptedModelDownloader::completingDownload();
    // What the model calls to start a content reader ahead; none by default.
    std::function<void()> prepareExtraction;

    // What the journal store writes through, over `files` as make() finds it.
    std::shared_ptr<GatedFileStorage> journalFiles;
    std::shared_ptr<JournalStore> journalStore;
    std::shared_ptr<RenameEngine> engine;
    std::shared_ptr<TelemetryReporter> telemetry;
    std::shared_ptr<ScriptedModelDownloader> downloader;
    std::unique_ptr<AppModel> model;
};

} // namespace orrinel::testing
