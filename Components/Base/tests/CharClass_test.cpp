/*
 * Checks character classification and case mapping for 8-bit and UTF-16 units, and the conversion
 * between UTF-16 and UTF-32. The 8-bit tests depend on the locale in force, so they run inside
 * scopes that select one. The UTF-16 tests also consult a sorted, zero-terminated symbol table
 * whose members count as letters. The converters are run from tables that pair strict and lenient
 * handling of malformed input, and with too little room for the output.
 */
#include "Base/CharClass.h"

#include <vector>

#include <gtest/gtest.h>

#include "LocaleScope.h"

using namespace omString;

TEST(CharClass, ExtraSymbolTableIsSortedAndTerminated) {
    int count = 0;
    while (extraSymbolChars[count] != 0) {
        if (count > 0) {
            // Strictly less, so a duplicate entry fails as well as a misplaced one.
            EXPECT_LT(extraSymbolChars[count - 1], extraSymbolChars[count]);
        }
        ++count;
    }
    EXPECT_EQ(count, 178);
    struct Case {
        char16_t unit;
        bool member;
    };
    // Members are paired with close neighbours outside the table, such as 0x2193 and 0x2194. Zero
    // ends the table and must not count as a member itself.
    for (const Case& c : std::vector<Case>{{0x2103, true},
                                           {0x2104, false},
                                           {0x2190, true},
                                           {0x2193, true},
                                           {0x2194, false},
                                           {0x2460, true},
                                           {0x2473, true},
                                           {0xFFE5, true},
                                           {0xFFE6, false},
                                           {0x0041, false},
                                           {0, false}}) {
        EXPECT_EQ(isExtraSymbol(c.unit), c.member) << std::hex << int(c.unit);
    }
    EXPECT_FALSE(isExtraSymbol(0x41));  // the 8-bit test is always false
}

TEST(CharClass, Utf16TestsWidenTheRuntimeWithTheSymbolTable) {
    // The result for 0x00E9 comes from the runtime and depends on the locale, unlike the entries
    // taken from the table.
    QS_USE_LOCALE("de_DE.UTF-8");
    struct Case {
        char16_t unit;
        bool alnum, alpha, graph, print, punct;
    };
    const std::vector<Case> cases = {
        {u'a', true, true, true, true, false},
        {u'7', true, false, true, true, false},
        {u'!', false, false, true, true, true},
        {0x2103, true, true, true, true, false},  // degree Celsius, from the table
        {0xFF04, true, true, true, true, false},  // fullwidth dollar sign, from the table
        {0x00E9, true, true, true, true, false},
        {u'\t', false, false, false, false, false},
        {u' ', false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << int(c.unit));
        EXPECT_EQ(isAlnum(c.unit), c.alnum);
        EXPECT_EQ(isAlpha(c.unit), c.alpha);
        EXPECT_EQ(isGraph(c.unit), c.graph);
        EXPECT_EQ(isPrint(c.unit), c.print);
        EXPECT_EQ(isPunct(c.unit), c.punct);
    }
    EXPECT_TRUE(isNewline(u'\n') && isNewline(u'\r') && !isNewline(u' '));
    EXPECT_EQ(toUpper(char16_t(0x00E9)), char16_t(0x00C9));
    EXPECT_EQ(toLower(char16_t(0x0130)), char16_t(u'i'));
}

