// The auto-save folder written from a real paint-manager stack and read back into a fresh one: a rich stack
// comes back exactly, the folder has the layout readers expect, a second save rewrites only what changed
// and drops what went away, and a damaged folder gives back everything that is still whole.

#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fstream>
#include <functional>
#include <regex>

#include "AutoSave/Recovery/AutoSaveFiles.h"
#include "AutoSave/Recovery/AutoSaveIO.h"
#include "AutoSave/Recovery/AutoSaveRestoreManager.h"
#include "Engine/PaintManager/tests/PaintManagerTestHost.h"
#include "FileFormats/Framework/PaintManagerAccessImpl.h"
#include "FileFormats/Tiff/tests/TiffTestSupport.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Session/Documents/StillDocument.h"

using namespace tifftest;

namespace {

omString::IString text(const char* s) { return omString::IString(s, omString::kUTF8Encoding); }

struct Seen {
    bool isGroup = false;
    std::string name;
    bool visible = true, locked = false, preserve = false, clipping = false;
    float opacity = 1;
    int32_t blend = 0, label = 0, flags = 0, parentIndex = 0, depth = 0;
    omUUID uuid;
    ilTile box;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> labelPixels;
};

std::vector<Seen> describe(omPaintManagerAccess& access, int32_t stack) {
    omLayerList entries;
    access.iterateLayers(stack, entries);
    std::vector<Seen> seen;
    for (const omLayerEntry& entry : entries) {
        if (entry.handle == 0)
            continue;
        const omPaintManagerAccess::Handle h = entry.handle;
        Seen s;
        s.isGroup = access.IsLayerGroup(stack, h);
        s.name = access.GetLayerName(stack, h).asUTF8();
        s.visible = access.IsLayerVisible(stack, h);
        s.locked = access.IsLayerLocked(stack, h);
        s.preserve = access.GetLayerPreserveTransparency(stack, h);
        s.clipping = access.IsLayerClippingMask(stack, h);
        s.opacity = access.GetLayerOpacity(stack, h);
        s.blend = access.GetLayerBlendMode(stack, h);
        s.label = access.GetLayerColorLabel(stack, h);
        s.flags = access.GetLayerFlags(stack, h);
        s.parentIndex = access.GetLayerIndex(stack, access.GetLayerParentGroup(stack, h));
        s.depth = entry.depth;
        s.uuid = access.GetLayerUuid(stack, h);
        int32_t x = 0, y = 0;
        if (om::RefPtr<ilSmartImage> image = access.GetLayerImage(stack, h, x, y)) {
            const ilTile local = boundsOf(image.get());
            s.box = ilTile{local.x + x, local.y + y, 0, local.nx, local.ny, 1};
            s.pixels = pixelsOf(image.get(), local.x, local.y, local.nx, local.ny);
        }
        if (om::RefPtr<ilImage> label = access.GetLayerLabelImage(stack, h))
            s.labelPixels = pixelsOf(label.get(), 0, 0, label->getWidth(), label->getHeight());
        seen.push_back(std::move(s));
    }
    return seen;
}

void expectSame(const std::vector<Seen>& want, const std::vector<Seen>& got) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < got.size(); ++k) {
        SCOPED_TRACE(want[k].name);
        EXPECT_EQ(got[k].isGroup, want[k].isGroup);
        EXPECT_EQ(got[k].name, want[k].name);
        EXPECT_EQ(got[k].visible, want[k].visible);
        EXPECT_EQ(got[k].locked, want[k].locked);
        EXPECT_EQ(got[k].preserve, want[k].preserve);
        EXPECT_EQ(got[k].clipping, want[k].clipping);
        EXPECT_NEAR(got[k].opacity, want[k].opacity, 0.0005);
        EXPECT_EQ(got[k].blend, want[k].blend);
        EXPECT_EQ(got[k].label, want[k].label);
        EXPECT_EQ(got[k].flags, want[k].flags);
        EXPECT_EQ(got[k].parentIndex, want[k].parentIndex);
        EXPECT_EQ(got[k].depth, want[k].depth);
        EXPECT_TRUE(got[k].uuid == want[k].uuid);
        EXPECT_EQ(got[k].box.x, want[k].box.x);
        EXPECT_EQ(got[k].box.y, want[k].box.y);
        EXPECT_EQ(got[k].box.nx, want[k].box.nx);
        EXPECT_EQ(got[k].box.ny, want[k].box.ny);
        EXPECT_TRUE(got[k].pixels == want[k].pixels);
        EXPECT_TRUE(got[k].labelPixels == want[k].labelPixels);
    }
}

