/*
 * Builds small layout trees and walks them with accept(), checking what the contexts for hits,
 * drawing, updates and searches collect, and how mouse and enter events are forwarded. A context
 * carries the state of a walk: the test passes it to the top layout and reads the result
 * afterwards, except for path offsets, which are taken during the visit. Frames are relative to
 * the parent layout, so points are shifted on the way down.
 */
#include "Toolkit/Visit/LayoutItemVisitContext.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Toolkit/Input/Events.h"
#include "Toolkit/Layout/WindowLayout.h"
#include "Toolkit/Layout/WindowLayoutItemRep.h"
#include "Toolkit/Visit/EventForwardContext.h"
#include "Toolkit/Visit/ItemFindContext.h"
#include "Toolkit/Visit/WindowDrawContext.h"
#include "Toolkit/Visit/WindowHitContext.h"
#include "Toolkit/Visit/WindowUpdateContext.h"

namespace {

using omLinear::Point2d;
using omUI::Rectangle;
using omUI::WindowLayout;
using omUI::WindowLayoutItem;

// Records what reaches it and answers mouse and enter events as told.
template <class Base>
class Recording : public Base {
public:
    using Base::Base;

    // Position and mark are copied during the call, because the caller's event does not show the
    // mark once forwarding returns. The two lists grow together, so one index describes one call.
    // Returning true takes the event and ends the walk.
    bool onMouseEvent(omUI::MouseEvent& event) override {
        received.push_back(event.localPosition());
        forwarded.push_back(event.isForwarded());
        return takes;
    }
    bool onEnter() override {
        ++enters;
        return takes;
    }

    bool takes = false;
    std::vector<Point2d> received;
    std::vector<bool> forwarded;
    int enters = 0;
};
using RecordingItem = Recording<WindowLayoutItem>;
using RecordingLayout = Recording<WindowLayout>;

// Counts updates and then runs the base update, so the walk keeps its normal effect on the rep and
// isDirty() can be checked afterwards.
class CountingRep : public omUI::WindowLayoutItemRep {
public:
    CountingRep() : WindowLayoutItemRep("counting") {}
    void update(WindowLayoutItem* item) override {
        ++updates;
        WindowLayoutItemRep::update(item);
    }
    int updates = 0;
};

class NameLog : public omUI::WindowDrawContext {
public:
    void drawItem(WindowLayoutItem* item) override { drawn.emplace_back(item->name().c_str()); }
    std::vector<std::string> drawn;
};

// Items are added in call order, and that order decides hits, drawing and event forwarding in the
// tests. The frame is in the parent's coordinates, extra arguments go to the constructor after the
// name, and the returned pointer is for use while the tree lives.
template <class T = WindowLayoutItem, class... Args>
T* place(WindowLayout* parent, const char* name, const Rectangle& frame, Args... args) {
    auto* item = new T(name, args...);
    item->setFrame(frame);
    parent->addItem(item);
    return item;
}

// The tree of the walk tests (logical units, scale 1):
//   top (0, 0, 100, 100), not interactive
//     corner (0, 0, 5, 5)
//     under (10, 10, 30, 30) and over (20, 20, 30, 30), overlapping; over is drawn later, on top
//     box (60, 10, 10, 10)
//     panel (50, 50, 40, 40), an interactive layout, with button (5, 5, 10, 10)
//     group (0, 50, 40, 40), a plain layout, with leaf (5, 5, 10, 10)
//     ghost (0, 90, 10, 10), invisible
class VisitTree : public ::testing::Test {
protected:
    VisitTree() : top(new WindowLayout("top", WindowLayout::kHorizontal)) {
        top->setFrame(Rectangle(0, 0, 100, 100));
        place(top.get(), "corner", Rectangle(0, 0, 5, 5));
        place(top.get(), "under", Rectangle(10, 10, 30, 30));
        place(top.get(), "over", Rectangle(20, 20, 30, 30));
        place(top.get(), "box", Rectangle(60, 10, 10, 10));
        panel = place<WindowLayout>(top.get(), "panel", Rectangle(50, 50, 40, 40), WindowLayout::kHorizontal);
        // Only the panel is made interactive: it can be hit itself, while top and group just pass
        // points on to their items.
        panel->setInteractive(true);
        place(panel, "button", Rectangle(5, 5, 10, 10));
        group = place<WindowLayout>(top.get(), "group", Rectangle(0, 50, 40, 40), WindowLayout::kVertical);
        leaf = place(group, "leaf", Rectangle(5, 5, 10, 10));
        ghost = place(top.get(), "ghost", Rectangle(0, 90, 10, 10));
        // Hidden but still in the list, so searches reach it while hits, drawing and updates pass
        // it by.
        ghost->setVisible(false);
    }