TEST(CharClass, EightBitTestsFollowTheThreadLocaleAndTakeTheByteUnsigned) {
    // As a signed char this byte is -23. The tests must see it as 233, or it would not match the
    // int form 0xE9 used below.
    const char eAcute = '\xE9';  // negative as a plain char
    {
        QS_USE_LOCALE("C");
        EXPECT_FALSE(isAlpha(eAcute));
        // The C locale knows no such letter, so the byte comes back unchanged, but as 233 and not
        // as -23.
        EXPECT_EQ(toUpper(eAcute), 0xE9);
    }
    {
        QS_USE_LOCALE("de_DE.ISO-8859-1");
        EXPECT_TRUE(isAlpha(eAcute));
        EXPECT_TRUE(isAlpha(0xE9));
        EXPECT_TRUE(isLower(eAcute));
        // In ISO-8859-1 the accented e is 0xE9 and its capital 0xC9.
        EXPECT_EQ(toUpper(eAcute), 0xC9);
        EXPECT_FALSE(isAscii(eAcute));
    }
    EXPECT_TRUE(isAlpha('a') && !isAlpha('5') && isAlnum('5') && isXDigit('F') && !isXDigit('G'));
    EXPECT_TRUE(isTab('\t') && !isPrint('\t') && isSpace('\t'));
    // A null string counts as ASCII, just as one without any high byte does.
    EXPECT_TRUE(isAscii(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(isAscii("plain"));
    EXPECT_FALSE(isAscii("caf\xC3\xA9"));
}

TEST(CharClass, Utf16ToUtf32) {
    struct Case {
        std::u16string input;
        bool strict;
        bool result;
        std::u32string output;
        int consumed;
    };
    // A high surrogate followed by something else is refused in strict mode with nothing consumed,
    // and passed through as it stands in lenient mode. The proper pair D83D DE00 becomes 0x10000 +
    // 0x3D * 0x400 + 0x200 = 0x1F600.
    const std::vector<Case> cases = {
        {u"\xD83D\xDE00", true, true, U"\x1F600", 2},
        {u"a\xD83D", false, false, U"a", 1},  // a high surrogate at the end waits for more input
        {u"\xD83Dx", true, false, U"", 0},
        {u"\xD83Dx", false, true, U"\xD83Dx", 2},
        {u"\xDE00x", true, false, U"", 0},
        {u"\xDE00x", false, true, U"\xDE00x", 2},
        {u"", true, true, U"", 0},
    };
    for (const Case& c : cases) {
        char32_t buffer[8] = {};
        const char16_t* in = c.input.data();
        char32_t* out = buffer;
        // Starts at -1 so that the empty case proves the converter writes the count even when
        // there is nothing to convert.
        int count = -1;
        // The call moves both cursors, which the checks below use to measure what was read and
        // written.
        const bool ok = utf16ToUtf32(in, in + c.input.size(), out, buffer + 8, count, c.strict);
        EXPECT_EQ(ok, c.result);
        EXPECT_EQ(std::u32string(buffer, out), c.output);
        EXPECT_EQ(count, int(c.output.size()));
        EXPECT_EQ(in - c.input.data(), c.consumed);
    }
    // A full output stops the conversion with the cursors at the unconverted rest.
    const std::u16string text = u"abc";
    char32_t two[2];
    const char16_t* in = text.data();
    char32_t* out = two;
    int count = 0;
    // Two slots for three units: a and b are converted, and the input cursor is left on c.
    EXPECT_FALSE(utf16ToUtf32(in, in + 3, out, two + 2, count, true));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(in, text.data() + 2);
}

TEST(CharClass, Utf32ToUtf16) {
    struct Case {
        std::u32string input;
        bool strict;
        int room;
        bool result;
        std::u16string output;
    };
    // Strict mode returns false for both kinds of bad value but goes on differently: after
    // 0x110000, one past the last code point, z is still written, while a surrogate ends the
    // conversion. Lenient mode puts U+FFFD in place of either.
    const std::vector<Case> cases = {
        {U"a\x1F600", true, 8, true, u"a\xD83D\xDE00"},
        {U"\x110000z", false, 8, true, u"\xFFFDz"},
        {U"\x110000z", true, 8, false, u"z"},  // skipped, the rest still converted
        {U"\xD800z", false, 8, true, u"\xFFFDz"},
        {U"\xD800z", true, 8, false, u""},
        {U"\x1F600", true, 1, false, u""},  // a pair needs two units
        {U"abc", true, 2, false, u"ab"},
    };
    for (const Case& c : cases) {
        char16_t buffer[8] = {};
        int count = -1;
        // The input position is not reported back here, so the count is the only measure of the
        // output. The limit is the case's room, not the size of the buffer.
        const bool ok = utf32ToUtf16(c.input.data(), c.input.data() + c.input.size(), buffer, buffer + c.room,
                                     count, c.strict);
        EXPECT_EQ(ok, c.result);
        EXPECT_EQ(std::u16string(buffer, count), c.output);
    }
}
