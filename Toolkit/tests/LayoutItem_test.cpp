/*
 * Checks the geometry, label, rep and flags of a window layout item. An item holds logical values
 * and derives pixel values through its scale factor, rounding halves away from zero, while pixel
 * setters go the other way and divide. A Listener attached to the item records the kind of each
 * message, so the tests can tell which calls announce themselves and which stay silent. Separate
 * flags say whether a position or size is set, apart from the stored numbers.
 */
#include "Toolkit/Layout/WindowLayoutItem.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Toolkit/Core/Message.h"
#include "Toolkit/Layout/WindowLayoutItemRep.h"
#include "Toolkit/Layout/WindowNativeLayoutItemRep.h"
#include "ToolkitTestSupport.h"

namespace {

using omUI::Message;
using omUI::Rectangle;
using omUI::WindowLayoutItem;
using toolkit_test::Listener;

// One reading of an item's position in both units; positionSet comes from the logical getter.
struct Geometry {
    bool positionSet;
    double x, y;  // logical
    int px, py;   // pixels
};

Geometry positionOf(const WindowLayoutItem& item) {
    // Zeroed first, so the fields hold a known value even if a getter reports nothing and leaves
    // them alone.
    Geometry g{};
    g.positionSet = item.getPosition(g.x, g.y);
    item.pixelPosition(g.px, g.py);
    return g;
}

// Each step acts on one item and states the logical and pixel position afterwards and how many Frame
// messages the step sent.
TEST(LayoutItem, LogicalAndPixelGeometryStayInStep) {
    // The steps run in order on one item, so each starts from the scale and position the previous
    // one left, and reordering them changes the expected numbers. For example, pixel 7 at scale 2
    // is stored as logical 3.5; going to scale 1 keeps 3.5 and turns the pixel value into 4. A
    // scale change alone sends no message, which is why steps that set both scale and position
    // expect one.
    const struct Step {
        const char* what;
        std::function<void(WindowLayoutItem&)> act;
        double x, y;
        int px, py;
        int frames;
    } steps[] = {
        {"scale 1.5, position (3, -3): 4.5 and -4.5 round away from zero",
         [](WindowLayoutItem& i) { i.setScaleFactor(1.5f), i.setPosition(3, -3); }, 3, -3, 5, -5, 1},
        {"scale 2, pixel position (7, 7)",
         [](WindowLayoutItem& i) { i.setScaleFactor(2.0f), i.setPixelPosition(7, 7); }, 3.5, 3.5, 7, 7, 1},
        {"the same pixel position again", [](WindowLayoutItem& i) { i.setPixelPosition(7, 7); }, 3.5, 3.5, 7, 7, 0},
        {"scale 1 rounds the derived logical value", [](WindowLayoutItem& i) { i.setScaleFactor(1.0f); }, 3.5, 3.5,
         4, 4, 0},
        {"a scale within 1e-6 changes nothing", [](WindowLayoutItem& i) { i.setScaleFactor(1.0000005f); }, 3.5, 3.5,
         4, 4, 0},
        {"the same logical position still announces itself",
         [](WindowLayoutItem& i) { i.setPosition(3.5, 3.5); }, 3.5, 3.5, 4, 4, 1},
        {"a pixel frame rounded first",
         [](WindowLayoutItem& i) { i.setPixelFrame(Rectangle(1.5, -2.5, 10.4, 4), true); }, 2, -3, 2, -3, 1},
        {"an unrounded pixel frame keeps its fraction",
         [](WindowLayoutItem& i) { i.setPixelFrame(Rectangle(1.25, 0, 3, 3), false); }, 1.25, 0, 1, 0, 1},
    };
    WindowLayoutItem item("item");
    Listener listener;
    listener.listenTo(item);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Dropped before acting, so that only this step's messages are counted.
        listener.kinds.clear();
        step.act(item);
        const Geometry g = positionOf(item);
        EXPECT_TRUE(g.positionSet);
        EXPECT_DOUBLE_EQ(g.x, step.x);
        EXPECT_DOUBLE_EQ(g.y, step.y);
        EXPECT_EQ(g.px, step.px);
        EXPECT_EQ(g.py, step.py);
        // Builds a vector of that many kFrame entries, so this checks the kind as well as the
        // number. The round brackets matter: braces would make a list of two elements.
        EXPECT_EQ(listener.kinds, std::vector<int>(std::size_t(step.frames), Message::kFrame));
    }
}

