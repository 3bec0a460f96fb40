// The Lagoon page and its widgets under the offscreen platform, driven by mouse clicks: picking a menu in
// the lagoon picture, the icon buttons (none for MM5), the ring of items at its places, choosing an item
// and a command, the reset of the page and the dialog's Cancel, and a command list with broken positions.
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Canvas/Input/PenEvent.h"
#include "Canvas/MarkingMenus/CommandItems.h"
#include "Canvas/MarkingMenus/MM.h"
#include "Canvas/MarkingMenus/MMDefinitions.h"
#include "Canvas/MarkingMenus/MarkMenu.h"
#include "Canvas/MarkingMenus/MarkingMenusInstall.h"
#include "Canvas/MarkingMenus/WinMarkMenu.h"
#include "Session/Application/Application.h"
#include "Session/Application/ApplicationSeams.h"
#include "UI/Dialogs/Preferences/LagoonTab.h"
#include "UI/Dialogs/Preferences/LagoonWidgets.h"
#include "UI/Dialogs/Preferences/PreferencesController.h"
#include "UI/Dialogs/Preferences/PreferencesDialog.h"
#include "UI/Dialogs/Preferences/PreferencesLagoon.h"
#include "UI/MarkingMenus/Lagoon/LagoonOverlays.h"

namespace {

// The widget shows the bottom 170 pixels of the lagoon picture at scale 1: a button's centre (x, y up)
// is at (x, 170 - y) in the widget.
QPoint widgetPointOf(int x, int y) {
    return QPoint(x, 170 - y);
}
const QPoint kMM2 = widgetPointOf(133, 90);
const QPoint kMM5 = widgetPointOf(15, 142);

std::vector<int32_t> commands(int32_t menu) {
    std::map<int32_t, int32_t> byPosition;
    markingMenuSet()->menu(menu)->commandsByPosition(byPosition);
    std::vector<int32_t> ids;
    for (const auto& [position, id] : byPosition) {
        ids.push_back(id);
    }
    return ids;
}

std::vector<std::string> pictures(const TpMMLagoonOverlay& overlay) {
    return {overlay.imageName(0), overlay.imageName(1), overlay.imageName(2), overlay.imageName(3)};
}

TpQMMCommandTreeItem* treeItemOf(QTreeWidget* tree, int32_t command) {
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
        auto* item = dynamic_cast<TpQMMCommandTreeItem*>(*it);
        if (item != nullptr && item->commandId() == command) {
            return item;
        }
    }
    return nullptr;
}

void clickTreeItem(QTreeWidget* tree, QTreeWidgetItem* item) {
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

class LagoonPage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        installMarkingMenus();
        TpApplication::instance();
        if (markingMenuSet() == nullptr) {
            TpApplication::steps().createMarkingMenus();
        }
    }
    void SetUp() override {
        clearDefinitionRegistry();
        markingMenuSet()->rebuildMenus(false);
    }
    void TearDown() override {
        clearDefinitionRegistry();
        markingMenuSet()->rebuildMenus(false);
    }

    // The page over a working copy at scale 1, loaded and shown as the dialog does.
    void openPage() {
        lagoon = std::make_unique<TpPreferencesLagoon>(1.0f);
        page = std::make_unique<TpQPreferencesLagoonTab>(lagoon.get(), nullptr);
        page->loadValues();
        page->resize(560, 520);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        dirty = std::make_unique<QSignalSpy>(page.get(), &TpQPreferencesLagoonTab::lagoonDirty);
    }
    void clickLagoon(const QPoint& at) { QTest::mouseClick(page->lagoonWidget(), Qt::LeftButton, {}, at); }
    void clickRingItem(int i) {
        QTest::mouseClick(page->itemRing()->button(i), Qt::LeftButton, {}, QPoint(20, 20));
    }

    std::unique_ptr<TpPreferencesLagoon> lagoon;
    std::unique_ptr<TpQPreferencesLagoonTab> page;
    std::unique_ptr<QSignalSpy> dirty;
};

// ---- the widgets ------------------------------------------------------------------------------------------

