#include "Base/ErrorText.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "LocaleScope.h"
#include "Base/tests/TestText.h"

TEST(ErrorText, GivesTheSystemMessageWithoutALineEnd) {
    for (int code : {ENOENT, EACCES, EEXIST, EBUSY, ETIMEDOUT, EDEADLK}) {
        SCOPED_TRACE(code);
        const std::string text = utf8(omOS::win32ErrorText(code));
        char expected[256];
        EXPECT_EQ(text, std::string(strerror_r(code, expected, sizeof expected)));
        ASSERT_FALSE(text.empty());
        EXPECT_NE(text.back(), '\n');
        EXPECT_NE(text.back(), '\r');
    }
}

TEST(ErrorText, FallsBackForCodesWithoutAMessage) {
    EXPECT_EQ(utf8(omOS::win32ErrorText(99999)), "An unknown WIN32 error occurred: 99999");
    EXPECT_EQ(utf8(omOS::win32ErrorText(-1)), "An unknown WIN32 error occurred: -1");
    EXPECT_EQ(utf8(omOS::win32ErrorText(0x7FFFFFFF)), "An unknown WIN32 error occurred: 2147483647");
}

TEST(ErrorText, ReadsTheCallingThreadsErrno) {
    errno = ENOTDIR;
    EXPECT_EQ(utf8(omOS::lastErrorText()), utf8(omOS::win32ErrorText(ENOTDIR)));
    errno = 99998;
    EXPECT_EQ(utf8(omOS::lastErrorText()), "An unknown WIN32 error occurred: 99998");
}

TEST(ErrorText, DecodesTheMessageInTheLocaleEncoding) {
    // Translated messages carry non-ASCII letters where the translations are installed; the same
    // message must come out whatever 8-bit encoding the locale has.
    std::string utf8Text;
    {
        QS_USE_LOCALE("de_DE.UTF-8");
        utf8Text = utf8(omOS::win32ErrorText(EBUSY));
    }
    QS_USE_LOCALE("de_DE.ISO-8859-1");
    EXPECT_EQ(utf8(omOS::win32ErrorText(EBUSY)), utf8Text);
}
