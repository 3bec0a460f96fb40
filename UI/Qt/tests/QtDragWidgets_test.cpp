// The drag picture that follows the cursor and the brush group's drop gap, under Qt's offscreen
// platform, with a fake brush palette controller and fake brush item buttons.
#include <QApplication>
#include <QCursor>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "BrushGroupFixture.h"
#include "UI/Qt/BrushPaletteSeams.h"
#include "UI/Qt/DragOverlay.h"
#include "UI/Qt/GroupBase.h"

using namespace brushgroup_fixture;

namespace {

// Records each step with what the overlay showed at that moment.
struct RecordingLogic : TpDragLogic {
    struct Step {
        const char* name;
        bool windowVisible;
        QPoint windowPos;
    };
    std::vector<Step> steps;
    // Reads the overlay during the callback itself, so the recorded state shows whether the
    // overlay did its own work before or after calling the logic.
    void record(const char* name) {
        QWidget* window = TpQDragOverlay::instance().overlayWidget();
        steps.push_back({name, window->isVisible(), window->pos()});
    }
    void onBeginDrag() override { record("begin"); }
    void onMoveDrag() override { record("move"); }
    void onDrop() override { record("drop"); }
};

// A new pixmap has undefined contents until it is filled, and a solid colour makes the later
// comparison of images exact.
QPixmap filled(QSize size, const QColor& colour) {
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

TEST(QtDragOverlay, TheFirstRegistrationOfAKindWins) {
    TpQDragOverlay& overlay = TpQDragOverlay::instance();
    EXPECT_EQ(&overlay, &TpQDragOverlay::instance());
    RecordingLogic first, second;
    // The overlay is one object for the whole process and keeps its registrations, and the first
    // one for a kind wins. Each test therefore uses a kind name of its own.
    overlay.registerLogic(QStringLiteral("Test_FirstWins"), &first);
    overlay.registerLogic(QStringLiteral("Test_FirstWins"), &second);
    EXPECT_EQ(overlay.findLogic(QStringLiteral("Test_FirstWins")), &first);
    EXPECT_EQ(overlay.findLogic(QStringLiteral("Test_Never")), nullptr);

    QWidget* window = overlay.overlayWidget();
    EXPECT_EQ(window->objectName(), QStringLiteral("transparentBGWidget"));
    EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    const Qt::WindowFlags flags = window->windowFlags();
    // Together these keep the picture above other windows without a frame or shadow, and let mouse
    // input and focus pass it by, so it cannot get between the cursor and the drop target.
    for (Qt::WindowType flag : {Qt::Tool, Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint,
                                Qt::NoDropShadowWindowHint, Qt::WindowTransparentForInput,
                                Qt::WindowDoesNotAcceptFocus}) {
        EXPECT_TRUE(flags.testFlag(flag)) << std::hex << flag;
    }
    EXPECT_EQ(window->parentWidget(), nullptr);
    // There are two labels, 0 and 1, one for each picture of a drag; any higher index gives null.
    ASSERT_NE(overlay.label(0), nullptr);
    EXPECT_EQ(overlay.label(0)->parentWidget(), window);
    EXPECT_EQ(overlay.label(2), nullptr);
}

TEST(QtDragOverlay, APictureFollowsTheCursorBetweenTheLogicsSteps) {
    TpQDragOverlay& overlay = TpQDragOverlay::instance();
    RecordingLogic logic;
    overlay.registerLogic(QStringLiteral("Test_Follow"), &logic);
    QWidget source;
    const QPixmap picture = filled(QSize(40, 40), Qt::red);
    const QPixmap removing = filled(QSize(40, 40), Qt::blue);
    TpQDragInfo info;
    info.kind = QStringLiteral("Test_Follow");
    info.source = &source;
    info.hotspot = QPoint(20, 20);
    info.size = QSize(40, 40);
    // The info holds pointers to the pixmaps, so they have to exist when the drag begins.
    info.first = &picture;
    info.second = &removing;

    // Neither beginDrag() nor dragMove() is given a position, so the cursor has to be placed
    // before each call.
    QCursor::setPos(300, 200);
    overlay.beginDrag(info);
    QWidget* window = overlay.overlayWidget();
    EXPECT_EQ(overlay.currentLogic(), &logic);
    EXPECT_EQ(overlay.sourceWidget(), &source);
    EXPECT_EQ(window->size(), QSize(40, 40));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->pos(), QPoint(280, 180)) << "the cursor minus the hotspot";
    // Asks whether the label would show if its window did. Plain isVisible() would be false for
    // both labels once the window is hidden, and so would say nothing about the labels themselves.
    EXPECT_TRUE(overlay.label(0)->isVisibleTo(window));
    EXPECT_FALSE(overlay.label(1)->isVisibleTo(window));
    EXPECT_EQ(overlay.label(1)->pixmap().toImage(), removing.toImage());

    QCursor::setPos(350, 260);
    overlay.dragMove();
    // The new cursor position minus the same hotspot: 350 - 20 and 260 - 20.
    EXPECT_EQ(window->pos(), QPoint(330, 240));
    overlay.showImage(1);
    EXPECT_EQ(overlay.shownImage(), 1);
    EXPECT_FALSE(overlay.label(0)->isVisibleTo(window));
    EXPECT_TRUE(overlay.label(1)->isVisibleTo(window));
    overlay.endDrag();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(overlay.label(0)->isVisibleTo(window));
    EXPECT_FALSE(overlay.label(1)->isVisibleTo(window));
    EXPECT_EQ(overlay.currentLogic(), nullptr);
    EXPECT_EQ(overlay.sourceWidget(), nullptr);

    // Begin after the picture is shown, move before it follows, drop before it hides.
    ASSERT_EQ(logic.steps.size(), 3u);
    EXPECT_STREQ(logic.steps[0].name, "begin");
    EXPECT_TRUE(logic.steps[0].windowVisible);
    EXPECT_STREQ(logic.steps[1].name, "move");
    // Still the position from the start of the drag, although the cursor had already moved: the
    // logic runs first.
    EXPECT_EQ(logic.steps[1].windowPos, QPoint(280, 180));
    EXPECT_STREQ(logic.steps[2].name, "drop");
    EXPECT_TRUE(logic.steps[2].windowVisible);

    // Only the first picture: the second label is hidden and has no picture of the last drag.
    info.second = nullptr;
    // The label still held the blue picture of the drag before, which must not turn up in this
    // one.
    overlay.beginDrag(info);
    EXPECT_FALSE(overlay.label(1)->isVisibleTo(window));
    overlay.showImage(1);
    EXPECT_TRUE(overlay.label(1)->pixmap().isNull()) << "an empty overlay";
    // Ends the drag so that the shared overlay is idle for the next test.
    overlay.endDrag();
}

TEST(QtDragOverlay, AnUnknownKindShowsNothingUntilAMove) {
    TpQDragOverlay& overlay = TpQDragOverlay::instance();
    RecordingLogic logic;
    overlay.registerLogic(QStringLiteral("Test_Known"), &logic);
    QWidget* window = overlay.overlayWidget();
    // The window is shared with the other tests, so the starting state is set here and not
    // assumed.
    window->hide();
    const QPixmap picture = filled(QSize(30, 30), Qt::green);
    TpQDragInfo info;
    info.kind = QStringLiteral("Test_Unknown");
    info.size = QSize(30, 30);
    info.first = &picture;
    QCursor::setPos(100, 100);
    // With no logic found for the kind, the drag begins without showing its picture.
    overlay.beginDrag(info);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(overlay.currentLogic(), nullptr);
    overlay.dragMove();
    EXPECT_TRUE(window->isVisible()) << "a move still shows the window";
    overlay.endDrag();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(logic.steps.empty()) << "no logic ran";
}

// ---- brush group ------------------------------------------------------------------------------------------------

struct FakeController : TpBrushPaletteController {
    struct Move {
        int brushId;
        QString source, target;
        int index;
    };
    std::vector<Move> moves;
    bool moveBrushToSet(std::int32_t brushId, const omString::IString& sourceSet, const omString::IString& targetSet,
                        std::int32_t index) override {
        // The strings are stored as QStrings of their own, so a test can compare them after the
        // call has returned.
        moves.push_back({brushId, QString::fromUtf8(sourceSet.asUTF8()), QString::fromUtf8(targetSet.asUTF8()), index});
        // Reports the move as done, though no group is changed. Repeated drops in a test therefore
        // start from the same items.
        return true;
    }
};

// A drag of the button through the overlay while the scope lasts.
struct DraggedItem {
    explicit DraggedItem(QWidget* source) {
        // Static because the overlay keeps the pointer after this scope ends. Later registrations
        // of the kind are ignored, so one object has to serve every drag made this way.
        static RecordingLogic logic;
        TpQDragOverlay::instance().registerLogic(QStringLiteral("Test_Group"), &logic);
        TpQDragInfo info;
        info.kind = QStringLiteral("Test_Group");
        info.source = source;
        info.size = QSize(40, 40);
        TpQDragOverlay::instance().beginDrag(info);
    }
    // Ends the drag even when a failed ASSERT leaves the test early.
    ~DraggedItem() { TpQDragOverlay::instance().endDrag(); }
    // A copy would end the same drag a second time.
    DraggedItem(const DraggedItem&) = delete;
    DraggedItem& operator=(const DraggedItem&) = delete;
};

TEST(QtBrushGroup, TheInsertionPointUnderThePointer) {
    TestGroup group(8, u"Inks");
    group.show();
    // Four cells of 40, three gaps of 10 and 20 to spare make 210; two rows, one gap and 30 to
    // spare make 120.
    ASSERT_EQ(group.size(), QSize(210, 120));
    ASSERT_EQ(group.grid()->cellRect(1, 3), QRect(150, 50, 40, 40));
    // Seven items leave the last cell of the second row empty.
    TestGroup seven(7, u"Inks");
    seven.show();
    // Cell 1 starts at x 50 and half the spacing is 5, so x 47 already belongs to it. Cell 3
    // covers 150 to 189, and from 185 on the pointer counts as after its item. The index is row
    // times columns plus column: (205, 70) is row 1, column 3, which gives 7.
    const struct {
        TestGroup* group;
        QPoint pos;
        int index;
        bool after;
    } cases[] = {
        {&group, {20, 20}, 0, false},
        {&group, {47, 20}, 1, false},    // half the spacing before the second cell counts to it
        {&group, {180, 20}, 3, false},
        {&group, {184, 20}, 3, false},   // still within half the spacing of the cell's right edge
        {&group, {185, 20}, 3, true},    // beyond it: after the last column's item
        {&group, {205, 70}, 7, true},
        {&group, {20, 110}, 4, false},   // below the last row, inside the group: the last row
        {&group, {20, 45}, -1, false},   // between the rows
        {&group, {20, 130}, -1, false},  // outside the group
        {&seven, {160, 60}, -1, false},  // a cell after the last item
        {&seven, {205, 60}, -1, false},
    };
    for (const auto& c : cases) {
        // Reset for each case, so a value left from the case before cannot pass for an answer.
        bool after = false;
        EXPECT_EQ(c.group->insertionPointAt(c.pos, &after), c.index) << c.pos.x() << "," << c.pos.y();
        EXPECT_EQ(after, c.after) << c.pos.x() << "," << c.pos.y();
    }
    TpQGroupBase bare;
    bool after = false;
    EXPECT_EQ(bare.insertionPointAt(QPoint(1, 1), &after), -1) << "no grid";
}

TEST(QtBrushGroup, NeighboursSlideApartOnePixelATick) {
    TestGroup group(8, u"Inks");
    group.show();
    EXPECT_EQ(group.animationTimer().interval(), 16);

    // Before item 2: items 1 and 2 of the first row make room.
    group.dragEnter(QPoint(105, 20));
    // Cell 2 starts at x 100, so x 105 falls in it.
    EXPECT_EQ(group.shownIndex(), 2);
    EXPECT_EQ(group.beforeAnimation, 1);
    ASSERT_EQ(group.leftItem(), group.item(1));
    ASSERT_EQ(group.rightItem(), group.item(2));
    // Each neighbour gives way by half the spacing: 50 - 5 and 100 + 5.
    EXPECT_EQ(group.leftTarget().x(), 45);
    EXPECT_EQ(group.rightTarget().x(), 105);
    // The sliding item is taken out of the grid, which would otherwise put it back in its cell. A
    // placeholder of the same size holds the cell, so that the other items stay where they are.
    ASSERT_NE(group.leftPlaceholder(), nullptr);
    EXPECT_EQ(group.leftPlaceholder()->objectName(), QStringLiteral("transparentWidget"));
    EXPECT_EQ(group.leftPlaceholder()->size(), QSize(40, 40));
    EXPECT_EQ(group.grid()->itemAtPosition(0, 1)->widget(), group.leftPlaceholder());
    EXPECT_EQ(group.item(1)->parentWidget(), &group) << "out of the grid, still the group's";
    EXPECT_TRUE(group.animationTimer().isActive());
    // No event loop runs in here, so the timer cannot add steps of its own and each tick moves the
    // items by exactly one pixel. After five ticks both are at their targets, but the timer still
    // runs.
    for (int tick = 1; tick <= 5; ++tick) {
        group.tick();
        EXPECT_EQ(group.item(1)->x(), 50 - tick);
        EXPECT_EQ(group.item(2)->x(), 100 + tick);
        EXPECT_TRUE(group.animationTimer().isActive());
    }
    // The sixth tick finds nothing left to move and stops the timer.
    group.tick();
    EXPECT_FALSE(group.animationTimer().isActive()) << "both arrived";
    EXPECT_EQ(group.item(1)->x(), 45);

    // The same point again changes nothing; the timer, left to run, ends the slide too.
    group.showInsertionPoint(2, false);
    // The count shows that the items were not laid out again. Doing so for an unchanged point
    // would throw the slide back to its start.
    EXPECT_EQ(group.beforeAnimation, 1);
    group.dragMove(QPoint(205, 70));
    EXPECT_EQ(group.shownIndex(), 7);
    EXPECT_TRUE(group.shownAfter());
    EXPECT_EQ(group.rightItem(), nullptr) << "after the last column's item only its left neighbour";
    ASSERT_EQ(group.leftItem(), group.item(7));
    // Runs the event loop while waiting, so this time the timer drives the slide: five steps and
    // one to stop, at 16 milliseconds each.
    QTRY_VERIFY(!group.animationTimer().isActive());
    EXPECT_EQ(group.item(7)->x(), 145);

    // After the last item: the left neighbour in row 1, column 3.
    group.resetDropAnimation();
    // Here -2 means that no point is shown. It has to differ from -1, which is a point of its own:
    // after the last item.
    EXPECT_EQ(group.shownIndex(), -2);
    EXPECT_EQ(group.leftPlaceholder(), nullptr);
    group.showInsertionPoint(-1, false);
    ASSERT_EQ(group.leftItem(), group.item(7));
    EXPECT_EQ(group.grid()->itemAtPosition(1, 3)->widget(), group.leftPlaceholder());
    EXPECT_EQ(group.rightItem(), nullptr);

    group.dragLeave();
    // The count is one only now, so resetDropAnimation() above did not lay the items out; leaving
    // does.
    EXPECT_EQ(group.afterDrag, 1);
    EXPECT_FALSE(group.animationTimer().isActive());
    EXPECT_EQ(group.leftItem(), nullptr);
    EXPECT_EQ(group.grid()->itemAtPosition(1, 3)->widget(), group.item(7)) << "laid out again";
}

TEST(QtBrushGroup, TheDraggedItemKeepsItsPlace) {
    TestGroup group(8, u"Inks");
    group.show();
    FakeBrushItem elsewhere(101, u"Inks");  // the drag's source, with item 1's brush
    // Declared after its source, so the drag ends before the source is destroyed.
    DraggedItem drag(&elsewhere);
    EXPECT_EQ(group.draggedItem(), group.item(1)) << "this group's item of the dragged brush";
    group.dragEnter(QPoint(105, 20));
    // Only the right neighbour makes room, because the left one is the item being dragged.
    EXPECT_EQ(group.leftTarget().x(), 50);
    for (int tick = 0; tick < 6; ++tick) {
        group.tick();
    }
    EXPECT_EQ(group.item(1)->x(), 50) << "the dragged item does not move";
    EXPECT_EQ(group.item(2)->x(), 105);
}

TEST(QtBrushGroup, AFullGroupRefusesOtherSetsAndDropsMoveThroughTheController) {
    FakeController controller;
    // The installed controller is shared by all groups, and this one lives on the stack, so it is
    // taken out again further down.
    TpBrushPaletteController::install(&controller);
    // With 36 items the group has no room for a brush from another set; with 35 it still takes
    // one.
    TestGroup full(36, u"Inks", 6);
    TestGroup almost(35, u"Inks", 6);
    FakeBrushItem foreign(900, u"Pencils");
    FakeBrushItem own(903, u"Inks");
    EXPECT_TRUE(full.refusesDrop()) << "nothing dragged";
    EXPECT_FALSE(full.hasDraggedItem());
    {
        DraggedItem drag(&foreign);
        EXPECT_TRUE(full.refusesDrop());
        EXPECT_FALSE(almost.refusesDrop());
        // The group has no item for this brush, so it answers with the drag's source itself.
        EXPECT_EQ(full.draggedItem(), &foreign);
    }
    {
        DraggedItem drag(&own);
        EXPECT_FALSE(full.refusesDrop()) << "reordering its own set";
    }
    {
        QLabel notABrush;
        // The source is a widget but not a brush item, so there is no dragged item to report.
        DraggedItem drag(&notABrush);
        EXPECT_EQ(full.draggedItem(), nullptr);
    }

    TestGroup group(8, u"Inks");
    group.show();
    // Being after an item turns into the index of the next one: after item 3 gives 4. After item 7
    // would be 8, past the end of the eight items, and becomes -1.
    const struct {
        QPoint pos;
        int index;
    } drops[] = {
        {{105, 20}, 2},   // before item 2
        {{185, 20}, 4},   // after item 3, the last of its row
        {{205, 70}, -1},  // after the last item: appended
        {{20, 45}, -1},   // no cell
    };
    for (const auto& d : drops) {
        // Each round needs a drag of its own, which ends with the round.
        DraggedItem drag(&foreign);
        group.dragEnter(d.pos);
        group.drop(d.pos);
        EXPECT_EQ(group.shownIndex(), -2);
        EXPECT_EQ(group.leftPlaceholder(), nullptr);
        ASSERT_FALSE(controller.moves.empty());
        // A copy, so it does not depend on the vector, which grows with later drops.
        const FakeController::Move move = controller.moves.back();
        EXPECT_EQ(move.index, d.index) << d.pos.x() << "," << d.pos.y();
        EXPECT_EQ(move.brushId, 900);
        EXPECT_EQ(move.source, QStringLiteral("Pencils"));
        EXPECT_EQ(move.target, QStringLiteral("Inks"));
    }
    controller.moves.clear();
    group.drop(QPoint(105, 20));
    EXPECT_TRUE(controller.moves.empty()) << "nothing dragged, nothing moved";
    TpBrushPaletteController::install(nullptr);
    {
        DraggedItem drag(&foreign);
        group.drop(QPoint(105, 20));  // no controller: nothing happens
    }

    // A drop target: visible, a brush dragged, the point inside and in the owner's view.
    DraggedItem drag(&foreign);
    // The test for a drop target takes screen coordinates, unlike dragEnter() and drop(), which
    // take the group's own.
    const QPoint inside = group.mapToGlobal(QPoint(30, 30));
    EXPECT_FALSE(group.isDropTarget(inside)) << "nobody says it is in view";
    bool inView = true;
    // The answer comes back through the signal's reference argument, so the slot has to run during
    // the emit. With nothing connected the answer is no.
    QObject::connect(&group, &TpQGroupBase::visibleForDrag, [&](bool& ret, QPoint) { ret = inView; });
    EXPECT_TRUE(group.isDropTarget(inside));
    // The group is 210 wide, so x 300 is outside it even though the owner says it is in view.
    EXPECT_FALSE(group.isDropTarget(group.mapToGlobal(QPoint(300, 30))));
    inView = false;
    EXPECT_FALSE(group.isDropTarget(inside));
    inView = true;
    group.hide();
    EXPECT_FALSE(group.isDropTarget(inside));
}

TEST(QtBrushGroup, SelectionGhostsAndDisposal) {
    TestGroup group(4, u"Inks");
    group.show();
    // Keeps the real cursor away from the group, so that no item is truly hovered.
    QCursor::setPos(700, 500);
    group.item(2)->setChecked(true);
    group.selectItem(101, 0x40);
    EXPECT_TRUE(group.item(2)->isChecked()) << "a reason outside 0x2f changes nothing";
    // The bit 0x01 is within 0x2f but not within 0x2e, so the item is selected without being
    // loaded again.
    group.selectItem(101, 0x01);
    EXPECT_TRUE(group.item(1)->isChecked());
    EXPECT_FALSE(group.item(2)->isChecked());
    EXPECT_EQ(group.item(1)->loads, 0);
    // Set by hand to stand for a hover that was never cleared.
    group.item(1)->setAttribute(Qt::WA_UnderMouse);
    // The high bit does no harm: 0x82 and 0x2e share the bit 0x02, which both selects and reloads.
    group.selectItem(103, 0x80 | 0x02);
    EXPECT_TRUE(group.item(3)->isChecked());
    EXPECT_EQ(group.item(3)->loads, 1) << "reloaded for a bit of 0x2e";
    EXPECT_FALSE(group.item(1)->isChecked());
    EXPECT_FALSE(group.item(1)->testAttribute(Qt::WA_UnderMouse)) << "a stale hover cleared";

    // The dragged item shows its ghost, and comes back sorted.
    FakeBrushItem* moved = group.item(2);
    {
        DraggedItem drag(moved);
        group.markDraggedItem();
        EXPECT_EQ(moved->ghosts, 1);
        EXPECT_EQ(group.pendingItem(), moved);
    }
    // Lower than the other items' 100, 101 and 103, so sorting has to put it first.
    moved->orderIndex = -1;
    // Takes the item out of the group, so the restore has to give it back its parent as well as
    // its place.
    moved->setParent(nullptr);
    group.restoreDraggedItem();
    EXPECT_EQ(moved->parentWidget(), &group);
    EXPECT_EQ(moved->icons, 1);
    EXPECT_EQ(group.pendingItem(), nullptr);
    EXPECT_EQ(group.items().first(), moved);
    EXPECT_EQ(group.afterDrag, 1);
    group.restoreDraggedItem();
    EXPECT_EQ(group.afterDrag, 1) << "nothing pending";
    FakeBrushItem stranger(555, u"Inks");
    {
        DraggedItem drag(&stranger);
        group.markDraggedItem();
        EXPECT_EQ(group.pendingItem(), nullptr) << "not one of the group's items";
    }

    // Emptied: every item goes at once but the one being dragged, which goes later.
    std::vector<QPointer<QWidget>> items(group.items().begin(), group.items().end());
    auto* draggedOne = group.item(3);
    DraggedItem drag(draggedOne);
    group.clearItems();
    EXPECT_TRUE(group.items().isEmpty());
    int alive = 0;
    for (const auto& item : items) {
        alive += item ? 1 : 0;
    }
    // The dragged item is still the source of a running drag, so it is only hidden and detached
    // for now.
    EXPECT_EQ(alive, 1);
    ASSERT_FALSE(items[3].isNull());
    EXPECT_EQ(items[3]->parentWidget(), nullptr);
    EXPECT_FALSE(items[3]->isVisible());
    // Its deletion is left to the event loop, which this wait runs.
    QTRY_VERIFY(items[3].isNull());
}

}  // namespace
