// Each shape tool's committed stroke against the shape's exact outline, with the Shift constraints, the
// polyline's double-tap finish, what a document command does to an unfinished polyline, and the canvas
// view's samples reaching the shape chosen in the shape group through the tool manager.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Canvas/Input/PenEvent.h"
#include "Canvas/Render/LayerStackView.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolCommandServices.h"
#include "Tools/Shapes/ShapeTools.h"

namespace {

// A clock the tests move by hand, so that double taps depend on the steps written in each test and
// not on how fast it runs. It is shared by all tests and only goes forward.
double g_now = 500.0;
double testClock() { return g_now; }

// Counts the notices that a stroke is coming.
struct NoticedDocument : TpPindleDocument {
    int notices = 0;
    void setModified(bool) override {}
    void beforePaint() override { ++notices; }
};

// Two lists in step: polyline[i] tells whether strokes[i] was committed as one polyline or point
// by point.
struct Committed {
    std::vector<std::vector<float>> strokes;
    std::vector<bool> polyline;
};

// Swaps in the clock, the commit observer and the open document for each test. All three are
// global, so TearDown has to take them out again.
class ShapeToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TpTool::setClock(&testClock);
        g_now += 10;
        // The lambda holds this fixture's address, so it must be gone before the fixture is
        // destroyed; TearDown removes it.
        TpShapeTool::setCommitObserver([this](const std::vector<float>& xy, bool asPolyline) {
            committed.strokes.push_back(xy);
            committed.polyline.push_back(asPolyline);
        });
        // Borrowed, not handed over: the document is a member of the fixture, and the slot is set
        // back to null before it goes away.
        currentDocumentSlot()->document = &document;
    }
    void TearDown() override {
        currentDocumentSlot()->document = nullptr;
        TpShapeTool::setCommitObserver(nullptr);
        TpTool::setClock(nullptr);
    }
    // Pen events, so the one-pixel move filter applies to them; the moves in these tests are far
    // enough apart to pass it.
    static TpPenEvent pen(float x, float y, int modifiers = 0) {
        return TpPenEvent(x, y, 1.0f, 0.0f, 90.0f, 0.0f, modifiers, TpPenDevice::kPen, 1.0f);
    }
    // A drag straight through the tool's pen operations, as the coalescer delivers it.
    static void drag(TpTool& tool, float x0, float y0, float x1, float y1, int modifiers = 0) {
        tool.penDown(pen(x0, y0, modifiers));
        // The fifth move lands exactly on the end point. The oval relies on that, since its size
        // comes from the last move and not from the pen-up.
        for (int i = 1; i <= 5; ++i) {
            tool.penMove(pen(x0 + (x1 - x0) * i / 5, y0 + (y1 - y0) * i / 5, modifiers));
        }
        tool.penUp(pen(x1, y1, modifiers));
    }
    Committed committed;
    NoticedDocument document;
};

// The same drag, 60 across and 30 down, with and without Shift. Shift flattens the line to y =
// 100, as the drag is wider than it is high, and stretches the rectangle to a 60 by 60 square.
TEST_F(ShapeToolsTest, LineAndRectangleCommitTheirExactCorners) {
    struct Case {
        int modifiers;
        std::vector<float> line, rectangle;
    } cases[] = {
        {0, {100, 100, 160, 130}, {100, 100, 100, 130, 160, 130, 160, 100, 100, 100}},
        {TpPenModifier::kShift, {100, 100, 160, 100}, {100, 100, 100, 160, 160, 160, 160, 100, 100, 100}},
    };
    for (const Case& c : cases) {
        committed = {};
        // With a null manager there is no brush tool, so each sample goes straight to the replay
        // methods and the stroke ends at the observer without being painted.
        TpLineTool line(nullptr);
        line.activate();
        drag(line, 100, 100, 160, 130, c.modifiers);
        TpRectangleTool rectangle(nullptr);
        rectangle.activate();
        drag(rectangle, 100, 100, 160, 130, c.modifiers);
        // Both strokes are required before they are indexed: the line's first, then the
        // rectangle's.
        ASSERT_EQ(committed.strokes.size(), 2u) << c.modifiers;
        EXPECT_EQ(committed.strokes[0], c.line);
        EXPECT_FALSE(committed.polyline[0]);
        EXPECT_EQ(committed.strokes[1], c.rectangle);
        EXPECT_TRUE(committed.polyline[1]);
        EXPECT_FALSE(line.isBusy());
    }
}

