#include "FileFormats/Framework/PaintManagerAccessImpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "FileFormats/Framework/FramePicture.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "LayerGeometry/Transform2D.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/HostHooks.h"
#include "Layers/Stack/LayerStack.h"
#include "Layers/Text/LayerTextObj.h"
#include "PaintManager/Frames/AnimFrameList.h"
#include "PaintManager/Manager/PaintManager.h"

namespace {

using Handle = omPaintManagerAccess::Handle;

PaintManager& manager() {
    return PaintManager::Instance();
}

LayerStack* stackAt(int32_t stack) {
    return manager().GetLayerStack(stack);
}

int64_t layerHandle(Handle handle) {
    return PaintManagerAccessImpl::toLayerHandle(handle);
}

// The stack a reader is building, from RemoveAllLayers to FinishLayers: the layers added to it by
// handle, so that each is found without a walk of the stack and takes its attributes without the
// redraws and notices of the manager's setters. The worker that reads is the stack's only user
// meanwhile.
struct Build {
    int32_t stack = -1;
    LayerStack* pointer = nullptr;
    std::unordered_map<Handle, om::RefPtr<Layer>> layers;
};
Build g_build;

void endBuild() {
    g_build.stack = -1;
    g_build.pointer = nullptr;
    g_build.layers.clear();
}

// A layer the build added (null for any other).
Layer* builtLayer(int32_t stack, Handle handle) {
    if (stack != g_build.stack || g_build.pointer == nullptr || g_build.pointer != stackAt(stack)) {
        return nullptr;
    }
    const auto found = g_build.layers.find(handle);
    return found != g_build.layers.end() ? found->second.get() : nullptr;
}

// The layers of the stack listed last, by handle, while the stack is unchanged: a writer asks a dozen
// questions of every layer it listed, and each search of the stack walks it. The references keep the
// layers alive; any change of the stack drops the listing.
struct Listing {
    std::mutex lock;
    const LayerStack* stack = nullptr;
    int32_t changes = -1;
    std::unordered_map<Handle, om::RefPtr<Layer>> layers;
};
Listing g_listing;

void forgetListing() {
    std::lock_guard<std::mutex> hold(g_listing.lock);
    g_listing.stack = nullptr;
    g_listing.layers.clear();
}

Layer* listedLayer(const LayerStack* s, Handle handle) {
    std::lock_guard<std::mutex> hold(g_listing.lock);
    if (s == nullptr || s != g_listing.stack || s->GetChangeCount() != g_listing.changes) {
        return nullptr;
    }
    const auto found = g_listing.layers.find(handle);
    return found != g_listing.layers.end() ? found->second.get() : nullptr;
}

Layer* layerOf(int32_t stack, Handle handle) {
    if (Layer* built = builtLayer(stack, handle)) {
        return built;
    }
    LayerStack* s = stackAt(stack);
    if (Layer* listed = listedLayer(s, handle)) {
        return listed;
    }
    const int64_t h = layerHandle(handle);
    return s != nullptr && h >= 0 ? s->FindLayerByHandle(h) : nullptr;
}

// Links a new layer on top of the stack's top level and makes it current: at once after the top layer
// when that is current (as it is while a build adds layer after layer), else above the layer the stack
// counts last. Recorded for the build when the stack is being built.
Handle addOnTop(int32_t stack, LayerStack& s, om::RefPtr<Layer> layer) {
    const bool topIsCurrent = s.currentLayer && s.currentLayer == s.lastLayer && s.currentLayer != s.selectionLayer;
    s.LinkLayer(layer, false, topIsCurrent ? -2 : s.LayerCount(false), 0, false);
    s.currentLayer = layer;
    s.currentIndexCache = -1;
    const Handle handle = PaintManagerAccessImpl::toAccessHandle(layer->handle);
    if (stack == g_build.stack && &s == g_build.pointer) {
        g_build.layers[handle] = layer;
    }
    return handle;
}

// The layer's index counted through groups, as the manager's index-based calls take it; -1 for none.
int32_t indexOf(int32_t stack, Handle handle) {
    LayerStack* s = stackAt(stack);
    const int64_t h = layerHandle(handle);
    return s != nullptr && h >= 0 ? s->IndexOfHandle(h, true) : -1;
}

// The formats keep the run style's last value as a whole number, the text object as a float.
omTextRunStyle toRecordStyle(const TextRunStyle& style) {
    omTextRunStyle out;
    std::memcpy(out.fontName, style.fontName, sizeof(out.fontName));
    out.fontName[sizeof(out.fontName) - 1] = '\0';
    out.size = style.fontSize;
    out.color[0] = style.color.red;
    out.color[1] = style.color.green;
    out.color[2] = style.color.blue;
    out.color[3] = style.color.alpha;
    std::memcpy(out.styles, style.styleFlags, sizeof(out.styles));
    const double v = std::nearbyint(double(style.styleValue));
    out.value = std::isfinite(v) ? int32_t(std::clamp(v, -2147483648.0, 2147483647.0)) : 0;
    return out;
}

TextRunStyle fromRecordStyle(const omTextRunStyle& style) {
    TextRunStyle out;
    std::memcpy(out.fontName, style.fontName, sizeof(out.fontName));
    out.fontName[sizeof(out.fontName) - 1] = '\0';
    out.fontSize = style.size;
    out.color = PaintColor{style.color[0], style.color[1], style.color[2], style.color[3]};
    std::memcpy(out.styleFlags, style.styles, sizeof(out.styleFlags));
    out.styleValue = float(style.value);
    return out;
}

// Refreshes the stack's derived state after links were changed by hand.
void afterRelink(LayerStack& stack) {
    stack.ValidateClippingMasks();
    stack.UpdateLayerFlags();
    stack.InvalidateRect(stack.GetCanvasRect());
    stack.NotifyLayersChanged(true);
}

}  // namespace

