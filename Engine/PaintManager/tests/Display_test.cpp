// The cached-image timer on a manual clock, batch updates, the background and tint rules, and the blur and
// sharpen overlays.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <sstream>

#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/Undo/PntUndoOper.h"
#include "PaintManagerTestHost.h"
#include "StrokeFixture.h"
#include "PaintOps/PaintOps.h"

namespace {

class DisplayTest : public testing::Test {
protected:
    void SetUp() override {
        slot = pm.CreateLayerStack(nullptr);
        stack = pm.GetLayerStack(slot);
        stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        layer = stack->currentLayer.get();
    }

    // The display rebuilt with every stored composite dropped; it redraws into the host's buffer.
    std::vector<uint8_t> DisplayFromScratch() {
        stack->belowCompositeCache.Clear();
        stack->clipCompositeCache.Clear();
        stack->groupCompositeCache.Clear();
        for (Layer* l = stack->firstLayer.get(); l != nullptr; l = l->next.get()) {
            stack->MarkLayerTreeChanged(om::RefPtr<Layer>(l));
        }
        stack->Refresh(true, true);
        return host.pixels;
    }

    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
    int32_t slot = -1;
    LayerStack* stack = nullptr;
    Layer* layer = nullptr;
};

// A host that draws the stack itself (the program's canvas) is asked to repaint after each property edit, as
// after a stroke: composited into the display plane alone, the edit never reached the view.
TEST_F(DisplayTest, PropertyEditsAskAHostThatDrawsTheStackToRepaint) {
    static int repaints = 0;
    repaints = 0;
    const auto saved = platformHooks.refreshDirtyRegion;
    platformHooks.refreshDirtyRegion = [](void*) { ++repaints; };
    ASSERT_NE(stack->hostCookie, nullptr);
    stack->hostDrawsStack = 1;
    PaintOps ops(layer->GetImage(), true);
    const uint8_t pixel[4] = {255, 0, 0, 255};
    ops.set_blend_op(kFactorOne, kFactorZero);
    ops.fill_rect(10, 10, 40, 30, pixel, nullptr);
    const int32_t index = stack->LayerCount(true);
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"hidden", [&] { pm.SetLayerVisible(false, index, slot, 1); }},
        {"shown", [&] { pm.SetLayerVisible(true, index, slot, 1); }},
        {"opacity", [&] { pm.SetLayerOpacity(0.5f, index, slot); }},
        {"blend mode", [&] { pm.SetLayerBlendMode(3, layer->handle, slot); }},
    };
    for (const auto& [what, edit] : edits) {
        SCOPED_TRACE(what);
        const int before = repaints;
        edit();
        EXPECT_EQ(repaints, before + 1);
    }
    stack->hostDrawsStack = 0;
    platformHooks.refreshDirtyRegion = saved;
}

// Property edits and background changes made through the paint manager reach the kept display: after
// each, it equals the display rebuilt from scratch (every cache dropped). Six layers with the current one
// on top: the lower composite is built from a stored prefix composite (layers 1 to 3) that holds the
// edited layer.
TEST_F(DisplayTest, PropertyAndBackgroundEditsKeepTheDisplayFresh) {
    const auto paintBox = [](Layer* l, int32_t x, int32_t y, uint32_t rgba) {
        PaintOps ops(l->GetImage(), true);
        const uint8_t pixel[4] = {uint8_t(rgba), uint8_t(rgba >> 8), uint8_t(rgba >> 16), uint8_t(rgba >> 24)};
        ops.set_blend_op(kFactorOne, kFactorZero);
        ops.fill_rect(x, y, 90, 70, pixel, nullptr);
    };
    const auto handle = [&](int32_t index) { return stack->LayerAt(index, true)->handle; };
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"opacity 0", [&] { pm.SetLayerOpacity(0.0f, 3, slot); }},
        {"opacity half", [&] { pm.SetLayerOpacity(0.5f, 2, slot); }},
        {"hidden", [&] { pm.SetLayerVisible(false, 3, slot, 1); }},
        {"blend mode", [&] { pm.SetLayerBlendMode(3, handle(3), slot); }},
        {"position", [&] { pm.SetLayerPosition(Transform2D{}, 15.0f, 9.0f, 2, slot, true, false); }},
        {"background colour", [&] { pm.SetBackgroundColor(PaintColor{0.1f, 0.2f, 0.9f, 1.0f}, true, slot, true); }},
        {"background hidden", [&] { pm.SetBackgroundVisible(false, slot, true); }},
    };
    for (const auto& [what, edit] : edits) {
        SCOPED_TRACE(what);
        pm.DeleteLayerStack(slot);
        slot = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(slot);
        stack = pm.GetLayerStack(slot);
        for (int i = 0; i < 6; ++i) {
            stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
            paintBox(stack->currentLayer.get(), 10 + 20 * i, 8 + 12 * i, 0xFF0000FFu << (8 * (i % 3)) | 0xFF000000u);
        }
        stack->Refresh(true, true);
        ASSERT_GT(stack->belowCompositeCache.Count(), 0);
        const std::vector<uint8_t> before = host.pixels;
        edit();  // redraws by itself: the paint manager draws at once (autoRedraw)
        const std::vector<uint8_t> kept = host.pixels;
        EXPECT_NE(kept, before);
        EXPECT_EQ(kept, DisplayFromScratch());
    }
}

