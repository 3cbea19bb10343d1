#pragma once

#include "core/engine/EngineOutcome.h"
#include "core/engine/FolderRouting.h"
#include "core/engine/Quiescence.h"
#include "core/engine/WorkQueue.h"
#include "core/foundation/Uuid.h"
#include "core/model/FileEvent.h"
#include "core/model/FolderAnchor.h"
#include "core/model/RenameJournal.h"
#include "core/model/RenamedFiles.h"
#include "core/model/Settings.h"
#include "core/model/UndoFailure.h"
#include "core/model/WatchedFolder.h"
#include "core/model/WriteAheadLog.h"
#include "core/naming/ValidatedName.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

namespace orrinel {

class Clock;
class ContentExtractor;
class FileSystem;
class ImageDescriber;
class NameProposer;
class ReadAhead;

// The heart of the core: between the folder events of the watched folders and the renames on disk.
// A monitor: one mutex guards all state, every operation runs under it to its end, and nothing outside calls
// back into the engine. Internal steps are *_locked helpers that expect the lock to be held.
class RenameEngine {
public:
    static constexpr int maxScanDepth = 6;
    // The window in which a name the engine gave counts as its own.
    static constexpr double recentNameWindow = 300.0;

    struct RegisteredFolder {
        WatchedFolder folder;
        std::filesystem::path url;
        // Worked out once per registration: the folder's resolved path (every inside test compares with it)
        // and its identity, which every rename checks again on the folder it opens. No identity while the
        // folder could not be looked at; the first rename in it tries again.
        std::string resolvedURL;
        std::optional<FileIdentity> identity;
    };

    // Whether a sweep also offers files the engine already named or renamed ("Rename existing files too").
    enum class Sweep { ordinary, forced };

    struct UndoResult {
        struct Undone {
            JournalEntry entry;
            friend bool operator==(const Undone&, const Undone&) = default;
        };
        struct UndoneWithDifferentName {
            JournalEntry entry;
            std::string name; // the name the file now has
            friend bool operator==(const UndoneWithDifferentName&, const UndoneWithDifferentName&) = default;
        };
        struct Refused {
            UndoFailure failure;
            friend bool operator==(const Refused&, const Refused&) = default;
        };
        std::variant<Undone, UndoneWithDifferentName, Refused> value;

        std::optional<JournalEntry> entry() const;
        friend bool operator==(const UndoResult&, const UndoResult&) = default;
    };

    struct RedoResult {
        struct Redone {
            JournalEntry entry;
            friend bool operator==(const Redone&, const Redone&) = default;
        };
        struct RedoneWithDifferentName {
            JournalEntry entry;
            std::string name;
            friend bool operator==(const RedoneWithDifferentName&, const RedoneWithDifferentName&) = default;
        };
        struct Refused {
            UndoFailure failure;
            friend bool operator==(const Refused&, const Refused&) = default;
        };
        std::variant<Redone, RedoneWithDifferentName, Refused> value;

        std::optional<JournalEntry> entry() const;
        friend bool operator==(const RedoResult&, const RedoResult&) = default;
    };

    struct EditResult {
        struct Renamed {
            JournalEntry entry;
            std::string name; // the name the file now has
            bool asAsked = true;
            // Why the name differs from the one typed, so that the person is told the true reason: what the
            // validator changed to make it a file name (`truncated` when it was too long), and whether
            // another file had it, so that the file carries a numbered form. Both may hold.
            std::vector<ValidatedName::Repair> repairs = {};
            bool taken = false;
            friend bool operator==(const Renamed&, const Renamed&) = default;
        };
        struct Refused {
            UndoFailure failure;
            friend bool operator==(const Refused&, const Refused&) = default;
        };
        // The typed text cannot be made into a file name.
        struct Rejected {
            friend bool operator==(const Rejected&, const Rejected&) = default;
        };
        std::variant<Renamed, Refused, Rejected> value;

        friend bool operator==(const EditResult&, const EditResult&) = default;
    };

