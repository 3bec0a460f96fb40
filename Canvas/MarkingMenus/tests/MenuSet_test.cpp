// The marking-menu set over a fake command manager and file: defaults registered and written on a
// fresh start, menus kept at their numbers when a definition lost its commands, store and rebuild
// round trips, item states, resets, and the brush replacements.
#include <gtest/gtest.h>

#include <set>

#include "Canvas/MarkingMenus/MM.h"
#include "MenuFixture.h"
#include "XML/PreferenceOwners/LagoonMMIO.h"

namespace {

// Each test drives a real TpMM while process-wide services are replaced by lambdas that count or
// record into the Fakes object reached through g_fakes. Definitions, command items and services
// outlive a single test, so the fixture clears them on both sides of it. The usual path is
// rebuildMenus to fill the menus from definitions, an edit on a menu, storeMenusInDefinitions to
// write it back, and a second rebuild to prove the result came from the definitions.
struct Fakes {
    int saves = 0;
    int loads = 0;
    std::vector<int32_t> executed;
    std::set<int32_t> refused;
};
// The service lambdas capture nothing and find the running test's record here. SetUp must set it
// before any service is called.
Fakes* g_fakes = nullptr;

class MenuSet : public testing::Test {
protected:
    void SetUp() override {
        g_fakes = &fakes;
        resetCommandItemTable();
        installCommandItemTable();
        TpMMBrushServices::install({});
        clearDefinitionRegistry();
        // Services not set here keep whatever TpMMServices gives them by default, so a test relies
        // only on the ones assigned below.
        TpMMServices services;
        services.hasCommandManager = [] { return true; };
        // Every id is executable unless a test puts it in refused.
        services.canExecute = [](int32_t id) { return g_fakes->refused.count(id) == 0; };
        services.executeCommand = [](int32_t id) {
            g_fakes->executed.push_back(id);
            return true;
        };
        services.saveFile = [] { ++g_fakes->saves; };
        services.loadFile = [] { ++g_fakes->loads; };
        TpMMServices::install(services);
    }
    void TearDown() override {
        TpMMServices::install({});
        clearDefinitionRegistry();
        resetCommandItemTable();
        TpCommandItemRegistry::install(nullptr);
    }
    // Reads the ids in the order of a definition's command list, not in item index order. The
    // first entry is the item at index 6, which is why commands[0] and idAtIndex(6) are compared
    // as the same slot below.
    static std::vector<int32_t> grid(TpMarkingMenu* menu) {
        std::vector<int32_t> ids;
        for (const int32_t index : kGridIndexes) {
            ids.push_back(menu->markMenu().idAtIndex(index));
        }
        return ids;
    }

    // Declared before fakes and built before SetUp runs, so the image provider is in place for the
    // first menu and is removed only after TearDown.
    SquareImages images;
    Fakes fakes;
};

TEST_F(MenuSet, FreshStartRegistersTheDefaultsAndWritesThem) {
    TpMM set;
    set.rebuildMenus(true);
    // The registry was empty, so even with a reload requested the defaults are saved and nothing
    // is loaded.
    EXPECT_EQ(fakes.saves, 1);
    EXPECT_EQ(fakes.loads, 0);
    EXPECT_EQ(lagoonMMRegistry().size(), 7);
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_NE(set.menu(i), nullptr) << i;
    }
    EXPECT_EQ(set.menu(7), nullptr);
    EXPECT_EQ(set.menu(-1), nullptr);
    EXPECT_EQ(grid(set.menu(3)), (std::vector<int32_t>{589, 506, 503, 540, 534, 538, 537, 535}));
    // The defaults of menu 6 hold three zeros among eight ids. A zero makes no item, which leaves
    // 5.
    EXPECT_EQ(set.menu(6)->markMenu().itemCount(), 5);
    const TpMMDefinition* mm2 = definitionFor("MM2");
    EXPECT_EQ(mm2->tooltip, "Colors");
    EXPECT_EQ(mm2->overlayImages,
              (std::vector<std::string>{"ColoursMM.png", "ColoursMM.png", "ColoursMM_over.png", "ColoursMM_pressed.png"}));
    // A rebuild with a filled registry and no reload leaves the file alone.
    set.rebuildMenus(false);
    EXPECT_EQ(fakes.saves, 1);
    // The same argument as in the first call now causes a load, because the registry is filled.
    set.rebuildMenus(true);
    EXPECT_EQ(fakes.loads, 1);
}

// Registers every definition except MM3, so a rebuild that packed the menus together would put
// menu 4's commands in menu 3.
TEST_F(MenuSet, AMissingDefinitionKeepsItsNumberWithItsDefaults) {
    TpMM set;
    set.rebuildMenus(false);
    lagoonMMRegistry().clear();
    for (int32_t i = 0; i < 7; ++i) {
        if (i != 3) {
            TpMMDefinition d;
            TpMM::fillDefaultDefinition(i, d);
            registerDefinition("MM" + std::to_string(i), d);
        }
    }
    set.rebuildMenus(false);
    EXPECT_EQ(definitionFor("MM3")->name, "MM: no name");  // registered empty by the look-up
    EXPECT_EQ(grid(set.menu(3)), (std::vector<int32_t>{589, 506, 503, 540, 534, 538, 537, 535}));
    EXPECT_EQ(grid(set.menu(4))[0], 542);
    set.storeMenusInDefinitions();
    EXPECT_EQ(definitionFor("MM4")->commands[0], 542);  // nothing shifted
}

