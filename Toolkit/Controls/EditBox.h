#pragma once
// omUI::EditBox: the model of a one-line platform text field over a toolkit window: its text, colours
// and font, and the callbacks through which the platform control reports the user's typing, focus
// changes and the end of editing. Setters only store: the implementation reads the colours and the
// font when it draws or makes its font, and only a text set here is pushed to it.
//
// omUI::NumEditBox restricts the field to a whole number and remembers the last valid one.

#include <cstdint>

#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Toolkit/Controls/NativeCommonControl.h"
#include "Toolkit/Graphics/Color.h"

namespace omUI {

class ToolkitEditBoxImpl;

class EditBox : public NativeCommonControl {
public:
    EditBox(const omString::CString& name, Window* parent);
    ~EditBox() override;

    // The factory's edit-box implementation, asked for once the parent window has its implementation
    // and only while the box has none; a visible box then makes its platform control.
    void createImplementation() override;
    bool isEditable() const override { return true; }
    // True: a created implementation takes the keyboard focus and selects the whole text (an
    // implementation that has not made its control yet makes it first); false: a created one gives the
    // focus back to the parent window. Nothing without an edit-box implementation.
    virtual void setFocus(bool focus);
    // Whether the typed character is refused; false: every character is accepted.
    virtual bool rejectsCharacter(char16_t character) const;
    // Brings the text into the box's form in place; answers whether it changed. False in the base.
    virtual bool normalizeText(omString::IString& text);

    // A different text is stored and pushed to the implementation; no callback.
    void setText(const omString::IString& text);
    const omString::IString& text() const { return m_text; }

    // From the implementation: a different text is stored and announced.
    void textChangedByUser(const omString::IString& text);
    void focusChanged(bool gained);
    // True for Enter, false for Escape.
    void editingFinished(bool accepted);

    void setTextColor(Color* color) { m_textColor = color; }
    void setBackgroundColor(Color* color) { m_backgroundColor = color; }
    void setBorderColor(Color* color) { m_borderColor = color; }
    void setFontName(const omString::IString& name) { m_fontName = name; }
    void setFontSize(float size) { m_fontSize = size; }
    Color* textColor() const { return m_textColor.get(); }
    // Filled by the implementation when its alpha is not 0.
    Color* backgroundColor() const { return m_backgroundColor.get(); }
    // A one-pixel frame drawn by the implementation when its alpha is not 0.
    Color* borderColor() const { return m_borderColor.get(); }
    const omString::IString& fontName() const { return m_fontName; }
    float fontSize() const { return m_fontSize; }

    // The implementation as an edit box's, or null.
    ToolkitEditBoxImpl* editBoxImplementation() const;

    // EditBox*: the user changed the text.
    CallbackList textChangedCallbacks;
    // EditBox*, bool: the focus was gained (true) or lost.
    CallbackList focusChangedCallbacks;
    // bool: true for the Enter key, false for Escape.
    CallbackList editingFinishedCallbacks;

private:
    om::RefPtr<Color> m_textColor;
    om::RefPtr<Color> m_backgroundColor;
    om::RefPtr<Color> m_borderColor;
    omString::IString m_text;
    omString::IString m_fontName;
    float m_fontSize = 12.0f;
};

class NumEditBox : public EditBox {
public:
    NumEditBox(const omString::CString& name, Window* parent);

    // Only the digits 0 to 9 and backspace (8) are accepted; a minus sign is refused too.
    bool rejectsCharacter(char16_t character) const override;
    // A leading decimal integer (leading white space skipped, an optional sign, anything after it
    // ignored, saturated to the int range) becomes the text and the last valid value; without one
    // the text becomes the last valid value. The range is not applied here.
    bool normalizeText(omString::IString& text) override;

    void setRange(std::int32_t maximum, std::int32_t minimum) {
        m_maximum = maximum;
        m_minimum = minimum;
    }
    void setValue(std::int32_t value) { m_value = value; }
    std::int32_t maximum() const { return m_maximum; }
    std::int32_t minimum() const { return m_minimum; }
    std::int32_t value() const { return m_value; }

private:
    std::int32_t m_maximum = 100;
    std::int32_t m_minimum = 0;
    std::int32_t m_value = 100;
};

// The leading decimal integer of the text as a "%d" conversion reads it, saturated to the int range;
// false when the text has none.
bool readLeadingInt(const omString::IString& text, std::int32_t& value);

}  // namespace omUI
