// The key routing's side of the hotkey handler.
#include "App/Shell/HotkeyRoutingAnswers.h"

#include "App/Windows/HotkeyRouting.h"
#include "App/Windows/WinEventFilter.h"
#include "Tools/Fill/EyeDropper.h"
#include "native/Constants.h"
#include "UI/Dialogs/Hotkeys/HotkeyHandler.h"

namespace {

class HandlerRouting final : public TpHotkeyRouting {
public:
    int32_t commandForKey(int key) override { return handler().commandForKey(key); }
    // Releases that the handler takes: those of hold keys and of the tool-state keys.
    bool isHoldActive(int key) override { return handler().isReleaseKey(key); }
    bool holdsKey(int key) override { return handler().holdsKey(key); }
    bool shortcutsBlocked() override { return TpWinHotkeyHandler::isKeyInputBlocked(); }
    bool endPendingHold(int) override { return handler().endHold(); }
    void trigger(int key) override { handler().keyTyped(key); }
    void holdBegin(int key) override { handler().keyHeld(key); }
    void holdEnd(int key) override { handler().keyReleased(key); }
    void releaseHeldKey() override { handler().endHoldWithoutRelease(); }
    omString::IString labelWithKey(const omString::IString& text, int flags, int key) override {
        return handler().labelWithKey(text, flags != 0, key);
    }
    std::vector<std::pair<int32_t, int>> firstKeys() override {
        std::vector<std::pair<int32_t, int>> keys;
        for (const auto& [command, list] : handler().bindings()) {
            keys.emplace_back(command, list.empty() ? 0 : list.front());
        }
        return keys;
    }

private:
    static TpWinHotkeyHandler& handler() {
        TpHotkeyHandler::createInstance();
        return TpWinHotkeyHandler::processInstance();
    }
};

// A colour pick runs its own message loop: it knows the key that holds it, and ends on any other, only
// through the bindings the user has.
class PickKeys final : public TpEyeDropperPlatform {
public:
    int32_t commandForKey(uint32_t virtualKey) override {
        if (virtualKey == native::VK_MENU) {
            return TpEyeDropperPlatform::commandForKey(virtualKey);
        }
        const int key = TpWinEventFilter::virtualKeyToQtKey(virtualKey);
        TpHotkeyRouting* routing = TpHotkeyRouting::current();
        return key == 0 || routing == nullptr ? -1 : routing->commandForKey(key);
    }
};

}  // namespace

void installHotkeys() {
    installHotkeyHandler();
    static HandlerRouting routing;
    TpHotkeyRouting::install(&routing);
    static PickKeys pickKeys;
    TpEyeDropperPlatform::install(&pickKeys);
}
