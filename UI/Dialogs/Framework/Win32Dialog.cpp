/*
 * Binds dialog windows to C++ objects and passes their messages to virtual handlers. The create
 * functions and runModal hand the object to the system as the creation parameter; dialogProcedure
 * enters it in a registry at WM_INITDIALOG, looks it up there for each later message and removes
 * it at WM_NCDESTROY. Child dialogs pass commands, notifications and scrolling they do not handle
 * to their parent dialog. Around a modal run the modeless dialogs and the Qt tool windows are
 * disabled, counted so that nested runs enable them once, at the end. The rest are helpers for
 * items, placement, drawing and tips, working on the current window.
 */
#include "UI/Dialogs/Framework/Win32Dialog.h"

#include <algorithm>

#include "Platform/WinResourceManager.h"
#include "UI/Dialogs/Framework/DialogHooks.h"
#include "UI/Dialogs/Framework/ScreenDpi.h"
#include "XML/NumberFormat.h"
#include "native/Constants.h"
#include "native/Gdiplus.h"
#include "native/Monitors.h"
#include "native/Windows.h"

using namespace native;
using omString::IString;

namespace {

// Main thread only, as the Part's registry: window handle to dialog object.
std::map<HWND, TpWin32Dialog*>& registry() {
    // Allocated once and not deleted, so the map can still be used by messages that arrive while
    // static objects are being destroyed.
    static auto* map = new std::map<HWND, TpWin32Dialog*>;
    return *map;
}

// Number of disableAllWindows(true) calls not yet matched by a disableAllWindows(false).
int g_modalNesting = 0;

constexpr UINT kAppFirst = 0x8001;
constexpr UINT kAppLast = 0x8011;
constexpr UINT kApp800A = 0x800A;

// The template of the id, language library first; false when it is missing or malformed.
bool findTemplate(int templateId, DialogTemplate* out) {
    omWinResourceManager* resources = omWinResourceManager::current();
    if (resources == nullptr) {
        return false;
    }
    const omWinResourceData data =
        resources->loadDialogTemplate(MAKEINTRESOURCE(static_cast<unsigned>(templateId)));
    return data && parseDialogTemplate(data.data, data.size, out);
}

}  // namespace

TpDialogHooks& TpDialogHooks::instance() {
    static TpDialogHooks hooks;
    return hooks;
}

TpWin32Dialog::TpWin32Dialog() = default;

// Neither closes the window nor drops its registry entry, so the object has to outlive its window.
TpWin32Dialog::~TpWin32Dialog() = default;

TpWin32Dialog* TpWin32Dialog::fromHandle(HWND window) {
    auto it = registry().find(window);
    return it == registry().end() ? nullptr : it->second;
}

TpWin32Dialog* TpWin32Dialog::parentDialog() const {
    return fromHandle(GetParent(m_window));
}

// Returns a copy, so the caller may close dialogs while going through the result; closing one
// erases from the registry and would upset a loop over the map itself.
std::vector<TpWin32Dialog::ModelessEntry> TpWin32Dialog::modelessDialogs() {
    std::vector<ModelessEntry> out;
    for (const auto& [window, dialog] : registry()) {
        if (dialog->m_modeless) {
            out.push_back({window, dialog->m_active});
        }
    }
    return out;
}

std::vector<HWND> TpWin32Dialog::modelessDialogWindows() {
    std::vector<HWND> out;
    for (const auto& [window, dialog] : registry()) {
        if (dialog->m_modeless) {
            out.push_back(window);
        }
    }
    return out;
}

bool TpWin32Dialog::create(int templateId, HWND parent) {
    DialogTemplate t;
    if (!findTemplate(templateId, &t)) {
        return false;
    }
    // WM_INITDIALOG arrives inside this call, so m_window is set and onInitDialog has run by the
    // time it returns. Flags that the handlers read must therefore be set before create is called.
    return CreateDialogIndirectParamW(GetModuleHandle(nullptr), &t, parent, dialogProcedure,
                                      reinterpret_cast<LPARAM>(this)) != nullptr;
}

