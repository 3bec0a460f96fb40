/*
 * Fits cubic B-spline grids to point pairs and resamples pictures through them. FitMultilevel
 * makes one WarpSpline per level: the constructor fits the current residuals, Evaluate measures
 * what is left, and the grid accumulated so far is refined to the new spacing before the level is
 * added to it. Nodes store absolute mapped positions while fitting and adding work on
 * displacements, so node positions are added or subtracted wherever the two meet. WarpImage has
 * PrepareOutput compute weights and cells for its box, then looks up for each output pixel the
 * source position it comes from.
 */
#include "Layers/Shapes/WarpSpline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Image/Base/Image.h"
#include "Image/Memory/MemoryImg.h"

// The trailing () zeroes the block, so a new grid or weight array starts at 0. A block address
// ending in 8, for instance, is 8 bytes short of the next boundary, and start moves on by 2
// floats.
WarpFloats::WarpFloats(size_t count) : block(new float[count + 15]()) {
    // Padded by 15 floats so that the start can be rounded up to a multiple of 16 bytes.
    const uintptr_t address = reinterpret_cast<uintptr_t>(block.get());
    start = block.get() + ((16 - (address & 15)) & 15) / sizeof(float);
}

// The four weights add up to 1 within rounding, so equal node values come back unchanged. At t = 0
// they are 1/6, 4/6, 1/6 and 0: the node at the cell's own index counts most and the fourth not at
// all.
void WarpBasis(float t, float w[4]) {
    const float t2 = t * t, t3 = t2 * t;
    w[0] = 0.16666667f * (1.0f - 3.0f * t + 3.0f * t2 - t3);
    w[1] = 0.16666667f * (4.0f - 6.0f * t2 + 3.0f * t3);
    w[2] = 0.16666667f * (1.0f + 3.0f * t + 3.0f * t2 - 3.0f * t3);
    w[3] = 0.16666667f * t3;
}

namespace {

size_t nodeCount(int32_t columns, int32_t rows) {
    return columns > 0 && rows > 0 ? size_t(columns) * size_t(rows) : 0;
}

// The integer cell of a grid coordinate; non-finite or far-off values give a cell no grid has.
int32_t cellOf(float s) {
    // The range test precedes the cast because converting a float that int32_t can't hold is
    // undefined. The -1 fails the i < 1 tests of FitLevel and Evaluate and is clamped in
    // PrepareOutput.
    return std::isfinite(s) && std::fabs(s) < 1.0e9f ? int32_t(std::floor(s)) : -1;
}

// Per byte (a * (256 - f) + b * f) >> 8 for the four bytes of a pixel, two bytes at a time; no lane
// carries into the next (255 * 256 fits 16 bits).
inline uint32_t lerpPacked(uint32_t a, uint32_t b, uint32_t f) {
    constexpr uint32_t kMask = 0x00FF00FFu;
    // f runs from 0 to 255, so f = 0 returns a exactly while f = 255 still keeps 1/256 of a: going
    // from 0 to 255 it gives 254. At f = 128, 0 and 200 blend to 100.
    const uint32_t g = 256 - f;
    const uint32_t low = (((a & kMask) * g + (b & kMask) * f) >> 8) & kMask;
    const uint32_t high = ((((a >> 8) & kMask) * g + ((b >> 8) & kMask) * f) >> 8) & kMask;
    return low | (high << 8);
}

}  // namespace

// mapX and mapY are sized from columns and rows, which works because the class declares those two
// earlier and members are initialised in declaration order. A negative count becomes 0 and gives
// an empty grid, which Evaluate treats as the identity. cell must not be 0, as its inverse is
// taken here.
WarpSpline::WarpSpline(float cell, int32_t columnCount, int32_t rowCount, float x0, float y0, const float* targets,
                       const float* positions, int32_t count)
    : cellSize(cell),
      inverseCellSize(1.0f / cell),
      columns(std::max(columnCount, 0)),
      rows(std::max(rowCount, 0)),
      originX(x0),
      originY(y0),
      mapX(nodeCount(columns, rows)),
      mapY(nodeCount(columns, rows)) {
    FitLevel(targets, positions, count);
}

