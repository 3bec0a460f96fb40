#pragma once
// The shell namespace over the file system: item identifier lists, folders, display names and folder
// listings. The namespace's root (the desktop folder) is the file-system root "/" for absolute names,
// and the user's desktop folder for relative ones (their lists hold the whole path); an item is one path
// component, stored as its 16-bit byte count (count included) and the component's UTF-8 bytes; a list
// ends with a count of 0. The one virtual item is the documents folder, whose parsing name is
// kDocumentsItemName and which stands for the user's documents folder wherever it appears.
// Lists handed out are allocated with the shell allocator. Any thread; one object per thread at a time.

#include <cstddef>

#include "native/Types.h"

namespace native {

struct SHITEMID {
    std::uint16_t cb;
    std::uint8_t abID[1];
};
struct ITEMIDLIST {
    SHITEMID mkid;
};
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;

inline constexpr const char16_t* kDocumentsItemName = u"::{450D8FBA-AD25-11D0-98A8-0800361B1103}";

inline constexpr DWORD SHGDN_NORMAL = 0x0000;
inline constexpr DWORD SHGDN_INFOLDER = 0x0001;
inline constexpr DWORD SHGDN_FORPARSING = 0x8000;
inline constexpr DWORD SHCONTF_FOLDERS = 0x0020;
inline constexpr DWORD SHCONTF_NONFOLDERS = 0x0040;
inline constexpr DWORD SHCONTF_INCLUDEHIDDEN = 0x0080;

class IMalloc {
public:
    void* Alloc(std::size_t bytes);
    void Free(void* block);
    ULONG AddRef() { return ++m_references; }
    ULONG Release();

private:
    ULONG m_references = 1;
};

class IEnumIDList {
public:
    // The next count items (single-item lists), S_FALSE when fewer are left.
    virtual HRESULT Next(ULONG count, LPITEMIDLIST* items, ULONG* fetched) = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IEnumIDList() = default;
};

class IShellFolder {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // The list of a name relative to this folder (an absolute path or the documents item's name from the
    // desktop folder). E_FAIL when nothing of that name exists.
    virtual HRESULT ParseDisplayName(HWND owner, void* bindContext, const char16_t* name, ULONG* eaten,
                                     LPITEMIDLIST* list, ULONG* attributes) = 0;
    virtual HRESULT BindToObject(LPCITEMIDLIST list, void* bindContext, IShellFolder** folder) = 0;
    // The item's name into buffer (size units, the NUL included): SHGDN_FORPARSING alone gives the full
    // path, with SHGDN_INFOLDER the name within the folder.
    virtual HRESULT GetDisplayNameOf(LPCITEMIDLIST list, DWORD flags, char16_t* buffer, UINT size) = 0;
    virtual HRESULT EnumObjects(HWND owner, DWORD flags, IEnumIDList** items) = 0;

protected:
    virtual ~IShellFolder() = default;
};

HRESULT SHGetMalloc(IMalloc** allocator);
HRESULT SHGetDesktopFolder(IShellFolder** folder);
// The list of a special folder (CSIDL_...), relative to the desktop.
HRESULT SHGetFolderLocation(HWND owner, int folder, void* token, DWORD reserved, LPITEMIDLIST* list);

}  // namespace native
