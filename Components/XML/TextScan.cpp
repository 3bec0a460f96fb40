/*
 * Converts between text and values independently of the locale the process has set. scanText walks
 * a scanf-like format and a Scanner over UTF-16 text in step, storing each converted value through
 * the caller's next pointer argument. Integers are parsed and range-limited here, while
 * floating-point numbers go through parseC, which copies the candidate characters to bytes for the
 * C library to read under a cached "C" locale. asciiText stands apart and widens bytes to UTF-16.
 */
#include "XML/TextScan.h"

#include <locale.h>
#include <stdlib.h>

#include <cstdarg>
#include <cstdint>
#include <limits>
#include <string>

#include "Base/CharClass.h"

namespace omXML::detail {

namespace {

// Created on first use and kept for the life of the process, so parsing a number does not build a
// locale each time.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

// The characters a C floating-point number can be made of ("inf", "nan" and hexadecimal forms
// included); copying stops at the first other one.
bool mayBelongToNumber(char16_t u) {
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'+' ||
           u == u'-' || u == u'.';
}

// Writes exactly one byte per unit, white space included, so an offset into the result is also an
// offset into units. The string also supplies the terminator that the C parsers need and units may
// lack.
std::string numberPrefix(const char16_t* units, int count) {
    std::string bytes;
    int i = 0;
    while (i < count && omString::isSpace(units[i])) {
        bytes += ' ';
        ++i;
    }
    for (; i < count && mayBelongToNumber(units[i]); ++i) {
        bytes += static_cast<char>(units[i]);
    }
    return bytes;
}

// consumed includes leading white space, but is 0 when no number follows it, because the C parser
// then leaves end at the start. For " 1.5,2" the copy stops at the comma and consumed is 4.
template <class Number, class Parse>
Number parseC(const char16_t* units, int count, int* consumed, Parse parse) {
    const std::string bytes = numberPrefix(units, count);
    char* end = nullptr;
    const Number value = parse(bytes.c_str(), &end, cLocale());
    *consumed = static_cast<int>(end - bytes.c_str());
    return *consumed == 0 ? Number(0) : value;
}

// Points into the text it is given, which must outlive it. peek and take require that atEnd is
// false.
class Scanner {
public:
    Scanner(const omString::IString& text) : m_p(text.c_str()), m_end(text.c_str() + text.length()) {}

    bool atEnd() const { return m_p == m_end; }
    void skipSpace() {
        while (m_p != m_end && omString::isSpace(*m_p)) {
            ++m_p;
        }
    }
    char16_t peek() const { return *m_p; }
    char16_t take() { return *m_p++; }

    // An optional sign and at least one decimal digit, at most width units in all (0: no limit).
    // The magnitude saturates far beyond 32 bits.
    bool readInteger(int width, bool& negative, std::uint64_t& magnitude) {
        // The width is applied only when more units than that remain, so limit never passes m_end.
        // The sign counts towards it: width 2 on "-123" reads -1 and leaves "23".
        const char16_t* limit = width > 0 && m_end - m_p > width ? m_p + width : m_end;
        const char16_t* p = m_p;
        negative = false;
        if (p != limit && (*p == u'+' || *p == u'-')) {
            negative = *p == u'-';
            ++p;
        }
        const char16_t* digits = p;
        magnitude = 0;
        for (; p != limit && *p >= u'0' && *p <= u'9'; ++p) {
            // Once the magnitude reaches 2^40 further digits are consumed but not added, so it
            // cannot overflow and still lies outside the 32-bit ranges for the clamps to detect.
            if (magnitude < (std::uint64_t(1) << 40)) {
                magnitude = magnitude * 10 + std::uint64_t(*p - u'0');
            }
        }
        // No digit, as with a lone sign: m_p has not moved yet, so the position stays before the
        // sign.
        if (p == digits) {
            return false;
        }
        m_p = p;
        return true;
    }

