/*
 * Turns pointer input on a frame with handles into corner and bias positions for a warp engine.
 * startWarp makes the engine, initHandles lays the frame over its source bounds, then press, drag
 * and release run in that order; a drag changes the engine first and renderAndSync brings the
 * handles after it. Snapshots before and after a drag make a step, and finishEdit commits or
 * cancels the warp. Handles 0 to 3 are left-bottom, left-top, right-bottom and right-top, 4 is the
 * bias point, 6 and 7 are side buttons.
 */
#include "PaintOps/Warp/WarpManip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "PaintOps/Warp/WarpCommandState.h"

// A 2D affine map about the z axis: (x, y) -> (a x + b y + tx, c x + d y + ty).
struct WarpManip::Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
    // The translation keeps (cx, cy) in place. A quarter turn about (10, 0) gives tx = 10 and ty =
    // -10, so (20, 0) goes to (10, 10): counter-clockwise with y upward.
    static Affine rotate(double angle, double cx, double cy) {
        const double co = std::cos(angle), si = std::sin(angle);
        return {co, -si, si, co, cx - co * cx + si * cy, cy - si * cx - co * cy};
    }
    static Affine scale(double sx, double sy, double cx, double cy) {
        return {sx, 0, 0, sy, cx - sx * cx, cy - sy * cy};
    }
    // this after first
    Affine after(const Affine& f) const {
        return {a * f.a + b * f.c, a * f.b + b * f.d, c * f.a + d * f.c, c * f.b + d * f.d,
                a * f.tx + b * f.ty + tx, c * f.tx + d * f.ty + ty};
    }
    WarpManipPos map(WarpManipPos p) const {
        return {float(a * p.x + b * p.y + tx), float(c * p.x + d * p.y + ty), p.z};
    }
};

