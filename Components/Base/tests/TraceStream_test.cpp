/*
 * Checks the trace streams: filtering by level, indentation, output to files and standard output,
 * and the shared set of streams with its sections. Most tests attach a sink that collects the text
 * in memory, then compare it whole. A stream only keeps a level or an indent while it is open, so
 * the tests open it first. The shared set outlives each test and has to be closed before the local
 * sinks go away.
 */
#include "Base/TraceStream.h"

#include <string>

#include <gtest/gtest.h>

#include "Base/File.h"
#include "ScratchFolder.h"

namespace {

// Collects what a stream writes.
class RecordingSink : public omOS::IOStream {
public:
    // Reading is not part of a trace, so it reports an error.
    omUtil::Error read(void*, std::size_t, std::size_t*) override { return omOS::makeFileError(1); }
    omUtil::Error write(const void* data, std::size_t length, std::size_t* count) override {
        text.append(static_cast<const char*>(data), length);
        if (count) {
            *count = length;
        }
        return omUtil::Error();
    }
    std::string text;
};

}  // namespace

TEST(TraceStream, WritesMessagesUpToItsLevel) {
    RecordingSink sink;
    omTraceStream stream;
    EXPECT_FALSE(stream.isOpen());
    const char* format = "level %d\n";
    EXPECT_EQ(stream.printf(0, format, 0), nullptr) << "a closed stream tries and drops";
    stream.setLevel(2);
    EXPECT_EQ(stream.level(), 0) << "the level is set only while open";

    EXPECT_TRUE(stream.setSink(&sink));
    stream.setLevel(2);
    for (int level = 0; level <= 3; ++level) {
        // The return value tells whether the level let the message through: null when it did, the
        // format itself when it did not. With level 2 set, only the message of level 3 comes back.
        EXPECT_EQ(stream.printf(level, format, level), level <= 2 ? nullptr : format);
    }
    // %S takes UTF-16 text and %s a narrow string.
    stream.print("%S and %s\n", u"wide", "narrow");
    EXPECT_EQ(sink.text, "level 0\nlevel 1\nlevel 2\nwide and narrow\n");

    stream.close();
    stream.print("after close\n");
    EXPECT_EQ(sink.text.find("after"), std::string::npos);
}

TEST(TraceStream, IndentsEveryLineItStarts) {
    RecordingSink sink;
    omTraceStream stream;
    EXPECT_EQ(stream.setIndent(4), 0);
    EXPECT_EQ(stream.indent(), 0) << "the indent is set only while open";
    stream.setSink(&sink);
    // Returns the indent that was in force before, still 0 here.
    EXPECT_EQ(stream.setIndent(4), 0);
    stream.print("a\nb");
    // The line begun with b is still open, so c joins it without an indent.
    stream.print("c\n");
    // Line ends that arguments bring in are not indented; a piece of the format after one is.
    stream.print("%s|x\n", "1\n2");
    EXPECT_EQ(sink.text, "    a\n    bc\n    1\n2|x\n");

    sink.text.clear();
    // Returns the old value 4 and moves to 8, as the next setIndent shows.
    EXPECT_EQ(stream.indentMore(), 4);
    // The empty line in the middle gets its eight spaces as well.
    stream.print("deep\n\nend");
    // The line holding end is already under way, so the new indent only applies from the next line
    // on. The change to 2 below falls in the middle of a line in the same way.
    EXPECT_EQ(stream.setIndent(0), 8);
    stream.print(" unindented\n");
    stream.print("next");
    stream.setIndent(2);
    stream.print(" continued\n");
    EXPECT_EQ(sink.text, "        deep\n        \n        end unindented\nnext continued\n");

    EXPECT_EQ(stream.setIndent(-3), 2);
    EXPECT_EQ(stream.indent(), 0);
    // At zero it stays at zero and does not go negative.
    stream.indentLess();
    EXPECT_EQ(stream.indent(), 0);
}

