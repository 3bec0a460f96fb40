/*
 * Covers the pane scroll bar, the manager of scrolled layouts, and the visits that clear positions
 * and sizes, reset rep images and find an item's frame. The scroll bar tests look at the reps
 * placed on its parts and at the fake resource log after painting. The manager test is one
 * sequence in which each call depends on the rectangle left by the one before, so its steps cannot
 * be reordered. The visit tests build small layout trees by hand and check which items a visit
 * touched.
 */
#include "Toolkit/Panes/PaneScrolling.h"

#include <gtest/gtest.h>

#include "Toolkit/Layout/WindowLayout.h"
#include "Toolkit/Panes/PaneItemReps.h"
#include "Toolkit/Visit/WindowUpdateContext.h"
#include "Toolkit/Windows/PanelWindow.h"
#include "Toolkit/Windows/RootWindowLayout.h"
#include "Toolkit/tests/FakeResources.h"

namespace {

using omString::IString;
using omUI::Rectangle;

// Returns the rep's array of image names, or null when the item has no rep or one of another type,
// since dynamic_cast gives null in both cases. The item itself must not be null.
const IString* namesOf(omUI::WindowLayoutItem* item) {
    auto* rep = dynamic_cast<TpPaneGenericItemRep*>(item->rep());
    return rep != nullptr ? rep->imageNames() : nullptr;
}

TEST(PaneScrollBar, DressesItsPartsWithThePanePicturesByOrientation) {
    toolkit_test::FakeResources resources;
    omUI::PanelWindow window;
    // One bar to build and what its parts should show. Orientation 1 is vertical and 0 horizontal;
    // trackNames says whether the fourth track picture is given. A null bar means that no generic
    // pane rep is expected on the bar itself, while home and thumbMiddle are the first image names
    // of those parts.
    struct Case {
        std::int32_t orientation;
        int trackNames;
        const char16_t* bar;
        const char16_t* home;
        const char16_t* thumbMiddle;
    };
    const Case cases[] = {
        {1, 4, u"track.png", u"scrollbar_up.png", u"scrollbar_vdrg_mid.png"},
        {1, 3, u"", u"scrollbar_up.png", u"scrollbar_vdrg_mid.png"},
        {0, 4, nullptr, u"scrollbar_left.png", u"scrollbar_hdrg_mid.png"},
    };
    for (const Case& c : cases) {
        // Gives each case its own number in a failure message: 14 and 13 for the vertical bars, 4
        // for the horizontal one.
        SCOPED_TRACE(c.orientation * 10 + c.trackNames);
        om::RefPtr<TpPaneScrollBar> bar(new TpPaneScrollBar(&window, "bar", c.orientation));
        const IString track(u"track.png");
        bar->setTrackImages(track, track, track, c.trackNames == 4 ? track : IString());
        bar->setViewLength(100).setContentLength(300);
        // The parts and their reps are read only after prepare().
        bar->prepare();
        ASSERT_NE(bar->home(), nullptr);
        // The null case has to be split off, because indexing the result of namesOf() would
        // dereference null.
        if (c.bar == nullptr) {
            EXPECT_EQ(namesOf(bar.get()), nullptr) << "a horizontal bar has no track pictures";
        } else {
            ASSERT_NE(namesOf(bar.get()), nullptr);
            EXPECT_EQ(namesOf(bar.get())[0], IString(c.bar));
        }
        EXPECT_EQ(namesOf(bar->home())[0], IString(c.home));
        EXPECT_EQ(namesOf(bar->thumbMiddle())[0], IString(c.thumbMiddle));
        auto* middle = static_cast<omUI::GenericLayoutItemRep*>(bar->thumbMiddle()->rep());
        // The middle of the thumb is tiled to cover whatever length the thumb has, while its end
        // piece is drawn once.
        EXPECT_EQ(middle->imageMode(), omUI::GenericLayoutItemRep::kImageTiled);
        auto* begin = static_cast<omUI::GenericLayoutItemRep*>(bar->thumbBegin()->rep());
        EXPECT_EQ(begin->imageMode(), omUI::GenericLayoutItemRep::kImageOnce);
    }
}

TEST(PaneScrollBar, PaintsWithTheResourcesAtTheOwnersScale) {
    toolkit_test::FakeResources resources;
    omUI::PanelWindow window;
    window.setScaleFactor(2.0f);
    om::RefPtr<TpPaneScrollBar> bar(new TpPaneScrollBar(&window, "bar", 1));
    bar->setViewLength(100).setContentLength(300);
    om::RefPtr<omUI::Image> target = omUI::Image::create(40, 220);
    om::RefPtr<omUI::WindowUpdateContext> context(new omUI::WindowUpdateContext(nullptr, target.get()));
    // The resources start at 1 while the window is at 2, so a load at 2 can only follow the
    // window's scale, and a factor of 1 afterwards means it was put back.
    resources.scaleFactor = 1.0f;
    // The test does not call prepare(), so painting has to work without the caller having done so.
    bar->accept(*context);
    EXPECT_EQ(resources.scaleFactor, 1.0f) << "put back";
    bool loadedAtTwo = false;
    // Entries in the load log carry the scale after the name, so one with "@2" is enough to show
    // that the owner's scale was used.
    for (const std::string& load : resources.loads) {
        loadedAtTwo = loadedAtTwo || load.find("@2") != std::string::npos;
    }
    EXPECT_TRUE(loadedAtTwo);
}

TEST(PaneScrolledLayouts, RegisterResizeScrollAndForget) {
    om::RefPtr<omUI::WindowLayout> layout(new omUI::WindowLayout("scrolled", omUI::WindowLayout::kVertical));
    om::RefPtr<omUI::WindowLayoutItem> child(new omUI::WindowLayoutItem("child"));
    child->setSize(10, 10);
    // The child is placed by hand at y 90. It still being there after a call shows that the layout
    // was not run again.
    child->setPosition(0, 90);
    layout->addItem(child.get());
    layout->setSize(100, 100);
    om::RefPtr<TpPaneScrolledLayoutManager> manager(new TpPaneScrolledLayoutManager);
    manager->add(layout.get(), 100, 100, Rectangle(0, 0, 100, 100));
    EXPECT_TRUE(manager->contains(layout.get()));
    Rectangle visible;
    ASSERT_TRUE(manager->visibleRect(layout.get(), visible));
    EXPECT_EQ(visible, Rectangle(0, 0, 100, 100));
    // resize() returns whether it changed anything; passing the rectangle already stored does no
    // work.
    EXPECT_FALSE(manager->resize(layout.get(), Rectangle(0, 0, 100, 100))) << "the stored rectangle";
    EXPECT_EQ(child->frame().y(), 90) << "no algorithm ran";
    EXPECT_TRUE(manager->resize(layout.get(), Rectangle(0, 0, 100, 80)));
    manager->visibleRect(layout.get(), visible);
    EXPECT_EQ(visible, Rectangle(0, 0, 100, 80));
    EXPECT_TRUE(manager->scroll(layout.get(), Rectangle(0, 10, 100, 80)));
    // scroll() follows the same rule: repeating the rectangle just set returns false.
    EXPECT_FALSE(manager->scroll(layout.get(), Rectangle(0, 10, 100, 80)));
    EXPECT_TRUE(manager->setContentSize(layout.get(), 100, 400));
    manager->visibleRect(layout.get(), visible);
    // A new content size resets the visible rectangle to the whole content: the offset of 10 and
    // the height of 80 are gone, and it is now (0, 0, 100, 400).
    EXPECT_EQ(visible, Rectangle(0, 0, 100, 400));
    manager->remove(layout.get());
    EXPECT_FALSE(manager->contains(layout.get()));
    // After remove() the manager no longer knows the layout, and calls for it return false.
    EXPECT_FALSE(manager->resize(layout.get(), Rectangle(0, 0, 5, 5)));
    EXPECT_FALSE(manager->setContentSize(layout.get(), 1, 1));
}

TEST(PaneVisits, UninitKeepsKeptItemsAndTheirSubtrees) {
    om::RefPtr<omUI::WindowLayout> root(new omUI::WindowLayout("root", omUI::WindowLayout::kHorizontal));
    om::RefPtr<omUI::WindowLayout> kept(new omUI::WindowLayout("kept", omUI::WindowLayout::kHorizontal));
    om::RefPtr<omUI::WindowLayoutItem> keptChild(new omUI::WindowLayoutItem("keptChild"));
    om::RefPtr<omUI::WindowLayout> siblingLayout(new omUI::WindowLayout("siblingLayout", omUI::WindowLayout::kHorizontal));
    om::RefPtr<omUI::WindowLayoutItem> siblingItem(new omUI::WindowLayoutItem("siblingItem"));
    // A braced list in a range-based for needs one common element type, so the layouts are cast to
    // the item pointer type.
    for (omUI::WindowLayoutItem* item :
         {static_cast<omUI::WindowLayoutItem*>(kept.get()), keptChild.get(),
          static_cast<omUI::WindowLayoutItem*>(siblingLayout.get()), siblingItem.get()}) {
        item->setPosition(1, 2);
        item->setSize(3, 4);
    }
    root->addItem(kept.get());
    kept->addItem(keptChild.get());
    root->addItem(siblingLayout.get());
    root->addItem(siblingItem.get());
    // The list names items to keep. A kept layout loses its own position but not its size, and the
    // visit does not go down into it, so keptChild is untouched. Elsewhere positions are cleared
    // on all items and sizes on layouts only.
    uninitPositionsAndSizes(root.get(), {kept.get()});
    EXPECT_FALSE(kept->hasPosition());
    EXPECT_TRUE(kept->hasSize());
    EXPECT_TRUE(keptChild->hasPosition());
    EXPECT_TRUE(keptChild->hasSize());
    EXPECT_FALSE(siblingLayout->hasPosition());
    EXPECT_FALSE(siblingLayout->hasSize());
    EXPECT_FALSE(siblingItem->hasPosition());
    EXPECT_TRUE(siblingItem->hasSize()) << "only layouts lose their sizes";
}

TEST(PaneVisits, RepResetDropsCachedPicturesAndFramesAreFoundInTheWindow) {
    toolkit_test::FakeResources resources;
    resources.add("a.png", toolkit_test::solidImage(2, 2, 0xff0000ffu).get());
    omUI::PanelWindow window;
    om::RefPtr<omUI::WindowLayout> box(new omUI::WindowLayout("box", omUI::WindowLayout::kHorizontal));
    box->setPosition(5, 6);
    box->setSize(30, 20);
    om::RefPtr<omUI::WindowLayoutItem> item(new omUI::WindowLayoutItem("item"));
    item->setPosition(2, 3);
    item->setSize(4, 4);
    setItemImages(item.get(), IString(u"a.png"), {}, {}, {}, false);
    box->addItem(item.get());
    window.rootLayout()->addItem(box.get());
    // The static cast relies on setItemImages() having put a TpPaneGenericItemRep on the item
    // above.
    auto* rep = static_cast<TpPaneGenericItemRep*>(item->rep());
    ASSERT_NE(rep->imageForState(0), nullptr);
    // Emptied so that the counts below cover only loads made after the first one.
    resources.loads.clear();
    rep->imageForState(0);
    EXPECT_TRUE(resources.loads.empty()) << "cached";
    om::RefPtr<ItemRepResetContext> reset(new ItemRepResetContext(&window));
    // The context is built only to check that it is recognised by type; the reset itself goes
    // through resetItemRepImages().
    EXPECT_TRUE(isItemRepResetContext(*reset));
    resetItemRepImages(window.rootLayout());
    rep->imageForState(0);
    EXPECT_EQ(resources.loads.size(), 1u) << "loaded again";

    Rectangle frame;
    ASSERT_TRUE(omUI::findLayoutItemPixelFrame(&window, item.get(), frame));
    // Positions add up along the parents: 5 + 2 is 7 and 6 + 3 is 9.
    EXPECT_EQ(frame, Rectangle(7, 9, 4, 4));
    window.setScaleFactor(2.0f);
    ASSERT_TRUE(omUI::findLayoutItemFrame(&window, item.get(), frame));
    EXPECT_EQ(frame, Rectangle(7, 9, 4, 4)) << "logical units at scale 2";
    om::RefPtr<omUI::WindowLayoutItem> stranger(new omUI::WindowLayoutItem("stranger"));
    // An item that is not in the window's tree has no frame, which is reported by the return
    // value.
    EXPECT_FALSE(omUI::findLayoutItemPixelFrame(&window, stranger.get(), frame));
}

}  // namespace
