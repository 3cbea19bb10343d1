#pragma once

#include <cstdint>
#include <string>

namespace orrinel {

// What the model hub publishes about one file of a repository at one commit, which a downloaded copy must
// match: its exact size, and either the SHA-256 of a large (LFS) file or the git blob id of a small one.
struct HubFileDigest {
    enum class Kind {
        sha256,      // of the content
        gitBlobSha1, // of "blob ", the size in decimal, a zero byte, then the content
    };

    Kind kind = Kind::sha256;
    std::string hex;   // lower-case: 64 digits for sha256, 40 for gitBlobSha1
    int64_t bytes = 0; // exact size of the content

    friend bool operator==(const HubFileDigest&, const HubFileDigest&) = default;
};

} // namespace orrinel
