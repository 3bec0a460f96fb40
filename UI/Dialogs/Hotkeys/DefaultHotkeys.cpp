// The default hotkey bindings.
#include <utility>

#include "UI/Dialogs/Hotkeys/HotkeyHandler.h"

namespace {

// Qt's modifier bits, which lie above the key codes and are combined with them by OR: kCtrl | 'N'
// is 0x0400004E. A key event must arrive in this combined form to be found in the key map.
constexpr int kShift = 0x02000000, kCtrl = 0x04000000, kAlt = 0x08000000;

TpHotkeyBindings build(std::initializer_list<std::pair<int32_t, std::vector<int>>> rows) {
    TpHotkeyBindings map;
    for (const auto& row : rows) {
        map.insert(row);  // never replaces a command listed before
    }
    return map;
}

}  // namespace

const TpHotkeyBindings& defaultHotkeys() {
    // Built once, at the first call. A key may appear under two commands: 0x01000016 is listed for
    // 587 and 9009, and rebuildKeyMap gives it to the lower id, so pressing it runs 587, while
    // commandKeys still reports it for 9009. Where a command has several keys, the first matters
    // most: commandKey returns it and setCommandKey replaces only that one.
    static const TpHotkeyBindings table = build({
        {9000, {0x01000023}},          {9001, {0x01000020}},          {9005, {0x01000012}},
        {9006, {0x01000014}},          {9007, {0x01000013}},          {9008, {0x01000015}},
        {9004, {0x01000004, 0x01000005}}, {9003, {0x01000000}},       {9009, {0x01000016}},
        {9010, {0x01000017}},          {541, {kCtrl | 'N'}},          {542, {kCtrl | 'O'}},
        {543, {kCtrl | 'S'}},          {2000, {kCtrl | kShift | 'S'}}, {587, {0x01000016}},
        {585, {0x01000017}},           {2002, {kCtrl | kShift | 'P'}}, {2003, {kCtrl | 'P'}},
        {2004, {kCtrl | 'Q'}},         {2010, {kCtrl | ','}},         {532, {kCtrl | 'Z'}},
        {533, {kCtrl | 'Y'}},          {538, {kCtrl | 'X'}},          {535, {kCtrl | 'C'}},
        {536, {kCtrl | kShift | 'C'}}, {537, {kCtrl | 'V'}},          {534, {0x01000007, 0x01000003}},
        {507, {kCtrl | 'A'}},          {508, {kCtrl | 'D'}},          {502, {' '}},
        {2040, {'I'}},                 {689, {'L'}},                  {688, {'M'}},
        {2022, {'W'}},                 {2023, {kCtrl | kShift | 'I'}}, {589, {'V'}},
        {540, {'C'}},                  {604, {'R'}},                  {605, {'E'}},
        {637, {'F'}},                  {881, {'U'}},                  {606, {'X'}},
        {607, {'Y'}},                  {690, {'P'}},                  {590, {kCtrl | 'L'}},
        {736, {kCtrl | 'G'}},          {593, {kCtrl | 'E'}},          {2070, {kAlt | '['}},
        {2071, {kAlt | ']'}},          {505, {'S'}},                  {2080, {'['}},
        {2081, {']'}},                 {2082, {'B'}},                 {2083, {'O'}},
        {2084, {'/'}},                 {2100, {'D'}},                 {2101, {'N'}},
        {2150, {kCtrl | '+'}},         {2151, {kCtrl | '-'}},         {501, {kCtrl | '0'}},
        {500, {kCtrl | kAlt | '0'}},   {2155, {'0'}},                 {2156, {'9'}},
        {2157, {0x0900003D}},          {2158, {0x0900003C}},          {2502, {'T', 0x01000001}},
        {2500, {kCtrl | 'J'}},         {2501, {kCtrl | kAlt | 'J'}},  {2110, {','}},
        {2111, {'.'}},                 {2115, {'K'}},                 {2120, {kAlt | ','}},
        {2121, {kAlt | '.'}},          {2550, {'1'}},                 {2551, {'2'}},
        {2552, {'3'}},                 {2553, {'4'}},                 {2554, {'5'}},
        {2555, {'6'}},
    });
    return table;
}

// Read by commandKeys alone, for a command that has no entry in the handler's bindings. These keys
// never enter the key map: both belong to 9004 in the default table, so pressing one finds 9004,
// and 2125 merely shows them in its hotkey text.
const TpHotkeyBindings& fallbackHotkeys() {
    static const TpHotkeyBindings table = build({{2125, {0x01000005, 0x01000004}}});
    return table;
}
