// The application preferences: the order in which start-up reads and shutdown writes the preference
// files (through recording stand-ins of the hotkeys, marking menus, brushes and colour presets), the
// program's defaults, and which preferences each reset flag returns to their defaults.

#include "XML/Preferences.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Base/Thread/Mutex.h"
#include "Base/tests/TestText.h"
#include "Platform/LocaleManager.h"
#include "XML/PreferenceOwners/BrushManager.h"
#include "XML/PreferenceOwners/ColorPresets.h"
#include "XML/PreferenceOwners/HotkeyHandler.h"
#include "XML/PreferenceOwners/LagoonMMIO.h"
#include "XML/PreferenceOwners/ModelessDialogManager.h"
#include "XML/UserPreferences.h"

namespace {

using omString::IString;

// What the stand-ins were asked to do, in order, each with the folder its file object was placed in
// where it has one.
std::vector<std::string> g_events;
std::vector<std::string> g_folders;
// Set to the fixture's object in SetUp and cleared in TearDown. The recording brush manager is a
// function-local static that outlives every fixture, so it reaches the current preferences through
// this pointer and must test it for null.
TpPreferences* g_preferences = nullptr;

// "/a/b//" becomes "/a/b". The size test keeps a lone "/" as it is and keeps back() from being
// called on an empty string.
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// The folder without its closing slash, so that it compares equal to the fixture's folder string,
// which is built without one.
std::string folderOf(const omPersistentDataIO& io) {
    return withoutTrailingSlash(utf8(io.file().directory()));
}

class RecordingHotkeyHandler : public TpHotkeyHandler {
public:
    // Leaves an event but no folder, as the handler has no file object of its own.
    void resetToDefaults() override { g_events.push_back("hotkeys reset to defaults"); }
};

class RecordingHotkeysIO : public TpHotkeysIO {
public:
    // Only the file name is set here. A folder seen later in g_folders was therefore given to the
    // object by the code that asked for it.
    RecordingHotkeysIO() { setFileName(u"customizedHotkeys.xml"); }
    bool readHotkeys(TpHotkeyHandler&) override { return record("hotkeys read"); }
    bool writeHotkeys(TpHotkeyHandler&) override { return record("hotkeys written"); }

private:
    // The folder is taken at the moment of the read or write, so the object must have been placed
    // in its folder before that call.
    bool record(const char* event) {
        g_events.push_back(event);
        g_folders.push_back(folderOf(*this));
        return false;  // the caller ignores results
    }
};

class RecordingLagoonMMIO : public TpLagoonMMIO {
public:
    RecordingLagoonMMIO() { setFileName(u"LagoonMMDefinition.xml"); }
    bool read(omPersistentDataRegistry& registry) override {
        // Compares addresses: the caller has to pass the shared registry itself, and a copy with
        // equal contents would fail.
        EXPECT_EQ(&registry, &lagoonMMRegistry());
        return record("marking menus read");
    }
    bool write(const omPersistentDataRegistry& registry, bool onlyCategory, int) override {
        EXPECT_EQ(&registry, &lagoonMMRegistry());
        EXPECT_FALSE(onlyCategory);
        return record("marking menus written");
    }

private:
    bool record(const char* event) {
        g_events.push_back(event);
        g_folders.push_back(folderOf(*this));
        return false;
    }
};

class RecordingBrushManager : public TpBrushManager {
public:
    // Records the path just as it is handed over. The start-up test relies on this to tell a path
    // relative to the data folder from a full one.
    bool initializeLibrary(const omOS::Filename& folder) override {
        g_events.push_back("brush library started");
        g_folders.push_back(utf8(folder.path()));
        // The brush manager asks for the older brush-preset file during its start-up.
        if (g_preferences != nullptr) {
            // Calls back into the preferences object while its loadPreferences is still running,
            // which is why "older brush presets read" lands between the start of the brush library
            // and the reading of the colour presets.
            g_preferences->loadBrushPresets();
        }
        // The start-up test still expects the colour presets to be read after this result.
        return false;
    }
    void saveBrushCommands(const omOS::Filename& folder) override {
        g_events.push_back("brush commands written");
        g_folders.push_back(utf8(folder.path()));
    }
    void loadLegacyBrushPresets(const omOS::Filename& folder) override {
        g_events.push_back("older brush presets read");
        g_folders.push_back(utf8(folder.path()));
    }
};

// Adds nothing to its base: the colour preset reader and writer below ignore the presets passed to
// them, so an instance to hand out is enough.
class RecordingColorPresets : public TpColorPresetsBase {};

class RecordingColorPresetIO : public TpColorPresetIOBase {
public:
    RecordingColorPresetIO() { setFileName(u"colorPresets.xml"); }
    bool readPresets(TpColorPresetsBase&) override { return record("colour presets read"); }
    bool writePresets(TpColorPresetsBase&) override { return record("colour presets written"); }

private:
    bool record(const char* event) {
        g_events.push_back(event);
        g_folders.push_back(folderOf(*this));
        return false;
    }
};

// English, which needs no language library; the user preferences must be read by the time the
// language is chosen, so the stored choice notes what "Hide UI Restore Delay" holds then.
class RecordingLocaleManager : public omLocaleManager {
public:
    bool loadLanguageLibrary(const IString&) override { return false; }
    std::uint16_t storedLanguage() override {
        // Samples the preference at the moment the stored language is asked for. A value of 100
        // here shows that the user preference file had already been read, while 620 would mean
        // that the default was still in place.
        delayWhenLanguageChosen = omUserPreference::lookupInt(u"Hide UI Restore Delay");
        return 1033;
    }
    bool setStoredLanguage(std::uint16_t) override { return true; }
    IString languagesFolder() override { return IString(); }
    // The event "language applied" stands for this call, the one step of the language change that
    // is logged.
    void freeLanguageLibrary() override { g_events.push_back("language applied"); }