TEST_F(ShapeToolsTest, OvalIsCentredOnThePenDownPoint) {
    TpOvalTool oval(nullptr);
    oval.activate();
    oval.penDown(pen(300, 200));
    // Up and to the right of the start, so a negative dy is covered as well: the radii are 50 and
    // 20 whatever the direction.
    oval.penMove(pen(350, 180));
    int count = 0;
    bool closed = false;
    float* preview = oval.previewPolygon(count, closed);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(count, 181);
    EXPECT_TRUE(closed);
    // previewPolygon returns a new[] array that belongs to the caller.
    delete[] preview;
    oval.penUp(pen(350, 180));
    ASSERT_EQ(committed.strokes.size(), 1u);
    const std::vector<float>& xy = committed.strokes[0];
    ASSERT_EQ(xy.size(), 362u);
    for (size_t i = 0; i < xy.size(); i += 2) {
        // Dividing by the radii turns the ellipse into a unit circle, so u * u + v * v must be 1
        // at each point.
        const double u = (xy[i] - 300) / 50.0, v = (xy[i + 1] - 200) / 20.0;
        EXPECT_NEAR(u * u + v * v, 1.0, 1e-4) << i / 2;
    }
    EXPECT_NEAR(xy[0], 350, 1e-4);
    // Index 360 is the x of the last of the 181 points, which has to come back to the first to
    // close the outline.
    EXPECT_NEAR(xy[360], xy[0], 1e-3);

    committed = {};
    // With a horizontal radius of 0, ovalPoints is empty and paintPoints is not reached, so the
    // observer sees nothing.
    drag(oval, 300, 200, 300, 260);  // zero width
    EXPECT_TRUE(committed.strokes.empty());
    drag(oval, 300, 200, 350, 230, TpPenModifier::kShift);
    ASSERT_EQ(committed.strokes.size(), 1u);
    EXPECT_NEAR(committed.strokes[0][0], 350, 1e-3) << "a circle of the larger radius";
    // The drag of 50 by 30 becomes 50 by 50. Index 91 is the y of point 45, at 90 degrees, so it
    // is 200 + 50 = 250; without Shift it would be 230.
    EXPECT_NEAR(committed.strokes[0][91], 250, 1e-3);
}

TEST_F(ShapeToolsTest, PolylineFinishesOnADoubleTapNearTheLastVertex) {
    TpPolylineTool polyline(nullptr);
    polyline.activate();
    const float taps[3][2] = {{10, 10}, {80, 10}, {80, 90}};
    for (const auto& t : taps) {
        polyline.penDown(pen(t[0], t[1]));
        polyline.penUp(pen(t[0], t[1]));
        // One second is too long for a double tap, so each of the three taps is a vertex of its
        // own.
        g_now += 1.0;
    }
    EXPECT_EQ(polyline.vertices().size(), 12u) << "each tap adds its point twice";
    // Only 5 pixels from the last vertex on each axis, which is near enough to finish; the time
    // alone makes it a new vertex.
    polyline.penDown(pen(85, 95));  // a second after the third tap: another vertex
    EXPECT_TRUE(committed.strokes.empty()) << "not a double tap yet: too long after the previous tap";
    polyline.penUp(pen(85, 95));
    g_now += 0.1;
    // A tenth of a second later and one pixel away, so this pen-down commits. Its own point must
    // not show up in the stroke, and the pen-up after it must add nothing.
    polyline.penDown(pen(86, 96));
    polyline.penUp(pen(86, 96));
    ASSERT_EQ(committed.strokes.size(), 1u);
    EXPECT_EQ(committed.strokes[0],
              (std::vector<float>{10, 10, 10, 10, 80, 10, 80, 10, 80, 90, 80, 90, 85, 95, 85, 95}));
    EXPECT_TRUE(polyline.vertices().empty());
}

