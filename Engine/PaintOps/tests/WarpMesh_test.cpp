// The warp mesh: uniform grids for rectangles, perspective-correct texture coordinates for convex
// quadrilaterals only, the bias curve, automatic cell counts, zero-length edges, point location in both
// directions, the row bands of the threaded draw (on started threads and on lent workers, small meshes on
// the calling thread) and the drawn pixels against a direct model.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "BrushRendering/ImageTaskRunner.h"
#include "BrushRendering/tests/CountingTaskRunner.h"
#include "BrushRendering/WorkerPool.h"
#include "Image/Base/TaskRunner.h"
#include "Image/Resample/PolygonShader.h"
#include "Image/Resample/ResampleFilter.h"
#include "Image/Tiled/TiledImageAdapter.h"
#include "PaintOps/Warp/WarpEngine.h"

namespace {

// Takes the corners bottom edge first, while setCorners wants them as float pairs in the order
// left top, left bottom, right bottom, right top. Passing them straight through in this order
// would twist the quadrilateral.
void setQuad(WarpEngine& engine, WarpPoint lb, WarpPoint rb, WarpPoint lt, WarpPoint rt) {
    const float LT[2] = {lt.x, lt.y}, LB[2] = {lb.x, lb.y}, RB[2] = {rb.x, rb.y}, RT[2] = {rt.x, rt.y};
    engine.setCorners(LT, LB, RB, RT);
}

// The bottom edge lies at the smaller y and the top edge at y + h, so row 0 of the mesh and
// texture v = 0 belong to y itself.
void setRect(WarpEngine& engine, float x, float y, float w, float h) {
    setQuad(engine, {x, y}, {x + w, y}, {x, y + h}, {x + w, y + h});
}

// The grids are stored row by row, and columns() counts points, not cells. With 4 cells across a
// row holds 5 points, so row 2, column 1 is element 11.
WarpPoint at(const std::vector<WarpPoint>& grid, const WarpEngine& e, int row, int column) {
    return grid[size_t(row * e.columns() + column)];
}

// Cells of 80 / 4 = 20 by 40 / 2 = 20 pixels: the point at row 1, column 3 lies at (70, 40) and
// has the coordinate (0.75, 0.5).
TEST(WarpMeshTest, RectangleGivesTheUniformGrid) {
    WarpEngine engine;
    setRect(engine, 10, 20, 80, 40);
    engine.buildMesh(4, 2);
    ASSERT_EQ(engine.columns(), 5);
    ASSERT_EQ(engine.rows(), 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c) {
            const WarpPoint p = at(engine.gridPositions(), engine, r, c);
            EXPECT_FLOAT_EQ(p.x, 10 + 20.0f * c);
            EXPECT_FLOAT_EQ(p.y, 20 + 20.0f * r);
            // Without a bias the bent coordinates must equal the base ones, so both grids are held
            // to the same values.
            for (const auto* grid : {&engine.gridBaseTexCoords(), &engine.gridTexCoords()}) {
                EXPECT_NEAR(at(*grid, engine, r, c).x, c / 4.0f, 1e-6f);
                EXPECT_NEAR(at(*grid, engine, r, c).y, r / 2.0f, 1e-6f);
            }
        }
    const ilTile bounds = engine.meshBounds();
    EXPECT_EQ(bounds.x, 10);
    EXPECT_EQ(bounds.y, 20);
    EXPECT_EQ(bounds.nx, 80);
    EXPECT_EQ(bounds.ny, 40);
}

// The trapezoid is 200 wide at the bottom and 100 at the top, which in perspective puts the top
// twice as far away. Height then follows y = 200 v / (1 + v): the picture's centre v = 1/2 lands
// at y = 66.7, where the diagonals meet, and the grid's middle point at y = 50 has v = 1/3. The
// positions stay evenly spaced; the perspective shows in the texture coordinates.
TEST(WarpMeshTest, ConvexQuadGetsPerspectiveCoordinatesOthersStayBilinear) {
    WarpEngine trapezoid;
    setQuad(trapezoid, {0, 0}, {200, 0}, {50, 100}, {150, 100});
    EXPECT_TRUE(trapezoid.isConvexQuad());
    trapezoid.buildMesh(4, 4);
    const WarpPoint middle = at(trapezoid.gridPositions(), trapezoid, 2, 2);
    EXPECT_FLOAT_EQ(middle.x, 100.0f);
    EXPECT_FLOAT_EQ(middle.y, 50.0f);
    const WarpPoint uv = at(trapezoid.gridTexCoords(), trapezoid, 2, 2);
    EXPECT_NEAR(uv.x, 0.5f, 1e-5f);
    EXPECT_NEAR(uv.y, 1.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(at(trapezoid.gridBaseTexCoords(), trapezoid, 2, 2).y, 1.0f / 3.0f, 1e-5f);

    // Top edge crossing over: the coordinates stay those of the Coons fill.
    WarpEngine bowtie;
    // Left and right edges cross at (50, 50). The point at row 1, column 3 of 4 therefore keeps
    // the plain fractions 3/4 and 1/4.
    setQuad(bowtie, {0, 0}, {100, 0}, {100, 100}, {0, 100});
    EXPECT_FALSE(bowtie.isConvexQuad());
    bowtie.buildMesh(4, 4);
    EXPECT_NEAR(at(bowtie.gridTexCoords(), bowtie, 1, 3).x, 0.75f, 1e-6f);
    EXPECT_NEAR(at(bowtie.gridTexCoords(), bowtie, 1, 3).y, 0.25f, 1e-6f);
}

TEST(WarpMeshTest, BiasBendsEachComponentTowardsTheMiddle) {
    // The cases cover a bias below, at and above one half, the two borders 0 and 1, and a point
    // outside the mesh.
    const struct {
        float bu, bv;
    } cases[] = {{0.25f, 0.5f}, {0.8f, 0.1f}, {1.0f, 0.0f}, {0.5f, 1.5f}};
    for (const auto& c : cases) {
        WarpEngine engine;
        setRect(engine, 0, 0, 64, 64);
        // The mesh must exist before the bias is placed, since the bias is found by locating a
        // point in it.
        ASSERT_TRUE(engine.generateGrip());  // 16 x 16 cells
        float u = 0, v = 0;
        // Place the bias by locating a canvas point in the unbent picture.
        ASSERT_TRUE(engine.setBiasAt({c.bu * 64, c.bv * 64}, u, v, true) || c.bv > 1.0f);
        // For the outside point the assertion above passes whatever setBiasAt answers, and there
        // is no new bias to compare.
        if (c.bv > 1.0f)
            continue;  // a point outside the mesh does not move the bias
        EXPECT_NEAR(u, std::clamp(c.bu, 0.0f, 1.0f), 1e-5f);
        // The expected curve is a power chosen so that the bias itself maps to one half. For b =
        // 0.25 the exponent is log 0.5 / log 0.25 = 0.5, and 0.25 becomes 0.5. Above one half the
        // same curve is mirrored: for b = 0.8, base 0.8 gives 1 - 0.2^0.43 = 0.5.
        auto bent = [](float base, float b) {
            if (b > 0 && b < 0.5f)
                return std::pow(base, std::log10(0.5f) / std::log10(b));
            if (b > 0.5f && b < 1)
                return 1 - std::pow(1 - base, std::log10(0.5f) / std::log10(1 - b));
            // One half needs no bending. At 0 or 1 the logarithm is infinite and the exponent 0,
            // which would flatten the whole axis to one value, so these stay straight too.
            return base;
        };
        for (size_t k = 0; k < engine.gridTexCoords().size(); ++k) {
            const WarpPoint base = engine.gridBaseTexCoords()[k], tex = engine.gridTexCoords()[k];
            EXPECT_NEAR(tex.x, bent(base.x, engine.bias().x), 1e-5f);
            EXPECT_NEAR(tex.y, bent(base.y, engine.bias().y), 1e-5f);
        }
        // One case in plain numbers, independent of the formula above: column 8 of 16 has base
        // 0.5, and 0.5^0.5 is 0.7071. The v bias of 0.5 leaves row 6 at 6/16.
        if (c.bu == 0.25f) {
            EXPECT_NEAR(at(engine.gridTexCoords(), engine, 0, 8).x, std::sqrt(0.5f), 1e-5f);
            EXPECT_NEAR(at(engine.gridTexCoords(), engine, 6, 0).y, 6 / 16.0f, 1e-6f);
        }
    }
}

TEST(WarpMeshTest, AutomaticCellCounts) {
    // The expected columns are cells plus one. 1000 pixels give 250 cells of 4 pixels, or 50 cells
    // of 20 in preview; 10000 pixels in preview give 78 cells of about 128. A side of 3 pixels
    // still gets one cell, hence 2 columns.
    const struct {
        float across;
        bool preview;
        int columns;
    } cases[] = {{1000, false, 251}, {1000, true, 51}, {10000, true, 79}, {3, false, 2}, {3, true, 2}};
    for (const auto& c : cases) {
        WarpEngine engine;
        setRect(engine, 0, 0, c.across, 8);
        engine.setPreviewMode(c.preview);
        EXPECT_TRUE(engine.generateGrip());
        // A second call with unchanged settings answers false, and the counts read below must
        // still be those of the first.
        EXPECT_FALSE(engine.generateGrip());
        EXPECT_EQ(engine.columns(), c.columns) << c.across;
        // The height of 8 gives 2 cells in both modes, so the coarser preview cells do not apply
        // to so short a side.
        EXPECT_EQ(engine.rows(), 3);
    }
}

TEST(WarpMeshTest, ZeroLengthEdgeGivesFiniteCoordinates) {
    WarpEngine engine;
    setQuad(engine, {0, 0}, {100, 0}, {50, 80}, {50, 80});  // the top edge collapsed to a point
    engine.buildMesh(4, 4);
    // A division by the collapsed edge's length would show up here as NaN or infinity.
    for (const WarpPoint& uv : engine.gridTexCoords()) {
        EXPECT_TRUE(std::isfinite(uv.x) && std::isfinite(uv.y));
    }
    // Row 4 is the collapsed edge, where all five points coincide and distance cannot tell the
    // columns apart. The coordinate must fall back to even spacing, 1/4 for column 1.
    EXPECT_NEAR(at(engine.gridBaseTexCoords(), engine, 4, 1).x, 0.25f, 1e-6f);
}

TEST(WarpMeshTest, LocateAndMapToCanvasInvertEachOther) {
    WarpEngine engine;
    setQuad(engine, {10, 5}, {180, 20}, {30, 140}, {160, 120});
    engine.buildMesh(0, 0);
    for (const WarpPoint uv : {WarpPoint{0.5f, 0.5f}, WarpPoint{0.1f, 0.9f}, WarpPoint{0.77f, 0.2f}}) {
        float p[2];
        ASSERT_TRUE(engine.mapToCanvas(uv.x, uv.y, p, true));
        // Starting from -1, outside the texture range, makes an output that was left unwritten
        // fail the comparison.
        float u = -1, v = -1;
        ASSERT_TRUE(engine.locate({p[0], p[1]}, u, v, true));
        EXPECT_NEAR(u, uv.x, 1e-3f);
        EXPECT_NEAR(v, uv.y, 1e-3f);
    }
    float u = 0, v = 0;
    EXPECT_FALSE(engine.locate({500, 500}, u, v, true));

    // Outside every cell: extrapolated from the nearest one, exact on a rectangle.
    WarpEngine rect;
    setRect(rect, 0, 0, 100, 50);
    rect.buildMesh(4, 4);
    // With the last argument false a coordinate outside 0..1 is accepted: u = 1.5 on a width of
    // 100 gives x = 150, and v = 0.5 on a height of 50 gives y = 25.
    float p[2];
    ASSERT_TRUE(rect.mapToCanvas(1.5f, 0.5f, p, false));
    EXPECT_NEAR(p[0], 150.0f, 1e-3f);
    EXPECT_NEAR(p[1], 25.0f, 1e-3f);

    // An engine without corners or mesh must report failure instead of reading an empty grid.
    WarpEngine empty;
    EXPECT_FALSE(empty.mapToCanvas(0.5f, 0.5f, p, true));
    WarpPoint bias;
    EXPECT_FALSE(empty.biasPosition(bias));
}

TEST(WarpMeshTest, TriangleBandsSplitTheCellRows) {
    using Bands = std::vector<std::pair<int32_t, int32_t>>;
    // The first argument counts rows of points, so 101 rows are 100 rows of cells. Bands are half
    // open: each one starts where the previous ended, so no cell row is drawn twice or left out.
    EXPECT_EQ(WarpEngine::triangleBands(101, 2), (Bands{{0, 50}, {50, 100}}));
    EXPECT_EQ(WarpEngine::triangleBands(10, 3), (Bands{{0, 3}, {3, 6}, {6, 9}}));
    // Two cell rows cannot feed eight threads, so there are fewer bands than threads and none is
    // empty. A single row of points has no cells and gives no bands.
    EXPECT_EQ(WarpEngine::triangleBands(3, 8), (Bands{{0, 1}, {1, 2}}));
    EXPECT_TRUE(WarpEngine::triangleBands(1, 4).empty());
}

TEST(WarpMeshTest, ParameterLogNamesCornersAndBiasOrTheirErrors) {
    WarpEngine unset;
    testing::internal::CaptureStdout();
    unset.dumpParameters();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "===== warpEngine parameters BEGIN====== \nERROR: invalid boundary points \n"
              "ERROR: invalid Bias Position \n===== warpEngine parameters END====== \n");

    WarpEngine engine;
    setRect(engine, 0, 0, 100, 50);
    ASSERT_TRUE(engine.generateGrip());
    testing::internal::CaptureStdout();
    engine.dumpParameters();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("leftTop: (0, 50), leftBottom: (0, 0), rightBottom: (100, 0), rightTop: (100, 50) \n"),
              std::string::npos);
    // With no bias set, its position is the canvas point of the middle of the picture, (50, 25).
    EXPECT_NE(log.find("Bias: (50, 25) \n"), std::string::npos);
}

