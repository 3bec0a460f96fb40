// The migration of the older brushes into the library: a first start with an older file of 300
// brushes in 10 groups, a second start, a damaged older file, the conversion of single brushes, the
// migration library's name, and an import that fails.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <set>

#include "../../Database/tests/ComposedSetsFixture.h"
#include "../../Database/tests/KillHarness.h"
#include "BrushXmlTestSupport.h"
#include "Brushes/Management/BrushCmdsIO.h"
#include "Brushes/Management/BrushCommandMap.h"
#include "Brushes/Management/BrushLibraryManager.h"
#include "Brushes/Management/LegacyBrushMigration.h"
#include "Brushes/Management/LegacyBrushPresets.h"

using namespace brushtest;
using omString::IString;

namespace {

// The position is the group's number in the file: group g holds brushes 30g to 30g + 29, so Basic
// has the three built-in brushes and Synthetic Paint has brush 31.
const char* const kGroups[] = {"Basic", "Synthetic Paint", "Traditional", "Texture", "Shape",
                               "Splatter", "Smudge", "Glow Brush", "Colorless Blender", "My Own"};
// Handed out in turn by k modulo 6, so brush 31 is a pen and brush 4 a marker.
const char* const kMedia[] = {"pencil", "pen", "brush", "airbrush", "marker", "inkingPen"};

// The older id of brush k: the user's own numbers, but three built-in brushes.
int olderId(int k) {
    switch (k) {
        case 2: return 102;
        case 3: return 150;
        case 4: return 166;
        default: return 10000 + k;
    }
}

// Brushes 1, 31 and 61 have names that differ only in case and lie in three different groups, so
// the migration has to tell them apart while still showing each under its older name.
std::string olderName(int k) {
    switch (k) {
        case 1: return "Pencil";
        case 31: return "pencil";
        case 61: return "PENCIL";
        default: {
            char name[16];
            std::snprintf(name, sizeof name, "Brush %03d", k);
            return name;
        }
    }
}

// 300 brushes in 10 groups of 30; every third brush uses one of five shared textures, brush 5 one that
// does not exist.
std::string olderFile() {
    std::string xml = "<?xml version=\"1.0\"?>\n<brushPresets version=\"1.4\">\n<groups>\n";
    for (int g = 0; g < 10; ++g) {
        xml += std::string("<group name=\"") + kGroups[g] + "\" displayName=\"Shown " + kGroups[g] + "\">\n";
        for (int i = 0; i < 30; ++i) {
            // Brush 31, for example, is the second of the second group: maximum radius 41,
            // rotation jitter 31, command id 10031 and no texture, since 31 is not a multiple of
            // 3.
            const int k = g * 30 + i;
            xml += "<brush name=\"" + olderName(k) + "\">";
            xml += "<brushParameters minRadius=\"2\" maxRadius=\"" + std::to_string(10 + k) + "\" angle=\"30\"/>";
            // The rotation jitter equals the brush's number, which lets the tests recognise a
            // brush after its id has changed.
            xml += "<strokeParameters spacingBias=\"0.2\" rotationJitter=\"" + std::to_string(k) + "\" minStrokeOpacity=\"0.25\" maxStrokeOpacity=\"0.75\"/>";
            xml += std::string("<mediaType value=\"") + kMedia[k % 6] + "\" cmdId=\"" + std::to_string(olderId(k)) + "\"/>";
            if (k == 5) {
                xml += "<customBrush type=\"texture\" name=\"Missing.tif\"/>";
            } else if (k % 3 == 0) {
                // Multiples of 3 taken modulo 5 reach all five names: brushes 0, 3, 6, 9 and 12
                // use Tex0, Tex3, Tex1, Tex4 and Tex2.
                xml += "<customBrush type=\"texture\" name=\"Tex" + std::to_string(k % 5) + ".tif\"/>";
            }
            // The current radii start at 10, so a radius of 1 could come only from this default
            // block.
            xml += "<default><brushParameters maxRadius=\"1\"/></default></brush>\n";
        }
        xml += "</group>\n";
    }
    // The first two ids belong to brushes 10 and 31. No brush has id 42, so the quick group yields
    // two favourites.
    xml += "</groups>\n<quickGroup><cmdId value=\"10010\"/><cmdId value=\"10031\"/><cmdId value=\"42\"/>"
           "</quickGroup>\n</brushPresets>\n";
    return xml;
}

// The program folder stays one for the whole run: the custom brush manager keeps the folder it found.
const std::string& programFolder() {
    // Set up once per process. The process number in the name keeps runs going on at the same time
    // apart.
    static const std::string folder = [] {
        const char* base = std::getenv("TMPDIR");
        return std::string(base != nullptr ? base : "/tmp") + "/qs-legacy-program-" + std::to_string(::getpid());
    }();
    return folder;
}

std::set<std::string> setBrushIds(BrushPresetDatabase& library) {
    std::set<std::string> ids;
    for (std::size_t s = 0; s < library.brushSetCount(); ++s) {
        const om::RefPtr<BrushPresetSet> set = library.brushSetAt(s);
        for (std::size_t b = 0; b < set->brushCount(); ++b) {
            // A set can list an id whose brush does not load; such an entry is passed over.
            if (om::RefPtr<BrushPreset> brush = set->brushAt(b)) {
                ids.insert(u8(brush->getId()));
            }
        }
    }
    return ids;
}

// Matches the set's internal name exactly, not the name shown to the user, and gives null when
// there is none.
om::RefPtr<BrushPresetSet> setNamed(BrushPresetDatabase& library, const std::string& name) {
    for (std::size_t s = 0; s < library.brushSetCount(); ++s) {
        if (u8(library.brushSetAt(s)->name) == name) {
            return library.brushSetAt(s);
        }
    }
    return nullptr;
}

class MigrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        BrushPresetDatabase::initializeModule(&countingIds, nullptr);
        // The command map and the preset store outlive a test, so both are emptied here as well as
        // at the end.
        TpBrushCommandMap::instance().clear();
        TpBrushPresetStore::instance().reset();
        // The folder's name is the same for each test, so what an earlier one left in it goes
        // first.
        std::filesystem::remove_all(programFolder());
        std::filesystem::create_directories(programFolder() + "/Presets");
        std::filesystem::create_directories(programFolder() + "/BrushPresetTextures");
        factoryFile = programFolder() + "/Presets/brushes_noCopic.sqlite3";
        // Two sets of two brushes each. Soft Eraser 1 and PaintBrush 4 are the ones a migration
        // takes out of the sets, while a1 is there to show that other factory brushes stay.
        makeLibraryFile(factoryFile, 103,
                        "BEGIN;" + factorySql({{"SetA", 1, {"a1", "Soft Eraser 1"}}, {"SetB", 2, {"b1", "PaintBrush 4"}}}) +
                            "COMMIT;");
        TpBrushLibraryManager::setProgramFolder(u16(programFolder()));
        for (int t = 0; t < 5; ++t) {
            const std::string path = programFolder() + "/BrushPresetTextures/Tex" + std::to_string(t) + ".tif";
            // The file holds no real image. The pixels come from the image fake, which is given
            // the same path.
            std::ofstream(path) << "tiff";
            // Widths of 4 to 8 pixels make the five images different from one another.
            images.files[path] = brushxmltest::solidImage(4 + t, 4, 50, 60, 70, 255);
        }
        // Named after the running test, so that tests do not share a user folder.
        preferences = std::string("qs-legacy-tests/") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The preferences name is not a full path. The command file's own placement resolves it,
        // which tells the test the directory where the manager will look for the older file.
        TpBrushCmdsIO placement;
        ASSERT_TRUE(placement.setFolder(omOS::Filename(u16(preferences))));
        userFolder = u8(placement.file().directory());
        std::filesystem::remove_all(userFolder);
        std::filesystem::create_directories(userFolder);
        installLegacyBrushMigration();
    }
    // Undoes everything that reaches beyond this test: the installed migration, the program folder
    // setting, the two shared stores, the files and the database module.
    void TearDown() override {
        TpLegacyBrushMigration::install(nullptr);
        TpBrushLibraryManager::setProgramFolder(IString());
        TpBrushCommandMap::instance().clear();
        TpBrushPresetStore::instance().reset();
        std::filesystem::remove_all(userFolder);
        std::filesystem::remove_all(programFolder());
        BrushPresetDatabase::releaseModule();
    }

    // Each call stands for one start of the program. The caller closes the manager before it looks
    // into the library files or starts again.
    std::unique_ptr<TpBrushLibraryManager> start() {
        auto manager = std::make_unique<TpBrushLibraryManager>();
        EXPECT_TRUE(manager->initializeLibrary(omOS::Filename(u16(preferences))));
        return manager;
    }

    // The factory library with the user library attached, as the manager opens it.
    std::unique_ptr<BrushPresetDatabase> openLibrary(bool withUser) {
        auto library = std::make_unique<BrushPresetDatabase>();
        EXPECT_TRUE(library->open(u16(factoryFile), withUser ? u16(userFolder) : IString()));
        // The chain stops at the first step that fails, so later steps do not run on a library
        // that is only partly loaded.
        EXPECT_TRUE(library->loadBrushes() && library->loadImages() && library->loadSets() && library->upgradeContents());
        return library;
    }

    std::string factoryFile;
    std::string preferences;
    std::string userFolder;
    // As a member of the fixture it is installed before SetUp runs and stays until after TearDown,
    // so it covers each start in a test.
    brushxmltest::FakeImageFiles images;
};

