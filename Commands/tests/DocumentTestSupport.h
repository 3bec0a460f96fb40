/*
 * Each test runs against process-wide state: the hook table, the installed undo list, the document
 * slot, the pane and view services and the current undo manager. DocumentHost swaps the hooks for
 * its own lifetime, while DocumentTest sets the rest in SetUp and takes it back in TearDown. Edits
 * go through the PaintManager singleton, whose undo records reach the current manager through the
 * callback given to the shared undo list. undo() and redo() then walk that history through
 * CountingDocument. A test compares print() results taken before and after a step, and describe()
 * turns a mismatch into readable text.
 */
#pragma once
// A document over the real paint manager for the document-command tests: one layer stack whose display
// bitmap (and so the canvas size) the commands may replace, the paint undo list joined to the current undo
// manager, a counting document in the open-document slot, a view that keeps its redraw block, and a
// fingerprint of everything a step may change (each layer's pixels, properties and order, the canvas).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"

#include "Base/PlatformHooks.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Commands/CommandManager/Services/ViewControllerServices.h"
#include "Commands/Undo/DovezUdodCommand.h"
#include "Commands/Undo/LayerPaneController.h"
#include "Image/Base/Image.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/PntUndoDatabase.h"
#include "PaintManager/Undo/PntUndoOper.h"

namespace doctest {

// The view: the host of the stack, whose display bitmap the canvas commands replace.
struct DocumentHost {
    om::RefPtr<ilImage> bitmap;
    int32_t initialWidth = 64, initialHeight = 48;

    // The hook lambdas capture nothing, so createHost finds the host through this pointer. It
    // holds one host at a time: the latest one constructed.
    static DocumentHost*& active() {
        static DocumentHost* host = nullptr;
        return host;
    }

    DocumentHost() {
        bitmap = om::RefPtr<ilImage>(new ilKVMemoryImg(initialWidth, initialHeight, 1, 4, ilUChar, ilInterleaved));
        active() = this;
        // The copy has to be taken before the table is reset, since the destructor puts it back.
        // After the reset, a hook not assigned below keeps its default value instead of one left
        // from earlier.
        saved = platformHooks;
        platformHooks = PlatformHookTable{};
        platformHooks.createHost = [](int32_t, void*) -> void* { return active(); };
        platformHooks.hostDisplayImage = [](void* host) -> void* {
            return host != nullptr ? static_cast<DocumentHost*>(host)->bitmap.get() : nullptr;
        };
        // Assigning drops the host's reference to the previous bitmap. The raw pointer that
        // hostDisplayImage returned earlier holds no reference of its own, so callers should ask
        // again after a replacement.
        platformHooks.setHostBitmap = [](void* host, void* bitmap) {
            if (host != nullptr) {
                static_cast<DocumentHost*>(host)->bitmap = om::RefPtr<ilImage>(static_cast<ilImage*>(bitmap));
            }
        };
        // A null bitmap reports 0 by 0. For a real one validate() runs first, so that the size
        // fields are read only once they are up to date.
        platformHooks.imageSize = [](void* bitmap, int32_t& w, int32_t& h) {
            w = h = 0;
            if (auto* image = static_cast<ilImage*>(bitmap)) {
                image->validate();
                w = image->size.x;
                h = image->size.y;
            }
        };
        // No host pixels: every stack composites into memory of its own.
        platformHooks.imagePixels = [](void*) -> void* { return nullptr; };
    }
    ~DocumentHost() {
        platformHooks = saved;
        active() = nullptr;
    }
    // A copy's destructor would restore the hook table and clear active() while the first host was
    // still in use.
    DocumentHost(const DocumentHost&) = delete;
    DocumentHost& operator=(const DocumentHost&) = delete;

private:
    PlatformHookTable saved;
};

// The change count of the document, moved down while its undo or redo runs.
class CountingDocument : public TpPindleDocument {
public:
    // Passing false marks a save and zeroes the count. Passing true adds 1 for an edit and takes 1
    // off inside a walk: from 1 a walk returns to 0, unmodified, while from 0 just after a save it
    // goes to -1, which isModified() still reports as a change.
    void setModified(bool modified) override { count = !modified ? 0 : count + (walking ? -1 : 1); }
    bool isModified() const override { return count != 0; }
    bool isAnimated() const override { return animated; }
    bool undo(bool* refresh) override { return walk(refresh, true); }
    bool redo(bool* refresh) override { return walk(refresh, false); }