    // With a write-ahead log, every rename is written to it before it is made, and none is made when that
    // fails; without one, renames are remembered in memory only until the journal is saved.
    RenameEngine(std::shared_ptr<FileSystem> fileSystem, std::shared_ptr<ContentExtractor> extractor,
                 std::shared_ptr<NameProposer> proposer, std::shared_ptr<ImageDescriber> describer,
                 std::shared_ptr<const Clock> clock, Settings settings, RenameJournal journal,
                 double settleInterval, std::shared_ptr<WriteAheadLog> log = nullptr);
    ~RenameEngine();
    RenameEngine(const RenameEngine&) = delete;
    RenameEngine& operator=(const RenameEngine&) = delete;

    RenameJournal journal() const;
    // The files this engine (or an earlier run, once set) renamed; saved beside the journal.
    RenamedFiles renamedFiles() const;
    void setRenamedFiles(RenamedFiles renamed);
    // The journal and the record taken together, with the number of the last rename written to the log: a
    // save of both covers every logged rename up to it.
    struct History {
        RenameJournal journal;
        RenamedFiles renamed;
        uint64_t logged = 0;
    };
    // Records that recovery has not decided are left out of the number; when renames were logged after them,
    // they are first written to the log again, after those.
    History history();
    // Brings into the journal and the record of renamed files what the log says was renamed after they were
    // last saved (the program was killed, or could not save). A rename whose outcome was not written is
    // decided by a look at its registered folder: made when the file carries its new name, or carries neither
    // name in a folder that is still there; a case-only rename left under its hidden stand-in name is
    // finished first (or put back, when it had failed). A rename whose folder is not registered or cannot be
    // looked at stays undecided, in the log, and so do the later records of its file: a later call decides
    // it once its folder is back, and until then the engine leaves that file alone. The first call reads the
    // log; later ones look at what is still undecided. Each record is decided under the engine's lock on its
    // own, and a stop ends the call between two, the rest staying undecided. Call after setJournal and
    // setRenamedFiles, before any work, and again after each setFolders; the number of renames and changes
    // brought back.
    std::size_t recoverLogged(std::stop_token stop = {});
    void setFolders(const std::vector<std::pair<WatchedFolder, std::filesystem::path>>& folders);
    void setSettings(Settings settings);
    void setJournal(RenameJournal journal);
    void clearJournal();

    int64_t queuedCount() const;
    std::set<Uuid> queuedFolderIDs() const;
    // Queued arrivals and settling arrivals per folder; folders without such work are absent.
    std::map<Uuid, int64_t> workByFolder() const;
    int64_t backlogCount() const;
    bool hasWork() const;
    // Seconds until the earliest file still settling will have settled, when one is; a settle check then
    // offers it without waiting for the next regular one.
    std::optional<double> secondsUntilNextSettled() const;
    // Whether a file that had settled found the queue full since the last settle check, and waits for one.
    bool hasSettledWork() const;

    void handle(const FileEvent& event);
    void recheckSettling();
    // Scans every enabled registered folder, or only the given one.
    void sweep(std::optional<Uuid> folderID, Sweep kind);
    void scanDirectory(const std::filesystem::path& directory, const Uuid& folderID, int depth, Sweep kind,
                       WorkOrigin origin);

    // Processing. Each takes the lock only between the slow calls (extraction, proposal, caption), so the
    // rest of the engine keeps running while a file waits for them.
    std::optional<EngineOutcome> processNext(const WorkConditions& conditions, std::stop_token stop = {});
    // The same with the conditions asked for as they are now: for the file taken, and again before the file
    // after it is read ahead, so that a pause or a change of power pressed meanwhile reads nothing more.
    using ConditionsNow = std::function<WorkConditions()>;
    std::optional<EngineOutcome> processNext(const ConditionsNow& conditions, std::stop_token stop = {});
    std::vector<EngineOutcome> drainAll(const WorkConditions& conditions, std::stop_token stop = {});
    // None when renaming was stopped before this file's rename, or the file's reading or a model's answer for
    // it was cut short because `stop` was asked for: the file keeps its name, unrecorded, for the next start.
    std::optional<EngineOutcome> process(const std::filesystem::path& url, const RegisteredFolder& folder,
                                         std::stop_token stop = {});
    // From now on processing renames nothing; a rename under way ends first. For the last save before the
    // program ends, after which a rename would go unrecorded.
    void stopRenaming();

