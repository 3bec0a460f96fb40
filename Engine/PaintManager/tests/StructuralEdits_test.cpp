// Structural and layer edits through the paint manager: merges, groups, moves, shape deletes and the
// layer and pixel edits each leave their undo record, and undo and redo give back the exact layer list
// and pixels.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Base/CallbackList.h"
#include "Base/PlatformHooks.h"
#include "Base/RTBFunction.h"

#include "Layers/Layer/ShapeLayer.h"
#include "Layers/Shapes/Shape.h"
#include "Layers/Shapes/ShapeImageParms.h"
#include "StrokeFixture.h"

namespace {

using namespace strokefixture;

// What a stack shows: its layers in order (handle, group flag, pixels) and the current layer.
struct StackState {
    // The three lists run in parallel: entry i - 1 of each belongs to the layer at position i,
    // counted from 1.
    std::vector<int64_t> handles;
    std::vector<bool> groups;
    std::vector<std::vector<uint32_t>> pixels;
    // Part of the comparison as well, so an undo that brings back the layers but not the shown
    // selection counts as a mismatch.
    bool selectionShown = false;
    // Compares all members; the compiler derives the != that ASSERT_NE needs from it.
    bool operator==(const StackState&) const = default;
};

// Asks the manager for the current stack instead of taking the fixture's pointer, because a merge
// can put another stack object in its place; the old pointer would then still show the unmerged
// layers.
StackState stateOf(PaintManager& pm) {
    StackState s;
    LayerStack* stack = pm.GetCurrentLayerStack();
    const int32_t n = stack->LayerCount(true);
    for (int32_t i = 1; i <= n; ++i) {
        Layer* layer = stack->LayerAt(i, true);
        s.handles.push_back(layer->handle);
        s.groups.push_back(layer->IsGroup());
        // A group gets an empty pixel list rather than none, which keeps the three lists aligned.
        s.pixels.push_back(layer->IsGroup() ? std::vector<uint32_t>() : snapshot(layer->GetImage()));
    }
    s.selectionShown = pm.IsSelectionShown(-2);
    return s;
}

// Starts each test from three layers: the blue square of the base fixture at the bottom and two
// more above it. SetUp may be called again inside a test to get a new stack and an empty undo
// list.
class StructuralEdits : public StrokeStack {
protected:
    void SetUp() override {
        // Must come first: it creates the stack that the loop below adds to.
        StrokeStack::SetUp();
        // Three paint layers over each other, each with its own square.
        for (uint32_t colour : {0xFF00FF00u, 0x800000FFu}) {
            stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
            // The new layer is now the current one, so layerImage() is its image. The low six bits
            // of the colour shift the square: 0 for the first gives columns 30 to 119, 63 for the
            // second gives 93 to 182, so the squares overlap without coinciding and a merge has
            // pixels to blend.
            fillBox(layerImage(), 30 + int32_t(colour & 0x3F), 70, 90, 60, colour);
        }
    }

    // Runs the edit, then checks one record more, and undo and redo (twice) against the states.
    void checkUndo(const std::function<void()>& edit, const char* tag) {
        // A failed ASSERT leaves only this helper, and the calling test goes on. On success the
        // edit is in force at the end, since each round finishes with a redo, and callers build on
        // that.
        const StackState before = stateOf(pm);
        const int count = undoList().GetCount();
        edit();
        const StackState after = stateOf(pm);
        // Without a visible change the undo checks below would pass for a record that does
        // nothing, so edits that leave the state alone are tested without this helper.
        ASSERT_NE(before, after);
        // Exactly one more: an edit made of several parts has to reach the list as a single
        // record. Undo and redo leave the number of entries as it is.
        ASSERT_EQ(undoList().GetCount(), count + 1);
        EXPECT_TRUE(newestRecord()->HasTag(tag)) << tag;
        // The second round catches a record that uses up or spoils its stored data the first time
        // it is applied.
        for (int round = 0; round < 2; ++round) {
            undoNewest();
            EXPECT_EQ(stateOf(pm), before);
            redoNewest();
            EXPECT_EQ(stateOf(pm), after);
        }
    }
};

TEST_F(StructuralEdits, MergesUndoExactly) {
    // The top layer goes into the one below it, which leaves two of three.
    checkUndo([&] { pm.MergeLayerDown(-2); }, "KvdCombo");
    EXPECT_EQ(stack->LayerCount(true), 3);  // the original stack object keeps its layers
    EXPECT_EQ(pm.GetLayerCount(-2, true), 2);
    // The combination holds the snapshot first, then the stroke record of the receiving layer.
    auto* combo = dynamic_cast<PntUndoCombo*>(newestRecord());
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->GetParts().size(), 2u);
    EXPECT_TRUE(combo->GetParts()[0]->HasTag("KvdLayerStack"));
    EXPECT_TRUE(combo->GetParts()[1]->HasTag("KvdStroke"));

