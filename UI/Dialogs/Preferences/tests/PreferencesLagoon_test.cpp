// The preferences dialog's working copy of the lagoon over the program's marking-menu set and pictures: the
// buttons at the hot-spot layout and scale, picking a menu by a press, button pictures kept in the preview
// until committed, the factory reset, and the command list's positions.
#include <QImage>
#include <QPixmap>
#include <QStandardPaths>
#include <QWidget>

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "Base/QtText.h"
#include "Brushes/Management/CommandItemTable.h"
#include "Canvas/Input/PenEvent.h"
#include "Canvas/MarkingMenus/CommandItems.h"
#include "Canvas/MarkingMenus/MM.h"
#include "Canvas/MarkingMenus/MMDefinitions.h"
#include "Canvas/MarkingMenus/MarkingMenusInstall.h"
#include "Session/Application/Application.h"
#include "Session/Application/ApplicationSeams.h"
#include "Canvas/MarkingMenus/MarkMenu.h"
#include "Canvas/MarkingMenus/WinMarkMenu.h"
#include "Platform/ResourceManager.h"
#include "UI/Dialogs/Preferences/PreferencesController.h"
#include "UI/Dialogs/Preferences/PreferencesLagoon.h"
#include "UI/MarkingMenus/Lagoon/LagoonOverlays.h"

