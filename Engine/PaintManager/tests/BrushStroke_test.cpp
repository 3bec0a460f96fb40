// Brush strokes through the paint manager: the refusals, the refresh threshold, what a stroke paints in
// each of its forms (direct, stroke image at half opacity, inside a selection, four-fold symmetry, the
// eraser) and that a cancelled stroke leaves no trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "BrushRendering/StrokeSymmetry.h"
#include "Image/Smart/SmartImagePage.h"
#include "PaintOps/LowBytePlaneQuery.h"
#include "StrokeFixture.h"

namespace {

using namespace strokefixture;

class BrushStroke : public StrokeStack {};

TEST_F(BrushStroke, RefusedBeginsChangeNothing) {
    pm.SetLayerVisible(false, -2, -2, 1);
    pm.BeginBrushStroke();
    EXPECT_FALSE(pm.IsBrushStrokeInProgress());
    pm.SetLayerVisible(true, -2, -2, 1);
    pm.SetLayerLocked(true, -2, -2);
    pm.BeginBrushStroke();
    EXPECT_FALSE(pm.IsBrushStrokeInProgress());
    pm.SetLayerLocked(false, -2, -2);

    const auto before = pixels();
    pm.AddBrushStrokePoint(point(100, 100, 8));  // outside a stroke: ignored
    pm.EndBrushStroke();
    EXPECT_EQ(pixels(), before);

    pm.BeginBrushStroke();
    ASSERT_TRUE(pm.IsBrushStrokeInProgress());
    Layer* painted = layer();
    pm.BeginBrushStroke();  // a second begin does nothing
    EXPECT_TRUE(pm.IsBrushStrokeInProgress());
    pm.EndBrushStroke();
    EXPECT_FALSE(pm.IsBrushStrokeInProgress());
    EXPECT_EQ(layer(), painted);
}

// Points with values that are not finite are refused, by every form of point.
TEST_F(BrushStroke, PointsThatAreNotFinitePaintNothing) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<uint32_t> before = pixels();
    pm.BeginBrushStroke();
    for (float v : {nan, inf, -inf}) {
        EXPECT_FALSE(pm.AddBrushStrokePoint(point(v, 100.0f, 8.0f)));
        EXPECT_FALSE(pm.AddBrushStrokePoint(point(100.0f, v, 8.0f)));
        npc::DrawStampParams bad = point(100.0f, 100.0f, 8.0f);
        bad.radius = v;
        bad.flow = v;
        EXPECT_FALSE(pm.AddBrushStrokePoints(&bad, 1));
        const float xy[4] = {v, 100.0f, 100.0f, v};
        EXPECT_FALSE(pm.AddBrushStrokePolyline(xy, 2, 8.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f));
        EXPECT_FALSE(pm.AddBrushStrokePointValues(100.0f, 100.0f, 8.0f, v, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f));
    }
    pm.EndBrushStroke();
    EXPECT_EQ(pixels(), before);
    // Finite points are taken, and outside a stroke none is.
    EXPECT_FALSE(pm.AddBrushStrokePoint(point(100.0f, 100.0f, 8.0f)));
    pm.BeginBrushStroke();
    EXPECT_TRUE(pm.AddBrushStrokePoint(point(100.0f, 100.0f, 8.0f)));
    const npc::DrawStampParams good[2] = {point(110.0f, 100.0f, 8.0f), point(120.0f, 100.0f, 8.0f)};
    EXPECT_TRUE(pm.AddBrushStrokePoints(good, 2));
    pm.EndBrushStroke();
    EXPECT_NE(pixels(), before);
}

