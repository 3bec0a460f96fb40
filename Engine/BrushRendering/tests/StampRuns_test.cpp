// Runs of dabs: a stroke whose dabs wait in runs and are drawn in row bands, or stream to workers as they
// come, gives the pixels and the tile boxes of the same stroke drawn dab by dab, in every mode that may
// wait; a mode that may not wait still reports its tiles in order; a discarded run draws nothing. A run
// of hard dabs drawn through one combined mask lies within 1/255 of the same run drawn dab by dab.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "Base/Random.h"
#include "BrushRendering/StampRenderer.h"
#include "BrushRendering/StampRuns.h"
#include "BrushRendering/StrokeRenderer.h"
#include "BrushRendering/SymmetryStrokeRenderer.h"
#include "BrushRendering/WorkerPool.h"
#include "Image/Memory/KVMemoryImg.h"
#include "StrokeFixture.h"

namespace {

using npc::DrawStampParams;
using npc::StampRenderer;
using npc::StampRun;
using npc::StrokeRenderer;

struct Drawn {
    std::vector<uint32_t> pixels;
    std::vector<ilTile> tiles;
};

const ilTile kArea{0, 0, 0, 520, 300, 1};

// A wavy stroke over a part-transparent backdrop, so that every overlap of dabs shows in the result.
// With symmetry the stroke goes through a two-fold mirror renderer.
Drawn drawStroke(bool runs, const StrokeSettings& s, const PaintParams& p, float radius, bool mirrored,
                 bool preserveAlpha, bool streaming = false) {
    om::RefPtr<ilImage> target = pagedImage();
    std::vector<uint32_t> backdrop(static_cast<std::size_t>(kArea.nx) * kArea.ny);
    for (std::size_t i = 0; i < backdrop.size(); ++i) {
        backdrop[i] = (i / 7) % 3 == 0 ? 0u : 0x80402010u + static_cast<uint32_t>(i % 97);
    }
    target->setTile(0, 0, 0, kArea.nx, kArea.ny, 1, backdrop.data(), 0, 0, 0, kArea.nx, kArea.ny, 1, nullptr);

    auto stamps = std::make_shared<StampRenderer>(target, nullptr);
    std::shared_ptr<StrokeRenderer> r = std::make_shared<StrokeRenderer>(stamps);
    if (mirrored) {
        auto sym = std::make_shared<npc::SymmetryStrokeRenderer>(r);
        sym->setSymmetry(0, 2, 260.0f, 150.0f, 0.0f, 1.0f, 0);
        r = sym;
    }
    r->setSettings(s, &p);
    stamps->setPreserveAlpha(preserveAlpha ? 1 : 0);
    stamps->setRunsEnabled(runs);
    stamps->setStreamingEnabled(streaming);
    Drawn out;
    omSrand(11);
    r->beginStroke(true);
    r->setTileCallback([&out](const ilTile& t) { out.tiles.push_back(t); });
    for (int i = 0; i <= 60; ++i) {
        const float x = 40.0f + 7.0f * static_cast<float>(i);
        const float y = 150.0f + 60.0f * std::sin(static_cast<float>(i) / 6.0f);
        DrawStampParams d{x, y, radius, 0.35f + 0.01f * static_cast<float>(i % 50), 0.6f, 0.0f, 1.0f, 1.0f, 1.0f};
        r->addPoint(d);
    }
    r->flush();
    stamps->setRunsEnabled(false);
    out.pixels = readPixels(target.get(), kArea).data;
    return out;
}

TEST(StampRuns, BandedAndStreamedRunsMatchDabByDabBitForBit) {
    StrokeSettings normal;
    StrokeSettings jittered;  // flow and radius jitter: dabs differ one from the next
    jittered.flowJitter = 0.5f;
    jittered.radiusJitter = 0.3f;
    StrokeSettings eraser;
    eraser.stampBlendType = 8;
    StrokeSettings replace;
    replace.stampBlendType = 7;
    StrokeSettings opacity;  // the solid-colour paint mode with the dab opacity as its limit
    opacity.minimumStrokeOpacity = 0.4f;
    const struct {
        const char* name;
        StrokeSettings settings;
        PaintParams params;
        float radius;
        bool mirrored;
        bool preserveAlpha;
    } cases[] = {
        {"hard normal", normal, brush(1.0f, {1.0f, 0.0f, 0.0f, 1.0f}, 40.0f), 40.0f, false, false},
        {"soft, half-transparent colour", jittered, brush(0.3f, {0.2f, 0.6f, 0.9f, 0.5f}, 40.0f), 40.0f, false,
         false},
        {"eraser", eraser, brush(0.8f, {1.0f, 1.0f, 1.0f, 1.0f}, 40.0f), 40.0f, false, false},
        {"replace", replace, brush(1.0f, {0.0f, 1.0f, 0.0f, 0.7f}, 40.0f), 40.0f, false, false},
        {"solid-colour paint with opacity", opacity, brush(0.6f, {0.9f, 0.3f, 0.1f, 1.0f}, 40.0f), 40.0f, false, false},
        {"preserved alpha", normal, brush(0.5f, {0.0f, 0.0f, 1.0f, 1.0f}, 40.0f), 40.0f, false, true},
        {"mirrored", normal, brush(0.7f, {1.0f, 0.5f, 0.0f, 1.0f}, 30.0f), 30.0f, true, false},
        {"small dabs, drawn one by one", normal, brush(0.9f, {0.5f, 0.0f, 0.5f, 1.0f}, 3.0f), 3.0f, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Drawn single = drawStroke(false, c.settings, c.params, c.radius, c.mirrored, c.preserveAlpha);
        ASSERT_GT(single.tiles.size(), 10u);
        for (const bool streaming : {false, true}) {
            SCOPED_TRACE(streaming ? "streamed" : "banded");
            const uint64_t banded = StampRun::bandedRuns();
            const uint64_t streamed = StampRun::streamedRuns();
            const Drawn batched =
                drawStroke(true, c.settings, c.params, c.radius, c.mirrored, c.preserveAlpha, streaming);
            if (c.radius >= 30.0f && !streaming) {
                EXPECT_GT(StampRun::bandedRuns(), banded);
            }
            if (c.radius >= 30.0f && streaming && npc::WorkerPool::instance().worker_count() >= 2) {
                EXPECT_GT(StampRun::streamedRuns(), streamed);
            }
            EXPECT_EQ(batched.tiles, single.tiles);
            ASSERT_EQ(batched.pixels.size(), single.pixels.size());
            std::size_t differing = 0;
            for (std::size_t i = 0; i < single.pixels.size(); ++i) {
                differing += batched.pixels[i] != single.pixels[i];
            }
            EXPECT_EQ(differing, 0u);
        }
    }
}

// A stroke with an extra source (the clone brush) cannot wait: each dab is drawn at once, and its tile
// still comes through the drawn boxes in order.
TEST(StampRuns, DabsWithASourceAreDrawnAtOnce) {
    om::RefPtr<ilImage> target = pagedImage();
    om::RefPtr<ilImage> source = pagedImage();
    const uint32_t blue = 0xFFFF0000u;
    source->fillTile(0, 0, 0, 200, 100, 1, &blue, nullptr, nullptr);
    StampRenderer stamps(target, nullptr);
    stamps.setPaintParams(nullptr);
    stamps.setSource(source, nullptr, true, 0, 0);
    stamps.setRunsEnabled(true);
    stamps.begin(0);
    const ilTile box = stamps.draw(DrawStampParams{50, 50, 20, 1, 1, 0, 1, 1, 1});
    EXPECT_FALSE(stamps.runPending());
    EXPECT_GT(box.nx, 0);
    EXPECT_EQ(stamps.takeDrawnBoxes(), std::vector<ilTile>{box});
    stamps.end();
    EXPECT_NE(readPixels(target.get(), {50, 50, 0, 1, 1, 1}).data[0], 0u);
}

// A waiting dab answers an empty box and changes nothing until its run is drawn; a discarded run is
// never drawn nor reported.
TEST(StampRuns, WaitingDabsAppearWhenTheirRunIsDrawn) {
    om::RefPtr<ilImage> target = pagedImage();
    StampRenderer stamps(target, nullptr);
    stamps.setRunsEnabled(true);
    stamps.begin(0);
    const ilTile none = stamps.draw(DrawStampParams{50, 50, 10, 1, 1, 0, 1, 1, 1});
    EXPECT_EQ(none.nx, 0);
    stamps.draw(DrawStampParams{70, 50, 10, 1, 1, 0, 1, 1, 1});
    ASSERT_TRUE(stamps.runPending());
    const ilTile pending = stamps.pendingBounds();
    EXPECT_LE(pending.x, 40);
    EXPECT_GE(pending.x + pending.nx, 80);
    EXPECT_EQ(readPixels(target.get(), {50, 50, 0, 1, 1, 1}).data[0], 0u);
    stamps.drawRun();
    EXPECT_FALSE(stamps.runPending());
    EXPECT_EQ(stamps.takeDrawnBoxes().size(), 2u);
    EXPECT_NE(readPixels(target.get(), {50, 50, 0, 1, 1, 1}).data[0], 0u);

    stamps.draw(DrawStampParams{150, 50, 10, 1, 1, 0, 1, 1, 1});
    stamps.discardRun();
    stamps.drawRun();
    EXPECT_TRUE(stamps.takeDrawnBoxes().empty());
    EXPECT_EQ(readPixels(target.get(), {150, 50, 0, 1, 1, 1}).data[0], 0u);
    stamps.end();
}

// Dabs handed to a run's stream past its limit are drawn once the workers are done, after theirs: the
// pixels and boxes are those of the dabs drawn one at a time. A cleared streaming run waits for its
// workers and reports nothing.
TEST(StampRuns, AStreamPastItsLimitDrawsTheRestInOrderAndAClearedOneReportsNothing) {
    std::vector<StampRun::Dab> dabs;
    for (int i = 0; i < static_cast<int>(StampRun::kMaxStreamDabs) + 6; ++i) {
        om::RefPtr<ilKVMemoryImg> mask(new ilKVMemoryImg(48, 40, 1, 1, ilUChar, ilInterleaved));
        mask->validate();
        std::vector<uint8_t> bytes(48 * 40);
        for (std::size_t k = 0; k < bytes.size(); ++k) {
            bytes[k] = static_cast<uint8_t>((k * 7 + static_cast<std::size_t>(i) * 13) % 256);
        }
        mask->setTile(0, 0, 0, 48, 40, 1, bytes.data(), 0, 0, 0, 48, 40, 1, nullptr);
        StampRun::Dab dab;
        dab.box = ilTile{10 + 3 * i, 20 + (i * 5) % 37, 0, 48, 40, 1};
        dab.mask = om::RefPtr<ilImage>(mask.get());
        dab.packedColour = 0xC0204080u + static_cast<uint32_t>(i);
        dab.flow = 0.3f + 0.01f * static_cast<float>(i % 50);
        dabs.push_back(dab);
    }
    const ilTile area{0, 0, 0, 300, 120, 1};

    om::RefPtr<ilImage> single = pagedImage();
    std::vector<ilTile> singleBoxes;
    StampRun one;
    for (const StampRun::Dab& dab : dabs) {
        one.add(0, dab);
        one.draw(single.get(), nullptr, singleBoxes);
    }

    om::RefPtr<ilImage> streamed = pagedImage();
    std::vector<ilTile> streamedBoxes;
    StampRun run;
    for (const StampRun::Dab& dab : dabs) {
        run.stream(0, dab, streamed.get(), nullptr);
    }
    EXPECT_TRUE(run.streaming());
    EXPECT_EQ(run.size(), dabs.size());
    run.draw(streamed.get(), nullptr, streamedBoxes);
    EXPECT_FALSE(run.streaming());
    EXPECT_EQ(streamedBoxes, singleBoxes);
    EXPECT_EQ(readPixels(streamed.get(), area).data, readPixels(single.get(), area).data);

    std::vector<ilTile> none;
    for (std::size_t i = 0; i < 5; ++i) {
        run.stream(0, dabs[i], streamed.get(), nullptr);
    }
    run.clear();
    EXPECT_FALSE(run.streaming());
    EXPECT_TRUE(run.empty());
    run.draw(streamed.get(), nullptr, none);
    EXPECT_TRUE(none.empty());
}

// ---- Combined coverage ----

// A 16-bit target pair over a random backdrop (premultiplied, some of it clear).
struct Pair {
    om::RefPtr<ilImage> hi = pagedImage();
    om::RefPtr<ilImage> lo = pagedImage();
};

Pair pairWithBackdrop(const ilTile& area, uint32_t seed) {
    Pair pair;
    std::mt19937 random(seed);
    const std::size_t n = static_cast<std::size_t>(area.nx) * area.ny;
    std::vector<uint32_t> hi(n), lo(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (random() % 5 == 0) {
            continue;  // clear
        }
        const uint32_t a = 1 + random() % 255;
        uint32_t h = a << 24, l = (random() % 256) << 24;
        for (int shift = 0; shift < 24; shift += 8) {
            h |= (random() % (a + 1)) << shift;
            l |= (random() % 256) << shift;
        }
        hi[i] = h;
        lo[i] = l;
    }
    pair.hi->setTile(area.x, area.y, 0, area.nx, area.ny, 1, hi.data(), area.x, area.y, 0, area.nx, area.ny, 1, nullptr);
    pair.lo->setTile(area.x, area.y, 0, area.nx, area.ny, 1, lo.data(), area.x, area.y, 0, area.nx, area.ny, 1, nullptr);
    return pair;
}

// The largest difference of a 16-bit channel (256 hi + lo) between two pairs over the area.
int largestDifference(const Pair& a, const Pair& b, const ilTile& area) {
    const Pixels ah = readPixels(a.hi.get(), area), al = readPixels(a.lo.get(), area);
    const Pixels bh = readPixels(b.hi.get(), area), bl = readPixels(b.lo.get(), area);
    int largest = 0;
    for (std::size_t i = 0; i < ah.data.size(); ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            const int u = static_cast<int>(256 * ((ah.data[i] >> shift) & 255) + ((al.data[i] >> shift) & 255));
            const int v = static_cast<int>(256 * ((bh.data[i] >> shift) & 255) + ((bl.data[i] >> shift) & 255));
            largest = std::max(largest, std::abs(u - v));
        }
    }
    return largest;
}

// Turns the combined path off for its lifetime.
struct DabByDab {
    DabByDab() { StampRun::setCombinedEnabled(false); }
    ~DabByDab() { StampRun::setCombinedEnabled(true); }
};

// The dabs drawn as one run (combined where the run allows it) and dab by dab, over the same backdrop: the
// same boxes, within 1/255. Answers whether the run was combined.
bool drawsAsItsDabsOneByOne(const std::vector<StampRun::Dab>& dabs, const ilTile& area, uint32_t seed) {
    Pair combined = pairWithBackdrop(area, seed);
    Pair single = pairWithBackdrop(area, seed);
    std::vector<ilTile> combinedBoxes, singleBoxes;
    StampRun run;
    const uint64_t before = StampRun::combinedRuns();
    for (const StampRun::Dab& dab : dabs) {
        run.add(0, dab);
    }
    run.draw(combined.hi.get(), combined.lo.get(), combinedBoxes);
    const bool took = StampRun::combinedRuns() > before;
    {
        DabByDab off;
        for (const StampRun::Dab& dab : dabs) {
            run.add(0, dab);
        }
        run.draw(single.hi.get(), single.lo.get(), singleBoxes);
    }
    EXPECT_EQ(combinedBoxes, singleBoxes);
    EXPECT_LE(largestDifference(combined, single, area), 257);
    return took;
}

// Random masks of every row shape the combined path must take: a disc with a soft rim of random width,
// with random bytes (0 and 255 among them) sprinkled over the rim and some inside, in random boxes that
// overlap deeply; each run is drawn combined and dab by dab over the same backdrop.
TEST(StampRuns, ACombinedRunOfRandomHardMasksLiesWithin1Of255OfItsDabsDrawnOneByOne) {
    std::mt19937 random(7);
    const ilTile area{0, 0, 0, 400, 300, 1};
    int combinedRuns = 0;
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<StampRun::Dab> dabs;
        const int count = 2 + static_cast<int>(random() % 63);
        const int side = 6 + static_cast<int>(random() % 90);
        const uint32_t colour = 0xFF000000u | (random() & 0xFFFFFFu);
        const float rim = 0.5f + static_cast<float>(random() % 40) / 10.0f;
        float x = 100.0f + static_cast<float>(random() % 100), y = 80.0f + static_cast<float>(random() % 80);
        for (int i = 0; i < count; ++i) {
            const int w = side + static_cast<int>(random() % 3), h = side + static_cast<int>(random() % 3);
            const int stride = (w + 15) / 16 * 16;
            om::RefPtr<ilKVMemoryImg> mask(new ilKVMemoryImg(stride, h, 1, 1, ilUChar, ilInterleaved));
            mask->validate();
            std::vector<uint8_t> bytes(static_cast<std::size_t>(stride) * h, 0);
            const float r = static_cast<float>(std::min(w, h)) / 2.0f;
            for (int py = 0; py < h; ++py) {
                for (int px = 0; px < w; ++px) {
                    const float d = std::hypot(static_cast<float>(px) + 0.5f - static_cast<float>(w) / 2.0f,
                                               static_cast<float>(py) + 0.5f - static_cast<float>(h) / 2.0f);
                    const float c = std::clamp((r - d) / rim, 0.0f, 1.0f);
                    uint8_t& b = bytes[static_cast<std::size_t>(py) * stride + px];
                    b = static_cast<uint8_t>(std::lround(255.0f * c));
                    if (random() % 23 == 0) {
                        b = static_cast<uint8_t>(random() % 3 == 0 ? 255 * (random() % 2) : random() % 256);
                    }
                }
            }
            mask->setTile(0, 0, 0, stride, h, 1, bytes.data(), 0, 0, 0, stride, h, 1, nullptr);
            StampRun::Dab dab;
            x += static_cast<float>(static_cast<int>(random() % 9) - 4) / 2.0f;
            y += static_cast<float>(static_cast<int>(random() % 9) - 4) / 2.0f;
            dab.box = ilTile{static_cast<int32_t>(x), static_cast<int32_t>(y), 0, w, h, 1};
            dab.mask = om::RefPtr<ilImage>(mask.get());
            dab.packedColour = colour;
            dabs.push_back(dab);
        }
        combinedRuns += drawsAsItsDabsOneByOne(dabs, area, random());
    }
    EXPECT_GE(combinedRuns, 10);  // the shallow overlaps and wide rims go dab by dab
}

