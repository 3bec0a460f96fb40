/*
 * Translates between numeric key codes, their names and the text shown for them, by linear search
 * of constant tables and with no state kept between calls. One table maps a code to its enumerator
 * name; the other maps lower-case words and single characters back to codes. Display text mostly
 * comes from the code itself, because a printable key's code is an ASCII character; function keys
 * go through the name table. The apostrophe and the grave accent are swapped both in the display
 * text and in the single-character rows, so the two directions must change together.
 */
#include "Toolkit/Input/KeyCodes.h"

#include <cstring>
#include <string_view>

namespace omUI {

namespace {

// Pairs a code with a string literal, so a row owns nothing. Both tables use it, one searched by
// code and the other by name. A code may occur more than once in the second table, as for "delete"
// and "del".
struct KeyRow {
    std::int32_t code;
    const char* name;
};

// Every code and its enumerator name, in code order.
constexpr KeyRow kKeyNames[] = {
    {-1, "eKeyUnknown"},     {0, "eKeyNone"},          {32, "eKeySpace"},        {33, "eKeyExclam"},
    {34, "eKeyQuoteDbl"},    {35, "eKeyNumberSign"},   {36, "eKeyDollar"},       {37, "eKeyPercent"},
    {38, "eKeyAmpersand"},   {39, "eKeyApostrophe"},   {40, "eKeyParenLeft"},    {41, "eKeyParenRight"},
    {42, "eKeyAsterisk"},    {43, "eKeyPlus"},         {44, "eKeyComma"},        {45, "eKeyMinus"},
    {46, "eKeyPeriod"},      {47, "eKeySlash"},        {48, "eKey0"},            {49, "eKey1"},
    {50, "eKey2"},           {51, "eKey3"},            {52, "eKey4"},            {53, "eKey5"},
    {54, "eKey6"},           {55, "eKey7"},            {56, "eKey8"},            {57, "eKey9"},
    {58, "eKeyColon"},       {59, "eKeySemicolon"},    {60, "eKeyLess"},         {61, "eKeyEqual"},
    {62, "eKeyGreater"},     {63, "eKeyQuestion"},     {64, "eKeyAt"},           {65, "eKeyA"},
    {66, "eKeyB"},           {67, "eKeyC"},            {68, "eKeyD"},            {69, "eKeyE"},
    {70, "eKeyF"},           {71, "eKeyG"},            {72, "eKeyH"},            {73, "eKeyI"},
    {74, "eKeyJ"},           {75, "eKeyK"},            {76, "eKeyL"},            {77, "eKeyM"},
    {78, "eKeyN"},           {79, "eKeyO"},            {80, "eKeyP"},            {81, "eKeyQ"},
    {82, "eKeyR"},           {83, "eKeyS"},            {84, "eKeyT"},            {85, "eKeyU"},
    {86, "eKeyV"},           {87, "eKeyW"},            {88, "eKeyX"},            {89, "eKeyY"},
    {90, "eKeyZ"},           {91, "eKeyBracketLeft"},  {92, "eKeyBackslash"},    {93, "eKeyBracketRight"},
    {94, "eKeyAsciiCircum"}, {95, "eKeyUnderscore"},   {96, "eKeyQuoteLeft"},    {123, "eKeyBraceLeft"},
    {124, "eKeyBar"},        {125, "eKeyBraceRight"},  {126, "eKeyAsciiTilde"},  {eKeyEscape, "eKeyEscape"},
    {eKeyTab, "eKeyTab"},    {eKeyBacktab, "eKeyBacktab"}, {eKeyBackspace, "eKeyBackspace"},
    {eKeyReturn, "eKeyReturn"}, {eKeyEnter, "eKeyEnter"}, {eKeyInsert, "eKeyInsert"},
    {eKeyDelete, "eKeyDelete"}, {eKeyPause, "eKeyPause"}, {eKeyPrint, "eKeyPrint"},
    {eKeySysReq, "eKeySysReq"}, {eKeyClear, "eKeyClear"}, {eKeyHome, "eKeyHome"}, {eKeyEnd, "eKeyEnd"},
    {eKeyLeft, "eKeyLeft"},  {eKeyUp, "eKeyUp"},       {eKeyRight, "eKeyRight"}, {eKeyDown, "eKeyDown"},
    {eKeyPageUp, "eKeyPageUp"}, {eKeyPageDown, "eKeyPageDown"},
    {eKeyF1 + 0, "eKeyF1"},   {eKeyF1 + 1, "eKeyF2"},   {eKeyF1 + 2, "eKeyF3"},   {eKeyF1 + 3, "eKeyF4"},
    {eKeyF1 + 4, "eKeyF5"},   {eKeyF1 + 5, "eKeyF6"},   {eKeyF1 + 6, "eKeyF7"},   {eKeyF1 + 7, "eKeyF8"},
    {eKeyF1 + 8, "eKeyF9"},   {eKeyF1 + 9, "eKeyF10"},  {eKeyF1 + 10, "eKeyF11"}, {eKeyF1 + 11, "eKeyF12"},
    {eKeyF1 + 12, "eKeyF13"}, {eKeyF1 + 13, "eKeyF14"}, {eKeyF1 + 14, "eKeyF15"}, {eKeyF1 + 15, "eKeyF16"},
    {eKeyF1 + 16, "eKeyF17"}, {eKeyF1 + 17, "eKeyF18"}, {eKeyF1 + 18, "eKeyF19"}, {eKeyF1 + 19, "eKeyF20"},
    {eKeyF1 + 20, "eKeyF21"}, {eKeyF1 + 21, "eKeyF22"}, {eKeyF1 + 22, "eKeyF23"}, {eKeyF1 + 23, "eKeyF24"},
};

// The names keyCodeFromName accepts, in the order it tries them.
constexpr KeyRow kNameCodes[] = {
    {32, "space"}, {33, "exclam"}, {34, "quotedbl"}, {35, "numbersign"}, {36, "dollar"}, {37, "percent"},
    {38, "ampersand"}, {39, "apostrophe"}, {40, "parenleft"}, {41, "parenright"}, {42, "asterisk"},
    {43, "plus"}, {44, "comma"}, {45, "minus"}, {46, "period"}, {47, "slash"},
    {48, "0"}, {49, "1"}, {50, "2"}, {51, "3"}, {52, "4"}, {53, "5"}, {54, "6"}, {55, "7"}, {56, "8"}, {57, "9"},
    {58, "colon"}, {59, "semicolon"}, {60, "less"}, {61, "equal"}, {62, "greater"}, {63, "question"}, {64, "at"},
    {65, "a"}, {66, "b"}, {67, "c"}, {68, "d"}, {69, "e"}, {70, "f"}, {71, "g"}, {72, "h"}, {73, "i"},
    {74, "j"}, {75, "k"}, {76, "l"}, {77, "m"}, {78, "n"}, {79, "o"}, {80, "p"}, {81, "q"}, {82, "r"},
    {83, "s"}, {84, "t"}, {85, "u"}, {86, "v"}, {87, "w"}, {88, "x"}, {89, "y"}, {90, "z"},
    {91, "bracketleft"}, {92, "backslash"}, {93, "bracketright"}, {94, "asciicircum"}, {95, "underscore"},
    {96, "quoteleft"}, {123, "braceleft"}, {124, "bar"}, {125, "braceright"}, {126, "asciitilde"},
    {eKeyEscape, "escape"}, {eKeyTab, "tab"}, {eKeyBacktab, "backtab"}, {eKeyBackspace, "backspace"},
    {eKeyReturn, "return"}, {eKeyEnter, "enter"}, {eKeyInsert, "insert"}, {eKeyDelete, "delete"},
    {eKeyDelete, "del"}, {eKeyPause, "pause"}, {eKeyPrint, "print"}, {eKeySysReq, "sysreq"},
    {eKeyClear, "clear"}, {eKeyHome, "home"}, {eKeyEnd, "end"}, {eKeyLeft, "left"}, {eKeyUp, "up"},
    {eKeyRight, "right"}, {eKeyDown, "down"}, {eKeyPageUp, "pageup"}, {eKeyPageDown, "pagedown"},
    {eKeyF1 + 0, "f1"}, {eKeyF1 + 1, "f2"}, {eKeyF1 + 2, "f3"}, {eKeyF1 + 3, "f4"}, {eKeyF1 + 4, "f5"},
    {eKeyF1 + 5, "f6"}, {eKeyF1 + 6, "f7"}, {eKeyF1 + 7, "f8"}, {eKeyF1 + 8, "f9"}, {eKeyF1 + 9, "f10"},
    {eKeyF1 + 10, "f11"}, {eKeyF1 + 11, "f12"}, {eKeyF1 + 12, "f13"}, {eKeyF1 + 13, "f14"},
    {eKeyF1 + 14, "f15"}, {eKeyF1 + 15, "f16"}, {eKeyF1 + 16, "f17"}, {eKeyF1 + 17, "f18"},
    {eKeyF1 + 18, "f19"}, {eKeyF1 + 19, "f20"}, {eKeyF1 + 20, "f21"}, {eKeyF1 + 21, "f22"},
    {eKeyF1 + 22, "f23"}, {eKeyF1 + 23, "f24"},
    // The printable characters other than digits and letters, each its own code except the two
    // swapped ones.
    {32, " "}, {33, "!"}, {34, "\""}, {35, "#"}, {36, "$"}, {37, "%"}, {38, "&"}, {96, "'"}, {40, "("},
    {41, ")"}, {42, "*"}, {43, "+"}, {44, ","}, {45, "-"}, {46, "."}, {47, "/"}, {58, ":"}, {59, ";"},
    {60, "<"}, {61, "="}, {62, ">"}, {63, "?"}, {64, "@"}, {91, "["}, {92, "\\"}, {93, "]"}, {94, "^"},
    {95, "_"}, {39, "`"}, {123, "{"}, {124, "|"}, {125, "}"}, {126, "~"},
};
// 114 words and 33 single characters make 147 rows; adding or dropping a row stops the build until
// the number is changed too. New names must be in lower case, because keyCodeFromName folds its
// input but not the rows.
static_assert(sizeof kNameCodes / sizeof kNameCodes[0] == 147);

// US-layout pairs of the same key with and without Shift.
constexpr char16_t kShiftPairs[][2] = {
    {u'1', u'!'}, {u'2', u'@'}, {u'3', u'#'}, {u'4', u'$'}, {u'5', u'%'}, {u'6', u'^'}, {u'7', u'&'},
    {u'8', u'*'}, {u'9', u'('}, {u'0', u')'}, {u'-', u'_'}, {u'=', u'+'}, {u'[', u'{'}, {u']', u'}'},
    {u'\\', u'|'}, {u';', u':'}, {u',', u'<'}, {u'.', u'>'}, {u'/', u'?'}, {u'"', u'`'}, {u'\'', u'~'},
};

// The gap from 97 to 122 is deliberate in the code scheme: letters are known by their upper-case
// codes alone, so 97 is not the A key. 127 and the codes from 65536 up are outside as well.
bool isPrintableCode(std::int32_t code) {
    return (code >= 32 && code <= 96) || (code >= 123 && code <= 126);
}

}  // namespace

// The result points into a string literal, so it stays valid for the whole run and must not be
// freed.
const char* keyName(std::int32_t code, bool shortForm) {
    for (const KeyRow& row : kKeyNames) {
        if (row.code == code) {
            // Skipping four characters works because every row starts with "eKey"; a row without
            // that prefix would be cut wrongly. "eKeyF5" becomes "F5" and "eKey0" becomes "0".
            return shortForm ? row.name + 4 : row.name;
        }
    }
    return nullptr;
}

omString::IString keyDisplayName(std::int32_t code, bool lowerCase) {
    // The two swapped keys must be caught before the printable test below, which would return each
    // code's own character. keyCodeFromName mirrors the swap: the character ' gives 96, and 96 is
    // shown as ' again.
    if (code == eKeyApostrophe) {
        return omString::IString(u'`');
    }
    if (code == eKeyQuoteLeft) {
        return omString::IString(u'\'');
    }
    // Letters also pass the printable test, which ignores lowerCase, so they are handled first.
    // Adding 32 turns 65, the code of A, into 97, the character a.
    if (code >= eKeyA && code <= eKeyZ) {
        return omString::IString(char16_t(lowerCase ? code + 32 : code));
    }
    if (isPrintableCode(code)) {
        return omString::IString(char16_t(code));
    }
    // The name table would give "Delete" here; the shown text is the shorter form, which
    // keyCodeFromName accepts too.
    if (code == eKeyDelete) {
        return omString::IString(u"Del");
    }
    // eKeyF1 is 65556, so code 65567 finds the row "eKeyF12" and shows "F12". Each code in this
    // range has a row, so keyName does not return null here.
    if (code >= eKeyF1 && code <= eKeyF24) {
        return omString::IString(keyName(code, true), omString::kUTF8Encoding);
    }
    // Escape, Tab, the arrows and the paging keys end up here, as do 0 and -1. An empty text
    // therefore does not mean that the code is unknown; keyName still has names for these.
    return omString::IString();
}

// The whole name has to match a row: "PageUp" is folded to "pageup" and found, while "page" is
// not. An empty name matches nothing and gives -1, the value of eKeyUnknown.
std::int32_t keyCodeFromName(const omString::IString& name) {
    // Only ASCII names can match; folding ASCII letters is all the comparison needs.
    std::string lowered;
    lowered.reserve(std::size_t(name.length()));
    for (int i = 0; i < name.length(); ++i) {
        const char16_t unit = name.charAt(unsigned(i));
        // Leaving here also protects the narrowing to char below: 0x0161 would be cut to 0x61 and
        // wrongly match "a".
        if (unit > 0x7F) {
            return -1;
        }
        lowered.push_back(unit >= u'A' && unit <= u'Z' ? char(unit + 32) : char(unit));
    }
    for (const KeyRow& row : kNameCodes) {
        if (lowered == row.name) {
            return row.code;
        }
    }
    return -1;
}

// No character occurs in more than one pair, so applying the function twice gives the original
// back. Letters have no pair: a stays a and does not become A.
char16_t shiftedKeyPartner(char16_t ch) {
    for (const auto& pair : kShiftPairs) {
        if (pair[0] == ch) {
            return pair[1];
        }
        if (pair[1] == ch) {
            return pair[0];
        }
    }
    return ch;
}

// A plain range test, wider than the set of named keys: 10 and 97 pass although neither has a row
// in the name table. 0 and -1 fail.
bool isAsciiKeyCode(std::int32_t code) {
    return code >= 1 && code <= 127;
}

// Takes one bit at a time. A combined mask such as 3, Shift with Ctrl, gives null, so callers have
// to split a mask before naming it.
const char* modifierName(std::int32_t bit) {
    switch (bit) {
    case 0:
        return "None";
    case 1:
        return "Shift";
    case 2:
        return "Ctrl";
    case 4:
        return "Alt";
    case 8:
        return "Meta";
    default:
        return nullptr;
    }
}

}  // namespace omUI
