// Strokes drawn in runs of dabs: every form of stroke (direct, stroke image at half opacity, inside a
// selection, four-fold symmetry, the eraser) gives the pixels of the same stroke drawn dab by dab, point
// by point and in one batch of points, and undoes to the pixels from before; a resting pen shows its
// waiting dabs after the run delay, and an area past the refresh threshold shows them at once; the display
// never reads the layer while streamed dabs are still being drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "BrushRendering/StampRenderer.h"
#include "BrushRendering/StampRuns.h"
#include "BrushRendering/StrokeSymmetry.h"
#include "BrushRendering/WorkerPool.h"
#include "StrokeFixture.h"

namespace {

using namespace strokefixture;

class StrokeRuns : public StrokeStack {
protected:
    void TearDown() override {
        pm.strokeRunsEnabled = true;
        StrokeStack::TearDown();
    }

    // A wavy stroke of overlapping soft dabs at two radii, point by point or as one batch.
    void wavyStroke(bool batch) {
        std::vector<npc::DrawStampParams> points;
        for (int i = 0; i <= 40; ++i) {
            const float x = 20.0f + 5.5f * float(i);
            npc::DrawStampParams p = point(x, 128.0f + 50.0f * std::sin(float(i) / 5.0f), i < 20 ? 30.0f : 12.0f);
            p.flow = 0.4f + 0.015f * float(i);
            points.push_back(p);
        }
        pm.BeginBrushStroke();
        if (batch) {
            pm.AddBrushStrokePoints(points.data(), int32_t(points.size()));
        } else {
            for (const npc::DrawStampParams& p : points) {
                pm.AddBrushStrokePoint(p);
            }
        }
        pm.EndBrushStroke();
    }
};

TEST_F(StrokeRuns, EveryFormMatchesTheStrokeDrawnDabByDab) {
    const std::vector<Variant> forms = variants();
    for (bool batch : {false, true}) {
        for (const auto& form : forms) {
            SCOPED_TRACE(std::string(form.name) + (batch ? ", one batch" : ", point by point"));
            std::vector<uint32_t> results[2];
            for (bool runs : {false, true}) {
                SetUp();
                PaintParams soft = pm.GetPaintParams();
                soft.hardness = 0.4f;
                pm.SetPaintParams(soft, true);
                form.setUp(pm, *stack);
                pm.strokeRunsEnabled = runs;
                const auto before = pixels();
                const uint64_t drawnOff = npc::StampRun::bandedRuns() + npc::StampRun::streamedRuns();
                wavyStroke(batch);
                results[runs] = pixels();
                if (runs && batch) {
                    EXPECT_GT(npc::StampRun::bandedRuns() + npc::StampRun::streamedRuns(), drawnOff);
                }
                undoNewest();
                EXPECT_EQ(pixels(), before);
                redoNewest();
                EXPECT_EQ(pixels(), results[runs]);
            }
            EXPECT_GT(countDifferent(results[0], std::vector<uint32_t>(results[0].size(), 0xFF804000u)), 500u);
            EXPECT_EQ(countDifferent(results[1], results[0]), 0u);
        }
    }
}

// Dabs that wait for their run are drawn once the run delay has passed, even when the pen rests, and at
// once when the refresh threshold is passed.
TEST_F(StrokeRuns, AWaitingRunIsDrawnAfterTheDelayOrPastTheRefreshThreshold) {
    const auto before = pixels();
    pm.BeginBrushStroke();
    stack->EndRender();  // the host has shown everything so far: no dirty area is left
    pm.AddBrushStrokePoint(point(80.0f, 100.0f, 8.0f));
    pm.AddBrushStrokePoint(point(84.0f, 100.0f, 8.0f));
    ASSERT_TRUE(pm.stampRenderer->runPending());
    EXPECT_EQ(pixels(), before);
    host.advance(PaintManager::kStrokeRunDelayMs);
    EXPECT_FALSE(pm.stampRenderer->runPending());
    EXPECT_GT(countDifferent(pixels(), before), 100u);

    // Waiting dabs count toward the immediate refresh: once the area outgrows its threshold the run is
    // drawn at once.
    stack->EndRender();
    const auto rested = pixels();
    const int32_t threshold = pm.StrokeRefreshThreshold(8.0f);
    for (float x = 100.0f; x <= 250.0f; x += 10.0f) {
        pm.AddBrushStrokePoint(point(x, 100.0f, 8.0f));
        const ilTile pending = pm.stampRenderer->pendingBounds();
        EXPECT_LE(std::max(pending.nx, pending.ny), threshold) << x;
    }
    EXPECT_GT(countDifferent(pixels(), rested), 100u);
    pm.EndBrushStroke();
}

// Dabs streamed to the workers are finished before the display composites the stack in the middle of a
// stroke, so that it reads no pixel being written and shows every dab so far; the stroke's end removes
// the hook.
TEST_F(StrokeRuns, ADisplayCompositeMidStrokeFinishesTheStreamedDabsFirst) {
    const auto before = pixels();
    const uint64_t streamed = npc::StampRun::streamedRuns();
    pm.BeginBrushStroke();
    stack->EndRender();
    pm.AddBrushStrokePoint(point(80.0f, 100.0f, 30.0f));
    pm.AddBrushStrokePoint(point(86.0f, 100.0f, 30.0f));
    ASSERT_TRUE(pm.stampRenderer->runPending());
    if (npc::WorkerPool::instance().worker_count() >= 2) {
        EXPECT_GT(npc::StampRun::streamedRuns(), streamed);
    }
    ASSERT_NE(stack->pendingWritesHook, nullptr);
    stack->CompositeDirtyRegion();
    EXPECT_FALSE(pm.stampRenderer->runPending());
    EXPECT_FALSE(stack->GetDirtyTiles()->pages().empty());
    EXPECT_GT(countDifferent(pixels(), before), 1000u);
    pm.EndBrushStroke();
    EXPECT_EQ(stack->pendingWritesHook, nullptr);
}

}  // namespace
