#pragma once
// 32-bit table-driven hashes of strings and buffers, for placing keys in hash tables. Each byte
// (or each position of a 32-bit array) selects an entry of one of four 256-entry tables, and the
// entries are combined by addition, subtraction and exclusive or in a fixed rotating pattern.
// Nothing stores these values: they only need to be equal for equal keys within one run.

#include <cstdint>

namespace omString {

// Hash of the bytes before the NUL, taken in groups of four.
std::uint32_t hashString(const char* text);
// Folds length bytes into state against the 15-position pattern; nothing for length <= 0.
std::uint32_t hashBytesInto(std::uint32_t state, const void* bytes, std::int64_t length);
inline std::uint32_t hashBytes(const void* bytes, std::int64_t length) {
    return hashBytesInto(0, bytes, length);
}
inline std::uint32_t hashRange(const void* begin, const void* end) {
    return hashBytes(begin, static_cast<const char*>(end) - static_cast<const char*>(begin));
}
// hashBytes of the 2 x count bytes of the units in little-endian order.
std::uint32_t hashWide(const char16_t* units, std::int64_t count);
// Hash of 32-bit values against the 16-position pattern; the tables are indexed by position.
std::uint32_t hashWords(const std::uint32_t* values, std::int64_t count);

// Buffers up to 16 items of 8 bytes and folds them into its state in one go.
class HashAccumulator {
public:
    void clear() {
        m_count = 0;
        m_state = 0;
    }
    void flush();
    std::uint32_t result() {
        if (m_count != 0) {
            flush();
        }
        return m_state;
    }

    // Adds one item of 8 bytes, flushing first when the buffer is full.
    void add(const void* item8);

private:
    static constexpr int kItems = 16;

    std::int32_t m_count = 0;
    unsigned char m_buffer[kItems * 8];
    std::uint32_t m_state = 0;
};

}  // namespace omString
