#include "Base/UUID.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char* text;
    std::uint32_t words[4];
};

}  // namespace

TEST(UUID, ParsesBothTextFormsAndPrintsThemBack) {
    const TextCase shortForms[] = {
        {"0000002a-0000002b-0000002c-0000002d", {42, 43, 44, 45}},
        {"ffffffff-00000000-80000001-deadbeef", {0xFFFFFFFF, 0, 0x80000001, 0xDEADBEEF}},
    };
    for (const TextCase& c : shortForms) {
        SCOPED_TRACE(c.text);
        const omUUID id = omUUID::parse(c.text);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(id.word(i), c.words[i]);
        }
        EXPECT_EQ(std::string(id.toString().c_str()), c.text);
    }
    EXPECT_EQ(std::string(omUUID::parse("0000002a-0000002b-0000002c-0000002d").toHexString().c_str()),
              "0000002A0000002B0000002C0000002D");
    // Upper-case digits are read too; printing is lower-case.
    EXPECT_EQ(omUUID::parse("DEADBEEF-00000000-00000000-0000000A"), omUUID(0xDEADBEEF, 0, 0, 10));

    const char* canonical = "12345678-9abc-def0-1234-56789abcdef0";
    const omUUID id = omUUID::parse(canonical);
    EXPECT_EQ(id, omUUID(0x12345678, 0x9ABCDEF0, 0x12345678, 0x9ABCDEF0));
    EXPECT_EQ(std::string(id.toCanonicalString().c_str()), canonical);
    // Both forms of one identifier name the same words.
    EXPECT_EQ(omUUID::parse(id.toString().c_str()), id);
}

TEST(UUID, RejectsMalformedTextAsZero) {
    const char* bad[] = {
        "",
        "0000002a-0000002b-0000002c-0000002g",   // not a hexadecimal digit
        "0000002a-0000002b-0000002c+0000002d",   // dash missing
        "0000002-a0000002b-0000002c-0000002d",   // dash elsewhere
        "0000002a-0000002b-0000002c-0000002d0",  // 36 characters but the short form's dashes
        "0x00002a-0000002b-0000002c-0000002d",   // a prefix is no digit
        " 000002a-0000002b-0000002c-0000002d",   // nor is a blank
        "12345678-9abc-def0-1234-56789abcdefg",
        "12345678-9abc-def0-1234_56789abcdef0",
        "12345678-9abc-def0-1234-56789abcdef",  // 35 characters in the long form
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(omUUID::parse(text).isSet());
    }
    EXPECT_FALSE(omUUID::parse(nullptr).isSet());
}

TEST(UUID, BigEndianBytesKeepWordOrderMostSignificantFirst) {
    const omUUID id(0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10);
    std::uint8_t bytes[16];
    id.toBigEndianBytes(bytes);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(bytes[i], i + 1) << "byte " << i;
    }
    EXPECT_EQ(omUUID::fromBigEndianBytes(bytes), id);
}

TEST(UUID, GeneratedIdentifiersAreVersion4AndDistinct) {
    omUUID a, b;
    ASSERT_TRUE(a.generate());
    ASSERT_TRUE(b.generate());
    EXPECT_NE(a, b);
    // The system bytes are read as little-endian words: byte 6 is the third byte of w1, byte 8 the
    // lowest byte of w2.
    EXPECT_EQ((a.word(1) >> 16) & 0xF0, 0x40u);
    EXPECT_EQ(a.word(2) & 0xC0, 0x80u);
}

TEST(UUID, AssignIfUnsetAndCompare) {
    omUUID id;
    EXPECT_FALSE(id.isSet());
    EXPECT_TRUE(id.assignIfUnset(omUUID(0, 0, 0, 1)));
    EXPECT_FALSE(id.assignIfUnset(omUUID(9, 9, 9, 9)));
    EXPECT_EQ(id, omUUID(0, 0, 0, 1));

    // Bytes as they lie in memory, so the lowest byte of w0 decides first: 0x0100 sorts before 1.
    EXPECT_LT(omUUID::compare(omUUID(0x0100, 0, 0, 0), omUUID(0x0001, 0, 0, 0)), 0);
    EXPECT_LT(omUUID::compare(omUUID(0, 0, 0, 1), omUUID(0, 0, 1, 0)), 0);
    EXPECT_EQ(omUUID::compare(omUUID(1, 2, 3, 4), omUUID(1, 2, 3, 4)), 0);
}