TEST_F(LagoonPage, TheWidgetsReportPressesFromTheBottomLeftAndPlaceTheRingAtScaleOne) {
    TpQLagoonWidget picture(nullptr);
    EXPECT_EQ(picture.size(), QSize(215, 170));
    std::vector<QPoint> pressed;
    QObject::connect(&picture, &TpQLagoonWidget::penDown, [&pressed](QPoint& at) { pressed.push_back(at); });
    picture.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picture));
    QTest::mousePress(&picture, Qt::LeftButton, {}, QPoint(30, 160));
    EXPECT_EQ(pressed, std::vector<QPoint>{QPoint(30, 10)});

    // The item pointing right sits at (80 + 58 + 1 - 20, 80 + 1 - 0 - 20).
    TpQMMWidget ring(nullptr);
    EXPECT_EQ(ring.size(), QSize(160, 160));
    omMarkMenu& menu = markingMenuSet()->menu(0)->markMenu();
    ring.setMarkMenu(&menu);
    int right = -1;
    for (int i = 0; i < menu.itemCount(); ++i) {
        if (menu.itemAt(i) != nullptr && menu.itemAt(i)->position().angle == 0.0f) {
            right = i;
        }
    }
    ASSERT_GE(right, 0);
    EXPECT_EQ(ring.button(right)->pos(), QPoint(119, 61));
    EXPECT_EQ(ring.button(right)->size(), QSize(40, 40));
    EXPECT_FALSE(ring.button(right)->toolTip().isEmpty());
    ring.setMarkMenu(nullptr);
    EXPECT_TRUE(ring.button(right)->isHidden());

    // The icon buttons take a picture's own size; an eleventh button does not exist.
    TpQLagoonIconWidget icons(nullptr);
    QPixmap pixmap(60, 40);
    pixmap.setDevicePixelRatio(2.0);
    icons.setButtonIcon(pixmap, 9);
    EXPECT_EQ(icons.button(9)->size(), QSize(30, 20));
    icons.setButtonIcon(pixmap, 10);
    EXPECT_EQ(icons.button(10), nullptr);
}

TEST_F(LagoonPage, TheCommandTreeKeepsBrokenPositionsAndItsHeadingsCannotBeSelected) {
    // Two entries claim place 1 and one lies past the end: none is lost, the extra ones go last by id.
    const std::map<int32_t, TpLagoonCommandEntry> list = {
        {9011, {omString::IString(u"Edit"), 0}},
        {532, {omString::IString(u"Undo"), 1}},
        {533, {omString::IString(u"Redo"), 1}},
        {541, {omString::IString(u"New"), 40}},
    };
    TpQMMCommandTree tree(nullptr);
    fillCommandTree(&tree, list);
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* heading = tree.topLevelItem(0);
    EXPECT_EQ(heading->text(0).toStdString(), "Edit");
    ASSERT_EQ(heading->childCount(), 3);
    EXPECT_EQ(static_cast<TpQMMCommandTreeItem*>(heading->child(0))->commandId(), 532);
    EXPECT_EQ(static_cast<TpQMMCommandTreeItem*>(heading->child(1))->commandId(), 533);
    EXPECT_EQ(static_cast<TpQMMCommandTreeItem*>(heading->child(2))->commandId(), 541);
    EXPECT_EQ(heading->child(1)->toolTip(0).toStdString(), "Redo");
    EXPECT_EQ(tree.headerItem()->text(0).toStdString(), "Command");

    tree.expandAll();
    tree.resize(300, 300);
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    clickTreeItem(&tree, heading->child(1));
    EXPECT_EQ(selectedTreeCommand(&tree), 533);
    clickTreeItem(&tree, heading);
    EXPECT_EQ(selectedTreeCommand(&tree), 533);
    EXPECT_EQ(selectedTreeLabel(&tree).toStdString(), "Redo");
    // A label with wildcard characters is matched as it is.
    selectCommandInTree(&tree, QStringLiteral("N*"), 541);
    EXPECT_EQ(selectedTreeCommand(&tree), 533);
    selectCommandInTree(&tree, QStringLiteral("New"), 541);
    EXPECT_EQ(selectedTreeCommand(&tree), 541);
    selectCommandInTree(&tree, QStringLiteral("New"), 542);
    EXPECT_EQ(selectedTreeCommand(&tree), 541);
}

// ---- the page ---------------------------------------------------------------------------------------------

