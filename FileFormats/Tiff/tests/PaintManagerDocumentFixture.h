/*
 * Builds stacks in a real paint manager, has the layered TIFF plugin save one to a temporary file
 * and read it into another, and flattens either stack into plain records that can be compared. The
 * access object must be installed before anything is described, saved or read, which SetUp sees
 * to. The records come through that access interface and hold positions in canvas coordinates, so
 * a layer that returns with the right pixels in the wrong place still differs.
 */
#pragma once
// A real paint-manager stack written as a layered TIFF and read back into a fresh stack of the manager:
// the fixture, and what one layer of a stack looks like to the formats.

#include <algorithm>
#include <cstring>

#include "Engine/PaintManager/tests/PaintManagerTestHost.h"
#include "FileFormats/Framework/PaintManagerAccessImpl.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/LayerStack.h"
#include "Layers/Text/LayerTextObj.h"
#include "PaintManager/Manager/PaintManager.h"
#include "TiffTestSupport.h"

namespace tiffdocument {

using namespace tifftest;

// Also the size of the composite that write() saves, so a read is expected to report a canvas of
// this width.
constexpr int32_t kCanvas = 300;

inline omString::IString text(const char* s) {
    return omString::IString(s, omString::kUTF8Encoding);
}

// What one layer of a stack looks like to the formats, pixels in canvas coordinates.
struct Seen {
    bool isGroup = false;
    std::string name;
    bool visible = true, locked = false, collapsed = false, preserve = false, clipping = false;
    float opacity = 1;
    // parentIndex is a one-based position in the flat list with groups counted, so a parent at
    // element 6 of describe() has index 7. A top-level layer has depth 1.
    int32_t blend = 0, label = 0, flags = 0, parentIndex = 0, depth = 0;
    omUUID uuid;
    ilTile box;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> fill;      // the value of the image's pixels outside its data
    std::vector<uint8_t> onCanvas;  // the pixels over the canvas (kCanvas square at 0, 0)
    std::vector<uint8_t> labelPixels;
};

// Lists the stack from the bottom up, each group after its members, so element k is the layer with
// index k + 1. Tests rely on this order when they name elements by number.
inline std::vector<Seen> describe(omPaintManagerAccess& access, int32_t stack) {
    omLayerList entries;
    access.iterateLayers(stack, entries);
    std::vector<Seen> seen;
    for (const omLayerEntry& entry : entries) {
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
        s.flags = access.GetLayerFlags(stack, h);
        // Kept as an index because it can be compared between two stacks, which a handle cannot.
        s.parentIndex = access.GetLayerIndex(stack, access.GetLayerParentGroup(stack, h));
        s.depth = entry.depth;
        s.uuid = access.GetLayerUuid(stack, h);
        int32_t x = 0, y = 0;
        // A layer without an image keeps an empty box and empty pixel vectors, so two such layers
        // compare equal.
        if (om::RefPtr<ilSmartImage> image = access.GetLayerImage(stack, h, x, y)) {
            const ilTile local = boundsOf(image.get());
            // The bounds are in the image's own coordinates; adding the layer's offset gives
            // canvas coordinates. Data at 200, 10 with an offset of 30, 20 is seen at 230, 30.
            s.box = ilTile{local.x + x, local.y + y, 0, local.nx, local.ny, 1};
            s.pixels = pixelsOf(image.get(), local.x, local.y, local.nx, local.ny);
            // The reverse shift: with an offset of 30, 20 the canvas corner is the image's point
            // -30, -20.
            s.onCanvas = pixelsOf(image.get(), -x, -y, kCanvas, kCanvas);
            s.fill.assign(image->fill.data, image->fill.data + std::max(0, std::min(image->fill.count, 32)));
        }
        if (om::RefPtr<ilImage> label = access.GetLayerLabelImage(stack, h)) {
            s.labelPixels = pixelsOf(label.get(), 0, 0, label->getWidth(), label->getHeight());
        }
        seen.push_back(std::move(s));
    }
    return seen;
}

// Everything but the pixels of the layer is the same; opacities to the float.
inline void expectSameProperties(const Seen& want, const Seen& got) {
    // The opacity is compared exactly: 0.5 kept in 8 bits would return as 128/255, about 0.502,
    // and fail.
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.isGroup, want.isGroup);
    EXPECT_EQ(got.visible, want.visible);
    EXPECT_EQ(got.locked, want.locked);
    EXPECT_EQ(got.collapsed, want.collapsed);
    EXPECT_EQ(got.preserve, want.preserve);
    EXPECT_EQ(got.clipping, want.clipping);
    EXPECT_EQ(got.opacity, want.opacity);
    EXPECT_EQ(got.blend, want.blend);
    EXPECT_EQ(got.label, want.label);
    EXPECT_EQ(got.flags, want.flags);
    EXPECT_EQ(got.parentIndex, want.parentIndex);
    EXPECT_EQ(got.depth, want.depth);
    EXPECT_TRUE(got.uuid == want.uuid);
    EXPECT_EQ(got.fill, want.fill);
    EXPECT_TRUE(got.labelPixels == want.labelPixels);
}