    // Undo, redo and renames by hand. `folderURL` is the location the caller holds for the entry's folder.
    UndoResult undo(const Uuid& entryID, const std::optional<std::filesystem::path>& folderURL);
    RedoResult redo(const Uuid& entryID, const std::optional<std::filesystem::path>& folderURL);
    EditResult rename(const Uuid& entryID, std::string_view typed);
    std::optional<std::filesystem::path> currentURL(const Uuid& entryID);

private:
    struct State {
        Quiescence quiescence;
        WorkQueue queue;
        std::vector<std::pair<Uuid, RegisteredFolder>> folders; // in registration order
        RenameJournal journal;
        Settings settings;
        std::set<std::string> forced; // standardized paths offered by a forced sweep
        // Every file the engine renamed, by identity, beyond the journal's limit: neither the event of its
        // own rename nor a later look takes such a file in again, unless a forced sweep offers it.
        RenamedFiles renamed;
        // The registered folders with their resolved paths, in registration order, for routing.
        std::vector<FolderRouting::ResolvedCandidate> routes;
        // The names in each folder a file was last renamed in, by its standardized path, kept with the
        // folder's modification date at that look and updated with the engine's own renames: in a burst,
        // listing the whole folder again for every file cost more than reading the file.
        struct FolderListing {
            std::optional<Date> modifiedAt;
            std::vector<std::string> names;
        };
        std::map<std::string, FolderListing> listings;
        std::set<std::string> backlogPaths; // standardized paths swept in and still settling
        // The resolved path of each settling file as its last event found it, by its standardized path: a
        // settle check and the work counts route by it instead of resolving every waiting file again, which
        // in a burst cost more than the rest of the check. An event of the file resolves it anew; the rename
        // itself checks the folder and the file again on disk. Entries of forgotten samples go at the next
        // settle check.
        std::map<std::string, std::string> settlingResolved;
        // Templates as parsed, by their text: every event and every queued file needs one, and the texts
        // change only with the settings. A text that does not parse maps to none.
        std::map<std::string, std::optional<NameTemplate>, std::less<>> parsedTemplates;
        // Items taken from the queue whose files are being processed; each keeps its place in the queue.
        int64_t takenOut = 0;
    };

    // What the log held at start and recovery has not decided yet.
    struct Recovery {
        struct Undecided {
            WriteAheadLog::Record record; // its number is the one its latest copy in the log has
            bool superseded = false;      // the log holds a later attempt of the same change for the file
            bool lookedAt = false;        // false when a stop ended the pass before it
            bool decided = false;         // during a pass, until the decided ones are dropped
        };
        bool logRead = false;
        bool reading = false;                   // a pass began and has not read the log yet
        std::vector<Undecided> undecided;       // in the log's order
        std::unordered_set<FileIdentity> files; // of the undecided records
    };

