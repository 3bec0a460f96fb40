#pragma once
// TpLayerDoubleStateLayoutItem: the on/off icon of a layer-pane row (eye, folder, clipping mask,
// transparency lock). It shows its on rep in state 1 and its off rep in state 2, flips on a press and
// tells its owner the new state through the inherited toggled list (true = on), and lights up while
// the pointer is over it. The owner changes the document and sets the state back from it; the item
// itself changes nothing. Main thread only.

#include <cstdint>

#include "Base/ReferenceCount.h"
#include "UI/Panes/Layers/LayerLayoutItem.h"

namespace omUI {
class WindowLayoutItemRep;
}  // namespace omUI

class TpLayerDoubleStateLayoutItem : public TpLayerLayoutItem {
public:
    // Both reps null, state 0.
    explicit TpLayerDoubleStateLayoutItem(const omString::CString& name);
    // Releases the off rep, then the on rep.
    ~TpLayerDoubleStateLayoutItem() override;

    // Holds the rep; an item without a current rep shows it at once, unlit.
    void setOnRep(omUI::WindowLayoutItemRep* rep);
    void setOffRep(omUI::WindowLayoutItemRep* rep);
    omUI::WindowLayoutItemRep* onRep() const { return m_onRep.get(); }
    omUI::WindowLayoutItemRep* offRep() const { return m_offRep.get(); }

    // A new state shows the on rep for 1 and the off rep otherwise, its images dropped first so that
    // they load at the current scale; the same state again changes nothing.
    void setState(std::int32_t state);
    // 0 before the first setState, then 1 (on) or 2 (off).
    std::int32_t state() const { return m_state; }
    // To 2 from 1, else to 1.
    void toggle();

    // A press (any button held) toggles and announces the new state; every event lights the item.
    // Always taken.
    bool onMouseEvent(omUI::MouseEvent& event) override;
    // Unlights the item; taken.
    bool onLeave() override;

private:
    void setHighlight(bool on);

    om::RefPtr<omUI::WindowLayoutItemRep> m_onRep;
    om::RefPtr<omUI::WindowLayoutItemRep> m_offRep;
    std::int32_t m_state = 0;
};
