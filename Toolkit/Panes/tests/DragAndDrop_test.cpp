/*
 * Drives TpDragAndDropManager with made-up object kinds over two overlapping zones in a test pane.
 * Each test registers droppables, begins a drag with some object and then asks through over()
 * which zone accepts a given point.
 */
#include "Toolkit/Panes/DragAndDrop.h"

#include <gtest/gtest.h>

#include "PaneTestSupport.h"
#include "Toolkit/Graphics/Image.h"

namespace {

using pane_test::PaneTest;
using pane_test::TestPane;

// Empty on purpose: the tests tell these apart by type alone, using a fresh object where the
// manager must match the kind and not the instance.
struct Layer : om::ReferenceCount {};
struct Colour : om::ReferenceCount {};
struct LayerList : om::ReferenceCount {};
struct Trash : om::ReferenceCount {};

class DragAndDropTest : public PaneTest {
protected:
    DragAndDropTest() {
        pane.setFrame(omUI::Rectangle(300, 300, 300, 60));
        openPanel(pane, omUI::Rectangle(300, 300, 300, 60));
        for (auto* zone : {&first, &second}) {
            *zone = new omUI::WindowLayoutItem("zone");
            zone->get()->setSize(40, 20);
            pane.rootLayout()->addItem(zone->get());
        }
        // The first zone covers x 50 to 90 and the second 70 to 110, both y 0 to 20.
        first->setPosition(50, 0);
        second->setPosition(70, 0);  // overlaps the first from x 70 to 90
        // Never added to the pane's layout, though its numbers cover the whole pane, so it would
        // win at every point if the manager did not check which window a zone belongs to.
        elsewhere = new omUI::WindowLayoutItem("elsewhere");
        elsewhere->setPosition(0, 0);
        elsewhere->setSize(300, 60);
    }
    // Done here, while the pane and the zones are still whole; the members are destroyed only
    // after this body.
    ~DragAndDropTest() override { pane.destroyImplementation(); }

    // Besides answering, the call updates the manager's current zone, which the tests read next.
    bool over(double x, double y) {
        return manager.findDropTarget(&pane, pane_test::mouseAt(pane, x, y, 0, 1));
    }

    TestPane pane;
    om::RefPtr<omUI::WindowLayoutItem> first;
    om::RefPtr<omUI::WindowLayoutItem> second;
    om::RefPtr<omUI::WindowLayoutItem> elsewhere;
    TpDragAndDropManager manager;
};

TEST_F(DragAndDropTest, AnUnregisteredKindStartsNoDrag) {
    om::RefPtr<Layer> prototype(new Layer());
    manager.registerDroppable(prototype.get(), nullptr, new LayerList(), {first.get()}, u"drop.png", 0, 0);
    om::RefPtr<Colour> colour(new Colour());
    EXPECT_FALSE(manager.beginDrag(colour.get()));
    EXPECT_FALSE(manager.isDragging());
    om::RefPtr<Layer> layer(new Layer());  // another object of the registered kind
    EXPECT_TRUE(manager.beginDrag(layer.get()));
    EXPECT_TRUE(manager.isDragging());
    manager.endDrag();
    EXPECT_FALSE(manager.isDragging());
}

TEST_F(DragAndDropTest, TheFirstDroppableWinsOverlapsUnlessItRefuses) {
    om::RefPtr<Layer> prototype(new Layer());
    bool refuse = false;
    // A zone outside the window comes first and is skipped.
    manager.registerDroppable(prototype.get(), nullptr, new LayerList(), {elsewhere.get(), first.get()}, u"list.png",
                              1, 2, [&refuse](omUI::WindowLayoutItem*, const omLinear::Point2d&) { return !refuse; });
    manager.registerDroppable(prototype.get(), nullptr, new Trash(), {second.get()}, u"trash.png", 3, 4);
    ASSERT_TRUE(manager.beginDrag(prototype.get()));

    EXPECT_TRUE(over(80, 10));
    EXPECT_EQ(manager.currentZone(), first.get());
    // The callback holds refuse by reference, so this changes its answer in the middle of the
    // drag.
    refuse = true;
    EXPECT_TRUE(over(80, 10));
    EXPECT_EQ(manager.currentZone(), second.get());
    om::RefPtr<omUI::Image> image;
    std::int32_t x = 0;
    std::int32_t y = 0;
    EXPECT_TRUE(manager.dropImage(image, x, y));
    // The offsets registered with the second droppable, which shows that the image follows the
    // accepting zone.
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(image.get(), nullptr);  // no such picture: the answer stands without one

    // Right and top edges are outside.
    EXPECT_FALSE(over(110, 10));
    EXPECT_EQ(manager.currentZone(), nullptr);
    // The y of 20 is just past the zone; the next line tries the last whole coordinates inside.
    EXPECT_FALSE(over(100, 20));
    EXPECT_TRUE(over(109, 19));
    EXPECT_FALSE(over(200, 10));
    EXPECT_FALSE(manager.dropImage(image, x, y));
}

TEST_F(DragAndDropTest, NewZonesReplaceTheOldOnesOfTheKeysKind) {
    om::RefPtr<Layer> prototype(new Layer());
    manager.registerDroppable(prototype.get(), nullptr, new Trash(), {first.get()}, u"trash.png", 0, 0);
    om::RefPtr<Trash> key(new Trash());  // another object of the key's kind
    manager.setDropZones(prototype.get(), key.get(), {second.get()});
    ASSERT_TRUE(manager.beginDrag(prototype.get()));
    // x = 55 lies only in the old zone and x = 100 only in the new one.
    EXPECT_FALSE(over(55, 10));
    EXPECT_TRUE(over(100, 10));
    // Ends the running drag and also forgets the registrations, so the same prototype can no
    // longer start one.
    manager.clear();
    EXPECT_FALSE(manager.isDragging());
    EXPECT_FALSE(manager.beginDrag(prototype.get()));
}

}  // namespace
