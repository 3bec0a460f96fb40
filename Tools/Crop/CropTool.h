#pragma once
// The crop tool (tool 31): a rectangle drawn on the canvas, adjusted by its corners and edges, moved,
// nudged with the tool-state keys or typed into the options panel, then committed (the canvas is cropped
// to it) or cancelled. The rectangle, its handles and the undo steps of its edits (the "Crop" group) come
// from the warp manipulator with the crop engine. Every input runs through the recordable
// TpCropActionNew, so recordings replay a crop exactly. The undo commands reach the tool through the
// TpRectCropNew seam of the commands library.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "Commands/Actions/GestureActions.h"
#include "Commands/Document/ToolSeams.h"
#include "Tools/Crop/CropEngine.h"
#include "Tools/Framework/CanvasTool.h"
#include "Tools/Framework/PenLists.h"
#include "Tools/Framework/ToolOptionsPanel.h"
#include "Tools/Framework/ToolOutlineOverlays.h"
#include "Tools/Framework/ToolStateKeys.h"
#include "Tools/Framework/ToolTimer.h"
#include "Tools/Transform/Puck.h"

class TpRectCropNewImpl;
class TpCropGestureTool;

// The crop options: width and height boxes, "Proportional Scale", Cancel and OK.
class TpCropController : public IToolOptionsPanelDelegate {
public:
    explicit TpCropController(TpRectCropNewImpl& tool) : m_tool(tool) {}
    void buildPanel();
    void clearPanel();
    void setButtonsEnabled(bool enabled);
    void setSizeFields(int32_t width, int32_t height);
    void buttonClicked(int32_t itemId) override;
    void numberChanged(int32_t itemId, int32_t value) override;
    void panelCleared() override { m_ok = m_cancel = nullptr; }

    // The size last shown in the boxes.
    int32_t shownWidth() const { return m_width; }
    int32_t shownHeight() const { return m_height; }

private:
    TpRectCropNewImpl& m_tool;
    TpToolOptionButton* m_ok = nullptr;
    TpToolOptionButton* m_cancel = nullptr;
    int32_t m_width = 0, m_height = 0;
};

class TpRectCropNewImpl : public TpTool,
                          public TpRectCropNew,
                          public ITpToolStateKeyHandler,
                          public TpLagoonHoverTool,
                          public TpCropOverlay {
public:
    explicit TpRectCropNewImpl(omToolManager* manager);
    ~TpRectCropNewImpl() override;

    bool activate() override;
    bool deactivate() override;
    bool suspend() override;
    bool resume() override;
    void updateCursor() override;
    int32_t id() const override { return 31; }
    const char* name() const override { return "CropToolNew"; }
    void finishOperation(bool commit) override;
    void penDown(const TpPenEvent& event) override;
    void penMove(const TpPenEvent& event) override;
    void penUp(const TpPenEvent& event) override;
    bool hasPendingOperation() const override;
    void commitPending() override;
    bool penOverLagoon() const override { return m_penOverLagoon; }

    // The undo commands' seam: an undone or redone edit is applied without a new step, and the buttons
    // and size boxes follow it.
    bool applyState(WarpCommandState* state) override { return applyCropState(state); }
    bool applyCropState(WarpCommandState* state);
    void setRestoring(bool restoring) override { m_stateFromCommand = restoring; }

    bool keyPressed(int32_t code) override;
    bool keyReleased(int32_t code) override;

    // What the action calls.
    bool beginCrop();
    // The model's handles on the started crop's rectangle, and the view repainted.
    void attachCropHandles();
    void cropPress(float x, float y);
    void cropDrag(float x, float y);
    void cropRelease(float x, float y);
    void endCrop(bool commit);
    void setCropSize(int32_t width, int32_t height);

    void requestCropSize(int32_t width, int32_t height);
    void requestFinish(bool commit, bool deferred);
    void returnToBrush();
    void cancelCrop();
    void cropSize(int32_t& width, int32_t& height) const;
    // The options' width and height boxes show the crop rectangle's size.
    void updateSizeFields();
    bool isDrawingNewRect() const override;
    // For the canvas view's crop frame: the rectangle grown by margin, in view pixels (x, y, width,
    // height); and its four corners (x0, y0), (x0, y1), (x1, y1), (x1, y0) in view pixels, of the rubber
    // band (put on the canvas's view edge within a pixel of it) or of the rectangle (truncated).
    bool hasCropFrame() const override { return hasPendingOperation(); }
    ilTile cropBoundsInView(int32_t margin) const override;
    std::vector<float> cropCorners(bool rubberBand) const override;
    bool isCropUnderway() const { return m_cropUnderway; }
    // The crop rectangle in canvas pixels (empty without one).
    ilTile cropRect() const;
    bool isProportional() const { return m_proportional; }
    void setProportional(bool on) { m_proportional = on; }
    bool commitOnDeferredFinish() const { return m_commitOnDeferredFinish; }
    TpCropController& options() { return *m_options; }
    TpCropActionNew* cropAction() const { return m_action; }

    static TpRectCropNewImpl* instance();
    static void install();

private:
    void post(int8_t kind, float x, float y);
    void onPenDownList(const TpPenEvent& event);
    void onPenMoveList(const TpPenEvent& event);
    void onPenUpList(const TpPenEvent& event);
    void onHoverList(const TpPenEvent& event);
    void onLagoonHoverList(const TpPenEvent& event);
    void connectPenLists();
    void disconnectPenLists();
    void clampedCanvasPoint(float x, float y, float out[2]) const;
    // Puts a view-space corner on the canvas's view edge when it lies within one pixel of it.
    void snapCornerToViewEdge(float corner[2]) const;
    void applyCorners(float x0, float y0, float x1, float y1, bool record);

    TpPenLists m_penLists;
    om::RefPtr<TpCropCommandCreator> m_steps;
    std::unique_ptr<CropManipViewer> m_viewer;
    std::unique_ptr<WarpManip> m_model;
    TpCropActionNew* m_action = nullptr;
    // What TpCropActionNew drives, installed under tool id 31.
    std::unique_ptr<TpCropGestureTool> m_gesture;
    std::unique_ptr<TpCropController> m_options;
    std::unique_ptr<TpToolTimer> m_finishTimer;

    bool m_proportional = false;
    bool m_commitOnDeferredFinish = true;
    bool m_dragUnderway = false;
    bool m_nudgeUnderway = false;
    bool m_drawingNewRect = false;
    bool m_penOverLagoon = false;
    bool m_deactivated = true;
    bool m_stateFromCommand = false;
    bool m_cropUnderway = false;
    float m_bandStart[2] = {0, 0};
    float m_bandEnd[2] = {0, 0};
    om::RefPtr<WarpCommandState> m_nudgeBefore;
};
