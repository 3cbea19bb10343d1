#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orrinel {

// Where the history actions show a file: the preview window, and the file manager with the file selected.
// Both return at once; neither reports back.
class FileViewer {
public:
    virtual ~FileViewer() = default;
    virtual void preview(const std::filesystem::path& file,
                         const std::optional<std::filesystem::path>& folder, const std::string& language) = 0;
    virtual void reveal(const std::filesystem::path& file) = 0;
};

// Writes the calls down, for tests.
class RecordingFileViewer final : public FileViewer {
public:
    struct Call {
        std::string what; // "preview" or "reveal"
        std::filesystem::path file;
        std::optional<std::filesystem::path> folder;
        friend bool operator==(const Call&, const Call&) = default;
    };

    void preview(const std::filesystem::path& file, const std::optional<std::filesystem::path>& folder,
                 const std::string&) override {
        calls.push_back({"preview", file, folder});
    }
    void reveal(const std::filesystem::path& file) override {
        calls.push_back({"reveal", file, std::nullopt});
    }

    std::vector<Call> calls;
};

} // namespace orrinel
