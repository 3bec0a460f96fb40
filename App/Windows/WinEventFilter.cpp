// The native event filter: who gets each queued message, and the program's key routing.
#include "App/Windows/WinEventFilter.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>

#include "App/Windows/FrameController.h"
#include "App/Windows/HotkeyRouting.h"
#include "App/Windows/PindleWindow.h"
#include "App/Windows/Win32Window.h"
#include "App/Windows/WindowMessages.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/FlipbookPlayback.h"
#include "Commands/CommandManager/CommandManager.h"
#include "Commands/CommandManager/Services/ToolManagerServices.h"
#include "Platform/Timer.h"
#include "UI/Dialogs/Framework/Win32Dialog.h"
#include "UI/Qt/QtConversions.h"
#include "UI/Qt/QtWindow.h"
#include "UI/Qt/QtWindowMgr.h"
#include "UI/Qt/ScaleFactorChangedEvent.h"
#include "native/Constants.h"
#include "native/Dialogs.h"
#include "native/Input.h"
#include "native/Menus.h"
#include "native/MessageBox.h"
#include "native/Messages.h"
#include "native/Windows.h"

using namespace native;
namespace msg = TpWindowMessage;

namespace {

// The hooks installed below are plain functions with no object argument, so they reach the filter
// through this pointer. Null means nothing is installed, and filterEntry then lets each message
// pass. The two globals after it hold what was hooked before, so that uninstall can put it back.
TpWinEventFilter* g_instance = nullptr;
MessageFilter g_previousFilter = nullptr;
ProcedureExceptionHandler g_previousProcedureHandler = nullptr;

bool filterEntry(MSG& message) { return g_instance != nullptr && g_instance->nativeEventFilter(message); }

// With no focused widget the argument is null; each cast then gives null and the answer is false.
bool isQtTextField(const QWidget* w) {
    return qobject_cast<const QDoubleSpinBox*>(w) != nullptr || qobject_cast<const QLineEdit*>(w) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(w) != nullptr || qobject_cast<const QTextEdit*>(w) != nullptr;
}

// Function key codes are consecutive, so F1 plus 3 is F4.
constexpr UINT kVirtualKeyF4 = VK_F1 + 3;

// Compares the whole value, modifier bits included. Shift alone gives true, but Shift pressed
// while Ctrl is down carries the Control bit and gives false.
bool isModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt;
}

bool isKeyMessage(UINT m) { return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP; }

// The product's message box, then pending tool work finished and Save As offered.
void defaultCrashPrompt() {
    omString::IString text = localizedText(u"%S has experienced a problem and must close.\nPlease save your work.");
    const std::u16string product = kProductTitle;
    std::u16string shown(text.c_str(), static_cast<std::size_t>(text.length()));
    // Only the first placeholder is replaced; a translated text without one is shown as it stands.
    if (const std::size_t at = shown.find(u"%S"); at != std::u16string::npos) {
        shown.replace(at, 2, product);
    }
    messageBox(MessageBoxRequest{shown, product, MessageIcon::information, {MessageButton::ok}, 0});
    // Runs before the save, so that Save As starts with no tool operation left open.
    TpPindleToolManagerServices::current().finishPendingOperations(true);
    if (TpFrameController* controller = TpWin32PindleWindow::currentController()) {
        controller->saveDocumentAs();
    }
}

}  // namespace

// Delays a hold bound to Alt alone, so that Alt pressed as part of a combination does not start
// it. The timer is started in routeKeysAndShortcuts and ends in altHoldExpired.
class TpWinEventFilter::AltTimer {
public:
    explicit AltTimer(TpWinEventFilter* filter)
        : timer(kAltHoldMs, &AltTimer::fired, filter, false) {}
    static void fired(omTimer* t, void* filter) {
        // Stopped before reporting, so one start gives one report.
        t->stop();
        static_cast<TpWinEventFilter*>(filter)->altHoldExpired();
    }
    omTimer timer;
};