// One solid mask under boxes of two widths in one run: the narrow box draws the mask's first columns
// alone, as dab by dab, though the wide box's rows of the same mask came first. The narrow box ends at
// the run's right edge, so rows cut to the wide box would run into the next row of the combined mask.
TEST(StampRuns, ACombinedRunCutsASharedMaskToEachDabsBox) {
    const ilTile area{0, 0, 0, 240, 240, 1};
    constexpr int kSide = 32;
    om::RefPtr<ilKVMemoryImg> mask(new ilKVMemoryImg(kSide, kSide, 1, 1, ilUChar, ilInterleaved));
    mask->validate();
    const std::vector<uint8_t> solid(static_cast<std::size_t>(kSide) * kSide, 255);
    mask->setTile(0, 0, 0, kSide, kSide, 1, solid.data(), 0, 0, 0, kSide, kSide, 1, nullptr);
    std::vector<StampRun::Dab> dabs(6);
    for (std::size_t i = 0; i < dabs.size(); ++i) {
        dabs[i].box = i + 1 < dabs.size() ? ilTile{100, 100, 0, kSide, kSide, 1} : ilTile{124, 140, 0, 8, kSide, 1};
        dabs[i].mask = om::RefPtr<ilImage>(mask.get());
        dabs[i].packedColour = 0xFF2060A0u;
    }
    EXPECT_TRUE(drawsAsItsDabsOneByOne(dabs, area, 5));
}

