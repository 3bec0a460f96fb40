/*
 * Hands presses and drags over an item to its callbacks, and takes a disabled item out of hit
 * tests.
 */
#include "Toolkit/Panes/PanLayoutItem.h"

#include "Toolkit/Input/Events.h"
#include "Toolkit/Layout/WindowLayoutItemRep.h"

TpPanLayoutItem::TpPanLayoutItem(const omString::CString& name) : omUI::WindowLayoutItem(name) {}

TpPanLayoutItem::~TpPanLayoutItem() {
    dragCallbacks.clear();
}

bool TpPanLayoutItem::onMouseEvent(omUI::MouseEvent& event) {
    if (event.isForwarded() && findItemAt(event) != this) {
        return false;
    }
    if (event.buttons() == 0) {
        return true;
    }
    dragCallbacks.emitArgs<TpPanLayoutItem*, omUI::MouseEvent&>(this, event);
    return true;
}

bool TpPanLayoutItem::hitTest(omUI::WindowHitContext& context) {
    return !m_disabled && omUI::WindowLayoutItem::hitTest(context);
}

// Works before a rep exists: the flag alone steers hitTest(), and the rep's state is set only if
// there is one.
void TpPanLayoutItem::setDisabled(bool disabled) {
    m_disabled = disabled;
    if (rep() != nullptr) {
        rep()->setState(disabled ? omUI::WindowLayoutItemRep::kDisabled : omUI::WindowLayoutItemRep::kNormal);
    }
}

// Asks the rep, not m_disabled, so the two can differ while no rep is set.
bool TpPanLayoutItem::isDisabled() const {
    return rep() != nullptr && rep()->state() == omUI::WindowLayoutItemRep::kDisabled;
}