// Qt's top-level windows are no native windows here: their creation and showing are seen as Qt
// events, and the owner is their transient parent.
class TpWinEventFilter::QtWindowOwners : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // An application-wide filter sees the events of every kind of object; this test is what
        // permits the cast below.
        if (!watched->isWindowType()) {
            return false;
        }
        auto* window = static_cast<QWindow*>(watched);
        if (event->type() == QEvent::PlatformSurface) {
            const auto kind = static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType();
            if (kind == QPlatformSurfaceEvent::SurfaceCreated) {
                // Stored as a QPointer, so an owner that is destroyed in the meantime reads as
                // null instead of dangling.
                owners[window] = window->transientParent();
            } else {
                // The key is a raw pointer. The entry goes with the surface, so a later window at
                // the same address does not inherit an owner.
                owners.erase(window);
            }
        } else if (event->type() == QEvent::Show && window->transientParent() == nullptr) {
            // A window created with owner A whose transient parent was cleared since then gets A
            // back when it is shown. One that has a parent by now keeps it.
            if (QWindow* owner = ownerOf(window)) {
                window->setTransientParent(owner);
            }
        }
        // This filter only observes; the events still reach their windows.
        return false;
    }
    QWindow* ownerOf(QWindow* window) const {
        auto it = owners.find(window);
        return it != owners.end() ? it->second.data() : nullptr;
    }
    std::unordered_map<QWindow*, QPointer<QWindow>> owners;
};

TpWinEventFilter::TpWinEventFilter() : m_owners(8), m_altTimer(new AltTimer(this)) {
    m_owners.max_load_factor(1.0f);
}

TpWinEventFilter::~TpWinEventFilter() {
    // The hooks go first, because routing and the hold code use the timer deleted next.
    uninstall();
    delete m_altTimer;
}

void TpWinEventFilter::install() {
    // A second install would save filterEntry itself as the previous filter, and uninstall could
    // then no longer restore the real one.
    if (g_instance == this) {
        return;
    }
    g_instance = this;
    g_previousFilter = setMessageFilter(&filterEntry);
    g_previousProcedureHandler = setProcedureExceptionHandler(&TpWinEventFilter::procedureThrew);
    setQtKeyForwarding(true);
    // Without an application object no Qt owners are recorded, and recordedTransientParent answers
    // null.
    if (QCoreApplication::instance() != nullptr) {
        m_qtOwners = new QtWindowOwners;
        QCoreApplication::instance()->installEventFilter(m_qtOwners);
    }
}

void TpWinEventFilter::uninstall() {
    // Only the installed filter may restore the hooks; for any other object, or on a second call,
    // this does nothing.
    if (g_instance != this) {
        return;
    }
    delete m_qtOwners;  // takes itself off the application
    m_qtOwners = nullptr;
    setQtKeyForwarding(false);
    setMessageFilter(g_previousFilter);
    g_previousFilter = nullptr;
    setProcedureExceptionHandler(g_previousProcedureHandler);
    g_previousProcedureHandler = nullptr;
    g_instance = nullptr;
}

TpWinEventFilter* TpWinEventFilter::instance() { return g_instance; }

QWindow* TpWinEventFilter::recordedTransientParent(QWindow* window) const {
    return m_qtOwners != nullptr ? m_qtOwners->ownerOf(window) : nullptr;
}

HWND TpWinEventFilter::recordedOwner(HWND window) const {
    auto it = m_owners.find(window);
    return it != m_owners.end() ? it->second : nullptr;
}

// True means the message is finished with here; false lets it go on. An exception from the routing
// ends here, and its message counts as not handled.
bool TpWinEventFilter::nativeEventFilter(MSG& message) {
    try {
        return route(message);
    } catch (...) {
        promptAfterException();
        return false;
    }
}

void TpWinEventFilter::promptAfterException() {
    // During playback of recorded actions no prompt appears. Otherwise s_crashPrompt, when set,
    // replaces the default box.
    if (!omActionRecorder::instance().isPlaying()) {
        (s_crashPrompt != nullptr ? s_crashPrompt : &defaultCrashPrompt)();
    }
}

void TpWinEventFilter::procedureThrew(UINT message, const char* what) {
    std::fprintf(stderr, "quillstead: exception in the window procedure for message 0x%04x: %s\n", message,
                 what != nullptr ? what : "unknown");
    promptAfterException();
}