// Strokes paint with 16-bit precision: many overlapping dabs at a low flow build up as their 16-bit sum
// does. Rounded to 8 bits after every dab (no low-byte plane) they fall visibly short.
TEST_F(BrushStroke, LowFlowDabsBuildUpAtSixteenBitPrecision) {
    PaintParams p = pm.GetPaintParams();
    p.minimumFlow = p.maximumFlow = 0.02f;
    pm.SetPaintParams(p, true);
    EXPECT_TRUE(pm.usesLowBytePlane());
    const auto centreAlpha = [&] {
        fillBox(layerImage(), 150, 150, 100, 100, 0u);
        std::vector<npc::DrawStampParams> dabs;
        for (int i = 0; i < 60; ++i) {
            npc::DrawStampParams d = point(i % 2 == 0 ? 185.0f : 215.0f, 200.0f, 8.0f);
            d.flow = 0.02f;
            dabs.push_back(d);
        }
        pm.BeginBrushStroke();
        pm.AddBrushStrokePoints(dabs.data(), int32_t(dabs.size()));
        pm.EndBrushStroke();
        return int(pixels()[size_t(200) * kSide + 200] >> 24);
    };
    const int sixteen = centreAlpha();
    const auto installed = lowBytePlaneQuery.usesLowBytePlane;
    lowBytePlaneQuery.usesLowBytePlane = nullptr;
    const int eight = centreAlpha();
    lowBytePlaneQuery.usesLowBytePlane = installed;
    EXPECT_GE(sixteen, eight + 3) << "16-bit " << sixteen << ", 8-bit " << eight;
}

// A layer made just before a stroke has read no page yet: the stroke's undo copy of it still keeps the
// layer as it was, and undo gives the empty layer back.
TEST_F(BrushStroke, UndoOfAStrokeOnAFreshLayerGivesTheEmptyLayerBack) {
    stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
    const std::vector<uint32_t> empty = pixels();
    stroke();
    ASSERT_NE(pixels(), empty);
    undoNewest();
    stack = pm.GetCurrentLayerStack();
    EXPECT_EQ(pixels(), empty);
}

// A copy of an image is a copy whatever its source has read so far: copies of copies that read no page
// yet (a layer's image right after it was made, an undo snapshot of it) keep their pixels when the image
// they were taken from, or its own source, is painted afterwards.
TEST_F(BrushStroke, CopiesOfImagesThatReadNoPageYetKeepTheirPixels) {
    const uint8_t zero[4] = {0, 0, 0, 0}, red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
    const auto at = [](ilImage* image) {
        uint32_t px = 0;
        image->getTile(13, 13, 0, 1, 1, 1, &px, 13, 13, 0, 1, 1, 1, nullptr);
        return px;
    };
    for (int written = 0; written < 2; ++written) {
        SCOPED_TRACE(written == 0 ? "the copy's source painted" : "the source's source painted");
        om::RefPtr<ilImage> original(new ilSmartImage(ilPixel(ilUChar, 4, zero)));
        original->fillTile(10, 10, 0, 20, 20, 1, red, nullptr, nullptr);
        om::RefPtr<ilImage> first(new ilSmartImage(original.get()));  // has read no page
        om::RefPtr<ilImage> second(new ilSmartImage(first.get()));
        (written == 0 ? first : original)->fillTile(12, 12, 0, 4, 4, 1, blue, nullptr, nullptr);
        EXPECT_EQ(at(second.get()), 0xFF0000FFu) << std::hex << at(second.get());
        if (written == 1) {
            EXPECT_EQ(at(first.get()), 0xFF0000FFu) << std::hex << at(first.get());
        }
    }
}

