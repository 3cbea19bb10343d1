#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace orrinel::testing {

// A downloaded vision-language model folder, small: real JSON files and a safetensors header with no tensors.
inline void writeVisionModelFolder(const std::filesystem::path& folder,
                                   const std::string& modelType = "lfm2-vl") {
    std::filesystem::create_directories(folder);
    const auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out << bytes;
    };
    write("config.json",
          R"({"model_type":")" + modelType + R"(","vision_config":{"hidden_size":8},"text_config":{}})");
    const std::string header = R"({"__metadata__":{"format":"mlx"}})";
    std::string weights(8, '\0');
    for (int at = 0; at < 8; ++at) {
        weights[at] = static_cast<char>((header.size() >> (8 * at)) & 0xff);
    }
    write("model.safetensors", weights + header);
    write("model.safetensors.index.json", R"({"metadata":{},"weight_map":{"a.weight":"model.safetensors"}})");
    write("tokenizer.json", R"({"version":"1.0","model":{"type":"BPE"}})");
    write("tokenizer_config.json", R"({"model_max_length":4096})");
    write("special_tokens_map.json", R"({"eos_token":"<|im_end|>"})");
    write("preprocessor_config.json", R"({"do_resize":true})");
    write("processor_config.json", R"({"processor_class":"Lfm2VlProcessor"})");
    write("chat_template.jinja", "{{ messages }}");
    write("generation_config.json", R"({"eos_token_id":7})");
}

} // namespace orrinel::testing
