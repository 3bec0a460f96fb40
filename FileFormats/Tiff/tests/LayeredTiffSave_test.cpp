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

}  // namespace
