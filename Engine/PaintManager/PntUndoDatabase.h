#pragma once
// The paint undo database: the undo records of the painting core (PaintManager/Undo/PntUndoOper.h), oldest
// first, found by their undo handle. The host's command history decides when to undo, redo or forget a
// record: every record that enters the list goes to the add-callback, whose command keeps only the handle
// and later asks, by handle, to undo, redo, measure and flush it. The database sets no limit of its own.
//
// One list for the process, installed once at start-up (InstallPntUndoList) and never replaced; the
// paint-core command reaches it through GetPntUndoDatabase, which answers null until then. The bodies are
// in the paint manager's library (Undo/PntUndoDatabase.cpp). Main thread only.

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>

#include "Base/ReferenceCount.h"

class PntUndoOper;

class PntUndoDatabase {
public:
    using Entries = std::list<om::RefPtr<PntUndoOper>>;

    PntUndoDatabase();
    virtual ~PntUndoDatabase();
    PntUndoDatabase(const PntUndoDatabase&) = delete;
    PntUndoDatabase& operator=(const PntUndoDatabase&) = delete;

    // Appends the record as the newest entry; true.
    virtual bool Add(om::RefPtr<PntUndoOper> oper);
    // Archives every entry oldest first while all are present, then removes them all; true.
    virtual bool Clear();
    // Memory size of the record with the handle, 0 when no record has it. 64-bit: one layer-stack
    // snapshot of a large canvas passes 2 GB.
    virtual std::int64_t SizeOf(int handle);
    // Undoes (redoes) the record; a record that leaves the screen refresh to the caller sets *refresh.
    // False only when no record has the handle.
    virtual bool UndoByHandle(int handle, bool* refresh);
    virtual bool RedoByHandle(int handle, bool* refresh);

    // Called with the handle of an entry that a fold of an older record into it made larger, so that
    // whoever keeps its size asks again.
    using ResizedCallback = void (*)(int handle);
    void SetResizedCallback(ResizedCallback callback) { resizedCallback = callback; }
    void NoteResized(int handle) {
        if (resizedCallback != nullptr) {
            resizedCallback(handle);
        }
    }

    om::RefPtr<PntUndoOper> FindByHandle(int handle) const;
    int GetCount() const { return static_cast<int>(entries.size()); }
    // The entries, oldest first (read only).
    const Entries& GetEntries() const { return entries; }
    // The entries that follow the one with the handle, oldest first: the range (it, end) of GetEntries;
    // end when no entry has the handle.
    Entries::const_iterator FindEntry(int handle) const;

protected:
    // Unlinks the entry with the handle and hands its reference back (null when none has it).
    om::RefPtr<PntUndoOper> Unlink(int handle);

    Entries entries;
    // Handle to entry; handles are unique for the process, so each names at most one entry.
    std::unordered_map<int, Entries::iterator> byHandle;
    ResizedCallback resizedCallback = nullptr;
};

// The add-callback of the list: called with the handle of each record after it was appended; its result
// is the result of the add.
using PntUndoAddCallback = bool (*)(int handle);

class PntUndoList : public PntUndoDatabase {
public:
    explicit PntUndoList(PntUndoAddCallback callback = nullptr);
    ~PntUndoList() override;

    // Appends, then hands the handle to the callback and answers its result (true without a callback).
    // A record the callback refuses is released at once: no command will ever flush it.
    bool Add(om::RefPtr<PntUndoOper> oper) override;
    // Removes the record with the handle; when it is the oldest and archive is set, it archives itself
    // first. True on an empty list; false when no record has the handle.
    virtual bool FlushUndoDatabase(int handle, bool archive);

    PntUndoAddCallback GetAddCallback() const { return addCallback; }

private:
    PntUndoAddCallback addCallback = nullptr;
};

inline PntUndoList* installedPntUndoList = nullptr;

// The global paint undo database, which is always the paint undo list; null until installed.
inline PntUndoList* GetPntUndoDatabase() { return installedPntUndoList; }

// Makes a list with the callbacks the global database; false, changing nothing, when one is installed.
bool InstallPntUndoList(PntUndoAddCallback callback, PntUndoDatabase::ResizedCallback resized = nullptr);
