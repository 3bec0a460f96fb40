/*
 * Implements a byte string and a UTF-16 string over the standard string classes, with 32-bit
 * positions, -1 for not found, and length limits that throw. Templates in the anonymous namespace
 * hold the search, comparison, trimming and replacement logic that both classes share. Narrow text
 * enters IString through decode, and leaves it through updateNarrowCache, which keeps the last
 * conversion in a malloc block owned by the string. A method that changes an existing UTF-16 text
 * must therefore mark that block stale, or the next narrow read would return the old bytes.
 */
#include "Base/String.h"

#include <langinfo.h>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <stdexcept>

#include "Base/CharClass.h"
#include "Base/Utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace omString {

namespace {

// Longest texts, chosen so that sizes in bytes with the NUL still fit a signed 32-bit value.
constexpr std::uint64_t kMaxCStringLength = 0x7FFFFFFE;
// With the NUL this makes 0x3FFFFFFF units, which is 0x7FFFFFFE bytes.
constexpr std::uint64_t kMaxIStringLength = 0x3FFFFFFE;
// Conversions go in one pass into a buffer of the worst-case size while that is at most this many
// bytes; longer texts are measured first, so as not to ask for several times the memory they need.
constexpr std::uint64_t kOnePassBytes = 64u << 20;

// Lengths arrive as 64-bit values so that the sum of two large ones cannot wrap before it is
// compared; max itself still passes.
void checkLength(std::uint64_t n, std::uint64_t max) {
    if (n > max) {
        throw std::length_error("omString: text too long");
    }
}

// Length after removing min(n, len - pos) elements at pos and adding `added`.
std::uint64_t lengthAfterReplace(std::size_t len, unsigned pos, unsigned n, std::size_t added) {
    // A pos equal to len is accepted and means the end, so an insertion there appends.
    if (pos > len) {
        throw std::out_of_range("omString: position beyond the end");
    }
    // With len 10, pos 7, n 5 and added 2, only min(5, 3) = 3 elements go and the result is 9. A
    // huge n simply means everything from pos on.
    const std::uint64_t removed = std::min<std::uint64_t>(n, len - pos);
    return std::uint64_t(len) - removed + added;
}

// Length of NUL-terminated UTF-16 text, eight units at a time. The loads are aligned, so they never
// cross into another page; they may read past the terminator within their 16 bytes, which is why
// the address and thread checkers are off here (the thread checker takes a byte of a freed
// neighbour in the same block for a use after free).
#if defined(__SSE2__)
__attribute__((noinline, no_sanitize_address, no_sanitize_thread)) std::size_t unitLength(const char16_t* text) {
    const auto address = reinterpret_cast<std::uintptr_t>(text);
    // At an odd address a unit would straddle the 2-byte lanes of an aligned block, so the
    // comparison below could not see the terminator.
    if (address & 1) {
        return std::char_traits<char16_t>::length(text);
    }
    const char* block = reinterpret_cast<const char*>(address & ~std::uintptr_t(15));
    const __m128i zero = _mm_setzero_si128();
    // The first block may begin before the text. For text at 0x1006 the block starts at 0x1000,
    // and the shift by 6 clears the bits of the six bytes in front, so a zero there is not taken
    // for the terminator.
    unsigned mask = unsigned(_mm_movemask_epi8(
                        _mm_cmpeq_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(block)), zero))) &
                    (~0u << (address & 15));
    while (mask == 0) {
        block += 16;
        mask = unsigned(_mm_movemask_epi8(
            _mm_cmpeq_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(block)), zero)));
    }
    // A zero unit sets two neighbouring mask bits, so the lowest set bit is the byte offset of the
    // NUL in its block. Text at 0x1006 with its NUL at 0x100A gives bit 10, and (0x100A - 0x1006)
    // / 2 = 2 units.
    return std::size_t(block + __builtin_ctz(mask) - reinterpret_cast<const char*>(text)) / 2;
}
#else
// Without SSE2 the library's own scan is used, which handles either alignment.
std::size_t unitLength(const char16_t* text) {
    return std::char_traits<char16_t>::length(text);
}
#endif

// Null counts as empty text here and in the UTF-16 overload, which lets the pointer versions of
// find, append, insert and replace accept it.
std::size_t lengthOf(const char* text) {
    return text ? std::strlen(text) : 0;
}
std::size_t lengthOf(const char16_t* text) {
    return text ? unitLength(text) : 0;
}

template <class Str>
int findIn(const Str& s, const typename Str::value_type* what, std::size_t wlen, unsigned start) {
    // An empty needle is never found, whereas the standard find would report it at start. A null
    // needle arrives with length 0 and ends here too.
    if (s.empty() || wlen == 0) {
        return -1;
    }
    // The subtraction is signed because the needle may be the longer one: size 3 and wlen 5 give
    // -2, which every start exceeds, where an unsigned difference would wrap to a huge limit.
    if (std::int64_t(start) > std::int64_t(s.size()) - std::int64_t(wlen)) {
        return -1;
    }
    const std::size_t r = s.find(what, start, wlen);
    return r == Str::npos ? -1 : static_cast<int>(r);
}

template <class Str>
int rfindIn(const Str& s, const typename Str::value_type* what, std::size_t wlen, unsigned start) {
    if (s.empty() || wlen == 0 || wlen > s.size()) {
        return -1;
    }
    // start is the last position where a match may begin, not the end of the searched range: in
    // "abcabc" the needle "abc" is found at 0 for start 2 and at 3 for start 3.
    const std::size_t r = s.rfind(what, start == npos ? Str::npos : std::size_t(start), wlen);
    return r == Str::npos ? -1 : static_cast<int>(r);
}

