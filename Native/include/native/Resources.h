#pragma once
// Module resources and resource-only language libraries, over Qt's resource system.
//
// The program module is what the build compiled into the executable under ":/res/TYPE/NAME". A
// language library is a binary resource file (".rcc", made with `rcc --binary`) mounted under
// "/lang": it holds data only, and nothing in it runs. Both are searched by type and name; both
// compare without regard to letter case, through an upper-cased index built when the module is
// registered. A resource's name is its path below the type folder; for every type but "DATA" the
// file's extension is dropped, so "DIALOG/7001.xml" is the dialog 7001 and "DATA/ui/a.png" the data
// resource "ui/a.png".

#include <cstdint>
#include <string>

#include "native/Types.h"

namespace native {

struct ResourceEntry;
using HRSRC = const ResourceEntry*;
using LPCWSTR = const char16_t*;

// A resource identified by number rather than by name. Its name is the number in decimal.
inline LPCWSTR MAKEINTRESOURCE(unsigned id) {
    return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(id & 0xFFFFu));
}
inline bool IS_INTRESOURCE(LPCWSTR name) {
    return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0;
}

// The types the program's resources come in; a type is the name of its folder.
inline constexpr char16_t RT_DATA[] = u"DATA";
inline constexpr char16_t RT_DIALOG[] = u"DIALOG";
inline constexpr char16_t RT_MENU[] = u"MENU";
inline constexpr char16_t RT_ACCELERATOR[] = u"ACCELERATOR";
inline constexpr char16_t RT_CURSOR[] = u"CURSOR";
inline constexpr char16_t RT_ICON[] = u"ICON";

// The program module for a null name (the only module that has a name to ask for); null otherwise.
HMODULE GetModuleHandle(LPCWSTR moduleName);

// Mounts the language library at path (UTF-8) as data. Null when the file is missing
// (ERROR_FILE_NOT_FOUND) or is no resource file (ERROR_BAD_FORMAT).
HMODULE LoadLibraryAsData(const std::string& path);
// Unmounts a language library: its resources and their bytes are gone. The program module stays;
// false for it and for null.
bool FreeLibrary(HMODULE module);

// The resource of that name and type in the module (null: the program module); null when it has
// none, or when name or type is null. Integer names and types are looked up by their number.
HRSRC FindResource(HMODULE module, LPCWSTR name, LPCWSTR type);
// The bytes of a found resource, valid while its module stays loaded; null for a null resource.
const void* LoadResource(HMODULE module, HRSRC resource);
// Their count; 0 for a null resource.
DWORD SizeofResource(HMODULE module, HRSRC resource);

}  // namespace native
