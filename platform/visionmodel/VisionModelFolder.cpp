#include "platform/visionmodel/VisionModelFolder.h"

#include "core/foundation/Json.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileDescriptor.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <set>
#include <unistd.h>

namespace orrinel {
namespace {

constexpr uint64_t largestSafetensorsHeader = 100u << 20;

Expected<json::Value, std::string> readObject(const std::filesystem::path& folder, const std::string& name) {
    std::string text;
    if (platform::readWholeFile((folder / name).string(), text)) {
        return unexpected(fmt::format("the model folder lacks \"{}\"", name));
    }
    auto value = json::parse(text);
    if (!value || !value->is_object()) {
        return unexpected(fmt::format("\"{}\" in the model folder is not a JSON object", name));
    }
    return std::move(*value);
}

bool readFully(int fd, char* into, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(fd, into + done, count - done);
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// A safetensors file begins with the length of its JSON header (8 bytes, little-endian) and the header.
Expected<int64_t, std::string> checkSafetensors(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    const platform::FileDescriptor opened(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    const int fd = opened.get();
    if (!opened) {
        return unexpected(fmt::format("the model folder lacks the weights file \"{}\"", name));
    }
    unsigned char length[8] = {};
    std::string header;
    bool readable = readFully(fd, reinterpret_cast<char*>(length), sizeof length);
    uint64_t headerLength = 0;
    for (int at = 7; at >= 0; --at) {
        headerLength = (headerLength << 8) | length[at];
    }
    if (readable && headerLength > 0 && headerLength <= largestSafetensorsHeader) {
        header.resize(headerLength);
        readable = readFully(fd, header.data(), header.size());
    } else {
        readable = false;
    }
    const auto parsed = readable ? json::parse(header) : std::nullopt;
    if (!parsed || !parsed->is_object()) {
        return unexpected(fmt::format("the weights file \"{}\" is not in the safetensors format", name));
    }
    std::error_code ignored;
    return static_cast<int64_t>(std::filesystem::file_size(file, ignored));
}

} // namespace

Expected<VisionModelFolder, std::string> inspectVisionModelFolder(const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        return unexpected(fmt::format("there is no model folder at {}", folder.string()));
    }
    auto config = readObject(folder, "config.json");
    if (!config) {
        return unexpected(config.error());
    }
    VisionModelFolder model;
    model.name = folder.filename().string();
    model.modelType = json::string(*config, "model_type").value_or("");
    if (model.modelType.empty()) {
        return unexpected(std::string("\"config.json\" names no model type"));
    }
    const json::Value* vision = json::field(*config, "vision_config");
    if (!vision || !vision->is_object()) {
        return unexpected(
            fmt::format("the model \"{}\" has no vision part: it cannot see pictures", model.modelType));
    }

    std::set<std::string> weightFiles;
    if (std::filesystem::exists(folder / "model.safetensors.index.json", error)) {
        auto index = readObject(folder, "model.safetensors.index.json");
        if (!index) {
            return unexpected(index.error());
        }
        const json::Value* map = json::field(*index, "weight_map");
        if (!map || !map->is_object() || map->empty()) {
            return unexpected(std::string("the weights index holds no weight map"));
        }
        for (const auto& [tensor, file] : map->items()) {
            if (!file.is_string()) {
                return unexpected(fmt::format("the weights index names no file for \"{}\"", tensor));
            }
            weightFiles.insert(file.get<std::string>());
        }
    } else {
        weightFiles.insert("model.safetensors");
    }
    for (const std::string& file : weightFiles) {
        if (file.find('/') != std::string::npos || file == ".." || file == ".") {
            return unexpected(fmt::format("the weights index names a file outside the folder: \"{}\"", file));
        }
        auto bytes = checkSafetensors(folder / file);
        if (!bytes) {
            return unexpected(bytes.error());
        }
        model.weightBytes += *bytes;
    }

    for (const char* name : {"tokenizer.json", "tokenizer_config.json"}) {
        if (auto object = readObject(folder, name); !object) {
            return unexpected(object.error());
        }
    }
    // Processor settings come in one of two files, or both.
    auto preprocessor = readObject(folder, "preprocessor_config.json");
    auto processor = readObject(folder, "processor_config.json");
    if (!preprocessor && !processor) {
        return unexpected(preprocessor.error());
    }
    for (const char* optional : {"generation_config.json", "special_tokens_map.json"}) {
        if (std::filesystem::exists(folder / optional, error)) {
            if (auto object = readObject(folder, optional); !object) {
                return unexpected(object.error());
            }
        }
    }
    return model;
}

} // namespace orrinel
