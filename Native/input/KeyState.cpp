// The key-state table of the thread that handles key messages (the main thread).
#include "Native/input/KeyState.h"

#include <QGuiApplication>

#include <array>
#include <cstring>

#include "native/Constants.h"
#include "native/Input.h"

namespace native {

namespace {

thread_local std::array<unsigned char, 256> t_keys{};

bool isToggleKey(UINT vk) {
    return vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL;
}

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
}

}  // namespace native
