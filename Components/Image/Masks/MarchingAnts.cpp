#include "Image/Masks/MarchingAnts.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "Image/Base/CanvasBounds.h"
#include "Image/Smart/SmartImagePageCache.h"
#include "Image/Smart/SmartImagePageMap.h"

float* OutlinePath::xyPairs(int32_t* vertexCount) const {
    const int32_t n = vertices.size() / 3;
    auto* out = new float[static_cast<size_t>(n) * 2];
    for (int32_t i = 0; i < n; ++i) {
        out[2 * i] = vertices[3 * i];
        out[2 * i + 1] = vertices[3 * i + 1];
    }
    if (vertexCount != nullptr)
        *vertexCount = n;
    return out;
}

namespace Masking {

void MarchingAntDrawAlg::addVertex(OutlinePath& path, int32_t x, int32_t y, int32_t n) {
    path.vertices.append(static_cast<float>(x));
    path.vertices.append(static_cast<float>(y));
    path.vertices.append(0.0f);
    path.lengths.append(static_cast<float>(n));
    path.lengths.append(0.0f);
}

void MarchingAntDrawAlg::draw(const LineSegments& segments, OutlinePathList& out) {
    out.clear();
    SmartImageLock hold;
    SmartImagePageMap sides;
    sides.init(4, nullptr);
    sides.setFillValue(0);
    const CanvasRect canvas = canvasRectOf(kCurrentLayerStack);
    // The canvas, widened to every record so that no side is lost to the map's bounds.
    ilTile box{0, 0, 0, canvas.width, canvas.height, 1};
    sidesSet = 0;
    for (const BoundaryRecordList& list : segments.lists) {
        for (const BoundaryRecord& r : list) {
            box = ilTile::unionBox(box, {r.x, r.y, 0, 1, 1, 1});
            sidesSet += std::popcount(static_cast<uint32_t>(r.sides & 15));
        }
    }
    sides.setBounds(box.x, box.y, std::max(box.nx, 0), std::max(box.ny, 0), true);
    for (const BoundaryRecordList& list : segments.lists) {
        for (const BoundaryRecord& r : list)
            sides.setPixel(r.x, r.y, static_cast<uint32_t>(r.sides & 15));
    }
    for (const BoundaryRecordList& list : segments.lists) {
        for (const BoundaryRecord& r : list) {
            if (sides.getPixel(r.x, r.y) != 0)
                trace(sides, r.x, r.y, out);
        }
    }
    sides.destroy();
}

namespace {

enum State { StateL, StateB, StateR, StateT };

}  // namespace

void MarchingAntDrawAlg::trace(SmartImagePageMap& map, int32_t sx, int32_t sy, OutlinePathList& out) {
    OutlinePath& path = out.append(OutlinePath{});
    int32_t x = sx, y = sy, n = 0;
    const uint32_t start = map.getPixel(sx, sy);
    State state;
    if (start & Left)
        state = StateL;
    else if (start & Bottom)
        state = StateB;
    else if (start & Right)
        state = StateR;
    else
        state = StateT;
    // The corner a state starts from: L at TL, B at BL, R at BR, T at TR.
    auto cornerX = [](State s, int32_t px) { return s == StateR || s == StateT ? px + 1 : px; };
    auto cornerY = [](State s, int32_t py) { return s == StateB || s == StateR ? py + 1 : py; };
    const int32_t startCornerX = cornerX(state, sx), startCornerY = cornerY(state, sy);
    addVertex(path, startCornerX, startCornerY, 0);
    // Corners of the current pixel.
    auto TL = [&] { addVertex(path, x, y, n); };
    auto BL = [&] { addVertex(path, x, y + 1, n); };
    auto BR = [&] { addVertex(path, x + 1, y + 1, n); };
    auto TR = [&] { addVertex(path, x + 1, y, n); };

    // Each step walks at least one side or turns at a corner; a consistent boundary needs at most about
    // two steps per side, so the cap only ends walks that would never come back.
    const int64_t cap = 4 * sidesSet + 4;
    // Back on the start pixel the walk ends where the end rule can close it, or on the start corner. An
    // arrival that only passes by (a start pixel entered in state R without its right or left side, as
    // at the inner corner of an L) walks on: ending there would cut the outline short.
    auto endsHere = [&](uint32_t f) {
        if (x != sx || y != sy)
            return false;
        if (state == StateR && (f & (Right | Left)) != 0)
            return true;
        if (state == StateT && (f & (Top | Bottom)) != 0)
            return true;
        return cornerX(state, x) == startCornerX && cornerY(state, y) == startCornerY;
    };
    int64_t steps = 0;
    bool closedEarly = false;
    do {
        if (++steps > cap) {
            closedEarly = true;
            break;
        }
        uint32_t f = map.getPixel(x, y);
        int32_t nx = x, ny = y;
        State next = state;
        switch (state) {
            case StateL:
                if (!(f & Left)) {
                    TL();
                    next = StateT, nx = x - 1;
                } else if (!(f & Bottom)) {
                    f &= ~Left, ++n;
                    next = StateL, ny = y + 1;
                } else if (!(f & Right)) {
                    f &= ~Left, ++n;
                    BL();
                    f &= ~Bottom, ++n;
                    next = StateB, nx = x + 1;
                } else if (!(f & Top)) {
                    f &= ~Left, ++n;
                    BL();
                    f &= ~Bottom, ++n;
                    BR();
                    ++n, f &= ~Right;
                    next = StateR, ny = y - 1;
                } else {
                    f &= ~Left, ++n;
                    BL();
                    f &= ~Bottom, ++n;
                    BR();
                    ++n, f &= ~Right;
                    TR();
                    ++n;
                    // Only the start pixel has four sides: the walk ends on it, with no end corner to add.
                    next = StateL;
                }
                break;
            case StateB:
                if (!(f & Bottom)) {
                    BL();
                    next = StateL, ny = y + 1;
                } else if (!(f & Right)) {
                    f &= ~Bottom, ++n;
                    next = StateB, nx = x + 1;
                } else if (!(f & Top)) {
                    f &= ~Bottom, ++n;
                    BR();
                    f &= ~Right, ++n;
                    next = StateR, ny = y - 1;
                } else {
                    f &= ~Bottom, ++n;
                    BR();
                    f &= ~Right, ++n;
                    TR();
                    ++n, f &= ~Top;
                    next = StateT, nx = x - 1;
                }
                break;
            case StateR:
                if (!(f & Right)) {
                    BR();
                    next = StateB, nx = x + 1;
                } else if (!(f & Top)) {
                    f &= ~Right, ++n;
                    next = StateR, ny = y - 1;
                } else if (!(f & Left)) {
                    f &= ~Right, ++n;
                    TR();
                    f &= ~Top, ++n;
                    next = StateT, nx = x - 1;
                } else {
                    f &= ~Right, ++n;
                    TR();
                    f &= ~Top, ++n;
                    TL();
                    f &= ~Left, ++n;
                    next = StateL, ny = y + 1;
                }
                break;
            case StateT:
                if (!(f & Top)) {
                    TR();
                    next = StateR, ny = y - 1;
                } else if (!(f & Left)) {
                    f &= ~Top, ++n;
                    next = StateT, nx = x - 1;
                } else if (!(f & Bottom)) {
                    f &= ~Top, ++n;
                    TL();
                    f &= ~Left, ++n;
                    next = StateL, ny = y + 1;
                } else {
                    f &= ~Top, ++n;
                    TL();
                    f &= ~Left, ++n;
                    BL();
                    f &= ~Bottom, ++n;
                    next = StateB, nx = x + 1;
                }
                break;
        }
        map.setPixel(x, y, f);
        x = nx, y = ny, state = next;
    } while (!endsHere(map.getPixel(sx, sy)));

    x = sx, y = sy;
    if (!closedEarly) {
        const uint32_t f = map.getPixel(x, y);
        if (state == StateR) {
            if (f & Right) {
                ++n;
                TR();
            } else if (f & Left) {
                ++n;
                TL();
            }
        } else if (state == StateT) {
            if (f & Top) {
                ++n;
                TL();
            } else if (f & Bottom) {
                ++n;
                BL();
            }
        }
    }
    // The start vertex again closes the path; whatever the start pixel still had is dropped. The closing
    // edge is counted from the last vertex: the walk may stop a unit side short of the start corner.
    const float* first = path.vertices.data();
    const int32_t count = path.vertices.size() / 3;
    const auto lastX = static_cast<int32_t>(path.vertices[3 * (count - 1)]);
    const auto lastY = static_cast<int32_t>(path.vertices[3 * (count - 1) + 1]);
    const auto startX = static_cast<int32_t>(first[0]), startY = static_cast<int32_t>(first[1]);
    const auto walked = static_cast<int32_t>(path.lengths[2 * (count - 1)]);
    if (!closedEarly)
        n = std::max(n, walked + std::abs(startX - lastX) + std::abs(startY - lastY));
    addVertex(path, startX, startY, n);
    map.setPixel(sx, sy, 0);
}

}  // namespace Masking
