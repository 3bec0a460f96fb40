/*
 * Builds test stacks from layers of overlapping painted rectangles and reads the result back as
 * vectors of packed pixels. The layer adders paint first and link afterwards, shifting the
 * rectangles by the number of layers already there so that neighbours overlap without coinciding.
 * A test can then hold display(), which shows what incremental updates left behind, against
 * recomposite() or freshDisplay() by means of maxDifference(). All these pictures cover the canvas
 * rectangle row by row, so equal indexes mean equal pixels.
 */
#pragma once
// A stack on the recording host with helpers to build layers of painted rectangles and to read the
// picture two ways: the stack's full recomposite (every top-level layer blended in order over the
// background, no caches), and the display plane, both as it stands and after a rebuild from scratch.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintOps/PaintOps.h"
#include "StackTestHost.h"

class StackPictureTest : public testing::Test {
protected:
    static omString::IString text(const char* s) { return omString::IString(s, omString::kUTF8Encoding); }
    static std::string nameOf(const Layer* layer) {
        return layer != nullptr ? std::string(layer->name.asUTF8()) : std::string("<null>");
    }

    static om::RefPtr<ilImage> transparent() {
        const uint8_t zero[4] = {0, 0, 0, 0};
        return om::RefPtr<ilImage>(new ilSmartImage(ilPixel(ilUChar, 4, zero)));
    }

    // Premultiplied RGBA, red lowest.
    static void paint(Layer* layer, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgba) {
        PaintOps ops(layer->GetImage(), true);
        // For example, 0xFF2060C0 becomes the bytes C0, 60, 20, FF: red 192, green 96, blue 32,
        // fully opaque.
        const uint8_t pixel[4] = {uint8_t(rgba), uint8_t(rgba >> 8), uint8_t(rgba >> 16), uint8_t(rgba >> 24)};
        // Source factor one and destination factor zero store the pixel as given, alpha included,
        // so a later rectangle replaces an earlier one instead of mixing with it.
        ops.set_blend_op(kFactorOne, kFactorZero);
        // Canvas coordinates turn into image coordinates here, so the layer's position has to be
        // set before painting; moving it later would move the rectangles too.
        ops.fill_rect(x - layer->GetPositionX(), y - layer->GetPositionY(), w, h, pixel, nullptr);
    }

    // A plain layer with two overlapping rectangles (canvas coordinates), linked above the current layer.
    Layer* add(const char* name, int32_t mode = 0, float opacity = 1.0f, int32_t px = 0, int32_t py = 0,
               uint32_t colourA = 0xFF2060C0u, uint32_t colourB = 0x80404010u) {
        om::RefPtr<Layer> layer(new Layer(transparent().get(), nullptr, false, false, LayerFlags::kStackLayer, 0, 0));
        layer->SetPosition(float(px), float(py));
        // Counted before the insertion: in an empty stack n is 0 and the rectangles start at (10,
        // 12) and (60, 40); with one layer present they start at (27, 21) and (65, 51).
        const int32_t n = int32_t(stack.LayerCount(true));
        paint(layer.get(), 10 + 17 * n, 12 + 9 * n, 120, 80, colourA);
        paint(layer.get(), 60 + 5 * n, 40 + 11 * n, 150, 90, colourB);
        layer->SetName(text(name));
        layer->blendMode = mode;
        layer->opacity = opacity;
        stack.InsertLayer(layer, -2, false, 0, true);
        // The local reference ends with this return, so the pointer is good only while the stack
        // holds the layer.
        return layer.get();
    }

    Layer* addClip(const char* name, int32_t mode = 0, float opacity = 1.0f) {
        // Both colours are translucent and keep every channel at or below alpha, as premultiplied
        // pixels must: 0xC0A00030 has blue A0, green 00 and red 30 under alpha C0.
        Layer* layer = add(name, mode, opacity, 0, 0, 0xC0A00030u, 0x60003060u);
        layer->clippingMask = true;
        return layer;
    }

    // A group (pass-through unless a mode is given) linked above the current layer; children go in with
    // addChild, bottom first.
    LayerGroup* addGroup(const char* name, int32_t mode = LayerBlend::kPassThrough, float opacity = 1.0f) {
        const int64_t handle = stack.AddLayerGroup(text(name), 0, -2, true);
        // The stack hands back a handle, so the group is looked up by it before its mode and
        // opacity can be set.
        LayerGroup* group = LayerGroup::AsGroup(stack.FindLayerByHandle(handle));
        group->blendMode = mode;
        group->opacity = opacity;
        return group;
    }