WarpSpline::~WarpSpline() = default;

// Spreads each pair's displacement over the 4 x 4 nodes around it. A node reached by several pairs
// takes the mean of what they ask for, weighted by the squared spline weight, so near pairs
// outweigh distant ones. Earlier grid contents are discarded.
void WarpSpline::FitLevel(const float* targets, const float* positions, int32_t count) {
    const size_t n = nodeCount(columns, rows);
    if (n == 0) {
        return;
    }
    std::vector<float> weightSum(n, 0.0f);
    std::fill(mapX.data(), mapX.data() + n, 0.0f);
    std::fill(mapY.data(), mapY.data() + n, 0.0f);
    for (int32_t p = 0; p < count && targets != nullptr && positions != nullptr; ++p) {
        const float px = positions[2 * p], py = positions[2 * p + 1];
        const float s = (px - originX) * inverseCellSize, t = (py - originY) * inverseCellSize;
        const int32_t i = cellOf(s), j = cellOf(t);
        // The sums touch nodes i - 1 to i + 2, so a grid of 7 columns has usable cells 1 to 4.
        if (i < 1 || i > columns - 3 || j < 1 || j > rows - 3) {
            continue;
        }
        const float ex = targets[2 * p] - px, ey = targets[2 * p + 1] - py;
        if (!std::isfinite(ex) || !std::isfinite(ey)) {
            continue;
        }
        float wx[4], wy[4], w[4][4];
        WarpBasis(s - float(i), wx);
        WarpBasis(t - float(j), wy);
        // Taken alone, a pair would set each node to w * ex / sumSquares, the least-squares
        // smallest set of values whose weighted sum is ex. For a pair right on a node, sumSquares
        // is 0.25 and that node's weight 4/9, so ex = 9 asks for 16 there.
        float sumSquares = 0.0f;
        for (int k = 0; k < 4; ++k) {
            for (int l = 0; l < 4; ++l) {
                w[k][l] = wx[k] * wy[l];
                sumSquares += w[k][l] * w[k][l];
            }
        }
        for (int k = 0; k < 4; ++k) {
            for (int l = 0; l < 4; ++l) {
                const size_t node = size_t(j - 1 + l) * size_t(columns) + size_t(i - 1 + k);
                const float w2 = w[k][l] * w[k][l];
                weightSum[node] += w2;
                mapX[node] += w2 * (w[k][l] * ex / sumSquares);
                mapY[node] += w2 * (w[k][l] * ey / sumSquares);
            }
        }
    }
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            const size_t node = size_t(r) * size_t(columns) + size_t(c);
            // A node no pair reached has a zero sum; skipping the division keeps its displacement
            // at 0 instead of NaN.
            if (weightSum[node] != 0.0f) {
                mapX[node] /= weightSum[node];
                mapY[node] /= weightSum[node];
            }
            // From here on the node holds a position, not a displacement. Cubic B-spline weights
            // reproduce evenly spaced node positions, so a grid without displacements maps x to x.
            mapX[node] += originX + float(c) * cellSize;
            mapY[node] += originY + float(r) * cellSize;
        }
    }
}

void WarpSpline::Evaluate(float x, float y, float& outX, float& outY) const {
    const float s = (x - originX) * inverseCellSize, t = (y - originY) * inverseCellSize;
    const int32_t i = cellOf(s), j = cellOf(t);
    // Passing the point through means that a pair out here keeps its whole residual in
    // FitMultilevel, whatever the level.
    if (i < 1 || i > columns - 3 || j < 1 || j > rows - 3) {
        outX = x;
        outY = y;
        return;
    }
    float wx[4], wy[4];
    WarpBasis(s - float(i), wx);
    WarpBasis(t - float(j), wy);
    float sx = 0.0f, sy = 0.0f;
    for (int l = 0; l < 4; ++l) {
        const size_t row = size_t(j - 1 + l) * size_t(columns) + size_t(i - 1);
        for (int k = 0; k < 4; ++k) {
            const float w = wx[k] * wy[l];
            sx += w * mapX[row + size_t(k)];
            sy += w * mapY[row + size_t(k)];
        }
    }
    outX = sx;
    outY = sy;
}

