/*
 * Runs selecting and transforming as one tool by driving two others: the selection tool while
 * m_delegateMode is 0 and the layer transform tool while it is 1. activate picks the starting
 * delegate from the mask and the chosen layers, setDelegateMode swaps delegates in mid use, and
 * deactivate stops the running one and gives the selection tool its earlier shape mode back. Hooks
 * set in the constructor let lower libraries ask for layer mode or hand control back. Undo group
 * ids noted along the way allow a selection and its transform to be joined into one step.
 */
#include "Tools/Selection/QuickTransformTool.h"

#include "Commands/Undo/LayerPaneController.h"
#include "Commands/Undo/Undo.h"
#include "Image/Masks/MaskImage.h"
#include "Image/Smart/SmartImage.h"
#include "PaintManager/Manager/PaintManager.h"
#include "Tools/Framework/PindleToolManager.h"
#include "Tools/Framework/ToolViewServices.h"
#include "Tools/Selection/SelectNew.h"
#include "Tools/Selection/SelectOptions.h"
#include "Tools/Transform/SelectionLift.h"
#include "Tools/Transform/TransformLayerTool.h"

namespace {

TpQuickTransformLayerTool* g_instance = nullptr;
constexpr int32_t kNotAllowedCursor = 33;

omTool* makeTool(TpPindleToolManager& manager) { return new TpQuickTransformLayerTool(&manager); }

bool maskHoldsSelection() { return MaskImageManager::instance()->hasSelection(); }

// Exactly one layer chosen in the layer pane (the current one without a pane).
bool singleLayerSelected() {
    TpLayerPaneController* pane = TpLayerPaneController::instance();
    if (pane == nullptr) {
        return PaintManager::Instance().GetCurrentLayerIndex(PaintManager::kCurrent) >= 0;
    }
    return pane->getSelectedLayers().size() == 1;
}

void layerModeRequest() {
    if (g_instance != nullptr) {
        g_instance->useLayerMode();
    }
}

// Returns control from the transform to the selection step through setDelegateMode(0). While the
// tool is inactive it does nothing, so a late call cannot start a delegate.
void handBack() {
    if (g_instance == nullptr || !g_instance->isActive()) {
        return;
    }
    if (TpSelectNew* select = TpSelectNew::instance()) {
        select->setTransformMode(true);
    }
    g_instance->setDelegateMode(0);
}

om::RefPtr<ilImage> selectedPixels(int32_t& x, int32_t& y) {
    TpSelectNew* select = TpSelectNew::instance();
    return select != nullptr ? select->selectedPixels(x, y) : om::RefPtr<ilImage>();
}

void resetMask() {
    if (TpSelectNew* select = TpSelectNew::instance()) {
        // A step of its own, so that undo brings the mask back with the selection layer.
        select->deselect();
    }
}

void maskChanged() {
    if (TpSelectNew* select = TpSelectNew::instance()) {
        select->syncSelectionLayer();
    }
}

}  // namespace

TpQuickTransformLayerTool::TpQuickTransformLayerTool(omToolManager* manager) : TpTool(manager, false) {
    g_instance = this;
    TpPindleToolManager::setLayerModeRequest(&layerModeRequest);
    selectionLift.selectedPixels = &selectedPixels;
    // The :: is needed because the member function resetMask would otherwise be found first and
    // hide the free function.
    selectionLift.resetMask = &::resetMask;
    selectionLift.maskChanged = &maskChanged;
    selectionLift.handBack = &handBack;
}

TpQuickTransformLayerTool::~TpQuickTransformLayerTool() {
    // An older instance destroyed after a newer one was built must leave the newer one's hooks in
    // place.
    if (g_instance == this) {
        g_instance = nullptr;
        TpPindleToolManager::setLayerModeRequest(nullptr);
        selectionLift = TpSelectionLift{};
    }
}

TpQuickTransformLayerTool* TpQuickTransformLayerTool::instance() { return g_instance; }

void TpQuickTransformLayerTool::install() {
    TpPindleToolManager::setToolMaker(TpToolId::kQuickTransform, &makeTool);
}

TpSelectNew* TpQuickTransformLayerTool::selectTool() const {
    return dynamic_cast<TpSelectNew*>(toolManager()->getTool(TpToolId::kSelectNew));
}

