#pragma once
// What the command manager asks of the tool manager and its tools. Commands reach a tool by its registry
// id (Commands/CommandManager/CommandIds.h); the operations of single tools are those of the tool that
// the id names. The tool manager implements this and installs it once it has created its tools; until
// then the built-in services stand for a program without tools: no tool exists, none is current or
// active, nothing is pending and every operation does nothing (the fill and eyedropper operations go to
// those tools' own services while they exist).

#include <cstdint>
#include <vector>

#include "Base/PaintColor.h"
#include "Commands/CommandManager/Services/BuiltInServices.h"

class ilImage;

namespace omUndo {
class Group;
}

// The fill-tool group's and the eyedropper's side of the services. Those tools install it while they
// exist; the services' fill and eyedropper operations go to it unless a services class answers them
// itself, so the tool libraries need not know which services class the program installed.
class TpFillToolServices {
public:
    virtual ~TpFillToolServices() = default;
    virtual int32_t fillMode() = 0;
    virtual void setFillMode(int32_t mode) = 0;
    virtual void refreshFillOptions() = 0;
    virtual void cancelFillPending() = 0;
    virtual bool sampleAllLayers() = 0;
    virtual void setSampleAllLayers(bool on) = 0;
    virtual int32_t fillTolerance() = 0;
    virtual void setFillTolerance(int32_t tolerance) = 0;
    virtual bool solidFillAt(int32_t x, int32_t y, int32_t tolerance, const PaintColor& color, bool sampleAllLayers) = 0;
    virtual void reverseGradient() = 0;
    virtual void finishFillOperation(bool commit) = 0;
    virtual bool isFillBusy() = 0;
    virtual bool fillToolHasActiveRegion() = 0;

    static TpFillToolServices* current() { return s_installed; }
    // Borrowed; null removes them.
    static void install(TpFillToolServices* services) { s_installed = services; }

private:
    static inline TpFillToolServices* s_installed = nullptr;
};

class TpEyedropperServices {
public:
    virtual ~TpEyedropperServices() = default;
    virtual void clearPickFinished() = 0;
    virtual void beginScreenPick(bool flag) = 0;
    virtual void endPick() = 0;
    virtual void cancelPick() = 0;

    static TpEyedropperServices* current() { return s_installed; }
    static void install(TpEyedropperServices* services) { s_installed = services; }

private:
    static inline TpEyedropperServices* s_installed = nullptr;
};

// The four symmetry modes of the symmetry tool.
enum class TpSymmetryMode : int32_t { X = 0, Y = 1, Radial = 2, Free = 3 };

class TpPindleToolManagerServices : public TpInstallableServices<TpPindleToolManagerServices> {
public:
    virtual ~TpPindleToolManagerServices() = default;

