#include "core/naming/DateStyle.h"

#include "core/foundation/RawValue.h"

#include <fmt/format.h>

#include <charconv>
#include <vector>

namespace orrinel {
namespace {

constexpr std::array<std::string_view, 12> monthAbbreviations{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// An optional "+" and at least one ASCII digit, within the signed 64-bit range.
std::optional<int64_t> readPiece(std::string_view piece) {
    if (!piece.empty() && piece.front() == '+') {
        piece.remove_prefix(1);
    }
    if (piece.empty()) {
        return std::nullopt;
    }
    for (char c : piece) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    int64_t value = 0;
    auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (error != std::errc() || end != piece.data() + piece.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

const std::array<DateStyle, 6>& DateStyle::allCases() {
    static const std::array<DateStyle, 6> cases{isoDayLast, isoDayFirst,  dotted,
                                                monthDay,   yearMonthDay, yearMonth};
    return cases;
}

std::string_view DateStyle::rawValue() const {
    switch (m_value) {
    case isoDayLast:
        return "isoDayLast";
    case isoDayFirst:
        return "isoDayFirst";
    case dotted:
        return "dotted";
    case monthDay:
        return "monthDay";
    case yearMonthDay:
        return "yearMonthDay";
    case yearMonth:
        break;
    }
    return "yearMonth";
}

std::optional<DateStyle> DateStyle::fromRawValue(std::string_view raw) {
    return caseWithRawValue<DateStyle>(raw);
}

std::string DateStyle::format(std::string_view dateText) const {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= dateText.size()) {
        const std::size_t hyphen = dateText.find('-', start);
        const std::size_t end = hyphen == std::string_view::npos ? dateText.size() : hyphen;
        if (end > start) {
            pieces.push_back(dateText.substr(start, end - start));
        }
        if (hyphen == std::string_view::npos) {
            break;
        }
        start = hyphen + 1;
    }
    const std::string unchanged(dateText);
    if (pieces.size() != 3) {
        return unchanged;
    }
    const auto year = readPiece(pieces[0]);
    const auto month = readPiece(pieces[1]);
    const auto day = readPiece(pieces[2]);
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31) {
        return unchanged;
    }
    const std::string_view abbreviation = monthAbbreviations[static_cast<std::size_t>(*month - 1)];
    switch (m_value) {
    case isoDayLast:
        return fmt::format("{:04}-{:02}-{:02}", *year, *month, *day);
    case isoDayFirst:
        return fmt::format("{:04}-{:02}-{:02}", *year, *day, *month);
    case dotted:
        return fmt::format("{:02}.{:02}.{:04}", *day, *month, *year);
    case monthDay:
        return fmt::format("{} {}", abbreviation, *day);
    case yearMonthDay:
        return fmt::format("{} {} {}", *year, abbreviation, *day);
    case yearMonth:
        break;
    }
    return fmt::format("{} {}", *year, abbreviation);
}

} // namespace orrinel
