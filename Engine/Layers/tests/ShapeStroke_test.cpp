// The stroke of a shape: stamps laid along the stroke curve give a band of the brush's width around the
// outline (against a distance-to-curve model), clipped to the region; a curve of no length, or no curve
// services, lays nothing; the stroke generator's colour shows through the band.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Objects/OgProgramApi.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/ShapeLayer.h"
#include "Layers/Shapes/ImageGenerator.h"
#include "Layers/Shapes/Shape.h"
#include "Layers/Shapes/ShapeCurves.h"
#include "Layers/Shapes/ShapeImageParms.h"
#include "Layers/Shapes/ShapeStrokeRenderer.h"
#include "Layers/Stack/PaintManagerServices.h"
#include "PaintOps/PaintOps.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Point {
    double x, y;
};

// A closed polyline of degree 1 through the points.
og_curve* closedPolyline(std::vector<Point> points) {
    points.push_back(points.front());
    std::vector<double> xy;
    for (const Point& p : points) {
        xy.push_back(p.x);
        xy.push_back(p.y);
    }
    int status = 0;
    // The count passed is one less than the number of points: a rectangle has five with the
    // closing one and passes 4.
    og_spline* spline = og_spline_from_data(1, int(points.size()) - 1, nullptr, 0, xy.data(), 2, 0, &status);
    EXPECT_NE(spline, nullptr) << status;
    return og_program_calls_builtin().curve_from_spline(spline);
}

