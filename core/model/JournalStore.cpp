#include "core/model/JournalStore.h"

#include "core/foundation/Log.h"

#include <fmt/format.h>

#include <cmath>
#include <tuple>

namespace orrinel {

namespace {

constexpr std::string_view logCategory = "journal";

} // namespace

std::string JournalStore::unreadableFileName(Date readAt, std::string_view stem, std::string_view extension) {
    const double unix = std::isfinite(readAt.unixTime()) ? std::floor(readAt.unixTime()) : 0;
    const CalendarDay day = calendarDay(readAt, "UTC");
    const auto secondOfDay = static_cast<int64_t>(unix - 86400.0 * std::floor(unix / 86400.0));
    return fmt::format("{}.unreadable-{}T{:02}-{:02}-{:02}Z.{}", stem, day.isoText(), secondOfDay / 3600,
                       secondOfDay / 60 % 60, secondOfDay % 60, extension);
}

JournalStore::JournalStore(std::shared_ptr<FileStorage> storage, HistoryLimit limit, const Clock& clock)
    : m_storage(std::move(storage)), m_cached(limit, {}), m_failedReadAt(clock.now()),
      m_log(
          std::make_shared<WriteAheadLog>(m_storage, unreadableFileName(m_failedReadAt, "journal", "log"))) {
    // Said once at start, not only at each failed save, so that a history that cannot be kept is known before
    // the first file is taken.
    for (const std::string_view name : {fileName, renamedFileName, WriteAheadLog::fileName}) {
        if (auto problem = m_storage->writeProblem(name)) {
            log::error(logCategory,
                       "{} cannot be written ({}); renaming waits until the history can be written", name,
                       problem->description);
        }
    }
    if (auto renamed = m_storage->read(renamedFileName)) {
        if (auto stored = RenamedFiles::fromJsonText(*renamed)) {
            m_renamed = std::move(*stored);
        } else {
            // Kept like an unreadable journal: what it knew may be all that stops a second rename of a file.
            log::error(logCategory, "{} could not be read; starting without it and keeping the file",
                       renamedFileName);
            m_unreadableRenamed = std::move(renamed);
        }
    }
    auto bytes = m_storage->read(fileName);
    if (!bytes) {
        return;
    }
    if (auto stored = RenameJournal::fromJsonText(*bytes)) {
        m_cached = RenameJournal(limit, std::move(stored->entries));
        return;
    }
    log::error(logCategory,
               "{} could not be read; starting with an empty history and keeping "
               "the file",
               fileName);
    m_unreadableBytes = std::move(bytes);
}

std::optional<StorageError> JournalStore::writeProblem() const {
    for (const std::string_view name : {fileName, renamedFileName, WriteAheadLog::fileName}) {
        if (auto problem = m_storage->writeProblem(name)) {
            return problem;
        }
    }
    // A log that could not be read and is still in the way says why itself.
    if (!m_log->isWritable()) {
        return StorageError{fmt::format("{}: no record can be added now", WriteAheadLog::fileName)};
    }
    return std::nullopt;
}

RenameJournal JournalStore::journal() const {
    std::lock_guard lock(m_mutex);
    return m_cached;
}

void JournalStore::save(RenameJournal journal) {
    std::lock_guard lock(m_mutex);
    m_cached = std::move(journal);
    std::ignore = saveLocked(); // logged; callers of this form have no renames to guard
}

RenamedFiles JournalStore::renamedFiles() const {
    std::lock_guard lock(m_mutex);
    return m_renamed;
}

bool JournalStore::save(RenameJournal journal, RenamedFiles renamed, std::optional<uint64_t> loggedThrough) {
    std::lock_guard lock(m_mutex);
    m_cached = std::move(journal);
    // The record first: a crash between the two writes then leaves a file remembered without its entry, never
    // an entry whose file could be taken in again. A record already on disk as it is (after an undo, a change
    // of settings) is not written again.
    if (!m_renamedWritten || !(renamed == m_renamed)) {
        m_renamed = std::move(renamed);
        m_renamedWritten = false;
        if (m_unreadableRenamed && !keepUnreadableLocked(renamedFileName, "renamed", m_unreadableRenamed)) {
            // Left as it is until its bytes are kept.
        } else if (const auto text = m_renamed.toJsonText()) {
            if (auto written = m_storage->write(*text, renamedFileName); !written) {
                log::error(logCategory, "could not write {}: {}", renamedFileName,
                           written.error().description);
            } else {
                m_renamedWritten = true;
            }
        }
    }
    const bool journalSaved = saveLocked();
    if (!journalSaved || !m_renamedWritten) {
        return false;
    }
    if (loggedThrough) {
        if (auto forgotten = m_log->forgetThrough(*loggedThrough); !forgotten) {
            log::error(logCategory, "could not rewrite {}: {}", WriteAheadLog::fileName,
                       forgotten.error().description);
            return false;
        }
    }
    return true;
}

void JournalStore::setLimit(HistoryLimit limit) {
    std::lock_guard lock(m_mutex);
    m_cached.setLimit(limit);
    std::ignore = saveLocked(); // logged; a limit changes no file in a watched folder
}

bool JournalStore::keepUnreadableLocked(std::string_view file, std::string_view stem,
                                        std::optional<std::string>& bytes) {
    const std::string base = unreadableFileName(m_failedReadAt, stem);
    std::string name = base;
    // Never replace a file kept earlier (two failed reads within one second).
    for (int n = 2; m_storage->read(name); ++n) {
        name = base.substr(0, base.size() - 5) + "-" + std::to_string(n) + ".json";
    }
    if (auto stored = m_storage->write(*bytes, name); !stored) {
        log::error(logCategory, "could not keep the unreadable {} as {} ({}); leaving it in place", file,
                   name, stored.error().description);
        return false;
    }
    log::notice(logCategory, "kept the unreadable {} as {} before replacing it", file, name);
    bytes.reset();
    return true;
}

bool JournalStore::saveLocked() {
    if (m_unreadableBytes && !keepUnreadableLocked(fileName, "journal", m_unreadableBytes)) {
        return false;
    }
    if (!m_cached.isRecording()) {
        // Nothing of the history is to be kept: a file that will not go away holds no rename of this run.
        if (auto removed = m_storage->remove(fileName); !removed) {
            log::error(logCategory, "could not remove {}: {}", fileName, removed.error().description);
        }
        return true;
    }
    const auto text = m_cached.toJsonText();
    if (!text) {
        log::error(logCategory, "could not encode the journal; {} keeps its earlier content", fileName);
        return false;
    }
    if (auto written = m_storage->write(*text, fileName); !written) {
        log::error(logCategory, "could not write {}: {}", fileName, written.error().description);
        return false;
    }
    return true;
}

} // namespace orrinel
