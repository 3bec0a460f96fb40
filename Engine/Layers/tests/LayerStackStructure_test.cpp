// Grouping, ungrouping and moving layers: order and placement across groups, the picture kept, the caches
// consistent with a rebuild from scratch; the content copy and scaled preview stacks.
#include <algorithm>
#include <functional>
#include <limits>

#include "StackPictureFixture.h"

namespace {

class LayerStructureTest : public StackPictureTest {
protected:
    // L1, L2 (Multiply), L3 (translucent), G{A, B}, L4 from the bottom, over the white background.
    void BuildExample() {
        add("L1");
        add("L2", 3);
        add("L3", 0, 0.5f, 4, -2);
        LayerGroup* g = addGroup("G");
        addChild(g, "A", 1);
        addChild(g, "B", 0, 0.7f);
        add("L4");
        stack.Refresh(true, true);
    }

    void ExpectPictureKept(const std::vector<uint32_t>& before) {
        EXPECT_EQ(maxDifference(before, recomposite()), 0);
        EXPECT_LE(maxDifference(display(), freshDisplay()), 0);
    }
};

TEST_F(LayerStructureTest, GroupingAndUngroupingKeepOrderAndPicture) {
    BuildExample();
    const std::vector<uint32_t> before = recomposite();
    const int64_t l3 = named("L3")->handle;
    const int64_t group = stack.GroupLayers({indexOf("L3"), indexOf("L2")}, true);
    ASSERT_GT(group, 0);
    EXPECT_EQ(topNames(), (std::vector<std::string>{"L1", "New Group", "G", "L4"}));
    EXPECT_EQ(childNames(stack.FindLayerByHandle(group)), (std::vector<std::string>{"L2", "L3"}));
    EXPECT_EQ(stack.currentLayer->handle, group);
    ExpectPictureKept(before);

    ASSERT_TRUE(stack.UngroupLayers({stack.IndexOfHandle(group, true, 0)}, true, false));
    EXPECT_EQ(topNames(), (std::vector<std::string>{"L1", "L2", "L3", "G", "L4"}));
    EXPECT_EQ(named("L3")->handle, l3);
    EXPECT_EQ(nameOf(stack.currentLayer.get()), "L3");
    ExpectPictureKept(before);

    EXPECT_EQ(stack.GroupLayers({}, true), -1);
    EXPECT_EQ(stack.GroupLayers({99}, true), -1);
    EXPECT_FALSE(stack.UngroupLayers({indexOf("L1")}, true, false));  // not a group
}

// Every structural edit changes what the stack shows, so each advances the stack's change count (a
// flipbook frame keeps its composite while the count stands).
TEST_F(LayerStructureTest, StructuralEditsAdvanceTheChangeCount) {
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"add layer",
         [&] { stack.AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true); }},
        {"insert layer", [&] { add("X"); }},
        {"add group", [&] { addGroup("H"); }},
        {"delete", [&] { stack.DeleteLayers({indexOf("L2")}, false, false); }},
        {"delete by handle", [&] { stack.DeleteLayersByHandle({named("A")->handle}, false, false); }},
        {"duplicate current", [&] { stack.DuplicateCurrentLayer(); }},
        {"duplicate layers",
         [&] {
             std::vector<int32_t> made;
             stack.DuplicateLayers({indexOf("L1"), indexOf("B")}, made);
         }},
        {"move", [&] { stack.MoveLayersByIndex({indexOf("L4")}, 1, 0, false, true, false, false); }},
        {"group", [&] { stack.GroupLayers({indexOf("L1")}, false); }},
        {"ungroup", [&] { stack.UngroupLayers({indexOf("G")}, false, false); }},
        {"merge down", [&] { stack.MergeLayerDown(named("L3")->handle, named("L2")->handle); }},
        {"merge layers",
         [&] {
             stack.MergeLayers({indexOf("L1"), indexOf("L4")}, false, -1, false);
         }},
        {"merge visible", [&] { stack.MergeVisible(false, -1, false); }},
        {"merge group", [&] { stack.MergeGroup(indexOf("G"), false, -1, false); }},
        {"flatten", [&] { stack.MergeAll(false); }},
    };
    for (const auto& [what, edit] : cases) {
        stack.RemoveAllLayers();
        BuildExample();
        const int32_t count = stack.GetChangeCount();
        edit();
        EXPECT_GT(stack.GetChangeCount(), count) << what;
    }
}

