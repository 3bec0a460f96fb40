#pragma once
// The undo side of an open warp: every finished drag becomes one WarpCommand in the stepped
// "WarpLayers" group, which lives only as long as the warp. A committed warp is undone as one paint
// undo record instead, so the group goes when the warp ends either way.

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "Commands/Undo/Undo.h"
#include "PaintOps/Warp/WarpManip.h"

// One drag: undo puts the before snapshot back into the engine, redo the after one. Either may be null,
// in which case that direction fails.
class WarpCommand : public omUndo::Command {
public:
    WarpCommand(omUndo::Group* group, const char* name, WarpEngineBase& engine, WarpCommandState* before,
                WarpCommandState* after);
    ~WarpCommand() override;

    bool doCommand() override;
    bool undoCommand() override;

    WarpCommandState* beforeState() const { return m_before.get(); }
    WarpCommandState* afterState() const { return m_after.get(); }

private:
    WarpEngineBase& m_engine;
    om::RefPtr<WarpCommandState> m_before;
    om::RefPtr<WarpCommandState> m_after;
};

// Records the manipulator's steps into a manager's history. The group is opened on the first step and
// forgotten when the manager deletes it on its own (history cleared or trimmed).
class WarpUndoRecorder : public WarpCommandCreator {
public:
    explicit WarpUndoRecorder(omUndo::Manager* manager);
    ~WarpUndoRecorder() override;

    // False when no group can be opened (undo switched off): nothing is recorded.
    bool recordStep(WarpEngineBase& engine, WarpCommandState& before, WarpCommandState& after) override;
    void warpFinished(bool committed) override;

    omUndo::Group* group() const { return m_group; }

private:
    void groupDeleted(omUndo::Group* group);
    void deleteGroup();

    omUndo::Manager* m_manager;
    omUndo::Group* m_group = nullptr;
    CallbackList m_trackingCallbacks;
};