// The stack a layer-stack snapshot takes out of the slot, and the copy its undo takes out again, keep no
// composites: nothing shows them meanwhile. The stack put back builds them again and shows what it showed.
TEST_F(DisplayTest, AStackOutOfItsSlotKeepsNoCompositesAndShowsTheSameWhenBack) {
    pm.SetCurrentLayerStack(slot);
    for (int i = 0; i < 5; ++i) {
        stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        PaintOps ops(stack->currentLayer->GetImage(), true);
        const uint8_t pixel[4] = {uint8_t(40 * i), 90, uint8_t(250 - 30 * i), 200};
        ops.set_blend_op(kFactorOne, kFactorZero);
        ops.fill_rect(10 + 20 * i, 8 + 12 * i, 90, 70, pixel, nullptr);
    }
    stack->Refresh(true, true);
    ASSERT_GT(stack->belowCompositeCache.Count(), 0);
    ASSERT_TRUE(stack->belowComposite);
    const std::vector<uint8_t> shown = host.pixels;
    LayerStack* before = stack;
    om::RefPtr<PntUndoLayerStack> record = pm.RecordLayerStackUndo(slot, false);
    ASSERT_TRUE(record);
    LayerStack* copy = pm.GetLayerStack(slot);
    ASSERT_NE(copy, before);
    EXPECT_EQ(before->belowCompositeCache.Count(), 0);
    EXPECT_FALSE(before->belowComposite);
    EXPECT_FALSE(before->aboveComposite);
    copy->Refresh(true, true);
    EXPECT_EQ(host.pixels, shown);
    bool refresh = false;
    record->Undo(&refresh);
    ASSERT_EQ(pm.GetLayerStack(slot), before);
    EXPECT_EQ(copy->belowCompositeCache.Count(), 0);
    EXPECT_FALSE(copy->belowComposite);
    std::fill(host.pixels.begin(), host.pixels.end(), uint8_t(0));
    before->InvalidateRect(before->GetCanvasRect());
    before->Refresh(true, true);
    EXPECT_EQ(host.pixels, shown);
    EXPECT_GT(before->belowCompositeCache.Count(), 0);
}

// A layer added under a clipping layer joins its run and is drawn clipped at once, with the one refresh
// of an add anywhere else: the run is not recomposited a second time for the clipping flag.
TEST_F(DisplayTest, AnAddIntoAClippingRunRefreshesOnce) {
    const auto filled = [](int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgba) {
        om::RefPtr<ilImage> image(new ilSmartImage(ilPixel(ilUChar, 4, "\0\0\0\0")));
        PaintOps ops(image.get(), true);
        const uint8_t pixel[4] = {uint8_t(rgba), uint8_t(rgba >> 8), uint8_t(rgba >> 16), uint8_t(rgba >> 24)};
        ops.set_blend_op(kFactorOne, kFactorZero);
        ops.fill_rect(x, y, w, h, pixel, nullptr);
        return image;
    };
    PaintOps base(layer->GetImage(), true);
    const uint8_t red[4] = {255, 0, 0, 255};
    base.set_blend_op(kFactorOne, kFactorZero);
    base.fill_rect(40, 30, 60, 50, red, nullptr);
    const om::RefPtr<ilImage> blue = filled(70, 50, 60, 50, 0xFFFF0000u);
    pm.AddLayer(blue.get(), nullptr, false, 0, false, slot, 0, 0, false, false, -2, false, -1, true);
    pm.SetLayerClippingMask(true, 2, slot, false);
    const om::RefPtr<ilImage> green = filled(0, 0, 200, 150, 0xFF00FF00u);

    // An add into the run (above the base, under the clipping layer), then the same add above the run.
    const int64_t clip = stack->LayerHandleAt(2, true);
    pm.SetCurrentLayer(1, slot, false, false, true);
    host.currentChanges = 0;
    pm.AddLayer(green.get(), nullptr, false, 0, false, slot, 0, 0, false, false, -2, false, -1, true);
    const int inside = host.currentChanges;
    EXPECT_TRUE(stack->IsLayerClippingMask(2));
    ASSERT_EQ(stack->LayerHandleAt(3, true), clip);
    const std::vector<uint8_t> kept = host.pixels;
    EXPECT_EQ(kept, DisplayFromScratch());
    pm.SetCurrentLayer(3, slot, false, false, true);
    host.currentChanges = 0;
    const om::RefPtr<ilImage> clear = filled(0, 0, 0, 0, 0);
    pm.AddLayer(clear.get(), nullptr, false, 0, false, slot, 0, 0, false, false, -2, false, -1, true);
    EXPECT_FALSE(stack->IsLayerClippingMask(4));
    EXPECT_EQ(inside, host.currentChanges);
    const auto at = [&](int32_t x, int32_t y) {
        const uint8_t* p = &kept[(size_t(y) * size_t(host.width) + size_t(x)) * 4];
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    };
    EXPECT_EQ(at(45, 35) & 0xFFFFFFu, 0x00FF00u);   // green clipped to the base
    EXPECT_EQ(at(150, 120) & 0xFFFFFFu, at(5, 5) & 0xFFFFFFu);  // and nothing of it outside
}