TpTransformLayerToolImpl* TpQuickTransformLayerTool::transformTool() const {
    return dynamic_cast<TpTransformLayerToolImpl*>(toolManager()->getTool(TpToolId::kTransformLayer));
}

// Gives -1 when there is no manager or no group. Callers compare ids taken before and after an
// operation to learn which groups it added.
int32_t TpQuickTransformLayerTool::lastGroupId() {
    omUndo::Manager* undo = omUndo::currentManager();
    omUndo::Group* last = undo != nullptr ? undo->groupAt(-1) : nullptr;
    return last != nullptr ? last->id() : -1;
}

// Returns false, with nothing changed yet, when either delegate is missing. Layers that cannot be
// edited are not a failure: the tool still becomes active, starts no delegate and shows the
// not-allowed cursor.
bool TpQuickTransformLayerTool::activate() {
    TpSelectNew* select = selectTool();
    TpTransformLayerToolImpl* transform = transformTool();
    if (select == nullptr || transform == nullptr) {
        return false;
    }
    setActive(true);
    // The selection tool's own shape mode is put aside here and deactivate puts it back;
    // m_ownShapeMode carries this tool's choice from one activation to the next.
    m_savedShapeMode = select->shapeMode();
    select->selectShapeMode(m_ownShapeMode);
    if (m_layerModeRequested) {
        select->selectShapeMode(EntireLayer);
        m_delegateMode = 1;
        select->setTransformMode(true);
        transform->setFromQuickTransform(false);
        refreshOptions();
        setToolPaneState(true);
        select->optionsController()->showShapeMode(EntireLayer);
        if (transform->canEditSelectedLayers()) {
            transform->startTransformTool();
        } else {
            TpToolViewServices::current().setCursorId(kNotAllowedCursor);
        }
        return true;
    }
    // onUndo measures against this id. The layer mode branch returns earlier, so there the id
    // stays at -1.
    m_activationGroupId = lastGroupId();
    select->setTransformMode(true);
    transform->setFromQuickTransform(true);
    if (singleLayerSelected() && canEditSelectedLayers()) {
        if (maskHoldsSelection()) {
            m_delegateMode = 1;
            transform->startTransformTool();
        } else {
            m_delegateMode = 0;
            select->connectAndBegin();
        }
        refreshOptions();
        setToolPaneState(true);
        return true;
    }
    // No delegate is started here, but suspend, resume and deactivate branch on the mode, so it is
    // still chosen from the mask.
    m_delegateMode = maskHoldsSelection() ? 1 : 0;
    refreshOptions();
    setToolPaneState(true);
    TpToolViewServices::current().setCursorId(kNotAllowedCursor);
    return true;
}

bool TpQuickTransformLayerTool::deactivate() {
    TpSelectNew* select = selectTool();
    TpTransformLayerToolImpl* transform = transformTool();
    m_activationGroupId = -1;
    if (transform != nullptr) {
        // The flag goes first: ending the transform here must not hand back to the selection step.
        transform->setFromQuickTransform(false);
        if (m_delegateMode == 1) {
            transform->stopTransformTool();
        }
    }
    if (select != nullptr) {
        if (m_delegateMode == 0) {
            select->finishAndRelease();
        }
        // The shape in use has to be read before the saved one is put back, or the choice made in
        // this tool would be lost.
        m_ownShapeMode = select->shapeMode();
        select->selectShapeMode(m_savedShapeMode);
        select->setTransformMode(false);
    }
    m_layerModeGroupId = -1;
    hideOptions();
    setToolPaneState(false);
    setActive(false);
    return true;
}

bool TpQuickTransformLayerTool::suspend() {
    if (m_delegateMode == 1) {
        if (TpTransformLayerToolImpl* transform = transformTool()) transform->suspend();
    } else if (TpSelectNew* select = selectTool()) {
        select->suspend();
    }
    return true;
}

bool TpQuickTransformLayerTool::resume() {
    TpTool* delegate = nullptr;
    if (m_delegateMode == 1) {
        delegate = transformTool();
    } else {
        delegate = selectTool();
    }
    if (delegate != nullptr) {
        delegate->resume();
        delegate->setToolPaneState(false);
    }
    setToolPaneState(true);
    return true;
}

