#pragma once
// The warp tool's snapshot of an engine (the base, WarpCommandState, is in WarpEngine.h): the corners, the
// bias point, the source bounds and its own copies of the engine's per-layer pixels, so that applying it
// puts the engine back exactly.

#include <cstdint>
#include <map>

#include "Base/ReferenceCount.h"
#include "PaintOps/Warp/WarpEngine.h"

class WarpLayersState final : public WarpCommandState {
public:
    bool capture(WarpEngineBase& engine) override;
    bool apply(WarpEngineBase& engine) override;

    float leftTop[2] = {}, leftBottom[2] = {}, rightBottom[2] = {}, rightTop[2] = {};
    WarpPoint biasPoint;
    ilTile sourceBounds{0, 0, 0, 0, 0, 1};
    std::map<int32_t, om::RefPtr<WarpLayerInfo>> layers;  // null entries stay null
};
