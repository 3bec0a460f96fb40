// TIFF LZW strips: greedy LZW over the strip's bytes with an open-addressed table of (prefix, byte)
// pairs, cleared when the codes run out, as every TIFF reader expects ("early change" code widths).

#include "FileFormats/Tiff/LzwStrip.h"

#include <cstring>

namespace layeredtiff {

namespace {

constexpr uint32_t kClear = 256;
constexpr uint32_t kEnd = 257;
constexpr uint32_t kFirst = 258;
// The table starts again when the next code would be this one (the last a 12-bit reader can hold).
constexpr uint32_t kLast = 4094;
constexpr int kMinWidth = 9;
// Twice as many slots as a table can hold at most: probes rarely go past the first.
constexpr int kSlotBits = 13;
constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;

inline uint32_t slotOf(uint32_t key) {
    return (key * 2654435761u) >> (32 - kSlotBits);
}

// Codes into bytes, most significant bit first; whole 32-bit words as they fill.
struct BitWriter {
    uint8_t* at;
    uint64_t bits = 0;
    int count = 0;

    void put(uint32_t code, int width) {
        bits = (bits << width) | code;
        count += width;
        if (count >= 32) {
            count -= 32;
            const uint32_t word = uint32_t(bits >> count);
            at[0] = uint8_t(word >> 24);
            at[1] = uint8_t(word >> 16);
            at[2] = uint8_t(word >> 8);
            at[3] = uint8_t(word);
            at += 4;
        }
    }
    void finish() {
        while (count >= 8) {
            count -= 8;
            *at++ = uint8_t(bits >> count);
        }
        if (count > 0) {
            *at++ = uint8_t(bits << (8 - count));
            count = 0;
        }
    }
};

inline uint32_t load(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void store(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

// Bytes 0 and 2 of a little-endian pixel exchanged.
inline uint32_t swapped(uint32_t v) {
    return (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
}

// a - b in each byte, without borrows between them.
inline uint32_t byteDifference(uint32_t a, uint32_t b) {
    return ((a | 0x80808080u) - (b & 0x7F7F7F7Fu)) ^ ((a ^ ~b) & 0x80808080u);
}

}  // namespace

size_t LzwStripEncoder::encode(const uint8_t* pixels, size_t rowBytes, int32_t width, int32_t rows, bool bottomUp,
                               const LzwStripOptions& options, std::vector<uint8_t>& out) {
    const size_t rowLength = size_t(width) * 4;
    const size_t total = rowLength * size_t(rows);
    // At most one 12-bit code per byte, a clear code per table and the codes around them.
    const size_t bound = total + total / 2 + total / 1024 + 32;
    if (out.size() < bound) {
        out.resize(bound);
    }
    if (table_.empty()) {
        table_.assign(size_t(1) << kSlotBits, 0);
    } else {
        std::memset(table_.data(), 0, table_.size() * sizeof(uint32_t));
    }
    const bool transform = options.predictor || options.swapRedBlue;
    if (transform && row_.size() < rowLength) {
        row_.resize(rowLength);
    }
    uint32_t* const table = table_.data();
    BitWriter writer{out.data()};
    writer.put(kClear, kMinWidth);
    uint32_t next = kFirst;
    int codeWidth = kMinWidth;
    uint32_t widthLimit = (1u << kMinWidth) - 1;
    int32_t prefix = -1;
    for (int32_t r = 0; r < rows; ++r) {
        const uint8_t* source = pixels + size_t(bottomUp ? rows - 1 - r : r) * rowBytes;
        const uint8_t* bytes = source;
        if (transform) {
            uint8_t* row = row_.data();
            uint32_t previous = 0;
            for (int32_t x = 0; x < width; ++x) {
                uint32_t v = load(source + 4 * size_t(x));
                if (options.swapRedBlue) {
                    v = swapped(v);
                }
                store(row + 4 * size_t(x), options.predictor ? byteDifference(v, previous) : v);
                previous = v;
            }
            bytes = row;
        }
        size_t i = 0;
        if (prefix < 0) {
            prefix = bytes[0];
            i = 1;
        }
        for (; i < rowLength; ++i) {
            const uint32_t c = bytes[i];
            // Never 0, which marks a free slot.
            const uint32_t key = ((c << 12) | uint32_t(prefix)) + 1;
            uint32_t slot = slotOf(key);
            uint32_t entry;
            while ((entry = table[slot]) != 0) {
                if ((entry >> 12) == key) {
                    break;
                }
                slot = (slot + 1) & kSlotMask;
            }
            if (entry != 0) {
                prefix = int32_t(entry & 0xFFFu);
                continue;
            }
            writer.put(uint32_t(prefix), codeWidth);
            table[slot] = (key << 12) | next;
            ++next;
            if (next == kLast) {
                writer.put(kClear, codeWidth);
                std::memset(table, 0, table_.size() * sizeof(uint32_t));
                next = kFirst;
                codeWidth = kMinWidth;
                widthLimit = (1u << kMinWidth) - 1;
            } else if (next > widthLimit) {
                ++codeWidth;
                widthLimit = (1u << codeWidth) - 1;
            }
            prefix = int32_t(c);
        }
    }
    if (prefix >= 0) {
        // The reader makes one more entry for the last code, which may widen the end code.
        writer.put(uint32_t(prefix), codeWidth);
        ++next;
        if (next == kLast) {
            writer.put(kClear, codeWidth);
            codeWidth = kMinWidth;
        } else if (next > widthLimit) {
            ++codeWidth;
        }
    }
    writer.put(kEnd, codeWidth);
    writer.finish();
    return size_t(writer.at - out.data());
}

}  // namespace layeredtiff
