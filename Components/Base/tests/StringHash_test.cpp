/*
 * Pins the hash functions to fixed 32-bit results, then checks that the string classes and the
 * accumulator agree with them. Golden values come first because hashBytes later serves as the
 * reference for CString::hash and HashAccumulator. Empty input and the folding of a start value
 * have a test of their own.
 */
#include "Base/StringHash.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Base/String.h"

using namespace omString;

// The first four values are the documented ones; the others were computed independently from the
// published tables and cover every entry of every table, so a wrong entry anywhere shows.
TEST(StringHash, GoldenValues) {
    EXPECT_EQ(hashString("abc"), 0x02D99252u);
    EXPECT_EQ(hashBytes("abc", 3), 0x81DF57C8u);
    EXPECT_EQ(hashWide(u"abc", 3), 0x111AD495u);
    const std::uint32_t words[] = {0x61, 0x62, 0x63};
    EXPECT_EQ(hashWords(words, 3), 0x2D7FD758u);

    // 0 to 255 and then 0 to 28 make 285 bytes, so each byte value occurs and the length is odd.
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 256; ++i) {
        bytes.push_back(static_cast<unsigned char>(i));
    }
    for (int i = 0; i < 29; ++i) {
        bytes.push_back(static_cast<unsigned char>(i));
    }
    EXPECT_EQ(hashBytes(bytes.data(), std::int64_t(bytes.size())), 0x2F998E34u);
    EXPECT_EQ(hashRange(bytes.data(), bytes.data() + bytes.size()), 0x2F998E34u);

    char text[256];
    // Starts at 1 because a zero byte would end the text early; 255 characters and the terminator
    // fill the array exactly.
    for (int i = 1; i < 256; ++i) {
        text[i - 1] = static_cast<char>(i);
    }
    text[255] = 0;
    EXPECT_EQ(hashString(text), 0x31A4A766u);

    std::vector<std::uint32_t> values;
    for (std::uint32_t i = 0; i < 300; ++i) {
        values.push_back(i * 2654435761u);
    }
    EXPECT_EQ(hashWords(values.data(), 300), 0xBBC8CAFFu);
}

TEST(StringHash, EmptyInputAndFolding) {
    EXPECT_EQ(hashString(""), 0u);
    EXPECT_EQ(hashBytes("x", 0), 0u);
    EXPECT_EQ(hashBytes("x", -1), 0u);
    EXPECT_EQ(hashBytesInto(7, "x", 0), 7u);
    EXPECT_EQ(hashWords(nullptr, 0), 0u);
    // Each call starts the pattern afresh, so splitting a buffer changes the result.
    EXPECT_EQ(hashBytesInto(0, "hello world", 11), 0xA80CD4A2u);
    EXPECT_EQ(hashBytesInto(hashBytesInto(0, "hello ", 6), "world", 5), 0xD3B049DAu);
    // The start value is XORed into the result for start 0: 0xA80CD4A2 ^ 7 is 0xA80CD4A5.
    EXPECT_EQ(hashBytesInto(7, "hello world", 11), 0xA80CD4A5u);
}

TEST(StringHash, StringsHashTheirElements) {
    EXPECT_EQ(CString("ab\0c", 4).hash(), hashBytes("ab\0c", 4));
    EXPECT_EQ(IString(u"abc").hash(), 0x111AD495u);
    EXPECT_EQ(IString(u"same").hash(), IString("same", kUTF8Encoding).hash());
    EXPECT_NE(IString(u"same").hash(), IString(u"Same").hash());
}

TEST(StringHash, AccumulatorFoldsItsBufferedItems) {
    unsigned char items[17][8];
    for (int i = 0; i < 17; ++i) {
        for (int k = 0; k < 8; ++k) {
            items[i][k] = static_cast<unsigned char>(i * 8 + k);
        }
    }
    HashAccumulator accumulator;
    accumulator.clear();
    EXPECT_EQ(accumulator.result(), 0u);
    for (int i = 0; i < 3; ++i) {
        accumulator.add(items[i]);
    }
    // The rows of items lie back to back, so the first 24 bytes are the three added items.
    EXPECT_EQ(accumulator.result(), hashBytes(items, 24));

    accumulator.clear();
    for (int i = 0; i < 17; ++i) {
        accumulator.add(items[i]);  // the 17th item flushes the first 16
    }
    // The first 16 items make 128 bytes, and their hash is the start value for the last 8.
    EXPECT_EQ(accumulator.result(), hashBytesInto(hashBytes(items, 128), items[16], 8));
}
