#include "Platform/ShellFolders.h"

#include <QDir>
#include <QStandardPaths>
#include <QString>

#include "Base/Filename.h"

bool omWinGetSpecialFolderPath(int folder, const omString::IString& subPath, omString::IString& path,
                               bool create) {
    if (folder != CSIDL_APPDATA) {
        return false;
    }
    const QString location = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (location.isEmpty()) {
        return false;
    }
    // The sub-path is appended below the folder, never read as a path of its own.
    unsigned skip = 0;
    while (skip < unsigned(subPath.length()) &&
           (subPath[skip] == omOS::pathSeparator || subPath[skip] == omOS::windowsPathSeparator)) {
        ++skip;
    }
    const omString::IString relative = subPath.substr(skip);
    const omString::IString joined =
        omOS::joinPath(omString::IString(location.toUtf8().constData(), omString::kUTF8Encoding), relative);
    if (create && !QDir().mkpath(QString::fromUtf8(joined.asUTF8()))) {
        return false;
    }
    path = joined;
    return true;
}
