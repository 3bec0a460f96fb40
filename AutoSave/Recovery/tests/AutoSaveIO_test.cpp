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
#include "Session/Documents/FlipbookDocument.h"
#include "Session/Documents/StillDocument.h"
#include "PaintManager/Frames/AnimFrameList.h"

using namespace tifftest;

namespace {

omString::IString text(const char* s) { return omString::IString(s, omString::kUTF8Encoding); }

// A by-value copy of all that the tests compare of one layer, so it still holds after the stack it
// came from is painted on, restored over or destroyed. A layer without an image or label keeps the
// empty default box and vectors.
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

// Lists a stack's layers and groups in the order iterateLayers gives them. The restore tests
// compare two such lists position by position, so a change of order counts as a difference too.
std::vector<Seen> describe(omPaintManagerAccess& access, int32_t stack) {
    omLayerList entries;
    access.iterateLayers(stack, entries);
    std::vector<Seen> seen;
    for (const omLayerEntry& entry : entries) {
        // An entry with handle 0 names no layer, so there is nothing to ask the access object
        // about.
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
        // The parent is kept as an index, not as a handle: the restored layers are new objects in
        // another stack, and their handles need not match the saved ones.
        s.parentIndex = access.GetLayerIndex(stack, access.GetLayerParentGroup(stack, h));
        s.depth = entry.depth;
        s.uuid = access.GetLayerUuid(stack, h);
        int32_t x = 0, y = 0;
        // The image has bounds of its own and x, y say where it sits in the stack, so the box is
        // their sum. Local bounds starting at 10 with an x of 30 give a box at 40. Pixels are read
        // in local coordinates.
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

// The sizes are asserted first because the loop reads want by got's index. A failed ASSERT leaves
// this helper, not the calling test. SCOPED_TRACE adds the name of the expected layer to any
// failure below it.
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
        // Opacity may differ a little: against 0.25, 0.2504 passes and 0.251 fails.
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
        // Compared inside EXPECT_TRUE, so a mismatch reports false instead of printing the pixel
        // arrays.
        EXPECT_TRUE(got[k].pixels == want[k].pixels);
        EXPECT_TRUE(got[k].labelPixels == want[k].labelPixels);
    }
}

// Tells whether a path still leads to the same file, which comparing contents cannot do: an
// unchanged layer that is written again has equal bytes but another inode. A missing file gives 0,
// so tests check a first result against 0 before they expect equality later.
ino_t inodeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

std::string slurp(const std::string& path) { return readBytes(path); }

class AutoSaveFolder : public ::testing::Test {
protected:
    // The access object has to be installed before it is fetched, and the data folder is pointed
    // at the temporary one before a test can save. Source and target are two stacks of the same
    // paint manager, so a restore never overwrites what it is compared with.
    void SetUp() override {
        installPaintManagerAccess();
        access = paintManagerAccess();
        TpStillDocument::setDataFolderForTesting(wide(folder.path()));
        source = pm.CreateLayerStack(nullptr);
        target = pm.CreateLayerStack(nullptr);
    }
    // Undoes process-wide settings. The environment variable is cleared here and not in the test
    // that sets it, so that it also goes when an assertion ends that test early.
    void TearDown() override {
        TpStillDocument::setDataFolderForTesting(omString::IString());
        setPaintManagerAccess(nullptr);
        ::unsetenv("QSP_AUTORESTORE_OFF");
    }

    LayerStack& stackOf(int32_t slot) { return *pm.GetLayerStack(slot); }
    // Layers are remembered by handle, and the index is looked up afresh for each call that wants
    // one, since adding or deleting a layer can shift the indexes.
    int32_t indexOf(int32_t slot, int64_t handle) { return stackOf(slot).IndexOfHandle(handle, true); }

