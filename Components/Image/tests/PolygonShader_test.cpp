// The polygon shader: coverage of triangle meshes, filters through identity and quarter-turn mappings,
// the threaded path (own threads and lent workers) against the calling-thread path, workers that fail to
// start or to be waited for, the clip polygon and the copy-on-write destination.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "Base/Thread/Thread.h"
#include "Image/Base/TaskRunner.h"
#include "Image/Resample/PolygonShader.h"
#include "Image/Resample/PolygonShaderWorkers.h"
#include "Image/Resample/ResampleFilter.h"
#include "Image/Tiled/TileIterator.h"
#include "Image/Tiled/TiledImageAdapter.h"

namespace {

using Pixels = std::vector<uint8_t>;

Pixels randomPixels(int32_t w, int32_t h, int32_t bpp, uint32_t seed) {
    std::mt19937 random(seed);
    Pixels p(size_t(w * h * bpp));
    for (uint8_t& b : p)
        b = uint8_t(random());
    return p;
}

ilOMTiledImage* imageOf(int32_t w, int32_t h, int32_t bpp, const Pixels& pixels) {
    auto* image = new ilOMTiledImage(ilXYZCstruct<int32_t>{w, h, 1, bpp}, pixels.data());
    image->retain();
    return image;
}

ilOMTiledImage* emptyImage(const ilTile& box, int32_t bpp) {
    auto* image = new ilOMTiledImage(box, ilPixel(ilUChar, bpp, nullptr));
    image->retain();
    return image;
}

Pixels readAll(ilOMTiledImage* image, const ilTile& box) {
    Pixels out(size_t(box.nx * box.ny * image->tiledImage().bytesPerPixel()), 0xEE);
    image->getTile(box.x, box.y, 0, box.nx, box.ny, 1, out.data(), box.x, box.y, 0, box.nx, box.ny, 1, nullptr);
    return out;
}

// The two triangles that map the destination rectangle d onto the source rectangle s.
std::vector<ShaderVertex> quad(double dx0, double dy0, double dx1, double dy1, double su0, double sv0, double su1,
                               double sv1) {
    const ShaderVertex a{dx0, dy0, 1, su0, sv0}, b{dx1, dy0, 1, su1, sv0}, c{dx1, dy1, 1, su1, sv1},
        d{dx0, dy1, 1, su0, sv1};
    return {a, b, c, c, d, a};
}

ilTile box(int32_t x, int32_t y, int32_t w, int32_t h) {
    return {x, y, 0, w, h, 1};
}

// Resamples source into a new image over destinationBox through the corners and answers its pixels.
Pixels shade(ilOMTiledImage* source, const ilTile& sourceBox, const ilTile& destinationBox,
             const std::vector<ShaderVertex>& corners, int32_t kind, int32_t edge, bool threaded,
             std::span<const omLinear::Point2f> clip = {}) {
    const int32_t bpp = source->tiledImage().bytesPerPixel();
    ilOMTiledImage* destination = emptyImage(destinationBox, bpp);
    destination->retain();  // one for us, one handed to the shader
    source->retain();
    ilImage* src = source;
    ilImage* dst = destination;
    PolygonShader shader;
    EXPECT_TRUE(shader.setImages(src, sourceBox, dst, destinationBox, clip));
    EXPECT_EQ(src, nullptr);
    shader.setThreaded(threaded);
    shader.prepare(0, 0, false, createResampleFilter(kind, edge));
    shader.drawTriangles(corners);
    shader.finish();
    Pixels out = readAll(destination, destinationBox);
    destination->release();
    return out;
}

// Adds one to the pixel under every sample and remembers the positions.
class CountingFilter final : public ResampleFilter {
public:
    CountingFilter() : ResampleFilter(kSolid, kEdgeZero, 1, 1) {}
    void sample1(uint8_t& out, double u, double v) override {
        ++out;
        last = {u, v};
    }
    void sample4(uint32_t& out, double u, double v) override {
        ++out;
        last = {u, v};
    }
    std::pair<double, double> last;
};

class PolygonShaderTest : public testing::Test {
protected:
    void TearDown() override {
        resampleWorkerHooks = {};
        imageTaskRunner = nullptr;
    }
};

TEST_F(PolygonShaderTest, TwoTrianglesCoverARectangleExactlyOnce) {
    // Corners off the pixel centres, on them and on row centres: every covered pixel is written once,
    // the others never, and a bottom corner on a row centre does not draw that row.
    struct Case {
        double x0, y0, x1, y1;
        int32_t px0, py0, px1, py1;  // the pixels expected, half-open
    };
    const Case cases[] = {
        {0, 0, 300, 260, 0, 0, 300, 260},
        {10.5, 3.5, 140.5, 200.5, 10, 3, 140, 200},
        {10.2, 3.7, 140.6, 200.4, 10, 4, 141, 200},
        {-20, -20, 20, 20, 0, 0, 20, 20},
    };
    for (const Case& c : cases) {
        for (int32_t bpp : {1, 4}) {
            const ilTile destinationBox = box(0, 0, 300, 260);
            ilOMTiledImage* destination = emptyImage(destinationBox, bpp);
            destination->retain();
            ilImage* src = emptyImage(box(0, 0, 10, 10), bpp);
            ilImage* dst = destination;
            PolygonShader shader;
            ASSERT_TRUE(shader.setImages(src, box(0, 0, 10, 10), dst, destinationBox));
            shader.setThreaded(false);
            auto* counting = new CountingFilter;
            counting->retain();
            shader.prepare(0, 0, false, counting);
            shader.drawTriangles(quad(c.x0, c.y0, c.x1, c.y1, 0, 0, 1, 1));
            shader.finish();
            const Pixels out = readAll(destination, destinationBox);
            for (int32_t y = 0; y < 260; ++y)
                for (int32_t x = 0; x < 300; ++x) {
                    const bool inside = x >= c.px0 && x < c.px1 && y >= c.py0 && y < c.py1;
                    ASSERT_EQ(out[size_t((y * 300 + x) * bpp)], inside ? 1 : 0)
                        << "pixel " << x << "," << y << " of " << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
                }
            destination->release();
        }
    }
}

TEST_F(PolygonShaderTest, NormalisedCoordinatesSpanTheSourceBox) {
    // Destination pixel centres of a 200 x 100 box mapped onto (u, v) 0..1 of a 200 x 100 source box at
    // (0, 0) sample at the source pixel centres: u = 1, v = 1 lies at (200, 100).
    class Extremes final : public ResampleFilter {
    public:
        Extremes() : ResampleFilter(kSolid, kEdgeZero, 1, 1) {}
        void sample1(uint8_t&, double, double) override {}
        void sample4(uint32_t&, double u, double v) override {
            maxU = std::max(maxU, u), maxV = std::max(maxV, v);
            minU = std::min(minU, u), minV = std::min(minV, v);
        }
        double maxU = -1, maxV = -1, minU = 1e9, minV = 1e9;
    };
    ilImage* src = emptyImage(box(0, 0, 200, 100), 4);
    ilImage* dst = emptyImage(box(0, 0, 200, 100), 4);
    PolygonShader shader;
    ASSERT_TRUE(shader.setImages(src, box(0, 0, 200, 100), dst, box(0, 0, 200, 100)));
    auto* filter = new Extremes;
    filter->retain();
    shader.prepare(0, 0, true, filter);
    shader.drawTriangles(quad(0, 0, 200, 100, 0, 0, 1, 1));
    EXPECT_NEAR(filter->maxU, 199.5, 1e-9);
    EXPECT_NEAR(filter->maxV, 99.5, 1e-9);
    EXPECT_NEAR(filter->minU, 0.5, 1e-9);
    EXPECT_NEAR(filter->minV, 0.5, 1e-9);
    shader.finish();
}

TEST_F(PolygonShaderTest, IdentityAndConstantImagesThroughEveryFilter) {
    const int32_t w = 300, h = 170;
    for (int32_t bpp : {1, 4}) {
        const Pixels source = randomPixels(w, h, bpp, 7);
        ilOMTiledImage* image = imageOf(w, h, bpp, source);
        Pixels constant(size_t(w * h * bpp));
        for (size_t i = 0; i < constant.size(); ++i)
            constant[i] = uint8_t(40 + 50 * (i % size_t(bpp)));
        ilOMTiledImage* flat = imageOf(w, h, bpp, constant);
        struct Case {
            int32_t kind;
            int32_t tolerance;  // for the identity on random pixels
        };
        // Nearest and bilinear are exact at pixel centres; the cubic kinds truncate and may lose one.
        for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{3, 1}}) {
            const Pixels same = shade(image, box(0, 0, w, h), box(0, 0, w, h), quad(0, 0, w, h, 0, 0, w, h), c.kind,
                                      ResampleFilter::kEdgeClamp, true);
            int32_t worst = 0;
            for (size_t i = 0; i < same.size(); ++i)
                worst = std::max(worst, std::abs(int32_t(same[i]) - int32_t(source[i])));
            EXPECT_LE(worst, c.tolerance) << "kind " << c.kind << " bpp " << bpp;
            // A scaled and shifted mapping of a constant image gives the constant everywhere it draws.
            const Pixels scaled = shade(flat, box(0, 0, w, h), box(0, 0, w, h),
                                        quad(0, 0, w, h, 3.3, 1.7, w * 0.6, h * 0.7), c.kind,
                                        ResampleFilter::kEdgeClamp, true);
            if (bpp == 4 || c.kind < 2)
                EXPECT_EQ(scaled, constant) << "kind " << c.kind << " bpp " << bpp;
            else
                for (size_t i = 0; i < scaled.size(); ++i)
                    ASSERT_LE(std::abs(int32_t(scaled[i]) - int32_t(constant[i])), 1);
        }
        image->release();
        flat->release();
    }
}

