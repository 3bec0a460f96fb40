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

class ZipTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/qs-zip-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        const std::string command = "rm -rf '" + root + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    std::string path(const std::string& name) const { return root + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // Every path below folder, relative, sorted; folders end with "/".
    std::vector<std::string> tree(const std::string& folder, const std::string& prefix = "") const {
        std::vector<std::string> names;
        if (DIR* dir = opendir(path(folder).c_str())) {
            while (const dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (name == "." || name == "..") {
                    continue;
                }
                struct stat status {};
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
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string root;
};

TEST_F(ZipTest, ArchivesRoundTripThroughExtraction) {
    std::string large;
    for (unsigned i = 0; i < 300000; ++i) {
        large += static_cast<char>((i * 7919u) % 251u);
    }
    write("large.bin", large);
    write("empty.txt", "");
    write("caf\xc3\xa9.xml", "<a/>");

    native::ZipWriter writer;
    EXPECT_FALSE(writer.addFile(path("empty.txt"), "empty.txt")) << "nothing open yet";
    ASSERT_TRUE(writer.create(path("backup.zip")));
    EXPECT_FALSE(writer.create(path("other.zip"))) << "one archive at a time";
    EXPECT_TRUE(writer.addFile(path("large.bin"), "Brushes/large.bin"));
    EXPECT_TRUE(writer.addFile(path("empty.txt"), "empty.txt"));
    EXPECT_TRUE(writer.addFile(path("caf\xc3\xa9.xml"), "deep/er/caf\xc3\xa9.xml"));
    EXPECT_FALSE(std::ifstream(path("backup.zip")).good()) << "nothing at the target before close";
    ASSERT_TRUE(writer.close());
    EXPECT_FALSE(writer.close());
    EXPECT_EQ(std::system(("unzip -tqq '" + path("backup.zip") + "'").c_str()), 0) << "other tools read it";

    native::ZipReader reader;
    ASSERT_TRUE(reader.open(path("backup.zip")));
    ASSERT_EQ(reader.count(), 3);
    native::ZipEntry entry;
    ASSERT_TRUE(reader.entry(0, entry));
    EXPECT_EQ(entry.name, "Brushes/large.bin");
    EXPECT_EQ(entry.size, large.size());
    EXPECT_FALSE(entry.isLink);
    EXPECT_EQ(reader.find("DEEP/ER/CAF\xc3\xa9.XML", true), 2) << "letter case ignored for ASCII only";
    EXPECT_EQ(reader.find("DEEP/ER/CAF\xc3\xa9.XML", false), -1);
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
    write("old.zip", "previous backup");
    write("a.txt", "a");
    {
        native::ZipWriter writer;
        ASSERT_TRUE(writer.create(path("old.zip")));
        EXPECT_FALSE(writer.addFile(path("missing.txt"), "missing.txt"));
        EXPECT_FALSE(writer.addFile(path("a.txt"), "../a.txt")) << "no hostile names are written either";
        EXPECT_FALSE(writer.addFile(root, "folder")) << "folders are not files";
        ASSERT_TRUE(writer.addFile(path("a.txt"), "a.txt"));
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
    EXPECT_EQ(tree(""), (std::vector<std::string>{"a.txt", "old.zip"})) << "no temporary file is left";
    EXPECT_FALSE(native::ZipWriter().create(path("no/such/folder/x.zip")));
}

TEST_F(ZipTest, HostileArchivesAreRefusedWithoutWritingOutside) {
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
    };
    for (const Case& c : cases) {
        const std::string folder = std::string("case-") + std::to_string(&c - cases.data());
        ASSERT_EQ(mkdir(path(folder).c_str(), 0700), 0);
        const std::string archive = path(folder + ".zip");
        ASSERT_TRUE(testing_support::writeZip(archive, c.members)) << c.label;
        std::string error;
        EXPECT_FALSE(native::extractAll(archive, path(folder), c.limits, &error)) << c.label;
        EXPECT_FALSE(error.empty()) << c.label;
        struct stat status {};
        EXPECT_NE(lstat(path("x").c_str(), &status), 0) << c.label << ": nothing landed beside the folder";
        EXPECT_NE(lstat("/tmp/qs-zip-abs", &status), 0) << c.label;
        EXPECT_NE(lstat(path(folder + "/link").c_str(), &status), 0) << c.label << ": no link is made";
    }
    EXPECT_FALSE(native::extractAll(path("no-such.zip"), path("case-0")));
}

TEST(ZipMemberNames, SafeNames) {
    struct Case {
        const char* name;
        bool safe;
    };
    const Case cases[] = {
        {"a.txt", true},     {"a/b/c.txt", true}, {"./a", true},     {"a//b", true}, {"a..b", true},
        {"..a", true},       {"ab:c", true},      {"", false},       {".", false},   {"/", false},
        {"..", false},       {"a/..", false},     {"a/../b", false}, {"/a", false},  {"\\a", false},
        {"a\\..\\b", false}, {"C:\\a", false},    {"z:a", false},    {"1:a", true},  {"a:b", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(native::isSafeMemberName(c.name), c.safe) << c.name;
    }
    EXPECT_FALSE(native::isSafeMemberName(std::string("a\0b", 3)));
}

}  // namespace