// Draws source (w x h) onto the engine's mesh and answers the destination pixels over box.
std::vector<uint8_t> drawMesh(const WarpEngine& engine, const std::vector<uint8_t>& pixels, int32_t w, int32_t h,
                              const ilTile& box, int32_t kind) {
    ilImage* source = new ilOMTiledImage(ilXYZCstruct<int32_t>{w, h, 1, 4}, pixels.data());
    source->retain();
    auto* destination = new ilOMTiledImage(box, ilPixel(ilUChar, 4, nullptr));
    destination->retain();
    destination->retain();
    ilImage* dst = destination;
    PolygonShader shader;
    EXPECT_TRUE(shader.setImages(source, {0, 0, 0, w, h, 1}, dst, box));
    shader.prepare(0, 0, true, createResampleFilter(kind, ResampleFilter::kEdgeClamp));
    engine.drawCoordTriangles(shader);
    // The result is read back after finish, once the shader has ended its work on the destination.
    shader.finish();
    std::vector<uint8_t> out(size_t(box.nx * box.ny * 4));
    // Request and buffer use the same box, so the rows are packed without gaps: in a box at the
    // origin, pixel (x, y) starts at byte (y * nx + x) * 4.
    destination->getTile(box.x, box.y, 0, box.nx, box.ny, 1, out.data(), box.x, box.y, 0, box.nx, box.ny, 1, nullptr);
    destination->release();
    return out;
}

