/*
 * Turns pen samples into line, rectangle, oval and polyline outlines and paints them through the
 * PaintManager with the current brush preset. Samples from the canvas or the manager's lists first
 * pass the shared base's layer and proxy-mode checks. The shape's pen method then scales them to
 * view pixels and hands them to the brush tool's action, or straight to the shape's own replay
 * method when there is no action. The replay methods keep the start and current points, invalidate
 * the preview and finally paint. Line, rectangle and oval end with their pen-up, while the
 * polyline gathers vertices over several taps until a double tap or finishOperation.
 */
#include "Tools/Shapes/ShapeTools.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Brushes/Presets/BrushPreset.h"
#include "Canvas/Input/PenEvent.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Commands/Actions/BrushAction.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Tools/Brush/Brush.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolViewServices.h"

namespace {

// Not owned. show sets it; hide and the destructor clear it only while it still points at their
// own tool, so hiding one shape late cannot unregister another.
TpShapeTool* g_currentShape = nullptr;
// A function-local static is built on first use, so an observer can be set before anything else
// here has run.
TpShapeTool::CommitObserver& observer() {
    static TpShapeTool::CommitObserver o;
    return o;
}

// The brush is looked up as tool 0. A null manager, a missing tool and a tool of another type all
// give null, which callers take as "no brush".
TpBrush* brushOf(omToolManager* manager) {
    return manager != nullptr ? dynamic_cast<TpBrush*>(manager->getTool(0)) : nullptr;
}

TpBrushAction* actionOf(omToolManager* manager) {
    TpBrush* brush = brushOf(manager);
    return brush != nullptr ? brush->brushAction() : nullptr;
}

// Hands the caller a new[] array to release with delete[]. count is in points, not floats: ten
// floats give 5. With no points the result is null and nothing is allocated.
float* copyOut(const std::vector<float>& xy, int& count) {
    count = int(xy.size() / 2);
    if (count == 0) {
        return nullptr;
    }
    auto* out = new float[xy.size()];
    std::copy(xy.begin(), xy.end(), out);
    return out;
}

// The pixel box with both corners included, in whichever order they come. (100,100) and (160,130)
// give origin 100,100 and size 61 by 31; the +1 also keeps a horizontal or vertical line from
// having an empty box.
ilTile boxOf(const float a[2], const float b[2]) {
    const int32_t x0 = int32_t(std::min(a[0], b[0])), y0 = int32_t(std::min(a[1], b[1]));
    const int32_t x1 = int32_t(std::max(a[0], b[0])), y1 = int32_t(std::max(a[1], b[1]));
    return ilTile{x0, y0, 0, x1 - x0 + 1, y1 - y0 + 1, 1};
}

void redrawAll() { TpToolViewServices::current().redrawCanvas(); }

// Pressure 1 on a move tells the replay that Shift alone was held.
float shiftPressure(const TpPenEvent& event) { return event.modifiers == TpPenModifier::kShift ? 1.0f : 0.0f; }

}  // namespace

TpShapeTool* TpShapeTool::current() { return g_currentShape; }
// Sets this pointer and the guide registration together, since hide and the destructor compare
// against the first while the second belongs to the preview guide.
void TpShapeTool::setCurrent(TpShapeTool* tool) {
    g_currentShape = tool;
    TpShapeGuide::setCurrent(tool);
}
// Passing nullptr stores an empty function, which paintPoints tests before calling, so that takes
// the observer out.
void TpShapeTool::setCommitObserver(CommitObserver o) { observer() = std::move(o); }

