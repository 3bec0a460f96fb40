/*
 * Checks how the pane item reps choose, cache, fade and composite their pictures, along with the
 * helpers that name reps and load images, and the pan item's press and drag reports. In the
 * fixture's tests a FakeResources holds small solid pictures; a rep is built from their names,
 * asked for a state's image, and judged by one pixel or by the width of what comes back. Pixel
 * words hold alpha, blue, green and red from the high byte down. The last test clears the current
 * manager and loads the two notice backgrounds through uiResourceManager() instead.
 */
#include "Toolkit/Panes/PaneItemReps.h"

#include <gtest/gtest.h>

#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Graphics/UIImages.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Panes/PanLayoutItem.h"
#include "Toolkit/Visit/WindowHitContext.h"
#include "Toolkit/tests/FakeResources.h"

namespace {

using omUI::WindowLayoutItemRep;
using toolkit_test::FakeResources;
using toolkit_test::pixelAt;
using toolkit_test::solidImage;

// Reads the pixel at (0, 0), which speaks for the whole picture because the fixture's pictures are
// solid. An image not backed by an ilKVMemoryImg gives 0, the same as a transparent pixel, so the
// tests compare with non-zero colours. The image pointer must not be null.
std::uint32_t firstPixel(omUI::Image* image) {
    auto* memory = dynamic_cast<ilKVMemoryImg*>(image->image());
    return memory != nullptr ? pixelAt(memory, 0, 0) : 0;
}

// Normal images are opaque blue at 1x and opaque green at 2x; the notice backgrounds opaque red.
class PaneRepTest : public ::testing::Test {
protected:
    // Sizes tell the scales apart: b.png is 4 pixels wide, b-2x.png 8. hole.png is fully
    // transparent, so whatever lies under it shows through.
    PaneRepTest() {
        resources.add("b.png", solidImage(4, 4, 0xffff0000u).get());
        resources.add("b-2x.png", solidImage(8, 8, 0xff00ff00u).get());
        resources.add("over.png", solidImage(4, 4, 0xff00ffffu).get());
        resources.add("hole.png", solidImage(4, 4, 0x00000000u).get());
        resources.add("bk_noticed_library_toggle.png", solidImage(4, 4, 0xff0000ffu).get());
        resources.add("bk_noticed_normal.png", solidImage(4, 4, 0xff0000ffu).get());
        resources.add("slice.png", solidImage(10, 10, 0xff808080u).get());
    }
    // The test framework builds a new fixture for each test, so the load log and the scale factor
    // do not carry over.
    FakeResources resources;
};

TEST_F(PaneRepTest, MissingStatesFallBackToTheNormalImageAndDisabledFades) {
    om::RefPtr<TpPaneGenericItemRep> rep = new TpPaneGenericItemRep("rep", u"b.png", u"", u"", u"");
    // Construction only keeps the names; loading waits until an image is asked for.
    EXPECT_TRUE(resources.loads.empty());
    omUI::Image* normal = rep->imageForState(0);
    ASSERT_NE(normal, nullptr);
    // The comparison is by pointer: the fallback hands out the same image object, not a copy.
    EXPECT_EQ(rep->imageForState(1), normal);
    EXPECT_EQ(rep->imageForState(2), normal);
    omUI::Image* disabled = rep->imageForState(3);
    ASSERT_NE(disabled, nullptr);
    // Fading scales the colour together with the alpha: 255 * 0.5 is 127.5, rounded to 0x80, in
    // both the alpha and the blue byte.
    EXPECT_EQ(firstPixel(disabled), 0x80800000u);
    // The faded picture is a separate image. The normal one must stay opaque, since states 0 to 2
    // share it.
    EXPECT_EQ(firstPixel(normal), 0xffff0000u);
    // The current image follows the state at the update.
    rep->setState(3);
    rep->update(nullptr);
    EXPECT_EQ(rep->currentImage(), disabled);
    om::RefPtr<TpPaneGenericItemRep> empty = new TpPaneGenericItemRep("empty");
    EXPECT_EQ(empty->imageForState(0), nullptr);
    // Without a normal image there is nothing to fade, so the disabled state is null too.
    EXPECT_EQ(empty->imageForState(3), nullptr);
    om::RefPtr<TpPaneGenericItemRep> missing = new TpPaneGenericItemRep("missing", u"nothing.png", u"", u"", u"");
    EXPECT_EQ(missing->imageForState(0), nullptr);
}

TEST_F(PaneRepTest, ImagesLoadAtTheResourceScaleAndReloadAfterAReset) {
    om::RefPtr<TpPaneGenericItemRep> rep = new TpPaneGenericItemRep("rep", u"b.png", u"", u"", u"");
    resources.scaleFactor = 2.0f;
    EXPECT_EQ(rep->imageForState(0)->pixelWidth(), 8);
    EXPECT_EQ(firstPixel(rep->imageForState(0)), 0xff00ff00u);
    // A scale change resets the reps; the next request loads at the new scale.
    resources.scaleFactor = 1.0f;
    // The factor is already 1 here, yet the width is still 8: a cached picture stays until
    // resetImages() drops it.
    EXPECT_EQ(rep->imageForState(0)->pixelWidth(), 8);
    rep->resetImages();
    EXPECT_EQ(rep->imageForState(0)->pixelWidth(), 4);
}

TEST_F(PaneRepTest, TheNoticeBackgroundIsUnderEveryState) {
    // The base is the transparent hole.png, so state 0 shows the red notice background through it.
    // In states 1 and 2 the opaque over.png and b.png cover the red.
    om::RefPtr<TpPaneItemBlendingRep> blending = new TpPaneItemBlendingRep("rep", u"hole.png", u"over.png", u"b.png");
    blending->setNotice(true);
    EXPECT_EQ(firstPixel(blending->imageForState(0)), 0xff0000ffu);
    EXPECT_EQ(firstPixel(blending->imageForState(1)), 0xff00ffffu);
    EXPECT_EQ(firstPixel(blending->imageForState(2)), 0xffff0000u);
    // The background fades along with the base: 255 * 0.3 is 76.5, rounded to 0x4d, in the alpha
    // and red bytes.
    EXPECT_EQ(firstPixel(blending->imageForState(3)), 0x4d00004du);
    // Without the flag the base alone, faded to 0.3 when disabled.
    om::RefPtr<TpPaneItemBlendingRep> plain = new TpPaneItemBlendingRep("rep", u"b.png", u"over.png", u"");
    EXPECT_EQ(firstPixel(plain->imageForState(0)), 0xffff0000u);
    EXPECT_EQ(firstPixel(plain->imageForState(3)), 0x4d4d0000u);

    om::RefPtr<TpPaneGenericItemRep> generic = new TpPaneGenericItemRep("rep", u"hole.png", u"", u"", u"");
    generic->setNotice(true);
    for (int state = 0; state < 3; ++state) {
        EXPECT_EQ(firstPixel(generic->imageForState(state)), 0xff0000ffu) << state;
    }
    // The generic rep fades to 0.5 where the blending rep uses 0.3, hence 0x80 here and 0x4d
    // above.
    EXPECT_EQ(firstPixel(generic->imageForState(3)), 0x80000080u);
}

TEST_F(PaneRepTest, NineSliceImagesFollowTheItemSize) {
    om::RefPtr<omUI::WindowLayoutItem> item = new omUI::WindowLayoutItem("frame");
    om::RefPtr<TpPaneNineSliceRep> rep = new TpPaneNineSliceRep("frameRep", u"slice.png", u"", u"", u"");
    // Borders of 3 on each side leave a middle of 4 x 4 in the 10 x 10 source.
    rep->setBorders(3, 3, 3, 3);
    item->setRep(rep.get());
    rep->update(item.get());
    ASSERT_NE(rep->currentImage(), nullptr);
    // The item has no size yet, so the picture keeps its own width.
    EXPECT_EQ(rep->currentImage()->pixelWidth(), 10);
    item->setSize(40, 20);
    rep->update(item.get());
    EXPECT_EQ(rep->currentImage()->pixelWidth(), 40);
    EXPECT_EQ(rep->currentImage()->pixelHeight(), 20);
    // The size has not changed since the last update, so the next one must find everything it
    // needs without loading.
    const std::size_t loadsSoFar = resources.loads.size();
    rep->update(item.get());
    EXPECT_EQ(resources.loads.size(), loadsSoFar);
}

TEST_F(PaneRepTest, MultiStateRepsSwitchWholeSets) {
    om::RefPtr<TpMultiStateGenericItemRep> rep = new TpMultiStateGenericItemRep("rep");
    om::RefPtr<TpPaneGenericItemRep> first = new TpPaneGenericItemRep("a", u"b.png", u"", u"", u"");
    om::RefPtr<TpPaneGenericItemRep> second = new TpPaneGenericItemRep("b", u"over.png", u"", u"", u"");
    auto grey = omUI::Color::create(9, 9, 9, 255);
    second->setStateColors(grey.get(), nullptr, nullptr, nullptr);
    rep->addStateRep(first.get());
    rep->addStateRep(second.get());
    rep->selectState(1);
    EXPECT_STREQ(rep->imageNames()[0].asUTF8(), "over.png");
    // Only the first colour was given to the second set, and state 3 falls back to that same
    // object.
    EXPECT_EQ(rep->stateColor(3), grey.get());
    EXPECT_EQ(firstPixel(rep->imageForState(0)), 0xff00ffffu);
    rep->selectState(0);
    EXPECT_EQ(firstPixel(rep->imageForState(0)), 0xffff0000u);
    // With two sets the valid indexes are 0 and 1; an index out of range leaves the selection as
    // it was.
    rep->selectState(7);
    EXPECT_EQ(rep->selectedState(), 0);
    // The state is passed to the unselected set as well, so a later selectState() finds that set
    // already in state 2.
    rep->setState(2);
    EXPECT_EQ(first->state(), 2);
    EXPECT_EQ(second->state(), 2);
}

TEST(PaneHelpers, ColoursNamesAndItemImages) {
    std::int32_t c[4];
    // Components are scaled by 255 and rounded: 0.5 gives 127.5, which becomes 128.
    toToolkitColor(PaintColor{0.5f, 1.0f, 0.0f, 1.0f})->components(c);
    EXPECT_EQ((std::vector<int>{c[0], c[1], c[2], c[3]}), (std::vector<int>{128, 255, 0, 255}));
    EXPECT_STREQ(paneRepName("button").c_str(), "buttonRep");
    om::RefPtr<omUI::WindowLayoutItem> item = new omUI::WindowLayoutItem("strip");
    setItemImages(item.get(), u"n.png", u"o.png", u"p.png", u"d.png", true);
    auto* rep = dynamic_cast<TpPaneGenericItemRep*>(item->rep());
    ASSERT_NE(rep, nullptr);
    EXPECT_STREQ(rep->name().c_str(), "stripRep");
    EXPECT_EQ(rep->imageMode(), omUI::GenericLayoutItemRep::kImageTiled);
    setItemImages(item.get(), u"x.png", u"", u"", u"", false);
    // A second call changes the rep already on the item instead of installing a new one, so a
    // pointer taken earlier still refers to the item's rep.
    EXPECT_EQ(item->rep(), rep);
    EXPECT_STREQ(rep->imageNames()[0].asUTF8(), "x.png");
}

TEST_F(PaneRepTest, PaneImagesLoadWithRedAndBlueExchanged) {
    // 1.5 differs from the scale requested below, so the later checks can tell that the caller's
    // factor is put back, after a failed load as well as a successful one.
    resources.scaleFactor = 1.5f;
    om::RefPtr<ilKVMemoryImg> image = loadPaneImageAtScale(u"b.png", 2.0f);
    ASSERT_TRUE(image);
    // Green is the same after red and blue are exchanged, so this pixel only proves that the 2x
    // picture was taken. The exchange itself shows at scale 1, where 0xffff0000 comes back as
    // 0xff0000ff.
    EXPECT_EQ(pixelAt(image.get(), 0, 0), 0xff00ff00u);
    EXPECT_EQ(resources.scaleFactor, 1.5f);
    EXPECT_EQ(loadPaneImageAtScale(u"none.png", 2.0f).get(), nullptr);
    EXPECT_EQ(resources.scaleFactor, 1.5f);
    resources.scaleFactor = 1.0f;
    EXPECT_EQ(pixelAt(loadPaneImage(u"b.png", false).get(), 0, 0), 0xff0000ffu);
}

// Stores the item passed with each report, so the length of the list is the number of reports. The
// pointers are not owned.
struct DragRecorder : omUI::Entity {
    void onDrag(TpPanLayoutItem* item, omUI::MouseEvent&) { items.push_back(item); }
    std::vector<TpPanLayoutItem*> items;
};

TEST(PanLayoutItem, ReportsPressesAndDragsAndLeavesHitTestsWhenDisabled) {
    om::RefPtr<TpPanLayoutItem> item = new TpPanLayoutItem("item");
    item->setSize(20, 20);
    item->setPosition(0, 0);
    DragRecorder recorder;
    omRTB::connect(item->dragCallbacks, &recorder, &DragRecorder::onDrag);
    const omLinear::Point2d p(5, 5);
    // The field calls is a running total. The press (1, 1) brings it to 1 and a move with the
    // button held (0, 1) to 2; the release (1, 0) and the plain move (0, 0) report nothing, though
    // handleMouse() still takes them.
    struct Case {
        int button;
        int buttons;
        std::size_t calls;
    };
    for (const Case& c : {Case{1, 1, 1}, Case{0, 1, 2}, Case{1, 0, 2}, Case{0, 0, 2}}) {
        omUI::MouseEvent event(p, p, p, c.button, c.buttons, 0, 0);
        EXPECT_TRUE(item->handleMouse(event));
        EXPECT_EQ(recorder.items.size(), c.calls);
    }
    // A forwarded event outside the item is not taken.
    omUI::MouseEvent outside(omLinear::Point2d(50, 50), p, p, 1, 1, 0, 0);
    outside.setForwarded();
    EXPECT_FALSE(item->handleMouse(outside));

    om::RefPtr<TpPaneGenericItemRep> rep = new TpPaneGenericItemRep("itemRep", u"b.png", u"", u"", u"");
    item->setRep(rep.get());
    item->setDisabled(true);
    EXPECT_TRUE(item->isDisabled());
    EXPECT_EQ(rep->state(), WindowLayoutItemRep::kDisabled);
    // The point (5, 5) lies inside the 20 x 20 item, so the disabled flag alone keeps it out of
    // the hit test.
    EXPECT_EQ(item->findItemAt(omUI::MouseEvent(p, p, p, 0, 0, 0, 0)), nullptr);
    item->setDisabled(false);
    EXPECT_EQ(item->findItemAt(omUI::MouseEvent(p, p, p, 0, 0, 0, 0)), item.get());
    EXPECT_FALSE(item->isToggled());
    item->setToggled(true);
    EXPECT_TRUE(item->isToggled());
    EXPECT_TRUE(item->isInteractive());
}

TEST(PaneResources, TheNoticeBackgroundsShipAtBothScales) {
    omResourceManager* saved = omResourceManager::current;
    // Cleared so that a manager left current by other code does not stand in for the one asked for
    // on the next line.
    omResourceManager::current = nullptr;
    omResourceManager* manager = uiResourceManager();
    ASSERT_NE(manager, nullptr);
    for (const char16_t* name : {u"bk_noticed_normal.png", u"bk_noticed_library_toggle.png"}) {
        om::RefPtr<ilKVMemoryImg> one = loadUIImageAtScale(name, 1.0f);
        om::RefPtr<ilKVMemoryImg> two = loadUIImageAtScale(name, 2.0f);
        ASSERT_TRUE(one && two);
        EXPECT_EQ(two->size.x, one->size.x * 2);
        EXPECT_EQ(two->size.c, 4);
    }
    // The process's manager is made once; only a test's own manager is put back.
    if (saved != nullptr) {
        omResourceManager::current = saved;
    }
}

}  // namespace