// A run whose dabs may all go into one combined mask gathers past kMaxRunDabs, up to kMaxCombinedDabs,
// and lies within 1/255 of its dabs drawn one by one with the same boxes; a run of soft dabs is still
// drawn at kMaxRunDabs.
TEST(StampRuns, ACombinableRunGathersUpToItsOwnLimit) {
    const ilTile area{0, 0, 0, 460, 200, 1};
    for (const float hardness : {1.0f, 0.4f}) {
        SCOPED_TRACE(hardness);
        const PaintParams params = brush(hardness, PaintColor{0.2f, 0.5f, 0.9f, 1.0f}, 20.0f);
        // The dabs drawn when the first run went out, and the boxes of them all.
        const auto draw = [&](Pair& pair, std::vector<ilTile>& tiles) {
            auto stamps = std::make_shared<StampRenderer>(pair.hi, pair.lo);
            stamps->setPaintParams(&params);
            stamps->setRunsEnabled(true);
            stamps->setStreamingEnabled(false);
            stamps->begin(0);
            std::size_t firstRun = 0;
            for (std::size_t i = 0; i < 400; ++i) {
                const float t = static_cast<float>(i);
                stamps->draw(DrawStampParams{40.0f + 0.93f * t, 100.0f + 30.0f * std::sin(t / 37.0f), 20.0f, 1.0f,
                                             1.0f, 0.0f, 1.0f, 1.0f, 1.0f});
                const std::vector<ilTile> drawn = stamps->takeDrawnBoxes();
                if (firstRun == 0 && !drawn.empty()) {
                    firstRun = i + 1;
                }
                tiles.insert(tiles.end(), drawn.begin(), drawn.end());
            }
            stamps->drawRun();
            const std::vector<ilTile> rest = stamps->takeDrawnBoxes();
            tiles.insert(tiles.end(), rest.begin(), rest.end());
            stamps->end();
            stamps->setRunsEnabled(false);
            return firstRun;
        };
        Pair combined = pairWithBackdrop(area, 9);
        Pair single = pairWithBackdrop(area, 9);
        std::vector<ilTile> combinedTiles, singleTiles;
        const uint64_t before = StampRun::combinedRuns();
        const std::size_t firstRun = draw(combined, combinedTiles);
        if (hardness == 1.0f) {
            EXPECT_EQ(firstRun, StampRun::kMaxCombinedDabs);
            EXPECT_GT(StampRun::combinedRuns(), before);
        } else {
            EXPECT_EQ(firstRun, StampRenderer::kMaxRunDabs);
            EXPECT_EQ(StampRun::combinedRuns(), before);
        }
        {
            DabByDab off;
            EXPECT_EQ(draw(single, singleTiles), StampRenderer::kMaxRunDabs);
        }
        EXPECT_EQ(combinedTiles, singleTiles);
        EXPECT_LE(largestDifference(combined, single, area), 257);
    }
}