TEST_F(PolygonShaderTest, FourQuarterTurnsWithNearestReturnTheSource) {
    const int32_t n = 260;
    const Pixels source = randomPixels(n, n, 4, 11);
    Pixels current = source;
    for (int32_t turn = 0; turn < 4; ++turn) {
        ilOMTiledImage* image = imageOf(n, n, 4, current);
        // Destination (x, y) takes source (y, n - 1 - x).
        const ShaderVertex a{0, 0, 1, 0, n}, b{double(n), 0, 1, 0, 0}, c{double(n), double(n), 1, n, 0},
            d{0, double(n), 1, n, n};
        const Pixels turned = shade(image, box(0, 0, n, n), box(0, 0, n, n), {a, b, c, c, d, a},
                                    ResampleFilter::kNearest, ResampleFilter::kEdgeZero, true);
        image->release();
        ASSERT_EQ(std::memcmp(&turned[0], &current[size_t(((n - 1) * n + 0) * 4)], 4), 0);
        current = turned;
    }
    EXPECT_EQ(current, source);
}

std::vector<ShaderVertex> rotation(double degrees, int32_t w, int32_t h, int32_t size) {
    // The source rectangle rotated about its centre and placed in the middle of a size x size box.
    const double r = degrees * M_PI / 180, cs = std::cos(r), sn = std::sin(r);
    auto map = [&](double u, double v) {
        const double x = u - w / 2.0, y = v - h / 2.0;
        return ShaderVertex{x * cs - y * sn + size / 2.0, x * sn + y * cs + size / 2.0, 1, u, v};
    };
    const ShaderVertex a = map(0, 0), b = map(w, 0), c = map(w, h), d = map(0, h);
    return {a, b, c, c, d, a};
}

