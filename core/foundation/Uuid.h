#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orrinel {

// A UUID, written in upper case (as persisted) and read in either case.
class Uuid {
public:
    Uuid() = default;
    explicit Uuid(const std::array<uint8_t, 16>& bytes) : m_bytes(bytes) {}

    static Uuid random();
    static std::optional<Uuid> parse(std::string_view text);

    std::string string() const;
    const std::array<uint8_t, 16>& bytes() const { return m_bytes; }

    friend auto operator<=>(const Uuid&, const Uuid&) = default;

private:
    std::array<uint8_t, 16> m_bytes{};
};

} // namespace orrinel

template <> struct std::hash<orrinel::Uuid> {
    std::size_t operator()(const orrinel::Uuid& id) const noexcept {
        std::size_t h = 1469598103934665603ull;
        for (uint8_t b : id.bytes()) {
            h = (h ^ b) * 1099511628211ull;
        }
        return h;
    }
};
