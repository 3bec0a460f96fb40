/*
 * Takes a snapshot of a warp engine's corners, bias point, source bounds and layer images, and
 * puts it back later. capture reads from the engine and apply writes to it; the layer map is
 * handled only when the engine is a WarpEngine. The maps passed between state and engine hold
 * plain pointers, while each side's own map keeps the layer infos.
 */
#include "PaintOps/Warp/WarpCommandState.h"

#include "Image/Smart/SmartImage.h"

namespace {

ilImage* copyOf(ilImage* image) {
    if (image == nullptr)
        return nullptr;
    ilImage* copy = new ilSmartImage(image);
    // Takes a reference for whoever stores the returned plain pointer.
    copy->retain();
    return copy;
}

}  // namespace

WarpEngineBase::~WarpEngineBase() = default;

void WarpEngineBase::setBeforeState(WarpCommandState* state) { beforeState_ = state; }
void WarpEngineBase::setAfterState(WarpCommandState* state) { afterState_ = state; }

void WarpEngine::copyLayerMap(std::map<int32_t, WarpLayerInfo*>& out) const {
    out.clear();
    for (const auto& [index, info] : layers_)
        out[index] = info.get();
}

void WarpEngine::setLayerMap(const std::map<int32_t, WarpLayerInfo*>& map) {
    // Clearing comes first, so the infos in map must be kept alive by another holder; in apply,
    // the state's layers do that.
    layers_.clear();
    for (const auto& [index, info] : map)
        layers_[index] = info;
}

bool WarpLayersState::capture(WarpEngineBase& base) {
    // On failure sourceBounds and layers keep their earlier contents.
    if (!base.getCorners(leftTop, leftBottom, rightBottom, rightTop) || !base.biasPosition(biasPoint))
        return false;
    sourceBounds = base.sourceBounds();
    layers.clear();
    auto* engine = dynamic_cast<WarpEngine*>(&base);
    if (engine == nullptr)
        return true;
    std::map<int32_t, WarpLayerInfo*> current;
    engine->copyLayerMap(current);
    for (const auto& [index, info] : current) {
        if (info == nullptr) {
            // Keeps the index, so that apply restores the empty entry as well.
            layers[index] = nullptr;
            continue;
        }
        om::RefPtr<WarpLayerInfo> copy(new WarpLayerInfo());
        copy->sourceCopy = copyOf(info->sourceCopy);
        copy->warpedCopy = copyOf(info->warpedCopy);
        layers[index] = copy;
    }
    return true;
}

bool WarpLayersState::apply(WarpEngineBase& base) {
    base.setCorners(leftTop, leftBottom, rightBottom, rightTop);
    float u = 0.0f, v = 0.0f;
    base.setBiasAt(biasPoint, u, v, false);
    base.setSourceBounds(sourceBounds);
    if (auto* engine = dynamic_cast<WarpEngine*>(&base)) {
        std::map<int32_t, WarpLayerInfo*> map;
        for (const auto& [index, info] : layers)
            map[index] = info.get();
        engine->setLayerMap(map);
    }
    return true;
}
