// The XML writer: byte-exact output against golden files, the order rules of its operations,
// attached streams, and the safe replacement of files (a failed save leaves the old file).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "XML/SAXReader.h"
#include "XML/XMLWriter.h"
#include "XMLTestSupport.h"

namespace {

using omString::IString;
using omXML::XMLWriter;
using xmltest::readFile;
using xmltest::wide;

// The five characters that XML has predefined entities for, with the ampersand doubled so that two
// escapes must come out back to back. The tests put it in attributes and in text.
const IString kAwkward = u"&&<\"'>";

// The golden member names both the expected file in the data folder and the file written in the
// scratch folder. The write callback runs between writeDeclaration and close, so it must write no
// declaration and may leave elements open.
struct GoldenCase {
    const char* golden;
    std::function<void(XMLWriter&)> write;
};

TEST(XMLWriter, WritesTheGoldenFilesByteForByte) {
    const GoldenCase cases[] = {
        {"writer-nesting.xml",
         [](XMLWriter& w) {
             // The settings element is never ended here; close has to end it. The group, item,
             // empty and text elements are ended explicitly, so the file mixes both ways of
             // closing.
             w.startElement(u"settings");
             w.writeAttribute(u"version", u"1.1");
             w.startElement(u"group");
             w.writeAttribute(u"name", u"brushes");
             w.startElement(u"item");
             w.writeAttribute(u"id", u"1");
             w.writeAttribute(u"size", u"12.500000");
             w.endElement();
             w.startElement(u"item");
             w.writeAttribute(u"id", u"2");
             w.endElement();
             w.endElement();
             w.startElement(u"empty");
             w.endElement();
             w.startElement(u"text");
             // Text with blanks around it, then a text of nothing but blanks: the golden file
             // fixes how the writer treats each.
             w.writeText(u" \t Some words \n");
             w.writeText(u"   ");
             w.endElement();
             w.writeTextElement(u"title", u"  Hello & more  ");
         }},
        {"writer-escapes.xml",
         [](XMLWriter& w) {
             w.startElement(u"root");
             w.writeAttribute(u"value", kAwkward);
             // One two-byte and two three-byte UTF-8 sequences, so characters beyond ASCII are
             // compared byte for byte as well.
             w.writeAttribute(u"unicode", wide("\xC3\xA4\xE2\x82\xAC\xE6\x97\xA5"));
             w.writeText(kAwkward);
             w.writeTextElement(u"name", kAwkward);
         }},
        {"writer-single.xml",
         [](XMLWriter& w) {
             w.startElement(u"prefs");
             w.writeAttribute(u"version", u"1.1");
         }},
    };
    xmltest::ScratchFolder folder;
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.golden);
        const std::string path = folder.file(c.golden);
        // A new writer for each case, so no depth or open tag carries over from the previous
        // document.
        XMLWriter writer;
        ASSERT_TRUE(writer.open(wide(path)));
        ASSERT_TRUE(writer.writeDeclaration());
        c.write(writer);
        EXPECT_TRUE(writer.close()) << "close ends every open element";
        // readFile gives an empty string for a file it cannot open, so a missing golden file shows
        // up here as a difference, because the written file holds at least the declaration.
        EXPECT_EQ(readFile(path), readFile(xmltest::dataPath(c.golden)));
        EXPECT_TRUE(xmltest::xmllintAccepts(path));
    }
}

