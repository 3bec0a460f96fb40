// The background stack's view and visibility, duplicating a flipbook stack, and re-binding every stack
// of the flipbook after the document's view changed.
#include "LayerGeometry/Transform2D.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintManager/Frames/AnimFrameList.h"
#include "PaintManager/Manager/PaintManagerAccess.h"

namespace {

using paint_manager_access::pm;

}  // namespace

// Leaves x and y untouched when there is no background stack, so the caller must give them
// starting values.
void AnimFrameList::GetBackgroundOrigin(int32_t& x, int32_t& y) const {
    const int32_t stack = BackgroundLayerStack();
    if (stack >= 0 && pm().GetLayerStack(stack) != nullptr) {
        pm().GetCanvasOrigin(x, y, stack);
    }
}

// Returns a reference either to the view the manager holds for the stack or to a shared identity;
// copy it before changing that view.
const Transform2D& AnimFrameList::GetBackgroundViewTransform() const {
    static const Transform2D identity;
    const int32_t stack = BackgroundLayerStack();
    if (stack >= 0) {
        if (const Transform2D* view = pm().GetViewTransform(stack)) {
            return *view;
        }
    }
    return identity;
}

void AnimFrameList::SetBackgroundVisible(bool visible, bool notify) {
    const int32_t stack = BackgroundLayerStack();
    if (stack < 0 || pm().GetLayerStack(stack) == nullptr || pm().IsBackgroundVisible(stack) == visible) {
        return;
    }
    // ApplyBackgroundColor takes colour and visibility together, so the present colour is passed
    // again. It is copied by value first, with the list's own colour as the fallback.
    const PaintColor* colour = pm().GetBackgroundColor(stack);
    const PaintColor current = colour != nullptr ? *colour : backgroundColor;
    ApplyBackgroundColor(current, visible, notify);
}

void AnimFrameList::SetShowBackground(bool show) {
    const int32_t stack = BackgroundLayerStack();
    if (stack < 0) {
        return;
    }
    showBackground = show;
    PaintManager& manager = pm();
    manager.SetLayerStackRedrawMode(stack, false, true);
    manager.RefreshLayerStack(true, true, manager.GetCurrentLayerStackIndex(), true);
    // The mode is turned on again unconditionally, not put back to what it was before the refresh.
    manager.SetLayerStackRedrawMode(stack, true, true);
}

// A stack of -2 means the current one; -1 is returned when nothing was duplicated.
int32_t AnimFrameList::DuplicateLayerStack(int32_t stack) {
    PaintManager& manager = pm();
    int32_t old = stack == -2 ? manager.GetCurrentLayerStackIndex() : stack;
    if (old < 0 || manager.GetLayerStack(old) == nullptr) {
        return -1;
    }
    const int32_t moved = manager.DuplicateLayerStack(old);
    if (moved < 0) {
        return -1;
    }
    bool flipbookSlot = old == BackgroundLayerStack();
    for (const auto& frame : frames) {
        flipbookSlot = flipbookSlot || frame->layerStackIndex == old;
    }
    // The copy takes over the old slot and the original moves to the returned index. With old 3
    // and a result of 7, slot 3 holds the copy, so a frame bound to index 3 now uses the copy
    // without any renumbering. That is why the copy also needs the original's selection layer.
    LayerStack* copy = manager.GetLayerStack(old);
    LayerStack* original = manager.GetLayerStack(moved);
    if (flipbookSlot && copy != nullptr && original != nullptr) {
        copy->selectionLayer = original->selectionLayer;
    }
    return moved;
}

void AnimFrameList::RebindAllStacks() {
    const int32_t background = BackgroundLayerStack();
    if (background < 0 || pm().GetLayerStack(background) == nullptr) {
        return;
    }
    // Each stack brought into view copies the current view, which after the first is the same one.
    BringIntoView(background, true, -1);
    SyncFrameCaches(false, true, false);
    for (const auto& frame : frames) {
        if (frame->layerStackIndex < 0 || pm().GetLayerStack(frame->layerStackIndex) == nullptr) {
            continue;
        }
        // The stack is brought into view before its composite is refreshed, so the refresh works
        // on a bound stack.
        BringIntoView(frame->layerStackIndex, true, -1);
        RefreshFrameComposite(frame.get(), false, false);
    }
}

void AnimFrameList::Rebind() {
    RebindAllStacks();
    // The walk above brings other stacks into view, so the current frame is entered again at the
    // end.
    GoToFrame(currentFrameNumber, false, false, false, -1, -2, true, true);
}
