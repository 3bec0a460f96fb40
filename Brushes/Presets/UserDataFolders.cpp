#include "Brushes/Presets/UserDataFolders.h"

#include "Base/LogServices.h"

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
    }
    // Without a separator the relative path would extend the folder's last name.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\'))) {
        folder += QLatin1Char('/');
    }
    return folder + QLatin1String(kLegacyUserDataRelativeFolder);
}
