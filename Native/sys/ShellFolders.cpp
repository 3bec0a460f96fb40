/*
 * Item lists here are flat byte blocks: each component is a 16-bit length that counts itself, then
 * a name in UTF-8, and a zero length ends the list. A folder object parses a name into such a
 * list, and turns a list back into a path by resolving its components against the folder's own
 * path. Enumerated lists hold a single name, relative to the folder that listed them. Lists come
 * from malloc and belong to the caller, who can free them through the allocator object.
 */
#include "native/ShellFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Native/core/QtText.h"
#include "native/Constants.h"
#include "native/KnownFolders.h"

namespace native {

namespace {

QString documentsPath() {
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

// The components of a list; false for a malformed list.
bool components(LPCITEMIDLIST list, QStringList* out) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(list);
    // A null list counts as empty. The bound lets at most 4095 components precede the closing
    // zero, so a list without an end is given up as malformed.
    for (int guard = 0; p != nullptr && guard < 4096; ++guard) {
        std::uint16_t cb;
        std::memcpy(&cb, p, 2);
        if (cb == 0) {
            return true;
        }
        // A length of 1 cannot cover its own two bytes, and cb - 2 would pass -1, which fromUtf8
        // takes as a request to read up to a zero byte.
        if (cb < 2) {
            return false;
        }
        *out << QString::fromUtf8(reinterpret_cast<const char*>(p + 2), cb - 2);
        p += cb;
    }
    return p == nullptr;
}

// The absolute path of a list relative to a folder path.
QString resolve(const QString& base, const QStringList& parts) {
    QString path = base;
    for (const QString& part : parts) {
        // This item stands for an absolute path, so it replaces what was built before it instead
        // of being appended.
        if (part == QString::fromUtf16(kDocumentsItemName)) {
            path = documentsPath();
        } else {
            path = path.endsWith(u'/') ? path + part : path + u'/' + part;
        }
    }
    return QDir::cleanPath(path);
}

// Encodes the components into one malloc block: "abc" becomes 05 00 61 62 63, then 00 00. No
// components give just the two zero bytes, a valid empty list. Null means a component that cannot
// be encoded or a failed allocation.
LPITEMIDLIST makeList(const QStringList& parts) {
    std::vector<std::uint8_t> bytes;
    for (const QString& part : parts) {
        const QByteArray utf8 = part.toUtf8();
        // The length field counts itself as well, so a name may take at most 65533 bytes.
        if (utf8.isEmpty() || utf8.size() > 0xffff - 2) {
            return nullptr;
        }
        const auto cb = static_cast<std::uint16_t>(utf8.size() + 2);
        bytes.push_back(static_cast<std::uint8_t>(cb & 0xff));
        bytes.push_back(static_cast<std::uint8_t>(cb >> 8));
        bytes.insert(bytes.end(), utf8.begin(), utf8.end());
    }
    bytes.push_back(0);
    bytes.push_back(0);
    auto* list = static_cast<std::uint8_t*>(std::malloc(bytes.size()));
    if (list != nullptr) {
        std::memcpy(list, bytes.data(), bytes.size());
    }
    return reinterpret_cast<LPITEMIDLIST>(list);
}

// Hands out a list of names fixed at construction, one single-component item list for each. There
// is no reference count: the first Release deletes the object.
class ItemEnumerator final : public IEnumIDList {
public:
    explicit ItemEnumerator(QStringList names) : m_names(std::move(names)) {}
    HRESULT Next(ULONG count, LPITEMIDLIST* items, ULONG* fetched) override {
        ULONG n = 0;
        while (n < count && m_next < m_names.size()) {
            items[n] = makeList({m_names[m_next++]});
            if (items[n] != nullptr) {
                ++n;
            }
        }
        if (fetched != nullptr) {
            *fetched = n;
        }
        // With 3 names left and a count of 5, three lists are handed over and the result is still
        // S_FALSE, so a caller has to look at fetched before it stops.
        return n == count ? S_OK : S_FALSE;
    }
    ULONG Release() override {
        delete this;
        return 0;
    }

private:
    QStringList m_names;
    qsizetype m_next = 0;
};

// A folder of the file system. The desktop folder is the namespace's root "/": absolute names parse
// from there, and relative names, as on the platform's desktop, name items of the user's desktop folder
// (their lists hold the whole path).
class PathFolder final : public IShellFolder {
public:
    explicit PathFolder(QString path, bool desktop = false) : m_path(std::move(path)), m_desktop(desktop) {}
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override {
        const ULONG left = --m_references;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    HRESULT ParseDisplayName(HWND, void*, const char16_t* name, ULONG* eaten, LPITEMIDLIST* list,
                             ULONG* attributes) override {
        if (list == nullptr || name == nullptr) {
            return E_INVALIDARG;
        }
        *list = nullptr;
        QString text = QString::fromUtf16(name);
        QStringList parts;
        if (text == QString::fromUtf16(kDocumentsItemName)) {
            if (!m_desktop) {
                return E_FAIL;  // a virtual item of the desktop only
            }
            parts << text;
        } else {
            if (text.startsWith(u'/') && !m_desktop) {
                return E_INVALIDARG;
            }
            // This has to precede cleanPath, which folds "a/../b" into "b" and would hide the dots
            // from a later test.
            if (text.split(u'/').contains(u"..")) {
                return E_INVALIDARG;  // names stay below the folder they are parsed in
            }
            // If the user's desktop is "/home/u/Desktop", the name "a.txt" yields the components
            // home, u, Desktop and a.txt, which resolve correctly because m_path is "/" here.
            if (m_desktop && !text.startsWith(u'/')) {
                text = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)) +
                       u'/' + text;
            }
            parts = QDir::cleanPath(text).split(u'/', Qt::SkipEmptyParts);
            if (parts.isEmpty() || !QFileInfo::exists(resolve(m_path, parts))) {
                return E_FAIL;
            }
        }
        *list = makeList(parts);
        if (eaten != nullptr) {
            *eaten = static_cast<ULONG>(QString::fromUtf16(name).size());
        }
        if (attributes != nullptr) {
            *attributes = 0;
        }
        return *list != nullptr ? S_OK : E_OUTOFMEMORY;
    }

