#pragma once
// What the document commands share: the open document, the paint manager, and the one way a command
// becomes an undo step (performStep).

#include <utility>

#include "Commands/CommandManager/DocumentSlot.h"
#include "Commands/CommandManager/PindleDocument.h"
#include "Commands/Undo/Undo.h"
#include "PaintManager/Manager/PaintManager.h"
#include "PaintManager/Manager/PaintManagerAccess.h"

namespace doccmd {

using paint_manager_access::kCurrent;
using paint_manager_access::pm;

inline TpPindleDocument* document() { return slotDocument(currentDocumentSlot()); }

// The document's change count moves by one; nothing without an open document.
inline void modified() {
    if (TpPindleDocument* doc = document()) {
        doc->setModified(true);
    }
}

inline bool isAnimation() {
    TpPindleDocument* doc = document();
    return doc != nullptr && doc->isAnimated();
}

// One undo step: without a manager nothing happens (false); a new group of the name unless the caller
// gives one; the command constructed into it and done. While undo is off (no group) the command still
// runs once and is deleted at once, since no group will own it.
template <class C, class... Args>
bool performStep(const char* groupName, omUndo::Group* group, Args&&... args) {
    omUndo::Manager* manager = omUndo::currentManager();
    if (manager == nullptr) {
        return false;
    }
    if (group == nullptr) {
        group = manager->newGroup(groupName, false, false);
    }
    if (group == nullptr) {
        C command(nullptr, std::forward<Args>(args)...);
        return command.doCommand();
    }
    C* command = new C(group, std::forward<Args>(args)...);
    return command->doCommand();
}

}  // namespace doccmd
