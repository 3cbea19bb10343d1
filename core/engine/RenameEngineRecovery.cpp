#include "core/engine/PathForms.h"
#include "core/engine/RenameEngine.h"
#include "core/foundation/Log.h"
#include "core/foundation/Text.h"
#include "core/model/FileSystem.h"
#include "core/model/WriteAheadLog.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace orrinel {
namespace {

constexpr std::string_view logCategory = "engine";
// A case-only rename passes through a hidden name of this form in the same folder.
constexpr std::string_view standInPrefix = ".orrinel-";
constexpr std::size_t uuidTextLength = 36;

bool holds(const FileSystem& fileSystem, const std::filesystem::path& url, const FileIdentity& identity) {
    const auto attributes = fileSystem.attributes(url);
    return attributes && attributes->identity == identity;
}

bool isCaseOnly(const WriteAheadLog::Intent& intent) {
    const std::string from = intent.from.filename().string();
    const std::string to = intent.to.filename().string();
    return intent.from.parent_path() == intent.to.parent_path() && from != to &&
           text::lowercased(from) == text::lowercased(to);
}

// The attempts of one file and one kind of change: a later one means an earlier one was over.
struct AttemptKey {
    FileIdentity identity;
    WriteAheadLog::Change change = WriteAheadLog::Change::rename;
    friend bool operator==(const AttemptKey&, const AttemptKey&) = default;
};

struct AttemptKeyHash {
    std::size_t operator()(const AttemptKey& key) const noexcept {
        return std::hash<FileIdentity>{}(key.identity) * 31 + static_cast<std::size_t>(key.change);
    }
};

} // namespace

RenameEngine::History RenameEngine::history() {
    std::lock_guard lock(m_mutex);
    // Read under the engine's lock, under which every logged rename is made and recorded: all those up to the
    // number are in the journal and the record taken with it, except the ones recovery has not decided.
    History history{m_state.journal, m_state.renamed, m_log ? m_log->lastNumber() : 0};
    if (m_log) {
        history.logged = loggedThroughDecided_locked();
    }
    return history;
}

uint64_t RenameEngine::loggedThroughDecided_locked() {
    Recovery& recovery = m_recovery;
    if (recovery.reading) {
        return 0; // nothing of what the log holds is decided yet
    }
    uint64_t last = m_log->lastNumber();
    uint64_t first = 0;
    uint64_t waiting = 0;
    for (const Recovery::Undecided& undecided : recovery.undecided) {
        if (!undecided.decided) {
            first = first == 0 ? undecided.record.number : std::min(first, undecided.record.number);
            ++waiting;
        }
    }
    if (waiting == 0) {
        return last;
    }
    // Kept in the log for a later start or pass: when they are its last records, the save covers what lies
    // before them; when renames were logged after them, they are written again at the end first, so that a
    // save never has to keep the renames after them (which a later start would bring back a second time).
    if (waiting != last - first + 1) {
        for (Recovery::Undecided& undecided : recovery.undecided) {
            if (undecided.decided || !undecided.lookedAt) {
                continue; // one a stop left unread keeps its place: nothing after it was renamed
            }
            auto again = m_log->begin(undecided.record.intent);
            if (!again) {
                break; // kept where it is: the save then covers less
            }
            if (undecided.record.made) {
                m_log->end(*again, *undecided.record.made);
            }
            undecided.record.number = *again;
        }
        last = m_log->lastNumber();
    }
    for (const Recovery::Undecided& undecided : recovery.undecided) {
        if (!undecided.decided) {
            last = std::min(last, undecided.record.number - 1);
        }
    }
    return last;
}

bool RenameEngine::isUndecided_locked(const FileIdentity& identity) const {
    return !m_recovery.files.empty() && m_recovery.files.contains(identity);
}

const RenameEngine::RegisteredFolder*
RenameEngine::folderHolding_locked(const std::filesystem::path& url) const {
    const std::string path = paths::standardized(url);
    for (const auto& [id, registered] : m_state.folders) {
        if (paths::resolvedPathIsInside(path, paths::standardized(registered.url)) ||
            paths::resolvedPathIsInside(path, registered.resolvedURL)) {
            return &registered;
        }
    }
    return nullptr;
}

