/*
 * Checks that image work spread over a worker pool ends up the same as work done on one thread.
 * The first test covers the runner itself. The other two do the same blur or drawing twice, first
 * with imageTaskRunner null and then with it pointing at a pool-backed runner, and compare the
 * outputs. These switches are globals, so each comparison sets them before the work and clears
 * them while the local runner they point to still exists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <vector>

#include "Base/Thread/Thread.h"
#include "BrushRendering/ImageTaskRunner.h"
#include "BrushRendering/tests/CountingTaskRunner.h"
#include "BrushRendering/WorkerPool.h"
#include "Image/Adjust/ConvolutionImg.h"
#include "Image/Resample/PolygonShaderWorkers.h"
#include "Image/Smart/SmartImage.h"

namespace {

using npc::WorkerPool;
using npc::WorkerPoolTaskRunner;

TEST(ImageTaskRunner, EveryCallRunsBeforeRunReturnsEvenOnAStoppedPool) {
    WorkerPool running;
    running.start(3);
    WorkerPool stopped;
    for (WorkerPool* pool : {&running, &stopped}) {
        WorkerPoolTaskRunner runner(*pool);
        // A pool that was never started still counts as one thread, and run must complete all five
        // calls there too.
        EXPECT_EQ(runner.threads(), pool == &running ? 3 : 1);
        std::atomic<int> calls{0};
        // The lambda captures nothing, so the counter travels through the context pointer; it is
        // atomic because calls may overlap on several workers.
        runner.run(5, [](void* c) { static_cast<std::atomic<int>*>(c)->fetch_add(1); }, &calls);
        EXPECT_EQ(calls.load(), 5);
    }
    running.stop();
}

// The fast blur spread over the lent workers gives the pixels of one thread, for both channel counts and
// two passes.
TEST(ImageTaskRunner, TheFastBlurOnThePoolMatchesOneThread) {
    WorkerPool pool;
    pool.start(4);
    WorkerPoolTaskRunner runner(pool);
    for (int32_t c : {1, 4}) {
        std::vector<uint8_t> results[2];
        for (int k = 0; k < 2; ++k) {
            om::RefPtr<ilConvolutionImg> image(new ilConvolutionImg(1000, 600, 1, c, ilUChar, ilInterleaved));
            image->validate();
            auto* bytes = static_cast<uint8_t*>(image->pixelData);
            const size_t count = size_t(1000) * 600 * size_t(c);
            // Restarting the generator from the same seed gives both runs identical input.
            uint32_t s = 7;
            for (size_t i = 0; i < count; ++i) {
                s = s * 1664525u + 1013904223u;
                bytes[i] = static_cast<uint8_t>(s >> 24);
            }
            image->passes = 2;
            // Static, so that the captureless lambda below can read it. The second run asks for 5
            // threads, one more than the pool was started with.
            static int32_t chosen;
            chosen = k == 0 ? 1 : 5;
            convolutionThreads = [] { return chosen; };
            imageTaskRunner = k == 0 ? nullptr : &runner;
            image->convolve(ConvolutionKernel(-1, 6, 1.0f / 3));
            results[k].assign(bytes, bytes + count);
        }
        convolutionThreads = nullptr;
        imageTaskRunner = nullptr;
        EXPECT_EQ(results[0], results[1]) << c;
    }
    pool.stop();
}

// Start hook that refuses every worker with an error, leaving the drawing to the calling thread.
omUtil::Error declineWorker(omThread::Thread&) {
    return omUtil::Error(1, "%s", "one thread");
}


// A smart image drawn scaled, rotated and moved into a view, as the canvas draws a transformed layer: on
// the lent workers it gives the bytes of the calling thread alone, for every filter, with and without the
// reduced pass, on random transforms.
TEST(ImageTaskRunner, TransformedDrawingOnThePoolMatchesOneThread) {
    WorkerPool pool;
    pool.start(4);
    WorkerPoolTaskRunner lent(pool);
    qs_test::CountingTaskRunner runner(lent);
    constexpr int32_t w = 600, h = 460, viewW = 700, viewH = 520;
    std::mt19937 random(29);
    std::vector<uint32_t> pixels(size_t(w) * h);
    for (uint32_t& p : pixels)
        p = uint32_t(random());
    om::RefPtr<ilSmartImage> layer(new ilSmartImage(ilPixel()));
    layer->setTile(0, 0, 0, w, h, 1, pixels.data(), 0, 0, 0, w, h, 1, nullptr);
    std::uniform_real_distribution<float> scale(0.3f, 2.5f), angle(0.0f, 360.0f), shift(-200.0f, 350.0f);
    for (int32_t round = 0; round < 8; ++round) {
        const float sx = scale(random), sy = round % 3 == 0 ? sx : scale(random);
        layer->setTransform(sx, sy, angle(random), w / 2.0f, h / 2.0f);
        // The two filters stay one step apart: round 3 pairs minify 3 with magnify 0, and eight
        // rounds use each value twice.
        layer->setMinifyFilter(round % 4);
        layer->setMagnifyFilter((round + 1) % 4);
        // Of rounds 0 to 7 only round 4 gets the reduction of 2.
        const float tx = shift(random), ty = shift(random), reduction = round % 5 == 4 ? 2.0f : 1.0f;
        std::vector<uint32_t> views[2];
        for (int k = 0; k < 2; ++k) {
            resampleWorkerHooks.start = k == 0 ? &declineWorker : nullptr;
            imageTaskRunner = k == 0 ? nullptr : &runner;
            om::RefPtr<ilSmartImage> view(new ilSmartImage(ilPixel()));
            int32_t ox = 0, oy = 0;
            layer->transformWholeInto(view.get(), {0, 0, 0, viewW, viewH, 1}, 0, 0, tx, ty, ox, oy, nullptr,
                                      reduction, false);
            // The window reaches 150 pixels past the view on each side, 1000 by 820 in all, so
            // stray drawing outside the view is compared too.
            views[k].assign(size_t(viewW + 300) * (viewH + 300), 0xDEADBEEFu);
            view->getTile(-150, -150, 0, viewW + 300, viewH + 300, 1, views[k].data(), -150, -150, 0, viewW + 300,
                          viewH + 300, 1, nullptr);
        }
        resampleWorkerHooks.start = nullptr;
        imageTaskRunner = nullptr;
        EXPECT_TRUE(views[0] == views[1]) << "round " << round;
        // Two all-zero views would also be equal, so a minimum of nonzero words is required.
        EXPECT_GT(std::count_if(views[1].begin(), views[1].end(), [](uint32_t p) { return p != 0; }), 10000);
    }
    EXPECT_GE(runner.runs, 6);  // most rounds reach the lent workers
    pool.stop();
}

}  // namespace
