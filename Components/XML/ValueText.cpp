/*
 * Converts attribute values to text and back, the format and parse functions working as pairs.
 * Formatting writes digits into a local char buffer with std::to_chars and hands the range to
 * formatted, which makes the string and cuts it. Integers are read either by detail::scanText or
 * by parseC32, which returns a saturated magnitude and a separate sign for the caller to clamp or
 * wrap. Text for a float or double goes through normalizeNumber before it is scanned. The
 * functions here keep no state between calls.
 */
#include "XML/ValueText.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <ctime>
#include <limits>
#include <string>

#include "Base/CharClass.h"
#include "XML/TextScan.h"

namespace omXML {

namespace {

// Every formatted value goes through a buffer of 64 UTF-16 units.
constexpr int kMaxUnits = 63;

omString::IString formatted(const char* begin, const char* end) {
    return detail::asciiText(begin, static_cast<int>(end - begin), kMaxUnits);
}

// Joins prefix, zero padding and digits in that order. The padding is counted against the digits
// without the prefix: 5 in base 16 with "0x" and minDigits 2 has one digit, gets one '0' and
// becomes "0x05". A minus sign would count as a digit and land after the padding, so minDigits
// above 1 suits unsigned values.
template <class Integer>
omString::IString formatInteger(Integer value, int base = 10, const char* prefix = "", int minDigits = 1) {
    char buffer[48];
    char* out = buffer;
    for (const char* p = prefix; *p; ++p) {
        *out++ = *p;
    }
    char digits[40];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, base);
    (void)error;
    for (int pad = minDigits - static_cast<int>(end - digits); pad > 0; --pad) {
        *out++ = '0';
    }
    for (const char* p = digits; p != end; ++p) {
        *out++ = *p;
    }
    return formatted(buffer, out);
}

omString::IString formatFixed(double value, int precision) {
    // printf's rule for a negative precision. Beyond 1100 decimals every digit of a double is 0, and
    // the text is cut long before.
    if (precision < 0) {
        precision = 6;
    } else if (precision > 1100) {
        precision = 1100;
    }
    // The largest double has 309 digits before the point; with a sign, the point and 1100 decimals
    // that makes 1411 characters, which fit in these 1420.
    char buffer[320 + 1100];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (error != std::errc()) {
        return omString::IString();
    }
    return formatted(buffer, end);
}

bool isAsciiDigit(char16_t u) {
    return u >= u'0' && u <= u'9';
}

int digitValue(char16_t u) {
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'z') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'Z') {
        return u - u'A' + 10;
    }
    // 99 lies above both bases in use, 10 and 16, so the test digitValue(u) < base also rejects
    // units that are no digit or letter.
    return 99;
}

// wcstol and wcstoul with a 32-bit long: white space, a sign, for base 16 an optional "0x", then
// digits. *consumed is false when no digit was read (nothing counts as consumed then). The
// magnitude saturates, so callers can clamp.
std::uint64_t parseC32(const omString::IString& text, int base, bool& negative, bool& consumed) {
    const char16_t* p = text.c_str();
    const char16_t* end = p + text.length();
    while (p != end && omString::isSpace(*p)) {
        ++p;
    }
    negative = false;
    if (p != end && (*p == u'+' || *p == u'-')) {
        negative = *p == u'-';
        ++p;
    }
    // The prefix is skipped only when a hexadecimal digit follows it. For "0x" alone or "0xg" the
    // 0 is read as the number and the scan stops at the x, so consumed is true and the magnitude
    // is 0.
    if (base == 16 && end - p >= 2 && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && end - p > 2 &&
        digitValue(p[2]) < 16) {
        p += 2;
    }
    std::uint64_t magnitude = 0;
    const char16_t* digits = p;
    for (; p != end && digitValue(*p) < base; ++p) {
        // Accumulation stops once the magnitude reaches 2^40, so it stays below 2^44 even in base
        // 16 and cannot overflow. Further digits are still stepped over.
        if (magnitude < (std::uint64_t(1) << 40)) {
            magnitude = magnitude * std::uint64_t(base) + std::uint64_t(digitValue(*p));
        }
    }
    consumed = p != digits;
    return consumed ? magnitude : 0;
}

}  // namespace

omString::IString formatBool(bool value) {
    return omString::IString(value ? u"true" : u"false");
}

bool parseBool(const omString::IString& text, bool defaultValue) {
    // The whole text must match, so " true" with a leading space and "1" both give defaultValue.
    if (equalsIgnoreCase(text, u"true") || equalsIgnoreCase(text, u"yes")) {
        return true;
    }
    if (equalsIgnoreCase(text, u"false") || equalsIgnoreCase(text, u"no")) {
        return false;
    }
    return defaultValue;
}