// Hard round brushes of many radii and colours along random paths, through the stroke renderer with runs
// into a target pair: the combined runs lie within 1/255 of the stroke drawn dab by dab, and report the
// same tiles. Half-transparent colours, partial flow and soft brushes take the dab-by-dab path.
TEST(StampRuns, CombinedStrokesLieWithin1Of255OfTheirDabsDrawnOneByOne) {
    std::mt19937 random(3);
    const ilTile area{0, 0, 0, 520, 300, 1};
    for (int trial = 0; trial < 16; ++trial) {
        SCOPED_TRACE(trial);
        const float radius = 2.0f + static_cast<float>(random() % 600) / 10.0f;
        const float hardness = trial % 4 == 3 ? 0.4f : 1.0f - static_cast<float>(random() % 10) / 100.0f;
        const float alpha = trial % 5 == 4 ? 0.5f : 1.0f;
        const float flow = trial % 7 == 6 ? 0.7f : 1.0f;
        const PaintColor colour{static_cast<float>(random() % 256) / 255.0f, static_cast<float>(random() % 256) / 255.0f,
                                static_cast<float>(random() % 256) / 255.0f, alpha};
        const PaintParams params = brush(hardness, colour, radius);
        std::vector<DrawStampParams> points;
        float x = 60.0f + static_cast<float>(random() % 100), y = 150.0f;
        for (int i = 0; i < 40; ++i) {
            x += static_cast<float>(random() % 80) / 10.0f;
            y += static_cast<float>(static_cast<int>(random() % 121) - 60) / 10.0f;
            points.push_back(DrawStampParams{x, y, radius, flow, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f});
        }
        const uint32_t seed = random();
        const auto draw = [&](Pair& pair, std::vector<ilTile>& tiles) {
            auto stamps = std::make_shared<StampRenderer>(pair.hi, pair.lo);
            StrokeRenderer r(stamps);
            r.setSettings(StrokeSettings{}, &params);
            stamps->setRunsEnabled(true);
            stamps->setStreamingEnabled(false);
            r.beginStroke(true);
            r.setTileCallback([&tiles](const ilTile& t) { tiles.push_back(t); });
            for (const DrawStampParams& p : points) {
                r.addPoint(p);
            }
            r.flush();
            stamps->setRunsEnabled(false);
        };
        Pair combined = pairWithBackdrop(area, seed);
        Pair single = pairWithBackdrop(area, seed);
        std::vector<ilTile> combinedTiles, singleTiles;
        const uint64_t before = StampRun::combinedRuns();
        draw(combined, combinedTiles);
        const bool took = StampRun::combinedRuns() > before;
        {
            DabByDab off;
            draw(single, singleTiles);
        }
        if (alpha < 1.0f || flow < 1.0f || hardness < 0.5f) {
            EXPECT_FALSE(took);
        } else if (radius >= 16.0f) {
            EXPECT_TRUE(took) << radius;
        }
        EXPECT_EQ(combinedTiles, singleTiles);
        EXPECT_LE(largestDifference(combined, single, area), 257);
    }
}

}  // namespace

