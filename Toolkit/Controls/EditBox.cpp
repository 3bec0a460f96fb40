#include "Toolkit/Controls/EditBox.h"

#include <climits>
#include <cstdint>

#include "Toolkit/Platform/Factory.h"
#include "Toolkit/Platform/ToolkitImpl.h"
#include "Toolkit/Windows/Window.h"

namespace omUI {

EditBox::EditBox(const omString::CString& name, Window* parent)
    : NativeCommonControl(name, parent),
      m_textColor(Color::create(255, 255, 0, 255)),
      m_backgroundColor(Color::create(50, 50, 50, 50)),
      m_borderColor(Color::create(220, 150, 100, 250)),
      m_fontName(u"Arial") {}

EditBox::~EditBox() {
    textChangedCallbacks.clear();
    focusChangedCallbacks.clear();
    editingFinishedCallbacks.clear();
}

void EditBox::createImplementation() {
    // One implementation at a time: a box that has one (created or not) asks for no other, and the
    // platform control needs its window's implementation to live in.
    if (implementation() != nullptr || parentWindow() == nullptr || !parentWindow()->hasImplementation()) {
        return;
    }
    Factory* factory = Factory::instance();
    if (factory == nullptr) {
        return;
    }
    ToolkitEditBoxImpl* made = factory->createEditBoxImpl(this);
    if (made == nullptr) {
        return;
    }
    adoptImplementation(made);
    if (!isCreated() && isVisible()) {
        finishCreation();
    }
}

ToolkitEditBoxImpl* EditBox::editBoxImplementation() const {
    return dynamic_cast<ToolkitEditBoxImpl*>(implementation());
}

void EditBox::setFocus(bool focus) {
    if (editBoxImplementation() == nullptr) {
        return;
    }
    if (focus) {
        if (!isCreated()) {
            finishCreation();
        }
        if (ToolkitEditBoxImpl* edit = editBoxImplementation(); edit != nullptr && isCreated()) {
            edit->focus();
        }
    } else if (isCreated()) {
        editBoxImplementation()->unfocus();
    }
}

bool EditBox::rejectsCharacter(char16_t) const {
    return false;
}

bool EditBox::normalizeText(omString::IString&) {
    return false;
}

void EditBox::setText(const omString::IString& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    if (implementation() != nullptr) {
        implementation()->update();
    }
}

void EditBox::textChangedByUser(const omString::IString& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    textChangedCallbacks.emitArgs<EditBox*>(this);
}

void EditBox::focusChanged(bool gained) {
    focusChangedCallbacks.emitArgs<EditBox*, bool>(this, gained);
}

void EditBox::editingFinished(bool accepted) {
    editingFinishedCallbacks.emitArgs<bool>(accepted);
}

NumEditBox::NumEditBox(const omString::CString& name, Window* parent) : EditBox(name, parent) {}

bool NumEditBox::rejectsCharacter(char16_t character) const {
    return !(character >= u'0' && character <= u'9') && character != 8;
}

bool readLeadingInt(const omString::IString& text, std::int32_t& value) {
    const int length = text.length();
    int i = 0;
    auto isSpace = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    while (i < length && isSpace(text.c_str()[i])) {
        ++i;
    }
    bool negative = false;
    if (i < length && (text.c_str()[i] == u'+' || text.c_str()[i] == u'-')) {
        negative = text.c_str()[i] == u'-';
        ++i;
    }
    const int firstDigit = i;
    // Accumulated as a negative number, which holds INT_MIN too; it saturates instead of overflowing.
    std::int64_t accumulated = 0;
    const std::int64_t limit = std::int64_t(INT_MIN);
    while (i < length && text.c_str()[i] >= u'0' && text.c_str()[i] <= u'9') {
        if (accumulated > limit) {
            accumulated = accumulated * 10 - (text.c_str()[i] - u'0');
            if (accumulated < limit) {
                accumulated = limit;
            }
        }
        ++i;
    }
    if (i == firstDigit) {
        return false;
    }
    if (negative) {
        value = std::int32_t(accumulated);
    } else {
        value = accumulated < -std::int64_t(INT_MAX) ? INT_MAX : std::int32_t(-accumulated);
    }
    return true;
}

bool NumEditBox::normalizeText(omString::IString& text) {
    const omString::IString before = text;
    std::int32_t read = 0;
    if (readLeadingInt(text, read)) {
        m_value = read;
    }
    omString::IString formatted;
    formatted.sprintf("%d", int(m_value));
    text = formatted;
    return text != before;
}

}  // namespace omUI