TEST(XMLWriter, EscapedValuesReadBackUnchanged) {
    xmltest::ScratchFolder folder;
    const std::string path = folder.file("escapes.xml");
    {
        XMLWriter writer;
        ASSERT_TRUE(writer.open(wide(path)));
        writer.writeDeclaration();
        writer.startElement(u"root");
        writer.writeAttribute(u"value", kAwkward);
        // The root element is still open at the end of this block. The writer must be gone before
        // parseFile runs below, since its destructor ends root and completes the file.
        writer.writeTextElement(u"name", kAwkward);
    }  // the destructor closes
    // Keeps the attribute value as an IString for a direct comparison, and leaves the recording of
    // events to the base class.
    struct Reader : xmltest::RecordingHandler {
        IString value;
        bool startElement(const IString& uri, const IString& localName, const IString& qName,
                          const omXML::SAXAttributes& attributes) override {
            if (localName == IString(u"root")) {
                value = attributes.getValue(u"", u"value");
            }
            // Passing the event on keeps the recording complete and lets the base class decide
            // whether parsing continues.
            return RecordingHandler::startElement(uri, localName, qName, attributes);
        }
    } handler;
    std::unique_ptr<omXML::SAXXMLReader> reader(omXML::createSAXXMLReader());
    reader->setContentHandler(&handler);
    ASSERT_TRUE(reader->parseFile(wide(path)));
    EXPECT_EQ(handler.value, kAwkward);
    // The parser may deliver one text in several pieces, so the text events are joined first. The
    // writer puts text on an indented line of its own, hence the trimming; kAwkward has no blanks
    // at its ends that this could lose.
    IString text = wide(handler.allText());
    EXPECT_EQ(text.trimLeft().trimRight(), kAwkward);
}

