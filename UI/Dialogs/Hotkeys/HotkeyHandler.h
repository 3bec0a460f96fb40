#pragma once
// The hotkey handler: the binding of every command id to its keys, the hold protocol of the commands
// that act only while their key is down, the tool-state keys offered to the current tool, and the
// hotkey texts of menus, tooltips and the command registry.
//
// Key codes are Qt key values OR'ed with Qt's modifier flags (Shift 0x02000000, Ctrl 0x04000000, Alt
// 0x08000000, Meta 0x10000000); 0 is no key. Besides the registry's command ids the keys use the
// pseudo-commands 9000 to 9010 (Alt, Shift, -, cancel, confirm, the four arrows, page up and down).
//
// One handler per process, made by createInstance of the preference layer's seam once
// installHotkeyHandler put its maker there. Main thread only; only the one-time creation of the
// handler and of the static tables is thread-safe.

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include <QString>

#include "XML/PreferenceOwners/HotkeyHandler.h"

using TpHotkeyBindings = std::map<int32_t, std::vector<int>>;

// The default bindings, 79 commands, and the one-row table that only gives Play/Stop its key texts.
const TpHotkeyBindings& defaultHotkeys();
const TpHotkeyBindings& fallbackHotkeys();

// What the handler asks of the rest of the program. The program's answers go to the view controller,
// the tool manager, the brush resize pad, the paint manager and the application's command manager;
// tests install their own.
class TpHotkeyServices {
public:
    virtual ~TpHotkeyServices() = default;
    // A canvas view controller exists; its input is blocked for a modal operation.
    virtual bool hasViewController() = 0;
    virtual bool viewInputBlocked() = 0;
    virtual bool hasDocument() = 0;
    // A stroke of the paint manager is being painted.
    virtual bool strokeInProgress() = 0;
    // The current tool's id, -1 when none; whether it is dragging an operation right now.
    virtual int32_t currentToolId() = 0;
    virtual bool currentToolDragging() = 0;
    virtual bool textEditorOpen() = 0;
    // A tool-state key to the current snap guide when snapToolFirst and one exists, else to the current
    // tool; true when the tool used it.
    virtual bool toolStateKeyPressed(int32_t command, bool snapToolFirst) = 0;
    virtual bool toolStateKeyReleased(int32_t command) = 0;
    virtual void executeCommand(int32_t command) = 0;
    virtual bool beginHoldCommand(int32_t command) = 0;
    virtual bool endHoldCommand(int32_t command) = 0;
    virtual void endTemporaryTool() = 0;
    virtual void resumeStrokeModifier() = 0;
    virtual void refreshHover() = 0;
    // The brush pad's drag adjusts size (2082), opacity (2083) or slant (2084) while the key is held.
    virtual void beginKeyAdjust(int32_t command) = 0;
    virtual void endKeyAdjust() = 0;

    // The program's answers unless others are installed (borrowed; null puts the program's back).
    static TpHotkeyServices& current();
    static void install(TpHotkeyServices* services);
};

class TpWinHotkeyHandler : public TpHotkeyHandler {
public:
    // Pseudo-commands of the keys.
    static constexpr int32_t kAltHold = 9000;
    static constexpr int32_t kShiftKey = 9001;
    static constexpr int32_t kCancel = 9003;
    static constexpr int32_t kConfirm = 9004;
    static constexpr int32_t kArrowLeft = 9005;
    static constexpr int32_t kArrowDown = 9008;
    static constexpr int32_t kColorPicker = 2040;

    TpWinHotkeyHandler();
    ~TpWinHotkeyHandler() override;

    // Makes the process-wide handler the preference layer's createInstance hands out.
    static TpWinHotkeyHandler& processInstance();

    void resetToDefaults() override { applyDefaults(); }
    void applyDefaults();
    // The key map from the bindings: the lowest command id wins a key several commands share.
    void rebuildKeyMap();

    // ---- lookups ---------------------------------------------------------------------------------
    int32_t commandForKey(int key) const;
    std::vector<int> commandKeys(int32_t command) const;
    int commandKey(int32_t command) const;
    static int defaultCommandKey(int32_t command);
    bool isKeyBound(int key) const { return commandForKey(key) != -1; }
    bool isHoldKey(int key) const;
    static bool isReleaseCommand(int32_t command);
    bool isReleaseKey(int key) const;
    bool isRepeatableKey(int key) const;
    static bool isRepeatableCommand(int32_t command);
    static bool isModifierKey(int key);
    static bool hasModifiers(int key) { return (key & 0x1E000000) != 0; }
    static bool isAssignableKey(int key);
    static bool isKeyInputBlocked();
    const TpHotkeyBindings& bindings() const override { return m_bindings; }

    // ---- changes ---------------------------------------------------------------------------------
    // The command's main key; false for command ids below 1. Unless deferRebuild the key map follows.
    bool setCommandKey(int32_t command, int key, bool deferRebuild = false);

    // ---- texts -----------------------------------------------------------------------------------
    omString::IString keyText(int32_t key) override;
    QString keyTextAsQString(int key);
    omString::IString commandHotkeyText(int32_t command, bool allKeys) override;
    // The label with its hotkey part (after " (" or, in the tab form, after a tab) replaced.
    static omString::IString replaceHotkeyInLabel(const omString::IString& label, bool parenthesised,
                                                  const omString::IString& hotkeyText);
    omString::IString labelWithCommandHotkey(const omString::IString& label, bool parenthesised, int32_t command,
                                             bool allKeys);
    omString::IString labelWithKey(const omString::IString& label, bool parenthesised, int key);

    // ---- key events and holds --------------------------------------------------------------------
    virtual void keyTyped(int key);
    virtual void keyHeld(int key);
    virtual void keyReleased(int key);
    // Ends an active hold; true when the key press that caused the call is to be swallowed.
    bool endHold();
    // Ends an active hold whose key's release will not come here (the frame minimised, the program
    // deactivated, a modal window over the frame), whatever the view's state; the held command's end
    // runs as at a release, and the current tool is told the release of every key it took and has not
    // seen released.
    void endHoldWithoutRelease();
    bool holdActive() const { return m_holdActive; }
    // A hold is active and the key's command began it (Alt also for the colour picker it became).
    bool holdsKey(int key) const;
    int32_t heldCommand() const { return m_heldCommand; }

private:
    // Ends the active hold; the command it held.
    int32_t finishHold();

    bool m_holdActive = false;
    int32_t m_heldCommand = -1;
    // Tool-state keys (Alt, Shift, the arrows) whose press the current tool took, by command.
    std::set<int32_t> m_toolKeysDown;
    std::map<int, int32_t> m_keyMap;
    TpHotkeyBindings m_bindings;
};

// Puts the handler's and the customised-hotkeys file's makers into the preference layer's seam.
void installHotkeyHandler();