TEST_F(MenuSet, StoreAndRebuildRoundTrip) {
    TpMM set;
    set.rebuildMenus(false);
    set.menu(0)->setItemCommand(6, 532);
    set.storeMenusInDefinitions();
    EXPECT_EQ(definitionFor("MM0")->commands[0], 532);
    set.rebuildMenus(false);
    EXPECT_EQ(set.menu(0)->markMenu().idAtIndex(6), 532);
    EXPECT_TRUE(set.usesCommand(532));
    EXPECT_FALSE(set.usesCommand(533));

    // Kind 2 leaves the definitions as they are, while kind 4 puts the default 500 back in the
    // definition. The menu itself is checked only after resetMenusToDefaults.
    set.preferencesReset(2);
    EXPECT_EQ(definitionFor("MM0")->commands[0], 532);
    set.preferencesReset(4);
    EXPECT_EQ(definitionFor("MM0")->commands[0], 500);
    set.resetMenusToDefaults();
    EXPECT_EQ(set.menu(0)->markMenu().idAtIndex(6), 500);
}

TEST_F(MenuSet, ItemStatesFollowTheCommandManager) {
    TpMM set;
    set.rebuildMenus(false);
    // Id 543 sits at index 4 of menu 4, so only that item may turn disabled and its neighbour at
    // index 6 proves the others stay normal.
    fakes.refused = {543};
    TpMarkingMenu* files = set.menu(4);
    set.updateItemStates(files);
    EXPECT_EQ(files->markMenu().itemAtIndex(4)->state(), omMarkItem::kDisabled);  // Save
    EXPECT_EQ(files->markMenu().itemAtIndex(6)->state(), omMarkItem::kNormal);
    EXPECT_TRUE(set.executeCommand(688));
    EXPECT_EQ(fakes.executed, std::vector<int32_t>{688});
}

TEST_F(MenuSet, LibraryBrushItemsAreReplacedAndChangedBrushesRefreshed) {
    TpBrushCommandInfo pencil;
    pencil.id = 514;
    pencil.name = omString::IString(u"Pencil");
    registerCommandItem(pencil);
    TpBrushCommandInfo custom;
    custom.id = 10001;
    custom.name = omString::IString(u"Mine");
    registerCommandItem(custom);
    TpMM set;
    set.rebuildMenus(false);
    set.menu(2)->setItemCommand(0, 10001);
    set.menu(2)->setItemCommand(8, 9999);  // no item of its own: the brush-0 item
    EXPECT_EQ(set.menu(2)->markMenu().idAtIndex(8), 514);
    // Item 0 holds 10001, above the 9999 limit, and becomes 514. Item 4 holds 556 and is kept.
    set.replaceLibraryBrushItems();
    EXPECT_EQ(set.menu(2)->markMenu().idAtIndex(0), 514);
    EXPECT_EQ(set.menu(2)->markMenu().idAtIndex(4), 556);  // ids up to 9999 stay

    pencil.name = omString::IString(u"Pencil 2");
    set.brushChanged(pencil);
    EXPECT_EQ(set.menu(1)->markMenu().itemAtIndex(4)->tooltip(), "Pencil 2");
}

TEST(MenuDefinitions, RegistryAndProvider) {
    clearDefinitionRegistry();
    TpMMDefinition* unknown = definitionFor("nothing");
    EXPECT_EQ(unknown->name, "MM: no name");
    EXPECT_EQ(unknown->tooltip, "MM: no tooltip");
    EXPECT_TRUE(unknown->commands.empty());
    TpMMDefinition other;
    other.setTooltip("other");
    // A name already taken keeps its first definition. The call returns the existing pointer and
    // drops the new tooltip.
    EXPECT_EQ(registerDefinition("nothing", other), unknown);
    EXPECT_EQ(unknown->tooltip, "MM: no tooltip");
    clearDefinitionRegistry();

    TpStandardMMDefMgr provider;
    EXPECT_EQ(provider.menuName(6), "MM6");
    EXPECT_EQ(provider.menuName(12), "MM12");
    EXPECT_EQ(provider.menuTitle(7), "");
    std::string a = "a", b = "b", c = "c", d = "d";
    // Number 7 is past the last menu, so the four strings must come back untouched. The same holds
    // for the id array below.
    provider.menuImages(7, a, b, c, d);
    EXPECT_EQ(a + b + c + d, "abcd");
    int32_t ids[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    provider.defaultCommands(7, ids);
    EXPECT_EQ(ids[0], 1);
    provider.defaultCommands(6, ids);
    EXPECT_EQ(std::vector<int32_t>(ids, ids + 8), (std::vector<int32_t>{579, 575, 0, 583, 0, 581, 2503, 0}));
}

}  // namespace