TEST_F(ShapeToolsTest, UnfinishedPolylineIsPaintedOnCommitAndDroppedOtherwise) {
    TpPolylineTool polyline(nullptr);
    polyline.activate();
    polyline.penDown(pen(10, 10));
    polyline.penUp(pen(10, 10));
    g_now += 1;
    polyline.penDown(pen(50, 10));
    polyline.penUp(pen(50, 10));
    EXPECT_TRUE(polyline.hasPendingOperation());
    // Paints the two vertices, each stored twice, then hides and shows the tool again, so it must
    // end up active and empty.
    polyline.finishOperation(true);
    ASSERT_EQ(committed.strokes.size(), 1u);
    EXPECT_EQ(committed.strokes[0], (std::vector<float>{10, 10, 10, 10, 50, 10, 50, 10}));
    EXPECT_TRUE(polyline.isActive());
    EXPECT_FALSE(polyline.hasPendingOperation());

    g_now += 1;
    polyline.penDown(pen(20, 20));
    polyline.penUp(pen(20, 20));
    // The stroke count must stay at 1 from the commit above: this vertex is dropped without
    // reaching the observer.
    polyline.finishOperation(false);
    EXPECT_EQ(committed.strokes.size(), 1u);
    EXPECT_FALSE(polyline.hasPendingOperation());

    // No pen-up follows, so a single stored point is pending when the tool is switched off. Hiding
    // must also unregister it as the current shape.
    polyline.penDown(pen(30, 30));
    polyline.deactivate();  // switching to another shape drops it unpainted
    EXPECT_EQ(committed.strokes.size(), 1u);
    EXPECT_EQ(TpShapeTool::current(), nullptr);
}

TEST_F(ShapeToolsTest, TheCanvasViewPreviewsTheShownShapeWhileItIsActive) {
    std::vector<TpPindleToolManager::ToolEntry> table = TpPindleToolManager::toolTable();
    // Only the rectangle's maker is replaced; the rest of the table stays as the program has it.
    for (auto& entry : table) {
        if (entry.id == TpToolId::kRectangle) {
            entry.make = [](TpPindleToolManager& m) -> omTool* { return new TpRectangleTool(&m); };
        }
    }
    TpPindleToolManager manager(table);
    TpLayerStackViewTools& answers = layerStackViewTools();
    auto& rectangle = *static_cast<TpRectangleTool*>(manager.getTool(TpToolId::kRectangle));
    std::vector<float> points;
    bool closed = false;
    // Nothing has been activated yet, so there is no shape to preview.
    EXPECT_FALSE(answers.shapePreview(points, closed));

    rectangle.activate();
    rectangle.penDown(pen(100, 100));
    rectangle.penMove(pen(160, 130));
    ASSERT_TRUE(answers.shapePreview(points, closed));
    int count = 0;
    bool ownClosed = false;
    const std::unique_ptr<float[]> own(rectangle.previewPolygon(count, ownClosed));
    // count is in points, so the array holds twice as many floats.
    EXPECT_EQ(points, std::vector<float>(own.get(), own.get() + size_t(count) * 2));
    EXPECT_EQ(closed, ownClosed);
    // Registered but no longer an active stroke modifier: nothing to preview.
    rectangle.setActive(false);
    EXPECT_FALSE(answers.shapePreview(points, closed));
    rectangle.setActive(true);
    rectangle.penUp(pen(160, 130));
    rectangle.deactivate();
    EXPECT_FALSE(answers.shapePreview(points, closed));
}

// Two tools are active at once here. That works because the pen methods are called on each
// directly, not through the one current shape.
TEST_F(ShapeToolsTest, APenDownTellsTheDocumentFirstAndWithoutOneNoShapeStarts) {
    TpLineTool line(nullptr);
    line.activate();
    TpPolylineTool polyline(nullptr);
    polyline.activate();
    drag(line, 10, 10, 60, 40);
    polyline.penDown(pen(10, 10));
    polyline.penUp(pen(10, 10));
    // One notice for each pen-down, the line's and the polyline's; the five moves and the pen-ups
    // give none.
    EXPECT_EQ(document.notices, 2) << "a flipbook adds its keyframe before the shape lands";
    ASSERT_EQ(committed.strokes.size(), 1u);

    // Empties the vertex list first, so that the check for empty vertices below proves the later
    // pen-down was refused.
    polyline.finishOperation(false);
    currentDocumentSlot()->document = nullptr;
    drag(line, 10, 10, 60, 40);
    polyline.penDown(pen(20, 20));
    // The refused pen-down never makes the tool busy, which is why the rest of the drag commits
    // nothing.
    EXPECT_FALSE(line.isBusy());
    EXPECT_TRUE(polyline.vertices().empty());
    EXPECT_EQ(committed.strokes.size(), 1u);
}