TEST(WarpMeshTest, DrawnTrianglesCoverEveryPixelOnce) {
    const int32_t w = 48, h = 40;
    std::vector<uint8_t> pixels(size_t(w * h * 4));
    // A fixed seed gives the same picture on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (uint8_t& b : pixels)
        b = uint8_t(random());

    // Identity: every pixel comes back, through nearest and bilinear sampling alike.
    for (int32_t kind : {ResampleFilter::kNearest, ResampleFilter::kBilinear}) {
        WarpEngine identity;
        setRect(identity, 0, 0, float(w), float(h));
        // 48 / 5 and 40 / 7 are not whole, so most cell edges run through pixels, where a gap or a
        // misplaced triangle would change the bytes.
        identity.buildMesh(5, 7);
        const std::vector<uint8_t> out = drawMesh(identity, pixels, w, h, {0, 0, 0, w, h, 1}, kind);
        // Bilinear weights top out at 254 / 256: a float coordinate a hair below a centre costs up to two
        // levels per axis.
        int worst = 0;
        for (size_t i = 0; i < out.size(); ++i)
            worst = std::max(worst, std::abs(int(out[i]) - int(pixels[i])));
        EXPECT_LE(worst, kind == ResampleFilter::kNearest ? 0 : 4) << "filter " << kind;
    }

    // Twice as wide: pixel (x, y) reads source pixel (x / 2, y); no centre lands on a sample boundary.
    WarpEngine wide;
    setRect(wide, 0, 0, float(2 * w), float(h));
    wide.buildMesh(9, 13);
    const std::vector<uint8_t> out = drawMesh(wide, pixels, w, h, {0, 0, 0, 2 * w, h, 1}, ResampleFilter::kNearest);
    // Destination centre x + 0.5 maps to (x + 0.5) / 2: x = 5 reads 2.75, which is source pixel 2,
    // the integer quotient used here.
    int wrong = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < 2 * w; ++x)
            for (int c = 0; c < 4; ++c)
                wrong += out[size_t((y * 2 * w + x) * 4 + c)] != pixels[size_t((y * w + x / 2) * 4 + c)];
    EXPECT_EQ(wrong, 0);
}

