/*
 * Runs the symmetry tool: its modes, the centre, rotate and close handles, and the points of the
 * guide lines. User actions mostly become records passed to submit, while the setters and the
 * activateNow and deactivateNow pair change the state; the rotate handle calls setAngle directly.
 * Modes live in the shared Symmetry object with copies in the m_saved flags, and centre and angle
 * are stored through the still document. After a change, refresh places the handles, rebuilds the
 * lines and updates the options bar. Positions move between view, canvas and stack coordinates, so
 * each helper's expected space matters.
 */
#include "Tools/Symmetry/SymmetryTool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "Canvas/Input/PenEvent.h"
#include "Canvas/View/PindleViewController.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "PaintManager/Manager/PaintManagerAccess.h"
#include "Platform/ResourceManager.h"
#include "Session/Documents/StillDocument.h"
#include "Tools/Framework/HudText.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolCoordinates.h"
#include "Tools/Framework/ToolViewServices.h"
#include "Tools/Symmetry/SymmetryOptions.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kHalfPi = kPi / 2.0f;

using paint_manager_access::pm;
Symmetry& symmetryToolShared() {
    return pm().GetSymmetry();
}
float uiScale() { return TpToolViewServices::current().uiScaleFactor(); }

omString::IString symmetryToolLocalized(const char16_t* key) {
    if (omResourceManager* resources = omResourceManager::current) {
        return resources->localizedString(key);
    }
    return key;
}

// The localised read-out with its numbers put in by hand: a translation is never used as a printf format.
std::string fillIn(const char16_t* key, const char* conversion, const std::string values[], int count) {
    // Values replace the marks from left to right: "X, Y: ( %d, %d )" with 12 and 34 gives "X, Y:
    // ( 12, 34 )". If a translation has fewer marks than values, the remaining values are left
    // out.
    std::string text = symmetryToolLocalized(key).asUTF8();
    const std::string mark(conversion);
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
        at = text.find(mark, at);
        if (at == std::string::npos) {
            break;
        }
        text.replace(at, mark.size(), values[i]);
        // The search resumes behind the inserted value, so text that came from a value is never
        // taken for a mark.
        at += values[i].size();
    }
    return text;
}

void showHud(const std::string& text) {
    TpHudReadout& hud = TpHudReadout::instance();
    hud.setHUDText(omString::IString(text.c_str(), omString::kUTF8Encoding));
    hud.showHUD();
}

// The view transform holds degrees and the rest of this code works in radians. Without a transform
// the canvas counts as unrotated.
float canvasRotation() {
    const Transform2D* t = pm().GetViewTransform(PaintManager::kCurrent);
    return t != nullptr ? t->rotation * kPi / 180.0f : 0.0f;
}

// Only the horizontal scale is read, so it stands for both axes. A missing transform gives 1,
// which leaves distances unchanged.
float viewZoom() {
    const Transform2D* t = pm().GetViewTransform(PaintManager::kCurrent);
    return t != nullptr ? t->scaleX : 1.0f;
}

// The tolerance is absolute and meant for angles in radians, where tan or a sign choice needs a
// special case.
bool near(float a, float b) { return std::fabs(a - b) <= 1e-6f; }

}  // namespace

TpSymmetryToolImpl::TpSymmetryToolImpl(omToolManager* manager)
    : TpTool(manager, false),
      m_options(std::make_unique<TpSymmetryOptionsController>(*this)),
      m_sectors(omUserPreference::registerInt(u"Radial Symmetry Sections", kDefaultSectors, 0)) {
    // An edited preferences file may hold any count; the stroke divides the circle by it.
    m_sectors = std::clamp(m_sectors, kMinSectors, kMaxSectors);
    // The shared settings get the clamped count right away, so they agree with m_sectors before
    // any mode is switched on.
    symmetryToolShared().SetSectorCount(m_sectors);
    omPreferenceResetEventHandler::addHandler(this);
    TpSymmetryTool::install(this);
    if (TpPindleViewController* view = TpPindleViewController::current()) {
        omRTB::connect(view->imageResetCallbacks, this, &TpSymmetryToolImpl::onViewReset);
    }
}

TpSymmetryToolImpl::~TpSymmetryToolImpl() {
    // Another tool object may have been installed since, and its registration must stay.
    if (TpSymmetryTool::instance() == this) {
        TpSymmetryTool::install(nullptr);
    }
    omPreferenceResetEventHandler::removeHandler(this);
    // The panel keeps a plain pointer to its delegate, and m_options dies with this object, so the
    // pointer is removed first. A delegate that belongs to another tool is left alone.
    if (TpToolOptionsPanelController* panel = TpToolOptionsPanelController::instance();
        panel != nullptr && panel->delegate() == m_options.get()) {
        panel->setDelegate(nullptr);
    }
    destroyHandles();
    trackingCallbacks.clear();
}

TpStillDocument* TpSymmetryToolImpl::document() {
    // The cast gives null both for an empty slot and for a document of another type, so callers
    // need only one null test.
    return dynamic_cast<TpStillDocument*>(slotDocument(currentDocumentSlot()));
}

// Wraps the record in an action and gives it to the recorder. No pointer to the action is kept
// here.
void TpSymmetryToolImpl::submit(const TpSymmetryRecord& record) {
    omActionRecorder::instance().submit(new TpSymmetryAction(record), true);
}

// ---- activation ---------------------------------------------------------------------------------------------

