#pragma once
// TpSelectImpl: the common base of the older region selection tools (rectangle 2, lasso 6, crop 14; the
// commands' TpSelect seam). It owns the selection's outline (canvas points), its bounding region, the
// six-state life cycle (0 none, 1 drawing, 2 outline, 3 outline drag, 4 floating, 5 floating drag), the
// two pucks that start transforms, the floating layer into which selected pixels are lifted and the commit
// that puts them back, the edit operations (copy, cut, clear, paste, select all, crop) and the undo
// protocol: every change is one named undo group closed by a "Select" command holding the shape before
// and after.
//
// Pen input is not acted on directly: each press, drag and release becomes an event of the tool's
// recordable action (TpSelectActionBase, canvas coordinates), which calls the tool's gesture steps (so
// penDown, penDrag and penUp) back at once, so that a replayed recording takes the same path as live use. Hovers are recorded as
// drags: in the outline and floating states they decide whether the puck follows the pen, which a later
// press depends on.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Base/Tile.h"
#include "Commands/Actions/GestureActions.h"
#include "Commands/Actions/GestureTools.h"
#include "Commands/Document/ToolSeams.h"
#include "Tools/Framework/CanvasTool.h"
#include "Tools/Transform/Puck.h"
#include "Tools/Selection/SelectionSnapshot.h"

class CallbackConnection;
class TpClipboard;
class TpPenEvent;
class TpToolTimer;
class TpXFormSelection;
class ilImage;
namespace omUndo {
class Group;
}

class TpSelectImpl : public TpTool, public TpSelect, public TpLagoonHoverTool, public TpSelectGestureTool {
public:
    enum State : int32_t { kNone = 0, kDrawing = 1, kOutline = 2, kOutlineDrag = 3, kFloating = 4, kFloatingDrag = 5 };
    static constexpr int32_t kMaxPoints = 16384;
    static constexpr const char* kFloatingLayerName = "tempSelectionLayerName";
    static constexpr uint32_t kTemporaryLayerFlag = 0x200;

    explicit TpSelectImpl(omToolManager* manager);
    ~TpSelectImpl() override;

    // The tool of that id among the live older selection tools; null when none.
    static TpSelectImpl* toolWithId(int32_t id);
    // The clipboard of copies and pastes (the program's by default); borrowed, null returns to it.
    static void setClipboard(TpClipboard* clipboard);

    bool activate() override;
    bool deactivate() override;
    bool suspend() override;
    bool resume() override;
    void updateCursor() override { updateCursor(0.0f, 0.0f); }
    omString::IString modeIndicatorImage() const override;
    void finishOperation(bool commit) override;
    bool hasPendingOperation() const override;

    // ---- pen input from the tool manager's lists (view pixels times the event's scale) ----------------
    void penDown(const TpPenEvent& event) override;
    void penMove(const TpPenEvent& event) override;
    void penUp(const TpPenEvent& event) override;
    void hover(const TpPenEvent& event);
    void hoverOverControl(const TpPenEvent& event);
    void viewChanged();
    // The pen is over an on-canvas control rather than the canvas (the pucks stand back then).
    bool penOverLagoon() const override { return m_penOverControl != 0; }

    // ---- what the action performs (view coordinates) ---------------------------------------------------
    virtual void resetPenState();
    virtual void finishSelection();
    virtual void penDown(float x, float y);
    virtual void penDrag(float x, float y);
    virtual void penUp(float x, float y);
    // The commit event: "Commit" group, commitFloating or dropOutline.
    void commitEvent();

    // ---- the gesture steps and commands the action calls ---------------------------------------------
    void begin(TpPersistentLayerStackAction&) override { resetPenState(); }
    void press(float x, float y) override { penDown(x, y); }
    void drag(float x, float y) override { penDrag(x, y); }
    void release(float x, float y) override { penUp(x, y); }
    void end() override { finishSelection(); }
    void openUndoGroup() override { beginUndoGroup("Commit"); }
    void closeUndoGroup() override { endUndoGroup(); }
    bool keepsTransform() override { return m_floatOnSelect != 0; }
    void commitTransform() override { commitFloating(); }
    void finishTransform() override { dropOutline(); }
    void paste() override { paste(nullptr); }

