// A real paint-manager stack saved as a PSD and as a Photoshop TIFF and opened again in a fresh stack:
// paint layers at offsets and partly off the canvas, a clipping mask, a layer in the mask mode, a hidden
// layer, a collapsed group and a pass-through group inside it come back attribute by attribute and pixel
// by pixel; the Photoshop TIFF opens through the layered TIFF reader and, through the image-file manager,
// saves again as a Photoshop TIFF.

#include <tiffio.h>

#include <cmath>

#include "Base/Utility/AsyncTaskProgress.h"
#include "Engine/PaintManager/tests/PaintManagerTestHost.h"
#include "FileFormats/Framework/PaintManagerAccessImpl.h"
#include "FileFormats/Framework/WinImageFileManager.h"
#include "FileFormats/Psd/PsdFileIO.h"
#include "FileFormats/Tiff/LayeredTiffIO.h"
#include "FileFormats/Tiff/tests/TiffTestSupport.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PsdTestSupport.h"

namespace {

// Builds one layered document in a source stack, saves it through the PSD plug-in, reads it back
// into a second stack and compares the two. build() fills the source, write() saves it with a
// pattern composite, and describe() turns a stack into Seen records that expectSameDocument()
// compares pairwise in iteration order. The tests share the fixture's two stacks and its temporary
// folder, so build() has to run before write() or any comparison. The last test aims failing and
// cancelled saves at an existing file instead and looks at what is left on disk.
constexpr int32_t kCanvas = 300;

// The plug-ins are registered before the image-file manager is first made.
const bool g_registered = [] {
    omLayeredTiffIO::registerPlugin();
    omPsdFileIO::registerPlugin();
    return true;
}();

// Reads the bytes as UTF-8, which lets the accented letter in one layer's name test more than
// ASCII on the way through the file.
omString::IString text(const std::string& s) {
    return omString::IString(s.c_str(), omString::kUTF8Encoding);
}

// What one layer of a stack looks like to the formats, pixels over the canvas in canvas coordinates.
struct Seen {
    bool isGroup = false;
    std::string name;
    bool visible = true, locked = false, collapsed = false, preserve = false, clipping = false;
    float opacity = 1;
    int32_t blend = 0, label = 0, parentIndex = 0, depth = 0;
    std::vector<uint8_t> pixels;
};

// Asks for everything through the access interface, so source and target are seen in the same way
// and the records can be compared field by field.
std::vector<Seen> describe(omPaintManagerAccess& access, int32_t stack) {
    omLayerList entries;
    access.iterateLayers(stack, entries);
    std::vector<Seen> seen;
    for (const omLayerEntry& entry : entries) {
        // Entries without a handle name no layer to ask about. Leaving them out keeps the record
        // count equal to the layers and groups that build() adds.
        if (entry.handle == 0) {
            continue;
        }
        const omPaintManagerAccess::Handle h = entry.handle;
        Seen s;
        s.isGroup = access.IsLayerGroup(stack, h);
        s.name = access.GetLayerName(stack, h).asUTF8();
        s.visible = access.IsLayerVisible(stack, h);
        s.locked = access.IsLayerLocked(stack, h);
        s.collapsed = access.IsLayerGroupCollapsed(stack, h);
        s.preserve = access.GetLayerPreserveTransparency(stack, h);
        s.clipping = access.IsLayerClippingMask(stack, h);
        s.opacity = access.GetLayerOpacity(stack, h);
        s.blend = access.GetLayerBlendMode(stack, h);
        s.label = access.GetLayerColorLabel(stack, h);
        // The parent is kept as an index because a handle belongs to its own stack and could not
        // be compared with one from the other stack.
        s.parentIndex = access.GetLayerIndex(stack, access.GetLayerParentGroup(stack, h));
        s.depth = entry.depth;
        int32_t x = 0, y = 0;
        // An entry without an image keeps an empty pixel vector, and comparePixels() finds two
        // empty vectors equal.
        if (om::RefPtr<ilSmartImage> image = access.GetLayerImage(stack, h, x, y)) {
            s.pixels.resize(size_t(kCanvas) * kCanvas * 4);
            // The offset is negated to turn canvas coordinates into image coordinates: with x = 30
            // and y = 20, canvas pixel (0, 0) is image position (-30, -20). The tile has the size
            // of the canvas, so pixels beyond the canvas edge are not compared.
            image->getTile(-x, -y, 0, kCanvas, kCanvas, 1, s.pixels.data(), -x, -y, 0, kCanvas, kCanvas, 1, nullptr);
        }
        seen.push_back(std::move(s));
    }
    return seen;
}

// The largest difference of two pixel buffers, colours and alpha apart; an alpha difference is a fault.
void comparePixels(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, int& colour, int& alpha) {
    colour = alpha = 0;
    if (got.size() != want.size()) {
        // Two bytes differ by at most 255, so 256 exceeds any tolerance and marks a size mismatch
        // in both results.
        colour = alpha = 256;
        return;
    }
    for (size_t k = 0; k < got.size(); ++k) {
        const int d = std::abs(int(got[k]) - int(want[k]));
        // Every fourth byte is alpha: k = 3, 7, 11 and so on go to alpha, the rest to colour.
        int& worst = (k % 4 == 3) ? alpha : colour;
        worst = std::max(worst, d);
    }
}

class PsdPaintManager : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g_registered);
        // The access has to be installed before it is fetched in the next statement, since
        // describe() and the tests work through that pointer.
        installPaintManagerAccess();
        access = paintManagerAccess();
        source = pm.CreateLayerStack(nullptr);
        target = pm.CreateLayerStack(nullptr);
    }
    void TearDown() override { setPaintManagerAccess(nullptr); }

    LayerStack& stackOf(int32_t slot) { return *pm.GetLayerStack(slot); }
    // Adds a pattern layer as the last child of the group, or at the end of the stack when group
    // is 0, and returns its handle. The handle is found through the stack's current layer, so this
    // relies on AddLayer() making the new layer current.
    int64_t addPaint(int32_t slot, const char* name, int32_t x, int32_t y, int32_t w, int32_t h, int32_t seed,
                     int64_t group = 0) {
        LayerStack& stack = stackOf(slot);
        om::RefPtr<ilSmartImage> image = tifftest::patternLayer(x, y, w, h, seed);
        const int32_t index = group != 0 ? stack.GroupChildCount(group, false) : stack.LayerCount(false);
        stack.AddLayer(image.get(), nullptr, false, false, false, false, 0, index, false, 0, 0, false, group, false);
        Layer* layer = stack.currentLayer.get();
        layer->SetName(text(name));
        return layer->handle;
    }
    // Looked up again at each use rather than stored, because an index is a position that can
    // shift when layers are added while the handle stays with its layer.
    int32_t indexOf(int32_t slot, int64_t handle) { return stackOf(slot).IndexOfHandle(handle, true); }

    // The document every test saves.
    void build() {
        // Nine entries result: seven paint layers and two groups. The setters differ in how they
        // name a layer: SetLayerBlendMode() is given a handle, while opacity, label, lock,
        // visibility and position are given an index from indexOf().
        addPaint(source, "Background", 0, 0, kCanvas, kCanvas, 1);
        const int64_t clipped = addPaint(source, "Clipped \u00e9", 100, 50, 120, 77, 2);
        pm.SetLayerOpacity(0.5f, indexOf(source, clipped), source);
        pm.SetLayerBlendMode(3, clipped, source);
        pm.SetLayerColorLabel(4, indexOf(source, clipped), source);
        pm.SetLayerPreserveTransparency(1, indexOf(source, clipped), source);
        pm.SetLayerClippingMask(true, indexOf(source, clipped), source, true);
        pm.SetLayerLocked(true, indexOf(source, clipped), source);
        const int64_t masking = addPaint(source, "Mask", 20, 20, 64, 64, 3);
        pm.SetLayerBlendMode(LayerBlend::kLayerMask, masking, source);
        const int64_t hidden = addPaint(source, "Hidden", 10, 200, 40, 30, 4);
        pm.SetLayerVisible(false, indexOf(source, hidden), source, 1);
        pm.SetLayerBlendMode(1, hidden, source);
        const int64_t group = stackOf(source).AddLayerGroup(text("Group"), 0, stackOf(source).LayerCount(false), false);
        // With x = -50 and a width of 120 the layer spans columns -50 to 69, so 50 of its columns
        // lie left of the canvas and 70 on it.
        addPaint(source, "Off the edge", -50, 150, 120, 40, 5, group);
        const int64_t inner = stackOf(source).AddLayerGroup(text("Pass"), group, stackOf(source).GroupChildCount(group, false), false);
        const int64_t screen = addPaint(source, "Screen", 0, 100, 80, 30, 7, inner);
        pm.SetLayerBlendMode(3, screen, source);
        pm.SetLayerBlendMode(LayerBlend::kPassThrough, inner, source);
        // Only the outer group is collapsed, so the comparison sees one group in each state. Its
        // children still count among the described layers.
        pm.SetGroupExpanded(group, false, source);
        pm.SetLayerOpacity(0.75f, indexOf(source, group), source);
        const int64_t moved = addPaint(source, "Moved", 200, 10, 60, 50, 8);
        pm.SetLayerPosition(Transform2D{}, 30, 20, indexOf(source, moved), source, false, true);
        pm.SetLayerBlendMode(21, moved, source);
        // The current layer is neither the first nor the last one added, so a read that merely
        // left the last layer current would fail the index comparison.
        pm.SetCurrentLayer(indexOf(source, hidden), source, false, false, true);
    }

    // The tag chooses the kind of file, such as "PSD" or "TIF". The composite is a pattern with a
    // seed of its own, unrelated to the layers, so the merged image in the file can be told from a
    // rendering of them.
    bool write(const std::string& path, const char* tag) {
        omImageFileDescriptor out;
        om::RefPtr<ilKVMemoryImg> composite = tifftest::patternImage(kCanvas, kCanvas, 9);
        out.setImage(composite.get());
        out.fileName = text(path);
        out.formatTag = omString::CString(tag);
        out.layerStack = source;
        return psd->write(out);
    }

    // Every layer of the target as it was in the source; the mask mode has no PSD counterpart.
    void expectSameDocument() {
        const std::vector<Seen> before = describe(*access, source);
        const std::vector<Seen> after = describe(*access, target);
        // This guards the indexing of before[k] below. A failed ASSERT leaves only this helper,
        // not the test that called it.
        ASSERT_EQ(after.size(), before.size());
        for (size_t k = 0; k < after.size(); ++k) {
            const Seen& want = before[k];
            const Seen& got = after[k];
            SCOPED_TRACE(want.name);
            EXPECT_EQ(got.isGroup, want.isGroup);
            EXPECT_EQ(got.name, want.name);
            EXPECT_EQ(got.visible, want.visible);
            EXPECT_EQ(got.locked, want.locked);
            EXPECT_EQ(got.collapsed, want.collapsed);
            EXPECT_EQ(got.preserve, want.preserve);
            EXPECT_EQ(got.clipping, want.clipping);
            // Opacity is stored as a byte: 0.5 becomes 128, which reads back as about 0.50196,
            // well within one step of 1 / 255.
            EXPECT_NEAR(got.opacity, want.opacity, 1.0 / 255);
            EXPECT_EQ(got.blend, want.blend == LayerBlend::kLayerMask ? 0 : want.blend);
            EXPECT_EQ(got.label, want.label);
            EXPECT_EQ(got.parentIndex, want.parentIndex);
            EXPECT_EQ(got.depth, want.depth);
            int colour = 0, alpha = 0;
            comparePixels(got.pixels, want.pixels, colour, alpha);
            EXPECT_EQ(alpha, 0);
            EXPECT_LE(colour, 1);  // straight colours in the file, premultiplied again
        }
        EXPECT_EQ(access->GetCurrentLayerIndex(target), access->GetCurrentLayerIndex(source));
    }

    // Members are initialised in declaration order, so the host exists before
    // PaintManager::Instance() is called for the reference below it.
    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
    omPaintManagerAccess* access = nullptr;
    int32_t source = -1;
    int32_t target = -1;
    psdtest::TempFolder folder;
    om::RefPtr<omPsdFileIO> psd{omPsdFileIO::instance()};
};