bool TpSymmetryToolImpl::activate() {
    // Only submits a request; activateNow does the work. The action type is a set of bits: with X
    // and Y remembered it becomes kActivate, kXSymmetry and kYSymmetry combined, and a mode that
    // was off adds neither its bit nor its value.
    TpSymmetryRecord r;
    r.actionType = TpSymmetryRecord::kActivate;
    if (m_savedX) {
        r.actionType |= TpSymmetryRecord::kXSymmetry;
        r.xSymmetry = true;
    }
    if (m_savedY) {
        r.actionType |= TpSymmetryRecord::kYSymmetry;
        r.ySymmetry = true;
    }
    if (m_savedFree) {
        r.actionType |= TpSymmetryRecord::kFree;
        r.free = true;
    }
    if (m_savedRadial) {
        r.actionType |= TpSymmetryRecord::kRadial;
        r.radial = true;
    }
    r.sectors = m_sectors;
    r.locked = m_locked;
    r.visible = m_linesVisible;
    submit(r);
    return true;
}

// The counterpart of activate: it submits the request, and deactivateNow does the work.
bool TpSymmetryToolImpl::deactivate() {
    TpSymmetryRecord r;
    r.actionType = TpSymmetryRecord::kDeactivate;
    r.sectors = m_sectors;
    r.locked = m_locked;
    r.visible = m_linesVisible;
    submit(r);
    return true;
}

// Restores the remembered modes first, because the lines, the handles' visibility and the bar's
// buttons are all derived from the shared flags.
void TpSymmetryToolImpl::activateNow() {
    m_lineOpacity = 1.0f;
    Symmetry& s = symmetryToolShared();
    s.SetSymmetryX(m_savedX);
    s.SetSymmetryY(m_savedY);
    s.SetFree(m_savedFree);
    s.SetRadial(m_savedRadial);
    rebuildLines();
    // The guard stops a second activation from connecting the pen and resize callbacks twice,
    // which would run each handler twice per event.
    if (!m_connected) {
        if (TpPindleToolManager* manager = pindleToolManager()) {
            m_penUpConnection = omRTB::connect(manager->penUpCallbacks, this, &TpSymmetryToolImpl::onPenUp);
            m_hoverConnection = omRTB::connect(manager->penHoverCallbacks, this, &TpSymmetryToolImpl::onHover);
            m_resizedConnection =
                omRTB::connect(manager->viewResizedCallbacks, this, &TpSymmetryToolImpl::onViewResized);
        }
        m_connected = true;
    }
    // The handles must exist before showHandles at the end, which does nothing without them.
    createHandles();
    setActive(true);
    notifyListeners();
    redrawView();
    setToolPaneState(true);
    m_options->refreshOptions();
    m_options->buildOptions();
    showHandles(true);
}

// Undoes activateNow. Connections go first, so no pen or resize callback arrives while the handles
// are being destroyed.
void TpSymmetryToolImpl::deactivateNow() {
    if (TpPindleToolManager* manager = pindleToolManager()) {
        manager->penUpCallbacks.disconnect(m_penUpConnection);
        manager->penHoverCallbacks.disconnect(m_hoverConnection);
        manager->viewResizedCallbacks.disconnect(m_resizedConnection);
    }
    m_penUpConnection = m_hoverConnection = m_resizedConnection = nullptr;
    m_connected = false;
    Symmetry& s = symmetryToolShared();
    // The modes are copied before the shared flags are cleared. In the other order every saved
    // flag would be false and the next activation would start with no mode.
    m_savedX = s.IsSymmetryX();
    m_savedY = s.IsSymmetryY();
    m_savedFree = s.IsFree();
    m_savedRadial = s.IsRadial();
    s.SetSymmetryX(false);
    s.SetSymmetryY(false);
    s.SetFree(false);
    s.SetRadial(false);
    destroyHandles();
    // The handles are gone, so a grab index left over from a press must not survive them.
    m_grabbed = -1;
    setActive(false);
    notifyListeners();
    redrawView();
    setToolPaneState(false);
    m_options->clearOptions();
    clearLines();
}

// ---- setters ------------------------------------------------------------------------------------------------

void TpSymmetryToolImpl::setSymmetryX(bool on) {
    TpStillDocument* doc = document();
    if (doc == nullptr) {
        return;
    }
    Symmetry& s = symmetryToolShared();
    m_savedX = on;
    s.SetSymmetryX(on);
    if (on) {
        m_savedFree = m_savedRadial = false;
        s.SetFree(false);
        s.SetRadial(false);
        float x = 0, y = 0;
        // Centre 0 belongs to the X and Y modes and centre 1 to free and radial. The result tells
        // whether the document has a centre of its own; if not, applyCenter is asked for the
        // default one.
        const bool custom = doc->symmetryCenter(0, x, y);
        applyCenter(x, y, false, !custom);
    }
    refresh(true);
}

// Mirrors setSymmetryX and shares centre 0 with it, so the X and Y lines cross at one point.
void TpSymmetryToolImpl::setSymmetryY(bool on) {
    TpStillDocument* doc = document();
    if (doc == nullptr) {
        return;
    }
    Symmetry& s = symmetryToolShared();
    m_savedY = on;
    s.SetSymmetryY(on);
    if (on) {
        m_savedFree = m_savedRadial = false;
        s.SetFree(false);
        s.SetRadial(false);
        float x = 0, y = 0;
        const bool custom = doc->symmetryCenter(0, x, y);
        applyCenter(x, y, false, !custom);
    }
    refresh(true);
}

// Free excludes the three other modes. It uses centre 1, so the X and Y centre in the document
// stays as it was.
void TpSymmetryToolImpl::setFree(bool on) {
    TpStillDocument* doc = document();
    if (doc == nullptr) {
        return;
    }
    Symmetry& s = symmetryToolShared();
    m_savedFree = on;
    s.SetFree(on);
    if (on) {
        m_savedX = m_savedY = m_savedRadial = false;
        s.SetSymmetryX(false);
        s.SetSymmetryY(false);
        s.SetRadial(false);
        float x = 0, y = 0;
        const bool custom = doc->symmetryCenter(1, x, y);
        applyCenter(x, y, true, !custom);
        // The document's angle is copied into the shared settings so that both hold the same
        // direction; setAngle keeps them in step afterwards.
        s.SetAngle(doc->radialAngle());
        s.SetFreeAngle(doc->radialAngle());
    }
    refresh(true);
}

