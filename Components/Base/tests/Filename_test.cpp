/*
 * Checks how Filename normalises, joins and splits paths as text, in the Windows and the POSIX
 * style, and how the narrow omPath helpers treat the end of a buffer. Tables pair an input with
 * the expected text, and the trace names the row that fails. Passing the style explicitly lets
 * Windows rules be tested on any host, while the calls without a style expect POSIX results. The
 * text checks touch no disk; the last test makes real folders and changes the current directory of
 * the whole process, which it must restore.
 */
#include "Base/Filename.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "LocaleScope.h"
#include "Base/tests/TestText.h"

using omOS::Filename;
using omOS::PathStyle;
using omString::IString;

namespace {

struct NormaliseCase {
    const char16_t* source;
    const char16_t* expected;
};

// Sends each row through the free function and through the constructor, which must agree.
void checkNormalise(const NormaliseCase* begin, const NormaliseCase* end, PathStyle style) {
    for (const NormaliseCase* c = begin; c != end; ++c) {
        SCOPED_TRACE(utf8(c->source));
        // Filled beforehand to show that the result replaces the text and is not appended to it.
        IString out(u"stale");
        omOS::normalizeSeparators(c->source, omOS::nativeSeparator(style), out, style);
        EXPECT_EQ(utf8(out), utf8(c->expected));
        EXPECT_EQ(utf8(Filename(c->source, style).path()), utf8(c->expected));
    }
}

}  // namespace

TEST(Filename, NormalisesWindowsPaths) {
    // A ".." removes the folder before it when something follows: in "a\b\..\..\c" the first takes
    // "b", the second "a", and "c" remains. With no folder left to take it stays, as in "..\b",
    // and a ".." at the end is kept too. A "." is kept unless a ".." comes right after it. Two
    // leading separators mark a server and survive, while repeated ones elsewhere shrink to one.
    const NormaliseCase cases[] = {
        {u"C:/dir//sub/", u"C:\\dir\\sub"},
        {u"C:\\", u"C:\\"},
        {u"C:/", u"C:\\"},
        {u"\\", u"\\"},
        {u"\\\\", u"\\"},
        {u"\\\\\\\\server\\share\\", u"\\\\server\\share"},
        {u"\\\\server\\", u"\\\\server\\"},
        {u"\\\\server\\share\\\\dir\\\\", u"\\\\server\\share\\dir"},
        {u"dir\\\\\\", u"dir"},
        {u"", u""},
        {u"a\\b\\..\\c", u"a\\c"},
        {u"a\\b\\..\\..\\c", u"c"},
        {u"a\\..\\..\\b", u"..\\b"},
        {u".\\..\\a", u"..\\a"},
        {u"..\\a", u"..\\a"},
        {u"a\\b\\..", u"a\\b\\.."},
        {u"..\\..\\a", u"..\\..\\a"},
        {u"a\\.\\b", u"a\\.\\b"},
        // ".." directly below a root stays at the root.
        {u"C:\\..\\x", u"C:\\x"},
        {u"C:\\a\\..\\..\\b", u"C:\\b"},
        {u"\\..\\x", u"\\x"},
        {u"\\\\srv\\share\\..\\x", u"\\\\srv\\share\\x"},
        {u"\\\\srv\\share\\a\\..\\..\\x", u"\\\\srv\\share\\x"},
        // The drive of a drive-relative path is kept.
        {u"C:a\\..\\x", u"C:x"},
        {u"C:..\\x", u"C:..\\x"},
        // A "." before ".." does not hide the folder that ".." leaves.
        {u"x\\.\\..\\a", u"a"},
        {u"\\.\\..\\a", u"\\a"},
    };
    checkNormalise(std::begin(cases), std::end(cases), PathStyle::windows);
}

