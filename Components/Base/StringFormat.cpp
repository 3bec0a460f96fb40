/*
 * Formats printf-style text into 8-bit or UTF-16 output with one template engine behind the
 * omFormat functions and the sprintf members of CString and IString. formatRaw puts a Sink over
 * the target buffer and a Formatter walks the format: parse reads a directive, convert fetches its
 * argument and picks the writer. The Sink keeps counting once the buffer is full, so a single pass
 * yields both the cut text and the full length, from which formatToString sizes a second pass.
 * Grouped integers, pointers and floating values outside the fast path go through the C runtime's
 * snprintf. A failure anywhere ends the run with -1.
 */
#include "Base/StringFormat.h"

#include <langinfo.h>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Base/String.h"
#include "Base/Utf8.h"

namespace {

// One bound serves both the numbers read from a format and the length of the output, so widths,
// precisions and results all fit an int.
constexpr std::int64_t kMaxOutput = INT_MAX;

// Writes up to `capacity` elements and counts everything, so that the caller learns the length
// of the whole output.
template <class Ch>
class Sink {
public:
    // The capacity leaves out the terminator, which the Sink does not write: formatRaw passes size
    // - 1 and sets the NUL itself. With a capacity of 0, put and fill only count.
    Sink(Ch* buffer, std::size_t capacity) : m_buffer(buffer), m_capacity(capacity) {}

    void put(Ch c) {
        if (m_length < m_capacity) {
            m_buffer[m_length] = c;
        }
        ++m_length;
    }
    // Copies what fits and counts all of it: with a capacity of 10, 8 elements held and n = 5, two
    // are copied and the length becomes 13. The test in front keeps capacity minus length from
    // wrapping once the output has overflowed.
    void put(const Ch* p, std::size_t n) {
        if (m_length < m_capacity) {
            const std::size_t room = m_capacity - m_length;
            std::memcpy(m_buffer + m_length, p, (n < room ? n : room) * sizeof(Ch));
        }
        m_length += n;
    }
    // The loop ends at the capacity, so padding to a huge width costs no more than the room left,
    // while the length still grows by the full n.
    void fill(Ch c, std::size_t n) {
        for (std::size_t i = 0; i < n && m_length + i < m_capacity; ++i) {
            m_buffer[m_length + i] = c;
        }
        m_length += n;
    }
    std::size_t length() const { return m_length; }

