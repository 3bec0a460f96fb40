#include "Brushes/Presets/UserDataFolders.h"

#include <algorithm>

#include "Base/LogServices.h"
#include "Base/ProductInfo.h"

QString userDataFolder() {
    const omString::IString folder = omPerUserDataFolder();
    return QString::fromUtf16(folder.c_str(), folder.length());
}

QString legacyUserDataFolder() {
    QString folder = userDataFolder();
    if (folder.isEmpty()) {
        // Nothing to derive from: a bare relative path would name a folder below the working folder.
        return QString();
    }
    const qsizetype roaming = folder.indexOf(QLatin1String("Roaming"));
    if (roaming >= 0) {
        folder.truncate(roaming);
    } else {
        const QString relative = QLatin1String(kLegacyUserDataRelativeFolder);
        const QString previousVersion = relative.mid(relative.lastIndexOf(QLatin1Char('/')) + 1);
        const QString version = QString::fromUtf8(omProduct::kVersion);
        const qsizetype last = std::max(folder.lastIndexOf(QLatin1Char('/')), folder.lastIndexOf(QLatin1Char('\\')));
        if (folder.mid(last + 1) == version) {
            return folder.left(last + 1) + previousVersion;
        }
    }
    // Without a separator the relative path would extend the folder's last name.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\'))) {
        folder += QLatin1Char('/');
    }
    return folder + QLatin1String(kLegacyUserDataRelativeFolder);
}
