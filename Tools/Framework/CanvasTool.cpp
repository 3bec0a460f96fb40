/*
 * Implements what canvas tools share: feeding pen samples to an optional coalescer, checking
 * whether layers may be changed, timing double taps, constraining points and redrawing a moving
 * item. Samples enter through the feed methods and come back as penDown, penMove and penUp through
 * the connections made in the constructor. The layer checks read PaintManager and the layer pane
 * afresh on each call. The double-tap clock and the last invalidated rectangle are shared by all
 * tools, while tap times and the diagonal anchor belong to each tool.
 */
#include "Tools/Framework/CanvasTool.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "Canvas/Render/LayerStackView.h"
#include "Commands/Undo/LayerPaneController.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolOptionsPanel.h"
#include "Tools/Framework/ToolViewServices.h"

namespace {

constexpr uint32_t kTextLayerFlag = 0x4;
constexpr double kDoubleTapSeconds = 0.4;

double systemSeconds() {
    // The tick counter: whole seconds of the millisecond count plus the remaining milliseconds.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    // The steady clock never runs backwards, so a change of the system time cannot fake or hide a
    // double tap.
    return static_cast<double>(ms / 1000) + static_cast<double>(ms % 1000) / 1000.0;
}

// Null means systemSeconds is used.
TpTool::Clock g_clock = nullptr;

// The rectangle of the last invalidate of any tool.
struct InvalidateState {
    bool first = true;
    ilTile previous{0, 0, 0, 0, 0, 1};
};
InvalidateState& invalidateState() {
    static InvalidateState state;
    return state;
}

// The layer pane's selection; a program without a layer pane has the current layer selected alone.
std::vector<int64_t> selectedLayers() {
    if (TpLayerPaneController* pane = TpLayerPaneController::instance()) {
        return pane->getSelectedLayers();
    }
    PaintManager& pm = PaintManager::Instance();
    const int32_t layer = pm.GetCurrentLayerIndex(PaintManager::kCurrent);
    const int64_t handle = pm.GetLayerHandle(layer, PaintManager::kCurrent, true);
    // A missing current layer gives an empty selection, which both layer checks refuse when a
    // stack is current.
    if (layer < 0 || handle < 0) {
        return {};
    }
    return {handle};
}

}  // namespace

TpTool::TpTool(omToolManager* manager, bool withCoalescer) : omTool(manager) {
    if (withCoalescer) {
        m_coalescer = std::make_unique<EventCompressHelper>(0.01);
        omRTB::connect(m_coalescer->penDownCallbacks, this, &TpTool::penDown);
        omRTB::connect(m_coalescer->penMoveCallbacks, this, &TpTool::penMove);
        omRTB::connect(m_coalescer->penUpCallbacks, this, &TpTool::penUp);
    }
}

TpTool::~TpTool() {
    if (m_coalescer != nullptr) {
        // The lists hold this object as their target, so it is taken out of them before the
        // coalescer goes.
        m_coalescer->penDownCallbacks.disconnectObject(this);
        m_coalescer->penMoveCallbacks.disconnectObject(this);
        m_coalescer->penUpCallbacks.disconnectObject(this);
        m_coalescer.reset();
    }
}

void TpTool::feedPenDown(const TpPenEvent& event) {
    // A tool built without a coalescer ignores fed samples; the same holds for moves and ups.
    if (m_coalescer != nullptr) {
        m_coalescer->pushDown(event);
    }
}

void TpTool::feedPenMove(const TpPenEvent& event) {
    if (m_coalescer != nullptr) {
        m_coalescer->pushMove(event);
    }
}

void TpTool::feedPenUp(const TpPenEvent& event) {
    if (m_coalescer != nullptr) {
        m_coalescer->pushUp(event);
    }
}

bool TpTool::canPaintOnCurrentLayer() const {
    PaintManager& pm = PaintManager::Instance();
    // Without a current layer stack the selection is not consulted and the current layer alone
    // decides.
    if (pm.GetCurrentLayerStackIndex() != PaintManager::kNone) {
        if (selectedLayers().size() != 1) {
            return false;
        }
    }
    const int32_t layer = pm.GetCurrentLayerIndex(PaintManager::kCurrent);
    const int64_t handle = pm.GetLayerHandle(layer, PaintManager::kCurrent, true);
    return !pm.IsLayerLocked(layer, PaintManager::kCurrent) && pm.IsLayerVisible(layer, PaintManager::kCurrent) &&
           (pm.GetLayerFlags(handle, PaintManager::kCurrent) & kTextLayerFlag) == 0 &&
           !pm.IsLayerGroup(handle, PaintManager::kCurrent);
}

