// Warp shapes: the B-spline grid's subdivision and fitting, the image warp against a brute-force
// bilinear model, and the warp renderer through a shape (bounds, identity, a known translation, the
// reference grid on a tiny canvas, no samples).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Objects/OgProgramApi.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Layers/Shapes/Shape.h"
#include "Layers/Shapes/ShapeImageParms.h"
#include "Layers/Shapes/ShapeWarpRenderer.h"
#include "Layers/Shapes/WarpSpline.h"
#include "Layers/Stack/PaintManagerServices.h"
#include "PaintOps/PaintOps.h"

namespace {

uint8_t* pixels(ilKVMemoryImg* image) {
    image->validate();
    return static_cast<uint8_t*>(image->pixelData);
}

om::RefPtr<ilKVMemoryImg> newImage(int32_t w, int32_t h) {
    return om::RefPtr<ilKVMemoryImg>(new ilKVMemoryImg(w, h, 1, 4, ilUChar, ilInterleaved));
}

// A smooth picture: red follows x, green follows y, blue a mix, alpha opaque.
void paintGradient(ilKVMemoryImg* image) {
    uint8_t* p = pixels(image);
    for (int32_t y = 0; y < image->size.y; ++y) {
        for (int32_t x = 0; x < image->size.x; ++x) {
            uint8_t* q = p + (size_t(y) * size_t(image->size.x) + size_t(x)) * 4;
            q[0] = uint8_t(x);
            q[1] = uint8_t(y);
            q[2] = uint8_t((x + 2 * y) / 3);
            q[3] = 255;
        }
    }
}

// Positions on a regular lattice over the box; targets are the positions moved by f.
template <typename F>
void latticePairs(float x0, float y0, float x1, float y1, float step, F f, std::vector<float>& positions,
                  std::vector<float>& targets) {
    for (float y = y0; y <= y1; y += step) {
        for (float x = x0; x <= x1; x += step) {
            positions.push_back(x);
            positions.push_back(y);
            float tx = x, ty = y;
            f(tx, ty);
            targets.push_back(tx);
            targets.push_back(ty);
        }
    }
}

TEST(WarpSplineTest, RefineKeepsTheMapping) {
    std::vector<float> positions, targets;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-3.0f, 3.0f);
    latticePairs(12.0f, 12.0f, 28.0f, 28.0f, 3.0f, [&](float& x, float& y) { x += spread(random); y += spread(random); },
                 positions, targets);
    WarpSpline spline(10.0f, 5, 5, 0.0f, 0.0f, targets.data(), positions.data(), int32_t(positions.size() / 2));
    std::vector<float> before;
    for (float y = 10.0f; y < 20.0f; y += 0.7f) {
        for (float x = 10.0f; x < 20.0f; x += 0.7f) {
            float mx = 0, my = 0;
            spline.Evaluate(x, y, mx, my);
            before.push_back(mx);
            before.push_back(my);
        }
    }
    spline.Refine();
    EXPECT_EQ(spline.columns, 7);
    EXPECT_EQ(spline.rows, 7);
    EXPECT_FLOAT_EQ(spline.cellSize, 5.0f);
    EXPECT_FLOAT_EQ(spline.originX, 5.0f);
    size_t k = 0;
    for (float y = 10.0f; y < 20.0f; y += 0.7f) {
        for (float x = 10.0f; x < 20.0f; x += 0.7f) {
            float mx = 0, my = 0;
            spline.Evaluate(x, y, mx, my);
            EXPECT_NEAR(mx, before[k], 1e-3f) << x << "," << y;
            EXPECT_NEAR(my, before[k + 1], 1e-3f) << x << "," << y;
            k += 2;
        }
    }
    float mx = 0, my = 0;
    spline.Evaluate(1.0f, 40.0f, mx, my);
    EXPECT_EQ(mx, 1.0f) << "outside the interior a point maps to itself";
    EXPECT_EQ(my, 40.0f);
}