// Lent workers as the image library sees them: each run starts threads for all calls but the first, which
// runs on the calling thread; `late` runs them all there, one after the other, as a runner whose workers
// are all busy does.
class ThreadsRunner final : public ilTaskRunner {
public:
    explicit ThreadsRunner(bool late) : late_(late) {}
    int32_t threads() const override { return 4; }
    void run(int32_t count, void (*body)(void*), void* context) override {
        std::vector<std::thread> threads;
        for (int32_t k = 1; k < count && !late_; ++k)
            threads.emplace_back(body, context);
        for (int32_t k = late_ ? 0 : count - 1; k < count; ++k)
            body(context);
        for (std::thread& t : threads)
            t.join();
        ++runs;
    }
    int32_t runs = 0;

private:
    bool late_;
};

TEST_F(PolygonShaderTest, ThreadedDrawingEqualsTheCallingThreadBitForBit) {
    const int32_t w = 700, h = 520, size = 900;
    const Pixels source = randomPixels(w, h, 4, 3);
    ilOMTiledImage* image = imageOf(w, h, 4, source);
    ThreadsRunner lent(false), late(true);
    for (int32_t kind : {0, 1, 2, 3, 4}) {
        const auto corners = rotation(30, w, h, size);
        const Pixels single = shade(image, box(0, 0, w, h), box(0, 0, size, size), corners, kind, 0, false);
        for (ThreadsRunner* runner : {static_cast<ThreadsRunner*>(nullptr), &lent, &late}) {
            imageTaskRunner = runner;
            const Pixels threaded = shade(image, box(0, 0, w, h), box(0, 0, size, size), corners, kind, 0, true);
            imageTaskRunner = nullptr;
            EXPECT_TRUE(single == threaded) << "kind " << kind << " runner " << (runner == nullptr ? "none" : "lent");
        }
    }
    EXPECT_EQ(lent.runs, 5);
    EXPECT_EQ(late.runs, 5);
    image->release();
}

// Overlapping triangles of every size, some inside one tile, drawn in one call on the workers: each
// pixel as drawing the triangles one at a time leaves it (the later triangle wins where they overlap,
// the clip polygon skips tiles of the large ones only).
TEST_F(PolygonShaderTest, ManyTrianglesInOneCallEqualThemDrawnOneAtATime) {
    const int32_t w = 300, h = 260, size = 520;
    const Pixels source = randomPixels(w, h, 4, 11);
    ilOMTiledImage* image = imageOf(w, h, 4, source);
    const std::vector<omLinear::Point2f> clip{{20, 40}, {500, 10}, {450, 510}, {60, 400}};
    std::mt19937 random(17);
    std::uniform_real_distribution<double> position(-50, size + 50), texture(-10, w + 10), small(0, 60);
    for (int32_t round = 0; round < 3; ++round) {
        std::vector<ShaderVertex> corners;
        for (int32_t t = 0; t < 14; ++t) {
            const bool tiny = t % 3 == 0;
            const double x = position(random), y = position(random);
            for (int32_t k = 0; k < 3; ++k) {
                const double px = tiny ? x + small(random) : position(random);
                const double py = tiny ? y + small(random) : position(random);
                corners.push_back({px, py, 1, texture(random), texture(random)});
            }
        }
        for (int32_t kind : {1, 3}) {
            for (bool clipped : {false, true}) {
                const std::span<const omLinear::Point2f> polygon =
                    clipped ? std::span<const omLinear::Point2f>(clip) : std::span<const omLinear::Point2f>();
                Pixels drawn[2];
                for (int32_t oneCall = 0; oneCall < 2; ++oneCall) {
                    ilOMTiledImage* destination = emptyImage(box(0, 0, size, size), 4);
                    destination->retain();
                    image->retain();
                    ilImage* src = image;
                    ilImage* dst = destination;
                    PolygonShader shader;
                    ASSERT_TRUE(shader.setImages(src, box(0, 0, w, h), dst, box(0, 0, size, size), polygon));
                    shader.prepare(0, 0, false, createResampleFilter(kind, 1));
                    if (oneCall == 1)
                        shader.drawTriangles(corners);
                    else
                        for (size_t i = 0; i < corners.size(); i += 3)
                            shader.drawTriangle(corners[i], corners[i + 1], corners[i + 2]);
                    shader.finish();
                    drawn[oneCall] = readAll(destination, box(0, 0, size, size));
                    destination->release();
                }
                EXPECT_TRUE(drawn[0] == drawn[1]) << "round " << round << " kind " << kind << " clip " << clipped;
            }
        }
    }
    image->release();
}

