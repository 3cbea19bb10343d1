/*
 * Writes folder starts, stops and the caller's own notes into one list in the order they happen,
 * under one mutex.
 */
#include "app/shell/RecordingFolderAccess.h"

namespace orrinel {

void RecordingFolderAccess::note(std::string line) {
    std::lock_guard lock(m_mutex);
    m_lines.push_back(std::move(line));
}

std::vector<std::string> RecordingFolderAccess::lines() const {
    std::lock_guard lock(m_mutex);
    // The copy is made under the lock, so lines added later do not change it.
    return m_lines;
}

bool RecordingFolderAccess::startAccessing(const std::filesystem::path& url) {
    const bool started = !m_failingStarts.contains(url);
    note((started ? "start " : "failed start ") + url.string());
    return started;
}

void RecordingFolderAccess::stopAccessing(const std::filesystem::path& url) {
    note("stop " + url.string());
}

} // namespace orrinel
