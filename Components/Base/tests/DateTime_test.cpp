/*
 * Checks calendar arithmetic on a date and time whose weekday and day of the year are derived from
 * year, month and day. Known dates fix the derived fields, and stepping day by day is compared
 * with the C library over long spans, including years before 1. Shifts by days must leave the time
 * of day alone, whatever the time zone. Reading the current time does depend on the zone, so a
 * scope object switches TZ and restores it. Comparison and text formatting are covered by tables.
 */
#include "Base/DateTime.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>

#include "Base/String.h"

namespace {

using omString::IString;

// Switches the process time zone for one scope and back after.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone) {
        const char* previous = std::getenv("TZ");
        // Remembers whether TZ was set at all, since an unset variable must be removed again and
        // not set to an empty text. The value is copied because setenv may invalidate the pointer
        // from getenv.
        m_hadZone = previous != nullptr;
        if (m_hadZone)
            m_previous = previous;
        setenv("TZ", zone, 1);
        // Makes the C library read TZ again; changing the variable alone need not reach its local
        // time functions.
        tzset();
    }
    ~TimeZoneScope() {
        if (m_hadZone)
            setenv("TZ", m_previous.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // A copy would restore the zone a second time, possibly while another scope is in force.
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    bool m_hadZone = false;
    std::string m_previous;
};

struct Ymd {
    int year, month, day;
};

void expectDate(const omDateTime& d, Ymd want, const std::string& what) {
    // The object stores years counted from 1900, while its constructor and the tables here use
    // full years.
    EXPECT_EQ(d.year + 1900, want.year) << what;
    EXPECT_EQ(d.month, want.month) << what;
    EXPECT_EQ(d.day, want.day) << what;
}

TEST(DateTime, LeapYearsAndMonthLengths) {
    struct Case {
        int year;
        bool leap;
    };
    for (Case c : {Case{2000, true}, Case{2400, true}, Case{1900, false}, Case{2100, false}, Case{2024, true},
                   Case{2023, false}}) {
        const omDateTime february(c.year, 2, 1);
        EXPECT_EQ(february.isLeapYear(), c.leap) << c.year;
        EXPECT_EQ(february.daysInMonth(), c.leap ? 29 : 28) << c.year;
        EXPECT_EQ(omDateTime(c.year, 12, 31).dayOfYear(), c.leap ? 366 : 365) << c.year;
    }
    // 2023 / 4 = 505, less 20 centuries, plus 5 multiples of 400, is 490.
    EXPECT_EQ(omDateTime::leapYearsBefore(2024), 490);
    // Before year 1 the count runs backwards: year 0 and -4 are leap years, -100 is not.
    EXPECT_EQ(omDateTime::leapYearsBefore(1), 0);
    EXPECT_EQ(omDateTime::leapYearsBefore(0), -1);
    EXPECT_EQ(omDateTime::leapYearsBefore(-4), -2);
    // From -100 up to 0 there are 26 multiples of 4, and -100 itself does not count.
    EXPECT_EQ(omDateTime::leapYearsBefore(-100), -25);
    EXPECT_EQ(omDateTime(2023, 4, 1).daysInMonth(), 30);
}

TEST(DateTime, DerivedFieldsOfKnownDates) {
    struct Case {
        Ymd date;
        int weekday;
        int yearDay;
        long long julianDay;
    };
    const Case cases[] = {
        {{2024, 1, 1}, 1, 1, 2460311},
        {{2023, 1, 1}, 0, 1, 2459946},
        {{2000, 1, 1}, 6, 1, 2451545},
        {{2000, 2, 29}, 2, 60, 2451604},
        {{2000, 12, 31}, 0, 366, 2451910},
        {{1900, 1, 1}, 1, 1, 2415021},
        {{2024, 3, 5}, 2, 65, 2460375},
        {{1776, 7, 4}, 4, 186, 2369916},
        // Around and before year 1; year 0 is a leap year.
        {{1, 1, 1}, 1, 1, 1721426},
        {{0, 12, 31}, 0, 366, 1721425},
        {{0, 1, 1}, 6, 1, 1721060},
        {{-1, 12, 31}, 5, 365, 1721059},
        {{-400, 3, 1}, 3, 61, 1575023},
    };
    for (const Case& c : cases) {
        const omDateTime d(c.date.year, c.date.month, c.date.day);
        const std::string what = std::to_string(c.date.year) + "-" + std::to_string(c.date.month) + "-" +
                                 std::to_string(c.date.day);
        EXPECT_EQ(d.weekday, c.weekday) << what;
        EXPECT_EQ(d.yearDay, c.yearDay) << what;
        // The day number is one less than the Julian day: 1 January 2000 gives 2451544.
        EXPECT_EQ(d.dayNumber() + 1, c.julianDay) << what;
    }
}

// Every day from 1900 to 2100, and from 800 BC across year 0 to 843 AD, one step at a time, against
// the C library's civil calendar; the day number grows by one each day.
TEST(DateTime, SteppingDayByDayFollowsTheCalendar) {
    const struct {
        int fullYear;
        int days;
    } spans[] = {{1900, 73050}, {-800, 600000}};
    for (const auto& span : spans) {
        SCOPED_TRACE(span.fullYear);
        omDateTime d(span.fullYear, 1, 1, 13, 14, 15);
        std::tm start{};
        start.tm_year = span.fullYear - 1900;
        start.tm_mday = 1;
        start.tm_hour = 12;
        // timegm reads the fields as UTC, where no clock change occurs, so adding 86400 always
        // lands on noon of the next day.
        std::time_t t = timegm(&start);  // noon, UTC
        for (int i = 0; i < span.days; ++i) {
            std::tm want{};
            ASSERT_NE(gmtime_r(&t, &want), nullptr);
            ASSERT_EQ(d.year, want.tm_year) << i;
            ASSERT_EQ(d.month, want.tm_mon + 1) << i;
            ASSERT_EQ(d.day, want.tm_mday) << i;
            ASSERT_EQ(d.weekday, want.tm_wday) << i;
            ASSERT_EQ(d.yearDay, want.tm_yday + 1) << i;
            // Taking off the 12 hours makes the division exact, which matters before 1970 because
            // integer division rounds towards zero: noon on 31 December 1969 is t = -43200, and (t
            // - 43200) / 86400 is -1, where t / 86400 would be 0. The constant is the day number
            // of 1 January 1970.
            ASSERT_EQ(d.dayNumber(), (t - 43200) / 86400 + 2440587) << i;
            d.addDays(1);
            t += 86400;
        }
        // The hours, minutes and seconds given at the start, packed into one number, have survived
        // all the steps.
        EXPECT_EQ(d.hours * 10000 + d.minutes * 100 + d.seconds, 131415);
    }
}

TEST(DateTime, ShiftingByDays) {
    struct Case {
        Ymd from;
        int days;  // added; negative subtracts
        Ymd to;
        int yearDay;
    };
    // 146097 days are 400 Gregorian years, 400 * 365 + 97, so that shift returns to the same month
    // and day. The other cases cross leap days, century years and the turn of the year in both
    // directions.
    const Case cases[] = {
        {{2000, 2, 28}, 1, {2000, 2, 29}, 60},       {{2000, 2, 28}, 2, {2000, 3, 1}, 61},
        {{2001, 1, 1}, -1, {2000, 12, 31}, 366},     {{1999, 12, 31}, 1, {2000, 1, 1}, 1},
        {{2100, 3, 1}, -1, {2100, 2, 28}, 59},       {{2024, 1, 31}, 30, {2024, 3, 1}, 61},
        {{2024, 3, 31}, -31, {2024, 2, 29}, 60},     {{2024, 3, 15}, 146097, {2424, 3, 15}, 75},
        {{2024, 3, 15}, -146097, {1624, 3, 15}, 75}, {{2024, 3, 15}, 1000000, {4762, 2, 10}, 41},
        {{2024, 3, 15}, -500000, {655, 4, 2}, 92},   {{2024, 3, 15}, 0, {2024, 3, 15}, 75},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.from.year) + "-" + std::to_string(c.from.month) + "-" +
                                 std::to_string(c.from.day) + " + " + std::to_string(c.days);
        omDateTime added(c.from.year, c.from.month, c.from.day, 7, 8, 9);
        added.addDays(c.days);
        expectDate(added, c.to, what);
        EXPECT_EQ(added.yearDay, c.yearDay) << what;
        EXPECT_EQ(added.hours * 10000 + added.minutes * 100 + added.seconds, 70809) << what;

        omDateTime subtracted(c.from.year, c.from.month, c.from.day, 7, 8, 9);
        // Subtracting the negated count must give the same date as adding the count.
        subtracted.subtractDays(-c.days);
        EXPECT_EQ(subtracted, added) << what;
    }
}