bool TpWin32Dialog::createModeless(int templateId, HWND parent) {
    // One object serves one window at a time. WM_DESTROY clears m_window, after which the same
    // object can be created again.
    if (m_window != nullptr) {
        return false;
    }
    m_modeless = true;
    return create(templateId, parent);
}

bool TpWin32Dialog::createChild(TpWin32Dialog* parent, int templateId) {
    if (m_window != nullptr || parent == nullptr) {
        return false;
    }
    m_childOfDialog = true;
    return create(templateId, parent->windowHandle());
}

// Returns what the dialog was ended with, or -1 when its template is not found. The disabling
// calls stand outside the template check, so the nesting count stays balanced in that case too.
INT_PTR TpWin32Dialog::runModal(int templateId, HWND parent) {
    disableAllWindows(true);
    INT_PTR result = -1;
    DialogTemplate t;
    if (findTemplate(templateId, &t)) {
        m_runningModal = true;
        result = DialogBoxIndirectParamW(GetModuleHandle(nullptr), &t, parent, dialogProcedure,
                                         reinterpret_cast<LPARAM>(this));
        m_runningModal = false;
    }
    // Set only if beginModal was called for this run, which keeps the two hooks paired. The window
    // is already destroyed here, so the handle serves the hook only as a key. It is cleared first
    // so that the same run cannot be ended twice.
    if (m_modalWindow != nullptr) {
        const HWND window = m_modalWindow;
        m_modalWindow = nullptr;
        if (auto end = TpDialogHooks::instance().endModal) {
            end(window);
        }
    }
    disableAllWindows(false);
    return result;
}

void TpWin32Dialog::disableAllWindows(bool disable) {
    if (disable) {
        // Only the outermost pair acts. With a dialog opened from another the count goes 1, 2, 1,
        // 0: the first step disables, the last enables, and the inner two return here or in the
        // branch below.
        if (++g_modalNesting != 1) {
            return;
        }
    } else if (g_modalNesting > 0 && --g_modalNesting != 0) {
        return;
    }
    for (const auto& [window, dialog] : registry()) {
        if (dialog->m_modeless) {
            EnableWindow(window, !disable);
        }
    }
    if (auto enable = TpDialogHooks::instance().enableQtToolWindows) {
        enable(!disable);
    }
}

