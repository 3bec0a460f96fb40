#pragma once
// Undo (command 532) and Redo (command 533): one walk of the document's undo history, then the screen and
// the layer pane brought up to date. They are recordable actions, registered under the type names "Undo"
// and "Redo" so that recordings replay them; they have no properties of their own and never split.

#include "Commands/Actions/Action.h"

// The paint core's hook after a whole-stack redraw that an undo or redo left to its caller.
struct DovezUdodHooks {
    static inline void (*stackRefreshed)() = nullptr;
};

// One undo (redo) walk: nothing without an open document or when there is nothing to walk; otherwise the
// layer pane's updates and the view's redraws are held for the walk, and the current stack is redrawn with
// its caches dropped when a command left that to the caller. True in every case.
bool performUndoWalk(bool redo);

class TpUndoAction : public omAction {
public:
    bool perform() override { return performUndoWalk(false); }
    omString::CString typeName() const override { return "Undo"; }
};

class TpRedoAction : public omAction {
public:
    bool perform() override { return performUndoWalk(true); }
    omString::CString typeName() const override { return "Redo"; }
};