TEST_F(MigrationTest, FirstStartMigratesEveryBrushGroupTextureAndCommandOnce) {
    std::ofstream(userFolder + "/brushPresets.xml") << olderFile();
    // Kept outside the block so that the second start can be compared with the first.
    std::map<std::uint32_t, std::string> commandsAfterFirst;
    {
        auto manager = start();
        BrushPresetDatabase& library = *manager->library();
        EXPECT_TRUE(TpLegacyBrushMigrationService::instance().readError().isEmpty());
        EXPECT_EQ(TpBrushPresetStore::instance().groupCount(), 0u);  // cleared after the migration

        // Every group is a set of its 30 brushes in file order, under the migrated names.
        for (int g = 0; g < 10; ++g) {
            const om::RefPtr<BrushPresetSet> set = setNamed(library, kGroups[g]);
            ASSERT_TRUE(set) << kGroups[g];
            EXPECT_EQ(u8(set->personalizedName), std::string("Shown ") + kGroups[g]);
            ASSERT_EQ(set->brushCount(), 30u) << kGroups[g];
            for (int i = 0; i < 30; ++i) {
                const int k = g * 30 + i;
                if (olderId(k) > 9999) {  // the user's own brushes keep their older names on show
                    EXPECT_EQ(u8(TpBrushLibraryManager::brushDisplayName(*set->brushAt(std::size_t(i)))), olderName(k));
                }
            }
        }
        const om::RefPtr<BrushPresetSet> first = setNamed(library, "Basic");
        const om::RefPtr<BrushPreset> acrylic = first->brushAt(2);
        // Brush 2 carries the older id 102, which decides the stamp blend and sub media type. The
        // conversion test below expects the same values for that id.
        EXPECT_EQ(acrylic->getStampBlendType(), 3);
        EXPECT_EQ(acrylic->getSubMediaType(), 3);
        EXPECT_EQ(acrylic->getTier(), 20);
        // The texture's name loses its .tif ending.
        EXPECT_EQ(u8(first->brushAt(0)->textureName()), "Tex0");
        // The brush keeps the name of a texture whose file does not exist, but the library gets no
        // such texture.
        EXPECT_EQ(u8(first->brushAt(5)->textureName()), "Missing");
        for (int t = 0; t < 5; ++t) {
            EXPECT_TRUE(library.hasTexture(u16("Tex" + std::to_string(t)))) << t;
        }
        EXPECT_FALSE(library.hasTexture(u"Missing"));

        // Every user brush keeps its command number, bound to its brush in the library.
        std::vector<std::uint32_t> numbers;
        std::vector<IString> ids;
        TpBrushCommandMap::instance().entries(numbers, ids);
        // 300 brushes less the three built-in ones.
        EXPECT_EQ(numbers.size(), 297u);
        for (int k = 0; k < 300; ++k) {
            if (olderId(k) < 10000) {
                continue;
            }
            // Follows the number to an id and the id to a brush, then compares the jitter with k,
            // so a number bound to the wrong brush is caught even where names differ only in case.
            const IString id = TpBrushCommandMap::instance().brushForCommand(std::uint32_t(olderId(k)));
            const om::RefPtr<BrushPreset> brush = library.findBrush(id);
            ASSERT_TRUE(brush) << k << " " << u8(id);
            EXPECT_EQ(u8(TpBrushLibraryManager::brushDisplayName(*brush)), olderName(k));
            EXPECT_FLOAT_EQ(brush->getRotationJitter(), float(k)) << k;
            commandsAfterFirst[std::uint32_t(olderId(k))] = u8(id);
        }
        // The built-in ids 102, 150 and 166 must not have been entered as user commands.
        for (std::uint32_t number : numbers) {
            EXPECT_GE(number, 10000u);
        }
        // The quick group's brushes are the favourites: the set made of them, in order, each the very
        // brush of the group (the second one renamed for a clash) and not its namesake.
        const om::RefPtr<BrushPresetSet> quick = setNamed(library, "Customized Set");
        ASSERT_TRUE(quick);
        // Two and not three, as id 42 named no brush.
        ASSERT_EQ(quick->brushCount(), 2u);
        EXPECT_FLOAT_EQ(quick->brushAt(0)->getRotationJitter(), 10.0f);
        EXPECT_FLOAT_EQ(quick->brushAt(1)->getRotationJitter(), 31.0f);
        EXPECT_EQ(u8(TpBrushLibraryManager::brushDisplayName(*quick->brushAt(1))), "pencil");

        // Two factory brushes the older versions lacked are gone from the sets.
        const std::set<std::string> shown = setBrushIds(library);
        // Both were in the factory sets at the start and are taken out by the migration.
        EXPECT_EQ(shown.count("Soft Eraser 1"), 0u);
        EXPECT_EQ(shown.count("PaintBrush 4"), 0u);
        EXPECT_EQ(shown.count("a1"), 1u);
        manager->close();
    }

    // The migration library beside the older file holds the groups under their fixed ids, each shared
    // texture once, and the quick group's brushes as favourites under the ids they were added with.
    const std::string migrated = userFolder + "/brushPresets.sqlite3";
    ASSERT_TRUE(std::filesystem::exists(migrated));
    EXPECT_EQ(queryOne(migrated, "SELECT uuid FROM BrushSet WHERE name='Basic'"), "349D3148430CEF2EF328DC891787B36F");
    EXPECT_EQ(queryOne(migrated, "SELECT uuid FROM BrushSet WHERE name='Colorless Blender'"),
              "81FC18474117B9FF7B653D84A4CAC053");
    // Ten and not eleven: the set made from the quick group is in the user's library, while this
    // file holds those brushes as favourites.
    EXPECT_EQ(queryOne(migrated, "SELECT COUNT(*) FROM BrushSet"), "10");
    EXPECT_EQ(queryOne(migrated, "SELECT COUNT(*) FROM Brush"), "300");
    // The 100 brushes whose number is a multiple of 3 share these five rows, and the missing
    // texture of brush 5 adds none.
    EXPECT_EQ(queryOne(migrated, "SELECT COUNT(*) FROM Textures"), "5");
    // Brush 61 gets a new id because its name clashes with two others when case is ignored. The
    // older name survives as the personalized name.
    EXPECT_EQ(queryOne(migrated, "SELECT personalizedName FROM Brush WHERE id='PENCIL2'"), "PENCIL");
    EXPECT_EQ(querySql(migrated, "SELECT brushUUID FROM BrushFavorites ORDER BY paletteIndex"),
              (std::vector<std::string>{"Brush 010", "pencil1"}));
    // Taken after the first manager has closed, so a later time could come only from the second
    // start writing the file.
    const auto stamp = std::filesystem::last_write_time(migrated);
    EXPECT_EQ(queryOne(userFolder + "/UserBrushes_v103.sqlite3",
                       "SELECT Value FROM Configurations WHERE Name='LegacyBrushMigration'"),
              "done");

    // A second start finds the user library and migrates nothing again.
    auto manager = start();
    EXPECT_EQ(std::filesystem::last_write_time(migrated), stamp);
    std::size_t basicSets = 0;
    // A repeated migration would leave a second set named Basic beside the first.
    for (std::size_t s = 0; s < manager->brushSetCount(); ++s) {
        basicSets += u8(manager->library()->brushSetAt(s)->name) == "Basic" ? 1 : 0;
    }
    EXPECT_EQ(basicSets, 1u);
    for (const auto& [number, id] : commandsAfterFirst) {
        EXPECT_EQ(u8(TpBrushCommandMap::instance().brushForCommand(number)), id);
    }
    manager->close();
}

