#pragma once
// Helpers of the mask tests: one-channel smart images read and written as byte grids, polygons as edge
// lists, and a canvas rectangle installed for the duration of a test.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Base/SmartImageCache.h"
#include "Image/Base/CanvasBounds.h"
#include "Image/Masks/SelectionMaskGenerator.h"
#include "Image/Smart/SmartImage.h"

namespace maskfixtures {

inline om::RefPtr<ilSmartImage> newMask() {
    return om::RefPtr<ilSmartImage>(new ilSmartImage(ilZeroGreyPixel()));
}

// Bytes of the box, row y at index (y - box.y) * nx.
inline std::vector<uint8_t> readBox(ilImage* image, const ilTile& box) {
    std::vector<uint8_t> out(static_cast<size_t>(box.nx) * box.ny);
    ilPixelLayout one;
    ilPixelLayout::init(one, ilUChar, ilInterleaved, 1, nullptr, 0, 0, 0);
    EXPECT_EQ(image->getTile(box.x, box.y, 0, box.nx, box.ny, 1, out.data(), box.x, box.y, 0, box.nx, box.ny, 1, &one), 0);
    return out;
}

inline void writeBox(ilImage* image, const ilTile& box, const std::vector<uint8_t>& bytes) {
    ilPixelLayout one;
    ilPixelLayout::init(one, ilUChar, ilInterleaved, 1, nullptr, 0, 0, 0);
    ASSERT_EQ(image->setTile(box.x, box.y, 0, box.nx, box.ny, 1, bytes.data(), box.x, box.y, 0, box.nx, box.ny, 1, &one), 0);
}

inline uint8_t at(ilImage* image, int32_t x, int32_t y) {
    return readBox(image, {x, y, 0, 1, 1, 1})[0];
}

inline int64_t sum(const std::vector<uint8_t>& bytes) {
    int64_t total = 0;
    for (uint8_t b : bytes)
        total += b;
    return total;
}

// The closed polygon through the points.
inline PolygonEdgeList polygon(const std::vector<std::pair<int32_t, int32_t>>& points) {
    PolygonEdgeList edges;
    for (size_t i = 0; i < points.size(); ++i) {
        const auto& [x, y] = points[i];
        const auto& [nx, ny] = points[(i + 1) % points.size()];
        edges.append({x, y, nx - x, ny - y});
    }
    return edges;
}

// Installs a canvas of width x height at (0, 0) for the lifetime of the object; checks the fault flag.
class CanvasScope {
public:
    CanvasScope(int32_t width, int32_t height) {
        w = width;
        h = height;
        canvasRectQuery = [](int32_t) { return CanvasRect{0, 0, w, h}; };
    }
    ~CanvasScope() {
        canvasRectQuery = nullptr;
        EXPECT_EQ(SmartImageCache::fault(), 0);
    }

private:
    inline static int32_t w = 0, h = 0;
};

}  // namespace maskfixtures