    // Rebuilds the three layers, as the merge above is still in force; the fixture's stack pointer
    // then refers to the new stack.
    SetUp();
    checkUndo([&] { pm.MergeAllLayers(-2); }, "KvdCombo");
    EXPECT_EQ(pm.GetLayerCount(-2, true), 1);
    SetUp();
    // Merges layers 1 and 3, which are not neighbours. This route is recorded by a stack snapshot
    // alone, not by a combination.
    checkUndo([&] { pm.MergeLayers({1, 3}, false, -1, -2, true); }, "KvdLayerStack");
}

TEST_F(StructuralEdits, MergeAllKeepsTheSelectionShownAndItsUndoShowsItToo) {
    stack->ClearSelection();
    const float square[] = {10, 10, 50, 10, 50, 50, 10, 50};
    stack->AddPolygonToSelection(square, 4);
    pm.SetSelectionShown(true, -2);
    ASSERT_TRUE(pm.IsSelectionShown(-2));
    checkUndo([&] { pm.MergeAllLayers(-2); }, "KvdCombo");
    // Asked for explicitly because checkUndo would also accept a merge that hides the selection,
    // as long as redo hid it again.
    EXPECT_TRUE(pm.IsSelectionShown(-2));
    undoNewest();
    EXPECT_TRUE(pm.IsSelectionShown(-2));
}

// The second argument of MergeLayers and the fifth of MoveLayers turn the call into a question: it
// answers whether the edit could run and changes neither the layers nor the undo list.
TEST_F(StructuralEdits, CheckOnlyAsksAndRecordsNothing) {
    const StackState before = stateOf(pm);
    const int count = undoList().GetCount();
    EXPECT_TRUE(pm.MergeLayers({1, 2}, true, -1, -2, true));
    EXPECT_TRUE(pm.MoveLayers({1}, 3, -2, -1, true, false, false, false));
    EXPECT_EQ(undoList().GetCount(), count);
    EXPECT_EQ(stateOf(pm), before);
    // The two refusals look different: grouping answers with a handle, so it fails with -1, while
    // merging answers false.
    EXPECT_EQ(pm.GroupLayers({1}, 77, false), -1);  // no such stack
    EXPECT_FALSE(pm.MergeLayers({1, 2}, false, -1, 77, true));
}