    // Adds a patterned layer and returns its handle. It relies on AddLayer making the new layer
    // current, because the name and handle are taken from currentLayer right after the call.
    int64_t addPaint(int32_t slot, const char* name, int32_t x, int32_t y, int32_t w, int32_t h, int32_t seed,
                     int64_t group = 0) {
        LayerStack& stack = stackOf(slot);
        om::RefPtr<ilSmartImage> image = patternLayer(x, y, w, h, seed);
        // The insert position is the number of siblings, which puts the layer after them: inside a
        // group the group's children are counted, otherwise the layers of the stack.
        const int32_t index = group != 0 ? stack.GroupChildCount(group, false) : stack.LayerCount(false);
        stack.AddLayer(image.get(), nullptr, false, false, false, false, 0, index, false, 0, 0, false, group, false);
        Layer* layer = stack.currentLayer.get();
        layer->SetName(text(name));
        return layer->handle;
    }

    // Every save uses a new writer, so a later save can learn what is unchanged from the stack and
    // the folder, but not from the previous writer. The wait comes before succeeded() is read and
    // before the writer goes out of scope. A save that finds nothing to write also counts as a
    // success.
    bool save(bool forced = false) {
        TpAutoSaveIO writer(source, text("/home/someone/picture.tif"));
        const bool started = writer.save(forced);
        writer.waitForFinished();
        return started && writer.succeeded();
    }

    // Reads the folder into the target stack. A first element of 0 in the result means that
    // nothing was restored.
    TpAutoSaveIO::CanvasSize restore() {
        TpAutoSaveIO reader(target, omString::IString());
        return reader.restore();
    }

    // A still document has a single frame with the identifier 0, which is also the name of its
    // folder.
    std::string frameFolder() const { return folder.file("Autosave/0"); }
    // A layer's file is named after its UUID, which is looked up through the live layer. The path
    // of a layer about to be deleted must therefore be taken beforehand.
    std::string layerFile(int64_t handle) {
        return frameFolder() + "/" + autoSaveIdText(pm.GetLayerUUID(handle, source)).c_str();
    }

    // A stack with every kind of layer the folder keeps.
    void buildRichStack() {
        // Six paint layers and two groups, eight entries in all. The 600 rows of the background
        // are more than one strip of 256 holds, which the layout test depends on.
        background = addPaint(source, "Background", 0, 0, 300, 600, 1);
        clipped = addPaint(source, "Clipped \u00e9", 100, 50, 120, 77, 2);
        pm.SetLayerOpacity(0.5f, indexOf(source, clipped), source);
        // This call takes the layer's handle, while the calls around it take its index.
        pm.SetLayerBlendMode(3, clipped, source);
        pm.SetLayerColorLabel(4, indexOf(source, clipped), source);
        pm.SetLayerPreserveTransparency(1, indexOf(source, clipped), source);
        pm.SetLayerClippingMask(true, indexOf(source, clipped), source, true);
        pm.SetLayerLocked(true, indexOf(source, clipped), source);
        hidden = addPaint(source, "Hidden", 10, 200, 40, 30, 4);
        pm.SetLayerVisible(false, indexOf(source, hidden), source, 1);
        // A group is made before its members, because addPaint needs the group's handle to place a
        // layer in it.
        group = stackOf(source).AddLayerGroup(text("Group"), 0, stackOf(source).LayerCount(false), false);
        labelled = addPaint(source, "Labelled", 150, 150, 50, 40, 5, group);
        // The label image is 40 by 30 and its layer 50 by 40, so the label's size cannot be taken
        // from the layer.
        om::RefPtr<ilKVMemoryImg> label = patternImage(40, 30, 6);
        stackOf(source).FindLayerByHandle(labelled)->SetLabelImage(label.get());
        inner = stackOf(source).AddLayerGroup(text("Inner group"), group, stackOf(source).GroupChildCount(group, false),
                                              false);
        // Two groups deep, so that the depth and the chain of parents are tested beyond one level.
        deep = addPaint(source, "Deep", 0, 100, 80, 30, 7, inner);
        moved = addPaint(source, "Moved", 200, 10, 60, 50, 8);
        // Shifted after it was made, so the comparison of boxes covers a layer that no longer lies
        // where it was drawn.
        pm.SetLayerPosition(Transform2D{}, 30, 20, indexOf(source, moved), source, false, true);
        // A layer from the middle of the stack is made current. A restore that merely left the
        // last added layer current would be noticed.
        pm.SetCurrentLayer(indexOf(source, hidden), source, false, false, true);
        pm.SetBackgroundColor(PaintColor{0.2f, 0.4f, 0.6f, 1.0f}, false, source, false);
    }