    // The last log number a save may let the log forget: none of the undecided records.
    uint64_t loggedThroughDecided_locked();
    bool isUndecided_locked(const FileIdentity& identity) const;
    // The registered folder a logged path lies in, by its written or its resolved path.
    const RegisteredFolder* folderHolding_locked(const std::filesystem::path& url) const;
    // Whether the registered folder is there, as it was registered.
    bool canSee_locked(const RegisteredFolder& registered) const;
    // Whether the file of a logged rename ended under its new name; none when that cannot be told now.
    std::optional<bool> decide_locked(const Recovery::Undecided& undecided, std::map<Uuid, bool>& seen);
    // A case-only rename left under its stand-in name is moved to a visible one: whether that is the new
    // name; false when there is no stand-in; none when it could not be looked for or moved.
    std::optional<bool> finishCaseOnly_locked(const WriteAheadLog::Record& record,
                                              const RegisteredFolder& registered);
    // Takes the made changes into the journal and the record of renamed files, in their order; the number of
    // them that altered either.
    std::size_t applyRecovered_locked(const std::vector<const WriteAheadLog::Intent*>& made);
    const RegisteredFolder* folder_locked(const Uuid& id) const;
    // Records a name the user typed but that needed no rename as the user's own.
    void keepAsTheUsers_locked(const JournalEntry& entry, const std::string& name);
    // The parsed template of the given text, or null when it does not parse; valid until the lock is
    // released.
    const NameTemplate* parsedTemplate_locked(std::string_view text);
    // The folder's document template, or the default one when the folder's or the general text does not
    // parse.
    const NameTemplate& documentTemplate_locked(const WatchedFolder& folder);
    std::optional<Uuid> route_locked(const std::string& resolvedFile) const;
    // The resolved path of a settling file: the one its last event found, else resolved now.
    std::string settlingResolved_locked(const std::string& path) const;
    // Changes to the swept-in paths and the known resolutions, which the settling counts are made of: each
    // drops the kept counts when it changes anything.
    void addBacklogPath_locked(const std::string& path);
    void removeBacklogPath_locked(const std::string& path);
    void rememberResolved_locked(const std::string& path, const std::string& resolved);
    void forgetResolved_locked(const std::string& path);
    // The settling arrivals per folder (samples not swept in), counted again only when they may have changed.
    const std::map<Uuid, int64_t>& settlingWork_locked() const;
    void handle_locked(const FileEvent& event);
    // `recheck`: the event stands for a recheck of a settling file, not for a change on disk.
    enum class Observation { change, recheck };
    // The same for an event whose path is already resolved, so that one event resolves its path once.
    void handle_locked(const FileEvent& event, const std::string& resolvedFile,
                       Observation observation = Observation::change);
    void scanDirectory_locked(const std::filesystem::path& directory, const Uuid& folderID, int depth,
                              Sweep kind, WorkOrigin origin);
    // The anchor for a rename in the folder as it was taken from the queue (the registry's entry when the
    // folder is still registered), looking at the folder again when registration could not.
    std::optional<FolderAnchor> anchor_locked(const RegisteredFolder& taken);
    // `process`, reading the file after it ahead under the conditions asked for when given.
    std::optional<EngineOutcome> processTaken(const std::filesystem::path& url,
                                              const RegisteredFolder& folder, std::stop_token stop,
                                              const ConditionsNow* readsAheadWhen);
    // Starts reading the file the queue offers next, once the file in hand is read, when the conditions let
    // work run and the file is one the engine would read.
    void readNextAhead(const WorkConditions& conditions, std::stop_token stop);
    enum class Listing { remembered, fresh };
    // The names in the folder: the remembered ones while the folder's date is unchanged, else a fresh listing
    // (also when asked for); valid until the lock is released. `remembered` tells which it gave.
    const std::vector<std::string>& folderListing_locked(const std::filesystem::path& folder, Listing listing,
                                                         bool& remembered);
    void renamedInListing_locked(const std::filesystem::path& folder, const std::string& oldName,
                                 const std::string& newName);
    void applyHistoryLimit_locked();
    // A rename for undo, redo or a typed name, written ahead to the log with the entry as it will be; none
    // when the log refused it (nothing renamed), else whether the rename was made.
    std::optional<bool> loggedRename_locked(WriteAheadLog::Change change, const std::filesystem::path& from,
                                            const std::string& to, const JournalEntry& after);

    const std::shared_ptr<FileSystem> m_fileSystem;
    const std::shared_ptr<ContentExtractor> m_extractor;
    const std::shared_ptr<NameProposer> m_proposer;
    const std::shared_ptr<ImageDescriber> m_describer; // may be null
    const std::shared_ptr<const Clock> m_clock;
    const std::shared_ptr<WriteAheadLog> m_log; // may be null

    mutable std::mutex m_mutex;
    State m_state;
    // The settling arrivals per folder as last counted, and the samples' generation they were counted at:
    // the shell asks for the work per folder after every file, while the samples seldom change in a drain,
    // and walking every settling file each time made a file's cost grow with the backlog. Dropped when the
    // swept-in paths, the known resolutions or the registry change.
    struct SettlingWork {
        uint64_t samplesGeneration = 0;
        std::map<Uuid, int64_t> counts;
    };
    mutable std::optional<SettlingWork> m_settlingWork;
    bool m_settledLeftForRoom = false;
    bool m_renamingStopped = false;
    Recovery m_recovery;
    // One recovery pass at a time; taken before the engine's lock.
    std::mutex m_recoveryPass;
    // Last: its reading ends before the rest of the engine goes.
    const std::unique_ptr<ReadAhead> m_readAhead;
};

} // namespace orrinel
