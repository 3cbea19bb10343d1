#pragma once

#include "platform/digest/EvpDigest.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orrinel {

// SHA-256 computed while the bytes go by, so a large file is never read twice.
class Sha256 {
public:
    using Digest = std::array<uint8_t, 32>;

    void update(std::string_view bytes);
    // Ends the computation; a new one starts afresh.
    Digest finish();

    // Each byte as two lower-case hexadecimal digits, 64 characters.
    static std::string hex(const Digest& digest);
    static std::string hexOf(std::string_view bytes);

private:
    EvpDigest m_digest{EvpDigest::Algorithm::sha256};
};

} // namespace orrinel