    // ---- state ---------------------------------------------------------------------------------------
    int32_t state() const { return m_state; }
    bool hasSelection() const;
    bool getSelectionRect(ilTile& region) const;
    bool isDragging() const { return m_state == kDrawing || m_state == kOutlineDrag || m_state == kFloatingDrag; }
    bool isOutline() const { return m_state == kOutline; }
    bool isFloating() const { return m_state == kFloating; }
    bool isTransformed() const { return m_transformed != 0; }
    bool floatOnSelect() const { return m_floatOnSelect != 0; }
    void setFloatOnSelect(bool on) { m_floatOnSelect = on ? 1 : 0; }
    const ilTile& region() const { return m_region; }
    void origin(float& x, float& y) const { x = m_origin[0], y = m_origin[1]; }
    int32_t pointCount() const { return m_pointCount; }
    const float* points() const { return m_points.data(); }
    void pivot(float& x, float& y, bool& set) const { x = m_pivot[0], y = m_pivot[1], set = m_pivotSet != 0; }
    void setPivot(float x, float y) { m_pivot[0] = x, m_pivot[1] = y, m_pivotSet = 1; }
    ilImage* maskCopy() const { return m_maskCopy.get(); }
    ilImage* layerBackup() const { return m_layerBackup.get(); }
    TpXFormSelection* transformer() const { return m_transformer.get(); }
    TpSelectActionBase* action() const { return m_action; }
    TpTransformPuck* transformPuck() const { return m_transformPuck.get(); }
    TpSelectionPuck* selectionPuck() const { return m_selectionPuck.get(); }
    int32_t cursorId() const { return m_cursorId; }
    bool isOutlineTimerRunning() const;

    TpSelectionSnapshot* snapshot() const;
    void applySnapshot(const TpSelectionSnapshot& snapshot);
    void setMatrices(const Affine2D& forward, const Affine2D& inverse);
    void getMatrices(Affine2D& forward, Affine2D& inverse) const;
    void setMaskCopy(ilImage* image);
    void setLayerBackup(ilImage* image);
    // Shows the matrix on the current (floating) layer through the paint engine's proxy mode.
    void applyTransformToLayer(const Affine2D& matrix);
    // Returns the new origin y, truncated.
    int32_t translateSelection(float dx, float dy);
    // The outline mapped to the view (y from the top after the bottom-up flip); false below 2 points.
    bool outlineViewPoints(std::vector<float>& out) const;
    bool outlineViewBounds(ilTile& out) const;
    void beginUndoGroup(const char* name);
    void endUndoGroup();
    omUndo::Group* undoGroup() const { return m_group; }
    void resetSelection();
    void redrawOutline(bool viaOwner);
    bool canEditCurrentLayer() const;
    void clampToCanvas(float& x, float& y) const;
    virtual void updateCursor(float x, float y);

    // ---- floating and committing ---------------------------------------------------------------------
    virtual void floatSelection(float puckX, float puckY, float testX, float testY, bool place);
    virtual void addFloatingLayer(ilImage* image, int32_t x, int32_t y);
    virtual void buildSelectionMask();
    virtual void backupLayerImage();
    virtual void commitFloating();
    virtual void dropOutline();
    virtual void updateOverlays() {}
    void enterOutlineState(float puckX, float puckY, float testX, float testY, bool place);
    void bakeTransform();
    void changeMode(float x, float y);

    // ---- hit tests (canvas coordinates) --------------------------------------------------------------
    virtual bool isInside(float x, float y) const;
    virtual bool isNearSelection(float x, float y) const;
    virtual bool hitsButton(float x, float y) const { (void)x, (void)y; return false; }
    bool isTooSmall() const;

    // ---- edit operations -----------------------------------------------------------------------------
    void copy();
    void copyMerged();
    void cut();
    void clear();
    void paste(ilImage* image);
    void selectAll() override;
    void cropToSelection() override;
    void postPasteEvent();
    void postSelectAllEvent();
    void postCropEvent();
    void pastePosition(ilImage* image, bool centreInView, int32_t& x, int32_t& y) const;
    static om::RefPtr<ilImage> renderTransformed(ilImage* image, const Transform2D& transform, int32_t qualityX,
                                                 int32_t qualityY);

