#pragma once
// Circular and rectangular hot regions with ids; the region under a point whose centre lies nearest
// wins. Used for the hot spots of on-canvas toolbars and tablets.

#include <cstdint>
#include <vector>

class omHotRegion {
public:
    struct Region {
        int32_t x = 0, y = 0;  // a rectangle's top-left corner, a circle's centre
        int32_t w = 0, h = 0;
        uint32_t radiusSquared = 0;
        bool isCircle = false;
        int32_t id = 0;
    };

    void addRect(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h);
    void addCircle(int32_t id, int32_t cx, int32_t cy, int32_t r);
    void clear() { m_regions.clear(); }
    // The id of the region under the point (nearest centre; the first of equals), -1 for none.
    int32_t hitTest(int32_t x, int32_t y) const;
    // A circle holds its rim; a rectangle only its inside, never its edges.
    static bool contains(const Region& region, int32_t x, int32_t y);
    static uint32_t distanceSquared(const Region& region, int32_t x, int32_t y);
    const std::vector<Region>& regions() const { return m_regions; }

private:
    std::vector<Region> m_regions;
};
