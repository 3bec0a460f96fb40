#pragma once
// TpPanLayoutItem: the base of the pane items that report mouse input to their owners through a
// callback list instead of through subclassing. A pane connects a member of its own and hears the item
// and the event on the press and on every drag while a button is held over the item.

#include "Base/CallbackList.h"
#include "Toolkit/Layout/WindowLayoutItem.h"

namespace omUI {
class MouseEvent;
class WindowHitContext;
}  // namespace omUI

class TpPanLayoutItem : public omUI::WindowLayoutItem {
public:
    explicit TpPanLayoutItem(const omString::CString& name);
    ~TpPanLayoutItem() override;

    // A forwarded event the item is not hit by is not taken; motion without a button and the final
    // release are taken silently; a press or a drag goes to every drag callback.
    bool onMouseEvent(omUI::MouseEvent& event) override;
    // A disabled item takes no part in hit tests.
    bool hitTest(omUI::WindowHitContext& context) override;

    // The pane buttons keep their toggle state here.
    void setToggled(bool toggled) { m_toggled = toggled; }
    bool isToggled() const { return m_toggled; }
    // Out of hit tests while disabled; the rep shows state 3 while disabled and 0 otherwise.
    void setDisabled(bool disabled);
    // The rep shows state 3; false without a rep.
    bool isDisabled() const;

    // TpPanLayoutItem*, omUI::MouseEvent&.
    CallbackList dragCallbacks;

private:
    bool m_toggled = false;
    bool m_disabled = false;
};
