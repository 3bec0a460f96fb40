// Shapes and their renderers: handles and names, deep copies of curves and parameters, the reference
// curve, the bounds of the enabled parts, rendering a filled curve into a layer image (plain, inverted,
// clipped to the canvas), mask rebuilds, the luminance composite, and the curve services switched off.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Objects/OgProgramApi.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/ShapeLayer.h"
#include "Layers/Shapes/Shape.h"
#include "Layers/Shapes/ShapeCurves.h"
#include "Layers/Shapes/ShapeFillRenderer.h"
#include "Layers/Shapes/ShapeImageParms.h"
#include "Layers/Shapes/ShapeStrokeRenderer.h"
#include "Layers/Stack/PaintManagerServices.h"
#include "PaintOps/PaintOps.h"

namespace {

// A closed polyline of degree 1 through the corners.
og_curve* polyline(std::vector<double> xy) {
    // The first corner is appended again because the spline does not close itself. The list must
    // hold at least one corner; it is taken by value, so the caller's points stay as they were.
    xy.push_back(xy[0]);
    xy.push_back(xy[1]);
    // A degree 1 spline has one span fewer than it has points: four corners become five points,
    // ten numbers, so 10 / 2 - 1 = 4 spans.
    const int spans = int(xy.size() / 2) - 1;
    int status = 0;
    og_spline* spline = og_spline_from_data(1, spans, nullptr, 0, xy.data(), 2, 0, &status);
    EXPECT_NE(spline, nullptr) << status;
    return og_program_calls_builtin().curve_from_spline(spline);
}

// Callers pass coordinates ending in .5 so that an edge runs through the middle of a pixel: with
// x0 = 10.5, pixel 10 is half covered and pixel 11 fully.
og_curve* rectangleCurve(double x0, double y0, double x1, double y1) {
    return polyline({x0, y0, x1, y0, x1, y1, x0, y1});
}

// Reads one pixel as bytes, one entry per channel. The length of the result is the image's channel
// count, so comparing with a one-entry or four-entry vector checks the layout as well as the
// values.
std::vector<uint8_t> pixelAt(ilImage* image, int32_t x, int32_t y) {
    ilPixel p;
    p.set(ilNoDataType, 0, nullptr);  // takes the image's own type and channel count
    image->getPixel(x, y, 0, p);
    std::vector<uint8_t> v;
    for (int32_t c = 0; c < p.count; ++c) {
        v.push_back(static_cast<uint8_t>(p.channelValue(c)));
    }
    return v;
}

const std::vector<uint8_t> kBlue{0, 0, 255, 255};
const std::vector<uint8_t> kClear{0, 0, 0, 0};

// A paint manager whose stacks all have the canvas (0, 0, 200, 100) in every layer's coordinates.
struct CanvasServices : PaintManagerServices {
    // The inverted fill depends on this box: its bounds become exactly these 200 x 100 pixels, and
    // a pixel at x = 250 has to stay clear.
    ilTile GetLayerCanvasBox(int64_t) override { return ilTile{0, 0, 0, 200, 100, 1}; }
};

// Gives each test a layer, an empty target image and the operations that draw into it. The
// installed services are global state, so the destructor must undo whatever the constructor or a
// test body installed.
class ShapeTest : public testing::Test {
protected:
    ShapeTest() {
        // The kernel is started before a test body builds its first curve.
        og_init();
        installPaintManagerServices(&services);
    }
    ~ShapeTest() override {
        installPaintManagerServices(nullptr);
        // Needed after the test that installs null: without it, later tests would run with no
        // curve services.
        installShapeCurveServices(&kernelShapeCurveServices());
    }

    // Either curve may be null. The tests hand their curves to the shape and do not free them
    // afterwards.
    om::RefPtr<Shape> makeShape(og_curve* fill, og_curve* stroke = nullptr) {
        om::RefPtr<ShapeImageParms> parms(new ShapeImageParms(ShapeImageParms::kImageShape));
        const uint8_t blue[4] = {0, 0, 255, 255};
        // The fill's generator has to be the solid kind here. Its colour equals kBlue, which is
        // what the pixel checks look for.
        AsImageGeneratorSolid(parms->fillGenerator.GetGenerator())->SetColor(ilPixel(ilUChar, 4, blue));
        return om::RefPtr<Shape>(new Shape(layer.get(), fill, stroke, parms.get()));
    }

