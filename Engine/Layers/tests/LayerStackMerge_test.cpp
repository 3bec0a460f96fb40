// Merging and flattening against the picture they replace (every blend mode, with clipping, isolated and
// pass-through groups, hidden and moved layers), merge-down in its clipping cases and refusals, and the
// trim to the canvas margin that merging starts from.
#include <functional>
#include <iterator>
#include <random>

#include "Layers/Layer/LayerComposite.h"
#include "StackPictureFixture.h"

namespace {

constexpr int32_t kModes[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 13, 14, 15, 16, 21, 22, 23, 34, 35};

class LayerMergeTest : public StackPictureTest {
protected:
    static std::string dumpTree(Layer* first, int depth) {
        std::string out;
        for (Layer* l = first; l; l = l->next.get()) {
            out += std::string(depth * 2, ' ') + nameOf(l) + " mode " + std::to_string(l->blendMode) + " op " +
                   std::to_string(l->opacity) + (l->visible ? "" : " HIDDEN") + (l->clippingMask ? " CLIP" : "") + "\n";
            if (LayerGroup* g = LayerGroup::AsGroup(l)) out += dumpTree(g->firstChild.get(), depth + 1);
        }
        return out;
    }
    // L0, L1 (the mode, moved) with a clipping mask, an isolated group, a translucent pass-through group,
    // a moved translucent layer and a hidden one, over a hidden background.
    void BuildMixed(int32_t mode) {
        stack.RemoveAllLayers();
        stack.SetBackgroundVisible(false, false);
        add("L0", 0, 1.0f, 3, 2);  // flatten draws into this layer's own coordinates
        add("L1", mode, 0.7f, 5, -3);
        addClip("C", 0, 0.9f);
        LayerGroup* g = addGroup("G", 3, 0.8f);
        addChild(g, "g1", mode);
        addChild(g, "g2", 0, 0.6f);
        LayerGroup* p = addGroup("P", LayerBlend::kPassThrough, 0.6f);
        addChild(p, "p1", mode, 0.9f);
        addChild(p, "p2");
        add("L2", 0, 0.5f, -6, 4);
        add("H")->visible = false;
    }

    std::vector<int32_t> topIndices() const {
        std::vector<int32_t> out;
        for (Layer* layer = stack.firstLayer.get(); layer != nullptr; layer = layer->next.get()) {
            out.push_back(stack.IndexOfLayer(layer, true, 0));
        }
        return out;
    }
};

TEST_F(LayerMergeTest, MergesAndFlattenKeepThePictureInEveryBlendMode) {
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"merge all", [&] { EXPECT_TRUE(stack.MergeLayers(topIndices(), false, -1, true)); }},
        {"merge visible", [&] { EXPECT_TRUE(stack.MergeVisible(false, -1, true)); }},
        {"flatten", [&] { stack.MergeAll(false); }},
        {"flatten visible", [&] { stack.MergeAll(true); }},
    };
    for (int32_t mode : kModes) {
        for (const auto& [what, run] : operations) {
            SCOPED_TRACE(std::string(what) + ", mode " + std::to_string(mode));
            BuildMixed(mode);
            const std::vector<uint32_t> before = recomposite();
            ASSERT_TRUE(anyVisible(before));
            run();
            EXPECT_EQ(maxDifference(before, recomposite()), 0);
            EXPECT_EQ(maxDifference(display(), freshDisplay()), 0);
        }
    }
}

