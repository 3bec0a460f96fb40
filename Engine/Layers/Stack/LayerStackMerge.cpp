// Merging a list of layers, the visible layers or a group into one new layer, and flattening everything
// (or everything visible) into the lowest layer. Each input is composited through CompositeLayer, the
// primitive the display composite uses, so a merge from the bottom over a hidden background reproduces
// the picture it replaces.
#include <algorithm>

#include "Image/Smart/SmartImage.h"
#include "Image/Tiled/PageTileManager.h"
#include "Layers/Layer/LayerComposite.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/HostHooks.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintOps/PaintOps.h"

namespace {

struct MergeInputs {
    std::vector<Layer*> layers;
    std::vector<float> opacities;  // opacity products up to the given layer's own parent
    std::vector<Layer*> givenParents;
};

// A pass-through group gives its members one by one, another group itself when it holds a layer that is
// not a group, a plain layer itself (hidden ones too).
void collectInputs(Layer* layer, float factor, MergeInputs& out) {
    LayerGroup* group = LayerGroup::AsGroup(layer);
    if (group != nullptr && group->blendMode == LayerBlend::kPassThrough) {
        for (Layer* child = group->firstChild.get(); child != nullptr; child = child->next.get()) {
            collectInputs(child, factor * group->opacity, out);
        }
        return;
    }
    if (group != nullptr && !LayerStack::GroupHasContent(group)) {
        return;
    }
    out.layers.push_back(layer);
    out.opacities.push_back(layer->opacity * factor);
}

void collectGiven(Layer* given, MergeInputs& out) {
    collectInputs(given, 1.0f, out);
    if (std::find(out.givenParents.begin(), out.givenParents.end(), given->parent) == out.givenParents.end()) {
        out.givenParents.push_back(given->parent);
    }
}

// True when nothing in the list clips onto a layer outside it; uniform when every input clips onto one
// and the same outside base.
bool commonClippingBase(const std::vector<Layer*>& inputs, bool& uniform) {
    Layer* kept = nullptr;
    bool same = true;
    for (Layer* input : inputs) {
        if (!input->clippingMask) {
            same = false;
            continue;
        }
        Layer* base = input->previous;
        while (base != nullptr && base->clippingMask) {
            base = base->previous;
        }
        if (base == nullptr) {
            same = false;
            continue;
        }
        if (std::find(inputs.begin(), inputs.end(), base) != inputs.end()) {
            continue;
        }
        if (kept == nullptr) {
            kept = base;
        } else if (base != kept) {
            same = false;
        }
    }
    uniform = kept != nullptr && same;
    return kept == nullptr;
}

// While the inputs are drawn, the pass-through groups around the given layers count as opaque: their
// opacity stays with the new layer's place (or, for a merged group, with the new layer), and would
// otherwise count twice. The drawn opacity is then each input's opacity product.
class GivenParentsOpaque {
public:
    explicit GivenParentsOpaque(const std::vector<Layer*>& parents) {
        for (Layer* parent : parents) {
            for (Layer* g = parent; g != nullptr && g->blendMode == LayerBlend::kPassThrough; g = g->parent) {
                if (std::none_of(saved.begin(), saved.end(), [g](const auto& s) { return s.first == g; })) {
                    saved.emplace_back(g, g->opacity);
                    g->opacity = 1.0f;
                }
            }
        }
    }
    ~GivenParentsOpaque() {
        for (auto& [group, value] : saved) {
            group->opacity = value;
        }
    }
    GivenParentsOpaque(const GivenParentsOpaque&) = delete;
    GivenParentsOpaque& operator=(const GivenParentsOpaque&) = delete;

private:
    std::vector<std::pair<Layer*, float>> saved;
};

// A clipping layer whose base is hidden shows nothing: it is no part of the visible picture.
bool clipsOntoHiddenBase(const Layer* layer) {
    if (!layer->clippingMask) {
        return false;
    }
    const Layer* base = layer->previous;
    while (base != nullptr && base->clippingMask) {
        base = base->previous;
    }
    return base != nullptr && !base->visible;
}

om::RefPtr<ilImage> layerStackMergeTransparentImage() {
    const uint8_t zero[4] = {0, 0, 0, 0};
    return om::RefPtr<ilImage>(new ilSmartImage(ilPixel(ilUChar, 4, zero)));
}

}  // namespace

