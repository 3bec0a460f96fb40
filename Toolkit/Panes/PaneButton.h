#pragma once
// The push and toggle buttons of the own-drawn panes. A button is one layout item drawn by a blending
// rep (normal, over and pressed images); a toggle button with separate on and off looks swaps between
// two reps by its check state. Clicks and double clicks go to callback lists with the button's id; the
// click action runs before the callbacks, so a toggle's listeners already see its new check state.
//
// Rep states: 0 normal, 1 over, 2 pressed, 3 disabled (wins over everything).

#include <cstdint>

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Toolkit/Layout/WindowLayoutItem.h"

class TpPane;
class TpPaneItemBlendingRep;

namespace omUI {
class GenericLayoutItemRep;
}  // namespace omUI

class TpButton : public omUI::WindowLayoutItem {
public:
    enum StateBit : std::int32_t { kDisabledBit = 1, kDownBit = 2, kPressedBit = 4 };

    // owner: told to redraw the button when its look changes; not owned, may be null.
    TpButton(std::int32_t id, const omString::CString& name, TpPane* owner);
    ~TpButton() override;

    // The rep that draws the button now.
    virtual omUI::GenericLayoutItemRep* currentRep();
    virtual void onClicked() {}
    virtual void onDoubleClicked() {}
    // Drops the cached images of reps other than the installed one; true when there were any.
    virtual bool resetExtraReps() { return false; }

    void setImages(const omString::IString& normal, const omString::IString& over, const omString::IString& pressed);
    void setEnabled(bool enabled);
    // The button shows its pressed image while down.
    void setDown(bool down);
    bool isEnabled() const { return (m_stateBits & kDisabledBit) == 0; }
    bool isDown() const { return (m_stateBits & kDownBit) != 0; }
    std::int32_t id() const { return m_id; }
    std::int32_t stateBits() const { return m_stateBits; }
    TpPane* owner() const { return m_owner; }
    TpPaneItemBlendingRep* blendingRep() const { return m_rep.get(); }

    // Disabled: 3; down: 2; else the requested state. Redraws through the owner when it changes.
    void updateState(std::int32_t requested);

    bool preVisitCustom(omUI::IWindowCustomVisitContext& context) override;
    bool handleMouse(omUI::MouseEvent& event) override;

    // std::uint32_t id.
    CallbackList clickedCallbacks;
    CallbackList doubleClickedCallbacks;

protected:
    void redrawSelf();

private:
    std::int32_t m_id;
    om::RefPtr<TpPaneItemBlendingRep> m_rep;
    TpPane* m_owner;
    std::int32_t m_stateBits = 0;
};

class TpToggleButton : public TpButton {
public:
    // Unchecked, shown through the down bit of the button's own rep, no labels.
    TpToggleButton(std::int32_t id, const omString::CString& name, TpPane* owner);
    ~TpToggleButton() override;

    omUI::GenericLayoutItemRep* currentRep() override;
    void onClicked() override { setChecked(!m_checked); }
    bool resetExtraReps() override;

    bool isChecked() const { return m_checked; }
    // Also with an unchanged value: with both labels set, the label follows the check state and the
    // owner's tooltips are rebuilt.
    void setChecked(bool checked);
    // Take effect at the next setChecked.
    void setLabels(const omString::IString& checkedLabel, const omString::IString& uncheckedLabel);
    // Two blending reps ("<name>_on", "<name>_off"); the button also shows down while checked.
    void setOnOffImages(const omString::IString& onNormal, const omString::IString& offNormal,
                        const omString::IString& over, const omString::IString& pressed);
    // The same with one over-and-pressed image; the check state shows through the rep alone.
    void setOnOffImages(const omString::IString& on, const omString::IString& off,
                        const omString::IString& overAndPressed);
    // Two generic reps with a normal and an over image each; down when checked stays as it is.
    void setOnOffItemImages(const omString::IString& onNormal, const omString::IString& onOver,
                            const omString::IString& offNormal, const omString::IString& offOver);

    bool isSingleRep() const { return m_singleRep; }
    bool downWhenChecked() const { return m_downWhenChecked; }
    omUI::GenericLayoutItemRep* onRep() const { return m_onRep.get(); }
    omUI::GenericLayoutItemRep* offRep() const { return m_offRep.get(); }

private:
    void installCheckRep();

    bool m_checked = false;
    bool m_singleRep = true;
    bool m_downWhenChecked = false;
    om::RefPtr<omUI::GenericLayoutItemRep> m_onRep;
    om::RefPtr<omUI::GenericLayoutItemRep> m_offRep;
    omString::IString m_checkedLabel;
    omString::IString m_uncheckedLabel;
};
