#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace orrinel {

// One of OpenSSL's message digests, fed piece by piece; Sha256 and Sha1 each keep one.
class EvpDigest {
public:
    enum class Algorithm { sha256, sha1 };

    explicit EvpDigest(Algorithm algorithm);
    ~EvpDigest();
    EvpDigest(EvpDigest&&) noexcept;
    EvpDigest& operator=(EvpDigest&&) noexcept;

    void update(std::string_view bytes);
    // Writes the digest into `digest` (its size is the algorithm's) and starts afresh.
    void finish(std::span<uint8_t> digest);

    // Each byte as two lower-case hexadecimal digits.
    static std::string hex(std::span<const uint8_t> digest);

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

} // namespace orrinel