    // Members are built in the order of declaration, so the host exists before
    // PaintManager::Instance() is called for the reference below it.
    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
    omPaintManagerAccess* access = nullptr;
    int32_t source = -1;
    int32_t target = -1;
    TempFolder folder;
    // Handles filled by buildRichStack, or by the test itself. They stay 0 until then, the value
    // addPaint takes to mean no group.
    int64_t background = 0, clipped = 0, hidden = 0, group = 0, labelled = 0, inner = 0, deep = 0, moved = 0;
};

// The full round trip: describe the source, save it, restore into a target that already holds a
// layer, and describe again. What belongs to the stack and not to a layer, such as the current
// layer and the background colour, is checked separately.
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
    // Both colours are packed to 32-bit pixels before they are compared, so tiny differences
    // between the floats do not matter.
    EXPECT_EQ(access->GetBackgroundColor(target).toPixel32(), (PaintColor{0.2f, 0.4f, 0.6f, 1.0f}).toPixel32());
    EXPECT_FALSE(access->IsBackgroundVisible(target));

    // The restore reads "Autosave" only; nothing of a save in progress is left beside it.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder.file("Autosave_temp"))));
    omString::IString name;
    int32_t type = -1;
    // The information comes from the folder alone, without a stack or a document. The name is the
    // one save() gave its writer, and type 0 is a still document; the flipbook test below finds 1.
    ASSERT_TRUE(TpAutoSaveIO::readRestoreInfo(name, type));
    EXPECT_STREQ(name.asUTF8(), "/home/someone/picture.tif");
    EXPECT_EQ(type, 0);
    ::setenv("QSP_AUTORESTORE_OFF", "", 1);
    // The same folder reports nothing to restore while QSP_AUTORESTORE_OFF is set.
    EXPECT_FALSE(TpAutoSaveIO::readRestoreInfo(name, type));
}

TEST_F(AutoSaveFolder, TheFolderHasTheIndexesAndOneStripedFilePerLayer) {
    buildRichStack();
    ASSERT_TRUE(save());
    const std::string index = slurp(folder.file("Autosave/index"));
    EXPECT_NE(index.find("<document version=\"1\" type=\"0\" name=\"/home/someone/picture.tif\">"), std::string::npos)
        << index;
    EXPECT_NE(index.find("<frame id=\"0\"/>"), std::string::npos) << index;
    // A still document's index has no animation part.
    EXPECT_EQ(index.find("animation"), std::string::npos);
    const std::string frame = slurp(frameFolder() + "/index");
    EXPECT_NE(frame.find("<frame index=\"0\"/>"), std::string::npos) << frame;
    EXPECT_NE(frame.find("bg_color_on=\"0\""), std::string::npos) << frame;
    // Members come before their group; the group's own identifier is the members' parent.
    const std::string groupId = autoSaveIdText(pm.GetLayerUUID(group, source)).c_str();
    const std::string labelledId = autoSaveIdText(pm.GetLayerUUID(labelled, source)).c_str();
    // The search text covers identifier and parent together, so it finds the member's own entry.
    // The search for the group below looks for id=" and cannot stop at a member's parent="
    // attribute by mistake.
    const size_t member = frame.find("id=\"" + labelledId + "\" parent=\"" + groupId + "\"");
    ASSERT_NE(member, std::string::npos) << frame;
    EXPECT_LT(member, frame.find("id=\"" + groupId + "\""));
    EXPECT_EQ(QDir(QString::fromStdString(frameFolder())).entryList(QDir::Files).size(), 9);  // 8 layers, index

    struct Expect {
        int64_t* handle;
        uint32_t width, height, rowsPerStrip, strips;
    };
    // The background's 600 rows make strips of 256, 256 and 88 rows, so three. The 30 rows of the
    // deep layer fit in one strip, and its rows per strip are 30, not 256. A group has no picture
    // of its own and is stored as a 1 by 1 image.
    for (const Expect& e : {Expect{&background, 300, 600, 256, 3}, Expect{&group, 1, 1, 1, 1},
                            Expect{&deep, 80, 30, 30, 1}}) {
        TIFF* tiff = TIFFOpen(layerFile(*e.handle).c_str(), "r");
        ASSERT_NE(tiff, nullptr);
        // The starting values match none of the expected sizes, so a tag that cannot be read fails
        // the test and does not pass by chance.
        uint32_t width = 99, height = 99, rows = 0;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
        EXPECT_EQ(width, e.width);
        EXPECT_EQ(height, e.height);
        EXPECT_EQ(rows, e.rowsPerStrip);
        EXPECT_EQ(TIFFNumberOfStrips(tiff), e.strips);
        // libtiff hands out a pointer into its own memory, so the text has to be compared before
        // TIFFClose.
        char* software = nullptr;
        ASSERT_EQ(TIFFGetField(tiff, TIFFTAG_SOFTWARE, &software), 1);
        EXPECT_STREQ(software, autoSaveSoftwareId);
        TIFFClose(tiff);
    }
    // tiffinfo prints every page of the file, so the one output shows both the LZW compression and
    // the label page's Deflate. It must be installed where the tests run.
    const std::string info = run("tiffinfo '" + layerFile(labelled) + "' 2>&1");
    EXPECT_NE(info.find("Compression Scheme: LZW"), std::string::npos) << info;
    EXPECT_NE(info.find("Compression Scheme: AdobeDeflate"), std::string::npos) << info;  // the label page
}

