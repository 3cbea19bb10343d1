#pragma once

#include "core/foundation/Date.h"
#include "core/model/Clock.h"
#include "core/model/FileStorage.h"
#include "core/model/HistoryLimit.h"
#include "core/model/RenameJournal.h"
#include "core/model/RenamedFiles.h"
#include "core/model/WriteAheadLog.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace orrinel {

// Keeps the rename journal on disk as one JSON file. Loads once at construction, trimmed to the given limit
// (the limit stored in the file plays no part); every save rewrites the whole file, and with the limit `none`
// deletes it. Failures to write or remove are logged and otherwise swallowed: the cache holds the new
// journal.
//
// A journal file that exists but cannot be read loads as an empty journal, as before; so that the next save
// does not destroy the user's history for good, that file is first kept beside itself under a name carrying
// the date of the failed read ("journal.unreadable-2026-07-14T08-00-00Z.json"). Until that copy is stored,
// the journal file is left as it is. An unreadable record of renamed files is kept aside the same way
// ("renamed.unreadable-...json").
//
// Beside them lies the write-ahead log of renames (WriteAheadLog.h), which the store makes over the same
// storage and hands to the engine; a save that reaches the disk whole lets the log forget what it covers. A
// log that cannot be read is moved aside the same way ("journal.unreadable-...log"), and nothing is renamed
// while it cannot be.
class JournalStore {
public:
    static constexpr std::string_view fileName = "journal.json";
    // The engine's record of the files it renamed, beside the journal in a file of its own, so that readers
    // of the journal's format never meet it.
    static constexpr std::string_view renamedFileName = "renamed.json";

    // The clock only dates a failed read.
    JournalStore(std::shared_ptr<FileStorage> storage, HistoryLimit limit, const Clock& clock);

    RenameJournal journal() const;
    RenamedFiles renamedFiles() const;
    // Caches the journal as given (recording trims already) and writes it, or deletes the file for `none`.
    void save(RenameJournal journal);
    // The same, and the record of renamed files with it; that record is kept whatever the limit, since it
    // holds no names. True when both are on disk as given (a journal not kept under the limit `none` counts
    // as given); then the log forgets its records up to `loggedThrough`, and the result also says whether it
    // could rewrite itself.
    bool save(RenameJournal journal, RenamedFiles renamed,
              std::optional<uint64_t> loggedThrough = std::nullopt);
    // Trims the cached journal to the new limit and saves it.
    void setLimit(HistoryLimit limit);

    // Why the journal, the record or the log could not be written now, as far as can be told without writing.
    std::optional<StorageError> writeProblem() const;
    // The write-ahead log of renames in the same storage.
    const std::shared_ptr<WriteAheadLog>& log() const { return m_log; }

    // The name an unreadable journal file (or, given "renamed", record; given "log", the write-ahead log) is
    // kept under when read at the date.
    static std::string unreadableFileName(Date readAt, std::string_view stem = "journal",
                                          std::string_view extension = "json");

private:
    // Whether the journal is on disk as cached.
    bool saveLocked();
    // Keeps an unreadable file's bytes aside under a name of its own; false while that could not be done.
    bool keepUnreadableLocked(std::string_view name, std::string_view stem,
                              std::optional<std::string>& bytes);

    // Held across the storage calls too, so that saves reach the file in the order they were made.
    mutable std::mutex m_mutex;
    const std::shared_ptr<FileStorage> m_storage;
    RenameJournal m_cached;
    RenamedFiles m_renamed;
    // m_renamed is what the record's file holds.
    bool m_renamedWritten = false;
    std::optional<std::string> m_unreadableBytes;
    std::optional<std::string> m_unreadableRenamed;
    Date m_failedReadAt;
    const std::shared_ptr<WriteAheadLog> m_log;
};

} // namespace orrinel
