#pragma once
// TpPindleToolManager: the program's one tool manager. It creates every tool in a fixed order and
// registers it under its id, owns the lists on which the canvas view controller, the lagoon and the
// command layer hand pen samples and view notifications to the listening tools, and offers the
// tool-wide operations of the commands: stroke modifiers off and on, closing overlay tools, finishing or
// committing pending on-canvas operations, putting tools back after undo and redo, and refreshing the
// hover state after a tool change.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "Base/CallbackList.h"
#include "Base/PaintColor.h"
#include "Canvas/View/ToolManagerSeam.h"
#include "Commands/CommandManager/CommandIds.h"
#include "Tools/Framework/CanvasTool.h"
#include "Tools/Framework/Tool.h"


// The lists on which the view controller, the lagoon and the command layer hand out pen samples and view
// notifications are those of TpCanvasToolManager. While it exists the manager is the view controller's
// current tool manager and its TpToolBrushServices are the brush action's services.
class TpToolBrushServices;
class TpToolViewAnswers;

class TpPindleToolManager : public omToolManager, public TpCanvasToolManager {
public:
    // One row of the tool table, in creation order. make is null for a tool whose class is not written
    // yet: a TpPlaceholderTool answers the row's id and name meanwhile.
    struct ToolEntry {
        int32_t id;
        const char* name;
        bool strokeModifier;
        omTool* (*make)(TpPindleToolManager& manager);
    };
    static const std::vector<ToolEntry>& toolTable();
    // The libraries above this one put their tool classes into the program's table, before the manager
    // is made (the brush tool through installBrushTool).
    static void setToolMaker(int32_t id, omTool* (*make)(TpPindleToolManager& manager));
    // Called whenever the layer transform tool is asked for, before the quick transform tool takes its
    // place (that tool lives above this library); null for none.
    static void setLayerModeRequest(void (*request)());
    // Called after every brush-tool stroke on the canvas (the brush library's random brush lives above
    // this library); null for none.
    static void setStrokeEndedHook(void (*hook)());
    void strokeEnded() override;

    // The process-wide manager, made on the first call.
    static TpPindleToolManager& instance();

    TpPindleToolManager() : TpPindleToolManager(toolTable()) {}
    // Creates the tools of the given table (tests pass the program's table with some rows' makers replaced).
    explicit TpPindleToolManager(const std::vector<ToolEntry>& table);
    ~TpPindleToolManager() override;

    // 4, the layer transform, always makes the quick transform tool (32) current.
    void setCurrentTool(int32_t id) override;

    void activateBrushTool() { setCurrentTool(TpToolId::kBrush); }
    // Obsolete: prints a notice, then activates brushOrFillToolId.
    void activateBrushOrFillTool();
    // -1 while the fill group is current (no tool has it, so nothing changes), else 0.
    int32_t brushOrFillToolId() const;
    void activateBrushUnlessFill();

    bool isFloodFillCurrent() const { return currentIs(TpToolId::kFloodFill); }
    bool isCropToolNewCurrent() const { return currentIs(TpToolId::kCropNew); }
    bool isQuickTransformCurrent() const { return currentIs(TpToolId::kQuickTransform); }
    bool isSelectToolNewCurrent() const { return currentIs(TpToolId::kSelectNew); }
    bool isTransformLayerCurrent() const { return currentIs(TpToolId::kTransformLayer); }
    bool isWarpCurrent() const { return currentIs(TpToolId::kWarp); }
    bool currentToolIsInteractiveTransform() const;

    // Some registered TpTool is a stroke modifier and active (or, for the second, in use).
    bool hasActiveStrokeModifier() const override;
    bool strokeModifierInUse() const;
    // Deactivates every active stroke modifier and remembers the highest id.
    void suspendStrokeModifiers();
    // With the brush current, activates the remembered stroke modifier again.
    void resumeStrokeModifier();
    int32_t lastStrokeModifierId() const { return m_lastStrokeModifierId; }
    // The two other stroke modifiers that exclude the given one (22, 24, 33); empty for any other id.
    static std::vector<int32_t> companionStrokeModifiers(int32_t id);