// New node 2c - 1 lies on old node c and new node 2c halfway between old nodes c and c + 1, so 7
// columns become 11. The outermost old nodes get no counterpart, yet the interior stays put: with
// cell 8 and origin 0 it spans 8 to 40, and so it does afterwards with cell 4 and origin 4.
void WarpSpline::Refine() {
    if (columns < 3 || rows < 3) {
        return;
    }
    const int32_t newColumns = 2 * columns - 3, newRows = 2 * rows - 3;
    WarpFloats newX(nodeCount(newColumns, newRows)), newY(nodeCount(newColumns, newRows));
    for (const auto& [oldGrid, newGrid] : {std::pair{&mapX, &newX}, std::pair{&mapY, &newY}}) {
        const float* P = oldGrid->data();
        float* N = newGrid->data();
        auto p = [&](int32_t c, int32_t r) { return P[size_t(r) * size_t(columns) + size_t(c)]; };
        auto at = [&](int32_t c, int32_t r) -> float& { return N[size_t(r) * size_t(newColumns) + size_t(c)]; };
        for (int32_t r = 0; r <= rows - 2; ++r) {
            for (int32_t c = 0; c <= columns - 2; ++c) {
                // Per axis, a node between two old ones takes 1/2 of each, and a node on an old
                // one takes 1/8, 6/8 and 1/8 of it and its neighbours. The four cases are the
                // products of these; in the last the factors add up to 4 + 24 + 36 = 64, hence
                // 0.015625.
                at(2 * c, 2 * r) = (p(c, r) + p(c + 1, r) + p(c, r + 1) + p(c + 1, r + 1)) * 0.25f;
                // Column 0 has no left neighbour and would write to new column -1; the row tests
                // below do the same for row 0.
                if (c >= 1) {
                    at(2 * c - 1, 2 * r) = (p(c - 1, r) + p(c + 1, r) + p(c - 1, r + 1) + p(c + 1, r + 1) +
                                            6.0f * (p(c, r) + p(c, r + 1))) *
                                           0.0625f;
                }
                if (r >= 1) {
                    at(2 * c, 2 * r - 1) = (p(c, r - 1) + p(c, r + 1) + p(c + 1, r - 1) + p(c + 1, r + 1) +
                                            6.0f * (p(c, r) + p(c + 1, r))) *
                                           0.0625f;
                }
                if (c >= 1 && r >= 1) {
                    at(2 * c - 1, 2 * r - 1) =
                        (p(c - 1, r - 1) + p(c + 1, r - 1) + p(c - 1, r + 1) + p(c + 1, r + 1) +
                         6.0f * (p(c, r - 1) + p(c - 1, r) + p(c + 1, r) + p(c, r + 1)) + 36.0f * p(c, r)) *
                        0.015625f;
                }
            }
        }
    }
    // The lambdas read columns by reference, so the sizes may change only after both grids are
    // filled. cellSize is halved before the origin moves, because the shift is half an old cell,
    // which is one new cell.
    mapX = std::move(newX);
    mapY = std::move(newY);
    columns = newColumns;
    rows = newRows;
    cellSize *= 0.5f;
    inverseCellSize *= 2.0f;
    originX += cellSize;
    originY += cellSize;
}

// Adds by node index without comparing geometry, so both grids must share origin and cell size;
// FitMultilevel ensures that by calling Refine first. Without the subtraction the node position
// would be counted twice.
void WarpSpline::AddDisplacement(const WarpSpline& finer) {
    const int32_t c = std::min(columns, finer.columns), r = std::min(rows, finer.rows);
    for (int32_t row = 0; row < r; ++row) {
        for (int32_t column = 0; column < c; ++column) {
            const size_t mine = size_t(row) * size_t(columns) + size_t(column);
            const size_t theirs = size_t(row) * size_t(finer.columns) + size_t(column);
            mapX[mine] += finer.mapX[theirs] - (originX + float(column) * cellSize);
            mapY[mine] += finer.mapY[theirs] - (originY + float(row) * cellSize);
        }
    }
}