// Four saves of one stack: everything, nothing, two changed layers, and one layer less. Inodes
// show which files were carried over and which were written again.
TEST_F(AutoSaveFolder, ASecondSaveRewritesOnlyWhatChangedAndDropsWhatWentAway) {
    buildRichStack();
    ASSERT_TRUE(save());
    const ino_t backgroundFile = inodeOf(layerFile(background));
    const ino_t hiddenFile = inodeOf(layerFile(hidden));
    const ino_t deepFile = inodeOf(layerFile(deep));
    const ino_t labelledFile = inodeOf(layerFile(labelled));
    // Taken now, because the UUID can no longer be looked up once the layer is deleted.
    const std::string movedFile = layerFile(moved);
    ASSERT_NE(backgroundFile, 0u);

    // Nothing changed: nothing is written, the folder stays as it was.
    ASSERT_TRUE(save());
    EXPECT_EQ(inodeOf(layerFile(background)), backgroundFile);

    // One change lies at the top level and one inside the nested group, so the test shows how far
    // a change spreads to its neighbours.
    pm.SetLayerOpacity(0.25f, indexOf(source, hidden), source);
    pm.SetLayerName(text("Deeper"), indexOf(source, deep), source);
    ASSERT_TRUE(save());
    EXPECT_EQ(inodeOf(layerFile(background)), backgroundFile);  // carried over, not rewritten
    EXPECT_NE(inodeOf(layerFile(hidden)), hiddenFile);
    EXPECT_NE(inodeOf(layerFile(deep)), deepFile);
    // The renamed layer's group is written whole; the group around that group is not.
    EXPECT_EQ(inodeOf(layerFile(labelled)), labelledFile);

    // DeleteCurrentLayer acts on whatever layer is current, so the one to be removed is selected
    // first.
    pm.SetCurrentLayer(indexOf(source, moved), source, false, false, true);
    pm.DeleteCurrentLayer(source);
    ASSERT_EQ(stackOf(source).FindLayerByHandle(moved), nullptr);
    ASSERT_TRUE(save());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(movedFile)));

    // The comma operator runs the restore before the target is described. The source may be
    // described before or after that, since the restore writes to the target alone.
    expectSame(describe(*access, source), (restore(), describe(*access, target)));
}

