// The rasterisation tables against their worked values, the vector mask kernels against the plain ones,
// the bilinear samplers, and the stamp image cache's order and bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "BrushRendering/StampImageCache.h"
#include "BrushRendering/StampKernels.h"
#include "Image/Memory/KVMemoryImg.h"

namespace {

using namespace npc;

class StampTables : public testing::Test {
protected:
    static void SetUpTestSuite() {
        buildGaussianTable();
        buildCoverageTable();
    }
};

TEST_F(StampTables, FalloffFollowsTheWorkedValues) {
    buildFalloffTable(20.0f, 1.0f);  // b = 17, c = 272, end = 320
    const uint8_t* f = falloffTable();
    for (int i = 0; i < 272; ++i) {
        ASSERT_EQ(f[i], 255) << i;
    }
    EXPECT_GE(f[272], 250);
    EXPECT_LE(f[319], 1);
    for (int i = 273; i < 320; ++i) {
        ASSERT_LE(f[i], f[i - 1]) << i;
    }
    for (int i = 320; i < kFalloffSize; ++i) {
        ASSERT_EQ(f[i], 0) << i;
    }

    buildFalloffTable(20.0f, 0.0f);  // no solid core
    EXPECT_EQ(f[0], 255);
    EXPECT_LT(f[100], 255);
    EXPECT_EQ(f[320], 0);

    buildFalloffTable(0.0625f, 1.0f);  // end 1, c 0, s 0
    EXPECT_EQ(f[0], 255);
    EXPECT_EQ(f[1], 0);
    EXPECT_EQ(std::accumulate(f, f + kFalloffSize, 0), 255);

    // The largest dab a soft brush draws (511 × 1.3, raised to 665) has its whole fall in the table; a
    // larger request is held to it. (The last entries of a long fall sample past the Gaussian's end: 0.)
    static_assert(665 * 16 < kFalloffSize);
    buildFalloffTable(650.0f, 0.0f);
    EXPECT_GT(f[650 * 16 - 4], 0);
    EXPECT_EQ(f[650 * 16], 0);
    buildFalloffTable(5000.0f, 0.0f);
    EXPECT_GT(f[665 * 16 - 4], 0);
    EXPECT_EQ(f[665 * 16], 0);
    // The mask kernels read no entry past the table for any radius.
    std::vector<uint8_t> rows(64 * 2, 255);
    const omLinear::Affine2f far(1, 0, 0, 1, 5000.0f, 0.0f);
    stampMaskKernel(rows.data(), 64, 2, 64, 0, 0, 5000.0f, far);
    stampMaskKernelPlain(rows.data(), 64, 2, 64, 0, 0, 5000.0f, far);
    EXPECT_EQ(rows[0], f[kFalloffSize - 1]);
}

TEST_F(StampTables, CoverageAndSmallRadius) {
    const auto* count = coverageTable();
    for (int i = 0; i < kCoverageRows; ++i) {
        EXPECT_EQ(std::accumulate(count[i], count[i] + kCoverageBins, 0), 256) << i;
    }
    EXPECT_GT(count[0][10], 0);
    EXPECT_EQ(std::accumulate(count[0] + 11, count[0] + kCoverageBins, 0), 0);

    // Below one pixel the sub-sample average; above, the one-pixel box filter. Both end within 8
    // sixteenths past the radius.
    for (float r : {0.5f, 1.0f, 3.0f, 7.5f}) {
        buildFalloffTable(r, 1.0f);
        buildSmallRadiusTable(r);
        const uint8_t* a = smallRadiusTable();
        const int n = static_cast<int>(r * 16.0f);
        EXPECT_GT(a[0], 0) << r;
        for (int i = std::min(n + 8, kSmallRadiusSize); i < kSmallRadiusSize; ++i) {
            ASSERT_EQ(a[i], 0) << r << " at " << i;
        }
    }
}

TEST_F(StampTables, VectorMaskKernelsEqualThePlainOnes) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int trial = 0; trial < 40; ++trial) {
        const float radius = 0.1f + std::fabs(unit(rng)) * (trial % 2 ? 60.0f : 7.9f);
        const float hardness = std::fabs(unit(rng));
        buildFalloffTable(radius, hardness);
        buildSmallRadiusTable(radius);
        omLinear::Affine2f t;
        t.scale(1.0f / (0.2f + std::fabs(unit(rng))), 1.0f);
        t.rotate(unit(rng) * 3.0f);
        t.translate(-radius - 1.3f * unit(rng), -radius + unit(rng));
        const int w = 1 + trial * 3;
        const int h = 5;
        std::vector<uint8_t> plain(static_cast<std::size_t>(w) * h), vector(plain.size());
        stampMaskKernelPlain(plain.data(), w, h, w, 0, 2, radius, t);
        stampMaskKernel(vector.data(), w, h, w, 0, 2, radius, t);
        ASSERT_EQ(plain, vector) << "falloff, trial " << trial;
        if (radius < 8.0f) {
            stampMaskKernelSmallPlain(plain.data(), w, h, w, 0, 2, radius, t);
            stampMaskKernelSmall(vector.data(), w, h, w, 0, 2, radius, t);
            ASSERT_EQ(plain, vector) << "small, trial " << trial;
        }
    }
}

