// The display refresh bookkeeping, the composite caches kept and dropped, group compositing from its
// cache, and the view image at zoom 1 and zoomed.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BrushRendering/BlenderFactory.h"
#include "BrushRendering/GenericBlender.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/LayerComposite.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/LayerStack.h"
#include "Layers/Stack/PaintManagerServices.h"
#include "Layers/Stack/ViewSettings.h"
#include "PaintOps/PaintOps.h"
#include "StackTestHost.h"

namespace {

// Runs a layer stack against a stubbed host and checks what it marks dirty, which composites it
// caches and which pixels reach the view. The fixture points the platform hooks at one shared set
// of counters and reports a 300 x 200 display, and the stack is created after that. A test then
// paints layers, invalidates a region, refreshes or renders, and reads back dirty pages, cache
// pointers or pixels. Dirty state piles up until EndRender(), so the tests call it between steps
// whose marks must not mix.
struct Counters {
    int refreshes = 0;
    int timerStarts = 0;
    int timerPeriod = 0;
    int displayUpdates = 0;
    bool suspended = false;
};

// The hooks are lambdas that capture nothing, so they reach their results through this function's
// static. It outlives each test, which is why the fixture resets it.
Counters& counters() {
    static Counters c;
    return c;
}

// Unwritten pixels read back as the zero pixel passed here, so tests can probe outside what they
// painted and expect 0.
om::RefPtr<ilImage> transparent() {
    const uint8_t zero[4] = {0, 0, 0, 0};
    return om::RefPtr<ilImage>(new ilSmartImage(ilPixel(ilUChar, 4, zero)));
}

// Writes the word lowest byte first: 0xFF00FF00 becomes the bytes 00, FF, 00, FF. pixelAt() reads
// four bytes back as one word, so on a little-endian machine it returns the same constant.
void fill(ilImage* image, const ilTile& box, uint32_t word) {
    PaintOps ops(image, true);
    const uint8_t pixel[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
    // Source factor one and destination factor zero replace the old pixel. A translucent word such
    // as 0x80008000 is therefore stored as given, and a second fill hides the first completely.
    ops.set_blend_op(kFactorOne, kFactorZero);
    ops.fill_rect(box.x, box.y, box.nx, box.ny, pixel, nullptr);
}

uint32_t pixelAt(ilImage* image, int x, int y) {
    uint32_t word = 0;
    image->getTile(x, y, 0, 1, 1, 1, &word, x, y, 0, 1, 1, 1, nullptr);
    return word;
}

class RefreshTest : public testing::Test {
protected:
    RefreshTest() {
        // Counts left by the previous test would otherwise carry over into this one.
        counters() = Counters{};
        platformHooks.refreshDirtyRegion = [](void*) { ++counters().refreshes; };
        platformHooks.startRefreshTimer = [](void*, int32_t period) {
            ++counters().timerStarts;
            counters().timerPeriod = period;
        };
        platformHooks.isRefreshSuspended = [] { return counters().suspended; };
        platformHooks.displayUpdated = [](void*) { ++counters().displayUpdates; };
        // The view tests rely on this size: they index view pixels as y * 300 + x and expect 300 *
        // 200 of them.
        platformHooks.displaySize = [](int32_t& w, int32_t& h) {
            w = 300;
            h = 200;
        };
        // Created in the body rather than in an initialiser, so the hooks above are already in
        // place when the stack's constructor runs.
        holder = om::RefPtr<LayerStack>(new LayerStack(nullptr, 0));
    }
    // The view settings are global, so a test that turns on pixelPreview would change the tests
    // after it.
    ~RefreshTest() override { layerViewSettings = LayerViewSettings{}; }

    // Relies on AddLayer making the new layer current, since that is where the layer is picked up.
    // The returned pointer holds no reference, and the box is in the coordinates of the layer's
    // own image.
    Layer* addPaint(uint32_t colour, const ilTile& box) {
        stack().AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        Layer* layer = stack().currentLayer.get();
        fill(layer->GetImage(), box, colour);
        return layer;
    }

    LayerStack& stack() { return *holder; }

    StackTestHost host;  // first: it saves the hook table the fixture then changes
    // Destroyed before host, because members go in reverse order of declaration; the stack is thus
    // released while the host object still exists.
    om::RefPtr<LayerStack> holder;
};

// ---- invalidation and refresh --------------------------------------------------------------------------

TEST_F(RefreshTest, InvalidationRecordsPagesAndRectangles) {
    stack().InvalidateRect(ilTile{10, 10, 0, 0, 20, 1});
    EXPECT_TRUE(stack().dirtyTiles.pages().empty());  // zero width

    // The render region accumulates until the render ends: the second box invalidates the union.
    stack().InvalidateLayerRect(ilTile{0, 0, 0, 10, 10, 1}, nullptr);
    // Drops the pages but not the accumulated region. The next box therefore marks the union of
    // both: 200 + 10 = 210 wide and 150 + 10 = 160 high.
    stack().dirtyTiles.clear();
    stack().InvalidateLayerRect(ilTile{200, 150, 0, 10, 10, 1}, nullptr);
    EXPECT_TRUE(sameBox(stack().dirtyTiles.bounds(), ilTile{0, 0, 0, 210, 160, 1}));
    stack().EndRender();
    EXPECT_TRUE(stack().dirtyTiles.pages().empty());
    // The same box now comes back alone, which shows that EndRender() dropped the region as well
    // as the pages.
    stack().InvalidateLayerRect(ilTile{200, 150, 0, 10, 10, 1}, nullptr);
    EXPECT_TRUE(sameBox(stack().dirtyTiles.bounds(), ilTile{200, 150, 0, 10, 10, 1}));

    // Boxes of a layer are moved by its position, and clipped to the canvas.
    stack().EndRender();
    Layer* layer = addPaint(0xFF0000FFu, ilTile{0, 0, 0, 4, 4, 1});
    // Adding and moving layers may mark areas of their own, so the marks are emptied before the
    // box under test.
    stack().EndRender();
    layer->SetPosition(250, 5);
    stack().InvalidateLayerRect(ilTile{0, 0, 0, 20, 4, 1}, layer);
    // The box starts at 0 + 250 and would end at 270, but the canvas is 256 wide, which leaves 6
    // columns. The height of 4 fits and stays.
    EXPECT_TRUE(sameBox(stack().dirtyTiles.bounds(), ilTile{250, 5, 0, 6, 4, 1}));

    // This rectangle is kept apart from the dirty pages: the invalidations above would have
    // enlarged it, yet it equals the one box added here.
    stack().AccumulateDirtyRect(ilTile{1, 2, 0, 3, 4, 1});
    EXPECT_TRUE(sameBox(*stack().GetDirtyRect(), ilTile{1, 2, 0, 3, 4, 1}));
    stack().ResetActiveRegion();
    EXPECT_TRUE(stack().GetDirtyRect()->isEmpty());
}

TEST_F(RefreshTest, RefreshInViewIsEmptyForNoPagesAndGrownOtherwise) {
    EXPECT_TRUE(stack().GetRefreshRectInView().isEmpty());
    stack().InvalidateRect(ilTile{10, 20, 0, 30, 40, 1});
    const ilTile r = stack().GetRefreshRectInView();
    // The changed box grows by one pixel on each side: x goes from 10 to 9 and the width from 30
    // to 32.
    EXPECT_TRUE(sameBox(r, ilTile{9, 19, 0, 32, 42, 1})) << r.x << "," << r.y << " " << r.nx << "x" << r.ny;
}

// A display plane bound at an offset (a flipbook's, over the paper only) covers the view from that offset:
// changes there are refreshed wherever they lie in it, changes beside it not at all.
TEST_F(RefreshTest, RefreshInViewKeepsToADisplayPlaneBoundAtAnOffset) {
    std::vector<uint32_t> bitmap(size_t(100 * 80), 0u);
    const int32_t size[2] = {100, 80}, offset[2] = {50, 40};
    // The plane is 100 x 80 at (50, 40), so it spans x 50 to 150 and y 40 to 120 of the view.
    stack().BindDisplayBitmap(bitmap.data(), size, offset, size);
    struct Case {
        ilTile changed;
        ilTile refreshed;  // empty: nothing to refresh
    };
    // The change is clipped to the plane first and grown by one pixel afterwards. In the third
    // case x 140 to 160 is cut at 150, leaving 10 columns, which grow to 139 to 151, or 12.
    // Growing first and clipping second would give 11.
    const Case cases[] = {
        {{120, 90, 0, 10, 10, 1}, {119, 89, 0, 12, 12, 1}},  // past the plane's size, inside the plane
        {{60, 50, 0, 10, 10, 1}, {59, 49, 0, 12, 12, 1}},
        {{140, 110, 0, 20, 20, 1}, {139, 109, 0, 12, 12, 1}},  // across the plane's far corner
        {{10, 10, 0, 10, 10, 1}, {0, 0, 0, 0, 0, 1}},          // before the offset: beside the plane
        {{160, 20, 0, 10, 10, 1}, {0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        // Without this the region of the previous case would be joined to the next one.
        stack().EndRender();
        stack().InvalidateRect(c.changed);
        const ilTile r = stack().GetRefreshRectInView();
        if (c.refreshed.isEmpty()) {
            EXPECT_TRUE(r.isEmpty()) << c.changed.x << "," << c.changed.y;
        } else {
            EXPECT_TRUE(sameBox(r, c.refreshed)) << c.changed.x << "," << c.changed.y << ": " << r.x << "," << r.y
                                                 << " " << r.nx << "x" << r.ny;
        }
    }
}

TEST_F(RefreshTest, HostDrawnStacksAskTheHostUnlessRefreshesAreSuspended) {
    addPaint(0xFF0000FFu, ilTile{0, 0, 0, 4, 4, 1});
    stack().hostDrawsStack = 1;
    // Suspension is set before the invalidation, so neither InvalidateRect nor RefreshScreen may
    // reach the host while it lasts.
    counters().suspended = true;
    stack().InvalidateRect(ilTile{0, 0, 0, 8, 8, 1});
    // Taken as a baseline, because adding the layer may already have updated the display.
    const int updates = counters().displayUpdates;
    stack().RefreshScreen();
    EXPECT_EQ(counters().refreshes, 0);
    EXPECT_EQ(counters().displayUpdates, updates);  // nothing composited either
    // The pages must survive a suspended refresh; they are what the next one, after the suspension
    // ends, still has to deliver.
    EXPECT_FALSE(stack().dirtyTiles.pages().empty());
    counters().suspended = false;
    stack().RefreshScreen();
    EXPECT_EQ(counters().refreshes, 1);

    stack().hostDrawsStack = 0;
    stack().RefreshScreen();
    // One update more than the baseline, although two refreshes have run since the suspension
    // ended: handing the work to the host does not count as a display update, compositing in the
    // stack does.
    EXPECT_EQ(counters().displayUpdates, updates + 1);
    stack().StartStrokeRefresh(17);
    EXPECT_EQ(counters().timerStarts, 1);
    EXPECT_EQ(counters().timerPeriod, 17);
    EXPECT_TRUE(stack().RequestStrokeRefresh());
}

TEST_F(RefreshTest, ChangeMarksCountAndPurgeTheCaches) {
    // Ten layers give a pile deep enough for several cached prefixes. Each box is 30 wide and
    // starts 10 further right, so neighbours overlap.
    for (int i = 0; i < 10; ++i) {
        addPaint(0xFF000000u | uint32_t(20 * i), ilTile{i * 10, 0, 0, 30, 30, 1});
    }
    stack().Refresh(true, true);
    const int32_t entries = stack().belowCompositeCache.Count();
    // The comparisons below need a filled cache: with no entries, a count that drops yet stays
    // above zero could not occur.
    ASSERT_GT(entries, 0);

    const int32_t count = stack().GetChangeCount();
    // A null layer is ignored here and leaves the counter alone, whereas MarkLayerContentChanged
    // below counts even for null.
    stack().MarkLayerChanged(om::RefPtr<Layer>(), true);
    EXPECT_EQ(stack().GetChangeCount(), count);
    stack().MarkLayerContentChanged(om::RefPtr<Layer>());
    EXPECT_EQ(stack().GetChangeCount(), count + 1);

    // Entries are chains from the bottom: a change of the seventh layer drops only those that hold it.
    stack().MarkLayerChanged(om::RefPtr<Layer>(stack().LayerAt(7, true, 0)), true);
    EXPECT_EQ(stack().GetChangeCount(), count + 2);
    EXPECT_LT(stack().belowCompositeCache.Count(), entries);
    EXPECT_GT(stack().belowCompositeCache.Count(), 0);
    // A chain starts at the bottom, so one that reaches any higher layer also holds this one.
    // Changing it empties the cache.
    stack().MarkLayerChanged(om::RefPtr<Layer>(stack().LayerAt(1, true, 0)), true);
    EXPECT_EQ(stack().belowCompositeCache.Count(), 0);

    stack().proxyMode = 1;
    stack().RebuildBelowComposite();
    EXPECT_EQ(stack().belowCompositeCache.Count(), 0);  // proxy mode keeps no prefixes
    stack().proxyMode = 0;
}

TEST_F(RefreshTest, EndingTheOutermostUpdateRebuildsAndInvalidatesTheCanvas) {
    addPaint(0xFF0000FFu, ilTile{0, 0, 0, 40, 40, 1});
    addPaint(0xFF00FF00u, ilTile{20, 20, 0, 40, 40, 1});
    // Makes the lower layer current, so that there is a layer above it and an above composite to
    // rebuild.
    stack().SetCurrentLayer(1, true, false, true);
    stack().EndRender();
    stack().BeginUpdate();
    stack().BeginUpdate();
    // Both caches are dropped by hand inside the nested update. Whether they come back then tells
    // which EndUpdate() did the work.
    stack().belowComposite.reset();
    stack().aboveComposite.reset();
    // Closes the inner level only: nothing is rebuilt and nothing is marked until the outer level
    // ends too.
    stack().EndUpdate();
    EXPECT_FALSE(stack().aboveComposite);
    EXPECT_TRUE(stack().dirtyTiles.pages().empty());
    stack().EndUpdate();
    EXPECT_TRUE(stack().aboveComposite);
    EXPECT_TRUE(sameBox(stack().dirtyTiles.bounds(), stack().canvasRect));
}

// ---- the caches ----------------------------------------------------------------------------------------

TEST_F(RefreshTest, CachesFollowWhatLiesAroundTheCurrentLayer) {
    Layer* only = addPaint(0xFF0000FFu, ilTile{0, 0, 0, 40, 40, 1});
    stack().Refresh(true, true);
    EXPECT_FALSE(stack().GetBelowComposite());  // the background is filled instead
    EXPECT_FALSE(stack().GetAboveComposite());

    Layer* top = addPaint(0x80008000u, ilTile{10, 10, 0, 40, 40, 1});
    // The new layer became current when it was added. Going back to the first one puts the new
    // layer above the current one, where the above cache can hold it.
    stack().SetCurrentLayer(stack().IndexOfLayer(only, true), true, false, true);
    EXPECT_TRUE(stack().GetAboveComposite());
    EXPECT_TRUE(stack().aboveAllNormal);

    top->SetBlendMode(1);  // Multiply: the layers above are blended one by one
    // A Multiply layer needs the pixels beneath it, including those of the current layer, so it
    // cannot be flattened in advance. The rebuild therefore leaves the cache empty and clears
    // aboveAllNormal.
    stack().RebuildAboveComposite();
    EXPECT_FALSE(stack().aboveAllNormal);
    EXPECT_FALSE(stack().GetAboveComposite());

    // Painting the current layer keeps the cache below it.
    stack().SetCurrentLayer(stack().IndexOfLayer(top, true), true, false, true);
    ilImage* below = stack().GetBelowComposite();
    // Two null pointers would also compare equal at the end, so the cache must exist before the
    // test can show that it was kept.
    ASSERT_NE(below, nullptr);
    fill(top->GetImage(), ilTile{0, 0, 0, 8, 8, 1}, 0xFFFFFFFFu);
    // Painting through fill() notifies nobody, so the area has to be marked by hand before the
    // refresh.
    stack().InvalidateRect(ilTile{0, 0, 0, 8, 8, 1});
    stack().RefreshScreen();
    EXPECT_EQ(stack().GetBelowComposite(), below);
}

// Stands in for the paint manager and reports a stroke as running, whatever the stack is doing.
struct StrokeServices : PaintManagerServices {
    bool IsBrushStrokeInProgress() override { return true; }
};

TEST_F(RefreshTest, DuringAStrokeMissingCachesStayMissing) {
    addPaint(0xFF0000FFu, ilTile{0, 0, 0, 40, 40, 1});
    addPaint(0xFF00FF00u, ilTile{20, 20, 0, 40, 40, 1});
    stack().Refresh(true, true);
    // Simulates a cache that is missing when the stroke begins. The refresh during the stroke must
    // manage without it and not rebuild it.
    stack().belowComposite.reset();
    StrokeServices services;
    installPaintManagerServices(&services);
    stack().InvalidateRect(ilTile{0, 0, 0, 64, 64, 1});
    stack().RefreshScreen();
    EXPECT_FALSE(stack().GetBelowComposite());
    // The services object lives on this function's stack and is installed globally, so it must be
    // taken out before the function returns. The check above is an EXPECT, which does not leave
    // the function early.
    installPaintManagerServices(nullptr);
    // No new invalidation is needed: with the stroke over, a plain refresh rebuilds the missing
    // cache.
    stack().RefreshScreen();
    EXPECT_TRUE(stack().GetBelowComposite());
}

// ---- groups --------------------------------------------------------------------------------------------

TEST_F(RefreshTest, AnUnchangedGroupAnswersFromItsCache) {
    om::RefPtr<LayerGroup> group(new LayerGroup(omString::IString("G", omString::kUTF8Encoding)));
    // A new group is pass-through, and such a group composites nothing without a target, so it
    // gets mode 0 before its cache can be tested.
    group->SetBlendMode(0);
    om::RefPtr<Layer> child(new Layer(transparent().get(), nullptr, false, false, LayerFlags::kStackLayer, 0, 0));
    fill(child->GetImage(), ilTile{0, 0, 0, 16, 16, 1}, 0xFF0000FFu);
    group->InsertChild(child.get(), -2, nullptr, false);
    ilPageTileManager pages;
    pages.addTile(ilTile{0, 0, 0, 64, 64, 1});
    CompositeParams params;
    params.region = ilTile{0, 0, 0, 64, 64, 1};
    // Composite() is given the pages by pointer, so the manager has to stay alive across the calls
    // that share these parameters.
    params.dirtyPages = &pages;
    om::RefPtr<ilImage> first = group->Composite(params);
    EXPECT_EQ(pixelAt(first.get(), 5, 5), 0xFF0000FFu);

    fill(child->GetImage(), ilTile{0, 0, 0, 16, 16, 1}, 0xFF00FF00u);  // no change notification
    om::RefPtr<ilImage> again = group->Composite(params);
    // The same image object and the old colour together show that the cache answered. Had the
    // child been read again, the pixel would be 0xFF00FF00.
    EXPECT_EQ(again.get(), first.get());
    EXPECT_EQ(pixelAt(again.get(), 5, 5), 0xFF0000FFu);  // not redrawn

    // The filter belongs to what the cached image stands for. Changing it forces a new composite,
    // which now picks up the child's second colour.
    params.layerFilter = int32_t(LayerFlags::kOrdinary);  // another filter rebuilds
    EXPECT_EQ(pixelAt(group->Composite(params).get(), 5, 5), 0xFF00FF00u);
    params.layerFilter = int32_t(LayerFlags::kText);  // the child does not pass it
    EXPECT_EQ(pixelAt(group->Composite(params).get(), 5, 5), 0u);

    // A pass-through group without a target composites nothing.
    group->SetBlendMode(LayerBlend::kPassThrough);
    EXPECT_FALSE(group->Composite(params));
}

TEST_F(RefreshTest, BlendImageInPagesShiftsTheImageAndKeepsToMarkedPages) {
    om::RefPtr<ilImage> image = transparent();
    fill(image.get(), ilTile{0, 0, 0, 200, 200, 1}, 0xFF0000FFu);
    // A single odd pixel makes the shift exact to check: at (10, 10) with an offset of (-10, -10)
    // it must land on (0, 0).
    fill(image.get(), ilTile{10, 10, 0, 1, 1, 1}, 0xFF00FF00u);
    om::RefPtr<ilImage> out = transparent();
    auto blender = npc::CreateBlender(0);
    blender->set_output(out.get(), 0, 0);
    const int32_t offset[2] = {-10, -10};
    // One byte per page, row by row. A width of 300 takes 3 pages a row, so page (1, 1) has index
    // 1 * 3 + 1 = 4.
    const std::vector<uint8_t> mask = {1, 0, 0, 0, 1, 0};  // pages (0, 0) and (1, 1) of 3 a row
    BlendImageInPages(blender.get(), 300, offset, image.get(), &mask);
    EXPECT_EQ(pixelAt(out.get(), 0, 0), 0xFF00FF00u);  // image pixel (10, 10)
    EXPECT_EQ(pixelAt(out.get(), 127, 127), 0xFF0000FFu);
    EXPECT_EQ(pixelAt(out.get(), 130, 5), 0u);  // an unmarked page
    EXPECT_EQ(pixelAt(out.get(), 130, 130), 0xFF0000FFu);
    EXPECT_EQ(pixelAt(out.get(), 190, 130), 0u);  // past the image's 190 visible columns
}

TEST_F(RefreshTest, GroupsWhoseMembersAllTransformMoveAsOne) {
    om::RefPtr<LayerGroup> group(new LayerGroup(omString::IString("G", omString::kUTF8Encoding)));
    om::RefPtr<Layer> a(new Layer(transparent().get(), nullptr, false, false, LayerFlags::kStackLayer, 0, 0));
    om::RefPtr<Layer> b(new Layer(transparent().get(), nullptr, false, false, LayerFlags::kStackLayer, 0, 0));
    group->InsertChild(a.get(), -2, nullptr, false);
    group->InsertChild(b.get(), -2, a.get(), false);
    group->MarkTransformSet({a->handle, b->handle});
    EXPECT_FALSE(group->transformAsUnit);  // pass-through never
    group->SetBlendMode(0);
    // The flag is worked out when the set is marked, so the set is marked again after the mode has
    // changed.
    group->MarkTransformSet({a->handle, b->handle});
    EXPECT_TRUE(group->transformAsUnit);
    // Each call replaces the earlier set: b is no longer in it, so the group stops moving as one.
    group->MarkTransformSet({a->handle});
    EXPECT_FALSE(group->transformAsUnit);
    // Marks both members again, in the other order, so that ClearTransformSet() starts from a
    // complete set.
    group->MarkTransformSet({b->handle, a->handle});
    group->ClearTransformSet();
    EXPECT_FALSE(group->transformAsUnit);
}

// ---- the view image --------------------------------------------------------------------------------------

class ViewTest : public RefreshTest {
protected:
    void SetUp() override {
        // Opaque over the whole 256 x 192 canvas. The edge test further down depends on this when
        // it expects full alpha in the last row and column.
        addPaint(0xFF204080u, ilTile{0, 0, 0, 256, 192, 1});
        Layer* top = addPaint(0x80400000u, ilTile{30, 20, 0, 100, 90, 1});
        // A white strip 3 pixels wide adds hard edges, where an error in position or filtering
        // changes pixels that a flat colour would hide.
        fill(top->GetImage(), ilTile{60, 70, 0, 3, 50, 1}, 0xFFFFFFFFu);
        stack().Refresh(true, true);
    }

    // Renders the view and copies it out row by row without padding. The vector is sized from the
    // image, so a caller that indexes with a width of 300 depends on the view having that width.
    std::vector<uint32_t> viewPixels() {
        ilImage* view = stack().RenderView(true);
        view->validate();
        std::vector<uint32_t> out(size_t(view->size.x) * size_t(view->size.y));
        view->getTile(0, 0, 0, view->size.x, view->size.y, 1, out.data(), 0, 0, 0, view->size.x, view->size.y, 1,
                      nullptr);
        return out;
    }
};

TEST_F(ViewTest, ZoomOneCopiesThePagesPixelForPixel) {
    Transform2D view;
    view.translateX = -7;
    view.translateY = 4;
    view.updateCache();
    stack().SetViewTransform(view);
    stack().InvalidateRect(stack().canvasRect);
    const std::vector<uint32_t> pixels = viewPixels();
    // The loop below indexes with a fixed width of 300, so the test stops here if the view has
    // another size.
    ASSERT_EQ(pixels.size(), size_t(300 * 200));
    ilImage* display = stack().displayImage.get();
    int checked = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) {
            const int dx = x - 7, dy = y + 4;  // view = display - translation
            if (dx >= 0 && dy >= 0 && dx < 256 && dy < 192) {
                ASSERT_EQ(pixels[size_t(y) * 300 + size_t(x)], pixelAt(display, dx, dy)) << x << "," << y;
                ++checked;
            }
        }
    }
    // View columns 7 to 262 show all 256 display columns, while rows 0 to 187 show display rows 4
    // to 191, which makes 188. The exact count also rules out a loop that compared nothing.
    EXPECT_EQ(checked, 256 * 188);
}

TEST_F(ViewTest, OtherZoomsResampleThePages) {
    for (const float zoom : {2.0f, 0.5f}) {
        SCOPED_TRACE(zoom);
        Transform2D view;
        view.scaleX = view.scaleY = zoom;
        view.translateX = 6;
        view.translateY = -2;
        view.updateCache();
        stack().SetViewTransform(view);
        stack().InvalidateRect(stack().canvasRect);
        const std::vector<uint32_t> pixels = viewPixels();
        stack().EndRender();

        // The whole display plane resampled at once: the pages give the same pixels.
        auto* display = dynamic_cast<ilKVMemoryImg*>(stack().displayImage.get());
        ASSERT_NE(display, nullptr);
        std::vector<uint32_t> expected(size_t(300 * 200), 0u);
        // The destination is the negated translation, (-6, 2): view column 0 shows column 6 of the
        // zoomed plane, and view row 2 shows its row 0.
        display->readResampled(0, 0, 256, 192, expected.data(), -6, 2, 300, 200);
        int differing = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            const int x = int(i % 300) + 6, y = int(i / 300) - 2;
            if (x >= 0 && y >= 0 && x < int(256 * zoom) && y < int(192 * zoom)) {
                // Pixels outside the zoomed canvas are left out of the comparison, as the expected
                // buffer holds just its initial zeros there. At zoom 0.5 the part compared is at
                // most 128 x 96.
                differing += pixels[i] != expected[i] ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0);
    }
    // The zoom is still 0.5 from the loop, so the magnifying filter has to follow the setting even
    // while the view is reduced.
    layerViewSettings.pixelPreview = true;
    stack().InvalidateRect(stack().canvasRect);
    stack().RenderView(true);
    EXPECT_EQ(dynamic_cast<ilKVMemoryImg*>(stack().displayImage.get())->magnifyFilter, 0);
}

// Zoomed out, the view's last row and column, which the canvas covers only in part, are filled like the
// rest: left empty, they showed as a dark line along the canvas's edge.
TEST_F(ViewTest, TheLastPartlyCoveredRowAndColumnAreFilled) {
    int checkedZooms = 0;
    // Counting in whole percent gives exactly 97 zooms, 3 to 99. Adding up a float step could gain
    // or lose one through rounding.
    for (int percent = 3; percent < 100; ++percent) {
        const float zoom = float(percent) / 100.0f;
        SCOPED_TRACE(zoom);
        Transform2D view;
        view.scaleX = view.scaleY = zoom;
        view.updateCache();
        stack().SetViewTransform(view);
        stack().InvalidateRect(stack().canvasRect);
        const std::vector<uint32_t> pixels = viewPixels();
        stack().EndRender();
        // Rounding up includes a partly covered pixel. At 3 percent, 256 * 0.03 = 7.68 gives 8
        // columns, the last being 7 with about two thirds covered; 192 * 0.03 = 5.76 gives 6 rows,
        // the last being 5.
        const int lastX = int(std::ceil(256.0 * zoom)) - 1, lastY = int(std::ceil(192.0 * zoom)) - 1;
        ASSERT_LT(lastX, 300);
        ASSERT_LT(lastY, 200);
        for (int x = 0; x <= lastX; ++x) {
            // The top byte is alpha. A partly covered pixel must still be fully opaque, not faded
            // by its coverage.
            ASSERT_EQ(pixels[size_t(lastY) * 300 + size_t(x)] >> 24, 0xFFu) << "row " << lastY << ", x " << x;
        }
        for (int y = 0; y <= lastY; ++y) {
            ASSERT_EQ(pixels[size_t(y) * 300 + size_t(lastX)] >> 24, 0xFFu) << "column " << lastX << ", y " << y;
        }
        ++checkedZooms;
    }
    EXPECT_EQ(checkedZooms, 97);
}

// The host's scale multiplies the zoom and its offset moves the picture in the host's pixels: the view
// equals the whole display plane resampled at the product, or copied when the product is 1.
TEST_F(ViewTest, HostViewScaleActsAfterTheViewTransform) {
    struct Case {
        float zoom, hostScale, hostX, hostY, translateX, translateY;
    };
    // Static, because the hook below captures nothing and can reach just variables of static
    // storage. The loop copies each case into it before rendering.
    static Case host;
    platformHooks.viewScale = [](void*, float& sx, float& sy, float& ox, float& oy) {
        sx = sy = host.hostScale;
        ox = host.hostX;
        oy = host.hostY;
    };
    const Case cases[] = {
        {1.0f, 2.0f, 3.0f, -1.0f, 0.0f, 0.0f},   // host zoom alone
        {1.5f, 2.0f, 0.0f, 0.0f, 6.0f, -2.0f},   // the two zooms multiply, the translation scales with the host
        {0.5f, 2.0f, -5.0f, 4.0f, 2.0f, 3.0f},   // a product of 1 copies pixel for pixel
        {2.0f, NAN, INFINITY, 0.0f, 0.0f, 0.0f},  // values no host means: scale 1, offset 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << " x " << c.hostScale);
        host = c;
        Transform2D view;
        view.scaleX = view.scaleY = c.zoom;
        view.translateX = c.translateX;
        view.translateY = c.translateY;
        view.updateCache();
        stack().SetViewTransform(view);
        stack().InvalidateRect(stack().canvasRect);
        const std::vector<uint32_t> pixels = viewPixels();
        stack().EndRender();

        const bool meant = std::isfinite(c.hostScale);
        const float scale = c.zoom * (meant ? c.hostScale : 1.0f);
        const float offsetX = std::isfinite(c.hostX) ? c.hostX : 0.0f, offsetY = c.hostY;
        // The translation is multiplied by the host's scale, but the host's offset is not. In the
        // second case x is 0 - 6 * 2 = -12 and y is 0 + 2 * 2 = 4; in the third, x is -5 - 2 * 2 =
        // -9.
        const int destX = int(std::lround(offsetX - c.translateX * (meant ? c.hostScale : 1.0f)));
        const int destY = int(std::lround(offsetY - c.translateY * (meant ? c.hostScale : 1.0f)));
        auto* display = dynamic_cast<ilKVMemoryImg*>(stack().displayImage.get());
        ASSERT_NE(display, nullptr);
        std::vector<uint32_t> expected(size_t(300 * 200), 0u);
        if (scale == 1.0f) {
            // The position is negated because getTile() takes the display pixel to start from: a
            // destination of -9 means that view column 0 shows display column 9.
            display->getTile(0, 0, 0, 256, 192, 1, expected.data(), -destX, -destY, 0, 300, 200, 1, nullptr);
        } else {
            // readResampled() takes no scale argument, so the scale held in the image is checked
            // first. Otherwise a wrong one would distort the expected pixels in the same way as
            // the view.
            EXPECT_EQ(display->xTable.scale, scale);
            display->readResampled(0, 0, 256, 192, expected.data(), destX, destY, 300, 200);
        }
        int differing = 0, compared = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            const int x = int(i % 300) - destX, y = int(i / 300) - destY;
            if (x >= 0 && y >= 0 && x < int(256 * scale) && y < int(192 * scale)) {
                differing += pixels[i] != expected[i] ? 1 : 0;
                ++compared;
            }
        }
        // Guards against a destination that pushes the canvas out of view, where no difference
        // could be found because nothing was compared.
        EXPECT_GT(compared, 10000);
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(ViewTest, BindingTheSameBitmapTwiceRebuildsNothing) {
    std::vector<uint32_t> bitmap(size_t(64 * 48), 0u);
    const int32_t size[2] = {64, 48}, offset[2] = {3, 4}, viewSize[2] = {60, 40};
    stack().BindDisplayBitmap(bitmap.data(), size, offset, viewSize);
    // Holding a reference keeps the old image alive, so a new image cannot be given the same
    // address and pass for the old one in the comparisons below.
    om::RefPtr<ilImage> view = stack().viewImage;
    // The width comes from viewSize, 60, and not from the bitmap's own 64.
    EXPECT_EQ(stack().GetDisplayWidth(), 60);
    stack().BindDisplayBitmap(bitmap.data(), size, offset, viewSize);
    EXPECT_EQ(stack().viewImage, view);
    // A null bitmap ends the binding even though the sizes are unchanged, and a different view
    // image takes over.
    stack().BindDisplayBitmap(nullptr, size, offset, viewSize);
    EXPECT_NE(stack().viewImage, view);
    EXPECT_EQ(stack().GetDisplayWidth(), 300);  // the screen buffer again
}

}  // namespace
