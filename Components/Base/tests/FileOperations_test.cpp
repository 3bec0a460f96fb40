#include "Base/FileOperations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Base/ErrorText.h"
#include "Base/File.h"
#include "Base/TempDirectory.h"
#include "ScratchFolder.h"
#include "Base/tests/TestText.h"

using omOS::Filename;
using omString::IString;

namespace {

Filename name(const ScratchFolder& scratch, const std::string& relative) {
    return Filename(scratch.text(relative));
}

struct stat lstatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

// prefix, an upper-case hexadecimal number, the process id, and "." and extension when given.
bool hasTempShape(const std::string& name, const std::string& prefix, const std::string& extension) {
    const std::string tail = std::to_string(::getpid()) + (extension.empty() ? "" : "." + extension);
    if (name.size() <= prefix.size() + tail.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0) {
        return false;
    }
    const std::string number = name.substr(prefix.size(), name.size() - prefix.size() - tail.size());
    return number.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

void setModificationTime(const std::string& path, std::time_t when) {
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

}  // namespace

TEST(CopyFile, RefusesAnExistingTargetUnlessOverwriting) {
    ScratchFolder scratch;
    scratch.write("50%s source.txt", "new content");
    scratch.write("target %d.txt", "old");
    ASSERT_EQ(::chmod(scratch.at("50%s source.txt").c_str(), 0640), 0);
    setModificationTime(scratch.at("50%s source.txt"), 1000000000);

    const Filename source = name(scratch, "50%s source.txt");
    const Filename target = name(scratch, "target %d.txt");
    const omUtil::Error refused = omOS::copyFile(source, target, false);
    EXPECT_EQ(refused.code(), 3);
    EXPECT_EQ(std::string(refused.message()), "Error copying " + scratch.at("50%s source.txt") + " to " +
                                                  scratch.at("target %d.txt") + ": " +
                                                  utf8(omOS::win32ErrorText(EEXIST)));
    EXPECT_EQ(scratch.read("target %d.txt"), "old");

    EXPECT_EQ(omOS::copyFile(source, target, true).details(), nullptr);
    EXPECT_EQ(scratch.read("target %d.txt"), "new content");
    const struct stat copied = lstatOf(scratch.at("target %d.txt"));
    EXPECT_EQ(copied.st_mode & 0777, 0640u);
    EXPECT_EQ(copied.st_mtime, 1000000000);

    EXPECT_EQ(
        omOS::copyFile(scratch.at("50%s source.txt").c_str(), scratch.at("narrow").c_str(), false).code(), 0);
    EXPECT_EQ(scratch.read("narrow"), "new content");

    EXPECT_EQ(omOS::copyFile(name(scratch, "absent"), name(scratch, "x"), true).code(), 2);
    EXPECT_EQ(omOS::copyFile(source, name(scratch, "no/folder"), true).code(), 1);
    EXPECT_FALSE(scratch.has("x"));
}

// Copying a file onto another name of itself must not truncate it, and a move by copy must then
// keep the source.
TEST(CopyFile, RefusesTheSameFileUnderAnotherName) {
    ScratchFolder scratch;
    scratch.folder("real");
    scratch.write("real/a.txt", "precious");
    scratch.link("real", "alias");
    ASSERT_EQ(::link(scratch.at("real/a.txt").c_str(), scratch.at("real/hard.txt").c_str()), 0);

    for (const char* other : {"alias/a.txt", "real/hard.txt"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(omOS::copyFile(name(scratch, "real/a.txt"), name(scratch, other), true).code(), 1);
        EXPECT_EQ(scratch.read("real/a.txt"), "precious");
        EXPECT_EQ(omOS::moveFileByCopy(name(scratch, "real/a.txt"), name(scratch, other), true).code(), 1);
        EXPECT_EQ(scratch.read("real/a.txt"), "precious");
    }
    EXPECT_EQ(omOS::moveFile(name(scratch, "real/a.txt"), name(scratch, "alias/a.txt")).code(), 1);
    EXPECT_EQ(scratch.read("real/a.txt"), "precious");
}

TEST(MoveFile, RenamesWithinAFolderAndCopiesBetweenFolders) {
    ScratchFolder scratch;
    scratch.folder("one");
    scratch.folder("two");
    scratch.write("one/a", "A");
    const ino_t inode = lstatOf(scratch.at("one/a")).st_ino;

    EXPECT_EQ(omOS::moveFile(name(scratch, "one/a"), name(scratch, "one/b")).details(), nullptr);
    EXPECT_FALSE(scratch.has("one/a"));
    EXPECT_EQ(lstatOf(scratch.at("one/b")).st_ino, inode) << "renamed";

    scratch.write("two/c", "old");
    EXPECT_EQ(omOS::moveFile(name(scratch, "one/b"), name(scratch, "two/c")).details(), nullptr);
    EXPECT_FALSE(scratch.has("one/b"));
    EXPECT_EQ(scratch.read("two/c"), "A") << "copied over the old file";
    EXPECT_NE(lstatOf(scratch.at("two/c")).st_ino, inode);

    const omUtil::Error missing = omOS::moveFile(name(scratch, "two/absent"), name(scratch, "two/d"));
    EXPECT_EQ(missing.code(), 6);
    EXPECT_EQ(std::string(missing.message()),
              "File or path specified by " + scratch.at("two/d") + " name not found.");
    EXPECT_EQ(omOS::moveFile(u"/nonexistent-folder/x", u"/elsewhere/y").code(), 2) << "by copy";

    scratch.write("keep", "K");
    EXPECT_EQ(omOS::moveFileByCopy(name(scratch, "keep"), name(scratch, "two/keep"), false).details(),
              nullptr);
    EXPECT_FALSE(scratch.has("keep"));
    EXPECT_EQ(scratch.read("two/keep"), "K");
}

TEST(DeleteFile, DeletesFilesOnly) {
    ScratchFolder scratch;
    scratch.write("f", "x");
    EXPECT_EQ(omOS::deleteFile(name(scratch, "f")).details(), nullptr);
    EXPECT_FALSE(scratch.has("f"));
    const omUtil::Error missing = omOS::deleteFile(scratch.at("f").c_str());
    EXPECT_EQ(missing.code(), 1);
    EXPECT_EQ(std::string(missing.message()), utf8(omOS::win32ErrorText(ENOENT)));
    scratch.folder("d");
    EXPECT_EQ(omOS::deleteFile(name(scratch, "d")).code(), 1);
    EXPECT_TRUE(scratch.has("d"));
}

TEST(TempFilenames, HaveTheShapeAndAreFree) {
    struct Case {
        const char16_t* extension;
        const char16_t* prefix;
        const char* namePrefix;
    };
    const Case cases[] = {
        {u"png", u"", "OQT"},
        {u"", u"", "OQT"},
        {u"rtf", u"ab", "ab"},
        {u"tif", u"omWeb", "omW"},
    };
    const std::string pid = std::to_string(::getpid());
    std::set<std::string> names;
    std::string folder;
    for (const Case& c : cases) {
        for (int i = 0; i < 10; ++i) {
            const Filename made = omOS::makeTempFilename(c.extension, c.prefix);
            ASSERT_FALSE(made.isEmpty());
            EXPECT_TRUE(hasTempShape(utf8(made.fileName()), c.namePrefix, utf8(c.extension)))
                << utf8(made.path());
            EXPECT_FALSE(omOS::exists(made)) << "no file is left";
            struct stat st;
            EXPECT_NE(::lstat(utf8(made.path()).c_str(), &st), 0);
            names.insert(utf8(made.path()));
            folder = utf8(made.directory());
        }
    }
    EXPECT_EQ(names.size(), 40u);

    // Every name lies in one private folder of this process under the temporary folder.
    EXPECT_EQ(utf8(Filename(IString(folder.c_str(), omString::kUTF8Encoding)).directory()),
              utf8(omOS::tempDirectory().path()));
    const struct stat st = lstatOf(folder);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    struct stat none;
    for (const std::string& n : names) {
        EXPECT_EQ(utf8(Filename(IString(n.c_str(), omString::kUTF8Encoding)).directory()), folder);
        EXPECT_NE(::lstat((n.substr(0, n.find(pid)) + ".tmp").c_str(), &none), 0) << "the reservation went";
    }

    // The folder comes back when something removed it.
    ASSERT_EQ(::rmdir(folder.c_str()), 0);
    const Filename again = omOS::makeTempFilename(u"png");
    ASSERT_FALSE(again.isEmpty());
    EXPECT_EQ(lstatOf(utf8(again.directory())).st_mode & 0777, 0700u);

    char* narrow = omMakeTempFilename("txt", nullptr);
    ASSERT_NE(narrow, nullptr);
    EXPECT_TRUE(
        hasTempShape(utf8(Filename(IString(narrow, omString::kLocaleEncoding)).fileName()), "OQT", "txt"));
    std::free(narrow);
    char16_t* wide = omMakeTempFilenameW(nullptr, u"zz");
    ASSERT_NE(wide, nullptr);
    EXPECT_TRUE(hasTempShape(utf8(Filename(IString(wide)).fileName()), "zz", ""));
    std::free(wide);
}

TEST(TempFilenames, InAGivenFolder) {
    ScratchFolder scratch;
    const Filename made =
        omOS::makeTempFilenameIn(Filename(IString(scratch.path().c_str(), omString::kUTF8Encoding)));
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(utf8(made.directory()), scratch.path());
    EXPECT_TRUE(hasTempShape(utf8(made.fileName()), "rec", ""));
    EXPECT_FALSE(omOS::exists(made));
    EXPECT_TRUE(omOS::makeTempFilenameIn(name(scratch, "absent"), u"x", u"y").isEmpty());
}

TEST(StaleTempFiles, OnlyOldFilesOfTheKnownPatternsGo) {
    ScratchFolder scratch;
    const std::time_t now = std::time(nullptr);
    const std::time_t day = 86400;
    struct Case {
        const char* name;
        std::time_t age;
        bool deleted;
    };
    const Case cases[] = {
        {"zib123out4", 8 * day, true},
        {"zib999out7", 1 * day, false},
        {"zibout4", 30 * day, false},  // shorter than the pattern's shortest name
        {"report.txt", 30 * day, false},
        {"zib123outX", 30 * day, false},
        {"Zib123out4", 30 * day, false},  // exact case
        {"wyx123.detach", 8 * day, true},
        {"wyx1.detach", 8 * day, false},
        {"wyxelTempSnap.1", 8 * day, true},
        {"wyxelTempSnap.", 8 * day, false},
        {"a.qx$", 8 * day, true},
        {".qx$", 8 * day, false},
        {"zib123cmd4.bat", 8 * day, true},
        {"zibcmd4.bat", 8 * day, false},
        {"zib123cmd4.bat.old", 8 * day, false},
        {"zib12345out6", 6 * day, false},
    };
    int expected = 0;
    for (const Case& c : cases) {
        scratch.write(c.name, "x");
        setModificationTime(scratch.at(c.name), now - c.age);
        expected += c.deleted ? 1 : 0;
    }
    scratch.folder("zib000out1");  // folders are never touched
    setModificationTime(scratch.at("zib000out1"), now - 30 * day);
    scratch.folder("inner");
    scratch.write("inner/zib123out4", "x");  // nor descended
    setModificationTime(scratch.at("inner/zib123out4"), now - 30 * day);

    EXPECT_EQ(
        omOS::cleanTempDirectory(Filename(IString((scratch.path() + "/").c_str(), omString::kUTF8Encoding))),
        expected);
    for (const Case& c : cases) {
        EXPECT_EQ(scratch.has(c.name), !c.deleted) << c.name;
    }
    EXPECT_TRUE(scratch.has("zib000out1"));
    EXPECT_TRUE(scratch.has("inner/zib123out4"));
    EXPECT_EQ(omOS::cleanTempDirectory(name(scratch, "absent")), 0);
}

TEST(FileTimes, ConversionAndClock) {
    EXPECT_EQ(omOS::fileTimeToUnixSeconds(116444736000000000LL), 0);
    EXPECT_EQ(omOS::fileTimeToUnixSeconds(116444736000000000LL + 9999999), 0) << "truncated";
    EXPECT_EQ(omOS::fileTimeToUnixSeconds(116444736000000000LL + 864000000000LL), 86400);
    EXPECT_EQ(omOS::fileTimeToUnixSeconds(0), -11644473600LL);
    EXPECT_LE(std::abs(omOS::currentTime() - std::int64_t(std::time(nullptr))), 1);
    EXPECT_GE(omOS::busyWaitMilliseconds(5), 0.005);
}