TEST(LayoutItem, SizesFramesAndClearedFlags) {
    WindowLayoutItem item("item");
    Listener listener;
    listener.listenTo(item);
    int w = -1, h = -1;
    EXPECT_FALSE(item.getSize(w, h)) << "a new item has no size";
    // Only the return value counts here; w and h are borrowed as places to write to.
    EXPECT_FALSE(item.pixelPosition(w, h));

    item.setScaleFactor(2.0f);
    // At scale 2 the width is 20.5 pixels, which rounds to 21, and the height is exactly 8. Read
    // back into ints, the logical width 10.25 gives 10.
    item.setSize(10.25, 4.0);
    item.setSize(10.25, 4.0);
    EXPECT_EQ(listener.kinds.size(), 2u) << "an unchanged size still sends a Frame message";
    ASSERT_TRUE(item.pixelSize(w, h));
    EXPECT_EQ(w, 21);
    EXPECT_EQ(h, 8);
    ASSERT_TRUE(item.getSize(w, h));
    EXPECT_EQ(w, 10);

    // Position and size together cost one message, bringing the total from two to three.
    item.setFrame(Rectangle(1, 2, 3, 4));
    EXPECT_EQ(listener.kinds.size(), 3u);
    EXPECT_EQ(item.pixelFrame(), Rectangle(2, 4, 6, 8));

    listener.kinds.clear();
    // Clearing only drops the set flags: nothing is sent, and the getters then return false
    // although frame() still gives the old numbers.
    item.clearSize();
    item.clearPosition();
    EXPECT_TRUE(listener.kinds.empty());
    EXPECT_FALSE(item.getSize(w, h));
    EXPECT_FALSE(item.pixelSize(w, h));
    EXPECT_FALSE(item.pixelPosition(w, h));
    EXPECT_EQ(item.frame(), Rectangle(1, 2, 3, 4)) << "the frame keeps the old values";

    // With the size flag clear a pixel size is taken even when it matches the stored values.
    item.setPixelSize(6, 8);
    // 6 x 8 is what the old 3 x 4 size gives at scale 2, so the values alone would look unchanged.
    // The cleared flag makes the call count as a change, and it sets the flag again.
    EXPECT_EQ(listener.kinds.size(), 1u);
    EXPECT_TRUE(item.getSize(w, h));
}

TEST(LayoutItem, MarginsFixedSizesAndConversions) {
    WindowLayoutItem item("item");
    item.setScaleFactor(1.5f);
    // At scale 1.5 these become 1.5, 3, 4.5 and -4.5, rounded to 2, 3, 5 and -5. The logical
    // margins themselves are not altered.
    item.setMargins(1, 2, 3, -3);
    const omUI::Margins pixels = item.pixelMargins();
    EXPECT_EQ(pixels.left, 2);
    EXPECT_EQ(pixels.top, 3);
    EXPECT_EQ(pixels.right, 5);
    EXPECT_EQ(pixels.bottom, -5);
    EXPECT_EQ(item.margins().top, 2);

    int w = 0, h = 0;
    // The fixed size is kept in logical units: 30 / 1.5 is 20, and it converts back to 30. Below,
    // 7 x 1.5 is 10.5 and rounds up to 11.
    item.setFixedPixelSize(30, 0);
    EXPECT_DOUBLE_EQ(item.fixedSize().x, 20.0);
    item.fixedPixelSize(w, h);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 0);
    item.setFixedSize(7, 1);
    item.fixedPixelSize(w, h);
    EXPECT_EQ(w, 11);

    EXPECT_EQ(item.toPixels(-3.0), -5);
    // Each of the four numbers is scaled and rounded by itself: 1.5 becomes 2 and 4.5 becomes 5.
    EXPECT_EQ(item.toPixels(Rectangle(1, 1, 3, 3)), Rectangle(2, 2, 5, 5));
    EXPECT_EQ(item.toPixels(omLinear::Point2d(3, 0.2)), omLinear::Point2d(5, 0));
    EXPECT_DOUBLE_EQ(item.toLogical(4.5), 3.0);
    EXPECT_EQ(item.toLogical(Rectangle(3, 3, 1.5, 0)), Rectangle(2, 2, 1, 0));
}

TEST(LayoutItem, LabelsRepsAndFlags) {
    WindowLayoutItem item("button");
    Listener listener;
    listener.listenTo(item);
    EXPECT_TRUE(item.isInteractive());
    EXPECT_TRUE(item.isVisible());
    EXPECT_FALSE(item.isLayout());
    EXPECT_EQ(item.name(), omString::CString("button"));

    item.setLabel(u"Close");
    // The same text again sends nothing, so only one label message is recorded.
    item.setLabel(u"Close");
    EXPECT_EQ(listener.kinds, std::vector<int>{Message::kLabel});
    EXPECT_EQ(item.label(), omString::IString(u"Close"));

    EXPECT_FALSE(item.isNative()) << "without a rep";
    om::RefPtr<omUI::WindowLayoutItemRep> plain(new omUI::WindowLayoutItemRep("buttonRep"));
    item.setRep(plain.get());
    EXPECT_TRUE(plain->swapRedBlue()) << "attaching switches the swap on";
    // One reference is the test's and the other is the item's. Attaching a different rep, or null,
    // gives the item's reference back, as the counts of 1 further down show.
    EXPECT_EQ(plain->referenceCount(), 2);
    EXPECT_FALSE(item.isNative());
    om::RefPtr<omUI::WindowNativeLayoutItemRep> native(new omUI::WindowNativeLayoutItemRep("editRep"));
    item.setRep(native.get());
    EXPECT_EQ(plain->referenceCount(), 1);
    EXPECT_TRUE(item.isNative());
    item.setRep(nullptr);
    EXPECT_EQ(native->referenceCount(), 1);

    item.setInteractive(false);
    item.setVisible(false);
    EXPECT_FALSE(item.isInteractive());
    EXPECT_FALSE(item.isVisible());
    // The one message is still the label's, so attaching and detaching reps added none to the
    // record either.
    EXPECT_EQ(listener.kinds.size(), 1u) << "flags send no message";
}

}  // namespace
