#pragma once

#include "adapters/vlm/HubFileDigest.h"
#include "platform/digest/Sha1.h"
#include "platform/digest/Sha256.h"

#include <cstdint>
#include <string_view>
#include <variant>

namespace orrinel {

// Checks content against its published digest while the bytes go by, so a large file is never read twice.
class HubFileCheck {
public:
    explicit HubFileCheck(HubFileDigest expected);

    void update(std::string_view bytes);
    int64_t received() const { return m_received; }
    // The bytes given so far are the whole published file: its size and its digest. Ends the check.
    bool matches();

private:
    HubFileDigest m_expected;
    std::variant<Sha256, Sha1> m_hasher;
    int64_t m_received = 0;
};

} // namespace orrinel