TEST(Filename, NormalisesPosixPaths) {
    // Backslashes turn into slashes, so a POSIX name that contains a backslash cannot be
    // expressed. There are no servers in this style, so leading slashes shrink to one, and "C:" is
    // a folder like any other.
    const NormaliseCase cases[] = {
        {u"/home//user/", u"/home/user"},
        {u"/", u"/"},
        {u"//", u"/"},
        {u"///x", u"/x"},
        {u"dir///", u"dir"},
        {u"a\\b\\c", u"a/b/c"},
        {u"brushes\\\\round.abr", u"brushes/round.abr"},
        {u"C:\\dir\\", u"C:/dir"},
        {u"a/b/../c", u"a/c"},
        {u"a/b/../../c", u"c"},
        {u"a/../../b", u"../b"},
        {u"./../a", u"../a"},
        {u"a/b/..", u"a/b/.."},
        {u"/../x", u"/x"},
        {u"/a/../../b", u"/b"},
        {u"/..", u"/.."},
        {u"x/./../a", u"a"},
    };
    checkNormalise(std::begin(cases), std::end(cases), PathStyle::posix);
}

TEST(Filename, NormalisesWithAnExplicitSeparator) {
    // The separator decides normalisation and the split; roots are still recognised with the style's own.
    const Filename windowsSlash(u"C:\\dir\\\\f.txt", PathStyle::windows, u'/');
    EXPECT_EQ(utf8(windowsSlash.path()), "C:/dir/f.txt");
    EXPECT_EQ(utf8(windowsSlash.root()), "C:");
    EXPECT_EQ(utf8(windowsSlash.directory()), "C:/dir");
    EXPECT_EQ(windowsSlash.separator(), u'/');
    // The drive is found, but "/" is not the separator of the Windows style, so the path does not
    // count as absolute. "C:\dir" would.
    EXPECT_FALSE(windowsSlash.isAbsolute());

    // The reverse case: the host style with a backslash, which then also decides where the file
    // name begins.
    const Filename hostBackslash(IString(u"a/b//c/"), u'\\');
    EXPECT_EQ(utf8(hostBackslash.path()), "a\\b\\c");
    EXPECT_EQ(utf8(hostBackslash.fileName()), "c");
    EXPECT_EQ(utf8(hostBackslash.directory()), "a\\b");

    const Filename narrow("x\\y\\", '/');
    EXPECT_EQ(utf8(narrow.path()), "x/y");
}

