// Strokes along a guide curve through the installed walker factory: the dabs lie on the guide, mapped
// into the layer, at the spacing of a straight stroke of the same length, whatever the pen's wobble; the
// guide itself keeps its view coordinates; other shared objects take the smoothed path.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BrushRendering/GuideCurveWalker.h"
#include "BrushRendering/StrokeInterpolator.h"
#include "BrushRendering/StrokeSymmetry.h"
#include "CurveKernel/Curve/OgCurveBuild.h"
#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Objects/OgProgramApi.h"
#include "CurveKernel/Spline/OgSpline.h"
#include "CurveKernel/Walkers/GuideCurve.h"
#include "StrokeFixture.h"

namespace {

using npc::DrawStampParams;
using npc::StrokeInterpolator;

DrawStampParams pen(float x, float y) {
    return DrawStampParams{x, y, 10.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f};
}

// The current layer sits at (10, 20) in the view.
void layerAt10_20(float point[2], int32_t, int32_t) {
    point[0] -= 10.0f;
    point[1] -= 20.0f;
}

class GuideCurveStrokes : public ::testing::Test {
protected:
    void SetUp() override {
        og_init();
        npc::installGuideCurveWalkers();
        viewToLayerHook.map = layerAt10_20;
    }
    void TearDown() override {
        viewToLayerHook.map = nullptr;
        StrokeInterpolator::setGuideCurveWalkerFactory(nullptr);
    }
    // Degree 1 through the view points.
    static og_spline* line(const std::vector<double>& xy) {
        int status = 0;
        return og_spline_from_data(1, static_cast<int>(xy.size() / 2) - 1, nullptr, 0, xy.data(), 2, 0,
                                   &status);
    }
};

TEST_F(GuideCurveStrokes, DabsLieOnTheGuideInLayerCoordinates) {
    og_spline* guide = line({10, 20, 110, 20});  // the layer's x axis from 0 to 100
    StrokeSettings s;
    s.interpolate = 2;
    s.sharedObject = om::RefPtr<Resource>(new GuideCurve(om::RefPtr<OgSplineRef>(new OgSplineRef(guide))));
    StrokeInterpolator in;
    in.begin(&s);
    ASSERT_EQ(in.path()->kind(), 2);
    const std::vector<DrawStampParams> dabs = dabsOf(in, {pen(0, 6), pen(37, -8), pen(100, 4)});

    StrokeSettings straight;
    straight.interpolate = 0;
    StrokeInterpolator reference;
    reference.begin(&straight);
    const std::vector<DrawStampParams> want = dabsOf(reference, {pen(0, 0), pen(37, 0), pen(100, 0)});
    ASSERT_EQ(dabs.size(), want.size());
    for (std::size_t i = 0; i < dabs.size(); ++i) {
        EXPECT_NEAR(dabs[i].x, want[i].x, 1e-3f) << i;
        EXPECT_NEAR(dabs[i].y, 0.0f, 1e-4f) << i;
    }
    EXPECT_EQ(guide->node0->Pw[0], 10.0);  // the walker walks a copy
    EXPECT_EQ(guide->node0->Pw[1], 20.0);
}

TEST_F(GuideCurveStrokes, ClosedGuideCurveAcrossItsSeam) {
    // The square of side 25 at the layer's origin; the pen goes from its left side round the corner at
    // the seam onto its bottom.
    og_curve* square = og_curve_from_spline(line({10, 20, 35, 20, 35, 45, 10, 45, 10, 20}));
    StrokeSettings s;
    s.interpolate = 2;
    s.sharedObject = om::RefPtr<Resource>(new GuideCurve(om::RefPtr<OgCurveRef>(new OgCurveRef(square))));
    StrokeInterpolator in;
    in.begin(&s);
    const std::vector<DrawStampParams> dabs = dabsOf(in, {pen(-1, 10), pen(10, -1)});
    ASSERT_GE(dabs.size(), 5u);
    float walked = 0.0f;
    for (std::size_t i = 0; i < dabs.size(); ++i) {
        const DrawStampParams& d = dabs[i];
        EXPECT_TRUE(std::fabs(d.x) < 1e-4f || std::fabs(d.y) < 1e-4f) << i;  // on the left or bottom side
        if (i > 0) {
            walked += std::fabs(d.x - dabs[i - 1].x) + std::fabs(d.y - dabs[i - 1].y);
        }
    }
    EXPECT_NEAR(dabs.front().y, 10.0f, 1e-3f);
    EXPECT_LE(walked, 20.0f + 1e-3f);  // never the long way round
    EXPECT_GT(dabs.back().x, 5.0f);
}

TEST_F(GuideCurveStrokes, OtherSharedObjectsTakeTheSmoothedPath) {
    StrokeSettings s;
    s.interpolate = 2;
    s.sharedObject = om::RefPtr<Resource>(new Resource());
    StrokeInterpolator in;
    in.begin(&s);
    EXPECT_EQ(in.path()->kind(), 1);
    s.sharedObject = om::RefPtr<Resource>(new GuideCurve(om::RefPtr<OgSplineRef>()));
    in.begin(&s);
    EXPECT_EQ(in.path()->kind(), 1);
}

}  // namespace
