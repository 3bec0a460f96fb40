#pragma once
// TpCheckBox: the check box of the own-drawn panes, a horizontal layout of a 40 x 40 check-mark image
// and a text item with the label. The box itself is the hit target, not its parts; a release anywhere
// on it toggles (there is no press tracking) and reports the id. The check state is the image item's
// toggled bit: its rep shows "checkbox_on.png" (state 2) while checked, "checkbox_off.png" (0) not.

#include <cstdint>

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Toolkit/Layout/WindowLayout.h"

class TpPane;
class TpPanImageItem;
class TpPanTextItem;

class TpCheckBox : public omUI::WindowLayout {
public:
    static constexpr std::int32_t kImageSize = 40;

    // owner: redraws the image item when the check state changes; not owned, may be null.
    TpCheckBox(std::int32_t id, const omString::CString& name, const omString::IString& label, TpPane* owner);
    ~TpCheckBox() override;

    virtual void onDoubleClicked() {}
    virtual void toggle();

    // The label's width + 40.
    std::int32_t preferredWidth() const;
    bool isChecked() const;
    // Emits nothing.
    void setChecked(bool checked);
    void updateImage();
    std::int32_t id() const { return m_id; }
    TpPanImageItem* imageItem() const { return m_image.get(); }
    TpPanTextItem* textItem() const { return m_text.get(); }

    // A hit on the layout stops the walk there, so the check box is the hit target.
    bool acceptHit(omUI::WindowHitContext& context);
    bool hitTest(omUI::WindowHitContext& context) override { return acceptHit(context); }
    bool handleMouse(omUI::MouseEvent& event) override;

    // std::uint32_t id.
    CallbackList toggledCallbacks;
    CallbackList doubleClickedCallbacks;

private:
    om::RefPtr<TpPanTextItem> m_text;
    om::RefPtr<TpPanImageItem> m_image;
    std::int32_t m_id;
    TpPane* m_owner;
};