TEST_F(PsdPaintManager, APsdComesBackInAFreshStack) {
    build();
    const std::string path = folder.file("document.psd");
    ASSERT_TRUE(write(path, "PSD"));
    const std::vector<Seen> before = describe(*access, source);
    ASSERT_EQ(before.size(), 9u);
    EXPECT_TRUE(before[1].clipping && before[1].locked && before[1].preserve);  // the source took them
    EXPECT_EQ(before[6].blend, LayerBlend::kPassThrough);

    addPaint(target, "Stray", 0, 0, 5, 5, 99);  // replaced by the read
    omImageFileDescriptor in;
    in.fileName = text(path);
    in.layerStack = target;
    omImageFileInfo info;
    in.info = &info;
    ASSERT_TRUE(psd->read(in));
    EXPECT_TRUE(in.layersLoaded);
    EXPECT_EQ(in.canvasSize.width, kCanvas);
    EXPECT_EQ(in.canvasSize.channels, 4);
    EXPECT_EQ(info.resolutionUnit, 2);
    EXPECT_DOUBLE_EQ(info.xResolution, 100.0);
    expectSameDocument();

    omImageFileInfo summary;
    ASSERT_TRUE(psd->readInfo(in, summary));
    EXPECT_EQ(summary.layerCount, 11);  // with the two groups' markers
    EXPECT_EQ(summary.groupCount, 2);
    EXPECT_TRUE(summary.anyLayerHidden && summary.anyLayerLocked && summary.anyLayerPreservesTransparency);
    // The clipped layer and "Screen" are the two layers given mode 3 in build().
    EXPECT_EQ(summary.blendModeCounts[3], 2);
    int32_t width = 0, height = 0;
    EXPECT_TRUE(psd->imageSize(text(path), -1, width, height));
    EXPECT_EQ(width, kCanvas);

    // The merged image is the composite as written over the paper colour, opaque.
    omImageFileDescriptor flat;
    flat.fileName = text(path);
    ASSERT_TRUE(psd->readFlattened(flat));
    om::RefPtr<ilKVMemoryImg> composite = tifftest::patternImage(kCanvas, kCanvas, 9);
    const std::vector<uint8_t> want = tifftest::pixelsOf(composite.get(), 0, 0, kCanvas, kCanvas);
    const std::vector<uint8_t> got = tifftest::pixelsOf(flat.image, 0, 0, kCanvas, kCanvas);
    ASSERT_TRUE(access->IsBackgroundVisible(source));
    // The lowest byte holds the first colour channel, so the shift by 8 * c below walks the
    // channels in the order of the pixel bytes.
    const uint32_t paper = access->GetBackgroundColor(source).toRGBA8();
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < got.size(); k += 4) {
        std::vector<uint8_t> over(3);
        for (size_t c = 0; c < 3; ++c) {
            const unsigned p = (paper >> (8 * c)) & 0xFF;
            // Premultiplied source over paper, rounded by adding 127. For colour 100, alpha 155
            // and paper 200: (200 * 100 + 127) / 255 = 78, giving 178. The minimum stops a sum
            // above 255 from wrapping in the byte.
            over[c] = uint8_t(std::min(255u, want[k + c] + (p * (255u - want[k + 3]) + 127u) / 255u));
        }
        // Stops at the first wrong pixel and prints its index: 301 is column 1 of row 1 on a
        // canvas 300 wide.
        ASSERT_EQ(std::vector<uint8_t>(got.begin() + k, got.begin() + k + 3), over) << k / 4;
        ASSERT_EQ(got[k + 3], 255);
    }
}

