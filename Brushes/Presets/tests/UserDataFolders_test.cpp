#include "Brushes/Presets/UserDataFolders.h"

#include <gtest/gtest.h>

#include <QtCore/QStandardPaths>

#include "Base/LogServices.h"

namespace {

QString g_folder;

omString::IString configuredFolder() {
    return omString::IString(reinterpret_cast<const char16_t*>(g_folder.utf16()),
                             static_cast<unsigned>(g_folder.size()));
}

// Points the application's per-user data folder setting at a fixed text for one test.
class ConfiguredFolder {
public:
    explicit ConfiguredFolder(const QString& folder) {
        g_folder = folder;
        omLogServicesTable().perUserDataFolder = configuredFolder;
    }
    ~ConfiguredFolder() { omLogServicesTable().perUserDataFolder = nullptr; }
};

}  // namespace

TEST(UserDataFolders, DefaultFolderIsBelowTheDataLocation) {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    EXPECT_EQ(userDataFolder(), base + QStringLiteral("/Quillstead/Quillstead/9.0"));
    // No roaming profile here: the previous version's folder is the same folder under its number.
    EXPECT_EQ(legacyUserDataFolder(), base + QStringLiteral("/Quillstead/Quillstead/8.0"));
}

TEST(UserDataFolders, LegacyFolderCutsBeforeRoaming) {
    const QString relative = QLatin1String(kLegacyUserDataRelativeFolder);
    ASSERT_TRUE(relative.startsWith(QStringLiteral("Roaming/")));
    struct Case {
        QString folder;
        QString expected;
    };
    const Case cases[] = {
        {"C:\\Users\\ann\\AppData\\Roaming\\Quillstead\\Quillstead\\9.0", "C:\\Users\\ann\\AppData\\" + relative},
        {"/home/ann/AppData/Roaming/Quillstead/9.0", "/home/ann/AppData/" + relative},
        // The first occurrence decides; the letter case must match.
        {"/data/Roaming/x/Roaming/9.0", "/data/" + relative},
        {"/data/roaming/x", "/data/roaming/x/" + relative},
        // Without "Roaming" a folder named after this version gives the previous version's beside it.
        {"/home/ann/.local/share/Quillstead/Quillstead/9.0", "/home/ann/.local/share/Quillstead/Quillstead/8.0"},
        {"9.0", "8.0"},
        {"/home/ann/9.0x", "/home/ann/9.0x/" + relative},
        // Any other folder is kept whole, and a separator joins it to the relative path.
        {"/srv/data/", "/srv/data/" + relative},
        {"/srv/9.0/data", "/srv/9.0/data/" + relative},
        {"Roaming/9.0", relative},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        ConfiguredFolder scope(c.folder);
        EXPECT_EQ(userDataFolder(), c.folder);
        EXPECT_EQ(legacyUserDataFolder(), c.expected);
    }
}
