#pragma once
// TpSelectNew (tool 29, "SelectToolNew"): draws a rectangle, ellipse, freehand lasso or polygon lasso, or
// picks a magic-wand region, and combines it into the document's selection mask by replacing it, adding
// to it or removing from it. It also moves the selection by pen or arrow keys, treats Alt and Shift as
// temporary combine modes, and serves the whole-selection operations (select all, deselect, invert,
// crop, clear, copy, copy merged, cut). Every change is one named undo group, mirrored into the
// current stack's selection-mask layer.
//
// Pen events and option changes travel as events of the tool's recordable TpSelectActionNew, which
// performs them at once by calling back into press, drag, release and the setters, so that a recording
// replays the same work. Positions given to press, drag and release are view pixels (y from the bottom).
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "Base/Tile.h"
#include "Commands/Actions/GestureActions.h"
#include "Tools/Framework/CanvasTool.h"
#include "Tools/Framework/ToolOutlineOverlays.h"
#include "Tools/Framework/ToolStateKeys.h"

class CallbackConnection;
class TpClipboard;
class TpSelectNew;
class TpSelectOptionsController;
class TpToolTimer;
class TpPenEvent;
class ilImage;
namespace omUndo {
class Group;
class Manager;
}  // namespace omUndo

enum SelectShapeMode : int32_t {
    Rectangle = 0,
    Ellipse = 1,
    Lasso = 2,
    PolygonLasso = 3,
    MagicWand = 4,
    EntireLayer = 5
};
enum SelectCombineMode : int32_t { Replace = 0, Add = 1, Remove = 2 };

class TpSelectNew : public TpTool, public ITpToolStateKeyHandler, public TpSelectionOverlay {
public:
    explicit TpSelectNew(omToolManager* manager);
    ~TpSelectNew() override;

    // The tool the recorded events reach; the last one made.
    static TpSelectNew* instance();
    // The clipboard of copies (the program's by default); borrowed, null returns to it.
    static void setClipboard(TpClipboard* clipboard);

    bool activate() override;
    bool deactivate() override;
    bool suspend() override;
    bool resume() override;
    void updateCursor() override { updateCursor(0.0f, 0.0f); }
    int32_t id() const override { return 29; }
    const char* name() const override { return "SelectToolNew"; }
    omString::IString modeIndicatorImage() const override;
    void penDown(const TpPenEvent& event) override;
    void penMove(const TpPenEvent& event) override;
    void penUp(const TpPenEvent& event) override;
    void hover(const TpPenEvent& event);
    bool hasPendingOperation() const override { return hasPendingPolygon(); }

    bool keyPressed(int32_t key) override;
    bool keyReleased(int32_t key) override;

    // ---- drawing, in view coordinates (the action's events call these) ----------------------------
    virtual void press(float x, float y);
    virtual void drag(float x, float y);
    virtual void release();
    void closePolygon();
    bool endPolygon(bool clearPoints);

    // ---- options -----------------------------------------------------------------------------------
    int32_t shapeMode() const { return m_shapeMode; }
    int32_t combineMode() const { return m_combineMode; }
    int32_t tolerance() const { return m_tolerance; }
    bool sampleAllLayers() const { return m_sampleAllLayers; }
    bool isTransformMode() const { return m_transformMode; }
    void selectShapeMode(int32_t mode);
    void setShapeMode(int32_t mode);
    void selectCombineMode(int32_t mode);
    void setCombineMode(int32_t mode);
    void requestTolerance(int32_t value);
    void requestSampleAllLayers(bool on);
    // Held to 1 .. 255; a value that is not a number keeps the tolerance.
    void setTolerance(float value);
    void setSampleAllLayers(bool on) { m_sampleAllLayers = on; }
    void setTransformMode(bool on) { m_transformMode = on; }
    TpSelectOptionsController* optionsController() const { return m_options.get(); }
    void updateModeButtons();
    void updateOptionsState();

    // ---- commands ----------------------------------------------------------------------------------
    void cancel();
    bool handleClearCommand();
    bool hasPendingPolygon() const { return m_shapeMode == PolygonLasso && m_polygonInProgress; }
    bool hasPendingShape() const { return (m_shapeBox.nx > 0 && m_shapeBox.ny > 0) || m_polygonInProgress; }
    bool isShapeShown() const { return m_shapeShown; }
    bool isMoving() const { return m_moving; }
    // The outline in integer view points (y from the top), with the polygon's rubber band.
    bool shapeOutlineInView(std::vector<int32_t>& points) const;
    // The canvas view's outline of the shape being drawn.
    bool isOutlining() const override { return m_shapeShown; }
    bool outlinePointsTopDown(std::vector<float>& points) const override;
    void clearSelection(omUndo::Group* group);
    void syncSelectionLayer();
    // The mask read back from the selection-mask layer (after undo and redo).
    void reloadMaskFromLayer();
    void clampToCanvas(float& x, float& y) const;
    void snapToCanvasEdges(int32_t& x, int32_t& y) const;

