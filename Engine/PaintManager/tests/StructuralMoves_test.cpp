// Moving the current layer and shapes through the paint manager: each move leaves one stack snapshot,
// undo and redo give back the exact layer order and shape lists; the shape display flag records nothing.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "Layers/Layer/ShapeLayer.h"
#include "Layers/Shapes/Shape.h"
#include "Layers/Shapes/ShapeImageParms.h"
#include "StrokeFixture.h"

namespace {

using namespace strokefixture;

// The current stack as layer handles with the shape identifiers of each layer, bottom first.
struct Structure {
    std::vector<int64_t> handles;
    std::vector<std::vector<int32_t>> shapes;
    int64_t current = -1;
    bool operator==(const Structure&) const = default;
};

Structure structureOf(PaintManager& pm) {
    Structure s;
    LayerStack* stack = pm.GetCurrentLayerStack();
    for (int32_t i = 1; i <= stack->LayerCount(true); ++i) {
        Layer* layer = stack->LayerAt(i, true);
        s.handles.push_back(layer->handle);
        std::vector<int32_t> ids;
        if (auto* list = dynamic_cast<ShapeLayer*>(layer)) {
            for (Shape* shape = list->bottomShape.get(); shape != nullptr; shape = shape->next.get()) {
                ids.push_back(shape->handle);
            }
            EXPECT_EQ(list->shapeCount, int32_t(ids.size()));
        }
        s.shapes.push_back(ids);
    }
    s.current = stack->currentLayer ? stack->currentLayer->handle : -1;
    return s;
}

class StructuralMoves : public StrokeStack {
protected:
    void SetUp() override {
        StrokeStack::SetUp();
        stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        lower = addShapeLayer(*stack, 3);
        upper = addShapeLayer(*stack, 2);
    }

    std::vector<int32_t> addShapeLayer(LayerStack& target, int shapes) {
        target.AddLayer(nullptr, nullptr, false, false, false, true, 0, -2, false, 0, 0, false, 0, true);
        auto* layer = dynamic_cast<ShapeLayer*>(target.currentLayer.get());
        EXPECT_NE(layer, nullptr);
        std::vector<int32_t> ids;
        for (int i = 0; i < shapes; ++i) {
            om::RefPtr<ShapeImageParms> parms(new ShapeImageParms(ShapeImageParms::kImageShape));
            om::RefPtr<Shape> shape(new Shape(layer, nullptr, nullptr, parms.get()));
            ids.push_back(layer->InsertShape(shape.get(), ShapeLayer::kTopPosition));
        }
        return ids;
    }

    // Runs the move, expects one snapshot more and the given structure, then undo and redo twice.
    void checkMove(const std::function<bool()>& move, const Structure& expected) {
        const Structure before = structureOf(pm);
        const int count = undoList().GetCount();
        ASSERT_TRUE(move());
        const Structure after = structureOf(pm);
        EXPECT_EQ(after, expected);
        ASSERT_EQ(undoList().GetCount(), count + 1);
        EXPECT_TRUE(newestRecord()->HasTag("KvdLayerStack"));
        for (int round = 0; round < 2; ++round) {
            undoNewest();
            EXPECT_EQ(structureOf(pm), before);
            redoNewest();
            EXPECT_EQ(structureOf(pm), after);
        }
    }