// Radial excludes the three other modes and shares both centre 1 and the angle with free, so
// switching between the two keeps position and direction.
void TpSymmetryToolImpl::setRadial(bool on) {
    TpStillDocument* doc = document();
    if (doc == nullptr) {
        return;
    }
    Symmetry& s = symmetryToolShared();
    m_savedRadial = on;
    s.SetRadial(on);
    if (on) {
        m_savedX = m_savedY = m_savedFree = false;
        s.SetSymmetryX(false);
        s.SetSymmetryY(false);
        s.SetFree(false);
        float x = 0, y = 0;
        const bool custom = doc->symmetryCenter(1, x, y);
        applyCenter(x, y, true, !custom);
        s.SetAngle(doc->radialAngle());
        s.SetFreeAngle(doc->radialAngle());
    }
    refresh(true);
}

void TpSymmetryToolImpl::setSectors(int32_t sectors) {
    // The clamp keeps the count usable as a divisor. With hidden lines there is nothing to redraw,
    // so only the stored counts change.
    m_sectors = std::clamp(sectors, kMinSectors, kMaxSectors);
    symmetryToolShared().SetSectorCount(m_sectors);
    if (m_linesVisible) {
        refresh(true);
    }
}

void TpSymmetryToolImpl::setStopAtCenter(bool on) {
    // The document keeps the setting if there is one; the shared settings take it in either case.
    if (TpStillDocument* doc = document()) {
        doc->setSymmetryStopAtCenter(on);
    }
    symmetryToolShared().SetStopAtCenter(on);
}

// Locking changes nothing but the handles: refresh reaches showHandles, which hides all of them
// while m_locked is set.
void TpSymmetryToolImpl::setLocked(bool on) {
    m_locked = on;
    refresh(true);
}

void TpSymmetryToolImpl::setLinesVisible(bool on) {
    m_linesVisible = on;
    // Opacity and lines are touched only when the window has a size. The flag itself is stored
    // regardless, and rebuildLines reads it later.
    if (hasView()) {
        if (on) {
            m_lineOpacity = 1.0f;
        } else {
            m_lineOpacity = 0.0f;
            clearLines();
        }
        refresh(true);
    }
    // The argument true does not force the handles to appear, because showHandles still hides them
    // when the lines are invisible or locked.
    showHandles(true);
}

void TpSymmetryToolImpl::setCenter(float x, float y, bool byDefault) {
    // The current mode decides which of the document's two centres is changed.
    applyCenter(x, y, freeOrRadial(), byDefault);
    refresh(true);
}

// Stores a centre without refreshing, so the mode setters can call it midway and refresh once at
// the end. For centre 1 it also moves the rotate handle along, keeping its distance on screen.
void TpSymmetryToolImpl::applyCenter(float x, float y, bool radialCentre, bool byDefault) {
    TpStillDocument* doc = document();
    if (doc == nullptr) {
        return;
    }
    if (!radialCentre) {
        doc->setSymmetryCenter(x, y, 0, byDefault);
        return;
    }
    // The distance must be measured before the document takes the new centre. Both points are in
    // stack coordinates, so the zoom turns the result into view pixels: 100 units at zoom 2 become
    // 200. A value of -1 tells placeRotateHandle to work out a distance itself.
    float distance = -1.0f;
    if (m_rotatePosition[0] != kUnset) {
        float c[2];
        symmetryToolShared().GetCenter(c);
        distance = std::hypot(m_rotatePosition[0] - c[0], m_rotatePosition[1] - c[1]) * viewZoom();
    }
    doc->setSymmetryCenter(x, y, 1, byDefault);
    float c[2];
    // The centre is read back from the shared settings instead of using x and y, which may only be
    // placeholders when the default centre is asked for.
    symmetryToolShared().GetCenter(c);
    stackToView(c[0], c[1]);
    placeRotateHandle(c, distance);
}

// Takes radians in canvas terms, without the view's rotation. Document and shared settings are
// written together because the handle is placed from the first and the shared object holds its own
// copy.
void TpSymmetryToolImpl::setAngle(float angle) {
    if (TpStillDocument* doc = document()) {
        doc->setRadialAngle(angle);
    }
    symmetryToolShared().SetAngle(angle);
    symmetryToolShared().SetFreeAngle(angle);
}

// ---- refresh, handles and lines -----------------------------------------------------------------------------

void TpSymmetryToolImpl::setOverlayVisible(bool visible) {
    if (!isActive()) {
        return;
    }
    // Only the opacity and the handles change; the line points stay, so showing the overlay again
    // needs no rebuild.
    m_lineOpacity = visible ? 1.0f : 0.0f;
    showHandles(visible);
}

// Handles are placed before they are shown, so they do not appear at an old position. With redraw
// false, the canvas, the tool pane and the options bar are left alone.
void TpSymmetryToolImpl::refresh(bool redraw) {
    placeHandles();
    showHandles(true);
    rebuildLines();
    if (redraw) {
        redrawView();
        if (isActive()) {
            setToolPaneState(true);
        }
        m_options->refreshOptions();
    }
}

// Marks the handle as never placed. The next placeHandles in free or radial mode then picks a
// starting distance from the view size.
void TpSymmetryToolImpl::resetRotateHandle() { m_rotatePosition[0] = m_rotatePosition[1] = kUnset; }

