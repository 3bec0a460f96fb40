/*
 * Keeps the general preferences registered and runs the load, save and reset steps of the
 * preference files. A load or save step makes a short-lived file object or asks a manager, points
 * it at the one folder built by preferenceFolder, and moves data between that file and a
 * process-wide registry, handler or manager. Makers may answer null, so those steps test what they
 * get before using it. Resets go by preference name through the user-preference registry and write
 * no file themselves.
 */
#include "XML/Preferences.h"

#include <memory>

#include "Base/ProductInfo.h"
#include "Base/Thread/Mutex.h"
#include "Platform/LocaleManager.h"
#include "XML/PreferenceOwners/BrushManager.h"
#include "XML/PreferenceOwners/ColorPresets.h"
#include "XML/PreferenceOwners/HotkeyHandler.h"
#include "XML/PreferenceOwners/LagoonMMIO.h"
#include "XML/PreferenceOwners/ModelessDialogManager.h"
#include "XML/UserPreferenceFile.h"
#include "XML/UserPreferences.h"

using omString::IString;

namespace {

// Chooses the register call in the constructor, and with it the real type behind the untyped
// pointer kept in m_values.
enum class Type { Bool, Int, Float };

// The general preferences, in their order of registration.
struct GeneralPreference {
    // The name under which the registry finds the preference. The reset lists below repeat these
    // names as text, so a renamed key has to change there too.
    const char16_t* key;
    Type type;
    // One float carries the default of all three types: a Bool is true for anything but 0, and an
    // Int is cast, so 620 becomes the integer 620.
    float defaultValue;
};

// Row n becomes m_values[n]. Row 5, "Hide UI Restore Delay", is an Int, so m_values[5] points at a
// 32-bit integer; a row inserted above it shifts it and all that follow.
constexpr GeneralPreference kGeneralPreferences[] = {
    {u"Left Handed", Type::Bool, 0},
    {u"Enable Rotate Canvas", Type::Bool, 1},
    {u"Pixel Preview", Type::Bool, 0},
    {u"Save Validation", Type::Bool, 0},
    {u"Hide UI Dynamically on Draw", Type::Bool, 0},
    {u"Hide UI Restore Delay", Type::Int, 620},
    {u"Enable Fast Swap Buffers", Type::Bool, 1},
    {u"Enable Brush Resize Opacity", Type::Bool, 1},
    {u"Enable Color Brightness Saturation", Type::Bool, 1},
    {u"Enable Color Brightness Only", Type::Bool, 0},
    {u"Enable Color Saturation Only", Type::Bool, 0},
    {u"Pen Pressure Multiplier", Type::Float, 1.0f},
    {u"Stylus Tilt Start Angle", Type::Float, 75},
    {u"Stylus Tilt End Angle", Type::Float, 45},
    {u"Stylus Tilt To Squish Ratio", Type::Float, 4},
    {u"Create Backup File", Type::Bool, 0},
    {u"Incremental File Names", Type::Bool, 1},
    {u"Single Column Brush Palette", Type::Bool, 0},
    {u"Max Zoom Level", Type::Float, 30},
};

// What each reset flag returns to its default, in the order of the reset.
constexpr const char16_t* kResetByPreferencesFlag[] = {
    u"Enable Rotate Canvas",     u"Pixel Preview",           u"Hide UI Dynamically on Draw",
    u"Save Validation",          u"Pen Pressure Multiplier", u"Create Backup File",
    u"Enable Fast Swap Buffers", u"Incremental File Names",
};
constexpr const char16_t* kResetByBrushFlag[] = {
    u"Enable Brush Resize Opacity",  u"Enable Color Brightness Saturation", u"Enable Color Brightness Only",
    u"Enable Color Saturation Only", u"Single Column Brush Palette",
};

// These keys are not in kGeneralPreferences; the modeless-dialog manager registers them when it is
// made.
constexpr const char16_t* kLayerEditorPlacement[] = {
    u"Layers Editor Position",
    u"Layers Editor Size",
    u"Layers Editor Dock Position",
};

// The earlier versions whose preference folders are known: maker, product, version, edition.
struct EarlierVersion {
    const char* maker;
    const char* product;
    const char* version;
    const char* edition;
};

constexpr EarlierVersion kEarlierVersions[] = {
    {"Halvoran", "QuillStead", "8.0", "Pro"},
    {"Halvoran", "QuillStead", "8.7", "Pro"},
    {"Halvoran", "QuillStead Pro", "2018", ""},
};

}  // namespace

