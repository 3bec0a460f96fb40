#pragma once
// Undo (command 532) and Redo (command 533): one walk of the document's undo history, then the screen and
// the layer pane brought up to date. They are recordable actions under the type names "Undo" and "Redo";
// until the action base exists they are plain objects with the same perform and typeName, which the
// action base's owner derives from it and registers by those names.

// The paint core's hook after a whole-stack redraw that an undo or redo left to its caller.
struct DovezUdodHooks {
    static inline void (*stackRefreshed)() = nullptr;
};

// One undo (redo) walk: nothing without an open document or when there is nothing to walk; otherwise the
// layer pane's updates and the view's redraws are held for the walk, and the current stack is redrawn with
// its caches dropped when a command left that to the caller. True in every case.
bool performUndoWalk(bool redo);

class TpUndoAction {
public:
    virtual ~TpUndoAction() = default;
    virtual bool perform() { return performUndoWalk(false); }
    virtual const char* typeName() const { return "Undo"; }
};

class TpRedoAction {
public:
    virtual ~TpRedoAction() = default;
    virtual bool perform() { return performUndoWalk(true); }
    virtual const char* typeName() const { return "Redo"; }
};
