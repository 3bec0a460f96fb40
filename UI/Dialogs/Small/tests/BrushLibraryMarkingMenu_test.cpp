// The brush library's marking menu over a small real library (SetA: a1 a2 a3, SetB: b1), driven on the
// menu windows' test clock: the commands on their positions and their availability, a chosen command
// carried out, a disabled one and a release in the centre choosing nothing.
#include "Canvas/MarkingMenus/WinMarkMenu.h"
#include "ManagerFixture.h"
#include "Tools/Brush/Brush.h"
#include "UI/Dialogs/Small/BrushLibraryMarkingMenu.h"
#include "UI/Panes/Brushes/BrushLibraryController.h"
#include "native/MessageBox.h"

using namespace brushmanagertest;

namespace {

using S = omMarkMenuScript;
constexpr int c = 100;  // the menu window's centre at scale 1

class BrushLibraryMenu : public ManagerFixture {
protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        ASSERT_TRUE(manager().initializeLibrary(omOS::Filename(u16(preferences))));
        manager().registerBrushCommands();
        omMarkMenuLibrary::setScaleFactor(1.0f);
        controller().setSelectedSetIndex(-1);
        native::setMessageBoxAnswerer([](QMessageBox&) -> QAbstractButton* {
            ADD_FAILURE() << "a command asked a question";
            return nullptr;
        });
    }
    void TearDown() override {
        S::uninstall();
        native::setMessageBoxAnswerer(nullptr);
        manager().close();
        ManagerFixture::TearDown();
    }
    static TpBrushLibraryManager& manager() { return TpBrushLibraryManager::instance(); }
    static TpBrushLibraryController& controller() { return TpBrushLibraryController::instance(); }

    // The commands and states the open menu shows, by position.
    struct Seen {
        std::map<int, int> ids;
        std::map<int, bool> enabled;
    };
    static S::Step look(Seen& seen) {
        return [&seen](omMarkMenuWindow& w) {
            for (int position = 0; position < 16; position += 2) {
                seen.ids[position] = w.menu().idAtIndex(position);
                seen.enabled[position] = w.menu().itemAtIndex(position)->state() != omMarkItem::kDisabled;
            }
        };
    }
    // A flick from the centre in a direction (x right, y down), released there.
    static std::deque<S::Step> flick(int dx, int dy, Seen& seen) {
        return {look(seen), S::move(c + dx / 3, c + dy / 3), S::wait(40), S::move(c + dx, c + dy), S::wait(40),
                S::release(c + dx, c + dy), S::wait(150)};
    }
};

TEST_F(BrushLibraryMenu, TheEightCommandsOnTheirPositionsAndTheChosenOneCarriedOut) {
    const std::map<int, int> positions = {{0, 529}, {2, 528}, {4, 527}, {6, 524},
                                          {8, 526}, {10, 525}, {12, 530}, {14, 531}};
    // Nothing selected: neither pin nor delete set; a2 current: copy and delete brush.
    TpBrush::setSelectedCommand(std::int32_t(TpBrushCommandMap::instance().commandForBrush(u"a2")));
    controller().onBrushChanged(nullptr, 0);
    const std::size_t sets = manager().brushSetCount();
    Seen seen;
    S::install(flick(0, -60, seen));  // north: New Brush Set
    EXPECT_EQ(showBrushLibraryMarkingMenu(500, 400), 527);
    EXPECT_EQ(seen.ids, positions);
    const std::map<int, bool> enabled = {{0, false}, {2, false}, {4, true}, {6, true},
                                         {8, true},  {10, true}, {12, true}, {14, true}};
    EXPECT_EQ(seen.enabled, enabled);
    EXPECT_EQ(manager().brushSetCount(), sets + 1) << "New Brush Set was carried out";

    // A disabled item cannot be chosen: north-east is Delete Brush Set with no set selected.
    S::install(flick(60, -60, seen));
    EXPECT_EQ(showBrushLibraryMarkingMenu(500, 400), -1);
    EXPECT_EQ(manager().brushSetCount(), sets + 1);

    // With SetA selected (the new empty set went before it), pinning and deleting it become available;
    // the positions stay.
    controller().setSelectedSetIndex(1);
    S::install(flick(-60, 0, seen));  // west: Copy Brush
    std::size_t brushes = 0;
    for (std::size_t set = 0; set < manager().brushSetCount(); ++set) {
        brushes += manager().brushCountInSet(set);
    }
    EXPECT_EQ(showBrushLibraryMarkingMenu(500, 400), 526);
    EXPECT_EQ(seen.ids, positions);
    EXPECT_TRUE(seen.enabled[0]);
    EXPECT_TRUE(seen.enabled[2]);
    for (std::size_t set = 0; set < manager().brushSetCount(); ++set) {
        brushes -= manager().brushCountInSet(set);
    }
    EXPECT_EQ(brushes, std::size_t(-1)) << "Copy Brush was carried out";
}

TEST_F(BrushLibraryMenu, AReleaseWithoutAChoiceRunsNothing) {
    const std::size_t sets = manager().brushSetCount();
    // The menu opens after a rest (north highlighted), then the pointer comes back and lets go.
    S::install({S::move(c, c - 60), S::wait(120), S::move(c, c), S::wait(20), S::release(c, c), S::wait(150)});
    EXPECT_EQ(showBrushLibraryMarkingMenu(500, 400), -1);
    EXPECT_EQ(manager().brushSetCount(), sets);
    // Ids outside the menu are not dispatched.
    dispatchBrushLibraryCommand(523);
    dispatchBrushLibraryCommand(-1);
    EXPECT_EQ(manager().brushSetCount(), sets);
}

}  // namespace
