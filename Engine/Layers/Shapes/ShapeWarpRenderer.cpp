/*
 * Warps the target's picture so that it follows a pair of curves. setUpGrid samples the stroke and
 * reference curves in pairs and sizes a node grid around the stroke samples; Render fits a spline
 * to the pairs, warps a copy of the picture and writes back the grid's interior. GetBounds repeats
 * the same set-up, so it follows the same grid as Render. The sampler is shared by all warps and
 * can be replaced through installWarpPairSampler. No coverage mask takes part.
 */
#include "Layers/Shapes/ShapeWarpRenderer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Base/PlatformHooks.h"
#include "CurveKernel/Objects/OgProgramApi.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Layers/Shapes/Shape.h"
#include "Layers/Shapes/ShapeImageParms.h"
#include "Layers/Shapes/WarpSpline.h"
#include "Layers/Stack/PaintManagerServices.h"
#include "PaintOps/PaintOps.h"

namespace {

WarpPairSampler installedSampler = &kernelWarpPairSamples;

const og_program_calls& shapeWarpRendererKernel() {
    return platformHooks.curveKernel != nullptr ? *platformHooks.curveKernel : og_program_calls_builtin();
}

// Samples and the grid they span; valid is false when the samples cannot make a grid.
struct WarpGrid {
    std::vector<float> positions;  // stroke curve samples
    std::vector<float> targets;    // reference curve samples
    float cellSize = 5.0f;
    float originX = 0.0f, originY = 0.0f;
    int32_t columns = 0, rows = 0;
    ilTile canvas{0, 0, 0, 0, 0, 1};
    bool valid = false;
};

// Turns a shape into samples and a grid; each early return leaves valid false, which callers must
// test before using the rest. Example: with a 2000 x 1000 canvas and density 40 the cell is 200.
// Samples from x = 450 to 1250 give originX = (2 - 4) * 200 = -400 and 8 + 6 = 14 columns.
WarpGrid setUpGrid(Shape* shape) {
    WarpGrid g;
    g.canvas = paintManagerServices().GetCanvasRect(-2);
    if (installedSampler == nullptr || shape == nullptr || shape->GetParms() == nullptr ||
        !installedSampler(shape->GetStrokeCurve(), shape->GetReferenceCurve(), g.positions, g.targets) ||
        g.positions.size() < 2 || g.positions.size() != g.targets.size() || g.positions.size() % 2 != 0) {
        return g;
    }
    // Far-off or non-finite samples would make a grid no memory holds: such a warp does nothing.
    constexpr float kLimit = 1.0e6f;
    for (size_t i = 0; i < g.positions.size(); ++i) {
        if (!(std::fabs(g.positions[i]) < kLimit) || !(std::fabs(g.targets[i]) < kLimit)) {
            return g;
        }
    }
    float minX = g.positions[0], minY = g.positions[1], maxX = minX, maxY = minY;
    for (size_t i = 2; i < g.positions.size(); i += 2) {
        minX = std::min(minX, g.positions[i]);
        maxX = std::max(maxX, g.positions[i]);
        minY = std::min(minY, g.positions[i + 1]);
        maxY = std::max(maxY, g.positions[i + 1]);
    }
    const float density = shape->GetParms()->warpGridDensity;
    g.cellSize = density * 0.0025f * float(std::max(g.canvas.nx, g.canvas.ny));
    // The negated test also catches a NaN density, and the minimum keeps the divisions below away
    // from zero.
    if (!(g.cellSize >= 5.0f)) {
        g.cellSize = 5.0f;
    }
    const float inverse = 1.0f / g.cellSize;
    // Four spare cells before the first sample, and the 6 added below, keep the samples away from
    // the grid's border, where interiorBox cuts a cell off.
    g.originX = (std::floor(minX * inverse) - 4.0f) * g.cellSize;
    g.originY = (std::floor(minY * inverse) - 4.0f) * g.cellSize;
    const float columns = std::trunc((maxX - g.originX) / g.cellSize) + 6.0f;
    const float rows = std::trunc((maxY - g.originY) / g.cellSize) + 6.0f;
    // Checked in double before the conversion to int32_t, since the product of two large counts
    // would overflow. A NaN count fails the test as well.
    if (!(double(columns) * double(rows) <= double(kWarpMaxNodes))) {
        return g;
    }
    g.columns = int32_t(columns);
    g.rows = int32_t(rows);
    g.valid = true;
    return g;
}

// The fitted grid's interior (a cell in from its edges) clipped to the canvas.
ilTile interiorBox(float cellSize, int32_t columns, int32_t rows, float originX, float originY, const ilTile& canvas) {
    ilTile box{0, 0, 0, 0, 0, 1};
    // With 14 columns of 200 from -400 the interior runs from -200 to 12 * 200 - 400 = 2000; a
    // canvas starting at 0 moves the left side to 0. A grid left of or above the canvas gives a
    // negative size, which Render tests for.
    box.x = int32_t(std::ceil(originX + cellSize));
    box.y = int32_t(std::ceil(originY + cellSize));
    const int32_t right = int32_t(std::floor(float(columns - 2) * cellSize + originX));
    const int32_t bottom = int32_t(std::floor(float(rows - 2) * cellSize + originY));
    box.nx = right - box.x;
    box.ny = bottom - box.y;
    if (box.x < canvas.x) {
        box.x = canvas.x;
        box.nx = right - canvas.x;
    }
    if (box.y < canvas.y) {
        box.y = canvas.y;
        box.ny = bottom - canvas.y;
    }
    box.nx = std::min(box.nx, canvas.nx);
    box.ny = std::min(box.ny, canvas.ny);
    return box;
}

uint8_t colourByte(float component) {
    // Rounds to nearest, so 0.5 gives 128; a NaN fails both comparisons and gives 0.
    const float v = component * 255.0f + 0.5f;
    return v >= 255.0f ? 255 : (v > 0.0f ? uint8_t(v) : 0);
}

uint8_t scaledByte(uint8_t byte, float factor) {
    // Cuts off instead of rounding: 255 at a factor of 0.5 gives 127.
    const float v = float(byte) * factor;
    return v >= 255.0f ? 255 : (v > 0.0f ? uint8_t(v) : 0);
}

int32_t floorDivide(int32_t a, int32_t b) {
    // Plain division would round -7 / 5 up to -1; this gives -2. b must be positive.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Vertical and horizontal lines every spacing pixels across the canvas, in the packed colour.
void drawGridLines(PaintOps* target, const ilTile& canvas, int32_t spacing, uint32_t colour) {
    // Starts at the first multiple beyond the canvas edge, so a canvas at 0 with spacing 20 has
    // its first line at 20. The 64-bit counter cannot overflow when a step passes the largest
    // int32_t.
    for (int64_t x = int64_t(spacing) * (floorDivide(canvas.x, spacing) + 1); x < int64_t(canvas.x) + canvas.nx;
         x += spacing) {
        target->fill_rect(int32_t(x), canvas.y, 1, canvas.ny, &colour, nullptr);
    }
    for (int64_t y = int64_t(spacing) * (floorDivide(canvas.y, spacing) + 1); y < int64_t(canvas.y) + canvas.ny;
         y += spacing) {
        target->fill_rect(canvas.x, int32_t(y), canvas.nx, 1, &colour, nullptr);
    }
}

void drawWarpGrid(PaintOps* target, const ilTile& canvas) {
    // A canvas under 50 pixels on its short side still gets lines one pixel apart.
    const int32_t minor = std::max(std::min(canvas.nx, canvas.ny) / 50, 1);
    PaintManagerServices& services = paintManagerServices();
    const PaintColor c = services.GetCurrentColor();
    const float factor = services.GetCurrentColorFactor();
    const uint8_t bytes[4] = {scaledByte(colourByte(c.red), factor), scaledByte(colourByte(c.green), factor),
                              scaledByte(colourByte(c.blue), factor), scaledByte(colourByte(c.alpha), factor)};
    const uint32_t major = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                           uint32_t(bytes[3]) << 24;
    // Colour and alpha are halved together, which keeps the pixel premultiplied for the blend
    // operator below.
    const uint32_t half = uint32_t(bytes[0] / 2) | uint32_t(bytes[1] / 2) << 8 | uint32_t(bytes[2] / 2) << 16 |
                          uint32_t(bytes[3] / 2) << 24;
    target->set_blend_op(kFactorOne, kFactorOneMinusSourceAlpha);
    drawGridLines(target, canvas, minor, half);
    // Drawn second, so each fifth line goes over the fainter one at the same place. On a 2000 x
    // 1000 canvas the spacings are 20 and 100.
    drawGridLines(target, canvas, minor * 5, major);
}

}  // namespace

void installWarpPairSampler(WarpPairSampler sampler) {
    // Takes effect at the next set-up; a null sampler makes each grid invalid, so warps do
    // nothing.
    installedSampler = sampler;
}

// Walks both curves by the same fraction of their lengths, so that equal indices form a pair even
// when the lengths differ. On false the vectors may hold part of the samples and must not be used.
bool kernelWarpPairSamples(og_curve* strokeCurve, og_curve* referenceCurve, std::vector<float>& strokeSamples,
                           std::vector<float>& referenceSamples) {
    if (strokeCurve == nullptr || referenceCurve == nullptr) {
        return false;
    }
    const og_program_calls& k = shapeWarpRendererKernel();
    int unconverged = 0;
    const double strokeLength = k.curve_length(strokeCurve, 1e-4, &unconverged);
    const double referenceLength = k.curve_length(referenceCurve, 1e-4, &unconverged);
    // The upper limit also keeps the conversion to int32_t below in range.
    if (!std::isfinite(strokeLength) || !std::isfinite(referenceLength) || strokeLength < 0.0 ||
        referenceLength < 0.0 || std::max(strokeLength, referenceLength) > 1.0e6) {
        return false;
    }
    // The longer curve sets the count, about one sample per 4 units: lengths 100 and 60 give 26
    // pairs, 4 and 2.4 apart. At least two are needed, as n - 1 is a divisor; beyond a length of
    // 16380 the cap widens the steps.
    const int32_t n = std::clamp(int32_t(std::ceil(std::max(strokeLength, referenceLength) / 4.0)) + 1, 2, 4096);
    strokeSamples.clear();
    referenceSamples.clear();
    for (int32_t i = 0; i < n; ++i) {
        const double fraction = double(i) / double(n - 1);
        for (auto [curve, length, out] : {std::tuple{strokeCurve, strokeLength, &strokeSamples},
                                          std::tuple{referenceCurve, referenceLength, &referenceSamples}}) {
            double point[4] = {0, 0, 0, 0};
            double t = 0.0;
            int flag = 0;
            if (k.curve_point_at_length(curve, length * fraction, 1e-4, point, &t, &flag) == 0 ||
                !std::isfinite(point[0]) || !std::isfinite(point[1])) {
                return false;
            }
            out->push_back(float(point[0]));
            out->push_back(float(point[1]));
        }
    }
    return true;
}

ilTile ShapeWarpRenderer::GetBounds(Shape* shape) {
    const ilTile canvas = paintManagerServices().GetCanvasRect(-2);
    // The grid lines span the canvas, so the interior box would be too small here.
    if (shape != nullptr && shape->GetParms() != nullptr && shape->GetParms()->showWarpGrid) {
        return ilTile{canvas.x, canvas.y, 0, canvas.nx, canvas.ny, 1};
    }
    const WarpGrid g = setUpGrid(shape);
    if (!g.valid) {
        return ilTile{0, 0, 0, 0, 0, 1};
    }
    return interiorBox(g.cellSize, g.columns, g.rows, g.originX, g.originY, canvas);
}

void ShapeWarpRenderer::Render(PaintOps* target, Shape* shape) {
    if (target == nullptr) {
        return;
    }
    WarpGrid g = setUpGrid(shape);
    // A null shape or null parameters also end here, which is why shape is used below without
    // another test.
    if (!g.valid) {
        return;
    }
    const int32_t count = int32_t(g.positions.size() / 2);
    std::unique_ptr<WarpSpline> spline = FitMultilevel(g.positions.data(), g.targets.data(), count, g.cellSize,
                                                       g.columns, g.rows, g.originX, g.originY);
    const ilTile box = interiorBox(g.cellSize, g.columns, g.rows, g.originX, g.originY, g.canvas);
    if (shape->GetParms()->showWarpGrid) {
        // Comes before the copy is taken, so the lines become part of the picture and are bent
        // with it inside the box.
        drawWarpGrid(target, g.canvas);
    }
    ilImage* picture = target->target();
    if (picture == nullptr || box.nx <= 0 || box.ny <= 0) {
        return;
    }
    // Reading from a copy and writing to a separate output keeps warped pixels from being read
    // again as source.
    om::RefPtr<ilKVMemoryImg> copy(new ilKVMemoryImg(picture));
    copy->validate();
    // The warp reads four-byte pixels only; any other picture would be overwritten by an empty output.
    if (copy->pixelData == nullptr || copy->size.c != 4 || copy->dataType != ilUChar) {
        return;
    }
    om::RefPtr<ilKVMemoryImg> output(new ilKVMemoryImg(box.nx, box.ny, 1, copy->size.c, ilUChar, ilInterleaved));
    output->validate();
    if (output->pixelData == nullptr) {
        return;
    }
    spline->WarpImage(copy.get(), output.get(), box);
    // Replaces the pixels instead of blending, as the output already holds the warped picture;
    // blending would let the unwarped one show through transparent parts.
    target->set_blend_op(kFactorOne, kFactorZero);
    target->rect_copy(box.x, box.y, box.nx, box.ny, output.get(), 0, 0, nullptr, 1.0f, 1.0f);
}
