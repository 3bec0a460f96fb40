// The value text forms, run under a comma-decimal locale: numbers are written and read in the "C"
// form whatever the locale says.

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Base/tests/LocaleScope.h"
#include "XML/ValueText.h"
#include "XMLTestSupport.h"

namespace {

using namespace omXML;
using omString::IString;
using xmltest::utf8;

// Results as text, without the locale (std::to_chars).
std::string show(const IString& text) {
    // The quotes make empty text and leading or trailing spaces visible in a failure, and set text
    // results apart from numbers in the tables.
    return "'" + utf8(text) + "'";
}
// A bool needs its own overload, since std::to_chars does not format one. Being an exact match and
// no template, it is chosen over the number template below.
std::string show(bool value) {
    return value ? "true" : "false";
}
// For floating-point values std::to_chars gives the shortest digits that read back to the same
// value of that type. Equal texts therefore mean equal numbers, provided both sides have the same
// type: 0.1f shows as 0.1, but widened to double it would show more digits.
template <class Number>
std::string show(Number value) {
    char buffer[64];
    // std::to_chars writes no terminating null, so the string is built from the range that ends at
    // the returned pointer.
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// Both results are kept as text so that one table can mix functions of different return types;
// call is only the label shown on a failure.
struct Row {
    const char* call;
    std::string actual;
    std::string expected;
};

// The parse and format calls have already run when the table was built; this only compares. It
// uses EXPECT, so one failing row does not hide the rest.
void check(const Row* rows, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(rows[i].actual, rows[i].expected) << rows[i].call;
    }
}

class ValueText : public testing::Test {
protected:
    // Under a locale with a decimal point the tests could pass without showing anything. The first
    // check proves that the locale was set, the second that C formatting on this thread follows
    // it. A fatal failure here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(m_locale.active()) << "locale de_DE.UTF-8 is missing (run scripts/setup)";
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 0.5);
        ASSERT_STREQ(probe, "0,5") << "the thread does not use a comma-decimal locale";
    }

private:
    // As a member it is in force before SetUp runs and until the fixture is destroyed, and each
    // test gets a fresh one.
    LocaleScope m_locale{"de_DE.UTF-8"};
};

TEST_F(ValueText, Formatting) {
    // A negative precision gives six decimals, so 1.5 with -1 becomes 1.500000. Asking for ten
    // decimals of 0.1f shows the float's own value, 0.1000000015. With no decimals 2.5 becomes 2,
    // because the tie goes to the even digit. 1e300 with two decimals would need 304 characters
    // and is cut to 63. A time of -1 is one second before 1970, not an error mark.
    const Row rows[] = {
        {"formatBool(true)", show(formatBool(true)), "'true'"},
        {"formatBool(false)", show(formatBool(false)), "'false'"},
        {"formatInt(min)", show(formatInt(INT32_MIN)), "'-2147483648'"},
        {"formatUInt(max)", show(formatUInt(UINT32_MAX)), "'4294967295'"},
        {"formatLong(-12)", show(formatLong(-12)), "'-12'"},
        {"formatULong(31, hex)", show(formatULong(31, true)), "'0x1f'"},
        {"formatULong(31)", show(formatULong(31, false)), "'31'"},
        {"formatByte(10, hex)", show(formatByte(10, true)), "'0x0a'"},
        {"formatByte(200)", show(formatByte(200, false)), "'200'"},
        {"formatFloat(0.1, 6)", show(formatFloat(0.1f, 6)), "'0.100000'"},
        {"formatFloat(1.5, -1)", show(formatFloat(1.5f, -1)), "'1.500000'"},
        {"formatFloat(0.1, 10)", show(formatFloat(0.1f, 10)), "'0.1000000015'"},
        {"formatDouble(1234.5, 2)", show(formatDouble(1234.5, 2)), "'1234.50'"},
        {"formatDouble(2.5, 0)", show(formatDouble(2.5, 0)), "'2'"},
        {"formatDouble(1e300, 2) is cut to 63 units", std::to_string(formatDouble(1e300, 2).length()), "63"},
        {"formatDateTime(0)", show(formatDateTime(0)), "'1970-01-01T00:00:00Z'"},
        {"formatDateTime(1577934245)", show(formatDateTime(1577934245)), "'2020-01-02T03:04:05Z'"},
        {"formatDateTime(-1)", show(formatDateTime(-1)), "'1969-12-31T23:59:59Z'"},
    };
    check(rows, std::size(rows));
}

