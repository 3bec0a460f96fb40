#pragma once
// The program's string values: `IString` (UTF-16 text) and `CString` (8-bit text), both derived
// from the abstract `String`. They are plain value types: every string owns its storage and copies
// are deep.
//
// Conventions shared by both classes:
// - Lengths and indices are 32-bit. Searches return -1 for "not found".
// - A count of `npos` (-1 taken as unsigned) means "to the end".
// - Element access does no bounds check; a position beyond `length` in erase, insert, replace or
//   substr throws std::out_of_range, and growing beyond the 32-bit limits throws std::length_error.
// - Conversions between 8-bit and UTF-16 text always name an `Encoding`.

#include <cstdarg>
#include <cstdint>
#include <string>
#include <type_traits>

namespace omString {

// The 8-bit encoding of a conversion. Any value other than kUTF8Encoding means the locale.
enum Encoding : std::int32_t {
    kLocaleEncoding = 0,  // the calling thread's LC_CTYPE code page
    kUTF8Encoding = 1,
};

inline constexpr unsigned npos = 0xFFFFFFFFu;

class String {
public:
    virtual ~String() = default;

    virtual bool isEmpty() const { return length() == 0; }
    virtual bool isNull() const { return isEmpty(); }
    virtual int length() const = 0;
    virtual int firstIndex() const { return 0; }
    virtual int lastIndex() const { return length() == 0 ? 0 : length() - 1; }
    virtual int capacity() const = 0;
    // Grows the storage to at least count elements; returns the new capacity.
    virtual int reserve(unsigned count) = 0;
    // -1 for CString, -2 for IString.
    virtual int kindCode() const = 0;

    bool isValidIndex(unsigned i) const { return i < static_cast<unsigned>(length()); }
    // n is compared with the whole length, not with the length after pos.
    bool isValidRange(unsigned pos, unsigned n) const {
        const unsigned len = static_cast<unsigned>(length());
        return pos < len && (n == npos || n <= len);
    }

protected:
    String() = default;
    String(const String&) = default;
    String& operator=(const String&) = default;
};

class CString final : public String {
public:
    CString() = default;
    CString(const CString& other) = default;
    CString(CString&& other) noexcept = default;
    CString(const char* text);  // null gives an empty string
    CString(const char* bytes, unsigned count);
    explicit CString(char c);
    CString(unsigned count, char c);
    ~CString() override;

    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;
    CString& operator=(const char* text);

    int length() const override { return static_cast<int>(m_bytes.size()); }
    int capacity() const override { return static_cast<int>(m_bytes.capacity()); }
    int reserve(unsigned count) override;
    int kindCode() const override { return -1; }

    char& at(unsigned i) { return m_bytes[i]; }
    const char& at(unsigned i) const { return m_bytes[i]; }
    char& operator[](unsigned i) { return m_bytes[i]; }
    const char& operator[](unsigned i) const { return m_bytes[i]; }
    unsigned char charAt(unsigned i) const { return static_cast<unsigned char>(m_bytes[i]); }
    const char* c_str() const { return m_bytes.c_str(); }
    int sizeWithNul() const { return length() + 1; }
    // A copy with the terminating NUL from the C heap; the caller frees it with free().
    char* mallocCopy() const;
    bool isAscii() const;
    std::uint32_t hash() const;

    // Ordinal comparison of bytes as unsigned values; on a common prefix the shorter string is
    // smaller (-1).
    int compare(const CString& other) const;
    int compare(const char* text) const;
    int compareNoCase(const CString& other) const;
    int collate(const CString& other) const;
    int collateNoCase(const CString& other) const;

    int find(const CString& what, unsigned start = 0) const;
    int find(const char* what, unsigned start = 0) const;
    int find(char c, unsigned start = 0) const;
    int rfind(const CString& what, unsigned start = npos) const;
    int rfind(const char* what, unsigned start = npos) const;
    int rfind(char c, unsigned start = npos) const;
    // pred(unsigned char value, int index) returns true to stop.
    template <class Pred>
    int findIf(Pred pred, unsigned start = 0) const;
    template <class Pred>
    int rfindIf(Pred pred, unsigned start = npos) const;