TEST(TraceStream, WritesFilesAndTheStandardOutput) {
    ScratchFolder s;
    const omString::IString path = s.text("trace.txt");
    {
        // The scope closes the stream, so the buffered text is in the file before it is read.
        omTraceStream stream;
        ASSERT_TRUE(stream.open(path, false));
        stream.print("first %d\n", 1);
    }
    EXPECT_EQ(s.read("trace.txt"), "first 1\n");
    {
        omTraceStream stream(false);
        ASSERT_TRUE(stream.open(path, true));
        stream.print("second\n");
        EXPECT_EQ(s.read("trace.txt"), "first 1\nsecond\n") << "unbuffered: flushed at once";
        // Opening again without append empties the file, so only the timestamp is left in it.
        ASSERT_TRUE(stream.open(path, false));
        stream.printTimestamp();
        stream.close();
    }
    const std::string stamp = s.read("trace.txt");
    EXPECT_EQ(stamp.rfind("Timestamp: ", 0), 0u) << stamp;
    // The time itself varies, but its layout has a fixed width, so the length is compared with a
    // sample.
    EXPECT_EQ(stamp.size(), std::string("Timestamp: Tue Dec 15 06:49:26 2026\n").size()) << stamp;
    EXPECT_FALSE(omTraceStream().open(s.text("missing/trace.txt"), false));

    testing::internal::CaptureStdout();
    {
        omTraceStream stream(false);
        ASSERT_TRUE(stream.open(u"-", true));
        stream.print("to stdout\n");
        // Closing the trace must leave the process's standard output open, which the fputs below
        // proves.
        stream.close();
    }
    std::fputs("still open\n", stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "to stdout\nstill open\n");
}

TEST(TraceStreams, SectionsIndentTheFirstStream) {
    RecordingSink first, second, third;
    omTraceStreams& streams = omTraceStreams::instance();
    streams[0].setSink(&first);
    streams[1].setSink(&second);
    streams[2].setSink(&third);
    streams.setLevelAll(1);
    EXPECT_EQ(streams[3].level(), 0) << "a closed stream keeps its level";

    streams.printfFirstTwo(1, "both %d\n", 1);
    streams.printfFirstTwo(2, "too verbose\n");
    streams.printFirstTwo("always %s\n", "x");
    // The result says whether the section's level was let through, and it has to be handed to
    // endSection, which takes back an indent only for true.
    const bool inner = streams.beginSection(1);
    EXPECT_TRUE(inner);
    EXPECT_FALSE(streams.beginSection(2));
    streams.printFirstTwo("in section\n");
    streams.endSection(inner);
    streams.endSection(false);
    streams.printFirstTwo("after\n");
    EXPECT_EQ(first.text, "both 1\nalways x\n    in section\nafter\n");
    EXPECT_EQ(second.text, "both 1\nalways x\nin section\nafter\n");
    // Open and at the right level, yet untouched: these calls reach two streams only.
    EXPECT_EQ(third.text, "");

    // The sinks are locals while the streams live on, so each stream has to let go of its sink
    // here.
    for (int i = 0; i < omTraceStreams::kCount; ++i) {
        streams[i].close();
    }
}

TEST(TraceStream, FormatsDurationsPluralsAndFlags) {
    omTraceStream closed;
    // A closed stream gets an empty text instead of a formatted duration.
    EXPECT_STREQ(omFormatDuration(closed, 1.25), "");

    RecordingSink sink;
    omTraceStream open;
    open.setSink(&sink);
    struct Case {
        double seconds;
        const char* text;
    };
    // Below 0.001 the value is shown in milliseconds, from 60 on in minutes. 125.7 becomes 02:05
    // because the fraction is cut, and 3725 is 62 times 60 plus 5, as there is no step to hours.
    const Case cases[] = {
        {0.0005, "0.500 milliseconds"}, {0.0, "0.000 milliseconds"}, {0.001, "0.001 seconds"},
        {1.25, "1.250 seconds"},        {59.999, "59.999 seconds"},  {60.0, "01:00 minutes"},
        {125.7, "02:05 minutes"},       {3725.0, "62:05 minutes"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(omFormatDuration(open, c.seconds), c.text) << c.seconds;
    }
    EXPECT_STREQ(omPluralSuffix(1), "");
    EXPECT_STREQ(omPluralSuffix(0), "s");
    EXPECT_STREQ(omPluralSuffix(2), "s");
    EXPECT_STREQ(omBoolText(true), "true");
    EXPECT_STREQ(omBoolText(false), "false");
}
