#pragma once
// The box of pixels every image operation takes, and the layer geometry below the image library computes.

#include <cstdint>

// A box of pixels: origin and extents; empty when any extent is 0 or less.
struct ilTile {
    int32_t x = 0, y = 0, z = 0;
    int32_t nx = 0, ny = 0, nz = 0;

    bool isEmpty() const { return nx <= 0 || ny <= 0 || nz <= 0; }

    // Per axis: the larger origin and the smaller end; an extent may come out 0 or negative (empty).
    static ilTile intersection(const ilTile& a, const ilTile& b);
    static void intersection(const ilTile& a, const ilTile& b, ilTile& out) { out = intersection(a, b); }
    // Per axis: an axis whose extent is 0 or less takes the other box's axis, else the covering span. A box
    // empty in one axis still contributes its other axes.
    static ilTile unionBox(const ilTile& a, const ilTile& b);
    static void unionBox(const ilTile& a, const ilTile& b, ilTile& out) { out = unionBox(a, b); }
    // Whether b lies inside a on all three axes.
    static bool contains(const ilTile& a, const ilTile& b);
};

// Whether two boxes have the same origin and extents.
inline bool sameBox(const ilTile& a, const ilTile& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.nx == b.nx && a.ny == b.ny && a.nz == b.nz;
}
