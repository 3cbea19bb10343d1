#pragma once

#include "core/foundation/Date.h"
#include "core/model/Clock.h"
#include "core/model/FileStorage.h"
#include "core/model/HistoryLimit.h"
#include "core/model/RenameJournal.h"
#include "core/model/RenamedFiles.h"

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
// the journal file is left as it is.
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
    // holds no names.
    void save(RenameJournal journal, RenamedFiles renamed);
    // Trims the cached journal to the new limit and saves it.
    void setLimit(HistoryLimit limit);

    // The name an unreadable journal file is kept under when read at the given date.
    static std::string unreadableFileName(Date readAt);

private:
    void saveLocked();
    bool keepUnreadableLocked();

    // Held across the storage calls too, so that saves reach the file in the order they were made.
    mutable std::mutex m_mutex;
    const std::shared_ptr<FileStorage> m_storage;
    RenameJournal m_cached;
    RenamedFiles m_renamed;
    // m_renamed is what the record's file holds.
    bool m_renamedWritten = false;
    std::optional<std::string> m_unreadableBytes;
    Date m_failedReadAt;
};

} // namespace orrinel
