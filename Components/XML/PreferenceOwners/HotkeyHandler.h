#pragma once
// The hotkey handler and its customised-hotkeys file ("customizedHotkeys.xml") as the preference
// files and the command registry reach them.
//
// The hotkey subsystem installs the makers of its handler and of its file object at start-up; until
// then there is no handler and the hotkey steps of the preference files do nothing. Header-only, so
// that the settings layer reaches them without linking the dialogs.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Base/String.h"
#include "XML/PersistentData.h"

class TpHotkeyHandler {
public:
    virtual ~TpHotkeyHandler() = default;

    // Replaces the bindings by a copy of the default bindings.
    virtual void resetToDefaults() = 0;
    // The display text of one key (32 gives the localized "Spacebar").
    virtual omString::IString keyText(int32_t keyCode) {
        (void)keyCode;
        return omString::IString();
    }
    // The display text of a command's hotkey: with all false that of its first key binding, with all true
    // the texts of all its bindings joined by "/"; 2040 always gives "Alt". Empty for a command without one.
    virtual omString::IString commandHotkeyText(int32_t commandId, bool all) {
        (void)commandId, (void)all;
        return omString::IString();
    }

    // The handler's one map of bindings: every command id with its key codes, in command order (the
    // defaults copied in, the user's keys laid over them).
    virtual const std::map<int32_t, std::vector<int32_t>>& bindings() const {
        static const std::map<int32_t, std::vector<int32_t>> none;
        return none;
    }
    // The label with its hotkey part replaced. Form 1 (parenthesised): cut before the first " (" (else
    // the first "("), then " (" + the key's text + ")"; a key without text leaves the cut label. Other
    // forms put the key's text after a tab.
    virtual omString::IString labelWithKey(const omString::IString& label, int32_t form, int32_t keyCode) {
        std::string text = label.asUTF8();
        const std::string key = keyCode != 0 ? std::string(keyText(keyCode).asUTF8()) : std::string();
        if (form == 1) {
            size_t at = text.find(" (");
            if (at == std::string::npos) {
                at = text.find('(');
            }
            if (at != std::string::npos) {
                text.resize(at);
            }
            if (!key.empty()) {
                text += " (" + key + ")";
            }
        } else {
            const size_t tab = text.find('\t');
            if (tab != std::string::npos) {
                text.resize(tab);
            }
            if (!key.empty()) {
                text += "\t" + key;
            }
        }
        return omString::IString(text.c_str(), omString::kUTF8Encoding);
    }

    // The application's handler; null until createInstance made it.
    static TpHotkeyHandler* instance() { return s_instance; }
    // Makes the handler once, through the installed maker.
    static void createInstance() {
        if (s_instance == nullptr && s_maker != nullptr) {
            s_instance = s_maker();
        }
    }
    // Installed by the hotkey subsystem (null removes it); the handler made stays until forgotten.
    static void installMaker(TpHotkeyHandler* (*maker)()) { s_maker = maker; }
    static void forgetInstance() { s_instance = nullptr; }

private:
    static inline TpHotkeyHandler* s_instance = nullptr;
    static inline TpHotkeyHandler* (*s_maker)() = nullptr;
};

// Reader and writer of the customised-hotkeys file: placed in the preference folder with setFolder,
// it reads the file into the handler's bindings or writes the commands whose key differs from the
// defaults. The generic read and write of the base are not used.
class TpHotkeysIO : public omPersistentDataIO {
public:
    bool write(const omPersistentDataRegistry&, bool, int) override { return false; }
    bool read(omPersistentDataRegistry&) override { return false; }
    virtual bool readHotkeys(TpHotkeyHandler& handler) = 0;
    virtual bool writeHotkeys(TpHotkeyHandler& handler) = 0;

    // A new file object from the installed maker; null while none is installed.
    static std::unique_ptr<TpHotkeysIO> create() {
        return std::unique_ptr<TpHotkeysIO>(s_maker != nullptr ? s_maker() : nullptr);
    }
    static void installMaker(TpHotkeysIO* (*maker)()) { s_maker = maker; }

private:
    static inline TpHotkeysIO* (*s_maker)() = nullptr;
};