TpPreferences::TpPreferences() {
    for (const GeneralPreference& preference : kGeneralPreferences) {
        switch (preference.type) {
            case Type::Bool:
                // The address of the registry's own value is kept, not a copy, so the value must
                // stay in place as long as this object uses it.
                m_values.push_back(
                    &omUserPreference::registerBool(preference.key, preference.defaultValue != 0, 0));
                break;
            case Type::Int:
                m_values.push_back(&omUserPreference::registerInt(
                    preference.key, static_cast<std::int32_t>(preference.defaultValue), 0));
                break;
            case Type::Float:
                m_values.push_back(&omUserPreference::registerFloat(preference.key, preference.defaultValue));
                break;
        }
    }
}

TpPreferences::~TpPreferences() {
    // Done in the body, while the other members still exist; left to member destruction, the list
    // would go only after m_values.
    m_callbacks.clear();
}

// --- Folders -------------------------------------------------------------------------------------

omOS::Filename TpPreferences::preferenceFolderFor(const char* maker, const char* product, const char* version,
                                                  const char* edition) {
    IString path(maker, omString::kUTF8Encoding);
    path.append(u'/').append(IString(product, omString::kUTF8Encoding));
    // Null and empty both mean no edition, and null has to be tested first because the second test
    // reads the text. Maker "A", product "B", edition "Pro" and version "1" give "A/B Pro/1";
    // without the edition it is "A/B/1".
    if (edition != nullptr && *edition != 0) {
        path.append(u' ').append(IString(edition, omString::kUTF8Encoding));
    }
    path.append(u'/').append(IString(version, omString::kUTF8Encoding));
    return omOS::Filename(path);
}

omOS::Filename TpPreferences::preferenceFolder() {
    return preferenceFolderFor(omProduct::kOrganisationName, omProduct::kApplicationName, omProduct::kVersion,
                               "");
}

std::vector<omOS::Filename> TpPreferences::olderPreferenceFolders() {
    std::vector<omOS::Filename> folders;
    // The paths come from the table alone, in its order; whether such a folder exists is not
    // tested here.
    for (const EarlierVersion& version : kEarlierVersions) {
        folders.push_back(
            preferenceFolderFor(version.maker, version.product, version.version, version.edition));
    }
    return folders;
}

// --- Loading -------------------------------------------------------------------------------------

void TpPreferences::loadPreferences() {
    loadUserPreferences();
    loadLanguage();
    loadHotkeys();
    loadMarkingMenus();
    // loadBrushPresets has no call of its own in this sequence, because the brush manager asks for
    // it while this step starts the library.
    loadBrushCommands();
    loadColorPresets();
}

void TpPreferences::loadUserPreferences() {
    omUserPreferenceIO io;
    io.setFolder(preferenceFolder());
    io.read(omUserPreference::registry());
}

void TpPreferences::loadLanguage() {
    // The installer runs only while there is no manager, and current is read again afterwards
    // because it may still be null.
    if (omLocaleManager::current == nullptr && omLocaleManager::applicationInstaller != nullptr) {
        omLocaleManager::applicationInstaller();
    }
    if (omLocaleManager* manager = omLocaleManager::current) {
        // The language is picked first, since the Qt side then takes over that choice.
        manager->applyLanguage();
        manager->applyQtLocale();
    }
}

void TpPreferences::loadHotkeys() {
    // instance() only returns the stored pointer, so the handler has to be made before it is asked
    // for.
    TpHotkeyHandler::createInstance();
    TpHotkeyHandler* handler = TpHotkeyHandler::instance();
    if (handler == nullptr) {
        return;
    }
    // The file holds just the commands whose key differs from the default, so it needs the
    // complete defaults beneath it. Without the reset, a second load would keep earlier user keys
    // that the file no longer mentions.
    handler->resetToDefaults();
    if (std::unique_ptr<TpHotkeysIO> io = TpHotkeysIO::create()) {
        io->setFolder(preferenceFolder());
        io->readHotkeys(*handler);
    }
}