ino_t inodeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

std::string slurp(const std::string& path) { return readBytes(path); }

class AutoSaveFolder : public ::testing::Test {
protected:
    void SetUp() override {
        installPaintManagerAccess();
        access = paintManagerAccess();
        TpStillDocument::setDataFolderForTesting(wide(folder.path()));
        source = pm.CreateLayerStack(nullptr);
        target = pm.CreateLayerStack(nullptr);
    }
    void TearDown() override {
        TpStillDocument::setDataFolderForTesting(omString::IString());
        setPaintManagerAccess(nullptr);
        ::unsetenv("QSP_AUTORESTORE_OFF");
    }

    LayerStack& stackOf(int32_t slot) { return *pm.GetLayerStack(slot); }
    int32_t indexOf(int32_t slot, int64_t handle) { return stackOf(slot).IndexOfHandle(handle, true); }

    int64_t addPaint(int32_t slot, const char* name, int32_t x, int32_t y, int32_t w, int32_t h, int32_t seed,
                     int64_t group = 0) {
        LayerStack& stack = stackOf(slot);
        om::RefPtr<ilSmartImage> image = patternLayer(x, y, w, h, seed);
        const int32_t index = group != 0 ? stack.GroupChildCount(group, false) : stack.LayerCount(false);
        stack.AddLayer(image.get(), nullptr, false, false, false, false, 0, index, false, 0, 0, false, group, false);
        Layer* layer = stack.currentLayer.get();
        layer->SetName(text(name));
        return layer->handle;
    }

    bool save(bool forced = false) {
        TpAutoSaveIO writer(source, text("/home/someone/picture.tif"));
        const bool started = writer.save(forced);
        writer.waitForFinished();
        return started && writer.succeeded();
    }

    TpAutoSaveIO::CanvasSize restore() {
        TpAutoSaveIO reader(target, omString::IString());
        return reader.restore();
    }

    std::string frameFolder() const { return folder.file("Autosave/0"); }
    std::string layerFile(int64_t handle) {
        return frameFolder() + "/" + autoSaveIdText(pm.GetLayerUUID(handle, source)).c_str();
    }

    // A stack with every kind of layer the folder keeps.
    void buildRichStack() {
        background = addPaint(source, "Background", 0, 0, 300, 600, 1);
        clipped = addPaint(source, "Clipped \u00e9", 100, 50, 120, 77, 2);
        pm.SetLayerOpacity(0.5f, indexOf(source, clipped), source);
        pm.SetLayerBlendMode(3, clipped, source);
        pm.SetLayerColorLabel(4, indexOf(source, clipped), source);
        pm.SetLayerPreserveTransparency(1, indexOf(source, clipped), source);
        pm.SetLayerClippingMask(true, indexOf(source, clipped), source, true);
        pm.SetLayerLocked(true, indexOf(source, clipped), source);
        hidden = addPaint(source, "Hidden", 10, 200, 40, 30, 4);
        pm.SetLayerVisible(false, indexOf(source, hidden), source, 1);
        group = stackOf(source).AddLayerGroup(text("Group"), 0, stackOf(source).LayerCount(false), false);
        labelled = addPaint(source, "Labelled", 150, 150, 50, 40, 5, group);
        om::RefPtr<ilKVMemoryImg> label = patternImage(40, 30, 6);
        stackOf(source).FindLayerByHandle(labelled)->SetLabelImage(label.get());
        inner = stackOf(source).AddLayerGroup(text("Inner group"), group, stackOf(source).GroupChildCount(group, false),
                                              false);
        deep = addPaint(source, "Deep", 0, 100, 80, 30, 7, inner);
        moved = addPaint(source, "Moved", 200, 10, 60, 50, 8);
        pm.SetLayerPosition(Transform2D{}, 30, 20, indexOf(source, moved), source, false, true);
        pm.SetCurrentLayer(indexOf(source, hidden), source, false, false, true);
        pm.SetBackgroundColor(PaintColor{0.2f, 0.4f, 0.6f, 1.0f}, false, source, false);
    }

    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
    omPaintManagerAccess* access = nullptr;
    int32_t source = -1;
    int32_t target = -1;
    TempFolder folder;
    int64_t background = 0, clipped = 0, hidden = 0, group = 0, labelled = 0, inner = 0, deep = 0, moved = 0;
};