// Seeded runs of random edits through the paint manager over a stack with nested pass-through groups:
// after each edit and the paint manager's refresh, the kept display equals the display rebuilt from
// scratch. Checked after some edits only, so that stale caches can pile up between checks.
TEST_F(DisplayTest, RandomEditsKeepTheDisplayEqualToOneFromScratch) {
    const auto paintBox = [](Layer* l, int32_t x, int32_t y, uint32_t rgba) {
        PaintOps ops(l->GetImage(), true);
        const uint8_t pixel[4] = {uint8_t(rgba), uint8_t(rgba >> 8), uint8_t(rgba >> 16), uint8_t(rgba >> 24)};
        ops.set_blend_op(kFactorOne, kFactorZero);
        ops.fill_rect(x, y, 80, 60, pixel, nullptr);
    };
    const uint32_t colours[] = {0xFF2040E0u, 0xC0C02020u, 0xFF10A040u, 0x80806000u, 0xFFE0E0E0u};
    int diverged = 0;
    for (uint32_t seed = 1; seed <= 80; ++seed) {
        std::mt19937 rng(seed);
        const auto pick = [&](int32_t n) { return int32_t(rng() % uint32_t(n)); };
        pm.DeleteLayerStack(slot);
        slot = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(slot);
        stack = pm.GetLayerStack(slot);
        // Enough top-level layers that prefixes long enough to be stored lie below the current one.
        for (int i = 0; i < 9; ++i) {
            stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
            paintBox(stack->currentLayer.get(), 10 + 14 * i, 8 + 9 * i, colours[i % 5]);
        }
        const omString::IString name("group", omString::kUTF8Encoding);
        const int64_t outer = pm.AddLayerGroup(name, false, slot, -1, -2, true);
        const int64_t inner = pm.AddLayerGroup(name, false, slot, outer, -1, true);
        const int64_t groups[] = {outer, inner};
        for (const int64_t g : groups) {
            stack->FindLayerByHandle(g)->blendMode = LayerBlend::kPassThrough;
        }
        // The top two layers start inside the groups, the current one in the inner group.
        const int64_t fourth = stack->LayerAt(8, true)->handle, fifth = stack->LayerAt(9, true)->handle;
        pm.MoveLayersByHandle({fourth}, 0, slot, outer, false, false, false, true);
        pm.MoveLayersByHandle({fifth}, 0, slot, inner, false, true, false, true);
        stack = pm.GetLayerStack(slot);
        stack->Refresh(true, true);
        std::ostringstream log;
        for (int step = 0; step < 30; ++step) {
            const int32_t count = stack->LayerCount(true);
            ASSERT_EQ(count, 11) << "seed " << seed << ":" << log.str();
            const int32_t index = 1 + pick(count);
            Layer* target = stack->LayerAt(index, true);
            const bool isGroup = LayerGroup::AsGroup(target) != nullptr;
            bool moved = false;
            switch (pick(10)) {
            case 0:
                log << " opacity@" << index;
                pm.SetLayerOpacity(float(pick(5)) / 4.0f, index, slot);
                break;
            case 1:
                log << " visible@" << index;
                pm.SetLayerVisible(!target->visible, index, slot, 1);
                break;
            case 2: {
                const int32_t modes[] = {0, 3, isGroup ? LayerBlend::kPassThrough : 0};
                log << " mode@" << index;
                pm.SetLayerBlendMode(modes[pick(3)], target->handle, slot);
                break;
            }
            case 3:
                if (!isGroup) {
                    log << " position@" << index;
                    pm.SetLayerPosition(Transform2D{}, float(pick(600) - 300), float(pick(400) - 200), index, slot,
                                        true, pick(2) == 0);
                }
                break;
            case 4:
                log << " background";
                if (pick(2) == 0) {
                    pm.SetBackgroundVisible(!pm.IsBackgroundVisible(slot), slot, true);
                } else {
                    pm.SetBackgroundColor(PaintColor{float(pick(5)) / 4, 0.5f, float(pick(5)) / 4, 1.0f},
                                          pm.IsBackgroundVisible(slot), slot, true);
                }
                break;
            case 5: {
                const int64_t into = groups[pick(2)];
                log << " into" << (into == outer ? "outer@" : "inner@") << index;
                moved = pm.MoveLayersByHandle({target->handle}, pick(3), slot, into, false, false, false, true);
                break;
            }
            case 6:
                log << " out@" << index;
                moved = pm.MoveLayersByHandle({target->handle}, pick(count), slot, -1, false, false, false, true);
                break;
            case 7:
                log << " idle";
                host.advance(2030);  // the cached-image timer stores the prefix composites
                break;
            default:
                log << " current@" << index;
                pm.SetCurrentLayer(index, slot, true, false, true);
                break;
            }
            stack = pm.GetLayerStack(slot);  // a structural edit leaves a copy in the slot
            // Property setters redraw what they touch; a move leaves the redraw to the caller.
            pm.RefreshLayerStack(moved, moved, slot, moved);
            if (step == 29 || pick(3) == 0) {
                const std::vector<uint8_t> kept = host.pixels;  // the rebuild redraws into the same buffer
                if (kept != DisplayFromScratch()) {
                    ++diverged;
                    ADD_FAILURE() << "seed " << seed << ":" << log.str();
                    break;
                }
            }
        }
    }
    EXPECT_EQ(diverged, 0);
}

