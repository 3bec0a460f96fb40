#include "Platform/ParseDateTime.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

constexpr int kUnset = -99;  // a field the format did not touch keeps it

struct Case {
    const char* text;
    const char* format;
    int consumed;  // characters read, -1 for a failed parse
    // Expected fields; kUnset where the field keeps its previous value.
    int mon, mday, year, hour, min, sec, wday, yday;
};

std::tm unsetTime() {
    std::tm t{};
    t.tm_mon = t.tm_mday = t.tm_year = t.tm_hour = t.tm_min = t.tm_sec = t.tm_wday = t.tm_yday = kUnset;
    return t;
}

TEST(omParseDateTime, ConversionTable) {
    const Case cases[] = {
        // The two forms that JSON dates use.
        {"March 5, 2014 10:20:30", "%B %d, %Y %H:%M:%S", 22, 2, 5, 114, 10, 20, 30, kUnset, kUnset},
        {"March, 5 2014 10:20:30", "%B, %d %Y %H:%M:%S", 22, 2, 5, 114, 10, 20, 30, kUnset, kUnset},
        // Fails at the comma, after the month was stored.
        {"March 5, 2014 10:20:30", "%B, %d %Y %H:%M:%S", -1, 2, kUnset, kUnset, kUnset, kUnset, kUnset,
         kUnset, kUnset},
        // Names: letter case ignored, full name before abbreviation, the rest of the text left.
        {"mArCh", "%B", 5, 2, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
        {"march 5", "March %d", -1, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
        {"Mayday", "%b", 3, 4, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
        {"Jun 5", "%h %e", 5, 5, 5, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
        {"sep", "%b", 3, 8, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
        {"Wednesday Thu", "%A %a", 13, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, 4, kUnset},
        {"Frid", "%a", 3, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, 5, kUnset},
        {"Smarch", "%B", -1, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
        // Hours of the 12-hour clock.
        {"12:00:00", "%I:%M:%S", 8, kUnset, kUnset, kUnset, 0, 0, 0, kUnset, kUnset},
        {"11", "%l", 2, kUnset, kUnset, kUnset, 11, kUnset, kUnset, kUnset, kUnset},
        {"13", "%I", -1, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
        // Century rule.
        {"68", "%y", 2, kUnset, kUnset, 168, kUnset, kUnset, kUnset, kUnset, kUnset},
        {"69", "%y", 2, kUnset, kUnset, 69, kUnset, kUnset, kUnset, kUnset, kUnset},
        {"00", "%y", 2, kUnset, kUnset, 100, kUnset, kUnset, kUnset, kUnset, kUnset},
        {"2005", "%C%y", 4, kUnset, kUnset, 105, kUnset, kUnset, kUnset, kUnset, kUnset},
        {"0519", "%y%C", 4, kUnset, kUnset, 5, kUnset, kUnset, kUnset, kUnset, kUnset},
        {"19", "%C", 2, kUnset, kUnset, 0, kUnset, kUnset, kUnset, kUnset, kUnset},
        // "%Y" neither reads nor sets the flag: "%y" after it starts a century of its own.
        {"1850 30", "%Y %y", 7, kUnset, kUnset, 130, kUnset, kUnset, kUnset, kUnset, kUnset},
        {"99999", "%Y", 4, kUnset, kUnset, 8099, kUnset, kUnset, kUnset, kUnset, kUnset},
        // White space of the format matches any run, also none.
        {"34", "%m %d", 2, 2, 4, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
        {"3 \t\n 4", "%m %d", 6, 2, 4, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
        {"3 4", "%m%n%d", 3, 2, 4, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
        {" 3", "%m", -1, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
        // Numbers read only as many digits as the upper bound allows, then must be in range.
        {"34", "%d", -1, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
        {"312", "%d%m", 3, 1, 31, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
        {"123", "%d", 2, kUnset, 12, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
        {"13", "%m", -1, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
        {"0", "%d", -1, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
        {"-1", "%d", -1, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
        {"61", "%S", 2, kUnset, kUnset, kUnset, kUnset, kUnset, 61, kUnset, kUnset},
        {"62", "%S", -1, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
        {"366", "%j", 3, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, 365},
        {"53 6", "%U %w", 4, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, 6, kUnset},
        {"54", "%W", -1, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
        {"7", "%w", -1, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
        // Formats inside conversions, and the modifiers.
        {"12/31/99 23:59:58", "%c", 17, 11, 31, 99, 23, 59, 58, kUnset, kUnset},
        {"01/02/03", "%D", 8, 0, 2, 103, kUnset, kUnset, kUnset, kUnset, kUnset},
        {"07:08", "%R", 5, kUnset, kUnset, kUnset, 7, 8, kUnset, kUnset, kUnset},
        {"1:2:3", "%T", 5, kUnset, kUnset, kUnset, 1, 2, 3, kUnset, kUnset},
        {"1:2", "%X", -1, kUnset, kUnset, kUnset, 1, 2, kUnset, kUnset, kUnset},
        {"2014 5", "%EY %Od", 6, kUnset, 5, 114, kUnset, kUnset, kUnset, kUnset, kUnset},
        {"10%", "%d%%", 3, kUnset, 10, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
        // Literal characters must match exactly; unknown conversions fail.
        {"5-6", "%d-%m", 3, 5, 5, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
        {"5/6", "%d-%m", -1, kUnset, 5, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
        {"x", "%Q", -1, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
        {"x", "%", -1, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
        {"10 PM", "%I %p", -1, kUnset, kUnset, kUnset, 10, kUnset, kUnset, kUnset, kUnset},
        {"5 trailing", "%d", 1, kUnset, 5, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "' with " + c.format);
        std::tm t = unsetTime();
        const char* end = omParseDateTime(c.text, c.format, &t);
        if (c.consumed < 0) {
            EXPECT_EQ(end, nullptr);
        } else {
            EXPECT_EQ(end, c.text + c.consumed);
        }
        EXPECT_EQ(t.tm_mon, c.mon);
        EXPECT_EQ(t.tm_mday, c.mday);
        EXPECT_EQ(t.tm_year, c.year);
        EXPECT_EQ(t.tm_hour, c.hour);
        EXPECT_EQ(t.tm_min, c.min);
        EXPECT_EQ(t.tm_sec, c.sec);
        EXPECT_EQ(t.tm_wday, c.wday);
        EXPECT_EQ(t.tm_yday, c.yday);
    }
}

TEST(omParseDateTime, NestedFormatsKeepTheirOwnCenturyFlag) {
    // "%D" reads its "%y" with a fresh flag, so the outer "%C" read before it does not count.
    std::tm t = unsetTime();
    ASSERT_NE(omParseDateTime("19 01/02/03", "%C %D", &t), nullptr);
    EXPECT_EQ(t.tm_year, 103);
    // Within one call the flag holds: "%y" after "%C" replaces the last two digits.
    t = unsetTime();
    ASSERT_NE(omParseDateTime("19 03", "%C %y", &t), nullptr);
    EXPECT_EQ(t.tm_year, 3);
}

}  // namespace
