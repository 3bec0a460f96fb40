// Window classes of the process by name.
#include <mutex>
#include <string>
#include <unordered_map>

#include "native/Windows.h"
#include "native/Constants.h"
#include "native/LastError.h"
#include "Native/dialog/Controls.h"

namespace native {

namespace {

struct Classes {
    std::mutex mutex;
    std::unordered_map<std::u16string, WNDCLASSEXW> byName;
    UINT nextAtom = 0xC000;
};

Classes& classes() {
    // Allocated once and not deleted here, so code running during static destruction still finds a
    // live registry.
    static Classes* instance = new Classes;
    return *instance;
}

}  // namespace

UINT RegisterClassExW(const WNDCLASSEXW* windowClass) {
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr || windowClass->lpszClassName[0] == 0 ||
        windowClass->lpfnWndProc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Classes& c = classes();
    std::lock_guard lock(c.mutex);
    // emplace leaves an existing entry untouched: a second registration of a name fails and the
    // first class stays.
    auto [it, added] = c.byName.emplace(std::u16string(windowClass->lpszClassName), *windowClass);
    if (!added) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    // The key's buffer stays put when the map rehashes, so this pointer holds until the class is
    // unregistered.
    it->second.lpszClassName = it->first.c_str();  // the caller's text need not outlive the call
    it->second.lpszMenuName = nullptr;
    // Atoms count up by one per successful registration: 0xC000, then 0xC001.
    return c.nextAtom++;
}

bool GetClassInfoExW(HINSTANCE, const char16_t* className, WNDCLASSEXW* out) {
    if (className == nullptr) {
        return false;
    }
    // The dialog and control classes are there without anyone registering them.
    static std::once_flag builtIn;
    // Has to come before the lock: the mutex is not recursive, so a RegisterClassExW call made in
    // here would deadlock under it.
    std::call_once(builtIn, registerBuiltInClasses);
    Classes& c = classes();
    std::lock_guard lock(c.mutex);
    auto it = c.byName.find(className);
    if (it == c.byName.end()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return false;
    }
    // A null out makes the call a plain test for existence.
    if (out != nullptr) {
        *out = it->second;
    }
    return true;
}

bool UnregisterClassW(const char16_t* className, HINSTANCE) {
    if (className == nullptr) {
        return false;
    }
    Classes& c = classes();
    std::lock_guard lock(c.mutex);
    // An unknown name gives false and leaves the last error as it was.
    return c.byName.erase(className) != 0;
}

}  // namespace native
