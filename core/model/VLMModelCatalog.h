#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orrinel {

// The one small vision-language model that is downloaded to caption photos: where it comes from and which
// files, of which sizes, make it up. The pinned commit fixes every file's content; what each must hash to is
// read from the hub's listing of that commit when the files are fetched.
struct VLMModelCatalog {
    struct File {
        std::string name;  // inside the repository; the same name on disk
        int64_t bytes = 0; // exact size
        friend bool operator==(const File&, const File&) = default;
    };

    std::string id;       // repository on the model hub, owner "/" name
    std::string revision; // pinned commit, 40 lower-case hexadecimal digits
    std::string licenseName;
    std::vector<File> files; // in download order

    // The model hub that the files are fetched from.
    static constexpr std::string_view hubBaseURL = "https://huggingface.co/";

    // The catalog the program uses.
    static const VLMModelCatalog& photoModel();

    int64_t totalBytes() const;
    // Decimal megabytes, remainder dropped.
    int64_t megabytes() const { return totalBytes() / 1'000'000; }
    // The hub's base URL, the id, "/resolve/", the revision, "/" and the file's name; nothing needs escaping.
    std::string downloadURL(const File& file) const;
    // The hub's base URL, "api/models/", the id, "/tree/", the revision and "?recursive=true": every file of
    // the repository at the revision, each with its size and digest.
    std::string listingURL() const;

    friend bool operator==(const VLMModelCatalog&, const VLMModelCatalog&) = default;
};

} // namespace orrinel