TEST_F(StampTables, BilinearSamplersReadThePaddedGrid) {
    const uint8_t shape[4] = {255, 0, 0, 255};  // 2 × 2
    BilinearPad8 pad;
    padForBilinear8(shape, 2, 2, 2, pad);
    ASSERT_EQ(pad.records.size(), 9u);
    EXPECT_EQ(pad.records[4], 0xFF0000FFu);  // record (1, 1): p(0,0), p(1,0), p(0,1), p(1,1)
    EXPECT_EQ(pad.records[0], 0xFF000000u);  // only p(0, 0), in the last byte

    // Identity transform: pixel (i, r) samples at (i, r); the border and outside give 0.
    std::vector<uint8_t> mask(4 * 4, 200);
    stampShapeKernel(mask.data(), 4, 4, 4, 0, 0, pad, omLinear::Affine2f());
    EXPECT_EQ(mask[0], 0);           // P = (0, 0): on the border
    EXPECT_EQ(mask[1 * 4 + 1], 200); // record (1, 1) at weight 0: p(0, 0) = 255 keeps the mask
    EXPECT_EQ(mask[1 * 4 + 2], 0);   // p(1, 0) = 0 clears it
    EXPECT_EQ(mask[3 * 4 + 3], 0);   // P = (3, 3) = w + 1: outside

    const uint32_t colour[1] = {0x80402010u};
    BilinearPad32 cpad;
    padForBilinear32(colour, 1, 1, 1, cpad);
    std::vector<uint32_t> out(3 * 3, 7);
    omLinear::Affine2f half;
    half.translate(0.5f, 0.5f);  // P = (i + 0.5, r + 0.5)
    stampColorKernel(out.data(), 3, 3, 3, 0, 0, cpad, half);
    EXPECT_EQ(out[0], 0x20100804u);  // a quarter of the pixel: every channel divided by 4
    EXPECT_EQ(out[2 * 3 + 2], 0u);   // outside
}

// ---- Stamp image cache ----

std::shared_ptr<StampImageCacheItem> item(int side) {
    auto it = std::make_shared<StampImageCacheItem>();
    it->mask = om::RefPtr<ilImage>(new ilKVMemoryImg(side, side, 1, 1, ilUChar, ilInterleaved));
    it->mask->validate();
    return it;
}

TEST(StampImageCache, LeastRecentlyUsedOrderAndBounds) {
    StampImageCache cache(1 << 20);
    EXPECT_FALSE(cache.lookup(1));
    cache.insert(item(16), 1);
    cache.insert(item(16), 2);
    EXPECT_EQ(cache.totalBytes(), 512);
    EXPECT_EQ(cache.leastRecent()->key, 1u);
    ASSERT_TRUE(cache.lookup(1));
    EXPECT_EQ(cache.leastRecent()->key, 2u);
    EXPECT_EQ(cache.mostRecent()->key, 1u);

    cache.setMaxItems(2);  // at most max − 1 remain
    EXPECT_EQ(cache.itemCount(), 1);
    EXPECT_FALSE(cache.lookup(2));
    cache.setMaxItems(8192);

    cache.insert(item(2048), 3);  // 4 MiB: evicted by its own insert, and so is everything older
    EXPECT_EQ(cache.itemCount(), 0);
    EXPECT_EQ(cache.totalBytes(), 0);

    cache.clear();
    StampImageCache big(1 << 30);
    for (uint64_t k = 0; k < 8192; ++k) {
        big.insert(item(1), k);
    }
    EXPECT_EQ(big.itemCount(), 8191);
    EXPECT_FALSE(big.lookup(0));
    EXPECT_TRUE(big.lookup(1));
    big.clear();
    EXPECT_EQ(big.itemCount(), 0);
    EXPECT_EQ(big.totalBytes(), 0);
    EXPECT_FALSE(big.lookup(1));
}

