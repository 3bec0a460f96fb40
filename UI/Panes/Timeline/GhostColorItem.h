#pragma once
// The ghost colour item: a 20 x 20 swatch beside each side's ghost controls showing the chosen tint (a
// colour-label command, 2133 "No Color" to 2140); a left press opens a radial marking menu of the eight
// tints, and a pick is announced on the changed list.

#include <cstdint>

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "Toolkit/Layout/WindowLayoutItem.h"

class TpPaneGenericItemRep;
class TpTimelinePanel;

namespace omUI {
class MouseEvent;
}

class TpGhostColorLayout : public omUI::WindowLayoutItem {
public:
    TpGhostColorLayout(const omString::CString& name, TpTimelinePanel* panel, int32_t colourCommand);
    ~TpGhostColorLayout() override;

    // The rep's images follow the command; the panel repaints the item at once.
    void updateImages();
    // A pick (also of the tint already set): stored, announced, shown.
    void pick(int32_t command);
    int32_t colourCommand() const { return m_colourCommand; }
    TpPaneGenericItemRep* swatchRep() const { return m_rep.get(); }

    bool handleMouse(omUI::MouseEvent& event) override;
    // Item units: x from the item's left, y from its bottom.
    bool onMouseEvent(omUI::MouseEvent& event) override;

    // The tint menu's answer for a press at the screen point (toolkit, bottom-up): the picked command,
    // or 0 or -1 for none. Tests replace it.
    using MenuRunner = int32_t (*)(double screenX, double screenY);
    static void setMenuRunner(MenuRunner runner);

    // std::uint32_t command.
    CallbackList changed;
    CallbackList trackingCallbacks;

private:
    TpTimelinePanel* m_panel;
    int32_t m_colourCommand;
    om::RefPtr<TpPaneGenericItemRep> m_rep;
};
