#pragma once
// The linear and radial modes of the fill-tool group: a press computes the flood region, a drag of 21
// view pixels or a release places a gradient over it, and the gradient stays editable on the canvas
// (end points, stops, colours) until Ok, a press outside the region or leaving the tool paints it into
// the layer; Cancel drops it. Each edit is one step of the "GradientFill" undo group while the gradient
// is pending. One activation is one recorded gradient action: every press, drag and release goes through
// it, so a recording repeats the same gestures.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "Base/CallbackList.h"
#include "Canvas/Input/PenEvent.h"
#include "Commands/Actions/GestureTools.h"
#include "Commands/Document/ToolSeams.h"
#include "PaintOps/Fill/GradientFill.h"
#include "Tools/Fill/FillTool.h"
#include "Tools/Fill/GradientManipulatorSet.h"

class omTimer;
class TpGradientFillAction;

namespace omUndo {
class Group;
}

// The colour palette pane's gradient mode, as the gradient tools use it. The pane installs its own;
// without one the tools work on the canvas alone (opacity 100, no pop-up).
class TpGradientColorPalette {
public:
    virtual ~TpGradientColorPalette() = default;
    // 0 plain colours, 2 gradient stops.
    virtual void setMode(int32_t mode) { (void)mode; }
    virtual void setStops(const std::vector<GradientStop>& stops, int32_t selected) { (void)stops, (void)selected; }
    virtual void setSelectedStop(int32_t index) { (void)index; }
    // Percent.
    virtual int32_t opacity() const { return 100; }
    virtual void setOpacity(int32_t percent) { (void)percent; }
    virtual bool isPopupOpen() const { return false; }
    virtual void showPopup(float x, float y) { (void)x, (void)y; }
    virtual void closePopup() {}

    // Callbacks taking const std::vector<GradientStop>&: the user edited the stop list in the pane.
    CallbackList stopsEdited;

    static TpGradientColorPalette& current();
    // Borrowed; null returns to the built-in one.
    static void install(TpGradientColorPalette* palette) { s_installed = palette; }

private:
    static inline TpGradientColorPalette* s_installed = nullptr;
};