// Random inserts, lookups, erases, evictions and limit changes on keys that crowd the table, against a
// plain model of the same rules (a map and a recency list): the same items answer, in the same order, with
// the same counts.
TEST(StampImageCache, RandomUseAgreesWithAMapAndARecencyList) {
    std::mt19937 random(9);
    StampImageCache cache(40000);
    std::vector<std::pair<uint64_t, StampImageCacheItem*>> model;  // most recent first
    int32_t modelBytes = 0;
    int32_t budget = 40000, maxItems = StampImageCache::kDefaultMaxItems;
    const auto find = [&](uint64_t key) {
        return std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.first == key; });
    };
    const auto trim = [&] {
        while ((modelBytes > budget || int32_t(model.size()) >= maxItems) && !model.empty()) {
            modelBytes -= model.back().second->byteSize();
            model.pop_back();
        }
    };
    std::vector<std::shared_ptr<StampImageCacheItem>> alive;  // keeps the model's items valid
    for (int step = 0; step < 20000; ++step) {
        // Keys from a few hundred values, many of them a multiple of a large power of two apart.
        const uint64_t key = (random() % 2 == 0 ? uint64_t(random() % 300) : uint64_t(random() % 40) << 40);
        switch (random() % 10) {
        case 0: case 1: case 2: case 3: {
            auto it = item(4 + int(random() % 12));
            alive.push_back(it);
            cache.insert(it, key);
            if (find(key) == model.end()) {
                model.insert(model.begin(), {key, it.get()});
                modelBytes += it->byteSize();
                trim();
            }
            break;
        }
        case 4: case 5: case 6: {
            const auto got = cache.lookup(key);
            const auto at = find(key);
            ASSERT_EQ(got.get(), at == model.end() ? nullptr : at->second) << step;
            if (at != model.end()) {
                std::rotate(model.begin(), at, at + 1);
            }
            break;
        }
        case 7:
            cache.erase(key);
            if (const auto at = find(key); at != model.end()) {
                modelBytes -= at->second->byteSize();
                model.erase(at);
            }
            break;
        case 8: {
            const auto popped = cache.popLeastRecent();
            ASSERT_EQ(popped.get(), model.empty() ? nullptr : model.back().second) << step;
            if (!model.empty()) {
                modelBytes -= model.back().second->byteSize();
                model.pop_back();
            }
            break;
        }
        case 9:
            if (random() % 8 == 0) {
                cache.clear();
                model.clear();
                modelBytes = 0;
            } else if (random() % 2 == 0) {
                maxItems = 2 + int32_t(random() % 400);
                cache.setMaxItems(maxItems);
                trim();
            } else {
                budget = 2000 + int32_t(random() % 60000);
                cache.setBudget(budget);
                trim();
            }
            break;
        }
        ASSERT_EQ(cache.itemCount(), int32_t(model.size())) << step;
        ASSERT_EQ(cache.totalBytes(), modelBytes) << step;
        const StampImageCacheItem* walk = cache.mostRecent();
        for (const auto& [k, entry] : model) {
            ASSERT_EQ(walk, entry) << step;
            walk = walk->lessRecent;
        }
        ASSERT_EQ(walk, nullptr) << step;
        if (alive.size() > 4096) {
            alive.erase(alive.begin(), alive.begin() + 2048);  // the cache holds what the model still names
        }
    }
}

TEST(StampImageCache, KeysHoldGeometryOnlyAndSaturate) {
    DrawStampParams a{50.0f, 20.5f, 12.0f, 1.0f, 1.0f, 30.0f, 1.0f, 1.0f, 1.0f};
    DrawStampParams b = a;
    b.flow = 0.2f;
    b.opacity = 0.1f;
    EXPECT_EQ(StampImageCache::keyOf(a), StampImageCache::keyOf(b));
    EXPECT_EQ(StampImageCache::keyOf(a), (uint64_t{192} << 48) | (uint64_t{30} << 32) | (uint64_t{160} << 24) |
                                             (uint64_t{160} << 16) | (uint64_t{0} << 8) | 8u);
    // Scales of 4 and more (or below −4) stay inside their own field.
    b = a;
    b.scaleX = 7.0f;
    DrawStampParams c = a;
    c.scaleX = 5.0f;
    EXPECT_EQ(StampImageCache::keyOf(b) >> 32, StampImageCache::keyOf(a) >> 32);
    EXPECT_EQ(StampImageCache::keyOf(b), StampImageCache::keyOf(c));  // told apart by the stored dab
    c.scaleX = -9.0f;
    EXPECT_EQ((StampImageCache::keyOf(c) >> 24) & 255, 0u);
}

}  // namespace