TEST_F(AutoSaveFolder, ARichStackComesBackExactly) {
    buildRichStack();
    const std::vector<Seen> before = describe(*access, source);
    ASSERT_EQ(before.size(), 8u);
    ASSERT_TRUE(save());

    addPaint(target, "Stray", 0, 0, 5, 5, 99);  // replaced by the restore
    const TpAutoSaveIO::CanvasSize size = restore();
    EXPECT_EQ(size[2], 1);
    EXPECT_EQ(size[3], 4);
    EXPECT_GT(size[0], 0);
    expectSame(before, describe(*access, target));
    EXPECT_EQ(access->GetCurrentLayerIndex(target), access->GetCurrentLayerIndex(source));
    EXPECT_EQ(access->GetBackgroundColor(target).toPixel32(), (PaintColor{0.2f, 0.4f, 0.6f, 1.0f}).toPixel32());
    EXPECT_FALSE(access->IsBackgroundVisible(target));

    // The restore reads "Autosave" only; nothing of a save in progress is left beside it.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder.file("Autosave_temp"))));
    omString::IString name;
    int32_t type = -1;
    ASSERT_TRUE(TpAutoSaveIO::readRestoreInfo(name, type));
    EXPECT_STREQ(name.asUTF8(), "/home/someone/picture.tif");
    EXPECT_EQ(type, 0);
    ::setenv("QSP_AUTORESTORE_OFF", "", 1);
    EXPECT_FALSE(TpAutoSaveIO::readRestoreInfo(name, type));
}

TEST_F(AutoSaveFolder, TheFolderHasTheIndexesAndOneStripedFilePerLayer) {
    buildRichStack();
    ASSERT_TRUE(save());
    const std::string index = slurp(folder.file("Autosave/index"));
    EXPECT_NE(index.find("<document version=\"1\" type=\"0\" name=\"/home/someone/picture.tif\">"), std::string::npos)
        << index;
    EXPECT_NE(index.find("<frame id=\"0\"/>"), std::string::npos) << index;
    EXPECT_EQ(index.find("animation"), std::string::npos);
    const std::string frame = slurp(frameFolder() + "/index");
    EXPECT_NE(frame.find("<frame index=\"0\"/>"), std::string::npos) << frame;
    EXPECT_NE(frame.find("bg_color_on=\"0\""), std::string::npos) << frame;
    // Members come before their group; the group's own identifier is the members' parent.
    const std::string groupId = autoSaveIdText(pm.GetLayerUUID(group, source)).c_str();
    const std::string labelledId = autoSaveIdText(pm.GetLayerUUID(labelled, source)).c_str();
    const size_t member = frame.find("id=\"" + labelledId + "\" parent=\"" + groupId + "\"");
    ASSERT_NE(member, std::string::npos) << frame;
    EXPECT_LT(member, frame.find("id=\"" + groupId + "\""));
    EXPECT_EQ(QDir(QString::fromStdString(frameFolder())).entryList(QDir::Files).size(), 9);  // 8 layers, index

    struct Expect {
        int64_t* handle;
        uint32_t width, height, rowsPerStrip, strips;
    };
    for (const Expect& e : {Expect{&background, 300, 600, 256, 3}, Expect{&group, 1, 1, 1, 1},
                            Expect{&deep, 80, 30, 30, 1}}) {
        TIFF* tiff = TIFFOpen(layerFile(*e.handle).c_str(), "r");
        ASSERT_NE(tiff, nullptr);
        uint32_t width = 99, height = 99, rows = 0;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
        EXPECT_EQ(width, e.width);
        EXPECT_EQ(height, e.height);
        EXPECT_EQ(rows, e.rowsPerStrip);
        EXPECT_EQ(TIFFNumberOfStrips(tiff), e.strips);
        char* software = nullptr;
        ASSERT_EQ(TIFFGetField(tiff, TIFFTAG_SOFTWARE, &software), 1);
        EXPECT_STREQ(software, autoSaveSoftwareId);
        TIFFClose(tiff);
    }
    const std::string info = run("tiffinfo '" + layerFile(labelled) + "' 2>&1");
    EXPECT_NE(info.find("Compression Scheme: LZW"), std::string::npos) << info;
    EXPECT_NE(info.find("Compression Scheme: AdobeDeflate"), std::string::npos) << info;  // the label page
}

