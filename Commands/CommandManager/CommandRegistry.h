#pragma once
// The command registry: the process-wide catalogue that gives a command id its English name, its
// localized name and the text of its current keyboard shortcut, and builds the labels that tooltips and
// menus show. It describes commands; it runs none (Commands/CommandManager/CommandManager.h does).

#include <cstdint>
#include <map>

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"

// One registered command.
class TpCommandControl : public om::ReferenceCount {
public:
    // The localized name is looked up once, here, with the English name as the key.
    TpCommandControl(int32_t id, int32_t group, const omString::IString& name, const omString::IString& iconName);

    int32_t id() const { return m_id; }
    // Button style flags for the button-image lookup; 0 for every registered command.
    int32_t group() const { return m_group; }
    const omString::IString& name() const { return m_name; }
    const omString::IString& localizedName() const { return m_localizedName; }
    const omString::IString& shortcutText() const { return m_shortcutText; }
    const omString::IString& iconName() const { return m_iconName; }

    // The localized name, followed by the shortcut in parentheses when there is one; built once and kept
    // until the shortcut changes. Empty when the localized name is.
    const omString::IString& label();
    // The same with a tab before the shortcut.
    const omString::IString& menuText();
    // The normal, hover and pressed image names of the command's button; false without an icon name.
    bool buttonImages(omString::IString& normal, omString::IString& over, omString::IString& pressed) const;
    // Stores a new shortcut text and forgets the built label and menu text; false, changing nothing, when
    // the text is the one already stored.
    bool setShortcutText(const omString::IString& text);

private:
    const omString::IString& cachedText(omString::IString& cache, const char16_t* format);

    int32_t m_id;
    int32_t m_group;
    omString::IString m_name;
    omString::IString m_localizedName;
    omString::IString m_shortcutText;
    omString::IString m_iconName;
    omString::IString m_labelCache;
    omString::IString m_menuTextCache;
};

class TpCommandRegistry {
public:
    TpCommandRegistry();
    ~TpCommandRegistry();
    TpCommandRegistry(const TpCommandRegistry&) = delete;
    TpCommandRegistry& operator=(const TpCommandRegistry&) = delete;

    // Emitted with the id (int32) of a command whose shortcut text changed.
    CallbackList shortcutChanged;

    // Registers the program's commands (group 0, no icon name).
    void fillCommandRegistry();
    // Inserts a new control only when the id has none; a second registration leaves the first in place.
    void registerCommand(int32_t id, int32_t group, const omString::IString& name, const omString::IString& iconName);

    // The control, or null for an unknown id.
    om::RefPtr<TpCommandControl> command(int32_t id) const;
    // Empty texts, group 0 and false for an unknown id.
    omString::IString commandName(int32_t id) const;
    omString::IString localizedCommandName(int32_t id) const;
    int32_t commandGroup(int32_t id) const;
    omString::IString commandLabel(int32_t id) const;
    omString::IString commandMenuText(int32_t id) const;
    bool commandButtonImages(int32_t id, omString::IString& normal, omString::IString& over,
                             omString::IString& pressed) const;

    // The hotkey handler's text of the one key code becomes the command's shortcut (the handler is made
    // first when there is none); a change is emitted unless silent. False for an unknown id.
    bool setCommandShortcutFromKey(int32_t id, int32_t keyCode, bool silent);
    // Every command in id order takes the text of its first key binding; unless silent, each change is
    // emitted.
    void refreshCommandShortcuts(bool silent);

    // The registered ids in ascending order.
    template <class F>
    void forEachCommand(F&& visit) const {
        for (const auto& entry : m_commands) {
            visit(*entry.second);
        }
    }
    int32_t commandCount() const { return static_cast<int32_t>(m_commands.size()); }

private:
    std::map<int32_t, om::RefPtr<TpCommandControl>> m_commands;
};

// The process-wide registry, created and filled on first use and destroyed at exit.
TpCommandRegistry& commandRegistry();

// The ids and English names that fillCommandRegistry registers, in registration order.
struct TpRegisteredCommand {
    int32_t id;
    const char16_t* name;
};
const TpRegisteredCommand* registeredCommands(int32_t& count);
