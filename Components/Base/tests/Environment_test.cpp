#include "Base/Environment.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "EnvScope.h"

namespace {

constexpr const char* kVar = "QS_TEST_ENVIRONMENT";
constexpr const char16_t* kVar16 = u"QS_TEST_ENVIRONMENT";

}  // namespace

TEST(Environment, ReadsFlagsFromTrimmedLowerCasedWords) {
    struct Case {
        const char* value;
        bool expected;
    };
    const Case cases[] = {
        {"1", true},    {"true", true}, {"T", true}, {" Yes ", true},       {"\tON\n", true}, {"0", false},
        {"off", false}, {"2", false},   {"", false}, {"yes please", false}, {"truee", false}, {"no", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("value \"") + c.value + "\"");
        EnvScope scope(kVar, c.value);
        for (bool defaultValue : {false, true}) {
            bool value = !c.expected;
            EXPECT_TRUE(omOS::getEnvBool(kVar16, value, defaultValue));
            EXPECT_EQ(value, c.expected);
        }
    }
    EnvScope unset(kVar, nullptr);
    bool value = false;
    EXPECT_FALSE(omOS::getEnvBool(kVar16, value, true));
    EXPECT_TRUE(value);
}

TEST(Environment, ReadsNumbersLikeTheCRuntime) {
    struct Case {
        const char* value;
        int expected;
    };
    const Case cases[] = {
        {"12", 12},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"  -7", -7},
        {"+5", 5},
        {"- 5", 0},
        {"3.9", 3},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"-2147483648", INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("value \"") + c.value + "\"");
        EnvScope scope(kVar, c.value);
        int value = 42;
        EXPECT_TRUE(omOS::getEnvInt(kVar16, value, 42));
        EXPECT_EQ(value, c.expected);
    }
    EnvScope unset(kVar, nullptr);
    int value = 0;
    EXPECT_FALSE(omOS::getEnvInt(kVar16, value, 17));
    EXPECT_EQ(value, 17);
}

TEST(Environment, TextsAreDecodedFromUtf8) {
    {
        EnvScope scope(kVar, "Caf\xC3\xA9");
        omString::IString value(u"stale");
        EXPECT_TRUE(omOS::isEnvSet(kVar16));
        EXPECT_TRUE(omOS::getEnvString(kVar16, value));
        EXPECT_EQ(value, omString::IString(u"Caf\u00E9"));
        EXPECT_STREQ(omOS::getEnv8(kVar16), "Caf\xC3\xA9");
    }
    {
        EnvScope scope(kVar, "");
        omString::IString value(u"stale");
        EXPECT_TRUE(omOS::getEnvString(kVar16, value)) << "an empty variable exists";
        EXPECT_TRUE(value.isEmpty());
    }
    EnvScope unset(kVar, nullptr);
    omString::IString value(u"stale");
    EXPECT_FALSE(omOS::isEnvSet(kVar16));
    EXPECT_FALSE(omOS::getEnvString(kVar16, value));
    EXPECT_TRUE(value.isEmpty());
    EXPECT_EQ(omOS::getEnv8(kVar16), nullptr);
}

TEST(Environment, WorkingDirectoryFitsOrFails) {
    char expected[PATH_MAX];
    ASSERT_NE(::getcwd(expected, sizeof expected), nullptr);
    const omString::IString cwd(expected, omString::kUTF8Encoding);

    char16_t buffer[PATH_MAX];
    ASSERT_EQ(omOS::workingDirectory(buffer, PATH_MAX), buffer);
    EXPECT_EQ(omString::IString(buffer), cwd);

    errno = 0;
    EXPECT_EQ(omOS::workingDirectory(buffer, cwd.length()), nullptr) << "no room for the NUL";
    EXPECT_EQ(errno, ERANGE);

    char16_t* allocated = omOS::workingDirectory(nullptr, 0);
    ASSERT_NE(allocated, nullptr);
    EXPECT_EQ(omString::IString(allocated), cwd);
    std::free(allocated);
}

TEST(Environment, BeginThreadRunsTheStartFunction) {
    struct Record {
        std::atomic<unsigned> systemId{0};
        std::atomic<bool> ran{false};
    } record;
    auto start = [](void* argument) -> unsigned {
        Record* r = static_cast<Record*>(argument);
        r->systemId = static_cast<unsigned>(::gettid());
        r->ran = true;
        return 0;
    };
    unsigned threadId = 0;
    const std::uintptr_t handle = omOS::beginThread(nullptr, 0, start, &record, 0, &threadId);
    ASSERT_NE(handle, 0u);
    ASSERT_EQ(::pthread_join(static_cast<pthread_t>(handle), nullptr), 0);
    EXPECT_TRUE(record.ran);
    EXPECT_EQ(threadId, record.systemId.load());
    EXPECT_NE(threadId, static_cast<unsigned>(::gettid()));

    errno = 0;
    EXPECT_EQ(omOS::beginThread(nullptr, 0, start, &record, 4, nullptr), 0u) << "no suspended start";
    EXPECT_EQ(errno, EINVAL);
}