// A start killed while it made the user library leaves an empty file or one whose header has no
// version yet. The next start takes either for no library: it migrates, and later changes are kept.
TEST_F(MigrationTest, AUserLibraryAKilledStartLeftUnfinishedIsMigratedAndUsable) {
    // One way an interrupted start can leave the user library: a text for the failure message and
    // a function that puts the file in place.
    struct Leftover {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    // Creating and dropping a table makes SQLite write a real file header while no table is left,
    // and the version in it stays 0.
    const Leftover leftovers[] = {
        {"an empty file", [](const std::string& file) { std::ofstream(file, std::ios::binary); }},
        {"a header at version 0",
         [](const std::string& file) { makeLibraryFile(file, 0, "CREATE TABLE x (a); DROP TABLE x;"); }},
    };
    for (const Leftover& leftover : leftovers) {
        SCOPED_TRACE(leftover.what);
        // Each round starts from an empty folder and an empty command map, so the second leftover
        // is not helped by what the first round migrated.
        std::filesystem::remove_all(userFolder);
        std::filesystem::create_directories(userFolder);
        TpBrushCommandMap::instance().clear();
        std::ofstream(userFolder + "/brushPresets.xml") << olderFile();
        const std::string user = userFolder + "/UserBrushes_v103.sqlite3";
        // Has to be in place before the start, which must find the unfinished file and the older
        // brushes side by side.
        leftover.make(user);
        {
            auto manager = start();
            ASSERT_TRUE(manager->library());
            ASSERT_TRUE(setNamed(*manager->library(), "Basic"));
            EXPECT_EQ(setNamed(*manager->library(), "Basic")->brushCount(), 30u);
            // A change made after the migration, looked for again after the next start to show
            // that it reached the file.
            EXPECT_TRUE(manager->newBrushSet(u"Made after", -1));
            manager->close();
        }
        // Whatever the leftover's header said, the file now carries the current version.
        EXPECT_EQ(queryOne(user, "PRAGMA user_version"), "103");
        EXPECT_EQ(queryOne(user, "SELECT Value FROM Configurations WHERE Name='LegacyBrushMigration'"), "done");
        auto manager = start();
        ASSERT_TRUE(manager->library());
        EXPECT_TRUE(setNamed(*manager->library(), "Made after"));
        // Still 30 and not 60, so the second start did not append the brushes once more.
        EXPECT_EQ(setNamed(*manager->library(), "Basic")->brushCount(), 30u);
        manager->close();
    }
}

TEST_F(MigrationTest, DamagedOlderFileLeavesAUsableLibraryAndSaysWhy) {
    // The text breaks off inside the third brush. The two complete brushes before it are expected
    // in the library and the cut one is not.
    std::ofstream(userFolder + "/brushPresets.xml")
        << "<brushPresets version=\"1.4\"><group name=\"Kept\"><brush name=\"First\"><mediaType value=\"pen\" "
           "cmdId=\"10001\"/></brush><brush name=\"Second\"><mediaType value=\"pen\" cmdId=\"10002\"/></brush>"
           "<brush name=\"Cut\"><brushParam";
    auto manager = start();
    const std::string why = u8(TpLegacyBrushMigrationService::instance().readError());
    // The reader's message names the file, while the manager's own error says that not everything
    // could be migrated.
    EXPECT_NE(why.find("brushPresets.xml"), std::string::npos) << why;
    EXPECT_NE(u8(TpBrushLibraryManager::lastError()).find("could not all be migrated"), std::string::npos);
    ASSERT_TRUE(setNamed(*manager->library(), "Kept"));
    EXPECT_EQ(setNamed(*manager->library(), "Kept")->brushCount(), 2u);
    // The factory sets are still there beside the rescued group.
    EXPECT_TRUE(setNamed(*manager->library(), "SetA name"));
    // The library goes on working: a new set lands.
    EXPECT_TRUE(manager->library()->addBrushSet(u"After", IString(), IString(), -1, -1));
    manager->close();

    // An older file of a later version is not read at all; the library is as the factory made it.
    std::filesystem::remove_all(userFolder);
    // The user library went with the folder, so the next start is a first one again.
    std::filesystem::create_directories(userFolder);
    std::ofstream(userFolder + "/brushPresets.xml") << "<brushPresets version=\"2.0\"><group name=\"G\"/></brushPresets>";
    auto again = start();
    EXPECT_NE(u8(TpLegacyBrushMigrationService::instance().readError()).find("version"), std::string::npos);
    EXPECT_FALSE(setNamed(*again->library(), "G"));
    // Just the two factory sets, with nothing taken from the group in the file.
    EXPECT_EQ(again->brushSetCount(), 2u);
    again->close();
}

TEST_F(MigrationTest, OneOlderBrushConverted) {
    // An older id, media type and marker flag with the stamp blend and sub media type they should
    // turn into.
    struct Case {
        std::int32_t id;
        std::int32_t media;
        bool marker;
        std::int32_t stamp;
        std::int32_t subMedia;
    } cases[] = {
        {102, 21, false, 3, 3},   {150, 20, false, 2, 20}, {166, 22, false, 4, 0},
        {176, 23, false, 9, 0},   {10001, 2, false, 6, 0}, {10002, 2, true, 1, 0},
    };
    for (const Case& c : cases) {
        om::RefPtr<TpBrushPresetItem> item(new TpBrushPresetItem());
        item->setName(u"Older");
        item->current().cmdId = c.id;
        item->current().mediaType = c.media;
        // Every item starts with style 6, so any other result comes from the id or the marker
        // flag. Id 102 turns it into 3, id 10001 keeps the 6, and id 10002 differs only in the
        // marker flag, which gives 1.
        item->current().stroke.stampBlendStyle = 6;
        item->current().stroke.useMarkerBlend = c.marker;
        om::RefPtr<BrushPreset> brush(new BrushPreset());
        convertLegacyBrush(*item, *brush);
        EXPECT_EQ(brush->getStampBlendType(), c.stamp) << c.id;
        EXPECT_EQ(brush->getSubMediaType(), c.subMedia) << c.id;
        EXPECT_EQ(brush->getTier(), 20);
        EXPECT_EQ(u8(brush->getName()), "Older");
    }

    // Both items store an opacity from 0.25 to 0.75. Media type 26 keeps that range, while type 2
    // comes out at full opacity at both ends.
    struct Opacity {
        std::int32_t media;
        float low;
        float high;
    } opacities[] = {{26, 0.25f, 0.75f}, {2, 1.0f, 1.0f}};
    for (const Opacity& o : opacities) {
        om::RefPtr<TpBrushPresetItem> item(new TpBrushPresetItem());
        item->current().mediaType = o.media;
        item->current().stroke.minStrokeOpacity = 0.25f;
        item->current().stroke.maxStrokeOpacity = 0.75f;
        om::RefPtr<BrushPreset> brush(new BrushPreset());
        convertLegacyBrush(*item, *brush);
        EXPECT_FLOAT_EQ(brush->getStrokeOpacity().minimum, o.low) << o.media;
        EXPECT_FLOAT_EQ(brush->getStrokeOpacity().maximum, o.high) << o.media;
    }

    // A do-it-yourself brush with a texture icon: the custom type, and no thumbnail of its own.
    om::RefPtr<TpBrushPresetItem> diy(new TpBrushPresetItem());
    diy->current().mediaType = 27;
    diy->current().customBrushName = u"Grain.tif";
    // The type is stored as text in the older brush and becomes the number 1 in the new one.
    diy->current().customBrushType = u"Shape";
    diy->current().useTextureIcon = true;
    diy->current().personalizedIcon = u"own.png";
    om::RefPtr<BrushPreset> brush(new BrushPreset());
    convertLegacyBrush(*diy, *brush);
    EXPECT_EQ(brush->getMediaType(), BrushPreset::kCustom);
    EXPECT_TRUE(brush->getCustomizable());
    EXPECT_EQ(u8(brush->textureName()), "Grain");
    EXPECT_EQ(brush->getTextureType(), 1);
    EXPECT_TRUE(brush->getUseTextureIcon());
    // With the texture icon in use, the brush's own icon own.png is not carried over.
    EXPECT_EQ(u8(brush->thumbnail()), "");
    // The same item with the flag off now gives the thumbnail own, without its ending. It is
    // converted into a new brush so that nothing from the first conversion can remain in the
    // result.
    diy->current().useTextureIcon = false;
    om::RefPtr<BrushPreset> plain(new BrushPreset());
    convertLegacyBrush(*diy, *plain);
    EXPECT_EQ(u8(plain->thumbnail()), "own");
    EXPECT_FALSE(plain->getUseTextureIcon());
}

TEST_F(MigrationTest, MigrationLibraryNameSkipsAFileThatCannotBeDeleted) {
    const std::string folder = userFolder;
    // An old file under the preferred name is deleted and the name is used again.
    std::ofstream(folder + "/brushPresets.sqlite3") << "old";
    EXPECT_EQ(u8(legacyMigrationLibraryPath(u16(folder))), folder + "/brushPresets.sqlite3");
    EXPECT_FALSE(std::filesystem::exists(folder + "/brushPresets.sqlite3"));
    // A name held by a folder with files in it cannot be freed.
    std::filesystem::create_directories(folder + "/brushPresets.sqlite3/inside");
    // The first name is still taken, so the next one gets the number 1.
    EXPECT_EQ(u8(legacyMigrationLibraryPath(u16(folder))), folder + "/brushPresets_1.sqlite3");
    // The folder in the way and its contents are left as they were.
    EXPECT_TRUE(std::filesystem::exists(folder + "/brushPresets.sqlite3/inside"));
}

// Progress values as the task would show them.
class RecordingProgress : public omUtil::AsyncTaskProgress {
public:
    void setFraction(float fraction) override {
        values.push_back(fraction);
        // Passed on to the base class as well, so that fraction() goes on reporting the current
        // value.
        omUtil::AsyncTaskProgress::setFraction(fraction);
    }
    std::vector<float> values;
};

TEST_F(MigrationTest, ImportWithoutUserLibraryRecordsNoCommands) {
    std::ofstream(userFolder + "/brushPresets.xml") << olderFile();
    // No manager is started here, so the test fills the preset store itself before calling the
    // migration directly.
    TpBrushPresetIO io;
    io.placeInFolder(u16(userFolder));
    ASSERT_TRUE(io.read(TpBrushPresetStore::instance()));

    auto library = openLibrary(false);
    RecordingProgress progress;
    // Succeeds without a user library: the migration library is written, but no command is
    // recorded and the factory sets keep all their brushes.
    EXPECT_TRUE(migrateLegacyBrushes(TpBrushPresetStore::instance(), *library, u16(userFolder), &progress));
    EXPECT_TRUE(std::filesystem::exists(userFolder + "/brushPresets.sqlite3"));
    std::vector<std::uint32_t> numbers;
    std::vector<IString> ids;
    TpBrushCommandMap::instance().entries(numbers, ids);
    EXPECT_TRUE(numbers.empty());
    EXPECT_EQ(setBrushIds(*library).count("Soft Eraser 1"), 1u);
    // One step per brush over the conversion's half.
    ASSERT_EQ(progress.values.size(), 300u);
    EXPECT_FLOAT_EQ(progress.values.back(), 0.5f);
    // Strictly rising values mean that no step is reported twice and progress never goes back.
    for (std::size_t i = 1; i < progress.values.size(); ++i) {
        EXPECT_GT(progress.values[i], progress.values[i - 1]);
    }
    library->close();

    // With the user library the import takes the other half.
    auto withUser = openLibrary(true);
    RecordingProgress full;
    // The same store is converted again, this time with a user library to import into, so progress
    // goes on past the half to the end.
    EXPECT_TRUE(migrateLegacyBrushes(TpBrushPresetStore::instance(), *withUser, u16(userFolder), &full));
    EXPECT_GT(full.values.back(), 0.9f);
    // The small allowance covers the rounding of many added float steps.
    EXPECT_LE(full.values.back(), 1.0f + 1e-5f);
    withUser->close();
}

TEST_F(MigrationTest, EmptyStoreGivesAnEmptyMigrationLibrary) {
    auto library = openLibrary(false);
    RecordingProgress progress;
    std::map<std::uint32_t, IString> pairs;
    const std::string path = userFolder + "/empty.sqlite3";
    // SetUp emptied the store and nothing has been read into it. The conversion still has to
    // succeed, although there are no brushes to share the progress among.
    EXPECT_TRUE(convertLegacyBrushes(TpBrushPresetStore::instance(), *library, u16(path), pairs, &progress, 0.5f));
    EXPECT_TRUE(progress.values.empty());
    // No step was reported, so the fraction is still where it began.
    EXPECT_EQ(progress.fraction(), 0.0f);
    EXPECT_TRUE(pairs.empty());
    // Opened by itself and without a user folder, to show that the file is a complete library that
    // merely has nothing in it.
    BrushPresetDatabase made;
    ASSERT_TRUE(made.open(u16(path), IString()));
    ASSERT_TRUE(made.loadBrushes() && made.loadSets());
    EXPECT_EQ(made.brushSetCount(), 0u);
    EXPECT_EQ(made.brushCount(), 0u);
    EXPECT_EQ(made.favoriteCount(true), 0u);
    made.close();
    library->close();
}

}  // namespace

