#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace orrinel {

// A point in time: seconds since 2001-01-01 00:00:00 UTC, the form persisted in JSON.
struct Date {
    static constexpr double unixOffset = 978307200.0;

    double secondsSinceReferenceDate = 0;

    static constexpr Date fromUnix(double unixSeconds) { return Date{unixSeconds - unixOffset}; }
    constexpr double unixTime() const { return secondsSinceReferenceDate + unixOffset; }
    constexpr Date adding(double seconds) const { return Date{secondsSinceReferenceDate + seconds}; }
    constexpr double secondsSince(Date other) const {
        return secondsSinceReferenceDate - other.secondsSinceReferenceDate;
    }

    friend constexpr auto operator<=>(const Date&, const Date&) = default;
};

// A day of the Gregorian calendar.
struct CalendarDay {
    int year = 2001;
    int month = 1;
    int day = 1;

    // "YYYY-MM-DD", the form in which days travel through the naming pipeline.
    std::string isoText() const;
    static std::optional<CalendarDay> fromIsoText(std::string_view text);
    bool isValid() const;

    friend constexpr auto operator<=>(const CalendarDay&, const CalendarDay&) = default;
};

// The calendar day on which the date falls in the given IANA time zone; an unknown zone counts as UTC.
CalendarDay calendarDay(Date date, std::string_view timeZoneId);

// The moment at which the given local wall-clock time occurs in the zone; none for impossible fields.
std::optional<Date> makeDate(int year, int month, int day, int hour, int minute, double second,
                             std::string_view timeZoneId);

} // namespace orrinel
