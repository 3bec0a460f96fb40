#pragma once
// The interaction model of the warp and crop tools: four corner handles, a bias handle, two optional side
// buttons and the frame through the corners. Pointer presses, drags and releases become corner, edge,
// bias, move, rotate and scale changes pushed into a warp engine, which re-renders the preview; every
// finished drag that rendered something is handed to the step recorder as a before and an after state.
// The model draws nothing: a ViewerDelegate, filled by the tool, shows every item.
//
// Handle positions and frame corners are canvas coordinates (y up); hit tests and pointer positions are
// view coordinates, which the view converts in both directions.

#include <cstdint>
#include <map>
#include <vector>

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "PaintOps/Warp/WarpEngine.h"

struct WarpManipPos {
    float x = -1.0f, y = -1.0f, z = -1.0f;
};

// The tool's view of the model's items. toView/toCanvas convert in place.
class ViewerDelegate {
public:
    virtual ~ViewerDelegate();
    virtual void toView(float& x, float& y) = 0;
    virtual void toCanvas(float& x, float& y) = 0;
    virtual void setHold(int value) { hold_ = value; }
    virtual int hold() { return hold_; }
    virtual void invalidate(const ilTile& box, bool now) = 0;
    virtual void showFrameHighlight(bool highlighted, WarpManipPos centre, bool force) = 0;
    virtual void showHandle(int itemId, int state, WarpManipPos position, bool visible, bool moved, bool force,
                            ilTile& drawnRect) = 0;
    // corners: left-top, left-bottom, right-bottom, right-top; edge states: left, top, right, bottom.
    virtual void showFrame(int itemId, int handleSize, const WarpManipPos corners[4], WarpManipPos centre,
                           const int32_t edgeStates[4], bool visible, bool force, const ilTile& frameBounds,
                           ilTile& drawnRect) = 0;
    virtual void removeFrame() = 0;
    virtual void removeItem(int itemId, int a, int b) = 0;

private:
    int hold_ = 0;
};

// The states of the steps and where finished steps go. The undo commands live above this library, so the
// tool fills recordStep: it opens the "WarpLayers" undo group on its first step and adds one command made
// from (before, after); warpFinished is its cue to delete that group.
class WarpCommandCreator : public om::ReferenceCount {
public:
    // A new, uncounted state (by default the warp tool's WarpLayersState).
    virtual WarpCommandState* createState();
    virtual bool recordStep(WarpEngineBase& engine, WarpCommandState& before, WarpCommandState& after);
    virtual void warpFinished(bool committed);
};

struct WarpManipHandle {
    int32_t itemId = -1;
    int32_t state = 0;  // 0 normal, 1 hover, 2 pressed
    int32_t size = 10;
    WarpManipPos position;
    ilTile drawnRect{0, 0, 0, 0, 0, 1};
    bool visible = true, dirty = true, moved = true;
};

struct WarpManipFrame {
    int32_t frameItemId = 15, frameItemId2 = 16;
    WarpManipPos leftTop, leftBottom, rightBottom, rightTop, centre;
    int32_t edgeStates[4] = {0, 0, 0, 0};
    ilTile drawnRect{0, 0, 0, 0, 0, 1};
    bool dirty = true, shown = true, highlighted = false, visible = true;
};

class WarpManip {
public:
    // Parts: 0 left-bottom, 1 left-top, 2 right-bottom, 3 right-top corner, 4 bias, 6 and 7 side
    // buttons, 10 left, 11 top, 12 right, 13 bottom edge, 17 inside the frame, 18 outside.
    WarpManip(ViewerDelegate* view, WarpEngineCreator* engineCreator, WarpCommandCreator* commandCreator);
    ~WarpManip();
    WarpManip(const WarpManip&) = delete;
    WarpManip& operator=(const WarpManip&) = delete;

    void setDistortMode(int mode) { distortMode = mode; }
    void setHandleSize(int size) { handleSize = size; }
    void setModified(int on) { modified = on != 0; }
    bool isModified() const { return modified; }

    // Takes over both image references like the engine's beginWarp.
    bool startWarp(ilImage*& floatingImage, ilImage*& cutMask, const std::vector<int32_t>& layers, float opacity);
    bool initHandles();
    void applyState(WarpCommandState& state, bool record);

    bool hitTest(float x, float y, int& part);
    void setActivePart(int part, int state);
    bool press(float x, float y, bool forceHitTest);
    bool drag(float x, float y);
    bool release(float x, float y);
    void constrainPointer(bool constrain, float& x, float& y);
    void moveBy(float dx, float dy);
    void endStep();
    void endStepAndRecord(bool record);
    bool finishEdit(bool commit);

    void hideAll();
    void showAll();
    void refreshAll();
    void updateBiasHandleVisibility();
    void dumpParameters();

    WarpEngineBase* currentEngine() const { return engine; }
    int part() const { return activePart; }
    double accumulatedRotation() const { return rotation; }
    // The handle's canvas position; (-1, -1, -1) when it does not exist.
    WarpManipPos handlePosition(int n) const;
    WarpPoint biasCoordinate() const { return {bias[0], bias[1]}; }

    CallbackList callbacks;
    CallbackList buttonPressed;  // (bool, bool): (true, true) from button 6, (false, true) from 7
    bool showSideButtons = false;
    bool freezeConstrainedEdges = false;

private:
    struct Affine;

    WarpManipHandle& handle(int n);
    bool hasHandles() const { return handles.size() >= 5; }
    void setHandle(int n, WarpManipPos position, bool updateFrameToo, bool force);
    void drawHandle(int n, bool force);
    void updateFrame(bool force);
    void setFrameCorners(WarpManipPos lt, WarpManipPos lb, WarpManipPos rb, WarpManipPos rt, bool force);
    void placeSideButtons();
    void invalidate();
    void setCornersVisible(bool on, bool force);
    void setSideButtonsVisible(bool on);
    void setFrameVisible(bool on);
    void setFrameHighlighted(bool on);
    void drawPart(int part, int state);
    WarpManipPos viewOf(WarpManipPos canvas) const;
    WarpManipPos canvasOf(float x, float y) const;

    void computeAnchors();
    void startDrag();
    bool dragTo(int part, float x, float y);
    void renderAndSync(int part);
    void pointerDelta(float x, float y, float& dx, float& dy) const;
    bool moveHandleBy(int part, float dx, float dy);
    bool setEngineHandle(int n, const WarpManipPos* position);
    bool pushCorners();
    bool scaleDrag(int part, float x, float y);
    Affine scaleAbout(WarpManipPos last, WarpManipPos current, WarpManipPos anchor, bool distort, int part,
                      double angle) const;
    Affine rotationAbout(WarpManipPos last, WarpManipPos current, WarpManipPos centre);
    bool applyTransform(const Affine& m);
    bool syncHandlesFromEngine(int part, bool force);
    bool updateBiasHandle();
    void startStep();
    bool recordStep();

    ViewerDelegate* view;
    int32_t distortMode = 1;
    om::RefPtr<WarpEngineCreator> engineCreator;
    WarpEngineBase* engine = nullptr;
    om::RefPtr<WarpCommandCreator> commandCreator;
    int32_t activePart = -1;
    int32_t handleSize = 10;
    WarpManipFrame frame;
    std::map<int, WarpManipHandle> handles;
    float bias[2] = {0.5f, 0.5f};
    WarpManipPos pressPos{0, 0, 0}, lastPos{0, 0, 0};
    int32_t axisLock = 0;
    double rotation = 0.0;
    bool active = false;
    bool dragging = false;
    bool pendingStep = false;
    bool modified = false;
};