bool RenameEngine::canSee_locked(const RegisteredFolder& registered) const {
    if (!registered.identity) {
        return false;
    }
    const auto attributes = m_fileSystem->attributes(registered.resolvedURL);
    return attributes && attributes->isDirectory && !attributes->isSymbolicLink &&
           attributes->identity == *registered.identity;
}

std::optional<bool> RenameEngine::finishCaseOnly_locked(const WriteAheadLog::Record& record,
                                                        const RegisteredFolder& registered) {
    const WriteAheadLog::Intent& intent = record.intent;
    const std::filesystem::path folder = intent.from.parent_path();
    auto names = m_fileSystem->contentsOfDirectory(folder);
    if (!names) {
        return std::nullopt;
    }
    for (const std::string& name : *names) {
        if (!name.starts_with(standInPrefix) || name.size() != standInPrefix.size() + uuidTextLength) {
            continue;
        }
        const std::filesystem::path standIn = folder / name;
        const auto attributes = m_fileSystem->attributes(standIn);
        if (!attributes || attributes->identity != intent.identity) {
            continue;
        }
        const auto anchor = anchor_locked(registered);
        const std::string file = paths::standardized(standIn);
        std::optional<std::filesystem::path> relative;
        for (const std::string& root : {paths::standardized(registered.url), registered.resolvedURL}) {
            if (paths::resolvedPathIsInside(file, root)) {
                relative = file.substr(root.ends_with('/') ? root.size() : root.size() + 1);
                break;
            }
        }
        if (!anchor || !relative) {
            return std::nullopt;
        }
        // An interrupted rename is finished as it was written down; one that had already failed goes back
        // to its old name. Whichever name is taken meanwhile, the other one is tried.
        const bool finish = !record.made;
        for (const bool toNewName : {finish, !finish}) {
            const std::string target = (toNewName ? intent.to : intent.from).filename().string();
            if (m_fileSystem->renameInside(*anchor, *relative, target, attributes->version())) {
                log::notice(logCategory, "a rename that changed only letter case was left halfway; {} it",
                            toNewName ? "finished" : "undid");
                return toNewName;
            }
        }
        log::error(logCategory, "a rename that changed only letter case left {} in {}; it could not be moved",
                   name, folder.string());
        return std::nullopt;
    }
    return false;
}

std::optional<bool> RenameEngine::decide_locked(const Recovery::Undecided& undecided,
                                                std::map<Uuid, bool>& seen) {
    const WriteAheadLog::Record& record = undecided.record;
    const WriteAheadLog::Intent& intent = record.intent;
    const RegisteredFolder* registered = folderHolding_locked(intent.from);
    const bool visible = registered && [&] {
        const auto known = seen.find(registered->folder.id);
        if (known != seen.end()) {
            return known->second;
        }
        return seen[registered->folder.id] = canSee_locked(*registered);
    }();
    if (!visible) {
        // A folder not mounted yet, or no longer watched: what became of the file cannot be told. Only an
        // attempt that a later one for the same file followed is over without a look.
        if (!record.made && undecided.superseded) {
            return false;
        }
        return std::nullopt;
    }
    if (isCaseOnly(intent)) {
        const auto standIn = finishCaseOnly_locked(record, *registered);
        if (!standIn) {
            return std::nullopt;
        }
        if (*standIn || record.made) {
            return *standIn || *record.made;
        }
    }
    if (record.made) {
        return *record.made;
    }
    if (holds(*m_fileSystem, intent.to, intent.identity)) {
        return true;
    }
    if (undecided.superseded || holds(*m_fileSystem, intent.from, intent.identity)) {
        return false;
    }
    // Under neither name, in a folder that is still there (moved or deleted since): the program's own rename
    // counts as made, so that the file is never taken in and renamed again; a change to an entry is left as
    // the journal has it.
    if (!canSee_locked(*registered)) {
        return std::nullopt;
    }
    return intent.change == WriteAheadLog::Change::rename;
}