// ---- walking -------------------------------------------------------------------------------------------

void PaintManagerAccessImpl::iterateLayers(int32_t stack, omLayerList& out) {
    LayerStack* s = manager().ResolveLayerStack(stack);
    if (s == nullptr) {
        return;
    }
    // The layer iterator's order (a group's marker, its members, the group), walked here so that each
    // entry's index is the running count: asking the stack for it walks the stack again, per layer.
    int32_t position = 0;
    auto walk = [&](auto& self, Layer* layer, int32_t depth) -> void {
        if (LayerGroup* group = LayerGroup::AsGroup(layer)) {
            omLayerEntry marker;
            marker.stackIndex = stack;
            marker.depth = depth;
            out.push_back(marker);
            for (Layer* member = group->firstChild.get(); member != nullptr; member = member->next.get()) {
                self(self, member, depth + 1);
            }
        }
        omLayerEntry entry;
        entry.stackIndex = stack;
        entry.layerIndex = ++position;
        entry.depth = depth;
        entry.handle = toAccessHandle(layer->handle);
        entry.layer = layer;
        out.push_back(entry);
    };
    const size_t first = out.size();
    for (Layer* layer = s->firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
        walk(walk, layer, 1);
    }
    std::lock_guard<std::mutex> hold(g_listing.lock);
    g_listing.stack = s;
    g_listing.changes = s->GetChangeCount();
    g_listing.layers.clear();
    for (size_t k = first; k < out.size(); ++k) {
        if (out[k].layer != nullptr) {
            g_listing.layers[out[k].handle] = om::RefPtr<Layer>(out[k].layer);
        }
    }
}

int32_t PaintManagerAccessImpl::backgroundFrameLayerStack(AnimFrameList* frames) {
    return frames != nullptr ? frames->BackgroundLayerStack() : -1;
}

int32_t PaintManagerAccessImpl::frameLayerStack(AnimFrameList* frames, int32_t frameNumber) {
    if (frames == nullptr || frameNumber < 1) {
        return -1;
    }
    AnimFrame* frame = frames->FindFrame(uint32_t(frameNumber));
    return frame != nullptr ? frame->GetLayerStackIndex() : -1;
}

om::RefPtr<ilImage> PaintManagerAccessImpl::frameExportImage(AnimFrameList* frames, int32_t frameNumber) {
    if (frames == nullptr || frames->BackgroundFrame() == nullptr) {
        return {};
    }
    AnimFrame* frame = frameNumber >= 1 ? frames->FindFrame(uint32_t(frameNumber)) : nullptr;
    return omComposeFramePicture(*frames, frame != nullptr ? frame : frames->BackgroundFrame(), true);
}

// ---- the stack -----------------------------------------------------------------------------------------

int32_t PaintManagerAccessImpl::GetCurrentLayerStackIndex() {
    return manager().GetCurrentLayerStackIndex();
}