// Ordinal comparison over the common length; on an equal prefix the shorter string is smaller.
template <class Str>
int compareOrdinal(const Str& a, const Str& b) {
    const std::size_t n = std::min(a.size(), b.size());
    // Only the sign of the answer has a meaning. Bytes compare as unsigned values and UTF-16 text
    // by unit, not by code point, so U+10000, stored as D800 DC00, sorts before U+FFFD.
    const int r = std::char_traits<typename Str::value_type>::compare(a.data(), b.data(), n);
    if (r != 0) {
        return r;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The same comparison on lower-cased elements, without making the lower-cased copies.
template <class Str, class Lower>
int compareLowered(const Str& a, const Str& b, Lower lower) {
    // Lowering maps one element to one element, so the original lengths can decide once the common
    // part is equal.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = lower(a[i]);
        const auto y = lower(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

inline unsigned char lowerByte(char c) {
    // Made unsigned so that bytes from 0x80 up sort after ASCII, as they do in compareOrdinal.
    return static_cast<unsigned char>(toLower(int(c)));
}
inline char16_t lowerUnit(char16_t u) {
    return toLower(u);
}

// Every non-overlapping occurrence of what, left to right, replaced by with.
template <class Str>
bool replaceAllIn(Str& s, const Str& what, const Str& with, std::uint64_t maxLength) {
    // An empty what would match at from again and again without moving forward, so the loop below
    // could not finish.
    if (s.empty() || what.empty()) {
        return false;
    }
    std::size_t at = s.find(what);
    if (at == Str::npos) {
        return false;
    }
    // The result is built aside and swapped in last. A length error on the way leaves s as it was,
    // and what or with may be s itself.
    Str out;
    std::size_t from = 0;
    while (at != Str::npos) {
        checkLength(std::uint64_t(out.size()) + (at - from) + with.size(), maxLength);
        out.append(s, from, at - from);
        out.append(with);
        // The search goes on behind the match in the source, so inserted text is not searched
        // again: replacing "a" by "aa" in "aba" gives "aabaa".
        from = at + what.size();
        at = s.find(what, from);
    }
    checkLength(std::uint64_t(out.size()) + (s.size() - from), maxLength);
    out.append(s, from, Str::npos);
    s.swap(out);
    return true;
}

template <class Str, class Pred>
bool trimLeftIn(Str& s, Pred matches) {
    std::size_t i = 0;
    while (i < s.size() && matches(s[i])) {
        ++i;
    }
    // One erase after counting moves the remaining elements once instead of once for each trimmed
    // element. The answer tells IString whether its narrow cache still fits.
    s.erase(0, i);
    return i != 0;
}

template <class Str, class Pred>
bool trimRightIn(Str& s, Pred matches) {
    std::size_t n = s.size();
    while (n > 0 && matches(s[n - 1])) {
        --n;
    }
    // Must be taken before the resize, after which the two sizes are equal.
    const bool changed = n != s.size();
    s.resize(n);
    return changed;
}

// The caller owns the block and must give it back with std::free, not delete. The copy goes by
// length, so embedded NULs are kept, and a NUL is added behind them.
template <class Ch>
Ch* mallocCopyOf(const Ch* data, std::size_t n) {
    auto* p = static_cast<Ch*>(std::malloc((n + 1) * sizeof(Ch)));
    if (!p) {
        throw std::bad_alloc();
    }
    std::memcpy(p, data, n * sizeof(Ch));
    p[n] = 0;
    return p;
}

// ----- Locale (encoding 0) conversions ---------------------------------------------------------

// The calling thread's LC_CTYPE code page is UTF-8: our own codec then gives the same answers as
// the C runtime's, faster.
bool localeIsUtf8() {
    // Asked for each conversion that needs it and not remembered, because the program may change
    // its locale in between. A code page reported under another spelling takes the C runtime's
    // route.
    const char* codeset = nl_langinfo(CODESET);
    return codeset && std::strcmp(codeset, "UTF-8") == 0;
}

std::size_t asciiLength(const char* p, std::size_t n) {
    std::size_t i = 0;
    // Where char is signed, a byte such as 0xC3 is negative and would pass for ASCII without the
    // cast.
    while (i < n && static_cast<unsigned char>(p[i]) < 0x80) {
        ++i;
    }
    return i;
}

void appendCodePoint(std::u16string& out, char32_t cp) {
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
        // U+1F600 becomes 0xF600 here; its upper part 0x3D gives 0xD83D and its lower ten bits
        // 0x200 give 0xDE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else if (cp > 0x10FFFF) {
        out.push_back(u'?');
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

// The code point at text[i]: a surrogate pair is combined and i moved to its second unit; any
// other unit, an unpaired surrogate too, is its own value.
char32_t codePointAt(const std::u16string& text, std::size_t& i) {
    const char32_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        // The loop in the caller then steps past the second unit, which would otherwise be read
        // again as an unpaired surrogate.
        ++i;
        // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        return 0x10000 + ((u - 0xD800) << 10) + (char32_t(text[i]) - 0xDC00);
    }
    return u;
}

// Multibyte text in the locale's code page to UTF-16; each byte that starts no valid character
// becomes "?". Returns whether nothing was replaced.
bool decodeLocale(const char* bytes, std::size_t n, std::u16string& out) {
    out.clear();
    const std::size_t ascii = asciiLength(bytes, n);
    // Bytes below 0x80 are taken as ASCII whatever the locale, so plain ASCII text needs no locale
    // lookup and is exact.
    if (ascii == n) {
        out.assign(bytes, bytes + n);
        return true;
    }
    out.reserve(n);  // a character never yields more units than it has bytes
    out.assign(bytes, bytes + ascii);
    bool exact = true;
    if (localeIsUtf8()) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes) + ascii;
        const auto* end = reinterpret_cast<const unsigned char*>(bytes) + n;
        while (p < end) {
            char32_t cp;
            const int r = utf8::decodeOne(p, end, cp);
            if (r > 0) {
                appendCodePoint(out, cp);
                p += r;
            } else {
                // Only one byte is given up, so decoding resumes at the next possible start of a
                // character: the bytes 41 FF 42 become "A?B" and the result is not exact.
                out.push_back(u'?');
                exact = false;
                ++p;
            }
        }
        return exact;
    }
    std::mbstate_t state{};
    const char* p = bytes + ascii;
    const char* end = bytes + n;
    while (p < end) {
        wchar_t wc;
        const std::size_t r = std::mbrtowc(&wc, p, static_cast<std::size_t>(end - p), &state);
        // -1 reports an invalid sequence and -2 one that the end of the text cuts off; both cost
        // one byte and yield one "?".
        if (r == static_cast<std::size_t>(-1) || r == static_cast<std::size_t>(-2)) {
            out.push_back(u'?');
            exact = false;
            // After an error the conversion state is unspecified, and after a cut-off sequence it
            // holds the partial character, so it must start afresh before the next byte.
            state = std::mbstate_t{};
            ++p;
        } else if (r == 0) {
            break;
        } else {
            appendCodePoint(out, static_cast<char32_t>(wc));
            p += r;
        }
    }
    return exact;
}

// One byte per unit: the unit's single-byte form in the locale when it has one, else "?".
void encodeLocaleBytewise(const std::u16string& text, std::string& out) {
    // The result has as many bytes as the text has units, so a surrogate pair takes two bytes
    // here.
    out.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int b = text[i] < 0x80 ? int(text[i]) : std::wctob(static_cast<wint_t>(text[i]));
        out[i] = b == EOF ? '?' : static_cast<char>(b);
    }
}

// UTF-16 to the locale's code page. When some character cannot be represented, the whole text
// is rebuilt byte-wise and the result is not exact.
bool encodeLocale(const std::u16string& text, std::string& out) {
    const std::size_t n = text.size();
    bool ascii = true;
    for (char16_t u : text) {
        if (u >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        out.assign(text.begin(), text.end());
        return true;
    }
    if (localeIsUtf8()) {
        bool paired;
        // Measuring first yields the exact size and also finds an unpaired surrogate before
        // anything is written.
        const std::size_t bytes = utf8::measureUtf8(text.data(), n, paired);
        if (!paired) {
            // One unpaired surrogate sends the whole text this way. In a UTF-8 locale every other
            // character outside ASCII then turns into "?" as well, since none of them has a
            // single-byte form there.
            encodeLocaleBytewise(text, out);
            return false;
        }
        out.resize(bytes);
        utf8::encodeToUtf8(text.data(), n, out.data(), bytes, paired);
        return true;
    }
    out.clear();
    out.reserve(n);
    std::mbstate_t state{};
    char buffer[MB_LEN_MAX];
    // The loop runs one step past the last unit on purpose, to convert the closing NUL.
    for (std::size_t i = 0; i <= n; ++i) {
        const char32_t cp = i < n ? codePointAt(text, i) : 0;  // the final NUL ends any shift state
        const std::size_t r = std::wcrtomb(buffer, static_cast<wchar_t>(cp), &state);
        if (r == static_cast<std::size_t>(-1)) {
            encodeLocaleBytewise(text, out);
            return false;
        }
        // For the closing NUL wcrtomb writes any bytes that end the shift state and then the NUL
        // itself; r - 1 leaves that NUL out, since std::string keeps its own. A NUL inside the
        // text is appended in full.
        out.append(buffer, cp == 0 && i >= n ? r - 1 : r);
    }
    return true;
}

// ----- UTF-8 (encoding 1) conversions ----------------------------------------------------------

// Skips a leading byte-order mark. Ill-formed input is decoded leniently and reported as not exact.
// The worst case is a unit per byte: the string is sized for it without being zero-filled and decoded
// into in one pass, then cut to what was written.
bool decodeUtf8(const char* bytes, std::size_t n, std::u16string& out) {
    if (n >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) {
        bytes += 3;
        n -= 3;
    }
    bool wellFormed;
    std::size_t room = n;
    // n bytes give at most n units of 2 bytes each, so up to 32 MiB of input is decoded in one
    // pass. Longer input is measured, which also lets text with more bytes than the unit limit
    // through when its decoded length fits.
    if (n > kMaxIStringLength || 2 * n > kOnePassBytes) {
        room = utf8::measureUtf16(bytes, n, wellFormed);
        checkLength(room, kMaxIStringLength);
    }
    utf8::decodeIntoString(bytes, n, room, out, wellFormed);
    return wellFormed;
}

bool decodeText(const char* bytes, std::size_t n, Encoding encoding, std::u16string& out) {
    checkLength(n, kMaxCStringLength);
    // Any other encoding value is handled as the locale's.
    if (encoding == kUTF8Encoding) {
        return decodeUtf8(bytes, n, out);
    }
    const bool exact = decodeLocale(bytes, n, out);
    // The number of units is known only after decoding, and the byte limit checked above is about
    // twice the unit limit.
    checkLength(out.size(), kMaxIStringLength);
    return exact;
}

// Code points of the text up to its first NUL, for the C runtime's wide collation.
std::wstring toWide(const std::u16string& text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size() && text[i] != 0; ++i) {
        out.push_back(static_cast<wchar_t>(codePointAt(text, i)));
    }
    return out;
}

}  // namespace

