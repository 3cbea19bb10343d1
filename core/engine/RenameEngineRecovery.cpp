#include "core/engine/RenameEngine.h"
#include "core/foundation/Log.h"
#include "core/model/FileSystem.h"
#include "core/model/WriteAheadLog.h"

#include <algorithm>

namespace orrinel {
namespace {

constexpr std::string_view logCategory = "engine";

bool holds(const FileSystem& fileSystem, const std::filesystem::path& url, const FileIdentity& identity) {
    const auto attributes = fileSystem.attributes(url);
    return attributes && attributes->identity == identity;
}

// Whether a logged rename whose outcome was never written was made, as far as the disk tells.
bool wasMade(const WriteAheadLog::Record& record, const std::vector<WriteAheadLog::Record>& records,
             const FileSystem& fileSystem) {
    const WriteAheadLog::Intent& intent = record.intent;
    if (holds(fileSystem, intent.to, intent.identity)) {
        return true;
    }
    // A later attempt for the same file means this one was over: a failed one leaves no trace to look for.
    const bool retried = std::ranges::any_of(records, [&](const WriteAheadLog::Record& later) {
        return later.number > record.number && later.intent.identity == intent.identity &&
               later.intent.change == intent.change;
    });
    if (retried || holds(fileSystem, intent.from, intent.identity)) {
        return false;
    }
    // Under neither name (moved or deleted since): the program's own rename counts as made, so that the file
    // is never taken in and renamed again; a change to an entry is left as the journal has it.
    return intent.change == WriteAheadLog::Change::rename;
}

} // namespace

RenameEngine::History RenameEngine::history() const {
    std::lock_guard lock(m_mutex);
    // Read under the engine's lock, under which every logged rename is made and recorded: all those up to the
    // number are in the journal and the record taken with it.
    return History{m_state.journal, m_state.renamed, m_log ? m_log->lastNumber() : 0};
}

std::size_t RenameEngine::recoverLogged() {
    if (!m_log) {
        return 0;
    }
    const std::vector<WriteAheadLog::Record> records = m_log->records();
    std::lock_guard lock(m_mutex);
    std::size_t recovered = 0;
    for (const WriteAheadLog::Record& record : records) {
        const bool made = record.made ? *record.made : wasMade(record, records, *m_fileSystem);
        if (!record.made) {
            // Decided once: a later start that finds the file renamed again by this run must not take that
            // rename for this one.
            m_log->end(record.number, made);
        }
        if (!made) {
            continue;
        }
        const WriteAheadLog::Intent& intent = record.intent;
        const std::optional<JournalEntry>& logged = intent.entry;
        const std::optional<JournalEntry> held = logged ? m_state.journal.entry(logged->id) : std::nullopt;
        bool changed = false;
        if (intent.change == WriteAheadLog::Change::rename) {
            if (!m_state.renamed.contains(intent.identity)) {
                m_state.renamed.insert(intent.identity);
                changed = true;
            }
            if (logged && !held) {
                m_state.journal.record(*logged);
                changed = true;
            }
        } else if (logged && held &&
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
            changed = true;
        }
        if (changed) {
            ++recovered;
        }
    }
    if (recovered > 0) {
        log::notice(logCategory, "brought back {} renames the saved history did not hold yet", recovered);
    }
    return recovered;
}

} // namespace orrinel
