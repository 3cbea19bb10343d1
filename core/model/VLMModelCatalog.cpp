#include "core/model/VLMModelCatalog.h"

#include <numeric>

namespace orrinel {

const VLMModelCatalog& VLMModelCatalog::photoModel() {
    static const VLMModelCatalog catalog{
        "mlx-community/LFM2-VL-450M-8bit",
        "2422c0686f1f1c6267640bc1f069ff4e8b06b8d0",
        "LFM Open License v1.0",
        {
            {"config.json", 8'174},
            {"model.safetensors", 559'614'320},
            {"model.safetensors.index.json", 45'180},
            {"tokenizer.json", 4'733'040},
            {"tokenizer_config.json", 92'279},
            {"special_tokens_map.json", 584},
            {"preprocessor_config.json", 535},
            {"processor_config.json", 436},
            {"chat_template.jinja", 434},
            {"generation_config.json", 132},
        },
    };
    return catalog;
}

int64_t VLMModelCatalog::totalBytes() const {
    return std::accumulate(files.begin(), files.end(), int64_t{0},
                           [](int64_t sum, const File& file) { return sum + file.bytes; });
}

std::string VLMModelCatalog::downloadURL(const File& file) const {
    std::string url(hubBaseURL);
    url += id;
    url += "/resolve/";
    url += revision;
    url += '/';
    url += file.name;
    return url;
}

std::string VLMModelCatalog::listingURL() const {
    std::string url(hubBaseURL);
    url += "api/models/";
    url += id;
    url += "/tree/";
    url += revision;
    url += "?recursive=true";
    return url;
}

} // namespace orrinel
