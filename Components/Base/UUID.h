#pragma once
// omUUID: the 128-bit identifier that layers, groups, flipbook frames and auto-saved documents carry.
// Four 32-bit words; all zero means "no identifier". Stored in documents as 16 big-endian bytes and
// in XML and auto-save files as text.

#include <cstdint>

#include "Base/String.h"

class omUUID {
public:
    omUUID() = default;
    omUUID(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2, std::uint32_t w3)
        : m_words{w0, w1, w2, w3} {}

    // Fills the identifier with 16 random bytes from the system (a version 4 identifier), read as
    // four little-endian words. On failure it becomes zero and the answer is false.
    bool generate();
    // True when any word is not zero.
    bool isSet() const { return (m_words[0] | m_words[1] | m_words[2] | m_words[3]) != 0; }
    // Copies other into this identifier and answers true only when this one was zero.
    bool assignIfUnset(const omUUID& other);
    // Byte-wise comparison of the 16 bytes as they lie in memory: negative, zero or positive.
    static int compare(const omUUID& a, const omUUID& b);

    std::uint32_t word(int i) const { return m_words[i]; }

    // "%08x-%08x-%08x-%08x" of the four words (35 characters).
    omString::CString toString() const;
    // "%08X%08X%08X%08X" (32 characters).
    omString::CString toHexString() const;
    // "%08x-%04x-%04x-%04x-%04x%08x": w0, the halves of w1, the halves of w2, w3 (36 characters).
    omString::CString toCanonicalString() const;
    // Reads the 35- or 36-character form; any other text, or a group that is not all hexadecimal,
    // gives the zero identifier.
    static omUUID parse(const char* text);

    // Each word as 4 bytes, most significant first, words in order.
    static omUUID fromBigEndianBytes(const std::uint8_t bytes[16]);
    void toBigEndianBytes(std::uint8_t bytes[16]) const;

    friend bool operator==(const omUUID& a, const omUUID& b) { return compare(a, b) == 0; }
    friend bool operator!=(const omUUID& a, const omUUID& b) { return compare(a, b) != 0; }

private:
    std::uint32_t m_words[4] = {0, 0, 0, 0};
};