TEST(DateTime, LongShiftsMatchManySmallOnesAndComeBack) {
    omDateTime stepped(2024, 3, 15);
    for (int i = 0; i < 1000; ++i)
        stepped.addDays(1000);
    omDateTime jumped(2024, 3, 15);
    jumped.addDays(1000000);
    EXPECT_EQ(jumped, stepped);

    // INT_MIN has no positive counterpart in an int, so a shift that simply negated its argument
    // would overflow. The last value is three full 400-year cycles and 17 days, which needs both
    // the cycle step and the remainder. Each shift is undone, so no far-off date has to be known.
    for (int n : {INT_MAX, INT_MIN, INT_MAX - 5, 146097 * 3 + 17}) {
        omDateTime d(2024, 12, 31, 23, 59, 59);
        d.addDays(n);
        d.subtractDays(n);
        expectDate(d, {2024, 12, 31}, std::to_string(n));
    }
}

// The arithmetic is on the calendar: the time of day stays as it is across a change of the clocks,
// even where that time does not exist locally.
TEST(DateTime, ShiftsAcrossDaylightSavingChangesKeepTheTimeOfDay) {
    TimeZoneScope berlin("Europe/Berlin");
    struct Case {
        Ymd from;
        int days;
        Ymd to;
    };
    const Case cases[] = {
        {{2024, 3, 30}, 1, {2024, 3, 31}},    // clocks go forward at 02:00 on the 31st
        {{2024, 10, 26}, 2, {2024, 10, 28}},  // and back at 03:00 on the 27th
        {{2024, 4, 1}, -2, {2024, 3, 30}},
    };
    for (const Case& c : cases) {
        // 02:30 is skipped in Berlin on 31 March 2024, so going through local time would move the
        // hour.
        omDateTime d(c.from.year, c.from.month, c.from.day, 2, 30, 0);
        d.addDays(c.days);
        expectDate(d, c.to, std::to_string(c.from.month) + "/" + std::to_string(c.from.day));
        EXPECT_EQ(d.hours, 2);
        EXPECT_EQ(d.minutes, 30);
        EXPECT_EQ(d.seconds, 0);
    }
}