    // ---- the commands' seam --------------------------------------------------------------------------
    TpSelectState saveState() override;
    void restoreState(const TpSelectState& state) override;
    void setTransforms(const Affine2D& first, const Affine2D& second) override { setMatrices(first, second); }
    void applyTransform(const Affine2D& transform) override { applyTransformToLayer(transform); }
    void setMaskImage(ilImage* image) override { setMaskCopy(image); }
    void setSavedLayerImage(ilImage* image) override { setLayerBackup(image); }

protected:
    virtual TpSelectActionBase* createAction() = 0;
    virtual bool extractSelection(om::RefPtr<ilImage>& image, int32_t& x, int32_t& y) = 0;
    virtual void clearSelectedArea() = 0;
    virtual void beginSelection(float canvasX, float canvasY, float viewX, float viewY);
    virtual void addPoint(float viewX, float viewY) = 0;
    virtual void penHover(float x, float y);
    virtual void onViewChanged();

    // The current layer's pixels as a 4-channel image over the region, and the layer position.
    om::RefPtr<ilImage> currentLayerCopy(int32_t& lx, int32_t& ly) const;
    // Writes the points and region directly (the subclasses' outlines).
    void setOutline(const float* points, int32_t count);
    float* mutablePoints() { return m_points.data(); }
    void setPointCount(int32_t count) { m_pointCount = count; }
    ilTile& mutableRegion() { return m_region; }
    void setOrigin(float x, float y) { m_origin[0] = x, m_origin[1] = y; }
    bool hasPoints() const { return m_pointCount > 0; }
    // The selection's coverage over the box (255 inside), rasterised from the outline; it decides both
    // the pixels lifted and the hole cut, so the two always match.
    virtual std::vector<uint8_t> outlineCoverage(const ilTile& box) const;
    void placePuck(TpPuck& puck, float x, float y);
    void attachPuck(TpPuck& puck, int32_t x, int32_t y);
    void detachActivePuck();
    void setCursor(int32_t id);
    static TpClipboard& clipboardObject();

    uint8_t m_keepSelection = 0;

private:
    void connectLists();
    void disconnectLists();
    void submitAction();
    void startOutlineTimer();
    void stopOutlineTimer();
    void onOutlineTimer(TpToolTimer* timer);
    void commitBase();
    bool copySelection(const char16_t*& error);
    void startDrag(TpXFormSelection* transformer, int32_t state, float x, float y);
    void endDrag(float x, float y, TpPuck& puck);
    TpPuck* activePuck() const;
    ilTile pointsBounds() const;
    // Maps a canvas point into the mask copy's pixels; false when not finite.
    bool mapToMaskCopy(float& x, float& y) const;
    float zoom() const;

    std::vector<CallbackConnection*> m_connections;
    uint8_t m_penOverControl = 0;
    ilTile m_region{0, 0, 0, 0, 0, 1};
    float m_origin[2] = {0, 0};
    int32_t m_state = kNone;
    uint8_t m_transformed = 0;
    uint8_t m_lastWasResize = 0;
    std::unique_ptr<TpSelectionSnapshot> m_pendingBefore;
    Affine2D m_forward, m_inverse;
    int32_t m_pointCount = 0;
    std::vector<float> m_points;
    std::unique_ptr<TpXFormSelection> m_transformer;
    omUndo::Group* m_group = nullptr;
    float m_pivot[2] = {0, 0};
    uint8_t m_pivotSet = 0;
    uint8_t m_floatOnSelect = 1;
    TpSelectActionBase* m_action = nullptr;
    std::unique_ptr<TpTransformPuck> m_transformPuck;
    std::unique_ptr<TpSelectionPuck> m_selectionPuck;
    std::unique_ptr<TpToolTimer> m_outlineTimer;
    float m_lastPen[2] = {0, 0};
    om::RefPtr<ilImage> m_maskCopy;
    om::RefPtr<ilImage> m_layerBackup;
    bool m_pressed = false;
    int32_t m_cursorId = -1;
};

// The shape in the commands' seam form and back.
TpSelectState packState(const TpSelectionSnapshot& snapshot);
TpSelectionSnapshot* unpackState(const TpSelectState& state);
