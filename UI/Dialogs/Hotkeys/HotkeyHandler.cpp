// The hotkey handler: key map, hold protocol, tool-state keys and hotkey texts.
#include "UI/Dialogs/Hotkeys/HotkeyHandler.h"

#include <QKeySequence>

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

#include "Commands/CommandManager/CommandManager.h"
#include "Platform/ResourceManager.h"
#include "XML/MessageDialogServices.h"

using omString::IString;

namespace {

bool isToolStateCommand(int32_t command) {
    return command == TpWinHotkeyHandler::kAltHold || command == TpWinHotkeyHandler::kShiftKey ||
           (command >= TpWinHotkeyHandler::kArrowLeft && command <= TpWinHotkeyHandler::kArrowDown);
}

bool isBrushPadCommand(int32_t command) { return command >= 2082 && command <= 2084; }

// The brush and the fill tools turn a held Alt into the colour picker.
bool altPicksColor(int32_t toolId) { return toolId == 0 || toolId == 28; }

// Once a hold command's end ran: the stroke modifiers its begin suspended come back, and the tools see
// the pointer anew.
void afterHoldCommandEnded(TpHotkeyServices& s, int32_t command) {
    if (command == 502 || command == 589) {
        s.resumeStrokeModifier();
    }
    s.refreshHover();
}

std::u16string toU16(const IString& text) { return std::u16string(text.c_str(), static_cast<std::size_t>(text.length())); }

IString localized(const IString& key) {
    if (omResourceManager::current == nullptr) {
        omResourceManager::instance();
    }
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(key) : key;
}

}  // namespace

TpWinHotkeyHandler::TpWinHotkeyHandler() { applyDefaults(); }

TpWinHotkeyHandler::~TpWinHotkeyHandler() = default;

TpWinHotkeyHandler& TpWinHotkeyHandler::processInstance() {
    static TpWinHotkeyHandler handler;
    return handler;
}

void TpWinHotkeyHandler::applyDefaults() {
    if (&m_bindings != &defaultHotkeys()) {
        m_bindings = defaultHotkeys();
    }
    rebuildKeyMap();
}

void TpWinHotkeyHandler::rebuildKeyMap() {
    m_keyMap.clear();
    for (const auto& [command, keys] : m_bindings) {
        for (int key : keys) {
            if (key != 0) {
                m_keyMap.emplace(key, command);  // a key already taken stays with the lower id
            }
        }
    }
}

// ---- lookups -------------------------------------------------------------------------------------

int32_t TpWinHotkeyHandler::commandForKey(int key) const {
    auto it = m_keyMap.find(key);
    return it != m_keyMap.end() ? it->second : -1;
}

std::vector<int> TpWinHotkeyHandler::commandKeys(int32_t command) const {
    if (auto it = m_bindings.find(command); it != m_bindings.end()) {
        return it->second;
    }
    if (auto it = fallbackHotkeys().find(command); it != fallbackHotkeys().end()) {
        return it->second;
    }
    return {};
}

int TpWinHotkeyHandler::commandKey(int32_t command) const {
    const std::vector<int> keys = commandKeys(command);
    return keys.empty() ? 0 : keys.front();
}

int TpWinHotkeyHandler::defaultCommandKey(int32_t command) {
    auto it = defaultHotkeys().find(command);
    return it == defaultHotkeys().end() || it->second.empty() ? 0 : it->second.front();
}

bool TpWinHotkeyHandler::isHoldKey(int key) const { return TpCommandManager::isHoldCommand(commandForKey(key)); }

bool TpWinHotkeyHandler::isReleaseCommand(int32_t command) {
    return TpCommandManager::isHoldCommand(command) || isToolStateCommand(command);
}

bool TpWinHotkeyHandler::isReleaseKey(int key) const {
    const int32_t command = commandForKey(key);
    return command != -1 && isReleaseCommand(command);
}

bool TpWinHotkeyHandler::holdsKey(int key) const {
    if (!m_holdActive || key == 0) {
        return false;
    }
    const int32_t command = commandForKey(key);
    return command != -1 && (command == m_heldCommand || (command == kAltHold && m_heldCommand == kColorPicker));
}

bool TpWinHotkeyHandler::isRepeatableCommand(int32_t command) {
    static constexpr int32_t kRepeatable[] = {2070, 2071, 2080, 2081, 2110, 2111, 2115, 2120, 2121,
                                              2155, 2156, 2157, 2158, 9005, 9006, 9007, 9008};
    return std::find(std::begin(kRepeatable), std::end(kRepeatable), command) != std::end(kRepeatable);
}

bool TpWinHotkeyHandler::isRepeatableKey(int key) const { return isRepeatableCommand(commandForKey(key)); }

