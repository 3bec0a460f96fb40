/*
 * Drives File and the free functions around it against real files, and checks both the returned
 * error code and what is left on disk. Tests that need a disk build their own ScratchFolder, lay
 * out files through its helpers, act through File and then look at the folder again. Code 0 means
 * success, and failures are told apart by the omOS constants and their messages. Order matters
 * inside a test, since a File carries its open state, its path and a remembered folder state from
 * one call to the next. The transport factories are shared by the whole process, so a factory
 * registered in one test still answers in those that run later.
 */
#include "Base/File.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Base/FileTransport.h"
#include "Base/Filename.h"
#include "ScratchFolder.h"
#include "Base/tests/TestText.h"

using omOS::File;
using omOS::FileStatus;
using omString::IString;

namespace {

// Returns a std::string, so that a comparison with a literal compares the characters.
std::string message(const omUtil::Error& e) {
    return e.message();
}

// A folder is read in whatever order the file system gives, so names are sorted before they are
// compared. Byte order puts "." first, then "..", then the letters.
std::vector<std::string> sortedNames(const omString::IStringList& list) {
    std::vector<std::string> names;
    for (const IString& name : list) {
        names.push_back(utf8(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// One File passes through open, refused calls and close, and each check relies on the state the
// one before it left.
TEST(FileErrors, TheChecksOfTheFileLayer) {
    ScratchFolder scratch;
    scratch.write("ten.bin", "0123456789");

    File file(scratch.text("ten.bin"));
    ASSERT_TRUE(file.hasTransport());
    EXPECT_EQ(file.open(File::modeRead).code(), 0);
    // A second open is refused instead of silently reopening the file, even with the same mode.
    const omUtil::Error twice = file.open(File::modeRead);
    EXPECT_EQ(twice.code(), omOS::kFileOpen);
    EXPECT_EQ(message(twice), "File is open");
    char head[4] = {};
    // Getting "0123" shows that the refused open neither closed the file nor moved its read
    // position.
    EXPECT_EQ(file.read(head, 4).code(), 0) << "the first opening stays usable";
    EXPECT_EQ(std::string(head, 4), "0123");
    // The target is never opened or created. The refusals below come from the source being open,
    // and the same holds for remove and makeDirectory.
    File other(scratch.text("copy.bin"));
    EXPECT_EQ(file.copyTo(other).code(), omOS::kFileOpen);
    EXPECT_EQ(file.moveTo(other).code(), omOS::kFileOpen);
    EXPECT_EQ(file.remove().code(), omOS::kFileOpen);
    EXPECT_EQ(file.makeDirectory().code(), omOS::kFileOpen);
    EXPECT_EQ(file.close().code(), 0);

    const omUtil::Error closedTwice = file.close();
    EXPECT_EQ(closedTwice.code(), omOS::kFileNotOpen);
    EXPECT_EQ(message(closedTwice), "File is not open");
    // Reading without an open file gives kIOError, whereas a second close gives kFileNotOpen, so
    // callers cannot test for one code in both cases.
    EXPECT_EQ(file.read(head, 4).code(), omOS::kIOError) << "nothing open";

    omString::IStringList names;
    const omUtil::Error listed = file.list(names, false);
    EXPECT_EQ(listed.code(), omOS::kNotADirectory);
    EXPECT_EQ(message(listed), "Resource is not a directory");

    // The File is a temporary that is gone at the end of this statement. The error outlives it,
    // and its message is read afterwards.
    const omUtil::Error missing = File(scratch.text("absent")).open(File::modeRead);
    EXPECT_EQ(missing.code(), omOS::kFileDoesNotExist);
    EXPECT_EQ(message(missing), "File does not exist");
}

TEST(FileErrors, AReadAtTheEndGivesEndOfFileWithItsCount) {
    ScratchFolder scratch;
    scratch.write("ten.bin", "0123456789");
    File file(scratch.text("ten.bin"));
    ASSERT_EQ(file.open(File::modeRead | File::modeBinary).code(), 0);
    char buffer[8];
    // A value that no read here can produce, so a count that is left unwritten would show.
    std::size_t count = 99;
    EXPECT_EQ(file.read(buffer, 8, &count).code(), 0);
    EXPECT_EQ(count, 8u);
    // Ten bytes less the eight already read leave two. The short read reports kEndOfFile but still
    // delivers "89", so a caller must use the count even when the code is not 0.
    const omUtil::Error end = file.read(buffer, 8, &count);
    EXPECT_EQ(end.code(), omOS::kEndOfFile);
    EXPECT_EQ(message(end), "End Of File");
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(std::string(buffer, 2), "89");
}

// readFileHead is all or nothing: it returns the number of bytes asked for, or -1.
TEST(FileErrors, ReadFileHead) {
    ScratchFolder scratch;
    scratch.write("ten.bin", "0123456789");
    const IString path = scratch.text("ten.bin");
    char buffer[32];
    EXPECT_EQ(omOS::readFileHead(path, buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(omOS::readFileHead(path, buffer, 10), 10) << "exactly the whole file";
    // The file has ten bytes, but the answer is -1 and not 10. A caller who wants whatever is
    // there cannot use this function.
    EXPECT_EQ(omOS::readFileHead(path, buffer, 20), -1) << "shorter than asked";
    // Asking for nothing succeeds with 0, while a negative count or a null buffer is refused with
    // -1.
    EXPECT_EQ(omOS::readFileHead(path, buffer, 0), 0);
    EXPECT_EQ(omOS::readFileHead(path, buffer, -1), -1);
    EXPECT_EQ(omOS::readFileHead(path, nullptr, 4), -1);
    EXPECT_EQ(omOS::readFileHead(scratch.text("absent"), buffer, 4), -1);
    // The same query with a narrow path instead of an IString.
    EXPECT_EQ(omOS::readFileHead(scratch.at("ten.bin").c_str(), buffer, 4), 4);
}

// Each mode is judged by what it lets one do with a file holding "old".
TEST(FileModes, ModeFlagsBecomeCRuntimeModes) {
    struct Case {
        int mode;
        // What open must return. For a value other than 0 the row ends after opening, and canRead
        // and canWrite are not looked at.
        int openCode;
        bool canRead;
        bool canWrite;
        const char* afterWrite;  // content after writing "new", or after opening when writing fails
    };
    // The truncating modes leave just "new". In the append row the read first sees "old", then the
    // write lands behind it and gives "oldnew".
    const Case cases[] = {
        {4, 0, true, false, "old"},                    // rb
        {6, 0, true, false, "old"},                    // rb
        {5, 0, true, false, "old"},                    // rt
        {10, 0, false, true, "new"},                   // wb truncates
        {42, 0, false, true, "new"},                   // wb
        {41, 0, false, true, "new"},                   // wt
        {16, 0, true, true, "oldnew"},                 // a+b reads and appends
        {4 | 8, omOS::kIOError, false, false, "old"},  // "rwb" is refused
        {0, omOS::kIOError, false, false, "old"},      // "b" alone
        {2, omOS::kIOError, false, false, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A new folder for each row, because a writing mode changes the file and the next row must
        // start from "old" again.
        ScratchFolder scratch;
        scratch.write("f", "old");
        File file(scratch.text("f"));
        const omUtil::Error opened = file.open(c.mode);
        ASSERT_EQ(opened.code(), c.openCode);
        // A refused mode must leave the File closed and the content alone; a truncation before the
        // refusal would show as an empty file.
        if (c.openCode != 0) {
            EXPECT_FALSE(file.isOpen());
            EXPECT_EQ(message(opened), "An I/O problem has occurred");
            EXPECT_EQ(scratch.read("f"), c.afterWrite);
            continue;
        }
        char buffer[8];
        std::size_t count = 0;
        // Reading comes before writing, so that the append row reads from "old". Asking for eight
        // bytes of a three-byte file runs into its end, which is where the C library lets a stream
        // go from reading to writing without repositioning.
        const omUtil::Error read = file.read(buffer, sizeof buffer, &count);
        // The count decides, not the code: a read that gets the three bytes of "old" is short of
        // eight and reports the end of file, although it worked.
        EXPECT_EQ(c.canRead, count > 0) << message(read);
        const omUtil::Error wrote = file.write("new", 3);
        // The content is checked after closing, since written bytes may sit in a buffer until
        // then.
        EXPECT_EQ(file.close().code(), 0);
        EXPECT_EQ(c.canWrite, wrote.code() == 0 && scratch.read("f") != "old");
        EXPECT_EQ(scratch.read("f"), c.afterWrite);
    }
}

TEST(FileStatusQuery, DescribesFilesFoldersAndMissingPaths) {
    ScratchFolder scratch;
    scratch.write("five", "12345");
    scratch.folder("dir");

    FileStatus status;
    // Set beforehand to show that the query clears what an earlier one left in the structure.
    status.exists = true;
    // A missing path is an answer and not a failure: the code is 0 and exists is false. Callers
    // must look at the field.
    EXPECT_EQ(omOS::getFileStatus(scratch.text("absent"), status).code(), 0);
    EXPECT_FALSE(status.exists || status.isFile || status.isDirectory || status.readable || status.writable);
    EXPECT_EQ(status.size, 0);
    // The system reports a file used as a folder with another error than a missing name, yet both
    // must come out as "does not exist".
    EXPECT_EQ(omOS::getFileStatus(scratch.text("five/below"), status).code(), 0) << "a file as a folder";
    EXPECT_FALSE(status.exists);

    ASSERT_EQ(omOS::getFileStatus(scratch.text("five"), status).code(), 0);
    EXPECT_TRUE(status.exists && status.isFile && status.readable && status.writable);
    EXPECT_FALSE(status.isDirectory || status.isLink);
    EXPECT_EQ(status.size, 5);
    // The exact time and inode cannot be known in advance, so they are merely checked for being
    // plausible.
    EXPECT_GT(status.modificationTime, 1600000000);
    EXPECT_NE(status.inode, 0u);

    ASSERT_EQ(omOS::getFileStatus(scratch.text("dir//"), status).code(), 0) << "trailing separators";
    EXPECT_TRUE(status.exists && status.isDirectory);
    EXPECT_FALSE(status.isFile);

    // The same question asked with an IString, a Filename, a narrow pointer and a CString, so that
    // each kind of argument is covered.
    EXPECT_TRUE(omOS::exists(scratch.text("five")));
    EXPECT_TRUE(omOS::exists(omOS::Filename(scratch.text("dir"))));
    EXPECT_TRUE(omOS::exists(scratch.at("dir").c_str()));
    EXPECT_TRUE(omOS::exists(omString::CString((scratch.at("dir") + "//").c_str())));
    // An empty path names nothing; it must not be taken for the current folder.
    EXPECT_FALSE(omOS::exists(IString()));
    EXPECT_FALSE(omOS::exists(""));
    EXPECT_TRUE(omOS::isWritable(scratch.text("five")));
    EXPECT_FALSE(omOS::isWritable(scratch.text("absent")));
    EXPECT_FALSE(omOS::isWritable(scratch.at("absent").c_str()));
}

TEST(FileStatusQuery, SizesBeyondTwoGigabytes) {
    ScratchFolder scratch;
    // 3 * 2^30 + 7 is 3221225479, above the 2147483647 that a signed 32-bit size can hold; cut to
    // 32 bits it would come out negative. The 3 is widened before the shift because the shift
    // would overflow an int.
    const std::int64_t size = (std::int64_t(3) << 30) + 7;
    const int fd = ::open(scratch.at("sparse").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // Growing the file with ftruncate sets its size without writing three gigabytes of data.
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    FileStatus status;
    ASSERT_EQ(omOS::getFileStatus(scratch.text("sparse"), status).code(), 0);
    EXPECT_TRUE(status.exists);
    EXPECT_EQ(status.size, size);
}

TEST(FileStatusQuery, OwnerAndGroupAreAccountNames) {
    ScratchFolder scratch;
    scratch.write("f", "x");
    File file(scratch.text("f"));
    FileStatus status;
    // The second argument asks for owner and group in addition to the plain status.
    ASSERT_EQ(file.status(status, true).code(), 0);
    // A new file belongs to the effective user, hence geteuid. The result is null when that user
    // id has no account entry, so the test needs a user with a name.
    const passwd* me = ::getpwuid(::geteuid());
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(std::string(status.owner.c_str()), me->pw_name);
    // The group is not compared with that of the process, as a new file may take its group from
    // the folder instead.
    EXPECT_FALSE(status.group.isEmpty());
    EXPECT_TRUE(status.exists) << "the owner query keeps the rest";

    File missing(scratch.text("absent"));
    // With the owner query a missing file is a failure, unlike in getFileStatus. The structure
    // still holds the owner found above, so "Unknown" shows that the failing call overwrites it.
    const omUtil::Error failed = missing.status(status, true);
    EXPECT_EQ(failed.code(), -1);
    EXPECT_EQ(message(failed), "Failed to query Owner/Group of " + scratch.at("absent"));
    EXPECT_EQ(std::string(status.owner.c_str()), "Unknown");
}

TEST(FileListing, NamesOrFullPathsWithTheDotEntries) {
    ScratchFolder scratch;
    scratch.folder("d");
    scratch.write("d/a", "1");
    scratch.folder("d/sub");

    omString::IStringList names;
    // The list must be replaced and not extended, so this entry has to be gone afterwards.
    names.append(u"stale");
    File folder(scratch.text("d"));
    ASSERT_EQ(folder.list(names, false).code(), 0);
    // The dot entries are part of the result. Code that walks down a folder with this list has to
    // skip them or it never ends.
    EXPECT_EQ(sortedNames(names), (std::vector<std::string>{".", "..", "a", "sub"}));

    // The path already ends in a separator, and the full paths must not get a second one. The list
    // still holds the names from above, which must go too.
    File withSlash(scratch.text("d/"));
    ASSERT_EQ(withSlash.list(names, true).code(), 0);
    const std::string base = scratch.at("d/");
    EXPECT_EQ(sortedNames(names),
              (std::vector<std::string>{base + ".", base + "..", base + "a", base + "sub"}));
}

TEST(FileRemoval, RecursiveOrOnlyWhenEmpty) {
    ScratchFolder scratch;
    scratch.folder("d");
    scratch.folder("d/sub");
    scratch.write("d/sub/deep", "x");
    scratch.write("d/top", "y");

    File nonRecursive(scratch.text("d"));
    // A full folder is refused as a whole: the file two levels down is still there afterwards.
    const omUtil::Error notEmpty = nonRecursive.remove(File::removeNonRecursive);
    EXPECT_EQ(notEmpty.code(), omOS::kDirectoryNotEmpty);
    EXPECT_EQ(message(notEmpty), "The directory is not empty");
    EXPECT_TRUE(scratch.has("d/sub/deep"));

    EXPECT_EQ(File(scratch.text("d")).remove(File::removeRecursive).code(), 0);
    EXPECT_FALSE(scratch.has("d"));

    scratch.folder("empty");
    EXPECT_EQ(File(scratch.text("empty")).remove(File::removeNonRecursive).code(), 0);
    EXPECT_FALSE(scratch.has("empty"));
    // Removing something that is not there is an error, and its code is kIOError where open would
    // give kFileDoesNotExist.
    EXPECT_EQ(File(scratch.text("absent")).remove().code(), omOS::kIOError);
}

// Links inside a folder never lead a removal or a copy outside it.
TEST(FileLinks, RemovalAndCopyStayInsideTheFolder) {
    ScratchFolder scratch;
    // "outside" lies next to "tree", so anything missing from it later was reached through a link.
    scratch.folder("outside");
    scratch.write("outside/keep.txt", "precious");
    scratch.folder("outside/sub");
    scratch.write("outside/sub/deep.txt", "also precious");

    scratch.folder("tree");
    scratch.write("tree/own.txt", "mine");
    scratch.folder("tree/inner");
    scratch.write("tree/inner/own2.txt", "mine too");
    // Three kinds of link: to a folder by absolute path, to a file by relative path, and to
    // nothing. The relative one is resolved from tree/inner, so two steps up lead to the scratch
    // folder.
    scratch.link(scratch.at("outside"), "tree/folderLink");
    scratch.link("../../outside/keep.txt", "tree/inner/fileLink");
    scratch.link(scratch.at("nowhere"), "tree/dangling");

    File source(scratch.text("tree"));
    File copy(scratch.text("copy"));
    // Links are left out of the copy without an error, so code 0 does not mean that the target has
    // every entry of the source.
    EXPECT_EQ(source.copyTo(copy).code(), 0);
    EXPECT_EQ(scratch.read("copy/own.txt"), "mine");
    EXPECT_EQ(scratch.read("copy/inner/own2.txt"), "mine too");
    EXPECT_FALSE(scratch.has("copy/folderLink"));
    EXPECT_FALSE(scratch.has("copy/inner/fileLink"));
    EXPECT_FALSE(scratch.has("copy/dangling"));

    // A folder can go away only once it is empty, so the links inside must be removed themselves,
    // without being followed.
    EXPECT_EQ(File(scratch.text("tree")).remove(File::removeRecursive).code(), 0);
    EXPECT_FALSE(scratch.has("tree"));
    EXPECT_EQ(scratch.read("outside/keep.txt"), "precious");
    EXPECT_EQ(scratch.read("outside/sub/deep.txt"), "also precious");

    // A link named directly is removed as the link.
    scratch.link(scratch.at("outside"), "top");
    EXPECT_EQ(File(scratch.text("top")).remove(File::removeRecursive).code(), 0);
    EXPECT_FALSE(scratch.has("top"));
    EXPECT_EQ(scratch.read("outside/sub/deep.txt"), "also precious");
}

TEST(FileCopy, CopiesFilesAndMergesFolders) {
    ScratchFolder scratch;
    // The factor 7 is odd, so the bytes run through all 256 values before they repeat: 3, 10, 17
    // and so on. Zero bytes and line ends are among them, so a copy that stops at a zero or
    // converts text would differ.
    std::string big(10000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) {
        big[i] = char(i * 7 + 3);
    }
    scratch.write("big.bin", big);
    File source(scratch.text("big.bin"));
    File target(scratch.text("copy.bin"));
    EXPECT_EQ(source.copyTo(target).code(), 0);
    EXPECT_EQ(scratch.read("copy.bin"), big);

    scratch.folder("a");
    scratch.write("a/one", "1");
    scratch.folder("b");
    scratch.write("b/two", "2");
    File a(scratch.text("a"));
    File b(scratch.text("b/"));
    // The folders are merged: "one" arrives next to "two", and nothing in the target is deleted.
    // The trailing separator of the target makes no difference.
    EXPECT_EQ(a.copyTo(b).code(), 0) << "the existing target folder is no failure";
    EXPECT_EQ(scratch.read("b/one"), "1");
    EXPECT_EQ(scratch.read("b/two"), "2");

    // A copy from a missing source fails and leaves the target as it was.
    scratch.write("target", "keep");
    File missing(scratch.text("absent"));
    File kept(scratch.text("target"));
    // Opening the target for writing before the source is known to exist would empty it and lose
    // "keep".
    EXPECT_EQ(missing.copyTo(kept).code(), omOS::kFileDoesNotExist);
    EXPECT_EQ(scratch.read("target"), "keep");

    // The result is inverted against common use: false stands for success.
    EXPECT_FALSE(omOS::copyFileContents(scratch.text("big.bin"), scratch.text("again.bin")));
    EXPECT_EQ(scratch.read("again.bin"), big);
    EXPECT_TRUE(omOS::copyFileContents(scratch.text("absent"), scratch.text("again.bin"))) << "true = failed";
    EXPECT_FALSE(omOS::copyFileContents(scratch.at("a/one").c_str(), scratch.at("one").c_str()));
}

// The same file under another spelling is refused and keeps its content; names that differ only
// in letter case are different files here.
TEST(FileCopy, RefusesToCopyAFileOntoItself) {
    ScratchFolder scratch;
    scratch.folder("d");
    scratch.write("d/a.txt", "content");
    // A hard link is the same file under a second name. No comparison of path text can find that
    // out; it takes the identity of the file itself.
    ASSERT_EQ(::link(scratch.at("d/a.txt").c_str(), scratch.at("d/hard.txt").c_str()), 0);
    scratch.link("a.txt", "d/soft.txt");

    // The first four differ merely in spelling. The last two have names of their own and lead to
    // the same content through a hard and a symbolic link.
    const char* spellings[] = {"d/a.txt",      "d/./a.txt",  "d//a.txt",
                               "d/../d/a.txt", "d/hard.txt", "d/soft.txt"};
    for (const char* spelling : spellings) {
        SCOPED_TRACE(spelling);
        File source(scratch.text("d/a.txt"));
        File target(scratch.text(spelling));
        const omUtil::Error copied = source.copyTo(target);
        // Opening the target for writing would truncate the source before it is read, so the copy
        // must be refused before that.
        EXPECT_EQ(copied.code(), omOS::kNoOverwritePermission);
        EXPECT_EQ(message(copied), "No Overwrite permission");
        EXPECT_EQ(scratch.read("d/a.txt"), "content");
    }

    // Needs a scratch folder on a file system that tells upper from lower case; elsewhere "A.txt"
    // would be the source itself.
    File lower(scratch.text("d/a.txt"));
    File upper(scratch.text("d/A.txt"));
    EXPECT_EQ(lower.copyTo(upper).code(), 0);
    EXPECT_EQ(scratch.read("d/A.txt"), "content");
}

TEST(FileMove, RenamesOrFallsBackToCopyAndRemove) {
    ScratchFolder scratch;
    scratch.write("a", "A");
    File a(scratch.text("a"));
    File b(scratch.text("b"));
    EXPECT_EQ(a.moveTo(b).code(), 0);
    EXPECT_FALSE(scratch.has("a"));
    EXPECT_EQ(scratch.read("b"), "A");
    // After a successful move the source object still names the place that is now empty. Further
    // work must go through the target.
    EXPECT_EQ(utf8(a.path()), scratch.at("a")) << "the transport keeps its old path";

    // The target exists here, yet the missing source decides the code.
    const omUtil::Error missing = File(scratch.text("absent")).moveTo(b);
    EXPECT_EQ(missing.code(), omOS::kFileDoesNotExist);

    // A folder onto a non-empty folder cannot be renamed: the contents are merged and the source,
    // which is not empty, stays.
    scratch.folder("src");
    scratch.write("src/x", "X");
    scratch.folder("dst");
    scratch.write("dst/y", "Y");
    File src(scratch.text("src"));
    File dst(scratch.text("dst"));
    // The contents have been copied when this code comes back, so it does not mean that nothing
    // happened: "x" now exists in both folders.
    EXPECT_EQ(src.moveTo(dst).code(), omOS::kDirectoryNotEmpty);
    EXPECT_EQ(scratch.read("dst/x"), "X");
    EXPECT_EQ(scratch.read("dst/y"), "Y");
    EXPECT_EQ(scratch.read("src/x"), "X");
}

TEST(FileFolders, MakeOneLevelOrEveryMissingLevel) {
    ScratchFolder scratch;
    File one(scratch.text("one"));
    EXPECT_EQ(one.makeDirectory().code(), 0);
    // makeDirectory treats an existing folder as an error, whereas makeDirectories below accepts
    // it.
    const omUtil::Error again = File(scratch.text("one")).makeDirectory();
    EXPECT_EQ(again.code(), omOS::kFileExists);
    // The parent "x" is missing and is not made, as makeDirectory adds a single level.
    EXPECT_EQ(File(scratch.text("x/y")).makeDirectory().code(), omOS::kIOError);

    EXPECT_EQ(File(scratch.text("a/b/c/")).makeDirectories().code(), 0);
    EXPECT_TRUE(File(scratch.text("a/b/c")).isDirectory());
    EXPECT_EQ(File(scratch.text("a/b/c")).makeDirectories().code(), 0) << "already there";
    scratch.write("file", "x");
    // A file stands where a folder is needed. Which error comes back is left open; it must not be
    // success.
    EXPECT_NE(File(scratch.text("file/below")).makeDirectories().code(), 0);

    // The folder state, once known, stays for the transport's life.
    File known(scratch.text("one"));
    EXPECT_TRUE(known.isDirectory());
    // The folder is removed behind the back of the File, which has already answered once and keeps
    // that answer. A current answer needs a new File.
    ASSERT_EQ(::rmdir(scratch.at("one").c_str()), 0);
    EXPECT_TRUE(known.isDirectory());
}

TEST(FileTemporaries, OpenTemporaryMakesAPrivateFileNextToThePath) {
    ScratchFolder scratch;
    scratch.folder("dir");
    std::vector<std::string> made;
    for (int i = 0; i < 20; ++i) {
        File file(scratch.text("dir/image.tif"));
        // openTemporary creates the file, opens it and replaces the path of the File, so the path
        // is read after the call.
        ASSERT_EQ(file.openTemporary(File::modeWrite | File::modeBinary).code(), 0);
        const std::string path = utf8(file.path());
        // The new name starts with the first three letters of the given one, "ima" from
        // "image.tif". Searching backwards from position 0 can match just at the start, which
        // makes this a prefix check.
        EXPECT_EQ(path.rfind(scratch.at("dir/ima"), 0), 0u) << path;
        EXPECT_EQ(path.substr(path.size() - 4), ".tmp");
        EXPECT_EQ(file.write("abc", 3).code(), 0);
        // The File is already open, and this must not make a second file or change the path.
        EXPECT_EQ(file.openTemporary(File::modeWrite).code(), omOS::kFileOpen);
        EXPECT_EQ(file.close().code(), 0);
        struct stat st;
        // lstat does not follow links, so this proves that the path itself is a regular file, with
        // access for its owner alone.
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // Closing does not delete the file; removing it is left to the caller.
        EXPECT_EQ(ScratchFolder::readFile(path), "abc");
        made.push_back(path);
    }
    // std::unique finds equal neighbours only, so the paths are sorted first. It returns the end
    // when there is no duplicate.
    std::sort(made.begin(), made.end());
    EXPECT_EQ(std::unique(made.begin(), made.end()), made.end()) << "every call makes a new file";

    File refused(scratch.text("dir/x"));
    // Reading and writing together are refused, and the File keeps the path it was given.
    EXPECT_EQ(refused.openTemporary(File::modeRead | File::modeWrite).code(), omOS::kIOError);
    EXPECT_EQ(utf8(refused.path()), scratch.at("dir/x"));

    // Without a folder the file goes into the process's private temporary folder.
    File bare(IString(u"noFolder"));
    ASSERT_EQ(bare.openTemporary(File::modeWrite).code(), 0);
    bare.close();
    // The path was replaced here too, so its folder part is now the temporary folder, which must
    // be open to its owner alone.
    const omOS::Filename name(bare.path());
    EXPECT_EQ(utf8(name.fileName()).rfind("noF", 0), 0u);
    struct stat folder;
    ASSERT_EQ(::lstat(utf8(name.directory()).c_str(), &folder), 0);
    EXPECT_TRUE(S_ISDIR(folder.st_mode));
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    ::unlink(utf8(bare.path()).c_str());

    // The missing folder is reported and neither created nor replaced by the temporary one.
    File missingFolder(scratch.text("absent/x"));
    EXPECT_EQ(missingFolder.openTemporary(File::modeWrite).code(), omOS::kFileDoesNotExist);
}

TEST(FileTemporaries, MakeTemporaryDirectory) {
    ScratchFolder scratch;
    File folder(scratch.text("base.txt"));
    // Unlike openTemporary, this keeps nothing of the given name: "base.txt" gives way to ten
    // letters in the same folder.
    ASSERT_EQ(folder.makeTemporaryDirectory().code(), 0);
    const omOS::Filename name(folder.path());
    EXPECT_EQ(utf8(name.directory()), scratch.path());
    const std::string letters = utf8(name.fileName());
    EXPECT_EQ(letters.size(), 10u);
    // The allowed letters end at "y", so a "z" would fail; npos means that no other character was
    // found.
    EXPECT_EQ(letters.find_first_not_of("abcdefghijklmnopqrstuvwxy"), std::string::npos) << letters;
    struct stat st;
    ASSERT_EQ(::lstat(utf8(folder.path()).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

namespace {

// Serves "fake:" paths with local transports of the rest, so that its answers can be told apart.
class FakeSchemeFactory : public omOS::FileTransportFactory {
public:
    // Returning null declines a path and lets another factory answer. The call is counted before
    // that decision, so declined paths count as well.
    std::unique_ptr<omOS::FileTransport> create(const IString& path) override {
        ++asked;
        if (path.find(u"fake:") != 0) {
            return nullptr;
        }
        // Drops the five characters of "fake:", so "fake:/served" becomes "/served". The local
        // factory is a temporary, so the transport must not depend on it afterwards.
        return omOS::LocalFileTransportFactory().create(path.substr(5));
    }
    int asked = 0;
};

}  // namespace

TEST(FileFactory, PicksTransportsByPath) {
    struct Case {
        const char16_t* path;
        const char16_t* transportPath;
    };
    const Case cases[] = {
        {u"file:///home/user/x.png", u"/home/user/x.png"},
        {u"file:/x", u"/x"},
        {u"file:relative/x", u"relative/x"},
        {u"/home/user/x.png", u"/home/user/x.png"},
        {u"File:///x", u"File:///x"},  // the scheme is compared with its case
        {u"files:/x", u"files:/x"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(c.path));
        File file{IString(c.path)};
        ASSERT_TRUE(file.hasTransport());
        EXPECT_EQ(utf8(file.path()), utf8(c.transportPath));
        EXPECT_EQ(utf8(file.kindName()), "LocalFileTransport");
        EXPECT_EQ(file.separator(), u'/');
    }
    // directoryPart keeps the closing separator, whereas Filename::directory would give "/dir".
    File plain(IString(u"/dir/name.png"));
    EXPECT_EQ(utf8(plain.directoryPart()), "/dir/");
    EXPECT_EQ(utf8(plain.namePart()), "name.png");
    // Without a separator the name part is empty, not the whole text.
    EXPECT_EQ(utf8(File(IString(u"bare")).namePart()), "");

    // The factory is registered by pointer and not taken out again, so it must outlive this test;
    // a plain local would leave a dangling pointer for later Files.
    static FakeSchemeFactory fake;
    omOS::FileFactory::instance().registerTransportFactory(&fake);
    File served(IString(u"fake:/served"));
    EXPECT_EQ(utf8(served.path()), "/served");
    EXPECT_EQ(utf8(File(IString(u"/other")).path()), "/other");
    // One question for each of the two Files, so the new factory is asked about foreign paths too.
    // It comes before the local one, which would have kept the text "fake:/served". The count is
    // checked before createFile, which may ask again.
    EXPECT_EQ(fake.asked, 2);
    EXPECT_NE(omOS::FileFactory::instance().createFile(u"/x"), nullptr);
}

TEST(FileErrors, MessagesOfTheTable) {
    // Code 0 is no error, so it carries no details.
    EXPECT_EQ(omOS::makeFileError(0).details(), nullptr);
    EXPECT_EQ(message(omOS::makeFileError(1)), "Not Implemented");
    EXPECT_EQ(message(omOS::makeFileError(14)), "ErrSyscall");
    EXPECT_EQ(message(omOS::makeFileError(19)), "Cannot become the parent of a root directory");
    const omUtil::Error notImplemented = omOS::notImplementedError();
    // The code is -1 and not the 1 of the table entry with the similar text, so the two cannot be
    // compared by code.
    EXPECT_EQ(notImplemented.code(), -1);
    EXPECT_EQ(message(notImplemented), "This function is not implemented.");
}