// A duplicate, of a layer or of a group and its members, has handles of its own: an edit addressed to
// the copy's handle never reaches the original.
TEST_F(LayerStructureTest, DuplicatesHaveHandlesOfTheirOwn) {
    const auto handles = [&] {
        std::vector<int64_t> out;
        for (int32_t i = 1; i <= stack.LayerCount(true); ++i) {
            out.push_back(stack.LayerAt(i, true, 0)->handle);
        }
        return out;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"duplicate layers",
         [&] {
             std::vector<int32_t> made;
             stack.DuplicateLayers({indexOf("L2"), indexOf("G"), indexOf("B")}, made);
         }},
        {"duplicate the current group",
         [&] {
             stack.SetCurrentLayer(indexOf("G"), false, false, true);
             stack.DuplicateCurrentLayer();
         }},
    };
    for (const auto& [what, duplicate] : cases) {
        SCOPED_TRACE(what);
        stack.RemoveAllLayers();
        BuildExample();
        const std::vector<int64_t> before = handles();
        duplicate();
        std::vector<int64_t> after = handles();
        ASSERT_GT(after.size(), before.size());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(std::adjacent_find(after.begin(), after.end()), after.end()) << "a handle is shared";
        for (int64_t h : before) {
            EXPECT_EQ(nameOf(stack.FindLayerByHandle(h)).find("-1"), std::string::npos) << "the original moved";
        }
        // Every copy's handle finds the copy, and a mode set through it leaves the original.
        for (int32_t i = 1; i <= stack.LayerCount(true); ++i) {
            Layer* layer = stack.LayerAt(i, true, 0);
            EXPECT_EQ(stack.FindLayerByHandle(layer->handle), layer);
        }
        Layer* original = named("L2");
        const int32_t mode = original->blendMode;
        for (int32_t i = 1; i <= stack.LayerCount(true); ++i) {
            Layer* layer = stack.LayerAt(i, true, 0);
            if (layer != original && nameOf(layer).rfind("L2", 0) == 0) {
                stack.FindLayerByHandle(layer->handle)->SetBlendMode(9);
            }
        }
        EXPECT_EQ(original->blendMode, mode);
    }
}

