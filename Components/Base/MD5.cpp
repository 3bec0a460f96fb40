/*
 * Hashes a message in 64-byte blocks, keeping only the running state, the bit count and up to 63
 * pending bytes in the caller's context. omMD5Init sets the start values, omMD5Update runs
 * transform on each full block, and omMD5Final sends padding and length through omMD5Update before
 * writing out the state. The number of pending bytes is not stored but derived from the bit count,
 * so nothing else may change that count.
 */
#include "Base/MD5.h"

#include <cstring>

namespace {

// Per-round shift amounts and the sine-derived constants T[i] = floor(2^32 * |sin(i + 1)|).
constexpr unsigned kShift[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,  //
    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,  //
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,  //
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// n must lie between 1 and 31, because shifting a 32-bit value by 32 is undefined; kShift holds 4
// to 23.
inline std::uint32_t rotateLeft(std::uint32_t x, unsigned n) {
    return (x << n) | (x >> (32 - n));
}

// Little-endian whatever the machine.
inline std::uint32_t readWord(const unsigned char* p) {
    // Each byte is widened before its shift, since a plain p[3] << 24 would be done in signed int.
    // Bytes 01 02 03 04 give 0x04030201.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

inline void writeWord(unsigned char* p, std::uint32_t w) {
    p[0] = static_cast<unsigned char>(w);
    p[1] = static_cast<unsigned char>(w >> 8);
    p[2] = static_cast<unsigned char>(w >> 16);
    p[3] = static_cast<unsigned char>(w >> 24);
}

// One step: a = b + ((a + F(b, c, d) + X[k] + T[i]) <<< s), then the words rotate (a, b, c, d) to
// (d, a', b, c).
template <int I, class F>
inline void step(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d,
                 const std::uint32_t x[16], F f, int k) {
    const std::uint32_t rotated = rotateLeft(a + f(b, c, d) + x[k] + kSine[I], kShift[I]);
    a = d;
    d = c;
    c = b;
    // b has kept its old value until now, so this sum is the new word a'.
    b += rotated;
}

// Unrolls the 64 steps at compile time. The index of the message word depends on the round: step
// 16 takes x[(5 * 16 + 1) & 15] = x[1], step 17 takes x[6].
template <int I>
inline void steps(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d,
                  const std::uint32_t x[16]) {
    if constexpr (I < 16) {
        step<I>(
            a, b, c, d, x, [](auto b_, auto c_, auto d_) { return d_ ^ (b_ & (c_ ^ d_)); }, I);
    } else if constexpr (I < 32) {
        step<I>(
            a, b, c, d, x, [](auto b_, auto c_, auto d_) { return c_ ^ (d_ & (b_ ^ c_)); }, (5 * I + 1) & 15);
    } else if constexpr (I < 48) {
        step<I>(
            a, b, c, d, x, [](auto b_, auto c_, auto d_) { return b_ ^ c_ ^ d_; }, (3 * I + 5) & 15);
    } else {
        step<I>(
            a, b, c, d, x, [](auto b_, auto c_, auto d_) { return c_ ^ (b_ | ~d_); }, (7 * I) & 15);
    }
    if constexpr (I < 63) {
        steps<I + 1>(a, b, c, d, x);
    }
}

// One 64-byte block: four rounds of sixteen steps with the functions F = (b & c) | (~b & d),
// G = (b & d) | (c & ~d) (both written with fewer operations), H = b ^ c ^ d and I = c ^ (b | ~d).
void transform(std::uint32_t state[4], const unsigned char block[64]) {
    std::uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        x[i] = readWord(block + 4 * i);
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    steps<0>(a, b, c, d, x);
    // Adding to the old state, not replacing it, chains this block to the ones before.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

void omMD5Init(omMD5Context& context) {
    context.bitCount[0] = context.bitCount[1] = 0;
    context.state[0] = 0x67452301;
    context.state[1] = 0xefcdab89;
    context.state[2] = 0x98badcfe;
    context.state[3] = 0x10325476;
}

void omMD5Update(omMD5Context& context, const void* bytes, std::uint32_t length) {
    const auto* input = static_cast<const unsigned char*>(bytes);
    // Bytes pending in the buffer: after 70 bytes the count is 560 bits, and 70 & 63 = 6. The low
    // word is enough because 2^32 bits are a whole number of blocks.
    std::uint32_t used = (context.bitCount[0] >> 3) & 63;
    // Add length * 8 to the 64-bit bit count, carrying into the high word.
    const std::uint32_t bitsLow = length << 3;
    context.bitCount[0] += bitsLow;
    // An unsigned sum smaller than its addend has wrapped.
    if (context.bitCount[0] < bitsLow) {
        ++context.bitCount[1];
    }
    // The three bits that length << 3 pushed out belong to the high word.
    context.bitCount[1] += length >> 29;

    std::uint32_t offset = 0;
    const std::uint32_t room = 64 - used;
    // With 60 bytes pending and 70 new ones, 4 complete the buffer, 64 are hashed straight from
    // the input and 2 stay pending.
    if (length >= room) {
        std::memcpy(context.buffer + used, input, room);
        transform(context.state, context.buffer);
        for (offset = room; offset + 64 <= length; offset += 64) {
            transform(context.state, input + offset);
        }
        used = 0;
    }
    if (offset < length) {
        std::memcpy(context.buffer + used, input + offset, length - offset);
    }
}

void omMD5Final(omMD5Context& context, unsigned char digest[16]) {
    unsigned char count[8];
    // The count is saved first, because the padding passes through omMD5Update and would be
    // counted too.
    writeWord(count, context.bitCount[0]);
    writeWord(count + 4, context.bitCount[1]);
    // 0x80, zeros up to 56 bytes modulo 64, then the bit count.
    static const unsigned char kPadding[64] = {0x80};
    const std::uint32_t used = (context.bitCount[0] >> 3) & 63;
    // Gives 1 to 64 bytes, so the 0x80 is always written: 55 pending bytes need 1, 56 need 64.
    const std::uint32_t padLength = used < 56 ? 56 - used : 120 - used;
    omMD5Update(context, kPadding, padLength);
    // These 8 bytes complete the last block, so the state is final afterwards.
    omMD5Update(context, count, 8);
    for (int i = 0; i < 4; ++i) {
        writeWord(digest + 4 * i, context.state[i]);
    }
    std::memset(&context, 0, sizeof context);
}
