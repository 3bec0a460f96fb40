// The brush manager: start-up, opening and closing of the library, and set access.

#include "Brushes/Management/BrushLibraryManager.h"

#include <unistd.h>

#include <QtCore/QLoggingCategory>
#include <climits>
#include <filesystem>

#include "Brushes/Database/Library/BrushPresetDatabase.h"
#include "Brushes/Management/BrushCmdsIO.h"
#include "Brushes/Management/BrushCommandMap.h"
#include "Brushes/Management/BrushManagerServices.h"
#include "Brushes/Management/BrushPackages.h"
#include "Brushes/Management/CommandItemTable.h"
#include "Brushes/Management/LegacyBrushMigration.h"
#include "Image/Base/Image.h"
#include "Platform/ResourceManager.h"

using omString::IString;

namespace {

// Warnings are on by default and debug output is off, so the list of brush ids in
// initializeLibrary appears only when the category is enabled.
Q_LOGGING_CATEGORY(brushLibraryLog, "brushes.db", QtWarningMsg)

IString& programFolderOverride() {
    // Kept inside a function so that the string is constructed at first use, whatever the order in
    // which other static objects are set up.
    static IString folder;
    return folder;
}

IString brushLibraryManagerLocalized(const IString& key) {
    return omResourceManager::current != nullptr ? omResourceManager::current->localizedString(key) : key;
}

IString brushLibraryManagerSetDisplayName(const BrushPresetSet& set) {
    return set.personalizedName.isEmpty() ? brushLibraryManagerLocalized(set.name) : set.personalizedName;
}

}  // namespace

void installBrushManager() {
    // Only the maker is installed; the manager itself is created when the maker is first called.
    // The pointer refers to a static object, so whoever receives it must not delete it.
    TpBrushManager::installMaker([]() -> TpBrushManager* { return &TpBrushLibraryManager::instance(); });
}

TpBrushLibraryManager& TpBrushLibraryManager::instance() {
    static TpBrushLibraryManager manager;
    return manager;
}

TpBrushLibraryManager::TpBrushLibraryManager() = default;

TpBrushLibraryManager::~TpBrushLibraryManager() = default;

// Takes effect the next time factoryLibraryPath is called; a library that is already open is not
// touched. An empty folder restores the search beside the executable.
void TpBrushLibraryManager::setProgramFolder(const IString& folder) {
    programFolderOverride() = folder;
}

IString TpBrushLibraryManager::factoryLibraryPath() {
    IString folder = programFolderOverride();
    if (folder.isEmpty()) {
        std::error_code error;
        // Linux exposes the running executable as this link. A program at /opt/app/bin/paint thus
        // looks for its presets below /opt/app/bin.
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error) {
            // initializeLibrary treats the empty path like a missing factory library.
            return IString();
        }
        folder = IString(exe.parent_path().string().c_str(), omString::kUTF8Encoding);
    }
    IString path = BrushPresetDatabase::normalizeFolder(folder);
    // The relative part is appended as it is, so the separator in front of it has to come from
    // normalizeFolder.
    path += IString(u"Presets/brushes_noCopic.sqlite3");
    return path;
}