    // ---- the tool manager --------------------------------------------------------------------------
    // Whether a tool is registered under the id.
    virtual bool hasTool(int32_t toolId) { return (void)toolId, false; }
    // The current tool's id; -1 when there is none.
    virtual int32_t currentToolId() { return -1; }
    // Ignored while the action player runs; 4 makes the quick transform tool current.
    virtual void setCurrentTool(int32_t toolId) { (void)toolId; }
    virtual void activateBrushTool() {}
    // The brush, unless the fill tools are current.
    virtual void activateBrushOrFillTool() {}
    virtual void beginTemporaryTool(int32_t toolId) { (void)toolId; }
    virtual void endTemporaryTool() {}
    // Deactivates every active stroke-modifier tool and remembers the last one.
    virtual void suspendStrokeModifiers() {}
    // The other stroke modifiers that exclude the tool: for the shape tools 33 then 24.
    virtual std::vector<int32_t> companionStrokeModifiers(int32_t toolId) { return (void)toolId, std::vector<int32_t>(); }
    // Deactivates an active symmetry tool, ends an eyedropper pick and dismisses the current guide.
    virtual void closeOverlayTools() {}
    // Switches the guide tools off for a ruler, curve ruler, ellipse or French curve guide; dismisses any
    // other snap guide.
    virtual void dismissCurrentGuide() {}
    // The pending edits of the selection, crop, layer transform, polyline and warp tools and of the fill
    // tools; finishToolOperations leaves the fill tools out.
    virtual void finishPendingOperations(bool commit) { (void)commit; }
    virtual void finishToolOperations(bool commit) { (void)commit; }
    // The enter key: every tool with a confirmable pending operation confirms it, failing that the current
    // layer transform or warp tool; true when one did.
    virtual bool commitPendingOperations() { return false; }
    virtual void finishFillOperation(bool commit) {
        if (TpFillToolServices* f = TpFillToolServices::current())
            f->finishFillOperation(commit);
    }
    // Puts the fill, crop, warp, quick transform and selection tools back after an undo or a redo.
    virtual void restoreAfterUndo() {}
    virtual void restoreAfterRedo() {}
    // Notifies the cursor listeners with the pointer position, so that the current tool shows its cursor.
    virtual void refreshHover() {}
    // Drawing without pressure begins and ends.
    virtual void beginNoPressure() {}
    virtual void endNoPressure() {}
    virtual bool isTransformLayerCurrent() { return false; }
    virtual bool isWarpCurrent() { return false; }
    // The fill tools are current and a fill is in progress (state 1 or 2).
    virtual bool isFillBusy() { return TpFillToolServices::current() != nullptr && TpFillToolServices::current()->isFillBusy(); }
    // The fill tools are busy and their current fill tool reports an active region.
    virtual bool fillToolHasActiveRegion() {
        return TpFillToolServices::current() != nullptr && TpFillToolServices::current()->fillToolHasActiveRegion();
    }

    // ---- any tool, by id ---------------------------------------------------------------------------
    // The tool's own active flag.
    virtual bool isActive(int32_t toolId) { return (void)toolId, false; }
    virtual void activate(int32_t toolId, bool flag) { (void)toolId, (void)flag; }
    virtual void deactivate(int32_t toolId) { (void)toolId; }
    virtual void suspend(int32_t toolId) { (void)toolId; }
    virtual bool isActiveAndReady(int32_t toolId) { return (void)toolId, false; }
    virtual void finishOperation(int32_t toolId, bool commit) { (void)toolId, (void)commit; }

    // ---- the current snap guide --------------------------------------------------------------------
    virtual bool hasCurrentSnapTool() { return false; }
    virtual bool currentSnapToolIsPerspectiveGuides() { return false; }
    virtual void suspendCurrentSnapTool() {}
    // The perspective guides' grid object.
    virtual void suspendPerspectiveGrid() {}

    // ---- the selection tool (29) -------------------------------------------------------------------
    // Whatever services are installed, this section goes to the selection tool's own services once its
    // library installs them (installSelectionServices); until then it does nothing.
    // When an edit is pending, finishes it and returns true.
    virtual bool consumeClearKey() { return sel() != nullptr && sel()->consumeClearKey(); }
    // Mode 3 with a pending edit.
    virtual bool hasPendingEdit() { return sel() != nullptr && sel()->hasPendingEdit(); }
    // A pending edit, or a selection of positive size.
    virtual bool hasSelectionOrPendingEdit() { return sel() != nullptr && sel()->hasSelectionOrPendingEdit(); }
    // Cancels the pending edit, or makes the brush current when none is being edited.
    virtual void cancelSelectionEdit() { forward(&TpPindleToolManagerServices::cancelSelectionEdit); }
    // 0 rectangle, 2 lasso, 4 magic wand.
    virtual int32_t selectionMode() { return sel() != nullptr ? sel()->selectionMode() : 0; }
    virtual void setSelectionMode(int32_t mode) {
        if (sel() != nullptr)
            sel()->setSelectionMode(mode);
    }
    virtual void refreshSelectionOptions() { forward(&TpPindleToolManagerServices::refreshSelectionOptions); }
    virtual void selectAll() { forward(&TpPindleToolManagerServices::selectAll); }
    virtual void deselect() { forward(&TpPindleToolManagerServices::deselect); }
    virtual void invertSelection() { forward(&TpPindleToolManagerServices::invertSelection); }
    virtual void drawSelectionOutline() { forward(&TpPindleToolManagerServices::drawSelectionOutline); }
    virtual void cropToSelection() { forward(&TpPindleToolManagerServices::cropToSelection); }
    // Clears the selection as one command of the group (the selection tool records the mask change there).
    virtual void clearSelection(omUndo::Group* group) {
        if (sel() != nullptr)
            sel()->clearSelection(group);
    }
    // The selected pixels: cleared in an undo group of their own ("Clear"), copied from the current layer
    // or from all visible layers, or cut (copied, then cleared).
    virtual void clearSelectionContent() { forward(&TpPindleToolManagerServices::clearSelectionContent); }
    virtual void copy() { forward(&TpPindleToolManagerServices::copy); }
    virtual void copyMerged() { forward(&TpPindleToolManagerServices::copyMerged); }
    virtual void cut() { forward(&TpPindleToolManagerServices::cut); }
    // Borrowed; null removes them. The installed object must override every operation of the section.
    static void installSelectionServices(TpPindleToolManagerServices* services) { s_selection = services; }

