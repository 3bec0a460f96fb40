// The virtual key of a Qt key event: the key's unshifted symbol, as virtual keys do not depend on Shift.
#include <QGuiApplication>
#include <QKeyEvent>

#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cctype>
#include <memory>

#include "native/Input.h"

namespace native {

namespace {

// The shifted characters of the US layout and the key they are on.
int unshiftedKey(int qtKey) {
    static constexpr char kShifted[] = "!@#$%^&*()_+{}|:\"<>?~";
    static constexpr char kBase[] = "1234567890-=[]\\;',./`";
    for (int i = 0; kShifted[i] != 0; ++i) {
        if (qtKey == kShifted[i]) {
            return kBase[i];
        }
    }
    return qtKey;
}

// The core keyboard's map of the X server the application talks to; null on other platforms or
// when the server has no keyboard extension. Made once and kept for the run.
xkb_keymap* x11Keymap() {
    struct Map {
        xkb_context* context = nullptr;
        xkb_keymap* keymap = nullptr;
        ~Map() {
            xkb_keymap_unref(keymap);
            xkb_context_unref(context);
        }
    };
    static const std::unique_ptr<Map> map = [] {
        auto m = std::make_unique<Map>();
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        auto* x11 = app != nullptr ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
        if (connection == nullptr ||
            xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                        XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr,
                                        nullptr) == 0) {
            return m;
        }
        const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
        m->context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        if (device >= 0 && m->context != nullptr) {
            m->keymap = xkb_x11_keymap_new_from_device(m->context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
        }
        return m;
    }();
    return map->keymap;
}

// The printable symbol at shift level 0 of the first layout, 0 when the key has none.
int levelZeroCharacter(quint32 keyCode) {
    xkb_keymap* keymap = keyCode != 0 ? x11Keymap() : nullptr;
    if (keymap == nullptr) {
        return 0;
    }
    const xkb_keysym_t* symbols = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap, keyCode, 0, 0, &symbols) < 1) {
        return 0;
    }
    // Latin-1 keysyms are their characters.
    const xkb_keysym_t symbol = symbols[0];
    return symbol > 0x20 && symbol < 0x7F ? std::toupper(static_cast<int>(symbol)) : 0;
}

}  // namespace

UINT virtualKeyOf(const QKeyEvent& event) {
    if (const int character = levelZeroCharacter(event.nativeScanCode())) {
        if (const UINT vk = virtualKeyFromQtKey(character)) {
            return vk;
        }
    }
    return virtualKeyFromQtKey(unshiftedKey(event.key()));
}

}  // namespace native