// Runs the start-up in a fixed order: read the command numbers, find the factory library, open it
// with the user library, import older presets if needed, then register the commands. False means
// that no library was opened here. The command map may have been filled even so.
bool TpBrushLibraryManager::initializeLibrary(const omOS::Filename& folder) {
    TpBrushCmdsIO commands;
    IString userFolder;
    // If the folder is refused, userFolder stays empty and the library is opened without a user
    // part.
    if (commands.setFolder(folder)) {
        commands.read(TpBrushCommandMap::instance());
        userFolder = commands.file().directory();
    }

    removeStaleImportFolders();
    const IString factoryPath = factoryLibraryPath();
    // F_OK only asks whether the file exists; a file that exists but cannot be read shows up as a
    // failure of openLibrary.
    if (factoryPath.isEmpty() || ::access(factoryPath.asUTF8(), F_OK) != 0) {
        qCWarning(brushLibraryLog, "No factory brush library at \"%s\": only the built-in pencil paints.",
                  factoryPath.asUTF8());
        return false;
    }
    // Opening creates the user library, so whether one existed must be known first.
    const int userVersion = BrushPresetDatabase::findUserLibraryVersion(userFolder);
    TpLegacyBrushMigration* migration = TpLegacyBrushMigration::current();
    const bool migrates = migration != nullptr && migration->presetsFileExists(userFolder);
    if (userVersion <= 0 && migrates) {
        // The user library appears already marked: a start killed from here on finds the migration
        // pending and runs it again, and one killed before finds no user library.
        BrushPresetDatabase::createUserLibrary(userFolder, [](BrushPresetDatabase& user) {
            return user.configurations().setValue(kLegacyMigrationSetting, kLegacyMigrationPending, 3);
        });
    }
    // No command items are registered while opening. They follow at the end, from the command map,
    // once the migration has had its chance to change the library.
    if (!openLibrary(factoryPath, userFolder, false)) {
        qCWarning(brushLibraryLog, "The factory brush library \"%s\" could not be opened (%s): only the built-in pencil paints.",
                  factoryPath.asUTF8(), BrushPresetDatabase::lastError().asUTF8());
        return false;
    }

    BrushPresetDatabase* user = m_library->userLibrary();
    IString migrationState;
    if (user != nullptr) {
        user->configurations().getValue(kLegacyMigrationSetting, migrationState);
    }
    // The stored state decides how much is left to do. "Imported" needs only the finishing step,
    // without importing again. A user library that did not exist before, or one marked pending,
    // runs the import as long as the presets file is there. Any other library is left alone.
    if (migrationState == IString(kLegacyMigrationImported)) {
        finishLegacyBrushMigration(*m_library);
    } else if (userVersion <= 0 || migrationState == IString(kLegacyMigrationPending)) {
        if (migrates) {
            // Covers a user library that carries no mark yet, so that an import interrupted from
            // here on is still found pending at the next start.
            if (user != nullptr && migrationState.isEmpty()) {
                user->configurations().setValue(kLegacyMigrationSetting, kLegacyMigrationPending, 3);
            }
            // The presets have to be loaded before migrate can use them, and they are dropped
            // afterwards.
            loadLegacyBrushPresets(folder);
            migration->migrate(*m_library, userFolder);
            migration->clearPresets();
        }
    }

    std::vector<std::uint32_t> numbers;
    std::vector<IString> brushIds;
    TpBrushCommandMap::instance().entries(numbers, brushIds);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        // The map can hold numbers of brushes that the library no longer has; those get no command
        // item.
        if (om::RefPtr<BrushPreset> brush = m_library->findBrush(brushIds[i])) {
            TpBrushCommandInfo item;
            item.id = std::int32_t(numbers[i]);
            item.name = brushDisplayName(*brush);
            registerCommandItem(item);
        }
    }

    // Tested once up front, so the walk over the brushes is skipped when debug output is off.
    if (brushLibraryLog().isDebugEnabled()) {
        qCDebug(brushLibraryLog, "Brush Ids:");
        for (std::size_t i = 0; i < m_library->brushCount(); ++i) {
            if (om::RefPtr<BrushPreset> brush = m_library->brushAt(i)) {
                qCDebug(brushLibraryLog, "\"%s\",\t\t\"\",\t\t\"\",\t\t\"\",//%d", brush->getId().asUTF8(), int(i));
            }
        }
    }
    return true;
}

// Opens and loads the new library completely before touching the current one, so a failure leaves
// the old library in use with its commands. On success the old one is closed and pointers from
// brushSetAt and defaultBrush become invalid.
bool TpBrushLibraryManager::openLibrary(const IString& path, const IString& userFolder, bool registerCommands) {
    auto opened = std::make_unique<BrushPresetDatabase>();
    // The steps run from left to right and stop at the first failure. A library that loads without
    // error but holds no brush is refused as well.
    if (!opened->open(path, userFolder) || !opened->loadBrushes() || !opened->loadImages() || !opened->loadSets() ||
        !opened->upgradeContents() || opened->brushCount() < 1) {
        // The general message is set only if no step left an error of its own, so a more precise
        // cause is not overwritten.
        if (opened->brushCount() < 1 && BrushPresetDatabase::lastError().isEmpty()) {
            BrushPresetDatabase::setLastError(IString(u"The brush library holds no brush."));
        }
        opened->close();
        return false;
    }
    if (m_library) {
        // The old items must go while the old library is still open, because their ids are worked
        // out from its sets and brushes.
        registerSetBrushes(*m_library, true);
        m_library->close();
        m_borrowedSet = nullptr;
        m_borrowedDefaults = nullptr;
        m_library.reset();
    }
    m_library = std::move(opened);
    m_noUserLibrary = userFolder.isEmpty();
    if (registerCommands) {
        registerSetBrushes(*m_library, false);
    }
    return true;
}

void TpBrushLibraryManager::loadLegacyBrushPresets(const omOS::Filename& folder) {
    TpBrushCmdsIO placement;
    if (!placement.setFolder(folder)) {
        return;
    }
    const IString userFolder = placement.file().directory();
    // Asks again for the file because this method can also be called apart from initializeLibrary;
    // without presets it does nothing.
    TpLegacyBrushMigration* migration = TpLegacyBrushMigration::current();
    if (migration != nullptr && migration->presetsFileExists(userFolder)) {
        migration->loadPresets(userFolder);
    }
}