TEST(XMLWriter, OperationsOutOfOrderWriteNothing) {
    xmltest::ScratchFolder folder;
    const std::string path = folder.file("order.xml");
    XMLWriter writer;
    EXPECT_FALSE(writer.writeDeclaration()) << "no file";
    EXPECT_FALSE(writer.endAllElements());
    ASSERT_TRUE(writer.open(wide(path)));
    EXPECT_FALSE(writer.open(wide(path))) << "a file is already set";
    EXPECT_FALSE(writer.startElement(u"a")) << "before the declaration";
    EXPECT_FALSE(writer.writeTextElement(u"a", u"x"));
    EXPECT_FALSE(writer.writeText(u"x"));
    EXPECT_FALSE(writer.endElement());
    // The refused startElement must not have been counted, or close would later write an end tag
    // for an element that never began.
    EXPECT_EQ(writer.depth(), 0);
    EXPECT_TRUE(writer.writeDeclaration());
    EXPECT_FALSE(writer.writeDeclaration());
    EXPECT_FALSE(writer.writeAttribute(u"k", u"v")) << "no start tag open";
    EXPECT_TRUE(writer.startElement(u"a"));
    EXPECT_TRUE(writer.writeText(u"x"));
    EXPECT_FALSE(writer.writeAttribute(u"k", u"v")) << "the start tag was closed by the text";
    EXPECT_FALSE(writer.detach()) << "not an attached stream";
    // Ends the element a that is still open, then closes the file. The second close fails because
    // the writer no longer has a file.
    EXPECT_TRUE(writer.close());
    EXPECT_FALSE(writer.close());
    // The exact bytes show that the refused calls left no trace: one declaration, one element, one
    // x and no attribute k. Text is indented by two spaces for each open element.
    EXPECT_EQ(readFile(path),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<a>\n  x\n</a>\n");

    // The same writer writes a second document after close.
    const std::string second = folder.file("second.xml");
    ASSERT_TRUE(writer.open(wide(second)));
    EXPECT_TRUE(writer.writeDeclaration());
    EXPECT_TRUE(writer.startElement(u"b"));
    EXPECT_TRUE(writer.close());
    EXPECT_TRUE(xmltest::xmllintAccepts(second));
}

TEST(XMLWriter, AnAttachedStreamStaysTheCallers) {
    char* buffer = nullptr;
    std::size_t size = 0;
    // The C library sets buffer and size only when the stream is flushed or closed, so they are
    // read after fclose, and the caller frees the buffer.
    std::FILE* stream = open_memstream(&buffer, &size);
    ASSERT_NE(stream, nullptr);
    {
        XMLWriter writer;
        EXPECT_FALSE(writer.attach(nullptr));
        ASSERT_TRUE(writer.attach(stream));
        // Attaching the stream already in use succeeds and changes nothing, while a different
        // stream is refused as long as one is attached.
        EXPECT_TRUE(writer.attach(stream));
        EXPECT_FALSE(writer.attach(stdout));
        writer.writeDeclaration();
        writer.startElement(u"a");
        writer.startElement(u"b");
        EXPECT_FALSE(writer.close()) << "a borrowed stream is not closed";
        // Elements a and b were never ended by the test, yet the output compared below has both
        // complete by the time the second document starts.
        EXPECT_TRUE(writer.detach());
        EXPECT_FALSE(writer.hasFile());
        // A second document on the same stream, left attached: the destructor detaches.
        ASSERT_TRUE(writer.attach(stream));
        writer.writeDeclaration();
        writer.startElement(u"c");
    }
    ASSERT_GE(std::fputs("end\n", stream), 0) << "the stream is still open";
    std::fclose(stream);
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    EXPECT_EQ(std::string(buffer, size), declaration + "<a>\n  <b/>\n</a>\n" + declaration + "<c/>\nend\n");
    std::free(buffer);

    // A stream whose writes fail reports it when detached.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    XMLWriter writer;
    ASSERT_TRUE(writer.attach(full));
    writer.writeDeclaration();
    writer.startElement(u"a");
    // Standard I/O buffers such short output, so the error may appear only when the buffer is
    // flushed. That is why the results of the two writes above are not checked and detach must
    // report the failure.
    EXPECT_FALSE(writer.detach());
    std::fclose(full);
}

// --- Safe replacement ----------------------------------------------------------------------------

const std::string kOld = "<old/>\n";

// Writes a document of about count elements to path.
bool writeDocument(const std::string& path, int count) {
    // The results of the single writes are ignored on purpose: a failure in any of them has to
    // come out of close, whose result the callers test.
    XMLWriter writer;
    if (!writer.open(wide(path))) {
        return false;
    }
    writer.writeDeclaration();
    writer.startElement(u"root");
    for (int i = 0; i < count; ++i) {
        writer.startElement(u"entry");
        writer.writeAttribute(u"name", u"a reasonably long value that fills the file quickly");
        writer.endElement();
    }
    return writer.close();
}

TEST(XMLWriter, ASaveReplacesTheFileOnlyWhenItSucceeded) {
    xmltest::ScratchFolder folder;
    const std::string path = folder.file("prefs.xml");
    xmltest::writeFile(path, kOld);
    // Set explicitly so the check below does not depend on the umask of the test run.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(writeDocument(path, 3));
    EXPECT_TRUE(xmltest::xmllintAccepts(path));
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the replaced file keeps its permissions";
    EXPECT_EQ(xmltest::folderEntries(folder.path()), std::vector<std::string>{"prefs.xml"});

    // Saving through a symbolic link writes the file it points to and keeps the link.
    const std::string link = folder.file("link.xml");
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    ASSERT_TRUE(writeDocument(link, 1));
    struct stat linkInfo;
    // lstat looks at the link itself; stat would follow it and report the regular file.
    ASSERT_EQ(lstat(link.c_str(), &linkInfo), 0);
    EXPECT_TRUE(S_ISLNK(linkInfo.st_mode));
    const std::string written = readFile(path);
    EXPECT_NE(written.find("<entry"), std::string::npos);
    // The first and last match coincide only when there is exactly one entry, which tells this
    // save from the earlier one with three. The check before it rules out no match at all, where
    // both searches would also return the same value.
    EXPECT_EQ(written.find("<entry"), written.rfind("<entry")) << "the one-entry document";
    EXPECT_EQ(xmltest::folderEntries(folder.path()), (std::vector<std::string>{"link.xml", "prefs.xml"}));
}

TEST(XMLWriter, AFullDiskLeavesTheOldFileIntact) {
    xmltest::ScratchFolder folder;
    const std::string path = folder.file("prefs.xml");
    xmltest::writeFile(path, kOld);

    // A file-size limit makes every write past 4 KiB fail as a full disk would.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with an error the writer can report.
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so the process can raise it again without special rights.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The 51-character value alone makes 2000 entries exceed 100,000 bytes, far above the 4096
    // allowed.
    const bool saved1 = writeDocument(path, 2000);
    // The limit applies to the whole process, so it is lifted before any expectation can fail and
    // write output of its own.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved1);
    EXPECT_EQ(readFile(path), kOld);
    EXPECT_EQ(xmltest::folderEntries(folder.path()), std::vector<std::string>{"prefs.xml"})
        << "the temporary file is removed";
}

TEST(XMLWriter, AFolderThatCannotTakeTheFileLeavesEverythingAsItWas) {
    xmltest::ScratchFolder folder;
    // The target is a folder: the rename over it fails at close.
    const std::string taken = folder.file("taken.xml");
    ASSERT_EQ(mkdir(taken.c_str(), 0755), 0);
    EXPECT_FALSE(writeDocument(taken, 1));
    EXPECT_EQ(xmltest::folderEntries(folder.path()), std::vector<std::string>{"taken.xml"});
    // The parent folder does not exist, so this save already fails at open.
    EXPECT_FALSE(writeDocument(folder.file("missing/prefs.xml"), 1));

    // The checks above hold for any user; those below rely on permission bits, which the
    // super-user bypasses.
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not stop the super-user";
    }
    const std::string locked = folder.file("locked");
    ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
    xmltest::writeFile(locked + "/prefs.xml", kOld);
    // The file itself stays writable, but its folder accepts no new entries, so no temporary file
    // can be created beside it. ScratchFolder restores the permissions before it deletes the tree.
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    EXPECT_FALSE(writeDocument(locked + "/prefs.xml", 1));
    EXPECT_EQ(readFile(locked + "/prefs.xml"), kOld);
    EXPECT_EQ(xmltest::folderEntries(locked), std::vector<std::string>{"prefs.xml"});

    // A read-only file in a writable folder is not replaced either.
    const std::string readOnly = folder.file("read-only.xml");
    xmltest::writeFile(readOnly, kOld);
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    // A rename needs write permission on the folder and not on the file it replaces, so the folder
    // alone would not stop this save.
    EXPECT_FALSE(writeDocument(readOnly, 1));
    EXPECT_EQ(readFile(readOnly), kOld);
}

