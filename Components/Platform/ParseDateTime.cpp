/*
 * Reads a date and time from text under a strptime-style format, without consulting the process
 * locale. After the null checks, parse walks format and text together; each conversion consumes
 * its part of the text through readName or readNumber and stores it in the caller's tm. Composite
 * conversions such as "%T" call parse again with a longer format. The result points at the first
 * unread character, so a caller who wants the whole text matched must check that it is the closing
 * zero. After a failure the fields already read stay changed, and fields the format does not name
 * are never touched.
 */
#include "Platform/ParseDateTime.h"

#include <cstddef>

namespace {

struct Name {
    const char* full;
    const char* abbreviation;
};

// The index is the value stored in tm_wday, so Sunday must stay first.
constexpr Name kDays[] = {
    {"Sunday", "Sun"},   {"Monday", "Mon"}, {"Tuesday", "Tue"},  {"Wednesday", "Wed"},
    {"Thursday", "Thu"}, {"Friday", "Fri"}, {"Saturday", "Sat"},
};

// The index is the value stored in tm_mon, which counts from 0: March is 2.
constexpr Name kMonths[] = {
    {"January", "Jan"},   {"February", "Feb"}, {"March", "Mar"},    {"April", "Apr"},
    {"May", "May"},       {"June", "Jun"},     {"July", "Jul"},     {"August", "Aug"},
    {"September", "Sep"}, {"October", "Oct"},  {"November", "Nov"}, {"December", "Dec"},
};

// The "C" locale's white space: the result must not change with the user's locale.
bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

char lower(char c) {
    // Folds ASCII letters only; other bytes compare as they are.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The length of name when the text begins with it, letter case ignored; else 0.
std::size_t matchName(const char* text, const char* name) {
    std::size_t i = 0;
    for (; name[i] != '\0'; ++i) {
        if (lower(text[i]) != lower(name[i])) {  // also stops at the text's end
            return 0;
        }
    }
    return i;
}

// The index of the first table entry whose full name or abbreviation starts the text; -1 if none.
template <std::size_t N>
int readName(const char*& text, const Name (&table)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        // The full name goes first, because "Mar" also matches the start of "March" and would
        // leave "ch" unread. "Sept" matches only the abbreviation, and its "t" is left for the
        // format to deal with.
        std::size_t n = matchName(text, table[i].full);
        if (n == 0) {
            n = matchName(text, table[i].abbreviation);
        }
        if (n != 0) {
            text += n;
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Reads digits while the value times 10 stays within upper and fewer digits than upper has were
// read; then the value must lie in [lower, upper]. False when no digit is there or out of range.
bool readNumber(const char*& text, int lowerBound, int upperBound, int& value) {
    // Counts the digits of upperBound: 2 for 31, 4 for 9999. The limit lets numbers stand without
    // a separator, so "%Y" takes 2014 from "20140305", and it also ends a run of leading zeros.
    int maxDigits = 1;
    for (int u = upperBound; u >= 10; u /= 10) {
        ++maxDigits;
    }
    const char* p = text;
    int v = 0;
    int digits = 0;
    // With an upper bound of 31, "45" gives 4 and leaves the "5", since 4 * 10 is already past 31.
    // With 12, "13" is read whole, as 1 * 10 is not, and then fails the range test.
    while (*p >= '0' && *p <= '9' && v * 10 <= upperBound && digits < maxDigits) {
        v = v * 10 + (*p - '0');
        ++digits;
        ++p;
    }
    if (digits == 0 || v < lowerBound || v > upperBound) {
        return false;
    }
    // Text and value are written only on success, so a tm field passed in directly keeps its old
    // content when the number is refused.
    text = p;
    value = v;
    return true;
}

void skipSpace(const char*& text) {
    while (isSpace(*text)) {
        ++text;
    }
}

// One parse with its own century flag: whether "%C" or "%y" has read a year yet.
const char* parse(const char* text, const char* format, std::tm* time) {
    bool yearRead = false;
    int value = 0;
    for (const char* f = format; *f != '\0'; ++f) {
        // White space in the format matches any amount in the text, including none. Numbers and
        // names skip none themselves, so the format must provide for it.
        if (isSpace(*f)) {
            skipSpace(text);
            continue;
        }
        if (*f != '%') {
            if (*text != *f) {
                return nullptr;
            }
            ++text;
            continue;
        }
        ++f;
        if (*f == 'E' || *f == 'O') {
            ++f;  // modifiers: the next character is the conversion
        }
        const char* nested = nullptr;
        switch (*f) {
            case '%':
                if (*text != '%') {
                    return nullptr;
                }
                ++text;
                break;
            case 'a':
            case 'A':
                if ((value = readName(text, kDays)) < 0) {
                    return nullptr;
                }
                time->tm_wday = value;
                break;
            case 'b':
            case 'B':
            case 'h':
                if ((value = readName(text, kMonths)) < 0) {
                    return nullptr;
                }
                time->tm_mon = value;
                break;
            case 'C':
                if (!readNumber(text, 0, 99, value)) {
                    return nullptr;
                }
                // The century replaces the hundreds and keeps the two digits read before it: "14"
                // by "%y" gives 114, then "20" by "%C" gives 2000 - 1900 + 14, again 114.
                time->tm_year = value * 100 - 1900 + (yearRead ? time->tm_year % 100 : 0);
                yearRead = true;
                break;
            case 'c':
                nested = "%x %X";
                break;
            case 'D':
            case 'x':
                nested = "%m/%d/%y";
                break;
            case 'd':
            case 'e':
                if (!readNumber(text, 1, 31, time->tm_mday)) {
                    return nullptr;
                }
                break;
            case 'H':
            case 'k':
                if (!readNumber(text, 0, 23, time->tm_hour)) {
                    return nullptr;
                }
                break;
            case 'I':
            case 'l':
                if (!readNumber(text, 1, 12, value)) {
                    return nullptr;
                }
                time->tm_hour = value == 12 ? 0 : value;
                break;
            case 'j':
                if (!readNumber(text, 1, 366, value)) {
                    return nullptr;
                }
                time->tm_yday = value - 1;
                break;
            case 'M':
                if (!readNumber(text, 0, 59, time->tm_min)) {
                    return nullptr;
                }
                break;
            case 'm':
                if (!readNumber(text, 1, 12, value)) {
                    return nullptr;
                }
                time->tm_mon = value - 1;
                break;
            case 'n':
            case 't':
                skipSpace(text);
                break;
            case 'R':
                nested = "%H:%M";
                break;
            case 'S':
                if (!readNumber(text, 0, 61, time->tm_sec)) {
                    return nullptr;
                }
                break;
            case 'T':
            case 'X':
                nested = "%H:%M:%S";
                break;
            case 'U':
            case 'W':
                if (!readNumber(text, 0, 53, value)) {  // the week number is only range-tested
                    return nullptr;
                }
                break;
            case 'w':
                if (!readNumber(text, 0, 6, time->tm_wday)) {
                    return nullptr;
                }
                break;
            case 'Y':
                if (!readNumber(text, 0, 9999, value)) {
                    return nullptr;
                }
                time->tm_year = value - 1900;
                break;
            case 'y':
                if (!readNumber(text, 0, 99, value)) {
                    return nullptr;
                }
                if (yearRead) {
                    // After "%C" has read "20", tm_year is 100, and "14" makes it 114, the year
                    // 2014.
                    time->tm_year = time->tm_year / 100 * 100 + value;
                } else {
                    // Without a century, 0 to 68 mean 2000 to 2068 and 69 to 99 mean 1969 to 1999.
                    time->tm_year = value <= 68 ? value + 100 : value;
                }
                yearRead = true;
                break;
            default:  // an unknown conversion, or the format ends after "%"
                // Returning here also keeps the loop from stepping past the end of a format that
                // stops after "%", "%E" or "%O".
                return nullptr;
        }
        // The nested parse writes to the same tm and returns where it stopped, so the outer format
        // goes on from there. Its century flag starts afresh, so the "%y" inside "%D" does not see
        // an earlier "%C".
        if (nested != nullptr && (text = parse(text, nested, time)) == nullptr) {
            return nullptr;
        }
    }
    return text;
}

}  // namespace

const char* omParseDateTime(const char* text, const char* format, std::tm* time) {
    if (text == nullptr || format == nullptr || time == nullptr) {
        return nullptr;
    }
    return parse(text, format, time);
}