void WarpSpline::PrepareOutput(const ilTile& box) {
    outputBox = box;
    const int32_t width = std::max(box.nx, 0), height = std::max(box.ny, 0);
    columnWeights = WarpFloats(size_t(width) * 4);
    rowWeights = WarpFloats(size_t(height) * 4);
    columnCells.reset(new int32_t[size_t(width) + 1]);
    rowCells.reset(new int32_t[size_t(height) + 1]);
    // Cells stay where all four nodes of a sum exist, so a box wider than the grid reads no further.
    auto prepare = [](int32_t count, int32_t start, float origin, float inverse, int32_t nodes, float* weights,
                      int32_t* cells) {
        for (int32_t n = 0; n < count; ++n) {
            const float s = (float(n + start) - origin) * inverse;
            const int32_t i = cellOf(s);
            // A negative or non-finite coordinate takes fraction 0, which keeps NaN out of the
            // weights.
            WarpBasis(i >= 0 ? s - float(i) : 0.0f, weights + size_t(n) * 4);
            cells[n] = std::clamp(i, 1, std::max(nodes - 3, 1));
        }
    };
    prepare(width, box.x, originX, inverseCellSize, columns, columnWeights.data(), columnCells.get());
    prepare(height, box.y, originY, inverseCellSize, rows, rowWeights.data(), rowCells.get());
}

// source and output need separate pixels, since rows are written while later ones still sample the
// source. The grid leads from output to source positions, so each output pixel gets exactly one
// value and no holes arise.
void WarpSpline::WarpImage(ilImage* source, ilImage* output, const ilTile& box) {
    ilMemoryImg* in = dynamic_cast<ilMemoryImg*>(source);
    ilMemoryImg* out = dynamic_cast<ilMemoryImg*>(output);
    // Fewer than 4 nodes on an axis leave no interior cell, and even the clamped cell 1 would read
    // past the grid.
    if (in == nullptr || out == nullptr || columns < 4 || rows < 4 || box.nx <= 0 || box.ny <= 0) {
        return;
    }
    in->validate();
    out->validate();
    if (in->pixelData == nullptr || out->pixelData == nullptr || in->size.c != 4 || out->size.c != 4 ||
        in->dataType != ilUChar || out->dataType != ilUChar || out->size.x < box.nx || out->size.y < box.ny) {
        return;
    }
    PrepareOutput(box);
    const uint8_t* src = static_cast<const uint8_t*>(in->pixelData);
    uint8_t* dst = static_cast<uint8_t*>(out->pixelData);
    const int32_t w = in->size.x, h = in->size.y;
    // The output may be larger than the box, so its stride comes from its own width; pixels beyond
    // the box keep their content.
    const size_t srcStride = size_t(w) * 4, dstStride = size_t(out->size.x) * 4;
    // The row weights folded into one value per grid column first: a pixel then costs 4 + 4 products.
    std::vector<float> foldedX(static_cast<size_t>(columns)), foldedY(static_cast<size_t>(columns));
    for (int32_t r = 0; r < box.ny; ++r) {
        const int32_t j = rowCells[r];
        const float* wy = rowWeights.data() + size_t(r) * 4;
        const float* gx = mapX.data() + size_t(j - 1) * size_t(columns);
        const float* gy = mapY.data() + size_t(j - 1) * size_t(columns);
        const size_t c1 = size_t(columns), c2 = 2 * c1, c3 = 3 * c1;
        for (size_t c = 0; c < c1; ++c) {
            foldedX[c] = wy[0] * gx[c] + wy[1] * gx[c + c1] + wy[2] * gx[c + c2] + wy[3] * gx[c + c3];
            foldedY[c] = wy[0] * gy[c] + wy[1] * gy[c + c1] + wy[2] * gy[c + c2] + wy[3] * gy[c + c3];
        }
        uint8_t* line = dst + size_t(r) * dstStride;
        for (int32_t n = 0; n < box.nx; ++n) {
            const float* wx = columnWeights.data() + size_t(n) * 4;
            const float* fx4 = foldedX.data() + (columnCells[n] - 1);
            const float* fy4 = foldedY.data() + (columnCells[n] - 1);
            const float X = wx[0] * fx4[0] + wx[1] * fx4[1] + wx[2] * fx4[2] + wx[3] * fx4[3];
            const float Y = wx[0] * fy4[0] + wx[1] * fy4[1] + wx[2] * fy4[2] + wx[3] * fy4[3];
            uint8_t* o = line + size_t(n) * 4;
            // Points before the first pixel count as outside too: their fractions would be negative.
            if (!(X >= 0.0f && Y >= 0.0f && X < float(w - 1) && Y < float(h - 1))) {
                std::memset(o, 0, 4);
                continue;
            }
            const int32_t ix = int32_t(X), iy = int32_t(Y);
            // For widths beyond 2^24 float(w - 1) can round up, so the bound is checked again in
            // integers.
            if (ix >= w - 1 || iy >= h - 1) {
                std::memset(o, 0, 4);
                continue;
            }
            const uint32_t fx = uint32_t((X - float(ix)) * 255.0f + 0.5f);
            const uint32_t fy = uint32_t((Y - float(iy)) * 255.0f + 0.5f);
            const uint8_t* p0 = src + size_t(iy) * srcStride + size_t(ix) * 4;
            uint32_t q[4];
            // Eight bytes take in a pixel and its right neighbour; memcpy does so without any
            // demand on alignment.
            std::memcpy(&q[0], p0, 8);
            std::memcpy(&q[2], p0 + srcStride, 8);
            const uint32_t top = lerpPacked(q[0], q[1], fx), bottom = lerpPacked(q[2], q[3], fx);
            const uint32_t result = lerpPacked(top, bottom, fy);
            std::memcpy(o, &result, 4);
        }
    }
}