// The observer is called before the brush checks, so it sees a shape even when there is no manager
// or brush and nothing is painted. After that, a missing brush, empty points, a refused colour or
// a missing preset each end the call before the PaintManager is touched.
void TpShapeTool::paintPoints(omToolManager* manager, const std::vector<float>& xy, bool asPolyline) {
    if (observer()) {
        observer()(xy, asPolyline);
    }
    TpBrush* brush = brushOf(manager);
    if (brush == nullptr || xy.empty() || !brush->applyStrokeColor()) {
        return;
    }
    om::RefPtr<BrushPreset> preset = TpBrush::getCurrentPreset();
    if (preset == nullptr) {
        return;
    }
    PaintManager& pm = PaintManager::Instance();
    const StrokeSettings saved = pm.GetStrokeSettings();
    StrokeSettings working = saved;
    // Only a colour with all four channels at 0 counts here; opaque black still has its alpha and
    // takes the ordinary blend values.
    const bool transparent = brush->brushColor().toRGBA8() == 0u;
    if (transparent) {
        working.stampBlendType = 8;
        working.strokeBlendMode = 33;
    }
    working.interpolate = 0;  // straight between the shape's points
    pm.SetPaintTarget(0);
    pm.SetStrokeSettings(working);
    // The points carry positions only, with no pressure, so the maxima of radius, flow and opacity
    // are used along the whole outline.
    const float radius = preset->getRadius().maximum;
    const float flow = preset->getFlow().maximum;
    const float squish = preset->getSquish();
    const float angle = preset->getAngle();
    const float opacity = preset->getStrokeOpacity().maximum;
    pm.SetStrokeActive();
    pm.BeginBrushStroke();
    if (asPolyline) {
        pm.AddBrushStrokePolyline(xy.data(), int32_t(xy.size() / 2), radius, flow, squish, angle, opacity, 1.0f);
    } else {
        // xy holds x and y in turn; the i + 1 test keeps a stray last value from being read as
        // half a point.
        for (size_t i = 0; i + 1 < xy.size(); i += 2) {
            npc::DrawStampParams p;
            p.x = xy[i];
            p.y = xy[i + 1];
            p.radius = radius;
            p.flow = flow;
            p.opacity = opacity;
            p.angle = angle;
            p.scaleX = 1.0f;
            p.scaleY = squish;
            pm.AddBrushStrokePoint(p);
        }
    }
    pm.EndBrushStroke();
    pm.ClearStrokeActive();
    if (transparent) {
        pm.SetStrokeSettings(saved);
    }
}

// ---- shared base ------------------------------------------------------------------------------------------

TpShapeToolBase::~TpShapeToolBase() {
    // A tool deleted while shown would otherwise leave the global pointer and the guide
    // registration dangling.
    if (TpShapeTool::current() == this) {
        TpShapeTool::setCurrent(nullptr);
    }
}

// Leaves m_lastSample alone; the next stroke-down sets it along with the start point.
void TpShapeToolBase::resetPoints() {
    m_start[0] = m_start[1] = m_current[0] = m_current[1] = m_end[0] = m_end[1] = 0;
    setDiagonalAnchor(0, 0);
}

void TpShapeToolBase::show() {
    resetPoints();
    // A second show without a hide must not connect again, or each sample would arrive twice. The
    // flag is set even without a manager, where there is nothing to connect to.
    if (!listenersConnected()) {
        if (TpPindleToolManager* manager = pindleToolManager()) {
            omRTB::connect(manager->penDownCallbacks, this, &TpShapeToolBase::onListPenDown, trackingCallbacks);
            omRTB::connect(manager->penUpCallbacks, this, &TpShapeToolBase::onListPenUp, trackingCallbacks);
            omRTB::connect(manager->penMoveCallbacks, this, &TpShapeToolBase::onListPenMove, trackingCallbacks);
            // onListHover is virtual, so this one connection reaches the polyline's override and
            // does nothing for the other shapes.
            omRTB::connect(manager->penHoverCallbacks, this, &TpShapeToolBase::onListHover, trackingCallbacks);
        }
        setListenersConnected(true);
    }
    setActive(true);
    TpShapeTool::setCurrent(this);
    PaintManager& pm = PaintManager::Instance();
    if (pm.IsInProxyMode(PaintManager::kCurrent)) {
        pm.ExitProxyMode(PaintManager::kCurrent);
    }
    setToolPaneState(true);
}

