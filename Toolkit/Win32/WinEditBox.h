#pragma once
// omUI::WinEditBox: the Windows implementation of an omUI::EditBox, a real edit control ("omUI.EDIT",
// a superclass of "Edit") inside the native-controls container of the pane's panel window. It paints
// its background so that it looks like part of the pane (the pane's picture behind it, the box's
// background colour over that, a frame line) and reports focus, keys and text changes to the box.
//
// The control is destroyed with its container; after its final message the object deletes itself
// and the box forgets it. The box destroying the object first destroys the control.

#include <cstdint>
#include <memory>
#include <vector>

#include "Base/String.h"
#include "Toolkit/Platform/ToolkitImpl.h"
#include "Toolkit/Win32/WinToolkitImpl.h"
#include "native/Dialogs.h"
#include "native/Types.h"

namespace omUI {

class EditBox;
class TouchKeyboard;

// The window side: the control and the message handlers of its class.
class WinEditBoxImpl {
public:
    explicit WinEditBoxImpl(EditBox* editBox);
    virtual ~WinEditBoxImpl();
    WinEditBoxImpl(const WinEditBoxImpl&) = delete;
    WinEditBoxImpl& operator=(const WinEditBoxImpl&) = delete;

    static const char16_t* windowClassName();
    native::HWND control() const { return m_control; }
    EditBox* editBox() const { return m_editBox; }

    // Made again at the next colour query.
    void dropBackground();
    // The brush of the control's background, made when missing.
    native::HBRUSH backgroundBrush();
    // The font handed to the control, made again only when the box's face, size or DPI changed.
    void ensureFont();
    // The text of the control, at most 255 characters, through the box's check, to the box.
    void commitText();
    native::HFONT font() const { return m_font; }

protected:
    native::HWND createControl(native::HWND parent, const native::RECT& rect);
    virtual void onFinalMessage();
    // The window whose picture lies behind the control.
    virtual native::HWND ownerWindow() const = 0;

    EditBox* m_editBox;
    native::HWND m_control = nullptr;
    bool m_autoDelete = true;

private:
    static native::LRESULT controlProc(native::HWND window, native::UINT message, native::WPARAM wParam,
                                       native::LPARAM lParam);
    native::LRESULT handle(native::UINT message, native::WPARAM wParam, native::LPARAM lParam);
    native::LRESULT callEdit(native::UINT message, native::WPARAM wParam, native::LPARAM lParam);
    bool captureBackground(int width, int height);

    std::vector<std::uint8_t> m_capture;  // the pane under the control, premultiplied BGRA top-down
    int m_captureWidth = 0;
    int m_captureHeight = 0;
    native::HFONT m_font = nullptr;
    omString::IString m_fontFace;
    int m_fontHeight = 0;
    native::HBRUSH m_brush = nullptr;
    std::unique_ptr<TouchKeyboard> m_keyboard;
    bool m_keyboardStarted = false;
};

class WinEditBox : public ToolkitEditBoxImpl, public WinToolkitImpl, public WinEditBoxImpl {
public:
    explicit WinEditBox(EditBox* editBox);
    ~WinEditBox() override;

    void create() override;
    void show() override;
    void hide() override;
    void setFrame(const Rectangle& frame) override;
    void update() override;
    void redraw() override;
    void focus() override;
    void unfocus() override;
    void selectRange(int start, int end);

    native::HWND nativeHandle() override { return m_control; }
    native::HWND nativeControlsParent() override { return nullptr; }

protected:
    void onFinalMessage() override;
    native::HWND ownerWindow() const override;

private:
    native::HWND container() const;
    native::RECT controlRect(native::HWND container) const;
    bool m_destroying = false;
};

}  // namespace omUI
