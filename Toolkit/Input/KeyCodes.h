#pragma once
// The key-code vocabulary of the toolkit's key events and its name tables.
//
// 0 is no key, -1 an unknown key. Printable keys use their ASCII code (32 to 64, the letters as upper
// case 65 to 90 only, 91 to 96 and 123 to 126); the other keys count up from 65536 in the order below.

#include <cstdint>

#include "Base/String.h"

namespace omUI {

enum KeyCode : std::int32_t {
    eKeyUnknown = -1,
    eKeyNone = 0,
    eKeySpace = 32,
    eKeyApostrophe = 39,
    eKeyA = 65,
    eKeyZ = 90,
    eKeyQuoteLeft = 96,
    eKeyEscape = 0x10000,
    eKeyTab,
    eKeyBacktab,
    eKeyBackspace,
    eKeyReturn,
    eKeyEnter,
    eKeyInsert,
    eKeyDelete,
    eKeyPause,
    eKeyPrint,
    eKeySysReq,
    eKeyClear,
    eKeyHome,
    eKeyEnd,
    eKeyLeft,
    eKeyUp,
    eKeyRight,
    eKeyDown,
    eKeyPageUp,
    eKeyPageDown,
    eKeyF1,
    eKeyF24 = eKeyF1 + 23,
};

// The enumerator name of the code ("eKeyPageUp"), or with shortForm the same without "eKey"
// ("PageUp"); null for a code outside the table, in both forms.
const char* keyName(std::int32_t code, bool shortForm);
// The text shown for a key: the character for printable codes (the letter in lower case when asked),
// "Del" for Delete, "F1" to "F24", empty for every other code. The apostrophe's code shows the grave
// accent and the grave accent's code the apostrophe.
omString::IString keyDisplayName(std::int32_t code, bool lowerCase);
// The code of a name, compared without regard to case against the words ("pageup", "del", "f12"),
// then the single printable characters (with the grave accent and the apostrophe swapped as in the
// display names); -1 for a name that no row holds.
std::int32_t keyCodeFromName(const omString::IString& name);
// The character on the same key of a US layout with the other Shift state, both ways ("1" and "!",
// "/" and "?"; the double quote with the grave accent, the apostrophe with the tilde); any other
// character maps to itself.
char16_t shiftedKeyPartner(char16_t ch);
// Codes 1 to 127.
bool isAsciiKeyCode(std::int32_t code);

// "None", "Shift", "Ctrl", "Alt", "Meta" for 0, 1, 2, 4, 8; null otherwise.
const char* modifierName(std::int32_t bit);
inline bool modifierHasShift(std::int32_t modifiers) {
    return (modifiers & 1) != 0;
}
inline bool modifierHasCtrl(std::int32_t modifiers) {
    return (modifiers & 2) != 0;
}
inline bool modifierHasAlt(std::int32_t modifiers) {
    return (modifiers & 4) != 0;
}
inline bool modifierHasMeta(std::int32_t modifiers) {
    return (modifiers & 8) != 0;
}

}  // namespace omUI
