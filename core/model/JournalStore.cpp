#include "core/model/JournalStore.h"

#include "core/foundation/Log.h"

#include <fmt/format.h>

#include <cmath>

namespace orrinel {

namespace {

constexpr std::string_view logCategory = "journal";

} // namespace

std::string JournalStore::unreadableFileName(Date readAt) {
    const double unix = std::isfinite(readAt.unixTime()) ? std::floor(readAt.unixTime()) : 0;
    const CalendarDay day = calendarDay(readAt, "UTC");
    const auto secondOfDay = static_cast<int64_t>(unix - 86400.0 * std::floor(unix / 86400.0));
    return fmt::format("journal.unreadable-{}T{:02}-{:02}-{:02}Z.json", day.isoText(), secondOfDay / 3600,
                       secondOfDay / 60 % 60, secondOfDay % 60);
}

JournalStore::JournalStore(std::shared_ptr<FileStorage> storage, HistoryLimit limit, const Clock& clock)
    : m_storage(std::move(storage)), m_cached(limit, {}) {
    // Said once at start, not only at each failed save, so that a history that will not be kept is known
    // before the first rename.
    for (const std::string_view name : {fileName, renamedFileName}) {
        if (auto problem = m_storage->writeProblem(name)) {
            log::error(logCategory, "{} cannot be written ({}); renames made now will not be remembered",
                       name, problem->description);
        }
    }
    if (auto renamed = m_storage->read(renamedFileName)) {
        if (auto stored = RenamedFiles::fromJsonText(*renamed)) {
            m_renamed = std::move(*stored);
        } else {
            // It holds no history of the user's: the next save writes it anew.
            log::error(logCategory, "{} could not be read; starting without it", renamedFileName);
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
    m_failedReadAt = clock.now();
    log::error(logCategory,
               "{} could not be read; starting with an empty history and keeping "
               "the file",
               fileName);
    m_unreadableBytes = std::move(bytes);
}

RenameJournal JournalStore::journal() const {
    std::lock_guard lock(m_mutex);
    return m_cached;
}

void JournalStore::save(RenameJournal journal) {
    std::lock_guard lock(m_mutex);
    m_cached = std::move(journal);
    saveLocked();
}

RenamedFiles JournalStore::renamedFiles() const {
    std::lock_guard lock(m_mutex);
    return m_renamed;
}

void JournalStore::save(RenameJournal journal, RenamedFiles renamed) {
    std::lock_guard lock(m_mutex);
    m_cached = std::move(journal);
    // The record first: a crash between the two writes then leaves a file remembered without its entry, never
    // an entry whose file could be taken in again. A record already on disk as it is (after an undo, a change
    // of settings) is not written again.
    if (!m_renamedWritten || !(renamed == m_renamed)) {
        m_renamed = std::move(renamed);
        m_renamedWritten = false;
        if (const auto text = m_renamed.toJsonText()) {
            if (auto written = m_storage->write(*text, renamedFileName); !written) {
                log::error(logCategory, "could not write {}: {}", renamedFileName,
                           written.error().description);
            } else {
                m_renamedWritten = true;
            }
        }
    }
    saveLocked();
}

void JournalStore::setLimit(HistoryLimit limit) {
    std::lock_guard lock(m_mutex);
    m_cached.setLimit(limit);
    saveLocked();
}

bool JournalStore::keepUnreadableLocked() {
    const std::string base = unreadableFileName(m_failedReadAt);
    std::string name = base;
    // Never replace a file kept earlier (two failed reads within one second).
    for (int n = 2; m_storage->read(name); ++n) {
        name = base.substr(0, base.size() - 5) + "-" + std::to_string(n) + ".json";
    }
    if (auto stored = m_storage->write(*m_unreadableBytes, name); !stored) {
        log::error(logCategory, "could not keep the unreadable {} as {} ({}); leaving it in place", fileName,
                   name, stored.error().description);
        return false;
    }
    log::notice(logCategory, "kept the unreadable {} as {} before replacing it", fileName, name);
    m_unreadableBytes.reset();
    return true;
}

void JournalStore::saveLocked() {
    if (m_unreadableBytes && !keepUnreadableLocked()) {
        return;
    }
    if (!m_cached.isRecording()) {
        if (auto removed = m_storage->remove(fileName); !removed) {
            log::error(logCategory, "could not remove {}: {}", fileName, removed.error().description);
        }
        return;
    }
    const auto text = m_cached.toJsonText();
    if (!text) {
        log::error(logCategory, "could not encode the journal; {} keeps its earlier content", fileName);
        return;
    }
    if (auto written = m_storage->write(*text, fileName); !written) {
        log::error(logCategory, "could not write {}: {}", fileName, written.error().description);
    }
}

} // namespace orrinel