// One damage per case to a good folder of three layers; the rest comes back, and nothing crashes.
TEST_F(AutoSaveFolder, ADamagedFolderGivesBackWhatIsWhole) {
    // B is a member of G, and members are listed before their group, so the undamaged folder gives
    // A, B, G.
    const int64_t a = addPaint(source, "A", 0, 0, 100, 100, 1);
    group = stackOf(source).AddLayerGroup(text("G"), 0, stackOf(source).LayerCount(false), false);
    const int64_t b = addPaint(source, "B", 10, 10, 50, 60, 2, group);
    ASSERT_TRUE(save());
    const std::string aFile = layerFile(a), bFile = layerFile(b), gFile = layerFile(group);
    const std::string aId = autoSaveIdText(pm.GetLayerUUID(a, source)).c_str();
    const std::string bId = autoSaveIdText(pm.GetLayerUUID(b, source)).c_str();
    const std::string gId = autoSaveIdText(pm.GetLayerUUID(group, source)).c_str();
    // The untouched copy lies beside the Autosave folder, not in it. Every case starts from it
    // again, so damages do not add up.
    const std::string good = folder.file("good");
    ASSERT_EQ(std::system(("cp -a '" + folder.file("Autosave") + "' '" + good + "'").c_str()), 0);
    auto editIndex = [&](const std::function<void(std::string&)>& edit) {
        std::string index = slurp(frameFolder() + "/index");
        edit(index);
        writeBytes(frameFolder() + "/index", index);
    };
    // Changes a tag of an existing layer file and rewrites its directory, leaving the pixel data
    // as it was. The lambda returns void because ASSERT_NE needs that, and a failure there leaves
    // the lambda alone.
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
    // The lambdas are only stored here. They run one at a time in the loop below, each on a fresh
    // copy of the folder.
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
             // The tag is present but holds no characters. The layer must still come back under
             // its name B.
             setTag(bFile, [](TIFF* t) {
                 uint16_t none[1] = {0};
                 TIFFSetField(t, omLayeredTiffIO::kLayerUnicodeNameTag, 0, none);
             });
         },
         {"A", "B", "G"}},
        {"symbolic link in place of a file",
         [&] {
             ::unlink(aFile.c_str());
             // The link leads to an intact copy of the very same file, so the layer can be left
             // out for no other reason than that it is a link.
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
             // Two more entries for A are put in front of the list, which then names it three
             // times. It must come back once.
             editIndex([&](std::string& s) {
                 const std::string entry = "<layer id=\"" + aId + "\" _name=\"A\"/>";
                 // The 8 is the length of "<layers>", so the text goes in right behind the opening
                 // tag.
                 s.replace(s.find("<layers>") + 8, 0, "\n      " + entry + "\n      " + entry);
             });
         },
         {"A", "B", "G"}},
        {"parent cycle",
         [&] {
             // G is given B as its parent while B already has G. Following the parents from either
             // one would never end, yet all three layers must come back.
             editIndex([&](std::string& s) {
                 // The replaced length is the four characters of id=", the identifier and the
                 // closing quote. B's parent attribute also holds G's identifier but does not
                 // contain id=", so G's own entry is the one found.
                 s.replace(s.find("id=\"" + gId + "\""), 4 + gId.size() + 1, "id=\"" + gId + "\" parent=\"" + bId + "\"");
             });
         },
         {"A", "B", "G"}},
        {"index listing an absent layer",
         [&] {
             // A well-formed entry whose identifier has no file in the folder. It is skipped and
             // the layers around it are kept.
             editIndex([&](std::string& s) {
                 s.replace(s.find("<layers>") + 8, 0, "\n      <layer id=\"01234567-89abcdef-01234567-89abcdef\" _name=\"X\"/>");
             });
         },
         {"A", "B", "G"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old folder has to go first: cp -a into an existing directory would put the copy
        // inside it, as Autosave/good, and the damage of the previous case would remain.
        QDir(QString::fromStdString(folder.file("Autosave"))).removeRecursively();
        ASSERT_EQ(std::system(("cp -a '" + good + "' '" + folder.file("Autosave") + "'").c_str()), 0);
        c.damage();
        // Clears out what the previous case restored. The stray layer then shows the outcome: a
        // successful restore replaces it, a failed one leaves it as the single layer.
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
    // Taken before the painting, and it holds copies of the pixels, so it still describes the
    // moment of the save.
    const std::vector<Seen> before = describe(*access, source);
    TpAutoSaveIO writer(source, omString::IString());
    // save() only starts the work and the writing may go on after it returns, so the writer has to
    // stay alive until waitForFinished.
    ASSERT_TRUE(writer.save(false));
    om::RefPtr<ilSmartImage> stroke = patternLayer(0, 0, 200, 300, 77);
    std::vector<uint8_t> pixels = pixelsOf(stroke.get(), 0, 0, 200, 300);
    int32_t x = 0, y = 0;
    // The layer's own image, not a copy. Writing the whole 200 by 300 tile into it changes every
    // pixel the running save might still read, if it had kept no snapshot.
    ilImage* live = pm.GetLayerImage(layer, x, y, source);
    ASSERT_NE(live, nullptr);
    live->setTile(0, 0, 0, 200, 300, 1, pixels.data(), 0, 0, 0, 200, 300, 1, nullptr);
    writer.waitForFinished();
    ASSERT_TRUE(writer.succeeded());
    restore();
    expectSame(before, describe(*access, target));
}

// The counterpart of the second save above: the stack is unchanged, but the forced flag has the
// background written to a new file.
TEST_F(AutoSaveFolder, AForcedSaveWritesEveryLayerAgain) {
    buildRichStack();
    ASSERT_TRUE(save());
    const ino_t backgroundFile = inodeOf(layerFile(background));
    ASSERT_TRUE(save(true));
    EXPECT_NE(inodeOf(layerFile(background)), backgroundFile);
}

}  // namespace