std::size_t RenameEngine::applyRecovered_locked(const std::vector<const WriteAheadLog::Intent*>& made) {
    std::size_t changed = 0;
    std::vector<FileIdentity> renamedNow;
    std::unordered_set<FileIdentity> renamedSeen;
    std::vector<JournalEntry> entriesNow; // oldest first
    std::set<Uuid> entriesSeen;
    // New entries go in together: one at a time, each would move the whole journal.
    const auto addEntries = [&] {
        RenameJournal& journal = m_state.journal;
        if (entriesNow.empty() || !journal.isRecording()) {
            entriesNow.clear();
            return;
        }
        const auto cap = static_cast<std::size_t>(journal.limit.rawValue());
        const std::size_t skipped = entriesNow.size() > cap ? entriesNow.size() - cap : 0;
        journal.entries.insert(
            journal.entries.begin(), std::make_move_iterator(entriesNow.rbegin()),
            std::make_move_iterator(entriesNow.rend() - static_cast<std::ptrdiff_t>(skipped)));
        journal.trim();
        entriesNow.clear();
    };
    for (const WriteAheadLog::Intent* intent : made) {
        const std::optional<JournalEntry>& logged = intent->entry;
        if (intent->change == WriteAheadLog::Change::rename) {
            bool counted = false;
            if (!m_state.renamed.contains(intent->identity) && renamedSeen.insert(intent->identity).second) {
                counted = true;
            }
            renamedNow.push_back(intent->identity);
            if (logged && logged->isStorable() && !m_state.journal.entry(logged->id) &&
                entriesSeen.insert(logged->id).second) {
                entriesNow.push_back(*logged);
                counted = true;
            }
            changed += counted ? 1 : 0;
            continue;
        }
        // A change may concern an entry brought back just before it.
        addEntries();
        const std::optional<JournalEntry> held = logged ? m_state.journal.entry(logged->id) : std::nullopt;
        if (logged && held &&
            (held->undoState != logged->undoState || held->undoneAs != logged->undoneAs ||
             held->editedAs != logged->editedAs)) {
            // The entry takes the state the change gave it; the rest of an entry never changes.
            for (JournalEntry& entry : m_state.journal.entries) {
                if (entry.id == logged->id) {
                    entry.undoState = logged->undoState;
                    entry.undoneAs = logged->undoneAs;
                    entry.editedAs = logged->editedAs;
                }
            }
            ++changed;
        }
    }
    addEntries();
    if (!renamedNow.empty()) {
        m_state.renamed.insert(renamedNow);
    }
    return changed;
}

