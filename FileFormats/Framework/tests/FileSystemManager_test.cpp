// Natural order, numbered names, listings and the read-only test.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "FileFormats/Framework/FileSystemManager.h"

namespace {

// Compares file names, derives numbered successors and lists folders through omFileSystemManager,
// checking the results against literal expectations. The ordering test needs no disk. The other
// two take the shared manager from instance() and give it a Folder, a temporary directory that
// exists as long as the test body runs and is deleted by its destructor. Names and paths start as
// UTF-8 text and pass through w() before they reach the manager.
omString::IString w(const char* text) {
    return omString::IString(text, omString::kUTF8Encoding);
}

struct Folder {
    Folder() {
        std::string pattern = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/qsfsXXXXXX";
        // mkdtemp writes the final name over the X characters in place, so it needs the string's
        // own writable buffer and not a constant.
        path = mkdtemp(pattern.data());
    }
    ~Folder() { std::system(("rm -rf '" + path + "'").c_str()); }
    // The stream is a temporary, so the file is closed and holds its one byte by the time touch()
    // returns.
    void touch(const std::string& name) { std::ofstream(path + "/" + name) << "x"; }
    std::string path;
};

TEST(FileSystemManager, NaturalOrder) {
    // Runs of digits compare as numbers, so 2 comes before 10, and "a1b" against "a01c" is decided
    // by b and c because 1 equals 01. Letter case and leading zeros alone give 0.
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {{"img2.png", "img10.png", -1}, {"a1b", "a01c", -1}, {"B", "b", 0},   {"x007", "x7", 0},
                 {"a", "ab", -1},               {"1a", "a", -1},     {"a9", "a", 1}};
    for (const auto& c : cases) {
        const int result = omFileSystemManager::compareNames(w(c.a), w(c.b));
        // The result is reduced to -1, 0 or 1, so the table states a direction and not a distance.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " " << c.b;
    }
    // Equal names are ordered by folder.
    EXPECT_LT(omFileSystemManager::compareNames(w("/a/IMG3.png"), w("/b/img3.png")), 0);
    std::vector<omString::IString> list = {w("/f/img10.png"), w("/f/img2.png"), w("/f/img1.png")};
    omFileSystemManager::sortByName(list);
    EXPECT_TRUE(list[0] == w("/f/img1.png") && list[2] == w("/f/img10.png"));
}

TEST(FileSystemManager, NextNumberedNames) {
    omFileSystemManager* files = omFileSystemManager::instance();
    Folder folder;
    // The number at the end of the stem counts up and keeps its leading zeros: 09 becomes 10, and
    // 99 grows to 100. A stem without one gets a 1, as in "50%off", whose digits stand at the
    // front. Percent signs must come through as plain text, and a given extension replaces the old
    // one.
    const struct {
        const char* name;
        const char* extension;
        const char* next;
    } cases[] = {{"Image000.tif", "", "Image001.tif"}, {"shot9.png", "", "shot10.png"},
                 {"shot09.png", "", "shot10.png"},     {"shot99.png", "", "shot100.png"},
                 {"Untitled.tif", "", "Untitled1.tif"}, {"50%off.png", "", "50%off1.png"},
                 {"%s%n%d.png", "", "%s%n%d1.png"},     {"frame.png", "psd", "frame1.psd"},
                 {"", "", ""}};
    for (const auto& c : cases) {
        EXPECT_TRUE(files->nextNumberedFileName(w(folder.path.c_str()), w(c.name), w(c.extension), false) ==
                    w(c.next))
            << c.name;
    }
    folder.touch("Image001.tif");
    folder.touch("image002.TIF");
    // With the last argument true, names already in the folder are passed over. 001 is taken, and
    // so is 002 although its file differs in case, which leaves 003.
    EXPECT_TRUE(files->nextNumberedFileName(w(folder.path.c_str()), w("Image000.tif"), w(""), true) ==
                w("Image003.tif"));
}

TEST(FileSystemManager, ListingAndReadOnly) {
    omFileSystemManager* files = omFileSystemManager::instance();
    Folder folder;
    folder.touch("b.png");
    folder.touch(".hidden.png");
    mkdir((folder.path + "/sub").c_str(), 0700);
    // The old entry shows that listFiles replaces the contents of the list and does not append to
    // them.
    std::vector<omString::IString> list = {w("stale")};
    ASSERT_TRUE(files->listFiles(w(folder.path.c_str()), list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0] == w((folder.path + "/b.png").c_str()));
    EXPECT_FALSE(files->listFiles(w((folder.path + "/missing").c_str()), list));
    // The failed listing has also emptied the list, so the entry of the earlier call is gone.
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(files->isReadOnly(w((folder.path + "/missing.png").c_str())));
    EXPECT_FALSE(files->isReadOnly(w((folder.path + "/b.png").c_str())));
    if (geteuid() != 0) {  // root writes anything
        chmod((folder.path + "/b.png").c_str(), 0444);
        EXPECT_TRUE(files->isReadOnly(w((folder.path + "/b.png").c_str())));
    }
    EXPECT_FALSE(files->picturesFolder().isEmpty());
    EXPECT_FALSE(files->temporaryFolder().isEmpty());
}

}  // namespace