INT_PTR TpWin32Dialog::dialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<TpWin32Dialog*>(lParam);
        // The object pointer comes with this message alone. Messages sent earlier, while the
        // window is being built, find no entry below and get 0, which leaves them to the default
        // handling.
        dialog->m_window = window;
        registry()[window] = dialog;
        // The pen-service property of tablet computers has no counterpart here.
    }
    TpWin32Dialog* dialog = fromHandle(window);
    if (dialog == nullptr) {
        return 0;
    }
    switch (message) {
        case WM_INITDIALOG:
            // A modal run joins the panes' modal stack first, so that a pane its set-up opens starts
            // disabled.
            if (dialog->m_runningModal && dialog->m_modalWindow == nullptr) {
                if (auto begin = TpDialogHooks::instance().beginModal) {
                    dialog->m_modalWindow = window;
                    begin(window);
                }
            }
            return dialog->onInitDialog();
        case WM_ACTIVATE:
            // Not one of the operations: the key routing reads it.
            dialog->m_active = LOWORD(wParam) != WA_INACTIVE;
            return 0;
        case WM_DESTROY:
            // Called while m_window is still set, so that the handler can read its items one last
            // time.
            dialog->onDestroy();
            dialog->m_window = nullptr;
            return 0;
        case WM_NCDESTROY:
            // The entry stays until this last message, so what arrives between WM_DESTROY and here
            // still reaches the object, though with m_window already null.
            registry().erase(window);
            return 0;
        case WM_MOVE:
            // The macros keep the sign: a window on a monitor left of the primary one has a
            // negative x.
            dialog->onMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        case WM_SIZE:
            dialog->onSize(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        case WM_CLOSE:
            return dialog->onClose();
        case WM_ERASEBKGND:
            return dialog->onEraseBackground(reinterpret_cast<DeviceContext*>(wParam));
        case WM_GETMINMAXINFO:
            dialog->onGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
            return 0;
        case WM_DRAWITEM: {
            auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            item->CtlID = LOWORD(wParam);
            return dialog->onDrawItem(item);
        }
        case WM_NOTIFY: {
            LRESULT result = 0;
            if (dialog->onNotify(reinterpret_cast<NMHDR*>(lParam), &result) != 0) {
                SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
                return 1;
            }
            return 0;
        }
        case WM_COMMAND:
            return dialog->onCommand(static_cast<int>(HIWORD(wParam)), static_cast<int>(LOWORD(wParam)));
        case WM_TIMER:
            // A timer with a procedure of its own is that procedure's business.
            return lParam != 0 ? 0 : dialog->onTimer(wParam);
        case WM_HSCROLL:
            // The position comes from a 16-bit half, so it lies between 0 and 65535 and means
            // something only for the thumb requests; for the others a handler asks the control, as
            // with trackbarPosition.
            return dialog->onHScroll(static_cast<int>(LOWORD(wParam)), static_cast<int>(HIWORD(wParam)),
                                     reinterpret_cast<HWND>(lParam));
        case WM_VSCROLL:
            return dialog->onVScroll(static_cast<int>(LOWORD(wParam)), static_cast<int>(HIWORD(wParam)),
                                     reinterpret_cast<HWND>(lParam));
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            // The subtraction gives the handler a small control type, from 1 for an edit field
            // through 4 for the dialog itself to 6 for a static. The brush is returned directly,
            // not through DWLP_MSGRESULT, and null leaves the default colours.
            return reinterpret_cast<INT_PTR>(
                dialog->onCtlColor(reinterpret_cast<DeviceContext*>(wParam), reinterpret_cast<HWND>(lParam),
                                   static_cast<int>(message - WM_CTLCOLORMSGBOX)));
        case WM_LBUTTONUP:
            return dialog->onLButtonUp();
        case WM_DPICHANGED:
            dialog->onDpiChanged();
            return 0;
        default:
            break;
    }
    // Must be tested before the range, since 0x800A lies between 0x8001 and 0x8011 and would
    // otherwise go to onAppMessage, whose default does not ask the parent.
    if (message == kApp800A) {
        return dialog->onAppMessage800A(static_cast<UINT>(wParam), static_cast<UINT>(lParam)) ? 1 : 0;
    }
    if (message >= kAppFirst && message <= kAppLast) {
        return dialog->onAppMessage(message, wParam, lParam) ? 1 : 0;
    }
    return 0;
}

// Defaults.

bool TpWin32Dialog::resizeBy(int dx, int dy, bool repaint) {
    RECT r;
    if (!GetWindowRect(m_window, &r)) {
        return false;
    }
    return MoveWindow(m_window, r.left, r.top, r.right - r.left + dx, r.bottom - r.top + dy, repaint);
}

INT_PTR TpWin32Dialog::onClose() {
    return 0;
}

// The parent's default does the same, so a command climbs through nested child dialogs until one
// overrides this. Parent and child thus share one set of ids: an id used in both cannot be told
// apart here.
INT_PTR TpWin32Dialog::onCommand(int code, int id) {
    TpWin32Dialog* parent = m_childOfDialog ? parentDialog() : nullptr;
    return parent != nullptr ? parent->onCommand(code, id) : 0;
}

void TpWin32Dialog::onDestroy() {}

// In a parent that gets this from a child, getItem does not find the control, because it looks
// only among the parent's direct children; use scrollBar there.
INT_PTR TpWin32Dialog::onHScroll(int request, int position, HWND scrollBar) {
    TpWin32Dialog* parent = m_childOfDialog ? parentDialog() : nullptr;
    return parent != nullptr ? parent->onHScroll(request, position, scrollBar) : 0;
}

INT_PTR TpWin32Dialog::onInitDialog() {
    return 0;
}

void TpWin32Dialog::onMove(int, int) {}

int TpWin32Dialog::onNotify(NMHDR* header, LRESULT* result) {
    TpWin32Dialog* parent = m_childOfDialog ? parentDialog() : nullptr;
    return parent != nullptr ? parent->onNotify(header, result) : 0;
}

