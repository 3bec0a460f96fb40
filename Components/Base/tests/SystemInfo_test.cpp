/*
 * Checks the machine queries against what the operating system itself reports, and the two text
 * parsers against fixed input. The parser tests stand alone. The others go through the one
 * omSystemInfo instance of the process, which keeps some answers after the first call, so the
 * user-name test only works while nothing earlier in the process has found a name.
 */
#include "Base/SystemInfo.h"

#include <sched.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "EnvScope.h"

TEST(SystemInfo, EnvironmentCanOnlyLowerALimit) {
    struct Case {
        const char* value;
        int expected;
    };
    // The limit passed in is 8. Only 2, 7 and 3x come out lower: 16 is above it, 0, -3 and abc
    // leave it alone, and 3x counts as 3 because the leading digits are enough.
    const Case cases[] = {
        {"2", 2}, {"7", 7}, {"8", 8}, {"0", 8}, {"16", 8}, {"-3", 8}, {"abc", 8}, {"3x", 3}, {nullptr, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        EnvScope scope("QS_TEST_CPUS", c.value);
        EXPECT_EQ(omEnvironmentLimit(8, u"QS_TEST_CPUS"), c.expected);
    }
}

TEST(SystemInfo, ReadsMeminfoKeysExactly) {
    const char* text =
        "MemTotal:       16318412 kB\n"
        "MemFree:         1234567 kB\n"
        "MemAvailable:    9876543 kB\n"
        "SwapTotal:             0 kB\n";
    EXPECT_EQ(omMeminfoKB(text, "MemTotal"), 16318412u);
    EXPECT_EQ(omMeminfoKB(text, "MemAvailable"), 9876543u);
    EXPECT_EQ(omMeminfoKB(text, "Mem"), 0u) << "a prefix of a key is no key";
    EXPECT_EQ(omMeminfoKB(text, "Cached"), 0u);
    EXPECT_EQ(omMeminfoKB("", "MemTotal"), 0u);
}

TEST(SystemInfo, AnswersFromTheMachine) {
    omSystemInfo& info = omSystemInfo::instance();
    EXPECT_EQ(&info, &omSystemInfo::instance());
    EXPECT_EQ(info.pageSize(), static_cast<std::uint32_t>(::sysconf(_SC_PAGESIZE)));

    const std::uint64_t total = info.totalPhysicalMemoryKB();
    EXPECT_GT(total, 0u);
    EXPECT_EQ(info.totalPhysicalMemoryKB(), total);
    EXPECT_GT(info.availablePhysicalMemoryKB(), 0u);
    EXPECT_LE(info.availablePhysicalMemoryKB(), total);
    EXPECT_GT(info.availableVirtualMemoryKB(), 0u);
    EXPECT_LE(info.availableVirtualMemoryKB(), info.totalVirtualMemoryKB());

    // The bound is the set of CPUs this process may run on, not the number installed, so the test
    // also holds under a restricted affinity mask.
    cpu_set_t set;
    ASSERT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
    const int allowed = CPU_COUNT(&set);
    const char* limit = ::getenv("OM_NUM_CPUS");
    if (!limit) {
        EXPECT_EQ(info.processorCount(), allowed);
    }
    EXPECT_GE(info.physicalProcessorCount(), 1);
    EXPECT_LE(info.physicalProcessorCount(), allowed);

    // The last byte stays zero whatever gethostname writes, since a truncated name need not come
    // back terminated.
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    const std::string name = info.computerName();
    EXPECT_LE(name.size(), 15u);
    EXPECT_EQ(name, std::string(host).substr(0, 15));
    EXPECT_EQ(info.computerName(), info.computerName()) << "cached";
    EXPECT_EQ(info.processId(), static_cast<int>(::getpid()));
}

TEST(SystemInfo, UserNamePrefersUsernameAndIsKeptOnceFound) {
    omSystemInfo& info = omSystemInfo::instance();
    {
        // With both variables unset the answer is null, and that miss must not be kept: the next
        // block still has to find a name.
        EnvScope username("USERNAME", nullptr);
        EnvScope user("USER", nullptr);
        EXPECT_EQ(info.userName(), nullptr);
    }
    {
        EnvScope username("USERNAME", "alice");
        EnvScope user("USER", "bob");
        ASSERT_NE(info.userName(), nullptr);
        EXPECT_STREQ(info.userName(), "alice");
    }
    // The variable has changed, but the name found first stays.
    EnvScope username("USERNAME", "carol");
    EXPECT_STREQ(info.userName(), "alice");
}
