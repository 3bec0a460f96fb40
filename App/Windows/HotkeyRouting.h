#pragma once
// What key routing and the main frame's menus ask of the hotkey handler. The hotkey subsystem
// installs its handler at start-up; without one no key is bound, nothing is blocked and the menus
// keep their resource texts.

#include <cstdint>
#include <utility>
#include <vector>

#include "Base/String.h"

class TpHotkeyRouting {
public:
    virtual ~TpHotkeyRouting() = default;

    // The command bound to a Qt key code with modifier bits, or -1.
    virtual int32_t commandForKey(int key) = 0;
    // The handler takes the key's release: a hold key or a tool-state key.
    virtual bool isHoldActive(int key) = 0;
    // A hold is active and this key's press began it.
    virtual bool holdsKey(int key) { return (void)key, false; }
    // The canvas view is in a modal state, the paint manager is busy, a selection or transform tool
    // takes keys, or a text layer is being edited.
    virtual bool shortcutsBlocked() = 0;
    // Ends a pending hold command on this key press; true when that is to consume the key.
    virtual bool endPendingHold(int key) = 0;
    virtual void trigger(int key) = 0;
    virtual void holdBegin(int key) = 0;
    virtual void holdEnd(int key) = 0;
    // Ends a held (spring-loaded) hotkey whose release will not come: the frame minimised, the program
    // deactivated or a modal window over the frame.
    virtual void releaseHeldKey() = 0;

    // A menu item's text with its shortcut part showing the key.
    virtual omString::IString labelWithKey(const omString::IString& text, int flags, int key) = 0;
    // Every bound command with the first key of its bindings, by ascending command id.
    virtual std::vector<std::pair<int32_t, int>> firstKeys() = 0;

    // Borrowed; null removes it.
    static void install(TpHotkeyRouting* routing) { s_current = routing; }
    static TpHotkeyRouting* current() { return s_current; }

private:
    static inline TpHotkeyRouting* s_current = nullptr;
};