INT_PTR TpWin32Dialog::onTimer(UINT_PTR) {
    return 0;
}

INT_PTR TpWin32Dialog::onVScroll(int request, int position, HWND scrollBar) {
    TpWin32Dialog* parent = m_childOfDialog ? parentDialog() : nullptr;
    return parent != nullptr ? parent->onVScroll(request, position, scrollBar) : 0;
}

INT_PTR TpWin32Dialog::onDrawItem(DRAWITEMSTRUCT*) {
    return 0;
}

HBRUSH TpWin32Dialog::onCtlColor(DeviceContext*, HWND, int) {
    return nullptr;
}

void TpWin32Dialog::onGetMinMaxInfo(MINMAXINFO*) {}

void TpWin32Dialog::onSize(int, int) {}

INT_PTR TpWin32Dialog::onEraseBackground(DeviceContext*) {
    return 0;
}

void TpWin32Dialog::onDpiChanged() {}

INT_PTR TpWin32Dialog::onLButtonUp() {
    return 0;
}

bool TpWin32Dialog::onAppMessage(UINT, WPARAM, LPARAM) {
    return false;
}

bool TpWin32Dialog::onAppMessage800A(UINT wParam, UINT lParam) {
    TpWin32Dialog* parent = m_childOfDialog ? parentDialog() : nullptr;
    return parent != nullptr && parent->onAppMessage800A(wParam, lParam);
}

// Items.

HWND TpWin32Dialog::getItem(int id) {
    return GetDlgItem(m_window, id);
}

bool TpWin32Dialog::enableItem(int id, bool enable) {
    HWND item = getItem(id);
    // False does not mean failure: EnableWindow reports whether the item was disabled before.
    // ShowWindow in hideItem likewise reports the earlier visibility.
    return item != nullptr && EnableWindow(item, enable);
}

bool TpWin32Dialog::hideItem(int id, bool hide) {
    HWND item = getItem(id);
    return item != nullptr && ShowWindow(item, hide ? SW_HIDE : SW_SHOW);
}

bool TpWin32Dialog::isItemChecked(int id) {
    // A three-state box in its indeterminate state counts as checked here; itemCheckState tells
    // the two apart.
    return IsDlgButtonChecked(m_window, id) != 0;
}

UINT TpWin32Dialog::itemCheckState(int id) {
    return IsDlgButtonChecked(m_window, id);
}