    // Deactivates the symmetry tool when active.
    void closeOverlayTools();
    // Finishes the pending operations of the selection, lasso, new crop, layer transform, polyline, warp
    // and fill tools (the fill tools only withFill); the rectangle selection is always committed.
    void finishPendingOperations(bool commit, bool withFill = true);
    // The commit key: commitPending of every tool holding a pending operation; else the layer transform
    // or warp tool when current. False when nothing was called.
    bool commitPendingOperations();

    // A pen event at the cursor, to the lagoon-hover list when the cursor is over the lagoon, else to the
    // hover list.
    void refreshHover();
    // The "Drawing without pressure" key down and up; a second down while held emits nothing.
    void beginNoPressure();
    void endNoPressure();
    bool noPressureKeyDown() const { return m_noPressureKeyDown; }

    // Notifications without behaviour (after tool and stroke-modifier commands, document created or opened).
    void toolCommandDone() {}
    void strokeModifierCommandDone() {}
    void documentChanged() {}

    // ---- what the canvas view controller asks ----------------------------------------------------
    int32_t currentToolId() const override;
    int32_t temporaryToolId() const override;
    bool fillToolGroupIsCurrent() const override { return isFloodFillCurrent(); }
    // The pads on the canvas answer through handlers that the libraries building them install.
    class PadHandler {
    public:
        virtual ~PadHandler() = default;
        virtual bool contains(int32_t x, int32_t y) const = 0;
        virtual bool penDown(const TpPenEvent& event) = 0;
        virtual bool penMove(const TpPenEvent& event) = 0;
        virtual bool penUp(const TpPenEvent& event) = 0;
        // A hover the painting tools offer first; true when the pad took it.
        virtual bool hover(const TpPenEvent& event) { return (void)event, false; }
        // The event's point (each coordinate + 0.5, truncated) lies on the pad.
        virtual bool containsEvent(const TpPenEvent& event) const {
            return contains(int32_t(event.x + 0.5f), int32_t(event.y + 0.5f));
        }
        // The painting and fill tools make the pad usable while they are active.
        virtual void enableForTool(bool enabled) { (void)enabled; }
        // The canvas window changed size; the old size in logical units.
        virtual void windowResized(int32_t oldWidth, int32_t oldHeight) { (void)oldWidth, (void)oldHeight; }
    };
    // Borrowed; null removes it.
    static void setPadHandler(Pad pad, PadHandler* handler);
    static void enablePad(Pad pad, bool enabled);
    bool padContains(Pad pad, int32_t x, int32_t y) const override;
    bool padContainsEvent(Pad pad, const TpPenEvent& event) const;
    bool padPenDown(Pad pad, const TpPenEvent& event) override;
    bool padPenMove(Pad pad, const TpPenEvent& event) override;
    bool padPenUp(Pad pad, const TpPenEvent& event) override;
    bool padHover(Pad pad, const TpPenEvent& event);
    void padsWindowResized(int32_t previousWidth, int32_t previousHeight) override;
    // Registered and active.
    bool isToolOn(int32_t toolId) const override;
    // The symmetry tool's handles and lines, while it is active.
    bool symmetryHandlePenDown(const TpPenEvent& event) override;
    bool symmetryHandlePenMove(const TpPenEvent& event) override;
    void setSymmetryOverlayVisible(bool visible) override;
    void refreshSymmetryAndCrop(bool redraw) override;
    void symmetryDocumentAttached() override;
    // The shape tool of the id, when it is one, takes the sample through its own handlers.
    void shapeToolPenDown(int32_t toolId, const TpPenEvent& event) override;
    void shapeToolPenMove(int32_t toolId, const TpPenEvent& event) override;
    void polylineHover(const TpPenEvent& event) override;

private:
    bool currentIs(int32_t id) const { return currentTool() != nullptr && currentTool()->id() == id; }
    TpTool* canvasTool(int32_t id) const { return dynamic_cast<TpTool*>(getTool(id)); }
    TpPenEvent cursorEvent(bool withPixelScale, bool& overLagoon) const;
    void clearLists();

    std::unique_ptr<TpToolBrushServices> m_brushServices;
    std::unique_ptr<TpToolViewAnswers> m_viewAnswers;
    int32_t m_lastStrokeModifierId = -1;
    bool m_noPressureKeyDown = false;
};