// A first start killed at any moment of the migration, from making the user library to marking the
// migration done: the start after it finishes or redoes the migration, so the library always ends
// migrated, once, whole, and with no scratch file left.
TEST_F(MigrationTest, AStartAfterAKillDuringTheMigrationFinishesIt) {
    // A small file keeps the many repeated starts short: two groups of four brushes, named Brush
    // 010 to Brush 017, with radii 10 to 17 and command ids 10100 to 10107.
    std::string xml = "<?xml version=\"1.0\"?>\n<brushPresets version=\"1.4\">\n<groups>\n";
    for (int g = 0; g < 2; ++g) {
        xml += std::string("<group name=\"") + kGroups[g] + "\">\n";
        for (int i = 0; i < 4; ++i) {
            const int k = g * 4 + i;
            xml += "<brush name=\"" + olderName(10 + k) + "\"><brushParameters maxRadius=\"" + std::to_string(10 + k) +
                   "\"/><mediaType value=\"pen\" cmdId=\"" + std::to_string(10100 + k) + "\"/></brush>\n";
        }
        xml += "</group>\n";
    }
    xml += "</groups>\n</brushPresets>\n";
    // The module is set up again with ids drawn from a counter that can be rewound. Each
    // repetition then hands out the same ids and the results can be compared.
    BrushPresetDatabase::releaseModule();
    BrushPresetDatabase::initializeModule(&replayedId, nullptr);
    KillChange change;
    change.folder = userFolder;
    // Puts the folder back to the state before a first start: the older file and nothing else.
    change.prepare = [&] {
        std::filesystem::remove_all(userFolder);
        std::filesystem::create_directories(userFolder);
        std::ofstream(userFolder + "/brushPresets.xml") << xml;
    };
    // Clears what a killed process would have lost from memory. The id counter goes back to 0 so
    // that the next run repeats the same ids.
    change.rewind = [] {
        replayedIdCounter() = 0;
        TpBrushCommandMap::instance().clear();
        TpBrushPresetStore::instance().reset();
    };
    // The library as it is in the files, without a start that would migrate it.
    change.picture = [&] {
        std::vector<std::string> lines;
        // A kill before the user library was made leaves nothing to open, which counts as an empty
        // picture.
        if (!std::filesystem::exists(userFolder + "/UserBrushes_v103.sqlite3")) {
            return lines;
        }
        std::unique_ptr<BrushPresetDatabase> library = openLibrary(true);
        for (std::size_t s = 0; s < library->brushSetCount(); ++s) {
            const om::RefPtr<BrushPresetSet> set = library->brushSetAt(s);
            // One line for each set, with each brush's shown name and largest radius, for example
            // Brush 010@10. A brush that does not load appears as a question mark, so a
            // half-written set looks different from a whole one.
            std::string line = u8(set->name) + ":";
            for (std::size_t b = 0; b < set->brushCount(); ++b) {
                const om::RefPtr<BrushPreset> brush = set->brushAt(b);
                line += " " + (brush ? u8(TpBrushLibraryManager::brushDisplayName(*brush)) + "@" +
                                           std::to_string(int(brush->getRadius().maximum))
                                     : std::string("?"));
            }
            lines.push_back(line);
        }
        IString state;
        // The migration's mark is the last line, so a library with all its brushes but no mark
        // still differs from a finished one.
        library->userLibrary()->configurations().getValue(u"LegacyBrushMigration", state);
        lines.push_back("migration " + u8(state));
        return lines;
    };
    // Used both as the change that gets killed and as the start that must recover from it, because
    // recovery is nothing more than an ordinary start.
    const auto startOnce = [&] {
        auto manager = std::make_unique<TpBrushLibraryManager>();
        EXPECT_TRUE(manager->initializeLibrary(omOS::Filename(u16(preferences))));
        manager->close();
    };
    change.change = [&](const std::function<void()>& started) {
        // Called before the manager exists, so the whole start lies after the signal, including
        // the making of the user library.
        started();
        startOnce();
    };
    change.nextStart = startOnce;
    killDuringChange(change, 12, 51);
}
