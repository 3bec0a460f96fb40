// Qt key codes and virtual keys: one table walked both ways.
#include <Qt>

#include <array>

#include "native/Constants.h"
#include "native/Input.h"

namespace native {

namespace {

struct KeyPair {
    int qt;
    UINT vk;
};

// Keys other than letters, digits and the function keys, which follow their ranges below. Where two
// Qt keys share a virtual key the first is the one a virtual key maps back to.
constexpr std::array<KeyPair, 47> kKeys{{
    {Qt::Key_Backspace, VK_BACK},     {Qt::Key_Tab, VK_TAB},         {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},        {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},        {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_AltGr, VK_MENU},         {Qt::Key_Pause, VK_PAUSE},     {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},      {Qt::Key_Space, VK_SPACE},     {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},      {Qt::Key_End, VK_END},         {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},          {Qt::Key_Up, VK_UP},           {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},          {Qt::Key_Print, VK_PRINT},     {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},      {Qt::Key_Help, VK_HELP},       {Qt::Key_Meta, VK_LWIN},
    {Qt::Key_Super_L, VK_LWIN},       {Qt::Key_Super_R, VK_RWIN},    {Qt::Key_Menu, VK_APPS},
    {Qt::Key_NumLock, VK_NUMLOCK},    {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Semicolon, VK_OEM_1},    {Qt::Key_Colon, VK_OEM_1},     {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},      {Qt::Key_Comma, VK_OEM_COMMA}, {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},    {Qt::Key_Period, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},    {Qt::Key_BracketLeft, VK_OEM_4}, {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_Apostrophe, VK_OEM_7}, {Qt::Key_QuoteDbl, VK_OEM_7},
}};

}  // namespace

UINT virtualKeyFromQtKey(int qtKey) {
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) {
        return static_cast<UINT>(qtKey);
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        return VK_F1 + static_cast<UINT>(qtKey - Qt::Key_F1);
    }
    for (const KeyPair& k : kKeys) {
        if (k.qt == qtKey) {
            return k.vk;
        }
    }
    return 0;
}

int qtKeyFromVirtualKey(UINT virtualKey) {
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z')) {
        return static_cast<int>(virtualKey);
    }
    if (virtualKey >= VK_F1 && virtualKey <= VK_F24) {
        return Qt::Key_F1 + static_cast<int>(virtualKey - VK_F1);
    }
    for (const KeyPair& k : kKeys) {
        if (k.vk == virtualKey) {
            return k.qt;
        }
    }
    return 0;
}

int hotkeyQtKeyFromVirtualKey(UINT virtualKey) {
    if (virtualKey > 255) {
        return 0;
    }
    static constexpr KeyPair kPunctuation[] = {{';', VK_OEM_1},      {'+', VK_OEM_PLUS},   {',', VK_OEM_COMMA},
                                               {'-', VK_OEM_MINUS},  {'.', VK_OEM_PERIOD}, {'/', VK_OEM_2},
                                               {'`', VK_OEM_3},      {'[', VK_OEM_4},      {'\\', VK_OEM_5},
                                               {']', VK_OEM_6},      {'\'', VK_OEM_7}};
    for (const KeyPair& k : kPunctuation) {
        if (k.vk == virtualKey) {
            return k.qt;
        }
    }
    const int key = qtKeyFromVirtualKey(virtualKey);
    if (key != 0 && key != Qt::Key_unknown) {
        return key;
    }
    return virtualKey >= '0' && virtualKey <= 'Z' ? static_cast<int>(virtualKey) : 0;
}

}  // namespace native
