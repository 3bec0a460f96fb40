/*
 * Hosts a platform edit control inside a toolkit window and makes it look transparent over the
 * toolkit's own drawing. The control's class borrows the system edit procedure; controlProc finds
 * the object for a window in a shared map and passes messages to handle(), which tells the EditBox
 * about focus, keys and text. When the control asks for its colours, backgroundBrush() captures
 * what the owner window paints beneath it, blends background and border colours over that and
 * answers a cached pattern brush. Whatever changes those pixels must call dropBackground(). Object
 * and control end together, with WM_NCDESTROY as the last message.
 */
#include "Toolkit/Win32/WinEditBox.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "Toolkit/Controls/EditBox.h"
#include "Toolkit/Geometry/Rounding.h"
#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Win32/ScreenGeometry.h"
#include "Toolkit/Win32/TouchKeyboard.h"
#include "Toolkit/Win32/WinDibDrawImpl.h"
#include "Toolkit/Win32/WinWindow.h"
#include "Toolkit/Windows/Window.h"
#include "native/Constants.h"
#include "native/Gdi.h"
#include "native/Layered.h"
#include "native/Messages.h"
#include "native/Windows.h"

namespace omUI {

namespace {

constexpr char16_t kClassName[] = u"omUI.EDIT";
constexpr int kMaxText = 255;

TouchKeyboardMaker g_keyboardMaker = nullptr;
native::WNDPROC g_editProcedure = nullptr;
// Set only while createControl() runs, to bind the new window to its object.
WinEditBoxImpl* g_creating = nullptr;

// Allocated once and never destroyed, so messages that arrive during exit still find a valid map.
std::unordered_map<native::HWND, WinEditBoxImpl*>& controls() {
    static auto* map = new std::unordered_map<native::HWND, WinEditBoxImpl*>;
    return *map;
}

// Source over destination, both premultiplied BGRA.
void blendOver(std::uint8_t* pixel, std::uint32_t argb) {
    // argb is not premultiplied, so its channels are scaled by alpha here. White at alpha 128 over
    // a channel of 100 gives 128 + 100 * 127 / 255 = 128 + 49 = 177. The source part is at most a
    // and the rest at most 255 - a, so the sum fits a byte.
    const std::uint32_t a = argb >> 24;
    const std::uint32_t source[3] = {(argb & 0xFF) * a / 255, ((argb >> 8) & 0xFF) * a / 255,
                                     ((argb >> 16) & 0xFF) * a / 255};
    for (int i = 0; i < 3; ++i) {
        pixel[i] = static_cast<std::uint8_t>(source[i] + pixel[i] * (255 - a) / 255);
    }
    pixel[3] = static_cast<std::uint8_t>(a + pixel[3] * (255 - a) / 255);
}

}  // namespace

void setTouchKeyboardMaker(TouchKeyboardMaker maker) {
    g_keyboardMaker = maker;
}

std::unique_ptr<TouchKeyboard> makeTouchKeyboard() {
    return g_keyboardMaker != nullptr ? g_keyboardMaker() : nullptr;
}

// Registers the class on the first call, as a copy of the system's edit class with its own name
// and procedure. If that fails the name is still returned, and creating the window then fails.
const char16_t* WinEditBoxImpl::windowClassName() {
    static const bool registered = [] {
        native::WNDCLASSEXW edit;
        if (!native::GetClassInfoExW(nullptr, u"Edit", &edit)) {
            return false;
        }
        // Saved before the procedure is replaced; callEdit() forwards to it.
        g_editProcedure = edit.lpfnWndProc;
        edit.lpszClassName = kClassName;
        edit.lpfnWndProc = controlProc;
        return native::RegisterClassExW(&edit) != 0;
    }();
    (void)registered;
    return kClassName;
}

WinEditBoxImpl::WinEditBoxImpl(EditBox* editBox) : m_editBox(editBox), m_keyboard(makeTouchKeyboard()) {}

WinEditBoxImpl::~WinEditBoxImpl() {
    // Takes the window out of the map so that later messages go to the plain edit procedure and
    // not to a dead object.
    if (m_control != nullptr) {
        controls().erase(m_control);
    }
    if (m_font != nullptr) {
        native::DeleteFont(m_font);
    }
    dropBackground();
}

native::HWND WinEditBoxImpl::createControl(native::HWND parent, const native::RECT& rect) {
    // The window gets its first messages before CreateWindowExW returns, when no map entry exists
    // yet. controlProc uses this pointer to bind the window at the first of them, so m_control is
    // already set when the call returns.
    g_creating = this;
    const native::HWND made = native::CreateWindowExW(
        0, windowClassName(), u"", native::WS_CHILD | native::WS_VISIBLE | native::WS_TABSTOP | native::ES_AUTOHSCROLL,
        rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, nullptr, nullptr);
    g_creating = nullptr;
    return made;
}

native::LRESULT WinEditBoxImpl::controlProc(native::HWND window, native::UINT message, native::WPARAM wParam,
                                           native::LPARAM lParam) {
    auto entry = controls().find(window);
    WinEditBoxImpl* self = entry != controls().end() ? entry->second : nullptr;
    if (self == nullptr && g_creating != nullptr) {
        self = g_creating;
        self->m_control = window;
        controls()[window] = self;
    }
    // A window of the class with no object still behaves as an ordinary edit control.
    if (self == nullptr) {
        return g_editProcedure != nullptr ? native::CallWindowProcW(g_editProcedure, window, message, wParam, lParam)
                                          : native::DefWindowProcW(window, message, wParam, lParam);
    }
    // The edit procedure does its own cleanup for WM_NCDESTROY first; only then is the window
    // unbound.
    const native::LRESULT result = self->handle(message, wParam, lParam);
    if (message == native::WM_NCDESTROY) {
        controls().erase(window);
        self->m_control = nullptr;
        // May delete the object, so nothing after this line may touch self; the result is already
        // in a local.
        self->onFinalMessage();
    }
    return result;
}

native::LRESULT WinEditBoxImpl::callEdit(native::UINT message, native::WPARAM wParam, native::LPARAM lParam) {
    return native::CallWindowProcW(g_editProcedure, m_control, message, wParam, lParam);
}

void WinEditBoxImpl::onFinalMessage() {
    if (m_autoDelete) {
        delete this;
    }
}

native::LRESULT WinEditBoxImpl::handle(native::UINT message, native::WPARAM wParam, native::LPARAM lParam) {
    using namespace native;
    switch (message) {
        case WM_SETFOCUS: {
            // The edit control handles the focus change first, so the EditBox is told when the
            // control is already in its new state.
            const LRESULT result = callEdit(message, wParam, lParam);
            m_editBox->focusChanged(true);
            if (m_keyboard && !m_keyboard->hasPhysicalKeyboard()) {
                m_keyboard->show();
                // Remembered so that losing the focus hides only a keyboard that was started here.
                m_keyboardStarted = true;
            }
            // The owner may paint differently with the new focus state, so the next colour request
            // captures it afresh.
            dropBackground();
            RedrawWindow(m_control, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE);
            return result;
        }
        case WM_KILLFOCUS: {
            const LRESULT result = callEdit(message, wParam, lParam);
            m_editBox->focusChanged(false);
            if (m_keyboard && m_keyboardStarted) {
                m_keyboard->hide(false);
                m_keyboardStarted = false;
            }
            dropBackground();
            if (m_control != nullptr) {
                RedrawWindow(m_control, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE);
            }
            return result;
        }
        case WM_KEYUP: {
            const LRESULT result = callEdit(message, wParam, lParam);
            if (wParam == VK_RETURN) {
                m_editBox->editingFinished(true);
            } else if (wParam == VK_ESCAPE) {
                m_editBox->editingFinished(false);
            }
            return result;
        }
        case WM_CHAR:
            // Returning without callEdit() keeps the character out of the text.
            if (m_editBox->rejectsCharacter(static_cast<char16_t>(wParam & 0xFF))) {
                return 0;
            }
            return callEdit(message, wParam, lParam);
        case WM_SYSKEYDOWN:
            // Neither the edit procedure nor the default one sees the key, so the control itself
            // does nothing for Alt combinations.
            return 1;
        // The platform sends these notifications to the parent window; they come back to the
        // control with OCM_BASE added to the message number.
        case OCM_BASE + WM_COMMAND:
            if (HIWORD(wParam) == EN_CHANGE) {
                RedrawWindow(m_control, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE);
                commitText();
                return 0;
            }
            return callEdit(WM_COMMAND, wParam, lParam);
        case OCM_BASE + WM_CTLCOLOREDIT: {
            auto* dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, colorToCOLORREF(m_editBox->textColor()));
            ensureFont();
            // The edit control fills its background with the returned brush. The brush stays ours
            // and must live until dropBackground().
            return reinterpret_cast<LRESULT>(backgroundBrush());
        }
        default:
            return callEdit(message, wParam, lParam);
    }
}