void TpSymmetryToolImpl::redrawView() {
    // Proxy mode is left before the redraw is requested.
    if (pm().IsInProxyMode(PaintManager::kCurrent)) {
        pm().ExitProxyMode(PaintManager::kCurrent);
    }
    TpToolViewServices::current().redrawCanvas();
}

void TpSymmetryToolImpl::createHandles() {
    // The centre handle stands for all three: they are created and destroyed together, so a
    // repeated call changes nothing.
    if (m_handles[kCenter] != nullptr) {
        return;
    }
    auto rotate = std::make_unique<TpRotateManipulator>();
    rotate->setPlainImages(true);
    m_handles[kCenter] = std::make_unique<TpCenterManipulator>();
    m_handles[kRotate] = std::move(rotate);
    m_handles[kClose] = std::make_unique<TpCloseManipulator>();
    for (auto& h : m_handles) {
        // Handles sit where the geometry puts them, also near the window's border.
        h->setClampToView(false);
        h->ensureOverlay();
    }
    // Only the centre and rotate handles can be dragged. The close handle reports through its
    // clicked signal alone.
    for (int i : {kCenter, kRotate}) {
        omRTB::connect(m_handles[size_t(i)]->penDownListeners, this, &TpSymmetryToolImpl::onHandlePressed);
        omRTB::connect(m_handles[size_t(i)]->penDragListeners, this, &TpSymmetryToolImpl::onHandleDragged);
    }
    auto* centre = static_cast<TpCenterManipulator*>(m_handles[kCenter].get());
    omRTB::connect(centre->resetRequested, this, &TpSymmetryToolImpl::onCenterHandleDoubleTap);
    auto* turn = static_cast<TpRotateManipulator*>(m_handles[kRotate].get());
    omRTB::connect(turn->angleChanged, this, &TpSymmetryToolImpl::onRotateHandleAngle);
    omRTB::connect(turn->resetRequested, this, &TpSymmetryToolImpl::onRotateHandleDoubleTap);
    auto* close = static_cast<TpCloseManipulator*>(m_handles[kClose].get());
    omRTB::connect(close->clicked, this, &TpSymmetryToolImpl::onCloseClicked);
    const TpManipulatorPoint a = m_handles[kCenter]->size(), b = m_handles[kRotate]->size();
    // Half the diagonal of the averaged handle sizes. Two handles of 40 by 40 give 0.5 * hypot(40,
    // 40), about 28 pixels, as the least distance between centre and rotate handle.
    m_minHandleDistance = 0.5f * std::hypot(float(a.x + b.x) / 2.0f, float(a.y + b.y) / 2.0f);
    placeHandles();
}

void TpSymmetryToolImpl::destroyHandles() {
    for (auto& h : m_handles) {
        h.reset();
    }
}

// Positions come from the shared centre and the document's angle, so this can be repeated after
// any change. It needs a view with a size, a still document and existing handles.
void TpSymmetryToolImpl::placeHandles() {
    if (!hasView() || document() == nullptr || m_handles[kCenter] == nullptr) {
        return;
    }
    float w = 0, h = 0;
    viewSize(w, h);
    const int m = int(50.0f * uiScale());
    // The close handle stays at a fixed scaled distance from the lower right corner, whatever the
    // centre is.
    m_handles[kClose]->setPosition({int(w) - m, int(h) - m});
    float c[2];
    symmetryToolShared().GetCenter(c);
    float cv[2] = {c[0], c[1]};
    stackToView(cv[0], cv[1]);
    m_handles[kCenter]->setPosition({int(cv[0]), int(cv[1])});
    if (!freeOrRadial()) {
        return;
    }
    if (m_rotatePosition[0] == kUnset) {
        // The first placement uses a quarter of the shorter view side: 150 pixels in a view of 800
        // by 600. placeRotateHandle fills m_rotatePosition, so the read below never sees kUnset.
        placeRotateHandle(cv, 0.25f * std::min(w, h));
    } else {
        // Afterwards the distance from the centre is kept in stack units and only the direction is
        // renewed, so the handle follows the angle and scales with the zoom.
        const float d = std::hypot(m_rotatePosition[0] - c[0], m_rotatePosition[1] - c[1]);
        const float a = document()->radialAngle();
        m_rotatePosition[0] = c[0] + d * std::cos(a);
        m_rotatePosition[1] = c[1] + d * std::sin(a);
    }
    float r[2] = {m_rotatePosition[0], m_rotatePosition[1]};
    stackToView(r[0], r[1]);
    m_handles[kRotate]->setPosition({int(r[0]), int(r[1])});
}

void TpSymmetryToolImpl::showHandles(bool show) {
    if (m_handles[kCenter] == nullptr) {
        return;
    }
    if (!m_linesVisible || m_locked || !show) {
        for (auto& h : m_handles) {
            h->hide();
        }
        return;
    }
    // The centre handle needs some mode to be on, and the rotate handle one that has a direction.
    // The close handle shows even with no mode on, so the tool can still be ended.
    m_handles[kCenter]->setVisible(anyMode());
    m_handles[kRotate]->setVisible(freeOrRadial());
    m_handles[kClose]->show();
}

void TpSymmetryToolImpl::clearLines() {
    m_xLine.clear();
    m_yLine.clear();
    m_freeLine.clear();
    m_spokes.clear();
}

