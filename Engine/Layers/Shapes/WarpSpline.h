#pragma once
// WarpSpline: a smooth mapping of the plane held as a uniform cubic B-spline control grid. Node (i, j)
// sits at (originX + i * cellSize, originY + j * cellSize) and holds the point it maps to (mapX, mapY).
// A grid is fitted to point pairs one level at a time (scattered-data approximation); FitMultilevel
// refines level by level until the pairs are matched. WarpImage fills an output box by sampling a source
// image bilinearly at the mapped position of every output pixel.
//
// Weights and cells are computed once per output column and row, so a pixel costs two 4 x 4 sums and one
// blend; the grids and weight arrays are 16-byte aligned.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Image/Base/ImageTypes.h"

class ilImage;

// A float array whose first element sits on a 16-byte boundary.
class WarpFloats {
public:
    WarpFloats() = default;
    explicit WarpFloats(size_t count);
    float* data() const { return start; }
    float& operator[](size_t i) const { return start[i]; }
    explicit operator bool() const { return start != nullptr; }

private:
    std::unique_ptr<float[]> block;
    float* start = nullptr;
};

class WarpSpline {
public:
    // targets and positions: count (x, y) pairs each. The grid starts at 0 and is fitted once (FitLevel).
    WarpSpline(float cellSize, int32_t columns, int32_t rows, float originX, float originY, const float* targets,
               const float* positions, int32_t count);
    virtual ~WarpSpline();
    WarpSpline(const WarpSpline&) = delete;
    WarpSpline& operator=(const WarpSpline&) = delete;

    // One level of B-spline approximation of the displacements target - position; pairs outside the grid's
    // interior take no part, and a node without data maps to itself.
    void FitLevel(const float* targets, const float* positions, int32_t count);
    // The mapped point; a point outside the grid's interior maps to itself.
    void Evaluate(float x, float y, float& outX, float& outY) const;
    // Cubic B-spline subdivision to half the spacing; the mapping is unchanged.
    void Refine();
    // Adds finer's displacement (its value minus this grid's node position) over the common nodes.
    void AddDisplacement(const WarpSpline& finer);
    // Stores the box and precomputes the weights and cells of its columns and rows.
    void PrepareOutput(const ilTile& box);
    // output (box-sized) gets, per pixel, the bilinear sample of source at the mapped position, or 0 where
    // that lies outside the source. Both images are four unsigned bytes per pixel; other inputs are left.
    void WarpImage(ilImage* source, ilImage* output, const ilTile& box);

    float cellSize = 0.0f;
    float inverseCellSize = 0.0f;
    int32_t columns = 0, rows = 0;
    ilTile outputBox{0, 0, 0, 0, 0, 1};
    WarpFloats columnWeights;
    WarpFloats rowWeights;
    std::unique_ptr<int32_t[]> columnCells;
    std::unique_ptr<int32_t[]> rowCells;
    float originX = 0.0f, originY = 0.0f;
    WarpFloats mapX;
    WarpFloats mapY;
};

// The uniform cubic B-spline weights of a fraction t in [0, 1).
void WarpBasis(float t, float weights[4]);

// Fits positions onto targets level by level, halving the cell until the largest squared residual is at
// most 5 or the cell would reach 2 pixels; the in-out values end as those of the returned (finest) grid.
// targets are consumed as the residual work array. The caller owns the result.
std::unique_ptr<WarpSpline> FitMultilevel(const float* positions, float* targets, int32_t count, float& cellSize,
                                          int32_t& columns, int32_t& rows, float& originX, float& originY);

// The largest grid (columns x rows nodes) that is built; a finer level would be refused.
constexpr int64_t kWarpMaxNodes = int64_t(1) << 22;
