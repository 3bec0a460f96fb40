#pragma once
// The paint core's undo records in the document's undo history. Every record that enters the global
// paint undo list becomes one TpDovezUdodCommand, which keeps only the record's handle, in the current
// undo group or, when none is set, in a group "GenericDovezUdod" of its own (one undo step per stroke).

#include <functional>

#include "Commands/Undo/Undo.h"

class TpDovezUdodCommand : public omUndo::Command {
public:
    // Joins the group; not run, because the paint change is already made. Handle 0 means none.
    TpDovezUdodCommand(omUndo::Group* group, const char* name, int handle);
    // Flushes the record from the paint undo list.
    ~TpDovezUdodCommand() override;

    bool doCommand() override;
    bool undoCommand() override;
    // 40 bytes plus what the paint undo database reports for the record.
    std::uint64_t size() override;

    int handle() const { return m_handle; }

    // Runs the record's own undo or redo (walk, which answers whether the record was found) and answers
    // its result. A step whose record takes as long as the change sets one, so that undo and redo run as
    // the change ran; the sync before and the display update after stay outside it, on this thread.
    using Walk = std::function<bool()>;
    using WalkRunner = std::function<bool(const Walk& walk, bool redo)>;
    void setWalkRunner(WalkRunner runner) { m_runner = std::move(runner); }

private:
    bool walk(bool redo, bool* refresh);

    int m_handle;
    WalkRunner m_runner;
};

// The add-callback of the global paint undo list: false when there is no undo manager or undo is off.
bool onPaintUndoRecordAdded(int handle);
// Its resized callback: the group of the record's command is measured again before the next byte check.
void onPaintUndoRecordResized(int handle);

// The process-wide group into which new paint undo records go while it is set; not owned. A group the
// undo manager deletes stops being current at once.
omUndo::Group* currentUndoGroup();
void setCurrentUndoGroup(omUndo::Group* group);
// The same, and the layer pane's updates stay blocked while a group is set (refreshed when the last
// block ends).
void setCurrentUndoGroupBlocking(omUndo::Group* group);
