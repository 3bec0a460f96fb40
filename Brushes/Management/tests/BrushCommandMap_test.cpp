// The brush command map and its file "brushCmds.xml".

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "Brushes/Management/BrushCmdsIO.h"
#include "Brushes/Management/BrushCommandMap.h"

using omString::IString;

namespace {

std::string utf8(const IString& text) {
    return text.asUTF8();
}

IString wide(const std::string& text) {
    return IString(text.c_str(), omString::kUTF8Encoding);
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeAll(const std::string& path, const std::string& bytes) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file, so a read on the next line already sees the bytes.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A command file object placed in a folder of its own below the per-user data folder.
class CommandFileTest : public ::testing::Test {
protected:
    // Each test gets a folder named after itself, so no two tests share a command file. The path
    // is taken from io, which resolves the relative folder, and a file left by an earlier run is
    // removed so that it cannot be read by mistake.
    void SetUp() override {
        const std::string folder = std::string("qs-brushcmds-tests/") +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_TRUE(io.setFolder(omOS::Filename(wide(folder))));
        path = utf8(io.file().path());
        std::remove(path.c_str());
    }

    std::string path;
    TpBrushCmdsIO io;
};

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

}  // namespace

// Looking up an unknown id records it, so commandForBrush and assignCommand draw from one counter:
// b takes 10000, a 10001, c 10002, and asking for b again gives its old number.
TEST(BrushCommandMap, HandsOutNumbersFrom10000InFirstAskedOrder) {
    TpBrushCommandMap map;
    EXPECT_EQ(map.commandForBrush(u"b"), 10000u);
    EXPECT_EQ(map.assignCommand(u"a"), 10001u);
    EXPECT_EQ(map.commandForBrush(u"c"), 10002u);
    EXPECT_EQ(map.commandForBrush(u"b"), 10000u);
    EXPECT_EQ(utf8(map.brushForCommand(10001)), "a");
    // Ids are case-sensitive keys.
    EXPECT_EQ(map.commandForBrush(u"B"), 10003u);
    // The empty id answers 0 and uses up no number: four ids were recorded, so the next free
    // number is 10004.
    EXPECT_EQ(map.commandForBrush(u""), 0u);
    EXPECT_EQ(map.nextFreeNumber(), 10004u);
}

TEST(BrushCommandMap, BuiltInNumbersAnswerWithoutRecording) {
    TpBrushCommandMap map;
    const struct {
        // An empty id marks a number without a built-in brush. Such rows are checked from number
        // to id only, since there is no id to look up the other way.
        std::uint32_t number;
        const char* id;
    } cases[] = {
        {0, "Pencil"}, {11, "Soft Eraser"}, {25, "Inking Pen"}, {117, "Synthetic Angular Flat Brush"},
        {240, "Fibre"}, {301, "Smooth Cont\xc3\xa9"}, {303, "Square Eraser"},
        {12, ""},      {304, ""},           {399, ""},          {400, ""}, {9999, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(utf8(map.brushForCommand(c.number)), c.id);
        if (*c.id != '\0') {
            EXPECT_EQ(map.commandForBrush(wide(c.id)), c.number);
        }
    }
    // The lookups above ran in both directions and must have left no entry behind, so the counter
    // still stands at its start.
    std::vector<std::uint32_t> numbers;
    std::vector<IString> ids;
    map.entries(numbers, ids);
    EXPECT_TRUE(numbers.empty());
    EXPECT_EQ(map.nextFreeNumber(), 10000u);

    int filled = 0;
    // Counts the slots that hold a text, so an entry lost from or added to the built-in table
    // shows even if the cases above do not name it.
    for (int n = 0; n < kBuiltInBrushIdCount; ++n) {
        filled += *builtInBrushIdText(n) != '\0';
    }
    EXPECT_EQ(filled, 156);
    // Starts at a value the lookup would not give for this id, so the check after the call shows
    // that a failed lookup leaves the output alone.
    std::uint32_t number = 1;
    EXPECT_FALSE(builtInBrushCommand(u"pencil", number));  // letter case counts
    EXPECT_EQ(number, 1u);
}

TEST(BrushCommandMap, AddCommandKeepsDisplacedEntriesAndRaisesTheNextNumber) {
    TpBrushCommandMap map;
    // A pair added from outside moves the counter to one past its number: after 10042 the next new
    // id gets 10043. Without that, a later id could be given a number already in use.
    map.addCommand(10042, u"x");
    EXPECT_EQ(map.assignCommand(u"new"), 10043u);
    map.addCommand(10020, u"y");  // lower: the next number stays
    EXPECT_EQ(map.assignCommand(u"new2"), 10044u);

    // The same number for a later id: the number leads to the later id, both ids to the number.
    map.addCommand(10042, u"z");
    EXPECT_EQ(utf8(map.brushForCommand(10042)), "z");
    EXPECT_EQ(map.commandForBrush(u"x"), 10042u);
    EXPECT_EQ(map.commandForBrush(u"z"), 10042u);

    // Numbers below the range or beyond a signed command id are ignored, so the next number never wraps.
    for (std::uint32_t bad : {0u, 8u, 9999u, 0x80000000u, 0xffffffffu}) {
        map.addCommand(bad, u"bad");
    }
    // This is the first time the id is recorded, because all five calls above were dropped. It
    // gets 10045, the number after the 10044 of new2, which also shows that the counter did not
    // move.
    EXPECT_EQ(map.commandForBrush(u"bad"), 10045u);

    // Clearing resets the counter together with the entries. Built-in numbers are not entries, so
    // 303 still answers.
    map.clear();
    EXPECT_EQ(map.assignCommand(u"fresh"), 10000u);
    EXPECT_EQ(utf8(map.brushForCommand(303)), "Square Eraser");
}

TEST_F(CommandFileTest, RoundTripsByteExact) {
    TpBrushCommandMap map;
    // The id holds the characters that XML attributes must escape. The expected file has them as
    // numeric references, such as &#34; for the quote, and reading must turn them back.
    map.assignCommand(u"7D3A-\"quoted\"&<tag>");
    map.assignCommand(u"Smooth Cont\u00e9 copy");
    // Leaves a gap after 10001, so the next number after reading, 10501, has to come from the
    // highest number and not from the count of entries.
    map.addCommand(10500, u"later");
    ASSERT_TRUE(io.write(map));
    const std::string written = readAll(path);
    // The whole file is compared, so attribute order, indentation, escapes and the last line break
    // are all part of the format.
    EXPECT_EQ(written, std::string(kDeclaration) +
                           "<commands version=\"1.0\">\n"
                           "  <command brushId=\"7D3A-&#34;quoted&#34;&#38;&#60;tag&#62;\" cmdId=\"10000\"/>\n"
                           "  <command brushId=\"Smooth Cont\xc3\xa9 copy\" cmdId=\"10001\"/>\n"
                           "  <command brushId=\"later\" cmdId=\"10500\"/>\n"
                           "</commands>\n");

    TpBrushCommandMap read;
    ASSERT_TRUE(io.read(read));
    EXPECT_EQ(utf8(read.brushForCommand(10000)), "7D3A-\"quoted\"&<tag>");
    EXPECT_EQ(read.nextFreeNumber(), 10501u);
    // Writing what was just read must give the same bytes, which shows that reading lost nothing.
    ASSERT_TRUE(io.write(read));
    EXPECT_EQ(readAll(path), written);
}

TEST_F(CommandFileTest, EmptyMapWritesTheClosedRootOnly) {
    TpBrushCommandMap map;
    ASSERT_TRUE(io.write(map));
    EXPECT_EQ(readAll(path), std::string(kDeclaration) + "<commands version=\"1.0\"/>\n");
}

TEST_F(CommandFileTest, BuiltInPairsAreWrittenButNotReadBack) {
    TpBrushCommandMap map;
    // Unlike commandForBrush, assignCommand records a built-in brush under its built-in number.
    // The pair therefore reaches the file, but 8 is below 10000 and is dropped on reading.
    EXPECT_EQ(map.assignCommand(u"Blur"), 8u);
    ASSERT_TRUE(io.write(map));
    EXPECT_NE(readAll(path).find("<command brushId=\"Blur\" cmdId=\"8\"/>"), std::string::npos);
    TpBrushCommandMap read;
    ASSERT_TRUE(io.read(read));
    std::vector<std::uint32_t> numbers;
    std::vector<IString> ids;
    read.entries(numbers, ids);
    EXPECT_TRUE(numbers.empty());
}

TEST_F(CommandFileTest, ReadsOnlyUsablePairsAndStopsAtAnotherVersion) {
    const struct {
        const char* name;
        const char* body;
        // What read returns and what the map holds are checked apart, because a read that fails
        // partway keeps the pairs it has already taken.
        bool result;
        // Any minor version of 1 is accepted, while 2.0 and 11.0 are refused, so comparing the
        // first digit alone would not do. A commands element without a version is refused too, yet
        // a file without any commands element is read.
        std::vector<std::uint32_t> numbers;
    } cases[] = {
        {"version 1.5, names in any case", "<Commands VERSION=\"1.5\"><Command BRUSHID=\"a\" CMDID=\"10007\"/></Commands>",
         true, {10007}},
        {"commands at any depth, no root check", "<x><y><command brushId=\"a\" cmdId=\"10001\"/></y></x>", true, {10001}},
        {"unusable pairs skipped",
         "<commands version=\"1.0\"><command brushId=\"\" cmdId=\"10001\"/><command brushId=\"a\" cmdId=\"abc\"/>"
         "<command brushId=\"b\" cmdId=\"-1\"/><command brushId=\"c\" cmdId=\"4294967295\"/>"
         "<command brushId=\"d\" cmdId=\"99999999999\"/><command brushId=\"e\" cmdId=\"9999\"/>"
         "<command brushId=\"f\" cmdId=\"10003\"/></commands>",
         true, {10003}},
        {"version 2.0", "<commands version=\"2.0\"><command brushId=\"a\" cmdId=\"10001\"/></commands>", false, {}},
        {"version 11.0", "<commands version=\"11.0\"><command brushId=\"a\" cmdId=\"10001\"/></commands>", false, {}},
        {"no version", "<commands><command brushId=\"a\" cmdId=\"10001\"/></commands>", false, {}},
        {"pairs before the fault stay", "<x><command brushId=\"a\" cmdId=\"10001\"/><broken", false, {10001}},
        {"external entity not resolved",
         "<!DOCTYPE c [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><commands version=\"1.0\">"
         "<command brushId=\"&e;\" cmdId=\"10001\"/></commands>",
         false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(path, c.body);
        TpBrushCommandMap map;
        EXPECT_EQ(io.read(map), c.result);
        std::vector<std::uint32_t> numbers;
        std::vector<IString> ids;
        map.entries(numbers, ids);
        EXPECT_EQ(numbers, c.numbers);
    }
    std::remove(path.c_str());
    TpBrushCommandMap map;
    EXPECT_FALSE(io.read(map));  // missing file
}

TEST_F(CommandFileTest, FailedWriteKeepsTheOldFile) {
    writeAll(path, "old");
    // This object was given no folder, so it has nowhere to write and must report failure.
    TpBrushCmdsIO unplaced;
    TpBrushCommandMap map;
    map.assignCommand(u"a");
    EXPECT_FALSE(unplaced.write(map));
    // A folder that cannot be written: the save fails and the old file is untouched.
    const std::string folder = path.substr(0, path.rfind('/'));
    // Mode 0500 forbids creating or renaming files in the folder but leaves the old file itself
    // writable. Overwriting in place would thus succeed, and the expected failure holds only for a
    // save that needs a new file in the folder.
    ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
    const bool written = io.write(map);
    // The mode goes back before the checks, since a folder left at 0500 would refuse the removal
    // in the next run's SetUp.
    chmod(folder.c_str(), 0700);
    // The superuser is not bound by the folder mode, so for it the write may succeed and nothing
    // is checked.
    if (geteuid() != 0) {
        EXPECT_FALSE(written);
        EXPECT_EQ(readAll(path), "old");
    }
}
