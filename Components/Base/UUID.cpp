/*
 * Makes, compares, prints and reads 128-bit identifiers held as four 32-bit words. generate draws
 * bytes from the kernel and packs them into words, while the text and byte conversions work on
 * word values, most significant digit or byte first. parse reads back what toString and
 * toCanonicalString write, and reports bad input as the zero identifier, so callers test the
 * result with isSet.
 */
#include "Base/UUID.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    // Setting bit 0x20 folds upper case to lower: 'A' (0x41) becomes 'a' (0x61), giving 10. Holds
    // only for characters that passed isHexDigit.
    return (c | 0x20) - 'a' + 10;
}

// Reads exactly count hexadecimal digits; false when any is not one.
bool readHex(const char* text, int count, std::uint32_t& value) {
    std::uint32_t v = 0;
    for (int i = 0; i < count; ++i) {
        // A terminating zero is no digit either, so a short string stops the loop at its end.
        if (!isHexDigit(text[i])) {
            return false;
        }
        v = (v << 4) | static_cast<std::uint32_t>(hexValue(text[i]));
    }
    // Written only on success; a failed read leaves the caller's value as it was.
    value = v;
    return true;
}

bool fillRandom(std::uint8_t* bytes, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // asks for the rest.
        const ssize_t n = ::getrandom(bytes + done, count - done, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool omUUID::generate() {
    std::uint8_t bytes[16];
    if (!fillRandom(bytes, sizeof bytes)) {
        *this = omUUID();
        return false;
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    for (int w = 0; w < 4; ++w) {
        const std::uint8_t* b = bytes + 4 * w;
        // Bytes 01 02 03 04 give 0x04030201 on any host. Widening before the shift keeps b[3] <<
        // 24 out of the sign bit of int.
        m_words[w] = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                     std::uint32_t(b[3]) << 24;
    }
    return true;
}

// A zero other still answers true and leaves this identifier unset.
bool omUUID::assignIfUnset(const omUUID& other) {
    if (isSet()) {
        return false;
    }
    *this = other;
    return true;
}

int omUUID::compare(const omUUID& a, const omUUID& b) {
    // On a little-endian host this is not numeric order: 0x00000100 sorts before 0x00000001, as
    // its first byte is 0.
    return std::memcmp(a.m_words, b.m_words, sizeof a.m_words);
}

omString::CString omUUID::toString() const {
    omString::CString text;
    text.sprintf("%08x-%08x-%08x-%08x", m_words[0], m_words[1], m_words[2], m_words[3]);
    return text;
}

omString::CString omUUID::toHexString() const {
    omString::CString text;
    text.sprintf("%08X%08X%08X%08X", m_words[0], m_words[1], m_words[2], m_words[3]);
    return text;
}

omString::CString omUUID::toCanonicalString() const {
    omString::CString text;
    text.sprintf("%08x-%04x-%04x-%04x-%04x%08x", m_words[0], m_words[1] >> 16, m_words[1] & 0xFFFF,
                 m_words[2] >> 16, m_words[2] & 0xFFFF, m_words[3]);
    return text;
}

omUUID omUUID::parse(const char* text) {
    omUUID id;
    if (!text) {
        return id;
    }
    const std::size_t length = std::strlen(text);
    std::uint32_t w[4];
    // The exact length makes the fixed offsets below valid. The 32 digits of toHexString match
    // neither length and give zero.
    if (length == 35) {
        if (text[8] != '-' || text[17] != '-' || text[26] != '-') {
            return id;
        }
        for (int i = 0; i < 4; ++i) {
            if (!readHex(text + 9 * i, 8, w[i])) {
                return id;
            }
        }
    } else if (length == 36) {
        if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') {
            return id;
        }
        std::uint32_t hi = 0, lo = 0;
        if (!readHex(text, 8, w[0])) {
            return id;
        }
        if (!readHex(text + 9, 4, hi) || !readHex(text + 14, 4, lo)) {
            return id;
        }
        // Groups 1234 and 5678 join to 0x12345678.
        w[1] = hi << 16 | lo;
        if (!readHex(text + 19, 4, hi) || !readHex(text + 24, 4, lo)) {
            return id;
        }
        w[2] = hi << 16 | lo;
        if (!readHex(text + 28, 8, w[3])) {
            return id;
        }
    } else {
        return id;
    }
    // Copied only once every group has been read, so a late error can't return a half-filled
    // identifier.
    for (int i = 0; i < 4; ++i) {
        id.m_words[i] = w[i];
    }
    return id;
}

omUUID omUUID::fromBigEndianBytes(const std::uint8_t bytes[16]) {
    omUUID id;
    for (int w = 0; w < 4; ++w) {
        const std::uint8_t* b = bytes + 4 * w;
        // Bytes 01 02 03 04 give 0x01020304, the reverse of the packing in generate;
        // toBigEndianBytes undoes it exactly.
        id.m_words[w] = std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 |
                        std::uint32_t(b[3]);
    }
    return id;
}

void omUUID::toBigEndianBytes(std::uint8_t bytes[16]) const {
    for (int w = 0; w < 4; ++w) {
        bytes[4 * w] = static_cast<std::uint8_t>(m_words[w] >> 24);
        bytes[4 * w + 1] = static_cast<std::uint8_t>(m_words[w] >> 16);
        bytes[4 * w + 2] = static_cast<std::uint8_t>(m_words[w] >> 8);
        bytes[4 * w + 3] = static_cast<std::uint8_t>(m_words[w]);
    }
}
