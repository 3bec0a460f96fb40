// MD5 against the RFC 1321 test suite, whole and in random pieces.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Base/MD5.h"

namespace {

// Writes each byte as two lowercase digits in array order, the form the expected digests use, so a
// failed comparison prints readable text.
std::string hex(const unsigned char digest[16]) {
    std::string text;
    // Two digits and the terminating null that snprintf writes.
    char pair[3];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        text += pair;
    }
    return text;
}

// Hashes the message with a single update call; the chunked test below covers messages fed in
// several updates.
std::string md5(const std::string& message) {
    omMD5Context context;
    omMD5Init(context);
    omMD5Update(context, message.data(), std::uint32_t(message.size()));
    unsigned char digest[16];
    omMD5Final(context, digest);
    return hex(digest);
}

struct Vector {
    std::string message;
    const char* digest;
};

const Vector kSuite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(MD5, Rfc1321Suite) {
    for (const Vector& v : kSuite) {
        // The left side is a std::string, so this compares characters, not pointers.
        EXPECT_EQ(md5(v.message), v.digest) << '"' << v.message << '"';
    }
}

TEST(MD5, PaddingBoundariesAndManyBlocks) {
    // Lengths around the 56-byte padding limit and the 64-byte block, and a message of a million bytes.
    struct Case {
        std::size_t length;
        const char* digest;
    };
    // Padding adds at least 9 bytes: one marker byte and the 8-byte length. 55 + 9 = 64 still fits
    // one block, while 56 needs a second. 1000000 is exactly 15625 blocks, so there the padding
    // fills a block of its own.
    const Case cases[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"},      {56, "3b0c8ac703f828b04c6c197006d17218"},
        {57, "652b906d60af96844ebd21b674f35e93"},      {63, "b06521f39153d618550606be297466d5"},
        {64, "014842d480b571495a4a0363793f7367"},      {65, "c743a45e0d2e6a95cb859adae0248435"},
        {1000000, "7707d6ae4e027c70eea2a935c2296f21"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(md5(std::string(c.length, 'a')), c.digest) << c.length;
    }
}

TEST(MD5, RandomChunkingsGiveTheSameDigest) {
    // The fixed seed gives the same message and the same cuts on every run, so a failing round can
    // be repeated.
    std::mt19937 random(1321);
    std::vector<unsigned char> message(5000);
    for (unsigned char& byte : message) {
        byte = static_cast<unsigned char>(random());
    }
    omMD5Context whole;
    omMD5Init(whole);
    omMD5Update(whole, message.data(), std::uint32_t(message.size()));
    unsigned char expected[16];
    omMD5Final(whole, expected);

    // Even rounds draw 0 to 9 bytes, so a block fills over many updates; odd rounds draw up to
    // 150, so one update can span two whole blocks.
    for (int round = 0; round < 200; ++round) {
        // Piece sizes of 0 to 150 bytes, so pieces start and end everywhere within a block.
        std::uniform_int_distribution<std::size_t> pieceSize(0, round % 2 ? 150 : 9);
        omMD5Context context;
        omMD5Init(context);
        std::size_t offset = 0;
        while (offset < message.size()) {
            // The last piece is cut to what remains: at offset 4990 a draw of 120 gives 10. A draw
            // of 0 makes an empty update and leaves the offset where it was.
            const std::size_t n = std::min(pieceSize(random), message.size() - offset);
            omMD5Update(context, message.data() + offset, std::uint32_t(n));
            offset += n;
        }
        unsigned char digest[16];
        omMD5Final(context, digest);
        ASSERT_EQ(hex(digest), hex(expected)) << "round " << round;
    }

    // The RFC suite split byte by byte.
    for (const Vector& v : kSuite) {
        omMD5Context context;
        omMD5Init(context);
        // The empty message makes no update call at all, so its digest comes from init followed
        // directly by final.
        for (char ch : v.message) {
            omMD5Update(context, &ch, 1);
        }
        unsigned char digest[16];
        omMD5Final(context, digest);
        EXPECT_EQ(hex(digest), v.digest);
    }
}

}  // namespace