// A canvas origin at the ends of the int range is held to the addressable square: the canvas rectangle
// built from it never overflows.
TEST_F(LayerStructureTest, CanvasOriginsAreHeldToTheAddressableSquare) {
    constexpr auto largest = static_cast<int32_t>(kLargestLayerPosition);
    stack.SetCanvasOrigin(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(stack.canvasOriginX, -largest);
    EXPECT_EQ(stack.canvasOriginY, largest);
    const ilTile canvas = stack.GetCanvasRect();
    EXPECT_EQ(canvas.x, largest);
    EXPECT_EQ(canvas.y, -largest);
}

// A request naming layers many times over, or naming no layer, duplicates each named layer once.
TEST_F(LayerStructureTest, DuplicatingANamedLayerManyTimesMakesOneCopy) {
    BuildExample();
    const int32_t count = stack.LayerCount(true);
    std::vector<int32_t> request(1000000, indexOf("L2"));
    for (int32_t i = 0; i < 1000; ++i) {
        request.push_back(count + 1 + i);
        request.push_back(-i);
    }
    request.push_back(indexOf("L4"));
    std::vector<int32_t> made;
    stack.DuplicateLayers(request, made);
    EXPECT_EQ(made.size(), 2u);
    EXPECT_EQ(stack.LayerCount(true), count + 2);
}

// Every copy takes the smallest "-n" its name has free at the top level, counting the copies made before
// it in the same request (a copy inside a group does not take its name from the top level), and the
// indices come back for each copy in order, a group's members before the group.
TEST_F(LayerStructureTest, DuplicatesAreNamedAndNumberedInRequestOrder) {
    add("X");
    add("X-1");
    add("X");
    LayerGroup* g = addGroup("G");
    addChild(g, "X");
    addChild(g, "m");
    add("X-3");
    stack.Refresh(true, true);
    std::vector<int32_t> all;
    for (int32_t i = stack.LayerCount(true); i >= 1; --i) {
        all.push_back(i);
    }
    std::vector<int32_t> made;
    stack.DuplicateLayers(all, made);
    EXPECT_EQ(topNames(), (std::vector<std::string>{"X", "X-2", "X-1", "X-1-1", "X", "X-4", "G", "G-1", "X-3",
                                                   "X-3-1"}));
    EXPECT_EQ(childNames(named("G")), (std::vector<std::string>{"X", "X-5", "m", "m-1"}));
    // The group's copy holds copies of the members under their own names.
    EXPECT_EQ(childNames(named("G-1")), (std::vector<std::string>{"X", "X-5", "m", "m-1"}));
    std::vector<int32_t> expected;
    for (const char* name : {"X-2", "X-1-1", "X-4"}) {
        expected.push_back(indexOf(name));
    }
    for (Layer* child = g->firstChild.get(); child != nullptr; child = child->next.get()) {
        if (nameOf(child) == "X-5" || nameOf(child) == "m-1") {
            expected.push_back(stack.IndexOfLayer(child, true, 0));
        }
    }
    for (Layer* child = LayerGroup::AsGroup(named("G-1"))->firstChild.get(); child != nullptr;
         child = child->next.get()) {
        expected.push_back(stack.IndexOfLayer(child, true, 0));
    }
    expected.push_back(indexOf("G-1"));
    expected.push_back(indexOf("X-3-1"));
    EXPECT_EQ(made, expected);
    EXPECT_EQ(maxDifference(display(), freshDisplay()), 0);
}

TEST_F(LayerStructureTest, GroupingAcrossGroupsPlacesTheGroupWhereTheTopmostWas) {
    BuildExample();
    const int64_t group = stack.GroupLayersByHandle({named("L1")->handle, named("A")->handle, 12345}, false);
    EXPECT_EQ(topNames(), (std::vector<std::string>{"L2", "L3", "G", "L4"}));
    EXPECT_EQ(childNames(named("G")), (std::vector<std::string>{"New Group", "B"}));
    EXPECT_EQ(childNames(stack.FindLayerByHandle(group)), (std::vector<std::string>{"L1", "A"}));
    EXPECT_EQ(nameOf(stack.currentLayer.get()), "L4");  // not asked to change

    // A group listed with one of its members yields a group holding only that group.
    const int64_t outer = stack.GroupLayers({indexOf("B"), indexOf("G")}, true);
    EXPECT_EQ(childNames(stack.FindLayerByHandle(outer)), (std::vector<std::string>{"G"}));
    EXPECT_EQ(topNames(), (std::vector<std::string>{"L2", "L3", "New Group", "L4"}));
}

TEST_F(LayerStructureTest, UngroupingKeepsSubgroupsAndLeavesAPlaceholder) {
    add("L1");
    LayerGroup* g = addGroup("G", 3);
    addChild(g, "A");
    om::RefPtr<Layer> sub(new LayerGroup(text("S")));
    g->InsertChild(sub.get(), -2, g->lastChild.get(), false);
    addChild(LayerGroup::AsGroup(sub.get()), "s1");
    addChild(LayerGroup::AsGroup(sub.get()), "s2");
    addChild(g, "B");
    stack.SetCurrentLayer(stack.IndexOfLayer(g, true, 0), false, false, true);
    add("L2");
    ASSERT_TRUE(stack.UngroupLayers({indexOf("G")}, true, true));
    EXPECT_EQ(topNames(), (std::vector<std::string>{"L1", "A", "S", "B", "G", "L2"}));
    Layer* twin = named("G");
    EXPECT_FALSE(twin->IsGroup());
    EXPECT_EQ(twin->blendMode, 3);
    EXPECT_EQ(childNames(named("S")), (std::vector<std::string>{"s1", "s2"}));
    EXPECT_EQ(nameOf(stack.currentLayer.get()), "B");
    EXPECT_EQ(stack.LayerCount(false), 6);

    // Inside a parent group the children take the group's place there.
    ASSERT_TRUE(stack.UngroupLayersByHandle({named("S")->handle, named("L1")->handle}, true, false));
    EXPECT_EQ(topNames(), (std::vector<std::string>{"L1", "A", "s1", "s2", "B", "G", "L2"}));
}

TEST_F(LayerStructureTest, GroupContentAtAnyDepth) {
    LayerGroup* g = addGroup("G");
    om::RefPtr<Layer> sub(new LayerGroup(text("S")));
    g->InsertChild(sub.get(), -2, nullptr, false);
    EXPECT_FALSE(LayerStack::GroupHasContent(g));  // groups only
    EXPECT_FALSE(LayerStack::GroupHasContent(nullptr));
    sub->visible = false;
    Layer* leaf = addChild(LayerGroup::AsGroup(sub.get()), "a");
    EXPECT_TRUE(LayerStack::GroupHasContent(g));
    EXPECT_TRUE(LayerStack::GroupHasVisibleContent(g));  // hidden subgroups are searched too
    leaf->visible = false;
    EXPECT_FALSE(LayerStack::GroupHasVisibleContent(g));
    EXPECT_FALSE(LayerStack::GroupHasVisibleContent(leaf));
}

TEST_F(LayerStructureTest, MovesKeepTheCachesConsistent) {
    BuildExample();
    // L4 to the bottom, then L1 into G (above A), making each current.
    ASSERT_TRUE(stack.MoveLayersByHandle({named("L4")->handle}, 0, 0, false, true, false, true));
    EXPECT_EQ(topNames(), (std::vector<std::string>{"L4", "L1", "L2", "L3", "G"}));
    EXPECT_EQ(nameOf(stack.currentLayer.get()), "L4");
    EXPECT_LE(maxDifference(display(), freshDisplay()), 0);
    const std::vector<uint32_t> expected = recomposite();

    LayerGroup* g = LayerGroup::AsGroup(named("G"));
    g->colorLabel = 3;
    ASSERT_TRUE(stack.MoveLayersByIndex({indexOf("L1")}, 1, g->handle, false, true, true, true));
    EXPECT_EQ(childNames(g), (std::vector<std::string>{"A", "L1", "B"}));
    EXPECT_EQ(named("L1")->colorLabel, 3);
    EXPECT_LE(maxDifference(display(), freshDisplay()), 0);
    EXPECT_NE(maxDifference(expected, recomposite()), 0);  // the picture did change: L1 is inside G now
}

TEST_F(LayerStructureTest, MovesThatAreRefusedOrJoinAClippingRun) {
    add("L0");
    LayerGroup* g = addGroup("G");
    addChild(g, "A");
    om::RefPtr<Layer> sub(new LayerGroup(text("S")));
    g->InsertChild(sub.get(), -2, g->lastChild.get(), false);
    const std::vector<Layer*> group{g};
    EXPECT_FALSE(stack.MoveLayers(group, 1, g->handle, false, true, false, true));
    EXPECT_FALSE(stack.MoveLayers(group, 1, sub->handle, true, true, false, true));
    EXPECT_FALSE(stack.MoveLayers({}, 1, 0, true, true, false, true));
    EXPECT_TRUE(stack.MoveLayers({named("A")}, 1, sub->handle, true, true, false, true));
    EXPECT_EQ(childNames(g), (std::vector<std::string>{"A", "S"}));

    stack.RemoveAllLayers();
    add("base");
    addClip("c1");
    addClip("c2");
    add("X");
    // X goes directly above c1: it joins the run instead of splitting it.
    ASSERT_TRUE(stack.MoveLayersByHandle({named("X")->handle}, 2, 0, false, false, false, true));
    EXPECT_EQ(topNames(), (std::vector<std::string>{"base", "c1", "X", "c2"}));
    EXPECT_TRUE(named("X")->clippingMask);
    EXPECT_TRUE(named("c2")->clippingMask);
}

TEST_F(LayerStructureTest, ContentCopyRemapsIdentitiesAndCaches) {
    BuildExample();
    stack.SetCurrentLayer(indexOf("A"), true, true, true);
    stack.Refresh(true, true);
    ASSERT_GT(stack.belowCompositeCache.Count(), 0);
    std::vector<int32_t> sourceIds;
    for (Layer* l = stack.firstLayer.get(); l != nullptr; l = l->next.get()) {
        sourceIds.push_back(l->id());
    }

    om::RefPtr<LayerStack> copy(new LayerStack(nullptr, 1));
    copy->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0,
                   true);  // replaced
    copy->AssignContentFrom(stack);
    std::vector<std::string> names;
    std::vector<int32_t> copyIds;
    for (Layer* l = copy->firstLayer.get(); l != nullptr; l = l->next.get()) {
        names.push_back(nameOf(l));
        copyIds.push_back(l->id());
        EXPECT_NE(l->handle, named(nameOf(l).c_str())->handle);
    }
    EXPECT_EQ(names, topNames());
    EXPECT_EQ(copy->topLayerCount, stack.topLayerCount);
    EXPECT_EQ(nameOf(copy->currentLayer.get()), "A");
    EXPECT_NE(copy->currentLayer->parent, nullptr);
    ASSERT_EQ(copy->belowCompositeCache.Count(), stack.belowCompositeCache.Count());
    for (int32_t i = 0; i < copy->belowCompositeCache.Count(); ++i) {
        for (int32_t id : copy->belowCompositeCache.At(i).ids) {
            EXPECT_NE(std::find(copyIds.begin(), copyIds.end(), id), copyIds.end());
            EXPECT_EQ(std::find(sourceIds.begin(), sourceIds.end(), id), sourceIds.end());
        }
    }
    // The copy shows what the source shows.
    const std::vector<uint32_t> source = recomposite();
    copy->GetCanvasRect();
    EXPECT_EQ(maxDifference(source, read(copy->CompositeLayersWithFlags(-1).get())), 0);
}

