#pragma once
// Numbers and short texts in the own-drawn panes are drawn text; a platform edit box is laid over the
// text only while the user types. TpPanEditableTextItem starts an edit on a press (on the next turn of
// the event loop), and reports the typed text when the edit box loses focus; Enter ends the edit by
// giving the focus back, Escape leaves it open. TpEditBox is a number field on top of it: a range, a
// unit suffix and an input-box background (TpEditBoxBGRep, stretched from two source pictures).
//
// One edit box may serve several items: each edit connects to it and disconnects when it ends.

#include <cstdint>

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Toolkit/Layout/WindowLayout.h"
#include "Toolkit/Panes/PanItems.h"
#include "Toolkit/Panes/PaneItemReps.h"

class TpPane;
class ilKVMemoryImg;

namespace omUI {
class Color;
class EditBox;
class Timer;
}  // namespace omUI

class TpPanEditableTextItem : public TpPanTextItem {
public:
    // editBox may be null: the item then never edits. owner: not owned, may be null.
    TpPanEditableTextItem(const omString::CString& name, omUI::EditBox* editBox, TpPane* owner);
    ~TpPanEditableTextItem() override;

    // Stores the text and draws it with the item's size, face, colour and alignment.
    void setText(const omString::IString& text);
    const omString::IString& text() const { return m_text; }

    // Take effect at the next setText or edit.
    void setFont(const omString::IString& name) { m_fontName = name; }
    void setEditFontSize(float size) { m_editFontSize = size; }
    void setTextSize(float size) { m_textSize = size; }
    void setEditMargin(std::int32_t margin) { m_editMargin = margin; }
    void setAlignment(std::int32_t alignment) { m_alignment = alignment; }
    void setTextColor(omUI::Color* colour);
    void setEditBackgroundColor(omUI::Color* colour);
    void setEditBorderColor(omUI::Color* colour);

    // Colours, text and font handed to the edit box.
    void applyEditStyle();
    // Lays the edit box over the item and focuses it; what the press's timer runs.
    void beginEdit();
    // Enter gives the focus back, which ends the edit; Escape keeps editing.
    void onEditKey(bool enter);
    void onEditFocusChanged(omUI::EditBox* editBox, bool focused);

    // Every non-forwarded event answers the item itself.
    omUI::WindowLayoutItem* findItemAt(const omUI::PositionEvent& event) override;
    bool handleMouse(omUI::MouseEvent& event) override;

    bool isEditing() const { return m_editing; }
    omUI::EditBox* editBox() const { return m_editBox.get(); }
    omUI::Timer* beginEditTimer() const { return m_timer.get(); }
    float textSize() const { return m_textSize; }
    float editFontSize() const { return m_editFontSize; }
    const omString::IString& fontName() const { return m_fontName; }
    omUI::Color* textColor() const { return m_textColor.get(); }

    // const TpPanEditableTextItem*, const omString::IString&: the edit ended with this text.
    CallbackList editFinishedCallbacks;
    // const TpPanEditableTextItem*: a press starts an edit.
    CallbackList clickedCallbacks;
    // const TpPanEditableTextItem*: the edit box is shown.
    CallbackList editStartedCallbacks;

private:
    void onTimer(omUI::Timer* timer);
    void redrawWhole();

    TpPane* m_owner;
    om::RefPtr<omUI::EditBox> m_editBox;
    bool m_editing = false;
    om::RefPtr<omUI::Color> m_textColor;
    om::RefPtr<omUI::Color> m_editBackground;
    om::RefPtr<omUI::Color> m_editBorder;
    omString::IString m_text;
    omString::IString m_fontName;
    float m_editFontSize = 22.0f;
    float m_textSize = 12.0f;
    std::int32_t m_editMargin = 0;
    om::RefPtr<omUI::Timer> m_timer;
    std::int32_t m_alignment = 0;
    CallbackConnection* m_focusConnection = nullptr;
    CallbackConnection* m_keyConnection = nullptr;
};

class TpEditBoxBGRep : public TpPaneGenericItemRep {
public:
    static const char16_t* const kNormalImage;  // "InputBox_normal.png"
    static const char16_t* const kActiveImage;  // "InputBox_active.png"

    explicit TpEditBoxBGRep(TpPane* owner);
    ~TpEditBoxBGRep() override;

    // Releases the source pictures too.
    void resetImages() override;
    // Without explicit pictures, a background or a current image: the two sources stretched (nine-slice,
    // corners 5) to the item's size less an inset of 2 across and 1 down, centred in a transparent image.
    void update(omUI::WindowLayoutItem* item) override;

    void setNoBackground(bool none) { m_noBackground = none; }
    bool noBackground() const { return m_noBackground; }
    // True once update built the two stretched pictures (for tests).
    bool builtImages() const { return m_built; }

private:
    om::RefPtr<ilKVMemoryImg> buildImage(om::RefPtr<ilKVMemoryImg>& source, const char16_t* name, int width,
                                         int height, float scale);

    TpPane* m_owner;
    om::RefPtr<ilKVMemoryImg> m_normalSource;
    om::RefPtr<ilKVMemoryImg> m_activeSource;
    bool m_noBackground = false;
    bool m_built = false;
};

class TpEditBox : public omUI::WindowLayout {
public:
    TpEditBox(const omString::CString& name, omUI::EditBox* editBox, TpPane* owner);
    ~TpEditBox() override;

    // Maximum first; a number edit box gets the same range.
    void setRange(std::int32_t maximum, std::int32_t minimum);
    // Clamped into the range and shown with the suffix; emits nothing.
    void setValue(std::int32_t value);
    void setSuffix(const omString::IString& suffix) { m_suffix = suffix; }
    // Takes no hits, greys the number and shows background state 3 while disabled.
    void setDisabled(bool disabled);
    // Edit font factor x 15, text factor x 9.
    void setTextScale(float factor);
    // normal for the normal and over states, active while editing; the rep builds no pictures then.
    void setBackgroundImages(const omString::IString& normal, const omString::IString& active);
    void setTextPosition(int x, int y);
    void setTextSize(int width, int height);
    std::int32_t backgroundState() const;
    void setBackgroundState(std::int32_t state);

    void onEditStarted(const TpPanEditableTextItem* item);
    // Reads the leading number (saturated; none keeps the value), clamps, shows and always emits.
    void onTextCommitted(const TpPanEditableTextItem* item, const omString::IString& text);

    std::int32_t value() const { return m_value; }
    std::int32_t minimum() const { return m_minimum; }
    std::int32_t maximum() const { return m_maximum; }
    const omString::IString& suffix() const { return m_suffix; }
    TpPanEditableTextItem* textItem() const { return m_text.get(); }
    TpEditBoxBGRep* backgroundRep() const { return m_background.get(); }
    omUI::EditBox* editBox() const { return m_editBox.get(); }

    // TpEditBox*, const omString::IString&: the committed value's text without the suffix.
    CallbackList valueChangedCallbacks;

private:
    std::int32_t clamped(std::int32_t value) const;
    omString::IString valueText() const;

    TpPane* m_owner;
    om::RefPtr<TpEditBoxBGRep> m_background;
    om::RefPtr<TpPanEditableTextItem> m_text;
    om::RefPtr<omUI::EditBox> m_editBox;
    std::int32_t m_minimum = 1;
    std::int32_t m_maximum = 100;
    std::int32_t m_value = 1;
    omString::IString m_suffix;
};