std::atomic<int32_t> starts{0};

omUtil::Error countingStart(omThread::Thread& thread) {
    ++starts;
    return thread.start();
}

omUtil::Error everySecondStartFails(omThread::Thread& thread) {
    if (starts++ % 2 == 1)
        return omUtil::Error(1, "_beginthread() failed: %s", "refused by the test");
    return thread.start();
}

// Answers failure at once while the worker may still run.
omUtil::Error waitFails(omThread::Thread&) {
    return omUtil::Error(1, "WaitForSingleObject() failed: %s\n", "refused by the test");
}

TEST_F(PolygonShaderTest, WorkersThatFailToStartOrToBeWaitedForLoseNoTile) {
    const int32_t w = 700, h = 520, size = 900;
    const Pixels source = randomPixels(w, h, 4, 5);
    ilOMTiledImage* image = imageOf(w, h, 4, source);
    const auto corners = rotation(30, w, h, size);
    const Pixels single = shade(image, box(0, 0, w, h), box(0, 0, size, size), corners, 1, 0, false);

    // Four processors whatever the machine: on two only one worker would start, and no second start
    // could fail.
    resampleWorkerHooks.processors = [] { return 4; };
    starts = 0;
    resampleWorkerHooks.start = &everySecondStartFails;
    EXPECT_TRUE(shade(image, box(0, 0, w, h), box(0, 0, size, size), corners, 1, 0, true) == single);
    EXPECT_GT(starts.load(), 1);

    resampleWorkerHooks.start = nullptr;
    resampleWorkerHooks.wait = &waitFails;
    for (int32_t round = 0; round < 3; ++round)
        EXPECT_TRUE(shade(image, box(0, 0, w, h), box(0, 0, size, size), corners, 3, 0, true) ==
                    shade(image, box(0, 0, w, h), box(0, 0, size, size), corners, 3, 0, false));
    image->release();
}

TEST_F(PolygonShaderTest, TinyTrianglesAtTileBordersCoverThePixelCentresInside) {
    // Fine-mesh triangles a few pixels wide around the corner where four tiles meet, one at a time: a
    // tile of a triangle's range that is skipped as missed must hold no pixel centre inside it.
    const int32_t bpp = 4;
    ilOMTiledImage* image = imageOf(8, 8, bpp, Pixels(8 * 8 * bpp, 200));
    std::mt19937 random(21);
    std::uniform_real_distribution<double> around(124.0, 132.0), size(0.3, 5.0), angle(0.0, 6.283185307179586);
    const ilTile whole = box(0, 0, 256, 256);
    for (int32_t i = 0; i < 300; ++i) {
        const double x = around(random), y = around(random), r = size(random), a = angle(random);
        const std::vector<ShaderVertex> corners = {{x, y, 1, 1, 1},
                                                   {x + r * std::cos(a), y + r * std::sin(a), 1, 7, 1},
                                                   {x + r * std::cos(a + 2.0), y + r * std::sin(a + 2.0), 1, 1, 7}};
        const Pixels out = shade(image, box(0, 0, 8, 8), whole, corners, 1, 1, false);
        // A centre more than 1e-6 inside is drawn, one more than 1e-6 outside is not.
        for (int32_t py = 116; py < 140; ++py) {
            for (int32_t px = 116; px < 140; ++px) {
                double depth = 1e300;
                for (int k = 0; k < 3; ++k) {
                    const ShaderVertex& p = corners[size_t(k)];
                    const ShaderVertex& q = corners[size_t((k + 1) % 3)];
                    const ShaderVertex& o = corners[size_t((k + 2) % 3)];
                    const double ex = q.x - p.x, ey = q.y - p.y, length = std::hypot(ex, ey);
                    const double side = (ex * (o.y - p.y) - ey * (o.x - p.x)) > 0 ? 1.0 : -1.0;
                    depth = std::min(depth, side * (ex * (py + 0.5 - p.y) - ey * (px + 0.5 - p.x)) / length);
                }
                const bool drawn = out[size_t((py * 256 + px) * bpp)] != 0;
                if (depth > 1e-6) {
                    ASSERT_TRUE(drawn) << "triangle " << i << " pixel " << px << "," << py;
                } else if (depth < -1e-6) {
                    ASSERT_FALSE(drawn) << "triangle " << i << " pixel " << px << "," << py;
                }
            }
        }
    }
    image->release();
}

