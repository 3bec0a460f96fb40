#pragma once
// The box of pixels every image operation takes, and the layer geometry below the image library computes.

#include <algorithm>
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

private:
    // One axis of each: inline, as the stroke engine takes them for every dab and page piece.
    static void meetAxis(int32_t ao, int32_t an, int32_t bo, int32_t bn, int32_t& o, int32_t& n) {
        const int64_t origin = std::max(ao, bo);
        const int64_t end = std::min(int64_t{ao} + an, int64_t{bo} + bn);
        o = static_cast<int32_t>(origin);
        n = static_cast<int32_t>(std::clamp<int64_t>(end - origin, INT32_MIN, INT32_MAX));
    }
    static void joinAxis(int32_t ao, int32_t an, int32_t bo, int32_t bn, int32_t& o, int32_t& n) {
        if (an <= 0) {
            o = bo;
            n = bn;
        } else if (bn <= 0) {
            o = ao;
            n = an;
        } else {
            const int64_t origin = std::min(ao, bo);
            const int64_t end = std::max(int64_t{ao} + an, int64_t{bo} + bn);
            o = static_cast<int32_t>(origin);
            n = static_cast<int32_t>(std::min<int64_t>(end - origin, INT32_MAX));
        }
    }
};

inline ilTile ilTile::intersection(const ilTile& a, const ilTile& b) {
    ilTile out;
    meetAxis(a.x, a.nx, b.x, b.nx, out.x, out.nx);
    meetAxis(a.y, a.ny, b.y, b.ny, out.y, out.ny);
    meetAxis(a.z, a.nz, b.z, b.nz, out.z, out.nz);
    return out;
}

inline ilTile ilTile::unionBox(const ilTile& a, const ilTile& b) {
    ilTile out;
    joinAxis(a.x, a.nx, b.x, b.nx, out.x, out.nx);
    joinAxis(a.y, a.ny, b.y, b.ny, out.y, out.ny);
    joinAxis(a.z, a.nz, b.z, b.nz, out.z, out.nz);
    return out;
}

// Whether two boxes have the same origin and extents.
inline bool sameBox(const ilTile& a, const ilTile& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.nx == b.nx && a.ny == b.ny && a.nz == b.nz;
}