// ===== CString ===================================================================================

CString::CString(const char* text) : m_bytes(text ? text : "") {
    checkLength(m_bytes.size(), kMaxCStringLength);
}

// Takes count bytes as they stand, embedded NULs included. Null gives an empty string whatever
// count says.
CString::CString(const char* bytes, unsigned count) {
    if (bytes) {
        checkLength(count, kMaxCStringLength);
        m_bytes.assign(bytes, count);
    }
}

CString::CString(char c) : m_bytes(1, c) {}

CString::CString(unsigned count, char c) {
    checkLength(count, kMaxCStringLength);
    m_bytes.assign(count, c);
}

CString::~CString() = default;

CString& CString::operator=(const CString& other) {
    if (this != &other) {
        m_bytes = other.m_bytes;
    }
    return *this;
}

CString& CString::operator=(CString&& other) noexcept {
    if (this != &other) {
        // The swap passes the old buffer to other, which is then left empty; nothing is allocated,
        // as noexcept requires.
        m_bytes.swap(other.m_bytes);
        other.m_bytes.clear();
    }
    return *this;
}

CString& CString::operator=(const char* text) {
    // The copy is complete before the swap, so text may point into this string's own bytes, and a
    // failed copy leaves the string unchanged.
    CString temporary(text);
    swap(temporary);
    return *this;
}

