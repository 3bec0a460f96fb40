#pragma once
// The line, rectangle, oval and polyline tools (15 to 18): the user drags (or taps vertex after vertex for
// the polyline), a thin preview follows the pen, and the shape is painted with the current brush as one
// ordinary stroke, undone as one stroke. Live samples are events of the brush tool's action, which
// performs them at once through the replay operations, so a recording paints the same shape. View pixels
// throughout.
//
// Main thread only.

#include <functional>
#include <vector>

#include "Tools/Framework/ToolOutlineOverlays.h"
#include "Tools/Guides/GuidesToolBase.h"

// The preview outline of the shown shape tool (previewPolygon), registered as the canvas view's shape
// guide while shown.
class TpShapeTool : public TpShapeGuide {
public:
    // The shape tool shown now, or null.
    static TpShapeTool* current();
    static void setCurrent(TpShapeTool* tool);

    // Sees every committed shape's points (view pixels) before they are painted; tests install one.
    using CommitObserver = std::function<void(const std::vector<float>& xy, bool asPolyline)>;
    static void setCommitObserver(CommitObserver observer);

protected:
    // Paints the points as one stroke of the current brush: the line and the polyline point by point, the
    // rectangle and the oval as one polyline. Nothing without a brush tool, a preset or an accepted colour.
    void paintPoints(omToolManager* manager, const std::vector<float>& xy, bool asPolyline);
};

class TpShapeToolBase : public TpGuidesTool, public TpShapeTool {
public:
    explicit TpShapeToolBase(omToolManager* manager) : TpGuidesTool(manager) {}
    ~TpShapeToolBase() override;
    bool isStrokeModifier() const override { return true; }
    void show() override;
    void hide() override;

    void canvasPenDown(const TpPenEvent& event) override { onListPenDown(event); }
    void canvasPenMove(const TpPenEvent& event) override { onListPenMove(event); }
    void canvasHover(const TpPenEvent& event) override { onListHover(event); }

    const float* startPoint() const { return m_start; }
    const float* currentPoint() const { return m_current; }

protected:
    // Samples of the pen or mouse that move less than a pixel on both axes are dropped.
    bool passesMoveFilter(const TpPenEvent& event);
    // Without an open document no shape starts; with one, the document hears that a stroke comes.
    static bool documentBeforePaint();
    // Records the stroke-down on the brush action, or replays it at once without one.
    void recordDown(float x, float y, const TpPenEvent& event, float pressure);
    void recordMove(float x, float y, float pressure, const TpPenEvent& event);
    void recordUp(float x, float y, const TpPenEvent& event);
    void onListPenDown(const TpPenEvent& event);
    void onListPenMove(const TpPenEvent& event);
    void onListPenUp(const TpPenEvent& event);
    virtual void onListHover(const TpPenEvent& event) { (void)event; }
    void resetPoints();
    // Shift held: onto the horizontal or vertical through the start point, whichever is nearer.
    void constrainAxis(float p[2]) const;
    // A square or circle: |dx| = |dy| = the larger of the two, signs kept.
    void constrainDiagonal(float p[2]) const;

    float m_start[2] = {0, 0};
    float m_current[2] = {0, 0};
    float m_end[2] = {0, 0};
    float m_lastSample[2] = {0, 0};
};

class TpLineTool : public TpShapeToolBase {
public:
    using TpShapeToolBase::TpShapeToolBase;
    int32_t id() const override { return 15; }
    const char* name() const override { return "LineTool"; }
    void penDown(const TpPenEvent& event) override;
    void penMove(const TpPenEvent& event) override;
    void penUp(const TpPenEvent& event) override;
    void replayStrokeDown(float x, float y, uint32_t modifiers) override;
    void replayStrokeMove(float x, float y, float pressure) override;
    void replayStrokeUp(float x, float y) override;
    float* previewPolygon(int& count, bool& closed) override;
};

class TpRectangleTool : public TpLineTool {
public:
    using TpLineTool::TpLineTool;
    int32_t id() const override { return 16; }
    const char* name() const override { return "RectangleTool"; }
    void penUp(const TpPenEvent& event) override;
    void replayStrokeMove(float x, float y, float pressure) override;
    void replayStrokeUp(float x, float y) override;
    void replayHover(float x, float y) override { (void)x, (void)y; }
    float* previewPolygon(int& count, bool& closed) override;
};

class TpOvalTool : public TpLineTool {
public:
    using TpLineTool::TpLineTool;
    int32_t id() const override { return 17; }
    const char* name() const override { return "OvalTool"; }
    void penUp(const TpPenEvent& event) override;
    void replayStrokeMove(float x, float y, float pressure) override;
    void replayStrokeUp(float x, float y) override;
    float* previewPolygon(int& count, bool& closed) override;
    // 181 points every 2 degrees about the start point through the current point's radii; empty when
    // either radius is below 1e-6.
    std::vector<float> ovalPoints() const;
};

class TpPolylineTool : public TpShapeToolBase {
public:
    using TpShapeToolBase::TpShapeToolBase;
    int32_t id() const override { return 18; }
    const char* name() const override { return "PolylineTool"; }
    void show() override;
    void hide() override;
    void penDown(const TpPenEvent& event) override;
    void penMove(const TpPenEvent& event) override;
    void penUp(const TpPenEvent& event) override;
    void replayStrokeDown(float x, float y, uint32_t modifiers) override;
    void replayStrokeMove(float x, float y, float pressure) override;
    void replayStrokeUp(float x, float y) override;
    void applyGuideOperation() override;
    bool hasPendingOperation() const override { return !m_vertices.empty(); }
    void commitPending() override;
    // Commit true paints the unfinished polyline, false drops it.
    void finishOperation(bool commit) override;
    float* previewPolygon(int& count, bool& closed) override;
    const std::vector<float>& vertices() const { return m_vertices; }

protected:
    void onListHover(const TpPenEvent& event) override;

private:
    std::vector<float> m_vertices;
};

// Puts the shape tools into the program's tool table.
void installShapeTools();
