#pragma once

#include "app/shell/FolderAccess.h"

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace orrinel {

// The live folder access with its starts and stops written down ("start /a", "stop /a"), and with starts that
// fail for the folders it is told to refuse: for tests of the order in which access is held.
class RecordingFolderAccess final : public LiveFolderAccess {
public:
    explicit RecordingFolderAccess(std::set<std::filesystem::path> failingStarts = {})
        : m_failingStarts(std::move(failingStarts)) {}

    // Adds a line of the caller's own, such as the body's run.
    void note(std::string line);
    std::vector<std::string> lines() const;

protected:
    bool startAccessing(const std::filesystem::path& url) override;
    void stopAccessing(const std::filesystem::path& url) override;

private:
    const std::set<std::filesystem::path> m_failingStarts;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

} // namespace orrinel