// The caller owns the new object and ends it with delete.
CString* newCString(const char* text) {
    return new CString(text);
}

int CString::reserve(unsigned count) {
    checkLength(count, kMaxCStringLength);
    m_bytes.reserve(count);
    return capacity();
}

char* CString::mallocCopy() const {
    return mallocCopyOf(m_bytes.data(), m_bytes.size());
}

bool CString::isAscii() const {
    return std::all_of(m_bytes.begin(), m_bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

int CString::compare(const CString& other) const {
    return compareOrdinal(m_bytes, other.m_bytes);
}

int CString::compare(const char* text) const {
    const std::size_t n = lengthOf(text);
    const std::size_t common = std::min(m_bytes.size(), n);
    // A null text has length 0, so common is 0 and the pointer is not passed on. It then compares
    // like an empty string.
    const int r = common ? std::char_traits<char>::compare(m_bytes.data(), text, common) : 0;
    if (r != 0) {
        return r;
    }
    return m_bytes.size() < n ? -1 : (m_bytes.size() > n ? 1 : 0);
}

int CString::compareNoCase(const CString& other) const {
    return compareLowered(m_bytes, other.m_bytes, lowerByte);
}

int CString::collate(const CString& other) const {
    // strcoll reads up to the first NUL and orders by the current locale, so bytes behind an
    // embedded NUL count in compare but not here.
    return std::strcoll(c_str(), other.c_str());
}

int CString::collateNoCase(const CString& other) const {
    // Lowering works in place, so it is done on copies.
    CString a(*this), b(other);
    return a.toLower().collate(b.toLower());
}

int CString::find(const CString& what, unsigned start) const {
    return findIn(m_bytes, what.m_bytes.data(), what.m_bytes.size(), start);
}
int CString::find(const char* what, unsigned start) const {
    return findIn(m_bytes, what, lengthOf(what), start);
}
int CString::find(char c, unsigned start) const {
    // The address of a single character serves as the needle; it needs no NUL because its length
    // is passed along.
    return findIn(m_bytes, &c, 1, start);
}
int CString::rfind(const CString& what, unsigned start) const {
    return rfindIn(m_bytes, what.m_bytes.data(), what.m_bytes.size(), start);
}
int CString::rfind(const char* what, unsigned start) const {
    return rfindIn(m_bytes, what, lengthOf(what), start);
}
int CString::rfind(char c, unsigned start) const {
    return rfindIn(m_bytes, &c, 1, start);
}

CString& CString::append(const CString& other) {
    checkLength(std::uint64_t(m_bytes.size()) + other.m_bytes.size(), kMaxCStringLength);
    m_bytes.append(other.m_bytes);
    return *this;
}

CString& CString::append(const char* text) {
    const std::size_t n = lengthOf(text);
    checkLength(std::uint64_t(m_bytes.size()) + n, kMaxCStringLength);
    // std::string must not be given a null pointer, hence the empty literal in its place.
    m_bytes.append(text ? text : "", n);
    return *this;
}

CString& CString::append(char c) {
    checkLength(std::uint64_t(m_bytes.size()) + 1, kMaxCStringLength);
    m_bytes.push_back(c);
    return *this;
}

CString& CString::insert(unsigned pos, const CString& x) {
    // An insertion is a replacement of 0 bytes, so one call checks both the position and the new
    // length before anything changes.
    checkLength(lengthAfterReplace(m_bytes.size(), pos, 0, x.m_bytes.size()), kMaxCStringLength);
    m_bytes.insert(pos, x.m_bytes);
    return *this;
}

CString& CString::insert(unsigned pos, const char* x) {
    const std::size_t n = lengthOf(x);
    checkLength(lengthAfterReplace(m_bytes.size(), pos, 0, n), kMaxCStringLength);
    m_bytes.insert(pos, x ? x : "", n);
    return *this;
}

CString& CString::insert(unsigned pos, char c) {
    checkLength(lengthAfterReplace(m_bytes.size(), pos, 0, 1), kMaxCStringLength);
    m_bytes.insert(std::size_t(pos), 1, c);
    return *this;
}

CString& CString::erase(unsigned pos, unsigned n) {
    // On an empty string any pos is accepted and nothing happens. Otherwise a pos beyond the end
    // throws std::out_of_range from the standard erase.
    if (!m_bytes.empty()) {
        m_bytes.erase(pos, n == npos ? std::string::npos : n);
    }
    return *this;
}

CString& CString::replace(unsigned pos, unsigned n, const CString& x) {
    checkLength(lengthAfterReplace(m_bytes.size(), pos, n, x.m_bytes.size()), kMaxCStringLength);
    // An n that reaches beyond the end is cut to what is there, by lengthAfterReplace for the
    // length check and by std::string for the change itself.
    m_bytes.replace(pos, n == npos ? std::string::npos : n, x.m_bytes);
    return *this;
}

CString& CString::replace(unsigned pos, unsigned n, const char* x) {
    const std::size_t len = lengthOf(x);
    checkLength(lengthAfterReplace(m_bytes.size(), pos, n, len), kMaxCStringLength);
    m_bytes.replace(pos, n == npos ? std::string::npos : n, x ? x : "", len);
    return *this;
}

CString& CString::replace(unsigned pos, unsigned n, char c) {
    checkLength(lengthAfterReplace(m_bytes.size(), pos, n, 1), kMaxCStringLength);
    // One character takes the place of the whole range: 'x' at pos 1 with n 3 turns "abcdef" into
    // "axef".
    m_bytes.replace(pos, n == npos ? std::string::npos : n, 1, c);
    return *this;
}

CString& CString::replaceAll(const CString& what, const CString& with) {
    replaceAllIn(m_bytes, what.m_bytes, with.m_bytes, kMaxCStringLength);
    return *this;
}

CString CString::substr(unsigned pos, unsigned n) const {
    CString piece;
    // Filled by assignment, not through the constructor from a C string, which would stop at an
    // embedded NUL. A pos beyond the end throws std::out_of_range.
    piece.m_bytes = m_bytes.substr(pos, n == npos ? std::string::npos : n);
    return piece;
}

CString& CString::trimLeft() {
    trimLeftIn(m_bytes, [](char c) { return isSpace(int(c)); });
    return *this;
}
CString& CString::trimRight() {
    trimRightIn(m_bytes, [](char c) { return isSpace(int(c)); });
    return *this;
}
CString& CString::trimLeft(char c) {
    trimLeftIn(m_bytes, [c](char x) { return x == c; });
    return *this;
}
CString& CString::trimRight(char c) {
    trimRightIn(m_bytes, [c](char x) { return x == c; });
    return *this;
}

CString& CString::toLower() {
    for (char& c : m_bytes) {
        // The qualification is needed: inside this method plain toLower names the member. The
        // change goes byte by byte, so the length stays the same.
        c = static_cast<char>(omString::toLower(int(c)));
    }
    return *this;
}

CString& CString::toUpper() {
    for (char& c : m_bytes) {
        c = static_cast<char>(omString::toUpper(int(c)));
    }
    return *this;
}

CString operator+(const CString& a, const CString& b) {
    CString result(a);
    result.append(b);
    return result;
}

// ===== IString ===================================================================================

IString::IString(const IString& other)
    : String(), m_text(other.m_text.data(), unitLength(other.m_text.c_str())) {}

// Text and narrow cache move together, so a cache that was valid for the text stays valid unless
// the text is cut below.
IString::IString(IString&& other) noexcept
    : String(), m_text(std::move(other.m_text)), m_cache(other.m_cache) {
    // Both destructors free their cache, so leaving the pointer in other would free the block
    // twice.
    other.m_cache = nullptr;
    // A moved-from standard string has an unspecified value; clearing it makes other definitely
    // empty.
    other.m_text.clear();
    // Like the copy, a moved string ends at its first NUL unit.
    const std::size_t nul = m_text.find(u'\0');
    if (nul != std::u16string::npos) {
        m_text.resize(nul);
        // The cached bytes may still contain the part that was just cut off.
        markStale();
    }
}

IString::IString(const char16_t* text) {
    const std::size_t n = lengthOf(text);
    checkLength(n, kMaxIStringLength);
    m_text.assign(text ? text : u"", n);
}

// Takes count units as they stand, embedded NULs included, while assign with the same arguments
// stops at the first NUL. Null gives an empty string.
IString::IString(const char16_t* units, unsigned count) {
    if (units) {
        checkLength(count, kMaxIStringLength);
        m_text.assign(units, count);
    }
}

IString::IString(char16_t u) : m_text(1, u) {}

IString::IString(unsigned count, char16_t u) {
    checkLength(count, kMaxIStringLength);
    m_text.assign(count, u);
}

IString::IString(const char* text, Encoding encoding, bool* exact) {
    decode(text, lengthOf(text), encoding, exact);
}

IString::IString(const CString& text, Encoding encoding, bool* exact) {
    // The length is measured up to the first NUL, so bytes of text behind an embedded one are left
    // out.
    decode(text.c_str(), lengthOf(text.c_str()), encoding, exact);
}

IString::IString(char c, Encoding encoding, bool* exact) {
    // A NUL character gives an empty string, not a string of one NUL unit.
    decode(&c, c ? 1 : 0, encoding, exact);
}

IString::IString(unsigned count, char c, Encoding encoding, bool* exact) {
    checkLength(count, kMaxCStringLength);
    const std::string bytes(c ? count : 0, c);
    decode(bytes.data(), bytes.size(), encoding, exact);
}

IString::~IString() {
    std::free(m_cache);
}

// Common path of the constructors and assign overloads that take narrow text. Empty input counts
// as exact, and bytes may then be null.
void IString::decode(const char* bytes, std::size_t count, Encoding encoding, bool* exact) {
    bool wasExact = true;
    if (count == 0) {
        m_text.clear();
    } else {
        // Decoding into a separate string keeps the old text if an exception is thrown. It also
        // means that bytes may point into this string's own narrow cache, which is read to the end
        // before the text is replaced.
        std::u16string decoded;
        wasExact = decodeText(bytes, count, encoding, decoded);
        m_text.swap(decoded);
    }
    markStale();
    if (exact) {
        *exact = wasExact;
    }
}

IString& IString::operator=(const IString& other) {
    if (this != &other) {
        assign(other);
    }
    return *this;
}

IString& IString::operator=(IString&& other) noexcept {
    if (this != &other) {
        // Text and cache are exchanged as a pair, so the cache received here still fits its text.
        // The other string keeps the old cache block for reuse, and that block must be marked
        // stale because its text is cleared.
        m_text.swap(other.m_text);
        std::swap(m_cache, other.m_cache);
        other.m_text.clear();
        other.markStale();
    }
    return *this;
}

IString& IString::operator=(const char16_t* text) {
    if (!text) {
        m_text.clear();
    } else {
        const std::size_t n = unitLength(text);
        checkLength(n, kMaxIStringLength);
        m_text.assign(text, n);
    }
    markStale();
    return *this;
}

// Copies the whole text, units behind an embedded NUL included, where the copy constructor ends at
// the first NUL.
IString& IString::assign(const IString& other) {
    m_text = other.m_text;
    markStale();
    return *this;
}

IString& IString::assign(const char16_t* units, unsigned count) {
    // At most count units are examined, so units needs no terminator. With count 5, the units a,
    // b, NUL, c, d are stored as "ab".
    const char16_t* nul = units ? std::char_traits<char16_t>::find(units, count, u'\0') : nullptr;
    const std::size_t n = !units ? 0 : (nul ? std::size_t(nul - units) : std::size_t(count));
    checkLength(n, kMaxIStringLength);
    m_text.assign(units ? units : u"", n);
    markStale();
    return *this;
}

IString& IString::assign(const CString& text, Encoding encoding, bool* exact) {
    decode(text.c_str(), lengthOf(text.c_str()), encoding, exact);
    return *this;
}

IString& IString::assign(const char* text, Encoding encoding, bool* exact) {
    decode(text, lengthOf(text), encoding, exact);
    return *this;
}

int IString::reserve(unsigned count) {
    checkLength(count, kMaxIStringLength);
    // The text itself does not change, so the narrow cache stays valid.
    m_text.reserve(count);
    return capacity();
}

// A cache block with room for size bytes and the NUL, reused when it is large enough.
char* IString::narrowBuffer(std::size_t size) const {
    if (!m_cache || m_cache->capacity < size) {
        // The minimum of 15 lets a block made for a very short text serve somewhat longer ones
        // without a new allocation.
        const std::size_t capacity = std::max<std::size_t>(size, 15);
        checkLength(capacity, 0xFFFFFFFEu);
        // Header and bytes share one block, so a single free releases both; the extra byte is for
        // the NUL.
        auto* block = static_cast<NarrowCache*>(std::malloc(sizeof(NarrowCache) + capacity + 1));
        if (!block) {
            throw std::bad_alloc();
        }
        block->capacity = static_cast<std::uint32_t>(capacity);
        // The old block goes only after the new one has been obtained, so a failed allocation
        // leaves the cache as it was. Its bytes are not carried over because the callers overwrite
        // them, and pointers that asChar handed out earlier end with it.
        std::free(m_cache);
        m_cache = block;
    }
    m_cache->size = static_cast<std::uint32_t>(size);
    m_cache->bytes()[size] = 0;
    return m_cache->bytes();
}

// The text as UTF-8 into the cache in one pass; the worst case is 3 bytes a unit. A block left with
// more than twice the room it needs is shrunk, in place. Returns whether every surrogate was paired.
bool IString::encodeUtf8Cache() const {
    const std::size_t n = m_text.size();
    std::size_t room = 3 * n;
    bool paired;
    // The worst case exceeds 64 MiB above 22,369,621 units; from there on an extra pass finds the
    // exact size.
    if (room > kOnePassBytes) {
        room = utf8::measureUtf8(m_text.data(), n, paired);
    }
    const std::size_t size = utf8::encodeToUtf8(m_text.data(), n, narrowBuffer(room), room, paired);
    // narrowBuffer recorded the room asked for and put the NUL behind it, so both are set again
    // for the bytes really written.
    m_cache->size = static_cast<std::uint32_t>(size);
    m_cache->bytes()[size] = 0;
    // In a fresh block, 1000 ASCII units leave capacity 3000 against a bound of 2064, so it is
    // shrunk; 20 units leave 60 against 104 and it stays. If realloc fails, the old block remains
    // valid and in use. The new capacity must be recorded, since narrowBuffer decides by it
    // whether the block can be reused.
    if (m_cache->capacity > 2 * size + 64) {
        // Shrinking keeps the block where it is.
        if (auto* block = static_cast<NarrowCache*>(std::realloc(m_cache, sizeof(NarrowCache) + size + 1))) {
            block->capacity = static_cast<std::uint32_t>(size);
            m_cache = block;
        }
    }
    return paired;
}

// The single way from the text to its narrow form, converting only when the cache does not already
// hold the wanted one. It writes the cache although it is const, so threads that share a string
// must not call it at the same time without a lock.
const IString::NarrowCache& IString::updateNarrowCache(Encoding encoding, bool* exact) const {
    // Reduced to two values, so that an unknown encoding matches the cached locale form instead of
    // being converted again on each call.
    const std::int32_t wanted = encoding == kUTF8Encoding ? kUTF8Encoding : kLocaleEncoding;
    if (!m_cache || m_cache->stale || m_cache->encoding != wanted || m_cache->exactness == 0) {
        bool converted = true;
        if (wanted == kUTF8Encoding) {
            converted = encodeUtf8Cache();
        } else {
            std::string narrow;
            // Empty text skips the conversion: narrow stays empty, the result is exact, and the
            // cache holds just the NUL.
            converted = m_text.empty() || encodeLocale(m_text, narrow);
            std::memcpy(narrowBuffer(narrow.size()), narrow.data(), narrow.size());
        }
        // 1 records an exact conversion and 2 one with replacements, so a later cache hit can
        // still answer exact; 0 counts above as not yet converted.
        m_cache->exactness = converted ? 1 : 2;
        m_cache->encoding = wanted;
        m_cache->stale = false;
    }
    if (exact) {
        *exact = m_cache->exactness == 1;
    }
    return *m_cache;
}

// The pointer leads into the string's own cache. It must not be freed, and a later change of the
// string, conversion to the other encoding or destruction can make it invalid.
const char* IString::asChar(Encoding encoding, bool* exact) const {
    return updateNarrowCache(encoding, exact).bytes();
}

int IString::narrowSize(Encoding encoding) const {
    // Counts the NUL too, so "abc" gives 4.
    return static_cast<int>(updateNarrowCache(encoding, nullptr).size) + 1;
}

CString IString::toCString() const {
    const NarrowCache& cache = updateNarrowCache(kLocaleEncoding, nullptr);
    // Passing the size keeps NULs that lie inside the text.
    return CString(cache.bytes(), cache.size);
}

void IString::toWideArray(char16_t*& array, int& count) const {
    // Empty text answers null and 0, not an array holding only the NUL. For "ab" the count is 3,
    // the NUL included, and the caller frees the array with delete[].
    if (m_text.empty()) {
        array = nullptr;
        count = 0;
        return;
    }
    array = newCopy();
    count = length() + 1;
}

// The caller must use delete[] on this copy, whereas the blocks from mallocCopy and
// mallocNarrowCopy go to std::free.
char16_t* IString::newCopy() const {
    auto* p = new char16_t[m_text.size() + 1];
    std::char_traits<char16_t>::copy(p, m_text.data(), m_text.size());
    p[m_text.size()] = 0;
    return p;
}

char16_t* IString::mallocCopy() const {
    return mallocCopyOf(m_text.data(), m_text.size());
}

char* IString::mallocNarrowCopy(Encoding encoding, bool* exact) const {
    const NarrowCache& cache = updateNarrowCache(encoding, exact);
    // The copy is independent of the cache, so it outlives later changes to the string.
    return mallocCopyOf(cache.bytes(), cache.size);
}

bool IString::isAscii() const {
    return std::all_of(m_text.begin(), m_text.end(), [](char16_t u) { return u < 128; });
}

int IString::compare(const IString& other) const {
    return compareOrdinal(m_text, other.m_text);
}

int IString::compareNoCase(const IString& other) const {
    return compareLowered(m_text, other.m_text, lowerUnit);
}

int IString::collate(const IString& other) const {
    // The order comes from the current locale. A surrogate pair is compared as one character,
    // unlike in compare, which goes unit by unit.
    return std::wcscoll(toWide(m_text).c_str(), toWide(other.m_text).c_str());
}

int IString::collateNoCase(const IString& other) const {
    // Copies again, because toLower changes its string in place.
    IString a(*this), b(other);
    return a.toLower().collate(b.toLower());
}

int IString::find(const IString& what, unsigned start) const {
    return findIn(m_text, what.m_text.data(), what.m_text.size(), start);
}
int IString::find(const char16_t* what, unsigned start) const {
    return findIn(m_text, what, lengthOf(what), start);
}
int IString::find(char16_t u, unsigned start) const {
    return findIn(m_text, &u, 1, start);
}
int IString::rfind(const IString& what, unsigned start) const {
    return rfindIn(m_text, what.m_text.data(), what.m_text.size(), start);
}
int IString::rfind(const char16_t* what, unsigned start) const {
    return rfindIn(m_text, what, lengthOf(what), start);
}
int IString::rfind(char16_t u, unsigned start) const {
    return rfindIn(m_text, &u, 1, start);
}

int IString::findFirstOf(const IString& set, unsigned start) const {
    if (m_text.empty() || set.m_text.empty()) {
        return -1;
    }
    // The set is matched unit by unit, so a surrogate pair in it stands for two separate
    // candidates. A start beyond the end finds nothing.
    const std::size_t r = m_text.find_first_of(set.m_text, start);
    return r == std::u16string::npos ? -1 : static_cast<int>(r);
}

int IString::findLastOf(const IString& set, unsigned start) const {
    if (m_text.empty() || set.m_text.empty()) {
        return -1;
    }
    // Searches backwards from start, which is itself included; npos begins at the last unit.
    const std::size_t r = m_text.find_last_of(set.m_text, start == npos ? std::u16string::npos : start);
    return r == std::u16string::npos ? -1 : static_cast<int>(r);
}

IString& IString::append(const IString& other) {
    // Checked before the text is touched, so a string that would grow too long is left unchanged
    // with its cache still valid.
    checkLength(std::uint64_t(m_text.size()) + other.m_text.size(), kMaxIStringLength);
    m_text.append(other.m_text);
    markStale();
    return *this;
}

IString& IString::append(const char16_t* text) {
    const std::size_t n = lengthOf(text);
    checkLength(std::uint64_t(m_text.size()) + n, kMaxIStringLength);
    m_text.append(text ? text : u"", n);
    markStale();
    return *this;
}

IString& IString::append(char16_t u) {
    checkLength(std::uint64_t(m_text.size()) + 1, kMaxIStringLength);
    m_text.push_back(u);
    markStale();
    return *this;
}

IString& IString::insert(unsigned pos, const IString& x) {
    // As in CString, replacing 0 units checks the position and the new length in one step.
    checkLength(lengthAfterReplace(m_text.size(), pos, 0, x.m_text.size()), kMaxIStringLength);
    m_text.insert(pos, x.m_text);
    markStale();
    return *this;
}

IString& IString::insert(unsigned pos, const char16_t* x) {
    const std::size_t n = lengthOf(x);
    checkLength(lengthAfterReplace(m_text.size(), pos, 0, n), kMaxIStringLength);
    m_text.insert(pos, x ? x : u"", n);
    markStale();
    return *this;
}

IString& IString::insert(unsigned pos, char16_t u) {
    checkLength(lengthAfterReplace(m_text.size(), pos, 0, 1), kMaxIStringLength);
    m_text.insert(std::size_t(pos), 1, u);
    markStale();
    return *this;
}

IString& IString::erase(unsigned pos, unsigned n) {
    // Erasing from empty text changes nothing, whatever pos is, so the cache may stay as it is.
    if (!m_text.empty()) {
        m_text.erase(pos, n == npos ? std::u16string::npos : n);
        markStale();
    }
    return *this;
}

IString& IString::replace(unsigned pos, unsigned n, const IString& x) {
    // Throws for a pos beyond the end or a result that is too long, in both cases before the text
    // and its cache mark change.
    checkLength(lengthAfterReplace(m_text.size(), pos, n, x.m_text.size()), kMaxIStringLength);
    m_text.replace(pos, n == npos ? std::u16string::npos : n, x.m_text);
    markStale();
    return *this;
}

IString& IString::replace(unsigned pos, unsigned n, const char16_t* x) {
    const std::size_t len = lengthOf(x);
    checkLength(lengthAfterReplace(m_text.size(), pos, n, len), kMaxIStringLength);
    m_text.replace(pos, n == npos ? std::u16string::npos : n, x ? x : u"", len);
    markStale();
    return *this;
}

IString& IString::replace(unsigned pos, unsigned n, char16_t u) {
    checkLength(lengthAfterReplace(m_text.size(), pos, n, 1), kMaxIStringLength);
    m_text.replace(pos, n == npos ? std::u16string::npos : n, 1, u);
    markStale();
    return *this;
}

IString& IString::replaceAll(const IString& what, const IString& with) {
    // When nothing matched, the text is the same and the narrow cache remains usable.
    if (replaceAllIn(m_text, what.m_text, with.m_text, kMaxIStringLength)) {
        markStale();
    }
    return *this;
}

IString IString::substr(unsigned pos, unsigned n) const {
    IString piece;
    substr(pos, n, piece);
    return piece;
}

IString& IString::substr(unsigned pos, unsigned n, IString& out) const {
    if (pos > m_text.size()) {
        throw std::out_of_range("omString: position beyond the end");
    }
    // n is limited to what follows pos, so npos takes the rest of the text.
    const std::size_t count = std::min<std::size_t>(n, m_text.size() - pos);
    const char16_t* begin = m_text.data() + pos;
    // The piece ends at its first NUL even if count reaches further, whereas CString::substr keeps
    // embedded NULs.
    const char16_t* nul = std::char_traits<char16_t>::find(begin, count, u'\0');
    // The piece is complete before out changes, so out may be this very string.
    std::u16string piece(begin, nul ? std::size_t(nul - begin) : count);
    out.m_text.swap(piece);
    out.markStale();
    return out;
}

IString& IString::trimLeft() {
    // The cache is marked only when units were really cut, here and in the other trim methods.
    if (trimLeftIn(m_text, [](char16_t u) { return isSpace(u); })) {
        markStale();
    }
    return *this;
}
IString& IString::trimRight() {
    if (trimRightIn(m_text, [](char16_t u) { return isSpace(u); })) {
        markStale();
    }
    return *this;
}
IString& IString::trimLeft(char16_t u) {
    if (trimLeftIn(m_text, [u](char16_t x) { return x == u; })) {
        markStale();
    }
    return *this;
}
IString& IString::trimRight(char16_t u) {
    if (trimRightIn(m_text, [u](char16_t x) { return x == u; })) {
        markStale();
    }
    return *this;
}

IString& IString::toLower() {
    for (char16_t& u : m_text) {
        // Each unit maps to a single unit, so the length never changes, and the two halves of a
        // surrogate pair are looked up separately.
        u = omString::toLower(u);
    }
    markStale();
    return *this;
}

IString& IString::toUpper() {
    for (char16_t& u : m_text) {
        u = omString::toUpper(u);
    }
    markStale();
    return *this;
}

void IString::swap(IString& other) noexcept {
    m_text.swap(other.m_text);
    // Only the texts are exchanged; each string keeps its own cache block, which now holds the
    // other's old bytes, so both must be marked.
    markStale();
    other.markStale();
}

IString operator+(const IString& a, const IString& b) {
    IString result(a);
    result.append(b);
    return result;
}

}  // namespace omString