// The canvas view hands its pen-downs and moves to the first active shape tool by id and its pen-ups to
// the manager's list; the shape group (22) shows the shape chosen by the shape commands.
TEST_F(ShapeToolsTest, TheCanvasViewsSamplesDrawTheShapeOfTheShapeGroup) {
    // Samples that come in this way pass canPaintOnCurrentLayer, which the direct drags above
    // skip, so a layer stack with a layer in it is made current first.
    PaintManager& pm = PaintManager::Instance();
    const int32_t stack = pm.CreateLayerStack(nullptr);
    pm.SetCurrentLayerStack(stack);
    pm.GetLayerStack(stack)->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0,
                                      true);
    // Runs before toolTable() is read for the manager, so that the table has the shape makers in
    // it.
    installShapeTools();
    {
        // Lives in its own block, so the manager is destroyed before the layer stack is deleted at
        // the end.
        TpPindleToolManager manager(TpPindleToolManager::toolTable());
        TpCanvasToolManager& seen = manager;
        TpToolManagerCommandServices commands;
        omTool* group = manager.getTool(TpToolId::kShapeTools);
        ASSERT_NE(group, nullptr);
        const struct {
            int32_t tool;
            // Counts floats, two for each point: 2 points for the line, 5 for the closed
            // rectangle, 181 for the oval.
            size_t points;
        } shapes[] = {{TpToolId::kLine, 4}, {TpToolId::kRectangle, 10}, {TpToolId::kOval, 362}};
        for (const auto& shape : shapes) {
            SCOPED_TRACE(shape.tool);
            committed = {};
            // setShape takes the position counted from the line: 0 for the line, 1 for the
            // rectangle, 2 for the oval, and 3 for the polyline further down.
            commands.setShape(shape.tool - TpToolId::kLine);
            group->activate();
            ASSERT_TRUE(seen.isToolOn(shape.tool));
            seen.shapeToolPenDown(shape.tool, pen(100, 100));
            for (int i = 1; i <= 5; ++i) {
                // Five steps of 12 and 6 end at (160,130), the same point as the pen-up.
                seen.shapeToolPenMove(shape.tool, pen(100 + 12.0f * i, 100 + 6.0f * i));
            }
            // The pen-up goes out on the manager's list, so it reaches the shape only through the
            // listener that show connected.
            seen.penUpCallbacks.emitArgs<const TpPenEvent&>(pen(160, 130));
            ASSERT_EQ(committed.strokes.size(), 1u);
            EXPECT_EQ(committed.strokes[0].size(), shape.points);
            group->deactivate();
            // Hiding the group must hide the shape as well, or the next round would start with two
            // shapes on.
            EXPECT_FALSE(seen.isToolOn(shape.tool));
        }

        // The polyline: taps, the rubber band from the last one on hover, a double tap to finish.
        committed = {};
        commands.setShape(3);
        group->activate();
        auto& polyline = *static_cast<TpPolylineTool*>(manager.getTool(TpToolId::kPolyline));
        for (const auto& t : {std::pair{10.0f, 10.0f}, {80.0f, 10.0f}}) {
            seen.shapeToolPenDown(TpToolId::kPolyline, pen(t.first, t.second));
            seen.penUpCallbacks.emitArgs<const TpPenEvent&>(pen(t.first, t.second));
            g_now += 1.0;
        }
        // Two taps have stored four points, or eight floats, so the hover point is the fifth and
        // sits at indexes 8 and 9.
        seen.polylineHover(pen(70, 50));
        int count = 0;
        bool closed = true;
        const std::unique_ptr<float[]> band(polyline.previewPolygon(count, closed));
        ASSERT_EQ(count, 5);
        EXPECT_EQ(band[8], 70);
        EXPECT_EQ(band[9], 50);
        seen.shapeToolPenDown(TpToolId::kPolyline, pen(80, 40));
        seen.penUpCallbacks.emitArgs<const TpPenEvent&>(pen(80, 40));
        g_now += 0.1;
        // The finishing tap commits on its pen-down, so no pen-up is sent. The hover point at
        // (70,50) must not be in the stroke.
        seen.shapeToolPenDown(TpToolId::kPolyline, pen(81, 41));
        ASSERT_EQ(committed.strokes.size(), 1u);
        EXPECT_EQ(committed.strokes[0], (std::vector<float>{10, 10, 10, 10, 80, 10, 80, 10, 80, 40, 80, 40}));
        group->deactivate();
    }
    pm.DeleteLayerStack(stack);
}

}  // namespace
