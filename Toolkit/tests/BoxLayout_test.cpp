/*
 * Checks how layouts measure, place and fit their children, and how the resize and scroll
 * algorithms then shift them, by building small item trees and comparing pixel frames. The box
 * cases share one table and one loop: build the tree, lay it out the stated number of times, then
 * look items up by name. Positions are relative to the parent layout and y grows upwards, so a
 * bottom margin pushes an item to a higher y. Separate tests cover frame messages, ownership and
 * the passing on of scale factors.
 */
#include "Toolkit/Layout/WindowLayout.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Toolkit/Core/Message.h"
#include "Toolkit/Placement/WindowLayoutResizeAlg.h"
#include "Toolkit/Placement/WindowLayoutScrollAlg.h"
#include "Toolkit/Visit/ItemFindContext.h"
#include "Toolkit/Windows/RootWindowLayout.h"
#include "ToolkitTestSupport.h"

namespace {

using omUI::Rectangle;
using omUI::RootWindowLayout;
using omUI::WindowLayout;
using omUI::WindowLayoutItem;

// A child of pixel size w x h (scale 1) with margins left, top, right, bottom.
WindowLayoutItem* sized(const char* name, int w, int h, int left = 0, int top = 0, int right = 0, int bottom = 0) {
    // The item comes back without a holder; the tests hand it straight to addItem, and the
    // layout's reference then keeps it alive.
    auto* item = new WindowLayoutItem(name);
    item->setPixelSize(w, h);
    item->setMargins(left, top, right, bottom);
    return item;
}

// The item of the name anywhere below the root, found as the pane code finds items.
WindowLayoutItem* named(WindowLayoutItem* root, const char* name) {
    om::RefPtr<omUI::ItemFindContext> finder;
    return omUI::findLayoutItem(finder, root, name);
}

// When positioned is false, x and y are not compared and the item must have no position. When w
// and h are both 0 the item must have no size; otherwise both are compared.
struct Placed {
    const char* name;
    bool positioned;
    int x, y, w, h;
};

// Each case builds a tree, lays its top layout out once (twice where said) and states the pixel
// frames of named items afterwards ("top" is the laid-out layout).
TEST(BoxLayout, MeasuresPlacesAndFits) {
    const struct Case {
        const char* what;
        // Each tree is made only when its case runs, and the returned pointer keeps it alive for
        // that one turn of the loop.
        std::function<om::RefPtr<WindowLayout>()> build;
        int passes;
        std::vector<Placed> expected;
    } cases[] = {
        {"horizontal: widths 10 and 20 with margins 1 and 2 measure 36; children at x 1 and 14",
         [] {
             // a takes 1 + 10 + 2 = 13 and b takes 1 + 20 + 2 = 23, together 36. b starts after
             // those 13 pixels plus its own left margin, at 14. The height is that of the taller
             // child, 7.
             om::RefPtr<WindowLayout> top(new WindowLayout("top", WindowLayout::kHorizontal));
             top->addItem(sized("a", 10, 5, 1, 0, 2, 0));
             top->addItem(sized("b", 20, 7, 1, 0, 2, 0));
             return top;
         },
         1,
         {{"top", false, 0, 0, 36, 7}, {"a", true, 1, 0, 10, 5}, {"b", true, 14, 0, 20, 7}}},
        {"vertical: a child with a position is kept and the next follows it (y = 50 + 10 + bottom margin 3)",
         [] {
             // The kept position does not enter the measuring: the height is 10 + (1 + 4 + 3) =
             // 18, although first ends at y 60. The width is the larger of 30 and 2 + 20 = 22.
             om::RefPtr<WindowLayout> top(new WindowLayout("top", WindowLayout::kVertical));
             WindowLayoutItem* first = top->addItem(sized("first", 30, 10));
             first->setPixelPosition(0, 50);
             top->addItem(sized("second", 20, 4, 2, 1, 0, 3));
             return top;
         },
         1,
         {{"first", true, 0, 50, 30, 10}, {"second", true, 2, 63, 20, 4}, {"top", false, 0, 0, 30, 18}}},
        {"a child without a size is neither measured nor placed; an invisible one neither",
         [] {
             // hidden keeps the 40 x 40 it was given, so its row still expects a size, but it
             // takes no room: c starts at x 0 and top measures 5 x 6.
             om::RefPtr<WindowLayout> top(new WindowLayout("top", WindowLayout::kHorizontal));
             top->addItem(new WindowLayoutItem("unsized"));
             top->addItem(sized("hidden", 40, 40))->setVisible(false);
             top->addItem(sized("c", 5, 6));
             return top;
         },
         1,
         {{"unsized", false, 0, 0, 0, 0}, {"hidden", false, 0, 0, 40, 40}, {"c", true, 0, 0, 5, 6},
          {"top", false, 0, 0, 5, 6}}},
        {"nested layouts are measured and placed inside out; the inner one's margins count in the outer",
         [] {
             // row measures 20 x 5 from its children and counts as 24 x 7 with its margins. It
             // stands above base at y 8 + 2 = 10, and top is 8 + 7 = 15 high. r1 and r2 are placed
             // relative to row, so row's own offset of 4, 10 does not show in their positions.
             om::RefPtr<WindowLayout> top(new WindowLayout("top", WindowLayout::kVertical));
             auto* row = new WindowLayout("row", WindowLayout::kHorizontal);
             row->setMargins(4, 0, 0, 2);
             row->addItem(sized("r1", 10, 3));
             row->addItem(sized("r2", 10, 5));
             top->addItem(sized("base", 8, 8));
             top->addItem(row);
             return top;
         },
         1,
         {{"base", true, 0, 0, 8, 8}, {"row", true, 4, 10, 20, 5}, {"r1", true, 0, 0, 10, 3},
          {"r2", true, 10, 0, 10, 5}, {"top", false, 0, 0, 24, 15}}},
        {"scale 2 doubles sizes and margins",
         [] {
             // a gets its size in unscaled units, unlike the items from sized(), which get pixels.
             // The factor is set after a was added and still reaches it: 2 + 20 + 2 = 24.
             om::RefPtr<WindowLayout> top(new WindowLayout("top", WindowLayout::kHorizontal));
             auto* a = new WindowLayoutItem("a");
             a->setSize(10, 5);
             a->setMargins(1, 0, 1, 0);
             top->addItem(a);
             top->setScaleFactor(2.0f);
             return top;
         },
         1,
         {{"a", true, 2, 0, 20, 10}, {"top", false, 0, 0, 24, 10}}},
        {"a fixed width 120 counts as its content width 80 in its parent's first pass, as 120 in the next",
         [] {
             // A fixed height of 0 leaves the height to the content, hence 9. After one pass top
             // is still 80 wide around a child that is already 120.
             om::RefPtr<WindowLayout> top(new WindowLayout("top", WindowLayout::kHorizontal));
             auto* fixed = new WindowLayout("fixed", WindowLayout::kHorizontal);
             fixed->setFixedPixelSize(120, 0);
             fixed->addItem(sized("content", 80, 9));
             top->addItem(fixed);
             return top;
         },
         1,
         {{"fixed", true, 0, 0, 120, 9}, {"top", false, 0, 0, 80, 9}}},
        {"... and 120 once its size is set",
         [] {
             // The same tree as in the case before. The first pass leaves fixed at 120, and the
             // second finds that size when it measures top.
             om::RefPtr<WindowLayout> top(new WindowLayout("top", WindowLayout::kHorizontal));
             auto* fixed = new WindowLayout("fixed", WindowLayout::kHorizontal);
             fixed->setFixedPixelSize(120, 0);
             fixed->addItem(sized("content", 80, 9));
             top->addItem(fixed);
             return top;
         },
         2,
         {{"fixed", true, 0, 0, 120, 9}, {"top", false, 0, 0, 120, 9}}},
        {"root: its own margins start the placing and add to its size",
         [] {
             // The margins are left 5, top 1, right 3 and bottom 7, so the row starts at x 5, y 7.
             // The width is 5 + 10 + 10 + 3 = 28 and the height 1 + 20 + 7 = 28.
             om::RefPtr<WindowLayout> root(new RootWindowLayout());
             root->setMargins(5, 1, 3, 7);
             root->addItem(sized("a", 10, 10));
             root->addItem(sized("b", 10, 20));
             return root;
         },
         1,
         {{"a", true, 5, 7, 10, 10}, {"b", true, 15, 7, 10, 20}, {"window.layout.root", false, 0, 0, 28, 28}}},
        {"root: a single child of 100 x 20 fills a root of 300 x 200",
         [] {
             // The child grows in both directions here, from 100 to 300 and from 20 to 200.
             om::RefPtr<WindowLayout> root(new RootWindowLayout());
             root->setFixedPixelSize(300, 200);
             root->addItem(sized("only", 100, 20));
             return root;
         },
         1,
         {{"only", true, 0, 0, 300, 200}}},
        {"root: of two children the one wider than the root shrinks to it, the other keeps its size",
         [] {
             // wide shrinks in width only and keeps its height of 20. small stands at x 400, the
             // width wide had before it shrank: the fitting changes sizes without placing the row
             // anew.
             om::RefPtr<WindowLayout> root(new RootWindowLayout());
             root->setFixedPixelSize(300, 200);
             root->addItem(sized("wide", 400, 20));
             root->addItem(sized("small", 50, 30));
             return root;
         },
         1,
         {{"wide", true, 0, 0, 300, 20}, {"small", true, 400, 0, 50, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        om::RefPtr<WindowLayout> top = c.build();
        for (int pass = 0; pass < c.passes; ++pass) {
            top->layout();
        }
        for (const Placed& p : c.expected) {
            SCOPED_TRACE(p.name);
            // The laid-out layout is taken directly when the name is its own; the search serves
            // the items below it.
            WindowLayoutItem* item = std::string(p.name) == top->name().c_str() ? top.get() : named(top.get(), p.name);
            // An assertion rather than an expectation, because the pointer is dereferenced just
            // below.
            ASSERT_NE(item, nullptr);
            int x = 0;
            int y = 0;
            EXPECT_EQ(item->pixelPosition(x, y), p.positioned);
            if (p.positioned) {
                EXPECT_EQ(x, p.x);
                EXPECT_EQ(y, p.y);
            }
            int w = 0;
            int h = 0;
            if (p.w != 0 || p.h != 0) {
                ASSERT_TRUE(item->pixelSize(w, h));
                EXPECT_EQ(w, p.w);
                EXPECT_EQ(h, p.h);
            } else {
                EXPECT_FALSE(item->pixelSize(w, h));
            }
        }
    }
}

// Positions and sizes go through the pixel setters: laying an unchanged tree out again changes no
// value, so no item announces a frame change.
TEST(BoxLayout, ASecondPassSendsNoFrameMessages) {
    om::RefPtr<WindowLayout> top(new WindowLayout("top", WindowLayout::kVertical));
    WindowLayoutItem* a = top->addItem(sized("a", 10, 5));
    auto* inner = new WindowLayout("inner", WindowLayout::kHorizontal);
    inner->addItem(sized("b", 10, 5));
    top->addItem(inner);
    toolkit_test::Listener listener;
    // Listening starts after the tree is built, so the messages from giving the items their sizes
    // are not counted. b has no listener, so its placing does not show in the count either.
    for (WindowLayoutItem* item : {static_cast<WindowLayoutItem*>(top.get()), a, static_cast<WindowLayoutItem*>(inner)}) {
        listener.listenTo(*item);
    }
    // a sends a message although it lands at 0, 0: getting a position for the first time is a
    // change in itself.
    top->layout();
    // a placed; inner measured, then placed; top measured.
    EXPECT_EQ(listener.kinds, std::vector<int>(4, omUI::Message::kFrame));
    // Emptied so that whatever is found below can only come from the second pass.
    listener.kinds.clear();
    top->layout();
    EXPECT_TRUE(listener.kinds.empty());
}

// Follows one item held both by the test and by layout entries, so that its reference count tells
// how many entries hold it, next to one that the layout alone keeps alive.
TEST(BoxLayout, ChildrenAreOwnedThroughTheirReferences) {
    om::RefPtr<WindowLayout> top(new WindowLayout("top", WindowLayout::kHorizontal));
    // Set before there are children, so kept can have 1.5 only by being given the layout's factor
    // when it is added.
    top->setScaleFactor(1.5f);
    om::RefPtr<WindowLayoutItem> kept(new WindowLayoutItem("kept"));
    top->addItem(kept.get());
    top->prependItem(kept.get());
    top->addItem(new WindowLayoutItem("other"));
    // One reference is the test's own and the others belong to the two entries: adding the same
    // item twice makes two entries.
    EXPECT_EQ(kept->referenceCount(), 3);
    EXPECT_FLOAT_EQ(kept->scaleFactor(), 1.5f);
    EXPECT_EQ(top->items().front().get(), kept.get());

    EXPECT_TRUE(top->removeItem(kept.get()));  // both entries go
    EXPECT_EQ(kept->referenceCount(), 1);
    EXPECT_EQ(top->itemCount(), 1);
    EXPECT_FALSE(top->removeItem(kept.get()));

    // other is the last entry and has no further holder, so clearing destroys exactly one entity.
    // kept is already out of the list and lives on.
    const int before = omUI::Entity::liveEntityCount();
    top->clearItems();
    EXPECT_EQ(omUI::Entity::liveEntityCount(), before - 1);
    top->addItem(kept.get());
    top->setScaleFactor(3.0f);  // a later factor reaches every child
    EXPECT_FLOAT_EQ(kept->scaleFactor(), 3.0f);
}

// ---- the resize and scroll algorithms --------------------------------------------------------------

TEST(LayoutResize, EdgeCodeOfAFrameChange) {
    // Covers x 100 to 300 and y 100 to 400. An edge counts as moved when its own coordinate
    // changes: with y 70 and height 330 the top is still at 400, so only the bottom edge moved.
    // The last case shifts all four edges, to 90, 60, 340 and 390, which matches no single edge or
    // corner and gives 0.
    const Rectangle old(100, 100, 200, 300);
    const struct Case {
        const char* what;
        Rectangle changed;
        int code;
    } cases[] = {
        {"top edge", Rectangle(100, 100, 200, 340), 1},
        {"bottom edge", Rectangle(100, 70, 200, 330), 2},
        {"left edge", Rectangle(80, 100, 220, 300), 3},
        {"right edge", Rectangle(100, 100, 250, 300), 4},
        {"top-left corner", Rectangle(80, 100, 220, 340), 5},
        {"bottom-left corner", Rectangle(80, 70, 220, 330), 6},
        {"top-right corner", Rectangle(100, 100, 250, 340), 7},
        {"bottom-right corner", Rectangle(100, 70, 250, 330), 8},
        {"moved and resized", Rectangle(90, 60, 250, 330), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(omUI::WindowLayoutResizeAlg::resizeEdgeCode(old, c.changed), c.code);
    }
}

// A root at the window's old frame with a direct child, a nested layout with a child of its own and
// an invisible child; each case resizes it and states where the children end.
TEST(LayoutResize, DirectChildrenKeepTheirPlaceOnScreen) {
    // A frame's origin is its bottom-left corner, so only a moving left or bottom edge changes the
    // children's coordinates. With the bottom at 70 instead of 100, y 50 is the same height on
    // screen as before: 100 + 20 = 70 + 50.
    const Rectangle old(100, 100, 200, 300);
    const struct Case {
        const char* what;
        Rectangle changed;
        int childX, childY;
    } cases[] = {
        {"bottom edge down by 30: the children move up by 30", Rectangle(100, 70, 200, 330), 10, 50},
        {"left edge out by 20: the children move right by 20", Rectangle(80, 100, 220, 300), 30, 20},
        {"bottom-left corner: both", Rectangle(80, 70, 220, 330), 30, 50},
        {"top edge: they stay", Rectangle(100, 100, 200, 340), 10, 20},
        {"right edge: they stay", Rectangle(100, 100, 250, 300), 10, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        om::RefPtr<RootWindowLayout> root(new RootWindowLayout());
        root->setPixelFrame(old, true);
        WindowLayoutItem* child = root->addItem(sized("child", 10, 10));
        child->setPixelPosition(10, 20);
        auto* nested = new WindowLayout("nested", WindowLayout::kHorizontal);
        // Starts at the same position as child, so one expected position serves both.
        nested->setPixelFrame(Rectangle(10, 20, 50, 50), true);
        WindowLayoutItem* deep = nested->addItem(sized("deep", 5, 5));
        deep->setPixelPosition(1, 2);
        root->addItem(nested);
        WindowLayoutItem* hidden = root->addItem(sized("hidden", 5, 5));
        hidden->setPixelPosition(10, 20);
        hidden->setVisible(false);

        omUI::WindowLayoutResizeAlg().resize(root.get(), old, c.changed);

        for (WindowLayoutItem* moved : {child, static_cast<WindowLayoutItem*>(nested)}) {
            int x = 0;
            int y = 0;
            ASSERT_TRUE(moved->pixelPosition(x, y));
            EXPECT_EQ(x, c.childX);
            EXPECT_EQ(y, c.childY);
        }
        int x = 0;
        int y = 0;
        // deep is placed relative to nested, which has been moved already; changing its
        // coordinates too would shift it twice.
        deep->pixelPosition(x, y);
        EXPECT_EQ(x, 1);
        EXPECT_EQ(y, 2);
        // Invisible children are skipped, so hidden keeps its old coordinates even where the
        // root's origin moved.
        hidden->pixelPosition(x, y);
        EXPECT_EQ(x, 10);
        EXPECT_EQ(y, 20);
        int w = 0;
        int h = 0;
        // The algorithm also gives the root the size of the changed frame; the caller does not set
        // it separately.
        root->pixelSize(w, h);
        EXPECT_EQ(w, int(c.changed.width()));
        EXPECT_EQ(h, int(c.changed.height()));
    }
}

TEST(LayoutScroll, DirectChildrenMoveAgainstTheOriginChange) {
    om::RefPtr<RootWindowLayout> root(new RootWindowLayout());
    root->setPixelFrame(Rectangle(0, 0, 100, 100), true);
    WindowLayoutItem* child = root->addItem(sized("child", 10, 10));
    child->setPixelPosition(10, 10);
    auto* nested = new WindowLayout("nested", WindowLayout::kHorizontal);
    nested->setPixelFrame(Rectangle(30, 30, 20, 20), true);
    WindowLayoutItem* deep = nested->addItem(sized("deep", 5, 5));
    deep->setPixelPosition(3, 3);
    root->addItem(nested);

    // The origin moves by 2.7 and -4.5 and the children move the other way. The fraction is cut
    // off at the end: 10 - 2.7 = 7.3 gives 7, where cutting 2.7 to 2 first would give 8. nested
    // goes to 27.3 and 34.5 in the same way, hence 27 and 34.
    omUI::WindowLayoutScrollAlg().scroll(root.get(), Rectangle(0, 0, 100, 100), Rectangle(2.7, -4.5, 100, 100));

    int x = 0;
    int y = 0;
    child->pixelPosition(x, y);
    EXPECT_EQ(x, 7);   // 10 - 2.7 truncated
    EXPECT_EQ(y, 14);  // 10 + 4.5 truncated
    nested->pixelPosition(x, y);
    EXPECT_EQ(x, 27);
    EXPECT_EQ(y, 34);
    // Travels with nested, so its own coordinates stay as they were.
    deep->pixelPosition(x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 3);
    int w = 0;
    int h = 0;
    // Scrolling shifts the content only; the root's size must come out unchanged.
    root->pixelSize(w, h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 100);
}

}  // namespace