bool TpWinHotkeyHandler::isModifierKey(int key) { return key >= 0x01000020 && key <= 0x01000023; }

bool TpWinHotkeyHandler::isAssignableKey(int key) {
    static const std::set<int> reserved = {
        0x01FFFFFF, 0x01020001, 0x01000001, 0x0100000B, 0x01000004, 0x01000008, 0x01000024, 0x01000000,
        0x0100117E, 0x01010000, 0x01020002, 0x01020003, 0x01000009, 0x01000058, 0x01000055, 0x01020004,
        0x01000025, 0x01000026, 0x0100112C, 0x0100112B, 0x01000061, 0x01000062, 0x01000064, 0x01000063,
        0x01000092, 0x01000091, 0x01000090, 0x01000071, 0x01000070, 0x01000072, 0x01000083, 0x01000082,
        0x01000081, 0x01000080, 0x010000A0, 0x010000A1, 0x010000A2, 0x010000A3, 0x01020005, 0x01020006,
    };
    return key != 0 && reserved.count(key) == 0;
}

bool TpWinHotkeyHandler::isKeyInputBlocked() {
    TpHotkeyServices& s = TpHotkeyServices::current();
    if (!s.hasViewController() || s.viewInputBlocked() || s.strokeInProgress() || s.textEditorOpen()) {
        return true;
    }
    // The selection, lasso and crop tools while they drag, the layer transform and pan tools while
    // their operation runs.
    const int32_t tool = s.currentToolId();
    const bool dragTool = tool == 2 || tool == 6 || tool == 14 || tool == 4 || tool == 5;
    return dragTool && s.currentToolDragging();
}

// ---- changes -------------------------------------------------------------------------------------

bool TpWinHotkeyHandler::setCommandKey(int32_t command, int key, bool deferRebuild) {
    if (command < 1) {
        return false;
    }
    std::vector<int>& keys = m_bindings[command];
    if (keys.empty()) {
        keys.push_back(key);
    } else {
        keys.front() = key;
    }
    if (!deferRebuild) {
        rebuildKeyMap();
    }
    return true;
}

// ---- texts ---------------------------------------------------------------------------------------

QString TpWinHotkeyHandler::keyTextAsQString(int key) {
    if (key == 0x20) {
        return omStringToQString(localized(u"Spacebar"));
    }
    return key == 0 ? QString() : QKeySequence(key).toString(QKeySequence::NativeText);
}

IString TpWinHotkeyHandler::keyText(int32_t key) { return qStringToIString(keyTextAsQString(key)); }

IString TpWinHotkeyHandler::commandHotkeyText(int32_t command, bool allKeys) {
    if (command == kColorPicker) {
        return IString(u"Alt");
    }
    if (!allKeys) {
        return keyText(commandKey(command));
    }
    std::u16string text;
    bool first = true;
    for (int key : commandKeys(command)) {
        if (!first) {
            text += u'/';
        }
        text += toU16(keyText(key));
        first = false;
    }
    return IString(text.c_str());
}

IString TpWinHotkeyHandler::replaceHotkeyInLabel(const IString& label, bool parenthesised, const IString& hotkeyText) {
    const std::u16string text = toU16(label);
    std::size_t pos = text.find(parenthesised ? u" (" : u"\t");
    if (pos == std::u16string::npos && parenthesised && !text.empty()) {
        pos = text.find(u'(');
    }
    const std::u16string kept = pos == std::u16string::npos ? text : text.substr(0, pos);
    const std::u16string key = toU16(hotkeyText);
    if (key.empty()) {
        return IString(kept.c_str());
    }
    const std::u16string suffix = parenthesised ? u" (" + key + u")" : u"\t" + key;
    return IString((kept + suffix).c_str());
}

IString TpWinHotkeyHandler::labelWithCommandHotkey(const IString& label, bool parenthesised, int32_t command,
                                                   bool allKeys) {
    return replaceHotkeyInLabel(label, parenthesised, commandHotkeyText(command, allKeys));
}

IString TpWinHotkeyHandler::labelWithKey(const IString& label, bool parenthesised, int key) {
    return replaceHotkeyInLabel(label, parenthesised, keyText(key));
}

// ---- key events ----------------------------------------------------------------------------------

void TpWinHotkeyHandler::keyTyped(int key) {
    TpHotkeyServices& s = TpHotkeyServices::current();
    if (key == 0 || !s.hasViewController() || s.viewInputBlocked()) {
        return;
    }
    if (m_holdActive) {
        endHold();
        return;
    }
    if (isKeyInputBlocked()) {
        return;
    }
    const int32_t command = commandForKey(key);
    if (isToolStateCommand(command) && s.toolStateKeyPressed(command, true)) {
        m_toolKeysDown.insert(command);
        return;
    }
    if (!TpCommandManager::isHoldCommand(command)) {
        s.executeCommand(command);
    }
}

