#include "Base/ProcessManager.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "EnvScope.h"
#include "ScratchFolder.h"
#include "Base/tests/TestText.h"

using omString::IString;
using omString::IStringList;

namespace {

IStringList argv(std::initializer_list<const char*> items) {
    IStringList list;
    for (const char* item : items) {
        list.append(IString(item, omString::kUTF8Encoding));
    }
    return list;
}

omOS::ProcessManagerImpl& manager() {
    return *static_cast<omOS::ProcessManagerImpl*>(omOS::ProcessManager::instance());
}

void writeExecutable(const std::string& path, const char* script) {
    std::ofstream(path) << script;
    ::chmod(path.c_str(), 0755);
}

// A process is gone when it no longer exists or only waits to be reaped by someone else.
bool isGone(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) {
        return true;
    }
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

// Waits (at most ten seconds) for a process to end.
bool waitUntilGone(int pid, bool (*gone)(int) = isGone) {
    for (int i = 0; i < 1000; ++i) {
        if (gone(pid)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool isReaped(int pid) {
    return ::access(("/proc/" + std::to_string(pid)).c_str(), F_OK) != 0;
}

}  // namespace

TEST(ProcessManager, QuotesArgumentsSoTheyArriveUnchanged) {
    struct Case {
        const char16_t* argument;
        const char16_t* quoted;
    };
    const Case cases[] = {
        {u"-x", u"-x"},
        {u"", u"\"\""},
        {u"C:\\My Files\\", u"\"C:\\My Files\\\\\""},
        {u"a\"b", u"\"a\\\"b\""},
        {u"a\\\\\"b", u"\"a\\\\\\\\\\\"b\""},  // two backslashes before a quote become five
        {u"C:\\dir\\file", u"C:\\dir\\file"},  // backslashes without a quote stay
        {u"tab\there", u"\"tab\there\""},
        {u"a\\b c", u"\"a\\b c\""},
        {u"end\\\\", u"end\\\\"},  // nothing to quote, so the final run stays
        {u"sp \\\\", u"\"sp \\\\\\\\\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(c.argument));
        EXPECT_EQ(utf8(omOS::quoteArgument(c.argument)), utf8(c.quoted));
    }
    EXPECT_EQ(utf8(omOS::commandLine(u"/usr/bin/tool", argv({"tool", "-x", "", "a b"}))),
              "\"/usr/bin/tool\" -x \"\" \"a b\"");
}

TEST(ProcessManager, RunAnswersTheExitCode) {
    omOS::ProcessExit result = manager().run(argv({"/bin/sh", "-c", "exit 7"}), omOS::Filename());
    EXPECT_EQ(result.error.code(), 0) << result.error.message();
    EXPECT_EQ(result.exitCode, 7);

    result = manager().run(argv({"sh", "-c", "kill -KILL $$"}), omOS::Filename());
    EXPECT_EQ(result.error.code(), 0) << result.error.message();
    EXPECT_EQ(result.exitCode, 128 + SIGKILL);
}

TEST(ProcessManager, ArgumentsArriveUnchangedInTheWorkingFolder) {
    ScratchFolder folder;
    const char* script = "printf '%s|' \"$@\" > args.txt; pwd >> args.txt";
    omOS::ProcessExit result =
        manager().run(argv({"/bin/sh", "-c", script, "sh", "a b", "\"q\"", "", "$HOME", "*"}),
                      omOS::Filename(IString(folder.path().c_str(), omString::kUTF8Encoding)));
    ASSERT_EQ(result.error.code(), 0) << result.error.message();
    char real[PATH_MAX];
    ASSERT_NE(::realpath(folder.path().c_str(), real), nullptr);
    EXPECT_EQ(ScratchFolder::readFile(folder.at("args.txt")),
              std::string("a b|\"q\"||$HOME|*|") + real + "\n");
}

TEST(ProcessManager, RunEndsWhatTheChildLeftRunning) {
    ScratchFolder folder;
    const std::string pidFile = folder.at("grandchild.pid");
    const std::string script = "sleep 300 & echo $! > '" + pidFile + "'";
    omOS::ProcessExit result = manager().run(argv({"/bin/sh", "-c", script.c_str()}), omOS::Filename());
    ASSERT_EQ(result.error.code(), 0) << result.error.message();
    EXPECT_EQ(result.exitCode, 0);
    const int grandchild = std::stoi(ScratchFolder::readFile(pidFile));
    EXPECT_TRUE(waitUntilGone(grandchild)) << "the grandchild " << grandchild << " still runs";
    if (!isGone(grandchild)) {
        ::kill(grandchild, SIGKILL);
    }
}

TEST(ProcessManager, StartLeavesNoZombie) {
    ScratchFolder folder;
    const std::string pidFile = folder.at("child.pid");
    const std::string script = "echo $$ > '" + pidFile + "'";
    const omUtil::Error error = manager().start(argv({"/bin/sh", "-c", script.c_str()}), omOS::Filename());
    ASSERT_EQ(error.code(), 0) << error.message();
    std::string text;
    for (int i = 0; i < 1000 && text.find('\n') == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        text = ScratchFolder::readFile(pidFile);
    }
    ASSERT_FALSE(text.empty());
    const int child = std::stoi(text);
    EXPECT_TRUE(waitUntilGone(child, isReaped)) << "the child " << child << " was not reaped";
}

TEST(ProcessManager, ChildGetsOnlyTheStandardStreams) {
    const int extra = ::open("/dev/null", O_RDONLY);  // inheritable
    ASSERT_GE(extra, 3);
    const std::string noExtra = "test ! -e /proc/$$/fd/" + std::to_string(extra);
    omOS::ProcessExit result = manager().run(argv({"/bin/sh", "-c", noExtra.c_str()}), omOS::Filename());
    EXPECT_EQ(result.exitCode, 0) << "descriptor " << extra << " reached the child";
    ::close(extra);

    const char* streamsAreNull =
        "test \"$(readlink /proc/$$/fd/0)\" = /dev/null && test \"$(readlink /proc/$$/fd/1)\" = /dev/null && "
        "test \"$(readlink /proc/$$/fd/2)\" = /dev/null";
    manager().setInheritStdHandles(false);
    result = manager().run(argv({"/bin/sh", "-c", streamsAreNull}), omOS::Filename());
    manager().setInheritStdHandles(true);
    EXPECT_EQ(result.exitCode, 0);
}

TEST(ProcessManager, FindsProgramsAlongAbsolutePathFoldersOnly) {
    ScratchFolder folder;
    ::mkdir((folder.at("first")).c_str(), 0755);
    ::mkdir((folder.at("second")).c_str(), 0755);
    ::mkdir((folder.at("second/tool")).c_str(), 0755);  // a folder is no program
    ::mkdir((folder.at("third")).c_str(), 0755);
    std::ofstream(folder.at("first/tool")) << "not executable";
    writeExecutable(folder.at("third/tool"), "#!/bin/sh\nexit 3\n");
    writeExecutable(folder.at("here"), "#!/bin/sh\nexit 4\n");

    const std::string path = folder.at("first") + "::" + folder.at("second") + ":" + folder.at("third");
    EnvScope scope("PATH", path.c_str());
    omOS::ProgramPath found = manager().findProgram(argv({"tool"}));
    EXPECT_EQ(found.error.code(), 0) << found.error.message();
    EXPECT_EQ(utf8(found.path), folder.at("third/tool"));
    EXPECT_EQ(manager().run(argv({"tool"}), omOS::Filename()).exitCode, 3);

    // A bare name is never looked up in the working folder, not even through "." in PATH.
    char saved[PATH_MAX];
    ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(::chdir(folder.path().c_str()), 0);
    {
        EnvScope dot("PATH", (std::string(".:") + folder.at("first")).c_str());
        found = manager().findProgram(argv({"here"}));
        EXPECT_EQ(found.error.code(), 3);
        EXPECT_STREQ(found.error.message(), "here: program not found.");
        // A name with a folder is taken as it is.
        found = manager().findProgram(argv({"./here"}));
        EXPECT_EQ(found.error.code(), 0) << found.error.message();
        EXPECT_EQ(utf8(found.path), "./here");
    }
    ASSERT_EQ(::chdir(saved), 0);

    found = manager().findProgram(argv({"/no/such/program"}));
    EXPECT_EQ(found.error.code(), 3);
    EXPECT_STREQ(found.error.message(), "/no/such/program: program not found.");
}

TEST(ProcessManager, ReportsUnusablePathAndMissingProgram) {
    struct Case {
        const char* path;  // null: unset
        const char* message;
    };
    const Case cases[] = {
        {nullptr, "PATH environment variable not set."},
        {"", "PATH environment variable not set."},
        {":::", "PATH environment variable is empty."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? c.path : "(unset)");
        EnvScope scope("PATH", c.path);
        const omOS::ProgramPath found = manager().findProgram(argv({"sh"}));
        EXPECT_EQ(found.error.code(), 3);
        EXPECT_STREQ(found.error.message(), c.message);
        const omOS::ProcessExit result = manager().run(argv({"sh"}), omOS::Filename());
        EXPECT_EQ(result.error.code(), 3) << "a spawn failure is passed on";
        EXPECT_STREQ(result.error.message(), c.message);
    }
    const omOS::ProgramPath none = manager().findProgram(IStringList());
    EXPECT_EQ(none.error.code(), 2);
    EXPECT_STREQ(none.error.message(), "no executable specified");
    EXPECT_EQ(manager().start(IStringList(), omOS::Filename()).code(), 2);
}

TEST(ProcessManager, KeepsTheFirstInstance) {
    omOS::ProcessManager* current = omOS::ProcessManager::instance();
    EXPECT_EQ(omOS::ProcessManager::instance(), current);
    EXPECT_FALSE(omOS::ProcessManager::setInstance(nullptr));
    EXPECT_EQ(omOS::ProcessManager::instance(), current);
}