TEST_F(LagoonPage, PickingAMenuAndAnItemShowsTheirCommandWithoutAChange) {
    openPage();
    // Menu 5: its items in the ring, and no icon button changes its pictures.
    clickLagoon(kMM5);
    EXPECT_EQ(lagoon->currentMenu(), 5u);
    EXPECT_EQ(page->itemRing()->markMenu(), lagoon->currentMarkMenu());
    const std::vector<std::string> mm5 = pictures(*lagoon->menuButton(5));
    QTest::mouseClick(page->iconWidget()->button(3), Qt::LeftButton);
    EXPECT_EQ(pictures(*lagoon->menuButton(5)), mm5);
    EXPECT_EQ(dirty->count(), 0);
    // A press beside every button keeps the menu.
    clickLagoon(QPoint(205, 160));
    EXPECT_EQ(lagoon->currentMenu(), 5u);

    clickLagoon(kMM2);
    EXPECT_EQ(lagoon->currentMenu(), 2u);
    omMarkMenu* menu = lagoon->currentMarkMenu();
    ASSERT_NE(menu->highlightedItem(), nullptr);
    EXPECT_EQ(selectedTreeCommand(page->commandTree()), menu->highlightedItem()->id());
    clickRingItem(3);
    ASSERT_EQ(menu->highlightedItem(), menu->itemAt(3));
    EXPECT_EQ(selectedTreeCommand(page->commandTree()), menu->itemAt(3)->id());
    EXPECT_EQ(dirty->count(), 0);

    // An icon button gives MM2 that set's pictures and marks the dialog changed.
    const std::vector<std::string> mm2 = pictures(*lagoon->menuButton(2));
    QTest::mouseClick(page->iconWidget()->button(7), Qt::LeftButton);
    EXPECT_NE(pictures(*lagoon->menuButton(2)), mm2);
    EXPECT_EQ(dirty->count(), 1);
}

TEST_F(LagoonPage, ACommandChosenInTheTreeRunsFromTheItemAtOnceAndMarksAChange) {
    openPage();
    clickLagoon(kMM2);
    clickRingItem(1);
    omMarkMenu* menu = lagoon->currentMarkMenu();
    const int32_t before = menu->itemAt(1)->id();
    const int32_t chosen = before == 541 ? 542 : 541;
    TpQMMCommandTreeItem* entry = treeItemOf(page->commandTree(), chosen);
    ASSERT_NE(entry, nullptr);
    clickTreeItem(page->commandTree(), entry);
    EXPECT_EQ(menu->itemAt(1)->id(), chosen);
    const std::vector<int32_t> now = commands(2);
    EXPECT_NE(std::find(now.begin(), now.end(), chosen), now.end());
    EXPECT_EQ(dirty->count(), 1);
    // The ring shows the item's new tooltip.
    EXPECT_EQ(page->itemRing()->button(1)->toolTip().toStdString(),
              menu->itemAt(1)->tooltip().empty() ? menu->itemAt(1)->label() : menu->itemAt(1)->tooltip());
    // Choosing the item again selects its command and changes nothing.
    clickRingItem(0);
    clickRingItem(1);
    EXPECT_EQ(selectedTreeCommand(page->commandTree()), chosen);
    EXPECT_EQ(dirty->count(), 1);
}

TEST_F(LagoonPage, TheResetGivesTheFactoryMenusAndTheDialogsCancelTheSavedOnes) {
    // The saved menus differ from the factory ones: item 2 of MM1 runs "New".
    {
        TpPreferencesLagoon saved(1.0f);
        ASSERT_TRUE(saved.selectMenuAt(TpPenEvent(96, 118, 0, 0, 0, 0, 0, 1, 1.0f)));
        ASSERT_TRUE(saved.selectItem(2));
        saved.setSelectedItemCommand(541);
        markingMenuSet()->storeMenusInDefinitions();
        ASSERT_TRUE(TpApplication::instance()->preferences().saveMarkingMenus());
    }
    const std::vector<int32_t> stored = commands(1);
    TpPreferencesController controller(nullptr, std::make_unique<TpLagoonEditorController>(1.0f));
    TpQPreferencesDialog* dialog = controller.makeDialog();
    auto* tab = static_cast<TpQPreferencesLagoonTab*>(dialog->findTab(TpQPreferencesTab::kLagoon));
    ASSERT_NE(tab, nullptr);
    tab->resetToDefaults(false);
    EXPECT_TRUE(controller.lagoonDirty());
    EXPECT_NE(commands(1), stored);
    EXPECT_GT(tab->commandTree()->topLevelItemCount(), 0);
    EXPECT_EQ(tab->itemRing()->markMenu(), controller.lagoonEditor().lagoon().currentMarkMenu());

    // The reset of all preferences leaves the page alone.
    const std::vector<int32_t> factory = commands(1);
    tab->resetToDefaults(true);
    EXPECT_EQ(commands(1), factory);

    dialog->reject();
    controller.cancel();
    EXPECT_EQ(commands(1), stored);
    controller.deleteDialog();
}

}  // namespace