// A stroke on a big layer takes only the pages it reads or writes: the copies it makes of the layer's
// images read their pages when they need them, and undo still gives the layer back as it was.
TEST_F(BrushStroke, AStrokeOnABigLayerTakesOnlyThePagesItTouches) {
    const uint8_t colour[4] = {0x99, 0x66, 0x33, 0xFF};
    layerImage()->fillTile(-1920, -1920, 0, 4096, 4096, 1, colour, nullptr, nullptr);  // 32 x 32 pages
    // Pages an image holds, read or written (as opposed to still to be taken from its source).
    const auto held = [](ilImage* image) {
        ilSmartImage* smart = ilSmartImage::isSmartImage(image);
        int32_t count = 0;
        for (SmartImagePageMap::Block* block = &smart->pageMap.firstBlock; block != nullptr; block = block->next) {
            count += int32_t(std::count_if(std::begin(block->pageSlots), std::end(block->pageSlots),
                                           [](const SmartImagePage* page) { return page != nullptr; }));
        }
        return count;
    };
    const auto at = [this](int32_t x, int32_t y) {
        uint32_t px = 0;
        layerImage()->getTile(x, y, 0, 1, 1, 1, &px, x, y, 0, 1, 1, 1, nullptr);
        return px;
    };
    ASSERT_GE(held(layerImage()), 1024);
    pm.BeginBrushStroke();
    pm.AddBrushStrokePoint(point(100.0f, 100.0f, 8.0f));
    pm.AddBrushStrokePoint(point(120.0f, 100.0f, 8.0f));
    EXPECT_LE(held(layerImage()), 16);
    pm.EndBrushStroke();
    EXPECT_LE(held(layerImage()), 16);
    EXPECT_NE(at(110, 100), 0xFF336699u);
    EXPECT_EQ(at(1500, -1500), 0xFF336699u);
    undoNewest();
    EXPECT_EQ(at(110, 100), 0xFF336699u);
    EXPECT_EQ(at(1500, -1500), 0xFF336699u);
}

TEST_F(BrushStroke, RefreshThresholdGrowsWithTheRadiusAndIsHugeWithSymmetry) {
    const struct {
        float radius;
        int32_t threshold;
    } cases[] = {{0.0f, 128}, {64.0f, 224}, {256.0f, 512}, {300.0f, 512}, {-5.0f, 128}};
    for (const auto& c : cases) {
        EXPECT_EQ(pm.StrokeRefreshThreshold(c.radius), c.threshold) << c.radius;
    }
    for (int32_t mode : {Symmetry::kX, Symmetry::kY, Symmetry::kFree, Symmetry::kRadial, Symmetry::kRadialMirror}) {
        pm.GetSymmetry().mode = mode;
        EXPECT_EQ(pm.StrokeRefreshThreshold(10.0f), 102400) << mode;
    }
}

// Each form paints the layer, keeps the pixels outside the stroke's pages, and commits into the layer
// image (no stroke image stays attached).
TEST_F(BrushStroke, EveryFormPaintsOnlyWhereItShould) {
    for (const Variant& v : variants()) {
        SCOPED_TRACE(v.name);
        SetUp();  // a fresh stack in its own slot
        v.setUp(pm, *stack);
        const auto before = pixels();
        stroke();
        const auto after = pixels();
        EXPECT_GT(countDifferent(before, after), 500u);
        EXPECT_FALSE(layer()->strokeImage);
        EXPECT_FALSE(layer()->strokeMaskImage);
        EXPECT_FALSE(pm.IsBrushStrokeInProgress());
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const size_t i = size_t(y) * kSide + size_t(x);
                // The selection frees only 60..180: nothing changes outside it.
                if (std::string(v.name) == "selection" && (x < 59 || x > 181 || y < 59 || y > 181)) {
                    ASSERT_EQ(after[i], before[i]) << x << "," << y;
                }
            }
        }
        if (std::string(v.name) == "four-fold symmetry") {
            // Over a clear layer every solid part of the stroke (a pixel whose neighbours are all fully
            // painted) is painted again mirrored about both axes through (128, 128); the edges may
            // differ by the sub-pixel placement of the copies.
            const auto at = [&](int x, int y) { return after[size_t(y) * kSide + size_t(x)]; };
            int solid = 0;
            for (int y = 1; y < kSide - 1; ++y) {
                for (int x = 1; x < kSide - 1; ++x) {
                    bool inside = true;
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dx = -1; dx <= 1; ++dx) {
                            inside = inside && at(x + dx, y + dy) == 0xFF0000FFu;
                        }
                    }
                    if (inside) {
                        ++solid;
                        ASSERT_EQ(at(255 - x, y), 0xFF0000FFu) << x << "," << y;
                        ASSERT_EQ(at(x, 255 - y), 0xFF0000FFu) << x << "," << y;
                        ASSERT_EQ(at(255 - x, 255 - y), 0xFF0000FFu) << x << "," << y;
                    }
                }
            }
            EXPECT_GT(solid, 2000);
        }
    }
}