    int count = 0;
    bool animated = false;

private:
    // The flag must cover the whole base call, because setModified reads it to pick the direction.
    // The result is kept in a local so that the flag drops before returning.
    bool walk(bool* refresh, bool undo) {
        walking = true;
        const bool ok = undo ? TpPindleDocument::undo(refresh) : TpPindleDocument::redo(refresh);
        walking = false;
        return ok;
    }
    bool walking = false;
};

class RecordingView : public TpPindleViewControllerServices {
public:
    // Counted even while blocked is set, so a test can see redraws requested during a block.
    void redraw() override { ++redraws; }
    bool isRedrawBlocked() override { return blocked; }
    void setRedrawBlocked(bool on) override { blocked = on; }
    void zoomToActualSize() override { ++zooms; }
    void canvasSizeChanged() override { ++canvasChanges; }

    bool blocked = false;
    // SetUp zeroes the document's count but not these, so whatever adding the first two layers
    // contributed is still in them when the test body starts.
    int redraws = 0, zooms = 0, canvasChanges = 0;
};

class RecordingPane : public TpLayerPaneController {
public:
    // A running balance, not a flag: two blocks and one release leave 1, and 0 means that every
    // block was released.
    void blockUpdates(bool block, bool) override { blocks += block ? 1 : -1; }
    std::vector<int64_t> getSelectedLayers() override { return selected; }
    void setLayersChanged(bool) override { ++layersChanged; }
    // Only the row is noted. The list that getSelectedLayers returns stays as the test filled it.
    void selectLayerRow(int32_t layer) override { selectedRow = layer; }
    int blocks = 0, layersChanged = 0, selectedRow = -1;
    std::vector<int64_t> selected;
};

// A layer as the canvas shows it: its pixels in canvas coordinates, its properties and its place.
struct LayerPrint {
    // Part of the comparison, so a layer restored with the same look but under another handle
    // makes the prints differ.
    int64_t handle;
    std::string name;
    float opacity;
    bool visible, locked, clipping, group, collapsed;
    int32_t blendMode, label, preserve, depth;
    ilTile box;
    uint64_t pixels;
    bool operator==(const LayerPrint&) const = default;
};

struct DocumentPrint {
    std::vector<LayerPrint> layers;  // bottom first, groups included
    // Left, top, width and height, in the order GetCanvasRect fills them.
    int32_t canvas[4];
    int32_t origin[2];
    float background[4];
    bool backgroundVisible;
    bool operator==(const DocumentPrint&) const = default;
};

inline bool operator==(const ilTile& a, const ilTile& b) { return sameBox(a, b); }

// The print as text, one line per layer, for messages that show where two prints differ.
inline std::string describe(const DocumentPrint& p) {
    std::string text = "canvas " + std::to_string(p.canvas[0]) + "," + std::to_string(p.canvas[1]) + " " +
                       std::to_string(p.canvas[2]) + "x" + std::to_string(p.canvas[3]) + " origin " +
                       std::to_string(p.origin[0]) + "," + std::to_string(p.origin[1]) + " background " +
                       std::to_string(p.background[0]) + (p.backgroundVisible ? " shown" : " hidden") + "\n";
    for (const LayerPrint& l : p.layers) {
        // Flags print as 0 or 1, and the two digits after g are group and collapsed: g00 is an
        // ordinary layer, g10 an expanded group, g11 a collapsed one.
        text += "  #" + std::to_string(l.handle) + " '" + l.name + "' op " + std::to_string(l.opacity) + " v" + std::to_string(l.visible) + " l" +
                std::to_string(l.locked) + " c" + std::to_string(l.clipping) + " g" + std::to_string(l.group) +
                std::to_string(l.collapsed) + " m" + std::to_string(l.blendMode) + " lab" + std::to_string(l.label) +
                " p" + std::to_string(l.preserve) + " d" + std::to_string(l.depth) + " box " +
                std::to_string(l.box.x) + "," + std::to_string(l.box.y) + " " + std::to_string(l.box.nx) + "x" +
                std::to_string(l.box.ny) + " px " + std::to_string(l.pixels) + "\n";
    }
    return text;
}

// FNV-1a over the pixels of the image inside the box, with the box cut to what is not transparent so that
// equal pictures print equal however far their data bounds reach.
inline uint64_t pixelPrint(ilImage* image, ilTile& box) {
    // Set before the early returns, so the caller gets an empty box whenever the result is 0.
    box = ilTile{0, 0, 0, 0, 0, 1};
    ilSmartImage* smart = ilSmartImage::isSmartImage(image);
    if (smart == nullptr) {
        return 0;
    }
    ilTile data;
    smart->getDataBounds(data);
    if (data.isEmpty()) {
        return 0;
    }
    // Widening before the multiplication keeps a large area from overflowing 32 bits: 50000 by
    // 50000 is 2.5 billion, above the int32_t maximum.
    std::vector<uint32_t> px(size_t(data.nx) * size_t(data.ny), 0);
    // The buffer is described with the same origin and size as the requested tile, so px[0] is the
    // pixel at data.x, data.y and rows are data.nx apart.
    smart->getTile(data.x, data.y, 0, data.nx, data.ny, 1, px.data(), data.x, data.y, 0, data.nx, data.ny, 1,
                   nullptr);
    // The limits start inside out, so the first hit sets all four, and x1 still at -1 after the
    // scan means there was none.
    int32_t x0 = data.nx, y0 = data.ny, x1 = -1, y1 = -1;
    for (int32_t y = 0; y < data.ny; ++y) {
        for (int32_t x = 0; x < data.nx; ++x) {
            // The test is on the whole 32-bit value: a pixel counts as soon as any of its channels
            // is non-zero.
            if (px[size_t(y) * size_t(data.nx) + size_t(x)] != 0) {
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0) {
        return 0;
    }
    // Both limits are inclusive, hence the + 1. With data.x at 10 and hits from column 3 to column
    // 7, the box starts at 13 and is 5 wide.
    box = ilTile{data.x + x0, data.y + y0, 0, x1 - x0 + 1, y1 - y0 + 1, 1};
    uint64_t h = 1469598103934665603ull;
    // Position and shape stay out of the hash: a 2 by 3 and a 3 by 2 block of one colour give the
    // same number, and only the box tells them apart. Compare the two together.
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
            h = (h ^ px[size_t(y) * size_t(data.nx) + size_t(x)]) * 1099511628211ull;
        }
    }
    return h;
}

class DocumentTest : public ::testing::Test {
protected:
    // Made on first use and shared by all tests of the process, never deleted. Each test therefore
    // has to hand it on empty, which TearDown checks.
    static PntUndoList& paintUndoList() {
        static PntUndoList* list = [] {
            auto* made = new PntUndoList(onPaintUndoRecordAdded);
            made->SetResizedCallback(onPaintUndoRecordResized);
            return made;
        }();
        return *list;
    }