// A layer taken out of a group changes the group where the stored prefix composites hold it: the kept
// display must not show the layer there as well as at its new place.
TEST_F(DisplayTest, ALayerTakenOutOfAGroupLeavesNoStaleCopyInTheDisplay) {
    std::vector<int64_t> handles;
    for (int i = 0; i < 4; ++i) {
        stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        PaintOps ops(stack->currentLayer->GetImage(), true);
        // The member translucent, so that a stale copy of it below shows through.
        const uint8_t a = i == 1 ? 128 : 255;
        const uint8_t pixel[4] = {uint8_t(a / 4 * i), uint8_t(a - 20), uint8_t(a - a / 4 * i), a};
        ops.set_blend_op(kFactorOne, kFactorZero);
        ops.fill_rect(20 + 25 * i, 15 + 20 * i, 80, 60, pixel, nullptr);
        handles.push_back(stack->currentLayer->handle);
    }
    const int64_t member = handles[1], top = handles[3];
    const int64_t group =
        pm.AddLayerGroup(omString::IString("group", omString::kUTF8Encoding), false, slot, -1, -2, true);
    pm.MoveLayersByHandle({group}, 1, slot, -1, false, false, false, true);
    pm.MoveLayersByHandle({member}, 0, slot, group, false, false, false, true);
    stack = pm.GetLayerStack(slot);
    // The top layer current: the layers and the group below it make a prefix long enough to be stored.
    int32_t topIndex = 1;
    while (stack->LayerAt(topIndex, true)->handle != top) {
        ++topIndex;
    }
    pm.SetCurrentLayer(topIndex, slot, true, false, true);
    stack->Refresh(true, true);
    ASSERT_GT(stack->belowCompositeCache.Count(), 0);

    ASSERT_TRUE(pm.MoveLayersByHandle({member}, stack->LayerCount(false), slot, -1, false, false, false, true));
    stack = pm.GetLayerStack(slot);
    pm.RefreshLayerStack(true, true, slot, true);
    const std::vector<uint8_t> kept = host.pixels;
    EXPECT_EQ(kept, DisplayFromScratch());
}