// Drawn on the painting workers lent to the image library, a perspective mesh of small cells gives the
// bytes of the threads started for the draw, for random convex quadrilaterals and both filters.
TEST(WarpMeshTest, TheLentWorkersDrawTheBytesOfStartedThreads) {
    const int32_t w = 300, h = 260;
    std::vector<uint8_t> pixels(size_t(w * h * 4));
    std::mt19937 random(41);
    for (uint8_t& b : pixels)
        b = uint8_t(random());
    npc::WorkerPool pool;
    pool.start(4);
    npc::WorkerPoolTaskRunner runner(pool);
    // Corners moved by up to 40 pixels stay convex, and within the box: the largest x is 470 + 40
    // = 510 and the largest y 440 + 40 = 480.
    std::uniform_real_distribution<float> wobble(-40, 40);
    const ilTile box{0, 0, 0, 520, 480, 1};
    for (int32_t round = 0; round < 6; ++round) {
        WarpEngine engine;
        setQuad(engine, {40 + wobble(random), 40 + wobble(random)}, {470 + wobble(random), 50 + wobble(random)},
                {50 + wobble(random), 430 + wobble(random)}, {460 + wobble(random), 440 + wobble(random)});
        engine.buildMesh(60 + round * 10, 50 + round * 10);
        const int32_t kind = round % 2 == 0 ? ResampleFilter::kBilinear : ResampleFilter::kNearest;
        const std::vector<uint8_t> started = drawMesh(engine, pixels, w, h, box, kind);
        // The runner is a global that the draw consults. It is cleared right after the draw so
        // that the next round's first picture again uses started threads, and so that it does not
        // outlive the local runner.
        imageTaskRunner = &runner;
        const std::vector<uint8_t> lent = drawMesh(engine, pixels, w, h, box, kind);
        imageTaskRunner = nullptr;
        EXPECT_TRUE(started == lent) << "round " << round;
        // Two blank pictures would also be equal. Of the box's 998400 bytes, more than 300000 must
        // be non-zero to show that the mesh was really drawn.
        EXPECT_GT(std::count_if(lent.begin(), lent.end(), [](uint8_t b) { return b != 0; }), 300000);
    }
    pool.stop();
}