// A triangle draws the same pixels wherever the tile borders fall: drawn with the destination frame moved by
// 64 pixels (tile borders half a tile away), tiny triangles with corners on and near the borders give the
// same bytes, so the tile range of each triangle misses no tile it draws into.
TEST_F(PolygonShaderTest, TinyTrianglesDrawTheSameAcrossTileAlignments) {
    const Pixels source = randomPixels(64, 64, 4, 37);
    ilOMTiledImage* image = imageOf(64, 64, 4, source);
    std::mt19937 random(43);
    std::uniform_int_distribution<int32_t> border(2, 8), quarter(-24, 24), side(0, 1);
    std::uniform_real_distribution<double> texture(0, 64);
    std::vector<ShaderVertex> corners;
    for (int32_t t = 0; t < 3000; ++t) {
        // Around a tile corner of one frame (the middle of a tile in the other), corners on quarter pixels:
        // on borders, centres and edges alike.
        const double cx = 64.0 * border(random), cy = 64.0 * border(random);
        for (int32_t k = 0; k < 3; ++k) {
            const double x = cx + (side(random) == 0 ? 0.0 : quarter(random) * 0.25);
            const double y = cy + quarter(random) * 0.25;
            corners.push_back({x, y, 1, texture(random), texture(random)});
        }
    }
    const ilTile whole = box(0, 0, 640, 640);
    Pixels drawn[2];
    for (int32_t shifted = 0; shifted < 2; ++shifted) {
        ilOMTiledImage* destination = emptyImage(whole, 4);
        destination->retain();
        image->retain();
        ilImage* src = image;
        ilImage* dst = destination;
        PolygonShader shader;
        ASSERT_TRUE(shader.setImages(src, box(0, 0, 64, 64), dst, whole));
        shader.setThreaded(false);
        shader.prepare(shifted * 64, shifted * 64, false,
                       createResampleFilter(ResampleFilter::kNearest, ResampleFilter::kEdgeClamp));
        for (size_t i = 0; i < corners.size(); i += 3)
            shader.drawTriangle(corners[i], corners[i + 1], corners[i + 2]);
        shader.finish();
        drawn[shifted] = readAll(destination, whole);
        destination->release();
    }
    size_t covered = 0;
    for (int32_t y = 64; y < 640; ++y) {
        for (int32_t x = 64; x < 640; ++x) {
            const size_t a = size_t(y * 640 + x) * 4, b = size_t((y - 64) * 640 + x - 64) * 4;
            ASSERT_EQ(std::memcmp(&drawn[0][a], &drawn[1][b], 4), 0) << "pixel " << x << "," << y;
            covered += drawn[0][a + 3] != 0 || drawn[0][a] != 0;
        }
    }
    EXPECT_GT(covered, 1000u);
    image->release();
}