// With the blur or sharpen overlay shown a stroke copies the filtered pixels into the layer where it
// passes, over the square's hard edge, and leaves the overlay itself and the rest of the layer alone.
TEST_F(BrushStroke, OverlayStrokesCopyTheFilteredPixelsIntoTheLayer) {
    const std::vector<std::pair<const char*, std::function<void(bool)>>> overlays = {
        {"blur", [&](bool on) { pm.SetBlurOverlay(on, true); }},
        {"sharpen", [&](bool on) { pm.SetSharpenOverlay(on, true); }},
    };
    for (const auto& [name, show] : overlays) {
        for (const bool batched : {false, true}) {
            SCOPED_TRACE(std::string(name) + (batched ? " in one batch" : " point by point"));
            SetUp();  // a fresh stack in its own slot
            show(true);
            ASSERT_TRUE(pm.overlayImage);
            const auto filtered = snapshot(pm.overlayImage.get());
            const auto before = pixels();
            ASSERT_GT(countDifferent(before, filtered), 100u);
            if (batched) {
                std::vector<npc::DrawStampParams> points;
                for (float x = 20.0f; x <= 200.0f; x += 15.0f) {
                    points.push_back(point(x, 100.0f, 8.0f));
                }
                pm.BeginBrushStroke();
                pm.AddBrushStrokePoints(points.data(), static_cast<int32_t>(points.size()));
                pm.EndBrushStroke();
            } else {
                stroke();
            }
            const auto after = pixels();
            EXPECT_EQ(snapshot(pm.overlayImage.get()), filtered);
            show(false);
            EXPECT_FALSE(layer()->strokeImage);
            size_t changedOnEdge = 0;
            for (int y = 0; y < kSide; ++y) {
                for (int x = 0; x < kSide; ++x) {
                    const size_t i = size_t(y) * kSide + size_t(x);
                    if (y >= 96 && y <= 104 && x >= 24 && x <= 196) {
                        // Well inside the hard dabs' path: the overlay's pixel exactly.
                        ASSERT_EQ(after[i], filtered[i]) << x << "," << y;
                        changedOnEdge += after[i] != before[i];
                    } else if (y < 80 || y > 120) {
                        ASSERT_EQ(after[i], before[i]) << x << "," << y;
                    }
                }
            }
            EXPECT_GT(changedOnEdge, 10u);
        }
    }
}

// One record per stroke; undo and redo give the exact pixels of before and after, again and again.
TEST_F(BrushStroke, UndoAndRedoRestoreEveryFormBitForBit) {
    for (const Variant& v : variants()) {
        SCOPED_TRACE(v.name);
        SetUp();
        v.setUp(pm, *stack);
        const int count = undoList().GetCount();
        const auto before = pixels();
        stroke();
        const auto after = pixels();
        ASSERT_EQ(undoList().GetCount(), count + 1);
        EXPECT_TRUE(newestRecord()->HasTag("KvdStroke"));
        ASSERT_NE(before, after);
        for (int round = 0; round < 2; ++round) {
            undoNewest();
            EXPECT_EQ(pixels(), before);
            redoNewest();
            EXPECT_EQ(pixels(), after);
        }
        // A second stroke after the undo cycles stacks on the first and undoes to it.
        stroke(4.0f, 70.0f);
        const auto second = pixels();
        EXPECT_NE(second, after);
        undoNewest();
        EXPECT_EQ(pixels(), after);
        redoNewest();
        EXPECT_EQ(pixels(), second);
    }
}

