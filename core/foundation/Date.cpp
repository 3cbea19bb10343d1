#include "core/foundation/Date.h"

#include "core/foundation/IcuBridge.h"

#include <fmt/format.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <string>

namespace orrinel {
namespace {

std::unique_ptr<icu::GregorianCalendar> calendarIn(std::string_view timeZoneId) {
    icu::TimeZone* zone = icu::TimeZone::createTimeZone(icu_bridge::toUnicode(timeZoneId));
    if (*zone == icu::TimeZone::getUnknown()) {
        delete zone;
        zone = icu::TimeZone::getGMT()->clone();
    }
    UErrorCode status = U_ZERO_ERROR;
    // The calendar adopts the zone.
    auto calendar = std::make_unique<icu::GregorianCalendar>(zone, icu::Locale::getRoot(), status);
    // Proleptic Gregorian: no switch to the Julian calendar for old dates.
    calendar->setGregorianChange(-INFINITY, status);
    return calendar;
}

int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

} // namespace

std::string CalendarDay::isoText() const {
    return fmt::format("{:04}-{:02}-{:02}", year, month, day);
}

bool CalendarDay::isValid() const {
    return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

std::optional<CalendarDay> CalendarDay::fromIsoText(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    auto number = [&](std::size_t at, std::size_t length) -> std::optional<int> {
        int value = 0;
        const char* first = text.data() + at;
        const char* last = first + length;
        auto [end, error] = std::from_chars(first, last, value);
        if (error != std::errc() || end != last) {
            return std::nullopt;
        }
        return value;
    };
    auto year = number(0, 4);
    auto month = number(5, 2);
    auto day = number(8, 2);
    if (!year || !month || !day) {
        return std::nullopt;
    }
    CalendarDay result{*year, *month, *day};
    if (!result.isValid()) {
        return std::nullopt;
    }
    return result;
}

CalendarDay calendarDay(Date date, std::string_view timeZoneId) {
    // Making a zone and a calendar costs far more than reading a day from one, and callers ask for days in
    // the same zone again and again: each thread keeps the calendar of the zone it last used.
    thread_local std::string cachedZone;
    thread_local std::unique_ptr<icu::GregorianCalendar> cached;
    if (!cached || cachedZone != timeZoneId) {
        cached = calendarIn(timeZoneId);
        cachedZone = std::string(timeZoneId);
    }
    icu::GregorianCalendar* calendar = cached.get();
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(date.unixTime() * 1000.0, status);
    CalendarDay day;
    day.year = calendar->get(UCAL_EXTENDED_YEAR, status);
    day.month = calendar->get(UCAL_MONTH, status) + 1;
    day.day = calendar->get(UCAL_DATE, status);
    return day;
}

std::optional<Date> makeDate(int year, int month, int day, int hour, int minute, double second,
                             std::string_view timeZoneId) {
    if (!CalendarDay{year, month, day}.isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second >= 61) {
        return std::nullopt;
    }
    auto calendar = calendarIn(timeZoneId);
    calendar->clear();
    calendar->set(UCAL_EXTENDED_YEAR, year);
    calendar->set(UCAL_MONTH, month - 1);
    calendar->set(UCAL_DATE, day);
    calendar->set(UCAL_HOUR_OF_DAY, hour);
    calendar->set(UCAL_MINUTE, minute);
    const double whole = std::floor(second);
    calendar->set(UCAL_SECOND, static_cast<int32_t>(whole));
    UErrorCode status = U_ZERO_ERROR;
    const UDate millis = calendar->getTime(status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return Date::fromUnix(millis / 1000.0 + (second - whole));
}

} // namespace orrinel