namespace {

constexpr double kTolerance = 1e-6;

// Shared by every model: the side buttons' distance from the frame and the anchors of the current drag.
int32_t buttonMargin = 60;
// Written by computeAnchors at a press. Parts 4, 17 and 18 leave the former values standing, so
// they mean something just for corners and edges.
int anchorHandle = 0, referenceHandle = 0;
WarpManipPos anchorView, referenceView;
double anchorSlope = 0.0, anchorIntercept = 0.0;
WarpManipPos scaleAnchor;

bool samePos(WarpManipPos a, WarpManipPos b) {
    return std::fabs(a.x - b.x) <= kTolerance && std::fabs(a.y - b.y) <= kTolerance &&
           std::fabs(a.z - b.z) <= kTolerance;
}

bool samePoint2(WarpManipPos a, WarpManipPos b) {
    return std::fabs(a.x - b.x) <= kTolerance && std::fabs(a.y - b.y) <= kTolerance;
}

// Halves go away from zero on both sides: 2.5 becomes 3 and -2.5 becomes -3.
int32_t roundAway(double v) { return int32_t(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

// The whole-pixel box around the frame's four corners in view coordinates.
ilTile cornerBox(const WarpManipPos (&corners)[4]) {
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const WarpManipPos& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    // Both ends are rounded and the size is their difference, so the box ends at the rounded
    // maximum: 10.4 to 20.6 gives x = 10 and nx = 11, where rounding the width of 10.2 would stop
    // at 20.
    const int32_t bx = roundAway(minX), by = roundAway(minY);
    return ilTile{bx, by, 0, roundAway(maxX) - bx, roundAway(maxY) - by, 1};
}

WarpManipPos fromArray(const float p[2]) { return {p[0], p[1], 0.0f}; }

// Whether segments p1-p2 and q1-q2 cross (proper or touching).
bool segmentsCross(double p1x, double p1y, double p2x, double p2y, double q1x, double q1y, double q2x,
                   double q2y) {
    const double rX = p2x - p1x, rY = p2y - p1y, sX = q2x - q1x, sY = q2y - q1y;
    // The cross product of the directions: 0 means parallel, which counts as no crossing even for
    // segments that lie on each other. t and u are the fractions along the two segments where
    // their lines meet.
    const double denom = rX * sY - rY * sX;
    if (std::fabs(denom) < 1e-12)
        return false;
    const double t = ((q1x - p1x) * sY - (q1y - p1y) * sX) / denom;
    const double u = ((q1x - p1x) * rY - (q1y - p1y) * rX) / denom;
    return t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0;
}

}  // namespace

ViewerDelegate::~ViewerDelegate() = default;

WarpCommandState* WarpCommandCreator::createState() { return new WarpLayersState(); }
bool WarpCommandCreator::recordStep(WarpEngineBase&, WarpCommandState&, WarpCommandState&) { return false; }
void WarpCommandCreator::warpFinished(bool) {}

WarpManip::WarpManip(ViewerDelegate* viewIn, WarpEngineCreator* engineCreatorIn, WarpCommandCreator* commandCreatorIn)
    : view(viewIn), engineCreator(engineCreatorIn), commandCreator(commandCreatorIn) {}

WarpManip::~WarpManip() {
    delete engine;
    engine = nullptr;
    handles.clear();
}

WarpManipPos WarpManip::handlePosition(int n) const {
    const auto it = handles.find(n);
    return it == handles.end() ? WarpManipPos{} : it->second.position;
}

bool WarpManip::startWarp(ilImage*& floatingImage, ilImage*& cutMask, const std::vector<int32_t>& layers,
                          float opacity) {
    if (!engineCreator)
        return false;
    // The old engine has to go before the new one begins: its destructor puts back the undo state
    // it suspended, which beginWarp of the new one then saves as the earlier state.
    delete engine;
    engine = engineCreator->createEngine(floatingImage, cutMask, layers);
    if (engine == nullptr)
        return false;
    ilTile box{0, 0, 0, 0, 0, 1};
    if (engine->beginWarp(floatingImage, cutMask, layers, opacity, box)) {
        if (box.nx > 0 && box.ny > 0)
            engine->setSourceBounds(box);
        return true;
    }
    delete engine;
    engine = nullptr;
    return false;
}

WarpManipHandle& WarpManip::handle(int n) {
    auto [it, created] = handles.try_emplace(n);
    if (created) {
        it->second.itemId = n;
        it->second.size = handleSize;
        if ((n == 6 || n == 7) && !showSideButtons)
            it->second.visible = false;
    }
    return it->second;
}

// Handles and frame are kept in canvas coordinates, while the pointer, hit tests and button
// distances are in view coordinates; this and canvasOf cross between them. The parameter is a
// copy, so the stored position stays as it is.
WarpManipPos WarpManip::viewOf(WarpManipPos canvas) const {
    view->toView(canvas.x, canvas.y);
    return canvas;
}

WarpManipPos WarpManip::canvasOf(float x, float y) const {
    view->toCanvas(x, y);
    return {x, y, 0.0f};
}

bool WarpManip::initHandles() {
    if (engine == nullptr)
        return false;
    active = true;
    pendingStep = modified = false;
    activePart = -1;
    rotation = 0.0;
    frame = WarpManipFrame();
    const ilTile& b = engine->sourceBounds();
    const float x = float(b.x), y = float(b.y), w = float(b.nx), h = float(b.ny);
    // The frame is set from the bounds directly and the handles without updateFrame, which would
    // read corners not placed yet. Bounds at (10, 20) of 100 by 50 put handle 0 at (10, 20), 3 at
    // (110, 70) and 4 at (60, 45).
    setFrameCorners({x, y + h, 0}, {x, y, 0}, {x + w, y, 0}, {x + w, y + h, 0}, true);
    setHandle(0, {x, y, 0}, false, true);
    setHandle(1, {x, y + h, 0}, false, true);
    setHandle(3, {x + w, y + h, 0}, false, true);
    setHandle(2, {x + w, y, 0}, false, true);
    setHandle(4, {x + w / 2, y + h / 2, 0}, false, true);
    bias[0] = bias[1] = 0.5f;
    return true;
}

// Parts 10 to 13 have no position of their own, so for them just the frame is drawn again; for 5
// to 9 nothing happens. The bias handle is no corner and leaves the frame alone.
void WarpManip::setHandle(int n, WarpManipPos position, bool updateFrameToo, bool force) {
    if (n <= 4) {
        WarpManipHandle& h = handle(n);
        if (!samePos(h.position, position)) {
            h.position = position;
            h.drawnRect = ilTile{0, 0, 0, 0, 0, 1};
            h.dirty = h.moved = true;
        }
        if (n != 4 && updateFrameToo)
            updateFrame(force);
        drawHandle(n, force);
    }
    if (n >= 10 && n <= 13)
        updateFrame(force);
}

void WarpManip::drawHandle(int n, bool force) {
    WarpManipHandle& h = handle(n);
    if (force)
        h.dirty = h.moved = true;
    if (h.dirty)
        view->showHandle(h.itemId, h.state, viewOf(h.position), h.visible, h.moved, force, h.drawnRect);
    h.dirty = h.moved = false;
}

void WarpManip::updateFrame(bool force) {
    if (!hasHandles())
        return;
    // Handle numbers do not run around the frame: the corner order left-top, left-bottom,
    // right-bottom, right-top is 1, 0, 2, 3. Swapping two neighbours would cross the edges.
    setFrameCorners(handles[1].position, handles[0].position, handles[2].position, handles[3].position, force);
}

void WarpManip::setFrameCorners(WarpManipPos lt, WarpManipPos lb, WarpManipPos rb, WarpManipPos rt, bool force) {
    if (!(samePos(lt, frame.leftTop) && samePos(lb, frame.leftBottom) && samePos(rb, frame.rightBottom) &&
          samePos(rt, frame.rightTop))) {
        frame.leftTop = lt;
        frame.leftBottom = lb;
        frame.rightBottom = rb;
        frame.rightTop = rt;
        frame.dirty = true;
    }
    if (frame.dirty || force) {
        const WarpManipPos corners[4] = {viewOf(lt), viewOf(lb), viewOf(rb), viewOf(rt)};
        const WarpManipPos centre = viewOf(frame.centre);
        const ilTile bounds = cornerBox(corners);
        view->showFrame(frame.frameItemId, handleSize, corners, centre, frame.edgeStates, frame.visible, force,
                        bounds, frame.drawnRect);
        view->showFrameHighlight(frame.highlighted, centre, force);
        frame.dirty = false;
    }
    // Done even for an unchanged frame, because the buttons keep a distance in view pixels and
    // have to move in canvas coordinates when the view is zoomed.
    placeSideButtons();
}

void WarpManip::placeSideButtons() {
    if (!showSideButtons)
        return;
    const WarpManipPos corners[4] = {viewOf(frame.leftTop), viewOf(frame.leftBottom), viewOf(frame.rightBottom),
                                     viewOf(frame.rightTop)};
    const ilTile box = cornerBox(corners);
    const int32_t bx = box.x, by = box.y, bw = box.nx, bh = box.ny;
    // Worked out in view pixels and stored in canvas coordinates. A box at x = 100, 200 wide, with
    // the margin of 60 puts button 6 at x = 360 and button 7 at x = 40, both at half height.
    const WarpManipPos at6 = canvasOf(float(bx + bw + buttonMargin), by + bh / 2.0f);
    const WarpManipPos at7 = canvasOf(float(bx - buttonMargin), by + bh / 2.0f);
    for (auto [n, at] : {std::pair{6, at6}, std::pair{7, at7}}) {
        WarpManipHandle& h = handle(n);
        if (!samePos(h.position, at)) {
            h.position = at;
            h.dirty = h.moved = true;
        }
        drawHandle(n, false);
    }
}

void WarpManip::invalidate() {
    ilTile box = engine != nullptr ? engine->targetBounds() : ilTile{0, 0, 0, 0, 0, 1};
    box = ilTile::unionBox(box, frame.drawnRect);
    for (int n : {0, 1, 2, 3, 4, 6, 7}) {
        const auto it = handles.find(n);
        if (it != handles.end())
            box = ilTile::unionBox(box, it->second.drawnRect);
    }
    box.x -= 5;
    box.y -= 5;
    box.nx += 10;
    box.ny += 10;
    view->invalidate(box, true);
}

void WarpManip::setCornersVisible(bool on, bool force) {
    for (int n = 0; n <= 4; ++n) {
        if (n == 4 && !distortMode)
            continue;
        WarpManipHandle& h = handle(n);
        if (h.visible != on) {
            h.visible = on;
            h.dirty = true;
        }
        drawHandle(n, force);
    }
}

void WarpManip::setSideButtonsVisible(bool on) {
    for (int n : {6, 7}) {
        WarpManipHandle& h = handle(n);
        const bool visible = on && showSideButtons;
        if (h.visible != visible) {
            h.visible = visible;
            h.dirty = true;
        }
        drawHandle(n, false);
    }
}

void WarpManip::setFrameVisible(bool on) {
    if (frame.visible != on) {
        frame.visible = on;
        frame.dirty = true;
    }
    // Passes the frame its own corners: nothing moves, and the dirty flag alone decides whether it
    // is drawn.
    setFrameCorners(frame.leftTop, frame.leftBottom, frame.rightBottom, frame.rightTop, false);
}

void WarpManip::setFrameHighlighted(bool on) {
    if (frame.highlighted != on) {
        frame.highlighted = on;
        frame.dirty = true;
    }
    setFrameCorners(frame.leftTop, frame.leftBottom, frame.rightBottom, frame.rightTop, false);
}

void WarpManip::hideAll() {
    setFrameHighlighted(false);
    setCornersVisible(false, false);
    setSideButtonsVisible(false);
    setFrameVisible(false);
    invalidate();
}

void WarpManip::showAll() {
    setFrameHighlighted(false);
    setCornersVisible(true, false);
    setSideButtonsVisible(true);
    setFrameVisible(true);
    invalidate();
}

void WarpManip::refreshAll() {
    setFrameCorners(frame.leftTop, frame.leftBottom, frame.rightBottom, frame.rightTop, true);
    for (int n = 0; n <= 4; ++n)
        drawHandle(n, true);
}

void WarpManip::updateBiasHandleVisibility() {
    WarpManipHandle& h = handle(4);
    if (h.visible != (distortMode != 0)) {
        h.visible = distortMode != 0;
        h.dirty = true;
    }
    drawHandle(4, false);
}

// Takes view coordinates. Visible handles come first, from the highest number down, then the edges
// 10 left, 11 top, 12 right and 13 bottom, then 17 inside or 18 outside. True means a handle or an
// edge; inside and outside answer false with part set, so a caller must look at part as well.
bool WarpManip::hitTest(float x, float y, int& part) {
    for (int n = 8; n >= 0; --n) {
        const auto it = handles.find(n);
        if (it == handles.end() || !it->second.visible)
            continue;
        const WarpManipPos w = viewOf(it->second.position);
        const int s = it->second.size;
        const int wx = int(w.x), wy = int(w.y);
        if (wx - s - 2 <= x && x <= wx + s + 4 && wy - s - 2 <= y && y <= wy + s + 4) {
            part = n;
            return true;
        }
    }
    const WarpManipPos lt = viewOf(frame.leftTop), lb = viewOf(frame.leftBottom), rb = viewOf(frame.rightBottom),
                       rt = viewOf(frame.rightTop);
    const struct {
        WarpManipPos a, b;
        int part;
    } edges[4] = {{lt, lb, 10}, {lb, rb, 13}, {rb, rt, 12}, {rt, lt, 11}};
    for (const auto& e : edges) {
        if (samePoint2(e.a, e.b))
            continue;
        const double ex = double(e.b.x) - e.a.x, ey = double(e.b.y) - e.a.y;
        const double length2 = ex * ex + ey * ey;
        // t is how far along the edge the pointer's foot lies, distance how far off the line. For
        // an edge from (0, 0) to (100, 0) the point (30, 15) gives 0.3 and 15, a hit; (-5, 0)
        // gives a negative t and is missed.
        const double t = ((x - e.a.x) * ex + (y - e.a.y) * ey) / length2;
        const double distance = std::fabs((x - e.a.x) * ey - (y - e.a.y) * ex) / std::sqrt(length2);
        if (distance <= 20.0 && t > 0.0 && t < 1.0) {
            part = e.part;
            return true;
        }
    }
    const WarpManipPos corners[4] = {lt, lb, rb, rt};
    float minX = lt.x, maxX = minX, minY = lt.y, maxY = minY;
    for (const WarpManipPos& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    const double bx0 = roundAway(minX), by0 = roundAway(minY), bx1 = roundAway(maxX), by1 = roundAway(maxY);
    bool inside = false;
    if (x > bx0 && x < bx1 && y > by0 && y < by1) {
        const double f = std::hypot(bx1 - bx0, by1 - by0);
        double t = f;
        for (const WarpManipPos& c : corners)
            t = std::max(t, std::hypot(double(c.x) - x, double(c.y) - y));
        // Longer than the way to the farthest corner, so the diagonal ray ends outside the frame.
        // An odd number of edges crossed means inside, which works for a concave frame too.
        t += 2.5 * f;
        int crossings = 0;
        for (const auto& e : edges)
            if (segmentsCross(x, y, x + t, y + t, e.a.x, e.a.y, e.b.x, e.b.y))
                ++crossings;
        inside = (crossings & 1) != 0;
    }
    part = inside ? 17 : 18;
    return false;
}

void WarpManip::drawPart(int part, int state) {
    if (part >= 10 && part <= 13) {
        int32_t& edge = frame.edgeStates[part - 10];
        if (edge != state) {
            edge = state;
            frame.dirty = true;
        }
        updateFrame(true);
        return;
    }
    const auto it = handles.find(part);
    if (it == handles.end())
        return;
    if (it->second.state != state) {
        it->second.state = state;
        it->second.dirty = true;
    }
    drawHandle(part, true);
}

// The former part goes back to state 0 before the new one is marked; -1 clears the mark. press
// sets 1 and then 2, release goes back to 1.
void WarpManip::setActivePart(int part, int state) {
    if (part != activePart && activePart >= 0)
        drawPart(activePart, 0);
    activePart = part;
    if (part >= 0)
        drawPart(part, state);
}

void WarpManip::computeAnchors() {
    const int p = activePart;
    if (p >= 0 && p <= 3) {
        static constexpr int opposite[4] = {3, 2, 1, 0};
        anchorHandle = opposite[p];
        referenceHandle = p;
    } else if (p >= 10 && p <= 13) {
        // left, top, right, bottom
        static constexpr int own[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
        // The edge opposite the dragged one, whose middle stays in place when scaling; own is the
        // dragged edge itself, the line a constrained distort drag slides along.
        static constexpr int across[4][2] = {{3, 2}, {2, 0}, {0, 1}, {1, 3}};
        const int(&pair)[2] = distortMode ? own[p - 10] : across[p - 10];
        anchorHandle = pair[0];
        referenceHandle = pair[1];
    } else {
        return;
    }
    anchorView = viewOf(handle(anchorHandle).position);
    referenceView = viewOf(handle(referenceHandle).position);
    // A vertical line has no slope and keeps the old values; constrainPointer tests for it before
    // it uses them.
    if (anchorView.x != referenceView.x) {
        anchorSlope = (double(referenceView.y) - anchorView.y) / (double(referenceView.x) - anchorView.x);
        anchorIntercept = anchorView.y - anchorSlope * anchorView.x;
    }
    if (distortMode)
        return;
    const WarpManipPos a = handle(anchorHandle).position, r = handle(referenceHandle).position;
    // The point that stays put: the opposite corner, or the middle of the opposite edge. Dragging
    // the right edge of a frame from (0, 0) to (100, 50) scales about (0, 25).
    scaleAnchor = p <= 3 ? a : WarpManipPos{(a.x + r.x) / 2, (a.y + r.y) / 2, (a.z + r.z) / 2};
}

bool WarpManip::press(float x, float y, bool forceHitTest) {
    if (engine == nullptr || !hasHandles())
        return false;
    if (forceHitTest || activePart < 0) {
        int part = -1;
        const bool hit = hitTest(x, y, part);
        if (!hit && part != 17 && part != 18)
            return false;
        setActivePart(part, 1);
    }
    computeAnchors();
    {
        const WarpManipPos c[4] = {frame.leftTop, frame.leftBottom, frame.rightBottom, frame.rightTop};
        const ilTile box = cornerBox(c);
        // The turning point is fixed at the press, or it would wander as the turned corners change
        // their bounding box. Dividing by 2.0f keeps the half pixel: x = 10 and nx = 101 give
        // 60.5.
        frame.centre = {(2 * box.x + box.nx) / 2.0f, (2 * box.y + box.ny) / 2.0f, 0};
    }
    if (activePart == 18) {
        setCornersVisible(false, false);
        setSideButtonsVisible(false);
        setFrameHighlighted(true);
    } else if (activePart == 17) {
        setSideButtonsVisible(false);
        setCornersVisible(false, true);
        axisLock = 0;
    }
    invalidate();
    pressPos = lastPos = {x, y, 0.0f};
    setActivePart(activePart, 2);
    // A side button holds the pointer too, so that its release can be matched; it starts no engine drag.
    if (activePart != 6 && activePart != 7)
        startDrag();
    dragging = true;
    return true;
}

void WarpManip::startDrag() {
    // The corners must reach the engine before prepareLayers, which brings the mesh up to date.
    // With a null position, part 4 sends its own handle position and 0 sends the four corners
    // together.
    setEngineHandle(activePart == 4 ? 4 : 0, nullptr);
    engine->setPreviewMode(true);
    engine->setFilter(0, 4, 4);
    engine->prepareLayers();
    pendingStep = false;
    startStep();
}

bool WarpManip::drag(float x, float y) {
    if (!dragging || activePart < 0 || activePart == 6 || activePart == 7)
        return false;
    const bool ok = dragTo(activePart, x, y);
    lastPos = {x, y, 0.0f};
    return ok;
}

void WarpManip::pointerDelta(float x, float y, float& dx, float& dy) const {
    const WarpManipPos current = canvasOf(x, y), last = canvasOf(lastPos.x, lastPos.y);
    // Both ends are cut to whole canvas pixels before the difference, so the steps add up without
    // drift: 10.6 to 11.2 gives 1 and 11.2 to 11.9 gives 0, together the 1 from 10 to 11.
    dx = float(int32_t(current.x) - int32_t(last.x));
    dy = float(int32_t(current.y) - int32_t(last.y));
}

bool WarpManip::dragTo(int part, float x, float y) {
    if (part == 17 || part == 18) {
        Affine m;
        if (part == 17) {
            float dx = 0, dy = 0;
            pointerDelta(x, y, dx, dy);
            m = Affine::translate(dx, dy);
        } else {
            m = rotationAbout(canvasOf(lastPos.x, lastPos.y), canvasOf(x, y), frame.centre);
        }
        if (!applyTransform(m))
            return false;
    } else if ((part >= 0 && part <= 4) || (part >= 10 && part <= 13)) {
        bool ok;
        if (distortMode) {
            float dx = 0, dy = 0;
            pointerDelta(x, y, dx, dy);
            ok = moveHandleBy(part, dx, dy);
        } else {
            ok = scaleDrag(part, x, y);
        }
        if (!ok)
            return false;
    }
    renderAndSync(activePart);
    return true;
}

void WarpManip::renderAndSync(int part) {
    const int kept = view->hold();
    view->setHold(1);
    ilTile bounds{0, 0, 0, 0, 0, 1};
    // Set just when the engine drew, so a press released without a drag records no step.
    if (engine->renderWarp(bounds))
        pendingStep = modified = true;
    syncHandlesFromEngine(part, false);
    view->setHold(0);
    invalidate();
    view->setHold(kept);
}

bool WarpManip::moveHandleBy(int part, float dx, float dy) {
    if (part < 0)
        return false;
    if (part <= 4) {
        WarpManipPos p = handle(part).position;
        p.x += dx;
        p.y += dy;
        return setEngineHandle(part, &p);
    }
    if (part >= 10 && part <= 13) {
        static constexpr int corners[4][2] = {{0, 1}, {3, 1}, {3, 2}, {0, 2}};
        bool ok = true;
        for (int n : corners[part - 10]) {
            WarpManipPos p = handle(n).position;
            p.x += dx;
            p.y += dy;
            // The call stands before the && so that the second corner is set even when the first
            // failed.
            ok = setEngineHandle(n, &p) && ok;
        }
        return ok;
    }
    return true;
}

bool WarpManip::pushCorners() {
    const float lt[2] = {handles[1].position.x, handles[1].position.y};
    const float lb[2] = {handles[0].position.x, handles[0].position.y};
    const float rb[2] = {handles[2].position.x, handles[2].position.y};
    const float rt[2] = {handles[3].position.x, handles[3].position.y};
    engine->setCorners(lt, lb, rb, rt);
    return true;
}

bool WarpManip::setEngineHandle(int n, const WarpManipPos* position) {
    if (!hasHandles() || engine == nullptr)
        return false;
    if (n == 4) {
        // The engine needs its four edges before it can take a bias or answer its corners, so a
        // fresh one first gets them from the handles.
        if (engine->boundary.size() != 4)
            pushCorners();
        const WarpManipPos p = position != nullptr ? *position : handles[4].position;
        float u = 0, v = 0;
        if (!engine->setBiasAt({p.x, p.y}, u, v, true))
            return false;
        bias[0] = u;
        bias[1] = v;
        return true;
    }
    if (n >= 0 && n <= 3 && position != nullptr) {
        if (engine->boundary.size() != 4)
            pushCorners();
        float c[4][2];  // left-bottom, left-top, right-bottom, right-top
        // The argument order makes c run by handle number, so c[n] is the corner to replace. The
        // handle itself follows in syncHandlesFromEngine.
        engine->getCorners(c[1], c[0], c[2], c[3]);
        c[n][0] = position->x;
        c[n][1] = position->y;
        engine->setCorners(c[1], c[0], c[2], c[3]);
        return true;
    }
    return pushCorners();
}

bool WarpManip::scaleDrag(int part, float x, float y) {
    const Affine m =
        scaleAbout(canvasOf(lastPos.x, lastPos.y), canvasOf(x, y), scaleAnchor, distortMode != 0, part, rotation);
    return applyTransform(m);
}

WarpManip::Affine WarpManip::scaleAbout(WarpManipPos last, WarpManipPos current, WarpManipPos anchor, bool distort,
                                        int part, double angle) const {
    // The frame may have been turned by earlier rotations. Turning back by that angle lines an
    // upright frame's sides up with the axes again, so the two factors act along the sides; the
    // result is turned forward at the end.
    const Affine unturn = Affine::rotate(-angle, anchor.x, anchor.y);
    last = unturn.map(last);
    current = unturn.map(current);
    if (!distort) {
        // The left and right edges scale the width alone, the top and bottom edges the height
        // alone.
        if (part == 10 || part == 12)
            current.y = last.y;
        if (part == 11 || part == 13)
            current.x = last.x;
    }
    if (samePoint2(last, current))
        return Affine();
    const double lx = double(last.x) - anchor.x, ly = double(last.y) - anchor.y;
    // An axis the pointer did not move along keeps its size, also when the pointer lies level with the
    // anchor on it (the ratio's fallback would otherwise collapse the frame onto the anchor).
    auto factor = [](double lastOff, double currentOff) {
        if (std::fabs(currentOff - lastOff) <= kTolerance)
            return 1.0;
        // With the anchor at 0, going from 100 to 110 gives 1.1, and from 110 to 121 again 1.1, so
        // the steps multiply to 1.21. Crossing the anchor gives a negative factor, which mirrors
        // the frame.
        return std::fabs(lastOff) <= kTolerance ? currentOff : currentOff / lastOff;
    };
    const double sx = factor(lx, double(current.x) - anchor.x);
    const double sy = factor(ly, double(current.y) - anchor.y);
    return Affine::rotate(angle, anchor.x, anchor.y)
        .after(Affine::scale(sx, sy, anchor.x, anchor.y))
        .after(unturn);
}

WarpManip::Affine WarpManip::rotationAbout(WarpManipPos last, WarpManipPos current, WarpManipPos centre) {
    if (samePoint2(last, current) || samePoint2(last, centre) || samePoint2(current, centre))
        return Affine();
    const double ax = double(last.x) - centre.x, ay = double(last.y) - centre.y;
    const double bx = double(current.x) - centre.x, by = double(current.y) - centre.y;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    if (la <= kTolerance || lb <= kTolerance)
        return Affine();
    // Rounding can push the cosine just past 1, where acos has no value. acos also drops the
    // direction, so the quadrant tests below give the sign: from (10, 0) to (0, 10) about the
    // origin is +90 degrees, the other way -90.
    double theta = std::acos(std::clamp((ax * bx + ay * by) / (la * lb), -1.0, 1.0));
    if (std::fabs(theta) < 1e-12)
        return Affine();
    const bool positive = (bx >= 0 && by >= 0 && ax >= 0 && by > ay) || (bx <= 0 && by >= 0 && ay >= 0 && ax > bx) ||
                          (bx <= 0 && by <= 0 && ax <= 0 && ay > by) || (bx >= 0 && by <= 0 && ay <= 0 && bx > ax);
    if (!positive)
        theta = -theta;
    // Summed over the warp for scaleAbout, which undoes it; call this once per motion, or the sum
    // runs ahead of the frame.
    rotation += theta;
    return Affine::rotate(theta, centre.x, centre.y);
}

bool WarpManip::applyTransform(const Affine& m) {
    if (!hasHandles())
        return false;
    // The four targets are worked out from the handles before the engine changes. The corner
    // handles stay where they are until renderAndSync fetches them back, so callers have to follow
    // with it.
    WarpManipPos moved[4];
    for (int n = 0; n < 4; ++n)
        moved[n] = m.map(handles[n].position);
    for (int n = 0; n < 4; ++n)
        if (!setEngineHandle(n, &moved[n]))
            return false;
    updateBiasHandle();
    return true;
}

bool WarpManip::syncHandlesFromEngine(int part, bool force) {
    float lt[2], lb[2], rb[2], rt[2];
    // part is just a gate: a negative one changes nothing, so moveBy passes 0 when no part is
    // active.
    if (part < 0 || engine == nullptr || !engine->getCorners(lt, lb, rb, rt))
        return false;
    setHandle(0, fromArray(lb), false, force);
    setHandle(1, fromArray(lt), false, force);
    setHandle(2, fromArray(rb), false, force);
    setHandle(3, fromArray(rt), false, force);
    updateBiasHandle();
    updateFrame(force);
    return true;
}

bool WarpManip::updateBiasHandle() {
    float out[2];
    if (engine != nullptr && engine->mapToCanvas(bias[0], bias[1], out, true))
        setHandle(4, fromArray(out), false, false);
    return true;
}

// Changes the view position in place, so it has to run before drag gets it. The bias handle,
// rotation and corners in distort mode move freely; an edge being scaled already keeps to one
// axis, and is at most pinned to the press.
void WarpManip::constrainPointer(bool constrain, float& x, float& y) {
    const int p = activePart;
    if (!constrain || p == 4 || p == 18)
        return;
    if (distortMode && p >= 0 && p <= 3)
        return;
    if (!distortMode && p >= 10 && p <= 13) {
        if (freezeConstrainedEdges) {
            x = pressPos.x;
            y = pressPos.y;
        }
        return;
    }
    if (p == 17) {
        const WarpManipPos press = canvasOf(pressPos.x, pressPos.y);
        WarpManipPos at = canvasOf(x, y);
        // Chosen once per drag by the larger motion since the press, then kept: 8 across and 3 up
        // locks to 1, and y stays at the press.
        if (axisLock == 0)
            axisLock = std::fabs(at.x - press.x) > std::fabs(at.y - press.y) ? 1 : 2;
        if (axisLock == 1)
            at.y = press.y;
        else
            at.x = press.x;
        view->toView(at.x, at.y);
        x = at.x;
        y = at.y;
        return;
    }
    if (anchorView.x == referenceView.x) {
        x = anchorView.x;
    } else if (anchorSlope == 0.0) {
        y = anchorView.y;
    } else {
        const double dx = double(referenceView.x) - anchorView.x, dy = double(referenceView.y) - anchorView.y;
        // The nearest point on the anchor line, which keeps the proportions when a corner is
        // scaled. From (0, 0) to (100, 100), slope 1 and intercept 0, the pointer (60, 40) gives
        // px = 50 and so (50, 50).
        const double px = (dx * x + dy * y - dy * anchorIntercept) * dx / (dx * dx + dy * dy);
        x = float(px);
        y = float(anchorSlope * px + anchorIntercept);
    }
}

bool WarpManip::release(float x, float y) {
    if (!dragging)
        return false;
    dragging = false;
    setCornersVisible(true, false);
    setFrameHighlighted(false);
    setSideButtonsVisible(true);
    invalidate();
    setActivePart(activePart, 1);
    int hit = -1;
    hitTest(x, y, hit);
    // A button fires when the pointer is let go over the same button; sliding off first cancels
    // it.
    if (activePart == 6 && hit == 6) {
        buttonPressed.emitArgs<bool, bool>(true, true);
    } else if (activePart == 7 && hit == 7) {
        buttonPressed.emitArgs<bool, bool>(false, true);
    } else if (activePart != 6 && activePart != 7) {
        engine->refreshView();
        if (pendingStep) {
            endStep();
            pendingStep = false;
        }
        updateBiasHandle();
    }
    return true;
}

bool WarpManip::recordStep() {
    if (!commandCreator || engine == nullptr || engine->beforeState() == nullptr || engine->afterState() == nullptr)
        return false;
    return commandCreator->recordStep(*engine, *engine->beforeState(), *engine->afterState());
}

void WarpManip::startStep() {
    if (engine == nullptr || !commandCreator)
        return;
    if (pendingStep)
        recordStep();
    // The state after the last step is also the state before this one and is reused; a new
    // snapshot is taken when there is none, as after applyState. This reference keeps it alive
    // while the engine's after state is cleared.
    om::RefPtr<WarpCommandState> before(engine->afterState());
    if (!before) {
        before = commandCreator->createState();
        before->capture(*engine);
    }
    engine->setBeforeState(before.get());
    engine->setAfterState(nullptr);
}

void WarpManip::endStep() {
    if (engine == nullptr || !commandCreator)
        return;
    om::RefPtr<WarpCommandState> after(commandCreator->createState());
    after->capture(*engine);
    engine->setAfterState(after.get());
    if (pendingStep)
        recordStep();
}

void WarpManip::endStepAndRecord(bool record) {
    // Counts as a step even without a render. With record false a step that is already pending is
    // still recorded.
    if (record)
        pendingStep = true;
    endStep();
    pendingStep = false;
}

void WarpManip::applyState(WarpCommandState& state, bool record) {
    if (!active || engine == nullptr)
        return;
    if (record) {
        pendingStep = false;
        // The snapshot before has to be taken while the engine still holds the old state, ahead of
        // apply.
        startStep();
        pendingStep = modified = true;
    }
    state.apply(*engine);
    // The former after state no longer matches the engine; without this startStep would reuse it
    // as the next before state.
    engine->setAfterState(nullptr);
    float lt[2], lb[2], rb[2], rt[2];
    if (engine->getCorners(lt, lb, rb, rt)) {
        setHandle(0, fromArray(lb), false, false);
        setHandle(1, fromArray(lt), false, false);
        setHandle(3, fromArray(rt), false, false);
        setHandle(2, fromArray(rb), false, false);
    }
    WarpPoint biasAt;
    if (engine->biasPosition(biasAt))
        setHandle(4, {biasAt.x, biasAt.y, 0.0f}, false, false);
    // Follow the engine's bias, so that the next drag places the bias handle where the picture has it.
    if (auto* warp = dynamic_cast<WarpEngine*>(engine)) {
        bias[0] = warp->bias().x;
        bias[1] = warp->bias().y;
    } else {
        bias[0] = bias[1] = 0.5f;
    }
    updateFrame(false);
    engine->setPreviewMode(true);
    engine->setFilter(0, 4, 4);
    engine->prepareLayers();
    ilTile bounds{0, 0, 0, 0, 0, 1};
    engine->renderWarp(bounds);
    engine->refreshView();
    if (record)
        endStep();
}

void WarpManip::moveBy(float dx, float dy) {
    if (!active || engine == nullptr)
        return;
    // A nudge without an active part still brings the handles along, or the next drag would push the
    // stale handles back into the engine.
    if (applyTransform(Affine::translate(dx, dy)))
        renderAndSync(activePart >= 0 ? activePart : 0);
}

bool WarpManip::finishEdit(bool commit) {
    if (!active)
        return false;
    if (engine != nullptr) {
        // Committing an unchanged warp is handled as a cancel, which puts the layers back and adds
        // no undo record.
        const bool committing = modified && commit;
        // A failed push cancels rather than leaving the preview in the layers.
        if (setEngineHandle(0, nullptr) && committing) {
            engine->setPreviewMode(false);
            // The change from kind 0 to kind 3 forces one more render from the unwarped copies, so
            // the layers end with this filter's pixels and not the preview's.
            engine->setFilter(3, 4, 4);
            engine->prepareLayers();
            ilTile bounds{0, 0, 0, 0, 0, 1};
            engine->renderWarp(bounds);
            engine->refreshView();
            // A step still open is recorded while the engine holds its two states, before
            // commitWarp closes the warp.
            if (pendingStep)
                recordStep();
            engine->commitWarp();
            if (commandCreator)
                commandCreator->warpFinished(true);
        } else {
            engine->cancelWarp();
            if (commandCreator)
                commandCreator->warpFinished(false);
        }
        // The states are dropped and the engine deleted after commit or cancel, since the engine's
        // destructor puts no pixels back.
        engine->setBeforeState(nullptr);
        engine->setAfterState(nullptr);
    }
    modified = false;
    delete engine;
    engine = nullptr;
    if (!handles.empty()) {
        view->removeItem(frame.frameItemId, 0, 1);
        view->removeItem(frame.frameItemId2, 0, 1);
        view->removeFrame();
        frame.shown = false;
        for (auto& [n, h] : handles) {
            view->removeItem(n, 0, 1);
            h.itemId = -1;
        }
        handles.clear();
    }
    pendingStep = active = dragging = false;
    activePart = -1;
    return true;
}

void WarpManip::dumpParameters() {
    std::printf("===== WarpManip parameters BEGIN====== \n");
    if (hasHandles()) {
        const WarpManipPos lt = handles[1].position, lb = handles[0].position, rb = handles[2].position,
                           rt = handles[3].position;
        std::printf("leftTop: (%f, %f), leftBottom: (%f, %f), rightBottom: (%f, %f), rightTop: (%f, %f) \n", lt.x,
                    lt.y, lb.x, lb.y, rb.x, rb.y, rt.x, rt.y);
    } else {
        std::printf("ERROR: invalid boundary points \n");
    }
    const WarpManipPos b = handlePosition(4);
    std::printf("Bias: (%f, %f) \n", b.x, b.y);
    std::printf("===== WarpManip parameters END====== \n");
}