TEST_F(AutoSaveFolder, ASecondSaveRewritesOnlyWhatChangedAndDropsWhatWentAway) {
    buildRichStack();
    ASSERT_TRUE(save());
    const ino_t backgroundFile = inodeOf(layerFile(background));
    const ino_t hiddenFile = inodeOf(layerFile(hidden));
    const ino_t deepFile = inodeOf(layerFile(deep));
    const ino_t labelledFile = inodeOf(layerFile(labelled));
    const std::string movedFile = layerFile(moved);
    ASSERT_NE(backgroundFile, 0u);

    // Nothing changed: nothing is written, the folder stays as it was.
    ASSERT_TRUE(save());
    EXPECT_EQ(inodeOf(layerFile(background)), backgroundFile);

    pm.SetLayerOpacity(0.25f, indexOf(source, hidden), source);
    pm.SetLayerName(text("Deeper"), indexOf(source, deep), source);
    ASSERT_TRUE(save());
    EXPECT_EQ(inodeOf(layerFile(background)), backgroundFile);  // carried over, not rewritten
    EXPECT_NE(inodeOf(layerFile(hidden)), hiddenFile);
    EXPECT_NE(inodeOf(layerFile(deep)), deepFile);
    // The renamed layer's group is written whole; the group around that group is not.
    EXPECT_EQ(inodeOf(layerFile(labelled)), labelledFile);

    pm.SetCurrentLayer(indexOf(source, moved), source, false, false, true);
    pm.DeleteCurrentLayer(source);
    ASSERT_EQ(stackOf(source).FindLayerByHandle(moved), nullptr);
    ASSERT_TRUE(save());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(movedFile)));

    expectSame(describe(*access, source), (restore(), describe(*access, target)));
}

