#pragma once

#include "platform/visionmodel/PreparedImage.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>

namespace orrinel {

// The caption model's picture preparation (image/VisionImage.h), reached through a module loaded on first
// use. Decoding pictures needs OpenCV, whose codecs bring GDAL and a long tail of libraries with them: linked
// into the program they cost about 30 MB of resident memory and a quarter of a second at every launch, even
// when no photo is ever captioned. The content reader's helper keeps its media readers in a module for the
// same reason.
class VisionImageModule {
public:
    static constexpr std::string_view fileName = "orrinel-vision-image.so";
    static constexpr const char* entrySymbol = "orrinel_vision_image";

    // What the module hands out.
    struct Entry {
        std::optional<visionimage::PreparedImage> (*prepare)(const std::filesystem::path& file,
                                                             double maxDimension);
    };

    // The module beside the running program.
    static VisionImageModule& besideProgram();

    // Loads nothing yet.
    explicit VisionImageModule(std::filesystem::path file) : m_file(std::move(file)) {}
    VisionImageModule(const VisionImageModule&) = delete;
    VisionImageModule& operator=(const VisionImageModule&) = delete;

    // The picture upright and scaled down, as JPEG. Without the module the file goes as it is, as a file that
    // cannot be decoded does; none only when the file cannot even be read.
    std::optional<visionimage::PreparedImage> prepare(const std::filesystem::path& file, double maxDimension);
    // Whether the module could be loaded; loads it when it was not tried yet.
    bool isAvailable();

private:
    const Entry* entry();

    const std::filesystem::path m_file;
    std::once_flag m_loaded;
    const Entry* m_entry = nullptr;
};

} // namespace orrinel
