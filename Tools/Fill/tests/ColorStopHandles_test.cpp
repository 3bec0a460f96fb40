// The colour-stop handles and the guide line on their own: hit tests with their edges, the delete button
// beside its handle across the line, pinned handles without extras.

#include <gtest/gtest.h>

#include "Tools/Fill/ColorStopHandles.h"
#include "Tools/Fill/GradientManipulatorSet.h"

namespace {

TEST(ColorStopHandles, HitTestsIncludeTheEdgesAndTheDeleteButtonAnswersPartFour) {
    om::RefPtr<TpColorManipulator> handle(new TpColorManipulator(PaintColor{1, 0, 0, 1}, 0.5f));
    handle->build();
    handle->setPosition(100, 100);
    ASSERT_EQ(handle->width(), 42);
    struct Case {
        int32_t x, y;
        bool hit;
        int32_t part;
    };
    // The button stays hidden until the handle shows its extras.
    for (const Case& c : {Case{121, 100, true, 2}, Case{79, 121, true, 2}, Case{122, 100, false, 0},
                          Case{100, 129, false, 0}}) {
        EXPECT_EQ(handle->hitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(handle->hitPart(), c.part) << c.x << "," << c.y;
    }
    // Along the normal of a horizontal line: above the handle, by half a handle and half a button.
    handle->showExtras();
    int32_t bx = 0, by = 0;
    handle->child()->position(bx, by);
    EXPECT_EQ(bx, 100);
    EXPECT_EQ(by, 100 + 21 + 8);
    EXPECT_TRUE(handle->hitTest(100, 129));
    EXPECT_EQ(handle->hitPart(), 4);

    // A vertical line puts the button beside the handle.
    handle->rotateStem(3.4028235e38f);
    handle->setPosition(100, 100);
    handle->child()->position(bx, by);
    EXPECT_EQ(bx, 100 - 29);
    EXPECT_EQ(by, 100);

    // A pinned handle shows no extras, hovered or selected.
    handle->setPinned(true);
    handle->setSelected(true);
    handle->hoverAt(100, 100);
    EXPECT_FALSE(handle->extrasShown());
    EXPECT_FALSE(handle->hitTest(71, 100));
}

TEST(GradientGuideLine, HitsNearTheSegmentOnlyAndNeverWhenItsEndsCoincide) {
    om::RefPtr<TpGradientLineRep> line(new TpGradientLineRep());
    line->setPoints(0, 0, 100, 0);
    struct Case {
        float x, y;
        bool hit;
    };
    for (const Case& c : {Case{50, 10, true}, Case{50, -10.5f, false}, Case{0, 0, false}, Case{100, 3, false},
                          Case{99, 3, true}}) {
        EXPECT_EQ(line->hitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
    }
    line->setPoints(40, 40, 40, 40);
    EXPECT_FALSE(line->hitTest(40, 40));
}

TEST(GradientManipulatorSet, SnapToOctantKeepsTheDistance) {
    const float o[2] = {10, 10};
    struct Case {
        float x, y, ex, ey;
    };
    for (const Case& c : {Case{20, 12, 20.198f, 10}, Case{15, 16, 10 + 7.8102f * 0.70711f, 10 + 7.8102f * 0.70711f},
                          Case{9, -20, 10, -20.0167f}, Case{20, 9, 20.0499f, 10}}) {
        float p[2] = {c.x, c.y};
        TpGradientManipulatorSet::snapToOctant(o, p);
        EXPECT_NEAR(p[0], c.ex, 1e-3) << c.x << "," << c.y;
        EXPECT_NEAR(p[1], c.ey, 1e-3) << c.x << "," << c.y;
    }
}

}  // namespace