TEST(WarpSplineTest, MultilevelFitMatchesIdentityAndAffinePairs) {
    struct Case {
        const char* name;
        float sx, sy, dx, dy;
        float tolerance;  // on the mapping inside the sampled area
    };
    const Case cases[] = {
        {"identity", 1.0f, 1.0f, 0.0f, 0.0f, 1e-3f},
        {"translation", 1.0f, 1.0f, 6.5f, -4.25f, 2.3f},
        {"scale", 1.1f, 0.9f, 0.0f, 0.0f, 2.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> positions, targets;
        latticePairs(40.0f, 40.0f, 120.0f, 100.0f, 4.0f,
                     [&](float& x, float& y) {
                         x = x * c.sx + c.dx;
                         y = y * c.sy + c.dy;
                     },
                     positions, targets);
        float cell = 10.0f, x0 = 0.0f, y0 = 0.0f;
        int32_t columns = 18, rows = 16;
        std::vector<float> work = targets;
        std::unique_ptr<WarpSpline> spline =
            FitMultilevel(positions.data(), work.data(), int32_t(positions.size() / 2), cell, columns, rows, x0, y0);
        ASSERT_TRUE(spline);
        EXPECT_EQ(cell, spline->cellSize);
        EXPECT_EQ(columns, spline->columns);
        EXPECT_EQ(x0, spline->originX);
        for (size_t p = 0; p < positions.size(); p += 2) {
            float mx = 0, my = 0;
            spline->Evaluate(positions[p], positions[p + 1], mx, my);
            ASSERT_NEAR(mx, targets[p], c.tolerance) << positions[p] << "," << positions[p + 1];
            ASSERT_NEAR(my, targets[p + 1], c.tolerance) << positions[p] << "," << positions[p + 1];
        }
    }
}

// The output of WarpImage against a direct model: the mapping evaluated per pixel, then the 8-bit
// bilinear blend written out plainly.
TEST(WarpSplineTest, WarpImageMatchesBruteForceBilinearModel) {
    WarpSpline spline(8.0f, 14, 12, -16.0f, -16.0f, nullptr, nullptr, 0);
    // B-splines reproduce affine maps exactly: nodes on an affine map (coefficients off the pixel lattice).
    for (int32_t r = 0; r < spline.rows; ++r) {
        for (int32_t c = 0; c < spline.columns; ++c) {
            const float x = spline.originX + float(c) * spline.cellSize, y = spline.originY + float(r) * spline.cellSize;
            spline.mapX[size_t(r) * size_t(spline.columns) + size_t(c)] = 0.8137f * x + 3.291f + 0.0519f * y;
            spline.mapY[size_t(r) * size_t(spline.columns) + size_t(c)] = 1.2913f * y - 7.583f;
        }
    }
    om::RefPtr<ilKVMemoryImg> source = newImage(64, 48);
    std::mt19937 random(3);
    uint8_t* s = pixels(source.get());
    for (size_t i = 0; i < size_t(64 * 48 * 4); ++i) {
        s[i] = uint8_t(random());
    }
    const ilTile box{2, 1, 0, 70, 60, 1};  // reaches past the source: those pixels map outside
    om::RefPtr<ilKVMemoryImg> output = newImage(box.nx, box.ny);
    std::memset(pixels(output.get()), 0xAB, size_t(box.nx) * size_t(box.ny) * 4);
    spline.WarpImage(source.get(), output.get(), box);
    const uint8_t* o = pixels(output.get());
    int outside = 0, inside = 0, exact = 0;
    for (int32_t r = 0; r < box.ny; ++r) {
        for (int32_t n = 0; n < box.nx; ++n) {
            const double x = n + box.x, y = r + box.y;
            const double X = 0.8137 * x + 3.291 + 0.0519 * y, Y = 1.2913 * y - 7.583;
            const uint8_t* got = o + (size_t(r) * size_t(box.nx) + size_t(n)) * 4;
            if (X < 0.0 || Y < 0.0 || X >= 63.0 || Y >= 47.0) {
                // Close to the border the float sum may fall on either side; only clear cases count.
                if (X < -0.01 || Y < -0.01 || X >= 63.01 || Y >= 47.01) {
                    ++outside;
                    for (int c = 0; c < 4; ++c) ASSERT_EQ(got[c], 0) << n << "," << r;
                }
                continue;
            }
            // The 8-bit blend of the four neighbours with 8-bit fractions; the model's mapping is exact,
            // so a fraction may come out one step off the float sum's.
            const int ix = int(X), iy = int(Y);
            const int fx = int((X - ix) * 255 + 0.5), fy = int((Y - iy) * 255 + 0.5);
            const uint8_t* p = s + (size_t(iy) * 64 + size_t(ix)) * 4;
            for (int c = 0; c < 4; ++c) {
                const int top = (p[c] * (256 - fx) + p[c + 4] * fx) >> 8;
                const int bottom = (p[c + 256] * (256 - fx) + p[c + 260] * fx) >> 8;
                const int want = (top * (256 - fy) + bottom * fy) >> 8;
                ASSERT_NEAR(int(got[c]), want, 2) << n << "," << r << " channel " << c;
                exact += int(got[c]) == want;
            }
            ++inside;
        }
    }
    EXPECT_GT(exact, inside * 4 * 95 / 100);
    EXPECT_GT(inside, 1000);
    EXPECT_GT(outside, 100);
}

// A paint manager with the given canvas for the current stack and a fixed current colour.
struct WarpCanvas : PaintManagerServices {
    ilTile canvas{0, 0, 0, 200, 160, 1};
    ilTile GetCanvasRect(int32_t) override { return canvas; }
    PaintColor GetCurrentColor() override { return PaintColor{1.0f, 0.0f, 0.0f, 1.0f}; }
    float GetCurrentColorFactor() override { return 1.0f; }
};

// The pairs the tests hand the renderer in place of curve samples.
std::vector<float> samplePositions, sampleTargets;
bool fixedSamples(og_curve*, og_curve*, std::vector<float>& stroke, std::vector<float>& reference) {
    stroke = samplePositions;
    reference = sampleTargets;
    return !stroke.empty();
}

class ShapeWarpTest : public testing::Test {
protected:
    ShapeWarpTest() {
        installPaintManagerServices(&services);
        installWarpPairSampler(&fixedSamples);
        paintGradient(picture.get());
    }
    ~ShapeWarpTest() override {
        installPaintManagerServices(nullptr);
        installWarpPairSampler(&kernelWarpPairSamples);
        samplePositions.clear();
        sampleTargets.clear();
    }

    template <typename F>
    void setPairs(F f) {
        samplePositions.clear();
        sampleTargets.clear();
        latticePairs(60.0f, 50.0f, 140.0f, 110.0f, 4.0f, f, samplePositions, sampleTargets);
    }
    om::RefPtr<Shape> warpShape(bool grid, float density) {
        om::RefPtr<ShapeImageParms> parms(new ShapeImageParms(ShapeImageParms::kWarpShape));
        parms->SetShowWarpGrid(grid);
        parms->SetWarpGridDensity(density);
        return om::RefPtr<Shape>(new Shape(nullptr, nullptr, nullptr, parms.get()));
    }
    const uint8_t* at(int32_t x, int32_t y) {
        return pixels(picture.get()) + (size_t(y) * size_t(picture->size.x) + size_t(x)) * 4;
    }

    WarpCanvas services;
    om::RefPtr<ilKVMemoryImg> picture = newImage(200, 160);
    om::RefPtr<PaintOps> ops{new PaintOps(picture.get(), true)};
};

TEST_F(ShapeWarpTest, BoundsFollowTheGridAndTheCanvas) {
    setPairs([](float&, float&) {});
    struct Case {
        ilTile canvas;
        float density;
        bool grid;
        ilTile expected;
    };
    const Case cases[] = {
        // cell 40 x 0.0025 x 1000, just under 100 in single precision: origin (-400, -400), 11 x 11 nodes,
        // interior (-300 .. 499) clipped to the canvas.
        {{0, 0, 0, 1000, 800, 1}, 40.0f, false, {0, 0, 0, 499, 499, 1}},
        // density 1 gives 2.5, raised to 5: origin (40, 30), 26 x 22 nodes, interior from (45, 35) to (160, 130).
        {{0, 0, 0, 1000, 800, 1}, 1.0f, false, {45, 35, 0, 115, 95, 1}},
        // the box never exceeds the canvas size
        {{0, 0, 0, 60, 40, 1}, 1.0f, false, {45, 35, 0, 60, 40, 1}},
        {{-5, 3, 0, 320, 240, 1}, 40.0f, true, {-5, 3, 0, 320, 240, 1}},
    };
    for (const Case& c : cases) {
        services.canvas = c.canvas;
        om::RefPtr<Shape> shape = warpShape(c.grid, c.density);
        ilTile box;
        ASSERT_TRUE(shape->GetBounds(box));
        EXPECT_EQ(box.x, c.expected.x) << c.density;
        EXPECT_EQ(box.y, c.expected.y) << c.density;
        EXPECT_EQ(box.nx, c.expected.nx) << c.density;
        EXPECT_EQ(box.ny, c.expected.ny) << c.density;
        EXPECT_EQ(box.nz, 1);
    }
}

TEST_F(ShapeWarpTest, IdenticalPairsReproduceThePicture) {
    setPairs([](float&, float&) {});
    om::RefPtr<ilKVMemoryImg> before(new ilKVMemoryImg(picture.get()));
    warpShape(false, 10.0f)->Render(ops.get(), false, false);
    const uint8_t* original = pixels(before.get());
    int changed = 0;
    for (size_t i = 0; i < size_t(200 * 159 * 4); ++i) {  // the top row maps onto the last row: 0
        if (std::abs(int(original[i]) - int(pixels(picture.get())[i])) > 1) {
            ++changed;
        }
    }
    EXPECT_EQ(changed, 0);
}

TEST_F(ShapeWarpTest, TranslationPairShowsThePictureFromTheReferencePlace) {
    // What lay at P + (6, 4) is carried to P: the pixel at P shows the gradient of P + (6, 4).
    setPairs([](float& x, float& y) {
        x += 6.0f;
        y += 4.0f;
    });
    warpShape(false, 10.0f)->Render(ops.get(), false, false);
    for (int32_t y = 52; y <= 108; y += 7) {
        for (int32_t x = 62; x <= 138; x += 7) {
            ASSERT_NEAR(at(x, y)[0], x + 6, 2.5) << x << "," << y;
            ASSERT_NEAR(at(x, y)[1], y + 4, 2.5) << x << "," << y;
            ASSERT_EQ(at(x, y)[3], 255);
        }
    }
    // Far from the samples the grid holds no displacement, and outside the grid nothing is touched.
    EXPECT_EQ(at(5, 5)[0], 5);
    EXPECT_EQ(at(195, 155)[1], 155);
}

TEST_F(ShapeWarpTest, GridOnATinyCanvasIsDrawnOnePixelApart) {
    services.canvas = ilTile{0, 0, 0, 30, 20, 1};
    setPairs([](float&, float&) {});
    samplePositions = {10.0f, 10.0f};
    sampleTargets = {10.0f, 10.0f};
    warpShape(true, 1.0f)->Render(ops.get(), false, false);
    // Every pixel of the canvas lies on a line, most in the full red of the major lines' colour.
    EXPECT_EQ(at(5, 3)[0], 255);
    EXPECT_EQ(at(5, 3)[3], 255);
    EXPECT_EQ(at(40, 30)[0], 40) << "outside the canvas nothing is drawn";
}

TEST_F(ShapeWarpTest, WithoutSamplesNothingIsMeasuredOrDrawn) {
    installWarpPairSampler(nullptr);
    om::RefPtr<Shape> shape = warpShape(false, 10.0f);
    ilTile box;
    ASSERT_TRUE(shape->GetBounds(box));
    EXPECT_TRUE(box.isEmpty());
    om::RefPtr<ilKVMemoryImg> before(new ilKVMemoryImg(picture.get()));
    shape->Render(ops.get(), false, false);
    EXPECT_EQ(std::memcmp(pixels(before.get()), pixels(picture.get()), size_t(200 * 160 * 4)), 0);
    // Non-finite samples are refused the same way.
    installWarpPairSampler(&fixedSamples);
    samplePositions = {10.0f, NAN, 20.0f, 20.0f};
    sampleTargets = {10.0f, 10.0f, 1e30f, 20.0f};
    shape->Render(ops.get(), false, false);
    EXPECT_EQ(std::memcmp(pixels(before.get()), pixels(picture.get()), size_t(200 * 160 * 4)), 0);
    // A one-channel picture is not warped, and not wiped either.
    setPairs([](float& x, float&) { x += 5.0f; });
    om::RefPtr<ilKVMemoryImg> mask(new ilKVMemoryImg(200, 160, 1, 1, ilUChar, ilInterleaved));
    std::memset(pixels(mask.get()), 77, size_t(200 * 160));
    om::RefPtr<PaintOps> maskOps(new PaintOps(mask.get(), true));
    shape->Render(maskOps.get(), false, false);
    EXPECT_EQ(pixels(mask.get())[size_t(80) * 200 + 100], 77);
}

// An open polyline of degree 1.
og_curve* polyline(std::vector<double> xy) {
    int status = 0;
    og_spline* spline = og_spline_from_data(1, int(xy.size() / 2) - 1, nullptr, 0, xy.data(), 2, 0, &status);
    EXPECT_NE(spline, nullptr) << status;
    return og_program_calls_builtin().curve_from_spline(spline);
}

TEST(WarpPairSamplesTest, KernelSamplesBothCurvesAtTheSameFractions) {
    og_init();
    og_curve* stroke = polyline({10, 20, 50, 20, 50, 60});
    og_curve* reference = polyline({10, 20, 90, 20});
    std::vector<float> a, b;
    ASSERT_TRUE(kernelWarpPairSamples(stroke, reference, a, b));
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GE(a.size(), 4u);
    EXPECT_NEAR(a[0], 10.0f, 1e-3f);
    EXPECT_NEAR(b[0], 10.0f, 1e-3f);
    EXPECT_NEAR(a[a.size() - 1], 60.0f, 1e-2f) << "the last pair ends both curves";
    EXPECT_NEAR(b[b.size() - 2], 90.0f, 1e-2f);
    const size_t middle = (a.size() / 2) & ~size_t(1);
    EXPECT_NEAR(b[middle], 10.0f + 80.0f * float(middle / 2) / float(a.size() / 2 - 1), 0.1f)
        << "the same fraction of the reference's length";
    std::vector<float> c, d;
    ASSERT_TRUE(kernelWarpPairSamples(stroke, stroke, c, d));
    EXPECT_EQ(c, d);
    EXPECT_FALSE(kernelWarpPairSamples(nullptr, reference, c, d));
    og_program_calls_builtin().free(&stroke);
    og_program_calls_builtin().free(&reference);
}

}  // namespace