    // For writers that fill the buffer directly: the room left, where the next element goes, and
    // the number of elements written there.
    std::size_t room() const { return m_length < m_capacity ? m_capacity - m_length : 0; }
    // The caller may store at most room() elements here and must report them with wrote(), or the
    // next output lands on top of them.
    Ch* next() { return m_buffer + m_length; }
    void wrote(std::size_t n) { m_length += n; }

private:
    Ch* m_buffer;
    std::size_t m_capacity;
    std::size_t m_length = 0;
};

// The meaning depends on the conversion: L reads a long double for floating values but a long long
// for integers, and w selects UTF-16 text while integers with it are read as int.
enum class Length { None, hh, h, l, ll, L, j, z, t, w };

// The defaults describe a bare conversion. Precision needs -1 for "none" because 0 has its own
// meaning: for the value 0, "%d" prints "0" and "%.0d" prints no digit.
struct Directive {
    bool left = false, plus = false, space = false, alt = false, zero = false, group = false;
    int width = 0;
    int precision = -1;  // -1: none
    Length length = Length::None;
    char conversion = 0;
};

// ----- Text conversions -----------------------------------------------------------------------

// Each text conversion measures its output first (for the width) and then writes it. `limit` is
// the precision in output elements, or -1; a character is never split, and nothing is read beyond
// what the output needs, so an argument with a precision need not be NUL-terminated.

// 8-bit text (%s) into 8-bit output: the bytes as they are.
std::size_t measureNarrow(const char* s, int limit, char*) {
    // With a limit, strnlen stops after that many bytes, where strlen would run on in an
    // unterminated argument. The unnamed last parameter carries no data; its type selects the
    // overload for the output's element type.
    const std::size_t max = limit < 0 ? SIZE_MAX : std::size_t(limit);
    return limit < 0 ? std::strlen(s) : strnlen(s, max);
}

void writeNarrow(Sink<char>& out, const char* s, std::size_t n) {
    out.put(s, n);
}

// For wide output the bytes are decoded as UTF-8, each ill-formed subpart becoming U+FFFD.
template <class Emit>
std::size_t walkNarrowAsUtf16(const char* s, int limit, Emit put) {
    // The limit counts UTF-16 units written, not bytes read. Measuring and writing share this
    // walk, so both make the same decisions about where a character ends and whether it still
    // fits.
    const std::size_t max = limit < 0 ? SIZE_MAX : std::size_t(limit);
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    std::size_t units = 0;
    // The limit is tested before *p is read, so once the units are used up no further byte of the
    // argument is touched.
    while (units < max && *p) {
        // The sequence ends no later than at the NUL, which is never a trail byte, and is read no
        // further than its lead byte asks for.
        const int length = *p < 0xC0 ? 1 : *p < 0xE0 ? 2 : *p < 0xF0 ? 3 : 4;
        const unsigned char* end = p + 1;
        while (end < p + length && *end && (*end & 0xC0) == 0x80) {
            ++end;
        }
        char32_t cp;
        int r = omString::utf8::decodeOne(p, end, cp);
        // A negative result gives the length of the ill-formed part. Made positive, it lets the
        // walk step over exactly those bytes and resume with the next one.
        if (r < 0) {
            cp = 0xFFFD;
            r = -r;
        }
        const std::size_t need = cp >= 0x10000 ? 2 : 1;
        // With a limit of 3 and two units already out, a character that needs a surrogate pair
        // would make 4, so the walk ends with 2 units.
        if (units + need > max) {
            break;
        }
        // For U+1F600 the offset is 0xF600: its upper bits give 0x3D and so 0xD83D, its lower ten
        // bits give 0x200 and so 0xDE00.
        if (need == 2) {
            put(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            put(static_cast<char16_t>(cp));
        }
        units += need;
        p += r;
    }
    return units;
}

std::size_t measureNarrow(const char* s, int limit, char16_t*) {
    return walkNarrowAsUtf16(s, limit, [](char16_t) {});
}

void writeNarrow(Sink<char16_t>& out, const char* s, std::size_t n) {
    // The measured count serves as the limit, so the walk stops behind the same character as the
    // measuring did. Without a limit it would read on past the precision.
    walkNarrowAsUtf16(s, int(n), [&out](char16_t u) { out.put(u); });
}

// UTF-16 text (%S) into 8-bit output is encoded as UTF-8, an unpaired surrogate as U+FFFD.
template <class Emit>
std::size_t walkWideAsUtf8(const char16_t* s, int limit, Emit put) {
    // Here the limit counts UTF-8 bytes: with a limit of 4, two characters of three bytes each
    // yield only the first, since 3 + 3 exceeds 4.
    const std::size_t max = limit < 0 ? SIZE_MAX : std::size_t(limit);
    std::size_t bytes = 0;
    while (bytes < max && *s) {
        char32_t cp = *s;
        int used = 1;
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            // In a terminated string s[1] is at worst the NUL, which fails the range test, so a
            // high surrogate at the end becomes U+FFFD. The pair D83D DE00 gives 0x10000 + 0xF400
            // + 0x200 = 0x1F600.
            if (cp <= 0xDBFF && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (char32_t(s[1]) - 0xDC00);
                used = 2;
            } else {
                cp = 0xFFFD;
            }
        }
        char encoded[4];
        const int n = omString::utf8::encodeOne(cp, encoded);
        if (bytes + std::size_t(n) > max) {
            break;
        }
        put(encoded, n);
        bytes += std::size_t(n);
        s += used;
    }
    return bytes;
}

std::size_t measureWide(const char16_t* s, int limit, char*) {
    return walkWideAsUtf8(s, limit, [](const char*, int) {});
}

void writeWide(Sink<char>& out, const char16_t* s, std::size_t n) {
    walkWideAsUtf8(s, int(n), [&out](const char* p, int k) { out.put(p, std::size_t(k)); });
}

// UTF-16 into wide output: units as they are, a surrogate pair never split by the precision.
std::size_t measureWide(const char16_t* s, int limit, char16_t*) {
    const std::size_t max = limit < 0 ? SIZE_MAX : std::size_t(limit);
    std::size_t n = 0;
    while (n < max && s[n]) {
        // A pair counts as two units or not at all: with a limit of 2, one plain unit followed by
        // a pair measures 1. An unpaired surrogate takes the other branch and is later copied
        // unchanged.
        if (s[n] >= 0xD800 && s[n] <= 0xDBFF && s[n + 1] >= 0xDC00 && s[n + 1] <= 0xDFFF) {
            if (n + 2 > max) {
                break;
            }
            n += 2;
        } else {
            ++n;
        }
    }
    return n;
}

void writeWide(Sink<char16_t>& out, const char16_t* s, std::size_t n) {
    out.put(s, n);
}

// ----- The engine -------------------------------------------------------------------------------

template <class Ch>
class Formatter {
public:
    // Both are held by reference. Each argument fetched advances the va_list, so a Formatter uses
    // it up, and the caller must own it and end it.
    Formatter(Sink<Ch>& out, va_list& args) : m_out(out), m_args(args) {}

    // The length of the whole output, or -1 for a bad format or an output beyond 32 bits.
    std::int64_t run(const Ch* format) {
        const Ch* p = format;
        while (*p) {
            // Literal text up to the next '%' goes out in one piece, which may be empty when two
            // directives follow each other.
            const Ch* run = p;
            while (*p && *p != Ch('%')) {
                ++p;
            }
            m_out.put(run, std::size_t(p - run));
            if (!*p) {
                break;
            }
            ++p;
            // A fresh Directive each time keeps flags from leaking into the next one. parse moves
            // p behind the conversion character, where the next round goes on.
            Directive dir;
            if (!parse(p, dir) || !convert(dir)) {
                return -1;
            }
            // Checking after each directive keeps large widths from adding up without bound: two
            // directives with a width of INT_MAX end the run at the second.
            if (m_out.length() > std::size_t(kMaxOutput)) {
                return -1;
            }
        }
        // Literal text at the end of the format leaves the loop before the check above, so the
        // length is tested once more.
        return m_out.length() > std::size_t(kMaxOutput) ? -1 : std::int64_t(m_out.length());
    }

private:
    static bool isDigit(Ch c) { return c >= Ch('0') && c <= Ch('9'); }