// Random stacks of groups (pass-through and isolated, translucent, nested), clipping runs (on hidden
// bases too), hidden layers and opacities: every merge and flatten leaves the picture as it was. Blend
// modes other than Normal sit where a merge can keep them: in isolated groups and at the bottom, where the
// merged layer is drawn over the same transparency as its inputs.
TEST_F(LayerMergeTest, RandomStacksKeepTheirPictureThroughEveryMerge) {
    constexpr int32_t kRandomModes[] = {0, 0, 0, 1, 3, 4, 9, 10};
    const std::vector<std::pair<const char*, std::function<void(std::mt19937&)>>> operations = {
        {"merge a run of whole clipping runs",
         [&](std::mt19937& rng) {
             std::vector<Layer*> starts;
             for (Layer* l = stack.firstLayer.get(); l != nullptr; l = l->next.get()) {
                 if (!l->clippingMask) {
                     starts.push_back(l);
                 }
             }
             const size_t from = rng() % starts.size(), to = from + 1 + rng() % 3;
             std::vector<int32_t> picked;
             for (Layer* l = starts[from]; l != nullptr && (to >= starts.size() || l != starts[to]); l = l->next.get()) {
                 picked.push_back(stack.IndexOfLayer(l, true, 0));
             }
             stack.MergeLayers(picked, false, -1, true);
         }},
        {"merge visible", [&](std::mt19937&) { stack.MergeVisible(false, -1, true); }},
        {"merge group",
         [&](std::mt19937& rng) {
             std::vector<int32_t> groups;
             for (int32_t i = 1; i <= stack.LayerCount(true); ++i) {
                 if (LayerGroup::AsGroup(stack.LayerAt(i, true, 0)) != nullptr) {
                     groups.push_back(i);
                 }
             }
             if (!groups.empty()) {
                 stack.MergeGroup(groups[rng() % groups.size()], false, -1, true);
             }
         }},
        {"merge visible down", [&](std::mt19937&) { stack.MergeAll(true); }},
        {"flatten", [&](std::mt19937&) { stack.MergeAll(false); }},
    };
    const auto build = [&](std::mt19937& rng) {
        stack.RemoveAllLayers();
        stack.SetBackgroundVisible(false, false);
        const auto pick = [&](auto& values) { return values[rng() % std::size(values)]; };
        const auto opacity = [&] { return rng() % 3 == 0 ? 0.25f + float(rng() % 70) / 100.0f : 1.0f; };
        const auto colour = [&] { return 0xFF000000u | (rng() & 0xFFFFFFu); };
        const auto halfColour = [&] { return 0x80000000u | (rng() & 0x7F7F7Fu); };  // premultiplied
        const auto fill = [&](LayerGroup* g, int members, bool isolated) {
            for (int m = 0; m < members; ++m) {
                Layer* child = addChild(g, "c", isolated ? pick(kRandomModes) : 0, opacity(), colour());
                child->clippingMask = m > 0 && rng() % 3 == 0;
                child->visible = rng() % 6 != 0;
            }
        };
        const int count = 3 + int(rng() % 5);
        for (int i = 0; i < count; ++i) {
            const int kind = int(rng() % 6);
            if (kind < 3) {
                Layer* layer = add("L", i == 0 ? pick(kRandomModes) : 0, opacity(), int32_t(rng() % 9) - 4,
                                   int32_t(rng() % 9) - 4, colour(), halfColour());
                layer->visible = rng() % 5 != 0;
                layer->clippingMask = i > 0 && rng() % 3 == 0;
            } else {
                const bool isolated = rng() % 2 == 0;
                LayerGroup* g = addGroup("G", isolated ? (i == 0 ? pick(kRandomModes) : 0) : LayerBlend::kPassThrough,
                                         opacity());
                g->visible = rng() % 6 != 0;
                fill(g, 1 + int(rng() % 3), isolated);
                if (kind == 5) {
                    om::RefPtr<Layer> sub(new LayerGroup(text("S")));
                    const bool subIsolated = isolated || rng() % 2 == 0;
                    sub->blendMode = subIsolated ? 0 : LayerBlend::kPassThrough;
                    sub->opacity = opacity();
                    g->InsertChild(sub.get(), -2, g->lastChild.get(), false);
                    fill(LayerGroup::AsGroup(sub.get()), 2, subIsolated);
                }
            }
        }
        stack.ValidateClippingMasks();
        stack.Refresh(true, true);
    };
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        for (const auto& [what, run] : operations) {
            SCOPED_TRACE(std::string(what) + ", seed " + std::to_string(seed));
            std::mt19937 rng(seed);
            build(rng);
            const std::vector<uint32_t> before = recomposite();
            std::string tree = dumpTree(stack.firstLayer.get(), 0);
            run(rng);
            EXPECT_LE(maxDifference(before, recomposite()), 1) << tree << "--after--\n" << dumpTree(stack.firstLayer.get(), 0);
        }
    }
}