void TpQuickTransformLayerTool::setDelegateMode(int32_t mode) {
    if (mode == m_delegateMode) {
        return;
    }
    TpSelectNew* select = selectTool();
    TpTransformLayerToolImpl* transform = transformTool();
    if (select == nullptr || transform == nullptr) {
        return;
    }
    if (m_delegateMode == 1) {
        transform->stopTransformTool();
        omUndo::Manager* undo = omUndo::currentManager();
        // Read after stopTransformTool, so that groups made while stopping count too. With
        // m_layerModeGroupId 12 and a last id of 14, groups 12 to 14 are joined; with the last id
        // still 12 nothing is.
        const int32_t last = lastGroupId();
        if (m_layerModeGroupId >= 0 && undo != nullptr && last > m_layerModeGroupId) {
            undo->associateGroups(m_layerModeGroupId, last);
        }
        m_layerModeGroupId = -1;
        m_delegateMode = mode;
        select->setTransformMode(true);
        select->connectAndBegin();
        return;
    }
    select->finishAndRelease();
    select->setTransformMode(true);
    // Taken after finishAndRelease, so that a group recorded by finishing the selection is the one
    // the transform is later joined to.
    m_layerModeGroupId = lastGroupId();
    m_delegateMode = mode;
    transform->startTransformTool();
}

// When the tool is current it is restarted in place, with the flag raised before activate reads
// it. When another tool is current, just the flag is set and the next activation picks it up.
void TpQuickTransformLayerTool::useLayerMode() {
    if (m_layerModeRequested) {
        return;
    }
    if (toolManager()->currentTool() == this) {
        // Lasts across both calls below: hideOptions leaves the flag alone and refreshOptions, run
        // by activate, lowers it, so the options bar is neither cleared nor rebuilt.
        m_suppressOptions = true;
        deactivate();
        m_layerModeRequested = true;
        activate();
        return;
    }
    m_layerModeRequested = true;
}

void TpQuickTransformLayerTool::useSelectionMode() {
    if (!m_layerModeRequested) {
        return;
    }
    m_layerModeRequested = false;
    m_suppressOptions = true;
    // Passing through the brush ends this tool and starts it again, so that activate runs with the
    // layer mode flag lowered.
    toolManager()->setCurrentTool(TpToolId::kBrush);
    toolManager()->setCurrentTool(TpToolId::kQuickTransform);
}

void TpQuickTransformLayerTool::onUndo() {
    omUndo::Manager* undo = omUndo::currentManager();
    omUndo::Group* current = undo != nullptr ? undo->currentGroup() : nullptr;
    // With an activation id of 7, a current group of id 8 or lower switches to the brush, while 9
    // keeps this tool.
    if (current != nullptr && m_activationGroupId + 1 >= current->id()) {
        toolManager()->setCurrentTool(TpToolId::kBrush);
    }
}

void TpQuickTransformLayerTool::clear() {
    TpTransformLayerToolImpl* transform = transformTool();
    if (m_delegateMode != 1 || transform == nullptr) {
        return;
    }
    // The pixels and the mask go as one step.
    const int32_t before = lastGroupId();
    transform->clearSelectedPixels();
    const int32_t last = lastGroupId();
    // With before at 20 and two new groups, 21 and 22 are joined. A single new group gives a last
    // id of 21, which is not above 21, so there is nothing to join.
    if (omUndo::Manager* undo = omUndo::currentManager(); undo != nullptr && last > before + 1) {
        undo->associateGroups(before + 1, last);
    }
}

void TpQuickTransformLayerTool::refreshOptions() {
    if (!m_suppressOptions) {
        if (TpSelectNew* select = selectTool()) {
            select->optionsController()->buildBar();
        }
    }
    m_suppressOptions = false;
}

void TpQuickTransformLayerTool::hideOptions() {
    if (!m_suppressOptions) {
        if (TpSelectNew* select = selectTool()) {
            select->optionsController()->clearBar();
        }
    }
}

void TpQuickTransformLayerTool::resetMask() {
    if (TpTransformLayerToolImpl* transform = transformTool()) {
        transform->resetSelectionMask();
    }
}

om::RefPtr<ilImage> TpQuickTransformLayerTool::renderLayerPreview() {
    TpTransformLayerToolImpl* transform = transformTool();
    return transform != nullptr ? transform->renderTransformedLayer() : om::RefPtr<ilImage>();
}