    // Reads digits into value; false when they overflow.
    static bool readNumber(const Ch*& p, int& value) {
        // The value is 64 bits wide and tested after each digit, so it cannot overflow before the
        // test: 2147483647 passes and 2147483648 fails. Without digits the result is 0, which
        // makes a missing width 0 and reads "%.f" as precision 0.
        std::int64_t v = 0;
        while (isDigit(*p)) {
            v = v * 10 + (*p - Ch('0'));
            if (v > kMaxOutput) {
                return false;
            }
            ++p;
        }
        value = int(v);
        return true;
    }

    // Takes flags, width, precision, length and conversion in the order C lays down. The arguments
    // for '*' are fetched here, before convert fetches the value, so "%*.*f" consumes width,
    // precision and value in that order.
    bool parse(const Ch*& p, Directive& dir) {
        // A continue inside the switch moves on to the next flag, while the default case reaches
        // the break behind the switch and ends the loop. A leading 0 is therefore taken as a flag:
        // "%05d" means zero filling with a width of 5.
        for (;; ++p) {
            switch (*p) {
                case Ch('-'):
                    dir.left = true;
                    continue;
                case Ch('+'):
                    dir.plus = true;
                    continue;
                case Ch(' '):
                    dir.space = true;
                    continue;
                case Ch('#'):
                    dir.alt = true;
                    continue;
                case Ch('0'):
                    dir.zero = true;
                    continue;
                case Ch('\''):
                    dir.group = true;
                    continue;
                default:
                    break;
            }
            break;
        }
        if (*p == Ch('*')) {
            ++p;
            const int w = va_arg(m_args, int);
            // A negative width argument means left justification in its absolute value, so -8 acts
            // like "-8" in the format. INT_MIN is refused because its negation does not fit an
            // int.
            if (w < 0) {
                dir.left = true;
                if (w == INT_MIN) {
                    return false;
                }
            }
            dir.width = w < 0 ? -w : w;
        } else if (!readNumber(p, dir.width)) {
            return false;
        }
        if (*p == Ch('.')) {
            ++p;
            if (*p == Ch('*')) {
                ++p;
                const int prec = va_arg(m_args, int);
                // A negative precision argument counts as no precision, as in C, and is brought to
                // the one marker value.
                dir.precision = prec < 0 ? -1 : prec;
            } else if (!readNumber(p, dir.precision)) {
                return false;
            }
        }
        switch (*p) {
            case Ch('h'):
                ++p;
                dir.length = Length::h;
                if (*p == Ch('h')) {
                    ++p;
                    dir.length = Length::hh;
                }
                break;
            case Ch('l'):
                ++p;
                dir.length = Length::l;
                if (*p == Ch('l')) {
                    ++p;
                    dir.length = Length::ll;
                }
                break;
            case Ch('L'):
                ++p;
                dir.length = Length::L;
                break;
            case Ch('j'):
                ++p;
                dir.length = Length::j;
                break;
            case Ch('z'):
                ++p;
                dir.length = Length::z;
                break;
            case Ch('t'):
                ++p;
                dir.length = Length::t;
                break;
            case Ch('w'):
                ++p;
                dir.length = Length::w;
                break;
            default:
                break;
        }
        const Ch c = *p;
        // A 0 means that the format ended inside the directive. Units above 0x7F are refused
        // before the cast to char, which would otherwise cut the UTF-16 unit 0x0164 to 0x64, a
        // 'd'.
        if (c == 0 || c > 0x7F) {
            return false;
        }
        dir.conversion = char(c);
        ++p;
        return true;
    }

    // Each branch must fetch exactly the arguments its conversion stands for, or the ones after it
    // are misread. For that reason an unknown conversion fails the whole run instead of being
    // skipped: the type of its argument is not known.
    bool convert(const Directive& dir) {
        switch (dir.conversion) {
            case '%':
                // No argument is consumed, and flags or a width before the second '%' have no
                // effect.
                m_out.put(Ch('%'));
                return true;
            case 'd':
            case 'i':
                return dir.group ? delegateInteger(dir) : signedInteger(dir);
            case 'u':
            case 'o':
            case 'x':
            case 'X':
                return dir.group ? delegateInteger(dir) : unsignedInteger(dir);
            case 'e':
            case 'E':
            case 'f':
            case 'F':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                return floating(dir);
            case 'p':
                return pointer(dir);
            case 's':
            case 'S':
                return text(dir);
            case 'c':
            case 'C':
                return character(dir);
            default:
                return false;  // %n and unknown conversions
        }
    }

