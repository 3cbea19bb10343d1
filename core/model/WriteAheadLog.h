#pragma once

#include "core/foundation/Expected.h"
#include "core/model/FileIdentity.h"
#include "core/model/FileStorage.h"
#include "core/model/JournalEntry.h"
#include "core/model/StorageError.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orrinel {

// Every rename the program makes in a watched folder (its own, an undo, a redo, a name typed by the user) is
// written here and flushed to the disk just before it is made, and its outcome just after. The journal and
// the record of renamed files are saved later, in the background: a program killed in between, or one whose
// saves fail, finds here at its next start what it renamed. Records stay until a save of the history covers
// them.
//
// One line of JSON per record in "journal.log" of the file storage. Paths are kept as their bytes (Base64),
// since a file's name need not be UTF-8. Safe from any thread; the lock is held across the storage calls, so
// that records reach the file in the order they were numbered and a rewrite never loses an append.
class WriteAheadLog {
public:
    static constexpr std::string_view fileName = "journal.log";

    enum class Change { rename, undo, redo, edit };

    // One rename about to be made.
    struct Intent {
        Change change = Change::rename;
        std::filesystem::path from;
        std::filesystem::path to;
        FileIdentity identity;
        // The entry as the journal holds it once the rename is made: a new entry for `rename`, the changed
        // one otherwise; none when it cannot be stored (a name that is not UTF-8).
        std::optional<JournalEntry> entry;

        friend bool operator==(const Intent&, const Intent&) = default;
    };

    // An intent as read back, with what became of it when that was written.
    struct Record {
        uint64_t number = 0;
        Intent intent;
        std::optional<bool> made;

        friend bool operator==(const Record&, const Record&) = default;
    };

    // Reads the records the file holds; lines that are no record (one cut short by the machine stopping) are
    // passed over, and the file is rewritten without them, so that the next record starts on a line of its
    // own.
    //
    // A file that is there but cannot be read (no permission, an I/O error, a folder) is moved to
    // `unreadableName` (a number added before its extension when that is taken) and a new log is begun. Until
    // it could be moved, and always without a name, nothing is appended or rewritten, so that its records are
    // never replaced: the log is not writable, and every begin and forget tries the move again.
    explicit WriteAheadLog(std::shared_ptr<FileStorage> storage,
                           std::optional<std::string> unreadableName = std::nullopt);

    // Appends the intent and flushes it; its number, or why it could not be stored, in which case nothing may
    // be renamed.
    Expected<uint64_t, StorageError> begin(const Intent& intent);
    // Appends whether the rename of the numbered intent was made. Not flushed on its own: the next intent's
    // flush carries it, and a program killed before that leaves the file as it was, which the start looks at.
    void end(uint64_t number, bool made);

    // The number of the last intent begun; 0 before the first.
    uint64_t lastNumber() const;
    // The records kept, oldest first.
    std::vector<Record> records() const;
    // The same, unless a stop is asked for before all are read: none then, and the records stay as they are.
    // A log of a hundred megabytes takes seconds to read, longer than a quit may wait.
    std::optional<std::vector<Record>> records(std::stop_token stop) const;
    // False since a begin or a forget failed, until the next one succeeds.
    bool isWritable() const;

    // Drops the records up to the number, which a save now on disk covers, and rewrites the file with the
    // rest. The file is rewritten even when nothing changed since a failure, and a success also means that a
    // record could be appended now: a file that can be replaced but not added to (mode 0444) fails here, so
    // that a success says the next begin can be written.
    Expected<void, StorageError> forgetThrough(uint64_t number);

    // The text of one line, and its reading; exposed for the tests of the format.
    static std::optional<std::string> intentLine(uint64_t number, const Intent& intent);
    static std::string endLine(uint64_t number, bool made);

private:
    // A line of m_text: an intent, read again when the records are asked for (so that only the text is kept
    // meanwhile), or the outcome of one.
    struct Line {
        uint64_t number = 0;
        std::size_t offset = 0;
        std::size_t size = 0;     // without its newline
        std::optional<bool> made; // none for an intent
    };

    // Moves an unreadable file out of the way if one is still there; false while it is.
    bool keepUnreadableAside_locked();
    // Appends a line, on a line of its own after a torn one.
    Expected<void, StorageError> append_locked(const std::string& line, bool flush);
    Expected<void, StorageError> rewrite_locked();

    const std::shared_ptr<FileStorage> m_storage;
    const std::optional<std::string> m_unreadableName;
    mutable std::mutex m_mutex;
    // The text of every line kept, in order, and where each is in it; forgotten lines stay in the text until
    // the next rewrite.
    std::string m_text;
    std::vector<Line> m_lines;
    uint64_t m_last = 0;
    bool m_writable = true;
    // The file holds exactly m_lines (no rewrite failed or is due since).
    bool m_clean = true;
    // The file ends in a line cut short, which a rewrite could not remove.
    bool m_torn = false;
    // The file under the name could not be read and is still there.
    bool m_unreadable = false;
    bool m_toldNotKept = false;
};

} // namespace orrinel