bool TpWinEventFilter::route(MSG& message) {
    const UINT m = message.message;
    // Owners: windows keep the owner they were created with.
    if (m == WM_CREATE && message.lParam != 0) {
        // For WM_CREATE, lParam points to the creation data, which is valid only during the
        // message, so the owner is copied out now.
        m_owners[message.hwnd] = reinterpret_cast<const CREATESTRUCTW*>(message.lParam)->hwndParent;
    } else if (m == WM_DESTROY) {
        // The system can reuse a handle value, so a stale entry could give a new window the wrong
        // owner.
        m_owners.erase(message.hwnd);
    } else if (m == WM_SHOWWINDOW && GetWindowLongPtrW(message.hwnd, GWLP_HWNDPARENT) == 0) {
        if (HWND owner = recordedOwner(message.hwnd)) {
            SetWindowLongPtrW(message.hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
        }
    }
    // The high word of wParam tells whether the window is minimized, so only the low word is
    // compared.
    if (m == WM_ACTIVATE && LOWORD(message.wParam) == WA_INACTIVE) {
        closeActivePopup();
    }
    // WM_SYSKEYDOWN and WM_SYSKEYUP are left out, so combinations with Alt still reach the hotkeys
    // while a text field has the focus. In slider capture only the codes from VK_PRIOR to VK_DOWN
    // stay with the slider: Page Up, Page Down, End, Home and the four arrows.
    if (m == WM_KEYDOWN || m == WM_KEYUP) {
        if (isQtTextField(QApplication::focusWidget()) || s_inputCapture == kCaptureFull ||
            (s_inputCapture == kCaptureSlider && message.wParam >= VK_PRIOR && message.wParam <= VK_DOWN)) {
            endHoldOnRelease(message);
            return false;
        }
    }
    // Leaves before the playback filter and before the wheel is redirected in
    // routeKeysAndShortcuts.
    if (m == WM_MOUSEWHEEL && s_inputCapture != kCaptureNone) {
        return false;
    }
    if (m == WM_DPICHANGED) {
        if (QWidget* widget = widgetForHandle(message.hwnd)) {
            // The tool window turns its updates on again when its own event arrives.
            if (auto* toolWindow = qobject_cast<TpQWindow*>(widget)) {
                toolWindow->setUpdatesEnabled(false);
                toolWindow->updateProxyScaleFactor();
            }
            postScaleFactorChanged(widget);
        }
    }
    if (m == msg::kGetObject) {
        return true;
    }
    // Message boxes, file dialogs, popups and the Qt dialogs the window manager runs have loops of their
    // own: no message of theirs reaches the canvas.
    if (QApplication::activeModalWidget() != nullptr || TpQWindowMgr::instance()->isModalDialogRunning() ||
        (isKeyMessage(m) && QApplication::activePopupWidget() != nullptr)) {
        endHoldOnRelease(message);
        return false;
    }
    // Playback comes after the modal test but before dialogs and hotkeys, so what it takes reaches
    // neither.
    if (TpWinPlaybackEventFilter* playback = TpWinPlaybackController::installedFilter()) {
        if (playback->filter(message)) {
            return true;
        }
    }
    // Keys typed into a modeless dialog are its own before any hotkey sees them: Return and Escape go to
    // the dialog, every other key to its focused control.
    if (isKeyMessage(m)) {
        for (HWND dialog : TpWin32Dialog::modelessDialogWindows()) {
            if (IsWindowVisible(dialog) && (message.hwnd == dialog || IsChild(dialog, message.hwnd))) {
                endHoldOnRelease(message);
                const bool dialogKey = message.wParam == VK_RETURN || message.wParam == VK_ESCAPE;
                // The first visible dialog that owns the key decides. Returning false for other
                // keys skips the hotkeys and leaves the key to normal dispatch.
                return dialogKey && IsDialogMessageW(dialog, &message);
            }
        }
    }
    if (routeKeysAndShortcuts(message)) {
        return true;
    }
    return routeDialogMessage(message);
}

bool TpWinEventFilter::routeDialogMessage(MSG& message) {
    // The dialog base keeps no active flag apart: a shown dialog is one that can take navigation keys.
    for (HWND dialog : TpWin32Dialog::modelessDialogWindows()) {
        // IsDialogMessageW also processes the message when it answers true, so the message must
        // not be dispatched again.
        if (IsWindowVisible(dialog) && IsDialogMessageW(dialog, &message)) {
            return true;
        }
    }
    return false;
}

// The release of the key that holds a command ends the hold also where the key goes elsewhere (a modal
// dialog, a text field, a modeless dialog), so that nothing held stays on once the key is up; the
// release itself still goes there.
void TpWinEventFilter::endHoldOnRelease(const MSG& message) {
    if (message.message != WM_KEYUP && message.message != WM_SYSKEYUP) {
        return;
    }
    TpHotkeyRouting* hotkeys = TpHotkeyRouting::current();
    const int key = virtualKeyToQtKey(static_cast<UINT>(message.wParam));
    if (hotkeys == nullptr || !hotkeys->holdsKey(key)) {
        return;
    }
    // A delayed Alt hold still waiting would otherwise begin after this release.
    if (key == Qt::Key_Alt) {
        cancelAltHold();
    }
    hotkeys->holdEnd(key);
}

void TpWinEventFilter::cancelAltHold() {
    // Cleared as well as stopping the timer: altHoldExpired does nothing without this flag, even
    // if a call still arrives.
    m_altHoldPending = false;
    m_altTimer->timer.stop();
}

void TpWinEventFilter::altHoldExpired() {
    m_altTimer->timer.stop();
    if (!m_altHoldPending) {
        return;
    }
    m_altHoldPending = false;
    // Asks for the key's state at this moment, not as of the last message read, since Alt may have
    // gone up during the delay. A negative value means down.
    if (GetAsyncKeyState(VK_MENU) < 0) {
        if (TpHotkeyRouting* hotkeys = TpHotkeyRouting::current()) {
            hotkeys->holdBegin(Qt::Key_Alt);
        }
    }
}

bool TpWinEventFilter::routeKeysAndShortcuts(MSG& message) {
    const UINT m = message.message;
    if (m == WM_MOUSEWHEEL && message.hwnd != nullptr && GetCapture() == nullptr && message.hwnd == s_placeholder) {
        // The wheel message carries signed screen coordinates, which is what WindowFromPoint
        // takes; on a screen left of the primary one x is negative.
        HWND under = WindowFromPoint(POINT{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)});
        if (under != nullptr && under != message.hwnd) {
            // Only a descendant of the placeholder takes the wheel over; a foreign window lying on
            // top does not. The message then goes on with the changed handle.
            for (HWND up = GetParent(under); up != nullptr; up = GetParent(up)) {
                if (up == s_placeholder) {
                    message.hwnd = under;
                    break;
                }
            }
        }
    }
    if (!isKeyMessage(m)) {
        return false;
    }
    const UINT vk = static_cast<UINT>(message.wParam);
    // Alt with Tab, Return, Escape, Space or F4 is left to the system, for press and release
    // alike.
    if (GetKeyState(VK_MENU) < 0 &&
        (vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_SPACE || vk == kVirtualKeyF4)) {
        return false;
    }
    const int key = virtualKeyToQtKey(vk);
    const bool modifier = isModifierKey(key);
    const bool altAlone = key == Qt::Key_Alt;
    TpHotkeyRouting* hotkeys = TpHotkeyRouting::current();
    const bool keyUp = m == WM_KEYUP || m == WM_SYSKEYUP;
    if (keyUp) {
        if (hotkeys != nullptr && hotkeys->isHoldActive(key)) {
            if (altAlone) {
                cancelAltHold();
            }
            hotkeys->holdEnd(key);
            // Modifier keys are passed on even when they were used here, so the rest of the
            // program still sees them go down and up.
            return !modifier;
        }
        return false;
    }
    // Any other key turns a waiting Alt into a combination: Alt then S within the delay drops the
    // hold, and S is looked up with the Alt bit.
    if (!altAlone) {
        cancelAltHold();
    }
    const bool editFocus = TpWin32Window::focusedEditControl() != nullptr;
    const int32_t command = hotkeys != nullptr ? hotkeys->commandForKey(key) : -1;
    if (editFocus) {
        // Backspace and Delete edit the text, so neither accelerators nor hotkeys may see them.
        if (vk == VK_BACK || vk == VK_DELETE) {
            return false;
        }
    } else if ((message.lParam & KF_REPEAT_BIT) != 0 && command != -1 && !commandAllowsRepeat(command)) {
        // The repeat is swallowed, not passed on, so the accelerators below do not run the command
        // again either.
        return !modifier;
    }
    if (vk != VK_ESCAPE && hotkeys != nullptr && hotkeys->shortcutsBlocked()) {
        return false;
    }
    if (hotkeys != nullptr && hotkeys->endPendingHold(key)) {
        return !modifier;
    }
    // Delete skips the accelerator tables and can act only through a hotkey or menu shortcut
    // below.
    if (vk != VK_DELETE) {
        // A copy: a command run by the accelerator may change the list.
        const auto list = TpWin32Window::acceleratorList();
        for (const auto& [window, table] : list) {
            // Tables are tried in insertion order and the first match wins. A non-zero result
            // means the command has already been sent.
            if (TranslateAcceleratorW(window, table, &message) != 0) {
                return true;
            }
        }
    }
    // In an edit control accelerators still work, but from here on plain typing must not trigger
    // hotkeys.
    if (editFocus) {
        return false;
    }
    // Without hotkey routing the command is -1 too, so this branch also ensures that hotkeys is
    // not null below.
    if (command == -1) {
        // A key no hotkey binds still runs the menu item that shows it.
        TpWin32PindleWindow* frame = TpWin32PindleWindow::current();
        return frame != nullptr && !modifier && frame->runMenuShortcut(vk, currentKeyboardModifiers());
    }
    if (altAlone) {
        // Auto-repeat of Alt must not restart the running delay, or the hold would never begin.
        // The key itself is passed on.
        if (!m_altHoldPending) {
            m_altHoldPending = true;
            m_altTimer->timer.start();
        }
        return false;
    }
    if (TpCommandManager::isHoldCommand(command)) {
        hotkeys->holdBegin(key);
    } else {
        hotkeys->trigger(key);
    }
    return !modifier;
}