// Undoes show step by step. The listeners go first, so a hidden tool gets no more samples from the
// manager's lists.
void TpShapeToolBase::hide() {
    if (TpPindleToolManager* manager = pindleToolManager()) {
        manager->penDownCallbacks.disconnectObject(this);
        manager->penUpCallbacks.disconnectObject(this);
        manager->penMoveCallbacks.disconnectObject(this);
        manager->penHoverCallbacks.disconnectObject(this);
    }
    setListenersConnected(false);
    setActive(false);
    if (TpShapeTool::current() == this) {
        TpShapeTool::setCurrent(nullptr);
    }
    setToolPaneState(false);
}

void TpShapeToolBase::onListPenDown(const TpPenEvent& event) {
    if (!canPaintOnCurrentLayer()) {
        return;
    }
    PaintManager& pm = PaintManager::Instance();
    if (pm.IsInProxyMode(PaintManager::kCurrent)) {
        pm.ExitProxyMode(PaintManager::kCurrent);
    }
    feedPenDown(event);
}

// Unlike a pen-down, a move does not leave proxy mode; it is dropped while that mode lasts.
void TpShapeToolBase::onListPenMove(const TpPenEvent& event) {
    if (canPaintOnCurrentLayer() && !PaintManager::Instance().IsInProxyMode(PaintManager::kCurrent)) {
        feedPenMove(event);
    }
}

// Pen-ups come through the manager's list for any stroke, so one that this tool did not start is
// ignored through isBusy.
void TpShapeToolBase::onListPenUp(const TpPenEvent& event) {
    if (canPaintOnCurrentLayer() && isBusy()) {
        feedPenUp(event);
    }
}

bool TpShapeToolBase::documentBeforePaint() {
    TpPindleDocument* document = slotDocument(currentDocumentSlot());
    if (document == nullptr) {
        return false;
    }
    document->beforePaint();
    return true;
}

// Judges the distance in scaled pixels, and for pen events only; other devices always pass. After
// a sample at (100,100), a pen at (100.6,100.9) is dropped but (100.2,101) passes, since one axis
// is enough.
bool TpShapeToolBase::passesMoveFilter(const TpPenEvent& event) {
    const float x = event.x * event.pixelScale, y = event.y * event.pixelScale;
    if (event.deviceKind == TpPenDevice::kPen && std::fabs(x - m_lastSample[0]) < 1.0f &&
        std::fabs(y - m_lastSample[1]) < 1.0f) {
        return false;
    }
    // Stored only for samples that pass, so slow drift adds up against the last accepted point and
    // gets through in the end.
    m_lastSample[0] = x;
    m_lastSample[1] = y;
    return true;
}

// The tool id is set on the action before the stroke-down is added. At zero pressure the pen
// angles are recorded as 0 too. Without an action the replay runs directly, so the shape still
// works without a brush tool.
void TpShapeToolBase::recordDown(float x, float y, const TpPenEvent& event, float pressure) {
    if (TpBrushAction* action = actionOf(toolManager())) {
        action->setShapeTool(id());
        action->addStrokeDown(x, y, pressure, pressure > 0 ? event.rotation : 0, pressure > 0 ? event.altitude : 0,
                              pressure > 0 ? event.azimuth : 0, uint32_t(event.modifiers));
    } else {
        replayStrokeDown(x, y, uint32_t(event.modifiers));
    }
}

void TpShapeToolBase::recordMove(float x, float y, float pressure, const TpPenEvent& event) {
    if (TpBrushAction* action = actionOf(toolManager())) {
        action->addStrokeMove(x, y, pressure, event.rotation, event.altitude, event.azimuth);
    } else {
        replayStrokeMove(x, y, pressure);
    }
}