void PaintManagerAccessImpl::SetCurrentLayerStack(int32_t stack) {
    manager().SetCurrentLayerStack(stack);
}

int32_t PaintManagerAccessImpl::GetLayerCount(int32_t stack) {
    return stackAt(stack) != nullptr ? manager().GetLayerCount(stack, true) : 0;
}

int32_t PaintManagerAccessImpl::GetCurrentLayerIndex(int32_t stack) {
    return manager().GetCurrentLayerIndex(stack);
}

void PaintManagerAccessImpl::SetCurrentLayer(int32_t stack, int32_t index) {
    manager().SetCurrentLayer(index, stack, false, false, true);
}

PaintColor PaintManagerAccessImpl::GetBackgroundColor(int32_t stack) {
    const PaintColor* colour = manager().GetBackgroundColor(stack);
    return colour != nullptr ? *colour : PaintColor{0, 0, 0, 0};
}

bool PaintManagerAccessImpl::IsBackgroundVisible(int32_t stack) {
    return manager().IsBackgroundVisible(stack);
}

void PaintManagerAccessImpl::SetBackgroundColor(int32_t stack, const PaintColor& color, bool visible) {
    manager().SetBackgroundColor(color, visible, stack, false);
}

void PaintManagerAccessImpl::GetCanvasOrigin(int32_t stack, int32_t& x, int32_t& y) {
    x = y = 0;
    manager().GetCanvasOrigin(x, y, stack);
}

// The stack's XML metadata is its stored name text, a layer's its tag text; both are kept verbatim.
bool PaintManagerAccessImpl::GetStackXMLMetadata(int32_t stack, omString::CString& text) {
    const char* stored = stackAt(stack) != nullptr ? manager().GetLayerStackName(stack) : nullptr;
    text = omString::CString(stored);
    return stored != nullptr;
}

void PaintManagerAccessImpl::SetStackXMLMetadata(int32_t stack, const char* text) {
    manager().SetLayerStackName(text, stack);
}

void PaintManagerAccessImpl::RemoveAllLayers(int32_t stack) {
    endBuild();
    forgetListing();
    LayerStack* s = stackAt(stack);
    if (s == nullptr) {
        return;
    }
    s->RemoveAllLayers();
    manager().SetCanvasOrigin(0, 0, stack);
    g_build.stack = stack;
    g_build.pointer = s;
}

void PaintManagerAccessImpl::FinishLayers(int32_t stack) {
    const bool built = stack == g_build.stack;
    if (built) {
        endBuild();
    }
    LayerStack* s = stackAt(stack);
    if (s == nullptr || !built) {
        return;
    }
    // Once for the whole build what each added layer would have cost: flags, clipping, the current
    // layer's paint operations and composites, the redraw and the notices.
    s->ValidateClippingMasks();
    s->UpdateLayerFlags();
    s->MarkLayerContentChanged(om::RefPtr<Layer>());
    s->BindPaintOps();
    s->UpdatePaintLimits();
    s->RebuildBelowComposite();
    s->RebuildAboveComposite();
    s->InvalidateRect(s->GetCanvasRect());
    stackhooks::layersChanged(false);
    stackhooks::layersChangedAfter();
    s->NotifyLayersChanged(true);
}

// ---- reading a layer -----------------------------------------------------------------------------------

om::RefPtr<ilSmartImage> PaintManagerAccessImpl::GetLayerImage(int32_t stack, Handle layer, int32_t& x,
                                                                 int32_t& y) {
    x = y = 0;
    Layer* l = layerOf(stack, layer);
    if (l == nullptr || l->IsGroup()) {
        return nullptr;  // a group's image is its members' composite, not pixels of its own
    }
    return om::RefPtr<ilSmartImage>(
        ilSmartImage::isSmartImage(manager().GetLayerImage(layerHandle(layer), x, y, stack)));
}

bool PaintManagerAccessImpl::IsLayerGroup(int32_t stack, Handle layer) {
    const Layer* l = layerOf(stack, layer);
    return l != nullptr && l->IsGroup();
}

bool PaintManagerAccessImpl::IsLayerMask(int32_t stack, Handle layer) {
    const Layer* l = layerOf(stack, layer);
    return l != nullptr && l->isMask;
}

int32_t PaintManagerAccessImpl::GetLayerFlags(int32_t stack, Handle layer) {
    return layerOf(stack, layer) != nullptr ? int32_t(manager().GetLayerFlags(layerHandle(layer), stack)) : 0;
}