TEST_F(ValueText, ParsingIntegersAndBooleans) {
    // Digits are read up to the first character that does not fit, and the default is returned
    // only when there are none: " -7xyz" gives -7, and "0" with default 9 gives 0. Signed values
    // too large are held at the limit, while "-1" read as unsigned wraps to 4294967295. In "ff0x"
    // the 0x only selects base 16, and the digits before the x give 0xff0, which is 4080. A byte
    // out of range, such as 300, gives the default instead of 255. Booleans ignore case but not a
    // leading space.
    const Row rows[] = {
        {"parseBool(YES, false)", show(parseBool(u"YES", false)), "true"},
        {"parseBool(No, true)", show(parseBool(u"No", true)), "false"},
        {"parseBool(maybe, true)", show(parseBool(u"maybe", true)), "true"},
        {"parseBool( true, false)", show(parseBool(u" true", false)), "false"},
        {"parseInt(42)", show(parseInt(u"42", 0)), "42"},
        {"parseInt( -7xyz)", show(parseInt(u" -7xyz", 0)), "-7"},
        {"parseInt(+5)", show(parseInt(u"+5", 0)), "5"},
        {"parseInt(abc, 3)", show(parseInt(u"abc", 3)), "3"},
        {"parseInt(empty, 3)", show(parseInt(u"", 3)), "3"},
        {"parseInt(3000000000)", show(parseInt(u"3000000000", 0)), "2147483647"},
        {"parseUInt(4294967295)", show(parseUInt(u"4294967295", 0)), "4294967295"},
        {"parseUInt(-1)", show(parseUInt(u"-1", 0)), "4294967295"},
        {"parseUInt(x, 8)", show(parseUInt(u"x", 8)), "8"},
        {"parseLong(0, 9)", show(parseLong(u"0", 9)), "0"},
        {"parseLong(abc, 9)", show(parseLong(u"abc", 9)), "9"},
        {"parseLong(-12)", show(parseLong(u"-12", 0)), "-12"},
        {"parseLong(99999999999)", show(parseLong(u"99999999999", 0)), "2147483647"},
        {"parseLong(-99999999999)", show(parseLong(u"-99999999999", 0)), "-2147483648"},
        {"parseULong(0x1F)", show(parseULong(u"0x1F", 0)), "31"},
        {"parseULong(12, 7)", show(parseULong(u"12", 7)), "12"},
        {"parseULong(abc, 7)", show(parseULong(u"abc", 7)), "7"},
        {"parseULong(ff0x): 0x anywhere means base 16", show(parseULong(u"ff0x", 0)), "4080"},
        {"parseULong(0X, 7)", show(parseULong(u"0X", 7)), "0"},
        {"parseULong(3000000000)", show(parseULong(u"3000000000", 0)), "3000000000"},
        {"parseULong(99999999999)", show(parseULong(u"99999999999", 0)), "4294967295"},
        {"parseByte(300, 9)", show(parseByte(u"300", 9)), "9"},
        {"parseByte(0xFF, 9)", show(parseByte(u"0xFF", 9)), "255"},
        {"parseByte(12, 9)", show(parseByte(u"12", 9)), "12"},
    };
    check(rows, std::size(rows));
}