std::size_t RenameEngine::recoverLogged(std::stop_token stop) {
    if (!m_log) {
        return 0;
    }
    std::lock_guard pass(m_recoveryPass);
    bool firstPass = false;
    {
        std::lock_guard lock(m_mutex);
        firstPass = !m_recovery.logRead;
        // From here until the log is read, a save lets the log forget nothing, also when a stop comes first.
        m_recovery.reading = firstPass;
    }
    if (firstPass) {
        if (stop.stop_requested()) {
            return 0;
        }
        if (m_log->lastNumber() > 0) {
            log::notice(logCategory,
                        "reading the renames an earlier run wrote down before it could save them");
        }
        // Read without the engine's lock: a long log takes a while. A stop meanwhile leaves every record
        // undecided and the log as it is, for the next start.
        std::optional<std::vector<WriteAheadLog::Record>> read = m_log->records(stop);
        if (!read) {
            log::notice(logCategory,
                        "stopped reading the renames of an earlier run; the next start reads them");
            return 0;
        }
        std::vector<WriteAheadLog::Record> records = std::move(*read);
        std::unordered_map<AttemptKey, uint64_t, AttemptKeyHash> lastAttempt;
        lastAttempt.reserve(records.size());
        for (const WriteAheadLog::Record& record : records) {
            uint64_t& last = lastAttempt[AttemptKey{record.intent.identity, record.intent.change}];
            last = std::max(last, record.number);
        }
        std::vector<Recovery::Undecided> undecided;
        undecided.reserve(records.size());
        for (WriteAheadLog::Record& record : records) {
            const bool superseded =
                lastAttempt[AttemptKey{record.intent.identity, record.intent.change}] > record.number;
            undecided.push_back(Recovery::Undecided{std::move(record), superseded});
        }
        std::lock_guard lock(m_mutex);
        m_recovery.undecided = std::move(undecided);
        m_recovery.logRead = true;
        m_recovery.reading = false;
        m_recovery.files.clear();
        for (const Recovery::Undecided& waiting : m_recovery.undecided) {
            m_recovery.files.insert(waiting.record.intent.identity);
        }
    }

    std::size_t recovered = 0;
    std::size_t count = 0;
    {
        std::lock_guard lock(m_mutex);
        count = m_recovery.undecided.size();
    }
    // Files with an earlier record still undecided: their later records wait too, so that each file's
    // changes are taken in their order.
    std::unordered_set<FileIdentity> waiting;
    std::map<Uuid, bool> seen; // whether each folder could be looked at, once per pass
    // Decided records are taken into the journal and the record of renamed files a batch at a time, and count
    // as decided from then on: until then a save keeps them in the log.
    constexpr std::size_t batchSize = 1024;
    std::vector<std::size_t> decidedNow;
    std::vector<const WriteAheadLog::Intent*> madeNow;
    const auto applyDecided = [&] {
        recovered += applyRecovered_locked(madeNow);
        for (const std::size_t index : decidedNow) {
            m_recovery.undecided[index].decided = true;
        }
        decidedNow.clear();
        madeNow.clear();
    };
    std::size_t next = 0;
    // One record at a time under the engine's lock: a quit, or a save, gets in between any two.
    for (; next < count && !stop.stop_requested(); ++next) {
        std::lock_guard lock(m_mutex);
        Recovery::Undecided& undecided = m_recovery.undecided[next];
        const WriteAheadLog::Record& record = undecided.record;
        const FileIdentity& identity = record.intent.identity;
        undecided.lookedAt = true;
        if (waiting.contains(identity)) {
            continue;
        }
        const bool needsDisk = !record.made || (!*record.made && isCaseOnly(record.intent));
        std::optional<bool> made = record.made;
        if (needsDisk) {
            made = decide_locked(undecided, seen);
        }
        if (!made) {
            waiting.insert(identity);
            continue;
        }
        // Decided once: a later start that finds the file renamed again by this run must not take that rename
        // for this one.
        if (record.made != made) {
            m_log->end(record.number, *made);
        }
        decidedNow.push_back(next);
        if (*made) {
            madeNow.push_back(&record.intent);
        }
        if (decidedNow.size() >= batchSize) {
            applyDecided();
        }
    }

    std::lock_guard lock(m_mutex);
    applyDecided();
    for (std::size_t i = next; i < m_recovery.undecided.size(); ++i) {
        m_recovery.undecided[i].lookedAt = false;
    }
    std::erase_if(m_recovery.undecided,
                  [](const Recovery::Undecided& undecided) { return undecided.decided; });
    m_recovery.files.clear();
    for (const Recovery::Undecided& left : m_recovery.undecided) {
        m_recovery.files.insert(left.record.intent.identity);
    }
    if (recovered > 0) {
        log::notice(logCategory, "brought back {} renames the saved history did not hold yet", recovered);
    }
    if (next < count) {
        log::notice(logCategory,
                    "stopped looking at the renames of an earlier run; {} wait for the next start",
                    m_recovery.undecided.size());
    } else if (!m_recovery.undecided.empty()) {
        log::notice(logCategory, "{} renames of an earlier run wait until their folder can be looked at",
                    m_recovery.undecided.size());
    }
    return recovered;
}

} // namespace orrinel