    virtual CString& append(const CString& other);
    CString& append(const char* text);
    CString& append(char c);
    CString& operator+=(const CString& other) { return append(other); }
    CString& operator+=(const char* text) { return append(text); }
    CString& operator+=(char c) { return append(c); }
    CString& insert(unsigned pos, const CString& x);
    CString& insert(unsigned pos, const char* x);
    CString& insert(unsigned pos, char c);
    CString& prepend(const CString& x) { return insert(0, x); }
    CString& prepend(const char* x) { return insert(0, x); }
    CString& prepend(char c) { return insert(0, c); }
    CString& erase(unsigned pos = 0, unsigned n = npos);
    CString& remove(unsigned pos = 0, unsigned n = npos) { return erase(pos, n); }
    CString& replace(unsigned pos, unsigned n, const CString& x);
    CString& replace(unsigned pos, unsigned n, const char* x);
    CString& replace(unsigned pos, unsigned n, char c);
    CString& replaceAll(const CString& what, const CString& with);
    CString substr(unsigned pos, unsigned n = npos) const;
    CString& trimLeft();
    CString& trimRight();
    CString& trimLeft(char c);
    CString& trimRight(char c);
    CString& toLower();
    CString& toUpper();
    void swap(CString& other) noexcept { m_bytes.swap(other.m_bytes); }

    // printf-style formatting with the om conventions (Base/StringFormat.h). Each replaces the text
    // and returns the new length, or -1 when the output cannot be produced (the text is kept).
    int sprintf(const char* format, ...);
    int sprintf(unsigned initialSize, const char* format, ...);
    template <class F, class... Args, std::enable_if_t<std::is_same_v<F, CString>, int> = 0>
    int sprintf(const F& format, Args... args) {
        return sprintf(format.c_str(), args...);
    }
    template <class F, class... Args, std::enable_if_t<std::is_same_v<F, CString>, int> = 0>
    int sprintf(unsigned initialSize, const F& format, Args... args) {
        return sprintf(initialSize, format.c_str(), args...);
    }
    int vsprintf(const char* format, va_list args);
    int vsprintf(unsigned initialSize, const char* format, va_list args);

private:
    friend bool operator==(const CString& a, const CString& b) { return a.m_bytes == b.m_bytes; }

    std::string m_bytes;
};

// A heap copy of NUL-terminated bytes.
CString* newCString(const char* text);

class IString final : public String {
public:
    IString() = default;
    // Copies the units of other up to its first NUL unit.
    IString(const IString& other);
    IString(IString&& other) noexcept;
    IString(const char16_t* text);  // null gives an empty string
    IString(const char16_t* units, unsigned count);
    explicit IString(char16_t u);
    IString(unsigned count, char16_t u);
    // Decodes 8-bit text up to its NUL; exact receives whether no character was lost.
    IString(const char* text, Encoding encoding, bool* exact = nullptr);
    IString(const CString& text, Encoding encoding, bool* exact = nullptr);
    IString(char c, Encoding encoding, bool* exact = nullptr);
    IString(unsigned count, char c, Encoding encoding, bool* exact = nullptr);
    ~IString() override;

    // Assignment keeps the whole text, embedded NUL units included.
    IString& operator=(const IString& other);
    IString& operator=(IString&& other) noexcept;
    IString& operator=(const char16_t* text);  // null erases the text
    IString& assign(const IString& other);
    // Copies count units; the text ends at the first NUL among them.
    IString& assign(const char16_t* units, unsigned count);
    IString& assign(const CString& text, Encoding encoding, bool* exact = nullptr);
    IString& assign(const char* text, Encoding encoding, bool* exact = nullptr);

    int length() const override { return static_cast<int>(m_text.size()); }
    int capacity() const override { return static_cast<int>(m_text.capacity()); }
    int reserve(unsigned count) override;
    int kindCode() const override { return -2; }

    // Writable access marks the narrow copy stale; a held reference stays valid until the next
    // change, but a write through it after a later asChar is not seen by that cache.
    char16_t& at(unsigned i) {
        markStale();
        return m_text[i];
    }
    const char16_t& at(unsigned i) const { return m_text[i]; }
    char16_t& operator[](unsigned i) { return at(i); }
    const char16_t& operator[](unsigned i) const { return m_text[i]; }
    char16_t charAt(unsigned i) const { return m_text[i]; }
    const char16_t* c_str() const { return m_text.c_str(); }
    int byteSize() const { return (length() + 1) * 2; }