    // Starts at -1, which is neither the default 620 nor the 100 of the test file, so a language
    // choice that never asked for the stored language would be noticed.
    int delayWhenLanguageChosen = -1;
};

// Stays null until the application installer has run, so a test has to check it before use.
RecordingLocaleManager* g_localeManager = nullptr;

class RecordingDialogManager : public TpModelessDialogManager {
public:
    // The three layer editor preferences are registered in the constructor, with the defaults that
    // the placement test expects back. Constructing the manager is thus what makes them available
    // to that test, and the event shows how often it happens.
    RecordingDialogManager() {
        g_events.push_back("dialog manager made");
        omUserPreference::registerRect(u"Layers Editor Position", omPreferenceRect{10, 20, 30, 40});
        omUserPreference::registerPoint(u"Layers Editor Size", omPreferencePoint{200, 300});
        omUserPreference::registerInt(u"Layers Editor Dock Position", 2, 0);
    }
};

// The general preferences with their types and defaults, in their order of registration.
enum class Kind { Bool, Int, Float };
// One row of the table below. A double holds all three kinds, and every default in the table is
// exact in float as well as in double, so the tests can compare with == and need no tolerance.
struct Preference {
    const char16_t* key;
    Kind kind;
    double defaultValue;
    // With several bits, any one of them is enough: 8 | 16 is reset by flags 8, by flags 16 and by
    // 47, which contains 8 but not 16.
    int resetBits;  // the flag bits that reset it (0: never)
};
// This table drives the reset in SetUp, the check of the defaults and the check of the reset
// flags, so a preference missing from it is covered by none of them. An Int default must not be 7
// and a Float default must not be 2.5, the values that changeValue writes.
const Preference kPreferences[] = {
    {u"Left Handed", Kind::Bool, 0, 8 | 16},
    {u"Enable Rotate Canvas", Kind::Bool, 1, 8},
    {u"Pixel Preview", Kind::Bool, 0, 8},
    {u"Save Validation", Kind::Bool, 0, 8},
    {u"Hide UI Dynamically on Draw", Kind::Bool, 0, 8},
    {u"Hide UI Restore Delay", Kind::Int, 620, 0},
    {u"Enable Fast Swap Buffers", Kind::Bool, 1, 8},
    {u"Enable Brush Resize Opacity", Kind::Bool, 1, 1},
    {u"Enable Color Brightness Saturation", Kind::Bool, 1, 1},
    {u"Enable Color Brightness Only", Kind::Bool, 0, 1},
    {u"Enable Color Saturation Only", Kind::Bool, 0, 1},
    {u"Pen Pressure Multiplier", Kind::Float, 1.0, 8},
    {u"Stylus Tilt Start Angle", Kind::Float, 75, 0},
    {u"Stylus Tilt End Angle", Kind::Float, 45, 0},
    {u"Stylus Tilt To Squish Ratio", Kind::Float, 4, 0},
    {u"Create Backup File", Kind::Bool, 0, 8},
    {u"Incremental File Names", Kind::Bool, 1, 8},
    {u"Single Column Brush Palette", Kind::Bool, 0, 1},
    {u"Max Zoom Level", Kind::Float, 30, 0},
};

// Brings the three kinds to one type for comparison, with a bool as 1 or 0. The -1 after the
// switch is not reached for the three enumerators.
double valueOf(const Preference& preference) {
    switch (preference.kind) {
        case Kind::Bool:
            return omUserPreference::lookupBool(preference.key) ? 1 : 0;
        case Kind::Int:
            return omUserPreference::lookupInt(preference.key);
        case Kind::Float:
            return omUserPreference::lookupFloat(preference.key);
    }
    return -1;
}

// A value other than the default.
void changeValue(const Preference& preference) {
    // The lookups return references, so assigning to them changes the stored preference itself.
    switch (preference.kind) {
        case Kind::Bool:
            // The opposite of the default: a default of 1 gives false and a default of 0 gives
            // true.
            omUserPreference::lookupBool(preference.key) = preference.defaultValue == 0;
            break;
        case Kind::Int:
            omUserPreference::lookupInt(preference.key) = 7;
            break;
        case Kind::Float:
            // 2.5 is exact in binary and differs from the Float defaults 1, 75, 45, 4 and 30.
            omUserPreference::lookupFloat(preference.key) = 2.5f;
            break;
    }
}

class Preferences : public ::testing::Test {
protected:
    // Two kinds of maker are installed. The hotkey handler, brush manager and colour presets are
    // function-local statics, built on the first request and handed out by address again on later
    // ones. The three file objects are new on each request, and the test keeps no pointer to them.
    static void SetUpTestSuite() {
        TpHotkeyHandler::installMaker([]() -> TpHotkeyHandler* {
            static RecordingHotkeyHandler handler;
            return &handler;
        });
        TpHotkeysIO::installMaker([]() -> TpHotkeysIO* { return new RecordingHotkeysIO; });
        TpLagoonMMIO::installMaker([]() -> TpLagoonMMIO* { return new RecordingLagoonMMIO; });
        TpBrushManager::installMaker([]() -> TpBrushManager* {
            static RecordingBrushManager manager;
            return &manager;
        });
        TpColorPresetsBase::installMaker([]() -> TpColorPresetsBase* {
            static RecordingColorPresets presets;
            return &presets;
        });
        TpColorPresetIOBase::installMaker([]() -> TpColorPresetIOBase* { return new RecordingColorPresetIO; });
        // Installing means setting omLocaleManager::current. The pointer is also kept in
        // g_localeManager so that a test can read what the manager noted.
        omLocaleManager::applicationInstaller = [] {
            static RecordingLocaleManager manager;
            g_localeManager = &manager;
            omLocaleManager::current = &manager;
        };
    }
    static void TearDownTestSuite() {
        TpHotkeyHandler::installMaker(nullptr);
        TpHotkeyHandler::forgetInstance();
        TpHotkeysIO::installMaker(nullptr);
        TpLagoonMMIO::installMaker(nullptr);
        TpBrushManager::installMaker(nullptr);
        TpColorPresetsBase::installMaker(nullptr);
        TpColorPresetIOBase::installMaker(nullptr);
        TpModelessDialogManager::installMaker(nullptr);
        omLocaleManager::current = nullptr;
        omLocaleManager::applicationInstaller = nullptr;
    }