// A save killed while it wrote leaves ".<name>.XXXXXX"; the next save of that target removes such
// files once they are older than any save in progress, and nothing else.
TEST(XMLWriter, ASaveRemovesTheStaleTemporaryFilesOfItsTarget) {
    xmltest::ScratchFolder folder;
    // Creates a partial file and sets both its access and modification time back by ageSeconds. An
    // assertion that fails in here leaves only the lambda, not the test.
    const auto make = [&](const std::string& name, int ageSeconds) {
        const std::string path = folder.file(name);
        xmltest::writeFile(path, "<partial");
        const timespec times[2] = {{time(nullptr) - ageSeconds, 0}, {time(nullptr) - ageSeconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    };
    // This file and the next are the only two the save may remove: a leading dot, the target's
    // name, a dot and six letters or digits, and an age of at least 120 seconds.
    make(".prefs.xml.Ab12Cd", 120);
    make(".prefs.xml.zzzzzz", 3600 * 24);
    make(".prefs.xml.Yx98Wv", 5);  // a save that may still be running
    make(".prefs.xml.Ab1", 120);   // not the temporary pattern
    make(".prefs.xml.Ab-2Cd", 120);
    make(".prefs.xml.Ab12Cd.bak", 120);
    make(".other.xml.Ab12Cd", 120);  // another target's
    make("prefs.xml.Ab12Cd", 120);
    // The suffixes Folder and Link01 both have six letters or digits, but the entries are a folder
    // and a symbolic link, not regular files. Both must remain.
    ASSERT_EQ(mkdir(folder.file(".prefs.xml.Folder").c_str(), 0700), 0);
    ASSERT_EQ(symlink(folder.file("prefs.xml").c_str(), folder.file(".prefs.xml.Link01").c_str()), 0);

    ASSERT_TRUE(writeDocument(folder.file("prefs.xml"), 1));
    // Eight files, a folder and a link were made; two files go and the saved prefs.xml is added,
    // which leaves nine names, in byte order as folderEntries sorts them.
    EXPECT_EQ(xmltest::folderEntries(folder.path()),
              (std::vector<std::string>{".other.xml.Ab12Cd", ".prefs.xml.Ab-2Cd", ".prefs.xml.Ab1",
                                        ".prefs.xml.Ab12Cd.bak", ".prefs.xml.Folder", ".prefs.xml.Link01",
                                        ".prefs.xml.Yx98Wv", "prefs.xml", "prefs.xml.Ab12Cd"}));
}

}  // namespace
