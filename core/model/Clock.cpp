#include "core/model/Clock.h"

#include "core/foundation/Numbers.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace orrinel {
namespace {

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

} // namespace

std::optional<Date> Clock::parseInternetDateTime(std::string_view text) {
    // yyyy-MM-ddTHH:mm:ss followed by Z or ±HH:mm
    if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':') {
        return std::nullopt;
    }
    const auto year = numbers::fixedDigits(text, 0, 4);
    const auto month = numbers::fixedDigits(text, 5, 2);
    const auto day = numbers::fixedDigits(text, 8, 2);
    const auto hour = numbers::fixedDigits(text, 11, 2);
    const auto minute = numbers::fixedDigits(text, 14, 2);
    const auto second = numbers::fixedDigits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) {
        return std::nullopt;
    }
    if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || *hour > 23 ||
        *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    int offsetSeconds = 0;
    const std::string_view zone = text.substr(19);
    if (zone == "Z") {
        offsetSeconds = 0;
    } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
        const auto offsetHours = numbers::fixedDigits(zone, 1, 2);
        const auto offsetMinutes = numbers::fixedDigits(zone, 4, 2);
        if (!offsetHours || !offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59) {
            return std::nullopt;
        }
        offsetSeconds = (*offsetHours * 3600 + *offsetMinutes * 60) * (zone[0] == '-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    const int64_t days = daysFromCivil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day));
    const int64_t unixSeconds = days * 86400 + *hour * 3600 + *minute * 60 + *second - offsetSeconds;
    return Date::fromUnix(static_cast<double>(unixSeconds));
}

Date Clock::requireInternetDateTime(std::string_view text) {
    const auto date = parseInternetDateTime(text);
    if (!date) {
        std::fprintf(stderr, "Not an internet date-time: %s\n", std::string(text).c_str());
        std::abort();
    }
    return *date;
}

} // namespace orrinel
