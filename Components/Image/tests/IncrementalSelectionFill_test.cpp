// The incremental lasso fill: batches against one call, the replaced closing edge, the quality switch and
// the coverage rows of a small triangle.

#include <gtest/gtest.h>

#include <cmath>

#include "Image/Masks/IncrementalSelectionFill.h"
#include "MaskFixtures.h"

using namespace maskfixtures;

namespace {

omArrayOf<LassoPoint> points(const std::vector<std::pair<int32_t, int32_t>>& xy, size_t from = 0,
                             size_t to = SIZE_MAX) {
    omArrayOf<LassoPoint> out;
    for (size_t i = from; i < std::min(to, xy.size()); ++i) {
        LassoPoint p;
        p.x = xy[i].first;
        p.y = xy[i].second;
        out.append(p);
    }
    return out;
}

struct Lasso {
    om::RefPtr<ilSmartImage> target = newMask();
    om::RefPtr<Masking::IncrementalSelectionFillGenerator> generator;
    Lasso() {
        ilImage* holder = target.get();
        holder->retain();
        generator = new Masking::IncrementalSelectionFillGenerator(holder, 1);
    }
};

std::vector<std::pair<int32_t, int32_t>> wobblyLoop(int32_t n, double radius, double cx, double cy) {
    std::vector<std::pair<int32_t, int32_t>> xy;
    for (int32_t i = 0; i < n; ++i) {
        const double t = 2 * M_PI * i / n;
        const double r = radius * (1 + 0.2 * std::sin(5 * t));
        xy.emplace_back(static_cast<int32_t>(cx + r * std::cos(t)), static_cast<int32_t>(cy + r * std::sin(t)));
    }
    return xy;
}

TEST(IncrementalSelectionFill, BatchesEndAsOneCallDoes) {
    for (const double radius : {60.0, 700.0}) {  // full quality throughout, and lowered during the stroke
        const auto xy = wobblyLoop(400, radius, radius * 1.3, radius * 1.3);
        Lasso batched, once;
        for (size_t i = 0; i < xy.size(); i += 10)
            batched.generator->update(points(xy, i, i + 10), 0);
        once.generator->update(points(xy), 0);
        EXPECT_EQ(batched.generator->fullQuality, once.generator->fullQuality);
        if (batched.generator->fullQuality == 0) {
            // While the quality is lowered each update copies only the rows it wrote: the target still
            // holds the whole coverage.
            const ilTile all{-10, -10, 0, static_cast<int32_t>(radius * 2.7), static_cast<int32_t>(radius * 2.7), 1};
            EXPECT_EQ(readBox(batched.target.get(), all), readBox(batched.generator->coverage.get(), all));
        }
        const ilTile endBatched = batched.generator->update({}, 1);
        once.generator->update({}, 1);
        EXPECT_EQ(batched.generator->fullQuality, 1);
        const ilTile box{0, 0, 0, static_cast<int32_t>(radius * 2.7), static_cast<int32_t>(radius * 2.7), 1};
        const std::vector<uint8_t> a = readBox(batched.target.get(), box), b = readBox(once.target.get(), box);
        int32_t differing = 0, worst = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            differing += a[i] != b[i];
            worst = std::max(worst, std::abs(a[i] - b[i]));
        }
        EXPECT_EQ(differing, 0) << radius << " worst " << worst;
        EXPECT_GT(sum(a), 255 * 3 * radius * radius);
        if (radius > 100)
            EXPECT_FALSE(endBatched.isEmpty());  // the final call rendered everything again
        else
            EXPECT_TRUE(endBatched.nx == 0 && endBatched.ny == 0);
    }
    EXPECT_EQ(SmartImageCache::fault(), 0);
}

TEST(IncrementalSelectionFill, SinglePointUpdatesDifferOnlyInSoftenedEdgePixels) {
    // A render starts one row above its new edges, so softening values that an earlier update wrote in a
    // column beside a span end, above that row, stay as they were when the column changes below.
    const auto xy = wobblyLoop(400, 60, 78, 78);
    Lasso batched, once;
    for (size_t i = 0; i < xy.size(); ++i)
        batched.generator->update(points(xy, i, i + 1), 0);
    once.generator->update(points(xy), 0);
    const ilTile box{0, 0, 0, 160, 160, 1};
    const std::vector<uint8_t> a = readBox(batched.target.get(), box), b = readBox(once.target.get(), box);
    int32_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        differing += a[i] != b[i];
        EXPECT_TRUE(a[i] == b[i] || (a[i] != 255 && b[i] != 255)) << i % 160 << "," << i / 160;
    }
    EXPECT_LT(differing, 40);
}

TEST(IncrementalSelectionFill, NewPointsReplaceTheClosingEdge) {
    Lasso lasso;
    const ilTile first = lasso.generator->update(points({{5, 5}}), 0);
    EXPECT_TRUE(first.nx == 0 && first.ny == 0 && first.nz == 1);  // one point: only a horizontal edge
    lasso.generator->update(points({{40, 5}, {40, 60}}), 0);
    EXPECT_GT(at(lasso.target.get(), 30, 20), 200);  // inside the triangle closed back to (5, 5)
    // Going on down and back left: the old closing edge's triangle is now inside the square.
    const ilTile changed = lasso.generator->update(points({{5, 60}}), 0);
    EXPECT_LE(changed.y, 6);
    EXPECT_GE(changed.y + changed.ny, 60);
    EXPECT_GT(at(lasso.target.get(), 10, 50), 200);
    // A closing edge that moved away leaves its rows cleared.
    Lasso back;
    back.generator->update(points({{0, 0}, {50, 0}, {50, 50}}), 0);
    EXPECT_GT(at(back.target.get(), 40, 30), 200);
    back.generator->update(points({{50, 0}}), 0);
    EXPECT_EQ(at(back.target.get(), 40, 30), 0);
}

TEST(IncrementalSelectionFill, TriangleRowsAndTheQualitySwitch) {
    om::RefPtr<ilSmartImage> target = newMask();
    ilImage* holder = target.get();
    holder->retain();
    om::RefPtr<Masking::IncrementalSelectionFillGenerator> plain(new Masking::IncrementalSelectionFillGenerator(holder, 0));
    plain->update(points({{0, 0}, {10, 10}, {0, 10}}), 0);
    const std::vector<uint8_t> rows = readBox(plain->coverage.get(), {-2, 0, 0, 14, 11, 1});
    for (int32_t y = 0; y <= 10; ++y)
        for (int32_t x = -2; x < 12; ++x)
            EXPECT_EQ(rows[y * 14 + x + 2], x >= 0 && x < y && y < 10 ? 255 : 0) << x << "," << y;

    Lasso wide;
    wide.generator->update(points({{0, 0}, {1001, 0}, {1001, 1000}}), 0);
    EXPECT_EQ(wide.generator->fullQuality, 0);
    const ilTile all = wide.generator->update({}, 1);
    EXPECT_EQ(wide.generator->fullQuality, 1);
    EXPECT_GE(all.nx, 1001);
}

}  // namespace