    // ---- the crop (31), layer transform (4), quick transform (32) and warp (23) tools --------------
    virtual void cancelCrop() {}
    // The layer transform tool pastes the clipboard as a new floating layer.
    virtual void paste() {
        if (TpPindleToolManagerServices* s = transform())
            s->paste();
    }
    // The layer transform tool takes the image (referenced while it needs it) as a floating image to place.
    virtual void pasteImage(ilImage* image) {
        if (TpPindleToolManagerServices* s = transform())
            s->pasteImage(image);
    }
    // Borrowed; null removes them. The installed object overrides the two paste operations.
    static void installTransformServices(TpPindleToolManagerServices* services) { s_transform = services; }
    // The quick transform tool discards its transformed content.
    virtual void clearQuickTransform() {}
    virtual void setStartInTransform(bool on) { (void)on; }
    virtual void setQuickTransformSelectionMode(int32_t mode) { (void)mode; }
    virtual void cancelWarp() {
        if (TpPindleToolManagerServices* s = warp())
            s->cancelWarp();
    }
    // 0 scale, 1 distort.
    virtual void setWarpMode(int32_t mode) {
        if (TpPindleToolManagerServices* s = warp())
            s->setWarpMode(mode);
    }
    // Borrowed; null removes them. The installed object overrides the two warp operations.
    static void installWarpServices(TpPindleToolManagerServices* services) { s_warp = services; }

    // ---- the symmetry tool (13) --------------------------------------------------------------------
    virtual bool symmetryMode(TpSymmetryMode mode) { return (void)mode, false; }
    virtual void setSymmetryMode(TpSymmetryMode mode, bool on) { (void)mode, (void)on; }
    // Redraws the symmetry handles after a canvas change.
    virtual void refreshSymmetryHandles() {}

    // ---- the tool manager's listeners ------------------------------------------------------------
    // The canvas size or origin changed: every tool that keeps canvas positions adapts.
    virtual void notifyCanvasChanged() {}

