// Layer properties set through the stack: after each change the incremental display equals a rebuild from
// scratch (the right cache was rebuilt and the right region invalidated), unchanged values do nothing, and
// the lock, clipping, position and background rules.
#include <functional>
#include <limits>

#include "StackPictureFixture.h"

namespace {

// Exercises a layer stack's property setters and compares the display they leave with a fresh
// composite, or reads back fields, dirty tiles, change counts and cache counts. The stack belongs
// to the fixture, so the helpers and test bodies all work on the same object. A test first builds
// a scene, then clears pending work where it is about to inspect dirty tiles, and only then
// changes a property. Most setters take an index, while the group-collapse and point queries take
// a layer handle, so the two must not be mixed up.
class LayerPropertiesTest : public StackPictureTest {
protected:
    // L1, L2, L3 (current), G{A, B}, L5 over the white background; L2 and A blend with Multiply. Every
    // layer above the current one blends Normally (G is an isolated Normal group), so the cached
    // composite above is in use.
    void BuildExample() {
        // Callers may run this repeatedly within one test, so the previous scene has to go first;
        // otherwise names such as L2 would occur twice.
        stack.RemoveAllLayers();
        stack.SetBackgroundVisible(true, false);
        add("L1");
        add("L2", 3, 0.8f);
        add("L3", 0, 1.0f, 3, 2);
        LayerGroup* g = addGroup("G", 0);
        addChild(g, "A", 3);
        addChild(g, "B", 0, 0.6f);
        add("L5", 0, 0.7f, -4, 6);
        // Making L3 current splits the scene: L1 and L2 lie below it, G and L5 above. The "below",
        // "above" and "current" cases depend on this split.
        stack.SetCurrentLayer(indexOf("L3"), true, true, true);
        stack.Refresh(true, true);
        // Leaves no dirty tiles from the building itself, which the checks for an empty dirty set
        // rely on.
        stack.EndRender();
    }