    void SetUp() override {
        const char* data = std::getenv("XDG_DATA_HOME");
        // Must stop the set-up here: building a std::string from a null pointer is undefined, and
        // the path made from it is deleted two lines later.
        ASSERT_NE(data, nullptr);
        folder = std::string(data) + "/" + utf8(TpPreferences::preferenceFolder().path());
        // Deletes the preference folder with everything in it before each test, so XDG_DATA_HOME
        // has to name a directory kept for tests. Without this step a file saved by one test would
        // be read by the next.
        std::filesystem::remove_all(folder);
        // The logs are emptied before the preferences object is made, so an event caused by its
        // constructor would show up in the lists that the tests compare.
        g_events.clear();
        g_folders.clear();
        preferences = std::make_unique<TpPreferences>();
        g_preferences = preferences.get();
        // Earlier tests of this program changed values: every test starts from the defaults.
        for (const Preference& preference : kPreferences) {
            // The values are reached through static functions and outlive the TpPreferences
            // object, so making a new object is not relied on to restore them.
            omUserPreference::resetByName(preference.key);
        }
    }
    void TearDown() override {
        // Cleared before the object is destroyed, so that the brush manager can never call through
        // a dangling pointer.
        g_preferences = nullptr;
        preferences.reset();
    }

    std::string userPreferenceFile() const { return folder + "/userPreferences.xml"; }
    // Takes complete XML lines with their line ends. The folder is created again because SetUp
    // removed it, and the temporary stream closes at the end of its statement, so the file is
    // complete before a test loads it.
    void writeUserPreferenceFile(const std::string& entries) const {
        std::filesystem::create_directories(folder);
        std::ofstream(userPreferenceFile()) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                            << "<userPreferences version=\"1.1\">\n"
                                            << entries << "</userPreferences>\n";
    }
    bool exists(const std::string& path) const { return std::ifstream(path).good(); }