class TpGradientFillTool : public TpFillTool,
                           public IGradientFillManipulatorHandler,
                           public IGradientFillCommandHandler,
                           public TpGradientFillGestureTool {
public:
    // fillType 1 linear, 2 radial.
    TpGradientFillTool(omToolManager* manager, int32_t fillType);
    ~TpGradientFillTool() override;

    // ---- the fill tool --------------------------------------------------------------------------------
    void onActivated() override;
    void onDeactivated() override;
    void penHover(const TpPenEvent& event) override;
    void viewTransformChanged() override;
    void toolManagerNotified() override;
    void viewRefreshed() override;
    void viewGestureBegan() override;
    void viewGestureEnded() override;
    void colorChanged(const PaintColor& color, const void* source) override;
    void cancelPending(bool deferred) override;
    void refreshStopColor() override;
    bool hasPendingFill() const override { return m_set.isBuilt() && m_set.isShown(); }
    // By the handle under the pointer, else the region: set by updateCursor.
    int32_t cursorId() const override { return m_cursor; }
    using TpFillTool::updateCursor;
    void updateCursor(float x, float y) override;
    void finishOperation(bool commit) override;
    void commitPending() override;
    void penDown(const TpPenEvent& event) override;
    void penMove(const TpPenEvent& event) override;
    void penUp(const TpPenEvent& event) override;

    virtual void setFillType(int32_t type);
    virtual void beginAction();
    bool recordChange(int32_t kind, TpGradientEditState* before, TpGradientEditState* after) override;
    bool refreshPreview(bool updatePalette) override;
    void stopSelected(const PaintColor& color, const void* source) override;

    // ---- what the recorded action performs ----------------------------------------------------------
    void takeSettings(const TpGradientFillAction& action) override { restoreFromAction(action); }
    void press(float x, float y) override { pressAt(x, y); }
    void drag(float x, float y) override { dragTo(x, y); }
    void release(float x, float y) override { releaseAt(x, y); }
    void end() override { endAction(); }
    void restoreFromAction(const TpGradientFillAction& action);
    void pressAt(float x, float y);
    void dragTo(float x, float y);
    void releaseAt(float x, float y);
    void endAction();

    // ---- the undo commands ------------------------------------------------------------------------------
    void restoreFill(TpGradientEditState& t);
    void moveHandle(TpGradientEditState& t);
    void setEndPoints(TpGradientEditState& t);
    void setStopColor(TpGradientEditState& t);
    void insertStop(TpGradientEditState& t);
    void removeStop(TpGradientEditState& t);
    void reverseStops();
    void setStops(TpGradientEditState& t);
    void operation1(TpGradientFillCommandState* s) override;
    void operation2(TpGradientFillCommandState* s) override;
    void operation3(TpGradientFillCommandState* s) override;
    void operation4(TpGradientFillCommandState* s) override;
    void operation5(TpGradientFillCommandState* s) override;
    void operation6(TpGradientFillCommandState* s) override;
    void operation7() override { reverseStops(); }
    void operation8(TpGradientFillCommandState* s) override;

    // The Reverse button's recorded perform step.
    void reverseAndRecord();
    // The palette's edited stop list: recorded as one change, then applied.
    void recordStops(const std::vector<GradientStop>& stops);
    void applyStops(const std::vector<GradientStop>& stops);
    // The cancel timer's step: back to the previous tool, dropping the gradient.
    void cancelNow();

    TpGradientManipulatorSet& manipulators() { return m_set; }
    int32_t gestureMode() const { return m_gesture; }
    bool hasRegion() const;
    bool hasOpenGroup() const { return m_group != nullptr; }
    TpGradientFillAction* action() const { return m_action; }

protected:
    virtual TpGradientFillAction* newAction();

private:
    void rememberBrushColor();
    void restoreBrushColor();
    void connectPalette(bool on);
    void paletteStopsEdited(const std::vector<GradientStop>& stops);
    void closeGroup();
    void groupDeleted(omUndo::Group* group);
    // Hides the handles and paints the gradient (commitOnFinish) or drops it.
    void finishPending();
    bool computeRegion(int32_t x, int32_t y, int32_t tolerance, bool sampleAllLayers);
    void placeHandles();
    void recordPlacement();
    void restorePlacement(const TpGradientEditState& t);
    // Whether an undo state belongs to the pending gradient's group.
    bool current(const TpGradientEditState& t) const;
    void closeColorPopup();
    int32_t paletteIndex() const;

    TpGradientFillAction* m_action = nullptr;
    omUndo::Group* m_group = nullptr;
    uint32_t m_session = 0;
    PaintColor m_brushColor{0, 0, 0, 1};
    TpGradientManipulatorSet m_set;
    int32_t m_gesture = 0;
    float m_press[2] = {0, 0};
    om::RefPtr<TpGradientEditState> m_before, m_after;
    GradientStops m_userStops;
    CallbackConnection* m_palette = nullptr;
    TpGradientColorPalette* m_paletteSource = nullptr;
    std::unique_ptr<omTimer> m_cancelTimer;
    TpPenEvent m_lastDown;
    double m_lastDownTime = 0.0;
    float m_hoverPoint[2] = {0, 0};
    float m_seed[2] = {0, 0};
    int32_t m_cursor = 36;
    bool m_finished = false;
    bool m_hadGradient = false;
};

class TpLinearFillTool : public TpGradientFillTool {
public:
    explicit TpLinearFillTool(omToolManager* manager) : TpGradientFillTool(manager, 1) {}
};

class TpRadialFillTool : public TpGradientFillTool {
public:
    explicit TpRadialFillTool(omToolManager* manager) : TpGradientFillTool(manager, 2) {}
};
