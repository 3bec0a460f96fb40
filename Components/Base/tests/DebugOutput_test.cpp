#include "Base/DebugOutput.h"

#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "ScratchFolder.h"

using omDebugTools::omDebugOutput;

TEST(DebugOutput, IndentsByThreeSpacesUpToTenLevels) {
    EXPECT_EQ(std::string(omDebugTools::indentation(0).c_str()), "");
    EXPECT_EQ(std::string(omDebugTools::indentation(-1).c_str()), "");
    EXPECT_EQ(std::string(omDebugTools::indentation(2).c_str()), std::string(6, ' '));
    EXPECT_EQ(std::string(omDebugTools::indentation(10).c_str()), std::string(30, ' '));
    EXPECT_EQ(std::string(omDebugTools::indentation(12).c_str()), "-2->" + std::string(30, ' '));
}

TEST(DebugOutput, WritesBlocksIntoItsOwnFileOnlyWhileEnabled) {
    ScratchFolder s;
    s.write("channel.dbg", "left from an earlier run\n");
    omDebugOutput output(u"test", s.text("channel.dbg"));
    EXPECT_FALSE(s.has("channel.dbg")) << "an existing file is removed";
    EXPECT_FALSE(output.isEnabled());
    output.printf("dropped\n");
    output.beginTitledBlock("dropped");
    output.endBlock();
    EXPECT_FALSE(s.has("channel.dbg"));
    EXPECT_EQ(output.depth(), 0);

    output.setEnabled(true);
    output.beginTitledBlock("User Preferences 100%");
    output.printf("%S = %d\n", u"Language ID", 1031);
    output.beginBlock("Colour Preset '%S'", u"Sky");
    output.printfUnindented("raw\n");
    output.endBlock();
    output.endBlock();
    EXPECT_EQ(s.read("channel.dbg"),
              "User Preferences 100%\n"
              "{\n"
              "   Language ID = 1031\n"
              "   Colour Preset 'Sky'\n"
              "   {\n"
              "raw\n"
              "   }\n"
              "}\n");
}

TEST(DebugOutput, LongMessagesAreWrittenWhole) {
    ScratchFolder s;
    omDebugOutput output(u"long", s.text("long.dbg"));
    output.setEnabled(true);
    const std::string text(1000, 'x');
    output.printf("%s|\n", text.c_str());
    EXPECT_EQ(s.read("long.dbg"), text + "|\n");
}

TEST(DebugOutput, DeepBlocksStartWithTheirDepthBeyondTen) {
    ScratchFolder s;
    omDebugOutput output(u"deep", s.text("deep.dbg"));
    output.setEnabled(true);
    for (int i = 0; i < 12; ++i) {
        output.beginTitledBlock("b");
    }
    output.printf("leaf\n");
    EXPECT_EQ(output.depth(), 12);
    const std::string text = s.read("deep.dbg");
    EXPECT_NE(text.find("\n" + std::string(30, ' ') + "{\n-1->" + std::string(30, ' ') + "b\n"),
              std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 39), "-2->" + std::string(30, ' ') + "leaf\n");
}

TEST(DebugOutput, StandardTargets) {
    testing::internal::CaptureStdout();
    {
        omDebugOutput empty(u"empty", omString::IString());
        omDebugOutput named(u"named", u"stdout");
        empty.setEnabled(true);
        named.setEnabled(true);
        empty.printf("one\n");
        named.printf("two\n");
    }
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "one\ntwo\n");

    testing::internal::CaptureStderr();
    {
        omDebugOutput error(u"error", u"stderr");
        error.setEnabled(true);
        error.printf("three\n");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "three\n");
}

TEST(DebugOutput, ProgramChannelsAreMadeOnceAndStartDisabled) {
    for (const char* name : {"persistentData", "actions", "actionRegister"}) {
        omDebugOutput* channel = omDebugTools::debugChannel(name);
        ASSERT_NE(channel, nullptr) << name;
        EXPECT_EQ(channel, omDebugTools::debugChannel(name));
        EXPECT_EQ(channel->name(), omString::IString(name, omString::kUTF8Encoding));
        EXPECT_FALSE(channel->isEnabled());
    }
    EXPECT_EQ(omDebugTools::debugChannel("other"), nullptr);
    EXPECT_EQ(omDebugTools::debugChannel(nullptr), nullptr);
}

TEST(DebugCapture, ReadsTheTracerAndNeverStarts) {
    EXPECT_EQ(omDebugTools::tracerPid("Name:\tqs\nTracerPid:\t0\nUid:\t0\n"), 0);
    EXPECT_EQ(omDebugTools::tracerPid("Name:\tqs\nTracerPid:\t4711\n"), 4711);
    EXPECT_EQ(omDebugTools::tracerPid("Name:\tqs\n"), 0);

    omDebugTools::DebugCaptureState state;
    EXPECT_FALSE(omDebugTools::captureDebugOutput(state));
    if (!omDebugTools::isDebuggerPresent()) {
        EXPECT_EQ(state.processId, static_cast<int>(::getpid()));
    }

    // A traced child sees its debugger.
    const pid_t child = ::fork();
    if (child == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            ::_exit(77);
        }
        omDebugTools::DebugCaptureState traced;
        const bool ok = omDebugTools::isDebuggerPresent() && !omDebugTools::captureDebugOutput(traced) &&
                        traced.processId == 0;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "tracing is not permitted here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