    std::string folder;
    std::unique_ptr<TpPreferences> preferences;
};

TEST_F(Preferences, TheFolderAndTheEarlierVersionsFollowOneRule) {
    EXPECT_EQ(utf8(TpPreferences::preferenceFolder().path()), "Quillstead/Quillstead/9.0");
    std::vector<std::string> older;
    for (const omOS::Filename& earlier : TpPreferences::olderPreferenceFolders()) {
        older.push_back(utf8(earlier.path()));
    }
    // The vectors are compared element by element, so the order of the earlier folders counts as
    // well as their names.
    EXPECT_EQ(older, (std::vector<std::string>{"Halvoran/QuillStead Pro/8.0", "Halvoran/QuillStead Pro/8.7",
                                               "Halvoran/QuillStead Pro/2018"}));
}

TEST_F(Preferences, StartUpReadsEveryFileInItsOrderAndShutdownWritesThreeBack) {
    // 100 differs from the default 620, so the same number can prove two things: that the file was
    // read before the language was chosen, and that the save wrote the value it had read.
    writeUserPreferenceFile("  <int name=\"Hide UI Restore Delay\" value=\"100\" default=\"620\"/>\n");
    preferences->loadPreferences();

    EXPECT_EQ(g_events,
              (std::vector<std::string>{"language applied", "hotkeys reset to defaults", "hotkeys read",
                                        "marking menus read", "brush library started",
                                        "older brush presets read", "colour presets read"}));
    ASSERT_NE(g_localeManager, nullptr);
    EXPECT_EQ(g_localeManager->delayWhenLanguageChosen, 100) << "the user preferences come first";
    // Five folders for seven events: the language change and the hotkey reset record none. A wrong
    // count stops the test before the entries are indexed.
    ASSERT_EQ(g_folders.size(), 5u);
    EXPECT_EQ(g_folders[0], folder) << "hotkeys";
    EXPECT_EQ(g_folders[1], folder) << "marking menus";
    EXPECT_EQ(g_folders[2], "Quillstead/Quillstead/9.0") << "the brush library, below the data folder";
    EXPECT_EQ(g_folders[3], "Quillstead/Quillstead/9.0") << "the older brush presets";
    EXPECT_EQ(g_folders[4], folder) << "colour presets";

    g_events.clear();
    // Passed to the save unlocked. The thread below then shows that the save has left it free.
    Mutex lock;
    preferences->savePreferences(lock);
    EXPECT_EQ(g_events, (std::vector<std::string>{"brush commands written", "colour presets written"}))
        << "hotkeys and marking menus are written by their editors only";
    // The lock is tried from a second thread because a try from this one would prove nothing if
    // the mutex let its owner lock it twice.
    std::thread([&lock] {
        lock.lock();  // hangs when the save kept the lock
        lock.unlock();
    }).join();
    std::ifstream written(userPreferenceFile());
    const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<int name=\"Hide UI Restore Delay\" value=\"100\" default=\"620\"/>"),
              std::string::npos);
    // This preference was not in the file that was loaded, so finding it shows that the save
    // writes more than the entries it had read.
    EXPECT_NE(text.find("name=\"Max Zoom Level\""), std::string::npos);

    g_events.clear();
    preferences->saveHotkeys();
    preferences->saveMarkingMenus();
    EXPECT_EQ(g_events, (std::vector<std::string>{"hotkeys written", "marking menus written"}));
}