// targets changes meaning as the loop runs: after each level it holds the position plus what that
// level missed, so the next level fits only the remainder and the sum of the levels is the
// mapping.
std::unique_ptr<WarpSpline> FitMultilevel(const float* positions, float* targets, int32_t count, float& cell,
                                          int32_t& columns, int32_t& rows, float& originX, float& originY) {
    std::unique_ptr<WarpSpline> accumulated;
    std::unique_ptr<WarpSpline> result;
    for (;;) {
        auto level = std::make_unique<WarpSpline>(cell, columns, rows, originX, originY, targets, positions, count);
        float largest = 0.0f;
        for (int32_t p = 0; p < count; ++p) {
            float mx = 0.0f, my = 0.0f;
            level->Evaluate(positions[2 * p], positions[2 * p + 1], mx, my);
            const float ex = targets[2 * p] - mx, ey = targets[2 * p + 1] - my;
            targets[2 * p] = positions[2 * p] + ex;
            targets[2 * p + 1] = positions[2 * p + 1] + ey;
            // This is a squared distance, so the limit of 5 below means about 2.2 pixels.
            largest = std::max(largest, ex * ex + ey * ey);
        }
        if (accumulated) {
            accumulated->Refine();
            accumulated->AddDisplacement(*level);
            result = std::move(accumulated);
        } else {
            result = std::move(level);
        }
        // Starting at cell 32 the levels are 32, 16, 8 and 4; after 4 the next would be 2, and the
        // loop ends. A grid of 1000 x 1000 nodes may still be refined, as 1997 x 1997 = 3,988,009
        // stays under the limit of 4,194,304.
        const bool finerFits = int64_t(2 * columns - 3) * int64_t(2 * rows - 3) <= kWarpMaxNodes;
        if (largest <= 5.0f || cell <= 2.0f || cell * 0.5f <= 2.0f || !finerFits) {
            break;
        }
        // These steps mirror Refine, down to halving cell before adding it to the origin, so that
        // the next level's nodes coincide with those of the refined grid.
        cell *= 0.5f;
        columns = 2 * columns - 3;
        rows = 2 * rows - 3;
        originX += cell;
        originY += cell;
        accumulated = std::move(result);
    }
    // The in-out values describe the grid handed back.
    cell = result->cellSize;
    columns = result->columns;
    rows = result->rows;
    originX = result->originX;
    originY = result->originY;
    return result;
}