    // A small layer whose box is far from the canvas edges.
    Layer* addSmall(const char* name) {
        // The pixels are painted before insertion, at offset 0,0, so the data box is the same in
        // layer and canvas coordinates. The raw pointer returned stays usable because the stack
        // holds the layer once the local reference is gone.
        om::RefPtr<Layer> layer(new Layer(transparent().get(), nullptr, false, false, LayerFlags::kStackLayer, 0, 0));
        paint(layer.get(), 40, 30, 20, 16, 0xFF0000FFu);
        layer->SetName(text(name));
        stack.InsertLayer(layer, -2, false, 0, true);
        return layer.get();
    }
};

TEST_F(LayerPropertiesTest, EveryChangeShowsAsARebuildWould) {
    const Transform2D identity;
    // Each lambda looks up its index when it runs, after the scene has been rebuilt, so no index
    // or layer is carried over from an earlier case.
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"hide below", [&] { stack.SetLayerVisible(indexOf("L1"), false, 1); }},
        {"hide above", [&] { stack.SetLayerVisible(indexOf("L5"), false, 1); }},
        {"hide current", [&] { stack.SetLayerVisible(indexOf("L3"), false, 1); }},
        {"hide a member above", [&] { stack.SetLayerVisible(indexOf("A"), false, 1); }},
        {"opacity below", [&] { stack.SetLayerOpacity(indexOf("L2"), 0.3f); }},
        {"opacity above", [&] { stack.SetLayerOpacity(indexOf("L5"), 0.2f); }},
        {"opacity of a group above", [&] { stack.SetLayerOpacity(indexOf("G"), 0.4f); }},
        {"opacity current", [&] { stack.SetLayerOpacity(indexOf("L3"), 0.5f); }},
        {"mode below", [&] { stack.SetLayerBlendMode(0, indexOf("L2")); }},
        {"mode above leaves all-Normal", [&] { stack.SetLayerBlendMode(4, indexOf("L5")); }},
        {"mode above to layer mask", [&] { stack.SetLayerBlendMode(34, indexOf("L5")); }},
        {"mode current", [&] { stack.SetLayerBlendMode(2, indexOf("L3")); }},
        {"clip below", [&] { stack.SetLayerClippingMask(indexOf("L2"), true, false); }},
        {"clip current", [&] { stack.SetLayerClippingMask(indexOf("L3"), true, false); }},
        {"move below", [&] { stack.SetLayerPosition(identity, 9.0f, 7.0f, indexOf("L1"), true, false); }},
        {"move above", [&] { stack.SetLayerPosition(identity, -11, 5, indexOf("L5"), true, false); }},
        {"move current", [&] { stack.SetLayerPosition(identity, 20.0f, -8.0f, indexOf("L3"), true, false); }},
        {"background", [&] { stack.SetBackgroundColor(PaintColor{0.2f, 0.5f, 0.1f, 1.0f}, true, true); }},
        {"background hidden", [&] { stack.SetBackgroundVisible(false, true); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        // A new scene for each case keeps changes from adding up, so a mismatch points to the one
        // change named in the trace.
        BuildExample();
        const std::vector<uint32_t> before = display();
        change();
        stack.RefreshScreen();
        const std::vector<uint32_t> shown = display();
        // Without this check a setter that did nothing would pass, since an unchanged display also
        // matches its own rebuild.
        EXPECT_NE(maxDifference(before, shown), 0);
        EXPECT_LE(maxDifference(shown, freshDisplay()), 1);
    }
}

TEST_F(LayerPropertiesTest, UnchangedValuesDoNothing) {
    BuildExample();
    const int32_t changes = stack.GetChangeCount();
    // 0.8 is the opacity BuildExample gave L2, and the layer is already visible, so these calls
    // ask for the state it is in.
    stack.SetLayerOpacity(indexOf("L2"), 0.8f);
    stack.SetLayerVisible(indexOf("L2"), true, 1);
    stack.SetLayerMaskEnabled(true, indexOf("L2"));
    EXPECT_EQ(stack.GetChangeCount(), changes);
    EXPECT_TRUE(stack.dirtyTiles.pages().empty());
    // A move by less than a pixel keeps the whole-pixel box: the position changes, nothing is invalidated.
    stack.SetLayerPosition(Transform2D(), 3.4f, 2.0f, indexOf("L3"), true, false);
    // L3 was built at 3,2, so 3.4 still falls on whole pixel 3. The getter must nevertheless
    // return the fraction.
    float x = 0, y = 0;
    stack.GetLayerPositionF(indexOf("L3"), x, y);
    EXPECT_EQ(x, 3.4f);
    EXPECT_TRUE(stack.dirtyTiles.pages().empty());
}

TEST_F(LayerPropertiesTest, BlendModeInvalidatesTheLayerOrTheCanvas) {
    add("L1");
    Layer* small = addSmall("S");
    stack.Refresh(true, true);
    const ilTile canvas = stack.GetCanvasRect();
    // The cases run in sequence on one layer, each starting from the mode the last one left, so
    // their order matters. Going 0 to 1 dirties only the layer's box; 1 to 34 and then 34 to 0
    // dirty the whole canvas, as do 0 to 35 and 35 to 2; 2 to 0 is local again. Either the old or
    // the new mode being 34 or 35 is enough.
    const struct {
        int32_t mode;
        bool wholeCanvas;
    } cases[] = {{1, false}, {34, true}, {0, true}, {35, true}, {2, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Drops the tiles of the previous case, so the bounds read below come from this mode
        // change alone.
        stack.EndRender();
        stack.SetLayerBlendMode(c.mode, stack.IndexOfLayer(small, true, 0));
        const ilTile dirty = stack.dirtyTiles.bounds();
        if (c.wholeCanvas) {
            EXPECT_TRUE(ilTile::contains(dirty, canvas));
        } else {
            EXPECT_EQ(dirty.x, 40);
            EXPECT_EQ(dirty.nx, 20);
            EXPECT_EQ(dirty.ny, 16);
        }
    }
}

TEST_F(LayerPropertiesTest, PositionsKeepTheContentTouchingTheCanvas) {
    Layer* small = addSmall("S");  // data at 40..59 x 30..45
    const int32_t index = stack.IndexOfLayer(small, true, 0);
    const ilTile c = stack.GetCanvasRect();
    const Transform2D identity;
    stack.SetLayerPosition(identity, 5000.0f, -5000.0f, index, false, false);
    // The clamp works on the data box, not on the layer's origin. Data starting at x 40 lands on
    // c.x + c.nx, the first column past the right edge; vertically its 16 rows end at c.y - 1,
    // just above the canvas.
    EXPECT_EQ(small->GetPositionX(), c.x + c.nx - 40);
    EXPECT_EQ(small->GetPositionY(), c.y - 16 - 30);
    stack.SetLayerPosition(identity, -5000, 5000, index, false, false);
    // The opposite corner: the 20 columns end at c.x - 1 and the top row lands on c.y + c.ny.
    EXPECT_EQ(small->GetPositionX(), c.x - 20 - 40);
    EXPECT_EQ(small->GetPositionY(), c.y + c.ny - 30);
    // The last argument turns the clamp off, so the position is stored exactly as given.
    EXPECT_TRUE(stack.SetLayerPosition(identity, 5000, -5000, index, false, true));
    EXPECT_EQ(small->GetPositionX(), 5000);
    EXPECT_EQ(small->GetPositionY(), -5000);
    // A position that is not finite is refused, and says so; so is a move of no layer.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Refusal must not depend on the clamp: NaN fails every ordered comparison, so limiting a
    // value to a range does not reliably catch it.
    for (bool noClamp : {false, true}) {
        const int changes = stack.changeCount;
        EXPECT_FALSE(stack.SetLayerPosition(identity, nan, 1.0f, index, false, noClamp));
        EXPECT_FALSE(stack.SetLayerPosition(identity, 1.0f, -inf, index, false, noClamp));
        EXPECT_EQ(stack.changeCount, changes);
    }
    EXPECT_FALSE(stack.SetLayerPosition(identity, 1.0f, 1.0f, 100000, false, false));
    // Still the values of the unclamped move, so none of the refused calls stored even its finite
    // coordinate.
    EXPECT_EQ(small->GetPositionX(), 5000);
    EXPECT_EQ(small->GetPositionY(), -5000);
}

TEST_F(LayerPropertiesTest, LocksOfProtectedLayers) {
    Layer* plain = add("plain");
    Layer* anchored = add("anchored");
    anchored->flags |= LayerFlags::kLockAnchor;
    for (Layer* layer : {plain, anchored}) {
        const int32_t index = stack.IndexOfLayer(layer, true, 0);
        stack.SetLayerLocked(index, true);
        EXPECT_TRUE(stack.IsLayerLocked(index));
        stack.SetLayerLocked(index, false);
        // Unlocking works on the plain layer, but the one with kLockAnchor still reports itself
        // locked.
        EXPECT_EQ(stack.IsLayerLocked(index), layer == anchored);
    }
}

TEST_F(LayerPropertiesTest, ClippingRules) {
    add("base");
    Layer* c1 = addClip("c1");
    Layer* c2 = addClip("c2");
    Layer* c3 = addClip("c3");
    // Turning a clipping mask off turns off every one stacked on it.
    stack.SetLayerClippingMask(stack.IndexOfLayer(c1, true, 0), false, true);
    EXPECT_FALSE(c1->clippingMask);
    EXPECT_FALSE(c2->clippingMask);
    EXPECT_FALSE(c3->clippingMask);

    stack.RemoveAllLayers();
    Layer* bottom = add("bottom");
    LayerGroup* g = addGroup("G");
    Layer* member = addChild(g, "m");
    Layer* aboveGroup = add("aboveGroup");
    Layer* plain = add("plain");
    // Only plain has an ordinary layer directly beneath it among its siblings. The bottom layer
    // and the first member of G have nothing beneath them, G is itself a group, and aboveGroup
    // sits on a group.
    const struct {
        Layer* layer;
        bool can;
    } cases[] = {{bottom, false}, {g, false}, {member, false}, {aboveGroup, false}, {plain, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(nameOf(c.layer));
        const int32_t index = stack.IndexOfLayer(c.layer, true, 0);
        EXPECT_EQ(stack.CanBeClippingMask(index), c.can);
        // The setter is called even where the query said no, to show that it applies the same rule
        // itself.
        stack.SetLayerClippingMask(index, true, false);
        EXPECT_EQ(stack.IsLayerClippingMask(index), c.can);
    }
}

TEST_F(LayerPropertiesTest, BackgroundBytesDecideWhetherCachesGo) {
    for (const char* name : {"L1", "L2", "L3", "L4", "L5"}) {
        add(name);
    }
    stack.Refresh(true, true);
    // An empty cache would make the later comparisons meaningless, so the test stops here if
    // nothing was cached.
    ASSERT_GT(stack.belowCompositeCache.Count(), 0);
    const int32_t entries = stack.belowCompositeCache.Count();
    const int32_t changes = stack.GetChangeCount();
    // 0.999 and 1.0 both make the byte 255.
    stack.SetBackgroundColor(PaintColor{0.999f, 1.0f, 1.0f, 1.0f}, true, false);
    EXPECT_EQ(stack.belowCompositeCache.Count(), entries);
    // The stored colour did change, from 1.0 to 0.999, so it counts as a change even though the
    // cached composites stay.
    EXPECT_EQ(stack.GetChangeCount(), changes + 1);
    EXPECT_EQ(stack.GetBackgroundColor().red, 0.999f);
    stack.SetBackgroundColor(PaintColor{0.5f, 1.0f, 1.0f, 1.0f}, true, false);
    // A red of 0.5 gives a different byte, so every cached composite is dropped.
    EXPECT_EQ(stack.belowCompositeCache.Count(), 0);
}

TEST_F(LayerPropertiesTest, SettersAndGettersOfPlainFields) {
    add("L1");
    LayerGroup* g = addGroup("G");
    Layer* member = addChild(g, "m");
    // Indices start at 1, so this is L1.
    const int32_t i = 1;
    stack.SetLayerName(text("renamed"), i);
    stack.SetLayerColorLabel(5, i);
    stack.SetLayerFlags(0x1234, i);
    stack.SetLayerObjectString("meta", i);
    stack.SetLayerPaneFlag(7, i);
    stack.SetLayerPreserveTransparency(i, 1);
    omUUID id;
    // A generated id differs from the default one, which is what a missing layer returns further
    // down.
    id.generate();
    stack.SetLayerUUID(id, i);
    EXPECT_EQ(stack.GetLayerName(i).asUTF8(), std::string("renamed"));
    EXPECT_EQ(stack.GetLayerColorLabel(i), 5);
    EXPECT_EQ(stack.GetLayerFlags(i), 0x1234u);
    EXPECT_STREQ(stack.GetLayerObjectString(i), "meta");
    EXPECT_EQ(stack.GetLayerPaneFlag(i), 7);
    EXPECT_EQ(stack.GetLayerPreserveTransparency(i), 1);
    EXPECT_TRUE(stack.GetLayerUUID(i) == id);

    // Set directly on the member, so the group queries below must find the state by looking at the
    // group's members.
    member->visible = false;
    member->locked = true;
    EXPECT_TRUE(stack.GroupHasHiddenMember(indexOf("G")));
    EXPECT_TRUE(stack.GroupHasLockedMember(indexOf("G")));
    EXPECT_FALSE(stack.GroupHasHiddenMember(i));
    stack.SetGroupCollapsed(g->handle, true);
    EXPECT_TRUE(stack.IsGroupCollapsed(g->handle));
    EXPECT_FALSE(stack.IsGroupCollapsed(member->handle));
    g->visible = false;
    // Starts as true so that the false expected below can only have been written by the call.
    bool effective = true;
    EXPECT_FALSE(stack.IsLayerVisible(indexOf("m"), &effective));
    EXPECT_FALSE(effective);

    // A missing layer reads as nothing.
    const int32_t none = 99;
    EXPECT_EQ(stack.GetLayerBlendMode(none), 0);
    EXPECT_EQ(stack.GetLayerFlags(none), 0u);
    EXPECT_EQ(stack.GetLayerObjectString(none), nullptr);
    EXPECT_TRUE(stack.GetLayerUUID(none) == omUUID());
    EXPECT_EQ(stack.GetLayerThumbnail(none, 1.0f), nullptr);
    EXPECT_FALSE(stack.IsLayerVisible(none, nullptr));
    EXPECT_FALSE(stack.IsPointOnCanvas(0, 0, 12345));
}

TEST_F(LayerPropertiesTest, PointsOnTheCanvasAndThePivot) {
    Layer* layer = add("L", 0, 1.0f, 10, -5);
    const ilTile c = stack.GetCanvasRect();
    // Points are in layer coordinates, and the layer sits at 10,-5. So x = c.x - 10 is canvas
    // column c.x, and c.x - 11 is one column outside. The far edges are inclusive: c.x + c.nx - 10
    // maps to c.x + c.nx and counts as on the canvas, while one more does not.
    const struct {
        int32_t x, y;
        bool on;
    } cases[] = {{c.x - 10, c.y + 5, true},         {c.x - 11, 0, false},
                 {c.x + c.nx - 10, c.y + c.ny + 5, true}, {c.x + c.nx - 9, 0, false},
                 {0, c.y + c.ny + 6, false}};
    for (const auto& p : cases) {
        EXPECT_EQ(stack.IsPointOnCanvas(p.x, p.y, layer->handle), p.on) << p.x << "," << p.y;
    }
    stack.SetCanvasOrigin(10, 6);
    LayerPivot pivot{50.0f, 40.0f, 1};
    stack.SetLayerPivot(pivot, stack.IndexOfLayer(layer, true, 0));
    // The pivot is passed by reference and comes back with the canvas origin subtracted: 50 - 10 =
    // 40 and 40 - 6 = 34. The y value shows that the layer's own offset of -5 plays no part.
    EXPECT_EQ(pivot.x, 40.0f);
    EXPECT_EQ(pivot.y, 34.0f);
    // The converted value, not the one passed in, is kept both in the stack and on the layer.
    EXPECT_EQ(stack.storedPivot.x, 40.0f);
    EXPECT_EQ(layer->pivotX, 40.0f);
    EXPECT_TRUE(layer->pivotSet);
}

}  // namespace