int32_t PaintManagerAccessImpl::GetLayerBlendMode(int32_t stack, Handle layer) {
    const Layer* l = layerOf(stack, layer);
    return l != nullptr ? l->blendMode : 0;
}

float PaintManagerAccessImpl::GetLayerOpacity(int32_t stack, Handle layer) {
    const Layer* l = layerOf(stack, layer);
    return l != nullptr ? l->opacity : 0.0f;
}

// The layer's own switch, not whether its groups show it.
bool PaintManagerAccessImpl::IsLayerVisible(int32_t stack, Handle layer) {
    const Layer* l = layerOf(stack, layer);
    return l != nullptr && l->visible;
}

bool PaintManagerAccessImpl::IsLayerLocked(int32_t stack, Handle layer) {
    const Layer* l = layerOf(stack, layer);
    return l != nullptr && l->locked;
}

bool PaintManagerAccessImpl::IsLayerGroupCollapsed(int32_t stack, Handle layer) {
    const LayerGroup* group = LayerGroup::AsGroup(layerOf(stack, layer));
    return group != nullptr && group->collapsed;
}

bool PaintManagerAccessImpl::GetLayerPreserveTransparency(int32_t stack, Handle layer) {
    const Layer* l = layerOf(stack, layer);
    return l != nullptr && (l->preserveTransparency & 1) != 0;
}

Handle PaintManagerAccessImpl::GetLayerParentGroup(int32_t stack, Handle layer) {
    const Layer* l = layerOf(stack, layer);
    return l != nullptr && l->parent != nullptr ? toAccessHandle(l->parent->handle) : 0;
}

int32_t PaintManagerAccessImpl::GetLayerIndex(int32_t stack, Handle layer) {
    if (layer == 0) {
        return 0;
    }
    const Layer* l = layerOf(stack, layer);
    LayerStack* s = stackAt(stack);
    // The stack counts through groups in the iterator's order: one walk, no listing.
    const int32_t index = l != nullptr && s != nullptr ? s->IndexOfLayer(l, true) : -1;
    return index > 0 ? index : 0;
}

bool PaintManagerAccessImpl::IsLayerClippingMask(int32_t stack, Handle layer) {
    const Layer* l = layerOf(stack, layer);
    return l != nullptr && l->clippingMask;
}

omString::IString PaintManagerAccessImpl::GetLayerName(int32_t stack, Handle layer) {
    const Layer* l = layerOf(stack, layer);
    return l != nullptr ? l->name : omString::IString();
}

int32_t PaintManagerAccessImpl::GetLayerColorLabel(int32_t stack, Handle layer) {
    const Layer* l = layerOf(stack, layer);
    return l != nullptr ? l->colorLabel : 0;
}

bool PaintManagerAccessImpl::GetLayerXMLMetadata(int32_t stack, Handle layer, omString::CString& text) {
    const char* stored = layerOf(stack, layer) != nullptr ? manager().GetLayerTag(layerHandle(layer), stack) : nullptr;
    text = omString::CString(stored);
    return stored != nullptr;
}

bool PaintManagerAccessImpl::GetLayerTextObj(int32_t stack, Handle layer, omTextLayerRecord& text) {
    const LayerTextObj* object =
        layerOf(stack, layer) != nullptr ? manager().GetLayerTextObj(layerHandle(layer), stack) : nullptr;
    if (object == nullptr) {
        return false;
    }
    text = omTextLayerRecord();
    for (int i = 0; i < object->runCount; ++i) {
        const char* run = object->GetRunText(i);
        text.texts.push_back(omString::CString(run != nullptr ? run : ""));
        text.styles.push_back(toRecordStyle(object->GetRunStyle(i)));
    }
    object->GetScale(text.scaleX, text.scaleY);
    text.rotation = object->GetRotation();
    text.positionX = object->positionX;
    text.positionY = object->positionY;
    text.width = object->width;
    text.height = object->height;
    return true;
}

om::RefPtr<ilImage> PaintManagerAccessImpl::GetLayerLabelImage(int32_t stack, Handle layer) {
    const Layer* l = layerOf(stack, layer);
    return l != nullptr ? l->labelImage : nullptr;
}

