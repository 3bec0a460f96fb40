// What a save leaves on disk: the document's permissions, no temporary files of the program's own,
// the check run before the target is replaced, and documents reached through symbolic links.

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "TiffTestSupport.h"

using namespace tifftest;
using Handle = omPaintManagerAccess::Handle;

namespace {

class LayeredTiffSave : public ::testing::Test {
protected:
    void SetUp() override {
        path = folder.file("document.tif");
        doc.addLayer(patternLayer(0, 0, 30, 20, 1));
        doc.addLayer(patternLayer(5, 5, 10, 10, 2));
        composite = patternImage(30, 20, 3);
    }
    bool save(const std::string& target) {
        omImageFileDescriptor descriptor;
        descriptor.setImage(composite.get());
        descriptor.fileName = wide(target);
        descriptor.layerStack = 0;
        return plugin->write(descriptor);
    }
    mode_t modeOf(const std::string& file) {
        struct stat info = {};
        stat(file.c_str(), &info);
        return info.st_mode & 07777;
    }

    TempFolder folder;
    std::string path;
    FakeDocument doc;
    om::RefPtr<ilKVMemoryImg> composite;
    om::RefPtr<omLayeredTiffIO> plugin{omLayeredTiffIO::instance()};
};

// A save keeps the permissions of the document it replaces; a new document gets those the user's
// file mask gives any new file.
TEST_F(LayeredTiffSave, KeepsTheDocumentsPermissions) {
    for (const mode_t mode : {mode_t(0644), mode_t(0640), mode_t(0604), mode_t(0664)}) {
        SCOPED_TRACE(mode);
        writeBytes(path, "old");
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(save(path));
        EXPECT_EQ(modeOf(path), mode);
    }
    for (const mode_t mask : {mode_t(022), mode_t(027), mode_t(077)}) {
        SCOPED_TRACE(mask);
        unlink(path.c_str());
        const mode_t previous = umask(mask);
        const bool saved = save(path);
        umask(previous);
        ASSERT_TRUE(saved);
        EXPECT_EQ(modeOf(path), 0666 & ~mask);
    }
}

// A save killed while it wrote leaves its temporary file behind; the next save or open of the document
// removes such files of the program's own pattern, and only those no save is writing (locked).
TEST_F(LayeredTiffSave, StaleTemporariesGoAtTheNextSaveOrOpen) {
    const std::vector<std::string> stale = {".document.tif.AbC123", ".document.tif.zzzzzz"};
    const std::vector<std::string> kept = {".document.tif.AbC12", ".document.tif.AbC1234", ".document.tif.Ab-123",
                                           ".other.tif.AbC123",   "document.tif.AbC123",   ".document.tif.AbC123.bak"};
    ASSERT_TRUE(save(path));
    for (const bool byOpen : {false, true}) {
        SCOPED_TRACE(byOpen ? "open" : "save");
        for (const std::string& name : stale) {
            writeBytes(folder.file(name), "left by a killed save");
        }
        for (const std::string& name : kept) {
            writeBytes(folder.file(name), "not ours to remove");
        }
        // A temporary a save is still writing holds its lock.
        writeBytes(folder.file(".document.tif.Busy01"), "being written");
        const int busy = open(folder.file(".document.tif.Busy01").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(busy, 0);
        ASSERT_EQ(flock(busy, LOCK_EX), 0);
        if (byOpen) {
            FakeDocument read;
            omImageFileDescriptor in;
            in.fileName = wide(path);
            in.layerStack = 0;
            ASSERT_TRUE(plugin->readDocument(in));
        } else {
            ASSERT_TRUE(save(path));
        }
        close(busy);
        for (const std::string& name : stale) {
            EXPECT_NE(access(folder.file(name).c_str(), F_OK), 0) << name;
        }
        for (const std::string& name : kept) {
            EXPECT_EQ(access(folder.file(name).c_str(), F_OK), 0) << name;
        }
        EXPECT_EQ(access(folder.file(".document.tif.Busy01").c_str(), F_OK), 0);
        unlink(folder.file(".document.tif.Busy01").c_str());
    }
}

// A document that changes while it is saved: the check after the write no longer matches it.
class ChangingDocument : public FakeDocument {
public:
    int32_t GetLayerCount(int32_t stack) override { return FakeDocument::GetLayerCount(stack) + (asked++ > 0 ? 1 : 0); }
    int asked = 0;
};

std::string folderListing(const TempFolder& folder) {
    return run("ls -A '" + folder.path() + "'");
}

// With the check asked for, the written file is checked before it replaces the document: a file that
// fails the check leaves the old document and nothing else.
TEST_F(LayeredTiffSave, TheCheckRunsBeforeTheDocumentIsReplaced) {
    for (const bool changing : {false, true}) {
        SCOPED_TRACE(changing ? "failing check" : "passing check");
        writeBytes(path, "the old document");
        std::unique_ptr<FakeDocument> changed;
        if (changing) {
            changed = std::make_unique<ChangingDocument>();
            changed->addLayer(patternLayer(0, 0, 30, 20, 1));
        }
        omImageFileDescriptor descriptor;
        descriptor.setImage(composite.get());
        descriptor.fileName = wide(path);
        descriptor.layerStack = 0;
        descriptor.verifyWrite = true;
        EXPECT_EQ(plugin->write(descriptor), !changing);
        EXPECT_EQ(readBytes(path) == "the old document", changing);
        EXPECT_EQ(folderListing(folder), "document.tif\n");
    }
}

// Saving through a symbolic link writes the file it names, however it names it, and keeps the link.
TEST_F(LayeredTiffSave, SavingThroughALinkWritesTheLinkedFile) {
    ASSERT_EQ(mkdir(folder.file("real").c_str(), 0755), 0);
    const struct {
        const char* what;
        std::string link, points, file;
    } cases[] = {
        {"relative", folder.file("relative.tif"), "real/one.tif", folder.file("real/one.tif")},
        {"absolute", folder.file("absolute.tif"), folder.file("real/two.tif"), folder.file("real/two.tif")},
        {"a chain", folder.file("chain.tif"), "relative.tif", folder.file("real/one.tif")},
        {"dangling", folder.file("dangling.tif"), "real/new.tif", folder.file("real/new.tif")},
    };
    writeBytes(folder.file("real/one.tif"), "old one");
    writeBytes(folder.file("real/two.tif"), "old two");
    chmod(folder.file("real/two.tif").c_str(), 0640);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(symlink(c.points.c_str(), c.link.c_str()), 0);
        const mode_t before = access(c.file.c_str(), F_OK) == 0 ? modeOf(c.file) : 0666 & ~mode_t(022);
        const mode_t mask = umask(022);
        ASSERT_TRUE(save(c.link));
        umask(mask);
        struct stat info = {};
        ASSERT_EQ(lstat(c.link.c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode));
        char buffer[512] = {};
        ASSERT_GT(readlink(c.link.c_str(), buffer, sizeof(buffer) - 1), 0);
        EXPECT_EQ(std::string(buffer), c.points);
        EXPECT_EQ(readBytes(c.file).substr(0, 2), "II");  // the new document
        EXPECT_EQ(modeOf(c.file), before);
    }
    EXPECT_EQ(run("ls -A '" + folder.file("real") + "'"), "new.tif\none.tif\ntwo.tif\n");
    // Opening through the link clears what a killed save left beside the linked file.
    writeBytes(folder.file("real/.one.tif.Killed"), "left by a killed save");
    FakeDocument read;
    omImageFileDescriptor in;
    in.fileName = wide(folder.file("chain.tif"));
    in.layerStack = 0;
    ASSERT_TRUE(plugin->readDocument(in));
    EXPECT_EQ(run("ls -A '" + folder.file("real") + "'"), "new.tif\none.tif\ntwo.tif\n");
}

}  // namespace
