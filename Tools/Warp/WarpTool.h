#pragma once
// The warp tool (tool 23): the selected layers, or the selected part of one layer, transformed or
// distorted by the corners, edges, inside and outside of a quadrilateral, then committed (Ok, or switching
// tools) or cancelled. Handles, hit zones, the mesh warp and the undo steps come from the warp manipulator
// over the warp engine; every input runs through the recordable TpWarpAction so that recordings replay
// a warp in canvas coordinates. The undo commands reach the tool through the commands' TpWarpTool seam.
//
// Main thread only.

#include <cstdint>
#include <memory>

#include "Commands/Actions/GestureActions.h"
#include "Commands/Document/ToolSeams.h"
#include "PaintOps/Warp/WarpEngine.h"
#include "PaintOps/Warp/WarpManip.h"
#include "Tools/Framework/CanvasTool.h"
#include "Tools/Framework/ToolOptionsPanel.h"
#include "Tools/Framework/ToolStateKeys.h"
#include "Tools/Framework/ToolTimer.h"
#include "Tools/Warp/WarpManipView.h"

namespace omUndo {
class Group;
}

class TpWarpToolImpl;
class TpWarpGestureTool;

// The steps of an open warp: the stepped "WarpLayers" group of TpWarpCommands, opened on the first step
// and deleted when the warp ends (a committed warp is undone as one paint undo record instead).
class TpWarpCommandCreator : public WarpCommandCreator {
public:
    ~TpWarpCommandCreator() override;
    WarpCommandState* createState() override;
    bool recordStep(WarpEngineBase& engine, WarpCommandState& before, WarpCommandState& after) override;
    void warpFinished(bool committed) override;
    omUndo::Group* group() const { return m_group; }

    CallbackList trackingCallbacks;

private:
    void groupDeleted(omUndo::Group* group);
    omUndo::Group* m_group = nullptr;
};

// The options bar: "Scale" and "Distort" toggles, then Cancel and Ok (disabled until the warp changes).
class TpWarpController : public IToolOptionsPanelDelegate {
public:
    explicit TpWarpController(TpWarpToolImpl& tool) : m_tool(tool) {}
    void buildOptions();
    void clearOptions();
    void setCommitEnabled(bool enabled);
    void buttonClicked(int32_t itemId) override;
    void panelCleared() override { m_ok = m_cancel = nullptr; }
    bool commitEnabled() const { return m_enabled; }

private:
    TpWarpToolImpl& m_tool;
    TpToolOptionButton* m_ok = nullptr;
    TpToolOptionButton* m_cancel = nullptr;
    bool m_enabled = false;
};

class TpWarpToolImpl : public TpTool, public TpWarpTool, public ITpToolStateKeyHandler {
public:
    explicit TpWarpToolImpl(omToolManager* manager);
    ~TpWarpToolImpl() override;

    bool activate() override;
    bool deactivate() override;
    bool suspend() override;
    bool resume() override;
    void updateCursor() override;
    int32_t id() const override { return 23; }
    const char* name() const override { return "WarpTool"; }
    void finishOperation(bool commit) override;
    void penDown(const TpPenEvent& event) override;
    void penMove(const TpPenEvent& event) override;
    void penUp(const TpPenEvent& event) override;
    bool hasPendingOperation() const override;
    void commitPending() override;

    // The undo commands' seam: applying a state, and undo's flag that it was a step back.
    bool applyState(WarpCommandState* state) override;
    void setRestoring(bool restoring) override;

    bool keyPressed(int32_t key) override;
    bool keyReleased(int32_t key) override;

    // The tool manager's lists.
    virtual void onPenDownList(const TpPenEvent& event);
    virtual void onPenMoveList(const TpPenEvent& event);
    virtual void onHoverList(const TpPenEvent& event);
    virtual void onInterruptList();
    virtual void onPenUpList(const TpPenEvent& event);

    // What the action performs (view coordinates).
    bool startWarp();
    void penDownAt(float x, float y);
    void dragTo(float x, float y);
    void penUpAt(float x, float y);
    void finishFromAction();
    void setModeNow(int32_t mode);

    // 0 transform, 1 distort; recorded when an action is open.
    void setMode(int32_t mode);
    int32_t mode() const { return m_mode; }
    void finishWarp(bool commit, bool deferred);
    void finishNow();
    void cancelWarp();
    void onAbort();
    // The Transform (683), Scale (2050), Distort (2051) and Escape (9003) commands.
    void onCommand(int32_t command);

    bool isWarping() const { return m_warping; }
    bool isModified() const { return m_modified; }
    bool commitOnFinish() const { return m_finishCommit; }
    WarpManip& manipulator() { return *m_manip; }
    TpWarpManipView& handlesView() { return *m_view; }
    TpWarpController& options() { return *m_options; }
    TpWarpCommandCreator& steps() { return *m_steps; }
    TpWarpAction* action() const { return m_action; }

    static TpWarpToolImpl* instance();
    static void install();

private:
    void connectPenLists(bool on);
    void post(int8_t kind, float x, float y);
    void beginWarp();
    void endWarp(bool commit);
    void highlightAt(const TpPenEvent& event);
    bool active() const { return m_warping && m_manip->currentEngine() != nullptr; }
    bool canWarp() const;
    bool liftSelection(ilImage*& floating, ilImage*& mask, omUndo::Group*& group);
    std::vector<int32_t> selectedLayerIndices() const;

    CallbackConnection* m_penConnections[4] = {};
    int32_t m_mode = 1;
    om::RefPtr<TpWarpCommandCreator> m_steps;
    std::unique_ptr<TpWarpManipView> m_view;
    std::unique_ptr<WarpManip> m_manip;
    TpWarpAction* m_action = nullptr;
    // What TpWarpAction drives, installed under tool id 23.
    std::unique_ptr<TpWarpGestureTool> m_gesture;
    std::unique_ptr<TpWarpController> m_options;
    std::unique_ptr<TpToolTimer> m_finishTimer;
    om::RefPtr<WarpCommandState> m_nudgeBefore;

    bool m_finishCommit = true;
    bool m_undone = false;
    bool m_dragging = false;
    bool m_nudging = false;
    bool m_interrupted = false;
    bool m_deactivated = true;
    bool m_modified = false;
    bool m_warping = false;
};
