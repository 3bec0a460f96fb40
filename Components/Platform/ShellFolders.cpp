#include "Platform/ShellFolders.h"

#include <QDir>
#include <QString>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Base/Filename.h"
#include "native/Constants.h"
#include "native/KnownFolders.h"
#include "native/SystemVersion.h"

namespace {

// The special folder's own path, or false.
bool folderPath(int folder, omString::IString& path) {
    char16_t buffer[native::kMaxPath];
    if (native::FAILED(
            native::SHGetFolderPathW(nullptr, folder, nullptr, native::SHGFP_TYPE_CURRENT, buffer))) {
        return false;
    }
    path = omString::IString(buffer);
    return true;
}

omString::IString withoutTrailingSeparator(const omString::IString& path) {
    omString::IString out = path;
    while (out.length() > 1 && out.charAt(out.length() - 1) == u'/') {
        out.erase(out.length() - 1);
    }
    return out;
}

// A cached system test: computed by its first call, answered from the variables after that.
struct CachedTest {
    bool pending = true;
    bool result = false;

    template <class Compute>
    bool get(Compute compute) {
        if (pending) {
            result = compute();
            pending = false;
        }
        return result;
    }
};

CachedTest g_xp, g_vista, g_seven, g_eight, g_eightOne, g_tablet;

}  // namespace

bool omWinGetSpecialFolderPath(int folder, const omString::IString& subPath, omString::IString& path,
                               bool create) {
    omString::IString location;
    if (!folderPath(folder, location)) {
        return false;
    }
    // The sub-path is appended below the folder, never read as a path of its own.
    unsigned skip = 0;
    while (skip < unsigned(subPath.length()) &&
           (subPath[skip] == omOS::pathSeparator || subPath[skip] == omOS::windowsPathSeparator)) {
        ++skip;
    }
    const omString::IString relative = subPath.substr(skip);
    const omString::IString joined = relative.isEmpty() ? location : omOS::joinPath(location, relative);
    if (create && !QDir().mkpath(QString::fromUtf8(joined.asUTF8()))) {
        return false;
    }
    path = joined;
    return true;
}

bool omWinIsWindowsVersionAtLeast(uint32_t major, uint32_t minor) {
    native::OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!native::GetVersionExW(&info)) {
        return false;
    }
    return info.dwMajorVersion > major || (info.dwMajorVersion == major && info.dwMinorVersion >= minor);
}

bool omWinIsXPOrLater() {
    return g_xp.get([] { return omWinIsWindowsVersionAtLeast(5, 1); });
}

bool omWinIsVistaOrLater() {
    return g_vista.get([] { return omWinIsWindowsVersionAtLeast(6, 0); });
}

bool omWinIsWindows7OrLater() {
    return g_seven.get([] { return omWinIsWindowsVersionAtLeast(6, 1); });
}

bool omWinIsWindows8OrLater() {
    return g_eight.get([] { return omWinIsWindowsVersionAtLeast(6, 2); });
}

bool omWinIsWindows81OrLater() {
    return g_eightOne.get([] {
        // The core library's own version: the version query itself may be held back for old programs.
        native::DWORD handle = 0;
        const native::DWORD size = native::GetFileVersionInfoSizeW(u"kernel32.dll", &handle);
        if (size > 0) {
            std::vector<uint8_t> block(size);
            void* value = nullptr;
            native::UINT length = 0;
            if (native::GetFileVersionInfoW(u"kernel32.dll", handle, size, block.data()) &&
                native::VerQueryValueW(block.data(), u"\\", &value, &length) &&
                length >= sizeof(native::VS_FIXEDFILEINFO)) {
                native::VS_FIXEDFILEINFO info;
                std::memcpy(&info, value, sizeof info);
                if (info.dwSignature == native::kFixedFileInfoSignature) {
                    const uint32_t major = info.dwProductVersionMS >> 16,
                                   minor = info.dwProductVersionMS & 0xffff;
                    return major >= 7 || (major == 6 && minor >= 3);
                }
            }
        }
        return native::VerifyVersionAtLeast(6, 3, 0);
    });
}

bool omWinIsTabletPC() {
    return g_tablet.get(
        [] { return omWinIsXPOrLater() && native::GetSystemMetrics(native::SM_TABLETPC) != 0; });
}

bool omWinGetFolderLocation(int folder, native::LPITEMIDLIST* list) {
    return list != nullptr &&
           native::SUCCEEDED(native::SHGetFolderLocation(nullptr, folder, nullptr, 0, list));
}

bool omWinIsSpecialFolder(const omString::IString& path, int folder) {
    omString::IString location;
    return folderPath(folder, location) &&
           withoutTrailingSeparator(location).compare(withoutTrailingSeparator(path)) == 0;
}

bool omWinIsDesktopFolder(const omString::IString& path) {
    return omWinIsSpecialFolder(path, CSIDL_DESKTOPDIRECTORY) ||
           omWinIsSpecialFolder(path, CSIDL_COMMON_DESKTOPDIRECTORY);
}