// The small cases behind the random check: overlapping opaque members of a translucent pass-through
// group, a visible clipping layer on a hidden base, and a hidden bottom layer.
TEST_F(LayerMergeTest, GroupOpacityHiddenBasesAndHiddenBottomsKeepThePicture) {
    const auto passThroughPair = [&] {
        add("under", 0, 1.0f, 0, 0, 0xFF00FF00u, 0xFF00FF00u);
        LayerGroup* g = addGroup("G", LayerBlend::kPassThrough, 0.5f);
        addChild(g, "a", 0, 1.0f, 0xFF0000FFu);
        addChild(g, "b", 0, 1.0f, 0xFFFF0000u);
    };
    const auto hiddenBase = [&] {
        add("under", 0, 1.0f, 0, 0, 0xFF00FF00u, 0xFF00FF00u);
        add("base")->visible = false;
        addClip("clip", 0, 1.0f);
        add("top", 0, 0.5f);
    };
    const auto hiddenBottom = [&] {
        add("bottom", 0, 1.0f, 0, 0, 0xFF0000FFu, 0xFF0000FFu)->visible = false;
        add("top", 0, 0.5f);
    };
    const struct {
        const char* what;
        std::function<void()> build, run;
    } cases[] = {
        {"merge pass-through group", passThroughPair, [&] { stack.MergeGroup(indexOf("G"), false, -1, true); }},
        {"merge visible over a hidden base", hiddenBase, [&] { stack.MergeVisible(false, -1, true); }},
        {"merge visible down over a hidden base", hiddenBase, [&] { stack.MergeAll(true); }},
        {"flatten over a hidden base", hiddenBase, [&] { stack.MergeAll(false); }},
        {"flatten a hidden bottom", hiddenBottom, [&] { stack.MergeAll(false); }},
        {"merge visible down a hidden bottom", hiddenBottom, [&] { stack.MergeAll(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stack.RemoveAllLayers();
        stack.SetBackgroundVisible(false, false);
        c.build();
        const std::vector<uint32_t> before = recomposite();
        c.run();
        EXPECT_LE(maxDifference(before, recomposite()), 1);
    }
    // Merging the visible layers down leaves a clipping layer on a hidden base with its content.
    stack.RemoveAllLayers();
    hiddenBase();
    const std::vector<uint32_t> clipPixels = read(named("clip")->GetImage());
    stack.MergeAll(true);
    ASSERT_NE(named("clip"), nullptr);
    EXPECT_TRUE(named("clip")->clippingMask);
    EXPECT_EQ(read(named("clip")->GetImage()), clipPixels);
}

TEST_F(LayerMergeTest, FlattenIntoAMovedLayerReachesTheCanvasEdges) {
    stack.SetBackgroundVisible(false, false);
    add("T", 0, 1.0f, 20, 15);
    const ilTile c = stack.GetCanvasRect();
    Layer* base = add("base");
    paint(base, c.x, c.y, c.nx, c.ny, 0xFF204080u);
    Layer* clip = addClip("clip");
    paint(clip, c.x, c.y, c.nx, c.ny, 0x80400000u);
    LayerGroup* g = addGroup("G");
    paint(addChild(g, "g"), c.x, c.y, c.nx, 30, 0xFF00FF00u);
    const std::vector<uint32_t> before = recomposite();
    stack.MergeAll(false);
    EXPECT_EQ(topNames(), (std::vector<std::string>{"T"}));
    EXPECT_EQ(maxDifference(before, recomposite()), 0);
}

TEST_F(LayerMergeTest, MergeResultsAndWhatSurvives) {
    BuildMixed(0);
    // Everything visible goes into one layer named after the bottom one; the hidden layer stays.
    ASSERT_TRUE(stack.MergeVisible(false, -1, false));
    EXPECT_EQ(topNames(), (std::vector<std::string>{"L0", "H"}));
    EXPECT_EQ(nameOf(stack.currentLayer.get()), "L0");

    BuildMixed(0);
    stack.MergeAll(false);  // flatten drops the hidden layer too
    EXPECT_EQ(topNames(), (std::vector<std::string>{"L0"}));

    BuildMixed(0);
    stack.MergeAll(true);  // merging the visible layers down keeps it
    EXPECT_EQ(topNames(), (std::vector<std::string>{"L0", "H"}));

    BuildMixed(0);
    named("L2")->flags |= LayerFlags::kLockAnchor;  // a layer that cannot be removed stays in place
    stack.MergeAll(false);
    EXPECT_EQ(topNames(), (std::vector<std::string>{"L0", "L2"}));
}

TEST_F(LayerMergeTest, MergeVisibleLetsHiddenGroupMembersOut) {
    stack.SetBackgroundVisible(false, false);
    add("L0");
    LayerGroup* g = addGroup("G");
    addChild(g, "a");
    addChild(g, "hidden")->visible = false;
    addChild(g, "b");
    add("L1");
    const std::vector<uint32_t> before = recomposite();
    ASSERT_TRUE(stack.MergeVisible(false, -1, true));
    EXPECT_EQ(topNames(), (std::vector<std::string>{"L0", "hidden"}));
    EXPECT_FALSE(named("hidden")->visible);
    EXPECT_EQ(maxDifference(before, recomposite()), 0);
}

TEST_F(LayerMergeTest, WhatCanBeMerged) {
    add("only");
    EXPECT_FALSE(stack.MergeVisible(true, -1, false));  // one visible layer
    EXPECT_FALSE(stack.MergeLayers({1}, true, -1, false));
    EXPECT_FALSE(stack.MergeLayers({}, true, -1, false));
    stack.RemoveAllLayers();
    LayerGroup* g = addGroup("G");
    EXPECT_FALSE(stack.MergeGroup(stack.IndexOfLayer(g, true, 0), true, -1, false));  // empty
    addChild(g, "a");
    EXPECT_TRUE(stack.MergeVisible(true, -1, false));  // one visible group
    EXPECT_TRUE(stack.MergeGroup(stack.IndexOfLayer(g, true, 0), true, -1, false));
    EXPECT_FALSE(stack.MergeGroup(indexOf("a"), true, -1, false));  // not a group
    // A group and its member resolve to the group alone: one layer is not enough.
    EXPECT_FALSE(stack.MergeLayers({indexOf("a"), stack.IndexOfLayer(g, true, 0)}, true, -1, false));
    EXPECT_EQ(topNames(), (std::vector<std::string>{"G"}));
}

TEST_F(LayerMergeTest, MergingGroupsCountsTheirOpacityOnce) {
    for (int32_t mode : {int32_t(LayerBlend::kPassThrough), int32_t(0), int32_t(3)}) {
        SCOPED_TRACE(mode);
        stack.RemoveAllLayers();
        stack.SetBackgroundVisible(false, false);
        add("L0");
        LayerGroup* g = addGroup("G", mode, 0.5f);
        addChild(g, "a", 0, 0.8f);
        add("L1");
        const std::vector<uint32_t> before = recomposite();
        ASSERT_TRUE(stack.MergeGroup(stack.IndexOfLayer(g, true, 0), false, -1, true));
        EXPECT_EQ(topNames(), (std::vector<std::string>{"L0", "G", "L1"}));
        Layer* merged = named("G");
        EXPECT_FALSE(merged->IsGroup());
        // A pass-through group's opacity went into its members as they were drawn.
        EXPECT_EQ(merged->opacity, mode == LayerBlend::kPassThrough ? 1.0f : 0.5f);
        EXPECT_EQ(merged->blendMode, mode == LayerBlend::kPassThrough ? 0 : mode);
        EXPECT_LE(maxDifference(before, recomposite()), 1);
    }
    // Merging members of a translucent pass-through group: the new layer stays in the group, whose opacity
    // still applies to it, so the members are drawn without it.
    stack.RemoveAllLayers();
    add("L0");
    LayerGroup* g = addGroup("G", LayerBlend::kPassThrough, 0.5f);
    addChild(g, "a", 0, 0.8f);
    addChild(g, "b", 0, 1.0f, 0x00000000u);  // nothing to draw
    const std::vector<uint32_t> before = recomposite();
    ASSERT_TRUE(stack.MergeLayers({indexOf("a"), indexOf("b")}, false, -1, true));
    EXPECT_EQ(childNames(g), (std::vector<std::string>{"b"}));
    EXPECT_LE(maxDifference(before, recomposite()), 1);
}

TEST_F(LayerMergeTest, ClippingInputsAndTheirBase) {
    stack.SetBackgroundVisible(false, false);
    // An opaque base: over partial coverage, clipping two layers one by one and clipping their composite
    // differ by the mathematics of the blend, not by rounding.
    add("base", 0, 1.0f, 0, 0, 0xFF2060C0u, 0xFF404010u);
    addClip("c1", 0, 0.8f);
    addClip("c2", 0, 0.7f);
    add("top");
    const std::vector<uint32_t> before = recomposite();
    // Two clipping masks of one base merged without it: the new layer clips onto that base.
    ASSERT_TRUE(stack.MergeLayers({indexOf("c1"), indexOf("c2")}, false, -1, true));
    EXPECT_EQ(topNames(), (std::vector<std::string>{"base", "c2", "top"}));
    EXPECT_TRUE(named("c2")->clippingMask);
    EXPECT_LE(maxDifference(before, recomposite()), 2);

    // With the base in the list the run is drawn clipped and the result does not clip.
    stack.RemoveAllLayers();
    add("below");
    add("base");
    addClip("c1", 2);
    const std::vector<uint32_t> withBase = recomposite();
    ASSERT_TRUE(stack.MergeLayers({indexOf("base"), indexOf("c1")}, false, -1, true));
    EXPECT_FALSE(named("c1")->clippingMask);
    EXPECT_EQ(maxDifference(withBase, recomposite()), 0);
}

TEST_F(LayerMergeTest, NearlyInvisibleInputsAreNotDrawn) {
    stack.SetBackgroundVisible(false, false);
    add("L0", 0, 0.0015f);
    add("L1", 0, 0.0015f);
    ASSERT_TRUE(stack.MergeLayers({1, 2}, false, -1, false));
    EXPECT_FALSE(anyVisible(read(stack.currentLayer->GetImage())));
}

TEST_F(LayerMergeTest, MergeDownKeepsThePicture) {
    struct Case {
        const char* what;
        bool upperClips;
        bool lowerClips;
        int tolerance;
    };
    const Case cases[] = {
        {"plain onto plain", false, false, 1},
        {"clipping mask onto its base", true, false, 1},
        {"two clipping masks of one base", true, true, 2},
    };
    for (const Case& c : cases) {
        for (int32_t mode : c.lowerClips ? std::vector<int32_t>{0} : std::vector<int32_t>(std::begin(kModes), std::end(kModes))) {
            SCOPED_TRACE(std::string(c.what) + ", mode " + std::to_string(mode));
            stack.RemoveAllLayers();
            stack.SetBackgroundVisible(false, false);
            if (c.lowerClips) {
                add("base", 0, 1.0f, 0, 0, 0xFF2060C0u, 0xFF404010u);  // opaque, as above
            }
            Layer* lower = add("lower", 0, 0.8f, 5, -3);
            lower->clippingMask = c.lowerClips;
            Layer* upper = add("upper", mode, 0.6f, -7, 4, 0xA0205080u, 0xFF102030u);
            upper->clippingMask = c.upperClips;
            add("top", 0, 0.5f);
            const int64_t lowerHandle = lower->handle;
            const std::vector<uint32_t> before = recomposite();
            stack.MergeLayerDown(upper->handle, lowerHandle);
            EXPECT_EQ(named("upper"), nullptr);
            EXPECT_EQ(stack.currentLayer->handle, lowerHandle);
            EXPECT_EQ(stack.currentLayer->opacity, 1.0f);
            EXPECT_LE(maxDifference(before, recomposite()), c.tolerance);
            EXPECT_LE(maxDifference(display(), freshDisplay()), 0);
        }
    }
}

TEST_F(LayerMergeTest, MergeDownLeavesTheUpperLayersClippingMasks) {
    add("lower");
    Layer* upper = add("upper");
    addClip("clip");
    stack.MergeLayerDown(upper->handle, named("lower")->handle);
    EXPECT_EQ(topNames(), (std::vector<std::string>{"lower", "clip"}));
    EXPECT_TRUE(named("clip")->clippingMask);  // now clipping onto the merged layer
}

TEST_F(LayerMergeTest, RefusedMergeDownChangesNothing) {
    add("L0");
    Layer* l1 = add("L1");
    LayerGroup* g = addGroup("G");
    Layer* a = addChild(g, "a");
    Layer* b = addChild(g, "b");
    const struct {
        const char* what;
        int64_t upper, lower;
    } cases[] = {
        {"a group", g->handle, l1->handle},
        {"onto a group", stack.firstLayer->handle, g->handle},
        {"other parents", a->handle, l1->handle},
        {"itself", b->handle, b->handle},
        {"no layer", -1, l1->handle},
        {"the selection", stack.selectionLayer->handle, l1->handle},
    };
    const std::vector<uint32_t> before = recomposite();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stack.SetCurrentLayer(indexOf("b"), false, false, true);
        stack.MergeLayerDown(c.upper, c.lower);
        EXPECT_EQ(topNames(), (std::vector<std::string>{"L0", "L1", "G"}));
        EXPECT_EQ(childNames(g), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(nameOf(stack.currentLayer.get()), "b");
        EXPECT_EQ(maxDifference(before, recomposite()), 0);
    }
    EXPECT_TRUE(stack.CanMergeDown(b->handle, a->handle));
}

TEST_F(LayerMergeTest, TrimKeepsTheCanvasMarginOfAMovedLayer) {
    Layer* layer = add("L", 0, 1.0f, 40, -30);
    const ilTile c = stack.GetCanvasRect();
    paint(layer, c.x - 300, 20, 500, 10, 0xFF0000FFu);  // from beyond the margin into the canvas
    stack.TrimLayerImages(layer->handle);
    const auto red = [&](int32_t canvasX) {
        uint8_t pixel[4] = {};
        const int32_t x = canvasX - layer->GetPositionX(), y = 25 - layer->GetPositionY();
        layer->GetImage()->getTile(x, y, 0, 1, 1, 1, pixel, x, y, 0, 1, 1, 1, nullptr);
        return pixel[0];
    };
    EXPECT_EQ(red(c.x - 257), 0);
    EXPECT_EQ(red(c.x - 256), 255);
    EXPECT_EQ(red(c.x + 100), 255);
}

}  // namespace