// Recomputes all points in view coordinates. They go stale when the view, centre, angle or modes
// change, which is why refresh calls this each time.
void TpSymmetryToolImpl::rebuildLines() {
    clearLines();
    if (!m_linesVisible || !hasView() || document() == nullptr) {
        return;
    }
    int32_t x0 = 0, y0 = 0, W = 0, H = 0;
    pm().GetCanvasRect(x0, y0, W, H, PaintManager::kCurrent);
    const Symmetry& s = symmetryToolShared();
    float c[2];
    s.GetCenter(c);
    // The lambda takes x and y by value, so stackToView converts copies and the centre can be used
    // again for the next point.
    const auto mapped = [](float x, float y, std::vector<float>& out) {
        stackToView(x, y);
        out.push_back(x);
        out.push_back(y);
    };
    // The X mode's line is horizontal through the centre's y, and the Y mode's line is vertical
    // through its x. Both span the canvas, not the window.
    if (s.IsSymmetryX()) {
        mapped(0, c[1], m_xLine);
        mapped(float(W), c[1], m_xLine);
    }
    if (s.IsSymmetryY()) {
        mapped(c[0], 0, m_yLine);
        mapped(c[0], float(H), m_yLine);
    }
    float vw = 0, vh = 0;
    viewSize(vw, vh);
    float cv[2] = {c[0], c[1]};
    stackToView(cv[0], cv[1]);
    const float theta = viewAngle();
    if (s.IsFree()) {
        // Two opposite rays from the centre give the two ends of one line across the window. A
        // centre outside the window still works, since clipRayToRect widens its box.
        for (float a : {theta, theta + kPi}) {
            const float dir[2] = {std::cos(a), std::sin(a)};
            float hit[2] = {cv[0], cv[1]};
            clipRayToRect(cv, dir, 0, 0, vw, vh, hit);
            m_freeLine.push_back(hit[0]);
            m_freeLine.push_back(hit[1]);
        }
    }
    if (s.IsRadial()) {
        // At least one sector avoids a division by zero. With 8 sectors the spokes are 45 degrees
        // apart, starting at the view angle, and each holds the centre and its end point as four
        // floats.
        const int32_t n = std::max(1, s.GetSectorCount());
        for (int32_t i = 0; i < n; ++i) {
            const float a = theta + float(i) * kTwoPi / float(n);
            const float dir[2] = {std::cos(a), std::sin(a)};
            float hit[2] = {cv[0], cv[1]};
            clipRayToRect(cv, dir, 0, 0, vw, vh, hit);
            m_spokes.push_back({cv[0], cv[1], hit[0], hit[1]});
        }
    }
}

bool TpSymmetryToolImpl::clipRayToRect(const float origin[2], const float direction[2], float x0, float y0, float x1,
                                       float y1, float out[2]) {
    // A box that does not hold the origin grows to it, so the ray always starts inside.
    if (origin[0] < x0) {
        x0 = origin[0] - 0.5f;
    } else if (origin[0] > x1) {
        x1 = origin[0] + 0.5f;
    }
    if (origin[1] < y0) {
        y0 = origin[1] - 0.5f;
    } else if (origin[1] > y1) {
        y1 = origin[1] + 0.5f;
    }
    // The edges run round the box as start and end points. For a box from (0, 0) to (100, 50),
    // origin (20, 10) and direction (1, 0), the left edge gives t = -20 and is behind the ray, the
    // bottom one is parallel, and the right one gives t = 80 and u = 0.8, so the result is (100,
    // 10).
    const float edges[4][4] = {{x0, y0, x0, y1}, {x0, y1, x1, y1}, {x1, y1, x1, y0}, {x1, y0, x0, y0}};
    for (const auto& e : edges) {
        const double ex = double(e[2]) - e[0], ey = double(e[3]) - e[1];
        const double dx = direction[0], dy = direction[1];
        const double denominator = dx * ey - dy * ex;
        // A ray parallel to the edge has no single crossing, and dividing by this value would give
        // unusable numbers.
        if (std::fabs(denominator) < 1e-12) {
            continue;
        }
        const double wx = double(e[0]) - origin[0], wy = double(e[1]) - origin[1];
        const double t = (wx * ey - wy * ex) / denominator;  // along the ray
        const double u = (wx * dy - wy * dx) / denominator;  // along the edge
        if (t >= 0.0 && u >= 0.0 && u <= 1.0) {
            out[0] = float(origin[0] + t * dx);
            out[1] = float(origin[1] + t * dy);
            return true;
        }
    }
    // Here out keeps what the caller put in; rebuildLines presets it with the centre, which would
    // give a line of zero length.
    return false;
}

int32_t TpSymmetryToolImpl::lineCount() const {
    // Free wins over radial if both are set, as in linePoints. Outside radial the answer is 2 even
    // when a line is empty, because index 0 is the X line and index 1 the Y line.
    return symmetryToolShared().IsRadial() && !symmetryToolShared().IsFree() ? int32_t(m_spokes.size()) : 2;
}

void TpSymmetryToolImpl::linePoints(int32_t index, std::vector<float>& points) const {
    const Symmetry& s = symmetryToolShared();
    if (s.IsRadial() && !s.IsFree()) {
        // An index out of range gives an empty list, so a caller whose count is out of date draws
        // nothing.
        points = index >= 0 && size_t(index) < m_spokes.size() ? m_spokes[size_t(index)] : std::vector<float>{};
    } else if (s.IsFree()) {
        // The whole free line is one list, so the index plays no part here.
        points = m_freeLine;
    } else {
        points = index == 0 ? m_xLine : index == 1 ? m_yLine : std::vector<float>{};
    }
}

// ---- centre and rotate handle -------------------------------------------------------------------------------