namespace {

// A flipbook document over the test's stacks: its own stack becomes the background frame, keyframes get
// stacks of their own beside it.
class FlipbookAutoSave : public AutoSaveFolder {
protected:
    // The base part comes first, since it provides the access object and the temporary folder. The
    // restorer must be in place before a recoverable document is loaded.
    void SetUp() override {
        AutoSaveFolder::SetUp();
        PaintManager::SetMaxAnimationFrames(1000);
        // A recoverable document's load restores it, as the program's restorer does.
        TpStillDocument::setAutoSaveRestorer([](TpStillDocument& document, int32_t record[4]) {
            // A failed restore reports a size of 0, so false is returned and the document's load
            // learns that nothing came back. The record receives all four values either way.
            const TpAutoSaveIO::CanvasSize size = TpAutoSaveIO(&document).restore();
            std::copy(size.begin(), size.end(), record);
            return size[0] > 0 && size[1] > 0;
        });
        book = makeBook(64, 48, 30, 12);
    }
    // The documents are destroyed while the access object and the data folder are still set, then
    // the restorer is removed so that it does not reach later tests.
    void TearDown() override {
        books.clear();
        TpStillDocument::setAutoSaveRestorer(nullptr);
        AutoSaveFolder::TearDown();
    }
    // A new flipbook (not set up when recoverable) loaded into a fresh stack, as the canvas view loads one.
    TpFlipbookDocument* makeBook(int32_t width, int32_t height, int32_t length, int32_t fps, bool recoverable = false) {
        // With recoverable set, the size, length and rate passed in are not used, so the document
        // can get them from the folder alone.
        auto document = std::make_unique<TpFlipbookDocument>();
        if (!recoverable)
            document->setupFlipbook(width, height, fps, length);
        document->prepareNew(omString::IString());
        // Must be set before load(), which is where a recoverable document is restored.
        document->setRecoverable(recoverable);
        const int32_t stack = pm.CreateLayerStack(&host);
        pm.SetCurrentLayerStack(stack);
        bool loaded = false;
        document->load(stack, loaded);
        books.push_back(std::move(document));
        // The documents live on the heap, so this pointer stays valid when the vector grows. It
        // ends with books.clear().
        return books.back().get();
    }
    // A keyframe at n with a patterned layer of its own (seeded), made current.
    int64_t drawKeyframe(TpFlipbookDocument& document, uint32_t n, int32_t seed) {
        // Adding is skipped where a keyframe exists already, so a test can draw on the same frame
        // again. The stack is looked up afterwards, once the frame has one of its own.
        if (!document.isKeyframe(n)) {
            EXPECT_TRUE(document.addKeyframe(n));
        }
        const int32_t stack = document.layerStackOfFrame(n);
        // The seed sets the place as well as the pattern: 11 puts the layer at 11, 2 and 7 puts it
        // at 7, 7. Layers mixed up between frames therefore differ in their boxes too.
        return addPaint(stack, "ink", seed % 20, seed % 9, 30, 20, seed);
    }
    bool saveBook(TpFlipbookDocument& document, bool forced = false) {
        TpAutoSaveIO writer(&document);
        const bool started = writer.save(forced);
        writer.waitForFinished();
        return started && writer.succeeded();
    }
    // Every frame of the document: its number and its stack's layers.
    std::vector<std::pair<uint32_t, std::vector<Seen>>> framesOf(TpFlipbookDocument& document) {
        // The background comes first, under the number 0, then the keyframes by position.
        // FrameCount() counts keyframes without the background, unlike the document's
        // getFrameCount(), which is the length: 3 against 30 in the first test below.
        std::vector<std::pair<uint32_t, std::vector<Seen>>> out;
        AnimFrameList& frames = document.frameList();
        out.emplace_back(0, describe(*access, frames.BackgroundLayerStack()));
        for (int32_t i = 0; i < frames.FrameCount(); ++i)
            out.emplace_back(frames.FrameAt(i)->GetFrameNumber(), describe(*access, frames.FrameAt(i)->GetLayerStackIndex()));
        return out;
    }
    void expectSameFrames(TpFlipbookDocument& want, TpFlipbookDocument& got) {
        const auto a = framesOf(want), b = framesOf(got);
        ASSERT_EQ(b.size(), a.size());
        for (size_t k = 0; k < a.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "frame " << a[k].first);
            EXPECT_EQ(b[k].first, a[k].first);
            expectSame(a[k].second, b[k].second);
        }
    }
    TpFlipbookDocument* restoreBook() {
        // The zeros have no effect on a recoverable document. Loading it runs the restorer set in
        // SetUp.
        TpFlipbookDocument* restored = makeBook(0, 0, 0, 0, true);
        return restored;
    }
    // A frame's folder is named after its serial, not its frame number or position. It is read
    // from the live frame, so the path has to be taken before that frame is deleted.
    std::string frameFolderOf(const AnimFrame* frame) const {
        return folder.file("Autosave/" + std::to_string(frame->GetSerial()));
    }

