#pragma once
// TpLayerLayoutItem: the base of the small interactive items of a layer-pane row (the colour-label
// button, the mover handle and the two-state icons). The row hears the item through two callback lists
// and finds the row back through the owner link, which the pane reads when a drag starts on a mover.
// Main thread only.

#include "Base/CallbackList.h"
#include "Toolkit/Layout/WindowLayoutItem.h"

class TpLayerItem;

namespace omUI {
class MouseEvent;
}  // namespace omUI

class TpLayerLayoutItem : public omUI::WindowLayoutItem {
public:
    // Scale 1, visible, interactive, no position or size; both lists empty and no owner.
    explicit TpLayerLayoutItem(const omString::CString& name);
    // Forgets the owner and clears both lists, which detaches every connection from both sides.
    ~TpLayerLayoutItem() override;

    // The row the item belongs to, or null. The link does not keep the row: the row holds its items,
    // so a counted link back would keep every pooled row alive; the row clears it when it goes.
    TpLayerItem* owner() const { return m_owner; }
    void setOwner(TpLayerItem* row) { m_owner = row; }

    // Emits mouseEvent with the event; the event is taken whether or not anything listens.
    bool onMouseEvent(omUI::MouseEvent& event) override;
    // Does nothing and leaves the leave to others.
    bool onLeave() override;

    // bool: the on/off state the two-state items change to (true = on).
    CallbackList toggled;
    // omUI::MouseEvent&: every mouse event the item receives.
    CallbackList mouseEvent;

private:
    TpLayerItem* m_owner = nullptr;
};