// Layers added one after another on top keep the kept display equal to one from scratch, each lower
// composite starting from the one built before it: over a clipping run (a layer-mask member among them),
// with empty adds, adds into the run, hidden and translucent layers, a layer-mask layer, a hidden
// background, and after undo and redo of the recorded adds (their snapshots copy the stored composites). Checked after some steps
// only, so that what the stored composites hold carries over between checks.
TEST_F(DisplayTest, AddsOnTopKeepTheDisplayEqualToOneFromScratch) {
    using strokefixture::removeUndoList;
    using strokefixture::undoList;
    undoList();
    pm.ClearUndo();
    pm.SetUndoSuspended(false);
    const auto filled = [](int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgba) {
        om::RefPtr<ilImage> image(new ilSmartImage(ilPixel(ilUChar, 4, "\0\0\0\0")));
        PaintOps ops(image.get(), true);
        const uint8_t pixel[4] = {uint8_t(rgba), uint8_t(rgba >> 8), uint8_t(rgba >> 16), uint8_t(rgba >> 24)};
        ops.set_blend_op(kFactorOne, kFactorZero);
        ops.fill_rect(x, y, w, h, pixel, nullptr);
        return image;
    };
    const auto add = [&](ilImage* image, bool record) {
        return pm.AddLayer(image, nullptr, false, 0, record, slot, 0, 0, false, false, -2, false, -1, true);
    };
    const auto current = [&] { return pm.GetLayerStack(slot)->GetCurrentLayerIndex(); };
    for (const bool backgroundShown : {true, false}) {
        SCOPED_TRACE(backgroundShown ? "background shown" : "background hidden");
        pm.ClearUndo();
        pm.DeleteLayerStack(slot);
        slot = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(slot);
        pm.SetBackgroundVisible(backgroundShown, slot, true);
        add(filled(0, 0, 200, 150, 0x800000FFu).get(), false);
        add(filled(30, 20, 90, 70, 0xFFFF0000u).get(), false);
        for (int i = 0; i < 3; ++i) {
            add(filled(10 + 30 * i, 10 + 15 * i, 80, 60, 0xC000FF00u | uint32_t(60 * i)).get(), false);
            pm.SetLayerClippingMask(true, current(), slot, false);
            if (i == 1) {
                pm.SetLayerBlendMode(34, pm.GetLayerStack(slot)->currentLayer->handle, slot);
            }
        }
        const size_t recordsBefore = undoList().GetEntries().size();
        const std::vector<std::function<void()>> steps = {
            [&] { add(nullptr, true); },
            [&] { add(filled(100, 60, 50, 50, 0xFF00FFFFu).get(), true); },
            [&] { add(nullptr, false); },
            [&] { add(filled(5, 100, 150, 30, 0x40FF00FFu).get(), false); },
            [&] { pm.SetLayerOpacity(0.5f, current(), slot); },
            [&] { add(filled(140, 0, 60, 150, 0xFF808080u).get(), true); },
            [&] { pm.SetLayerVisible(false, current(), slot, 1); },
            [&] { add(nullptr, true); },
            [&] { add(filled(0, 0, 40, 40, 0xFFFFFF00u).get(), false); },
            // A layer-mask layer at the top level clears what lies below it outside its pixels.
            [&] { add(filled(20, 10, 120, 100, 0xFF000000u).get(), false); },
            [&] { pm.SetLayerBlendMode(34, pm.GetLayerStack(slot)->currentLayer->handle, slot); },
            [&] { add(nullptr, true); },
            // Into the run: current on a clipping layer, the add joins the run.
            [&] { pm.SetCurrentLayer(4, slot, true, false, true); },
            [&] { add(filled(20, 20, 100, 100, 0xFF0080FFu).get(), true); },
            [&] { pm.SetCurrentLayer(pm.GetLayerStack(slot)->LayerCount(true), slot, true, false, true); },
            [&] { add(nullptr, true); },
        };
        for (size_t step = 0; step < steps.size(); ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            steps[step]();
            stack = pm.GetLayerStack(slot);
            if (step % 3 == 2 || step + 1 == steps.size()) {
                const std::vector<uint8_t> kept = host.pixels;
                EXPECT_EQ(kept, DisplayFromScratch());
            }
        }
        EXPECT_TRUE(stack->IsLayerClippingMask(5));
        // Undo of the recorded adds, newest first, and redo of them all.
        std::vector<int32_t> handles;
        size_t position = 0;
        for (const auto& entry : undoList().GetEntries()) {
            if (position++ >= recordsBefore) {
                handles.push_back(entry->GetUndoHandle());
            }
        }
        ASSERT_GE(handles.size(), 4u);
        bool refresh = false;
        for (auto h = handles.rbegin(); h != handles.rend(); ++h) {
            ASSERT_TRUE(undoList().UndoByHandle(*h, &refresh));
            stack = pm.GetLayerStack(slot);
            pm.RefreshLayerStack(true, true, slot, true);
            const std::vector<uint8_t> kept = host.pixels;
            EXPECT_EQ(kept, DisplayFromScratch());
        }
        for (int32_t h : handles) {
            ASSERT_TRUE(undoList().RedoByHandle(h, &refresh));
            stack = pm.GetLayerStack(slot);
            pm.RefreshLayerStack(true, true, slot, true);
            const std::vector<uint8_t> kept = host.pixels;
            ASSERT_EQ(kept, DisplayFromScratch());
        }
    }
    pm.ClearUndo();
    removeUndoList();
}

