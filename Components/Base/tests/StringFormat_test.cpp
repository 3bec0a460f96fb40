/*
 * Tests the printf-like formatting of omFormat and omFormatW into fixed buffers and of the sprintf
 * methods of CString and IString, which grow as needed. Many tests run one format through both
 * string classes, once as 8-bit and once as widened text, and compare against fixed results or,
 * for numbers, against std::snprintf. All forms return the length of the output, and -1 when they
 * fail. A failed sprintf leaves the string as it was, so the tests check the return value and the
 * text together.
 */
#include "Base/StringFormat.h"

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Base/String.h"
#include "LocaleScope.h"
#include "Base/tests/TestText.h"

using omString::CString;
using omString::IString;

namespace {

// Turns each char into one UTF-16 unit without decoding, which is right only for ASCII. The
// formats and the snprintf results passed in here are ASCII; other text is written as UTF-16
// literals.
std::u16string widen(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

}  // namespace

TEST(StringFormat, OutputFillingSizeMinusOneCountsAsTooLong) {
    const std::string text254(254, 'x'), text255(255, 'y');
    char buffer[256];
    // A buffer of 256 takes at most 254 characters. With 255 the text and its NUL would fill the
    // buffer exactly, and that already counts as too long.
    EXPECT_EQ(omFormat(buffer, 256, "%s", text254.c_str()), 254);
    EXPECT_EQ(std::string(buffer), text254);
    EXPECT_EQ(omFormat(buffer, 256, "%s", text255.c_str()), -1);
    EXPECT_EQ(omFormat(buffer, 0, "x"), -1);
    // The same limit at its smallest: for size 1 even empty output fills size minus one, which is
    // 0, and fails. Size 2 is the first that can hold an empty result.
    EXPECT_EQ(omFormat(buffer, 1, ""), -1);
    EXPECT_EQ(omFormat(buffer, 2, ""), 0);

    const std::u16string wide255(255, u'w');
    char16_t wideBuffer[256];
    EXPECT_EQ(omFormatW(wideBuffer, 256, u"%S", wide255.c_str()), -1);
    // Starting one unit later leaves 254 of the 255 units, which is the longest output that fits.
    EXPECT_EQ(omFormatW(wideBuffer, 256, u"%S", wide255.c_str() + 1), 254);

    // The string forms grow past the boundary and keep the whole text.
    CString narrow;
    EXPECT_EQ(narrow.sprintf("%s", text255.c_str()), 255);
    EXPECT_EQ(std::string(narrow.c_str()), text255);
    IString wide;
    EXPECT_EQ(wide.sprintf(u"%S", wide255.c_str()), 255);
    EXPECT_EQ(units(wide), wide255);
    const std::string long5000(5000, 'z');
    // 5000 characters and two brackets make 5002, so the closing bracket is at index 5001.
    EXPECT_EQ(wide.sprintf(u"<%s>", long5000.c_str()), 5002);
    EXPECT_EQ(wide.charAt(5001), u'>');
    // The number before the format does not limit the output: 5000 + 1 + 2 = 5003 characters come
    // out with 10u given.
    EXPECT_EQ(narrow.sprintf(10u, "%s|%d", long5000.c_str(), 42), 5003);
}

TEST(StringFormat, RawFormsReportTheWholeLength) {
    char buffer[4];
    // omFormatVRaw takes a va_list, which only a variadic function can build, hence the lambda.
    // The result is kept in a variable so that va_end runs before the return.
    auto raw = [&](const char* format, ...) {
        va_list args;
        va_start(args, format);
        const int r = omFormatVRaw(buffer, sizeof buffer, format, args);
        va_end(args);
        return r;
    };
    // Four elements hold three digits and the NUL, yet the return value is the full length of 6. A
    // caller can tell cut output by a result that is not below the buffer size.
    EXPECT_EQ(raw("%d", 123456), 6);
    EXPECT_STREQ(buffer, "123");
    EXPECT_EQ(raw("%n", nullptr), -1);
}

// %s and %c are 8-bit (UTF-8), %S and %C are UTF-16, in 8-bit and wide formats alike.
TEST(StringFormat, TextConversionsFollowTheOmConvention) {
    // Names the argument a row passes. A variadic call converts nothing to suit the format, so
    // each kind needs a call of its own with an argument of the right type.
    enum Arg { Narrow, Wide, Char, None };
    struct Case {
        const char* format;
        Arg kind;
        const char* narrowArg;
        const char16_t* wideArg;
        int ch;
        // Null marks the row whose 8-bit and wide results differ; the loop compares that one with
        // two separate texts.
        const char* expected;  // UTF-8 of the output
    };
    const std::vector<Case> cases = {
        {"[%s]", Narrow,
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         nullptr, 0,
         "[Gr\xC3\xBC\xC3\x9F"
         "e]"},
        {"[%S]", Wide, nullptr, u"Gr\u00FC\u00DFe", 0,
         "[Gr\xC3\xBC\xC3\x9F"
         "e]"},
        {"[%ws]", Wide, nullptr, u"\u20AC", 0, "[\xE2\x82\xAC]"},
        {"[%ls]", Wide, nullptr, u"\u20AC", 0, "[\xE2\x82\xAC]"},
        {"[%hS]", Narrow, "h", nullptr, 0, "[h]"},
        // Widths and precisions count output elements: bytes in 8-bit output, units in wide.
        {"[%-7.3S]", Wide, nullptr, u"Gr\u00FC\u00DFe", 0, nullptr},
        {"[%6s]", Narrow, "abc", nullptr, 0, "[   abc]"},
        {"[%.2s]", Narrow, "abcdef", nullptr, 0, "[ab]"},
        {"[%s]", Narrow, "", nullptr, 0, "[]"},
        {"[%s]", Narrow, nullptr, nullptr, 0, "[(null)]"},
        {"[%c]", Char, nullptr, nullptr, 'A', "[A]"},
        {"[%C]", Char, nullptr, nullptr, 0x20AC, "[\xE2\x82\xAC]"},
        {"[%lc]", Char, nullptr, nullptr, 0xE9, "[\xC3\xA9]"},
        {"[%3c]", Char, nullptr, nullptr, 'z', "[  z]"},
        {"%%S", None, nullptr, nullptr, 0, "%S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const std::u16string wideFormat = widen(c.format);
        CString narrow;
        IString wide;
        switch (c.kind) {
            case Narrow:
                narrow.sprintf(c.format, c.narrowArg);
                wide.sprintf(wideFormat.c_str(), c.narrowArg);
                break;
            case Wide:
                narrow.sprintf(c.format, c.wideArg);
                wide.sprintf(wideFormat.c_str(), c.wideArg);
                break;
            case Char:
                narrow.sprintf(c.format, c.ch);
                wide.sprintf(wideFormat.c_str(), c.ch);
                break;
            case None:
                // The doubled percent sign takes no argument, so none is passed.
                narrow.sprintf(c.format);
                wide.sprintf(wideFormat.c_str());
                break;
        }
        if (c.expected) {
            EXPECT_STREQ(narrow.c_str(), c.expected);
            EXPECT_STREQ(wide.asUTF8(), c.expected);
        } else {
            EXPECT_STREQ(narrow.c_str(), "[Gr     ]");  // "Grü" would need 4 bytes
            // Precision 3 keeps three units here, and four spaces fill the width of 7. In 8-bit
            // output the third and fourth byte belong to one letter, so two letters remain and
            // five spaces follow.
            EXPECT_STREQ(wide.asUTF8(), "[Gr\xC3\xBC    ]");
        }
    }
}

TEST(StringFormat, PrecisionNeverSplitsACharacter) {
    CString narrow;
    narrow.sprintf("[%.3S]", u"\u00E9\u20AC");  // 2 + 3 bytes: the euro sign does not fit
    EXPECT_STREQ(narrow.c_str(), "[\xC3\xA9]");
    IString wide;
    // The character takes two UTF-16 units, a surrogate pair. Precision 1 would cut it in half, so
    // it is left out whole; precision 2 admits it and stops before the x.
    wide.sprintf(u"[%.1S]", u"\xD83D\xDE00x");
    EXPECT_EQ(units(wide), u"[]");
    wide.sprintf(u"[%.2S]", u"\xD83D\xDE00x");
    EXPECT_EQ(units(wide), u"[\xD83D\xDE00]");
    // The precision counts units of the output and not bytes of the argument: the four UTF-8 bytes
    // become two units, which just fit.
    wide.sprintf(u"[%.2s]",
                 "\xF0\x9F\x98\x80"
                 "x");
    EXPECT_EQ(units(wide), u"[\xD83D\xDE00]");
    // A precision lets an argument go without a NUL.
    const char unterminated[3] = {'a', 'b', 'c'};
    narrow.sprintf("%.3s", unterminated);
    EXPECT_STREQ(narrow.c_str(), "abc");
    // Two output units come from three input bytes here. Reading must stop after the third byte by
    // counting what was produced, because no NUL follows.
    const char unterminatedUtf8[3] = {'a', '\xC3', '\xA9'};
    wide.sprintf(u"%.2s", unterminatedUtf8);
    EXPECT_EQ(units(wide), u"a\u00E9");
    const char16_t unterminatedWide[3] = {u'a', u'b', u'c'};
    narrow.sprintf("%.3S", unterminatedWide);
    EXPECT_STREQ(narrow.c_str(), "abc");
    // Ill-formed 8-bit text becomes U+FFFD in wide output.
    wide.sprintf(u"%s", "a\xC3");
    EXPECT_EQ(units(wide), u"a\xFFFD");
}

// Numbers have their C meaning: every case must print as the C runtime prints it.
TEST(StringFormat, NumbersMatchTheCRuntime) {
    struct Case {
        const char* format;
        // Selects the field that holds the value, integer or real, and the type it is cast to
        // before the call. That type has to match the length modifier in the format.
        enum { Int, LongLong, Unsigned, Size, Double, LongDouble, Pointer } kind;
        long long integer;
        long double real;
    };
    // The rows cover flags, widths, precisions and length modifiers. Some values are too large for
    // their modifier on purpose: %hhd turns 300 into 300 - 256 = 44, %hd turns 70000 into 70000 -
    // 65536 = 4464, and %hhu turns 257 into 1. The %ld row passes a long long and so relies on
    // both types having the same size.
    const std::vector<Case> cases = {
        {"%d", Case::Int, 0, 0},
        {"%d", Case::Int, -2147483647 - 1, 0},
        {"%5d|", Case::Int, 42, 0},
        {"%-5d|", Case::Int, -42, 0},
        {"%05d", Case::Int, -42, 0},
        {"%+d", Case::Int, 7, 0},
        {"% d", Case::Int, 7, 0},
        {"%.3d", Case::Int, 7, 0},
        {"%.0d", Case::Int, 0, 0},
        {"%08.3d", Case::Int, 5, 0},
        {"%i", Case::Int, -9, 0},
        {"%hhd", Case::Int, 300, 0},
        {"%hd", Case::Int, 70000, 0},
        {"%x", Case::Unsigned, 0xBEEF, 0},
        {"%#x", Case::Unsigned, 255, 0},
        {"%#X", Case::Unsigned, 255, 0},
        {"%#x", Case::Unsigned, 0, 0},
        {"%08x", Case::Unsigned, 0xABC, 0},
        {"%08X", Case::Unsigned, 0xABC, 0},
        {"%o", Case::Unsigned, 8, 0},
        {"%#o", Case::Unsigned, 8, 0},
        {"%#.0o", Case::Unsigned, 0, 0},
        {"%u", Case::Unsigned, 4294967295LL, 0},
        {"%hhu", Case::Unsigned, 257, 0},
        {"%lld", Case::LongLong, -9223372036854775807LL - 1, 0},
        {"%llu", Case::LongLong, -1, 0},
        {"%ld", Case::LongLong, 1234567890123LL, 0},
        {"%-+12lld|", Case::LongLong, 99, 0},
        {"%zd", Case::Size, 123, 0},
        {"%zu", Case::Size, 456, 0},
        {"%2.zi", Case::Size, 0, 0},
        {"%'d", Case::Int, 1234567, 0},
        {"%f", Case::Double, 0, 3.14159},
        {"%.3f", Case::Double, 0, -2.5},
        {"%.f", Case::Double, 0, 2.5},
        {"%e", Case::Double, 0, 12345.678},
        {"%g", Case::Double, 0, 0.0001},
        {"%0.20g", Case::Double, 0, 0.1},
        {"%10.2f|", Case::Double, 0, 3.14159},
        {"%-10.2f|", Case::Double, 0, 3.14159},
        {"%05.3f", Case::Double, 0, 1.5},
        {"%a", Case::Double, 0, 1.0},
        {"%G", Case::Double, 0, 1e-10},
        {"%Lf", Case::LongDouble, 0, 1.25L},
        {"%.300f", Case::Double, 0, 1e300},
        {"%p", Case::Pointer, 0x1234, 0},
        {"%8p|", Case::Pointer, 0x1234, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // The longest row is %.300f with 1e300: 301 digits, the point and 300 decimals make 602
        // characters, well within the array.
        char expected[1024];
        CString narrow;
        IString wide;
        const std::u16string wideFormat = widen(c.format);
        switch (c.kind) {
            case Case::Int:
                std::snprintf(expected, sizeof expected, c.format, int(c.integer));
                narrow.sprintf(c.format, int(c.integer));
                wide.sprintf(wideFormat.c_str(), int(c.integer));
                break;
            case Case::Unsigned:
                std::snprintf(expected, sizeof expected, c.format, unsigned(c.integer));
                narrow.sprintf(c.format, unsigned(c.integer));
                wide.sprintf(wideFormat.c_str(), unsigned(c.integer));
                break;
            case Case::LongLong:
                std::snprintf(expected, sizeof expected, c.format, c.integer);
                narrow.sprintf(c.format, c.integer);
                wide.sprintf(wideFormat.c_str(), c.integer);
                break;
            case Case::Size:
                std::snprintf(expected, sizeof expected, c.format, std::size_t(c.integer));
                narrow.sprintf(c.format, std::size_t(c.integer));
                wide.sprintf(wideFormat.c_str(), std::size_t(c.integer));
                break;
            case Case::Double:
                std::snprintf(expected, sizeof expected, c.format, double(c.real));
                narrow.sprintf(c.format, double(c.real));
                wide.sprintf(wideFormat.c_str(), double(c.real));
                break;
            case Case::LongDouble:
                std::snprintf(expected, sizeof expected, c.format, c.real);
                narrow.sprintf(c.format, c.real);
                wide.sprintf(wideFormat.c_str(), c.real);
                break;
            case Case::Pointer:
                // How a pointer is printed is up to the C runtime, so the expected text is taken
                // from the runtime like that of the other rows.
                std::snprintf(expected, sizeof expected, c.format, reinterpret_cast<void*>(c.integer));
                narrow.sprintf(c.format, reinterpret_cast<void*>(c.integer));
                wide.sprintf(wideFormat.c_str(), reinterpret_cast<void*>(c.integer));
                break;
        }
        EXPECT_STREQ(narrow.c_str(), expected);
        EXPECT_EQ(units(wide), widen(expected));
    }
}

TEST(StringFormat, DecimalPointFollowsTheThreadLocale) {
    QS_USE_LOCALE("de_DE.UTF-8");
    CString s;
    // All three floating-point conversions take the comma from the locale; the rest of the output
    // is the same as in the C locale.
    s.sprintf("%.1f|%g|%e", 1.5, 0.25, 2.0);
    EXPECT_STREQ(s.c_str(), "1,5|0,25|2,000000e+00");
}

TEST(StringFormat, StarWidthAndPrecisionComeFromTheArguments) {
    CString s;
    // Each star takes an int from the arguments just before the value it applies to: 4 and 7, 3
    // and 8, 2 and 3.14159, -3 and the text. A negative width means left alignment in the width 3.
    s.sprintf("[%*d][%-*d][%.*f][%*s]", 4, 7, 3, 8, 2, 3.14159, -3, "a");
    EXPECT_STREQ(s.c_str(), "[   7][8  ][3.14][a  ]");
    s.sprintf("%.*f", -1, 0.5);  // a negative precision counts as none
    EXPECT_STREQ(s.c_str(), "0.500000");
}

TEST(StringFormat, BadFormatsFailAndKeepTheText) {
    // Four ways to fail: the refused %n, a percent sign with nothing after it, an unknown
    // conversion letter, and a width that does not fit an int. In the second one valid text comes
    // before the error, and even that must not reach the string.
    for (const char* format : {"%n", "trailing %", "%y", "%99999999999d"}) {
        SCOPED_TRACE(format);
        CString narrow("kept");
        int target = 0;
        // The same pointer is passed for each format, which gives %n an argument of the type it
        // expects.
        EXPECT_EQ(narrow.sprintf(format, &target), -1);
        EXPECT_STREQ(narrow.c_str(), "kept");
        IString wide(u"kept");
        const std::u16string wideFormat = widen(format);
        EXPECT_EQ(wide.sprintf(wideFormat.c_str(), &target), -1);
        EXPECT_EQ(units(wide), u"kept");
        EXPECT_EQ(target, 0);
    }
    char buffer[16];
    EXPECT_EQ(omFormat(buffer, sizeof buffer, nullptr), -1);
}

TEST(StringFormat, StringFormsReplaceTheText) {
    IString s(u"previous");
    // The UTF-8 form is read once before the text changes, so that the later asUTF8 must return
    // the new text and not the earlier result.
    EXPECT_STREQ(s.asUTF8(), "previous");
    // Empty output is a success: it returns 0 and replaces the text, whereas a failure returns -1
    // and keeps it.
    EXPECT_EQ(s.sprintf(u"%s", ""), 0);
    EXPECT_TRUE(s.isEmpty());
    // The width 3 pads 7 to 007, so the length is 5 + 3 + 5 = 13.
    EXPECT_EQ(s.sprintf(u"frame%03d.tiff", 7), 13);
    EXPECT_STREQ(s.asUTF8(), "frame007.tiff");

    // An 8-bit format is decoded in the locale encoding first; the IString form copies its format.
    EXPECT_EQ(s.sprintf("%d/%S", 3, u"x"), 3);
    EXPECT_EQ(units(s), u"3/x");
    const IString format(u"<%S>");
    EXPECT_EQ(s.sprintf(format, u"y"), 3);
    EXPECT_EQ(units(s), u"<y>");
    EXPECT_EQ(s.sprintf(300u, format, u"z"), 3);
    EXPECT_EQ(units(s), u"<z>");
    const CString narrowFormat("%s-%s");
    CString n;
    EXPECT_EQ(n.sprintf(narrowFormat, "a", "b"), 3);
    EXPECT_STREQ(n.c_str(), "a-b");

    // The string's own text may be an argument, however long the output grows.
    s.sprintf(u"%S", std::u16string(300, u'q').c_str());
    // Both arguments point into the text of s, so it must stay intact until the output is
    // complete. The result has 300 + 1 + 300 = 601 units, with the bar at index 300.
    s.sprintf(u"%S|%S", s.c_str(), s.c_str());
    EXPECT_EQ(s.length(), 601);
    EXPECT_EQ(s.charAt(300), u'|');
    n = "ab";
    // The same with short output: writing abab straight over the old text would change the
    // arguments while they are still being read.
    n.sprintf("%s%s", n.c_str(), n.c_str());
    EXPECT_STREQ(n.c_str(), "abab");

    // The text ends at the first NUL of the output.
    EXPECT_EQ(s.sprintf(u"ab%cde", 0), 2);
    EXPECT_EQ(units(s), u"ab");
}

TEST(StringFormat, LeavesTheLocaleAsItWas) {
    // A null second argument only asks for the current setting. The answer is copied into a string
    // because later setlocale calls may overwrite the storage behind the returned pointer.
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    {
        QS_USE_LOCALE("de_DE.ISO-8859-1");
        IString s;
        s.sprintf(u"%s %S", "\xC3\xA4", u"\u00E4");
        EXPECT_EQ(units(s), u"\u00E4 \u00E4");  // %s is read as UTF-8 under any locale
        // In ISO-8859-1 the letter is the single byte E4, while the argument above gave it as the
        // two UTF-8 bytes C3 A4.
        EXPECT_STREQ(s.asChar(omString::kLocaleEncoding), "\xE4 \xE4");
    }
    // Checked after the inner block, so both the formatting and the end of the locale scope must
    // have left the process setting unchanged.
    EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), before);
}

TEST(StringFormat, ConvertWideFormatRewritesOnlyPlainConversions) {
    struct Case {
        const char16_t* format;
        const char16_t* expected;
    };
    // In a plain conversion the case of s or c is swapped, also after a minus sign, a width or a
    // precision in digits. A plus flag, a star or an l keeps the conversion as it is. Doubled
    // percent signs are read as pairs: in %%S the S is ordinary text, while in %%%S the third sign
    // starts a conversion. A lone sign at the end is copied.
    const std::vector<Case> cases = {
        {u"%S", u"%s"},
        {u"%s and %S", u"%S and %s"},
        {u"%-5.3S", u"%-5.3s"},
        {u"%12s", u"%12S"},
        {u"%.s", u"%.S"},
        {u"%c%C", u"%C%c"},
        {u"%+S", u"%+S"},
        {u"%*S", u"%*S"},
        {u"%.*S", u"%.*S"},
        {u"%lS", u"%lS"},
        {u"%%S", u"%%S"},
        {u"%%%S", u"%%%s"},
        {u"%d%S", u"%d%s"},
        {u"100%", u"100%"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(omConvertWideFormat(c.format), std::u16string(c.expected));
    }
    // A null format gives an empty string, the same result as an empty format.
    EXPECT_EQ(omConvertWideFormat(nullptr), u"");
}
