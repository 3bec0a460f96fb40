#include "LayerGeometry/BoundingTile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr std::int64_t kMinInt = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMaxInt = std::numeric_limits<std::int32_t>::max();

// trunc(v + 0.5) in the 32-bit range; converting NaN or an out-of-range value to an integer would be
// undefined, so NaN gives 0 and the rest saturates.
std::int64_t roundedCoordinate(float v) {
    const double shifted = std::trunc(double(v) + 0.5);
    if (std::isnan(shifted)) {
        return 0;
    }
    return std::int64_t(std::clamp(shifted, double(kMinInt), double(kMaxInt)));
}

std::int32_t extent(std::int64_t from, std::int64_t to) {
    return std::int32_t(std::min(to - from, kMaxInt));
}

}  // namespace

ilTile boundingTile(std::span<const omLinear::Point2f> points) {
    ilTile tile;
    tile.nz = 1;
    if (points.empty()) {
        return tile;
    }
    // fmin and fmax pass over NaN.
    float x0 = points[0].x, x1 = points[0].x;
    float y0 = points[0].y, y1 = points[0].y;
    for (const omLinear::Point2f& p : points.subspan(1)) {
        x0 = std::fmin(x0, p.x);
        x1 = std::fmax(x1, p.x);
        y0 = std::fmin(y0, p.y);
        y1 = std::fmax(y1, p.y);
    }
    const std::int64_t left = roundedCoordinate(x0);
    const std::int64_t top = roundedCoordinate(y0);
    tile.x = std::int32_t(left);
    tile.y = std::int32_t(top);
    tile.nx = extent(left, roundedCoordinate(x1));
    tile.ny = extent(top, roundedCoordinate(y1));
    return tile;
}