// Each refused move, merge or grouping tells the user why through the host's message hook, changes
// nothing and leaves no undo step; asking whether it could run tells nobody.
TEST_F(StructuralEdits, RefusedEditsSayWhy) {
    // Static, so that the lambda can use it without a capture. It outlives the test, hence the
    // clear before use.
    static std::vector<std::string> told;
    told.clear();
    platformHooks.message = [](const char* text, int32_t, int32_t, int32_t) { told.emplace_back(text); };
    // Grouping the top layer adds an entry to the list, so position 4 exists below. The cases
    // refer to this group by reference.
    const int64_t group = pm.GroupLayers({3}, -2, false);
    ASSERT_GT(group, 0);
    const int64_t member = pm.GetLayerHandle(4, -2, true);
    const struct {
        const char* what;
        std::function<void()> edit;
        const char* reason;
    } cases[] = {
        {"a group into itself",
         [&] { pm.MoveLayersByHandle({group}, 0, -2, group, false, false, false, false); },
         "A group cannot be moved into itself or into a group inside it."},
        {"no layer moved", [&] { pm.MoveLayers({}, 1, -2, -1, false, false, false, false); },
         "There is no layer to move."},
        {"one layer merged", [&] { pm.MergeLayers({1}, false, -1, -2, true); },
         "Select at least two layers to merge."},
        {"a layer merged as a group", [&] { pm.MergeGroup(1, false, -1, -2, true); },
         "Only a group can be merged into one layer this way."},
        {"the bottom layer merged down",
         [&] {
             // Choosing layer 1 inside the edit does not upset the comparison afterwards: a
             // StackState holds handles, group flags, pixels and the selection flag. The choice
             // must not leave an undo record either, as the count is checked too.
             pm.SetCurrentLayer(1, -2, false, false, true);
             pm.MergeLayerDown(-2);
         },
         "There is no layer below to merge into."},
        {"a group merged down", [&] { pm.MergeLayerDown(group); },
         "A layer merges down only into the layer right below it in its group, and groups do not merge "
         "down."},
        {"no layer grouped", [&] { pm.GroupLayers({}, -2, false); }, "There is no layer to group."},
        {"no layer grouped by handle", [&] { pm.GroupLayersByHandle({987654}, -2, false); },
         "There is no layer to group."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        told.clear();
        const StackState before = stateOf(pm);
        const int count = undoList().GetCount();
        c.edit();
        // Comparing the whole list demands exactly one message with this wording; silence and a
        // message told twice both fail.
        EXPECT_EQ(told, std::vector<std::string>{c.reason});
        EXPECT_EQ(stateOf(pm), before);
        EXPECT_EQ(undoList().GetCount(), count);
    }
    told.clear();
    // The same refused edits as above, now asked as questions: the answer is still false, but the
    // hook hears nothing.
    EXPECT_FALSE(pm.MergeLayers({1}, true, -1, -2, true));
    EXPECT_FALSE(pm.MoveLayersByHandle({group}, 0, -2, group, true, false, false, false));
    EXPECT_FALSE(pm.MergeGroup(1, true, -1, -2, true));
    EXPECT_TRUE(told.empty());
    // The counterpart to the refusals: a move that is allowed, and really carried out, is silent
    // as well.
    EXPECT_TRUE(pm.MoveLayersByHandle({member}, 0, -2, -1, false, false, false, false));
    EXPECT_TRUE(told.empty());
    // The hook table is global, so the lambda is taken out before other tests run.
    platformHooks.message = nullptr;
}

// The steps build on each other. The group made first is still there for the ungrouping because
// checkUndo ends on a redo, and redo brings it back under the same handle, which the state
// comparison includes.
TEST_F(StructuralEdits, GroupsUngroupsAndMovesUndoExactly) {
    int64_t group = -1;
    checkUndo([&] { group = pm.GroupLayers({1, 2}, -2, false); }, "KvdLayerStack");
    EXPECT_GT(group, 0);
    EXPECT_TRUE(pm.IsLayerGroup(group, -2));
    checkUndo([&] { pm.UngroupLayers({group}, -2, false, false); }, "KvdLayerStack");

    const int64_t bottom = pm.GetLayerHandle(1, -2, true);
    // Counts the calls of the manager's moved-layers callback in a local of this test.
    struct Counter : omRTB::FunctionVoid {
        int* count;
        explicit Counter(int* c) : count(c) {}
        void invoke() override { ++*count; }
    };
    int moves = 0;
    CallbackList tracking;
    pm.layersMovedCallbacks.connect(new Counter(&moves), tracking);
    checkUndo([&] { pm.MoveLayersByHandle({bottom}, 3, -2, -1, false, false, false, false); }, "KvdLayerStack");
    EXPECT_EQ(pm.GetLayerHandle(3, -2, true), bottom);
    // One call in all, although checkUndo also undid and redid the move twice: the edit notifies
    // the listeners, its undo and redo do not.
    EXPECT_EQ(moves, 1);
    // Moves the same layer back from the top to position 1, this time naming it by position
    // instead of by handle.
    checkUndo([&] { pm.MoveLayers({3}, 1, -2, -1, false, false, false, false); }, "KvdLayerStack");
    // The manager is a singleton that outlives the test while the counter points at a local, so
    // the tracking list is cleared before that local goes away.
    tracking.clear();
}

TEST_F(StructuralEdits, MovingTheOnlyLayerAnswersTrueAndRecordsNothing) {
    // Calls the base version directly to skip the two extra layers.
    StrokeStack::SetUp();  // a fresh stack of one layer
    const int count = undoList().GetCount();
    // Position 1 is where the layer already is. The answer is true because the request is
    // fulfilled, yet with nothing changed there is no record.
    EXPECT_TRUE(pm.MoveLayers({1}, 1, -2, -1, false, false, false, false));
    EXPECT_EQ(undoList().GetCount(), count);
}

TEST_F(StructuralEdits, FindLayerBelowSkipsNothingAtTheBottom) {
    const int64_t top = pm.GetLayerHandle(3, -2, true);
    const int64_t middle = pm.GetLayerHandle(2, -2, true);
    const int64_t bottom = pm.GetLayerHandle(1, -2, true);
    // Starts at 0 so that the write through the pointer is visible; the calls below show that a
    // null pointer is accepted too.
    int64_t out = 0;
    EXPECT_EQ(pm.FindLayerBelow(top, &out), middle);
    EXPECT_EQ(out, middle);
    EXPECT_EQ(pm.FindLayerBelow(-2, nullptr), middle);  // the current layer is the top one
    // The bottom layer has nothing beneath it, and a handle of -1 names no layer; both give -1.
    EXPECT_EQ(pm.FindLayerBelow(bottom, nullptr), -1);
    EXPECT_EQ(pm.FindLayerBelow(-1, nullptr), -1);
}

// Adds shape layers on top of the three paint layers, so the first one on the fixture's stack is
// at position 4.
class ShapeEdits : public StructuralEdits {
protected:
    // A shape layer on top with the given number of shapes; their handles.
    std::vector<int32_t> addShapeLayer(LayerStack& target, int shapes) {
        // The sixth argument is what asks for a shape layer; the paint layers of the other tests
        // pass false there.
        target.AddLayer(nullptr, nullptr, false, false, false, true, 0, -2, false, 0, 0, false, 0, true);
        auto* layer = dynamic_cast<ShapeLayer*>(target.currentLayer.get());
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns one.
        EXPECT_NE(layer, nullptr);
        std::vector<int32_t> ids;
        for (int i = 0; i < shapes; ++i) {
            om::RefPtr<ShapeImageParms> parms(new ShapeImageParms(ShapeImageParms::kImageShape));
            om::RefPtr<Shape> shape(new Shape(layer, nullptr, nullptr, parms.get()));
            // Every shape goes in at the top, so the handles come back in order from bottom to
            // top: the second entry is the shape at position 2. The local references end with each
            // pass, and the layer keeps the shape alive.
            ids.push_back(layer->InsertShape(shape.get(), ShapeLayer::kTopPosition));
        }
        return ids;
    }
    static int32_t shapeCountOf(Layer* layer) {
        auto* shapes = dynamic_cast<ShapeLayer*>(layer);
        // Answers -1 for a layer of another kind, which cannot be confused with a shape layer that
        // has no shapes left.
        return shapes != nullptr ? shapes->shapeCount : -1;
    }
};

// One shape remains, so the layer is not emptied and stays in the stack. The record then covers
// just the shape, and the layer pointer taken here remains usable through undo and redo.
TEST_F(ShapeEdits, DeletingOneOfTwoShapesRecordsTheShapeAlone) {
    const std::vector<int32_t> ids = addShapeLayer(*stack, 2);
    Layer* shapes = stack->currentLayer.get();
    int32_t position = 0, layerIndex = 0, slotOf = 0;
    Shape* shape = pm.FindShapeLocation(ids[1], position, layerIndex, slotOf);
    ASSERT_NE(shape, nullptr);
    // Positions count from 1: the second of two shapes, on the layer above the three paint layers.
    EXPECT_EQ(position, 2);
    EXPECT_EQ(layerIndex, 4);
    EXPECT_EQ(slotOf, slot);
    EXPECT_EQ(pm.FindShape(ids[0])->handle, ids[0]);
    EXPECT_EQ(pm.FindShape(-5), nullptr);

    ASSERT_TRUE(pm.DeleteShape(shape, layerIndex, -2, false, true));
    EXPECT_TRUE(newestRecord()->HasTag("KvdShapeDelete"));
    EXPECT_EQ(shapeCountOf(shapes), 1);
    undoNewest();
    EXPECT_EQ(shapeCountOf(shapes), 2);
    // Undo has to bring the shape back under its old handle, since handles are how shapes are
    // looked up afterwards.
    EXPECT_EQ(pm.FindShape(ids[1])->handle, ids[1]);
    redoNewest();
    EXPECT_EQ(shapeCountOf(shapes), 1);
}

TEST_F(ShapeEdits, EmptiedShapeLayersGoWithOneCombinationInSlotOrder) {
    const std::vector<int32_t> first = addShapeLayer(*stack, 1);
    const int32_t otherSlot = pm.CreateLayerStack(nullptr);
    LayerStack* other = pm.GetLayerStack(otherSlot);
    other->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
    const std::vector<int32_t> second = addShapeLayer(*other, 1);
    // The shape of the second stack is named first, so the order of the parts checked below does
    // not simply follow the order of the request when that stack has the higher slot.
    const int32_t ids[] = {second[0], first[0]};
    const int32_t layersHere = pm.GetLayerCount(slot, true);
    const int32_t layersThere = pm.GetLayerCount(otherSlot, true);

    const int count = undoList().GetCount();
    ASSERT_TRUE(pm.DeleteShapes(ids, 2, true, true));
    ASSERT_EQ(undoList().GetCount(), count + 1);
    auto* combo = dynamic_cast<PntUndoCombo*>(newestRecord());
    ASSERT_NE(combo, nullptr);
    // Two stack snapshots, lower slot first, then one record for the deleted shapes. The whole
    // deletion is thus a single undo step even though it spans two stacks.
    ASSERT_EQ(combo->GetParts().size(), 3u);
    EXPECT_EQ(dynamic_cast<PntUndoLayerStack*>(combo->GetParts()[0].get())->GetStackIndex(), std::min(slot, otherSlot));
    EXPECT_EQ(dynamic_cast<PntUndoLayerStack*>(combo->GetParts()[1].get())->GetStackIndex(), std::max(slot, otherSlot));
    EXPECT_TRUE(combo->GetParts()[2]->HasTag("KvdShapeArrayDelete"));
    // Each shape was the only one on its layer, so each stack loses exactly that layer.
    EXPECT_EQ(pm.GetLayerCount(slot, true), layersHere - 1);
    EXPECT_EQ(pm.GetLayerCount(otherSlot, true), layersThere - 1);
    EXPECT_EQ(pm.FindShape(ids[0]), nullptr);

    for (int round = 0; round < 2; ++round) {
        undoNewest();
        EXPECT_EQ(pm.GetLayerCount(slot, true), layersHere);
        EXPECT_EQ(pm.GetLayerCount(otherSlot, true), layersThere);
        EXPECT_NE(pm.FindShape(ids[0]), nullptr);
        EXPECT_NE(pm.FindShape(ids[1]), nullptr);
        redoNewest();
        EXPECT_EQ(pm.GetLayerCount(slot, true), layersHere - 1);
        EXPECT_EQ(pm.FindShape(ids[1]), nullptr);
    }
    // An empty request is refused, even with a valid array.
    EXPECT_FALSE(pm.DeleteShapes(ids, 0, true, true));
}

// ---- layer edits ----

TEST_F(StructuralEdits, LayerEditsUndoExactly) {
    // The tag tells how an edit is recorded: a plain add by its own record, other changes to the
    // layer list by a stack snapshot, and changes to one layer's pixels by a stroke record.
    const struct {
        const char* name;
        std::function<void(PaintManager&, LayerStack&)> edit;
        const char* tag;
    } cases[] = {
        {"add layer",
         [](PaintManager& pm, LayerStack&) {
             EXPECT_GE(pm.AddLayer(nullptr, nullptr, false, 0, true, -2, 0, 0, false, false, -2, false, -1, true), 0);
         },
         "KvdLayerAdd"},
        {"add group",
         [](PaintManager& pm, LayerStack&) {
             EXPECT_GE(pm.AddLayerGroup(omString::IString(u"G"), true, -2, -1, -2, true), 0);
         },
         "KvdLayerStack"},
        {"delete current layer", [](PaintManager& pm, LayerStack&) { pm.DeleteCurrentLayer(-2); }, "KvdLayerStack"},
        {"delete layer list",
         [](PaintManager& pm, LayerStack&) { EXPECT_TRUE(pm.DeleteLayerList({1, 2}, -2, false, false)); },
         "KvdLayerStack"},
        {"duplicate current layer", [](PaintManager& pm, LayerStack&) { pm.DuplicateCurrentLayer(-2); },
         "KvdLayerStack"},
        {"clear layer", [](PaintManager& pm, LayerStack&) { pm.ClearLayer(-2); }, "KvdStroke"},
        {"flip layer",
         [](PaintManager& pm, LayerStack&) { pm.FlipLayer(true, false, pm.GetLayerHandle(-2, -2, true)); },
         "KvdStroke"},
        {"copy image into layer",
         [](PaintManager& pm, LayerStack&) {
             om::RefPtr<ilImage> image(new ilSmartImage(ilPixel()));
             // Covers columns 5 to 24 and rows 5 to 34, outside the top layer's square, so the
             // copy is sure to change pixels.
             fillBox(image.get(), 5, 5, 20, 30, 0xFF112233u);
             pm.CopyImageIntoLayer(image.get());
         },
         "KvdStroke"},
        {"flood fill",
         [](PaintManager& pm, LayerStack&) {
             // The point (200, 20) lies outside the square at columns 93 to 182 and rows 70 to
             // 129, so the fill starts in the empty area.
             pm.FloodFill(200, 20, 0.1f, PaintColor{0.0f, 1.0f, 0.0f, 1.0f}, false, nullptr, -1, -2);
         },
         "KvdStroke"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives every case three untouched layers, so no case depends on what the one before left
        // behind.
        SetUp();
        if (std::string(c.name) == "flip layer") {
            // A square of one colour looks the same when mirrored about its own middle. The white
            // patch in its corner, columns 93 to 98, breaks that symmetry so that the flip shows.
            fillBox(layerImage(), 93, 70, 6, 6, 0xFFFFFFFFu);
        }
        checkUndo([&] { c.edit(pm, *stack); }, c.tag);
    }
}

// Recorded adds at the top, in the middle, at the bottom and next to a group, with strokes on the new layers
// between them and group edits recorded by stack snapshots: undoing the records one by one, newest first,
// gives back each state recorded before it (layers, pixels, current layer), and redoing them each state
// after.
TEST_F(StructuralEdits, RecordedAddsBetweenStrokesUndoAndRedoStepByStep) {
    // Adds the current layer to the comparison, as undoing an add must also return to the layer
    // that was current before.
    struct Shown {
        StackState layers;
        int64_t current = -1;
        bool operator==(const Shown&) const = default;
    };
    const auto shown = [&] {
        LayerStack* s = pm.GetCurrentLayerStack();
        return Shown{stateOf(pm), s->currentLayer ? s->currentLayer->handle : -1};
    };
    const auto add = [&](ilImage* image, int32_t position, int64_t group) {
        EXPECT_GE(pm.AddLayer(image, nullptr, false, 0, true, -2, 0, 0, false, false, position, false, group, true), 0);
    };
    om::RefPtr<ilImage> painted(new ilSmartImage(ilPixel(ilUChar, 4, "\0\0\0\0")));
    fillBox(painted.get(), 10, 150, 120, 40, 0xFF3060A0u);
    int64_t group = -1;
    // The order matters. Each stroke lands on the layer the step before it made current, and the
    // group's handle is written by the step that adds the group and read by later ones through the
    // reference.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"add on top", [&] { add(nullptr, -2, -1); }},
        {"stroke", [&] { stroke(); }},
        {"add a painted layer over layer 1", [&] { add(painted.get(), 1, -1); }},
        {"stroke", [&] { stroke(6.0f, 60.0f); }},
        {"add at the bottom", [&] { add(nullptr, 0, -1); }},
        {"stroke", [&] { stroke(10.0f, 140.0f); }},
        {"add a group", [&] { group = pm.AddLayerGroup(omString::IString(u"G"), true, -2, -1, -2, true); }},
        {"add into the group", [&] { add(painted.get(), -2, group); }},
        {"stroke", [&] { stroke(4.0f, 160.0f); }},
        {"add above the group", [&] { add(nullptr, pm.GetCurrentLayerStack()->IndexOfHandle(group, true), -1); }},
        {"stroke", [&] { stroke(); }},
        {"add on top", [&] { add(nullptr, -2, -1); }},
    };
    // Holds one state more than there are steps: states[i] is the picture before step i and
    // states[i + 1] the one after it.
    std::vector<Shown> states = {shown()};
    std::vector<int> handles;
    int adds = 0;
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        const int count = undoList().GetCount();
        step();
        ASSERT_EQ(undoList().GetCount(), count + 1);
        handles.push_back(newestRecord()->GetUndoHandle());
        adds += newestRecord()->HasTag("KvdLayerAdd") ? 1 : 0;
        states.push_back(shown());
        // Neighbouring states must differ, or undoing that step would prove nothing.
        ASSERT_NE(states.back(), states[states.size() - 2]);
    }
    EXPECT_EQ(adds, 5);  // the add into the group is a snapshot
    for (size_t round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        bool refresh = false;
        // Tests before it decrements, so the unsigned index runs from the last entry to 0 and the
        // loop ends without using a wrapped value.
        for (size_t i = handles.size(); i-- > 0;) {
            SCOPED_TRACE("undo " + std::string(steps[i].first));
            ASSERT_TRUE(undoList().UndoByHandle(handles[i], &refresh));
            EXPECT_EQ(shown(), states[i]);
        }
        // Redo runs oldest first, because each record expects the layers that the earlier steps
        // produced.
        for (size_t i = 0; i < handles.size(); ++i) {
            SCOPED_TRACE("redo " + std::string(steps[i].first));
            ASSERT_TRUE(undoList().RedoByHandle(handles[i], &refresh));
            EXPECT_EQ(shown(), states[i + 1]);
        }
    }
}

