#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace orrinel::visionimage {

// A picture as the model is handed it.
struct PreparedImage {
    std::string dataUrl; // "data:<type>;base64,..."
    int width = 0;       // of what is sent; 0 when the file went as it is
    int height = 0;
    bool decoded = false; // false: the file's own bytes, for the server to decode its own way

    // The file's own bytes (up to 32 MiB), typed after its extension; none when it cannot be read or is
    // larger.
    static std::optional<PreparedImage> asItIs(const std::filesystem::path& file);

    friend bool operator==(const PreparedImage&, const PreparedImage&) = default;
};

} // namespace orrinel::visionimage