TEST_F(PolygonShaderTest, WorkSplitsAndThresholds) {
    // One thread per processor at most, the calling one included.
    EXPECT_EQ(planResampleWork(40, 4, false), (std::vector<int32_t>{10, 10, 10, 10}));
    EXPECT_EQ(planResampleWork(12, 4, false), (std::vector<int32_t>{3, 5, 4}));
    EXPECT_EQ(planResampleWork(12, 4, true), (std::vector<int32_t>{3, 3, 3, 3}));
    EXPECT_EQ(planResampleWork(3, 2, false), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(planResampleWork(30, 1, false), (std::vector<int32_t>{30}));
    EXPECT_TRUE(planResampleWork(0, 4, false).empty());
    resampleWorkerHooks.processors = [] { return 4; };

    // A 6-tile triangle starts workers with bilinear, a 5-tile one does not; with Lanczos 3 tiles do.
    ilOMTiledImage* image = imageOf(64, 64, 4, randomPixels(64, 64, 4, 1));
    struct Case {
        double x1, y1;  // the triangle (0.5, 0.5), (x1, 0.5), (0.5, y1)
        int32_t kind;
        bool threads;
    };
    // One tile row; a triangle reaching x1 spans columns 0 .. floor(x1 / 128).
    const Case cases[] = {
        {600, 120, 1, false},  // 5 tiles
        {700, 120, 1, true},   // 6 tiles
        {200, 120, 3, false},  // 2 tiles with Lanczos
        {300, 120, 3, true},   // 3 tiles with Lanczos
    };
    for (const Case& c : cases) {
        starts = 0;
        resampleWorkerHooks.start = &countingStart;
        const ShaderVertex a{0.5, 0.5, 1, 0, 0}, b{c.x1, 0.5, 1, 64, 0}, d{0.5, c.y1, 1, 0, 64};
        shade(image, box(0, 0, 64, 64), box(0, 0, 900, 128), {a, b, d}, c.kind, 0, true);
        EXPECT_EQ(starts.load() > 0, c.threads) << c.x1 << "," << c.y1 << " kind " << c.kind;
    }
    image->release();
}

TEST_F(PolygonShaderTest, TheClipPolygonSkipsTilesOnTheThreadedPathOnly) {
    ilOMTiledImage* image = imageOf(8, 8, 4, Pixels(8 * 8 * 4, 200));
    const std::vector<omLinear::Point2f> clip{{10, 10}, {100, 10}, {100, 100}, {10, 100}};  // first tile only
    const auto corners = quad(0, 0, 768, 512, 0, 0, 8, 8);
    for (bool threaded : {true, false}) {
        const Pixels out = shade(image, box(0, 0, 8, 8), box(0, 0, 768, 512), corners, 0, 1, threaded, clip);
        EXPECT_EQ(out[0], 200);
        EXPECT_EQ(out[size_t((300 * 768 + 500) * 4)], threaded ? 0 : 200);
    }
    image->release();
}

TEST_F(PolygonShaderTest, SharedDestinationTilesAreCopiedBeforeTheyAreWritten) {
    // The destination shares its tiles with another tiled image (copy-on-write): drawing makes them
    // private, so the other image keeps its pixels. Every tile of the box becomes Filled at prepare.
    ilOMTiledImage* other = imageOf(256, 256, 4, Pixels(256 * 256 * 4, 9));
    ilOMTiledImage* destination = emptyImage(box(0, 0, 256, 256), 4);
    destination->retain();
    {
        omTiledImage::TileContainer& theirs = other->tiledImage().tiles();
        omTiledImage::TileContainer& ours = destination->tiledImage().tiles();
        for (int32_t i = 0; i < 3; ++i)
            ours.node(i) = theirs.node(i);  // tile 3 stays None
    }
    ilImage* src = imageOf(4, 4, 4, Pixels(4 * 4 * 4, 77));
    ilImage* dst = destination;
    PolygonShader shader;
    ASSERT_TRUE(shader.setImages(src, box(0, 0, 4, 4), dst, box(0, 0, 256, 256)));
    shader.prepare(0, 0, false, createResampleFilter(0, 1));
    EXPECT_EQ(destination->tiledImage().countTiles({0, 0, 256, 256}, omTiledImage::TileKind::Filled), 4);
    shader.drawTriangles(quad(0, 0, 256, 256, 0, 0, 4, 4));
    shader.finish();
    EXPECT_EQ(readAll(other, box(0, 0, 256, 256)), Pixels(256 * 256 * 4, 9));
    EXPECT_EQ(readAll(destination, box(0, 0, 256, 256)), Pixels(256 * 256 * 4, 77));
    destination->release();
    other->release();
}

// Prepare leaves the new tile buffers for the drawing threads to fill: every pixel no triangle covers
// keeps what the tile held before (the default pixel, a solid value, its own pixels), however the mesh is
// drawn, including by several threads at once into the same tiles, as the warp engine draws its bands.
TEST_F(PolygonShaderTest, PixelsNoTriangleCoversKeepWhatTheirTileHeld) {
    const ilTile whole = box(0, 0, 512, 384);  // 4 x 3 tiles
    const uint8_t background[4] = {1, 2, 3, 4}, solid[4] = {5, 6, 7, 8};
    const Pixels own = randomPixels(128, 128, 4, 23);
    auto makeDestination = [&](bool blank) {
        auto* image = new ilOMTiledImage(whole, ilPixel(ilUChar, 4, blank ? nullptr : background));
        image->retain();
        if (!blank) {
            image->fillTile(128, 0, 0, 128, 128, 1, solid, nullptr, nullptr);
            image->setTile(256, 128, 0, 128, 128, 1, own.data(), 0, 0, 0, 128, 128, 1, nullptr);
        }
        return image;
    };
    // A jittered grid of small cells over part of the box: no triangle's tile range reaches the last column.
    std::mt19937 random(31);
    std::uniform_real_distribution<double> jitter(-3, 3);
    constexpr int32_t across = 24, down = 18;
    std::vector<ShaderVertex> grid;
    for (int32_t j = 0; j <= down; ++j)
        for (int32_t i = 0; i <= across; ++i)
            grid.push_back({30 + i * 9.0 + jitter(random), 20 + j * 17.0 + jitter(random), 1, i * 0.1, j * 0.1});
    std::vector<std::vector<ShaderVertex>> bands(4);
    for (int32_t j = 0; j < down; ++j) {
        for (int32_t i = 0; i < across; ++i) {
            const ShaderVertex& a = grid[size_t(j * (across + 1) + i)];
            const ShaderVertex& b = grid[size_t(j * (across + 1) + i + 1)];
            const ShaderVertex& c = grid[size_t((j + 1) * (across + 1) + i + 1)];
            const ShaderVertex& d = grid[size_t((j + 1) * (across + 1) + i)];
            bands[size_t(j * 4 / down)].insert(bands[size_t(j * 4 / down)].end(), {a, b, c, a, c, d});
        }
    }
    std::vector<ShaderVertex> mesh;
    for (const auto& band : bands)
        mesh.insert(mesh.end(), band.begin(), band.end());
    // A quad over nine tiles too, so the threaded path takes the mesh.
    const std::vector<ShaderVertex> big = quad(20, 10, 240, 250, 0, 0, 4, 4);
    mesh.insert(mesh.begin(), big.begin(), big.end());

    ThreadsRunner lent(false);
    enum Way { kOneThread, kOwnThreads, kLentWorkers, kBandsAtOnce };
    Pixels covered;
    for (int32_t pass = 0; pass < 5; ++pass) {
        const bool mask = pass == 0;  // the covered pixels: a blank destination, a white source
        const Way way = mask ? kOneThread : Way(pass - 1);
        ilOMTiledImage* destination = makeDestination(mask);
        const Pixels before = readAll(destination, whole);
        destination->retain();
        ilImage* src = imageOf(4, 4, 4, Pixels(4 * 4 * 4, mask ? 255 : 77));
        ilImage* dst = destination;
        imageTaskRunner = way == kLentWorkers ? &lent : nullptr;
        {
            PolygonShader shader;
            ASSERT_TRUE(shader.setImages(src, box(0, 0, 4, 4), dst, whole));
            shader.setThreaded(way == kOwnThreads || way == kLentWorkers);
            shader.prepare(0, 0, false, createResampleFilter(ResampleFilter::kNearest, ResampleFilter::kEdgeClamp));
            if (way == kBandsAtOnce) {
                // Only the bands: the quad would fill their tiles before the threads start.
                std::vector<std::thread> threads;
                for (size_t k = 0; k < bands.size(); ++k)
                    threads.emplace_back([&, k] {
                        for (size_t t = 0; t + 2 < bands[k].size(); t += 3)
                            shader.drawTriangle(bands[k][t], bands[k][t + 1], bands[k][t + 2]);
                    });
                for (std::thread& t : threads)
                    t.join();
                shader.drawTriangles(big);
            } else {
                shader.drawTriangles(mesh);
            }
            shader.finish();
        }
        imageTaskRunner = nullptr;
        const Pixels after = readAll(destination, whole);
        destination->release();
        if (mask) {
            covered = after;
            continue;
        }
        size_t drawn = 0, kept = 0;
        for (size_t i = 0; i < after.size(); i += 4) {
            const bool in = covered[i] == 255;
            drawn += in, kept += !in;
            for (size_t c = 0; c < 4; ++c)
                ASSERT_EQ(after[i + c], in ? 77 : before[i + c]) << "way " << way << " pixel " << i / 4;
        }
        EXPECT_GT(drawn, 40000u);
        EXPECT_GT(kept, 40000u);
    }
}

TEST_F(PolygonShaderTest, TheReadersBlocksSampleAsItsSingleTaps) {
    // Samples through the tile reader's blocks equal those through single taps, across tile borders,
    // solid tiles and the source's edges, in every edge mode, for every filter that reads blocks.
    for (int32_t bpp : {1, 4}) {
        ilOMTiledImage* image = imageOf(300, 260, bpp, randomPixels(300, 260, bpp, 13));
        const uint8_t solid[4] = {1, 2, 3, 4};
        image->fillTile(128, 128, 0, 128, 128, 1, solid, nullptr, nullptr);
        const omTiledImage::Image& tiled = image->tiledImage();
        const omTiledImage::Rect source{0, 0, 300, 260};
        TypedPixelReader<unsigned int> reader4(tiled, source);
        TypedPixelReader<unsigned char> reader1(tiled, source);
        const ResamplePixelReader* reader = bpp == 4 ? static_cast<const ResamplePixelReader*>(&reader4) : &reader1;
        struct SingleTaps final : ResamplePixelReader {
            const ResamplePixelReader* inner;
            const void* pixelAt(int32_t x, int32_t y) const override { return inner->pixelAt(x, y); }
        } single;
        single.inner = reader;
        std::mt19937 random(2);
        std::uniform_real_distribution<double> position(-3.0, 303.0);
        for (int32_t kind : {1, 2, 3, 33}) {
            for (int32_t edge : {0, 1, 2}) {
                ResampleFilter* blocks = createResampleFilter(kind == 33 ? 3 : kind, edge);
                ResampleFilter* taps = createResampleFilter(kind == 33 ? 3 : kind, edge);
                if (kind == 33) {
                    blocks->setWindow(9, 9);
                    taps->setWindow(9, 9);
                }
                ASSERT_TRUE(blocks->begin(reader, 0, 0, 300, 260));
                ASSERT_TRUE(taps->begin(&single, 0, 0, 300, 260));
                for (int32_t i = 0; i < 4000; ++i) {
                    const double u = i < 400 ? 127.5 + (i % 20) * 0.05 : position(random);
                    const double v = i < 400 ? 127.5 + (i / 20) * 0.05 : position(random) * 260 / 300;
                    uint32_t a = 0, b = 0;
                    uint8_t c = 0, d = 0;
                    if (bpp == 4) {
                        blocks->sample4(a, u, v);
                        taps->sample4(b, u, v);
                    } else {
                        blocks->sample1(c, u, v);
                        taps->sample1(d, u, v);
                    }
                    ASSERT_EQ(a, b) << "kind " << kind << " at " << u << "," << v;
                    ASSERT_EQ(c, d) << "kind " << kind << " at " << u << "," << v;
                }
                blocks->release();
                taps->release();
            }
        }
        image->release();
    }
}

TEST_F(PolygonShaderTest, SpansThroughTheTileGridSampleAsSinglePositions) {
    // A span of positions stepped along a row equals one sample per position through single taps: across
    // tile borders, a one-value tile, the source's edges and beyond, in every edge mode.
    for (int32_t bpp : {1, 4}) {
        ilOMTiledImage* image = imageOf(300, 260, bpp, randomPixels(300, 260, bpp, 17));
        const uint8_t solid[4] = {9, 8, 7, 6};
        image->fillTile(128, 0, 0, 128, 128, 1, solid, nullptr, nullptr);
        const omTiledImage::Image& tiled = image->tiledImage();
        const omTiledImage::Rect source{0, 0, 300, 260};
        TypedPixelReader<unsigned int> reader4(tiled, source);
        TypedPixelReader<unsigned char> reader1(tiled, source);
        const ResamplePixelReader* reader = bpp == 4 ? static_cast<const ResamplePixelReader*>(&reader4) : &reader1;
        struct SingleTaps final : ResamplePixelReader {
            const ResamplePixelReader* inner;
            const void* pixelAt(int32_t x, int32_t y) const override { return inner->pixelAt(x, y); }
        } single;
        single.inner = reader;
        std::mt19937 random(5);
        std::uniform_real_distribution<double> position(-6.0, 306.0), step(-1.7, 1.7);
        // Kinds 3 and 4: the bicubic and bilinear spans once more on their SSE2 forms.
        for (int32_t kind : {0, 1, 2, 3, 4}) {
            const int32_t filterKind = kind == 3 ? 2 : kind == 4 ? 1 : kind;
            for (int32_t edge : {0, 1, 2}) {
                resampleSse2Only = kind >= 3;
                ResampleFilter* spans = createResampleFilter(filterKind, edge);
                ResampleFilter* taps = createResampleFilter(filterKind, edge);
                ASSERT_TRUE(spans->begin(reader, 0, 0, 300, 260));
                ASSERT_TRUE(taps->begin(&single, 0, 0, 300, 260));
                // The last spans start far outside, at the index limit and at NaN, and step across.
                const double far[4][4] = {{-1073741830.0, 5, 1e7, 0}, {1073741820.0, 7, 1.5, 0.25},
                                          {std::nan(""), 3, 1, 0}, {-2.5, -1e300, 0.5, 1e298}};
                for (int32_t i = 0; i < 304; ++i) {
                    double u0 = position(random), v0 = position(random) * 260 / 300;
                    double du = i % 3 == 0 ? 1.0 : step(random), dv = i % 3 == 0 ? 0.0 : step(random) * 0.3;
                    if (i >= 300)
                        u0 = far[i - 300][0], v0 = far[i - 300][1], du = far[i - 300][2], dv = far[i - 300][3];
                    Pixels got(size_t(200 * bpp), 0x55), want(size_t(200 * bpp), 0x55);
                    if (bpp == 4)
                        spans->sampleSpan4(got.data(), 200, u0, v0, du, dv);
                    else
                        spans->sampleSpan1(got.data(), 200, u0, v0, du, dv);
                    double u = u0, v = v0;
                    for (int32_t k = 0; k < 200; ++k, u += du, v += dv) {
                        if (bpp == 4) {
                            uint32_t value;
                            taps->sample4(value, u, v);
                            std::memcpy(want.data() + 4 * k, &value, 4);
                        } else {
                            taps->sample1(want[size_t(k)], u, v);
                        }
                    }
                    ASSERT_EQ(got, want) << "kind " << kind << " edge " << edge << " from " << u0 << "," << v0;
                }
                spans->release();
                taps->release();
            }
        }
        resampleSse2Only = false;
        image->release();
    }
}

TEST_F(PolygonShaderTest, DebugDrawingMarksEdgesInsideTheDestinationOnly) {
    ilImage* src = imageOf(8, 8, 4, Pixels(8 * 8 * 4, 50));
    ilOMTiledImage* destination = emptyImage(box(0, 0, 100, 100), 4);
    destination->retain();
    ilImage* dst = destination;
    PolygonShader shader(true);
    ASSERT_TRUE(shader.setImages(src, box(0, 0, 8, 8), dst, box(0, 0, 100, 100)));
    shader.prepare(0, 0, false, createResampleFilter(0, 1));
    // The triangle reaches beyond the box: its edges are drawn where they lie inside.
    const ShaderVertex a{10.5, 10.5, 1, 0, 0}, b{150.5, 10.5, 1, 8, 0}, c{10.5, 60.5, 1, 0, 8};
    shader.drawTriangle(a, b, c);
    shader.finish();
    const Pixels out = readAll(destination, box(0, 0, 100, 100));
    uint32_t edge, inside;
    std::memcpy(&edge, &out[size_t((10 * 100 + 40) * 4)], 4);
    std::memcpy(&inside, &out[size_t((20 * 100 + 20) * 4)], 4);
    EXPECT_EQ(edge, 0xffff0000u);
    EXPECT_EQ(inside, 0x32323232u);
    destination->release();
}

TEST_F(PolygonShaderTest, ImagesThatAreNotTiledAreRefused) {
    ilImage* src = new ilOMTiledImage(box(0, 0, 4, 4), ilPixel());
    src->retain();
    ilImage* dst = nullptr;
    PolygonShader shader;
    EXPECT_FALSE(shader.setImages(src, box(0, 0, 4, 4), dst, box(0, 0, 4, 4)));
    EXPECT_EQ(src, nullptr);
    shader.prepare(0, 0, false, nullptr);
    shader.drawTriangles(quad(0, 0, 4, 4, 0, 0, 4, 4));  // nothing to draw into, nothing happens
    shader.finish();
}

}  // namespace
