#pragma once
// The second step of a mask's outline: the boundary records traced into closed polylines over pixel
// corners, each vertex carrying the number of unit pixel edges walked so far (the phase of the dashes).

#include <cstdint>

#include "Base/List.h"
#include "Base/TypedArray.h"
#include "Image/Masks/LineSegments.h"

class SmartImagePageMap;

// One traced outline: (x, y, 0) per vertex, and (n, 0) with n the unit edges walked up to it.
struct OutlinePath {
    omArrayOf<float> vertices;
    omArrayOf<float> lengths;

    // A new[] buffer of x, y per vertex (the caller owns it); vertexCount receives the vertices.
    float* xyPairs(int32_t* vertexCount = nullptr) const;
};
using OutlinePathList = omListOf<OutlinePath>;

namespace Masking {

class MarchingAntDrawAlg {
public:
    virtual ~MarchingAntDrawAlg() = default;

    // Empties out, then appends one path per outline of the records.
    void draw(const LineSegments& segments, OutlinePathList& out);
    // Appends one path traced from (x, y), consuming the sides it walks in the side map.
    void trace(SmartImagePageMap& sides, int32_t x, int32_t y, OutlinePathList& out);
    static void addVertex(OutlinePath& path, int32_t x, int32_t y, int32_t n);

    // Steps of one trace before it is closed where it stands: the walk visits each side once, so more
    // steps than sides can only come from records that do not describe one boundary.
    int64_t sidesSet = 0;
};

}  // namespace Masking