void TpShapeToolBase::recordUp(float x, float y, const TpPenEvent& event) {
    if (TpBrushAction* action = actionOf(toolManager())) {
        action->addStrokeUp(x, y, event.pressure, event.rotation, event.altitude, event.azimuth);
    } else {
        replayStrokeUp(x, y);
    }
}

// Start (100,100) and point (160,130) give (160,100), as 60 is more than 30. Equal distances fall
// to the vertical. m_start must already be set.
void TpShapeToolBase::constrainAxis(float p[2]) const {
    if (std::fabs(p[0] - m_start[0]) > std::fabs(p[1] - m_start[1])) {
        p[1] = m_start[1];
    } else {
        p[0] = m_start[0];
    }
}

// Start (100,100) and point (160,130) give (160,160). copysign keeps the drag's quadrant: (160,70)
// becomes (160,40).
void TpShapeToolBase::constrainDiagonal(float p[2]) const {
    const float dx = p[0] - m_start[0], dy = p[1] - m_start[1];
    const float m = std::max(std::fabs(dx), std::fabs(dy));
    p[0] = m_start[0] + std::copysign(m, dx);
    p[1] = m_start[1] + std::copysign(m, dy);
}

// ---- line -------------------------------------------------------------------------------------------------

void TpLineTool::penDown(const TpPenEvent& event) {
    // The document must be told before the stroke is recorded. Without one the tool never becomes
    // busy, so the moves and the pen-up that follow are ignored as well.
    if (!documentBeforePaint()) {
        return;
    }
    const float s = event.pixelScale;
    recordDown(event.x * s, event.y * s, event, 0.0f);
}

void TpLineTool::penMove(const TpPenEvent& event) {
    if (!isBusy() || !passesMoveFilter(event)) {
        return;
    }
    const float s = event.pixelScale;
    float p[2] = {event.x * s, event.y * s};
    const float raw[2] = {p[0], p[1]};
    // The rectangle and the oval inherit this method but have their own ids, so they skip the axis
    // constraint and apply the diagonal one in their replay.
    if (id() == 15) {
        if (event.modifiers & TpPenModifier::kShift) {
            constrainAxis(p);
        }
        m_current[0] = p[0];
        m_current[1] = p[1];
    }
    // The unconstrained point is recorded together with the Shift mark, and the replay works out
    // the constraint again from the start point.
    recordMove(raw[0], raw[1], shiftPressure(event), event);
}

void TpLineTool::penUp(const TpPenEvent& event) {
    if (!isBusy()) {
        return;
    }
    const float s = event.pixelScale;
    float p[2] = {event.x * s, event.y * s};
    // The pen-up is recorded already constrained, because replayStrokeUp takes its point as it is.
    if (event.modifiers & TpPenModifier::kShift) {
        constrainAxis(p);
    }
    recordUp(p[0], p[1], event);
}

void TpLineTool::replayStrokeDown(float x, float y, uint32_t modifiers) {
    (void)modifiers;
    // Seeding all three points here gives the preview zero length until the first move and makes
    // the move filter measure from the pen-down. The rectangle and the oval use this as well.
    m_start[0] = m_current[0] = m_lastSample[0] = x;
    m_start[1] = m_current[1] = m_lastSample[1] = y;
    setDiagonalAnchor(x, y);
    setBusy(true);
}

void TpLineTool::replayStrokeMove(float x, float y, float pressure) {
    // The live move has set the constrained point already; a replay keeps the recorded one.
    if (pressure > 0) {
        float p[2] = {x, y};
        constrainAxis(p);
        m_current[0] = p[0], m_current[1] = p[1];
    } else {
        m_current[0] = x, m_current[1] = y;
    }
    invalidate(boxOf(m_start, m_current));
}

void TpLineTool::replayStrokeUp(float x, float y) {
    m_end[0] = x, m_end[1] = y;
    // Must come before resetPoints, which zeroes the start and end points that the stroke is built
    // from.
    paintPoints(toolManager(), {m_start[0], m_start[1], m_end[0], m_end[1]}, false);
    resetPoints();
    redrawAll();
    setBusy(false);
}

