#include "platform/digest/Sha1.h"

namespace orrinel {

void Sha1::update(std::string_view bytes) {
    m_digest.update(bytes);
}

Sha1::Digest Sha1::finish() {
    Digest digest{};
    m_digest.finish(digest);
    return digest;
}

std::string Sha1::hex(const Digest& digest) {
    return EvpDigest::hex(digest);
}

std::string Sha1::hexOf(std::string_view bytes) {
    Sha1 hasher;
    hasher.update(bytes);
    return hex(hasher.finish());
}

} // namespace orrinel