TEST(Filename, JoinsInBothStyles) {
    struct Case {
        PathStyle style;
        const char16_t* directory;
        const char16_t* name;
        const char16_t* expected;
    };
    // Joining adds a separator only where one is needed. Windows "C:" and "x.txt" give "C:x.txt",
    // because a separator would turn a path relative to the drive into an absolute one; in POSIX
    // "C:" is a folder and gets its slash. An empty side adds nothing. A ".." at the start of the
    // name takes folders from the directory but stops at the root, so "/a/b" with "../../../c"
    // gives "/c". In the Windows style slashes inside the parts are left alone, as "C:/a\b" shows.
    const Case cases[] = {
        {PathStyle::windows, u"C:", u"x.txt", u"C:x.txt"},
        {PathStyle::windows, u"C:\\dir\\", u"x.txt", u"C:\\dir\\x.txt"},
        {PathStyle::windows, u"dir", u"", u"dir"},
        {PathStyle::windows, u"", u"", u""},
        {PathStyle::windows, u"", u"x", u"x"},
        {PathStyle::windows, u"C:/a", u"b", u"C:/a\\b"},
        {PathStyle::windows, u"C:\\a\\b", u"..\\c", u"C:\\a\\c"},
        {PathStyle::windows, u"C:\\", u"..\\c", u"C:\\c"},
        {PathStyle::windows, u"\\\\srv\\share", u"f", u"\\\\srv\\share\\f"},
        {PathStyle::posix, u"/home/user", u"a.png", u"/home/user/a.png"},
        {PathStyle::posix, u"/home/user/", u"/a.png", u"/home/user/a.png"},
        {PathStyle::posix, u"", u"a.png", u"a.png"},
        {PathStyle::posix, u"dir", u"", u"dir"},
        {PathStyle::posix, u"", u"", u""},
        {PathStyle::posix, u"C:", u"x", u"C:/x"},
        {PathStyle::posix, u"/data", u"Brushes\\Round", u"/data/Brushes/Round"},
        {PathStyle::posix, u"/", u"x", u"/x"},
        {PathStyle::posix, u"/", u"../x", u"/x"},
        {PathStyle::posix, u"/a/b", u"../../../c", u"/c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(c.directory) + " + " + utf8(c.name));
        const Filename joined(c.directory, c.name, c.style);
        EXPECT_EQ(utf8(joined.path()), utf8(c.expected));
        EXPECT_EQ(joined.separator(), omOS::nativeSeparator(c.style));
        // joinPath and the constructor with two strings take no style, so they can be compared
        // just for rows in the style of the host.
        if (c.style == omOS::hostPathStyle) {
            EXPECT_EQ(utf8(omOS::joinPath(c.directory, c.name)), utf8(c.expected));
            EXPECT_EQ(utf8(Filename(IString(c.directory), IString(c.name)).path()), utf8(c.expected));
        }
    }

    EXPECT_EQ(utf8(omOS::joinPath(u"/a", u"b", u"c.txt")), "/a/b/c.txt");
    EXPECT_EQ(utf8(omOS::joinPath(u"/a", u"b", u"c", u"d.txt")), "/a/b/c/d.txt");
    // Empty parts leave no separators behind; otherwise a relative name would become an absolute
    // path.
    EXPECT_EQ(utf8(omOS::joinPath(u"", u"", u"", u"x")), "x");

    // Joining two Filenames uses the directory's style.
    const Filename folder(u"C:\\dir", PathStyle::windows);
    const Filename name(u"sub/x.txt", PathStyle::posix);
    const Filename joined(folder, name);
    // The slash inside the name survives, since joining in the Windows style does not convert it.
    EXPECT_EQ(utf8(joined.path()), "C:\\dir\\sub/x.txt");
    EXPECT_EQ(joined.style(), PathStyle::windows);
}

namespace {

// Expected parts of one path. The directory includes the root, and the base name and extension
// leave out the dot between them, so "name." and "name" differ in fileName alone.
struct ParseCase {
    const char16_t* path;
    const char16_t* root;
    const char16_t* directory;
    const char16_t* fileName;
    const char16_t* baseName;
    const char16_t* extension;
};

void checkParse(const ParseCase* begin, const ParseCase* end, PathStyle style) {
    for (const ParseCase* c = begin; c != end; ++c) {
        SCOPED_TRACE(utf8(c->path));
        const Filename f(c->path, style);
        // Stops at a row whose path is changed by normalisation, since its other columns would
        // describe a different text.
        ASSERT_EQ(utf8(f.path()), utf8(c->path)) << "the table holds normalised paths";
        EXPECT_EQ(utf8(f.root()), utf8(c->root));
        EXPECT_EQ(utf8(f.directory()), utf8(c->directory));
        EXPECT_EQ(utf8(f.fileName()), utf8(c->fileName));
        EXPECT_EQ(utf8(f.baseName()), utf8(c->baseName));
        EXPECT_EQ(utf8(f.extension()), utf8(c->extension));
        // The list gives the same parts by position: 0 is the root, 1 the directory and 4 the
        // extension.
        const omOS::FilenamePartList parts = f.parts();
        EXPECT_EQ(utf8(parts[0]), utf8(c->root));
        EXPECT_EQ(utf8(parts[1]), utf8(c->directory));
        EXPECT_EQ(utf8(parts[4]), utf8(c->extension));
    }
}

}  // namespace

TEST(Filename, TakesWindowsPathsApart) {
    // A server with its share forms the root, so such a path has no file name. "\f.txt" has a
    // directory but no root, as it names no drive. Names split at the last dot, which makes
    // ".profile" all extension and gives ".." the base name ".".
    const ParseCase cases[] = {
        {u"C:\\dir\\file.txt", u"C:", u"C:\\dir", u"file.txt", u"file", u"txt"},
        {u"C:\\file.txt", u"C:", u"C:\\", u"file.txt", u"file", u"txt"},
        {u"C:file.txt", u"C:", u"C:", u"file.txt", u"file", u"txt"},
        {u"C:\\", u"C:", u"C:\\", u"", u"", u""},
        {u"\\\\srv\\share\\dir\\f.txt", u"\\\\srv\\share", u"\\\\srv\\share\\dir", u"f.txt", u"f", u"txt"},
        {u"\\\\srv\\share\\f.txt", u"\\\\srv\\share", u"\\\\srv\\share", u"f.txt", u"f", u"txt"},
        {u"\\\\srv\\share", u"\\\\srv\\share", u"\\\\srv\\share", u"", u"", u""},
        {u"\\\\srv", u"\\\\srv", u"\\\\srv", u"", u"", u""},
        {u"\\\\srv\\", u"\\\\srv\\", u"\\\\srv\\", u"", u"", u""},
        {u"dir\\f.txt", u"", u"dir", u"f.txt", u"f", u"txt"},
        {u"\\f.txt", u"", u"\\", u"f.txt", u"f", u"txt"},
        {u"\\", u"", u"\\", u"", u"", u""},
        {u".profile", u"", u"", u".profile", u"", u"profile"},
        {u"archive.tar.gz", u"", u"", u"archive.tar.gz", u"archive.tar", u"gz"},
        {u"name.", u"", u"", u"name.", u"name", u""},
        {u"..", u"", u"", u"..", u".", u""},
        {u".", u"", u"", u".", u"", u""},
        {u"", u"", u"", u"", u"", u""},
    };
    checkParse(std::begin(cases), std::end(cases), PathStyle::windows);
}

TEST(Filename, TakesPosixPathsApart) {
    // The "//srv" row must stay last, because the call below leaves out the last row. The root
    // itself keeps its slash as directory, while deeper directories lose the closing one.
    const ParseCase cases[] = {
        {u"/home/user/file.txt", u"/", u"/home/user", u"file.txt", u"file", u"txt"},
        {u"/file.txt", u"/", u"/", u"file.txt", u"file", u"txt"},
        {u"/", u"/", u"/", u"", u"", u""},
        {u"dir/f.txt", u"", u"dir", u"f.txt", u"f", u"txt"},
        {u"f", u"", u"", u"f", u"f", u""},
        {u"/home/.profile", u"/", u"/home", u".profile", u"", u"profile"},
        {u"archive.tar.gz", u"", u"", u"archive.tar.gz", u"archive.tar", u"gz"},
        {u"/a/name.", u"/", u"/a", u"name.", u"name", u""},
        {u"a/..", u"", u"a", u"..", u".", u""},
        {u"C:/x.txt", u"", u"C:", u"x.txt", u"x", u"txt"},
        {u"//srv", u"", u"", u"", u"", u""},
    };
    // "//srv" normalises to "/srv": check it separately.
    checkParse(std::begin(cases), std::end(cases) - 1, PathStyle::posix);
    const Filename server(u"//srv", PathStyle::posix);
    EXPECT_EQ(utf8(server.path()), "/srv");
    EXPECT_EQ(utf8(server.root()), "/");
    EXPECT_EQ(utf8(server.fileName()), "srv");
}

TEST(Filename, RecognisesReservedDeviceNamesInTheWindowsStyle) {
    struct Case {
        const char16_t* path;
        bool reserved;
    };
    // Case is ignored and so is the extension: "Nul.txt" is reserved because of "Nul". COM and LPT
    // need a digit, which may not be 0, and nothing may follow the device name, so "CONSOLE" is
    // free. The last component alone counts: "x\nul\a" is free, but "C:\CON\" is reserved, as
    // normalising drops the separator at its end.
    const Case cases[] = {
        {u"con", true},        {u"C:\\x\\Nul.txt", true},
        {u"LPT9", true},       {u"com1.txt", true},
        {u"prn", true},        {u"AUX", true},
        {u"COM0", false},      {u"aux1", false},
        {u"CONSOLE", false},   {u"LPTX", false},
        {u"x\\nul\\a", false}, {u"", false},
        {u"C:\\CON\\", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(c.path));
        EXPECT_EQ(omOS::isReservedDeviceName(Filename(c.path, PathStyle::windows)), c.reserved);
        // The same texts are ordinary names in the POSIX style, whatever they spell.
        EXPECT_FALSE(omOS::isReservedDeviceName(Filename(c.path, PathStyle::posix)));
    }
}

TEST(Filename, TellsAbsolutePaths) {
    struct Case {
        PathStyle style;
        const char16_t* path;
        bool absolute;
    };
    // Windows needs a drive with a separator, or a server. "C:x" still depends on the current
    // folder of the drive and "\x" on the current drive, so neither is absolute.
    const Case cases[] = {
        {PathStyle::windows, u"C:\\x", true},   {PathStyle::windows, u"C:\\", true},
        {PathStyle::windows, u"\\\\srv", true}, {PathStyle::windows, u"C:x", false},
        {PathStyle::windows, u"\\x", false},    {PathStyle::windows, u"x", false},
        {PathStyle::windows, u"", false},       {PathStyle::posix, u"/", true},
        {PathStyle::posix, u"/x/y", true},      {PathStyle::posix, u"x/y", false},
        {PathStyle::posix, u"C:\\x", false},    {PathStyle::posix, u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(c.path));
        EXPECT_EQ(Filename(c.path, c.style).isAbsolute(), c.absolute);
    }
}

TEST(Filename, PartsFollowThePath) {
    Filename f(IString(u"/a/b.txt"));
    const IString& name = f.fileName();
    EXPECT_EQ(utf8(name), "b.txt");
    // Equal addresses show that the second call returns the stored part. The reference points into
    // f, so it is not read again once f gets a new path.
    EXPECT_EQ(&f.fileName(), &name) << "parsed once, handed out by reference";

    // Assigning text normalises it like the constructor and must discard the parts parsed before.
    f = IString(u"/c/d.png/");
    EXPECT_EQ(utf8(f.path()), "/c/d.png");
    EXPECT_EQ(utf8(f.fileName()), "d.png");
    EXPECT_EQ(utf8(f.extension()), "png");

    // A copy parses its own text; changing the original leaves the copy's parts alone.
    Filename copy(f);
    f = IString(u"/e/f");
    EXPECT_EQ(utf8(copy.directory()), "/c");
    EXPECT_EQ(utf8(f.directory()), "/e");

    // Assignment from a Filename takes its style, separator and text as they are.
    Filename target(IString(u"/x"));
    (void)target.fileName();
    const Filename windows(u"C:\\a\\b", PathStyle::windows);
    // The file name of the target was asked for before, so the parts stored for "/x" must go along
    // with its text.
    target = windows;
    EXPECT_EQ(target.style(), PathStyle::windows);
    EXPECT_EQ(target.separator(), u'\\');
    EXPECT_EQ(utf8(target.fileName()), "b");
    EXPECT_EQ(utf8(target.root()), "C:");
    // ... and a later text is normalised in that style.
    target = IString(u"D:/q//r/");
    EXPECT_EQ(utf8(target.path()), "D:\\q\\r");

    // A moved-from Filename can be reused.
    Filename moved(std::move(copy));
    EXPECT_EQ(utf8(moved.fileName()), "d.png");
    // The new text must give new parts, with nothing left of "d.png".
    copy = IString(u"/z");
    EXPECT_EQ(utf8(copy.fileName()), "z");
}

TEST(Filename, DecodesNarrowTextInTheLocaleEncoding) {
    QS_USE_LOCALE("de_DE.ISO-8859-1");
    // The byte E4 is one letter in ISO-8859-1 and becomes the two bytes C3 A4 in UTF-8. Before a
    // "." it is not valid UTF-8, so the right answer proves that the encoding of the locale was
    // used.
    const Filename f("/tmp/\xE4.txt", '/');
    EXPECT_EQ(utf8(f.fileName()), "\xC3\xA4.txt");

    char buffer[16];
    // The helper hands the name back in the locale encoding, so the letter is a single byte again.
    ASSERT_TRUE(omPathFileName("/tmp/\xE4.txt", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "\xE4.txt");
}

TEST(Filename, NarrowHelpersStopAtTheBufferEnd) {
    struct Case {
        const char* name;
        // The helpers share one signature: path, buffer and buffer size in bytes. The result tells
        // whether the whole answer fitted.
        bool (*get)(const char*, char*, std::size_t);
        const char* path;
        const char* answer;
    };
    const Case cases[] = {
        {"root", omPathRoot, "/usr/share/doc.tar.gz", "/"},
        {"directory", omPathDirectory, "/usr/share/doc.tar.gz", "/usr/share"},
        {"fileName", omPathFileName, "/usr/share/doc.tar.gz", "doc.tar.gz"},
        {"baseName", omPathBaseName, "/usr/share/doc.tar.gz", "doc.tar"},
        {"extension", omPathExtension, "/usr/share/doc.tar.gz", "gz"},
        {"empty extension", omPathExtension, "/usr/share", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The size includes the terminator, so "gz" needs 3 bytes and an empty answer 1.
        const std::size_t exact = std::strlen(c.answer) + 1;
        char buffer[32];

        // The fill character makes every byte that was not written recognisable.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_TRUE(c.get(c.path, buffer, exact));
        EXPECT_STREQ(buffer, c.answer);
        EXPECT_EQ(buffer[exact], '#');

        // Left out for the empty answer, where exact is 1 and exact - 2 would wrap round.
        if (exact > 1) {
            std::memset(buffer, '#', sizeof buffer);
            EXPECT_FALSE(c.get(c.path, buffer, exact - 1));
            // One byte too few still gives terminated text, cut by one character: "gz" with size 2
            // becomes "g". The result has to be checked, as the text alone does not show the cut.
            EXPECT_EQ(std::string(buffer), std::string(c.answer, exact - 2));
            EXPECT_EQ(buffer[exact - 1], '#');
        }
        std::memset(buffer, '#', sizeof buffer);
        // With size 0 not even a terminator is written, so the buffer must not be read as text.
        EXPECT_FALSE(c.get(c.path, buffer, 0));
        EXPECT_EQ(buffer[0], '#');
    }

    char joined[8];
    std::memset(joined, '#', sizeof joined);
    // "/ab/cd" has six characters and fits exactly into 7 bytes with its terminator; the separator
    // at the end of the name is dropped.
    EXPECT_TRUE(omPathJoin("/ab", "cd\\", joined, 7));
    EXPECT_STREQ(joined, "/ab/cd");
    EXPECT_EQ(joined[7], '#');
    // "/ab/cde" would need 8 bytes. The cut text equals the one above, and just the result tells
    // them apart.
    EXPECT_FALSE(omPathJoin("/ab", "cde", joined, 7));
    EXPECT_STREQ(joined, "/ab/cd");
    EXPECT_FALSE(omPathJoin("/ab", "cd", nullptr, 0));
}

TEST(Filename, WorksOnTheFileSystem) {
    // There is no fallback folder: the test fails when TMPDIR is not set.
    const char* tmp = std::getenv("TMPDIR");
    ASSERT_NE(tmp, nullptr);
    char pattern[4096];
    std::snprintf(pattern, sizeof pattern, "%s/filename-XXXXXX", tmp);
    // mkdtemp replaces the X letters in place, so the pattern must be a writable array, and base
    // may be built only after the call.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const IString base(pattern, omString::kUTF8Encoding);

    const Filename folder(base, IString(u"f\u00E4cher"));
    EXPECT_TRUE(folder.makeDirectory());
    EXPECT_FALSE(folder.makeDirectory()) << "it exists now";
    struct stat info;
    // Looks for the folder under its UTF-8 name, past Filename. The literal is split because a hex
    // escape takes in every hex digit that follows, and "c" is one.
    ASSERT_EQ(::stat((std::string(pattern) + "/f\xC3\xA4"
                                             "cher")
                         .c_str(),
                     &info),
              0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));

    const Filename nested(omOS::joinPath(base, u"missing", u"deeper"));
    EXPECT_FALSE(nested.makeDirectory()) << "one level only";
    const std::string narrowNested = std::string(pattern) + "/x";
    EXPECT_TRUE(omPathMakeDirectory(narrowNested.c_str()));

    Filename before;
    // Remembered before the change, because the current directory belongs to the whole process.
    ASSERT_TRUE(before.setToCurrentDirectory());
    ASSERT_TRUE(before.isAbsolute());
    ASSERT_TRUE(folder.setAsCurrentDirectory());
    Filename now;
    EXPECT_TRUE(now.setToCurrentDirectory());
    struct stat nowInfo;
    ASSERT_EQ(::stat(now.path().asUTF8(), &nowInfo), 0);
    // Device and inode are compared instead of the text, since the system may report the folder by
    // another path when TMPDIR leads through a link.
    EXPECT_EQ(nowInfo.st_ino, info.st_ino);
    EXPECT_EQ(nowInfo.st_dev, info.st_dev);
    EXPECT_FALSE(nested.setAsCurrentDirectory());
    // Has to happen before the folders are removed, or the tests that follow would run in a
    // directory that no longer exists.
    ASSERT_TRUE(before.setAsCurrentDirectory());

    ::rmdir(narrowNested.c_str());
    ::rmdir(folder.path().asUTF8());
    ::rmdir(pattern);
}