float* TpLineTool::previewPolygon(int& count, bool& closed) {
    closed = false;
    return copyOut({m_start[0], m_start[1], m_current[0], m_current[1]}, count);
}

// ---- rectangle --------------------------------------------------------------------------------------------

void TpRectangleTool::penUp(const TpPenEvent& event) {
    if (!isBusy()) {
        return;
    }
    const float s = event.pixelScale;
    float p[2] = {event.x * s, event.y * s};
    // Compares for Shift alone, as shiftPressure does, so the committed corner follows the same
    // rule as the preview.
    if (event.modifiers == TpPenModifier::kShift) {
        constrainDiagonal(p);
    }
    recordUp(p[0], p[1], event);
}

void TpRectangleTool::replayStrokeMove(float x, float y, float pressure) {
    // Taken before m_current changes, as it is the old outline's area that has to be redrawn.
    const ilTile previous = boxOf(m_start, m_current);
    m_current[0] = x, m_current[1] = y;
    if (pressure > 0) {
        constrainDiagonal(m_current);
    }
    invalidate(previous);
}

void TpRectangleTool::replayStrokeUp(float x, float y) {
    m_end[0] = x, m_end[1] = y;
    setBusy(false);
    const float* a = m_start;
    const float* b = m_end;
    // Five points, with the first repeated to close the outline: (100,100) to (160,130) runs
    // (100,100), (100,130), (160,130), (160,100), (100,100). a and b point into the members, so
    // the reset has to wait.
    paintPoints(toolManager(), {a[0], a[1], a[0], b[1], b[0], b[1], b[0], a[1], a[0], a[1]}, true);
    resetPoints();
}

float* TpRectangleTool::previewPolygon(int& count, bool& closed) {
    // The closed flag stands in for the repeated corner, so four points are enough here where the
    // stroke needs five.
    closed = true;
    const float* a = m_start;
    const float* c = m_current;
    return copyOut({a[0], a[1], a[0], c[1], c[0], c[1], c[0], a[1]}, count);
}

// ---- oval -------------------------------------------------------------------------------------------------

std::vector<float> TpOvalTool::ovalPoints() const {
    // The start point is the centre, and the current point gives one radius per axis. Start
    // (300,200) and current (350,180) give radii 50 and 20, so the outline begins at (350,200) and
    // passes (300,220) at 90 degrees.
    const float rx = std::fabs(m_current[0] - m_start[0]), ry = std::fabs(m_current[1] - m_start[1]);
    std::vector<float> xy;
    if (rx < 1e-6f || ry < 1e-6f) {
        return xy;
    }
    // 360 is included, so the last point falls back on the first and closes the painted stroke.
    for (int i = 0; i <= 360; i += 2) {
        const double a = double(i) * std::numbers::pi / 180.0;
        xy.push_back(float(m_start[0] + rx * std::cos(a)));
        xy.push_back(float(m_start[1] + ry * std::sin(a)));
    }
    return xy;
}

void TpOvalTool::penUp(const TpPenEvent& event) {
    if (!isBusy()) {
        return;
    }
    const float s = event.pixelScale;
    // No constraint is needed here: the committed outline is built from m_current, which the last
    // move has already constrained.
    recordUp(event.x * s, event.y * s, event);
}

void TpOvalTool::replayStrokeMove(float x, float y, float pressure) {
    const float rx = std::fabs(m_current[0] - m_start[0]), ry = std::fabs(m_current[1] - m_start[1]);
    // The oval reaches as far behind the start point as in front of it, so the box spans both
    // sides: radii 50 and 20 about (300,200) cover 250 to 350 and 180 to 220.
    const float lo[2] = {m_start[0] - rx, m_start[1] - ry}, hi[2] = {m_start[0] + rx, m_start[1] + ry};
    m_current[0] = x, m_current[1] = y;
    if (pressure > 0) {
        constrainDiagonal(m_current);
    }
    invalidate(boxOf(lo, hi));
}