    std::vector<int32_t> lower;  // the shapes of layer 3, bottom first
    std::vector<int32_t> upper;  // the shapes of layer 4 (the current layer)
};

TEST_F(StructuralMoves, MoveCurrentLayerUndoesExactly) {
    // The stack places moved layers above the layer at the position: 0 is the bottom.
    Structure expected = structureOf(pm);
    const int64_t top = expected.handles[3];
    expected.handles.erase(expected.handles.begin() + 3);
    expected.handles.insert(expected.handles.begin(), top);
    expected.shapes.insert(expected.shapes.begin(), expected.shapes[3]);
    expected.shapes.pop_back();
    checkMove([&] {
        pm.MoveCurrentLayer(0);
        return true;
    }, expected);
    EXPECT_EQ(pm.GetLayerHandle(1, -2, true), top);
}

TEST_F(StructuralMoves, MoveShapeTakesTheTargetsPlace) {
    // Shapes named by place in the set-up: 0..2 the lower layer's, bottom first; 10 and 11 the upper's.
    const struct {
        int shape, target;
        std::vector<int> lowerAfter, upperAfter;
    } cases[] = {
        {0, 2, {1, 2, 0}, {10, 11}},         // up within a layer
        {2, 0, {2, 0, 1}, {10, 11}},         // down within a layer
        {11, 1, {0, 11, 1, 2}, {10}},        // into a lower layer
        {0, 10, {1, 2}, {0, 10, 11}},        // into an upper layer, at its bottom
    };
    for (const auto& c : cases) {
        SetUp();
        auto id = [&](int n) { return n >= 10 ? upper[size_t(n - 10)] : lower[size_t(n)]; };
        SCOPED_TRACE(testing::Message() << c.shape << " to " << c.target);
        Structure expected = structureOf(pm);
        expected.shapes[2].clear();
        expected.shapes[3].clear();
        for (int n : c.lowerAfter) expected.shapes[2].push_back(id(n));
        for (int n : c.upperAfter) expected.shapes[3].push_back(id(n));
        checkMove([&] { return pm.MoveShape(id(c.shape), id(c.target), true); }, expected);
    }
}

TEST_F(StructuralMoves, MoveShapeToLayerGoesToTheTop) {
    Structure expected = structureOf(pm);
    expected.shapes[2] = {lower[1], lower[2]};
    expected.shapes[3] = {upper[0], upper[1], lower[0]};
    const int64_t target = expected.handles[3];
    checkMove([&] { return pm.MoveShapeToLayer(lower[0], target); }, expected);
}

TEST_F(StructuralMoves, RefusedShapeMovesRecordAndMoveNothing) {
    const int32_t otherSlot = pm.CreateLayerStack(nullptr);
    LayerStack* other = pm.GetLayerStack(otherSlot);
    other->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
    const std::vector<int32_t> elsewhere = addShapeLayer(*other, 1);
    const int64_t otherLayer = other->currentLayer->handle;
    const int64_t paintLayer = pm.GetLayerHandle(2, slot, true);

    const Structure before = structureOf(pm);
    const int count = undoList().GetCount();
    EXPECT_FALSE(pm.MoveShapeToLayer(lower[0], otherLayer));  // the layer is in another stack
    EXPECT_FALSE(pm.MoveShapeToLayer(lower[0], paintLayer));  // not a shape layer
    EXPECT_FALSE(pm.MoveShapeToLayer(-5, pm.GetLayerHandle(3, slot, true)));
    EXPECT_FALSE(pm.MoveShape(lower[0], elsewhere[0], true));  // another stack
    EXPECT_FALSE(pm.MoveShape(lower[0], lower[0], true));
    EXPECT_FALSE(pm.MoveShape(lower[0], -5, true));
    EXPECT_EQ(undoList().GetCount(), count);
    EXPECT_EQ(structureOf(pm), before);

    // A stack that is not current takes shapes into its own layers and records itself.
    const std::vector<int32_t> more = addShapeLayer(*other, 1);
    const int64_t first = other->LayerAt(2, true)->handle;
    ASSERT_TRUE(pm.MoveShapeToLayer(more[0], first));
    EXPECT_EQ(undoList().GetCount(), count + 1);
    EXPECT_EQ(dynamic_cast<PntUndoLayerStack*>(newestRecord())->GetStackIndex(), otherSlot);
    int32_t position = -1, layerIndex = -1, where = -1;
    ASSERT_NE(pm.FindShapeLocation(more[0], position, layerIndex, where), nullptr);
    EXPECT_EQ(where, otherSlot);
    EXPECT_EQ(layerIndex, 2);
    EXPECT_EQ(position, 2);
}

TEST_F(StructuralMoves, ShapeShownFlagRecordsNothing) {
    const int count = undoList().GetCount();
    EXPECT_TRUE(pm.IsShapeShown(upper[0]));
    EXPECT_TRUE(pm.SetShapeShown(upper[0], false, 0));
    EXPECT_FALSE(pm.IsShapeShown(upper[0]));
    EXPECT_TRUE(pm.IsShapeShown(upper[1]));
    EXPECT_TRUE(pm.SetShapeShown(upper[0], true, 0));
    EXPECT_TRUE(pm.IsShapeShown(upper[0]));
    EXPECT_FALSE(pm.SetShapeShown(-5, true, 0));
    EXPECT_FALSE(pm.IsShapeShown(-5));
    EXPECT_EQ(undoList().GetCount(), count);
}

}  // namespace
