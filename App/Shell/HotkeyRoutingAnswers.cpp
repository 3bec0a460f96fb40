// The key routing's side of the hotkey handler.
#include "App/Shell/HotkeyRoutingAnswers.h"

#include "App/Windows/HotkeyRouting.h"
#include "UI/Dialogs/Hotkeys/HotkeyHandler.h"

namespace {

class HandlerRouting final : public TpHotkeyRouting {
public:
    int32_t commandForKey(int key) override { return handler().commandForKey(key); }
    // Releases that the handler takes: those of hold keys and of the tool-state keys.
    bool isHoldActive(int key) override { return handler().isReleaseKey(key); }
    bool shortcutsBlocked() override { return TpWinHotkeyHandler::isKeyInputBlocked(); }
    bool endPendingHold(int) override { return handler().endHold(); }
    void trigger(int key) override { handler().keyTyped(key); }
    void holdBegin(int key) override { handler().keyHeld(key); }
    void holdEnd(int key) override { handler().keyReleased(key); }
    void releaseHeldKey() override { handler().endHold(); }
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

}  // namespace

void installHotkeys() {
    installHotkeyHandler();
    static HandlerRouting routing;
    TpHotkeyRouting::install(&routing);
}