// Reads the control's text, at most 255 units, and lets the EditBox normalise it before it is
// reported. Setting the corrected text can bring another EN_CHANGE back here, so normalizeText()
// must answer false for text it has already corrected, or the calls would not end.
void WinEditBoxImpl::commitText() {
    char16_t buffer[kMaxText + 1] = {};
    const int length = native::GetWindowTextW(m_control, buffer, kMaxText + 1);
    omString::IString text(buffer, static_cast<unsigned>(std::clamp(length, 0, kMaxText)));
    if (m_editBox->normalizeText(text)) {
        native::SetWindowTextW(m_control, text.c_str());
        native::SendMessage(m_control, native::EM_SETSEL, 0, -1);
    }
    m_editBox->textChangedByUser(text);
}

void WinEditBoxImpl::ensureFont() {
    const native::HWND parent = native::GetParent(m_control);
    // The size is rounded before scaling and the product again: 12.6 becomes 13, and at a scale of
    // 1.5 that is 19.5, so 20. A positive lfHeight asks for the cell height.
    const int height = roundToInt(std::lround(m_editBox->fontSize()) * windowDpiScale(parent));
    const omString::IString& face = m_editBox->fontName();
    if (m_font != nullptr && height == m_fontHeight && face == m_fontFace) {
        return;  // made again only on a change: a font handed over inside a paint repaints
    }
    native::LOGFONTW logFont;
    logFont.lfHeight = height;
    // The structure holds 32 units, so 31 are left for the name and one for the terminator.
    const int units = std::min(face.length(), 31);
    std::copy(face.c_str(), face.c_str() + units, logFont.lfFaceName);
    logFont.lfFaceName[units] = 0;
    const native::HFONT made = native::CreateFontIndirectW(&logFont);
    if (made == nullptr) {
        return;
    }
    // The control moves to the new font before the old one is deleted, since it would otherwise be
    // drawing with a deleted font. If no font could be made, the old one stays in use.
    native::SendMessage(m_control, native::WM_SETFONT, reinterpret_cast<native::WPARAM>(made), 1);
    if (m_font != nullptr) {
        native::DeleteFont(m_font);
    }
    m_font = made;
    m_fontHeight = height;
    // The full name is kept, not the shortened one, so that a long name still compares equal next
    // time.
    m_fontFace = face;
}