omString::IString formatInt(std::int32_t value) {
    return formatInteger(value);
}

std::int32_t parseInt(const omString::IString& text, std::int32_t defaultValue) {
    std::int32_t value = 0;
    return detail::scanText(text, "%d", &value) == 1 ? value : defaultValue;
}

omString::IString formatUInt(std::uint32_t value) {
    return formatInteger(value);
}

std::uint32_t parseUInt(const omString::IString& text, std::uint32_t defaultValue) {
    std::uint32_t value = 0;
    return detail::scanText(text, "%u", &value) == 1 ? value : defaultValue;
}

omString::IString formatLong(std::int32_t value) {
    return formatInteger(value);
}

std::int32_t parseLong(const omString::IString& text, std::int32_t defaultValue) {
    bool negative = false;
    bool consumed = false;
    const std::uint64_t magnitude = parseC32(text, 10, negative, consumed);
    if (!consumed) {
        return defaultValue;
    }
    // The magnitude is below 2^44, so the conversion and the negation are exact. "-3000000000"
    // becomes -3000000000 here and is then clamped to -2147483648.
    const std::int64_t value = negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

omString::IString formatULong(std::uint32_t value, bool hex) {
    return hex ? formatInteger(value, 16, "0x") : formatInteger(value);
}

std::uint32_t parseULong(const omString::IString& text, std::uint32_t defaultValue) {
    // The base depends on the whole text, not just its start: "12 0x" is read in base 16 and gives
    // 18, while "010" stays decimal and gives 10.
    const int base = text.find(u"0x") >= 0 || text.find(u"0X") >= 0 ? 16 : 10;
    bool negative = false;
    bool consumed = false;
    const std::uint64_t magnitude = parseC32(text, base, negative, consumed);
    if (!consumed) {
        return defaultValue;
    }
    // wcstoul: out of range gives the largest value, also with a minus sign; in range, a minus
    // sign negates in unsigned arithmetic.
    if (magnitude > std::numeric_limits<std::uint32_t>::max()) {
        return std::numeric_limits<std::uint32_t>::max();
    }
    const std::uint32_t value = static_cast<std::uint32_t>(magnitude);
    return negative ? std::uint32_t(0) - value : value;
}

omString::IString formatByte(std::uint8_t value, bool hex) {
    return hex ? formatInteger(unsigned(value), 16, "0x", 2) : formatInteger(int(value));
}

// A number above 255 is not clamped: "300" gives defaultValue, and so does "-1", which parseULong
// wraps to 4294967295. When no number is found, parseULong returns defaultValue itself, which
// passes the range test unchanged.
std::uint8_t parseByte(const omString::IString& text, std::uint8_t defaultValue) {
    const std::uint32_t value = parseULong(text, defaultValue);
    return value > 255 ? defaultValue : static_cast<std::uint8_t>(value);
}

omString::IString formatFloat(float value, int precision) {
    return formatFixed(double(value), precision);
}

omString::IString formatDouble(double value, int precision) {
    return formatFixed(value, precision);
}

float parseFloat(const omString::IString& text, float defaultValue) {
    float value = 0;
    return detail::scanText(normalizeNumber(text), "%f", &value) == 1 ? value : defaultValue;
}

double parseDouble(const omString::IString& text, double defaultValue) {
    const omString::IString number = normalizeNumber(text);
    int consumed = 0;
    const double value = detail::parseCDouble(number.c_str(), number.length(), &consumed);
    return consumed == 0 ? defaultValue : value;
}

omString::IString formatDateTime(std::int64_t time) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm parts{};
    if (!gmtime_r(&t, &parts)) {
        return omString::IString();
    }
    char buffer[80];
    // Widened before 1900 is added, since tm_year can be close to the largest int.
    const std::int64_t year = std::int64_t(parts.tm_year) + 1900;
    char* out = std::to_chars(buffer, buffer + 24, year).ptr;
    const int fields[] = {parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
    const char separators[] = {'-', '-', 'T', ':', ':'};
    for (int i = 0; i < 5; ++i) {
        *out++ = separators[i];
        *out++ = char('0' + fields[i] / 10 % 10);
        *out++ = char('0' + fields[i] % 10);
    }
    *out++ = 'Z';
    return formatted(buffer, out);
}

std::int64_t parseDateTime(const omString::IString& text, std::int64_t defaultValue) {
    std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, zoneHours = 0,
                 zoneMinutes = 0;
    char16_t zone = 0;
    // The count of converted fields tells the forms apart: 6 is a time without a zone, 7 adds the
    // zone character, 9 adds the hours and minutes of an offset. A count of 8 is an offset without
    // minutes and is refused.
    const int fields = detail::scanText(text, "%d-%d-%dT%d:%d:%d%lc%d:%d", &year, &month, &day, &hour,
                                        &minute, &second, &zone, &zoneHours, &zoneMinutes);
    std::int64_t h = hour;
    std::int64_t m = minute;
    if (fields < 6 || fields == 8) {
        return defaultValue;
    }
    if (fields == 7 && zone != u'Z') {
        return defaultValue;
    }
    if (fields == 9) {
        // A zone east of UTC is ahead of it, so its offset is subtracted: 01:00 at +02:00 gives
        // hour -1, which timegm carries back to 23:00 of the day before.
        if (zone == u'+') {
            h -= zoneHours;
            m -= zoneMinutes;
        } else if (zone == u'-') {
            h += zoneHours;
            m += zoneMinutes;
        } else {
            return defaultValue;
        }
    }
    const std::int64_t tmYear = std::int64_t(year) - 1900;
    const std::int64_t tmMonth = std::int64_t(month) - 1;
    constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();
    constexpr std::int64_t kIntMin = std::numeric_limits<int>::min();
    // These values were computed in 64 bits and must fit the int fields of std::tm before the
    // casts below. The day and the second are used as scanned and need no test.
    for (const std::int64_t v : {tmYear, tmMonth, h, m}) {
        if (v > kIntMax || v < kIntMin) {
            return defaultValue;
        }
    }
    std::tm parts{};
    parts.tm_year = static_cast<int>(tmYear);
    parts.tm_mon = static_cast<int>(tmMonth);
    parts.tm_mday = day;
    parts.tm_hour = static_cast<int>(h);
    parts.tm_min = static_cast<int>(m);
    parts.tm_sec = second;
    parts.tm_isdst = 0;
    // -1 is also the valid result for 1969-12-31T23:59:59Z, so errno is cleared first and decides
    // whether -1 means failure.
    errno = 0;
    const std::time_t t = timegm(&parts);
    if (t == static_cast<std::time_t>(-1) && errno != 0) {
        return defaultValue;
    }
    return static_cast<std::int64_t>(t);
}

bool equalsIgnoreCase(const omString::IString& text, const omString::IString& other) {
    return text.length() == other.length() && text.compareNoCase(other) == 0;
}

omString::IString normalizeNumber(const omString::IString& text) {
    // Built back to front, then reversed.
    std::u16string kept;
    kept.reserve(static_cast<std::size_t>(text.length()));
    bool pointPlaced = false;
    // Going backwards, the first separator met is the decimal one: "1.234,5" is collected as
    // "5.4321" and then reversed. A lone separator is taken as the decimal point too, so "1,234"
    // becomes "1.234".
    for (int i = text.length() - 1; i >= 0; --i) {
        const char16_t u = text[static_cast<unsigned>(i)];
        if (isAsciiDigit(u) || u == u'+' || u == u'-' || u == u'E' || u == u'e') {
            kept.push_back(u);
        } else if (!omString::isSpace(u) && !pointPlaced) {
            kept.push_back(u'.');
            pointPlaced = true;
        }
    }
    std::reverse(kept.begin(), kept.end());
    return omString::IString(kept.c_str(), static_cast<unsigned>(kept.size()));
}

// Text that is already escaped should not be passed again: its & would be replaced too, turning
// "&#60;" into "&#38;#60;".
omString::IString escapeText(const omString::IString& text) {
    const char16_t* units = text.c_str();
    const int length = text.length();
    int special = 0;
    for (int i = 0; i < length; ++i) {
        const char16_t u = units[i];
        special += u == u'&' || u == u'"' || u == u'<' || u == u'>';
    }
    if (special == 0) {
        return text;
    }
    omString::IString out;
    // A reference takes five units in place of one, so each special character adds four: "a<b"
    // needs 3 + 4 = 7.
    out.reserve(static_cast<unsigned>(length + special * 4));
    for (int i = 0; i < length; ++i) {
        switch (units[i]) {
            case u'&':
                out.append(u"&#38;");
                break;
            case u'"':
                out.append(u"&#34;");
                break;
            case u'<':
                out.append(u"&#60;");
                break;
            case u'>':
                out.append(u"&#62;");
                break;
            default:
                out.append(units[i]);
                break;
        }
    }
    return out;
}

}  // namespace omXML