TEST_F(ValueText, ParsingNumbersWithDecimals) {
    // When both separators occur, the later one is the decimal mark and the earlier one is
    // dropped, so "1.234,5" and "1,234.5" both give 1234.5. A lone comma is a decimal mark too.
    // Spaces go even from the middle, as in "1 000,25", while signs and exponents stay.
    const Row rows[] = {
        {"parseFloat(3,5)", show(parseFloat(u"3,5", 0)), "3.5"},
        {"parseFloat(1.234,5)", show(parseFloat(u"1.234,5", 0)), "1234.5"},
        {"parseFloat(1,234.5)", show(parseFloat(u"1,234.5", 0)), "1234.5"},
        {"parseFloat( 7 )", show(parseFloat(u" 7 ", 0)), "7"},
        {"parseFloat(-2.5e3)", show(parseFloat(u"-2.5e3", 0)), "-2500"},
        {"parseFloat(abc, 4)", show(parseFloat(u"abc", 4)), "4"},
        {"parseFloat(empty, 4)", show(parseFloat(u"", 4)), "4"},
        {"parseFloat(0.100000)", show(parseFloat(u"0.100000", 0)), show(0.1f)},
        {"parseDouble(0.1)", show(parseDouble(u"0.1", 0)), show(0.1)},
        {"parseDouble(1.234,5)", show(parseDouble(u"1.234,5", 0)), "1234.5"},
        {"parseDouble(x, 4)", show(parseDouble(u"x", 4)), "4"},
        {"normalizeNumber(1.234,5)", show(normalizeNumber(u"1.234,5")), "'1234.5'"},
        {"normalizeNumber(1,234.5)", show(normalizeNumber(u"1,234.5")), "'1234.5'"},
        {"normalizeNumber( 7 )", show(normalizeNumber(u" 7 ")), "'7'"},
        {"normalizeNumber(1 000,25)", show(normalizeNumber(u"1 000,25")), "'1000.25'"},
        {"normalizeNumber(-1e-3)", show(normalizeNumber(u"-1e-3")), "'-1e-3'"},
    };
    check(rows, std::size(rows));
}

TEST_F(ValueText, ParsingDateTimes) {
    // The default differs from every time the table expects, so a refused text cannot be mistaken
    // for a parsed one.
    const std::int64_t kDefault = 42;
    const std::int64_t t = 1577934245;  // 2020-01-02T03:04:05Z
    // The offset is taken off the written time: 03:04:05 at +01:30 is 01:34:05 UTC, 5400 seconds
    // before t. A text without a zone reads as UTC, but a malformed zone refuses the whole text
    // instead of being skipped.
    const Row rows[] = {
        {"+01:30 is east of UTC", show(parseDateTime(u"2020-01-02T03:04:05+01:30", kDefault)),
         show(t - 90 * 60)},
        {"-01:30 is west of UTC", show(parseDateTime(u"2020-01-02T03:04:05-01:30", kDefault)),
         show(t + 90 * 60)},
        {"Z", show(parseDateTime(u"2020-01-02T03:04:05Z", kDefault)), show(t)},
        {"no zone", show(parseDateTime(u"2020-01-02T03:04:05", kDefault)), show(t)},
        {"unknown zone", show(parseDateTime(u"2020-01-02T03:04:05Q", kDefault)), show(kDefault)},
        {"zone without minutes (8 fields)", show(parseDateTime(u"2020-01-02T03:04:05+01", kDefault)),
         show(kDefault)},
        {"zone character not + or -", show(parseDateTime(u"2020-01-02T03:04:05*01:30", kDefault)),
         show(kDefault)},
        {"date only", show(parseDateTime(u"2020-01-02", kDefault)), show(kDefault)},
        {"before 1970", show(parseDateTime(u"1969-12-31T23:59:59Z", kDefault)), "-1"},
        {"round trip", show(parseDateTime(formatDateTime(t), kDefault)), show(t)},
    };
    check(rows, std::size(rows));
}

TEST_F(ValueText, EscapingAndComparison) {
    // The ampersand, the double quote and the angle brackets become numeric references, and the
    // apostrophe stays as it is. An ampersand that escaping itself put in is not escaped again, so
    // "&&<" gives exactly three references.
    const Row rows[] = {
        {"escapeText", show(escapeText(u"a&b\"<>'")), "'a&#38;b&#34;&#60;&#62;''"},
        {"escapeText(&&<)", show(escapeText(u"&&<")), "'&#38;&#38;&#60;'"},
        {"escapeText(plain)", show(escapeText(u"plain")), "'plain'"},
        {"equalsIgnoreCase(Name, nAME)", show(equalsIgnoreCase(u"Name", u"nAME")), "true"},
        {"equalsIgnoreCase(name, names)", show(equalsIgnoreCase(u"name", u"names")), "false"},
        {"equalsIgnoreCase(empty, empty)", show(equalsIgnoreCase(u"", u"")), "true"},
    };
    check(rows, std::size(rows));
}

}  // namespace