// Drops brush and capture together; the next colour request builds both again from what the owner
// paints then.
void WinEditBoxImpl::dropBackground() {
    if (m_brush != nullptr) {
        native::DeleteBrush(m_brush);
        m_brush = nullptr;
    }
    m_capture.clear();
    m_captureWidth = m_captureHeight = 0;
}

// Has the owner paint itself into a temporary section and copies out the part under the control,
// as width x height BGRA pixels. On failure m_capture is left as it was and the caller fills in
// transparent black.
bool WinEditBoxImpl::captureBackground(int width, int height) {
    using namespace native;
    const HWND owner = ownerWindow();
    RECT ownerRect;
    RECT controlRect;
    if (owner == nullptr || !GetWindowRect(owner, &ownerRect) || !GetWindowRect(m_control, &controlRect)) {
        return false;
    }
    const int ownerWidth = ownerRect.right - ownerRect.left;
    const int ownerHeight = ownerRect.bottom - ownerRect.top;
    if (ownerWidth <= 0 || ownerHeight <= 0) {
        return false;
    }
    // The owner paints its back buffer into a section of its outer size.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = ownerWidth;
    // The first row is then the top one, matching the top-down screen coordinates used for the
    // offsets below.
    info.bmiHeader.biHeight = -ownerHeight;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section == nullptr || bits == nullptr) {
        return false;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, section);
    // SendMessage returns only after the owner has painted, so the pixels can be read directly
    // afterwards.
    SendMessage(owner, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    // The offset of the control within the owner: a control at screen x 110 in an owner at 100
    // gives 10, so its column 0 is read from column 10.
    const int left = controlRect.left - ownerRect.left;
    const int top = controlRect.top - ownerRect.top;
    // Starts as transparent black, which is what remains for pixels of the control that lie
    // outside the owner.
    m_capture.assign(static_cast<std::size_t>(width) * height * 4, 0);
    const auto* source = static_cast<const std::uint8_t*>(bits);
    for (int y = 0; y < height; ++y) {
        const int sy = top + y;
        if (sy < 0 || sy >= ownerHeight) {
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const int sx = left + x;
            if (sx >= 0 && sx < ownerWidth) {
                std::copy_n(source + (static_cast<std::size_t>(sy) * ownerWidth + sx) * 4, 4,
                            m_capture.data() + (static_cast<std::size_t>(y) * width + x) * 4);
            }
        }
    }
    // The section must be out of the DC before it can be deleted.
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(section);
    m_captureWidth = width;
    m_captureHeight = height;
    return true;
}

