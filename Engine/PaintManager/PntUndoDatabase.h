#pragma once
// The paint undo database as the host's paint-core command reaches it: records found by their undo
// handle, undone, redone, measured and flushed. Header-only until the paint manager lands with the
// database itself; the paint manager then installs the one global list at start-up (tests install a
// stand-in). While none is installed every handle is unknown.

#include <cstdint>

class PntUndoDatabase {
public:
    virtual ~PntUndoDatabase() = default;

    // Memory size of the record with the handle, 0 when no record has it. 64-bit: one layer-stack
    // snapshot of a large canvas passes 2 GB.
    virtual std::int64_t SizeOf(int handle) = 0;
    // Undoes (redoes) the record; a record that leaves the screen refresh to the caller sets *refresh.
    // False only when no record has the handle.
    virtual bool UndoByHandle(int handle, bool* refresh) = 0;
    virtual bool RedoByHandle(int handle, bool* refresh) = 0;
};

class PntUndoList : public PntUndoDatabase {
public:
    // Removes the record with the handle; archive lets the oldest record archive itself first. False
    // when no record has the handle.
    virtual bool FlushUndoDatabase(int handle, bool archive) = 0;
};

// The add-callback of the list: called with the handle of each record after it was appended; its result
// is the result of the add.
using PntUndoAddCallback = bool (*)(int handle);

inline PntUndoList* installedPntUndoList = nullptr;

// The global paint undo database, which is always the paint undo list; null until installed.
inline PntUndoList* GetPntUndoDatabase() { return installedPntUndoList; }