om::RefPtr<ilImage> LayerStack::CompositeLayerList(const std::vector<Layer*>& layers,
                                                   const std::vector<float>& opacities, bool force) {
    om::RefPtr<ilImage> image = layerStackMergeTransparentImage();
    PaintOps ops(image.get(), true);
    ops.set_blend_op(kFactorOne, kFactorOneMinusSourceAlpha);
    const int32_t origin[2] = {canvasOriginX, canvasOriginY};
    for (size_t i = 0; i < layers.size(); ++i) {
        Layer* layer = layers[i];
        const float product = i < opacities.size() ? opacities[i] : layer->opacity;
        if (layer->IsCompositable() && product > float(kLayerInvisibleOpacity)) {
            CompositeLayer(layer, &ops, canvasRect, origin, false, -1, nullptr, false, nullptr, force, &layers);
        }
    }
    return image;
}

// The shared tail of the merges into a new layer: the inputs composited, the layer added above the layer
// at index (taking the given name), the replaced layers removed.
static bool finishMerge(LayerStack& stack, const MergeInputs& inputs, const std::vector<Layer*>& replaced,
                        int32_t index, const omString::IString& name, bool redraw, Layer** made) {
    bool uniform = false;
    const bool force = !commonClippingBase(inputs.layers, uniform);
    om::RefPtr<ilImage> image;
    {
        GivenParentsOpaque opaque(inputs.givenParents);
        image = stack.CompositeLayerList(inputs.layers, inputs.opacities, force);
    }
    std::vector<om::RefPtr<Layer>> held(replaced.begin(), replaced.end());
    stack.AddLayer(image.get(), nullptr, false, false, false, false, 0, index, false, 0, 0, false, 0, true);
    om::RefPtr<Layer> merged = stack.currentLayer;
    if (!merged || std::find(replaced.begin(), replaced.end(), merged.get()) != replaced.end()) {
        return false;
    }
    merged->SetName(name);
    for (Layer* layer : replaced) {
        stack.RemoveLayer(layer);
    }
    if (uniform) {
        merged->SetClippingMask(true);
    }
    if (made != nullptr) {
        *made = merged.get();
    }
    stack.SetCurrentLayer(stack.IndexOfLayer(merged.get(), true, 0), false, false, true);
    stack.ValidateClippingMasks();
    if (redraw) {
        stack.Refresh(true, true);
    }
    return true;
}

bool LayerStack::MergeLayers(const std::vector<int32_t>& indices, bool testOnly, int32_t insertIndex, bool redraw) {
    refusal = nullptr;
    if (!testOnly && IsInProxyMode()) {
        ExitProxyMode();
    }
    std::vector<int32_t> sorted(indices);
    std::sort(sorted.begin(), sorted.end());
    std::vector<Layer*> resolved;
    ResolveTopLevelLayers(sorted, resolved);
    if (resolved.size() < 2) {
        refusal = "Select at least two layers to merge.";
        return false;
    }
    MergeInputs inputs;
    for (Layer* layer : resolved) {
        collectGiven(layer, inputs);
    }
    if (inputs.layers.empty()) {
        refusal = "The selected layers hold nothing to merge: their groups are empty.";
        return false;
    }
    if (testOnly) {
        return true;
    }
    Layer* highest = LayerAt(sorted.back(), true, 0);
    if (highest == nullptr || highest == selectionLayer.get()) {
        highest = resolved.back();
    }
    const int32_t index = insertIndex == -1 ? IndexOfLayer(highest, true, 0) : insertIndex;
    return finishMerge(*this, inputs, resolved, index, highest->name, redraw, nullptr);
}

