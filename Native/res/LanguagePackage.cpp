// Language libraries: binary resource files mounted as data, each under a root of its own so that
// two mounted libraries never mix their resources.
#include <QFileInfo>
#include <QResource>

#include <atomic>

#include "Native/res/Module.h"
#include "native/Constants.h"
#include "native/LastError.h"
#include "native/Resources.h"

namespace native {

HMODULE LoadLibraryAsData(const std::string& path) {
    const QString file = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    // The program's resource tree exists before any library is mounted, so that Qt's resource list
    // outlives every module (modules may be freed during exit).
    GetModuleHandle(nullptr);
    static std::atomic<unsigned> serial{0};
    const QString mapRoot = QStringLiteral("/lang/") + QString::number(++serial);
    if (!QResource::registerResource(file, mapRoot)) {
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }
    auto* module = new Module(u':' + mapRoot);
    module->file = file;
    module->mapRoot = mapRoot;
    return module;
}

bool FreeLibrary(HMODULE module) {
    if (!module || module == GetModuleHandle(nullptr)) {
        return false;
    }
    QResource::unregisterResource(module->file, module->mapRoot);
    delete module;
    return true;
}

}  // namespace native