bool TpWin32Dialog::setItemChecked(int id, bool checked) {
    return CheckDlgButton(m_window, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool TpWin32Dialog::checkRadioButton(int first, int last, int select) {
    return CheckRadioButton(m_window, first, last, select);
}

int TpWin32Dialog::checkedRadioId(int first, int last) {
    for (int id = first; id <= last; ++id) {
        if (IsDlgButtonChecked(m_window, id) != 0) {
            return id;
        }
    }
    return 0;
}

int TpWin32Dialog::getItemInt(int id) {
    // Without a success flag, an empty or unreadable field looks the same as one holding 0.
    return static_cast<int>(GetDlgItemInt(m_window, id, nullptr, true));
}

UINT TpWin32Dialog::getItemUInt(int id) {
    return GetDlgItemInt(m_window, id, nullptr, false);
}

bool TpWin32Dialog::setItemInt(int id, int value) {
    return SetDlgItemInt(m_window, id, static_cast<UINT>(value), true);
}

IString TpWin32Dialog::getItemText(int id, int maxChars) {
    char16_t buffer[1024];
    // The limit includes the terminator: 10 yields at most 9 characters, 0 is raised to 1 and
    // yields none, and 5000 is lowered to the buffer's 1024.
    const int size = std::clamp(maxChars, 1, 1024);
    const UINT length = GetDlgItemTextW(m_window, id, buffer, size);
    return length == 0 ? IString() : IString(buffer, length);
}

bool TpWin32Dialog::setItemText(int id, const IString& text) {
    return SetDlgItemTextW(m_window, id, text.c_str());
}

bool TpWin32Dialog::setTitle(const IString& title) {
    return SetWindowTextW(m_window, title.c_str());
}

bool TpWin32Dialog::getItemFloat(int id, float* out) {
    char16_t buffer[65];
    const int length = GetWindowTextW(getItem(id), buffer, 65);
    if (length <= 0) {
        *out = 0.0f;
        return false;
    }
    // The user's decimal separator, for this thread only: the process locale stays "C".
    double value = 0.0;
    const bool read =
        omNumberFormat::parseLeading(IString(buffer, static_cast<unsigned>(length)), &value, true);
    *out = static_cast<float>(value);
    return read;
}

bool TpWin32Dialog::setItemFloat(int id, float value, int precision) {
    IString text = omNumberFormat::formatFixed(value, precision, true);
    // The cut takes digits off the end: 1e38 with 30 decimals is 39 + 1 + 30 = 70 characters and
    // loses its last 7. What remains fits the buffer that getItemFloat reads into.
    if (text.length() > 63) {
        text = text.substr(0, 63);
    }
    return SetWindowTextW(getItem(id), text.c_str());
}

LRESULT TpWin32Dialog::trackbarPosition(int id) {
    return SendDlgItemMessageW(m_window, id, TBM_GETPOS, 0, 0);
}

void TpWin32Dialog::trackbarRange(int id, int* min, int* max) {
    *min = static_cast<int>(SendDlgItemMessageW(m_window, id, TBM_GETRANGEMIN, 0, 0));
    *max = static_cast<int>(SendDlgItemMessageW(m_window, id, TBM_GETRANGEMAX, 0, 0));
}

void TpWin32Dialog::setTrackbarPosition(int id, int position) {
    SendDlgItemMessageW(m_window, id, TBM_SETPOS, 1, position);
}

void TpWin32Dialog::setTrackbarRange(int id, int min, int max) {
    // Each limit is packed into 16 bits, so larger values lose their upper part. The 1 asks for a
    // redraw.
    SendDlgItemMessageW(m_window, id, TBM_SETRANGE, 1, MAKELPARAM(min, max));
}

void TpWin32Dialog::clearTrackbarTicks(int id, bool redraw) {
    SendDlgItemMessageW(m_window, id, TBM_CLEARTICS, redraw ? 1 : 0, 0);
}

LRESULT TpWin32Dialog::setTrackbarTick(int id, int position) {
    return SendDlgItemMessageW(m_window, id, TBM_SETTIC, 0, position);
}

LRESULT TpWin32Dialog::setTrackbarLineSize(int id, int size) {
    return SendDlgItemMessageW(m_window, id, TBM_SETLINESIZE, 0, size);
}

void TpWin32Dialog::setEvenTrackbarTicks(int id, int count) {
    clearTrackbarTicks(id, true);
    int min = 0, max = 0;
    trackbarRange(id, &min, &max);
    // count includes the two end ticks, which the control draws itself, so with 2 or fewer there
    // is nothing to add. Returning here also keeps the division below away from zero.
    if (count - 1 <= 1) {
        return;
    }
    // A range of 0 to 100 with count 5 gives step 25 and ticks at 25, 50 and 75. The division
    // drops the remainder: 0 to 10 with count 4 gives 3 and 6, leaving the last gap wider.
    const int step = (max - min) / (count - 1);
    for (int i = 1; i <= count - 2; ++i) {
        setTrackbarTick(id, min + i * step);
    }
}

bool TpWin32Dialog::itemPosition(HWND item, POINT* out) {
    RECT r;
    if (!GetWindowRect(item, &r)) {
        return false;
    }
    POINT p{r.left, r.top};
    ScreenToClient(m_window, &p);
    *out = p;
    return true;
}

bool TpWin32Dialog::itemRect(HWND item, RECT* out) {
    RECT r;
    if (!GetWindowRect(item, &r)) {
        return false;
    }
    POINT topLeft{r.left, r.top}, bottomRight{r.right, r.bottom};
    ScreenToClient(m_window, &topLeft);
    ScreenToClient(m_window, &bottomRight);
    *out = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    return true;
}

bool TpWin32Dialog::setItemPosition(HWND item, int x, int y, bool redraw) {
    (void)redraw;  // the host repaints what moved in any case
    return SetWindowPos(item, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TpWin32Dialog::moveItem(HWND item, const RECT& rect, bool redraw) {
    return MoveWindow(item, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, redraw);
}

void TpWin32Dialog::moveItemsBy(int count, const int* ids, int dx, int dy, bool redraw) {
    for (int i = 0; i < count; ++i) {
        HWND item = getItem(ids[i]);
        POINT p;
        // Fails for an id without a window, which is then skipped. The position is in client
        // coordinates, the kind setItemPosition takes for a child of the dialog.
        if (itemPosition(item, &p)) {
            setItemPosition(item, p.x + dx, p.y + dy, redraw);
        }
    }
}

bool TpWin32Dialog::windowRect(RECT* out) {
    return GetWindowRect(m_window, out);
}

HWND TpWin32Dialog::parentWindow() {
    return GetParent(m_window);
}

bool TpWin32Dialog::sizeClientAndCentre(int width, int height) {
    RECT window, client;
    if (!GetWindowRect(m_window, &window) || !GetClientRect(m_window, &client)) {
        return false;
    }
    // The client rectangle starts at 0, so the difference is the width of the frame. A window 416
    // wide with a client width of 400 has 16 of frame; asked for 600 it becomes 616 and, in a work
    // area from 0 to 1920, starts at (1920 - 616) / 2 = 652.
    const int outerWidth = width + (window.right - window.left) - client.right;
    const int outerHeight = height + (window.bottom - window.top) - client.bottom;
    const HWND parent = parentWindow();
    HMONITOR monitor = parent != nullptr ? MonitorFromWindow(parent, MONITOR_DEFAULTTOPRIMARY)
                                         : MonitorFromRect(&window, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info;
    if (!GetMonitorInfoW(monitor, &info)) {
        return false;
    }
    const int x = (info.rcWork.left + info.rcWork.right - outerWidth) >> 1;
    const int y = (info.rcWork.top + info.rcWork.bottom - outerHeight) >> 1;
    return MoveWindow(m_window, x, y, outerWidth, outerHeight, true);
}

bool TpWin32Dialog::isTitleBarOnScreen(const RECT* proposed) {
    if (m_window == nullptr) {
        return false;
    }
    // With a parent, its monitor is the only one considered, so a dialog lying wholly on another
    // monitor counts as off screen. DEFAULTTONULL makes a window outside all monitors fail instead
    // of being matched to the nearest one.
    const HWND parent = parentWindow();
    HMONITOR monitor = parent != nullptr     ? MonitorFromWindow(parent, MONITOR_DEFAULTTONULL)
                       : proposed != nullptr ? MonitorFromRect(proposed, MONITOR_DEFAULTTONULL)
                                             : MonitorFromWindow(m_window, MONITOR_DEFAULTTONULL);
    MONITORINFO info;
    TITLEBARINFO title;
    if (monitor == nullptr || !GetMonitorInfoW(monitor, &info) || !GetTitleBarInfo(m_window, &title)) {
        return false;
    }
    RECT strip = title.rcTitleBar;
    const int titleHeight = strip.bottom - strip.top;
    if (proposed != nullptr) {
        strip = RECT{proposed->left, proposed->top, proposed->right, proposed->top + titleHeight};
    }
    const RECT cut{std::max(strip.left, info.rcWork.left), std::max(strip.top, info.rcWork.top),
                   std::min(strip.right, info.rcWork.right), std::min(strip.bottom, info.rcWork.bottom)};
    // The full height of the title bar and a width of twice that height must be inside the work
    // area, enough to grab it with the mouse. For a bar 30 high that is 30 by 60. Without overlap
    // the differences go negative and fail the test.
    return cut.bottom - cut.top >= titleHeight && cut.right - cut.left >= 2 * titleHeight;
}

void TpWin32Dialog::drawImageFitted(const DRAWITEMSTRUCT* item, Gdiplus::Bitmap* image) {
    if (image == nullptr || item == nullptr) {
        return;
    }
    const int imageWidth = static_cast<int>(image->GetWidth());
    const int imageHeight = static_cast<int>(image->GetHeight());
    if (imageWidth <= 0 || imageHeight <= 0) {
        return;
    }
    const int boxWidth = item->rcItem.right - item->rcItem.left;
    const int boxHeight = item->rcItem.bottom - item->rcItem.top;
    // Pictures are shrunk but not enlarged. An 800 by 400 picture in a 200 by 200 box gets
    // min(0.25, 0.5) = 0.25, becomes 200 by 100 and is drawn 50 below the top of the box.
    double scale = 1.0;
    if (imageWidth > boxWidth || imageHeight > boxHeight) {
        scale = std::min(static_cast<double>(boxWidth) / imageWidth,
                         static_cast<double>(boxHeight) / imageHeight);
    }
    const int width = static_cast<int>(imageWidth * scale);
    const int height = static_cast<int>(imageHeight * scale);
    Gdiplus::Graphics graphics(item->hDC);
    graphics.DrawImage(image, item->rcItem.left + (boxWidth - width) / 2,
                       item->rcItem.top + (boxHeight - height) / 2, width, height);
}

// Tooltips and balloon tips.

bool TpWin32Dialog::addToolTip(const RECT& area, UINT_PTR toolId, const char16_t* text, HWND target) {
    if (target == nullptr) {
        target = m_window;
    }
    // One tooltip window, made on first use, serves all tools of the dialog. Its maximum width is
    // scaled for the first target only: 200 becomes 300 at 144 DPI.
    if (m_toolTip == nullptr) {
        m_toolTip = CreateWindowExW(0, u"tooltips_class32", u"", WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                                    nullptr, nullptr, nullptr);
        if (m_toolTip == nullptr) {
            return false;
        }
        SendMessage(m_toolTip, TTM_SETMAXTIPWIDTH, 0, scaleByWindowDpi(200, target));
    }
    TOOLINFOW info;
    info.uFlags = TTF_SUBCLASS;
    // The pair of target window and tool id identifies a tool, so removeToolTip has to be given
    // the same two values.
    info.hwnd = target;
    info.uId = toolId;
    info.rect = area;
    info.lpszText = text;
    return SendMessage(m_toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

void TpWin32Dialog::removeToolTip(UINT_PTR toolId, HWND target) {
    if (m_toolTip == nullptr) {
        return;
    }
    TOOLINFOW info;
    info.hwnd = target != nullptr ? target : m_window;
    info.uId = toolId;
    SendMessage(m_toolTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

bool TpWin32Dialog::setItemToolTip(int id, const IString& text) {
    HWND item = getItem(id);
    if (item == nullptr) {
        return false;
    }
    // Each item owns a single tool with id 0. Removing it first replaces the old text instead of
    // adding a second tool, and lets an empty text simply clear the tip.
    removeToolTip(0, item);
    if (text.isEmpty()) {
        return true;
    }
    RECT client;
    GetClientRect(item, &client);
    // The area is the item's client rectangle at this moment; after the item is resized the tip
    // has to be set again to cover it.
    return addToolTip(client, 0, text.c_str(), item);
}

bool TpWin32Dialog::showBalloonTip(HWND dialog, int id, const char16_t* title, const char16_t* text,
                                   int icon) {
    EDITBALLOONTIP tip;
    tip.pszTitle = title != nullptr ? title : u"";
    tip.pszText = text != nullptr ? text : u"";
    // An icon outside the range from TTI_INFO to TTI_ERROR falls back to none. The item must be an
    // edit control, as only those understand the message.
    tip.ttiIcon = icon >= TTI_INFO && icon <= TTI_ERROR ? icon : TTI_NONE;
    return SendDlgItemMessageW(dialog, id, EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&tip)) != 0;
}

bool TpWin32Dialog::hideBalloonTip(HWND dialog, int id) {
    return SendDlgItemMessageW(dialog, id, EM_HIDEBALLOONTIP, 0, 0) != 0;
}
