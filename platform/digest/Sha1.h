#pragma once

#include "platform/digest/EvpDigest.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orrinel {

// SHA-1 computed while the bytes go by. Only for identifying content the way git names it (a blob's id),
// never as protection of its own: what it checks was published over an authenticated connection.
class Sha1 {
public:
    using Digest = std::array<uint8_t, 20>;

    void update(std::string_view bytes);
    // Ends the computation; a new one starts afresh.
    Digest finish();

    // Each byte as two lower-case hexadecimal digits, 40 characters.
    static std::string hex(const Digest& digest);
    static std::string hexOf(std::string_view bytes);

private:
    EvpDigest m_digest{EvpDigest::Algorithm::sha1};
};

} // namespace orrinel