namespace {

// Lists the picture names by index 0 to 3, the order a definition's overlayImages uses, so the two
// can be compared as whole vectors.
std::vector<std::string> names(const TpMMLagoonOverlay& overlay) {
    return {overlay.imageName(0), overlay.imageName(1), overlay.imageName(2), overlay.imageName(3)};
}

// The map sorts by position, so the ids come out in menu order. Two results are equal only when
// the same commands stand in the same order.
std::vector<int32_t> commands(int32_t menu) {
    std::map<int32_t, int32_t> byPosition;
    markingMenuSet()->menu(menu)->commandsByPosition(byPosition);
    std::vector<int32_t> ids;
    for (const auto& [position, id] : byPosition) {
        ids.push_back(id);
    }
    return ids;
}

// Presses differ only in their place; the other pen values are fixed.
TpPenEvent pressAt(int32_t x, int32_t y) {
    return TpPenEvent(float(x), float(y), 0, 0, 0, 0, 0, 1, 1.0f);
}

class LagoonPreferences : public ::testing::Test {
protected:
    // The menu set is shared by the whole process, so it is made once and only when none exists
    // yet.
    static void SetUpTestSuite() {
        installMarkingMenus();
        TpApplication::instance();
        if (markingMenuSet() == nullptr) {
            TpApplication::steps().createMarkingMenus();
        }
    }
    // Tests here write commands and committed pictures into shared state that outlives a lagoon,
    // so the registry is emptied and the menus are rebuilt before each one.
    void SetUp() override {
        clearDefinitionRegistry();
        markingMenuSet()->rebuildMenus(false);
    }
};

TEST_F(LagoonPreferences, AtScaleOneAndAHalfTheButtonsSitAtTheLayoutRoundedAwayFromZero) {
    TpPreferencesLagoon lagoon(1.5f);
    ASSERT_EQ(lagoon.hotRegions().regions().size(), 6u);
    const omHotRegion::Region& mm0 = lagoon.hotRegions().regions()[0];
    EXPECT_TRUE(mm0.isCircle);
    EXPECT_EQ(mm0.id, 0);
    // 55 x 1.5 = 82.5 and 135 x 1.5 = 202.5 must become 83 and 203. Truncation or rounding halves
    // to even would give 82 and 202.
    EXPECT_EQ(mm0.x, 83);
    EXPECT_EQ(mm0.y, 203);
    // The region holds the scaled radius squared: 22 x 1.5 = 33 exactly, so 1089.
    EXPECT_EQ(mm0.radiusSquared, 33u * 33u);
    EXPECT_EQ(lagoon.menuButton(0)->x(), 83);
    EXPECT_EQ(lagoon.menuButton(0)->y(), 203);
    EXPECT_EQ(lagoon.menuButton(5)->x(), 23);  // 15 x 1.5 = 22.5
    EXPECT_EQ(lagoon.buttonSetCount(), 10);
    // Ten sets have the indexes 0 to 9; an index equal to the count answers null.
    EXPECT_NE(lagoon.buttonSetImage(9), nullptr);
    EXPECT_EQ(lagoon.buttonSetImage(10), nullptr);
    ASSERT_NE(lagoon.lagoonImage(), nullptr);
    // The first menu is current and its button pressed; the others are not.
    EXPECT_EQ(lagoon.currentMenu(), 0u);
    EXPECT_EQ(lagoon.menuButton(0)->getState(), kLagoonOverlayPressed);
    EXPECT_EQ(lagoon.menuButton(1)->getState(), kLagoonOverlayNormal);
}

TEST_F(LagoonPreferences, LayoutEntriesAreFoundWithoutRegardToCaseAndNeedTwoNumbers) {
    struct Case {
        const char* layout;
        const char* name;
        bool found;
        uint32_t x, y, r;
    };
    // The second entry also has extra spaces inside the brackets. The third has no radius and gets
    // 25. The last fails because a space stands between "=" and "(".
    const Case cases[] = {
        {TpPreferencesLagoon::kDefaultLayout, "MM2", true, 133, 90, 22},
        {"hotspot[mm1]=(96,  118, 22)", "MM1", true, 96, 118, 22},
        {"Hotspot[MM2]=(133, 90)", "MM2", true, 133, 90, 25},
        {"Hotspot[MM2]=(133)", "MM2", false, 0, 0, 0},
        {"Hotspot[MM3]=(162, 58, 22)", "MM2", false, 0, 0, 0},
        {"Hotspot[MM2]= (133, 90, 22)", "MM2", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        uint32_t x = 0, y = 0, r = 0;
        EXPECT_EQ(TpPreferencesLagoon::parseHotspot(c.layout, c.name, x, y, r), c.found) << c.layout;
        // The numbers are compared only for a found entry, so nothing is promised about them after
        // a failed parse.
        if (c.found) {
            EXPECT_EQ(std::vector<uint32_t>({x, y, r}), std::vector<uint32_t>({c.x, c.y, c.r})) << c.layout;
        }
    }
}

TEST_F(LagoonPreferences, APressPicksAMenuAndMenuFiveKeepsItsPictures) {
    TpPreferencesLagoon lagoon(1.0f);
    // A press outside every hot spot answers false and leaves the current menu as it was.
    EXPECT_FALSE(lagoon.selectMenuAt(pressAt(300, 300)));
    EXPECT_EQ(lagoon.currentMenu(), 0u);
    // At scale 1 a press uses the layout's own numbers, and (133, 90) is the centre of MM2.
    ASSERT_TRUE(lagoon.selectMenuAt(pressAt(133, 90)));
    EXPECT_EQ(lagoon.currentMenu(), 2u);
    EXPECT_EQ(lagoon.menuButton(2)->getState(), kLagoonOverlayPressed);
    EXPECT_EQ(lagoon.menuButton(0)->getState(), kLagoonOverlayNormal);
    EXPECT_EQ(lagoon.currentMarkMenu(), &markingMenuSet()->menu(2)->markMenu());

    // A button set replaces the current menu's pictures in the preview only; commit copies them.
    const std::vector<std::string> before = definitionFor("MM2")->overlayImages;
    ASSERT_TRUE(lagoon.applyButtonSet(7));
    // The set's plain picture fills both index 0 and index 1; the over and pressed pictures follow
    // at 2 and 3.
    EXPECT_EQ(names(*lagoon.menuButton(2)),
              (std::vector<std::string>{"Generic3MM.png", "Generic3MM.png", "Generic3MM_over.png", "Generic3MM_pressed.png"}));
    // Changing the pictures must keep the button's state and place.
    EXPECT_EQ(lagoon.menuButton(2)->getState(), kLagoonOverlayPressed);
    EXPECT_EQ(lagoon.menuButton(2)->x(), 133);
    EXPECT_EQ(definitionFor("MM2")->overlayImages, before);
    // The lagoon's buttons are menus 0 to 5, so MM6 has none and a commit must not touch its
    // definition.
    const std::vector<std::string> mm6 = definitionFor("MM6")->overlayImages;
    lagoon.commitImages();
    EXPECT_EQ(definitionFor("MM2")->overlayImages, names(*lagoon.menuButton(2)));
    EXPECT_EQ(definitionFor("MM6")->overlayImages, mm6);

    ASSERT_TRUE(lagoon.selectMenuAt(pressAt(15, 142)));
    EXPECT_EQ(lagoon.currentMenu(), 5u);
    const std::vector<std::string> mm5 = names(*lagoon.menuButton(5));
    // Menu 5 refuses a button set: the call answers false and the four names stay.
    EXPECT_FALSE(lagoon.applyButtonSet(0));
    EXPECT_EQ(names(*lagoon.menuButton(5)), mm5);
}

TEST_F(LagoonPreferences, AnItemTakesItsCommandLiveAndTheResetBringsTheFactoryMenusBack) {
    TpPreferencesLagoon lagoon(1.0f);
    const std::vector<int32_t> factory = commands(0);
    // The command goes to the selected item, so an item has to be selected first.
    ASSERT_TRUE(lagoon.selectItem(1));
    // This reaches the shared menu set at once, with no commit, unlike the button pictures.
    lagoon.setSelectedItemCommand(541);
    const std::vector<int32_t> changed = commands(0);
    EXPECT_NE(changed, factory);
    EXPECT_NE(std::find(changed.begin(), changed.end(), 541), changed.end());

    // Menu 1 gets other pictures as well, so the reset has both a live command and a preview to
    // undo.
    ASSERT_TRUE(lagoon.selectMenuAt(pressAt(96, 118)));
    lagoon.applyButtonSet(4);
    lagoon.resetToDefaults();
    // Menu 0 gets its commands back although menu 1 is current: the reset covers more than the
    // current menu.
    EXPECT_EQ(commands(0), factory);
    EXPECT_EQ(lagoon.currentMenu(), 1u);
    for (int32_t i = 0; i < TpPreferencesLagoon::kMenuButtonCount; ++i) {
        // Menu 1 stays current after the reset, yet its button is not drawn pressed.
        EXPECT_EQ(lagoon.menuButton(i)->getState(), kLagoonOverlayNormal) << i;
        TpMMDefinition standard;
        // The expected names come from a freshly filled default definition, so a changed registry
        // entry cannot hide a failed reset.
        TpMM::fillDefaultDefinition(i, standard);
        EXPECT_EQ(names(*lagoon.menuButton(i)), standard.overlayImages) << i;
    }
}

TEST_F(LagoonPreferences, AnUnchangedScaleRebuildsNothing) {
    TpPreferencesLagoon lagoon(1.0f);
    const TpLagoonComposite* built = lagoon.compositor();
    lagoon.setScale(1.0f);
    // The same compositor address shows that setting an equal scale did not replace it.
    EXPECT_EQ(lagoon.compositor(), built);
    ASSERT_TRUE(lagoon.selectMenuAt(pressAt(162, 58)));
    lagoon.setScale(2.0f);
    // 162 x 2 = 324. The menu picked at scale 1 stays current, with its button pressed, through
    // the rebuild.
    EXPECT_EQ(lagoon.menuButton(3)->x(), 324);
    EXPECT_EQ(lagoon.currentMenu(), 3u);
    EXPECT_EQ(lagoon.menuButton(3)->getState(), kLagoonOverlayPressed);
}

TEST_F(LagoonPreferences, TheCommandListHasEveryPositionOnceInItsCategories) {
    TpPreferencesLagoon lagoon(1.0f);
    const std::map<int32_t, TpLagoonCommandEntry>& list = lagoon.commandList();
    std::vector<int32_t> positions;
    for (const auto& [id, entry] : list) {
        positions.push_back(entry.position);
    }
    // The list is keyed by id, so its positions arrive unsorted. Once sorted, each must equal its
    // index, which catches gaps and duplicates alike: 0, 1, 1, 3 fails at index 2.
    std::sort(positions.begin(), positions.end());
    for (size_t i = 0; i < positions.size(); ++i) {
        ASSERT_EQ(positions[i], int32_t(i)) << "positions run 0..n-1 without gaps";
    }
    // These ids must be absent from the list altogether.
    for (const int32_t removed : {2022, 524, 531, 575, 621, 639, 654, 2115, 2133, 2140, 693, 692}) {
        EXPECT_EQ(list.count(removed), 0u) << removed;
    }
    std::vector<int32_t> brushes;
    brushCommandItemIds(brushes);
    // Brushes with ids below 10000 lie between command 505 at position 61 and the "Tools:"
    // heading, so they push later entries down. With 10 of them, 9020 is at 72 and 9019 at 121.
    const int32_t brushCount = int32_t(std::count_if(brushes.begin(), brushes.end(), [](int32_t id) { return id < 10000; }));
    EXPECT_EQ(list.at(9011).position, 0);
    EXPECT_EQ(list.at(541).position, 1);
    EXPECT_EQ(list.at(505).position, 61);
    EXPECT_EQ(list.at(9020).position, 62 + brushCount);
    EXPECT_EQ(list.at(9019).position, 111 + brushCount);
    EXPECT_EQ(omStringToQString(list.at(9020).label).toStdString(), "Tools:");
    for (const auto& [id, entry] : list) {
        // Ids from 10000 up come after 9019, whatever their number, so only their order relative
        // to it is checked.
        if (id >= 10000) {
            EXPECT_GT(entry.position, list.at(9019).position) << id;
        }
    }
}

TEST_F(LagoonPreferences, ACommandTheOrderDoesNotKnowGoesLastAndThePositionsStayWhole) {
    TpPreferencesLagoon lagoon(1.0f);
    // The size is copied before anything is registered, as the base for both later counts.
    const size_t known = lagoon.commandList().size();
    TpBrushCommandInfo stranger;
    stranger.id = 7777;
    stranger.name = u"A command without a place";
    registerCommandItem(stranger);
    TpBrushCommandInfo brush;
    brush.id = 10042;
    brush.name = u"A library brush";
    registerCommandItem(brush);
    // The list is asked for again after the registrations, and the same lagoon must now include
    // both commands.
    const std::map<int32_t, TpLagoonCommandEntry>& list = lagoon.commandList();
    ASSERT_EQ(list.size(), known + 2);
    std::set<int32_t> positions;
    for (const auto& [id, entry] : list) {
        positions.insert(entry.position);
    }
    // A set drops duplicates, so equal sizes mean that no two commands share a position.
    EXPECT_EQ(positions.size(), list.size());
    EXPECT_EQ(*positions.rbegin(), int32_t(list.size()) - 1);
    // The unknown command takes the very last place, behind even the library brush, which only has
    // to come after 9019.
    EXPECT_EQ(list.at(7777).position, int32_t(list.size()) - 1);
    EXPECT_GT(list.at(10042).position, list.at(9019).position);
    // The registered commands do not belong to the lagoon, so they are taken out by hand to keep
    // them from later tests.
    unregisterCommandItem(7777);
    unregisterCommandItem(10042);
    EXPECT_EQ(lagoon.commandList().size(), known);
}

TEST_F(LagoonPreferences, AMarkingMenuItemsPictureBecomesAPixmapAtThePicturesOwnSize) {
    // The provider sees the widget's scale on both the library and the resources, and both come back after.
    static float libraryScaleSeen = 0, resourceScaleSeen = 0;
    // The provider captures nothing and reports through the static variables. Its colour tells
    // what was asked for: black for an empty name, red for state 2, green for another state.
    omMarkMenuLibrary::setImageProvider([](const std::string& name, int32_t state, int32_t) {
        libraryScaleSeen = omMarkMenuLibrary::scaleFactor();
        resourceScaleSeen = omResourceManager::current->scaleFactor;
        QImage image(30, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(name.empty() ? Qt::black : state == 2 ? Qt::red : Qt::green);
        return image;
    });
    // Two different scales, neither of them 1, show whether each is put back to its own value and
    // not to the other's.
    omMarkMenuLibrary::setScaleFactor(2.0f);
    omResourceManager::current->scaleFactor = 3.0f;
    QWidget widget;
    omMarkMenu& menu = markingMenuSet()->menu(0)->markMenu();
    ASSERT_GT(menu.itemCount(), 1);
    // The highlighted item is asked for in state 2, which is why the pixel below must be red.
    menu.highlightIndex(1);
    const QPixmap pixmap = markItemPixmap(&widget, menu.itemAt(1));
    // Neither the 2 nor the 3 may stretch the 30 x 20 picture.
    EXPECT_EQ(pixmap.size(), QSize(30, 20));
    EXPECT_EQ(pixmap.devicePixelRatio(), 1.0);
    EXPECT_EQ(pixmap.toImage().pixelColor(3, 3), QColor(Qt::red));
    EXPECT_EQ(libraryScaleSeen, 1.0f);
    EXPECT_EQ(resourceScaleSeen, 1.0f);
    EXPECT_EQ(omMarkMenuLibrary::scaleFactor(), 2.0f);
    EXPECT_EQ(omResourceManager::current->scaleFactor, 3.0f);
    // A null item gives a null pixmap.
    EXPECT_TRUE(markItemPixmap(&widget, nullptr).isNull());
    // Both scales and the provider are global, so they are reset for the tests that follow.
    omMarkMenuLibrary::setScaleFactor(1.0f);
    omResourceManager::current->scaleFactor = 1.0f;
    omMarkMenuLibrary::setImageProvider(nullptr);
}

}  // namespace