// A layer-mask clipping layer acts on its base only: the display, the flattened stack and the stack
// merged into one layer show the same picture, inside the base and around it, whichever layer is current.
TEST_F(DisplayTest, ALayerMaskClippingLayerShowsAsItFlattensAndMerges) {
    const auto filled = [](int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgba) {
        om::RefPtr<ilImage> image(new ilSmartImage(ilPixel(ilUChar, 4, "\0\0\0\0")));
        PaintOps ops(image.get(), true);
        const uint8_t pixel[4] = {uint8_t(rgba), uint8_t(rgba >> 8), uint8_t(rgba >> 16), uint8_t(rgba >> 24)};
        ops.set_blend_op(kFactorOne, kFactorZero);
        ops.fill_rect(x, y, w, h, pixel, nullptr);
        return image;
    };
    struct Case {
        int32_t mode;
        int32_t current;  // 1 the red layer, 2 the base, 3 the clipping layer, 4 a layer on top
        bool backgroundShown;
    };
    const Case cases[] = {{34, 3, true}, {34, 2, true}, {34, 1, true}, {34, 4, true}, {35, 3, true},
                          {35, 4, true}, {34, 3, false}, {35, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " current " << c.current << " background "
                                          << c.backgroundShown);
        pm.DeleteLayerStack(slot);
        slot = pm.CreateLayerStack(nullptr);
        pm.SetCurrentLayerStack(slot);
        stack = pm.GetLayerStack(slot);
        const om::RefPtr<ilImage> red = filled(0, 0, 200, 150, 0xFF0000FFu);
        const om::RefPtr<ilImage> base = filled(40, 30, 60, 50, 0xFFFF0000u);
        // Half transparent over part of the base only, so that every kind of pixel occurs.
        const om::RefPtr<ilImage> mask = filled(60, 20, 100, 40, 0x8000FF00u);
        pm.AddLayer(red.get(), nullptr, false, 0, false, slot, 0, 0, false, false, -2, false, -1, true);
        pm.AddLayer(base.get(), nullptr, false, 0, false, slot, 0, 0, false, false, -2, false, -1, true);
        pm.AddLayer(mask.get(), nullptr, false, 0, false, slot, 0, 0, false, false, -2, false, -1, true);
        pm.SetLayerClippingMask(true, 3, slot, false);
        pm.SetLayerBlendMode(c.mode, stack->LayerHandleAt(3, true), slot);
        pm.AddLayer(nullptr, nullptr, false, 0, false, slot, 0, 0, false, false, -2, false, -1, true);
        pm.SetBackgroundVisible(c.backgroundShown, slot, true);
        ASSERT_TRUE(stack->IsLayerClippingMask(3));
        pm.SetCurrentLayer(c.current, slot, true, false, true);
        pm.RefreshLayerStack(true, true, slot, true);

        const ilTile canvas = stack->GetCanvasRect();
        const auto shown = [&](const std::vector<uint8_t>& pixels, int32_t x, int32_t y) {
            const size_t at =
                (size_t(y + stack->canvasOriginY) * size_t(host.width) + size_t(x + stack->canvasOriginX)) * 4;
            return uint32_t(pixels[at]) | uint32_t(pixels[at + 1]) << 8 | uint32_t(pixels[at + 2]) << 16 |
                   uint32_t(pixels[at + 3]) << 24;
        };
        const std::vector<uint8_t> display = host.pixels;
        EXPECT_EQ(display, DisplayFromScratch());
        const om::RefPtr<ilImage> flat = pm.FlattenLayerStack(slot, 0x8000);
        ASSERT_TRUE(flat);
        int32_t differing = 0;
        for (int32_t y = canvas.y; y < canvas.y + canvas.ny; ++y) {
            for (int32_t x = canvas.x; x < canvas.x + canvas.nx; ++x) {
                uint32_t px = 0;
                flat->getTile(x, y, 0, 1, 1, 1, &px, x, y, 0, 1, 1, 1, nullptr);
                if (px != shown(display, x, y) && differing++ == 0) {
                    ADD_FAILURE() << "flattened " << std::hex << px << " shown " << shown(display, x, y) << std::dec
                                  << " at " << x << "," << y;
                }
            }
        }
        EXPECT_EQ(differing, 0);
        // Outside the base the red layer shows as it is.
        EXPECT_EQ(shown(display, 150, 120), 0xFF0000FFu);
        EXPECT_EQ(shown(display, 10, 10), 0xFF0000FFu);

        pm.MergeVisibleLayers(slot);
        stack = pm.GetLayerStack(slot);
        pm.RefreshLayerStack(true, true, slot, true);
        EXPECT_EQ(stack->LayerCount(true), 1);
        EXPECT_EQ(host.pixels, display);
    }
}

// A copy of a group member lands inside the group: a stored composite that holds the group no longer
// shows the stack, also once a layer above the group is current again.
TEST_F(DisplayTest, ADuplicatedGroupMemberLeavesNoStaleCompositeBelow) {
    for (int i = 0; i < 4; ++i) {
        stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        PaintOps ops(stack->currentLayer->GetImage(), true);
        const uint8_t a = i == 1 ? 128 : 255;  // the member translucent: its copy over it shows
        const uint8_t pixel[4] = {uint8_t(a / 4 * i), uint8_t(a - 20), uint8_t(a - a / 4 * i), a};
        ops.set_blend_op(kFactorOne, kFactorZero);
        ops.fill_rect(20 + 25 * i, 15 + 20 * i, 80, 60, pixel, nullptr);
    }
    const int64_t member = stack->LayerHandleAt(3, true);
    const int64_t top = stack->LayerHandleAt(5, true);
    const int64_t group =
        pm.AddLayerGroup(omString::IString("group", omString::kUTF8Encoding), false, slot, -1, -2, true);
    pm.MoveLayersByHandle({group}, 2, slot, -1, false, false, false, true);
    pm.MoveLayersByHandle({member}, 0, slot, group, false, false, false, true);
    stack = pm.GetLayerStack(slot);
    const auto indexOf = [&](int64_t handle) { return stack->IndexOfHandle(handle, true, 0); };
    pm.SetCurrentLayer(indexOf(top), slot, true, false, true);
    stack->Refresh(true, true);
    ASSERT_GT(stack->belowCompositeCache.Count(), 0);

    std::vector<int32_t> made;
    pm.DuplicateLayers({indexOf(member)}, made, slot);
    stack = pm.GetLayerStack(slot);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(stack->LayerAt(made[0], true)->parent, stack->FindLayerByHandle(group));
    pm.SetCurrentLayer(indexOf(top), slot, true, false, true);
    pm.RefreshLayerStack(true, true, slot, true);
    const std::vector<uint8_t> kept = host.pixels;
    EXPECT_EQ(kept, DisplayFromScratch());
}