bool LayerStack::MergeVisible(bool testOnly, int32_t insertIndex, bool redraw) {
    refusal = nullptr;
    if (!testOnly && IsInProxyMode()) {
        ExitProxyMode();
    }
    std::vector<Layer*> candidates;
    for (Layer* layer = firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
        if (layer->visible && !layer->isMask && !clipsOntoHiddenBase(layer)) {
            candidates.push_back(layer);
        }
    }
    if (candidates.empty() || (candidates.size() == 1 && !candidates.front()->IsGroup())) {
        refusal = "There are not enough visible layers to merge.";
        return false;
    }
    if (testOnly) {
        return true;
    }
    // Hidden members of visible groups survive the merge: they move out, directly above their outermost
    // group.
    std::vector<Layer*> hidden;
    std::vector<LayerGroup*> open;
    for (Layer* layer = firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
        if (layer->isMask) {
            continue;
        }
        if (!layer->visible || clipsOntoHiddenBase(layer)) {
            hidden.push_back(layer);
        } else if (LayerGroup* group = LayerGroup::AsGroup(layer)) {
            std::vector<Layer*> found;
            const auto search = [&found](LayerGroup* g, const auto& self) -> void {
                for (Layer* child = g->firstChild.get(); child != nullptr; child = child->next.get()) {
                    if (child->isMask) {
                        continue;
                    }
                    if (!child->visible) {
                        found.push_back(child);
                    } else if (LayerGroup* sub = LayerGroup::AsGroup(child)) {
                        self(sub, self);
                    }
                }
            };
            search(group, search);
            hidden.insert(hidden.end(), found.begin(), found.end());
        }
    }
    for (auto it = hidden.rbegin(); it != hidden.rend(); ++it) {
        Layer* layer = *it;
        if (layer->parent == nullptr) {
            continue;
        }
        Layer* outer = layer->OutermostGroup();
        om::RefPtr<Layer> held(layer);
        Layer* consumed = layer;
        consumed->retain();  // RemoveChild releases the reference it is handed
        LayerGroup::AsGroup(layer->parent)->RemoveChild(consumed);
        LinkLayer(held, false, IndexOfLayer(outer, true, 0), 0, true);
    }
    MergeInputs inputs;
    for (Layer* layer : candidates) {
        collectGiven(layer, inputs);
    }
    Layer* bottom = candidates.front();
    const int32_t index = insertIndex == -1 ? IndexOfLayer(bottom, true, 0) : insertIndex;
    return finishMerge(*this, inputs, candidates, index, bottom->name, redraw, nullptr);
}

bool LayerStack::RefusesGroupMerge(int32_t index) {
    refusal = nullptr;
    if (LayerGroup::AsGroup(LayerAt(index, true, 0)) == nullptr) {
        refusal = "Only a group can be merged into one layer this way.";
        return true;
    }
    return false;
}

bool LayerStack::MergeGroup(int32_t index, bool testOnly, int32_t insertIndex, bool redraw) {
    refusal = nullptr;
    if (!testOnly && IsInProxyMode()) {
        ExitProxyMode();
    }
    if (RefusesGroupMerge(index)) {
        return false;
    }
    LayerGroup* group = LayerGroup::AsGroup(LayerAt(index, true, 0));
    if (testOnly) {
        if (!GroupHasContent(group)) {
            refusal = "The group holds nothing to merge.";
            return false;
        }
        return true;
    }
    om::RefPtr<Layer> held(group);
    om::RefPtr<ilImage> image;
    const bool passThrough = group->blendMode == LayerBlend::kPassThrough;
    // A hidden group is merged as it would show, and the new layer stays hidden.
    const bool wasVisible = group->visible;
    group->visible = true;
    if (passThrough) {
        // The members are drawn as they show, the group's opacity in each (overlapping members over one
        // another at that opacity are no single layer at it); the groups around it stay with the new layer.
        MergeInputs inputs;
        collectGiven(group, inputs);
        GivenParentsOpaque opaque(inputs.givenParents);
        image = CompositeLayerList(inputs.layers, inputs.opacities, false);
    } else {
        ilPageTileManager pages;
        pages.addTile(canvasRect);
        CompositeParams params;
        params.region = canvasRect;
        params.offsetX = canvasOriginX;
        params.offsetY = canvasOriginY;
        params.dirtyPages = &pages;
        om::RefPtr<ilImage> composite = group->Composite(params);
        if (ilSmartImage::isSmartImage(composite.get()) == nullptr) {
            group->visible = wasVisible;
            refusal = "The group's picture could not be made, so it was not merged.";
            return false;
        }
        image = composite;
    }
    group->visible = wasVisible;
    AddLayer(image.get(), nullptr, false, false, false, false, 0, insertIndex == -1 ? index : insertIndex, false, 0,
             0, false, 0, true);
    om::RefPtr<Layer> merged = currentLayer;
    if (!merged || merged == held) {
        refusal = "The merged layer could not be added, so the group was not merged.";
        return false;
    }
    merged->SetName(group->name);
    if (!passThrough) {
        // An isolated group's composite is drawn at the group's mode and opacity, as the new layer is.
        merged->SetBlendMode(group->blendMode);
        merged->SetOpacity(group->opacity);
    }
    if (!wasVisible) {
        merged->SetVisible(false, group->visibilityKind);
    }
    RemoveLayer(group);
    SetCurrentLayer(IndexOfLayer(merged.get(), true, 0), false, false, true);
    ValidateClippingMasks();
    if (redraw) {
        Refresh(true, true);
    }
    return true;
}