long long secondsOf(const omDateTime& d) {
    // A present-day day number of about 2.46 million times 86400 is past the 32-bit range, hence
    // the long long result.
    return d.dayNumber() * 86400 + d.hours * 3600 + d.minutes * 60 + d.seconds;
}

TEST(DateTime, NowIsTheLocalTimeOfTheCurrentZone) {
    // Clocks 25 hours apart: the dates always differ, and only a local-time reading that follows TZ
    // gives the difference.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The reading sits in a lambda so that its zone is restored before the next one is set.
        omDateTime east = [] {
            TimeZoneScope zone("Pacific/Kiritimati");  // UTC+14
            return omDateTime::now();
        }();
        omDateTime west = [] {
            TimeZoneScope zone("Pacific/Pago_Pago");  // UTC-11
            return omDateTime::now();
        }();
        // UTC+14 less UTC-11 is 25 hours.
        const long long difference = secondsOf(east) - secondsOf(west);
        if (difference != 25 * 3600 && attempt < 2)
            continue;  // a second passed between the readings
        // Reached when the difference fits or on the third attempt, so a lasting mismatch still
        // fails.
        EXPECT_EQ(difference, 25 * 3600);

        // Month and day of the year are 1-based, the weekday 0 (Sunday) to 6, as normalising gives.
        omDateTime normalized = east;
        normalized.normalize();
        EXPECT_EQ(east.weekday, normalized.weekday);
        EXPECT_EQ(east.yearDay, normalized.yearDay);
        break;
    }
}