void TpPreferences::loadMarkingMenus() {
    if (std::unique_ptr<TpLagoonMMIO> io = TpLagoonMMIO::create()) {
        io->setFolder(preferenceFolder());
        // The same registry that saveMarkingMenus writes out.
        io->read(lagoonMMRegistry());
    }
}

void TpPreferences::loadBrushCommands() {
    if (TpBrushManager* manager = TpBrushManager::instance()) {
        manager->initializeLibrary(preferenceFolder());
    }
}

void TpPreferences::loadBrushPresets() {
    if (TpBrushManager* manager = TpBrushManager::instance()) {
        manager->loadLegacyBrushPresets(preferenceFolder());
    }
}

void TpPreferences::loadColorPresets() {
    TpColorPresetsBase* presets = TpColorPresetsBase::instance();
    std::unique_ptr<TpColorPresetIOBase> io = TpColorPresetIOBase::create();
    // Both halves are needed, the presets and their file object, and either maker may be missing.
    if (presets != nullptr && io != nullptr) {
        io->setFolder(preferenceFolder());
        io->readPresets(*presets);
    }
}

// --- Saving --------------------------------------------------------------------------------------

void TpPreferences::savePreferences(Mutex& lock) {
    {
        // The braces limit the guard to the user preferences; the brush commands and colour
        // presets are written after it has gone.
        ScopedLock locked(lock);
        locked.lock();
        saveUserPreferences();
    }
    saveBrushCommands();
    saveColorPresets();
}

bool TpPreferences::saveUserPreferences() {
    omUserPreferenceIO io;
    // The write is not tried when the folder cannot be set, and either failure gives false.
    return io.setFolder(preferenceFolder()) && io.write(omUserPreference::registry(), false, 0);
}

bool TpPreferences::saveHotkeys() {
    TpHotkeyHandler::createInstance();
    TpHotkeyHandler* handler = TpHotkeyHandler::instance();
    std::unique_ptr<TpHotkeysIO> io = TpHotkeysIO::create();
    // With no handler or no file object there is nothing to write, which counts as success and not
    // as a failed save.
    if (handler == nullptr || io == nullptr) {
        return true;
    }
    return io->setFolder(preferenceFolder()) && io->writeHotkeys(*handler);
}

bool TpPreferences::saveMarkingMenus() {
    std::unique_ptr<TpLagoonMMIO> io = TpLagoonMMIO::create();
    if (io == nullptr) {
        return true;
    }
    return io->setFolder(preferenceFolder()) && io->write(lagoonMMRegistry(), false, 0);
}

void TpPreferences::saveBrushCommands() {
    if (TpBrushManager* manager = TpBrushManager::instance()) {
        manager->saveBrushCommands(preferenceFolder());
    }
}

void TpPreferences::saveColorPresets() {
    TpColorPresetsBase* presets = TpColorPresetsBase::instance();
    std::unique_ptr<TpColorPresetIOBase> io = TpColorPresetIOBase::create();
    if (presets != nullptr && io != nullptr) {
        io->setFolder(preferenceFolder());
        io->writePresets(*presets);
    }
}

// --- Resets --------------------------------------------------------------------------------------

void TpPreferences::resetLayerEditorPlacement() {
    // Called for its side effect, so the result is dropped: the placement preferences must be
    // registered before they can be reset by name.
    TpModelessDialogManager::instance();
    for (const char16_t* key : kLayerEditorPlacement) {
        omUserPreference::resetByName(key);
    }
}

void TpPreferences::resetPreferences(int flags) {
    // The flags are bits and may be combined: 9 (8 + 1) resets both lists and "Left Handed", while
    // 16 resets "Left Handed" alone.
    if (flags & kResetPreferences) {
        for (const char16_t* key : kResetByPreferencesFlag) {
            omUserPreference::resetByName(key);
        }
    }
    if (flags & kResetBrushSettings) {
        for (const char16_t* key : kResetByBrushFlag) {
            omUserPreference::resetByName(key);
        }
    }
    // "Left Handed" is kept out of the lists because two flags share it; testing both together
    // resets it once even for 24 (8 + 16).
    if (flags & (kResetPreferences | kResetHandedness)) {
        omUserPreference::resetByName(u"Left Handed");
    }
}