    // ---- the fill tools (28), shape tools (22), guide tools (34) -----------------------------------
    // 0 solid, 1 linear, 2 radial, 3 lasso.
    virtual int32_t fillMode() { return TpFillToolServices::current() != nullptr ? TpFillToolServices::current()->fillMode() : 0; }
    virtual void setFillMode(int32_t mode) {
        if (TpFillToolServices* f = TpFillToolServices::current())
            f->setFillMode(mode);
    }
    virtual void refreshFillOptions() {
        if (TpFillToolServices* f = TpFillToolServices::current())
            f->refreshFillOptions();
    }
    // The current fill tool cancels its pending operation.
    virtual void cancelFillPending() {
        if (TpFillToolServices* f = TpFillToolServices::current())
            f->cancelFillPending();
    }
    // The fill-tool group's sample-all-layers option and tolerance, and their setters on its current fill
    // tool.
    virtual bool sampleAllLayers() {
        return TpFillToolServices::current() != nullptr && TpFillToolServices::current()->sampleAllLayers();
    }
    virtual void setSampleAllLayers(bool on) {
        if (TpFillToolServices* f = TpFillToolServices::current())
            f->setSampleAllLayers(on);
    }
    virtual int32_t fillTolerance() {
        return TpFillToolServices::current() != nullptr ? TpFillToolServices::current()->fillTolerance() : 0;
    }
    virtual void setFillTolerance(int32_t tolerance) {
        if (TpFillToolServices* f = TpFillToolServices::current())
            f->setFillTolerance(tolerance);
    }
    // When the current fill tool is the solid fill: its colour becomes the colour and the region around the
    // seed (current layer pixels) is filled on the current layer, sampling all layers or that layer only;
    // false for any other fill tool.
    virtual bool solidFillAt(int32_t x, int32_t y, int32_t tolerance, const PaintColor& color, bool sampleAllLayers) {
        TpFillToolServices* f = TpFillToolServices::current();
        return f != nullptr && f->solidFillAt(x, y, tolerance, color, sampleAllLayers);
    }
    // When the current fill tool is a gradient: its colours are reversed.
    virtual void reverseGradient() {
        if (TpFillToolServices* f = TpFillToolServices::current())
            f->reverseGradient();
    }
    // 0 line, 1 rectangle, 2 oval, 3 polyline.
    virtual void setShape(int32_t shape) { (void)shape; }
    virtual void refreshShapeOptions() {}
    // Shows the chosen guide: 0 ruler, 1 curve ruler, 2 ellipse, 3 French curve.
    virtual void setGuideMode(int32_t mode) { (void)mode; }

    // ---- the eyedropper (7) ------------------------------------------------------------------------
    virtual void clearPickFinished() {
        if (TpEyedropperServices* e = TpEyedropperServices::current())
            e->clearPickFinished();
    }
    virtual void beginScreenPick(bool flag) {
        if (TpEyedropperServices* e = TpEyedropperServices::current())
            e->beginScreenPick(flag);
    }
    virtual void endPick() {
        if (TpEyedropperServices* e = TpEyedropperServices::current())
            e->endPick();
    }

    // ---- the brush tool (0) and the brush resize tool (9) ------------------------------------------
    virtual void setGuideFlag(bool on) { (void)on; }
    // False when the tool is a brush whose current preset ignores the paint colour (eraser, blur, sharpen,
    // smear); true for any other tool and for no tool.
    virtual bool brushUsesPaintColor(int32_t toolId) { return (void)toolId, true; }
    // The brush tool's two outline flags.
    virtual bool outlineAutomatic() { return false; }
    virtual bool outlineAlways() { return false; }
    virtual void setOutlineFlags(bool automatic, bool always) { (void)automatic, (void)always; }
    virtual bool stampPreview() { return false; }
    virtual void setStampPreview(bool on) { (void)on; }
    // The brush tool is capturing a custom brush.
    virtual bool isBrushCaptureMode() { return false; }
    // The brush of the brush command becomes current (when none is mapped to it: command 0, else the first
    // brush of the current set, else the brush manager's default).
    virtual void selectBrushCommand(uint32_t brushCommand) { (void)brushCommand; }
    virtual void selectPreviousBrush() {}
    // The eraser (brush command 10) becomes current, the brush before it remembered; and back.
    virtual void switchToEraser() {}
    virtual void switchBackFromEraser() {}
    // Steps the brush size through the brush editor.
    virtual void stepBrushSize(bool increase) { (void)increase; }
    // The process-wide flag that the brush tool treats like a held Shift key when a stroke starts.
    virtual void setDiagonalLineFlag(bool on) { (void)on; }

private:
    TpPindleToolManagerServices* sel() const { return s_selection != this ? s_selection : nullptr; }
    void forward(void (TpPindleToolManagerServices::*operation)()) {
        if (TpPindleToolManagerServices* s = sel())
            (s->*operation)();
    }
    static inline TpPindleToolManagerServices* s_selection = nullptr;
    TpPindleToolManagerServices* warp() const { return s_warp != this ? s_warp : nullptr; }
    static inline TpPindleToolManagerServices* s_warp = nullptr;
    TpPindleToolManagerServices* transform() const { return s_transform != this ? s_transform : nullptr; }
    static inline TpPindleToolManagerServices* s_transform = nullptr;
};