void TpOvalTool::replayStrokeUp(float x, float y) {
    m_end[0] = x, m_end[1] = y;
    const std::vector<float> xy = ovalPoints();
    if (!xy.empty()) {
        setBusy(false);
        paintPoints(toolManager(), xy, true);
    }
    resetPoints();
}

float* TpOvalTool::previewPolygon(int& count, bool& closed) {
    closed = true;
    return copyOut(ovalPoints(), count);
}

// ---- polyline ---------------------------------------------------------------------------------------------

void TpPolylineTool::show() {
    TpShapeToolBase::show();
    m_vertices.clear();
    setBusy(false);
}

void TpPolylineTool::hide() {
    // The redraw wipes the preview of the dropped vertices; with none there is nothing on the
    // canvas to wipe.
    if (!m_vertices.empty()) {
        m_vertices.clear();
        redrawAll();
    }
    TpShapeToolBase::hide();
}

void TpPolylineTool::penDown(const TpPenEvent& event) {
    if (!documentBeforePaint()) {
        return;
    }
    const float s = event.pixelScale;
    const float x = event.x * s, y = event.y * s;
    // Must run on each pen-down, before the tests below, so that the next tap is timed against
    // this one.
    updateDoubleTap(true);
    const size_t count = m_vertices.size() / 2;
    // count is in stored points, and a full tap stores two, so this holds only until the first tap
    // is complete. Clearing the state stops a tap made before this polyline from pairing with its
    // first one.
    if (count < 2) {
        clearDoubleTap();
    } else if (isDoubleTap()) {
        const float lx = m_vertices[m_vertices.size() - 2], ly = m_vertices.back();
        // The finishing tap must land within 10 pixels of the last vertex on both axes, and it
        // adds no vertex. A quick tap further away is an ordinary vertex; its double-tap state is
        // cleared so that penUp does not skip it.
        if (std::fabs(x - lx) < 10.0f && std::fabs(y - ly) < 10.0f) {
            commitPending();
            return;
        }
        clearDoubleTap();
    }
    float p[2] = {x, y};
    // m_start is the last vertex by now, so Shift makes the new segment horizontal or vertical
    // from there. The first vertex has nothing to align to.
    if (count > 0 && (event.modifiers & TpPenModifier::kShift)) {
        constrainAxis(p);
    }
    if (TpBrushAction* action = actionOf(toolManager())) {
        action->setShapeTool(id());
        action->addStrokeDown(p[0], p[1], event.pressure, event.rotation, event.altitude, event.azimuth,
                              uint32_t(event.modifiers));
    } else {
        replayStrokeDown(p[0], p[1], uint32_t(event.modifiers));
    }
}

void TpPolylineTool::penMove(const TpPenEvent& event) {
    if (!isBusy() || m_vertices.empty() || !passesMoveFilter(event)) {
        return;
    }
    const float s = event.pixelScale;
    float p[2] = {event.x * s, event.y * s};
    if (event.modifiers & TpPenModifier::kShift) {
        constrainAxis(p);
    }
    recordMove(p[0], p[1], shiftPressure(event), event);
}

void TpPolylineTool::penUp(const TpPenEvent& event) {
    // The pen-up of a finishing tap must not add another vertex.
    if (!isBusy() || isDoubleTap()) {
        return;
    }
    const float s = event.pixelScale;
    recordUp(event.x * s, event.y * s, event);
}

void TpPolylineTool::replayStrokeDown(float x, float y, uint32_t modifiers) {
    (void)modifiers;
    // m_start moves to each new vertex, so the constraint and the rubber band always measure from
    // the latest one. The tool stays busy between taps.
    m_vertices.push_back(x);
    m_vertices.push_back(y);
    m_start[0] = m_current[0] = m_lastSample[0] = x;
    m_start[1] = m_current[1] = m_lastSample[1] = y;
    setDiagonalAnchor(x, y);
    setBusy(true);
}