void TpSymmetryToolImpl::moveCenter(const float viewPoint[2]) {
    float p[2] = {viewPoint[0], viewPoint[1]};
    if (!freeOrRadial()) {
        // In X and Y modes the centre is held to the canvas, so the limit is applied after
        // converting to stack coordinates.
        viewToStack(p[0], p[1]);
        int32_t x0 = 0, y0 = 0, W = 0, H = 0;
        pm().GetCanvasRect(x0, y0, W, H, PaintManager::kCurrent);
        p[0] = std::clamp(p[0], 0.0f, float(W));
        p[1] = std::clamp(p[1], 0.0f, float(H));
    } else {
        // In free and radial modes the centre may leave the canvas but stays inside the window's
        // margin, so its handle remains reachable. The limit is in view pixels and must come
        // before the conversion. The std::max keeps the clamp bounds in order when the window is
        // narrower than two margins.
        if (hasView()) {
            float w = 0, h = 0;
            viewSize(w, h);
            const float m = 50.0f * uiScale();
            p[0] = std::clamp(p[0], m, std::max(m, w - m));
            p[1] = std::clamp(p[1], m, std::max(m, h - m));
        }
        viewToStack(p[0], p[1]);
    }
    const std::string values[2] = {std::to_string(int(p[0])), std::to_string(int(p[1]))};
    showHud(fillIn(u"X, Y: ( %d, %d )", "%d", values, 2));
    // The read-out shows the position with the canvas offset and the record holds it without, so
    // the offset is removed between the two.
    removeCanvasOffset(p[0], p[1]);
    TpSymmetryRecord r;
    r.actionType = TpSymmetryRecord::kCenter;
    r.centerX = p[0];
    r.centerY = p[1];
    r.centerByDefault = false;
    r.sectors = m_sectors;
    r.locked = m_locked;
    r.visible = m_linesVisible;
    submit(r);
}

void TpSymmetryToolImpl::onCenterHandleDoubleTap() {
    TpSymmetryRecord r;
    r.actionType = TpSymmetryRecord::kCenter;
    // Asks for the default centre; no coordinates are filled in because the flag replaces them.
    r.centerByDefault = true;
    r.sectors = m_sectors;
    r.locked = m_locked;
    r.visible = m_linesVisible;
    submit(r);
}

// Corrects by one turn at most, so the input must be less than a turn out of range: -90 degrees
// becomes 270. Exactly one full turn is left as it is, which is why other code tests for both 0
// and kTwoPi.
float TpSymmetryToolImpl::normalizeAngle(float a) {
    if (a < 0.0f) {
        a += kTwoPi;
    } else if (a > kTwoPi) {
        a -= kTwoPi;
    }
    return a;
}

float TpSymmetryToolImpl::snapRadialAngle(float a, int32_t sectors) {
    const double d = double(a) * 180.0 / std::numbers::pi;
    // std::remainder gives the signed distance to the nearest multiple, so one test covers both
    // sides. Quarter turns are tried first and win over the sector steps.
    double r = std::remainder(d, 90.0);
    if (std::fabs(r) <= 2.0) {
        return float((d - r) * std::numbers::pi / 180.0);
    }
    const int32_t n = std::clamp(sectors, kMinSectors, kMaxSectors);
    const int32_t k = n <= 3 ? 4 : 2;
    // The step is half a sector, or a quarter of one for 2 or 3 sectors: 22.5 degrees for 8
    // sectors and 30 for 3. With 8 sectors, 46 degrees is 1 away from 45 and snaps to it, while 50
    // is 5 away and stays.
    r = std::remainder(d, 360.0 / double(k * n));
    if (std::fabs(r) <= 2.0) {
        return float((d - r) * std::numbers::pi / 180.0);
    }
    return a;
}

float TpSymmetryToolImpl::displayedRotation(float a) {
    // Reverses the sign and brings the angle into the half turn either side of zero: 90 degrees
    // shows as -90, and 270 as 90. The near tests avoid a read-out of "-0.0" and show a half turn
    // as 180, not -180.
    float s = a < kPi ? -a : kTwoPi - a;
    if (near(s, 0.0f)) {
        s = 0.0f;
    } else if (near(s, -kPi)) {
        s = kPi;
    }
    return s * 57.29578f;
}

void TpSymmetryToolImpl::onRotateHandleAngle(float angle) {
    // The handle's angle counts only while the user holds it; changes signalled at other times are
    // ignored.
    if (m_grabbed != kRotate || document() == nullptr) {
        return;
    }
    // The view's rotation is taken out first, so the stored angle belongs to the canvas. The
    // quarter turn is then removed so that an upright axis reads as zero, and added back before
    // storing. With no rotation and 8 radial sectors, 136 degrees becomes 46, snaps to 45, shows
    // as -45.0 and is stored as 135.
    float a = normalizeAngle(angle - canvasRotation());
    a = normalizeAngle(a - kHalfPi);
    // Snapping is for radial alone; a free line keeps the exact angle.
    if (symmetryToolShared().IsRadial() && !symmetryToolShared().IsFree()) {
        a = snapRadialAngle(a, symmetryToolShared().GetSectorCount());
    }
    const float next = normalizeAngle(a + kHalfPi);
    char number[32];
    std::snprintf(number, sizeof number, "%.1f", double(displayedRotation(a)));
    const std::string values[1] = {number};
    showHud(fillIn(u"Rotation: %.1f", "%.1f", values, 1) + "\u00b0 ");
    setAngle(next);
    refresh(true);
}

void TpSymmetryToolImpl::moveRotateHandle(const float viewPoint[2]) {
    TpStillDocument* doc = document();
    if (doc == nullptr) {
        return;
    }
    float c[2] = {0, 0};
    doc->symmetryCenter(1, c[0], c[1]);
    // The document holds the centre without the canvas offset, so canvasToView is the right
    // conversion here and stackToView would shift it.
    canvasToView(c[0], c[1]);
    float p[2] = {viewPoint[0], viewPoint[1]};
    // The pen sets only the distance. The point is moved onto the ray of the current view angle,
    // and no margin is kept during a drag.
    keepRotateHandleInView(c, p, false);
    if (m_handles[kRotate] != nullptr) {
        m_handles[kRotate]->setPosition({int(p[0]), int(p[1])});
    }
    viewToStack(p[0], p[1]);
    m_rotatePosition[0] = p[0];
    m_rotatePosition[1] = p[1];
}

