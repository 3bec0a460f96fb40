/*
 * Keeps year, month and day as the primary values and computes the weekday and the day of the year
 * from them. The field constructors and addDays end in normalize, so both derived fields are right
 * after either. dayOfYear feeds dayNumber, which feeds dayOfWeek, and the three share the month
 * and leap-year helpers, which work in 64 bits. Formatting reads the stored fields, the derived
 * ones included, and recomputes nothing.
 */
#include "Base/DateTime.h"

#include <cstdio>
#include <ctime>
#include <tuple>

#include "Base/String.h"

namespace {

constexpr int32_t kDaysPerMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr const char* kMonthNames[12] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
constexpr const char* kShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kWeekdayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
constexpr const char* kShortWeekdayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Every run of 400 Gregorian years, starting at any month, has this many days.
constexpr int64_t kDaysPer400Years = 146097;

bool isValidMonth(int64_t month) {
    return month >= 1 && month <= 12;
}

// Division rounding toward minus infinity, so the leap-year count stays right before year 1.
int64_t floorDivide(int64_t a, int64_t b) {
    // C++ division truncates toward zero, so one is taken off when there is a remainder and the
    // signs differ: -1 / 4 gives 0 and becomes -1, while -4 / 4 stays -1.
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

bool isLeap(int64_t fullYear) {
    return (fullYear % 4 == 0 && fullYear % 100 != 0) || fullYear % 400 == 0;
}

// year counts from 1900; a month outside 1 to 12 has no days.
int64_t daysIn(int64_t month, int64_t year) {
    if (!isValidMonth(month)) {
        return 0;
    }
    return kDaysPerMonth[month - 1] + (month == 2 && isLeap(year + 1900) ? 1 : 0);
}

// An index out of range gives an empty string, not null: formatDate takes a null name to mean a
// number and would use the token's format, which is null for names.
const char* nameIn(const char* const* names, int64_t count, int64_t index) {
    return index >= 0 && index < count ? names[index] : "";
}

}  // namespace

omDateTime omDateTime::now() {
    const std::time_t t = std::time(nullptr);
    // localtime_r need not notice a changed TZ on its own.
    tzset();
    std::tm local{};
    localtime_r(&t, &local);
    // The C library supplies weekday and day of the year, so normalize is not called. tm_mon and
    // tm_yday count from 0 and get 1 added; tm_year already counts from 1900.
    omDateTime d;
    d.seconds = local.tm_sec;
    d.minutes = local.tm_min;
    d.hours = local.tm_hour;
    d.day = local.tm_mday;
    d.month = local.tm_mon + 1;
    d.year = local.tm_year;
    d.weekday = local.tm_wday;
    d.yearDay = local.tm_yday + 1;
    return d;
}

omDateTime::omDateTime(int32_t fullYear, int32_t month, int32_t day)
    : omDateTime(fullYear, month, day, 0, 0, 0) {}

omDateTime::omDateTime(int32_t fullYear, int32_t month, int32_t day, int32_t hour, int32_t minute,
                       int32_t second)
    : seconds(second),
      minutes(minute),
      hours(hour),
      day(day),
      month(month),
      year(static_cast<int32_t>(int64_t(fullYear) - 1900)) {
    normalize();
}

bool omDateTime::operator==(const omDateTime& other) const {
    return std::tie(year, month, day, hours, minutes, seconds) ==
           std::tie(other.year, other.month, other.day, other.hours, other.minutes, other.seconds);
}

// Compares yearDay in place of month and day, so after a direct assignment to those fields
// normalize must run before dates are ordered; equality does not depend on it.
bool omDateTime::operator<(const omDateTime& other) const {
    return std::tie(year, yearDay, hours, minutes, seconds) <
           std::tie(other.year, other.yearDay, other.hours, other.minutes, other.seconds);
}

bool omDateTime::operator<=(const omDateTime& other) const {
    return std::tie(year, yearDay, hours, minutes, seconds) <=
           std::tie(other.year, other.yearDay, other.hours, other.minutes, other.seconds);
}

// The day may leave the month's range when n is added; the loops bring it back by moving month and
// year. One day back from 1 March 2024 makes the day 0, February's 29 days are added, and the
// result is 29 February.
void omDateTime::addDays(int32_t n) {
    int64_t d = int64_t(day) + n;
    int64_t m = month;
    int64_t y = year;
    if (n < 0) {
        // Back month by month: the previous month's days are added until the day is positive.
        if (isValidMonth(m) && d + kDaysPer400Years <= 0) {
            // Whole 400-year cycles are skipped at once to keep the loop short. The day stays at 0
            // or below, so the loop still enters the previous month: -146097 becomes 0 with the
            // year 400 lower.
            const int64_t cycles = -d / kDaysPer400Years;
            d += cycles * kDaysPer400Years;
            y -= 400 * cycles;
        }
        while (d <= 0) {
            if (--m < 1) {
                m = 12;
                --y;
            }
            d += daysIn(m, y);
        }
    } else {
        // Forward month by month: the current month's days are taken off while the day exceeds them.
        if (isValidMonth(m) && d > kDaysPer400Years + 31) {
            // Subtracting 32 first leaves a day of at least 32, more than any month holds, so the
            // loop below still does the last steps: 146129 becomes 32 with the year 400 higher.
            const int64_t cycles = (d - 32) / kDaysPer400Years;
            d -= cycles * kDaysPer400Years;
            y += 400 * cycles;
        }
        // A month outside 1 to 12 has 0 days, so a positive day passes through it until a real
        // month is reached.
        while (d > daysIn(m, y)) {
            d -= daysIn(m, y);
            if (++m > 12) {
                m = 1;
                ++y;
            }
        }
    }
    day = static_cast<int32_t>(d);
    month = static_cast<int32_t>(m);
    year = static_cast<int32_t>(y);
    normalize();
}

void omDateTime::subtractDays(int32_t n) {
    if (n == INT32_MIN) {
        // -n does not fit; move in two steps.
        addDays(INT32_MAX);
        // 2147483647 + 1 days make up the 2147483648 that INT32_MIN gives once negated.
        addDays(1);
        return;
    }
    addDays(-n);
}

bool omDateTime::isLeapYear() const {
    return isLeap(int64_t(year) + 1900);
}

int32_t omDateTime::daysInMonth() const {
    return static_cast<int32_t>(daysIn(month, year));
}

int32_t omDateTime::dayOfYear() const {
    int64_t days = day;
    // The number of whole months to add, held to 0 to 12 so that month 13 counts one full year and
    // no more. 1 March 2024 gives 31 + 29 + 1 = 61.
    const int64_t before = month < 1 ? 0 : month > 12 ? 12 : month - 1;
    for (int64_t m = 1; m <= before; ++m) {
        days += daysIn(m, year);
    }
    return static_cast<int32_t>(days);
}

int64_t omDateTime::leapYearsBefore(int64_t fullYear) {
    // Multiples of 4, less those of 100, plus those of 400, up to the year before: for 1900 that
    // is 474 - 18 + 4 = 460.
    const int64_t y = fullYear - 1;
    return floorDivide(y, 4) - floorDivide(y, 100) + floorDivide(y, 400);
}

int64_t omDateTime::dayNumber() const {
    // 1 January 1900 gives 0 + 1 + 460 + 2414559 = 2415020.
    return 365 * int64_t(year) + dayOfYear() + leapYearsBefore(int64_t(year) + 1900) + 2414559;
}

int32_t omDateTime::dayOfWeek() const {
    // Adding 2 makes Sunday fall on 0: 2415020 + 2 leaves 1 modulo 7, and 1 January 1900 was a
    // Monday. A negative sum leaves a negative remainder, hence the 7 added next.
    const int64_t w = (dayNumber() + 2) % 7;
    return static_cast<int32_t>(w < 0 ? w + 7 : w);
}

void omDateTime::normalize() {
    weekday = dayOfWeek();
    yearDay = dayOfYear();
}

namespace {

enum class Value {
    ShortYear,
    Year,
    Month,
    Day,
    YearDay,
    ShortMonthName,
    MonthName,
    ShortWeekdayName,
    WeekdayName,
    Hours,
    Minutes,
    Seconds
};

struct DateToken {
    char16_t letter;
    Value value;
    const char* format;  // of numbers
};

// Replaced one kind after another, in this order.
constexpr DateToken kDateTokens[] = {
    {u'y', Value::ShortYear, "%02lld"},
    {u'Y', Value::Year, "%4lld"},
    {u'm', Value::Month, "%lld"},
    {u'M', Value::Month, "%02lld"},
    {u'd', Value::Day, "%lld"},
    {u'D', Value::Day, "%02lld"},
    {u'j', Value::YearDay, "%lld"},
    {u'J', Value::YearDay, "%03lld"},
    {u'x', Value::ShortMonthName, nullptr},
    {u'X', Value::MonthName, nullptr},
    {u'w', Value::ShortWeekdayName, nullptr},
    {u'W', Value::WeekdayName, nullptr},
    {u'H', Value::Hours, "%02lld"},
    {u'N', Value::Minutes, "%02lld"},
    {u'S', Value::Seconds, "%02lld"},
};

}  // namespace

omString::IString omDateTime::formatDate(const omString::IString& pattern) const {
    omString::IString text;
    text = pattern;
    // Text put in for one kind is searched again for the kinds after it, so the table's order is
    // part of the result.
    for (const DateToken& token : kDateTokens) {
        const char16_t tokenText[] = {u'%', token.letter, 0};
        int at = text.find(tokenText);
        if (at < 0) {
            continue;
        }
        const char* name = nullptr;
        long long number = 0;
        switch (token.value) {
            case Value::ShortYear:
                number = (int64_t(year) + 1900) % 100;
                break;
            case Value::Year:
                number = int64_t(year) + 1900;
                break;
            case Value::Month:
                number = month;
                break;
            case Value::Day:
                number = day;
                break;
            case Value::YearDay:
                number = yearDay;
                break;
            case Value::ShortMonthName:
                name = nameIn(kShortMonthNames, 12, int64_t(month) - 1);
                break;
            case Value::MonthName:
                name = nameIn(kMonthNames, 12, int64_t(month) - 1);
                break;
            case Value::ShortWeekdayName:
                name = nameIn(kShortWeekdayNames, 7, weekday);
                break;
            case Value::WeekdayName:
                name = nameIn(kWeekdayNames, 7, weekday);
                break;
            case Value::Hours:
                number = hours;
                break;
            case Value::Minutes:
                number = minutes;
                break;
            case Value::Seconds:
                number = seconds;
                break;
        }
        char digits[32];
        if (!name) {
            std::snprintf(digits, sizeof digits, token.format, number);
            name = digits;
        }
        const omString::IString value(name, omString::kLocaleEncoding);
        // Each replacement restarts the search from the beginning; only an occurrence that begins
        // with a percent sign just before the replaced place can be new, so the search resumes there.
        while (at >= 0) {
            text.replace(static_cast<unsigned>(at), 2, value);
            at = text.find(tokenText, at > 0 ? static_cast<unsigned>(at - 1) : 0u);
        }
    }
    return text;
}