    void SetUp() override {
        // The list, document, pane, view and manager all have to be in place before the first
        // addLayer below, because its undo records go to whichever manager is current.
        installedPntUndoList = &paintUndoList();
        currentDocumentSlot()->document = &document;
        TpLayerPaneController::install(&pane);
        TpPindleViewControllerServices::install(&view);
        manager = omUndo::createManager();
        omUndo::setCurrentManager(manager);
        pm.SetUndoSuspended(false);
        slot = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(slot);
        // The two boxes cover x 4 to 23, y 4 to 15 and x 30 to 53, y 20 to 39, so they do not
        // overlap and both fit the 64 by 48 bitmap. The second layer ends up current.
        addLayer(0xFF2040C0u, 4, 4, 20, 12);
        addLayer(0xFFC04020u, 30, 20, 24, 20);
        // Adding the layers is the document's history before the test; the test starts from none.
        manager->clearAllGroups();
        document.count = 0;
    }

    void TearDown() override {
        setCurrentUndoGroup(nullptr);
        // Done before the stacks are deleted: with no current manager, a record made during the
        // deletion is not taken into a history.
        omUndo::setCurrentManager(nullptr);
        // Goes over all slots and not just the fixture's own, since the paint manager outlives the
        // test and would carry extra stacks into the next one.
        for (int32_t s = 0; s < pm.GetSlotCount(); ++s) {
            pm.DeleteLayerStack(s);
        }
        paintUndoList().Clear();
        EXPECT_EQ(paintUndoList().GetCount(), 0);
        // The view, pane and document are members of the fixture, so the global pointers to them
        // must be cleared before it is destroyed.
        TpPindleViewControllerServices::install(nullptr);
        TpLayerPaneController::install(nullptr);
        currentDocumentSlot()->document = nullptr;
        installedPntUndoList = nullptr;
    }

    // Looked up on each call, so it follows a test that switches to another stack.
    LayerStack* stack() const { return pm.GetLayerStack(PaintManager::kCurrent); }

    // A new top layer with a filled box (its own undo step, as the layer pane makes one).
    int64_t addLayer(uint32_t value, int32_t x, int32_t y, int32_t w, int32_t h) {
        const int64_t handle = pm.AddLayerAt(-1, nullptr, true, PaintManager::LayerAddDesc{});
        // SetCurrentLayer takes an index, so the handle is translated first. Callers get the
        // handle, because an index can shift when the order changes.
        const int32_t index = pm.GetLayerIndex(handle, PaintManager::kCurrent, 0, true);
        pm.SetCurrentLayer(index, PaintManager::kCurrent, false, false, true);
        paint(value, x, y, w, h);
        return handle;
    }