class PaintManagerDocument : public ::testing::Test {
protected:
    void SetUp() override {
        installPaintManagerAccess();
        access = paintManagerAccess();
        source = pm.CreateLayerStack(nullptr);
        target = pm.CreateLayerStack(nullptr);
        path = folder.file("document.tif");
    }
    void TearDown() override { setPaintManagerAccess(nullptr); }

    LayerStack& stackOf(int32_t slot) { return *pm.GetLayerStack(slot); }

    // A paint layer on top of the stack (or of a group) holding a pattern in the box; its handle.
    int64_t addPaint(int32_t slot, const char* name, int32_t x, int32_t y, int32_t w, int32_t h, int32_t seed,
                     int64_t group = 0) {
        LayerStack& stack = stackOf(slot);
        om::RefPtr<ilSmartImage> image = patternLayer(x, y, w, h, seed);
        // The index counts siblings only, so the new layer lands above those already in the same
        // parent.
        const int32_t index = group != 0 ? stack.GroupChildCount(group, false) : stack.LayerCount(false);
        stack.AddLayer(image.get(), nullptr, false, false, false, false, 0, index, false, 0, 0, false, group,
                       false);
        // Adding a layer makes it current, which is how its handle is found. A test that needs
        // another current layer must choose it after the last addPaint.
        Layer* layer = stack.currentLayer.get();
        layer->SetName(text(name));
        return layer->handle;
    }
    // Looked up at each use, since an index can shift as layers are added while the handle stays.
    int32_t indexOf(int32_t slot, int64_t handle) { return stackOf(slot).IndexOfHandle(handle, true); }

    bool write(int32_t slot) {
        omImageFileDescriptor out;
        om::RefPtr<ilKVMemoryImg> composite = patternImage(kCanvas, kCanvas, 9);
        out.setImage(composite.get());
        out.fileName = wide(path);
        out.layerStack = slot;
        const bool written = plugin->write(out);
        EXPECT_TRUE(written);
        // The check runs only after a successful write, and a test that asserts write() has passed
        // both.
        return written && plugin->verify(out);
    }
    bool read(int32_t slot, omImageFileDescriptor& in) {
        in.fileName = wide(path);
        in.layerStack = slot;
        return plugin->readDocument(in);
    }

    // Declared before pm so that the host exists before the manager is asked for and is destroyed
    // after the members below it.
    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
    omPaintManagerAccess* access = nullptr;
    int32_t source = -1;
    int32_t target = -1;
    TempFolder folder;
    std::string path;
    om::RefPtr<omLayeredTiffIO> plugin{omLayeredTiffIO::instance()};
};

}  // namespace tiffdocument