// A mesh over fewer target pixels than the cut-off never wakes the lent workers and draws the bytes a
// large one draws on them: both sides of the cut-off, on random quadrilaterals of many cells.
TEST(WarpMeshTest, SmallMeshesStayOnTheCallingThread) {
    const int32_t w = 120, h = 100;
    std::vector<uint8_t> pixels(size_t(w * h * 4));
    std::mt19937 random(5);
    for (uint8_t& b : pixels)
        b = uint8_t(random());
    npc::WorkerPool pool;
    pool.start(4);
    npc::WorkerPoolTaskRunner workers(pool);
    // Wraps the real workers and counts the runs handed to them, which shows whether a draw used
    // them at all.
    qs_test::CountingTaskRunner runner(workers);
    std::uniform_real_distribution<float> wobble(-3, 3);
    for (float side : {20.0f, 60.0f, 88.0f, 95.0f, 140.0f}) {
        WarpEngine engine;
        setQuad(engine, {2 + wobble(random), 2 + wobble(random)}, {side + wobble(random), 3 + wobble(random)},
                {3 + wobble(random), side + wobble(random)}, {side + wobble(random), side + wobble(random)});
        // 120 cells even at the smallest side, so staying on the calling thread must follow from
        // the pixels covered, not from the number of cells.
        engine.buildMesh(12, 10);
        const ilTile bounds = engine.meshBounds();
        // The size that counts is the bounding box, not the area of the quadrilateral. Taking it
        // from the built mesh keeps the expectation right whichever way the wobble moves a side
        // near the cut-off.
        const bool small = int64_t(bounds.nx) * bounds.ny < WarpEngine::kMinThreadedPixels;
        const ilTile box{0, 0, 0, 160, 160, 1};
        const std::vector<uint8_t> alone = drawMesh(engine, pixels, w, h, box, ResampleFilter::kBilinear);
        // The count adds up over draws, so it is reset for each side.
        runner.runs = 0;
        imageTaskRunner = &runner;
        const std::vector<uint8_t> lent = drawMesh(engine, pixels, w, h, box, ResampleFilter::kBilinear);
        imageTaskRunner = nullptr;
        // A threaded draw hands over all its bands in a single run, hence exactly 1 rather than
        // one per band.
        EXPECT_EQ(runner.runs, small ? 0 : 1) << "side " << side;
        EXPECT_TRUE(alone == lent) << "side " << side;
    }
    pool.stop();
}

}  // namespace