void TpWinHotkeyHandler::keyHeld(int key) {
    TpHotkeyServices& s = TpHotkeyServices::current();
    if (key == 0 || !s.hasViewController() || s.viewInputBlocked() || !s.hasDocument()) {
        return;
    }
    if (m_holdActive && endHold()) {
        return;  // the press only ended the hold before it
    }
    if (isKeyInputBlocked()) {
        return;
    }
    m_holdActive = true;
    int32_t command = commandForKey(key);
    m_heldCommand = command;
    const int32_t toolId = s.currentToolId();
    if (isBrushPadCommand(command)) {
        s.beginKeyAdjust(command);
        return;
    }
    if ((command == kAltHold || command == kShiftKey) && s.toolStateKeyPressed(command, false)) {
        m_toolKeysDown.insert(command);
        return;
    }
    if (command == kAltHold && altPicksColor(toolId)) {
        command = kColorPicker;
        m_heldCommand = kColorPicker;
    }
    if (TpCommandManager::isHoldCommand(command)) {
        s.beginHoldCommand(command);
    }
}

// A release is run when it comes, whatever the view's state: one kept for later leaves the hold on
// after the key is up, and a key-held adjustment steering every drag until some other key comes.
void TpWinHotkeyHandler::keyReleased(int key) {
    TpHotkeyServices& s = TpHotkeyServices::current();
    if (key == 0) {
        return;
    }
    const bool wasHolding = m_holdActive;
    const int32_t previous = m_heldCommand;
    m_holdActive = false;
    m_heldCommand = -1;
    int32_t command = commandForKey(key);
    const int32_t toolId = s.currentToolId();
    if (isBrushPadCommand(command)) {
        s.endKeyAdjust();
        return;
    }
    if (isToolStateCommand(command)) {
        m_toolKeysDown.erase(command);
        if (s.toolStateKeyReleased(command)) {
            return;
        }
        if (command == kAltHold && altPicksColor(toolId)) {
            command = kColorPicker;
        }
    }
    if (!isReleaseCommand(command)) {
        return;
    }
    if (!s.endHoldCommand(command) && wasHolding && command == previous) {
        s.endTemporaryTool();
    }
    afterHoldCommandEnded(s, command);
}

bool TpWinHotkeyHandler::endHold() {
    TpHotkeyServices& s = TpHotkeyServices::current();
    if ((s.hasViewController() && s.viewInputBlocked()) || !m_holdActive) {
        return false;
    }
    const int32_t command = finishHold();
    const bool markingMenuKey = command >= 2550 && command <= 2555;
    return !(markingMenuKey || command == kAltHold || command == kShiftKey);
}

// The view's input is most often suspended just because of the dialog over the frame (Save As keeps it
// so while its file dialog is up): a hold left for later would steer the pointer once that is over.
// The held command ends here as at its release, or what it switched on (the diagonal line, drawing
// without pressure, a held view mode, the suspended stroke modifiers) stays on once the key is up. The
// temporary tool ends first, so a colour pick ends without taking a colour; a late release, if one
// comes, finds all of it already off.
// A key the tool took is released to it too: a nudge by a held arrow would stay open (its undo step
// never recorded, the crop ignoring every later rectangle), and a tool's mode of a held Alt or Shift
// would stay on.
void TpWinHotkeyHandler::endHoldWithoutRelease() {
    TpHotkeyServices& s = TpHotkeyServices::current();
    const std::set<int32_t> toolKeys = std::exchange(m_toolKeysDown, {});
    for (const int32_t key : toolKeys) {
        s.toolStateKeyReleased(key);
    }
    if (!m_holdActive) {
        return;
    }
    const int32_t command = finishHold();
    if (!TpCommandManager::isHoldCommand(command) || isBrushPadCommand(command)) {
        return;
    }
    s.endHoldCommand(command);
    afterHoldCommandEnded(s, command);
}

int32_t TpWinHotkeyHandler::finishHold() {
    TpHotkeyServices& s = TpHotkeyServices::current();
    s.endTemporaryTool();
    const int32_t command = m_heldCommand;
    m_holdActive = false;
    m_heldCommand = -1;
    // The brush pad's key drag is the hold's own doing, so it ends here, not at the key's release (which
    // may never come to this program once it is deactivated).
    if (isBrushPadCommand(command)) {
        s.endKeyAdjust();
    }
    return command;
}
