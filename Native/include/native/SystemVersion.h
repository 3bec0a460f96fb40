#pragma once
// What the program asks about the operating system to decide which input and window features to use.
// This system answers a fixed modern profile (version 10.0, the newest feature level everywhere; no
// tablet-PC ink services unless configured), which tests and start-up settings may replace.

#include <cstdint>

#include "native/Types.h"

namespace native {

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;  // 276
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    char16_t szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOW) == 276);

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;  // 0xFEEF04BD
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;  // major in the high word, minor in the low word
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

inline constexpr DWORD kFixedFileInfoSignature = 0xFEEF04BD;
inline constexpr int SM_TABLETPC = 86;
// The virtual desktop: the union of the screens (x, y, width, height) and the number of screens.
inline constexpr int SM_XVIRTUALSCREEN = 76;
inline constexpr int SM_YVIRTUALSCREEN = 77;
inline constexpr int SM_CXVIRTUALSCREEN = 78;
inline constexpr int SM_CYVIRTUALSCREEN = 79;
inline constexpr int SM_CMONITORS = 80;

struct VersionProfile {
    DWORD major = 10;
    DWORD minor = 0;
    DWORD build = 19045;
    DWORD systemLibraryMajor = 10;  // the product version of the system's core library
    DWORD systemLibraryMinor = 0;
    bool systemLibraryReadable = true;
    bool tabletPC = false;
};

VersionProfile versionProfile();
void setVersionProfile(const VersionProfile& profile);

// Fills the record; false unless its size field is 276.
bool GetVersionExW(OSVERSIONINFOW* info);
// The version resource of a system library ("kernel32.dll" only): its size, the block, and the fixed
// file information under the root block "\".
DWORD GetFileVersionInfoSizeW(const char16_t* file, DWORD* handle);
bool GetFileVersionInfoW(const char16_t* file, DWORD handle, DWORD size, void* block);
bool VerQueryValueW(const void* block, const char16_t* subBlock, void** value, UINT* length);
// Whether the system's version is at least major.minor with the service pack (compared as greater or
// equal, major first).
bool VerifyVersionAtLeast(DWORD major, DWORD minor, DWORD servicePackMajor);
int GetSystemMetrics(int index);

}  // namespace native
