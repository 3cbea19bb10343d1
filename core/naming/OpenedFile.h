#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

namespace orrinel {

// A file as the content extractor is to read it: opened by the file system once it found the file where it
// belongs, so that the reader reads that very file and not whatever its path leads to by the time it looks.
// Copies share the one open file, which is closed when the last of them goes.
class OpenedFile {
public:
    // A file known by its path alone, which the reader opens itself: one a tool or a test hands over
    // directly.
    explicit OpenedFile(std::filesystem::path url) : m_url(std::move(url)) {}
    // `descriptor` is open for reading and stays open for as long as `keeper`, shared by every copy, lives. A
    // file system without descriptors passes -1 and keeps its own record of the opened file in `keeper`.
    OpenedFile(std::filesystem::path url, int descriptor, std::shared_ptr<const void> keeper)
        : m_url(std::move(url)), m_descriptor(descriptor), m_keeper(std::move(keeper)) {}

    // Where the file lay when it was opened; its last component is the file's name.
    const std::filesystem::path& url() const { return m_url; }
    // The open file, none for a file known by its path alone.
    std::optional<int> descriptor() const {
        return m_keeper && m_descriptor >= 0 ? std::optional<int>(m_descriptor) : std::nullopt;
    }
    // What keeps the file open, as the file system that opened it gave it; none for a file known by its path
    // alone.
    const std::shared_ptr<const void>& keeper() const { return m_keeper; }

private:
    std::filesystem::path m_url;
    int m_descriptor = -1;
    std::shared_ptr<const void> m_keeper;
};

} // namespace orrinel
