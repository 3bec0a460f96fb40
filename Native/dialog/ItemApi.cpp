// The item functions of dialogs: texts, numbers, check states.
#include <algorithm>
#include <cstdint>
#include <string>

#include "Native/dialog/Controls.h"
#include "native/Constants.h"
#include "native/Dialogs.h"
#include "native/Messages.h"

namespace native {

// Finds a dialog's child windows by control id and reads or changes them through messages and
// window text. GetDlgItem walks the children in order and returns the first with the wanted id, so
// among duplicates the earlier one wins. Apart from GetDlgCtrlID, which maps a window back to its
// id, the functions after it reach their controls through this lookup. The number functions are
// built on window text as well, so a number exists only as the digits the control shows.
HWND GetDlgItem(HWND dialog, int id) {
    if (!IsWindow(dialog)) {
        return nullptr;
    }
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetWindowLongPtrW(child, GWLP_ID) == id) {
            return child;
        }
    }
    return nullptr;
}

int GetDlgCtrlID(HWND control) {
    return static_cast<int>(GetWindowLongPtrW(control, GWLP_ID));
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND item = GetDlgItem(dialog, id);
    return item != nullptr ? SendMessage(item, message, wParam, lParam) : 0;
}

bool SetDlgItemTextW(HWND dialog, int id, const char16_t* text) {
    const HWND item = GetDlgItem(dialog, id);
    return item != nullptr && SetWindowTextW(item, text);
}

UINT GetDlgItemTextW(HWND dialog, int id, char16_t* buffer, int size) {
    const HWND item = GetDlgItem(dialog, id);
    if (item == nullptr) {
        if (buffer != nullptr && size > 0) {
            // The buffer becomes an empty string even without an item, so a caller that ignores
            // the result doesn't read stale text.
            buffer[0] = 0;
        }
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(item, buffer, size));
}

bool SetDlgItemInt(HWND dialog, int id, UINT value, bool isSigned) {
    // The same 32 bits print differently by sign: 0xFFFFFFFF becomes "-1" when isSigned is set and
    // "4294967295" otherwise.
    const std::string digits =
        isSigned ? std::to_string(static_cast<std::int32_t>(value)) : std::to_string(static_cast<std::uint32_t>(value));
    return SetDlgItemTextW(dialog, id, std::u16string(digits.begin(), digits.end()).c_str());
}

// A failure and a real zero both return 0, so only ok tells them apart. It is cleared first, which
// lets each early return report failure without further work.
UINT GetDlgItemInt(HWND dialog, int id, bool* ok, bool isSigned) {
    if (ok != nullptr) {
        *ok = false;
    }
    char16_t buffer[64];
    const HWND item = GetDlgItem(dialog, id);
    if (item == nullptr) {
        return 0;
    }
    const int length = GetWindowTextW(item, buffer, 64);
    int i = 0;
    while (i < length && buffer[i] == u' ') {
        ++i;
    }
    bool negative = false;
    if (isSigned && i < length && buffer[i] == u'-') {
        negative = true;
        ++i;
    }
    const int firstDigit = i;
    std::int64_t value = 0;
    for (; i < length && buffer[i] >= u'0' && buffer[i] <= u'9'; ++i) {
        value = value * 10 + (buffer[i] - u'0');
        // Tested after each digit, so value stays far below the 64-bit limit however many digits
        // follow.
        if (value > 0xFFFFFFFFLL) {
            return 0;
        }
    }
    while (i < length && buffer[i] == u' ') {
        ++i;
    }
    // Fails when no digit was read, as for "-", or when text is left over: "12a" stops at i = 2
    // with a length of 3.
    if (i == firstDigit || i != length) {
        return 0;
    }
    if (isSigned) {
        value = negative ? -value : value;
        if (value < INT32_MIN || value > INT32_MAX) {
            return 0;
        }
    }
    if (ok != nullptr) {
        *ok = true;
    }
    return static_cast<UINT>(static_cast<std::uint32_t>(value));
}

bool CheckDlgButton(HWND dialog, int id, UINT check) {
    const HWND item = GetDlgItem(dialog, id);
    if (item == nullptr) {
        return false;
    }
    SendMessage(item, BM_SETCHECK, check, 0);
    return true;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
}

bool CheckRadioButton(HWND dialog, int first, int last, int check) {
    if (!IsWindow(dialog)) {
        return false;
    }
    // The loop leaves the chosen id alone, and that one is checked last. It is checked even if it
    // lies outside first..last.
    for (int id = first; id <= last; ++id) {
        if (id != check) {
            SendDlgItemMessageW(dialog, id, BM_SETCHECK, BST_UNCHECKED, 0);
        }
    }
    SendDlgItemMessageW(dialog, check, BM_SETCHECK, BST_CHECKED, 0);
    return true;
}

}  // namespace native