TEST_F(Preferences, AFirstStartHasTheDefaultsAndItsFirstSaveMakesTheFiles) {
    // SetUp has removed the folder, so this load finds no file and every preference in the table
    // has to keep its default.
    preferences->loadPreferences();
    for (const Preference& preference : kPreferences) {
        EXPECT_EQ(valueOf(preference), preference.defaultValue) << utf8(preference.key);
    }
    // Loading alone must not create the file, otherwise the check after the save would prove
    // nothing.
    EXPECT_FALSE(exists(userPreferenceFile()));

    g_events.clear();
    Mutex lock;
    preferences->savePreferences(lock);
    EXPECT_TRUE(exists(userPreferenceFile()));
    EXPECT_EQ(g_events, (std::vector<std::string>{"brush commands written", "colour presets written"}));
}

TEST_F(Preferences, ResetsFollowTheirFlagBits) {
    // 0, 2 and 4 match no row of the table. 1 | 16 resets the rows with bit 1 and also "Left
    // Handed". 47 is 32 + 8 + 4 + 2 + 1, so it lacks 16 but still reaches "Left Handed" through 8.
    // 0x7fffffff sets every bit but the sign, and rows with resetBits 0 must keep their changed
    // value even then.
    for (const int flags : {0, 1, 2, 4, 8, 16, 1 | 16, 47, 0x7fffffff}) {
        for (const Preference& preference : kPreferences) {
            // All values are changed again in each round, so a reset made for earlier flags cannot
            // pass for one made by these.
            changeValue(preference);
        }
        preferences->resetPreferences(flags);
        for (const Preference& preference : kPreferences) {
            const bool reset = (preference.resetBits & flags) != 0;
            // Checks both directions: a preference that should have been reset and was not fails,
            // and so does one that was reset without its bit.
            EXPECT_EQ(valueOf(preference) == preference.defaultValue, reset)
                << "flags " << flags << ": " << utf8(preference.key);
        }
    }
}

TEST_F(Preferences, AZoomLevelFromTheFileSurvivesStartUpAndEveryReset) {
    writeUserPreferenceFile("  <float name=\"Max Zoom Level\" value=\"64.000000\" default=\"30.000000\"/>\n");
    preferences->loadPreferences();
    EXPECT_EQ(omUserPreference::lookupFloat(u"Max Zoom Level"), 64.0f);
    // The value is not set again between the rounds, so 64 has to survive all four resets in a
    // row.
    for (const int flags : {1, 8, 16, 0x7fffffff}) {
        preferences->resetPreferences(flags);
        EXPECT_EQ(omUserPreference::lookupFloat(u"Max Zoom Level"), 64.0f) << flags;
    }
}

TEST_F(Preferences, TheLayerEditorPlacementReturnsToItsDefaults) {
    // Counts the calls of the maker, not the managers built. It is static so that the lambda can
    // use it without a capture.
    static int made = 0;
    TpModelessDialogManager::installMaker([]() -> TpModelessDialogManager* {
        static RecordingDialogManager manager;
        ++made;
        return &manager;
    });
    // The first call builds the static manager, whose constructor registers the three preferences.
    // The lookups below depend on that.
    preferences->resetLayerEditorPlacement();
    EXPECT_EQ(g_events, std::vector<std::string>{"dialog manager made"});
    omUserPreference::lookupRect(u"Layers Editor Position") = omPreferenceRect{1, 2, 3, 4};
    omUserPreference::lookupPoint(u"Layers Editor Size") = omPreferencePoint{5, 6};
    omUserPreference::lookupInt(u"Layers Editor Dock Position") = 9;

    // The maker runs a second time but returns the manager that already exists, so made is 2 while
    // the log still has one event. Nothing is registered again, and the return to the defaults has
    // to come from the reset itself.
    preferences->resetLayerEditorPlacement();
    EXPECT_EQ(made, 2);
    EXPECT_EQ(g_events.size(), 1u) << "made once";
    EXPECT_EQ(omUserPreference::lookupRect(u"Layers Editor Position"), (omPreferenceRect{10, 20, 30, 40}));
    EXPECT_EQ(omUserPreference::lookupPoint(u"Layers Editor Size"), (omPreferencePoint{200, 300}));
    EXPECT_EQ(omUserPreference::lookupInt(u"Layers Editor Dock Position"), 2);
}

}  // namespace
