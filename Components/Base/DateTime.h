#pragma once
// omDateTime: a calendar date with a time of day in local time, with day arithmetic, comparison and
// a token-substitution formatter.
//
// The fields are plain values. weekday and yearDay are derived from the others by normalize, which
// the field constructors and the day arithmetic call; assigning fields directly leaves them stale.
// Fields are neither validated nor corrected: a month outside 1 to 12 counts as a month of no days.

#include <cstdint>

namespace omString {
class IString;
}

class omDateTime {
public:
    // The current local time (TZ is read again on each call).
    static omDateTime now();
    // fullYear is the calendar year (1900 is stored as 0); the time of day is 00:00:00.
    omDateTime(int32_t fullYear, int32_t month, int32_t day);
    omDateTime(int32_t fullYear, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);

    // Same year, month, day, hour, minute and second; weekday and yearDay are not compared.
    bool operator==(const omDateTime& other) const;
    bool operator!=(const omDateTime& other) const { return !(*this == other); }
    // Orders by year, then yearDay, then hour, minute and second.
    bool operator<(const omDateTime& other) const;
    bool operator<=(const omDateTime& other) const;
    bool operator>(const omDateTime& other) const { return !(*this <= other); }
    bool operator>=(const omDateTime& other) const { return !(*this < other); }

    // Moves the date by n days (a negative n moves the other way); the time of day stays as it is,
    // whatever daylight-saving change lies between.
    void addDays(int32_t n);
    void subtractDays(int32_t n);

    // Gregorian rule on the calendar year.
    bool isLeapYear() const;
    // Days of the stored month, 29 for February of a leap year; 0 for a month outside 1 to 12.
    int32_t daysInMonth() const;
    // Days of the months before the stored one plus day.
    int32_t dayOfYear() const;
    // The Julian Day Number of the date minus 1.
    int64_t dayNumber() const;
    // 0 Sunday to 6 Saturday, computed from the date (the weekday field holds the last result).
    int32_t dayOfWeek() const;
    // Gregorian leap years from year 1 to fullYear - 1; for a fullYear of 0 or less, minus those
    // from fullYear to 0 (year 0 is a leap year).
    static int64_t leapYearsBefore(int64_t fullYear);
    // Sets weekday and yearDay from the other fields.
    void normalize();

    // The pattern with its date tokens replaced: %y %Y %m %M %d %D %j %J %x %X %w %W %H %N %S.
    // A percent sign before any other character stays as it is.
    omString::IString formatDate(const omString::IString& pattern) const;

    int32_t seconds = 0;  // 0 to 59
    int32_t minutes = 0;  // 0 to 59
    int32_t hours = 0;    // 0 to 23
    int32_t day = 1;      // day of the month, from 1
    int32_t month = 1;    // 1 to 12
    int32_t year = 0;     // years since 1900
    int32_t weekday = 0;  // 0 Sunday to 6 Saturday; derived
    int32_t yearDay = 1;  // 1 to 366; derived

private:
    omDateTime() = default;
};