// Unless told not to, the position setter keeps the layer's data touching the canvas; a position that is
// not finite is refused, and says so, leaving the layer where it was.
TEST_F(DisplayTest, ThePositionSetterClampsToTheCanvasUnlessToldNot) {
    PaintOps ops(layer->GetImage(), true);
    const uint8_t red[4] = {255, 0, 0, 255};
    ops.set_blend_op(kFactorOne, kFactorZero);
    ops.fill_rect(20, 15, 90, 70, red, nullptr);
    const ilTile canvas = stack->GetCanvasRect();
    struct Case {
        float x, y;
        bool noClamp;
        float wantX, wantY;
        bool taken = true;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float farLeft = float(canvas.x - 90 - 20), farRight = float(canvas.x + canvas.nx - 20);
    const float farUp = float(canvas.y - 70 - 15), farDown = float(canvas.y + canvas.ny - 15);
    const Case cases[] = {
        {-5000.0f, 7000.0f, false, farLeft, farDown},
        {9000.0f, -9000.0f, false, farRight, farUp},
        {12.5f, -3.0f, false, 12.5f, -3.0f},
        {-5000.0f, 7000.0f, true, -5000.0f, 7000.0f},
        {nan, 4.0f, false, 0.0f, 0.0f, false},
        {4.0f, -inf, true, 0.0f, 0.0f, false},
        {inf, nan, false, 0.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << (c.noClamp ? " unclamped" : ""));
        pm.SetLayerPosition(Transform2D{}, 0.0f, 0.0f, 1, slot, false, true);
        EXPECT_EQ(pm.SetLayerPosition(Transform2D{}, c.x, c.y, 1, slot, true, c.noClamp), c.taken);
        float x = 0, y = 0;
        layer->GetPositionF(x, y);
        EXPECT_EQ(x, c.wantX);
        EXPECT_EQ(y, c.wantY);
    }
}

TEST_F(DisplayTest, TheCachedImageTimerFiresOnce2030msAfterTheLastRestart) {
    pm.RestartCacheTimer();
    host.advance(1000);
    pm.RestartCacheTimer();
    host.advance(2029);
    EXPECT_EQ(host.thumbnailRefreshes, 0);
    EXPECT_TRUE(pm.IsCacheTimerPending());
    host.advance(1);
    EXPECT_EQ(host.thumbnailRefreshes, 1);
    EXPECT_FALSE(pm.IsCacheTimerPending());
    EXPECT_TRUE(host.timers.empty());
    host.advance(10000);
    EXPECT_EQ(host.thumbnailRefreshes, 1);
}

// The timer keeps current the reduced copies a scaled draw has built and builds none for the other
// layers (a document just opened would pay an eighth of its pixels for them); the display is the same.
TEST_F(DisplayTest, TheTimerRefreshesOnlyTheReducedCopiesAScaledDrawBuilt) {
    pm.SetCurrentLayerStack(slot);
    stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
    Layer* drawn = stack->LayerAt(1, true);
    Layer* other = stack->LayerAt(2, true);
    std::mt19937 rng(5);
    const auto paint = [&] {
        for (Layer* l : {drawn, other}) {
            PaintOps ops(l->GetImage(), true);
            const uint8_t pixel[4] = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 255};
            ops.set_blend_op(kFactorOne, kFactorZero);
            ops.fill_rect(int32_t(rng() % 60), int32_t(rng() % 40), 140, 110, pixel, nullptr);
            pm.MarkLayerChanged(l->handle, slot);
        }
    };
    paint();
    drawn->RebuildCachedImage(false);  // as the first scaled draw of it does
    ASSERT_TRUE(drawn->HasDownsampleLevels());
    paint();
    stack->Refresh(true, true);
    const std::vector<uint8_t> shown = host.pixels;
    ilSmartImage* image = ilSmartImage::isSmartImage(drawn->GetImage());
    ASSERT_FALSE(drawn->IsDownsampleCacheCurrent(image));

    pm.RestartCacheTimer();
    host.advance(2030);
    ASSERT_EQ(host.thumbnailRefreshes, 1);
    EXPECT_TRUE(drawn->IsDownsampleCacheCurrent(image));
    EXPECT_FALSE(other->HasDownsampleLevels());
    EXPECT_EQ(host.pixels, shown);
    EXPECT_EQ(DisplayFromScratch(), shown);
}

TEST_F(DisplayTest, ABusyHostKeepsTheTimerPendingUntilItIsFree) {
    pm.RestartCacheTimer();
    host.busy = true;
    host.advance(2030 * 3);
    EXPECT_EQ(host.thumbnailRefreshes, 0);
    EXPECT_TRUE(pm.IsCacheTimerPending());
    host.busy = false;
    host.advance(2030);
    EXPECT_EQ(host.thumbnailRefreshes, 1);
    EXPECT_FALSE(pm.IsCacheTimerPending());
}

TEST_F(DisplayTest, NoTimerStartsDuringAStrokeOrWithoutAFreeHostTimer) {
    pm.RestartCacheTimer();
    pm.brushStrokeInProgress = true;
    pm.RestartCacheTimer();  // stops the pending one and starts none
    EXPECT_FALSE(pm.IsCacheTimerPending());
    EXPECT_TRUE(host.timers.empty());
    pm.brushStrokeInProgress = false;

    platformHooks.startTimer = [](int32_t, void (*)(void*), void*) { return -1; };
    pm.RestartCacheTimer();
    EXPECT_FALSE(pm.IsCacheTimerPending());
    EXPECT_EQ(pm.cacheTimer, -1);
}

