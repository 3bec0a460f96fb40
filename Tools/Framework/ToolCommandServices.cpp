/*
 * Answers the commands' questions and requests by passing them to the tool manager that is current
 * at the moment of the call. Nothing is cached between calls, so a manager that comes or goes is
 * noticed at once. Without one, requests do nothing and queries return false, -1 or null; the
 * companion list and the symmetry flags do not depend on a manager. Guide, shape and symmetry
 * tools are looked up by id and reached through a cast to the interface the command needs.
 */
#include "Tools/Framework/ToolCommandServices.h"

#include "Commands/Actions/SymmetryTool.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Tools/Framework/GroupedTools.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/SymmetryOverlay.h"

// The cast gives null both when no manager exists and when the current one is of another type, so
// callers have one case to test.
TpPindleToolManager* TpToolManagerCommandServices::manager() {
    return dynamic_cast<TpPindleToolManager*>(TpCanvasToolManager::current());
}

// Narrows the registry's omTool to TpTool; null also when the id is unknown or the tool derives
// from omTool alone.
TpTool* TpToolManagerCommandServices::canvasTool(int32_t toolId) {
    TpPindleToolManager* m = manager();
    return m != nullptr ? dynamic_cast<TpTool*>(m->getTool(toolId)) : nullptr;
}

bool TpToolManagerCommandServices::hasTool(int32_t toolId) {
    TpPindleToolManager* m = manager();
    return m != nullptr && m->getTool(toolId) != nullptr;
}

int32_t TpToolManagerCommandServices::currentToolId() {
    TpPindleToolManager* m = manager();
    // -1 stands for no manager.
    return m != nullptr ? m->currentToolId() : -1;
}

void TpToolManagerCommandServices::setCurrentTool(int32_t toolId) {
    if (TpPindleToolManager* m = manager())
        m->setCurrentTool(toolId);
}

void TpToolManagerCommandServices::activateBrushTool() {
    if (TpPindleToolManager* m = manager())
        m->activateBrushTool();
}

void TpToolManagerCommandServices::activateBrushOrFillTool() {
    if (TpPindleToolManager* m = manager())
        m->activateBrushUnlessFill();
}

void TpToolManagerCommandServices::beginTemporaryTool(int32_t toolId) {
    if (TpPindleToolManager* m = manager())
        m->beginTemporaryTool(toolId);
}

void TpToolManagerCommandServices::endTemporaryTool() {
    if (TpPindleToolManager* m = manager())
        m->endTemporaryTool();
}

void TpToolManagerCommandServices::suspendStrokeModifiers() {
    if (TpPindleToolManager* m = manager())
        m->suspendStrokeModifiers();
}

// Static in the manager class, so the answer does not need a manager to exist.
std::vector<int32_t> TpToolManagerCommandServices::companionStrokeModifiers(int32_t toolId) {
    return TpPindleToolManager::companionStrokeModifiers(toolId);
}

void TpToolManagerCommandServices::closeOverlayTools() {
    if (TpPindleToolManager* m = manager())
        m->closeOverlayTools();
}

void TpToolManagerCommandServices::finishPendingOperations(bool commit) {
    if (TpPindleToolManager* m = manager())
        m->finishPendingOperations(commit);
}

void TpToolManagerCommandServices::finishToolOperations(bool commit) {
    // The explicit false is the only difference from finishPendingOperations above, which leaves
    // the second argument at its default.
    if (TpPindleToolManager* m = manager())
        m->finishPendingOperations(commit, false);
}

bool TpToolManagerCommandServices::commitPendingOperations() {
    TpPindleToolManager* m = manager();
    // False without a manager, the same answer as when the manager itself returns false.
    return m != nullptr && m->commitPendingOperations();
}

void TpToolManagerCommandServices::refreshHover() {
    if (TpPindleToolManager* m = manager())
        m->refreshHover();
}

void TpToolManagerCommandServices::beginNoPressure() {
    if (TpPindleToolManager* m = manager())
        m->beginNoPressure();
}

void TpToolManagerCommandServices::endNoPressure() {
    if (TpPindleToolManager* m = manager())
        m->endNoPressure();
}

bool TpToolManagerCommandServices::isTransformLayerCurrent() {
    TpPindleToolManager* m = manager();
    return m != nullptr && m->isTransformLayerCurrent();
}

bool TpToolManagerCommandServices::isWarpCurrent() {
    TpPindleToolManager* m = manager();
    return m != nullptr && m->isWarpCurrent();
}

bool TpToolManagerCommandServices::isActive(int32_t toolId) {
    TpPindleToolManager* m = manager();
    const omTool* tool = m != nullptr ? m->getTool(toolId) : nullptr;
    // Reads the tool's own active flag, not whether it is the current tool. A tool whose activate
    // leaves the flag alone, such as the scroll tool, does not become active here by being
    // activated.
    return tool != nullptr && tool->isActive();
}

// Activates the tool directly, past setCurrentTool: the current and previous tools stay as they
// are and toolChangedCallbacks is not emitted. That suits tools that run beside the current one.
void TpToolManagerCommandServices::activate(int32_t toolId, bool flag) {
    (void)flag;
    TpPindleToolManager* m = manager();
    if (omTool* tool = m != nullptr ? m->getTool(toolId) : nullptr)
        tool->activate();
}

void TpToolManagerCommandServices::deactivate(int32_t toolId) {
    TpPindleToolManager* m = manager();
    if (omTool* tool = m != nullptr ? m->getTool(toolId) : nullptr)
        tool->deactivate();
}

