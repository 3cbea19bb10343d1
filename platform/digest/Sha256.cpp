#include "platform/digest/Sha256.h"

namespace orrinel {

void Sha256::update(std::string_view bytes) {
    m_digest.update(bytes);
}

Sha256::Digest Sha256::finish() {
    Digest digest{};
    m_digest.finish(digest);
    return digest;
}

std::string Sha256::hex(const Digest& digest) {
    return EvpDigest::hex(digest);
}

std::string Sha256::hexOf(std::string_view bytes) {
    Sha256 hasher;
    hasher.update(bytes);
    return hex(hasher.finish());
}

} // namespace orrinel