TEST_F(BrushStroke, CancelLeavesNoTraceWithUndoOnOrOff) {
    for (bool undo : {true, false}) {
        for (const Variant& v : variants()) {
            SCOPED_TRACE(std::string(v.name) + (undo ? " with undo" : " without undo"));
            SetUp();
            pm.SetUndoSuspended(!undo);
            v.setUp(pm, *stack);
            ilImage* image = layerImage();
            const auto before = pixels();
            pm.BeginBrushStroke();
            for (float x = 20.0f; x <= 200.0f; x += 15.0f) {
                pm.AddBrushStrokePoint(point(x, 100.0f, 10.0f));
            }
            const int count = undoList().GetCount();
            pm.CancelBrushStroke();
            EXPECT_FALSE(pm.IsBrushStrokeInProgress());
            EXPECT_EQ(undoList().GetCount(), count);
            EXPECT_EQ(layerImage(), image);
            EXPECT_EQ(pixels(), before);
            EXPECT_FALSE(layer()->strokeImage);
            pm.SetUndoSuspended(false);
        }
    }
}

// The preview stamp is shown through the stroke image and never reaches the layer or the undo list.
TEST_F(BrushStroke, APreviewStampLeavesTheLayerAndTheUndoListAlone) {
    const auto before = pixels();
    const int count = undoList().GetCount();
    pm.BrushPreviewPoint(point(100.0f, 100.0f, 10.0f), false);
    ASSERT_TRUE(layer()->strokeImage);
    EXPECT_GT(countDifferent(snapshot(layer()->strokeImage.get()), std::vector<uint32_t>(before.size(), 0)), 200u);
    EXPECT_EQ(pixels(), before);
    EXPECT_EQ(undoList().GetCount(), count);
    EXPECT_FALSE(pm.brushPreviewActive);
    pm.BrushPreviewPoint(point(120.0f, 100.0f, 10.0f), true);
    EXPECT_FALSE(layer()->strokeImage);
    EXPECT_EQ(pixels(), before);
    // A stroke afterwards paints as ever.
    stroke();
    EXPECT_NE(pixels(), before);
}

// The stack keeps the box the preview last showed; re-syncing the current layer repaints and forgets it.
TEST_F(BrushStroke, SyncingTheCurrentLayerRepaintsAndForgetsThePreviewBox) {
    pm.BrushPreviewPoint(point(100.0f, 100.0f, 10.0f), false);
    const ilTile shown = stack->GetStrokeRectClipped();
    ASSERT_FALSE(shown.isEmpty());
    stack->GetDirtyTiles()->clear();
    pm.SyncCurrentLayer(false, true);
    EXPECT_TRUE(stack->GetStrokeRectClipped().isEmpty());
    EXPECT_TRUE(ilTile::contains(stack->GetDirtyTiles()->bounds(), shown));
    EXPECT_FALSE(layer()->strokeImage);  // the detach switch dropped the preview image
    stack->GetDirtyTiles()->clear();
    pm.SyncCurrentLayer(false, false);  // nothing left to repaint
    EXPECT_TRUE(stack->GetDirtyTiles()->bounds().isEmpty());
}

// A stroke that nothing can undo (undo off, or no list to keep its record) leaves the layer's image off
// the chain of the images before it, so repeated strokes do not grow it.
TEST_F(BrushStroke, StrokesNobodyCanUndoDoNotChainTheLayerImages) {
    for (bool withoutList : {true, false}) {
        SCOPED_TRACE(withoutList ? "no undo list" : "undo off");
        SetUp();
        if (withoutList) {
            removeUndoList();
        } else {
            pm.SetUndoSuspended(true);
        }
        for (int i = 0; i < 3; ++i) {
            ilImage* before = layerImage();
            stroke(6.0f, 40.0f + 30.0f * float(i));
            ilSmartImage* now = ilSmartImage::isSmartImage(layerImage());
            ASSERT_NE(now, nullptr);
            EXPECT_NE(now->getSourceImage(), before);
        }
        pm.SetUndoSuspended(false);
        undoList();
    }
}

}  // namespace