omUUID PaintManagerAccessImpl::GetLayerUuid(int32_t stack, Handle layer) {
    const Layer* l = layerOf(stack, layer);
    return l != nullptr ? l->uuid : omUUID();
}

// ---- building a stack ----------------------------------------------------------------------------------

// A layer of a build takes the image itself: the reader's decoded image is not copied.
Handle PaintManagerAccessImpl::AddLayer(int32_t stack, ilSmartImage* image) {
    LayerStack* s = stackAt(stack);
    if (s == nullptr) {
        return 0;
    }
    if (stack != g_build.stack) {
        // Linked above the top-level layer at the count, that is on top; at 0 (an empty stack) at the bottom.
        s->AddLayer(image, nullptr, false, false, false, false, 0, s->LayerCount(false), false, 0, 0, false, 0, false);
        Layer* added = s->currentLayer.get();
        return added != nullptr && added != s->selectionLayer.get() ? toAccessHandle(added->handle) : 0;
    }
    if (s->IsInProxyMode()) {
        s->ExitProxyMode();
    }
    om::RefPtr<ilImage> colour(image);
    if (!colour) {
        colour = om::RefPtr<ilImage>(new ilSmartImage(ilPixel(ilUChar, 4, "\0\0\0\0")));
    }
    colour->validate();
    const bool mask = colour->size.c == 1;  // a one-channel image makes a mask layer, as the stack's own add
    om::RefPtr<Layer> layer(new Layer(colour.get(), nullptr, mask, false, LayerFlags::kStackLayer, 0, 0));
    if (mask) {
        layer->maskColor = s->maskOverlayColor;
        layer->maskDisplayOpacity = s->maskOverlayOpacity;
    }
    return addOnTop(stack, *s, layer);
}

Handle PaintManagerAccessImpl::AddLayerGroup(int32_t stack, const omString::IString& name) {
    LayerStack* s = stackAt(stack);
    if (s == nullptr) {
        return 0;
    }
    if (stack != g_build.stack) {
        return toAccessHandle(s->AddLayerGroup(name, 0, s->LayerCount(false), false));
    }
    return addOnTop(stack, *s, om::RefPtr<Layer>(new LayerGroup(name)));
}

// The setters below change a layer of a build directly, with none of the manager's redraws; FinishLayers
// refreshes the stack once. Any other layer goes through the manager.

void PaintManagerAccessImpl::SetLayerGroupCollapsed(int32_t stack, Handle layer, bool collapsed) {
    if (LayerGroup* group = LayerGroup::AsGroup(builtLayer(stack, layer))) {
        group->collapsed = collapsed;
    } else if (IsLayerGroup(stack, layer)) {
        manager().SetGroupExpanded(layerHandle(layer), !collapsed, stack);
    }
}

void PaintManagerAccessImpl::SetLayerVisible(int32_t stack, Handle layer, bool visible) {
    if (Layer* l = builtLayer(stack, layer)) {
        l->visible = visible;
        l->visibilityKind = 1;
        l->modified = true;
        return;
    }
    const int32_t index = indexOf(stack, layer);
    if (index >= 1) {
        manager().SetLayerVisible(visible, index, stack, 1);
    }
}

void PaintManagerAccessImpl::SetLayerLocked(int32_t stack, Handle layer, bool locked) {
    if (Layer* l = builtLayer(stack, layer)) {
        if (locked || (l->flags & LayerFlags::kLockAnchor) == 0) {
            l->SetLocked(locked, false);
        }
        return;
    }
    const int32_t index = indexOf(stack, layer);
    if (index >= 1) {
        manager().SetLayerLocked(locked, index, stack);
    }
}

void PaintManagerAccessImpl::SetLayerOpacity(int32_t stack, Handle layer, float opacity) {
    if (Layer* l = builtLayer(stack, layer)) {
        l->opacity = opacity;
        l->modified = true;
        return;
    }
    const int32_t index = indexOf(stack, layer);
    if (index >= 1) {
        manager().SetLayerOpacity(opacity, index, stack);
    }
}

void PaintManagerAccessImpl::SetLayerName(int32_t stack, Handle layer, const omString::IString& name) {
    if (Layer* l = builtLayer(stack, layer)) {
        l->SetName(name);
    } else if (layerOf(stack, layer) != nullptr) {
        manager().SetLayerNameByHandle(name, layerHandle(layer), stack);
    }
}

