// The warp engine's mesh: boundary sampling, the Coons fill, perspective-correct texture coordinates,
// the bias curve, point location both ways and the threaded triangle drawing.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "Base/SystemInfo.h"
#include "Base/Thread/Thread.h"
#include "Image/Base/TaskRunner.h"
#include "Image/Resample/PolygonShader.h"
#include "Image/Resample/ResampleFilter.h"
#include "PaintKernels/QuadSolver.h"
#include "PaintOps/Warp/WarpEngine.h"

namespace {

// Turns four boundary segments into a grid of canvas positions with matching texture coordinates,
// then searches, maps or draws that grid cell by cell. Grids are row-major with row 0 along the
// bottom, so cell k has corners k, k + 1, k + columns_ and k + columns_ + 1. Setters only raise
// gridDirty_; generateGrip does the rebuild, and buildMesh runs its stages in a fixed order
// because each reads what the one before wrote. Unbiased coordinates stay in gridBaseTexCoords_
// and the bent ones in gridTexCoords_, so the bias can change without new geometry. Drawing reads
// the finished grid and splits it into bands of rows for several threads.
struct D2 {
    double x, y;
};
D2 d2(WarpPoint p) { return {p.x, p.y}; }
D2 operator-(D2 a, D2 b) { return {a.x - b.x, a.y - b.y}; }
// The sign tells on which side of a the vector b lies, and zero means parallel: (1,0) with (0,1)
// gives 1, swapped it gives -1. The side, convexity and orientation tests below rest on this sign.
double crossZ(D2 a, D2 b) { return a.x * b.y - a.y * b.x; }

double segmentLength(const WarpSegment& s) { return std::sqrt(s.dx * s.dx + s.dy * s.dy); }

// Same-side test of the cell loop TL -> LB -> RB -> RT used by both location directions.
bool cellContains(WarpPoint bl, WarpPoint br, WarpPoint tl, WarpPoint tr, WarpPoint point) {
    const D2 BL = d2(bl), BR = d2(br), TL = d2(tl), TR = d2(tr), P = d2(point);
    // Each product pairs two opposite sides walked in opposite directions, so a point between them
    // gets the same sign twice. Only the product counts, which makes mirrored cells work as well.
    // Zero passes, so a point on a shared side matches both neighbours and the caller's scan order
    // decides.
    return crossZ(BL - TL, P - TL) * crossZ(TR - BR, P - BR) >= 0.0 &&
           crossZ(BR - BL, P - BL) * crossZ(TL - TR, P - TR) >= 0.0;
}

WarpPoint lerp(WarpPoint a, WarpPoint b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// The Coons form of a cell at (s, t); with straight sides it is the bilinear interpolation.
WarpPoint cellCoons(WarpPoint bl, WarpPoint br, WarpPoint tl, WarpPoint tr, float s, float t) {
    const WarpPoint l = lerp(bl, tl, t), r = lerp(br, tr, t), b = lerp(bl, br, s), u = lerp(tl, tr, s);
    auto f = [&](float WarpPoint::*c) {
        // With straight sides, either pair of opposite sides alone already gives the bilinear
        // point. Their sum counts it twice, and the corner term takes one away.
        return (1 - s) * l.*c + s * r.*c + (1 - t) * b.*c + t * u.*c -
               ((1 - s) * (1 - t) * bl.*c + s * (1 - t) * br.*c + (1 - s) * t * tl.*c + s * t * tr.*c);
    };
    return {f(&WarpPoint::x), f(&WarpPoint::y)};
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Bends base so that the value b lands on 0.5 while 0 and 1 stay put. For b = 0.25 the exponent is
// log 0.5 / log 0.25 = 0.5, and 0.25 becomes 0.5. Above 0.5 the same curve is applied mirrored: b
// = 0.75 gives 1 - 0.25^0.5 = 0.5. A b of 0.5, or one at or beyond 0 and 1, where the logarithms
// are of no use, leaves base unchanged.
float bend(float base, float b) {
    if (b > 0.0f && b < 0.5f)
        return powf(base, log10f(0.5f) / log10f(b));
    if (b > 0.5f && b < 1.0f)
        return 1.0f - powf(1.0f - base, log10f(0.5f) / log10f(1.0f - b));
    return base;
}

// Flattens four points to x, y pairs in the order given. The callers pass them going round the
// quad, normally bottom left, top left, top right, bottom right, since the solvers tie each
// position in the array to a corner.
void fillCorners(float out[8], WarpPoint a, WarpPoint b, WarpPoint c, WarpPoint d) {
    const WarpPoint p[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) {
        out[2 * i] = p[i].x;
        out[2 * i + 1] = p[i].y;
    }
}

// One band of cell rows [firstRow, endRow), drawn with its own copy of the shader's filter.
struct DrawGridTrianglesTask {
    // The shader and both grids are held by reference, so they must outlive the run and the grids
    // must not change during it.
    PolygonShader& shader;
    const std::vector<WarpPoint>& positions;
    const std::vector<WarpPoint>& texCoords;
    // Rows here are rows of cells. The last one also reads vertex row endRow, so endRow may be at
    // most the number of vertex rows less one.
    int32_t firstRow, endRow, columns;

    void run() const {
        // Bands may run at the same time, so each works on its own clone and releases it at the
        // end. A shader without a filter passes null on to the draw calls.
        ResampleFilter* filter = shader.filter() != nullptr ? shader.filter()->clone() : nullptr;
        auto vertex = [&](int32_t k) {
            return ShaderVertex{positions[k].x, positions[k].y, 1.0, texCoords[k].x, texCoords[k].y};
        };
        const bool four = shader.pixelSize() == 4;
        for (int32_t r = firstRow; r < endRow; ++r) {
            for (int32_t c = 0; c + 1 < columns; ++c) {
                const int32_t k = r * columns + c;
                // A, B, C, D go round the cell, and both triangles share the diagonal A to C, so
                // together they cover it. Pixel sizes other than 4 and 1 draw nothing.
                const ShaderVertex A = vertex(k), B = vertex(k + 1), C = vertex(k + columns + 1), D = vertex(k + columns);
                if (four) {
                    shader.drawTriangle4(A, B, C, filter);
                    shader.drawTriangle4(A, C, D, filter);
                } else if (shader.pixelSize() == 1) {
                    shader.drawTriangle1(A, B, C, filter);
                    shader.drawTriangle1(A, C, D, filter);
                }
            }
        }
        if (filter != nullptr)
            filter->release();
    }
};

}  // namespace

// ---- WarpEngineBase ----

bool WarpEngineBase::setBiasAt(WarpPoint, float&, float&, bool) { return false; }
bool WarpEngineBase::biasPosition(WarpPoint&) { return false; }
void WarpEngineBase::setFilter(int, int, int) {}
bool WarpEngineBase::prepareLayers() { return false; }
bool WarpEngineBase::renderWarp(ilTile&) { return false; }
bool WarpEngineBase::finishWarp(bool) { return false; }
bool WarpEngineBase::refreshView() { return false; }
void WarpEngineBase::cancelWarp() {}
void WarpEngineBase::commitWarp() {}
bool WarpEngineBase::mapToCanvas(float, float, float[2], bool) { return false; }
void WarpEngineBase::dumpParameters() {}

// All four corners come from the ends of the left and right sides; the bottom and top sides are
// not read. Without exactly four segments it answers false and writes nothing.
bool WarpEngineBase::getCorners(float leftTop[2], float leftBottom[2], float rightBottom[2], float rightTop[2]) const {
    if (boundary.size() != 4)
        return false;
    boundary[0].pointAt(0.0, leftBottom);
    boundary[0].pointAt(1.0, leftTop);
    boundary[2].pointAt(0.0, rightBottom);
    boundary[2].pointAt(1.0, rightTop);
    return true;
}

// The left and right sides run upwards, the bottom and top sides from left to right.
// sampleBoundary relies on these directions, because it copies samples into the grid by index
// without reversing any.
void WarpEngineBase::setCorners(const float leftTop[2], const float leftBottom[2], const float rightBottom[2],
                                const float rightTop[2]) {
    if (boundary.size() < 4)
        boundary.resize(4);
    auto segment = [](const float* a, const float* b) {
        return WarpSegment{a[0], a[1], double(b[0]) - a[0], double(b[1]) - a[1]};
    };
    boundary[0] = segment(leftBottom, leftTop);
    boundary[1] = segment(leftBottom, rightBottom);
    boundary[2] = segment(rightBottom, rightTop);
    boundary[3] = segment(leftTop, rightTop);
    gridDirty_ = true;
}

void WarpEngineBase::setSourceBounds(const ilTile& box) {
    sourceBounds_ = box;
    gridDirty_ = true;
}

// Only a real change marks the mesh dirty, since the mode affects the automatic cell counts and
// nothing else in the mesh.
void WarpEngineBase::setPreviewMode(bool on) {
    if (previewMode_ != on)
        gridDirty_ = true;
    previewMode_ = on;
}

// ---- WarpEngine mesh ----

void WarpEngine::setCellSize(int size) {
    if (size < 1 || size == cellSize_)
        return;  // a spacing under one pixel has no cell count
    cellSize_ = size;
    gridDirty_ = true;
}

// Returns true only when the mesh was rebuilt in this call. setBiasAt and biasPosition use the
// answer to force a render of the new mesh.
bool WarpEngine::generateGrip() {
    if (!gridDirty_)
        return false;
    // Zero for both counts asks sampleBoundary to choose them from the side lengths.
    buildMesh(0, 0);
    gridDirty_ = false;
    return true;
}

// The order matters: the Coons fill needs the sampled border, the bounds need the filled
// positions, the perspective step measures from the bounds, and the bias bends whatever base
// coordinates the perspective step left.
void WarpEngine::buildMesh(int cellsAcross, int cellsUp) {
    sampleBoundary(cellsAcross, cellsUp);
    fillCoons();
    if (!gridPositions_.empty()) {
        float minX = gridPositions_[0].x, maxX = minX, minY = gridPositions_[0].y, maxY = minY;
        for (const WarpPoint& p : gridPositions_) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        // Rounded outwards so the box covers the whole mesh: x from -3.2 to 10.5 gives x0 = -4 and
        // a width of 11 + 4 = 15.
        const int32_t x0 = int32_t(std::floor(minX)), y0 = int32_t(std::floor(minY));
        targetBounds_ = {x0, y0, 0, int32_t(std::ceil(maxX)) - x0, int32_t(std::ceil(maxY)) - y0, 1};
    }
    applyPerspective();
    applyBias();
}

void WarpEngine::sampleBoundary(int cellsAcross, int cellsUp) {
    if (boundary.size() < 4)
        return;
    // Cells for a side of length d. In preview the count is capped at d / 128 rounded, but the cap
    // is never below 50: with cell size 8, a side of 1000 drops from 125 cells to 50, and one of
    // 12800 from 1600 to 100. A side shorter than one cell still gets 1, which keeps the divisions
    // by n below valid.
    auto automatic = [&](double d) {
        int n = int(d / cellSize_);
        if (previewMode_) {
            int g = int(d * 0.0078125 + 0.5);
            if (g < 50)
                g = 50;
            n = std::min(n, g);
        }
        return n == 0 ? 1 : n;
    };
    // Opposite sides must have equal counts to form a grid, so the longer of the two decides.
    if (cellsAcross <= 0)
        cellsAcross = automatic(std::max(segmentLength(boundary[1]), segmentLength(boundary[3])));
    if (cellsUp <= 0)
        cellsUp = automatic(std::max(segmentLength(boundary[0]), segmentLength(boundary[2])));

    // Samples of an edge and their cumulative lengths, normalised; an edge of length 0 is
    // parameterised uniformly so that no coordinate comes out undefined.
    auto sample = [](const WarpSegment& s, int n, std::vector<WarpPoint>& points, std::vector<float>& param) {
        points.resize(size_t(n) + 1);
        for (int i = 0; i <= n; ++i) {
            float p[2];
            s.pointAt(double(i) / n, p);
            points[i] = {p[0], p[1]};
        }
        std::vector<double> length(size_t(n) + 1, 0.0);
        for (int i = 1; i <= n; ++i) {
            const double dx = double(points[i].x) - points[i - 1].x, dy = double(points[i].y) - points[i - 1].y;
            length[i] = length[i - 1] + std::sqrt(dx * dx + dy * dy);
        }
        param.resize(size_t(n) + 1);
        for (int i = 0; i <= n; ++i)
            param[i] = length[n] > 0.0 ? float(length[i] / length[n]) : float(double(i) / n);
    };
    std::vector<WarpPoint> left, bottom, right, top;
    std::vector<float> pl, pb, pr, pt;
    sample(boundary[0], cellsUp, left, pl);
    sample(boundary[1], cellsAcross, bottom, pb);
    sample(boundary[2], cellsUp, right, pr);
    sample(boundary[3], cellsAcross, top, pt);

    columns_ = cellsAcross + 1;
    rows_ = cellsUp + 1;
    const size_t count = size_t(rows_) * size_t(columns_);
    // Starts all three grids afresh; only border vertices are set here and fillCoons computes the
    // inside.
    gridPositions_.assign(count, {});
    gridTexCoords_.assign(count, {});
    gridBaseTexCoords_.assign(count, {});
    const int32_t last = rows_ - 1, lastColumn = columns_ - 1;
    for (int32_t i = 0; i < rows_; ++i) {
        gridPositions_[i * columns_] = left[i];
        gridPositions_[i * columns_ + lastColumn] = right[i];
        gridBaseTexCoords_[i * columns_] = {0.0f, pl[i]};
        gridBaseTexCoords_[i * columns_ + lastColumn] = {1.0f, pr[i]};
    }
    // This runs after the side columns, so the corner positions finally come from the bottom and
    // top samples.
    for (int32_t j = 0; j < columns_; ++j) {
        gridPositions_[j] = bottom[j];
        gridPositions_[last * columns_ + j] = top[j];
        gridBaseTexCoords_[j] = {pb[j], 0.0f};
        gridBaseTexCoords_[last * columns_ + j] = {pt[j], 1.0f};
    }
    gridBaseTexCoords_[0] = {0.0f, 0.0f};
    gridBaseTexCoords_[lastColumn] = {1.0f, 0.0f};
    gridBaseTexCoords_[last * columns_] = {0.0f, 1.0f};
    gridBaseTexCoords_[last * columns_ + lastColumn] = {1.0f, 1.0f};
}

void WarpEngine::fillCoons() {
    // A grid of one row or column would divide by zero in the weights below.
    if (rows_ < 2 || columns_ < 2)
        return;
    const int32_t R = rows_, C = columns_;
    const double fr = 1.0 / (R - 1), fc = 1.0 / (C - 1), frc = fr * fc;
    auto fill = [&](std::vector<WarpPoint>& g) {
        const WarpPoint p00 = g[0], p0c = g[C - 1], pr0 = g[(R - 1) * C], prc = g[R * C - 1];
        // Results go to a separate buffer because each vertex reads the border of g, which must
        // keep its input values until the last one is done.
        std::vector<WarpPoint> out(g.size());
        for (int32_t i = 0; i < R; ++i) {
            for (int32_t j = 0; j < C; ++j) {
                const WarpPoint b = g[j], t = g[(R - 1) * C + j], l = g[i * C], r = g[i * C + C - 1];
                const double wi0 = R - 1 - i, wi1 = i, wj1 = j, wj0 = C - 1 - j;
                auto f = [&](float WarpPoint::*c) {
                    // Blends bottom with top and left with right, then subtracts the bilinear
                    // corner blend that both contain. In the middle of a 3 x 3 grid with bottom 0,
                    // top 14, sides 5 and corners 0, 0, 10, 10, this is 7 + 5 - 5 = 7. On the
                    // border the terms cancel and the sampled value comes back, up to rounding.
                    const double edges = (wi0 * b.*c + wi1 * t.*c) * fr + (wj0 * l.*c + wj1 * r.*c) * fc;
                    const double corners =
                        (wj0 * wi0 * p00.*c + wj1 * wi0 * p0c.*c + wj0 * wi1 * pr0.*c + wj1 * wi1 * prc.*c) * frc;
                    return float(edges - corners);
                };
                out[size_t(i) * C + j] = {f(&WarpPoint::x), f(&WarpPoint::y)};
            }
        }
        g.swap(out);
    };
    fill(gridPositions_);
    fill(gridBaseTexCoords_);
    // applyPerspective reads its u and v from this copy, and it is the result when that step is
    // skipped.
    gridTexCoords_ = gridBaseTexCoords_;
}

bool WarpEngine::isConvexQuad() const {
    if (boundary.size() != 4)
        return false;
    float lt[2], lb[2], rb[2], rt[2];
    getCorners(lt, lb, rb, rt);
    const D2 LT{lt[0], lt[1]}, LB{lb[0], lb[1]}, RB{rb[0], rb[1]}, RT{rt[0], rt[1]};
    const double c1 = crossZ(LB - LT, RB - LB), c2 = crossZ(RB - LB, LT - RT);
    // Both products near zero means the corners lie along one line. A rectangle has c2 = 0 as
    // well, but its c1 is not, so it passes.
    if (c1 * c1 < 1e-12 && c2 * c2 < 1e-12)
        return false;
    const D2 d1 = RB - LT;
    // The quad is convex when each diagonal has the other two corners strictly on opposite sides.
    // This rejects dented and self-crossing quads and works for either winding.
    if (crossZ(RT - RB, d1) * crossZ(LB - LT, d1) >= 0.0)
        return false;
    const D2 d2v = RT - LB;
    return crossZ(LT - RT, d2v) * crossZ(RB - LB, d2v) < 0.0;
}

// Replaces the Coons texture coordinates with perspective ones. For a quad that is not convex it
// returns early, and the Coons coordinates stay in use.
void WarpEngine::applyPerspective() {
    if (!isConvexQuad() || rows_ < 2 || columns_ < 2)
        return;
    const double ox = targetBounds_.x, oy = targetBounds_.y;
    // Corners are taken relative to the target box, because the solver is set up with that box's
    // size and not with canvas coordinates.
    auto corner = [&](int32_t k) { return D2{gridPositions_[k].x - ox, gridPositions_[k].y - oy}; };
    const D2 BL = corner(0), BR = corner(columns_ - 1), TL = corner((rows_ - 1) * columns_),
             TR = corner(rows_ * columns_ - 1);
    const float corners[8] = {float(BL.x), float(BL.y), float(TL.x), float(TL.y),
                              float(TR.x), float(TR.y), float(BR.x), float(BR.y)};
    const PerspectiveWarpSolver solver(float(targetBounds_.nx), float(targetBounds_.ny), 1.0, 1.0, corners);
    const double sinTolerance = std::sin(1e-5 * M_PI / 180.0);
    for (size_t k = 0; k < gridTexCoords_.size(); ++k) {
        const double u = gridTexCoords_[k].x, v = gridTexCoords_[k].y;
        // L to R crosses the quad at height v, B to T at width u, and X is where they meet. In a
        // square of side 100 with u = 0.25 and v = 0.5, L is (0,50), B is (25,0), cross is 10000
        // and a is 2500 / 10000 = 0.25, so X is (25,50).
        const D2 L{BL.x + (TL.x - BL.x) * v, BL.y + (TL.y - BL.y) * v};
        const D2 R{BR.x + (TR.x - BR.x) * v, BR.y + (TR.y - BR.y) * v};
        const D2 B{BL.x + (BR.x - BL.x) * u, BL.y + (BR.y - BL.y) * u};
        const D2 T{TL.x + (TR.x - TL.x) * u, TL.y + (TR.y - TL.y) * u};
        const D2 da = R - L, db = T - B;
        const double cross = crossZ(da, db);
        D2 X = L;
        // Without a usable crossing, when the lines are nearly parallel or have no length, X stays
        // at L and the division is avoided.
        if (cross * cross >= sinTolerance * sinTolerance) {
            const double a = crossZ(B - L, db) / cross;
            X = {L.x + a * da.x, L.y + a * da.y};
        }
        float sx = float(X.x), sy = float(X.y);
        solver.solve(sx, sy);
        gridTexCoords_[k] = gridBaseTexCoords_[k] = {clamp01(sx), clamp01(sy)};
    }
}

// Bends from the base coordinates each time, so repeated calls replace the previous bias and do
// not add to it.
void WarpEngine::applyBias() {
    if (gridBaseTexCoords_.empty())
        return;
    for (size_t k = 0; k < gridBaseTexCoords_.size(); ++k)
        gridTexCoords_[k] = {bend(gridBaseTexCoords_[k].x, bias_.x), bend(gridBaseTexCoords_[k].y, bias_.y)};
}

// Canvas point to texture coordinates. Cells are scanned row by row from the bottom and the first
// that contains the point wins; on a miss, u and v are left as they were.
bool WarpEngine::locate(WarpPoint point, float& u, float& v, bool useBase) const {
    if (gridPositions_.empty() || columns_ < 2 || rows_ < 2)
        return false;
    const std::vector<WarpPoint>& tex = useBase ? gridBaseTexCoords_ : gridTexCoords_;
    for (int32_t r = 0; r + 1 < rows_; ++r) {
        for (int32_t c = 0; c + 1 < columns_; ++c) {
            const int32_t k = r * columns_ + c;
            const WarpPoint bl = gridPositions_[k], br = gridPositions_[k + 1], tl = gridPositions_[k + columns_],
                            tr = gridPositions_[k + columns_ + 1];
            if (!cellContains(bl, br, tl, tr, point))
                continue;
            float corners[8];
            // A mirrored cell is handed over with left and right swapped so the solver always sees
            // the same winding, and s is turned back afterwards. With bl at x = 10 and br at x =
            // 0, a point at x = 2 solves to 0.2, which is s = 0.8 counted from bl.
            const bool upright = crossZ(d2(br) - d2(bl), d2(tl) - d2(bl)) > 0.0;
            if (upright)
                fillCorners(corners, bl, tl, tr, br);
            else
                fillCorners(corners, br, tr, tl, bl);
            const CornerWarpSolver solver(1.0f, 1.0f, 1.0, 1.0, corners);
            float sx = point.x, sy = point.y;
            solver.solve(sx, sy);
            const float s = upright ? sx : 1.0f - sx, t = sy;
            const WarpPoint uv = cellCoons(tex[k], tex[k + 1], tex[k + columns_], tex[k + columns_ + 1], s, t);
            u = clamp01(uv.x);
            v = clamp01(uv.y);
            return true;
        }
    }
    return false;
}

// The opposite of locate: finds the cell in texture space, then carries the position within it
// over to the canvas. It answers false, with out untouched, only when there is no mesh.
bool WarpEngine::mapToCanvas(float u, float v, float out[2], bool useBase) {
    if (gridPositions_.empty() || columns_ < 2 || rows_ < 2)
        return false;
    const std::vector<WarpPoint>& tex = useBase ? gridBaseTexCoords_ : gridTexCoords_;
    const WarpPoint target{u, v};
    int32_t found = -1;
    for (int32_t r = 0; r + 1 < rows_ && found < 0; ++r)
        for (int32_t c = 0; c + 1 < columns_ && found < 0; ++c) {
            const int32_t k = r * columns_ + c;
            if (cellContains(tex[k], tex[k + 1], tex[k + columns_], tex[k + columns_ + 1], target))
                found = k;
        }
    // A target outside the cells takes the one with the smallest summed distance to its four
    // corners, the earliest on a tie. This way coordinates off the mesh still get a canvas point.
    if (found < 0) {
        float nearest = 3.4028235e38f;
        for (int32_t r = 0; r + 1 < rows_; ++r)
            for (int32_t c = 0; c + 1 < columns_; ++c) {
                const int32_t k = r * columns_ + c;
                float sum = 0.0f;
                for (int32_t corner : {k, k + 1, k + columns_, k + columns_ + 1})
                    sum += std::fabs(u - tex[corner].x) + std::fabs(v - tex[corner].y);
                if (sum < nearest) {
                    nearest = sum;
                    found = k;
                }
            }
    }
    const int32_t k = found;
    float corners[8];
    fillCorners(corners, tex[k], tex[k + columns_], tex[k + columns_ + 1], tex[k + 1]);
    const CornerWarpSolver solver(1.0f, 1.0f, 1.0, 1.0, corners);
    float s = u, t = v;
    // solve works in place, so after a failure both values are reset and u and v themselves serve
    // as the position within the cell.
    if (!solver.solve(s, t)) {
        s = u;
        t = v;
    }
    const WarpPoint p = cellCoons(gridPositions_[k], gridPositions_[k + 1], gridPositions_[k + columns_],
                                  gridPositions_[k + columns_ + 1], s, t);
    out[0] = p.x;
    out[1] = p.y;
    return true;
}

// Moves the bias to the texture coordinate under a canvas point. It looks up the unbiased
// coordinates, since bend will then bring exactly that coordinate to 0.5. A point off the mesh
// answers false with u and v at zero.
bool WarpEngine::setBiasAt(WarpPoint point, float& u, float& v, bool applyNow) {
    const bool regenerated = generateGrip();
    u = v = 0.0f;
    if (!locate(point, u, v, true))
        return false;
    // The bias has not moved, so nothing is bent again, but a mesh rebuilt just above still has to
    // be rendered.
    if (std::fabs(u - bias_.x) < 1e-6f && std::fabs(v - bias_.y) < 1e-6f) {
        if (regenerated)
            forceRender_ = true;
        return true;
    }
    bias_ = {u, v};
    forceRender_ = true;
    // Bending at once touches only the texture coordinates; otherwise the next generateGrip
    // rebuilds the whole mesh and applies the bias with it.
    if (applyNow)
        applyBias();
    else
        gridDirty_ = true;
    return true;
}

bool WarpEngine::biasPosition(WarpPoint& out) {
    // A mesh built here is new to the render that follows, which would otherwise see no change (an
    // applied undo state would leave the preview of the undone step in the layers).
    if (generateGrip())
        forceRender_ = true;
    float p[2] = {0.0f, 0.0f};
    // Uses the unbiased coordinates like setBiasAt, so the handle comes back where it was placed.
    // On failure out is (0,0).
    const bool ok = mapToCanvas(bias_.x, bias_.y, p, true);
    out = {p[0], p[1]};
    return ok;
}

// Splits the rows - 1 rows of cells into half-open bands whose sizes differ by at most one, larger
// ones first. Each takes the rounded-up share of what remains: 11 vertex rows and a count of 4
// give [0,3), [3,6), [6,8), [8,10). With more bands asked for than rows, each row gets its own; a
// count of zero gives a single band.
std::vector<std::pair<int32_t, int32_t>> WarpEngine::triangleBands(int32_t rows, int count) {
    std::vector<std::pair<int32_t, int32_t>> bands;
    if (rows < 2)
        return bands;
    int32_t remaining = rows - 1, first = 0;
    for (;;) {
        int32_t chunk = count > 0 ? (remaining + count - 1) / count : remaining;
        chunk = std::max(chunk, 1);
        bands.emplace_back(first, std::min(first + chunk, rows - 1));
        --count;
        remaining -= chunk;
        if (remaining <= 0)
            break;
        first += chunk;
    }
    return bands;
}

void WarpEngine::drawCoordTriangles(PolygonShader& shader) const {
    if (columns_ == 0 || rows_ == 0)
        return;
    shader.setThreaded(false);
    // The product is taken in 64 bits because two large 32-bit sides could overflow. Small targets
    // are drawn on the calling thread.
    if (int64_t(targetBounds_.nx) * int64_t(targetBounds_.ny) < kMinThreadedPixels) {
        for (const auto& [first, end] : triangleBands(rows_, 1))
            DrawGridTrianglesTask{shader, gridPositions_, gridTexCoords_, first, end, columns_}.run();
        return;
    }
    if (ilTaskRunner* runner = imageTaskRunner) {
        // The lent workers take the bands one at a time; the split is the one the started threads get.
        struct WarpBands {
            std::vector<DrawGridTrianglesTask> tasks;
            std::atomic<size_t> next{0};
        } bands;
        for (const auto& [first, end] : triangleBands(rows_, runner->threads()))
            bands.tasks.push_back({shader, gridPositions_, gridTexCoords_, first, end, columns_});
        // bands lives on this stack frame and is passed by address, so run must not return while a
        // worker can still reach it.
        runner->run(int32_t(bands.tasks.size()),
                    [](void* context) {
                        auto* b = static_cast<WarpBands*>(context);
                        // fetch_add hands each index to one worker only, so no band is drawn
                        // twice, and a worker leaves once the indices run out.
                        for (size_t i = b->next.fetch_add(1); i < b->tasks.size(); i = b->next.fetch_add(1))
                            b->tasks[i].run();
                    },
                    &bands);
        return;
    }
    struct Running {
        DrawGridTrianglesTask task;
        std::unique_ptr<omThread::Thread> thread;
        bool started = false;
    };
    std::vector<std::unique_ptr<Running>> running;
    for (const auto& [first, end] : triangleBands(rows_, omSystemInfo::instance().processorCount())) {
        // Each entry has its own allocation, so the task pointer held by its thread stays valid
        // while the vector grows.
        auto entry = std::make_unique<Running>(
            Running{DrawGridTrianglesTask{shader, gridPositions_, gridTexCoords_, first, end, columns_}, nullptr});
        const DrawGridTrianglesTask* task = &entry->task;
        entry->thread = std::make_unique<omThread::Thread>([task](void*) { task->run(); }, nullptr);
        entry->started = entry->thread->start() == omUtil::Error();
        // A band whose thread could not start is drawn here, so no triangles go missing.
        if (!entry->started)
            task->run();
        running.push_back(std::move(entry));
    }
    // Waiting is required before returning: the threads still use the tasks, the grids and the
    // shader. Bands drawn on this thread have nothing to wait for.
    for (auto& entry : running)
        if (entry->started)
            entry->thread->wait();
}
