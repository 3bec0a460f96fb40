#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "BrushRendering/ImageTaskRunner.h"
#include "BrushRendering/WorkerPool.h"
#include "Image/Adjust/ConvolutionImg.h"

namespace {

using npc::WorkerPool;
using npc::WorkerPoolTaskRunner;

TEST(ImageTaskRunner, EveryCallRunsBeforeRunReturnsEvenOnAStoppedPool) {
    WorkerPool running;
    running.start(3);
    WorkerPool stopped;
    for (WorkerPool* pool : {&running, &stopped}) {
        WorkerPoolTaskRunner runner(*pool);
        EXPECT_EQ(runner.threads(), pool == &running ? 3 : 1);
        std::atomic<int> calls{0};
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
            uint32_t s = 7;
            for (size_t i = 0; i < count; ++i) {
                s = s * 1664525u + 1013904223u;
                bytes[i] = static_cast<uint8_t>(s >> 24);
            }
            image->passes = 2;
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

}  // namespace