void PaintManagerAccessImpl::SetLayerColorLabel(int32_t stack, Handle layer, int32_t label) {
    if (Layer* l = builtLayer(stack, layer)) {
        l->SetColorLabel(label);
        return;
    }
    const int32_t index = indexOf(stack, layer);
    if (index >= 1) {
        manager().SetLayerColorLabel(label, index, stack);
    }
}

void PaintManagerAccessImpl::SetLayerPreserveTransparency(int32_t stack, Handle layer, bool preserve) {
    if (Layer* l = builtLayer(stack, layer)) {
        l->preserveTransparency = preserve ? 1 : 0;
        l->modified = true;
        return;
    }
    const int32_t index = indexOf(stack, layer);
    if (index >= 1) {
        manager().SetLayerPreserveTransparency(preserve ? 1 : 0, index, stack);
    }
}

void PaintManagerAccessImpl::SetLayerXMLMetadata(int32_t stack, Handle layer, const char* text) {
    if (Layer* l = builtLayer(stack, layer)) {
        l->SetObjectString(text);
    } else if (layerOf(stack, layer) != nullptr) {
        manager().SetLayerTag(text, layerHandle(layer), stack);
    }
}

void PaintManagerAccessImpl::SetLayerClippingMask(int32_t stack, Handle layer, bool clipping) {
    if (Layer* l = builtLayer(stack, layer)) {
        l->clippingMask = clipping;  // FinishLayers drops those that cannot clip
        l->modified = true;
        return;
    }
    const int32_t index = indexOf(stack, layer);
    if (index >= 1) {
        manager().SetLayerClippingMask(clipping, index, stack, true);
    }
}

void PaintManagerAccessImpl::SetLayerFlags(int32_t stack, Handle layer, int32_t flags) {
    if (Layer* l = builtLayer(stack, layer)) {
        l->SetFlags(uint32_t(flags));
    } else if (layerOf(stack, layer) != nullptr) {
        manager().SetLayerFlags(uint32_t(flags), layerHandle(layer), stack);
    }
}

void PaintManagerAccessImpl::SetLayerBlendMode(int32_t stack, Handle layer, int32_t mode) {
    if (Layer* l = builtLayer(stack, layer)) {
        // As Layer::SetBlendMode, without its notice to the groups (a build's groups are new).
        l->blendMode = mode == LayerBlend::kPassThrough && !l->IsGroup() ? LayerBlend::kNormal : mode;
        l->modified = true;
    } else if (layerOf(stack, layer) != nullptr) {
        manager().SetLayerBlendMode(mode, layerHandle(layer), stack);
    }
}

void PaintManagerAccessImpl::SetLayerUuid(int32_t stack, Handle layer, const omUUID& uuid) {
    if (Layer* l = builtLayer(stack, layer)) {
        l->uuid = uuid;
    } else if (layerOf(stack, layer) != nullptr) {
        manager().SetLayerUUID(uuid, layerHandle(layer), stack);
    }
}

void PaintManagerAccessImpl::SetLayerPosition(int32_t stack, Handle layer, int32_t x, int32_t y) {
    if (Layer* l = builtLayer(stack, layer)) {
        l->SetPositionFor(Transform2D{}, float(x), float(y));
        return;
    }
    const int32_t index = indexOf(stack, layer);
    if (index >= 1) {
        manager().SetLayerPosition(Transform2D{}, float(x), float(y), index, stack, false, true);
    }
}

void PaintManagerAccessImpl::SetLayerTextObj(int32_t stack, Handle layer, const omTextLayerRecord& text) {
    if (layerOf(stack, layer) == nullptr) {
        return;
    }
    // A record with fewer styles than texts keeps only the runs that have both.
    const size_t count = std::min(text.texts.size(), text.styles.size());
    std::vector<const char*> runs;
    std::vector<TextRunStyle> styles;
    runs.reserve(count);
    styles.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        runs.push_back(text.texts[i].c_str());
        styles.push_back(fromRecordStyle(text.styles[i]));
    }
    const float position[2] = {text.positionX, text.positionY};
    om::RefPtr<LayerTextObj> object(new LayerTextObj(runs.data(), styles.data(), int(count), text.scaleX,
                                                     text.scaleY, text.rotation, position));
    object->SetSize(text.width, text.height);
    if (Layer* l = builtLayer(stack, layer)) {
        l->textObject = object;
    } else {
        manager().SetLayerTextObj(object.get(), layerHandle(layer), stack);
    }
}

