#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orrinel {

// Where the history actions show a file: the preview window, and the file manager with the file selected.
// Both return at once. A reveal that no program on the desktop could show calls `failed` later, on the GUI
// thread, so that the person is told instead of left with nothing happening.
class FileViewer {
public:
    virtual ~FileViewer() = default;
    virtual void preview(const std::filesystem::path& file,
                         const std::optional<std::filesystem::path>& folder, const std::string& language) = 0;
    virtual void reveal(const std::filesystem::path& file, std::function<void()> failed) = 0;
};

// Writes the calls down, for tests; `opens` decides whether a reveal finds a program.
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
    void reveal(const std::filesystem::path& file, std::function<void()> failed) override {
        calls.push_back({"reveal", file, std::nullopt});
        if (!opens && failed) {
            failed();
        }
    }

    std::vector<Call> calls;
    // False: the desktop has no program to show the folder, and every reveal fails.
    bool opens = true;
};

} // namespace orrinel
