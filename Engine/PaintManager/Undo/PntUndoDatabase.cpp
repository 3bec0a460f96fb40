// The paint undo database and the global paint undo list: entries oldest first in a list, found by
// handle through a map, so finding, undoing and flushing cost the same at any history length.
#include "PaintManager/PntUndoDatabase.h"

#include "Image/Smart/SmartImage.h"
#include "PaintManager/Undo/PntUndoOper.h"

PntUndoDatabase::PntUndoDatabase() = default;

PntUndoDatabase::~PntUndoDatabase() {
    // Newest first, so that a record's successors are gone before it.
    byHandle.clear();
    while (!entries.empty()) {
        entries.pop_back();
    }
}

bool PntUndoDatabase::Add(om::RefPtr<PntUndoOper> oper) {
    if (!oper) {
        return false;
    }
    const int handle = oper->GetUndoHandle();
    entries.push_back(std::move(oper));
    byHandle[handle] = std::prev(entries.end());
    return true;
}

bool PntUndoDatabase::Clear() {
    if (entries.empty()) {
        return true;
    }

    {
        // The records fold one after another into the same images: only commits write them meanwhile. A
        // stroke folds the run of strokes after it along its layer in one pass where it can.
        SmartImageFoldScope folding;
        for (Entries::const_iterator at = entries.begin(); at != entries.end(); ++at) {
            if (auto* stroke = dynamic_cast<PntUndoStroke*>(at->get())) {
                stroke->ArchiveWithRun(this, at);
            } else {
                (*at)->Archive(this);
            }
        }
    }
    byHandle.clear();
    Entries released;
    released.swap(entries);
    while (!released.empty()) {
        released.pop_front();
    }
    return true;
}

std::int64_t PntUndoDatabase::SizeOf(int handle) {
    om::RefPtr<PntUndoOper> entry = FindByHandle(handle);
    return entry ? entry->SizeOf() : 0;
}

bool PntUndoDatabase::UndoByHandle(int handle, bool* refresh) {
    om::RefPtr<PntUndoOper> entry = FindByHandle(handle);
    if (!entry) {
        return false;
    }
    bool ignored = false;
    entry->Undo(refresh != nullptr ? refresh : &ignored);
    return true;
}

bool PntUndoDatabase::RedoByHandle(int handle, bool* refresh) {
    om::RefPtr<PntUndoOper> entry = FindByHandle(handle);
    if (!entry) {
        return false;
    }
    bool ignored = false;
    entry->Redo(refresh != nullptr ? refresh : &ignored);
    return true;
}

om::RefPtr<PntUndoOper> PntUndoDatabase::FindByHandle(int handle) const {
    const auto found = byHandle.find(handle);
    return found != byHandle.end() ? *found->second : om::RefPtr<PntUndoOper>();
}

PntUndoDatabase::Entries::const_iterator PntUndoDatabase::FindEntry(int handle) const {
    const auto found = byHandle.find(handle);
    return found != byHandle.end() ? Entries::const_iterator(found->second) : entries.end();
}

om::RefPtr<PntUndoOper> PntUndoDatabase::Unlink(int handle) {
    const auto found = byHandle.find(handle);
    if (found == byHandle.end()) {
        return {};
    }
    om::RefPtr<PntUndoOper> entry = std::move(*found->second);
    entries.erase(found->second);
    byHandle.erase(found);
    return entry;
}

// ---- the list ------------------------------------------------------------------------------------------

PntUndoList::PntUndoList(PntUndoAddCallback callback) : addCallback(callback) {}

PntUndoList::~PntUndoList() = default;

bool PntUndoList::Add(om::RefPtr<PntUndoOper> oper) {
    if (!oper) {
        return false;
    }
    const int handle = oper->GetUndoHandle();
    PntUndoDatabase::Add(std::move(oper));
    if (addCallback == nullptr) {
        return true;
    }
    if (addCallback(handle)) {
        return true;
    }
    // No command was made, so none will ever flush the record: holding it would pin its pages.
    om::RefPtr<PntUndoOper> refused = Unlink(handle);
    refused.reset();
    return false;
}

bool PntUndoList::FlushUndoDatabase(int handle, bool archive) {
    if (entries.empty()) {
        return true;
    }
    const auto found = byHandle.find(handle);
    if (found == byHandle.end()) {
        return false;
    }
    if (found->second == entries.begin() && archive) {
        // Still in place while it archives: it folds itself into the entries that follow it.
        om::RefPtr<PntUndoOper> oldest = entries.front();
        oldest->Archive(this);
    }
    om::RefPtr<PntUndoOper> entry = Unlink(handle);
    entry.reset();
    return true;
}

bool InstallPntUndoList(PntUndoAddCallback callback, PntUndoDatabase::ResizedCallback resized) {
    if (installedPntUndoList != nullptr) {
        return false;
    }
    // Never destroyed: records released at exit may still reach the paint manager.
    installedPntUndoList = new PntUndoList(callback);
    installedPntUndoList->SetResizedCallback(resized);
    return true;
}