omWinShellNamespace::~omWinShellNamespace() {
    if (m_desktop != nullptr) {
        m_desktop->Release();
    }
    if (m_allocator != nullptr) {
        m_allocator->Release();
    }
}

bool omWinShellNamespace::ensure() {
    if (m_allocator == nullptr && native::FAILED(native::SHGetMalloc(&m_allocator))) {
        m_allocator = nullptr;
        return false;
    }
    if (m_desktop == nullptr && native::FAILED(native::SHGetDesktopFolder(&m_desktop))) {
        m_desktop = nullptr;
    }
    return m_allocator != nullptr && m_desktop != nullptr;
}

native::IShellFolder* omWinShellNamespace::desktopFolder() {
    return ensure() ? m_desktop : nullptr;
}

native::IShellFolder* omWinShellNamespace::desktopFolderRef() {
    native::IShellFolder* desktop = desktopFolder();
    if (desktop != nullptr) {
        desktop->AddRef();
    }
    return desktop;
}

namespace {

uint16_t itemSize(native::LPCITEMIDLIST item) {
    uint16_t cb;
    std::memcpy(&cb, item, sizeof cb);
    return cb;
}

const uint8_t* bytes(native::LPCITEMIDLIST list) {
    return reinterpret_cast<const uint8_t*>(list);
}

}  // namespace

native::LPCITEMIDLIST omWinShellNamespace::nextItem(native::LPCITEMIDLIST position) {
    if (position == nullptr || itemSize(position) == 0) {
        return nullptr;
    }
    auto next = reinterpret_cast<native::LPCITEMIDLIST>(bytes(position) + itemSize(position));
    return itemSize(next) == 0 ? nullptr : next;
}

uint32_t omWinShellNamespace::idListSize(native::LPCITEMIDLIST list) {
    if (list == nullptr) {
        return 0;
    }
    uint32_t size = 0;
    for (const uint8_t* p = bytes(list); itemSize(reinterpret_cast<native::LPCITEMIDLIST>(p)) != 0;) {
        const uint16_t cb = itemSize(reinterpret_cast<native::LPCITEMIDLIST>(p));
        size += cb;
        p += cb;
    }
    return size + 2;
}

native::LPITEMIDLIST omWinShellNamespace::copy(native::LPCITEMIDLIST list) {
    const uint32_t size = idListSize(list);
    if (size == 0 || !ensure()) {
        return nullptr;
    }
    void* out = m_allocator->Alloc(size);
    if (out != nullptr) {
        std::memcpy(out, list, size);
    }
    return static_cast<native::LPITEMIDLIST>(out);
}

native::LPITEMIDLIST omWinShellNamespace::copyFirstItem(native::LPCITEMIDLIST list) {
    if (list == nullptr || !ensure()) {
        return nullptr;
    }
    const uint16_t cb = itemSize(list);
    void* out = m_allocator->Alloc(cb + 3u);
    if (out != nullptr) {
        std::memset(out, 0, cb + 3u);
        std::memcpy(out, list, cb);
    }
    return static_cast<native::LPITEMIDLIST>(out);
}

native::LPITEMIDLIST omWinShellNamespace::concatenate(native::LPCITEMIDLIST a, native::LPCITEMIDLIST b) {
    if (a == nullptr || b == nullptr) {
        return copy(a != nullptr ? a : b);
    }
    const uint32_t sizeA = idListSize(a), sizeB = idListSize(b);
    if (!ensure()) {
        return nullptr;
    }
    auto* out = static_cast<uint8_t*>(m_allocator->Alloc(sizeA + sizeB - 2));
    if (out != nullptr) {
        std::memcpy(out, a, sizeA - 2);
        std::memcpy(out + sizeA - 2, b, sizeB);
    }
    return reinterpret_cast<native::LPITEMIDLIST>(out);
}

void omWinShellNamespace::free(native::LPITEMIDLIST list) {
    if (list != nullptr && ensure()) {
        m_allocator->Free(list);
    }
}

bool omWinShellNamespace::isEqual(native::LPCITEMIDLIST a, native::LPCITEMIDLIST b) {
    static const uint8_t empty[2] = {0, 0};
    const uint8_t* p = a != nullptr ? bytes(a) : empty;
    const uint8_t* q = b != nullptr ? bytes(b) : empty;
    for (;;) {
        const uint16_t cp = itemSize(reinterpret_cast<native::LPCITEMIDLIST>(p));
        const uint16_t cq = itemSize(reinterpret_cast<native::LPCITEMIDLIST>(q));
        if (cp != cq) {
            return false;
        }
        if (cp == 0) {
            return true;
        }
        if (std::memcmp(p, q, cp) != 0) {
            return false;
        }
        p += cp;
        q += cq;
    }
}

bool omWinShellNamespace::displayNameInFolder(native::IShellFolder* folder, native::LPCITEMIDLIST item,
                                              char16_t* buffer, uint32_t size) {
    return folder != nullptr &&
           native::SUCCEEDED(folder->GetDisplayNameOf(item, native::SHGDN_INFOLDER, buffer, size));
}

