/*
 * Supplies the base document's built-in answers by forwarding layer, view and undo calls to the
 * paint manager and the current undo manager. Only the resolution is kept in the document itself.
 */
#include "Commands/CommandManager/PindleDocument.h"

#include "Commands/Undo/Undo.h"
#include "PaintManager/Manager/PaintManager.h"

void TpPindleDocument::setCurrentLayer(int32_t stackIndex, int32_t layerIndex) {
    PaintManager& pm = PaintManager::Instance();
    // A negative index keeps the current stack. The switch must precede the layer call, which
    // addresses whichever stack is current.
    if (stackIndex >= 0 && stackIndex != pm.GetCurrentLayerStackIndex()) {
        pm.SetCurrentLayerStack(stackIndex);
    }
    pm.SetCurrentLayer(layerIndex, PaintManager::kCurrent, true, false, true);
}

void TpPindleDocument::setViewTransform(int32_t stackIndex, const Transform2D& transform) {
    PaintManager::Instance().SetViewTransform(transform, stackIndex);
}

void TpPindleDocument::bindDisplayBitmap(int32_t stackIndex, void* pixels, const int32_t size[2],
                                         const int32_t offset[2], const int32_t viewSize[2]) {
    (void)PaintManager::Instance().IsDisplayBitmapBound(pixels, size, offset, viewSize, stackIndex);
}

bool TpPindleDocument::canUndo() const {
    omUndo::Manager* manager = omUndo::currentManager();
    // The manager is looked up on each call; with none, the answer is false.
    return manager != nullptr && manager->canUndo();
}

bool TpPindleDocument::canRedo() const {
    omUndo::Manager* manager = omUndo::currentManager();
    return manager != nullptr && manager->canRedo();
}

bool TpPindleDocument::undo(bool* needsRefresh) {
    omUndo::Manager* manager = omUndo::currentManager();
    return manager != nullptr && manager->undoIt(needsRefresh);
}

bool TpPindleDocument::redo(bool* needsRefresh) {
    omUndo::Manager* manager = omUndo::currentManager();
    // Redo is the undo manager's doIt, the counterpart of undoIt.
    return manager != nullptr && manager->doIt(needsRefresh);
}

bool TpPindleDocument::setResolution(float value, int32_t unit) {
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too;
    // value and unit then keep their old settings.
    if (!(value >= 0.001f && value <= 100000.0f)) {
        return false;
    }
    m_resolution = value;
    m_resolutionUnit = unit;
    return true;
}