    std::vector<std::unique_ptr<TpFlipbookDocument>> books;
    TpFlipbookDocument* book = nullptr;
};

TEST_F(FlipbookAutoSave, EveryFrameComesBackWithItsNumberLayersAndTheFlipbooksSettings) {
    addPaint(book->backgroundFrameLayerStack(), "paper", 0, 0, 64, 48, 3);
    book->setBackgroundColor(PaintColor{0.8f, 0.6f, 0.2f, 1.0f}, true);
    drawKeyframe(*book, 1, 5);
    drawKeyframe(*book, 4, 7);
    // The last keyframe also gets an opacity and a name of its own, to show that layer properties
    // are kept for frames other than the first.
    const int64_t second = drawKeyframe(*book, 9, 11);
    const int32_t ninth = book->layerStackOfFrame(9);
    pm.SetLayerOpacity(0.25f, indexOf(ninth, second), ninth);
    pm.SetLayerName(text("Second ink"), indexOf(ninth, second), ninth);
    ASSERT_TRUE(saveBook(*book));

    // The folder: the document index lists the background first, then the keyframes, each in its folder.
    DocumentInfo info;
    ASSERT_TRUE(TpAutoSaveIO::readDocumentInfo(info));
    EXPECT_EQ(info.type, 1);
    ASSERT_TRUE(info.hasAnimation);
    EXPECT_EQ(info.animation.width, 64);
    EXPECT_EQ(info.animation.height, 48);
    EXPECT_EQ(info.animation.framesPerSecond, 12);
    // The length of the flipbook, not the number of its keyframes, which is 3.
    EXPECT_EQ(info.animation.frameCount, 30);
    AnimFrameList& frames = book->frameList();
    ASSERT_EQ(frames.FrameCount(), 3);
    const std::vector<int32_t> ids{frames.BackgroundFrame()->GetSerial(), frames.FrameAt(0)->GetSerial(),
                                   frames.FrameAt(1)->GetSerial(), frames.FrameAt(2)->GetSerial()};
    EXPECT_EQ(info.frameIds, ids);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(QFileInfo(QString::fromStdString(frameFolderOf(frames.FrameAt(i)) + "/index")).isFile()) << i;

    TpFlipbookDocument* restored = restoreBook();
    EXPECT_EQ(restored->getFrameCount(), 30);
    EXPECT_EQ(restored->getFrameRate(), 12);
    int32_t width = 0, height = 0;
    restored->canvasSize(width, height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    EXPECT_TRUE(restored->isKeyframe(4));
    EXPECT_FALSE(restored->isKeyframe(5));
    EXPECT_EQ(restored->backgroundColor().toRGBA8(), book->backgroundColor().toRGBA8());
    EXPECT_EQ(restored->isBackgroundVisible(), book->isBackgroundVisible());
    expectSameFrames(*book, *restored);
}

TEST_F(FlipbookAutoSave, AChangeInOneFrameRewritesOnlyThatFrameAndRemovedFramesGo) {
    drawKeyframe(*book, 1, 5);
    drawKeyframe(*book, 3, 6);
    const int64_t late = drawKeyframe(*book, 8, 7);
    ASSERT_TRUE(saveBook(*book));
    AnimFrameList& frames = book->frameList();
    const std::string firstFolder = frameFolderOf(frames.FrameAt(0));
    const std::string lastFolder = frameFolderOf(frames.FrameAt(2));
    // The path of the first keyframe's current layer, found by going from index to handle to UUID.
    // That is the ink layer, since addPaint leaves its new layer current.
    const std::string firstFile = firstFolder + "/" + autoSaveIdText(pm.GetLayerUUID(
        pm.GetLayerHandle(pm.GetCurrentLayerIndex(frames.FrameAt(0)->GetLayerStackIndex()),
                          frames.FrameAt(0)->GetLayerStackIndex(), true), frames.FrameAt(0)->GetLayerStackIndex())).c_str();
    // Must not be 0, or a missing file before and after the save would pass as carried over.
    const ino_t untouched = inodeOf(firstFile);
    ASSERT_NE(untouched, 0u);

    const int32_t eighth = book->layerStackOfFrame(8);
    pm.SetLayerOpacity(0.5f, indexOf(eighth, late), eighth);
    ASSERT_TRUE(saveBook(*book));
    EXPECT_EQ(inodeOf(firstFile), untouched);  // carried over from the previous save

    // A keyframe taken away: nothing else changed, the save still runs and the frame's folder goes.
    ASSERT_TRUE(book->deleteKeyframe(8));
    // The layers of the other frames are unchanged, so the missing keyframe alone has to be
    // noticed as something to save.
    ASSERT_TRUE(saveBook(*book));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(lastFolder)));
    TpFlipbookDocument* restored = restoreBook();
    EXPECT_FALSE(restored->isKeyframe(8));
    expectSameFrames(*book, *restored);
}

