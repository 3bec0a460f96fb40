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

bool ilTile::contains(const ilTile& a, const ilTile& b) {
    for (const Axis& axis : kAxes) {
        if (b.*axis.origin < a.*axis.origin ||
            int64_t{b.*axis.origin} + b.*axis.extent > int64_t{a.*axis.origin} + a.*axis.extent)
            return false;
    }
    return true;
}
