#include "Commands/Undo/DovezUdodCommand.h"

#include <unordered_map>

#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Commands/Undo/LayerPaneController.h"
#include "PaintManager/CurrentLayerSync.h"
#include "PaintManager/PntUndoDatabase.h"
#include "PaintManager/Undo/PntUndoOper.h"

namespace {

constexpr std::uint64_t kCommandBytes = 40;

// With no document open there is no change count to move.
void documentChanged() {
    if (TpPindleDocument* document = slotDocument(currentDocumentSlot())) {
        document->setModified(true);
    }
}

// The current undo group, cleared when the manager it came from deletes it: a record added afterwards
// must not reach a freed group.
class CurrentUndoGroup {
public:
    omUndo::Group* group() const { return m_group; }

    void set(omUndo::Group* group) {
        trackingCallbacks.clear();
        m_group = group;
        if (group != nullptr) {
            if (omUndo::Manager* manager = omUndo::currentManager()) {
                omRTB::connect(manager->groupDeletedCallbacks, this, &CurrentUndoGroup::groupDeleted);
            }
        }
    }

    CallbackList trackingCallbacks;

private:
    void groupDeleted(omUndo::Group* group) {
        if (group == m_group) {
            m_group = nullptr;
        }
    }

    omUndo::Group* m_group = nullptr;
};

CurrentUndoGroup& currentGroupSlot() {
    static CurrentUndoGroup* slot = new CurrentUndoGroup;
    return *slot;
}

// The group of every command by its record's handle, for the record's size changes. Never destroyed:
// commands may go at exit.
std::unordered_map<int, omUndo::Group*>& groupsByHandle() {
    static auto* groups = new std::unordered_map<int, omUndo::Group*>;
    return *groups;
}

}  // namespace

TpDovezUdodCommand::TpDovezUdodCommand(omUndo::Group* group, const char* name, int handle)
    : omUndo::Command(group, name), m_handle(handle) {
    if (m_handle != 0 && group != nullptr) {
        groupsByHandle()[m_handle] = group;
    }
}

TpDovezUdodCommand::~TpDovezUdodCommand() {
    if (m_handle != 0) {
        groupsByHandle().erase(m_handle);  // first: the flush below may grow other records, never this one
        if (PntUndoList* list = GetPntUndoDatabase()) {
            list->FlushUndoDatabase(m_handle, true);
        }
    }
}

bool TpDovezUdodCommand::doCommand() {
    if (m_handle == 0) {
        return false;
    }
    paintManagerSyncCurrentLayer(false, false);
    bool refresh = false;
    const bool found = walk(true, &refresh);
    paintManagerRefreshCurrentLayerStack();
    if (!found) {
        return false;
    }
    documentChanged();
    if (refresh) {
        setNeedsRefresh(true);
    }
    return true;
}

bool TpDovezUdodCommand::undoCommand() {
    if (m_handle == 0) {
        return false;
    }
    PntUndoDatabase* database = GetPntUndoDatabase();
    // A quarter turn back invalidates the whole canvas and the rotate command composites it again right
    // after: a redraw of the old picture first would be thrown away (a third of the undo's time).
    const om::RefPtr<PntUndoOper> record = database != nullptr ? database->FindByHandle(m_handle) : nullptr;
    paintManagerSyncCurrentLayer(!(record && record->HasTag("KvdQuarterTurn")), false);
    bool refresh = false;
    if (!walk(false, &refresh)) {
        return false;
    }
    documentChanged();
    if (refresh) {
        setNeedsRefresh(true);
    }
    return true;
}

bool TpDovezUdodCommand::walk(bool redo, bool* refresh) {
    const Walk run = [this, redo, refresh] {
        PntUndoDatabase* database = GetPntUndoDatabase();
        return database != nullptr && (redo ? database->RedoByHandle(m_handle, refresh)
                                            : database->UndoByHandle(m_handle, refresh));
    };
    return m_runner ? m_runner(run, redo) : run();
}

std::uint64_t TpDovezUdodCommand::size() {
    if (m_handle == 0) {
        return kCommandBytes;
    }
    PntUndoDatabase* database = GetPntUndoDatabase();
    const std::int64_t record = database != nullptr ? database->SizeOf(m_handle) : 0;
    return kCommandBytes + static_cast<std::uint64_t>(record > 0 ? record : 0);
}

void onPaintUndoRecordResized(int handle) {
    const auto found = groupsByHandle().find(handle);
    if (found != groupsByHandle().end()) {
        found->second->sizeChanged();
    }
}

bool onPaintUndoRecordAdded(int handle) {
    omUndo::Group* group = currentUndoGroup();
    if (group == nullptr) {
        omUndo::Manager* manager = omUndo::currentManager();
        if (manager == nullptr) {
            return false;
        }
        group = manager->newGroup("GenericDovezUdod", false, false);
        if (group == nullptr) {
            return false;
        }
    }
    new TpDovezUdodCommand(group, nullptr, handle);
    documentChanged();
    return true;
}

omUndo::Group* currentUndoGroup() { return currentGroupSlot().group(); }

void setCurrentUndoGroup(omUndo::Group* group) { currentGroupSlot().set(group); }

void setCurrentUndoGroupBlocking(omUndo::Group* group) {
    setCurrentUndoGroup(group);
    if (TpLayerPaneController* pane = TpLayerPaneController::instance()) {
        pane->blockUpdates(group != nullptr, true);
    }
}
