#pragma once

#include "app/shell/FileViewer.h"

namespace orrinel {

// The shared preview window (QuickLook) and the freedesktop file manager.
class LiveFileViewer final : public FileViewer {
public:
    void preview(const std::filesystem::path& file, const std::optional<std::filesystem::path>& folder,
                 const std::string& language) override;
    void reveal(const std::filesystem::path& file, std::function<void()> failed) override;
};

} // namespace orrinel