    void requestSelectAll();
    void requestDeselect();
    void requestInvert();
    void requestDrawOutline();
    void requestCrop();
    void selectAll();
    void deselect();
    void invertSelection();
    void drawOutline();
    void cropToSelection();
    void magicWandAt(float x, float y);
    void clearSelected();
    void copySelected();
    void copyMerged();
    void cutSelected();
    // Performs one recorded operation event (type 5 and 8 to 22).
    void performOperation(int32_t type, float value);

    // ---- moving ------------------------------------------------------------------------------------
    void beginMove(float x, float y);
    void moveMaskTo(float x, float y);
    void finishMove();
    void offsetMask(int32_t dx, int32_t dy, bool relative);
    void nudge(int32_t key);
    void constrainMove(float& x, float& y);
    void restoreCombineMode();
    void updateCursor(float x, float y);
    // The cursor id last chosen.
    int32_t cursorId() const { return m_cursorId; }

    const std::vector<float>& points() const { return m_points; }
    TpSelectActionNew* action() const { return m_action; }

    // ---- the quick transform tool's delegate steps --------------------------------------------------
    void connectAndBegin();
    void finishAndRelease();
    // The selected pixels of the current layer as an RGBA image and its canvas origin; null when none.
    om::RefPtr<ilImage> selectedPixels(int32_t& x, int32_t& y);
    // The transform-mode hand-over, run by its 0 ms timer.
    void handOverToTransform();

protected:
    virtual void onActionBegin();
    virtual void onActionEnd();
    virtual TpSelectActionNew* createAction();
    virtual void beginShape(float cx, float cy, float vx, float vy);
    virtual void addShapePoint(float x, float y);

private:
    void connectUndoList();
    void onUndoChanged(bool alive);
    void onHandOverTimer(TpToolTimer* timer);
    void connectLists();
    void disconnectLists();
    void submitAction();
    void showModeIndicator();
    bool isEditable() const;
    bool hitsSelection(float vx, float vy) const;
    bool commitShape();
    bool tooSmall() const;
    bool combineShape();
    void syncAndUpdate();
    void resetShape();
    // One brush stroke of the current brush along each polyline of the selection's outline.
    void strokeOutline();
    void invalidateShape(bool immediate);
    void updateRectangle(float x, float y);
    void buildEllipse(float x, float y);
    void growShapeBox(float x, float y);
    void startAutoCommitTimer();
    void beginUndoGroup(const char* name);
    void endUndoGroup();
    void recordMaskUndo(omUndo::Group* group);
    void setCursor(int32_t id);
    void redrawView();
    void invalidateCanvas();
    // Runs fn through the open action or a temporary one.
    template <class Fn>
    void withAction(Fn fn);
    // The selected pixels of the current layer as an RGBA image and its canvas origin; null when none.
    om::RefPtr<ilImage> copySelectionImage(int32_t& x, int32_t& y);

    int32_t m_shapeMode = Rectangle;
    int32_t m_combineMode = Replace;
    int32_t m_savedCombineMode = Replace;
    int32_t m_tolerance = 32;
    bool m_sampleAllLayers = false;
    bool m_transformMode = false;
    std::vector<float> m_points;  // x, y pairs, canvas
    ilTile m_shapeBox{0, 0, 0, 0, 0, 1};
    int32_t m_dragState = 0;
    bool m_shapeShown = false;
    bool m_moving = false;
    bool m_movingByKeys = false;
    bool m_wandClicked = false;
    bool m_polygonInProgress = false;
    bool m_shiftConstrain = false;
    bool m_altKeyDown = false;
    bool m_shiftKeyDown = false;
    float m_hoverPoint[2] = {0, 0};
    float m_anchorPoint[2] = {0, 0};
    float m_moveOffset[2] = {0, 0};
    float m_lastPointer[2] = {0, 0};
    int32_t m_moveAxis = 0;
    bool m_penOverControl = false;
    bool m_pressed = false;
    int32_t m_ellipseCount = -1;
    bool m_hasPreviousBounds = false;
    ilTile m_previousBounds{0, 0, 0, 0, 0, 1};
    int32_t m_cursorId = -1;
    omUndo::Group* m_undoGroup = nullptr;
    omUndo::Manager* m_undoManager = nullptr;  // identity only, to connect once per manager
    TpSelectActionNew* m_action = nullptr;
    // What TpSelectActionNew drives, installed under tool id 29.
    class Gesture;
    std::unique_ptr<Gesture> m_gesture;
    std::unique_ptr<TpSelectOptionsController> m_options;
    std::unique_ptr<TpToolTimer> m_handOverTimer;
    std::vector<CallbackConnection*> m_connections;
};

// Puts the selection tool into the program's tool table and its operations behind the commands.
void installSelectionTool();
