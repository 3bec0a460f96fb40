// Number texts: fixed decimals with trimming and suffixes, the user's decimal separator for this call
// only (the tests run under LC_ALL=de_DE.UTF-8), and byte sizes.

#include "XML/NumberFormat.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include "Base/tests/TestText.h"

namespace {

TEST(omNumberFormat, TrimsZerosAndAppendsTheKindsSuffix) {
    struct Case {
        std::int32_t kind;
        std::int32_t decimals;
        bool trim;
        double value;
        const char* text;
    };
    // Trimming works on the finished digits: 10.0 with two decimals is "10.00", loses its zeros
    // and then the bare separator, and ends as "10". The suffix is added afterwards, so 2.0 gives
    // "2%". 45.25 and 1.25 are exact in binary and thus true ties, which go to the even digit.
    const Case cases[] = {
        {0, 3, true, 12.5, "12.5"},
        {0, 3, true, 3.0, "3"},
        {0, 3, false, 3.0, "3.000"},
        {0, 0, true, 100.0, "100"},
        {0, 2, true, 10.0, "10"},  // only the decimals' zeros go, never those before the separator
        {0, 1, true, 0.04, "0"},
        {0, 2, true, -1.5, "-1.5"},
        {1, 2, true, 2.5, "2.5%"},
        {1, 2, true, 2.0, "2%"},
        {1, 2, true, 0.0, "0%"},
        {1, 0, false, 50.4, "50%"},
        {2, 1, false, 45.25, "45.2\u00b0"},  // "%.*f" rounds half to even on the binary value
        {2, 2, true, 90.0, "90\u00b0"},
        {7, 1, false, 1.25, "1.2"},  // an unknown kind appends nothing
    };
    for (const Case& c : cases) {
        omNumberFormat record;
        record.kind = c.kind;
        record.decimals = c.decimals;
        record.trimZeros = c.trim;
        EXPECT_EQ(utf8(omNumberFormat::format(record, c.value, false)), c.text)
            << c.value << " kind " << c.kind << " decimals " << c.decimals;
    }
    EXPECT_EQ(utf8(omNumberFormat::formatFixed(1.0 / 3.0, 4, false)), "0.3333");
}

TEST(omNumberFormat, TheUsersSeparatorHoldsForTheCallOnly) {
    omNumberFormat record;
    record.kind = omNumberFormat::kPercent;
    record.decimals = 2;
    record.trimZeros = true;
    // The value is first "2,50", loses one zero and then gets its percent sign.
    EXPECT_EQ(utf8(omNumberFormat::format(record, 2.5, true)), "2,5%");
    EXPECT_EQ(utf8(omNumberFormat::format(record, 2.0, true)), "2%") << "the comma goes with the zeros";
    // Only the decimal separator follows the user; the thousands are not grouped.
    EXPECT_EQ(utf8(omNumberFormat::formatFixed(1234.5, 1, true)), "1234,5");

    // Neither this thread nor the process keeps the user's numbers.
    char text[16];
    // The two checks catch different leaks: snprintf follows the calling thread's locale, while
    // setlocale with null reports that of the process.
    std::snprintf(text, sizeof text, "%.1f", 0.5);
    EXPECT_STREQ(text, "0.5");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");

    // Another thread writing numbers meanwhile never sees the comma.
    bool sawComma = false;
    // Only this thread touches sawComma until the join, so a plain bool is enough.
    std::thread writer([&sawComma] {
        for (int i = 0; i < 2000; ++i) {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "%.1f", 0.5);
            sawComma = sawComma || std::strcmp(buffer, "0.5") != 0;
        }
    });
    // Many rounds on both sides give the two threads a chance to overlap while the user's
    // separator is in use.
    for (int i = 0; i < 2000; ++i) {
        omNumberFormat::formatFixed(0.5, 1, true);
    }
    // The result may be read only after the join; reading it earlier would be a data race.
    writer.join();
    EXPECT_FALSE(sawComma);
}

TEST(omNumberFormat, ByteSizes) {
    struct Case {
        double value;
        const char* text;
    };
    // Sizes of 1 KB and more show three digits, cut rather than rounded: 1535 / 1024 is about
    // 1.499 and gives "1.49". Rounding to whole bytes comes first, so 1535.6 counts as 1536 and
    // gives "1.50". 1000 KB would need a fourth digit, so it moves on to 1000 / 1024 = 0.976,
    // shown as "0.97 MB". Negative sizes and those beyond the units give an empty text.
    const Case cases[] = {
        {0, "0 bytes"},
        {532, "532 bytes"},
        {1000, "1000 bytes"},
        {1023.4, "1023 bytes"},
        {1023.5, "1.00 KB"},  // rounded to whole bytes first
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {1535.6, "1.50 KB"},
        {1535, "1.49 KB"},  // cut, never shown larger than it is
        {23450, "22.9 KB"},
        {1000 * 1024.0, "0.97 MB"},
        {1048576, "1.00 MB"},
        {5.5 * 1073741824.0, "5.50 GB"},
        {1099511627776.0, "1.00 TB"},
        {1152921504606846976.0, "1.00 EB"},
        {-1, ""},
        {1e300, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8(omNumberFormat::formatByteSize(c.value)), c.text) << c.value;
    }
    omNumberFormat record;
    record.kind = omNumberFormat::kByteSize;
    record.decimals = 3;
    record.trimZeros = true;
    // Trimming would have given "1.5" and the user's locale a comma, so byte sizes follow neither.
    EXPECT_EQ(utf8(omNumberFormat::format(record, 1536, true)), "1.50 KB") << "the other fields are ignored";
}

TEST(omNumberFormat, ReadsTheNumberAtTheStartOfATextInEitherConvention) {
    struct Case {
        const char16_t* text;
        bool userLocale;
        bool read;
        double value;
    };
    // Leading blanks are skipped and reading stops at the first character that does not fit. With
    // the plain convention "1,5" therefore succeeds with 1, so success does not mean that the
    // whole text was a number.
    const Case cases[] = {
        {u"1,5", true, true, 1.5},      {u"1,5", false, true, 1.0},   {u"2.5", false, true, 2.5},
        {u"  -3,25 px", true, true, -3.25}, {u"abc", true, false, 0.0}, {u"", false, false, 0.0},
        {u"7\u00b0", false, true, 7.0},
    };
    for (const Case& c : cases) {
        // A starting value that no row expects shows that a failed read also writes the result,
        // setting it to 0.
        double value = 99.0;
        EXPECT_EQ(omNumberFormat::parseLeading(omString::IString(c.text), &value, c.userLocale), c.read)
            << utf8(omString::IString(c.text));
        EXPECT_DOUBLE_EQ(value, c.value) << utf8(omString::IString(c.text));
    }
}

}  // namespace