native::HBRUSH WinEditBoxImpl::backgroundBrush() {
    // Returned without comparing sizes, so whoever resizes the control has to call
    // dropBackground(), as setFrame() does.
    if (m_brush != nullptr) {
        return m_brush;
    }
    native::RECT client;
    native::GetClientRect(m_control, &client);
    const int width = client.right;
    const int height = client.bottom;
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    if (m_capture.empty() || m_captureWidth != width || m_captureHeight != height) {
        if (!captureBackground(width, height)) {
            m_capture.assign(static_cast<std::size_t>(width) * height * 4, 0);
            m_captureWidth = width;
            m_captureHeight = height;
        }
    }
    // A copy, so that m_capture keeps the owner's pixels without the colours blended in below.
    std::vector<std::uint8_t> picture = m_capture;
    const std::uint32_t background = colorToARGB(m_editBox->backgroundColor());
    if ((background >> 24) != 0) {
        for (std::size_t i = 0; i < picture.size(); i += 4) {
            blendOver(&picture[i], background);
        }
    }
    const std::uint32_t frame = colorToARGB(m_editBox->borderColor());
    if ((frame >> 24) != 0) {
        // Blended over the background colour, so a translucent border shows it through.
        const auto at = [&](int x, int y) { blendOver(&picture[(static_cast<std::size_t>(y) * width + x) * 4], frame); };
        for (int x = 0; x < width; ++x) {
            at(x, 0);
            if (height > 1) {
                at(x, height - 1);
            }
        }
        // The corners belong to the top and bottom rows, so the sides run from 1 to height - 2,
        // for example 1 to 18 at height 20. No pixel is blended twice, which would show with a
        // translucent border; the checks for a height or width of 1 serve the same end.
        for (int y = 1; y + 1 < height; ++y) {
            at(0, y);
            if (width > 1) {
                at(width - 1, y);
            }
        }
    }
    m_brush = native::CreatePatternBrushFromPixels(picture.data(), width, height, width * 4);
    return m_brush;
}

WinEditBox::WinEditBox(EditBox* editBox) : WinEditBoxImpl(editBox) {}

WinEditBox::~WinEditBox() {
    if (m_control != nullptr && native::IsWindow(m_control)) {
        // DestroyWindow sends WM_NCDESTROY before it returns, which leads to onFinalMessage(). The
        // flag keeps that from deleting an object whose destructor is already running.
        m_destroying = true;
        native::DestroyWindow(m_control);
    }
}

// When the control is destroyed in another way, for instance along with its parent, the object
// deletes itself. It must therefore be allocated with new.
void WinEditBox::onFinalMessage() {
    if (!m_destroying) {
        delete this;
    }
}

// The window that the control becomes a child of, which the implementation chooses separately from
// ownerWindow(), the one that is painted and takes the focus. Null without a parent window or a
// native implementation.
native::HWND WinEditBox::container() const {
    Window* window = m_editBox->parentWindow();
    auto* native = window != nullptr ? dynamic_cast<WinToolkitImpl*>(window->implementation()) : nullptr;
    return native != nullptr ? native->nativeControlsParent() : nullptr;
}

native::HWND WinEditBox::ownerWindow() const {
    Window* window = m_editBox->parentWindow();
    auto* native = window != nullptr ? dynamic_cast<WinToolkitImpl*>(window->implementation()) : nullptr;
    return native != nullptr ? native->nativeHandle() : nullptr;
}