    // The text in the encoding, cached until the text changes or another encoding is asked for.
    // The pointer is never null and stays valid until then.
    const char* asChar(Encoding encoding, bool* exact = nullptr) const;
    const char* asUTF8(bool* exact = nullptr) const { return asChar(kUTF8Encoding, exact); }
    // Length of the narrow copy in the encoding, plus 1.
    int narrowSize(Encoding encoding) const;
    // The narrow copy in the locale encoding.
    CString toCString() const;
    // A new[] array of length + 1 units (the text and a NUL) and that count; null and 0 when empty.
    void toWideArray(char16_t*& array, int& count) const;
    // A new[] NUL-terminated copy of the text.
    char16_t* newCopy() const;
    // Copies with the terminating NUL from the C heap; the caller frees them with free().
    char16_t* mallocCopy() const;
    char* mallocNarrowCopy(Encoding encoding, bool* exact = nullptr) const;
    bool isAscii() const;
    std::uint32_t hash() const;

    // Ordinal comparison of UTF-16 units as unsigned 16-bit values; on a common prefix the shorter
    // string is smaller (-1).
    int compare(const IString& other) const;
    int compareNoCase(const IString& other) const;
    int collate(const IString& other) const;
    int collateNoCase(const IString& other) const;

    int find(const IString& what, unsigned start = 0) const;
    int find(const char16_t* what, unsigned start = 0) const;
    int find(char16_t u, unsigned start = 0) const;
    int rfind(const IString& what, unsigned start = npos) const;
    int rfind(const char16_t* what, unsigned start = npos) const;
    int rfind(char16_t u, unsigned start = npos) const;
    // pred(char16_t value, int index) returns true to stop.
    template <class Pred>
    int findIf(Pred pred, unsigned start = 0) const;
    template <class Pred>
    int rfindIf(Pred pred, unsigned start = npos) const;
    int findFirstOf(const IString& set, unsigned start = 0) const;
    int findLastOf(const IString& set, unsigned start = npos) const;

    virtual IString& append(const IString& other);
    IString& append(const char16_t* text);
    IString& append(char16_t u);
    IString& operator+=(const IString& other) { return append(other); }
    IString& operator+=(const char16_t* text) { return append(text); }
    IString& operator+=(char16_t u) { return append(u); }
    IString& insert(unsigned pos, const IString& x);
    IString& insert(unsigned pos, const char16_t* x);
    IString& insert(unsigned pos, char16_t u);
    IString& prepend(const IString& x) { return insert(0, x); }
    IString& prepend(const char16_t* x) { return insert(0, x); }
    IString& prepend(char16_t u) { return insert(0, u); }
    IString& erase(unsigned pos = 0, unsigned n = npos);
    IString& remove(unsigned pos = 0, unsigned n = npos) { return erase(pos, n); }
    IString& replace(unsigned pos, unsigned n, const IString& x);
    IString& replace(unsigned pos, unsigned n, const char16_t* x);
    IString& replace(unsigned pos, unsigned n, char16_t u);
    IString& replaceAll(const IString& what, const IString& with);
    // The piece ends at its first NUL unit.
    IString substr(unsigned pos, unsigned n = npos) const;
    IString& substr(unsigned pos, unsigned n, IString& out) const;
    IString& trimLeft();
    IString& trimRight();
    IString& trimLeft(char16_t u);
    IString& trimRight(char16_t u);
    IString& toLower();
    IString& toUpper();
    void swap(IString& other) noexcept;

    // printf-style formatting with the om conventions (Base/StringFormat.h): %s and %c take 8-bit
    // (UTF-8) text, %S and %C UTF-16. An 8-bit format is decoded in the locale encoding first.
    // Each replaces the text and returns the new length, or -1 when the output cannot be produced.
    int sprintf(const char16_t* format, ...);
    int sprintf(const char* format, ...);
    int sprintf(unsigned initialSize, const char16_t* format, ...);
    int sprintf(unsigned initialSize, const char* format, ...);
    template <class F, class... Args, std::enable_if_t<std::is_same_v<F, IString>, int> = 0>
    int sprintf(const F& format, Args... args) {
        return sprintf(format.c_str(), args...);
    }
    template <class F, class... Args, std::enable_if_t<std::is_same_v<F, IString>, int> = 0>
    int sprintf(unsigned initialSize, const F& format, Args... args) {
        return sprintf(initialSize, format.c_str(), args...);
    }
    int vsprintf(const char16_t* format, va_list args);
    int vsprintf(const char* format, va_list args);
    int vsprintf(unsigned initialSize, const char16_t* format, va_list args);
    int vsprintf(unsigned initialSize, const char* format, va_list args);

private:
    friend bool operator==(const IString& a, const IString& b) { return a.m_text == b.m_text; }