    // A paint edit of the current layer: its stroke record, then the box filled.
    void paint(uint32_t value, int32_t x, int32_t y, int32_t w, int32_t h) {
        // Must precede the fill, so that the record is made while the layer still has its old
        // pixels.
        pm.RecordStrokeUndo(PaintManager::kCurrent, PaintManager::kCurrent, true);
        int32_t lx = 0, ly = 0;
        ilImage* image = pm.GetLayerImage(pm.GetLayerHandle(PaintManager::kCurrent, PaintManager::kCurrent, true),
                                          lx, ly, PaintManager::kCurrent);
        ASSERT_NE(image, nullptr);
        std::vector<uint32_t> px(size_t(w) * size_t(h), value);
        // The caller gives canvas coordinates and the image has its own origin: x 30 in a layer
        // placed at lx 10 is written at 20.
        image->setTile(x - lx, y - ly, 0, w, h, 1, px.data(), x - lx, y - ly, 0, w, h, 1, nullptr);
        if (Layer* layer = stack()->currentLayer.get()) {
            // The pixels were written straight into the image, so the stack has to be told that
            // the layer changed.
            stack()->MarkLayerChanged(om::RefPtr<Layer>(layer), true);
        }
    }

    DocumentPrint print() const {
        // Zeroed at the start so that the background compares equal between prints when no
        // background colour is returned.
        DocumentPrint p{};
        const int32_t count = pm.GetLayerCount(PaintManager::kCurrent, true);
        // Layer indices run from 1 to count inclusive. Some getters below take the index and
        // others the handle, so check which one a call expects before adding a property.
        for (int32_t i = 1; i <= count; ++i) {
            const int64_t handle = pm.GetLayerHandle(i, PaintManager::kCurrent, true);
            LayerPrint l{};
            l.handle = handle;
            l.name = pm.GetLayerName(i, PaintManager::kCurrent).asUTF8();
            l.opacity = pm.GetLayerOpacity(i, PaintManager::kCurrent);
            l.visible = pm.IsLayerVisible(i, PaintManager::kCurrent);
            l.locked = pm.IsLayerLocked(i, PaintManager::kCurrent);
            l.clipping = pm.IsLayerClippingMaskAt(i, PaintManager::kCurrent);
            l.group = pm.IsLayerGroup(handle, PaintManager::kCurrent);
            l.collapsed = l.group && !pm.IsGroupExpanded(handle, PaintManager::kCurrent);
            l.blendMode = pm.GetLayerBlendMode(handle, PaintManager::kCurrent);
            l.label = pm.GetLayerColorLabel(i, PaintManager::kCurrent);
            l.preserve = pm.GetLayerPreserveTransparency(i, PaintManager::kCurrent);
            l.depth = pm.GetLayerDepth(i, PaintManager::kCurrent, true);
            int32_t x = 0, y = 0;
            l.pixels = pixelPrint(pm.GetLayerImage(handle, x, y, PaintManager::kCurrent), l.box);
            // pixelPrint works in image coordinates; adding the layer's offset, filled in by
            // GetLayerImage, moves the box to the canvas.
            l.box.x += x, l.box.y += y;
            p.layers.push_back(l);
        }
        pm.GetCanvasRect(p.canvas[0], p.canvas[1], p.canvas[2], p.canvas[3], PaintManager::kCurrent);
        pm.GetCanvasOrigin(p.origin[0], p.origin[1], PaintManager::kCurrent);
        if (const PaintColor* c = pm.GetBackgroundColor(PaintManager::kCurrent)) {
            p.background[0] = c->red, p.background[1] = c->green, p.background[2] = c->blue, p.background[3] = c->alpha;
        }
        p.backgroundVisible = pm.IsBackgroundVisible(PaintManager::kCurrent);
        return p;
    }

    bool undo() {
        bool refresh = false;
        // Goes through the document and not the manager, so that the change count moves with the
        // walk. The refresh request is dropped.
        return document.undo(&refresh);
    }
    bool redo() {
        bool refresh = false;
        return document.redo(&refresh);
    }

    // Declared first so that its hooks are in place before the paint manager is reached on the
    // next line, and are restored only after the other members are gone.
    DocumentHost host;
    PaintManager& pm = PaintManager::Instance();
    CountingDocument document;
    RecordingView view;
    RecordingPane pane;
    omUndo::Manager* manager = nullptr;
    int32_t slot = -1;
};

}  // namespace doctest
