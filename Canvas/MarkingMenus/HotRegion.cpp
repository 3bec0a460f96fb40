/*
 * Hit testing over a flat list of shapes: a region must first contain the point, and of those that
 * do, the one with the smallest squared centre distance gives its id.
 */
#include "Canvas/MarkingMenus/HotRegion.h"

void omHotRegion::addRect(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
    Region r;
    r.x = x;
    r.y = y;
    r.w = w;
    r.h = h;
    r.id = id;
    m_regions.push_back(r);
}

void omHotRegion::addCircle(int32_t id, int32_t cx, int32_t cy, int32_t radius) {
    Region r;
    r.x = cx;
    r.y = cy;
    // Kept squared, so a hit test compares it with the squared distance and needs no root: radius
    // 5 is stored as 25.
    r.radiusSquared = uint32_t(int64_t(radius) * int64_t(radius));
    r.isCircle = true;
    r.id = id;
    m_regions.push_back(r);
}

uint32_t omHotRegion::distanceSquared(const Region& r, int32_t x, int32_t y) {
    // In 64 bits and then cut to the 32-bit distance, so no signed overflow is undefined.
    const int64_t cx = r.isCircle ? r.x : int64_t(r.x) + r.w / 2;
    const int64_t cy = r.isCircle ? r.y : int64_t(r.y) + r.h / 2;
    return uint32_t((cy - y) * (cy - y) + (cx - x) * (cx - x));
}

bool omHotRegion::contains(const Region& r, int32_t x, int32_t y) {
    if (r.isCircle) {
        return distanceSquared(r, x, y) <= r.radiusSquared;
    }
    // Both comparisons are strict: x 10 with width 4 holds 11 to 13. The 64-bit sum keeps the far
    // edge from overflowing.
    return r.x < x && x < int64_t(r.x) + r.w && r.y < y && y < int64_t(r.y) + r.h;
}

int32_t omHotRegion::hitTest(int32_t x, int32_t y) const {
    uint32_t best = 0xFFFFFFFFu;
    int32_t result = -1;
    for (const Region& r : m_regions) {
        if (!contains(r, x, y)) {
            continue;
        }
        const uint32_t d = distanceSquared(r, x, y);
        if (d < best) {
            best = d;
            result = r.id;
        }
    }
    return result;
}
