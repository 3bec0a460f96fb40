#pragma once
// TpCanvasToolManager: what the canvas view controller emits on and asks of the tool manager. The tool
// manager derives from it, owns the lists and answers the queries; it installs itself as the current
// one while it exists. Every query's default is the answer of a program without that tool: the
// interceptors answer "not mine", no tool is active, and the zoom clamp is the pan-zoom rule.
//
// Main thread only.

#include <cstdint>

#include "Base/CallbackList.h"

class TpPenEvent;
struct TpScrollBarMessage;

class TpCanvasToolManager {
public:
    // Tool ids the view controller asks about.
    static constexpr int32_t kBrushTool = 0;
    static constexpr int32_t kLayerTransformTool = 4;
    static constexpr int32_t kPanZoomTool = 5;
    static constexpr int32_t kEyedropperTool = 7;
    static constexpr int32_t kBrushResizeTool = 9;
    static constexpr int32_t kRulerTool = 11;
    static constexpr int32_t kEllipseTool = 12;
    static constexpr int32_t kSymmetryTool = 13;
    static constexpr int32_t kCropTool = 14;
    static constexpr int32_t kLineTool = 15;
    static constexpr int32_t kRectangleTool = 16;
    static constexpr int32_t kOvalTool = 17;
    static constexpr int32_t kPolylineTool = 18;
    static constexpr int32_t kCurveRulerTool = 35;

    // The two pucks on the canvas.
    enum class Pad { BrushResize, Color };

    TpCanvasToolManager() = default;
    virtual ~TpCanvasToolManager();
    TpCanvasToolManager(const TpCanvasToolManager&) = delete;
    TpCanvasToolManager& operator=(const TpCanvasToolManager&) = delete;

    // The installed tool manager, or null. The view controller does nothing with tools without one.
    static TpCanvasToolManager* current();
    // Borrowed; null removes it. A tool manager that is destroyed while current removes itself.
    static void setCurrent(TpCanvasToolManager* manager);

    // ---- lists (a callback's argument is passed by const reference) ---------------------------
    CallbackList penMoveCallbacks;          // TpPenEvent: a move no interceptor took
    CallbackList penHoverCallbacks;         // TpPenEvent: a hover not over the lagoon
    CallbackList cleanupCallbacks;          // the view was zoomed, panned or rotated
    CallbackList penDownCallbacks;          // TpPenEvent: a press no interceptor took
    CallbackList penUpCallbacks;            // TpPenEvent: a release
    CallbackList hoverRecordOnCallbacks;    // the pointer entered the canvas window
    CallbackList hoverRecordOffCallbacks;   // the pointer left the canvas window
    CallbackList layerChangedCallbacks;     // the pointer rested on the canvas window
    CallbackList eraserDownCallbacks;       // the pen's eraser end came into use
    CallbackList eraserUpCallbacks;         // the eraser end is no longer in use
    CallbackList scrollBarCallbacks;        // TpScrollBarMessage: a scroll bar of the canvas window
    CallbackList viewResizedCallbacks;      // the canvas window changed size (not from a scroll-bar update)
    CallbackList lagoonHoverCallbacks;      // TpPenEvent: a hover over the lagoon (the lagoon emits it)
    CallbackList viewChangedCallbacks;      // after every change of the canvas window's size
    CallbackList noPressureBeganCallbacks;  // TpPenEvent
    CallbackList noPressureEndedCallbacks;  // TpPenEvent

    // ---- tool state ---------------------------------------------------------------------------
    // The current tool's id (0 the brush tool).
    virtual int32_t currentToolId() const { return kBrushTool; }
    // The temporary tool's id (a tool held by a key), -1 when none.
    virtual int32_t temporaryToolId() const { return -1; }
    // A stroke-modifier tool (a ruler, a guide that bends strokes) is active.
    virtual bool hasActiveStrokeModifier() const { return false; }
    // The current tool is in a drag of its own (the pan-zoom tool panning): navigation keeps quality.
    virtual bool currentToolInOwnDrag() const { return false; }
    // The current tool is a selection tool editing its selection.
    virtual bool currentToolIsEditingSelection() const { return false; }
    // The fill tool group is the current tool (the brush-resize pad then stays out of the way).
    virtual bool fillToolGroupIsCurrent() const { return false; }
    // The tool of the id is registered and switched on (for the eyedropper: active).
    virtual bool isToolOn(int32_t toolId) const { return (void)toolId, false; }

    // ---- interceptors: each answers true when it took the event ----------------------------------
    virtual void eyedropperPenDown(const TpPenEvent& event) { (void)event; }
    virtual void eyedropperPenMove(const TpPenEvent& event) { (void)event; }
    // Whether the pad holds the integer window point (y from the bottom).
    virtual bool padContains(Pad pad, int32_t x, int32_t y) const { return (void)pad, (void)x, (void)y, false; }
    virtual bool padPenDown(Pad pad, const TpPenEvent& event) { return (void)pad, (void)event, false; }
    virtual bool padPenMove(Pad pad, const TpPenEvent& event) { return (void)pad, (void)event, false; }
    virtual bool padPenUp(Pad pad, const TpPenEvent& event) { return (void)pad, (void)event, false; }
    // The pads keep their relative place after a resize; the size is the previous logical one.
    virtual void padsWindowResized(int32_t previousWidth, int32_t previousHeight) {
        (void)previousWidth, (void)previousHeight;
    }
    virtual bool symmetryHandlePenDown(const TpPenEvent& event) { return (void)event, false; }
    virtual bool symmetryHandlePenMove(const TpPenEvent& event) { return (void)event, false; }
    // The shape tool of the id (line, rectangle, oval, polyline) takes the event.
    virtual void shapeToolPenDown(int32_t toolId, const TpPenEvent& event) { (void)toolId, (void)event; }
    virtual void shapeToolPenMove(int32_t toolId, const TpPenEvent& event) { (void)toolId, (void)event; }
    // The polyline tool's rubber band follows the pointer.
    virtual void polylineHover(const TpPenEvent& event) { (void)event; }

    // ---- view changes ------------------------------------------------------------------------
    // The pan-zoom tool's clamp: truncated to 4 decimals, capped at "Max Zoom Level" (default 30),
    // at least 0.05, exactly 1 between 0.999 and 1.001.
    virtual float clampZoom(float scale) const { return panZoomClamp(scale); }
    static float panZoomClamp(float scale);
    // The ruler's or else the ellipse's read-out follows the view.
    virtual void refreshGuideReadouts() {}
    // The ruler's, ellipse's or curve ruler's read-out hides (a gesture begins).
    virtual void hideGuideReadouts() {}
    // The symmetry handles (or else the crop rectangle) follow the view.
    virtual void refreshSymmetryAndCrop(bool redraw) { (void)redraw; }
    // The symmetry lines and handles step aside while the view moves (false) and come back (true).
    virtual void setSymmetryOverlayVisible(bool visible) { (void)visible; }
    // Only the crop rectangle follows the view.
    virtual void refreshCrop() {}
    // The symmetry tool takes the newly attached document.
    virtual void symmetryDocumentAttached() {}
    // After a brush-tool stroke with the brush library's randomize mode on, a random brush of the
    // current set is selected.
    virtual void strokeEnded() {}

    // ---- brush-tool preferences that the view's outline operations read and set --------------------
    virtual bool brushOutlineAutomatic() const;
    virtual void setBrushOutlineAutomatic(bool on);
    virtual bool brushOutlineAlways() const;
    virtual void setBrushOutlineAlways(bool on);
    virtual bool brushStampDisplayed() const;
    virtual void setBrushStampDisplayed(bool on);
};