    Layer* addChild(LayerGroup* group, const char* name, int32_t mode = 0, float opacity = 1.0f,
                    uint32_t colour = 0xE0C02040u) {
        om::RefPtr<Layer> layer(new Layer(transparent().get(), nullptr, false, false, LayerFlags::kStackLayer, 0, 0));
        // The shift counts the group's own children, not the stack's layers: the first child is
        // painted at (30, 20), the second at (53, 33).
        const int32_t n = group->CountChildren(true);
        paint(layer.get(), 30 + 23 * n, 20 + 13 * n, 100, 70, colour);
        layer->SetName(text(name));
        layer->blendMode = mode;
        layer->opacity = opacity;
        group->InsertChild(layer.get(), -2, group->lastChild.get(), false);
        return layer.get();
    }

    std::vector<uint32_t> read(ilImage* image) const {
        const ilTile c = stack.canvasRect;
        std::vector<uint32_t> out(size_t(c.nx) * size_t(c.ny));
        // Each 32-bit entry receives one pixel of four 8-bit channels; the tile asked for and the
        // buffer have the same origin and size, so entry 0 is the canvas's top-left pixel.
        image->getTile(c.x, c.y, 0, c.nx, c.ny, 1, out.data(), c.x, c.y, 0, c.nx, c.ny, 1, nullptr);
        return out;
    }

    // Every top-level layer blended in order over the background.
    std::vector<uint32_t> recomposite() {
        stack.GetCanvasRect();
        // The composite is a temporary that lives until the end of this statement, long enough for
        // read() to copy its pixels.
        return read(stack.CompositeLayersWithFlags(-1).get());
    }

    std::vector<uint32_t> display() const {
        const ilTile c = stack.canvasRect;
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < c.ny; ++y) {
            for (int32_t x = 0; x < c.nx; ++x) {
                // The canvas origin shifts the picture inside the host bitmap. With a
                // 256-pixel-wide host and zero offsets, pixel (3, 2) starts at byte (2 * 256 + 3)
                // * 4 = 2060. The shifted canvas must fit the bitmap, as the index is not clipped.
                const size_t at = (size_t(y + c.y + stack.canvasOriginY) * size_t(host.width) +
                                   size_t(x + c.x + stack.canvasOriginX)) * 4;
                const uint8_t* p = host.pixels.data() + at;
                out.push_back(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
            }
        }
        return out;
    }

    // The display after every cache is dropped and every layer recomposited: what an incremental update
    // must equal.
    std::vector<uint32_t> freshDisplay() {
        // The rebuild overwrites the incremental picture, so a test has to read display() before
        // it calls this.
        stack.belowCompositeCache.Clear();
        stack.clipCompositeCache.Clear();
        stack.groupCompositeCache.Clear();
        for (Layer* layer = stack.firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
            stack.MarkLayerTreeChanged(om::RefPtr<Layer>(layer));
        }
        stack.Refresh(true, true);
        return display();
    }

    // The largest difference of one channel between two pictures.
    static int maxDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        if (a.size() != b.size()) {
            // One more than two bytes can differ by, so a size mismatch fails any tolerance a test
            // may set.
            return 256;
        }
        int worst = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            for (int shift = 0; shift < 32; shift += 8) {
                // Alpha counts like the colours: 0xFF102030 against 0xFF102432 differs by 2 in the
                // lowest byte and 4 in the next, which gives 4.
                worst = std::max(worst, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
            }
        }
        return worst;
    }

    static bool anyVisible(const std::vector<uint32_t>& picture) {
        return std::any_of(picture.begin(), picture.end(), [](uint32_t p) { return (p >> 24) != 0; });
    }

    std::vector<std::string> topNames() const {
        std::vector<std::string> out;
        for (Layer* layer = stack.firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
            out.push_back(nameOf(layer));
        }
        return out;
    }

    static std::vector<std::string> childNames(const Layer* layer) {
        std::vector<std::string> out;
        // AsGroup takes a non-const pointer, hence the cast; nothing is modified. A plain layer
        // gives the same empty list as a group without children.
        if (const LayerGroup* group = LayerGroup::AsGroup(const_cast<Layer*>(layer))) {
            for (Layer* child = group->firstChild.get(); child != nullptr; child = child->next.get()) {
                out.push_back(nameOf(child));
            }
        }
        return out;
    }

    Layer* named(const char* name, Layer* first = nullptr) const {
        for (Layer* layer = first != nullptr ? first : stack.firstLayer.get(); layer != nullptr;
             layer = layer->next.get()) {
            // A group's own name is tested before those of its children, so among layers sharing a
            // name the first in this depth-first order is returned.
            if (nameOf(layer) == name) {
                return layer;
            }
            if (LayerGroup* group = LayerGroup::AsGroup(layer)) {
                if (Layer* found = named(name, group->firstChild.get())) {
                    return found;
                }
            }
        }
        return nullptr;
    }

    int32_t indexOf(const char* name) const { return stack.IndexOfLayer(named(name), true, 0); }

    // Members are built in this order and destroyed in reverse: the host must come first so that
    // its hooks are in place when the stack is created and still there when the stack is released.
    StackTestHost host;
    om::RefPtr<LayerStack> holder{new LayerStack(nullptr, 0)};
    LayerStack& stack = *holder;
};