std::vector<Point> rectangle(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

std::vector<Point> ellipse(double cx, double cy, double rx, double ry) {
    std::vector<Point> points;
    for (int i = 0; i < 360; ++i) {
        const double a = 2.0 * kPi * i / 360.0;
        points.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return points;
}

double perimeter(const std::vector<Point>& outline) {
    double length = 0.0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const Point& a = outline[i];
        // The index wraps, so the side from the last point back to the first is counted. A
        // rectangle of 100 by 60 gives 320.
        const Point& b = outline[(i + 1) % outline.size()];
        length += std::hypot(b.x - a.x, b.y - a.y);
    }
    return length;
}

// The distance from p to the closed outline.
double distanceTo(const std::vector<Point>& outline, Point p) {
    double best = 1e300;
    for (size_t i = 0; i < outline.size(); ++i) {
        const Point& a = outline[i];
        const Point& b = outline[(i + 1) % outline.size()];
        const double dx = b.x - a.x, dy = b.y - a.y;
        // The place of the nearest point along the side, from 0 at a to 1 at b; clamping keeps it
        // on the side. For a side from 20.5,30.5 to 120.5,30.5 and the point 70.5,33.5 it is 0.5,
        // and the distance is 3. Neighbouring points must differ, or this divides by zero.
        const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
    }
    return best;
}

uint8_t coverageAt(ilImage* mask, int32_t x, int32_t y) {
    ilPixel p;
    p.set(ilNoDataType, 0, nullptr);
    mask->getPixel(x, y, 0, p);
    return static_cast<uint8_t>(p.channelValue(0));
}

// An image that is not a smart image gives the empty box set here, the same answer as one without
// data.
ilTile dataBounds(ilImage* image) {
    ilTile bounds{0, 0, 0, 0, 0, 1};
    if (ilSmartImage* smart = ilSmartImage::isSmartImage(image)) {
        smart->getDataBounds(bounds);
    }
    return bounds;
}

struct CanvasServices : PaintManagerServices {
    ilTile GetLayerCanvasBox(int64_t) override { return ilTile{0, 0, 0, 200, 200, 1}; }
};

// Sets up the kernel and the global services, and puts the global state back afterwards.
class ShapeStroke : public testing::Test {
protected:
    ShapeStroke() {
        og_init();
        installPaintManagerServices(&services);
    }
    ~ShapeStroke() override {
        installPaintManagerServices(nullptr);
        // Needed after the test that installs a table of its own: that table is a local variable
        // and is gone by the time this runs.
        installShapeCurveServices(&kernelShapeCurveServices());
    }

    om::RefPtr<Shape> strokedShape(og_curve* curve, float radius) {
        om::RefPtr<ShapeImageParms> parms(new ShapeImageParms(ShapeImageParms::kImageShape));
        parms->fillEnabled = false;
        // Equal limits give a brush of constant width, which the distance model depends on.
        parms->paintParams.minimumRadius = parms->paintParams.maximumRadius = radius;
        // The curve goes in as the stroke curve and the fill curve stays null, the reverse of a
        // filled shape.
        return om::RefPtr<Shape>(new Shape(layer.get(), nullptr, curve, parms.get()));
    }

    ilImage* buildMask(Shape* shape) {
        ShapeStrokeRenderer* stroke = shape->GetStrokeRenderer();
        // Marks the mask as out of date so that BuildMask has work to do; building must clear the
        // mark again. The returned image belongs to the renderer, so the shape has to outlive its
        // use.
        stroke->maskDirty = true;
        stroke->BuildMask(shape);
        EXPECT_FALSE(stroke->maskDirty);
        return stroke->maskImage.get();
    }

    // Constructed before the body of the fixture's constructor, so before the services are
    // installed. The shapes name it as their owner but are not put in its list.
    om::RefPtr<ShapeLayer> layer{new ShapeLayer(nullptr, nullptr, nullptr, false, false, 0)};
    CanvasServices services;
};

// Full coverage along the outline out to half the radius, nothing beyond the stamp's soft edge, within
// the stated box, and a band whose area is the outline's length times (most of) the brush's diameter.
TEST_F(ShapeStroke, TheBandFollowsTheOutlineAtTheBrushWidth) {
    const struct Case {
        const char* name;
        std::vector<Point> outline;
        float radius;
    } cases[] = {
        {"rectangle r4", rectangle(20.5, 30.5, 120.5, 90.5), 4.0f},
        {"rectangle r9", rectangle(30.25, 40.75, 150.25, 140.75), 9.0f},
        {"ellipse r4", ellipse(100.0, 100.0, 60.0, 35.0), 4.0f},
        {"ellipse r6.5", ellipse(90.3, 80.7, 40.0, 55.0), 6.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        om::RefPtr<Shape> shape = strokedShape(closedPolyline(c.outline), c.radius);
        ilImage* mask = buildMask(shape.get());
        ASSERT_NE(mask, nullptr);
        const ilTile bounds = dataBounds(mask);
        ASSERT_FALSE(bounds.isEmpty());
        // The stated box may be larger than the painted one but must contain it.
        const ilTile stated = shape->GetStrokeRenderer()->GetBounds(shape.get());
        EXPECT_GE(bounds.x, stated.x);
        EXPECT_GE(bounds.y, stated.y);
        EXPECT_LE(bounds.x + bounds.nx, stated.x + stated.nx);
        EXPECT_LE(bounds.y + bounds.ny, stated.y + stated.ny);

        const double r = c.radius;
        Point lo = c.outline.front(), hi = lo;
        for (const Point& p : c.outline) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        double area = 0.0;
        int inside = 0, full = 0, far = 0, stray = 0;
        for (int32_t y = 0; y < 200; ++y) {
            for (int32_t x = 0; x < 200; ++x) {
                // Outside the outline's box grown by 2r a pixel is far without measuring.
                const bool near = x + 0.5 > lo.x - 2 * r && x + 0.5 < hi.x + 2 * r && y + 0.5 > lo.y - 2 * r &&
                                  y + 0.5 < hi.y + 2 * r;
                // Distances are taken from pixel centres, hence the 0.5. The shortcut is valid
                // while 2r is at least 1.3r + 1, that is for radii from about 1.43; the smallest
                // here is 4, with 8 against 6.2.
                const double d = near ? distanceTo(c.outline, {x + 0.5, y + 0.5}) : 1e9;
                const uint8_t v = coverageAt(mask, x, y);
                area += v / 255.0;
                // Pixels between the two limits lie in the soft edge and count towards the area
                // alone. For a radius of 4, coverage must be nearly full up to 2 and zero from 6.2
                // on.
                if (d <= 0.5 * r) {
                    ++inside;
                    full += v >= 240 ? 1 : 0;
                } else if (d >= 1.3 * r + 1.0) {
                    ++far;
                    stray += v != 0 ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(full, inside) << "the middle of the band is covered";
        EXPECT_EQ(stray, 0) << "of " << far << " pixels far from the outline";
        // The stamp's falloff softens the band's outer fifth or so.
        const double width = area / perimeter(c.outline);
        EXPECT_GE(width, 0.7 * 2.0 * r);
        EXPECT_LE(width, 2.0 * r);
    }
}

TEST_F(ShapeStroke, AStrokeRendersItsGeneratorColourThroughTheBand) {
    const std::vector<Point> outline = rectangle(20.5, 30.5, 120.5, 90.5);
    om::RefPtr<Shape> shape = strokedShape(closedPolyline(outline), 4.0f);
    const uint8_t red[4] = {255, 0, 0, 255};
    AsImageGeneratorSolid(shape->GetParms()->strokeGenerator.GetGenerator())->SetColor(ilPixel(ilUChar, 4, red));
    om::RefPtr<ilImage> target(new ilSmartImage(ilPixel()));
    om::RefPtr<PaintOps> ops(new PaintOps(target.get(), true));
    shape->Render(ops.get(), false, false);
    ilPixel on;
    on.set(ilNoDataType, 0, nullptr);
    // The centre of this pixel is 70.5,30.5, exactly on the top edge, where the band is fully
    // covered and the colour arrives undiluted.
    target->getPixel(70, 30, 0, on);  // on the top edge
    EXPECT_EQ(on.channelValue(0), 255);
    EXPECT_EQ(on.channelValue(1), 0);
    EXPECT_EQ(on.channelValue(3), 255);
    ilPixel off;
    off.set(ilNoDataType, 0, nullptr);
    // About 30 pixels from the nearest edge, far beyond the radius of 4, so a fill drawn by
    // mistake would show here.
    target->getPixel(70, 60, 0, off);  // the unfilled middle
    EXPECT_EQ(off.channelValue(3), 0);
}

TEST_F(ShapeStroke, TheRegionLimitsTheBand) {
    om::RefPtr<Shape> shape = strokedShape(closedPolyline(rectangle(20.5, 30.5, 120.5, 90.5)), 4.0f);
    shape->GetParms()->regionEnabled = true;
    // The region ends at x = 70: it keeps the left edge at 20.5, cuts the top and bottom edges,
    // and leaves out the right edge at 120.5.
    shape->GetParms()->region = ilTile{0, 0, 0, 70, 200, 1};
    ilImage* mask = buildMask(shape.get());
    const ilTile bounds = dataBounds(mask);
    ASSERT_FALSE(bounds.isEmpty());
    EXPECT_LE(bounds.x + bounds.nx, 70);
    EXPECT_EQ(coverageAt(mask, 20, 60), 255) << "the left edge, inside the region";
    // The whole column under the right edge is read; without the region it would be covered along
    // that edge.
    for (int32_t y = 0; y < 200; ++y) {
        ASSERT_EQ(coverageAt(mask, 120, y), 0) << "the right edge lies outside the region";
    }
}

TEST_F(ShapeStroke, NothingIsLaidWithoutALengthOrWithoutCurveServices) {
    // The points coincide, so there is a curve but no length to space stamps along, and not even a
    // single stamp may be laid.
    om::RefPtr<Shape> point = strokedShape(closedPolyline({{50.5, 50.5}, {50.5, 50.5}, {50.5, 50.5}}), 4.0f);
    EXPECT_TRUE(dataBounds(buildMask(point.get())).isEmpty()) << "a curve of no length";

    // A copy of the kernel's table with one entry cleared, so the other curve services keep
    // working. It is installed by address and must stay in scope while the mask is built.
    ShapeCurveServices noPoints = kernelShapeCurveServices();
    noPoints.pointsAlong = nullptr;
    installShapeCurveServices(&noPoints);
    // The same outline gives a band in the tests above, so an empty mask here is due to the
    // cleared service.
    om::RefPtr<Shape> outline = strokedShape(closedPolyline(rectangle(20.5, 30.5, 120.5, 90.5)), 4.0f);
    ilImage* mask = buildMask(outline.get());
    // The mask image must exist even when nothing was laid into it.
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(dataBounds(mask).isEmpty()) << "no point service";
}

}  // namespace