    // The length modifier wins over the letter: "%hS" is 8-bit and "%ls" is UTF-16, and without h,
    // l or w the letter decides. The answer sets the pointer type that text() fetches, so it has
    // to match what the caller passed.
    bool wideText(const Directive& dir) const {
        if (dir.length == Length::h) {
            return false;
        }
        if (dir.length == Length::l || dir.length == Length::w) {
            return true;
        }
        return dir.conversion == 'S' || dir.conversion == 'C';
    }

    void pad(std::size_t n, Ch c = Ch(' ')) { m_out.fill(c, n); }

    bool text(const Directive& dir) {
        const int limit = dir.precision;
        // This pointer stays null and is not read; its type picks the measuring overload for the
        // output's element type.
        Ch* tag = nullptr;
        if (wideText(dir)) {
            const char16_t* s = va_arg(m_args, const char16_t*);
            if (!s) {
                s = u"(null)";
            }
            const std::size_t n = measureWide(s, limit, tag);
            return justify(dir, n, [&] { writeWide(m_out, s, n); });
        }
        const char* s = va_arg(m_args, const char*);
        if (!s) {
            s = "(null)";
        }
        if constexpr (sizeof(Ch) == 2) {
            // A precision keeps the text on the limited walk below, because utf8Text starts with
            // strlen and so needs a terminated argument.
            if (limit < 0) {
                return utf8Text(dir, s);
            }
        }
        const std::size_t n = measureNarrow(s, limit, tag);
        return justify(dir, n, [&] { writeNarrow(m_out, s, n); });
    }

    // 8-bit text without a precision into wide output, decoded as UTF-8 in one pass straight into
    // the output when it needs no padding and the output has room for a unit per byte.
    bool utf8Text(const Directive& dir, const char* s) {
        const std::size_t bytes = std::strlen(s);
        bool wellFormed;
        // Decoding gives at most one unit per byte (a three-byte character gives one unit, a
        // four-byte one gives two), so this much room is enough without measuring first.
        if (dir.width == 0 && m_out.room() >= bytes) {
            m_out.wrote(omString::utf8::decodeToUtf16(s, bytes, m_out.next(), m_out.room(), wellFormed));
            return true;
        }
        const std::size_t n = omString::utf8::measureUtf16(s, bytes, wellFormed);
        return justify(dir, n, [&] {
            // Tested inside the callback, after justify has written any padding on the left, so
            // the room is the one that really remains. If the text does not fit, it is decoded
            // into a temporary string, and put cuts it while still counting all n units.
            if (m_out.room() >= n) {
                m_out.wrote(omString::utf8::decodeToUtf16(s, bytes, m_out.next(), m_out.room(), wellFormed));
            } else {
                std::u16string units(n, u'\0');
                omString::utf8::decodeToUtf16(s, bytes, units.data(), n, wellFormed);
                m_out.put(units.data(), n);
            }
        });
    }