void TpSymmetryToolImpl::onRotateHandleDoubleTap() {
    // A quarter turn is the upright default, the same angle viewAngle falls back to.
    setAngle(kHalfPi);
    refresh(true);
}

// Works in view pixels on a point near the line through centre at the view angle. Each axis is
// clamped in turn and the other coordinate recomputed from the slope, so the point slides along
// the line instead of off it. With centre (400, 300), angle 0, a view of 800 by 600 and a margin
// of 50, the point (900, 300) becomes (750, 300).
void TpSymmetryToolImpl::keepRotateHandleInView(const float centre[2], float point[2], bool withMargin) const {
    float w = 0, h = 0;
    viewSize(w, h);
    const float theta = viewAngle();
    const float b = withMargin ? 50.0f * uiScale() : 0.0f;
    const float t = std::tan(theta);
    if (point[0] < b || point[0] > w - b) {
        point[0] = std::clamp(point[0], b, std::max(b, w - b));
        // The tangent is unusable for an upright line, where x says nothing about y, so y is kept.
        if (!near(theta, kHalfPi) && !near(theta, 3.0f * kHalfPi)) {
            point[1] = t * (point[0] - centre[0]) + centre[1];
        }
    }
    if (point[1] < b || point[1] > h - b) {
        point[1] = std::clamp(point[1], b, std::max(b, h - b));
        // For a level line the division by t would be by nearly zero, so x is kept.
        if (!near(theta, 0.0f) && !near(theta, kPi) && !near(theta, kTwoPi)) {
            point[0] = (point[1] - centre[1]) / t + centre[0];
        }
    }
    // The point is rebuilt from its distance and the angle, which removes any sideways offset. The
    // minimum distance comes last and takes precedence over the window limits, so the two handles
    // do not cover each other.
    const float d = std::max(m_minHandleDistance, std::hypot(point[0] - centre[0], point[1] - centre[1]));
    point[0] = centre[0] + d * std::cos(theta);
    point[1] = centre[1] + d * std::sin(theta);
}

// The centre and distance are in view pixels, and the result is stored in stack coordinates. A
// negative distance keeps the present one, or takes a quarter of the shorter side if the handle
// was never placed.
void TpSymmetryToolImpl::placeRotateHandle(const float centre[2], float distance) {
    float w = 0, h = 0;
    viewSize(w, h);
    if (distance < 0.0f) {
        if (m_rotatePosition[0] != kUnset) {
            float r[2] = {m_rotatePosition[0], m_rotatePosition[1]};
            stackToView(r[0], r[1]);
            distance = std::hypot(r[0] - centre[0], r[1] - centre[1]);
        } else {
            distance = 0.25f * std::min(w, h);
        }
    }
    const float theta = viewAngle();
    const float d = std::max(m_minHandleDistance, distance);
    float p[2] = {centre[0] + d * std::cos(theta), centre[1] + d * std::sin(theta)};
    keepRotateHandleInView(centre, p, true);
    viewToStack(p[0], p[1]);
    m_rotatePosition[0] = p[0];
    m_rotatePosition[1] = p[1];
}

float TpSymmetryToolImpl::viewAngle() const {
    TpStillDocument* doc = document();
    if (doc == nullptr) {
        return kHalfPi;
    }
    // The canvas angle plus the view's rotation gives the direction on screen; onRotateHandleAngle
    // subtracts the same rotation on the way back.
    return normalizeAngle(doc->radialAngle() + canvasRotation());
}

// ---- pen ----------------------------------------------------------------------------------------------------

bool TpSymmetryToolImpl::handlePenDown(const TpPenEvent& event) {
    m_grabbed = -1;
    // The first hit wins, so where handles overlap the centre comes before rotate, and rotate
    // before close.
    for (int i = 0; i < 3; ++i) {
        if (m_handles[size_t(i)] != nullptr && m_handles[size_t(i)]->hitTest(event)) {
            m_grabbed = i;
            break;
        }
    }
    if (m_grabbed >= 0) {
        penDown(event);
        return true;
    }
    // A press beside the handles is not consumed. The lines go to half opacity until onPenUp
    // restores them.
    if (m_linesVisible && hasView()) {
        m_lineOpacity = 0.5f;
        TpToolViewServices::current().redrawCanvas();
    }
    return false;
}

bool TpSymmetryToolImpl::handlePenMove(const TpPenEvent& event) {
    if (m_grabbed < 0) {
        return false;
    }
    penMove(event);
    return true;
}

void TpSymmetryToolImpl::penDown(const TpPenEvent& event) {
    pm().SyncCurrentLayer(true, false);
    // Scaled to pixels as in onHandleDragged, which measures its first movement from this point.
    m_lastDrag[0] = event.x * event.pixelScale;
    m_lastDrag[1] = event.y * event.pixelScale;
    m_tapped = false;
    if (m_grabbed < 0 || m_handles[size_t(m_grabbed)] == nullptr) {
        return;
    }
    updateDoubleTap(true);
    TpManipulator* h = m_handles[size_t(m_grabbed)].get();
    // A second tap resets the handle in place of starting a drag. Releasing the grab makes
    // handlePenMove ignore the rest of the gesture, and m_tapped makes penUp skip it.
    if (isDoubleTap()) {
        m_tapped = true;
        m_grabbed = -1;
        clearDoubleTap();
        h->reset();
        return;
    }
    h->penDown(event);
}

void TpSymmetryToolImpl::penMove(const TpPenEvent& event) {
    if (m_grabbed >= 0 && m_handles[size_t(m_grabbed)] != nullptr) {
        m_handles[size_t(m_grabbed)]->penDrag(event);
    }
}