    // The cached 8-bit copy of the text: one heap block holding these fields followed by the bytes
    // and a NUL. Absent until first asked for, then kept for reuse.
    struct NarrowCache {
        std::uint32_t size;      // bytes, without the NUL
        std::uint32_t capacity;  // room for bytes, without the NUL
        std::int32_t encoding;
        std::int32_t exactness;  // 0 undetermined, 1 exact, 2 characters were lost
        bool stale;

        char* bytes() { return reinterpret_cast<char*>(this + 1); }
        const char* bytes() const { return reinterpret_cast<const char*>(this + 1); }
    };

    void markStale() {
        if (m_cache) {
            m_cache->stale = true;
            m_cache->exactness = 0;
        }
    }
    void decode(const char* bytes, std::size_t count, Encoding encoding, bool* exact);
    const NarrowCache& updateNarrowCache(Encoding encoding, bool* exact) const;
    char* narrowBuffer(std::size_t size) const;
    bool encodeUtf8Cache() const;

    std::u16string m_text;
    mutable NarrowCache* m_cache = nullptr;  // owned
};

inline bool operator==(const CString& a, const char* b) {
    return a.compare(b) == 0;
}
inline bool operator!=(const CString& a, const CString& b) {
    return !(a == b);
}
inline bool operator!=(const CString& a, const char* b) {
    return !(a == b);
}
inline bool operator<(const CString& a, const CString& b) {
    return a.compare(b) < 0;
}
inline bool operator<=(const CString& a, const CString& b) {
    return a.compare(b) <= 0;
}
inline bool operator>(const CString& a, const CString& b) {
    return a.compare(b) > 0;
}
inline bool operator>=(const CString& a, const CString& b) {
    return a.compare(b) >= 0;
}
CString operator+(const CString& a, const CString& b);

inline bool operator!=(const IString& a, const IString& b) {
    return !(a == b);
}
inline bool operator<(const IString& a, const IString& b) {
    return a.compare(b) < 0;
}
inline bool operator<=(const IString& a, const IString& b) {
    return a.compare(b) <= 0;
}
inline bool operator>(const IString& a, const IString& b) {
    return a.compare(b) > 0;
}
inline bool operator>=(const IString& a, const IString& b) {
    return a.compare(b) >= 0;
}
IString operator+(const IString& a, const IString& b);

template <class Pred>
int CString::findIf(Pred pred, unsigned start) const {
    const unsigned len = static_cast<unsigned>(length());
    for (unsigned i = start; i < len; ++i) {
        if (pred(static_cast<unsigned char>(m_bytes[i]), static_cast<int>(i))) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

template <class Pred>
int CString::rfindIf(Pred pred, unsigned start) const {
    if (m_bytes.empty()) {
        return -1;
    }
    const unsigned last = static_cast<unsigned>(lastIndex());
    for (unsigned i = start > last ? last : start;; --i) {
        if (pred(static_cast<unsigned char>(m_bytes[i]), static_cast<int>(i))) {
            return static_cast<int>(i);
        }
        if (i == 0) {
            return -1;
        }
    }
}

template <class Pred>
int IString::findIf(Pred pred, unsigned start) const {
    const unsigned len = static_cast<unsigned>(length());
    for (unsigned i = start; i < len; ++i) {
        if (pred(m_text[i], static_cast<int>(i))) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

template <class Pred>
int IString::rfindIf(Pred pred, unsigned start) const {
    if (m_text.empty()) {
        return -1;
    }
    const unsigned last = static_cast<unsigned>(lastIndex());
    for (unsigned i = start > last ? last : start;; --i) {
        if (pred(m_text[i], static_cast<int>(i))) {
            return static_cast<int>(i);
        }
        if (i == 0) {
            return -1;
        }
    }
}

}  // namespace omString