TEST_F(PsdPaintManager, APhotoshopTiffOpensThroughTheLayeredTiffReaderAndSavesAsOneAgain) {
    build();
    const std::string path = folder.file("document.tif");
    ASSERT_TRUE(write(path, "TIF"));

    addPaint(target, "Stray", 0, 0, 5, 5, 99);
    omImageFileDescriptor in;
    in.fileName = text(path);
    in.layerStack = target;
    om::RefPtr<omLayeredTiffIO> tiff(omLayeredTiffIO::instance());
    ASSERT_TRUE(tiff->readDocument(in));
    EXPECT_TRUE(in.layersLoaded);
    EXPECT_TRUE(in.readAsPhotoshopTiff);
    EXPECT_EQ(in.canvasSize.width, kCanvas);
    ASSERT_TRUE(in.extraDataOut);
    EXPECT_EQ(in.extraDataOut->value(), 1);  // written by this program
    expectSameDocument();

    omImageFileInfo info;
    ASSERT_TRUE(tiff->readInfo(in, info));
    EXPECT_EQ(info.layerCount, 11);
    EXPECT_EQ(info.groupCount, 2);
    EXPECT_FALSE(info.isLayeredDocument);

    // Opened through the manager, the file keeps the PSD plug-in, which saves it as a Photoshop TIFF.
    omWinImageFileManager* manager = winImageFileManager();
    omImageFileDescriptor opened;
    opened.fileName = text(path);
    opened.layerStack = target;
    ASSERT_TRUE(manager->read(opened));
    EXPECT_EQ(opened.plugin, manager->findPsdPlugin());
    const std::string again = folder.file("again.tif");
    om::RefPtr<ilKVMemoryImg> composite = tifftest::patternImage(kCanvas, kCanvas, 9);
    opened.setImage(composite.get());
    opened.fileName = text(again);
    // The tag is derived from the file name, so the new name must be set first. The descriptor is
    // the one used for reading, which carries the chosen plug-in into the write.
    opened.formatTag = manager->formatTag(opened.fileName);
    ASSERT_TRUE(manager->write(opened));
    TIFF* written = TIFFOpen(again.c_str(), "r");
    ASSERT_NE(written, nullptr);
    const char* software = nullptr;
    ASSERT_EQ(TIFFGetField(written, TIFFTAG_SOFTWARE, &software), 1);
    EXPECT_STREQ(software, "Adobe Photoshop CS3 Windows");
    uint32_t count = 0;
    void* data = nullptr;
    ASSERT_EQ(TIFFGetField(written, TIFFTAG_IMAGESOURCEDATA, &count, &data), 1);
    // 35 characters, their terminating zero and two four-byte codes make 44 bytes. The expected
    // string needs the same explicit length, or it would end at the zero. The copy is taken while
    // the file is open, because the data belongs to the TIFF handle.
    const std::string head(static_cast<const char*>(data), 44);
    // The layer block in the file's byte order: little-endian, so the codes read backwards.
    EXPECT_EQ(head, std::string("Adobe Photoshop Document Data Block\0MIB8ryaL", 44));
    TIFFClose(written);
}

TEST_F(PsdPaintManager, FailedAndCancelledSavesLeaveTheTargetAsItWas) {
    build();
    const std::string path = folder.file("kept.psd");
    psdtest::writeBytes(path, "the old file");
    omImageFileDescriptor out;
    out.fileName = text(path);
    out.formatTag = omString::CString("PSD");
    out.layerStack = source;
    EXPECT_FALSE(psd->write(out));  // no composite to write
    omUtil::AsyncTaskProgress progress;
    // Cancelled before the save starts, so both writes below find the request already set. Their
    // results are not examined: what counts is the file's content and the folder listing.
    progress.cancel();
    om::RefPtr<ilKVMemoryImg> composite = tifftest::patternImage(kCanvas, kCanvas, 9);
    out.setImage(composite.get());
    out.progress = &progress;
    psd->write(out);
    out.formatTag = omString::CString("TIFF");
    psd->write(out);
    EXPECT_EQ(psdtest::readBytes(path), "the old file");
    // The -A option also lists names that begin with a dot, so a hidden leftover would show up
    // here.
    EXPECT_EQ(psdtest::run("ls -A '" + folder.path() + "'"), "kept.psd\n");  // no temporary file left
}

}  // namespace