    // The new folder is never a desktop one, even for an empty list bound from the desktop, so it
    // refuses absolute names and the documents item. It starts with one reference, which the
    // caller owns.
    HRESULT BindToObject(LPCITEMIDLIST list, void*, IShellFolder** folder) override {
        QStringList parts;
        if (folder == nullptr || !components(list, &parts)) {
            return E_INVALIDARG;
        }
        const QString path = resolve(m_path, parts);
        if (!QFileInfo(path).isDir()) {
            *folder = nullptr;
            return E_FAIL;
        }
        *folder = new PathFolder(path);
        return S_OK;
    }

    HRESULT GetDisplayNameOf(LPCITEMIDLIST list, DWORD flags, char16_t* buffer, UINT size) override {
        QStringList parts;
        if (!components(list, &parts)) {
            return E_INVALIDARG;
        }
        const QString path = resolve(m_path, parts);
        QString name;
        // The full parsing name is the absolute path, except that a list of just the documents
        // item yields that item's own name, which the desktop folder can parse again.
        if ((flags & SHGDN_INFOLDER) == 0 && (flags & SHGDN_FORPARSING) != 0) {
            name = !parts.isEmpty() && parts.constLast() == QString::fromUtf16(kDocumentsItemName) &&
                           parts.size() == 1
                       ? QString::fromUtf16(kDocumentsItemName)
                       : path;
        } else {
            name = parts.isEmpty() ? QFileInfo(m_path).fileName() : QFileInfo(path).fileName();
            if (!parts.isEmpty() && parts.constLast() == QString::fromUtf16(kDocumentsItemName)) {
                name = (flags & SHGDN_FORPARSING) != 0 ? QString::fromUtf16(kDocumentsItemName)
                                                       : QFileInfo(documentsPath()).fileName();
            }
        }
        return copyToBuffer(name, buffer, size) ? S_OK : E_FAIL;
    }

    HRESULT EnumObjects(HWND, DWORD flags, IEnumIDList** items) override {
        if (items == nullptr) {
            return E_INVALIDARG;
        }
        QDir::Filters filters = QDir::NoDotAndDotDot | QDir::System;
        if ((flags & SHCONTF_FOLDERS) != 0) {
            filters |= QDir::Dirs;
        }
        if ((flags & SHCONTF_NONFOLDERS) != 0) {
            filters |= QDir::Files;
        }
        if ((flags & SHCONTF_INCLUDEHIDDEN) != 0) {
            filters |= QDir::Hidden;
        }
        const QDir dir(m_path);
        if (!dir.exists()) {
            *items = nullptr;
            return E_FAIL;
        }
        *items = new ItemEnumerator(dir.entryList(filters, QDir::Name));
        return S_OK;
    }

private:
    QString m_path;
    bool m_desktop;
    ULONG m_references = 1;
};

}  // namespace

void* IMalloc::Alloc(std::size_t bytes) {
    return std::malloc(bytes);
}

void IMalloc::Free(void* block) {
    std::free(block);
}

ULONG IMalloc::Release() {
    const ULONG left = --m_references;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT SHGetMalloc(IMalloc** allocator) {
    if (allocator == nullptr) {
        return E_INVALIDARG;
    }
    *allocator = new IMalloc;
    return S_OK;
}

HRESULT SHGetDesktopFolder(IShellFolder** folder) {
    if (folder == nullptr) {
        return E_INVALIDARG;
    }
    *folder = new PathFolder(QStringLiteral("/"), true);
    return S_OK;
}

// The path is split from the root, so the list is relative to the desktop folder: "/home/u" gives
// home and u. A failed lookup passes its own code on and leaves the list null.
HRESULT SHGetFolderLocation(HWND owner, int folder, void* token, DWORD, LPITEMIDLIST* list) {
    if (list == nullptr) {
        return E_INVALIDARG;
    }
    *list = nullptr;
    char16_t path[kMaxPath];
    if (const HRESULT result = SHGetFolderPathW(owner, folder, token, SHGFP_TYPE_CURRENT, path);
        FAILED(result)) {
        return result;
    }
    *list = makeList(QString::fromUtf16(path).split(u'/', Qt::SkipEmptyParts));
    return *list != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace native
