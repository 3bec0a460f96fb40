/*
 * Checks the time value, a pair of whole seconds and microseconds, in its parsing from text, its
 * conversion from floating-point seconds and its ordering. Text needs digits directly followed by
 * a known unit, and anything else throws.
 */
#include "Base/Utility/TimeValue.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Base/Utility/Error.h"

using omUtil::TimeValue;

TEST(TimeValue, ParsesDigitsAndAUnit) {
    struct Case {
        const char* text;
        int seconds, microseconds;
    };
    // The microseconds hold only what is left after whole seconds: 1999ms is 1 second and 999
    // times 1000. The last two rows sit at the upper end: 35791394 minutes are 2147483640 seconds,
    // and one minute more passes 2147483647.
    const std::vector<Case> cases = {
        {"250ms", 0, 250000},
        {"90min", 5400, 0},
        {"1500000us", 1, 500000},
        {"3s", 3, 0},
        {"2h", 7200, 0},
        {"0s", 0, 0},
        {"1999ms", 1, 999000},
        {"007s", 7, 0},
        {"2147483647s", 2147483647, 0},
        {"35791394min", 2147483640, 0},
    };
    for (const Case& c : cases) {
        const TimeValue t(c.text);
        EXPECT_EQ(t.seconds, c.seconds) << c.text;
        EXPECT_EQ(t.microseconds, c.microseconds) << c.text;
    }
}

TEST(TimeValue, RejectsEverythingElse) {
    // The last text is refused for its number alone, although it would come to only 99999 seconds.
    for (const char* text : {"", "ms", "250", "250 ms", " 250ms", "-5s", "+5s", "1.5s", "5S", "5sec", "5m",
                             "2147483648s", "35791395min", "99999999999us"}) {
        SCOPED_TRACE(text);
        try {
            TimeValue t(text);
            ADD_FAILURE() << "accepted";
        } catch (const omUtil::Error& e) {
            EXPECT_EQ(e.code(), 1);
            EXPECT_STREQ(e.message(), "Bad time string");
        }
    }
    TimeValue t;
    EXPECT_THROW(t.parse(nullptr), omUtil::Error);
}

TEST(TimeValue, FromSecondsAndOrdering) {
    // The sign is dropped, so -2.5 is kept as 2 seconds and 500000 microseconds.
    const TimeValue negative(-2.5);
    EXPECT_EQ(negative.seconds, 2);
    EXPECT_EQ(negative.microseconds, 500000);
    EXPECT_DOUBLE_EQ(negative.toSeconds(), 2.5);
    EXPECT_EQ(TimeValue(0.25), TimeValue(0, 250000));
    // Not-a-number becomes zero, and a value too large for the seconds is held at the maximum.
    EXPECT_EQ(TimeValue(std::numeric_limits<double>::quiet_NaN()), TimeValue());
    EXPECT_EQ(TimeValue(1e12).seconds, 2147483647);

    EXPECT_TRUE(TimeValue(1, 5) < TimeValue(2, 0));
    EXPECT_TRUE(TimeValue(1, 5) < TimeValue(1, 6));
    EXPECT_FALSE(TimeValue(1, 6) < TimeValue(1, 6));
    TimeValue t(4, 4);
    t.clear();
    EXPECT_EQ(t, TimeValue());
}
