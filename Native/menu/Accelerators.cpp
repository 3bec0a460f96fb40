// Accelerator tables: entries matched against key messages in table order.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "native/Constants.h"
#include "native/Input.h"
#include "native/Menus.h"
#include "native/Windows.h"

namespace native {

// Keeps accelerator tables and turns a matching key message into a WM_COMMAND. A handle is the
// table's own address, and the functions taking one first check it against the set of live tables,
// so a null or destroyed handle is turned away without being read. TranslateAcceleratorW stops at
// the first match, so order decides between duplicates.
struct AccelTable {
    std::vector<ACCEL> entries;
};

namespace {

std::unordered_set<AccelTable*>& liveTables() {
    static auto* tables = new std::unordered_set<AccelTable*>;
    return *tables;
}

AccelTable* tableFromHandle(HACCEL table) {
    return table != nullptr && liveTables().count(table) != 0 ? table : nullptr;
}

bool down(int vk) {
    return GetKeyState(vk) < 0;
}

bool matches(const ACCEL& entry, const MSG& msg) {
    if ((entry.fVirt & FVIRTKEY) == 0) {
        return msg.message == WM_CHAR && msg.wParam == entry.key;
    }
    if ((msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) || msg.wParam != entry.key) {
        return false;
    }
    // Modifiers must agree both ways: an entry for S with FCONTROL alone fails while Shift is also
    // down.
    return down(VK_SHIFT) == ((entry.fVirt & FSHIFT) != 0) && down(VK_CONTROL) == ((entry.fVirt & FCONTROL) != 0) &&
           down(VK_MENU) == ((entry.fVirt & FALT) != 0);
}

}  // namespace

HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count) {
    if (entries == nullptr || count <= 0) {
        return nullptr;
    }
    auto* table = new AccelTable{std::vector<ACCEL>(entries, entries + count)};
    liveTables().insert(table);
    return table;
}

bool DestroyAcceleratorTable(HACCEL handle) {
    AccelTable* table = tableFromHandle(handle);
    if (table == nullptr) {
        return false;
    }
    liveTables().erase(table);
    delete table;
    return true;
}

int CopyAcceleratorTableW(HACCEL handle, ACCEL* entries, int count) {
    AccelTable* table = tableFromHandle(handle);
    if (table == nullptr) {
        return 0;
    }
    if (entries == nullptr) {
        return static_cast<int>(table->entries.size());
    }
    // Three entries and a count of 10 copy 3; a negative count copies none and returns 0.
    const int n = std::min(count, static_cast<int>(table->entries.size()));
    std::copy_n(table->entries.begin(), std::max(n, 0), entries);
    return std::max(n, 0);
}

int TranslateAcceleratorW(HWND window, HACCEL handle, MSG* msg) {
    AccelTable* table = tableFromHandle(handle);
    if (table == nullptr || msg == nullptr || !IsWindow(window)) {
        return 0;
    }
    for (const ACCEL& entry : table->entries) {
        if (matches(entry, *msg)) {
            // The high word 1 marks an accelerator: command 100 arrives as 65636. Nothing may
            // touch the entry after the send, as the handler may destroy the table being walked.
            SendMessage(window, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
            return 1;
        }
    }
    return 0;
}

}  // namespace native