TEST_F(DisplayTest, PostponingRestartsThePendingTimerWithTheShortPeriod) {
    pm.PostponeCacheTimer();  // nothing pending: nothing starts
    EXPECT_TRUE(host.timers.empty());
    pm.RestartCacheTimer();
    host.advance(2000);
    pm.PostponeCacheTimer();
    host.advance(1029);
    EXPECT_EQ(host.thumbnailRefreshes, 0);
    host.advance(1);
    EXPECT_EQ(host.thumbnailRefreshes, 1);
}

TEST_F(DisplayTest, TheOutermostEndOfABatchRebuildsAndAnExtraEndStaysAtZero) {
    pm.BeginLayerStackUpdate(-2);
    pm.BeginLayerStackUpdate(slot);
    EXPECT_TRUE(pm.IsBatchUpdating(slot));
    stack->dirtyTiles.clear();
    pm.EndLayerStackUpdate(slot);
    EXPECT_TRUE(pm.IsBatchUpdating(slot));
    EXPECT_TRUE(stack->dirtyTiles.bounds().isEmpty());
    pm.EndLayerStackUpdate(slot);
    EXPECT_FALSE(pm.IsBatchUpdating(slot));
    EXPECT_EQ(stack->dirtyTiles.bounds().nx, host.width);
    stack->dirtyTiles.clear();
    pm.EndLayerStackUpdate(slot);
    EXPECT_EQ(stack->updateNesting, 0);
    EXPECT_EQ(stack->dirtyTiles.bounds().nx, host.width);
    EXPECT_FALSE(pm.IsBatchUpdating(-1));
    pm.BeginLayerStackUpdate(-1);
}

TEST_F(DisplayTest, BackgroundAndTintsWithTheirAbsentStackAnswers) {
    EXPECT_EQ(pm.GetBackgroundColor(-1), nullptr);
    EXPECT_FALSE(pm.IsBackgroundVisible(-1));
    EXPECT_EQ(pm.GetMaskTintColor(-1).red, 0.5f);
    EXPECT_EQ(pm.GetMaskTintColor(-1).alpha, 0.5f);
    EXPECT_EQ(pm.GetSelectionTintColor(-1).blue, 0.5f);
    EXPECT_EQ(pm.GetMaskTintStrength(-1), 0.5f);
    EXPECT_EQ(pm.GetSelectionTintStrength(-1), 0.5f);
    EXPECT_EQ(pm.GetLayerTintStrength(1, -1), 0.5f);

    pm.SetBackgroundColor(PaintColor{0, 0, 1, 1}, true, slot, true);
    EXPECT_EQ(pm.GetBackgroundColor(slot)->blue, 1.0f);
    EXPECT_TRUE(pm.IsBackgroundVisible(slot));
    pm.SetBackgroundVisible(false, slot, true);
    EXPECT_FALSE(pm.IsBackgroundVisible(slot));

    pm.SetMaskTintStrength(0.8f, slot);
    EXPECT_EQ(pm.GetMaskTintStrength(slot), 0.8f);
    pm.SetLayerTintColor(PaintColor{0, 1, 0, 1}, 1, slot);
    EXPECT_EQ(pm.GetLayerTintColor(1, slot).green, 1.0f);
}

TEST_F(DisplayTest, OverlaysExcludeEachOtherAndRebuildOnlyOnChange) {
    // A layer with content, so that the overlay has something to filter.
    om::RefPtr<ilSmartImage> image(new ilSmartImage(ilPixel(ilUChar, 4, nullptr)));
    const uint8_t red[4] = {255, 0, 0, 255};
    image->fillTile(10, 10, 0, 20, 20, 1, red, nullptr, nullptr);
    layer->SetColorImage(image.get());

    pm.SetSharpenOverlay(true, true);
    ASSERT_TRUE(pm.sharpenOverlayOn);
    ASSERT_TRUE(pm.overlayImage);
    EXPECT_EQ(host.busyOn, 1);
    EXPECT_EQ(host.busyOff, 1);

    pm.SetBlurOverlay(true, true);
    EXPECT_TRUE(pm.blurOverlayOn);
    EXPECT_FALSE(pm.sharpenOverlayOn);
    EXPECT_TRUE(pm.overlayImage);
    EXPECT_EQ(host.busyOn, 2);

    pm.SetBlurRadius(pm.blurRadius);  // the same value: nothing is rebuilt
    EXPECT_EQ(host.busyOn, 2);
    pm.SetBlurRadius(5.0f);
    EXPECT_EQ(host.busyOn, 3);
    EXPECT_TRUE(pm.blurOverlayOn);

    pm.SetBlurOverlay(false, true);
    EXPECT_FALSE(pm.blurOverlayOn);
    EXPECT_FALSE(pm.overlayImage);
}

}  // namespace