void LayerStack::MergeAll(bool visibleOnly) {
    if (!currentOps) {
        return;
    }
    if (IsInProxyMode()) {
        ExitProxyMode();
    }
    DropStrokeBuffers(currentLayer.get());
    BindPaintOps();
    om::RefPtr<Layer> target;
    for (Layer* layer = firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
        if (!visibleOnly || (layer->visible && !layer->isMask && !layer->isStencil && !clipsOntoHiddenBase(layer))) {
            target = layer;
            break;
        }
    }
    if (!target) {
        return;
    }
    currentLayer = target;
    const ilTile canvas = GetCanvasRect();
    const int32_t origin[2] = {canvasOriginX, canvasOriginY};
    // A group, a layer that does not show (a hidden bottom layer) or one of another mode is drawn as it
    // shows into a new image, which a new Normal layer takes over; only a showing Normal layer takes the
    // others in itself.
    const bool replaceTarget = LayerGroup::AsGroup(target.get()) != nullptr || !target->IsCompositable() ||
                               target->blendMode != LayerBlend::kNormal;

    om::RefPtr<ilImage> image;
    Layer* destination = nullptr;
    if (!replaceTarget) {
        image = target->GetImage();
        destination = target.get();
        const ilTile local{canvas.x - target->GetPositionX(), canvas.y - target->GetPositionY(), 0, canvas.nx,
                           canvas.ny, 1};
        const int32_t shift[2] = {0, 0};
        target->CompositeClippingLayers(image.get(), local, shift, false, -1, target.get(), false, nullptr, nullptr,
                                        false, nullptr);
        target->ApplyStencil();
        target->BakeOpacity();
    } else {
        image = layerStackMergeTransparentImage();
        PaintOps ops(image.get(), true);
        ops.set_blend_op(kFactorOne, kFactorOneMinusSourceAlpha);
        if (target->IsCompositable()) {
            CompositeLayer(target.get(), &ops, canvas, origin, false, -1, nullptr, false, nullptr, false, nullptr);
        }
    }
    PaintOps ops(image.get(), true);
    ops.set_blend_op(kFactorOne, kFactorOneMinusSourceAlpha);
    Layer* position = target.get();
    for (;;) {
        Layer* layer = visibleOnly ? position->NextVisible(true) : position->next.get();
        if (layer == nullptr) {
            break;
        }
        // A clipping layer on a hidden base is no part of the visible picture: merging the visible layers
        // down leaves it on its base.
        if ((layer->flags & LayerFlags::kLockAnchor) != 0 || layer->isMask ||
            (visibleOnly && clipsOntoHiddenBase(layer))) {
            position = layer;  // stays where it is
            continue;
        }
        om::RefPtr<Layer> held(layer);
        // Hidden and stencil layers leave with the merge but add nothing to the picture.
        if (layer->IsCompositable()) {
            CompositeLayer(layer, &ops, canvas, origin, false, -1, destination, false, nullptr, false, nullptr);
        }
        UnlinkLayer(layer);
    }
    if (replaceTarget) {
        om::RefPtr<Layer> merged(new Layer(image.get(), nullptr, false, false, LayerFlags::kStackLayer, 0, 0));
        merged->SetName(target->name);
        LinkLayer(merged, false, IndexOfLayer(target.get(), true, 0), 0, true);
        UnlinkLayer(target.get());
        currentLayer = merged;
    }
    stackhooks::layersChanged(false);
    currentLayer->SetVisible(true, 1);
    UpdateLayerFlags();
    MarkLayerChanged(currentLayer, true);
    InvalidateRect(GetCanvasRect());
    SetCurrentLayer(IndexOfLayer(currentLayer.get(), true, 0), true, true, true);
}