    bool readFloat(float& value) {
        int consumed = 0;
        const float parsed = parseCFloat(m_p, static_cast<int>(m_end - m_p), &consumed);
        if (consumed == 0) {
            return false;
        }
        m_p += consumed;
        value = parsed;
        return true;
    }

private:
    const char16_t* m_p;
    const char16_t* m_end;
};

// Out-of-range values stop at the nearest limit: 3000000000 gives 2147483647.
std::int32_t clampSigned(bool negative, std::uint64_t magnitude) {
    const std::int64_t value = negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

// A minus sign wraps modulo 2^32 after the clamp, so -1 gives 4294967295.
std::uint32_t clampUnsigned(bool negative, std::uint64_t magnitude) {
    const std::uint32_t value = magnitude > std::numeric_limits<std::uint32_t>::max()
                                    ? std::numeric_limits<std::uint32_t>::max()
                                    : static_cast<std::uint32_t>(magnitude);
    return negative ? std::uint32_t(0) - value : value;
}

}  // namespace

// Returns the number of values stored; pointers for conversions not reached are left untouched.
// Arguments must match the format exactly: int32_t* for d, uint32_t* for u, float* for f,
// char16_t* for lc. With "%d,%d", "3, 4" gives 2, "3;4" gives 1, "x" gives 0 and "" gives -1.
int scanText(const omString::IString& text, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Scanner in(text);
    int stored = 0;
    // An input failure (the text ran out) before the first conversion answers -1, as scanf's EOF.
    auto inputFailure = [&stored] { return stored == 0 ? -1 : stored; };
    // -2 means still scanning; any other value ends the loop and is the answer.
    int result = -2;
    for (const char* f = format; *f && result == -2; ++f) {
        // Literals match unit for unit: a space in the format takes exactly one space, not a run
        // of white space as in scanf.
        if (*f != '%') {
            if (in.atEnd()) {
                result = inputFailure();
            } else if (in.peek() != char16_t(static_cast<unsigned char>(*f))) {
                result = stored;
            } else {
                in.take();
            }
            continue;
        }
        ++f;
        int width = 0;
        while (*f >= '0' && *f <= '9') {
            width = width * 10 + (*f++ - '0');
        }
        // Handled before the white space skip, so a space is itself a character that can be
        // stored.
        if (*f == 'l' && f[1] == 'c') {
            ++f;
            if (in.atEnd()) {
                result = inputFailure();
            } else {
                *va_arg(args, char16_t*) = in.take();
                ++stored;
            }
            continue;
        }
        in.skipSpace();
        if (in.atEnd()) {
            result = inputFailure();
            continue;
        }
        bool negative = false;
        std::uint64_t magnitude = 0;
        float number = 0;
        switch (*f) {
            case 'd':
                if (!in.readInteger(width, negative, magnitude)) {
                    result = stored;
                } else {
                    *va_arg(args, std::int32_t*) = clampSigned(negative, magnitude);
                    ++stored;
                }
                break;
            case 'u':
                if (!in.readInteger(width, negative, magnitude)) {
                    result = stored;
                } else {
                    *va_arg(args, std::uint32_t*) = clampUnsigned(negative, magnitude);
                    ++stored;
                }
                break;
            case 'f':
                if (!in.readFloat(number)) {
                    result = stored;
                } else {
                    *va_arg(args, float*) = number;
                    ++stored;
                }
                break;
            default:
                result = stored;
                break;
        }
    }
    va_end(args);
    return result == -2 ? stored : result;
}

double parseCDouble(const char16_t* units, int count, int* consumed) {
    return parseC<double>(units, count, consumed, strtod_l);
}

// Parses straight to float, as going through double could round twice.
float parseCFloat(const char16_t* units, int count, int* consumed) {
    return parseC<float>(units, count, consumed, strtof_l);
}

omString::IString asciiText(const char* text, int length, int maxUnits) {
    omString::IString out;
    const int n = length < maxUnits ? length : maxUnits;
    out.reserve(static_cast<unsigned>(n));
    for (int i = 0; i < n; ++i) {
        // Going through unsigned char keeps bytes from 0x80 up from being sign-extended: 0xE9
        // becomes U+00E9, not U+FFE9.
        out.append(char16_t(static_cast<unsigned char>(text[i])));
    }
    return out;
}

}  // namespace omXML::detail