// The stack keeps at least this one layer: deleting it empties its pixels instead, so the record
// is one of pixels and not a snapshot of the layer list.
TEST_F(StructuralEdits, DeletingTheOnlyLayerClearsItWithAStrokeRecord) {
    StrokeStack::SetUp();
    const auto before = pixels();
    const int count = undoList().GetCount();
    pm.DeleteCurrentLayer(-2);
    EXPECT_EQ(pm.GetLayerCount(-2, true), 1);
    ASSERT_EQ(undoList().GetCount(), count + 1);
    EXPECT_TRUE(newestRecord()->HasTag("KvdStroke"));
    EXPECT_FALSE(newestRecord()->HasTag("KvdLayerStack"));
    EXPECT_NE(pixels(), before);
    undoNewest();
    EXPECT_EQ(pixels(), before);
}

TEST_F(StructuralEdits, SelectionClearsAndMissingStacks) {
    const int count = undoList().GetCount();
    // Called on the stack itself this leaves no record; only the manager's ClearSelection below is
    // expected to add one.
    stack->ClearSelection();
    EXPECT_FALSE(pm.ClearSelection(-2));  // nothing selected: nothing recorded
    EXPECT_EQ(undoList().GetCount(), count);

    const float square[] = {10, 10, 50, 10, 50, 50, 10, 50};
    stack->MaskAll();
    stack->AddPolygonToSelection(square, 4);
    ilImage* mask = stack->selectionLayer->GetImage();
    // Copies the pixels now. Later checks fetch the image from the selection layer again, so they
    // hold even if clearing or undoing replaces the image object.
    const auto selected = snapshot(mask);
    EXPECT_TRUE(pm.ClearSelection(-2));
    ASSERT_EQ(undoList().GetCount(), count + 1);
    EXPECT_NE(snapshot(stack->selectionLayer->GetImage()), selected);
    undoNewest();
    EXPECT_EQ(snapshot(stack->selectionLayer->GetImage()), selected);

    // Without a stack: neutral answers, and the fill tells the user.
    static std::string told;
    told.clear();
    platformHooks.message = [](const char* text, int32_t, int32_t, int32_t) { told = text; };
    // No stack has index 300. The fill's only checked effect is its message, while the calls below
    // answer -1 or false.
    pm.FloodFill(5, 5, 0.1f, PaintColor{1, 1, 1, 1}, false, nullptr, -1, 300);
    EXPECT_EQ(told, "No image layer present. Please create a new Image Layer before using Floodfill.");
    platformHooks.message = nullptr;
    EXPECT_EQ(pm.AddLayer(nullptr, nullptr, false, 0, true, 300, 0, 0, false, false, -2, false, -1, true), -1);
    EXPECT_EQ(pm.AddLayerGroup(omString::IString(u"G"), true, 300, -1, -2, true), -1);
    EXPECT_FALSE(pm.ClearSelection(300));
    // Still the one record of the selection clear: undoing it left it in the list, and the refused
    // calls added none.
    EXPECT_EQ(undoList().GetCount(), count + 1);
}

}  // namespace
