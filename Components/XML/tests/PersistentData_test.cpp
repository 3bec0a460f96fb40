// Persistent-data files: placing an IO object in the per-user data folder, the read and write
// protocols, and the registry that owns the values.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Base/DebugOutput.h"
#include "Platform/ShellFolders.h"
#include "XML/PersistentData.h"
#include "XML/XMLWriter.h"
#include "XMLTestSupport.h"

namespace {

using omString::IString;
using xmltest::utf8;
using xmltest::wide;

// Asks for the folder on each call, so it follows changes to the environment. It uses EXPECT
// because the fatal ASSERT form works only in functions that return void.
std::string dataFolder() {
    IString path;
    EXPECT_TRUE(omWinGetSpecialFolderPath(CSIDL_APPDATA, IString(), path, false));
    return utf8(path);
}

// An IO object of its own kind: root "notes", one "note" element per entry.
class NotesIO : public omPersistentDataIO {
public:
    // The leaf name may be set before there is a folder; setFolder then combines the two.
    explicit NotesIO(const char16_t* leaf = u"notes.xml") { setFileName(leaf); }

    bool write(const omPersistentDataRegistry& registry, bool, int) override {
        omXML::XMLWriter writer;
        // Fails when the object has no path. Returning here keeps elements from being written to a
        // document that was never begun.
        if (!beginWrite(writer, u"notes", u"1.0")) {
            return false;
        }
        // Entries come in the registry's order, so the same contents give the same file.
        for (auto entry = registry.begin(); entry != registry.end(); ++entry) {
            writer.startElement(u"note");
            writer.writeAttribute(u"name", entry.key());
            writer.endElement();
        }
        // The document is complete only after this call, so its result is the one that tells
        // whether writing succeeded.
        return endWrite(writer);
    }
    bool read(omPersistentDataRegistry& registry) override {
        struct Handler : omPersistentDataContentHandler {
            // Not set by a constructor, so it must be assigned before parsing starts.
            omPersistentDataRegistry* registry;
            bool startElement(const IString&, const IString& localName, const IString&,
                              const omXML::SAXAttributes& attributes) override {
                // The root "notes" also arrives here and is passed over. Each "note" hands a new
                // object to the registry, which owns it from then on; a repeated name replaces the
                // earlier entry.
                if (localName == IString(u"note")) {
                    const IString name = attributes.getValue(u"", u"name");
                    registry->replace(name, new omPersistentData(name));
                }
                return true;
            }
        } handler;
        handler.registry = &registry;
        return readWith(handler);
    }
};

// A sub-folder of the data folder of its own, removed afterwards.
class PersistentData : public testing::Test {
protected:
    void TearDown() override {
        // Also succeeds when the test made no folder. The path is asked for anew, so a test that
        // redirects the data folder must restore it before it ends.
        const std::string command = "rm -rf '" + dataFolder() + "/qs-persistent-test'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
};

TEST_F(PersistentData, SetFolderCreatesTheFolderAndItsParents) {
    NotesIO io;
    EXPECT_TRUE(io.file().isEmpty()) << "no path before setFolder";
    EXPECT_EQ(utf8(io.fileName()), "notes.xml");
    ASSERT_TRUE(io.setFolder(omOS::Filename(IString(u"qs-persistent-test/one/two"))));
    const std::string folder = dataFolder() + "/qs-persistent-test/one/two";
    EXPECT_EQ(utf8(io.file().path()), folder + "/notes.xml");
    EXPECT_TRUE(xmltest::fileExists(folder));

    // A new leaf name takes effect in the path at once, without another setFolder.
    io.setFileName(u"renamed.xml");
    EXPECT_EQ(utf8(io.file().path()), folder + "/renamed.xml") << "the folder is kept";
}

TEST_F(PersistentData, TwoFilesSideBySideWriteAndReadBack) {
    omPersistentDataRegistry registry;
    // Added in the reverse of the order expected in the file, which lists "a & c" before "b"
    // whatever the order of insertion.
    registry.replace(u"b", new omPersistentData(u"b"));
    registry.replace(u"a & c", new omPersistentData(u"a & c"));
    NotesIO notes;
    NotesIO more(u"more.xml");
    const omOS::Filename folder(IString(u"qs-persistent-test"));
    ASSERT_TRUE(notes.setFolder(folder));
    // The folder exists by now, and placing a second object in it must still succeed.
    ASSERT_TRUE(more.setFolder(folder));
    EXPECT_TRUE(notes.write(registry, false, 0));
    EXPECT_TRUE(more.write(registry, false, 0));
    // An exact listing, so a temporary file left behind by writing would fail the test.
    EXPECT_EQ(xmltest::folderEntries(dataFolder() + "/qs-persistent-test"),
              (std::vector<std::string>{"more.xml", "notes.xml"}));
    const std::string written = xmltest::readFile(utf8(notes.file().path()));
    EXPECT_EQ(written,
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<notes version=\"1.0\">\n"
              "  <note name=\"a &#38; c\"/>\n  <note name=\"b\"/>\n</notes>\n");
    EXPECT_TRUE(xmltest::xmllintAccepts(utf8(notes.file().path())));

    omPersistentDataRegistry readBack;
    EXPECT_TRUE(notes.read(readBack));
    ASSERT_EQ(readBack.size(), 2);
    EXPECT_NE(readBack.find(u"a & c"), nullptr);
}

// An IO object that could not be placed has no path: nothing is read or written anywhere, in
// particular not in the process's working folder.
TEST_F(PersistentData, AnIOObjectWithoutAFolderReadsAndWritesNothing) {
    xmltest::ScratchFolder scratch;
    // A regular file that later stands where a parent folder would be needed.
    xmltest::writeFile(scratch.file("file"), "");
    const std::string working = scratch.file("working");
    ASSERT_EQ(mkdir(working.c_str(), 0755), 0);
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // The process moves into an empty folder, so a write to a bare relative name would leave a
    // visible trace there.
    ASSERT_EQ(chdir(working.c_str()), 0);
    const char* savedHome = std::getenv("XDG_DATA_HOME");
    // Copied before setenv, which may invalidate the pointer. Afterwards savedHome serves only to
    // tell whether the variable was set.
    const std::string savedValue = savedHome ? savedHome : "";

    omPersistentDataRegistry registry;
    registry.replace(u"k", new omPersistentData(u"k"));
    NotesIO unplaced;
    EXPECT_FALSE(unplaced.write(registry, false, 0));
    EXPECT_FALSE(unplaced.read(registry));

    NotesIO failed;
    // Placed successfully first, so that the failure below has an earlier path to forget.
    ASSERT_TRUE(failed.setFolder(omOS::Filename(IString(u"qs-persistent-test"))));
    // The data folder lies below a regular file, so no folder can be made there.
    setenv("XDG_DATA_HOME", scratch.file("file/data").c_str(), 1);
    EXPECT_FALSE(failed.setFolder(omOS::Filename(IString(u"qs-persistent-test"))));
    // Restored before the checks, because TearDown needs the real data folder to find what this
    // test created.
    if (savedHome) {
        setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    EXPECT_TRUE(failed.file().isEmpty()) << "a failed setFolder forgets the earlier folder too";
    EXPECT_FALSE(failed.write(registry, false, 0));
    EXPECT_FALSE(failed.read(registry));

    EXPECT_TRUE(xmltest::folderEntries(working).empty());
    // The working folder belongs to the whole process, so it is put back for later tests, and
    // before the scratch folder goes away.
    ASSERT_EQ(chdir(previous), 0);
}

TEST_F(PersistentData, TheRegistryKeepsReplacedObjectsAlive) {
    // Counts living objects through a reference, so the counter must outlive the registry. That is
    // why it is declared outside the inner block.
    struct Counted : omPersistentData {
        explicit Counted(int& alive) : m_alive(alive) { ++m_alive; }
        ~Counted() override { --m_alive; }
        int value = 0;
        int& m_alive;
    };
    int alive = 0;
    {
        omPersistentDataRegistry registry;
        auto* first = new Counted(alive);
        registry.replace(u"key", first);
        // Handing in the pointer already stored must neither delete it nor record it twice; either
        // would make the write through "first" or the final count go wrong.
        registry.replace(u"key", first);  // the same object again: nothing changes
        registry.replace(u"key", new Counted(alive));
        EXPECT_EQ(registry.size(), 1);
        EXPECT_NE(registry.find(u"key"), first);
        // Replacing takes the object out of lookups but does not delete it, so pointers obtained
        // earlier stay valid until the registry itself is destroyed.
        first->value = 7;  // still alive
        // The current object and the replaced one.
        EXPECT_EQ(alive, 2);
        EXPECT_EQ(registry.find(u"other"), nullptr);
    }
    EXPECT_EQ(alive, 0) << "the registry deletes its objects, the replaced one too";
}

TEST_F(PersistentData, TheDebugChannelIsNamedPersistentData) {
    EXPECT_EQ(utf8(omPersistentData::debugOutput().name()), "persistentData");
    // The channel starts switched off.
    EXPECT_FALSE(omPersistentData::debugOutput().isEnabled());
}

}  // namespace