void PaintManagerAccessImpl::SetLayerLabelImage(int32_t stack, Handle layer, ilImage* image) {
    if (Layer* l = layerOf(stack, layer)) {
        l->SetLabelImage(image);
    }
}

void PaintManagerAccessImpl::AssignLayerParents(int32_t stack, const std::vector<Handle>& layers,
                                                const std::vector<int32_t>& parents) {
    LayerStack* s = stackAt(stack);
    if (s == nullptr) {
        return;
    }
    bool moved = false;
    for (size_t k = 0; k < layers.size() && k < parents.size(); ++k) {
        const int32_t p = parents[k];
        if (p < 1 || size_t(p) > layers.size()) {
            continue;
        }
        LayerGroup* group = LayerGroup::AsGroup(layerOf(stack, layers[size_t(p - 1)]));
        Layer* layer = layerOf(stack, layers[k]);
        // Only a top-level layer moves, and never into itself or into a group it holds.
        if (group == nullptr || layer == nullptr || layer->parent != nullptr) {
            continue;
        }
        bool cycle = false;
        for (const Layer* outer = group; outer != nullptr; outer = outer->parent) {
            cycle = cycle || outer == layer;
        }
        if (cycle) {
            continue;
        }
        om::RefPtr<Layer> held(layer);
        s->UnlinkLayer(layer);
        // On top of the group's members (the positions come bottom first), without counting them.
        group->InsertChild(layer, -2, group->lastChild.get(), false);
        moved = true;
    }
    if (moved && stack != g_build.stack) {
        afterRelink(*s);  // a build is refreshed by FinishLayers
    }
}

int32_t PaintManagerAccessImpl::GetGroupChildCount(int32_t stack, Handle group) {
    LayerStack* s = stackAt(stack);
    if (s == nullptr) {
        return 0;
    }
    if (group == 0) {
        return s->LayerCount(false);
    }
    const LayerGroup* g = LayerGroup::AsGroup(layerOf(stack, group));
    return g != nullptr ? g->CountChildren(false) : 0;
}

Handle PaintManagerAccessImpl::GetGroupChildHandle(int32_t stack, Handle group, int32_t index) {
    LayerStack* s = stackAt(stack);
    if (s == nullptr || index < 0) {
        return 0;
    }
    if (group == 0) {
        const Layer* child = index < s->LayerCount(false) ? s->LayerAt(index + 1, false) : nullptr;
        return child != nullptr ? toAccessHandle(child->handle) : 0;
    }
    const LayerGroup* g = LayerGroup::AsGroup(layerOf(stack, group));
    const Layer* child = g != nullptr ? g->ChildAt(index + 1, false) : nullptr;
    return child != nullptr ? toAccessHandle(child->handle) : 0;
}

void PaintManagerAccessImpl::UngroupLayers(int32_t stack, Handle group) {
    LayerStack* s = stackAt(stack);
    LayerGroup* g = LayerGroup::AsGroup(layerOf(stack, group));
    if (s == nullptr || g == nullptr) {
        return;
    }
    om::RefPtr<Layer> keepGroup(g);
    LayerGroup* outer = LayerGroup::AsGroup(g->parent);
    // The members go, bottom first, each just above the one before, starting below the group.
    int32_t below = outer != nullptr ? outer->PositionOfLayer(g, false) - 1 : s->IndexOfLayer(g, false) - 1;
    while (g->firstChild) {
        Layer* member = g->firstChild.get();
        om::RefPtr<Layer> held(member);
        member->retain();  // RemoveChild consumes the reference it is given
        Layer* removing = member;
        g->RemoveChild(removing);
        if (outer != nullptr) {
            outer->InsertChild(member, below, nullptr, false);
        } else {
            s->LinkLayer(held, false, below, 0, false);
            member->parent = nullptr;
        }
        ++below;
    }
    if (s->currentLayer.get() == g) {
        s->currentLayer.reset();
    }
    if (outer != nullptr) {
        Layer* removing = g;
        g->retain();
        outer->RemoveChild(removing);
    } else {
        s->UnlinkLayer(g);
    }
    if (stack == g_build.stack) {
        g_build.layers.erase(group);  // a build is refreshed by FinishLayers
    } else {
        afterRelink(*s);
    }
}

void installPaintManagerAccess() {
    static PaintManagerAccessImpl access;
    setPaintManagerAccess(&access);
}