TEST(DateTime, Comparisons) {
    const omDateTime base(2024, 3, 5, 7, 8, 9);
    struct Case {
        omDateTime other;
        int order;  // of base against other
    };
    // Several cases set the larger unit against the smaller ones: 07:09:00 has fewer seconds than
    // 07:08:09 but is later, and 4 March 23:59:59 is earlier than 5 March despite its later hour.
    const Case cases[] = {
        {omDateTime(2024, 3, 5, 7, 8, 9), 0},
        {omDateTime(2024, 3, 5, 7, 8, 10), -1},
        {omDateTime(2024, 3, 5, 7, 9, 0), -1},
        {omDateTime(2024, 3, 5, 8, 0, 0), -1},
        {omDateTime(2024, 3, 4, 23, 59, 59), 1},
        {omDateTime(2023, 12, 31, 23, 59, 59), 1},
        {omDateTime(2025, 1, 1), -1},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.order);
        EXPECT_EQ(base == c.other, c.order == 0) << what;
        EXPECT_EQ(base != c.other, c.order != 0) << what;
        EXPECT_EQ(base < c.other, c.order < 0) << what;
        EXPECT_EQ(base <= c.other, c.order <= 0) << what;
        EXPECT_EQ(base > c.other, c.order > 0) << what;
        EXPECT_EQ(base >= c.other, c.order >= 0) << what;
    }
    omDateTime stale = base;
    stale.weekday = 5;
    stale.yearDay = 65;
    EXPECT_EQ(stale, base) << "derived fields are not compared";
}

TEST(DateTime, FormatDateReplacesEveryToken) {
    struct Case {
        omDateTime date;
        const char16_t* pattern;
        const char16_t* text;
    };
    // Small letters give the plain number, capitals the padded one, and the year 999 is padded
    // with a space. In %%W the first pass gives %Wednesday; the search then finds %W again, and
    // the result is Wednesday followed by ednesday. In %%x the month name gives %Nov, whose %N is
    // then replaced by the minutes, 07.
    const Case cases[] = {
        {omDateTime(2024, 3, 5, 7, 8, 9), u"%Y-%M-%D:%H:%N:%S", u"2024-03-05:07:08:09"},
        {omDateTime(2024, 3, 5, 7, 8, 9), u"%y %m %d %j %J", u"24 3 5 65 065"},
        {omDateTime(2024, 3, 5, 7, 8, 9), u"%x %X %w %W", u"Mar March Tue Tuesday"},
        {omDateTime(2005, 11, 30, 23, 0, 0), u"%y|%m|%M|%d|%D|%j|%J|%x|%X",
         u"05|11|11|30|30|334|334|Nov|November"},
        {omDateTime(999, 1, 2), u"%Y/%Y", u" 999/ 999"},
        {omDateTime(2024, 3, 5), u"100% %q %", u"100% %q %"},
        {omDateTime(2024, 3, 5), u"%%Y", u"%2024"},
        // Replacements happen kind by kind, each search restarting at the beginning: a percent sign
        // before a token joins the name put in its place.
        {omDateTime(2024, 3, 6), u"%%W", u"Wednesdayednesday"},
        {omDateTime(2024, 11, 5, 1, 7, 0), u"%%x", u"07ov"},
    };
    for (const Case& c : cases) {
        // The pattern is compared as a whole text, so characters outside the tokens must come
        // through unchanged as well.
        const IString text = c.date.formatDate(IString(c.pattern));
        EXPECT_EQ(text, IString(c.text)) << IString(c.pattern).asUTF8() << " gave " << text.asUTF8();
    }
}

TEST(DateTime, MonthsOutsideTheCalendarHaveNoDaysOrNames) {
    // The constructor keeps such a month as given, so the day count and the name lookup both have
    // to cope with it: 0 days and empty names, not a read outside a table.
    for (int month : {0, 13, -5, 100}) {
        omDateTime d(2024, month, 10);
        EXPECT_EQ(d.daysInMonth(), 0) << month;
        EXPECT_EQ(d.formatDate(IString(u"[%x%X]")), IString(u"[]")) << month;
        // Shifting brings the month back into 1 to 12. The test pins down only that range, not
        // which date comes out.
        d.addDays(40);
        EXPECT_GE(d.month, 1) << month;
        EXPECT_LE(d.month, 12) << month;
        d.subtractDays(400);
        EXPECT_GE(d.month, 1) << month;
        EXPECT_LE(d.month, 12) << month;
    }
}

}  // namespace
