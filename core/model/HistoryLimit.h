#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace orrinel {

// How many renames the journal keeps.
class HistoryLimit {
public:
    enum Value : uint8_t { none, hundred, twoHundred, fiveHundred };

    constexpr HistoryLimit(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    static constexpr std::optional<HistoryLimit> fromRawValue(int64_t raw) {
        switch (raw) {
        case 0:
            return HistoryLimit(none);
        case 100:
            return HistoryLimit(hundred);
        case 200:
            return HistoryLimit(twoHundred);
        case 500:
            return HistoryLimit(fiveHundred);
        default:
            return std::nullopt;
        }
    }
    static constexpr std::array<HistoryLimit, 4> allCases() {
        return {none, hundred, twoHundred, fiveHundred};
    }

    constexpr int rawValue() const {
        constexpr int raw[] = {0, 100, 200, 500};
        return raw[m_value];
    }
    constexpr bool keepsHistory() const { return m_value != none; }

private:
    Value m_value;
};

} // namespace orrinel