// Needs a parent window; create() gets here only after container() has found one.
native::RECT WinEditBox::controlRect(native::HWND parent) const {
    Window* window = m_editBox->parentWindow();
    return toolkitRectToClientRect(parent, window->toPixels(m_editBox->frame()));
}

// Does nothing if the control exists, and can be called again after a failed attempt, such as
// before there is a container.
void WinEditBox::create() {
    if (m_control != nullptr) {
        return;
    }
    const native::HWND parent = container();
    if (parent == nullptr) {
        return;
    }
    if (createControl(parent, controlRect(parent)) == nullptr) {
        return;
    }
    native::shapeToChildren(parent);
    // Focus comes before update(), so the EditBox hears focusChanged(true) before its text is put
    // into the control and selected.
    native::SetFocus(m_control);
    update();
}

void WinEditBox::show() {
    if (m_control != nullptr) {
        native::ShowWindow(m_control, native::SW_SHOW);
        // Showing, hiding, creating and moving a control each change what the parent has to cover,
        // so each is followed by this call.
        native::shapeToChildren(native::GetParent(m_control));
    }
}

void WinEditBox::hide() {
    if (m_control != nullptr) {
        native::ShowWindow(m_control, native::SW_HIDE);
        native::shapeToChildren(native::GetParent(m_control));
    }
}

// The argument is ignored: the position comes from the EditBox's own frame, which must already
// hold the new value.
void WinEditBox::setFrame(const Rectangle&) {
    if (m_control == nullptr) {
        return;
    }
    const native::HWND parent = native::GetParent(m_control);
    const native::RECT wanted = controlRect(parent);
    native::RECT now;
    native::RECT parentRect;
    native::GetWindowRect(m_control, &now);
    native::GetWindowRect(parent, &parentRect);
    const bool moved = now.left - parentRect.left != wanted.left || now.top - parentRect.top != wanted.top;
    const bool resized =
        now.right - now.left != wanted.right - wanted.left || now.bottom - now.top != wanted.bottom - wanted.top;
    if (moved || resized) {
        // A repaint is requested only for a new size. After a plain move the capture is still
        // dropped, because other pixels of the owner now lie beneath the control.
        native::MoveWindow(m_control, wanted.left, wanted.top, wanted.right - wanted.left, wanted.bottom - wanted.top,
                           resized);
        native::shapeToChildren(parent);
        dropBackground();
    }
}

void WinEditBox::update() {
    if (m_control == nullptr) {
        return;
    }
    native::SetWindowTextW(m_control, m_editBox->text().c_str());
    // A range of 0 to -1 selects the whole text.
    native::SendMessage(m_control, native::EM_SETSEL, 0, -1);
    // Must come before the colours are refreshed, or the control would be given the old brush
    // again.
    dropBackground();
    // The control asks for its colours again, so that the new ones show.
    native::refreshControlColors(m_control);
}

void WinEditBox::redraw() {
    if (m_control != nullptr) {
        native::RedrawWindow(m_control, nullptr, nullptr, native::RDW_ERASE | native::RDW_INVALIDATE);
    }
}

void WinEditBox::focus() {
    if (m_control == nullptr) {
        return;
    }
    const native::HWND owner = ownerWindow();
    const native::HWND now = native::GetFocus();
    // If a third window has the focus, it goes to the owner first, and the control then takes it
    // from there.
    if (now != m_control && now != owner && owner != nullptr) {
        native::SetFocus(owner);
    }
    native::SetFocus(m_control);
    selectRange(0, -1);
}

void WinEditBox::unfocus() {
    if (m_control != nullptr) {
        // The control gets WM_KILLFOCUS from this, which also hides a keyboard it started. With no
        // owner the focus goes to no window.
        native::SetFocus(ownerWindow());
    }
}

void WinEditBox::selectRange(int start, int end) {
    if (m_control == nullptr) {
        return;
    }
    native::SendMessage(m_control, native::EM_SETSEL, static_cast<native::WPARAM>(start), end);
    // EM_SETSEL does not scroll, so the caret is brought into view separately.
    native::SendMessage(m_control, native::EM_SCROLLCARET, 0, 0);
}

}  // namespace omUI
