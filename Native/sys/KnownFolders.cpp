#include "native/KnownFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstring>

#include "Native/core/QtText.h"
#include "native/Constants.h"

namespace native {

HRESULT SHGetFolderPathW(HWND, int folder, void*, DWORD, char16_t* path) {
    if (path == nullptr) {
        return E_INVALIDARG;
    }
    path[0] = 0;
    QStandardPaths::StandardLocation location;
    switch (folder & ~CSIDL_FLAG_CREATE) {
        case CSIDL_APPDATA:
        case CSIDL_LOCAL_APPDATA:
            location = QStandardPaths::GenericDataLocation;
            break;
        case CSIDL_PERSONAL:
            location = QStandardPaths::DocumentsLocation;
            break;
        case CSIDL_MYPICTURES:
            location = QStandardPaths::PicturesLocation;
            break;
        case CSIDL_DESKTOP:
        case CSIDL_DESKTOPDIRECTORY:
            location = QStandardPaths::DesktopLocation;
            break;
        default:
            return E_FAIL;
    }
    const QString found = QDir::cleanPath(QStandardPaths::writableLocation(location));
    if (found.isEmpty() || !copyToBuffer(found, path, kMaxPath)) {
        return E_FAIL;
    }
    if ((folder & CSIDL_FLAG_CREATE) != 0 && !QDir().mkpath(found)) {
        return E_FAIL;
    }
    return S_OK;
}

bool PathAppendW(char16_t* path, const char16_t* more) {
    if (path == nullptr) {
        return false;
    }
    QString base = QString::fromUtf16(path);
    QString tail = more != nullptr ? QString::fromUtf16(more) : QString();
    tail.replace(u'\\', u'/');
    while (tail.startsWith(u'/')) {
        tail.remove(0, 1);
    }
    while (base.size() > 1 && base.endsWith(u'/')) {
        base.chop(1);
    }
    const QString joined =
        tail.isEmpty() ? base : (base.isEmpty() || base.endsWith(u'/') ? base : base + u'/') + tail;
    return copyToBuffer(joined, path, kMaxPath);
}

bool PathFileExistsW(const char16_t* path) {
    return path != nullptr && *path != 0 && QFileInfo::exists(QString::fromUtf16(path));
}

int SHCreateDirectoryExW(HWND, const char16_t* path, void*) {
    if (path == nullptr || *path == 0) {
        return ERROR_PATH_NOT_FOUND;
    }
    const QString folder = QString::fromUtf16(path);
    const QFileInfo info(folder);
    if (info.exists()) {
        return info.isDir() ? ERROR_ALREADY_EXISTS : ERROR_CANNOT_MAKE;
    }
    return QDir().mkpath(folder) ? 0 : ERROR_CANNOT_MAKE;
}

}  // namespace native
