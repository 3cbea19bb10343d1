#pragma once

#include "core/foundation/Expected.h"

#include <filesystem>
#include <string>

namespace orrinel {

// What a downloaded vision-language model folder says about itself.
struct VisionModelFolder {
    std::string modelType;   // config.json's "model_type"
    std::string name;        // the folder's last path component
    int64_t weightBytes = 0; // of every weights file together
    friend bool operator==(const VisionModelFolder&, const VisionModelFolder&) = default;
};

// Checks that the folder holds a whole vision-language model: a configuration with a vision part, weights in
// the safetensors format (with their index when there is one), a tokenizer with its configuration and the
// processor settings; the error tells what is wrong.
Expected<VisionModelFolder, std::string> inspectVisionModelFolder(const std::filesystem::path& folder);

} // namespace orrinel