    om::RefPtr<ShapeLayer> layer{new ShapeLayer(nullptr, nullptr, nullptr, false, false, 0)};
    om::RefPtr<ilImage> target{new ilSmartImage(ilPixel())};
    // Must stay declared after target, because its initializer already uses that image.
    om::RefPtr<PaintOps> ops{new PaintOps(target.get(), true)};
    CanvasServices services;
};

TEST_F(ShapeTest, HandlesCountUpAndCopiesKeepThem) {
    // The counter is shared by all shapes in the process, so the test compares with its starting
    // value instead of fixed numbers.
    const int32_t before = Shape::HandleCounter();
    om::RefPtr<Shape> a = makeShape(nullptr);
    om::RefPtr<Shape> b = makeShape(nullptr);
    EXPECT_EQ(a->handle, before + 1);
    EXPECT_EQ(b->handle, before + 2);
    EXPECT_EQ(std::string(a->name), "Shape-" + std::to_string(a->handle));
    EXPECT_TRUE(a->active);
    om::RefPtr<Shape> copy(new Shape(*a));
    EXPECT_EQ(copy->handle, a->handle);
    EXPECT_STREQ(copy->name, a->name);
    EXPECT_NE(copy->GetParms(), a->GetParms()) << "the parameters are copied, not shared";
    // Two shapes were made and one copied, so the counter moved by two: copying takes no new
    // handle.
    EXPECT_EQ(Shape::HandleCounter(), before + 2);
}

TEST_F(ShapeTest, CopiedCurvesOutliveTheSource) {
    om::RefPtr<Shape> source = makeShape(rectangleCurve(10.5, 20.5, 30.5, 40.5), rectangleCurve(1.5, 1.5, 5.5, 5.5));
    om::RefPtr<Shape> copy(new Shape(*source));
    EXPECT_NE(copy->GetFillCurve(), source->GetFillCurve());
    EXPECT_NE(copy->GetReferenceCurve(), source->GetReferenceCurve());
    // Only the copy is left from here on, so the blue pixel must come from a curve it holds
    // itself.
    source.reset();
    copy->Render(ops.get(), false, false);
    EXPECT_EQ(pixelAt(target.get(), 20, 30), kBlue) << "the copy's own fill curve";
}

TEST_F(ShapeTest, TheFirstStrokeCurveIsKeptAsTheReference) {
    om::RefPtr<Shape> shape = makeShape(nullptr);
    EXPECT_EQ(shape->GetReferenceCurve(), nullptr);
    // Cleared first, so that the flag checked below can only have been raised by SetStrokeCurve.
    shape->GetParms()->ClearMaskDirty();
    og_curve* first = rectangleCurve(0.5, 0.5, 4.5, 4.5);
    shape->SetStrokeCurve(first, true);
    og_curve* reference = shape->GetReferenceCurve();
    ASSERT_NE(reference, nullptr);
    EXPECT_NE(reference, first);
    EXPECT_TRUE(shape->GetParms()->maskDirty);
    // A later stroke curve leaves the reference alone; the same pointer must come back.
    shape->SetStrokeCurve(rectangleCurve(7.5, 7.5, 9.5, 9.5), false);
    EXPECT_EQ(shape->GetReferenceCurve(), reference);
}

TEST_F(ShapeTest, BoundsFollowTheEnabledParts) {
    om::RefPtr<Shape> shape = makeShape(rectangleCurve(10.5, 20.5, 30.5, 40.5), rectangleCurve(10.5, 20.5, 30.5, 40.5));
    ShapeImageParms& parms = *shape->GetParms();
    // Covers x from 8 up to 34 and y from 18 up to 44, which leaves a margin on every side of the
    // outline at 10.5 to 30.5 by 20.5 to 40.5.
    const ilTile fillBox{8, 18, 0, 26, 26, 1};
    const ilTile strokeBox{3, 13, 0, 42, 42, 1};  // grown by the brush radius 4
    struct Case {
        bool fill, stroke, inverted;
        bool result;
        ilTile box;
    };
    // With both parts on, the stroke box is expected because it already contains the fill box (3
    // to 45 against 8 to 34 in x). Inverting widens only the fill, so a stroke alone keeps its
    // box.
    const Case cases[] = {
        {true, false, false, true, fillBox},
        {false, true, false, true, strokeBox},
        {true, true, false, true, strokeBox},
        {true, false, true, true, ilTile{0, 0, 0, 200, 100, 1}},
        {false, true, true, true, strokeBox},
    };
    for (const Case& c : cases) {
        parms.fillEnabled = c.fill;
        parms.strokeEnabled = c.stroke;
        parms.inverted = c.inverted;
        ilTile out{};
        EXPECT_EQ(shape->GetBounds(out), c.result);
        EXPECT_TRUE(sameBox(out, c.box)) << c.fill << c.stroke << c.inverted << ": " << out.x << "," << out.y << " "
                                         << out.nx << "x" << out.ny;
    }
    parms.fillEnabled = parms.strokeEnabled = false;
    // Six different values, so a write to any field shows up when GetBounds returns false.
    ilTile untouched{1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(shape->GetBounds(untouched));
    EXPECT_TRUE(sameBox(untouched, ilTile{1, 2, 3, 4, 5, 6}));
}

TEST_F(ShapeTest, AFilledCurveRendersItsColourThroughGradedEdges) {
    om::RefPtr<Shape> shape = makeShape(rectangleCurve(10.5, 20.5, 30.5, 40.5));
    shape->Render(ops.get(), false, false);
    EXPECT_EQ(pixelAt(target.get(), 20, 30), kBlue);
    EXPECT_EQ(pixelAt(target.get(), 5, 30), kClear);
    EXPECT_EQ(pixelAt(target.get(), 20, 45), kClear);
    // Pixel 10 spans 10 to 11 and the edge lies at 10.5, so the alpha should be near 128; the wide
    // range leaves room for the rasterizer's rounding.
    const std::vector<uint8_t> edge = pixelAt(target.get(), 10, 30);
    EXPECT_GT(edge[3], 64);
    EXPECT_LT(edge[3], 192) << "half of the pixel lies inside";
    // Rendering has to clear these flags, since a clean shape reuses its mask on the next render.
    EXPECT_FALSE(shape->GetParms()->changed || shape->GetParms()->maskDirty);
    EXPECT_FALSE(shape->GetFillRenderer()->maskDirty);

    shape->SetActive(false);
    om::RefPtr<ilImage> other(new ilSmartImage(ilPixel()));
    om::RefPtr<PaintOps> otherOps(new PaintOps(other.get(), true));
    // The rebuild is forced here, yet being inactive still wins.
    shape->Render(otherOps.get(), true, false);
    EXPECT_EQ(pixelAt(other.get(), 20, 30), kClear) << "inactive shapes draw nothing";
}

TEST_F(ShapeTest, AnInvertedFillCoversTheCanvasOutsideItsOutline) {
    om::RefPtr<Shape> shape = makeShape(rectangleCurve(10.5, 20.5, 30.5, 40.5));
    shape->GetParms()->SetInverted(true);
    shape->Render(ops.get(), false, true);
    EXPECT_EQ(pixelAt(target.get(), 20, 30), kClear);
    EXPECT_EQ(pixelAt(target.get(), 150, 80), kBlue);
    EXPECT_EQ(pixelAt(target.get(), 2, 2), kBlue);
    EXPECT_EQ(pixelAt(target.get(), 250, 50), kClear) << "clipped to the canvas region";
}

TEST_F(ShapeTest, ACleanShapeRebuildsItsMasksOnlyWhenForced) {
    om::RefPtr<Shape> shape = makeShape(rectangleCurve(10.5, 20.5, 30.5, 40.5));
    shape->Render(ops.get(), false, false);
    // Passing false swaps the curve without marking the mask dirty, so the next unforced render
    // still shows the old rectangle.
    shape->SetFillCurve(rectangleCurve(50.5, 20.5, 70.5, 40.5), false);
    om::RefPtr<ilImage> second(new ilSmartImage(ilPixel()));
    om::RefPtr<PaintOps> secondOps(new PaintOps(second.get(), true));
    shape->Render(secondOps.get(), false, false);
    EXPECT_EQ(pixelAt(second.get(), 20, 30), kBlue) << "the kept mask";
    EXPECT_EQ(pixelAt(second.get(), 60, 30), kClear);
    om::RefPtr<ilImage> third(new ilSmartImage(ilPixel()));
    om::RefPtr<PaintOps> thirdOps(new PaintOps(third.get(), true));
    shape->Render(thirdOps.get(), true, false);
    EXPECT_EQ(pixelAt(third.get(), 20, 30), kClear);
    EXPECT_EQ(pixelAt(third.get(), 60, 30), kBlue) << "rebuilt from the new curve";
}

TEST_F(ShapeTest, ADisabledStrokeStillReplacesItsMaskWithAnEmptyOne) {
    om::RefPtr<Shape> shape = makeShape(nullptr, rectangleCurve(10.5, 20.5, 30.5, 40.5));
    shape->GetParms()->strokeEnabled = false;
    ShapeStrokeRenderer* stroke = shape->GetStrokeRenderer();
    // Held until the end of the test, so the new mask cannot be given the same address and the
    // pointer comparison stays meaningful.
    om::RefPtr<ilImage> old(new ilSmartImage(ilZeroGreyPixel()));
    stroke->SetMaskImage(old.get());
    stroke->maskDirty = true;
    stroke->BuildMask(shape.get());
    ASSERT_TRUE(stroke->maskImage);
    EXPECT_NE(stroke->maskImage.get(), old.get());
    EXPECT_FALSE(stroke->maskDirty);
    EXPECT_EQ(stroke->maskImage->fill.count, 1);
    ilTile bounds{};
    ilSmartImage::isSmartImage(stroke->maskImage.get())->getDataBounds(bounds);
    EXPECT_TRUE(bounds.isEmpty());
}

TEST_F(ShapeTest, CompositingIntoOneChannelUsesTheLuminance) {
    om::RefPtr<ilImage> mask(new ilSmartImage(ilZeroGreyPixel()));
    // Full and about half coverage at (3, 3) and (4, 3); everything else in the mask is 0, so (5,
    // 3) must stay 0.
    const uint8_t coverage[2] = {255, 128};
    mask->setTile(3, 3, 0, 2, 1, 1, coverage, 3, 3, 0, 2, 1, 1, nullptr);
    const uint8_t white[4] = {255, 255, 255, 255};
    om::RefPtr<ilImage> generated(new ilSmartImage(ilPixel(ilUChar, 4, white)));
    om::RefPtr<ilImage> grey(new ilSmartImage(ilZeroGreyPixel()));
    om::RefPtr<PaintOps> greyOps(new PaintOps(grey.get(), true));
    ShapeRenderer::CompositeThroughMask(mask.get(), generated.get(), greyOps.get());
    EXPECT_EQ(pixelAt(grey.get(), 3, 3), std::vector<uint8_t>{255});
    const uint8_t half = pixelAt(grey.get(), 4, 3)[0];
    EXPECT_GT(half, 100);
    EXPECT_LT(half, 140);
    EXPECT_EQ(pixelAt(grey.get(), 5, 3), std::vector<uint8_t>{0});

    const uint8_t rgb[4] = {100, 200, 50, 255};
    om::RefPtr<ilImage> colour(new ilKVMemoryImg(1, 1, 1, 4, ilUChar, ilInterleaved));
    colour->setTile(0, 0, 0, 1, 1, 1, rgb, 0, 0, 0, 1, 1, 1, nullptr);
    om::RefPtr<ilImage> lum = ShapeRenderer::ConvertToSingleChannel(colour.get());
    // Each product is shifted on its own before adding: 30 + 117 + 5 = 152. Adding first and
    // shifting once would give 153.
    EXPECT_EQ(pixelAt(lum.get(), 0, 0), std::vector<uint8_t>{uint8_t((100 * 77 >> 8) + (200 * 151 >> 8) + (50 * 28 >> 8))});
}

TEST_F(ShapeTest, WithoutCurveServicesTheFillStaysEmpty) {
    installShapeCurveServices(nullptr);
    om::RefPtr<Shape> shape = makeShape(rectangleCurve(10.5, 20.5, 30.5, 40.5));
    ilTile out{};
    shape->GetParms()->strokeEnabled = false;
    // An enabled fill reports success even when its box is empty; false is kept for the case where
    // both parts are off.
    EXPECT_TRUE(shape->GetBounds(out));
    EXPECT_TRUE(out.isEmpty());
    shape->Render(ops.get(), false, false);
    EXPECT_EQ(pixelAt(target.get(), 20, 30), kClear);
    // The empty result counts as a finished mask, so the flag is cleared here too.
    EXPECT_FALSE(shape->GetFillRenderer()->maskDirty);
}

}  // namespace
