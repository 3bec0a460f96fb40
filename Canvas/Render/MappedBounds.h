#pragma once
// The bounds of a box's four corners (x, y), (x + w, y), (x + w, y + h), (x, y + h) after a mapping of
// points in place (canvas to view, view to canvas, canvas to display).

#include <algorithm>
#include <cmath>

#include "Base/Tile.h"

struct TpMappedBounds {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    // The smallest whole-pixel box holding the bounds (z 0, depth 1).
    ilTile covering() const {
        const int32_t ix = int32_t(std::floor(x0)), iy = int32_t(std::floor(y0));
        return ilTile{ix, iy, 0, int32_t(std::ceil(x1)) - ix, int32_t(std::ceil(y1)) - iy, 1};
    }
};

template <class Map>
TpMappedBounds mappedCornerBounds(const ilTile& box, Map&& map) {
    float xs[4] = {float(box.x), float(box.x + box.nx), float(box.x + box.nx), float(box.x)};
    float ys[4] = {float(box.y), float(box.y), float(box.y + box.ny), float(box.y + box.ny)};
    TpMappedBounds b;
    for (int i = 0; i < 4; ++i) {
        map(xs[i], ys[i]);
        b.x0 = i == 0 ? xs[i] : std::min(b.x0, xs[i]);
        b.y0 = i == 0 ? ys[i] : std::min(b.y0, ys[i]);
        b.x1 = i == 0 ? xs[i] : std::max(b.x1, xs[i]);
        b.y1 = i == 0 ? ys[i] : std::max(b.y1, ys[i]);
    }
    return b;
}