void TpBrushLibraryManager::saveBrushCommands(const omOS::Filename& folder) {
    TpBrushCmdsIO commands;
    // If the folder is refused, nothing is written and the caller is not told.
    if (commands.setFolder(folder)) {
        commands.write(TpBrushCommandMap::instance());
    }
}

void TpBrushLibraryManager::close() {
    if (m_library) {
        m_library->close();
    }
}

IString TpBrushLibraryManager::lastError() {
    return BrushPresetDatabase::lastError();
}

bool TpBrushLibraryManager::exportLibrary(const IString& path, bool rename) {
    if (!m_library) {
        return false;
    }
    IString error;
    if (!m_library->exportLibrary(path, rename, error)) {
        // Stored as the last error so that lastError reports export failures in the same way as
        // failures to open.
        BrushPresetDatabase::setLastError(error);
        return false;
    }
    return true;
}

// ---- sets ------------------------------------------------------------------------------------------

om::RefPtr<BrushPresetSet> TpBrushLibraryManager::brushSet(std::size_t index) const {
    if (!m_library || index >= m_library->brushSetCount()) {
        return nullptr;
    }
    return m_library->brushSetAt(index);
}

// Returns a plain pointer that m_borrowedSet keeps alive. It holds only until the next call, which
// replaces the reference, or until a set is deleted or the library is reset or replaced. Negative
// indexes are caught before the conversion to an unsigned type.
BrushPresetSet* TpBrushLibraryManager::brushSetAt(int index) {
    m_borrowedSet = index < 0 ? nullptr : brushSet(std::size_t(index));
    return m_borrowedSet.get();
}

std::size_t TpBrushLibraryManager::brushSetCount() const {
    return m_library ? m_library->brushSetCount() : 0;
}

om::RefPtr<BrushPresetSet> TpBrushLibraryManager::brushSetByUuid(const IString& uuid) const {
    for (std::size_t i = 0; i < brushSetCount(); ++i) {
        om::RefPtr<BrushPresetSet> set = brushSet(i);
        // Case is ignored, so the same identifier matches in upper and lower case spelling.
        if (set && set->uuid.compareNoCase(uuid) == 0) {
            return set;
        }
    }
    return nullptr;
}

IString TpBrushLibraryManager::brushSetDisplayName(std::size_t index) const {
    om::RefPtr<BrushPresetSet> set = brushSet(index);
    return set ? brushLibraryManagerSetDisplayName(*set) : IString();
}

std::size_t TpBrushLibraryManager::brushCountInSet(std::size_t index) const {
    om::RefPtr<BrushPresetSet> set = brushSet(index);
    return set ? set->brushCount() : 0;
}

std::size_t TpBrushLibraryManager::totalBrushCount() const {
    std::size_t total = 0;
    for (std::size_t i = 0; i < brushSetCount(); ++i) {
        // Adds up the set sizes, so a brush in two sets counts twice and a brush in no set is not
        // counted.
        total += brushCountInSet(i);
    }
    return total;
}

std::size_t TpBrushLibraryManager::currentSetBrushCount() const {
    if (!m_library) {
        return 0;
    }
    om::RefPtr<BrushPresetSet> set = m_library->currentBrushSet();
    return set ? set->brushCount() : 0;
}

IString TpBrushLibraryManager::currentBrushSetName() const {
    if (!m_library) {
        return IString();
    }
    om::RefPtr<BrushPresetSet> set = m_library->currentBrushSet();
    // This is the set's own name, not the one displayed; brushSetDisplayName gives the latter.
    return set ? set->name : IString();
}

bool TpBrushLibraryManager::isCurrentBrushSet(std::size_t index) const {
    if (!m_library) {
        return false;
    }
    om::RefPtr<BrushPresetSet> set = brushSet(index);
    // Compares the objects and not the names, so sets that share a name are told apart.
    return set && set.get() == m_library->currentBrushSet().get();
}

void TpBrushLibraryManager::setCurrentBrushSet(const IString& name) {
    if (m_library) {
        m_library->setCurrentBrushSet(name);
    }
}

// Like brushSetAt, returns a pointer that lives only as long as the member behind it: the next
// call releases the previous default brush, even if it finds none.
BrushPreset* TpBrushLibraryManager::defaultBrush(const IString& brushId) {
    m_borrowedDefaults = m_library ? m_library->findFactoryDefaults(brushId) : nullptr;
    return m_borrowedDefaults.get();
}
