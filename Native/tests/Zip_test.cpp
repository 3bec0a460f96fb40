// ZIP archives: writing with safe replacement of the target, reading members, and the one safe
// extraction that every archive of the program goes through.

#include "native/Zip.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ZipFixtures.h"

namespace {

using testing_support::ZipMember;

// Gives each test a new folder of its own. The helpers take names relative to it, and TearDown()
// removes it with all that the test left there.
class ZipTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset. mkdtemp() replaces the six X in place, so the pattern
        // has to be a writable string, and it holds the real path afterwards.
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/qs-zip-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        // The quotes keep a path with spaces in one piece.
        const std::string command = "rm -rf '" + root + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    std::string path(const std::string& name) const { return root + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const {
        // The temporary stream is closed at the end of the statement, so the bytes are in the file
        // when this returns.
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        // A missing file reads as an empty string, just like an empty one; tree() can tell the two
        // apart.
        std::ifstream in(path(name), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // Every path below folder, relative, sorted; folders end with "/".
    std::vector<std::string> tree(const std::string& folder, const std::string& prefix = "") const {
        // Calls itself for each folder, with folder as the place to read and prefix as the text
        // put before the names. A file x in deep/er below "out" gives "deep/", "deep/er/" and
        // "deep/er/x". A folder that cannot be opened gives an empty list.
        std::vector<std::string> names;
        if (DIR* dir = opendir(path(folder).c_str())) {
            while (const dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (name == "." || name == "..") {
                    continue;
                }
                struct stat status {};
                // lstat() does not follow links, so a link to a folder is listed as a plain name
                // and not entered.
                lstat(path(folder + "/" + name).c_str(), &status);
                if (S_ISDIR(status.st_mode)) {
                    names.push_back(prefix + name + "/");
                    for (const std::string& inner : tree(folder + "/" + name, prefix + name + "/")) {
                        names.push_back(inner);
                    }
                } else {
                    names.push_back(prefix + name);
                }
            }
            closedir(dir);
        }
        // readdir() promises no order, and the tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string root;
};

TEST_F(ZipTest, ArchivesRoundTripThroughExtraction) {
    std::string large;
    for (unsigned i = 0; i < 300000; ++i) {
        // Gives the values 0 to 250 in a mixed order that repeats every 251 bytes. The largest
        // product, 299999 * 7919 = 2375692081, fits an unsigned int but not a signed one.
        large += static_cast<char>((i * 7919u) % 251u);
    }
    write("large.bin", large);
    write("empty.txt", "");
    write("caf\xc3\xa9.xml", "<a/>");

    native::ZipWriter writer;
    EXPECT_FALSE(writer.addFile(path("empty.txt"), "empty.txt")) << "nothing open yet";
    ASSERT_TRUE(writer.create(path("backup.zip")));
    // The refused second create() must not disturb the open archive: the files added next still
    // end up in backup.zip.
    EXPECT_FALSE(writer.create(path("other.zip"))) << "one archive at a time";
    EXPECT_TRUE(writer.addFile(path("large.bin"), "Brushes/large.bin"));
    EXPECT_TRUE(writer.addFile(path("empty.txt"), "empty.txt"));
    // The name in the archive is independent of the path on disk. No member is added for deep/ or
    // deep/er/, so extraction has to make these folders itself.
    EXPECT_TRUE(writer.addFile(path("caf\xc3\xa9.xml"), "deep/er/caf\xc3\xa9.xml"));
    EXPECT_FALSE(std::ifstream(path("backup.zip")).good()) << "nothing at the target before close";
    ASSERT_TRUE(writer.close());
    // Nothing is open any more, so a second close() reports failure.
    EXPECT_FALSE(writer.close());
    // Needs the unzip program on the test machine; -t only tests the archive and writes nothing.
    EXPECT_EQ(std::system(("unzip -tqq '" + path("backup.zip") + "'").c_str()), 0) << "other tools read it";

    native::ZipReader reader;
    ASSERT_TRUE(reader.open(path("backup.zip")));
    ASSERT_EQ(reader.count(), 3);
    native::ZipEntry entry;
    ASSERT_TRUE(reader.entry(0, entry));
    // Members keep the order in which they were added, so index 0 is the large file and the
    // accented name below is found at 2.
    EXPECT_EQ(entry.name, "Brushes/large.bin");
    EXPECT_EQ(entry.size, large.size());
    EXPECT_FALSE(entry.isLink);
    EXPECT_EQ(reader.find("DEEP/ER/CAF\xc3\xa9.XML", true), 2) << "letter case ignored for ASCII only";
    EXPECT_EQ(reader.find("DEEP/ER/CAF\xc3\xa9.XML", false), -1);
    // With three members the valid indexes are 0 to 2.
    EXPECT_FALSE(reader.entry(3, entry));
    reader.close();

    ASSERT_EQ(mkdir(path("out").c_str(), 0700), 0);
    std::string error;
    ASSERT_TRUE(native::extractAll(path("backup.zip"), path("out"), {}, &error)) << error;
    EXPECT_EQ(tree("out"), (std::vector<std::string>{"Brushes/", "Brushes/large.bin", "deep/", "deep/er/",
                                                     "deep/er/caf\xc3\xa9.xml", "empty.txt"}));
    EXPECT_EQ(read("out/Brushes/large.bin"), large);
    EXPECT_EQ(read("out/deep/er/caf\xc3\xa9.xml"), "<a/>");
}

TEST_F(ZipTest, TheTargetIsReplacedOnlyByAFinishedArchive) {
    // These bytes are no archive, so a successful open at the end proves that the file was
    // replaced.
    write("old.zip", "previous backup");
    write("a.txt", "a");
    {
        native::ZipWriter writer;
        ASSERT_TRUE(writer.create(path("old.zip")));
        // Three refused files in a row leave the writer usable, as the accepted one after them
        // shows.
        EXPECT_FALSE(writer.addFile(path("missing.txt"), "missing.txt"));
        EXPECT_FALSE(writer.addFile(path("a.txt"), "../a.txt")) << "no hostile names are written either";
        EXPECT_FALSE(writer.addFile(root, "folder")) << "folders are not files";
        ASSERT_TRUE(writer.addFile(path("a.txt"), "a.txt"));
        // The destructor runs right after this and must not finish the archive that was given up.
        writer.discard();
    }
    EXPECT_EQ(read("old.zip"), "previous backup");
    {
        native::ZipWriter writer;
        ASSERT_TRUE(writer.create(path("old.zip")));
        ASSERT_TRUE(writer.addFile(path("a.txt"), "a.txt"));
    }  // the destructor finishes the archive
    native::ZipReader reader;
    ASSERT_TRUE(reader.open(path("old.zip")));
    EXPECT_EQ(reader.count(), 1);
    // Lists the test's whole folder, where a forgotten temporary file would show up next to the
    // target.
    EXPECT_EQ(tree(""), (std::vector<std::string>{"a.txt", "old.zip"})) << "no temporary file is left";
    EXPECT_FALSE(native::ZipWriter().create(path("no/such/folder/x.zip")));
}

TEST_F(ZipTest, HostileArchivesAreRefusedWithoutWritingOutside) {
    // In the limits, the first number caps the members and the second the bytes in total: three
    // empty members break {2, 1000} by their count alone, and 5000 bytes break {10, 4096} by their
    // size.
    struct Case {
        const char* label;
        std::vector<ZipMember> members;
        native::ExtractLimits limits;
    };
    const std::vector<Case> cases = {
        {"parent", {{"ok.txt", "fine"}, {"../x", "escaped"}}, {}},
        {"parent inside", {{"a/../../x", "escaped"}}, {}},
        {"absolute", {{"/tmp/qs-zip-abs", "escaped"}}, {}},
        {"drive", {{"C:/x", "escaped"}}, {}},
        {"drive relative", {{"c:x", "escaped"}}, {}},
        {"backslash root", {{"\\server\\x", "escaped"}}, {}},
        {"backslash parent", {{"a\\..\\..\\x", "escaped"}}, {}},
        {"link", {{"link", "/etc", true}, {"link/passwd", "escaped"}}, {}},
        {"duplicate", {{"same.txt", "one"}, {"same.txt", "two"}}, {}},
        {"too many", {{"1", ""}, {"2", ""}, {"3", ""}}, {2, 1000}},
        {"too large", {{"big", std::string(5000, 'z')}}, {10, 4096}},
        {"only dots", {{"./", ""}}, {}},
        {"control character", {{"ok.txt", "fine"}, {"x\n", "a line end in a name"}}, {}},
        {"C1 control character", {{"ok.txt", "fine"}, {"x\xc2\x85", "a next-line in a name"}}, {}},
        {"first C1 control character", {{"\xc2\x80x", "a padding character in a name"}}, {}},
        {"last C1 control character", {{"x\xc2\x9fy", "an application command in a name"}}, {}},
    };
    for (const Case& c : cases) {
        // The row's position in the table names its folder, so case 0 uses case-0 and case-0.zip
        // and no row sees the files of another.
        const std::string folder = std::string("case-") + std::to_string(&c - cases.data());
        ASSERT_EQ(mkdir(path(folder).c_str(), 0700), 0);
        const std::string archive = path(folder + ".zip");
        ASSERT_TRUE(testing_support::writeZip(archive, c.members)) << c.label;
        std::string error;
        EXPECT_FALSE(native::extractAll(archive, path(folder), c.limits, &error)) << c.label;
        EXPECT_FALSE(error.empty()) << c.label;
        struct stat status {};
        // From root/case-0 the name "../x" leads to root/x, which is the place looked at here.
        // lstat() would also find a link whose target does not exist.
        EXPECT_NE(lstat(path("x").c_str(), &status), 0) << c.label << ": nothing landed beside the folder";
        EXPECT_NE(lstat("/tmp/qs-zip-abs", &status), 0) << c.label;
        EXPECT_NE(lstat(path(folder + "/link").c_str(), &status), 0) << c.label << ": no link is made";
        if (std::string(c.label) != "duplicate") {  // a duplicate shows when its second copy is made
            EXPECT_EQ(tree(folder), std::vector<std::string>()) << c.label << ": refused before writing";
        }
    }
    // Called without limits and error text, which are optional; case-0 is still there from the
    // first row.
    EXPECT_FALSE(native::extractAll(path("no-such.zip"), path("case-0")));
}

// Sets the uncompressed size that the central directory states for every member, as an archive that
// promises more than it holds would.
void declareSizes(const std::string& archive, std::uint32_t size) {
    std::fstream file(archive, std::ios::binary | std::ios::in | std::ios::out);
    std::ostringstream bytes;
    // Takes a snapshot to search in, while the changes go straight into the file. No length
    // changes, so the offsets found stay right.
    bytes << file.rdbuf();
    const std::string data = bytes.str();
    // Lowest byte first, as ZIP stores its numbers: 300 << 20 is 0x12C00000 and becomes 00 00 C0
    // 12.
    const char little[4] = {char(size), char(size >> 8), char(size >> 16), char(size >> 24)};
    // Finds each central directory record by its signature; the uncompressed size lies 24 bytes
    // into it. The search runs over the whole file, so member data must not contain these four
    // bytes.
    for (std::size_t at = data.find("PK\x01\x02"); at != std::string::npos;
         at = data.find("PK\x01\x02", at + 4)) {
        // The seek is also what a file stream requires between reading and writing.
        file.seekp(static_cast<std::streamoff>(at + 24));
        file.write(little, 4);
    }
}

TEST_F(ZipTest, SizesAreCappedBeforeAnythingIsWritten) {
    const native::ExtractLimits defaults;
    // The defaults are 256 MiB for a member and 1 GiB for all together; the declared sizes in the
    // table are chosen around them.
    EXPECT_EQ(defaults.maxMemberBytes, std::uint64_t(256) << 20);
    EXPECT_EQ(defaults.maxTotalBytes, std::uint64_t(1) << 30);
    struct Case {
        const char* label;
        std::vector<ZipMember> members;
        native::ExtractLimits limits;
        std::uint32_t declared;  // every member's stated size; 0 keeps the true sizes
    };
    // Each row breaks one cap only. In the second, two members of 3000 bytes stay below 4096 each
    // but make 6000. In the last, 250 MiB is allowed for one member, but five make 1250 MiB
    // against a total of 1024; four would still fit.
    const std::vector<Case> cases = {
        {"member above its cap",
         {{"first.txt", "fine"}, {"big", std::string(5000, 'z')}},
         {10, 100000, 4096},
         0},
        {"members above the total",
         {{"a", std::string(3000, 'a')}, {"b", std::string(3000, 'b')}},
         {10, 4096, 4096},
         0},
        {"declared above the default member cap", {{"first.txt", "fine"}, {"big", "z"}}, {}, 300u << 20},
        {"declared above the default total",
         {{"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}, {"5", "5"}},
         {},
         250u << 20},
    };
    for (const Case& c : cases) {
        const std::string folder = std::string("case-") + std::to_string(&c - cases.data());
        ASSERT_EQ(mkdir(path(folder).c_str(), 0700), 0);
        const std::string archive = path(folder + ".zip");
        ASSERT_TRUE(testing_support::writeZip(archive, c.members)) << c.label;
        // The archive is written with true sizes first and changed afterwards, so a few bytes of
        // data can claim hundreds of megabytes.
        if (c.declared != 0) {
            declareSizes(archive, c.declared);
        }
        std::string error;
        EXPECT_FALSE(native::extractAll(archive, path(folder), c.limits, &error)) << c.label;
        EXPECT_EQ(error, "archive too large") << c.label;
        // Some rows put a small valid member first; an empty folder shows that all sizes were
        // added up before that one was extracted.
        EXPECT_EQ(tree(folder), std::vector<std::string>()) << c.label << ": nothing was written";
    }
}

TEST_F(ZipTest, AnArchiveWithoutMembersExtractsToNothing) {
    native::ZipWriter writer;
    ASSERT_TRUE(writer.create(path("empty.zip")));
    ASSERT_TRUE(writer.close());
    native::ZipReader reader;
    ASSERT_TRUE(reader.open(path("empty.zip")));
    EXPECT_TRUE(reader.isOpen());
    // An open archive without members counts 0, while a closed reader counts -1 below, so callers
    // can tell the two apart.
    EXPECT_EQ(reader.count(), 0);
    native::ZipEntry entry;
    EXPECT_FALSE(reader.entry(0, entry));
    EXPECT_EQ(reader.find("a", false), -1);
    reader.close();
    EXPECT_EQ(reader.count(), -1);

    ASSERT_EQ(mkdir(path("out").c_str(), 0700), 0);
    std::string error;
    EXPECT_TRUE(native::extractAll(path("empty.zip"), path("out"), {}, &error)) << error;
    EXPECT_EQ(tree("out"), std::vector<std::string>());

    // The end record of a ZIP file has at least 22 bytes; this one stops after 14.
    write("short.zip", std::string("PK\x05\x06", 4) + std::string(10, '\0'));
    EXPECT_FALSE(reader.open(path("short.zip"))) << "a cut end record is no archive";
    // This record has its full 22 bytes, but both of its member counts say 1 and no directory
    // comes before it. The length 12 is given because the literal contains zero bytes.
    write("counted.zip", std::string("PK\x05\x06\0\0\0\0\x01\0\x01\0", 12) + std::string(10, '\0'));
    EXPECT_FALSE(reader.open(path("counted.zip"))) << "members promised but none there";
}

TEST(ZipMemberNames, SafeNames) {
    struct Case {
        const char* name;
        bool safe;
    };
    // The rows come in near pairs that mark the borders. Two dots are refused only as a whole path
    // part, so "a..b" and "..a" pass. A colon is refused only after a single leading letter, so
    // "ab:c" and "1:a" pass. The bytes C2 80 to C2 9F are refused, while C2 A0 and C2 BF pass.
    // Some literals are split in two because a hex escape would otherwise swallow the digit or
    // letter after it.
    const Case cases[] = {
        {"a.txt", true},     {"a/b/c.txt", true}, {"./a", true},     {"a//b", true},   {"a..b", true},
        {"..a", true},       {"ab:c", true},      {"", false},       {".", false},     {"/", false},
        {"..", false},       {"a/..", false},     {"a/../b", false}, {"/a", false},    {"\\a", false},
        {"a\\..\\b", false}, {"C:\\a", false},    {"z:a", false},    {"1:a", true},    {"a:b", false},
        {"a\nb", false},     {"\x1b[2Jx", false}, {"a\x7f", false},  {"tab\t", false}, {"caf\xc3\xa9", true},
        {"a\xc2\x80", false}, {"\xc2\x9b" "2Jx", false}, {"a\xc2\x9f", false}, {"a\xc2\xa0" "b", true}, {"\xc2\xbf" "a", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(native::isSafeMemberName(c.name), c.safe) << c.name;
    }
    // The length keeps the zero byte in the name. Built from a plain literal the string would end
    // after "a" and be accepted.
    EXPECT_FALSE(native::isSafeMemberName(std::string("a\0b", 3)));
}

}  // namespace
