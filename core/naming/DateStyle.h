#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orrinel {

// How "{date}" is written into a file name. Dates travel through the pipeline as "YYYY-MM-DD" texts and are
// written in the user's style only just before the template is filled.
class DateStyle {
public:
    enum Value : uint8_t { isoDayLast, isoDayFirst, dotted, monthDay, yearMonthDay, yearMonth };

    constexpr DateStyle(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    static std::optional<DateStyle> fromRawValue(std::string_view raw);
    static const std::array<DateStyle, 6>& allCases();
    std::string_view rawValue() const;

    // The date text written in this style; any text that is not a year-month-day date comes back unchanged.
    std::string format(std::string_view dateText) const;
    // "2026-07-14" in this style, as the settings show it.
    std::string example() const { return format("2026-07-14"); }
    // True for the styles in which the year comes first and names sort by date.
    bool sortsByDate() const {
        return m_value == isoDayLast || m_value == yearMonthDay || m_value == yearMonth;
    }

private:
    Value m_value;
};

} // namespace orrinel
