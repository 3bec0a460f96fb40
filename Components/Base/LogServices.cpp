#include "Base/LogServices.h"

#include <QtCore/QStandardPaths>
#include <QtCore/QString>

#include "Base/Filename.h"
#include "Base/ProductInfo.h"

omLogServices& omLogServicesTable() {
    static omLogServices table;
    return table;
}

omString::IString omPerUserDataFolder() {
    const omLogServices& services = omLogServicesTable();
    if (services.perUserDataFolder) {
        return services.perUserDataFolder();
    }
    return omDefaultPerUserDataFolder();
}

omString::IString omDefaultPerUserDataFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) {
        return omString::IString();
    }
    using omString::IString;
    const IString root(reinterpret_cast<const char16_t*>(base.utf16()), static_cast<unsigned>(base.size()));
    return omOS::joinPath(root, IString(omProduct::kOrganisationName, omString::kUTF8Encoding),
                          IString(omProduct::kApplicationName, omString::kUTF8Encoding),
                          IString(omProduct::kVersion, omString::kUTF8Encoding));
}
