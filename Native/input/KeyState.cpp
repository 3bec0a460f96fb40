// The key-state table of the thread that handles key messages (the main thread).
#include "Native/input/KeyState.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "native/Constants.h"
#include "native/Input.h"

namespace native {

namespace {

thread_local std::array<unsigned char, 256> t_keys{};

bool isToggleKey(UINT vk) {
    return vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL;
}

bool (*g_serverKeyProbe)(quint32) = nullptr;

// Whether the X server holds the key of an X key code down now; false without an X connection.
bool serverHoldsKey(quint32 keycode) {
    if (g_serverKeyProbe != nullptr) {
        return g_serverKeyProbe(keycode);
    }
    if (keycode == 0 || keycode > 255) {
        return false;
    }
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app != nullptr ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return false;
    }
    xcb_query_keymap_reply_t* reply = xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
    if (reply == nullptr) {
        return false;
    }
    const bool down = ((reply->keys[keycode / 8] >> (keycode % 8)) & 1) != 0;
    std::free(reply);
    return down;
}

// The time of each key's release held back, by virtual key; 0 none.
thread_local std::array<quint64, 256> t_heldRelease{};
thread_local std::array<bool, 256> t_releaseHeld{};

}  // namespace

void noteKeyMessage(const MSG& msg) {
    const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    const bool up = msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
    if ((!down && !up) || msg.wParam >= 256) {
        return;
    }
    unsigned char& entry = t_keys[msg.wParam];
    if (down) {
        if ((entry & 0x80) == 0 && isToggleKey(static_cast<UINT>(msg.wParam))) {
            entry ^= 0x01;
        }
        entry |= 0x80;
    } else {
        entry &= static_cast<unsigned char>(~0x80);
    }
}

short GetKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey >= 256) {
        return 0;
    }
    const unsigned char entry = t_keys[static_cast<std::size_t>(virtualKey)];
    return static_cast<short>(((entry & 0x80) != 0 ? 0x8000 : 0) | (entry & 0x01));
}

short GetAsyncKeyState(int virtualKey) {
    Qt::KeyboardModifier modifier = Qt::NoModifier;
    switch (virtualKey) {
    case VK_SHIFT:
        modifier = Qt::ShiftModifier;
        break;
    case VK_CONTROL:
        modifier = Qt::ControlModifier;
        break;
    case VK_MENU:
        modifier = Qt::AltModifier;
        break;
    default:
        return static_cast<short>(GetKeyState(virtualKey) & 0x8000);
    }
    // The window system's answer, or the table's: platforms without a keyboard of their own (the
    // offscreen one) answer no modifiers at all.
    const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    const bool down = (gui && (QGuiApplication::queryKeyboardModifiers() & modifier) != 0) ||
                      (GetKeyState(virtualKey) & 0x8000) != 0;
    return static_cast<short>(down ? 0x8000 : 0);
}

bool GetKeyboardState(unsigned char* state) {
    if (state == nullptr) {
        return false;
    }
    std::memcpy(state, t_keys.data(), t_keys.size());
    return true;
}

void resetKeyboardState() {
    t_keys.fill(0);
    t_releaseHeld.fill(false);
}

KeyEventPlan planKeyEvent(const QKeyEvent& key, UINT vk) {
    KeyEventPlan plan;
    const bool release = key.type() == QEvent::KeyRelease;
    if (vk >= 256) {
        plan.post = !(release && key.isAutoRepeat());
        plan.repeat = !release && key.isAutoRepeat();
        return plan;
    }
    if (release) {
        if (key.isAutoRepeat()) {
            plan.post = false;
        } else if (serverHoldsKey(key.nativeScanCode())) {
            t_releaseHeld[vk] = true;
            t_heldRelease[vk] = key.timestamp();
            plan.post = false;
        }
        return plan;
    }
    plan.repeat = key.isAutoRepeat();
    if (t_releaseHeld[vk]) {
        t_releaseHeld[vk] = false;
        if (key.timestamp() == t_heldRelease[vk]) {
            plan.repeat = true;
        } else {
            plan.releaseFirst = true;
        }
    }
    return plan;
}

void setServerKeyProbe(bool (*probe)(quint32 nativeScanCode)) {
    g_serverKeyProbe = probe;
    t_releaseHeld.fill(false);
}

}  // namespace native