TEST_F(FlipbookAutoSave, AFrameThatCannotBeReadIsLeftOutAndTheRestComesBack) {
    drawKeyframe(*book, 1, 5);
    drawKeyframe(*book, 2, 6);
    drawKeyframe(*book, 5, 7);
    ASSERT_TRUE(saveBook(*book));
    AnimFrameList& frames = book->frameList();
    // The middle frame's index is damaged; a still document cannot take a flipbook's folder either.
    writeBytes(frameFolderOf(frames.FrameAt(1)) + "/index", "<content version=\"1\"><frame");
    // The folder holds type 1, so a reader made for a plain layer stack must refuse it and report
    // a size of 0.
    TpAutoSaveIO still(target, omString::IString());
    EXPECT_EQ(still.restore()[0], 0);
    TpFlipbookDocument* restored = restoreBook();
    EXPECT_TRUE(restored->isKeyframe(1));
    EXPECT_FALSE(restored->isKeyframe(2));
    EXPECT_TRUE(restored->isKeyframe(5));
    ASSERT_EQ(restored->frameList().FrameCount(), 2);
    // With frame 2 left out, frame 5 moves up from position 2 in the original list to position 1
    // in the restored one.
    expectSame(describe(*access, frames.FrameAt(2)->GetLayerStackIndex()),
               describe(*access, restored->frameList().FrameAt(1)->GetLayerStackIndex()));
}

}  // namespace