    om::RefPtr<WindowLayout> top;
    WindowLayout* panel;
    WindowLayout* group;
    WindowLayoutItem* leaf;
    WindowLayoutItem* ghost;
};

// The point is rounded by adding 0.5 and truncating, and a frame holds its left and bottom edges
// but not its right and top ones. So 69.4 becomes 69, inside the box's 60 to 70; -1.6 becomes -1
// and misses the corner, yet -0.6 goes to -0.1, truncates to 0 and hits.
TEST_F(VisitTree, HitGoesToTheFirstSiblingThatHoldsThePoint) {
    const struct Case {
        const char* what;
        Point2d point;
        const char* hit;  // null: nothing
    } cases[] = {
        {"overlap: the earlier sibling wins though the later one is drawn over it", {25, 25}, "under"},
        {"only the later sibling", {45, 45}, "over"},
        {"left and bottom edges belong to the item", {60, 10}, "box"},
        {"the right edge does not", {70, 15}, nullptr},
        {"the top edge does not", {65, 20}, nullptr},
        {"(9.5, 9.5) is tested as (10, 10)", {9.5, 9.5}, "under"},
        {"(69.4, 15) as (69, 15)", {69.4, 15}, "box"},
        {"(-0.4, 0) as (0, 0)", {-0.4, 0}, "corner"},
        {"(-0.6, 0) too: the half is added, then truncated", {-0.6, 0}, "corner"},
        {"(-1.6, 0) as (-1, 0)", {-1.6, 0}, nullptr},
        {"an interactive layout yields to a child hit", {57, 57}, "button"},
        {"an interactive layout is hit where no child is", {80, 80}, "panel"},
        {"a plain layout passes the point on in its own coordinates", {7, 57}, "leaf"},
        {"a plain layout is never hit itself", {30, 80}, nullptr},
        {"an invisible item is not hit", {5, 95}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A context keeps its hit and layouts after the walk, so each case starts with a fresh
        // one.
        om::RefPtr<omUI::WindowHitContext> context(new omUI::WindowHitContext(c.point));
        top->accept(*context);
        WindowLayoutItem* hit = context->hitItem();
        if (c.hit == nullptr) {
            // The message is evaluated only when the check fails, so hit is not null there.
            EXPECT_EQ(hit, nullptr) << hit->name().c_str();
        } else {
            ASSERT_NE(hit, nullptr);
            EXPECT_STREQ(hit->name().c_str(), c.hit);
        }
    }
}

// (7, 57) lies in the group at (0, 50) and becomes (7, 7), inside the leaf's 5 to 15. The hit ends
// the walk; the point and the layouts, innermost first, stay as they were there, while the path is
// unwound to empty.
TEST_F(VisitTree, AHitInsideALayoutKeepsThePointAndTheLayoutsOnItsPath) {
    om::RefPtr<omUI::WindowHitContext> context(new omUI::WindowHitContext(Point2d(7, 57)));
    top->accept(*context);
    ASSERT_EQ(context->hitItem(), leaf);
    EXPECT_EQ(context->layouts(), (std::vector<WindowLayout*>{group, top.get()}));
    EXPECT_EQ(context->currentPoint().x, 7);  // in the group's coordinates
    EXPECT_EQ(context->currentPoint().y, 7);
    EXPECT_FALSE(context->continueFlag());
    EXPECT_TRUE(context->path().empty());

    omUI::MouseEvent event(Point2d(57.4, 57.4), Point2d(), Point2d(), 0, 0, 0, 0);
    EXPECT_STREQ(top->findItemAt(event)->name().c_str(), "button");
}

// A layout comes before its items, and its whole subtree before its next sibling. The ghost is
// missing from the list although it is in the tree.
TEST_F(VisitTree, DrawAndUpdateSkipInvisibleItemsInListOrder) {
    om::RefPtr<NameLog> draw(new NameLog());
    top->accept(*draw);
    EXPECT_EQ(draw->drawn, (std::vector<std::string>{"top", "corner", "under", "over", "box", "panel", "button",
                                                     "group", "leaf"}));

    draw->drawn.clear();
    draw->setSuppressed(true);
    top->accept(*draw);
    EXPECT_TRUE(draw->drawn.empty());

    om::RefPtr<CountingRep> leafRep(new CountingRep());
    om::RefPtr<CountingRep> ghostRep(new CountingRep());
    leaf->setRep(leafRep.get());
    ghost->setRep(ghostRep.get());
    om::RefPtr<omUI::WindowUpdateContext> update(new omUI::WindowUpdateContext(nullptr));
    top->accept(*update);
    EXPECT_EQ(leafRep->updates, 1);
    EXPECT_EQ(ghostRep->updates, 0);
    EXPECT_FALSE(leafRep->isDirty());
}

// The search helpers fill the holder with the context of a successful search, from which path,
// frame and layouts are read; a failed search by name leaves it null, so it must be checked before
// use. Paths run from the start item down to the found one, layouts from the innermost out.
TEST_F(VisitTree, TheFinderFindsHiddenItemsByNameAndItemsByIdentity) {
    om::RefPtr<omUI::ItemFindContext> holder;
    EXPECT_EQ(omUI::findLayoutItem(holder, top.get(), "ghost"), ghost);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->foundPath(), (std::vector<WindowLayoutItem*>{top.get(), ghost}));

    ASSERT_NE(omUI::findLayoutItem(holder, top.get(), "button"), nullptr);
    Rectangle frame;
    ASSERT_TRUE(holder->foundFrame(frame));
    EXPECT_EQ(frame, Rectangle(55, 55, 10, 10));  // panel (50, 50) + button (5, 5), in top's pixels
    std::vector<WindowLayout*> layouts;
    EXPECT_EQ(holder->foundLayouts(layouts), 2);
    EXPECT_EQ(layouts, (std::vector<WindowLayout*>{panel, top.get()}));

    ASSERT_EQ(omUI::findLayoutItem(holder, top.get(), "top"), top.get());
    EXPECT_FALSE(holder->foundFrame(frame));  // the start item itself

    EXPECT_EQ(omUI::findLayoutItem(holder, top.get(), "missing"), nullptr);
    EXPECT_FALSE(holder);

    EXPECT_TRUE(omUI::containsLayoutItem(holder, top.get(), leaf));
    EXPECT_EQ(holder->foundPath(), (std::vector<WindowLayoutItem*>{top.get(), group, leaf}));
    // A search for an item never matches by name: an unnamed item in the tree is not the one asked for.
    place(top.get(), "", Rectangle(0, 0, 1, 1));
    // Its empty name equals that of the item just placed, so only a comparison by identity can
    // answer no.
    om::RefPtr<WindowLayoutItem> stranger(new WindowLayoutItem(""));
    EXPECT_FALSE(omUI::containsLayoutItem(holder, top.get(), stranger.get()));
}

// Offsets depend on the path of the running walk, so they are taken inside visit() and stored. The
// button at (5, 5) in the panel at (50, 50) is (55, 55) from the root; parent, layout and named
// item are all the panel here, so those three give (5, 5).
TEST_F(VisitTree, PathOffsetsDuringAWalk) {
    struct Probe : omUI::IWindowCustomVisitContext {
        Probe() : IWindowCustomVisitContext("probe") {}
        void visit(WindowLayoutItem* item) override {
            if (item->name() == "button") {
                fromRoot = pathOffsetFromRoot(root);
                fromParent = pathOffsetFromParent(parent);
                fromLayout = pathOffsetFromLayout(layout);
                fromNamed = pathOffsetFromNamed("panel", named);
                fromSelf = pathOffsetFrom(item, self);
            }
        }
        Point2d root, parent, layout, named, self;
        // fromSelf starts as true, unlike the others, so that the expected false shows that the
        // call was made.
        bool fromRoot = false, fromParent = false, fromLayout = false, fromNamed = false, fromSelf = true;
    };
    om::RefPtr<Probe> probe(new Probe());
    top->accept(*probe);
    EXPECT_TRUE(probe->fromRoot);
    EXPECT_EQ(probe->root, Point2d(55, 55));
    EXPECT_TRUE(probe->fromParent);
    EXPECT_EQ(probe->parent, Point2d(5, 5));
    EXPECT_TRUE(probe->fromLayout);
    EXPECT_EQ(probe->layout, Point2d(5, 5));
    EXPECT_TRUE(probe->fromNamed);
    EXPECT_EQ(probe->named, Point2d(5, 5));
    EXPECT_FALSE(probe->fromSelf);  // nothing follows the current item
}

// An event forwarded into a layout at (20, 30) reaches its items in the layout's own coordinates, the
// first taker ends the walk, and a layout that takes the event hides it from its children.
TEST(EventForwarding, MouseEventsArriveInTheCoordinatesOfTheItemsParent) {
    const struct Case {
        const char* what;
        float scale;
        bool layoutTakes;
        bool firstVisible;
        int firstCalls, secondCalls, thirdCalls;
        const char* receiver;
    } cases[] = {
        {"scale 1: the second item takes it, the third is not asked", 1.0f, false, true, 1, 1, 0, "second"},
        {"scale 2: the same logical position", 2.0f, false, true, 1, 1, 0, "second"},
        {"an invisible item is not asked", 1.0f, false, false, 0, 1, 0, "second"},
        {"a layout that takes the event hides it from its children", 1.0f, true, true, 0, 0, 0, "box"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        om::RefPtr<WindowLayout> root(new WindowLayout("root", WindowLayout::kHorizontal));
        root->setFrame(Rectangle(0, 0, 200, 200));
        auto* box = place<RecordingLayout>(root.get(), "box", Rectangle(20, 30, 50, 50), WindowLayout::kHorizontal);
        box->takes = c.layoutTakes;
        auto* first = place<RecordingItem>(box, "first", Rectangle(0, 0, 10, 10));
        first->setVisible(c.firstVisible);
        auto* second = place<RecordingItem>(box, "second", Rectangle(4, 4, 10, 10));
        second->takes = true;
        auto* third = place<RecordingItem>(box, "third", Rectangle(0, 0, 10, 10));
        // Would take the event as well, so a count of 0 shows that the second item ended the walk.
        third->takes = true;
        // Frames and the event stay in logical units, so 25 - 20 and 35 - 30 give (5, 5) at scale
        // 2 as well.
        root->setScaleFactor(c.scale);

        omUI::MouseEvent event(Point2d(25, 35), Point2d(1, 2), Point2d(3, 4), 1, 1, 0, 0);
        WindowLayoutItem* receiver = omUI::forwardMouseEvent(root.get(), event);
        ASSERT_NE(receiver, nullptr);
        EXPECT_STREQ(receiver->name().c_str(), c.receiver);
        EXPECT_EQ(int(first->received.size()), c.firstCalls);
        EXPECT_EQ(int(second->received.size()), c.secondCalls);
        EXPECT_EQ(int(third->received.size()), c.thirdCalls);
        if (!second->received.empty()) {
            EXPECT_EQ(second->received[0], Point2d(5, 5));
            EXPECT_TRUE(second->forwarded[0]);
        }
        if (c.layoutTakes) {
            ASSERT_EQ(box->received.size(), 1u);
            EXPECT_EQ(box->received[0], Point2d(25, 35));  // the root's coordinates: the layout's parent
        }
        EXPECT_FALSE(event.isForwarded());  // the caller's event is left as it was
    }
}

// Enter carries no position, so list order alone decides: a is asked and declines, b takes it, and
// c is not reached. With no taker the answer is null.
TEST(EventForwarding, EnterGoesToTheFirstTakerInWalkOrder) {
    om::RefPtr<WindowLayout> root(new WindowLayout("root", WindowLayout::kHorizontal));
    auto* a = place<RecordingItem>(root.get(), "a", Rectangle(0, 0, 1, 1));
    auto* b = place<RecordingItem>(root.get(), "b", Rectangle(0, 0, 1, 1));
    auto* c = place<RecordingItem>(root.get(), "c", Rectangle(0, 0, 1, 1));
    b->takes = true;
    c->takes = true;
    EXPECT_EQ(omUI::forwardEnter(root.get()), b);
    EXPECT_EQ(a->enters, 1);
    EXPECT_EQ(c->enters, 0);
    b->takes = false;
    c->takes = false;
    EXPECT_EQ(omUI::forwardEnter(root.get()), nullptr);
}

}  // namespace
