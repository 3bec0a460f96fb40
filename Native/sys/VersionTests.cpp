/*
 * Answers Windows-style version and metrics queries from one stored profile instead of asking a
 * real system. The profile is guarded by a mutex and read as a copy, so setting a new one affects
 * later queries but not one already working on its copy.
 */
#include "native/SystemVersion.h"

#include "Native/input/PointerEvents.h"
#include "native/Pointer.h"

#include <cstring>
#include <mutex>
#include <string_view>

namespace native {

namespace {

std::mutex g_versionTestsMutex;
VersionProfile g_profile;

// Compares the whole string, ignoring ASCII case only: "KERNEL32.DLL" matches, but a name with a
// directory in front does not.
bool isSystemLibrary(const char16_t* file) {
    if (file == nullptr) {
        return false;
    }
    std::u16string name(file);
    for (char16_t& c : name) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return name == u"kernel32.dll" || name == u"kernel32";
}

}  // namespace

VersionProfile versionProfile() {
    std::lock_guard lock(g_versionTestsMutex);
    return g_profile;
}

void setVersionProfile(const VersionProfile& profile) {
    std::lock_guard lock(g_versionTestsMutex);
    g_profile = profile;
}

bool GetVersionExW(OSVERSIONINFOW* info) {
    if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
        return false;
    }
    const VersionProfile p = versionProfile();
    info->dwMajorVersion = p.major;
    info->dwMinorVersion = p.minor;
    info->dwBuildNumber = p.build;
    info->dwPlatformId = 2;
    info->szCSDVersion[0] = 0;
    return true;
}

DWORD GetFileVersionInfoSizeW(const char16_t* file, DWORD* handle) {
    if (handle != nullptr) {
        *handle = 0;
    }
    return isSystemLibrary(file) && versionProfile().systemLibraryReadable ? sizeof(VS_FIXEDFILEINFO) : 0;
}

bool GetFileVersionInfoW(const char16_t* file, DWORD, DWORD size, void* block) {
    // One copy serves the whole call, so the readable flag and the version numbers come from the
    // same profile.
    const VersionProfile p = versionProfile();
    if (!isSystemLibrary(file) || !p.systemLibraryReadable || block == nullptr ||
        size < sizeof(VS_FIXEDFILEINFO)) {
        return false;
    }
    VS_FIXEDFILEINFO info{};
    info.dwSignature = kFixedFileInfoSignature;
    info.dwStrucVersion = 0x00010000;
    // The major number fills the high 16 bits and the minor the low ones: 6 and 1 give 0x00060001.
    info.dwProductVersionMS = p.systemLibraryMajor << 16 | p.systemLibraryMinor;
    info.dwFileVersionMS = info.dwProductVersionMS;
    std::memcpy(block, &info, sizeof info);
    return true;
}

// Only the root block is known. The value points into the caller's block, so it lives no longer
// than that block, and nothing is copied.
bool VerQueryValueW(const void* block, const char16_t* subBlock, void** value, UINT* length) {
    if (block == nullptr || subBlock == nullptr || value == nullptr ||
        std::u16string_view(subBlock) != u"\\") {
        return false;
    }
    *value = const_cast<void*>(block);
    if (length != nullptr) {
        *length = sizeof(VS_FIXEDFILEINFO);
    }
    return true;
}

bool VerifyVersionAtLeast(DWORD major, DWORD minor, DWORD) {
    const VersionProfile p = versionProfile();
    // The minor number counts only when the majors are equal: 10.0 satisfies 6.1, while 6.0 does
    // not.
    return p.major > major || (p.major == major && p.minor >= minor);
}

int GetSystemMetrics(int index) {
    if (index == SM_DIGITIZER) {
        return digitizerMetrics();
    }
    if (index >= SM_XVIRTUALSCREEN && index <= SM_CMONITORS) {
        return screenMetrics(index);
    }
    return index == SM_TABLETPC && versionProfile().tabletPC ? 1 : 0;
}

}  // namespace native