// One damage per case to a good folder of three layers; the rest comes back, and nothing crashes.
TEST_F(AutoSaveFolder, ADamagedFolderGivesBackWhatIsWhole) {
    const int64_t a = addPaint(source, "A", 0, 0, 100, 100, 1);
    group = stackOf(source).AddLayerGroup(text("G"), 0, stackOf(source).LayerCount(false), false);
    const int64_t b = addPaint(source, "B", 10, 10, 50, 60, 2, group);
    ASSERT_TRUE(save());
    const std::string aFile = layerFile(a), bFile = layerFile(b), gFile = layerFile(group);
    const std::string aId = autoSaveIdText(pm.GetLayerUUID(a, source)).c_str();
    const std::string bId = autoSaveIdText(pm.GetLayerUUID(b, source)).c_str();
    const std::string gId = autoSaveIdText(pm.GetLayerUUID(group, source)).c_str();
    const std::string good = folder.file("good");
    ASSERT_EQ(std::system(("cp -a '" + folder.file("Autosave") + "' '" + good + "'").c_str()), 0);
    auto editIndex = [&](const std::function<void(std::string&)>& edit) {
        std::string index = slurp(frameFolder() + "/index");
        edit(index);
        writeBytes(frameFolder() + "/index", index);
    };
    auto setTag = [](const std::string& path, const std::function<void(TIFF*)>& change) {
        TIFF* tiff = TIFFOpen(path.c_str(), "r+");
        ASSERT_NE(tiff, nullptr);
        change(tiff);
        TIFFRewriteDirectory(tiff);
        TIFFClose(tiff);
    };

    struct Case {
        const char* what;
        std::function<void()> damage;
        std::vector<std::string> names;  // what comes back, bottom first; empty: nothing
    };
    const std::vector<Case> cases = {
        {"missing layer file", [&] { ::unlink(aFile.c_str()); }, {"B", "G"}},
        {"truncated layer file", [&] { ::truncate(aFile.c_str(), 300); }, {"B", "G"}},
        {"wrong software", [&] { setTag(aFile, [](TIFF* t) { TIFFSetField(t, TIFFTAG_SOFTWARE, "other"); }); },
         {"B", "G"}},
        {"rows per strip 0", [&] { setTag(aFile, [](TIFF* t) { TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 0); }); },
         {"A", "B", "G"}},
        {"huge size", [&] { setTag(aFile, [](TIFF* t) { TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 1u << 30); }); },
         {"B", "G"}},
        {"unicode name of count 0",
         [&] {
             setTag(bFile, [](TIFF* t) {
                 uint16_t none[1] = {0};
                 TIFFSetField(t, omLayeredTiffIO::kLayerUnicodeNameTag, 0, none);
             });
         },
         {"A", "B", "G"}},
        {"symbolic link in place of a file",
         [&] {
             ::unlink(aFile.c_str());
             ASSERT_EQ(::symlink((good + "/0/" + aId).c_str(), aFile.c_str()), 0);
         },
         {"B", "G"}},
        {"missing frame folder", [&] { QDir(QString::fromStdString(frameFolder())).removeRecursively(); }, {}},
        {"unparsable frame index", [&] { writeBytes(frameFolder() + "/index", "<content><frame"); }, {}},
        {"canvas beyond the limits",
         [&] { editIndex([](std::string& s) { s = std::regex_replace(s, std::regex("nx=\"\\d+\""), "nx=\"90000\""); }); },
         {}},
        {"duplicate identifiers",
         [&] {
             editIndex([&](std::string& s) {
                 const std::string entry = "<layer id=\"" + aId + "\" _name=\"A\"/>";
                 s.replace(s.find("<layers>") + 8, 0, "\n      " + entry + "\n      " + entry);
             });
         },
         {"A", "B", "G"}},
        {"parent cycle",
         [&] {
             editIndex([&](std::string& s) {
                 s.replace(s.find("id=\"" + gId + "\""), 4 + gId.size() + 1, "id=\"" + gId + "\" parent=\"" + bId + "\"");
             });
         },
         {"A", "B", "G"}},
        {"index listing an absent layer",
         [&] {
             editIndex([&](std::string& s) {
                 s.replace(s.find("<layers>") + 8, 0, "\n      <layer id=\"01234567-89abcdef-01234567-89abcdef\" _name=\"X\"/>");
             });
         },
         {"A", "B", "G"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(QString::fromStdString(folder.file("Autosave"))).removeRecursively();
        ASSERT_EQ(std::system(("cp -a '" + good + "' '" + folder.file("Autosave") + "'").c_str()), 0);
        c.damage();
        pm.RemoveAllLayers(target);
        addPaint(target, "Stray", 0, 0, 5, 5, 99);
        const TpAutoSaveIO::CanvasSize size = restore();
        std::vector<std::string> names;
        for (const Seen& s : describe(*access, target))
            names.push_back(s.name);
        if (c.names.empty()) {
            EXPECT_EQ(size[0], 0);
            EXPECT_EQ(names, std::vector<std::string>{"Stray"});  // a failed restore leaves the stack alone
        } else {
            EXPECT_GT(size[0], 0);
            EXPECT_EQ(names, c.names);
        }
    }
}

// The pixels the save took are the ones it writes: painting while the file is written changes only the next save.
TEST_F(AutoSaveFolder, PaintingDuringAWriteLeavesTheSnapshotsPixelsInTheFile) {
    const int64_t layer = addPaint(source, "Ink", 0, 0, 200, 300, 1);
    const std::vector<Seen> before = describe(*access, source);
    TpAutoSaveIO writer(source, omString::IString());
    ASSERT_TRUE(writer.save(false));
    om::RefPtr<ilSmartImage> stroke = patternLayer(0, 0, 200, 300, 77);
    std::vector<uint8_t> pixels = pixelsOf(stroke.get(), 0, 0, 200, 300);
    int32_t x = 0, y = 0;
    ilImage* live = pm.GetLayerImage(layer, x, y, source);
    ASSERT_NE(live, nullptr);
    live->setTile(0, 0, 0, 200, 300, 1, pixels.data(), 0, 0, 0, 200, 300, 1, nullptr);
    writer.waitForFinished();
    ASSERT_TRUE(writer.succeeded());
    restore();
    expectSame(before, describe(*access, target));
}

TEST_F(AutoSaveFolder, AForcedSaveWritesEveryLayerAgain) {
    buildRichStack();
    ASSERT_TRUE(save());
    const ino_t backgroundFile = inodeOf(layerFile(background));
    ASSERT_TRUE(save(true));
    EXPECT_NE(inodeOf(layerFile(background)), backgroundFile);
}

}  // namespace
