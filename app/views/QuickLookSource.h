#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace orrinel {

// What the preview window shows: the one file of the last successful preview.
struct QuickLookSource {
    std::vector<std::filesystem::path> urls;

    int64_t numberOfPreviewItems() const { return static_cast<int64_t>(urls.size()); }
    std::optional<std::filesystem::path> previewItemAt(int64_t index) const {
        if (index < 0 || index >= numberOfPreviewItems()) {
            return std::nullopt;
        }
        return urls[static_cast<std::size_t>(index)];
    }
};

} // namespace orrinel