void TpToolManagerCommandServices::suspend(int32_t toolId) {
    TpPindleToolManager* m = manager();
    // Unless the tool overrides suspend, this is the same as deactivate.
    if (omTool* tool = m != nullptr ? m->getTool(toolId) : nullptr)
        tool->suspend();
}

// A tool is ready while it is the current or the temporary tool: the eyedropper is active only while
// its pick runs, and a pick left behind by another tool is not one the commands may end.
bool TpToolManagerCommandServices::isActiveAndReady(int32_t toolId) {
    TpPindleToolManager* m = manager();
    const omTool* tool = m != nullptr ? m->getTool(toolId) : nullptr;
    // A tool that was found implies a manager, so m needs no test of its own here.
    return tool != nullptr && tool->isActive() && (m->currentTool() == tool || m->temporaryTool() == tool);
}

void TpToolManagerCommandServices::finishOperation(int32_t toolId, bool commit) {
    // finishOperation is reached through TpTool, hence canvasTool rather than the plain registry
    // lookup used above.
    if (TpTool* tool = canvasTool(toolId))
        tool->finishOperation(commit);
}

void TpToolManagerCommandServices::setGuideMode(int32_t mode) {
    TpPindleToolManager* m = manager();
    // The selector's class lives in a library above this one, so it is reached by casting the
    // registered tool to the small interface. A tool 34 that does not implement it makes the call
    // a no-op.
    if (auto* selector = m != nullptr ? dynamic_cast<TpGuideSelection*>(m->getTool(TpToolId::kGuideTools)) : nullptr)
        selector->selectGuideForced(mode);
}

namespace {
// The cast must name the exact template instance the shape group is built from; any other instance
// yields null and the shape commands would silently do nothing.
TpGroupedTools<TpGroupedToolOptionsController>* shapeGroup(TpPindleToolManager* m) {
    return m != nullptr ? dynamic_cast<TpGroupedTools<TpGroupedToolOptionsController>*>(m->getTool(TpToolId::kShapeTools))
                        : nullptr;
}
}  // namespace

void TpToolManagerCommandServices::setShape(int32_t shape) {
    if (shape < 0 || shape > 3) {
        return;
    }
    if (auto* group = shapeGroup(manager())) {
        // The member ids follow kLine without gaps, so the index is simply added: shape 2, the
        // oval, chooses kLine + 2. The range check above keeps other tools' ids out.
        group->chooseMember(TpToolId::kLine + shape);
    }
}

void TpToolManagerCommandServices::refreshShapeOptions() {
    if (auto* group = shapeGroup(manager())) {
        group->refreshOptions();
    }
}

bool TpToolManagerCommandServices::symmetryMode(TpSymmetryMode mode) {
    // Read from the paint manager's symmetry, so the answer holds whether or not the symmetry tool
    // is registered or active.
    const Symmetry& s = PaintManager::Instance().GetSymmetry();
    switch (mode) {
    case TpSymmetryMode::X:
        return s.IsSymmetryX();
    case TpSymmetryMode::Y:
        return s.IsSymmetryY();
    case TpSymmetryMode::Radial:
        return s.IsRadial();
    case TpSymmetryMode::Free:
        return s.IsFree();
    }
    return false;
}

void TpToolManagerCommandServices::setSymmetryMode(TpSymmetryMode mode, bool on) {
    TpPindleToolManager* m = manager();
    omTool* tool = m != nullptr ? m->getTool(TpToolId::kSymmetry) : nullptr;
    // A cross cast from omTool to the interface the tool implements beside it. Casting null gives
    // null, so one test covers a missing manager, a missing tool and a tool of another kind.
    auto* overlay = dynamic_cast<TpSymmetryOverlay*>(tool);
    if (overlay == nullptr) {
        return;
    }
    // An inactive tool only notes the flag for its next activation; the shared setting that
    // symmetryMode reads is not written here.
    if (!tool->isActive()) {
        switch (mode) {
        case TpSymmetryMode::X:
            overlay->setXFlag(on);
            break;
        case TpSymmetryMode::Y:
            overlay->setYFlag(on);
            break;
        case TpSymmetryMode::Radial:
            overlay->setRadialFlag(on);
            break;
        case TpSymmetryMode::Free:
            overlay->setFreeFlag(on);
            break;
        }
        return;
    }
    // An active tool is switched through the command-side instance instead, which may be absent;
    // then the request is dropped.
    TpSymmetryTool* symmetry = TpSymmetryTool::instance();
    if (symmetry == nullptr) {
        return;
    }
    switch (mode) {
    case TpSymmetryMode::X:
        symmetry->setSymmetryX(on);
        break;
    case TpSymmetryMode::Y:
        symmetry->setSymmetryY(on);
        break;
    case TpSymmetryMode::Radial:
        symmetry->setRadial(on);
        break;
    case TpSymmetryMode::Free:
        symmetry->setFree(on);
        break;
    }
}

void TpToolManagerCommandServices::refreshSymmetryHandles() {
    TpPindleToolManager* m = manager();
    omTool* tool = m != nullptr ? m->getTool(TpToolId::kSymmetry) : nullptr;
    // An inactive tool is left alone. The tool test may follow the overlay test because a non-null
    // overlay can only come from a non-null tool.
    if (auto* overlay = dynamic_cast<TpSymmetryOverlay*>(tool); overlay != nullptr && tool->isActive())
        overlay->refresh(true);
}