    bool character(const Directive& dir) {
        // Character types are promoted to int when passed through "...", so both kinds are fetched
        // as int. A value of 0 still puts out one element, a NUL.
        const int value = va_arg(m_args, int);
        Ch encoded[4];
        std::size_t n = 1;
        if (wideText(dir)) {
            const char16_t u = static_cast<char16_t>(value);
            if constexpr (sizeof(Ch) == 1) {
                // A single unit is at most 0xFFFF and takes at most three UTF-8 bytes, which fit
                // in the array. Half of a surrogate pair has no encoding of its own and is
                // replaced.
                const char32_t cp = (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u;
                n = std::size_t(omString::utf8::encodeOne(cp, reinterpret_cast<char*>(encoded)));
            } else {
                encoded[0] = u;
            }
        } else {
            const unsigned char b = static_cast<unsigned char>(value);
            if constexpr (sizeof(Ch) == 1) {
                encoded[0] = static_cast<Ch>(b);
            } else {
                encoded[0] = b < 0x80 ? Ch(b) : Ch(0xFFFD);  // a lone byte is no UTF-8 character
            }
        }
        return justify(dir, n, [&] { m_out.put(encoded, n); });
    }

    template <class Write>
    bool justify(const Directive& dir, std::size_t n, Write write) {
        // The width is a minimum counted in output elements, so longer text is not cut: "%5s" puts
        // two spaces before "abc" and "%2s" none. The zero flag is not consulted here, so text and
        // characters are padded with spaces.
        const std::size_t width = std::size_t(dir.width);
        if (!dir.left && width > n) {
            pad(width - n);
        }
        write();
        if (dir.left && width > n) {
            pad(width - n);
        }
        return true;
    }

    bool signedInteger(const Directive& dir) {
        std::int64_t v;
        switch (dir.length) {
            case Length::hh:
                // Narrow integers arrive promoted to int, and the cast restores the range the
                // modifier asks for: 300 with "%hhd" prints 44.
                v = static_cast<signed char>(va_arg(m_args, int));
                break;
            case Length::h:
                v = static_cast<short>(va_arg(m_args, int));
                break;
            case Length::l:
                v = va_arg(m_args, long);
                break;
            case Length::ll:
            case Length::L:
                v = va_arg(m_args, long long);
                break;
            case Length::j:
                v = va_arg(m_args, std::intmax_t);
                break;
            case Length::z:
                v = va_arg(m_args, std::make_signed_t<std::size_t>);
                break;
            case Length::t:
                v = va_arg(m_args, std::ptrdiff_t);
                break;
            default:
                v = va_arg(m_args, int);
                break;
        }
        const bool negative = v < 0;
        // Negating in unsigned arithmetic stays defined for the smallest 64-bit value, whose
        // magnitude, 9223372036854775808, does not fit a signed one.
        const std::uint64_t magnitude = negative ? std::uint64_t(0) - std::uint64_t(v) : std::uint64_t(v);
        char sign = negative ? '-' : (dir.plus ? '+' : (dir.space ? ' ' : 0));
        return integer(dir, magnitude, sign);
    }

    bool unsignedInteger(const Directive& dir) {
        std::uint64_t v;
        switch (dir.length) {
            case Length::hh:
                // The cast drops the promoted upper bits, so -1 with "%hhu" prints 255.
                v = static_cast<unsigned char>(va_arg(m_args, unsigned));
                break;
            case Length::h:
                v = static_cast<unsigned short>(va_arg(m_args, unsigned));
                break;
            case Length::l:
                v = va_arg(m_args, unsigned long);
                break;
            case Length::ll:
            case Length::L:
                v = va_arg(m_args, unsigned long long);
                break;
            case Length::j:
                v = va_arg(m_args, std::uintmax_t);
                break;
            case Length::z:
                v = va_arg(m_args, std::size_t);
                break;
            case Length::t:
                v = static_cast<std::uint64_t>(va_arg(m_args, std::ptrdiff_t));
                break;
            default:
                v = va_arg(m_args, unsigned);
                break;
        }
        // Passing no sign means that the '+' and ' ' flags have no effect on unsigned conversions.
        return integer(dir, v, 0);
    }

    // C's integer layout: [sign or 0x][zeros to the precision]digits, justified in the width.
    bool integer(const Directive& dir, std::uint64_t v, char sign) {
        // The longest case, 64 bits in octal, takes 22 digits. They are stored lowest first and
        // written out backwards at the end; a value of 0 stores none, which the zero count below
        // relies on.
        char digits[32];
        int n = 0;
        const char conv = dir.conversion;
        const unsigned base = conv == 'o' ? 8 : (conv == 'x' || conv == 'X') ? 16 : 10;
        const char* symbols = conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
        for (std::uint64_t x = v; x != 0; x /= base) {
            digits[n++] = symbols[x % base];
        }
        // The precision is a minimum number of digits: "%.3d" of 5 gets two zeros, and "%.0d" of 0
        // prints no digit at all.
        std::size_t zeros = dir.precision > n ? std::size_t(dir.precision - n) : 0;
        if (dir.precision < 0 && v == 0) {
            zeros = 1;  // a zero value prints "0" unless a precision allows no digits
        }
        // In octal, '#' asks for a leading zero, added only if the precision has not supplied one:
        // 8 prints as "010", and "%#.0o" of 0 as "0".
        if (conv == 'o' && dir.alt && zeros == 0 && (n == 0 || digits[n - 1] != '0')) {
            zeros = 1;
        }
        char prefix[2];
        std::size_t prefixLength = 0;
        // A sign and a 0x prefix cannot meet, since signed conversions use base 10 and unsigned
        // ones pass no sign. Zero gets no 0x, as in C.
        if (sign) {
            prefix[prefixLength++] = sign;
        } else if (base == 16 && dir.alt && v != 0) {
            prefix[prefixLength++] = '0';
            prefix[prefixLength++] = conv;
        }
        const std::size_t body = prefixLength + zeros + std::size_t(n);
        const std::size_t width = std::size_t(dir.width);
        const std::size_t fill = width > body ? width - body : 0;
        // Left justification or a precision switches zero filling off: "%08.3d" of 5 gives five
        // spaces and "005". Otherwise the zeros go between prefix and digits, so "%#010x" of 255
        // gives "0x000000ff"; that is why the prefix is written between the two calls of pad.
        const bool zeroFill = dir.zero && !dir.left && dir.precision < 0;
        if (!dir.left && !zeroFill) {
            pad(fill);
        }
        for (std::size_t i = 0; i < prefixLength; ++i) {
            m_out.put(Ch(prefix[i]));
        }
        if (zeroFill) {
            pad(fill, Ch('0'));
        }
        pad(zeros, Ch('0'));
        while (n > 0) {
            m_out.put(Ch(digits[--n]));
        }
        if (dir.left) {
            pad(fill);
        }
        return true;
    }

    // The C runtime formats what needs the locale (grouping, decimal point) or its float printer.
    static void cFormat(const Directive& dir, const char* lengthModifier, char* out) {
        *out++ = '%';
        // The longest result is 32 characters with its NUL: the '%', six flags, ten digits of
        // width, a point with ten digits of precision, two characters of length modifier and the
        // conversion. The buffer in delegate must hold that.
        if (dir.left)
            *out++ = '-';
        if (dir.plus)
            *out++ = '+';
        if (dir.space)
            *out++ = ' ';
        if (dir.alt)
            *out++ = '#';
        if (dir.zero)
            *out++ = '0';
        if (dir.group)
            *out++ = '\'';
        out += std::sprintf(out, "%d", dir.width);
        if (dir.precision >= 0) {
            out += std::sprintf(out, ".%d", dir.precision);
        }
        while (*lengthModifier) {
            *out++ = *lengthModifier++;
        }
        *out++ = dir.conversion;
        *out = 0;
    }

    // The type T has to agree with the length modifier and conversion, because snprintf reads the
    // value back on the strength of the format alone.
    template <class T>
    bool delegate(const Directive& dir, const char* lengthModifier, T value) {
        char format[64];
        cFormat(dir, lengthModifier, format);
        char local[256];
        // The result is the full length without the NUL. From 256 on the local text was cut, so it
        // is formatted again into a vector of n + 1 bytes. Nothing reaches the Sink before the
        // text is complete, so an error leaves no partial number.
        int n = std::snprintf(local, sizeof local, format, value);
        if (n < 0) {
            return false;
        }
        const char* text = local;
        std::vector<char> large;
        if (std::size_t(n) >= sizeof local) {
            large.resize(std::size_t(n) + 1);
            std::snprintf(large.data(), large.size(), format, value);
            text = large.data();
        }
        if constexpr (sizeof(Ch) == 1) {
            m_out.put(reinterpret_cast<const Ch*>(text), std::size_t(n));
        } else {
            // Number texts are ASCII, apart from a locale's separators, which are UTF-8.
            walkNarrowAsUtf16(text, -1, [this](char16_t u) { m_out.put(u); });
        }
        return true;
    }

    bool delegateInteger(const Directive& dir) {
        const bool isSigned = dir.conversion == 'd' || dir.conversion == 'i';
        switch (dir.length) {
            case Length::l:
            case Length::ll:
            case Length::L:
            case Length::j:
            case Length::z:
            case Length::t:
                // These lengths are all fetched as 64-bit values and printed with "ll", which
                // relies on long, std::size_t and std::ptrdiff_t being 64 bits wide.
                return isSigned ? delegate(dir, "ll", static_cast<long long>(va_arg(m_args, long long)))
                                : delegate(dir, "ll", va_arg(m_args, unsigned long long));
            case Length::hh:
                // The argument is fetched as the promoted int, and the modifier stays in the
                // format so that the C runtime narrows the value.
                return isSigned ? delegate(dir, "hh", va_arg(m_args, int))
                                : delegate(dir, "hh", va_arg(m_args, unsigned));
            case Length::h:
                return isSigned ? delegate(dir, "h", va_arg(m_args, int))
                                : delegate(dir, "h", va_arg(m_args, unsigned));
            default:
                return isSigned ? delegate(dir, "", va_arg(m_args, int))
                                : delegate(dir, "", va_arg(m_args, unsigned));
        }
    }

    bool floating(const Directive& dir) {
        if (dir.length == Length::L) {
            return delegate(dir, "L", va_arg(m_args, long double));
        }
        // The value is fetched once for both paths, since a second va_arg would take the next
        // argument. The fast path returns false only before it has written anything, so delegate
        // can start afresh.
        const double value = va_arg(m_args, double);
        return shortestPath(dir, value) || delegate(dir, "", value);
    }

    // %f, %e and %g of finite doubles without '#' or grouping, in a locale whose decimal point is
    // ".": std::to_chars with a precision prints exactly what printf prints, several times faster.
    bool shortestPath(const Directive& dir, double value) {
        std::chars_format format;
        switch (dir.conversion) {
            case 'f':
                format = std::chars_format::fixed;
                break;
            case 'e':
                format = std::chars_format::scientific;
                break;
            case 'g':
                format = std::chars_format::general;
                break;
            default:
                return false;
        }
        // Six decimals are C's default when no precision is given.
        const int precision = dir.precision < 0 ? 6 : dir.precision;
        // Infinity and NaN are left to the C runtime, which does not fill them with zeros. The
        // precision limit keeps the longest text at 309 + 1 + 64 = 374 characters, within the
        // array.
        if (dir.alt || dir.group || precision > 64 || !std::isfinite(value) || !decimalPointIsDot()) {
            return false;
        }
        char digits[400];  // the longest fixed text: 309 digits, a point and 64 decimals
        const auto [end, error] =
            std::to_chars(digits, digits + sizeof digits, std::fabs(value), format, precision);
        if (error != std::errc()) {
            return false;
        }
        // The digits come from the absolute value, so the sign is taken from the sign bit; a
        // comparison with 0 would lose it for -0.0, which prints as "-0.000000".
        const char sign = std::signbit(value) ? '-' : (dir.plus ? '+' : (dir.space ? ' ' : 0));
        const std::size_t n = std::size_t(end - digits);
        const std::size_t body = n + (sign ? 1 : 0);
        const std::size_t width = std::size_t(dir.width);
        const std::size_t fill = width > body ? width - body : 0;
        // Unlike for integers, a precision does not switch zero filling off: "%08.2f" of -3.14159
        // has a body of 5 and a fill of 3, and gives "-0003.14".
        const bool zeroFill = dir.zero && !dir.left;
        if (!dir.left && !zeroFill) {
            pad(fill);
        }
        if (sign) {
            m_out.put(Ch(sign));
        }
        if (zeroFill) {
            pad(fill, Ch('0'));
        }
        for (std::size_t i = 0; i < n; ++i) {
            m_out.put(Ch(digits[i]));
        }
        if (dir.left) {
            pad(fill);
        }
        return true;
    }

    // Asked again for each number, since a call of setlocale in between can change the answer.
    static bool decimalPointIsDot() {
        const char* point = nl_langinfo(RADIXCHAR);
        return point && point[0] == '.' && point[1] == 0;
    }

    bool pointer(const Directive& dir) {
        // Works on a copy that keeps the width and left justification, so "%-20p" still lines up,
        // and drops the flags and precision that C defines no meaning for with p. The spelling of
        // the address is the C runtime's.
        Directive plain = dir;
        plain.plus = plain.space = plain.zero = plain.group = plain.alt = false;
        plain.precision = -1;
        return delegate(plain, "", va_arg(m_args, void*));
    }

    Sink<Ch>& m_out;
    va_list& m_args;
};

template <class Ch>
std::int64_t formatRaw(Ch* buffer, std::size_t size, const Ch* format, va_list args) {
    // Returns before the buffer is touched, whereas a bad format leaves an empty string in a
    // buffer of nonzero size.
    if (!format) {
        return -1;
    }
    va_list copy;
    // The run reads from a copy, so the caller's args stay unread and formatToString can format
    // them twice. The local copy also has the exact type the Formatter refers to: where va_list is
    // an array, a parameter of that type is only a pointer.
    va_copy(copy, args);
    Sink<Ch> sink(buffer, size ? size - 1 : 0);
    const std::int64_t n = Formatter<Ch>(sink, copy).run(format);
    va_end(copy);
    // Ends the text behind the last element kept: at n if everything fit, at size - 1 if it was
    // cut, and at 0 after a failure, which hides partial output. With a size of 0 nothing is
    // written.
    if (size) {
        buffer[n < 0 ? 0 : std::min<std::int64_t>(n, std::int64_t(size) - 1)] = 0;
    }
    return n;
}

// The length is returned only if it is below size - 1: with a size of 10, 8 elements return 8,
// while 9 return -1 although the buffer holds them and the NUL. A size of 0 gives -1 for every
// length.
int applyResultRule(std::int64_t n, unsigned size) {
    return n >= 0 && n < std::int64_t(size) - 1 ? int(n) : -1;
}

// The string forms: the engine learns the whole length from one attempt into a local buffer of at
// most the initial size; output that did not fit is formatted once more into a buffer of that length.
template <class Ch>
bool formatToString(std::basic_string<Ch>& result, unsigned initialSize, const Ch* format, va_list args,
                    std::int64_t maxLength) {
    constexpr std::size_t kLocal = 256;
    Ch local[kLocal];
    // The initial size does not change the result, only whether a second pass is needed. Values
    // above 256 are cut to the local buffer, and with 0 the first pass just measures.
    const std::size_t firstSize = initialSize < kLocal ? initialSize : kLocal;
    const std::int64_t n = formatRaw(local, firstSize, format, args);
    // A failure, or output longer than the caller allows, leaves the string as it was.
    if (n < 0 || n > maxLength) {
        return false;
    }
    // The length must be below the size because the NUL takes one element: in 256 elements, 255
    // are kept from the first pass and 256 need the second. The string changes only after
    // formatting, so its own text may be the format or an argument here as well.
    if (std::uint64_t(n) < firstSize) {
        result.assign(local, std::size_t(n));
    } else {
        // A separate buffer, since an argument may be the string's own text. The same arguments
        // give the same output, so this second pass cannot fail.
        std::basic_string<Ch> text(std::size_t(n) + 1, Ch(0));
        formatRaw(text.data(), text.size(), format, args);
        // Drops the extra element that formatRaw needed for its terminator.
        text.resize(std::size_t(n));
        result.swap(text);
    }
    // The text ends at the first NUL of the output (a %c of 0, for example).
    const std::size_t nul = result.find(Ch(0));
    if (nul != std::basic_string<Ch>::npos) {
        result.resize(nul);
    }
    return true;
}

}  // namespace

// Returns the full length even when the text was cut, so a caller can tell how large a buffer it
// needs. The engine's limit makes the cast to int lossless.
int omFormatVRaw(char* buffer, unsigned size, const char* format, va_list args) {
    return int(formatRaw(buffer, size, format, args));
}

int omFormatVWRaw(char16_t* buffer, unsigned size, const char16_t* format, va_list args) {
    return int(formatRaw(buffer, size, format, args));
}

// Returns -1 for cut output too, but the buffer then still holds the terminated beginning of the
// text.
int omFormatV(char* buffer, unsigned size, const char* format, va_list args) {
    return applyResultRule(formatRaw(buffer, size, format, args), size);
}

int omFormatVW(char16_t* buffer, unsigned size, const char16_t* format, va_list args) {
    // The engine reads wide formats with the om meaning directly, so the format needs no rewrite.
    return applyResultRule(formatRaw(buffer, size, format, args), size);
}

// A "..." list cannot be passed on as it is, so the variadic forms wrap it in a va_list for their
// V counterpart and end it after the call.
int omFormat(char* buffer, unsigned size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int r = omFormatV(buffer, size, format, args);
    va_end(args);
    return r;
}

int omFormatW(char16_t* buffer, unsigned size, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int r = omFormatVW(buffer, size, format, args);
    va_end(args);
    return r;
}

// Swaps the case of s and c conversions, so "%-10.3S" becomes "%-10.3s" and "%c" becomes "%C".
// Each change replaces one unit by another, so the length taken at the start stays right
// throughout.
std::u16string omConvertWideFormat(const char16_t* format) {
    std::u16string s = format ? format : u"";
    const std::size_t n = s.size();
    auto digits = [&](std::size_t& i) {
        while (i < n && s[i] >= u'0' && s[i] <= u'9') {
            ++i;
        }
    };
    std::size_t i = 0;
    while (i < n) {
        if (s[i] != u'%') {
            ++i;
            continue;
        }
        ++i;
        // Both signs are skipped together, or the second one in "%%s" would look like the start of
        // a directive.
        if (i < n && s[i] == u'%') {
            ++i;
            continue;
        }
        // Only '-', digits and a point are stepped over on the way to the letter. Anything else,
        // such as the l in "%ls", ends the directive without a change.
        if (i < n && s[i] == u'-') {
            ++i;
        }
        digits(i);
        if (i < n && s[i] == u'.') {
            ++i;
        }
        digits(i);
        if (i < n) {
            switch (s[i]) {
                case u'S':
                    s[i] = u's';
                    ++i;
                    break;
                case u's':
                    s[i] = u'S';
                    ++i;
                    break;
                case u'C':
                    s[i] = u'c';
                    ++i;
                    break;
                case u'c':
                    s[i] = u'C';
                    ++i;
                    break;
                default:
                    break;  // scanning goes on from this character
            }
        }
    }
    return s;
}

// ----- The string forms ---------------------------------------------------------------------------

namespace omString {

namespace {

// Equal to the local buffer in formatToString, so by default the first pass uses all of it.
constexpr unsigned kDefaultSize = 256;

}  // namespace

int CString::vsprintf(unsigned initialSize, const char* format, va_list args) {
    // Together with its terminator, the longest text allowed takes INT_MAX bytes, so the length
    // still fits the int result.
    if (!formatToString(m_bytes, initialSize, format, args, 0x7FFFFFFE)) {
        return -1;
    }
    // Takes the length from the string and not from the engine, because the text may have been
    // shortened at a NUL.
    return length();
}

int CString::vsprintf(const char* format, va_list args) {
    return vsprintf(kDefaultSize, format, args);
}

// The string's own text may be passed as an argument, since m_bytes is replaced only after
// formatting has finished. On failure the result is -1 and the text is kept.
int CString::sprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int r = vsprintf(kDefaultSize, format, args);
    va_end(args);
    return r;
}

int CString::sprintf(unsigned initialSize, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int r = vsprintf(initialSize, format, args);
    va_end(args);
    return r;
}

int IString::vsprintf(unsigned initialSize, const char16_t* format, va_list args) {
    // The limit counts UTF-16 units: with the terminator, 0x3FFFFFFF units take 0x7FFFFFFE bytes,
    // still below INT_MAX.
    if (!formatToString(m_text, initialSize, format, args, 0x3FFFFFFE)) {
        return -1;
    }
    // Comes after m_text has been replaced, and is not reached on failure, which leaves m_text as
    // it was.
    markStale();
    return length();
}

int IString::vsprintf(unsigned initialSize, const char* format, va_list args) {
    if (!format) {
        return -1;
    }
    // Only the format is converted; the arguments go on untouched, and "%s" still takes 8-bit
    // text. The converted string is a named local because its c_str() must stay valid through the
    // call.
    const IString wideFormat(format, kLocaleEncoding);
    return vsprintf(initialSize, wideFormat.c_str(), args);
}

int IString::vsprintf(const char16_t* format, va_list args) {
    return vsprintf(kDefaultSize, format, args);
}

int IString::vsprintf(const char* format, va_list args) {
    return vsprintf(kDefaultSize, format, args);
}

int IString::sprintf(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int r = vsprintf(kDefaultSize, format, args);
    va_end(args);
    return r;
}

// The type of the format selects the overload that converts it to UTF-16 first, so this form does
// one conversion more than the char16_t one.
int IString::sprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int r = vsprintf(kDefaultSize, format, args);
    va_end(args);
    return r;
}

int IString::sprintf(unsigned initialSize, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int r = vsprintf(initialSize, format, args);
    va_end(args);
    return r;
}

// The size comes first so that the format stays the last named parameter, behind which va_start
// finds the arguments.
int IString::sprintf(unsigned initialSize, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int r = vsprintf(initialSize, format, args);
    va_end(args);
    return r;
}

}  // namespace omString