// Commands listed here run again for each auto-repeat of a held key; others run once a press. For
// example, 2156 lies in a range and repeats, while 2072 does not.
bool TpWinEventFilter::commandAllowsRepeat(int id) {
    static constexpr int single[] = {2070, 2071, 2080, 2081, 2110, 2111, 2115, 2120, 2121};
    return std::find(std::begin(single), std::end(single), id) != std::end(single) || (id >= 2155 && id <= 2158) ||
           (id >= 9005 && id <= 9008);
}

// GetKeyState gives the state that belongs to the message being handled, so the modifiers match
// the key even when the queue lags. Negative means down; either Windows key sets Meta.
int TpWinEventFilter::currentKeyboardModifiers() {
    int bits = 0;
    if (GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0) {
        bits |= Qt::MetaModifier;
    }
    if (GetKeyState(VK_SHIFT) < 0) {
        bits |= Qt::ShiftModifier;
    }
    if (GetKeyState(VK_CONTROL) < 0) {
        bits |= Qt::ControlModifier;
    }
    if (GetKeyState(VK_MENU) < 0) {
        bits |= Qt::AltModifier;
    }
    return bits;
}

int TpWinEventFilter::virtualKeyToQtKey(UINT vk) {
    const int key = hotkeyQtKeyFromVirtualKey(vk);
    // Returned without modifier bits, so an unknown key cannot pass for a combination.
    if (key == 0) {
        return 0;
    }
    int modifiers = currentKeyboardModifiers();
    switch (key) {
    // A pressed modifier already counts as down, so its own bit is removed: Alt alone gives plain
    // Key_Alt, which the Alt tests above compare with. S with Ctrl and Shift keeps both bits.
    case Qt::Key_Shift: modifiers &= ~Qt::ShiftModifier; break;
    case Qt::Key_Control: modifiers &= ~Qt::ControlModifier; break;
    case Qt::Key_Meta: modifiers &= ~Qt::MetaModifier; break;
    case Qt::Key_Alt: modifiers &= ~Qt::AltModifier; break;
    default: break;
    }
    return key | modifiers;
}