void TpPolylineTool::replayStrokeMove(float x, float y, float pressure) {
    (void)pressure;
    m_current[0] = x, m_current[1] = y;
    invalidate(boxOf(m_start, m_current));
}

void TpPolylineTool::replayStrokeUp(float x, float y) {
    (void)x, (void)y;
    // Repeats the vertex from the pen-down, not the pen-up position, so dragging during a tap
    // moves only the rubber band. One full tap leaves its point in the list twice.
    m_vertices.push_back(m_start[0]);
    m_vertices.push_back(m_start[1]);
    redrawAll();
}

void TpPolylineTool::onListHover(const TpPenEvent& event) {
    if (m_vertices.empty() || !passesMoveFilter(event)) {
        return;
    }
    // The band moves with the hovering pen between taps; the box covers the old band, so its end
    // is saved before being overwritten.
    const float prev[2] = {m_current[0], m_current[1]};
    m_current[0] = event.x * event.pixelScale;
    m_current[1] = event.y * event.pixelScale;
    invalidate(boxOf(m_start, prev));
}

// With a brush action the finish is recorded as an event of its own, since no pen-up marks the end
// of a polyline; otherwise it is painted directly.
void TpPolylineTool::commitPending() {
    if (TpBrushAction* action = actionOf(toolManager())) {
        action->addPolylineFinished(id());
    } else {
        applyGuideOperation();
    }
}

void TpPolylineTool::applyGuideOperation() {
    // With commitOnFinish off the vertices stay as they are, unpainted, and the tool stays busy.
    if (m_vertices.empty() || !commitOnFinish()) {
        return;
    }
    paintPoints(toolManager(), m_vertices, false);
    m_vertices.clear();
    redrawAll();
    setBusy(false);
}

void TpPolylineTool::finishOperation(bool commit) {
    if (m_vertices.empty()) {
        return;
    }
    // A document command must not lose the user's unfinished polyline: paint it when committing.
    const bool saved = commitOnFinish();
    // The caller's choice replaces the flag for the whole call, because applyGuideOperation checks
    // it; the old value returns only after the tool has been shown again.
    setCommitOnFinish(commit);
    if (commit) {
        applyGuideOperation();
    }
    // Hiding and showing again drops whatever was not painted and leaves the tool active and
    // empty, ready for a new polyline.
    deactivate();
    activate();
    setCommitOnFinish(saved);
}

float* TpPolylineTool::previewPolygon(int& count, bool& closed) {
    closed = false;
    if (m_vertices.empty()) {
        count = 0;
        return nullptr;
    }
    // Works on a copy, so the rubber band's end never enters the real vertex list. Two taps and a
    // hover give 4 + 1 = 5 points.
    std::vector<float> xy = m_vertices;
    xy.push_back(m_current[0]);
    xy.push_back(m_current[1]);
    return copyOut(xy, count);
}

// ---- installation -----------------------------------------------------------------------------------------

namespace {
omTool* makeLine(TpPindleToolManager& m) { return new TpLineTool(&m); }
omTool* makeRectangle(TpPindleToolManager& m) { return new TpRectangleTool(&m); }
omTool* makeOval(TpPindleToolManager& m) { return new TpOvalTool(&m); }
omTool* makePolyline(TpPindleToolManager& m) { return new TpPolylineTool(&m); }
}  // namespace

// Each number must equal the id() of the class its maker creates, because that id is also what the
// strokes are recorded under.
void installShapeTools() {
    TpPindleToolManager::setToolMaker(15, &makeLine);
    TpPindleToolManager::setToolMaker(16, &makeRectangle);
    TpPindleToolManager::setToolMaker(17, &makeOval);
    TpPindleToolManager::setToolMaker(18, &makePolyline);
}