bool TpTool::canEditSelectedLayers() const {
    PaintManager& pm = PaintManager::Instance();
    if (pm.GetCurrentLayerStackIndex() != PaintManager::kNone) {
        const std::vector<int64_t> selected = selectedLayers();
        if (selected.empty()) {
            return false;
        }
        // Selected layers are tested for locks only; visibility is asked of the current layer
        // alone, at the end.
        for (int64_t handle : selected) {
            if (pm.IsLayerLockedByHandle(handle, PaintManager::kCurrent)) {
                return false;
            }
            if (pm.IsLayerGroup(handle, PaintManager::kCurrent)) {
                int32_t index = -1, stack = PaintManager::kCurrent;
                // FindLayer fills in index and stack. A negative result means the group was not
                // found, and its lock test is skipped.
                if (pm.FindLayer(handle, index, stack) >= 0 &&
                    pm.GroupHasLockedLayer(index, stack, true)) {
                    return false;
                }
            }
        }
    }
    const int32_t layer = pm.GetCurrentLayerIndex(PaintManager::kCurrent);
    return !pm.IsLayerLocked(layer, PaintManager::kCurrent) && pm.IsLayerVisible(layer, PaintManager::kCurrent);
}

void TpTool::updateDoubleTap(bool isPress) {
    const double now = g_clock != nullptr ? g_clock() : systemSeconds();
    double& last = isPress ? m_lastPressTime : m_lastReleaseTime;
    // Presses and releases keep separate times, and 0 means none yet. The time is renewed on each
    // call, so presses at 10.0, 10.3 and 10.6 s make both the second and the third a double tap.
    m_doubleTap = last > 0.0 && now - last < kDoubleTapSeconds;
    last = now;
}

void TpTool::constrainToDiagonal(float point[2]) const {
    const float dx = point[0] - m_diagonalAnchor[0];
    const float dy = point[1] - m_diagonalAnchor[1];
    // The larger distance is used on both axes. With the anchor at (10, 10), the point (14, 3) has
    // distances 4 and 7 and moves to (17, 3). A coordinate equal to the anchor's counts as the
    // positive side.
    const float d = std::max(std::fabs(dx), std::fabs(dy));
    point[0] = m_diagonalAnchor[0] + (point[0] < m_diagonalAnchor[0] ? -d : d);
    point[1] = m_diagonalAnchor[1] + (point[1] < m_diagonalAnchor[1] ? -d : d);
}

void TpTool::constrainToAxis(const TpPenEvent& event, const float anchor[2], float out[2]) {
    const float x = event.x * event.pixelScale;
    const float y = event.y * event.pixelScale;
    out[0] = x;
    out[1] = y;
    if ((event.modifiers & TpPenModifier::kShift) == 0) {
        return;
    }
    // The axis with the larger movement stays free: with the anchor at (100, 100), a sample at
    // (130, 110) becomes (130, 100).
    if (std::fabs(x - anchor[0]) > std::fabs(y - anchor[1])) {
        out[1] = anchor[1];
    } else {
        out[0] = anchor[0];
    }
}

void TpTool::invalidate(const ilTile& rect) {
    InvalidateState& state = invalidateState();
    // There is no earlier rectangle to join yet, so the whole canvas is redrawn.
    if (state.first) {
        state.first = false;
        TpToolViewServices::current().redrawCanvas();
    } else {
        const ilTile u = ilTile::unionBox(rect, state.previous);
        // Three pixels are added on each side, hence 6 on each size. If the old item spans x 10 to
        // 30 and the new one 15 to 35, the union starts at 10 with width 25 and the box at 7 with
        // width 31.
        const ilTile box{u.x - 3, u.y - 3, 0, u.nx + 6, u.ny + 6, 1};
        // The stack's host cookie is opaque here (a test's stack may carry anything): the view comes
        // from the view controller, typed.
        TpToolViewServices::current().invalidateCanvas(box);
    }
    // The rectangle is kept without its margin, so the margin does not grow from call to call.
    state.previous = rect;
}

void TpTool::resetInvalidateState() { invalidateState() = InvalidateState(); }

void TpTool::setClock(Clock clock) { g_clock = clock; }

void TpTool::setToolPaneState(bool active) const {
    if (TpToolPaneController* pane = TpToolPaneController::instance()) {
        pane->toolStateChanged(id(), active);
    }
}

void TpTool::setModeIndicator(const omString::IString& image) { TpToolViewServices::current().setModeIndicator(image); }

// The cast is unchecked: the manager given to the constructor must be a TpPindleToolManager.
TpPindleToolManager* TpTool::pindleToolManager() const { return static_cast<TpPindleToolManager*>(toolManager()); }
