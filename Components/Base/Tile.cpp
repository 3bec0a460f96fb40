#include "Base/Tile.h"

#include <algorithm>
#include <cstdint>

namespace {

struct Axis {
    int32_t ilTile::*origin;
    int32_t ilTile::*extent;
};
constexpr Axis kAxes[3] = {{&ilTile::x, &ilTile::nx}, {&ilTile::y, &ilTile::ny}, {&ilTile::z, &ilTile::nz}};

}  // namespace

ilTile ilTile::intersection(const ilTile& a, const ilTile& b) {
    ilTile out;
    for (const Axis& axis : kAxes) {
        const int64_t origin = std::max(a.*axis.origin, b.*axis.origin);
        const int64_t end = std::min(int64_t{a.*axis.origin} + a.*axis.extent, int64_t{b.*axis.origin} + b.*axis.extent);
        out.*axis.origin = static_cast<int32_t>(origin);
        out.*axis.extent = static_cast<int32_t>(std::clamp<int64_t>(end - origin, INT32_MIN, INT32_MAX));
    }
    return out;
}

ilTile ilTile::unionBox(const ilTile& a, const ilTile& b) {
    ilTile out;
    for (const Axis& axis : kAxes) {
        if (a.*axis.extent <= 0) {
            out.*axis.origin = b.*axis.origin;
            out.*axis.extent = b.*axis.extent;
        } else if (b.*axis.extent <= 0) {
            out.*axis.origin = a.*axis.origin;
            out.*axis.extent = a.*axis.extent;
        } else {
            const int64_t origin = std::min(a.*axis.origin, b.*axis.origin);
            const int64_t end =
                std::max(int64_t{a.*axis.origin} + a.*axis.extent, int64_t{b.*axis.origin} + b.*axis.extent);
            out.*axis.origin = static_cast<int32_t>(origin);
            out.*axis.extent = static_cast<int32_t>(std::min<int64_t>(end - origin, INT32_MAX));
        }
    }
    return out;
}

bool ilTile::contains(const ilTile& a, const ilTile& b) {
    for (const Axis& axis : kAxes) {
        if (b.*axis.origin < a.*axis.origin ||
            int64_t{b.*axis.origin} + b.*axis.extent > int64_t{a.*axis.origin} + a.*axis.extent)
            return false;
    }
    return true;
}