TEST_F(LayerStructureTest, ScaledPreviewStacks) {
    BuildExample();
    stack.SetCanvasOrigin(10, 6);
    const ilTile canvas = stack.GetCanvasRect();
    ASSERT_EQ(canvas.x, -10);

    om::RefPtr<LayerStack> preview(new LayerStack(nullptr, 2));
    ASSERT_TRUE(preview->BuildScaledPreview(&stack, 1.0f, false));
    Layer* original = stack.firstLayer.get();
    for (Layer* l = preview->firstLayer.get(); l != nullptr; l = l->next.get(), original = original->next.get()) {
        ASSERT_NE(original, nullptr);
        EXPECT_EQ(nameOf(l), nameOf(original));
        if (l->IsGroup()) {
            continue;
        }
        // The offset is (-x0, -y0): each layer's content lands that far from where it is in the source.
        ilTile want, got;
        original->GetBounds(want, false, true);
        l->GetBounds(got, false, true);
        EXPECT_EQ(got.x + l->GetPositionX(), want.x + original->GetPositionX() - canvas.x);
        EXPECT_EQ(got.y + l->GetPositionY(), want.y + original->GetPositionY() - canvas.y);
        EXPECT_EQ(got.nx, want.nx);
    }
    EXPECT_EQ(original, nullptr);
    EXPECT_EQ(preview->GetCurrentLayerIndex(), stack.GetCurrentLayerIndex());
    EXPECT_EQ(preview->canvasOriginX, 0);

    EXPECT_FALSE(om::RefPtr<LayerStack>(new LayerStack(nullptr, 3))->BuildScaledPreview(nullptr, 1.0f, false));
    // Half size about the canvas centre: the copies shrink, the source stays as it was.
    om::RefPtr<LayerStack> half(new LayerStack(nullptr, 3));
    ASSERT_TRUE(half->BuildScaledPreview(&stack, 0.5f, false));
    const ilTile full = stack.GetLayerBounds(indexOf("L1"), false, true, true);
    Layer* small = half->firstLayer.get();
    ilTile box;
    small->GetBounds(box, false, true);
    EXPECT_NEAR(box.nx, full.nx / 2, 2);
    EXPECT_NEAR(box.ny, full.ny / 2, 2);
    EXPECT_EQ(stack.GetLayerBounds(indexOf("L1"), false, true, true).nx, full.nx);

    // Without layers the preview still succeeds and shows the background.
    om::RefPtr<LayerStack> empty(new LayerStack(nullptr, 4));
    om::RefPtr<LayerStack> emptyPreview(new LayerStack(nullptr, 5));
    EXPECT_TRUE(emptyPreview->BuildScaledPreview(empty.get(), 0.5f, false));
    EXPECT_EQ(emptyPreview->firstLayer, nullptr);
}

}  // namespace