bool omWinShellNamespace::parsingName(native::IShellFolder* folder, native::LPCITEMIDLIST item,
                                      char16_t* buffer) {
    return folder != nullptr && native::SUCCEEDED(folder->GetDisplayNameOf(item, native::SHGDN_FORPARSING,
                                                                           buffer, native::kMaxPath));
}

bool omWinShellNamespace::parsingNameInFolder(native::IShellFolder* folder, native::LPCITEMIDLIST item,
                                              char16_t* buffer) {
    return folder != nullptr &&
           native::SUCCEEDED(folder->GetDisplayNameOf(item, native::SHGDN_INFOLDER | native::SHGDN_FORPARSING,
                                                      buffer, native::kMaxPath));
}

native::IShellFolder* omWinShellNamespace::bindToFolder(native::IShellFolder* folder,
                                                        native::LPCITEMIDLIST item) {
    native::IShellFolder* out = nullptr;
    if (folder == nullptr || native::FAILED(folder->BindToObject(item, nullptr, &out))) {
        return nullptr;
    }
    return out;
}

native::IShellFolder* omWinShellNamespace::folderFromIdList(native::LPCITEMIDLIST list) {
    return list == nullptr ? desktopFolderRef() : bindToFolder(desktopFolder(), list);
}

native::IShellFolder* omWinShellNamespace::folderFromPath(const omString::IString& path) {
    native::LPITEMIDLIST list = nullptr;
    if (!idListFromPath(path, &list)) {
        return nullptr;
    }
    native::IShellFolder* folder = folderFromIdList(list);
    free(list);
    return folder;
}

native::HRESULT omWinShellNamespace::parseUnderSpecialFolder(const omString::IString& path, int folder,
                                                             native::LPCITEMIDLIST root,
                                                             const char16_t* rootParsingName,
                                                             native::LPITEMIDLIST* list) {
    if (list == nullptr || !ensure()) {
        return native::E_FAIL;
    }
    *list = nullptr;
    omString::IString location;
    if (!folderPath(folder, location)) {
        return native::E_FAIL;
    }
    location = withoutTrailingSeparator(location);
    // Inside the folder means the folder's components lead the path.
    const bool inside = path.compare(location) == 0 ||
                        (path.length() > location.length() &&
                         std::equal(location.c_str(), location.c_str() + location.length(), path.c_str()) &&
                         (path.charAt(location.length()) == u'/' || location.compare(u"/") == 0));
    if (!inside) {
        return 1;
    }
    unsigned start = location.length();
    while (start < unsigned(path.length()) && path.charAt(start) == u'/') {
        ++start;
    }
    const omString::IString relative = path.substr(start);

    native::LPITEMIDLIST parsedRoot = nullptr;
    if (root == nullptr && rootParsingName != nullptr &&
        native::FAILED(
            m_desktop->ParseDisplayName(nullptr, nullptr, rootParsingName, nullptr, &parsedRoot, nullptr))) {
        return native::E_FAIL;
    }
    native::LPCITEMIDLIST rootList = root != nullptr ? root : parsedRoot;
    if (relative.isEmpty()) {
        if (rootList == nullptr) {
            // The folder itself, without a root: its own list.
            return omWinGetFolderLocation(folder, list) ? 0 : native::E_FAIL;
        }
        *list = root != nullptr ? copy(root) : parsedRoot;
        return *list != nullptr ? 0 : native::E_OUTOFMEMORY;
    }
    native::IShellFolder* base = rootList != nullptr ? bindToFolder(m_desktop, rootList) : desktopFolderRef();
    native::LPITEMIDLIST parsed = nullptr;
    const native::HRESULT result =
        base != nullptr
            ? base->ParseDisplayName(nullptr, nullptr, relative.c_str(), nullptr, &parsed, nullptr)
            : native::E_FAIL;
    if (base != nullptr) {
        base->Release();
    }
    if (native::SUCCEEDED(result)) {
        if (rootList != nullptr) {
            *list = concatenate(rootList, parsed);
            free(parsed);
        } else {
            *list = parsed;
        }
    }
    free(parsedRoot);
    return native::FAILED(result) ? result : (*list != nullptr ? 0 : native::E_OUTOFMEMORY);
}

bool omWinShellNamespace::idListFromPath(const omString::IString& path, native::LPITEMIDLIST* list) {
    if (list == nullptr || !ensure()) {
        return false;
    }
    *list = nullptr;
    if (parseUnderSpecialFolder(path, CSIDL_PERSONAL, nullptr, native::kDocumentsItemName, list) == 0 ||
        parseUnderSpecialFolder(path, CSIDL_DESKTOPDIRECTORY, nullptr, nullptr, list) == 0 ||
        parseUnderSpecialFolder(path, CSIDL_COMMON_DESKTOPDIRECTORY, nullptr, nullptr, list) == 0) {
        return true;
    }
    return native::SUCCEEDED(
        m_desktop->ParseDisplayName(nullptr, nullptr, path.c_str(), nullptr, list, nullptr));
}
