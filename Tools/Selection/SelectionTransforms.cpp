/*
 * Turns pen drags into moves, resizes, turns and scalings of a selection shape and, except for
 * resizing, of the layer's pixels when the selection floats. The owner's matrices are taken at
 * construction, and prepare takes a snapshot, its box and a pivot. Resizing, turning and scaling
 * rebuild the shape from that snapshot at each pen move, so errors do not pile up, while moving
 * goes step by step. recordCommand hands the start and end matrix pairs to an undo command. Shape
 * coordinates leave out the canvas origin and the matrices include it, so pivots get it added
 * before entering a recorded matrix.
 */
#include "Tools/Selection/SelectionTransforms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Commands/Document/ToolCommands.h"
#include "PaintManager/Manager/PaintManagerAccess.h"
#include "Tools/Framework/ToolCoordinates.h"
#include "Tools/Selection/RegionSelect.h"

namespace {

using paint_manager_access::kCurrent;
constexpr double kDegreesPerRadian = 57.29577951308232;

using paint_manager_access::pm;

void canvasOrigin(float& ox, float& oy) {
    int32_t x = 0, y = 0;
    pm().GetCanvasOrigin(x, y, kCurrent);
    ox = float(x), oy = float(y);
}

float viewRotation() {
    const Transform2D* view = pm().GetViewTransform(kCurrent);
    return view != nullptr ? view->rotation : 0.0f;
}

// The view length of one canvas pixel. The fallback of 1 keeps the distance tests in the rotation
// usable when no positive zoom is reported.
float viewZoom() {
    const float z = scaleToView(1.0f);
    return z > 0 ? z : 1.0f;
}

// A scale factor as it goes into a recorded matrix: at least one pixel of the side it scales, with its
// sign, so that the matrix and its inverse stay finite.
float matrixFactor(float factor, float side) {
    // A side of 200 gives a floor of 0.005, so 0.001 becomes 0.005 and -0.001 becomes -0.005.
    // Sides of 1 or less get a floor of 1, which also avoids a division by zero.
    const float least = side > 1 ? 1.0f / side : 1.0f;
    if (std::fabs(factor) >= least) {
        return factor;
    }
    return factor < 0 ? -least : least;
}

std::string format(const char* pattern, int32_t value) {
    char text[32];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}  // namespace

TpXFormSelection::TpXFormSelection(TpSelectImpl* owner) : owner(owner) {
    owner->getMatrices(startForward, startInverse);
}

TpXFormSelection::~TpXFormSelection() = default;

// Must run before a drag that rebuilds the shape from startShape. Rotate and scale call it in
// beginDrag; the resize beginDrag does not, so there it has to have run already.
void TpXFormSelection::prepare() {
    startShape.reset(owner->snapshot());
    if (startShape->pointCount() > 0) {
        startShape->updateRegion();
    }
    const ilTile& r = startShape->region();
    boxWidth = float(r.nx), boxHeight = float(r.ny);
    float px = 0, py = 0;
    bool set = false;
    owner->pivot(px, py, set);
    if (!set) {
        // The stored pivot is kept once chosen: moves carry it along, so repeated turns share a centre.
        px = float(r.x) + float(r.nx) / 2, py = float(r.y) + float(r.ny) / 2;
        owner->setPivot(px, py);
    }
    pivot[0] = px, pivot[1] = py;
}

// ---- move ---------------------------------------------------------------------------------------------

void TpXFormMoveSelection::beginDrag(float x, float y) {
    lastPoint[0] = x, lastPoint[1] = y;
    delta[0] = delta[1] = 0;
}

bool TpXFormMoveSelection::dragTo(float x, float y) {
    // The pen's movement in canvas directions and pixels.
    float ax = lastPoint[0], ay = lastPoint[1], bx = x, by = y;
    // Both end points are converted, not their difference, because the view may be shifted, turned
    // and zoomed.
    viewToCanvas(ax, ay);
    viewToCanvas(bx, by);
    // The pen position is stored before the clamp below, so movement beyond the limit is dropped:
    // when the pen turns back, the region follows at once.
    lastPoint[0] = x, lastPoint[1] = y;
    float dx = bx - ax, dy = by - ay;
    if (dx == 0 && dy == 0) {
        return false;
    }
    // The moved region keeps touching the canvas.
    ilTile r;
    owner->getSelectionRect(r);
    int32_t cx = 0, cy = 0, W = 0, H = 0;
    pm().GetCanvasRect(cx, cy, W, H, kCurrent);
    float ox = 0, oy = 0;
    canvasOrigin(ox, oy);
    // With no origin offset, a region at x 10 that is 50 wide on a canvas 1000 wide may move by
    // -60 to 990, which puts its right edge at 0 or its left edge at 1000.
    dx = std::clamp(dx, -(float(r.x) + ox + float(r.nx)), float(W) - float(r.x) - ox);
    dy = std::clamp(dy, -(float(r.y) + oy + float(r.ny)), float(H) - float(r.y) - oy);
    if (dx == 0 && dy == 0) {
        return false;
    }
    if (owner->floatOnSelect()) {
        float vx = dx, vy = dy;
        // The translation is applied before startForward, so the canvas step is first taken back
        // into the space ahead of that matrix. It is a displacement, hence mapVector and not map.
        startInverse.mapVector(vx, vy);
        delta[0] += vx, delta[1] += vy;
        owner->applyTransformToLayer(startForward.multiply(Affine2D::translation(delta[0], delta[1])));
    }
    owner->translateSelection(dx, dy);
    return true;
}

// In a.multiply(b), b acts first: forward shifts and then applies the start matrix, and the
// inverse undoes the two in reverse order. Without floating, delta stays zero and the matrices
// recorded as new equal the start ones.
void TpXFormMoveSelection::recordCommand(omUndo::Group* group) {
    const Affine2D forward = startForward.multiply(Affine2D::translation(delta[0], delta[1]));
    const Affine2D inverse = Affine2D::translation(-delta[0], -delta[1]).multiply(startInverse);
    TpXFormSelectionCommand::performCommand(group, TpXFormSelectionCommand::kMove, startForward, startInverse,
                                            forward, inverse, owner, owner->floatOnSelect() ? 1 : 0);
}

// ---- resize -------------------------------------------------------------------------------------------

void TpXFormResizeSelection::beginDrag(float x, float y) {
    viewToCanvas(x, y);
    startPoint[0] = x, startPoint[1] = y;
    delta[0] = delta[1] = 0;
    updateReadout();
}

bool TpXFormResizeSelection::dragTo(float x, float y) {
    viewToCanvas(x, y);
    delta[0] = x - startPoint[0], delta[1] = y - startPoint[1];
    const ilTile& r = startShape->region();
    const float x0 = float(r.x), y0 = float(r.y), w = float(r.nx), h = float(r.ny);
    scaleX = scaleY = 1;
    // Each case fixes the edge opposite the dragged one. For side 10 and a width of 100, a drag of
    // +20 in x gives (100 - 20) / 100 = 0.8 about the right edge, so the left edge lands 20
    // further in. Dragging past the fixed edge makes the factor negative and mirrors the shape. A
    // side of zero length keeps the factor 1.
    switch (m_side) {
        case 8: pivot[0] = x0 + w / 2, pivot[1] = y0, scaleY = h != 0 ? (h + delta[1]) / h : 1; break;
        case 9: pivot[0] = x0 + w / 2, pivot[1] = y0 + h, scaleY = h != 0 ? (h - delta[1]) / h : 1; break;
        case 10: pivot[0] = x0 + w, pivot[1] = y0 + h / 2, scaleX = w != 0 ? (w - delta[0]) / w : 1; break;
        default: pivot[0] = x0, pivot[1] = y0 + h / 2, scaleX = w != 0 ? (w + delta[0]) / w : 1; break;
    }
    std::unique_ptr<TpSelectionSnapshot> shape(startShape->clone());
    shape->scaleAbout(pivot[0], pivot[1], scaleX, scaleY);
    owner->applySnapshot(*shape);
    // Comes after applySnapshot because the size shown is read back from the owner.
    updateReadout();
    return true;
}

void TpXFormResizeSelection::updateReadout() {
    ilTile r;
    owner->getSelectionRect(r);
    char text[64];
    std::snprintf(text, sizeof text, " Width: %5d  Height: %5d", r.nx, r.ny);
    m_readout = text;
}

void TpXFormResizeSelection::recordCommand(omUndo::Group* group) {
    float ox = 0, oy = 0;
    canvasOrigin(ox, oy);
    float px = pivot[0] + ox, py = pivot[1] + oy;
    // The scaling acts ahead of startForward, so its centre has to be given in the space before
    // that matrix.
    startInverse.map(px, py);
    const float sx = matrixFactor(scaleX, boxWidth), sy = matrixFactor(scaleY, boxHeight);
    const Affine2D forward = startForward.multiply(Affine2D::scaleAbout(px, py, sx, sy));
    const Affine2D inverse = Affine2D::scaleAbout(px, py, 1 / sx, 1 / sy).multiply(startInverse);
    TpXFormSelectionCommand::performCommand(group, TpXFormSelectionCommand::kResize, startForward, startInverse,
                                            forward, inverse, owner, 0);
}

// ---- rotate -------------------------------------------------------------------------------------------

float TpXFormRotateSelection::angleOf(const float point[2]) const {
    const float dx = point[0] - pivot[0], dy = point[1] - pivot[1];
    if (std::sqrt(dx * dx + dy * dy) * viewZoom() < 5) {
        return 0;
    }
    // The arguments are dx, dy in that order, which is what measures the angle from the y axis.
    return float(std::atan2(double(dx), double(dy)) * kDegreesPerRadian);
}

// Shows the turn with its sign reversed and wrapped to a half circle either way: a sum of 90 gives
// 360 - 90 = 270 and then 89 - 179 = -90, while a sum of 270 gives 90.
int32_t TpXFormRotateSelection::readoutDegrees(float base, float turn) {
    int32_t v = 360 - int32_t(base + turn + 0.5f);
    if (v > 180) {
        v = ((v - 181) % 360) - 179;
    } else if (v < -180) {
        v = 179 - ((-v - 181) % 360);
    }
    return v;
}

void TpXFormRotateSelection::beginDrag(float x, float y) {
    prepare();
    baseAngle = startForward.decompose().rotation;
    viewToCanvas(x, y);
    startPoint[0] = lastPoint[0] = x, startPoint[1] = lastPoint[1] = y;
    angle = 0;
    m_readout = format("%d\xC2\xB0", readoutDegrees(baseAngle, angle));
}

bool TpXFormRotateSelection::dragTo(float x, float y) {
    viewToCanvas(x, y);
    const float point[2] = {x, y};
    const float dx = x - pivot[0], dy = y - pivot[1];
    if (std::sqrt(dx * dx + dy * dy) * viewZoom() < 5) {
        return false;  // too close to the pivot to tell a direction
    }
    // lastPoint is not moved during the drag, so this is the whole turn since beginDrag. The loops
    // bring it above 0 and up to 360; a pen still at its start gives 360.
    float a = angleOf(lastPoint) - angleOf(point);
    while (a <= 0) {
        a += 360;
    }
    while (a > 360) {
        a -= 360;
    }
    // Within one degree of a quarter turn the angle locks to it, so 89.2 becomes 90. Both 0 and
    // 360 are listed because a small turn can end up near either.
    for (float snap : {0.0f, 90.0f, 180.0f, 270.0f, 360.0f}) {
        if (std::fabs(a - snap) <= 1) {
            a = snap;
            break;
        }
    }
    // Keeps the total with the base angle within -360 to 360 without changing the turn itself:
    // base 100 with 300 makes 400, so the angle becomes -60.
    while (a + baseAngle < -360) {
        a += 360;
    }
    while (a + baseAngle > 360) {
        a -= 360;
    }
    angle = a;
    float ox = 0, oy = 0;
    canvasOrigin(ox, oy);
    if (owner->floatOnSelect()) {
        // The turn is applied after startForward, so its pivot stays in canvas space and is not
        // mapped through startInverse as the scaling pivots are.
        owner->applyTransformToLayer(
            Affine2D::rotationAbout(pivot[0] + ox, pivot[1] + oy, angle).multiply(startForward));
    }
    std::unique_ptr<TpSelectionSnapshot> shape(startShape->clone());
    shape->rotateAbout(pivot[0], pivot[1], angle);
    owner->applySnapshot(*shape);
    m_readout = format("%d\xC2\xB0", readoutDegrees(baseAngle, angle));
    return true;
}

// Folds the turn into baseAngle, held from 0 to below 360. angle is left alone, so recordCommand
// can still run afterwards.
void TpXFormRotateSelection::endDrag() {
    baseAngle += angle;
    while (baseAngle >= 360) {
        baseAngle -= 360;
    }
    while (baseAngle < 0) {
        baseAngle += 360;
    }
    m_readout.clear();
}

void TpXFormRotateSelection::recordCommand(omUndo::Group* group) {
    float ox = 0, oy = 0;
    canvasOrigin(ox, oy);
    const float px = pivot[0] + ox, py = pivot[1] + oy;
    const Affine2D forward = Affine2D::rotationAbout(px, py, angle).multiply(startForward);
    // The opposite turn comes first and then the start inverse, the reverse of the order in
    // forward.
    const Affine2D inverse = startInverse.multiply(Affine2D::rotationAbout(px, py, -angle));
    TpXFormSelectionCommand::performCommand(group, TpXFormSelectionCommand::kRotate, startForward, startInverse,
                                            forward, inverse, owner, owner->floatOnSelect() ? 1 : 0);
}

// ---- scale --------------------------------------------------------------------------------------------

void TpXFormScaleSelection::beginDrag(float x, float y) {
    prepare();
    // Kept in view pixels, unlike the resize start point, so the same pen travel gives the same
    // factor at any zoom.
    startPoint[0] = x, startPoint[1] = y;
    scaleX = scaleY = 1;
    axis = 0;
    m_lastShown = Affine2D{};
}

Affine2D TpXFormScaleSelection::matrix() const {
    float ox = 0, oy = 0;
    canvasOrigin(ox, oy);
    float px = pivot[0] + ox, py = pivot[1] + oy;
    startInverse.map(px, py);
    return startForward.multiply(Affine2D::scaleAbout(px, py, scaleX, scaleY));
}

bool TpXFormScaleSelection::dragTo(float x, float y) {
    // The drag in the canvas's own directions: both points turned back by the view's rotation.
    const float centre[2] = {0, 0};
    float a[2] = {startPoint[0], startPoint[1]}, b[2] = {x, y};
    rotateAroundPoint(a, viewRotation(), centre);
    rotateAroundPoint(b, viewRotation(), centre);
    const float dx = b[0] - a[0], dy = b[1] - a[1];
    const float threshold = m_mode == 3 ? 10.0f : 2.0f;
    // The main direction is locked once the pen has gone far enough and holds until the next
    // beginDrag; a tie goes to x. In the modes other than 3 both factors stay 1 until then.
    if (axis == 0 && std::fabs(dx) + std::fabs(dy) > threshold) {
        axis = std::fabs(dy) > std::fabs(dx) ? 2 : 1;
    }
    const float amount = axis == 0 ? dx + dy : axis == 1 ? dx : dy;
    // Growth is exponential, so equal travel multiplies equally: about 139 pixels double the size,
    // 139 the other way halve it, and returning to the start gives exactly 1.
    const float f = std::pow(1.005f, amount);
    if (m_mode == 3) {
        scaleX = scaleY = f;
    } else {
        scaleX = axis == 1 ? f : 1;
        scaleY = axis == 2 ? f : 1;
    }
    const Affine2D::Parts A = startForward.decompose();
    // Caps the factor so that the longer side stays within 6400. A box of 1600 by 800 allows 4,
    // also when just the shorter side is scaled. An empty side counts as 1.
    const float m = std::min(boxHeight > 0 ? 6400 / boxHeight : 6400.0f, boxWidth > 0 ? 6400 / boxWidth : 6400.0f);
    if (m_mode == 3) {
        if (scaleX > m || scaleY > m) {
            scaleX = scaleY = m;
        }
        // The percentage includes the scale already in the start matrix and is held to 10 to 400.
        // With a start scale of 2 and a factor of 3 it is 600, so the factor becomes 3 * 400 / 600
        // = 2. This runs after the size cap, so the lower limit wins over it.
        const float P = (A.scaleY * scaleY + A.scaleX * scaleX) / 2 * 100;
        if (P > 400) {
            scaleX *= 400 / P, scaleY *= 400 / P;
        } else if (P < 10 && P > 0) {
            scaleX *= 10 / P, scaleY *= 10 / P;
        }
    } else if (axis != 0) {
        float& active = axis == 1 ? scaleX : scaleY;
        if (active > m) {
            active = m;
        }
        const float P = 100 * (axis == 1 ? A.scaleX * scaleX : A.scaleY * scaleY);
        if (P > 400) {
            active *= 400 / P;
        } else if (P < 10 && P > 0) {
            active *= 10 / P;
        }
    }
    scaleX = std::max(scaleX, 0.0f), scaleY = std::max(scaleY, 0.0f);
    if (owner->floatOnSelect()) {
        const Affine2D shown = matrix();
        // The layer is transformed again only when the matrix differs from the last one applied,
        // which spares the work while a limit holds the factors still.
        if (!shown.equals(m_lastShown)) {
            owner->applyTransformToLayer(shown);
            m_lastShown = shown;
        }
    }
    std::unique_ptr<TpSelectionSnapshot> shape(startShape->clone());
    float px = pivot[0], py = pivot[1];
    startInverse.map(px, py);
    // The shape is taken back to before the start transform, scaled there and brought forward
    // again, so that scaling one axis follows the selection's own axes even after an earlier turn.
    if (!startInverse.isIdentity()) {
        shape->transform(startInverse);
    }
    shape->scaleAbout(px, py, scaleX, scaleY);
    if (!startForward.isIdentity()) {
        shape->transform(startForward);
    }
    owner->applySnapshot(*shape);
    if (m_mode == 3) {
        m_readout = format("%d%%", int32_t((A.scaleY * scaleY + A.scaleX * scaleX) / 2 * 100 + 0.5f));
    } else {
        m_readout = format("%d%%", int32_t(100 * (axis == 1 ? A.scaleX * scaleX : A.scaleY * scaleY)));
    }
    return true;
}

// Releases the snapshot, so another dragTo needs beginDrag first. The box, pivot and factors
// remain, and recordCommand needs only those.
void TpXFormScaleSelection::endDrag() {
    startShape.reset();
    m_readout.clear();
    m_lastShown = Affine2D{};
}

void TpXFormScaleSelection::recordCommand(omUndo::Group* group) {
    float ox = 0, oy = 0;
    canvasOrigin(ox, oy);
    float px = pivot[0] + ox, py = pivot[1] + oy;
    startInverse.map(px, py);
    // Unlike the matrix shown during the drag, the recorded one has its factors kept off zero,
    // because the inverse divides by them.
    const float sx = matrixFactor(scaleX, boxWidth), sy = matrixFactor(scaleY, boxHeight);
    const Affine2D forward = startForward.multiply(Affine2D::scaleAbout(px, py, sx, sy));
    const Affine2D inverse = Affine2D::scaleAbout(px, py, 1 / sx, 1 / sy).multiply(startInverse);
    TpXFormSelectionCommand::performCommand(group, TpXFormSelectionCommand::kScale, startForward, startInverse,
                                            forward, inverse, owner, owner->floatOnSelect() ? 1 : 0);
}