void TpSymmetryToolImpl::penUp(const TpPenEvent& event) {
    if (m_tapped) {
        m_tapped = false;
        return;
    }
    // The grab is cleared before the handle is called, so a repeated pen up finds nothing to
    // release.
    const int32_t grabbed = m_grabbed;
    m_grabbed = -1;
    if (grabbed < 0 || m_handles[size_t(grabbed)] == nullptr) {
        return;
    }
    m_closeRequested = false;
    m_handles[size_t(grabbed)]->penUp(event);
    TpHudReadout::instance().hideHUD();
    // The close handle's click ends the tool, which deletes the handles: only once the handle is done.
    if (m_closeRequested) {
        m_closeRequested = false;
        // The shape tools' bar was cleared with this tool's.
        TpPindleToolManagerServices& tools = TpPindleToolManagerServices::current();
        // Asked before deactivate, so the answer describes the state in which the close handle was
        // clicked.
        const bool shapesActive = tools.isActive(TpToolId::kShapeTools);
        deactivate();
        if (shapesActive) {
            tools.refreshShapeOptions();
        }
    }
}

void TpSymmetryToolImpl::onPenUp(const TpPenEvent& event) {
    if (m_linesVisible && hasView()) {
        m_lineOpacity = 1.0f;
        TpToolViewServices::current().redrawCanvas();
    }
    // The grab is cleared again afterwards because penUp returns early after a double tap.
    penUp(event);
    m_grabbed = -1;
}

void TpSymmetryToolImpl::onHover(const TpPenEvent& event) {
    for (auto& h : m_handles) {
        if (h != nullptr) {
            h->setState(h->hitTest(event) ? 1 : 0);
        }
    }
}

void TpSymmetryToolImpl::onHandlePressed(const TpPenEvent& event) {
    (void)event;
    if (m_grabbed == kRotate) {
        float c[2];
        symmetryToolShared().GetCenter(c);
        stackToView(c[0], c[1]);
        // The handle measures its angle round a pivot in view coordinates, so the pivot is renewed
        // at each press in case the centre or the view has moved.
        static_cast<TpRotateManipulator*>(m_handles[kRotate].get())->setPivot(c[0], c[1]);
    }
}

void TpSymmetryToolImpl::onHandleDragged(const TpPenEvent& event) {
    const float p[2] = {event.x * event.pixelScale, event.y * event.pixelScale};
    // Movement under one pixel on both axes is ignored. The comparison is with the last accepted
    // point, so a slow drag still adds up and gets through.
    if (std::fabs(p[0] - m_lastDrag[0]) < 1.0f && std::fabs(p[1] - m_lastDrag[1]) < 1.0f) {
        return;
    }
    m_lastDrag[0] = p[0];
    m_lastDrag[1] = p[1];
    if (m_grabbed == kCenter) {
        moveCenter(p);
    } else if (m_grabbed == kRotate) {
        moveRotateHandle(p);
    }
}

// Only leaves a note for penUp, since ending the tool here would destroy the handle while it is
// still signalling.
void TpSymmetryToolImpl::onCloseClicked() { m_closeRequested = true; }

void TpSymmetryToolImpl::onViewResized() {
    if (!isActive()) {
        return;
    }
    refresh(true);
    if (m_linesVisible) {
        m_lineOpacity = 1.0f;
    }
}

void TpSymmetryToolImpl::onViewReset() {
    // Goes through both requests so that handles, lines and connections are set up anew for the
    // reset view. The modes carry over in the m_saved flags that deactivateNow writes and activate
    // reads.
    if (isActive()) {
        deactivate();
        activate();
    }
}

void TpSymmetryToolImpl::resetPreferences(int flags) {
    // Other preference groups use other bits and leave the sector count alone.
    if ((flags & 8) == 0) {
        return;
    }
    omUserPreference::resetByName(u"Radial Symmetry Sections");
    m_sectors = std::clamp(m_sectors, kMinSectors, kMaxSectors);
    symmetryToolShared().SetSectorCount(m_sectors);
    m_options->preferencesReset(flags);
}

// ---- helpers ------------------------------------------------------------------------------------------------

bool TpSymmetryToolImpl::hasView() const {
    int32_t w = 0, h = 0;
    TpToolViewServices::current().canvasWindowSize(w, h);
    return w > 0 && h > 0;
}

void TpSymmetryToolImpl::viewSize(float& width, float& height) const {
    int32_t w = 0, h = 0;
    TpToolViewServices::current().canvasWindowSize(w, h);
    width = float(w);
    height = float(h);
}

void TpSymmetryToolImpl::viewToStack(float& x, float& y) {
    // The order is the exact reverse of stackToView: the offset is in canvas units, so it can be
    // added only after leaving view coordinates.
    viewToCanvas(x, y);
    addCanvasOffset(x, y);
}

void TpSymmetryToolImpl::stackToView(float& x, float& y) {
    removeCanvasOffset(x, y);
    canvasToView(x, y);
}

bool TpSymmetryToolImpl::anyMode() const {
    const Symmetry& s = symmetryToolShared();
    return s.IsSymmetryX() || s.IsSymmetryY() || s.IsFree() || s.IsRadial();
}

bool TpSymmetryToolImpl::freeOrRadial() const {
    return symmetryToolShared().IsFree() || symmetryToolShared().IsRadial();
}

// ---- installation -------------------------------------------------------------------------------------------

namespace {
// Gives the tool manager a plain function that creates the tool; the constructor then registers
// the new object itself.
omTool* makeSymmetryTool(TpPindleToolManager& manager) { return new TpSymmetryToolImpl(&manager); }
}  // namespace

void installSymmetryTool() { TpPindleToolManager::setToolMaker(TpToolId::kSymmetry, &makeSymmetryTool); }
