// Layer properties set and read through the stack: the layer stores the value, the stack records the
// change, rebuilds the composite cache on the changed layer's side of the current layer and tells the host.
// Also the stack-wide background, canvas origin and canvas rectangle.
#include <algorithm>
#include <cmath>

#include "Image/Base/Image.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/HostHooks.h"
#include "Layers/Stack/LayerStack.h"
#include "Layers/Text/LayerTextObj.h"

namespace {

// trunc(c × 255 + 0.5) kept to a byte; NaN gives 0.
uint32_t layerStackPropertiesColourByte(float c) {
    // The sum is worked out in double and then truncated, so 0.5 gives exactly 128.0 and byte 128,
    // and 1.0 gives 255.5 and byte 255.
    const double v = double(c) * 255.0 + 0.5;
    // Written as a negated test because a comparison with NaN is false, so this one branch takes
    // NaN as well as zero and negative sums.
    if (!(v > 0)) {
        return 0;
    }
    // Sums past the int32 range are turned into 255 before the cast, since converting an
    // out-of-range double to an integer is undefined. Below that the low byte is kept, not a
    // ceiling: 1.01 gives 258 and then 2.
    return v >= 2147483647.0 ? 0xFFu : uint32_t(int32_t(v)) & 0xFFu;
}

// Colours count as equal when their four bytes agree, so a float difference that alters no byte is
// ignored: 0.5 and 0.501 both give 128. SetBackgroundColor relies on this to keep its caches.
bool sameBytes(const PaintColor& a, const PaintColor& b) {
    return layerStackPropertiesColourByte(a.red) == layerStackPropertiesColourByte(b.red) && layerStackPropertiesColourByte(a.green) == layerStackPropertiesColourByte(b.green) &&
           layerStackPropertiesColourByte(a.blue) == layerStackPropertiesColourByte(b.blue) && layerStackPropertiesColourByte(a.alpha) == layerStackPropertiesColourByte(b.alpha);
}

// The layer's bounds with the layer-mask modes' canvas, moved by its whole-pixel position.
ilTile layerBox(Layer* layer) {
    ilTile box;
    layer->GetBounds(box, false, false);
    box.x += layer->GetPositionX();
    box.y += layer->GetPositionY();
    return box;
}

// SetLayerBlendMode asks this of both the old and the new mode, because a change into or out of
// either mode repaints the whole canvas and not just the layer's box.
bool isLayerMaskMode(int32_t mode) {
    return mode == LayerBlend::kLayerMask || mode == LayerBlend::kLayerMaskInverse;
}

// Depth-first search through the members of a group, nested groups included, that stops at the
// first match. The layer passed in is never tested itself, and one that is no group gives false.
template <class Test>
bool anyMember(const Layer* layer, const Test& test) {
    // The cast is there only because AsGroup takes a non-const pointer; nothing is changed through
    // it.
    const LayerGroup* group = LayerGroup::AsGroup(const_cast<Layer*>(layer));
    if (group == nullptr) {
        return false;
    }
    for (Layer* child = group->firstChild.get(); child != nullptr; child = child->next.get()) {
        if (test(child) || anyMember(child, test)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The cache on the layer's side of the current layer is rebuilt; the current layer itself and the members
// of its group are composited afresh anyway.
static void rebuildSideOf(LayerStack& stack, Layer* layer) {
    // Which cache is stale follows from the two indices. With the current layer at 3, a change at
    // 1 rebuilds the below composite, one at 5 the above composite, and one at 3 neither.
    const int32_t i = stack.IndexOfLayer(layer, true, 0);
    const int32_t c = stack.GetCurrentLayerIndex();
    if (i < c) {
        stack.RebuildBelowComposite();
    } else if (i > c) {
        stack.RebuildAboveComposite();
    }
}

void LayerStack::SetLayerVisible(int32_t index, bool visible, int32_t kind) {
    Layer* layer = LayerAt(index, true, 0);
    // Setting the value the layer already has ends here, so no cache is dropped and no change is
    // recorded.
    if (layer == nullptr || layer->visible == visible) {
        return;
    }
    layer->SetVisible(visible, kind);
    layer->DropCachedImages(true);
    MarkLayerChanged(layer, true);
    // The selection layer takes its own path: whatever its index, the above composite is rebuilt,
    // and the host is told through the hook after the refresh.
    if (layer == selectionLayer.get()) {
        RebuildAboveComposite();
        Refresh(false, false);
        stackhooks::layersChanged(false);
        return;
    }
    const int32_t i = IndexOfLayer(layer, true, 0);
    const int32_t c = GetCurrentLayerIndex();
    // The next sibling matters when the current layer itself is switched. The two indices are then
    // equal, which would rebuild nothing, but a mask directly above it still calls for a new above
    // composite.
    const Layer* aboveCurrent = currentLayer ? currentLayer->next.get() : nullptr;
    if (i < c) {
        RebuildBelowComposite();
    } else if (i > c || (aboveCurrent != nullptr && aboveCurrent->isMask)) {
        RebuildAboveComposite();
    }
    Refresh(false, false);
}

void LayerStack::SetLayerOpacity(int32_t index, float opacity) {
    Layer* layer = LayerAt(index, true, 0);
    if (layer == nullptr || layer->opacity == opacity) {
        return;
    }
    // The new opacity has to be stored before the rebuild below, which would otherwise composite
    // the layer with the old one.
    layer->SetOpacity(opacity);
    MarkLayerChanged(layer, true);
    rebuildSideOf(*this, layer);
    Refresh(false, false);
}

void LayerStack::SetLayerBlendMode(int32_t mode, int32_t index) {
    Layer* layer = LayerAt(index, true, 0);
    if (layer == nullptr) {
        return;
    }
    // Kept before the setter overwrites it, since the choice of the area to repaint at the end
    // needs the old mode as well as the new. Unlike opacity, an unchanged mode is not filtered out
    // here.
    const int32_t old = layer->blendMode;
    layer->SetBlendMode(mode);
    MarkLayerChanged(layer, true);
    // The cached composite on the layer's side holds the old mode (and the above cache exists only while
    // every layer above blends Normally): without a rebuild the invalidated box would show the old picture.
    rebuildSideOf(*this, layer);
    NotifyLayersChanged(true);
    // The stored mode is read back from the layer instead of using the argument, so the test
    // follows what SetBlendMode really kept.
    if (isLayerMaskMode(old) || isLayerMaskMode(layer->blendMode)) {
        InvalidateRect(GetCanvasRect());
    } else {
        InvalidateRect(layerBox(layer));
    }
}

// A label alters no pixels, so the host is notified but no composite is rebuilt and nothing is
// invalidated.
void LayerStack::SetLayerColorLabel(int32_t label, int32_t index) {
    if (Layer* layer = LayerAt(index, true, 0)) {
        layer->SetColorLabel(label);
        NotifyLayersChanged(true);
    }
}

void LayerStack::SetLayerLocked(int32_t index, bool locked) {
    Layer* layer = LayerAt(index, true, 0);
    // The anchor flag blocks only unlocking. Locking such a layer still goes through, and with the
    // flag set it can't be undone by this method.
    if (layer == nullptr || (!locked && (layer->flags & LayerFlags::kLockAnchor) != 0)) {
        return;
    }
    layer->SetLocked(locked, false);
}

void LayerStack::SetLayerName(const omString::IString& name, int32_t index) {
    if (Layer* layer = LayerAt(index, true, 0)) {
        layer->SetName(name);
        NotifyLayersChanged(true);
    }
}

// Same effect as SetLayerName, but found by handle, so the caller needs no index into the present
// order of layers.
void LayerStack::SetLayerNameByHandle(const omString::IString& name, int64_t handle) {
    if (Layer* layer = FindLayerByHandle(handle)) {
        layer->SetName(name);
        NotifyLayersChanged(true);
    }
}

void LayerStack::SetLayerFlags(uint32_t word, int32_t index) {
    if (Layer* layer = LayerAt(index, true, 0)) {
        layer->SetFlags(word);
        NotifyLayersChanged(true);
    }
}

void LayerStack::SetLayerObjectString(const char* text, int32_t index) {
    if (Layer* layer = LayerAt(index, true, 0)) {
        layer->SetObjectString(text);
        NotifyLayersChanged(true);
    }
}

void LayerStack::SetLayerUUID(const omUUID& id, int32_t index) {
    if (Layer* layer = LayerAt(index, true, 0)) {
        layer->uuid = id;
        NotifyLayersChanged(true);
    }
}

void LayerStack::SetLayerTextObj(LayerTextObj* textObject, int32_t index) {
    Layer* layer = LayerAt(index, true, 0);
    // Null is ignored, so this method can't take a text object away from a layer. Passing the
    // object already held is ignored too and leaves the auto-save flag as it was.
    if (layer == nullptr || textObject == nullptr || textObject == layer->textObject.get()) {
        return;
    }
    layer->textObject = textObject;
    layer->autoSaveDirty = true;
}

// The value is not compared with the old one, so even setting the same value marks the layer as
// modified and due for auto-save.
void LayerStack::SetLayerPreserveTransparency(int32_t index, int32_t value) {
    if (Layer* layer = LayerAt(index, true, 0)) {
        layer->preserveTransparency = value;
        layer->modified = true;
        layer->autoSaveDirty = true;
    }
}

void LayerStack::SetLayerClippingMask(int32_t index, bool on, bool quiet) {
    if (Layer* layer = LayerAt(index, true, 0)) {
        SetLayerClippingMask(layer, on, quiet);
    }
}

// Switching a mask can affect any part of the picture, so the full canvas is invalidated and
// composited at once. The flag is set first because the paint mask refresh and the compositing
// come after it and should meet the new state.
void LayerStack::SetLayerMaskEnabled(bool enabled, int32_t index) {
    Layer* layer = LayerAt(index, true, 0);
    if (layer == nullptr || layer->maskEnabled == enabled) {
        return;
    }
    layer->maskEnabled = enabled;
    RefreshPaintMask();
    if (layer == selectionLayer.get()) {
        RebuildAboveComposite();
    }
    InvalidateRect(GetCanvasRect());
    CompositeDirtyRegion();
    ResetActiveRegion();
    stackhooks::layersChanged(false);
}

// Writes the bare flag and nothing else: neither the auto-save flag nor the host notification is
// touched.
void LayerStack::SetLayerModified(int64_t handle, bool value) {
    if (Layer* layer = FindLayerByHandle(handle)) {
        layer->modified = value;
    }
}

void LayerStack::SetLayerPaneFlag(uint8_t value, int32_t index) {
    if (Layer* layer = LayerAt(index, true, 0)) {
        layer->paneFlag = value;
    }
}

void LayerStack::SetGroupCollapsed(int64_t handle, bool value) {
    if (LayerGroup* group = LayerGroup::AsGroup(FindLayerByHandle(handle))) {
        group->collapsed = value;
    }
}

// Returns the layer it marked so that the caller can go on working with it, or null when the index
// has no layer.
Layer* LayerStack::MarkLayerImageChanged(int32_t index) {
    Layer* layer = LayerAt(index, true, 0);
    if (layer != nullptr) {
        layer->MarkChanged();
    }
    return layer;
}

// Limits a position so that the layer's bounds at least touch the canvas. The bounds are relative
// to the position: with a canvas from 0 to 1000 and bounds starting at 10 and 200 wide, x may run
// from -210, where the right edge meets 0, to 990, where the left edge meets 1000.
void LayerStack::ClampLayerPosition(Layer& layer, float& x, float& y) const {
    ilTile b;
    layer.GetBounds(b, false, true);
    const ilTile& c = canvasRect;
    const float lowX = float(c.x - b.nx - b.x), highX = float(c.x + c.nx - b.x);
    const float lowY = float(c.y - b.ny - b.y), highY = float(c.y + c.ny - b.y);
    x = std::min(std::max(x, lowX), highX);
    y = std::min(std::max(y, lowY), highY);
}

bool LayerStack::SetLayerPosition(const Transform2D& transform, float x, float y, int32_t index, bool redraw,
                                  bool noClamp) {
    Layer* layer = LayerAt(index, true, 0);
    // Non-finite values are refused before the clamp because NaN would pass through the min and
    // max calls unchanged. Shape layers can't be moved by this method.
    if (layer == nullptr || Layer::AsShapeLayer(layer) != nullptr || !std::isfinite(x) || !std::isfinite(y)) {
        return false;
    }
    if (!noClamp) {
        ClampLayerPosition(*layer, x, y);
    }
    float fx = 0, fy = 0;
    layer->GetPositionF(fx, fy);
    // Compared after the clamp, so pushing a layer further against its limit reports success
    // without recording a change.
    if (x == fx && y == fy) {
        return true;
    }
    // Has to be taken before the position is set, as it is the only record of where the layer was
    // drawn.
    const ilTile before = layerBox(layer);
    layer->SetPositionFor(transform, x, y);
    MarkLayerChanged(layer, false);
    const ilTile after = layerBox(layer);
    // The boxes are in whole pixels, so a move too small to shift them stores the new position and
    // marks the layer but repaints nothing.
    if (before.x != after.x || before.y != after.y) {
        // A layer away from the current one lives in a cached composite that still shows it at the old place.
        Layer* entry = layer->OutermostGroup() != nullptr ? layer->OutermostGroup() : layer;
        if (entry != BaseLayer()) {
            rebuildSideOf(*this, layer);
        }
        // The union covers the place left as well as the place reached; invalidating only the new
        // box would leave the old picture on the screen.
        InvalidateRect(ilTile::intersection(ilTile::unionBox(before, after), canvasRect));
        if (redraw) {
            RefreshScreen();
        }
    }
    return true;
}

bool LayerStack::SetLayerPosition(const Transform2D& transform, int32_t x, int32_t y, int32_t index, bool redraw,
                                  bool noClamp) {
    // Floats hold whole numbers exactly up to 16777216, so positions within that size reach the
    // float overload unchanged.
    return SetLayerPosition(transform, float(x), float(y), index, redraw, noClamp);
}

// The pivot is both input and output. It comes in with the canvas origin included and goes back
// without it: x 300 with an origin of 100 returns as 200. Passing the returned object in again
// would subtract the origin a second time.
void LayerStack::SetLayerPivot(LayerPivot& pivot, int32_t index) {
    Layer* layer = LayerAt(index, true, 0);
    if (layer == nullptr) {
        return;
    }
    storedPivot.x = pivot.x - float(canvasOriginX);
    storedPivot.y = pivot.y - float(canvasOriginY);
    storedPivot.valid = pivot.valid;
    pivot = storedPivot;
    layer->SetPivot(pivot);
}

void LayerStack::SetBackgroundColor(const PaintColor& color, bool visible, bool redraw) {
    const bool wasHidden = backgroundHidden != 0;
    // The flags have opposite senses, so equal values mean a change: hidden before and visible
    // now, or shown before and hidden now. Only a real change of colour bytes or visibility costs
    // the cached pictures.
    if (!sameBytes(color, backgroundColor) || wasHidden == visible) {
        belowCompositeCache.Clear();
        proxyViewCache.reset();
    }
    backgroundColor = color;
    backgroundHidden = visible ? 0 : 1;
    ++changeCount;
    // Hiding a shown background must reach the screen too; only one that stays hidden needs no redraw.
    if (redraw && !(wasHidden && backgroundHidden)) {
        Refresh(true, false);
    }
}

void LayerStack::SetBackgroundVisible(bool visible, bool redraw) {
    // Turns the hidden flag into a shown flag for the comparison. An unchanged state returns here
    // without raising the change count, whereas SetBackgroundColor raises it on every call.
    if ((backgroundHidden == 0) == visible) {
        return;
    }
    belowCompositeCache.Clear();
    proxyViewCache.reset();
    backgroundHidden = visible ? 0 : 1;
    ++changeCount;
    if (redraw) {
        Refresh(true, false);
    }
}

void LayerStack::SetCanvasOrigin(int32_t x, int32_t y) {
    constexpr auto largest = static_cast<int32_t>(kLargestLayerPosition);
    canvasOriginX = std::clamp(x, -largest, largest);
    canvasOriginY = std::clamp(y, -largest, largest);
}

void LayerStack::SetCanvasRect(const ilTile& rect, int32_t) {
    canvasRect = rect;
    GetCanvasRect();
}

// ---- getters --------------------------------------------------------------------------------------------

int32_t LayerStack::GetLayerBlendMode(int32_t index) const {
    // Zero is returned both for a missing layer and for a stored value of 0, so a caller that must
    // tell them apart has to check the index itself. The label, flags and pane flag getters work
    // the same way.
    const Layer* layer = LayerAt(index, true, 0);
    return layer != nullptr ? layer->blendMode : 0;
}

int32_t LayerStack::GetLayerColorLabel(int32_t index) const {
    const Layer* layer = LayerAt(index, true, 0);
    return layer != nullptr ? layer->colorLabel : 0;
}

uint32_t LayerStack::GetLayerFlags(int32_t index) const {
    const Layer* layer = LayerAt(index, true, 0);
    return layer != nullptr ? layer->flags : 0;
}

const char* LayerStack::GetLayerObjectString(int32_t index) const {
    const Layer* layer = LayerAt(index, true, 0);
    // This is the layer's own pointer, not a copy, so it is good only for as long as the layer
    // keeps that string.
    return layer != nullptr ? layer->objectString : nullptr;
}

omUUID LayerStack::GetLayerUUID(int32_t index) const {
    const Layer* layer = LayerAt(index, true, 0);
    return layer != nullptr ? layer->uuid : omUUID();
}

om::RefPtr<ilImage> LayerStack::GetLayerThumbnail(int32_t index, float scale) {
    Layer* layer = LayerAt(index, true, 0);
    // Mask layers get no thumbnail here; they return null just as a missing layer does.
    if (layer == nullptr || layer->isMask) {
        return nullptr;
    }
    const ilTile region = canvasRect;
    return layer->GetThumbnail(&region, canvasOriginX, canvasOriginY, scale);
}

bool LayerStack::IsLayerVisible(int32_t index, bool* buffer) const {
    const Layer* layer = LayerAt(index, true, 0);
    if (layer == nullptr) {
        return false;
    }
    // With a buffer the answer comes from the layer's own visibility query, which is handed that
    // buffer. Without one it is the plain flag.
    return buffer != nullptr ? layer->IsVisible(buffer, false) : layer->visible;
}

bool LayerStack::IsLayerLocked(int32_t index) const {
    const Layer* layer = LayerAt(index, true, 0);
    return layer != nullptr && layer->locked;
}

bool LayerStack::IsLayerLockedByHandle(int64_t handle) const {
    const Layer* layer = FindLayerByHandle(handle);
    return layer != nullptr && layer->locked;
}

bool LayerStack::IsLayerClippingMask(int32_t index) const {
    const Layer* layer = LayerAt(index, true, 0);
    return layer != nullptr && layer->clippingMask;
}

bool LayerStack::IsLayerClippingMaskByHandle(int64_t handle) const {
    const Layer* layer = FindLayerByHandle(handle);
    return layer != nullptr && layer->clippingMask;
}

bool LayerStack::IsLayerModified(int64_t handle) const {
    const Layer* layer = FindLayerByHandle(handle);
    return layer != nullptr && layer->modified;
}

bool LayerStack::IsMaskLayer(int32_t index) const {
    const Layer* layer = LayerAt(index, true, 0);
    return layer != nullptr && layer->isMask;
}

bool LayerStack::IsLayerMaskEnabled(int32_t index) const {
    const Layer* layer = LayerAt(index, true, 0);
    return layer != nullptr && layer->maskEnabled;
}

uint8_t LayerStack::GetLayerPaneFlag(int32_t index) const {
    const Layer* layer = LayerAt(index, true, 0);
    return layer != nullptr ? layer->paneFlag : 0;
}

bool LayerStack::IsGroupCollapsed(int64_t handle) const {
    const LayerGroup* group = LayerGroup::AsGroup(FindLayerByHandle(handle));
    return group != nullptr && group->collapsed;
}

bool LayerStack::GroupHasHiddenMember(int32_t index) const {
    // Looks at members at every depth but not at the group's own flag, so a hidden group with only
    // visible members gives false.
    return anyMember(LayerAt(index, true, 0), [](const Layer* l) { return !l->visible; });
}

bool LayerStack::GroupHasLockedMember(int32_t index) const {
    return anyMember(LayerAt(index, true, 0), [](const Layer* l) { return l->locked; });
}

bool LayerStack::CanBeClippingMask(int32_t index) const {
    // The cast selects the overload that takes a layer pointer, which makes the decision.
    return CanBeClippingMask(static_cast<const Layer*>(LayerAt(index, true, 0)));
}

bool LayerStack::IsPointOnCanvas(int32_t x, int32_t y, int64_t handle) const {
    Layer* layer = FindLayerByHandle(handle);
    if (layer == nullptr || Layer::AsShapeLayer(layer) != nullptr) {
        return false;
    }
    // Widened to 64 bits so that the sums and differences below can't overflow for extreme
    // positions.
    const int64_t lx = layer->GetPositionX(), ly = layer->GetPositionY();
    const ilTile& c = canvasRect;
    // The point is in the layer's coordinates, so the canvas is shifted by the layer's position
    // instead. For a canvas from 0 to 1000 and a layer at 100, x is accepted from -100 to 900,
    // both ends included.
    return c.x - lx <= x && x <= c.x + int64_t(c.nx) - lx && c.y - ly <= y && y <= c.y + int64_t(c.ny) - ly;
}
