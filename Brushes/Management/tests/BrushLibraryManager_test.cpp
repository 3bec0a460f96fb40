// The brush manager over real library files: start-up with and without a user library, a damaged user
// library, command numbers across restarts, the command translations, and icons and textures.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "../../Database/tests/ComposedSetsFixture.h"
#include "Brushes/Management/BrushCmdsIO.h"
#include "Brushes/Management/BrushCommandMap.h"
#include "Brushes/Management/BrushLibraryManager.h"
#include "Brushes/Management/BrushManagerServices.h"
#include "Brushes/Management/CommandItemTable.h"
#include "Image/Memory/KVMemoryImg.h"

using namespace brushtest;
using omString::IString;

namespace {

// The command item table as menus would hold it.
class RecordingItems : public TpCommandItemRegistry {
public:
    // Registering an id again replaces the earlier item, so the map's size counts distinct ids and
    // not calls.
    void registerCommandItem(const TpBrushCommandInfo& item) override { items[item.id] = item; }
    void unregisterCommandItem(std::int32_t id) override { items.erase(id); }
    std::map<std::int32_t, TpBrushCommandInfo> items;
};

// Stands in for the import of older presets: it counts the calls and, when it completes, writes
// the setting by which later starts know that the import is done.
class CountingMigration : public TpLegacyBrushMigration {
public:
    // The presets file is reported as present in each case, so whether an import runs depends on
    // the state of the user library alone.
    bool presetsFileExists(const IString&) override { return true; }
    void loadPresets(const IString&) override { ++loads; }
    void migrate(BrushPresetDatabase& library, const IString&) override {
        ++migrations;
        // The import needs an open user library. A failed ASSERT returns from this method, so the
        // null pointer is not used below.
        ASSERT_NE(library.userLibrary(), nullptr);
        if (completes) {
            library.userLibrary()->configurations().setValue(kLegacyMigrationSetting, kLegacyMigrationDone, 3);
        }
    }
    void clearPresets() override { ++clears; }
    bool completes = true;  // false: the process ends before the import commits
    int loads = 0;
    int migrations = 0;
    int clears = 0;
};

// Builds a picture of one value throughout. Alpha applies to the fourth channel of a four-channel
// picture and is ignored for other channel counts.
om::RefPtr<ilKVMemoryImg> image(int width, int height, int channels, std::uint8_t value, std::uint8_t alpha = 255) {
    om::RefPtr<ilKVMemoryImg> made(new ilKVMemoryImg(width, height, 1, channels, ilUChar, ilInterleaved));
    EXPECT_EQ(made->validate(), 0);
    auto* p = static_cast<std::uint8_t*>(made->pixelData);
    for (int i = 0; i < width * height; ++i) {
        for (int c = 0; c < channels; ++c) {
            // Channels lie next to each other, so channel c of pixel i is at i * channels + c: the
            // alpha of the second pixel of a four-channel picture is byte 7.
            p[i * channels + c] = (channels == 4 && c == 3) ? alpha : value;
        }
    }
    return made;
}

// Gives the size as text, width x height x channels, so a missing picture compares as none and
// fails the check instead of crashing the test.
std::string sizeOf(ilImage* picture) {
    if (picture == nullptr) {
        return "none";
    }
    picture->validate();
    return std::to_string(picture->size.x) + "x" + std::to_string(picture->size.y) + "x" +
           std::to_string(picture->size.c);
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A program folder with a factory library (two sets, a factory icon and texture) and a preference
// folder below the application-data folder, both emptied first.
class ManagerTest : public ::testing::Test {
protected:
    // The order matters: the module is initialized before any library object exists, and the
    // shared command map is emptied so that numbers start at 10000. The factory library is
    // finished before its bytes are kept for comparison.
    void SetUp() override {
        BrushPresetDatabase::initializeModule(&countingIds, nullptr);
        TpBrushCommandMap::instance().clear();
        TpCommandItemRegistry::install(&items);
        std::filesystem::create_directories(program.path() + "/Presets");
        factoryFile = program.path() + "/Presets/brushes_noCopic.sqlite3";
        // Media type 10 makes b1 a flood fill brush, and the personalized name gives SetB a
        // display name that differs from its localized one. Both are relied on by the tests below.
        makeLibraryFile(factoryFile, 103,
                        "BEGIN;" + factorySql({{"SetA", 1, {"a1", "a2", "a3"}}, {"SetB", 2, {"b1"}}}) +
                            "UPDATE Brush SET mediaType=10 WHERE id='b1';"
                            "UPDATE BrushSet SET personalizedName='Mine' WHERE uuid='SetB';COMMIT;");
        {
            // The block closes and destroys this library before the file is read as bytes and
            // before a manager opens it.
            BrushPresetDatabase factory;
            ASSERT_TRUE(factory.open(u16(factoryFile), IString()));
            ASSERT_TRUE(factory.loadImages());
            IString iconId(u"palette_custombrush");
            // An icon is stored as a pair, the normal picture and one of double size. The id is
            // the palette icon name that b1's media type leads to.
            ASSERT_TRUE(factory.addIcon(image(4, 4, 4, 9).get(), image(8, 8, 4, 9).get(), iconId, u"Custom", false, 0));
            IString textureId(u"Paper");
            // Stored with image type 2 and kinds 3. The texture test depends on both: a request
            // for kinds 2 is contained in 3 and can reuse it.
            ASSERT_TRUE(factory.addTexture(image(4, 4, 1, 100).get(), textureId, 2, 3, u"Paper", false));
            factory.close();
        }
        TpBrushLibraryManager::setProgramFolder(u16(program.path()));
        preferences = std::string("qs-brushmgr-tests/") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Used just to turn the relative preference folder into its absolute path, so that the
        // test and the manager mean the same place.
        TpBrushCmdsIO placement;
        ASSERT_TRUE(placement.setFolder(omOS::Filename(u16(preferences))));
        userFolder = u8(placement.file().directory());
        std::filesystem::remove_all(userFolder);
        std::filesystem::create_directories(userFolder);
        // Kept after the last change to the file. Tests compare against it to show that managers
        // leave the factory library untouched.
        factoryBytes = readAll(factoryFile);
    }
    // The installed registry points at a member of this fixture, and the command map belongs to
    // the whole process, so both are cleared before the next test. The module is released last,
    // after everything that uses libraries.
    void TearDown() override {
        TpCommandItemRegistry::install(nullptr);
        TpLegacyBrushMigration::install(nullptr);
        TpBrushLibraryManager::setProgramFolder(IString());
        TpBrushCommandMap::instance().clear();
        std::filesystem::remove_all(userFolder);
        BrushPresetDatabase::releaseModule();
    }

    // Each call is one more start over the same files. The shared command map is not cleared here,
    // so a test that wants to imitate a new process has to clear it itself.
    std::unique_ptr<TpBrushLibraryManager> start() {
        auto manager = std::make_unique<TpBrushLibraryManager>();
        EXPECT_TRUE(manager->initializeLibrary(omOS::Filename(u16(preferences))));
        return manager;
    }

    // Command numbers of every set brush, by brush id.
    static std::map<std::string, std::uint32_t> numbers(TpBrushLibraryManager& manager) {
        std::map<std::string, std::uint32_t> byId;
        std::vector<BrushSetEntry> sets;
        EXPECT_TRUE(manager.brushSetList(sets));
        for (const BrushSetEntry& set : sets) {
            for (const BrushCommandItem& item : set.items) {
                byId[u8(TpBrushCommandMap::instance().brushForCommand(std::uint32_t(item.command)))] =
                    std::uint32_t(item.command);
            }
        }
        return byId;
    }

    TempFolder program;
    std::string factoryFile;
    std::string factoryBytes;
    std::string preferences;
    std::string userFolder;
    RecordingItems items;
};

TEST_F(ManagerTest, WithoutFactoryLibraryTheCommandFileIsStillRead) {
    std::ofstream(userFolder + "/brushCmds.xml")
        << "<?xml version=\"1.0\"?><commands version=\"1.0\"><command brushId=\"a1\" cmdId=\"10007\"/></commands>";
    std::filesystem::remove(factoryFile);
    TpBrushLibraryManager manager;
    // Start-up fails without the factory library, yet the pair from the command file is in the map
    // afterwards, so the numbers survive a start that could not show any brush.
    EXPECT_FALSE(manager.initializeLibrary(omOS::Filename(u16(preferences))));
    EXPECT_EQ(u8(TpBrushCommandMap::instance().brushForCommand(10007)), "a1");
    // With no library open, queries answer with neutral values, such as 0, an empty text, -1 or no
    // picture.
    EXPECT_EQ(manager.brushSetCount(), 0u);
    EXPECT_EQ(u8(manager.brushSetDisplayName(0)), "");
    EXPECT_EQ(manager.setIndexOfCommand(10007), -1);
    EXPECT_FALSE(manager.brushIconForCommand(10007, 1.0f, false, nullptr));
    EXPECT_EQ(u8(manager.addTexture(image(2, 2, 4, 1).get(), u"X", 2, 1, false)), "");
    // Closing must work on a manager that opened nothing, and again on one already closed.
    manager.close();
    manager.close();
    EXPECT_TRUE(items.items.empty());
}

TEST_F(ManagerTest, FirstStartMakesUserLibraryAndMigratesOnce) {
    CountingMigration migration;
    TpLegacyBrushMigration::install(&migration);
    // One pair names a brush of the factory library and the other an id that no library has. Only
    // the first may get an item.
    std::ofstream(userFolder + "/brushCmds.xml")
        << "<?xml version=\"1.0\"?><commands version=\"1.0\"><command brushId=\"a2\" cmdId=\"10005\"/>"
           "<command brushId=\"gone\" cmdId=\"10006\"/></commands>";
    {
        auto manager = start();
        EXPECT_TRUE(std::filesystem::exists(userFolder + "/UserBrushes_v103.sqlite3"));
        EXPECT_FALSE(manager->noUserLibrary());
        EXPECT_EQ(manager->brushSetCount(), 2u);
        EXPECT_EQ(manager->totalBrushCount(), 4u);
        EXPECT_EQ(u8(manager->brushSetDisplayName(0)), "SetA name");  // no personalized name: localized name
        EXPECT_EQ(u8(manager->brushSetDisplayName(1)), "Mine");
        // The uuid is found in any letter case, and the answer carries the stored spelling.
        EXPECT_EQ(u8(manager->brushSetByUuid(u"setb")->uuid), "SetB");
        // Start-up registers the command file's pairs whose brush exists, with no icon.
        ASSERT_EQ(items.items.size(), 1u);
        EXPECT_EQ(u8(items.items.at(10005).name), "a2");
        EXPECT_EQ(u8(items.items.at(10005).icon), "");
        manager->close();
    }
    // One start loads the older presets, imports them and clears them, each exactly once.
    EXPECT_EQ(migration.loads, 1);
    EXPECT_EQ(migration.migrations, 1);
    EXPECT_EQ(migration.clears, 1);
    start()->close();  // the user library exists now
    EXPECT_EQ(migration.migrations, 1);
    EXPECT_EQ(readAll(factoryFile), factoryBytes);
}

TEST_F(ManagerTest, AMigrationCutShortIsRedoneUntilItCompletes) {
    CountingMigration migration;
    TpLegacyBrushMigration::install(&migration);
    migration.completes = false;
    // The first start leaves a user library file behind but no completed import, so the mere
    // existence of the file must not count as done.
    start()->close();
    ASSERT_TRUE(std::filesystem::exists(userFolder + "/UserBrushes_v103.sqlite3"));
    start()->close();
    EXPECT_EQ(migration.migrations, 2);
    migration.completes = true;
    start()->close();
    // The third import completes and writes the setting, so the start after it leaves the count at
    // 3.
    EXPECT_EQ(migration.migrations, 3);
    start()->close();
    EXPECT_EQ(migration.migrations, 3);
    // A user library from before the setting existed counts as migrated.
    execSql(userFolder + "/UserBrushes_v103.sqlite3", "DELETE FROM Configurations WHERE Name='LegacyBrushMigration'");
    // A missing setting counts as migrated, whereas the cut-short import above was repeated. The
    // unfinished state must therefore be told apart from a missing entry.
    start()->close();
    EXPECT_EQ(migration.migrations, 3);
}

TEST_F(ManagerTest, ExistingUserLibraryIsComposedWithTheFactorySets) {
    {
        auto manager = start();
        // The set goes into the user library. After the restart it stands behind the two factory
        // sets, while the factory file keeps its bytes.
        ASSERT_TRUE(manager->library()->addBrushSet(u"Own", u"My own", u"SetU", -1, -1));
        manager->close();
    }
    auto manager = start();
    ASSERT_EQ(manager->brushSetCount(), 3u);
    EXPECT_EQ(u8(manager->brushSetDisplayName(2)), "My own");
    EXPECT_EQ(readAll(factoryFile), factoryBytes);
}

TEST_F(ManagerTest, DamagedUserLibraryIsSetAsideAndReplaced) {
    const std::string userFile = userFolder + "/UserBrushes_v103.sqlite3";
    // This is not a database: an SQLite file begins with a fixed header text, which these bytes
    // lack.
    const std::string garbage(8192, 'x');
    std::ofstream(userFile, std::ios::binary) << garbage;
    auto manager = start();
    EXPECT_EQ(manager->brushSetCount(), 2u);
    // The damaged file is renamed, not deleted. Exactly one such file may exist, and it must hold
    // the old bytes unchanged.
    std::vector<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(userFolder)) {
        if (entry.path().filename().string().find(".damaged-") != std::string::npos) {
            aside.push_back(entry.path().string());
        }
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readAll(aside[0]), garbage);
    // A new library stands under the old name with the schema version of the factory file.
    EXPECT_EQ(queryOne(userFile, "PRAGMA user_version"), "103");
    // The fresh library takes edits.
    EXPECT_TRUE(manager->library()->addBrushSet(u"Own", u"", u"SetU", -1, -1));
    manager->close();
    EXPECT_EQ(readAll(factoryFile), factoryBytes);
}

TEST_F(ManagerTest, CommandNumbersAreUniqueAndStableAcrossRestarts) {
    std::map<std::string, std::uint32_t> first;
    {
        auto manager = start();
        // Registration hands out the numbers, so it has to come before they are read and saved.
        manager->registerBrushCommands();
        first = numbers(*manager);
        manager->saveBrushCommands(omOS::Filename(u16(preferences)));
        manager->close();
    }
    // Four entries for four brushes: a shared number would have merged two of them.
    ASSERT_EQ(first.size(), 4u);
    std::set<std::uint32_t> distinct;
    for (const auto& [id, number] : first) {
        EXPECT_GE(number, TpBrushCommandMap::kFirstCommand) << id;
        distinct.insert(number);
        ASSERT_TRUE(items.items.count(std::int32_t(number))) << id;
        EXPECT_EQ(u8(items.items.at(std::int32_t(number)).icon), "db_img");
    }
    EXPECT_EQ(distinct.size(), first.size());

    // Clearing the map and the items imitates a new process, in which the command file is the one
    // source of the old numbers.
    TpBrushCommandMap::instance().clear();
    TpBrushCommandMap::instance().commandForBrush(u"someone else");  // would take 10000 if the file were lost
    items.items.clear();
    auto manager = start();
    // The file gives a1 the number 10000 again, although another id holds it by now. The number
    // then leads to the id added later, so a1 is found under its old number.
    EXPECT_EQ(numbers(*manager), first);
    EXPECT_EQ(items.items.size(), 4u);  // from the command file at start-up
}

TEST_F(ManagerTest, TranslatesBetweenCommandsBrushesAndSets) {
    auto manager = start();
    const auto n = numbers(*manager);
    // The expected set and brush positions follow from SetUp: a1, a2 and a3 in set 0, and b1 in
    // set 1.
    EXPECT_EQ(manager->setIndexOfCommand(n.at("b1")), 1);
    EXPECT_EQ(manager->setIndexOfCommand(99999), -1);
    EXPECT_TRUE(manager->isBrushCommand(n.at("a1")));
    EXPECT_FALSE(manager->hasBrushForCommand(99999));
    EXPECT_TRUE(manager->isFloodFillCommand(n.at("b1")));
    EXPECT_FALSE(manager->isFloodFillCommand(n.at("a1")));
    EXPECT_EQ(manager->commandOfBrushAt(0, 2), n.at("a3"));
    // One past the last brush gives 0, which is not the number of any brush in the sets.
    EXPECT_EQ(manager->commandOfBrushAt(0, 3), 0u);
    EXPECT_EQ(manager->firstBrushCommand(), n.at("a1"));
    EXPECT_TRUE(TpBrushLibraryManager::isReservedBrushCommand(25));
    EXPECT_FALSE(TpBrushLibraryManager::isReservedBrushCommand(26));

    // The successor is the brush to choose when this one goes away; a removedSet of -1 means that
    // no whole set goes. The next brush of the set comes first, as a1 gives a2, then the one
    // before, as a3 gives a2. If the set is removed or has no other brush, the neighbouring set
    // answers: a2 gives b1, and b1 gives a3.
    struct Case {
        const char* brush;
        int removedSet;
        const char* successor;
    };
    for (const Case& c : {Case{"a1", -1, "a2"}, Case{"a3", -1, "a2"}, Case{"a2", 0, "b1"}, Case{"b1", -1, "a3"},
                          Case{"b1", 1, "a3"}}) {
        EXPECT_EQ(manager->neighbourBrushCommand(n.at(c.brush), c.removedSet), n.at(c.successor))
            << c.brush << " " << c.removedSet;
    }
    // The current set is chosen by its localized name. The display name of this set is Mine.
    manager->setCurrentBrushSet(u"SetB name");
    std::vector<std::uint32_t> current;
    manager->currentSetCommands(current);
    EXPECT_EQ(current, std::vector<std::uint32_t>{n.at("b1")});
    EXPECT_TRUE(manager->isCommandInCurrentSet(n.at("b1")));
    EXPECT_FALSE(manager->isCommandInCurrentSet(n.at("a1")));
    EXPECT_TRUE(manager->isCurrentBrushSet(1));
}

TEST_F(ManagerTest, CommandItemsFollowTheMenuTableAndTheOpenLibrary) {
    auto manager = start();
    const auto n = numbers(*manager);
    // Static because the lookup below has no capture, as a plain function needs.
    static std::uint32_t remappedNumber = 0;
    remappedNumber = n.at("a1");
    TpCommandItemTable::installBrushCommandLookup([](std::uint32_t number, std::uint32_t& id) {
        if (number != remappedNumber) {
            return false;
        }
        id = 777;
        return true;
    });
    manager->registerBrushCommands();
    // The brush is registered under the id the lookup gave, and not a second time under its own
    // number.
    EXPECT_TRUE(items.items.count(777));
    EXPECT_FALSE(items.items.count(std::int32_t(n.at("a1"))));
    const std::size_t before = items.items.size();

    // A library without brushes does not replace the open one.
    TempFolder other;
    const std::string empty = other.file("empty.sqlite3");
    // The file is a valid library but has no sets. It must be refused before the open library is
    // closed, so sets and items stay as they were.
    makeLibraryFile(empty, 103, factorySql({}));
    EXPECT_FALSE(manager->openLibrary(u16(empty), IString(), true));
    EXPECT_EQ(manager->brushSetCount(), 2u);
    EXPECT_EQ(items.items.size(), before);

    // Another library: the old brushes' items go, the new ones' come.
    const std::string next = other.file("next.sqlite3");
    makeLibraryFile(next, 103, "BEGIN;" + factorySql({{"SetN", 1, {"a1", "n1"}}}) + "COMMIT;");
    ASSERT_TRUE(manager->openLibrary(u16(next), IString(), true));
    // Taken out after the new library is open, because registering its brushes still has to go
    // through the lookup.
    TpCommandItemTable::installBrushCommandLookup(nullptr);
    EXPECT_TRUE(manager->noUserLibrary());
    std::set<std::int32_t> ids;
    for (const auto& [id, item] : items.items) {
        ids.insert(id);
    }
    // The id a1 also exists in the new library and keeps its number, since the map goes by id, so
    // the lookup leads it to 777 again. The items of a2, a3 and b1 are gone, and n1 has one under
    // its own number.
    EXPECT_EQ(ids, (std::set<std::int32_t>{777, std::int32_t(numbers(*manager).at("n1"))}));
}

TEST_F(ManagerTest, IconsComeAtEveryDisplayScale) {
    auto manager = start();
    // The two pictures carry different values, 50 and 60, so a scaled result shows which of them
    // it was made from.
    const IString id = manager->addIcon(image(4, 4, 4, 50).get(), image(8, 8, 4, 60).get(), u"Mine", false);
    ASSERT_FALSE(id.isEmpty());
    for (const auto& [scale, size] : std::vector<std::pair<float, std::string>>{
             {1.0f, "4x4x4"}, {1.5f, "6x6x4"}, {2.0f, "8x8x4"}}) {
        EXPECT_EQ(sizeOf(manager->iconImage(id, scale, false).get()), size) << scale;
    }
    // 1.5 comes from the double-resolution image.
    auto scaled = manager->iconImage(id, 1.5f, false);
    EXPECT_EQ(static_cast<const std::uint8_t*>(static_cast<ilKVMemoryImg*>(scaled.get())->pixelData)[0], 60);

    // A brush without its own icon shows the palette icon of its media type; a brush in no set none.
    const auto n = numbers(*manager);
    EXPECT_EQ(u8(TpBrushLibraryManager::paletteIconName(*manager->brushForCommand(n.at("b1")))),
              "palette_custombrush");
    for (const auto& [scale, size] : std::vector<std::pair<float, std::string>>{
             {1.0f, "4x4x4"}, {1.5f, "6x6x4"}, {2.0f, "8x8x4"}}) {
        EXPECT_EQ(sizeOf(manager->brushIconForCommand(n.at("b1"), scale, false, nullptr).get()), size) << scale;
    }
    // With false the brushes stay in the library, so b1 still answers to its number but no longer
    // belongs to a set.
    ASSERT_TRUE(manager->library()->deleteBrushSet(1, false));
    EXPECT_TRUE(manager->hasBrushForCommand(n.at("b1")));
    EXPECT_FALSE(manager->brushIconForCommand(n.at("b1"), 1.0f, false, nullptr));
}

TEST_F(ManagerTest, IconsAreAddedListedRenamedAndDeleted) {
    auto manager = start();
    const IString one = manager->addIcon(image(4, 4, 4, 1).get(), image(8, 8, 4, 1).get(), u"Same", false);
    const IString two = manager->addIcon(image(4, 4, 4, 2).get(), image(8, 8, 4, 2).get(), u"Same", false);
    ASSERT_FALSE(one.isEmpty());
    EXPECT_NE(u8(one), u8(two));  // a name another icon has still gets a new id
    EXPECT_TRUE(manager->hasIcon(one));
    EXPECT_FALSE(manager->isBuiltInIcon(one));
    // Icon ids are compared in any letter case, as the factory icon was stored in small letters.
    EXPECT_TRUE(manager->isBuiltInIcon(u"PALETTE_CUSTOMBRUSH"));

    std::vector<IString> ids, names;
    // With true the list holds only the built-in icons, here one. With false the two added above
    // come on top, three in all.
    manager->iconList(ids, names, true);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(u8(ids[0]), "palette_custombrush");
    manager->iconList(ids, names, false);
    EXPECT_EQ(ids.size(), 3u);

    EXPECT_TRUE(manager->renameIcon(one, u"Renamed"));
    EXPECT_EQ(u8(manager->iconPersonalizedName(one)), "Renamed");
    EXPECT_TRUE(manager->deleteIcon(two));
    EXPECT_FALSE(manager->hasIcon(two));
    manager->close();

    // A new manager reads the files again, so the new name and the deletion must have been stored
    // and not just held in memory.
    auto again = start();
    EXPECT_EQ(u8(again->iconPersonalizedName(one)), "Renamed");
    EXPECT_FALSE(again->hasIcon(two));
}

TEST_F(ManagerTest, TexturesAreReusedListedRenamedAndDeleted) {
    auto manager = start();
    // Same image type, kinds contained: reused, nothing added.
    EXPECT_EQ(u8(manager->addTexture(image(4, 4, 4, 1).get(), u"paper", 2, 2, false)), "paper");
    EXPECT_EQ(manager->library()->textureCount(true), 1u);
    // Another image type: a new texture under a generated id.
    const IString shape = manager->addTexture(image(4, 4, 4, 1).get(), u"Paper", 1, 2, false);
    ASSERT_FALSE(shape.isEmpty());
    EXPECT_NE(u8(shape), "Paper");
    EXPECT_EQ(manager->textureImageType(shape), 1);
    // A name the library lacks is kept.
    EXPECT_EQ(u8(manager->addTexture(image(4, 4, 4, 1).get(), u"Grain", 2, 1, false)), "Grain");
    // The factory's Paper, the one with the generated id and Grain.
    EXPECT_EQ(manager->library()->textureCount(true), 3u);

    std::vector<IString> ids, names;
    manager->textureList(ids, names, 2);  // the library's own rows only
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(u8(ids[0]), "Paper");
    // The stored picture had one channel, yet it comes back with four, so callers can count on one
    // pixel layout here.
    EXPECT_EQ(sizeOf(manager->textureImage(u"Paper", false).get()), "4x4x4");

    EXPECT_TRUE(manager->renameTexture(u"Grain", u"Coarse"));
    EXPECT_EQ(u8(manager->texturePersonalizedName(u"grain")), "Coarse");
    EXPECT_TRUE(manager->deleteTexture(shape));
    // Type 0 is the answer for a texture that does not exist.
    EXPECT_EQ(manager->textureImageType(shape), 0);
}

TEST(BrushIconImages, GreyAndAlphaConversions) {
    om::RefPtr<ilKVMemoryImg> grey = image(2, 2, 4, 80);
    EXPECT_TRUE(isGreyOpaque(grey.get()));
    // Byte 7 is the alpha of the second pixel. At 254 the picture is still grey but no longer
    // fully opaque, so a single pixel is enough to fail the test.
    static_cast<std::uint8_t*>(grey->pixelData)[7] = 254;
    EXPECT_FALSE(isGreyOpaque(grey.get()));
    EXPECT_TRUE(isGreyOpaque(image(2, 2, 1, 80).get()));
    EXPECT_FALSE(isGreyOpaque(nullptr));
    // Two channels are neither a grey nor a four-channel picture, so one function says no and the
    // other gives no picture.
    om::RefPtr<ilKVMemoryImg> twoChannels(new ilKVMemoryImg(2, 2, 1, 2, ilUChar, ilInterleaved));
    EXPECT_FALSE(isGreyOpaque(twoChannels.get()));
    EXPECT_FALSE(alphaToGrey(twoChannels.get()));

    // The alpha of 200 is copied into all four channels, alpha included, and the grey value 10 is
    // dropped.
    om::RefPtr<ilImage> alpha = alphaToGrey(image(1, 1, 4, 10, 200).get());
    const auto* p = static_cast<const std::uint8_t*>(static_cast<ilKVMemoryImg*>(alpha.get())->pixelData);
    EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{200, 200, 200, 200}));
}

}  // namespace
