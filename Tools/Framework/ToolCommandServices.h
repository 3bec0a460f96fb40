#pragma once
// TpToolManagerCommandServices: the command manager's tool-manager services answered by the program's
// tool manager while it exists (the current TpCanvasToolManager), and by the built-in answers before
// it is made and after it goes. The brush tool's library derives its command services from these, so
// that one installation serves both.
//
// Main thread only.

#include "Commands/CommandManager/Services/ToolManagerServices.h"

class TpPindleToolManager;
class TpTool;

// The guide selector (tool 34) as the commands see it; its library lies above this one.
class TpGuideSelection {
public:
    virtual ~TpGuideSelection() = default;
    // Shows the guide at the index (0 ruler, 1 curve ruler, 2 ellipse, 3 French curve), even when it is
    // already the selected one.
    virtual void selectGuideForced(int32_t index) = 0;
};

class TpToolManagerCommandServices : public TpPindleToolManagerServices {
public:
    bool hasTool(int32_t toolId) override;
    int32_t currentToolId() override;
    void setCurrentTool(int32_t toolId) override;
    void activateBrushTool() override;
    void activateBrushOrFillTool() override;
    void beginTemporaryTool(int32_t toolId) override;
    void endTemporaryTool() override;
    void suspendStrokeModifiers() override;
    std::vector<int32_t> companionStrokeModifiers(int32_t toolId) override;
    void closeOverlayTools() override;
    void finishPendingOperations(bool commit) override;
    void finishToolOperations(bool commit) override;
    bool commitPendingOperations() override;
    void refreshHover() override;
    void beginNoPressure() override;
    void endNoPressure() override;
    bool isTransformLayerCurrent() override;
    bool isWarpCurrent() override;

    bool isActive(int32_t toolId) override;
    void activate(int32_t toolId, bool flag) override;
    void deactivate(int32_t toolId) override;
    void suspend(int32_t toolId) override;
    bool isActiveAndReady(int32_t toolId) override;
    void finishOperation(int32_t toolId, bool commit) override;

    void setGuideMode(int32_t mode) override;
    // The shape group's member: 0 line, 1 rectangle, 2 oval, 3 polyline.
    void setShape(int32_t shape) override;
    void refreshShapeOptions() override;

    // The shared setting's flag; switched through the active tool, else chosen for its next start.
    bool symmetryMode(TpSymmetryMode mode) override;
    void setSymmetryMode(TpSymmetryMode mode, bool on) override;
    void refreshSymmetryHandles() override;

protected:
    // The program's tool manager, null while none exists.
    static TpPindleToolManager* manager();
    static TpTool* canvasTool(int32_t toolId);
};
