// Shape layers: names of the four kinds, the shape list (positions, removal, copies), rendering every
// kind against an area model, the source image, bounds, rendering before compositing, mask inversion,
// and the transforms a shape layer ignores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CurveKernel/Objects/OgKernel.h"
#include "CurveKernel/Objects/OgProgramApi.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/ShapeLayer.h"
#include "Layers/Shapes/ImageGenerator.h"
#include "Layers/Shapes/Shape.h"
#include "Layers/Shapes/ShapeCurves.h"
#include "Layers/Shapes/ShapeImageParms.h"
#include "Layers/Stack/PaintManagerServices.h"

namespace {

// Builds a closed polyline of degree 1 as a spline and hands it to the kernel, which wraps it as a
// curve. Corners are in pixel units and may be fractional.
og_curve* rectangleCurve(double x0, double y0, double x1, double y1) {
    // Four corners need five points: the last repeats the first, which closes the outline. The
    // count passed below is one less than the number of points, here 4.
    std::vector<double> xy{x0, y0, x1, y0, x1, y1, x0, y1, x0, y0};
    int status = 0;
    og_spline* spline = og_spline_from_data(1, 4, nullptr, 0, xy.data(), 2, 0, &status);
    EXPECT_NE(spline, nullptr) << status;
    return og_program_calls_builtin().curve_from_spline(spline);
}

// Reads one pixel as bytes. The pixel starts with no type and no data and takes its format from
// the image, so the result has one entry per channel: four for a colour image, one for a mask.
std::vector<uint8_t> pixelAt(ilImage* image, int32_t x, int32_t y) {
    ilPixel p;
    p.set(ilNoDataType, 0, nullptr);
    image->getPixel(x, y, 0, p);
    std::vector<uint8_t> v;
    for (int32_t c = 0; c < p.count; ++c) {
        v.push_back(static_cast<uint8_t>(p.channelValue(c)));
    }
    return v;
}

// The coverage channel: alpha of a colour image, the one channel of a mask.
int coverageAt(ilImage* image, int32_t x, int32_t y) {
    const std::vector<uint8_t> p = pixelAt(image, x, y);
    // A pixel without channels gives -1, a value no coverage can have, so it fails a comparison
    // with 0 instead of passing as an uncovered pixel.
    return p.empty() ? -1 : p.back();
}

// Compares position and size in x and y. Two empty boxes count as equal whatever their origins,
// because an empty box has no meaningful position.
bool sameTile(const ilTile& a, const ilTile& b) {
    if (a.isEmpty() || b.isEmpty()) {
        return a.isEmpty() == b.isEmpty();
    }
    return a.x == b.x && a.y == b.y && a.nx == b.nx && a.ny == b.ny;
}

std::string nameOf(const Layer& layer) {
    return layer.name.asUTF8();
}

// Answers with one fixed canvas of 64 by 48 pixels at the origin, whichever layer is asked about.
// Pixels probed in the tests, such as 40,40 after a mask inversion, must lie inside it.
struct CanvasServices : PaintManagerServices {
    ilTile GetLayerCanvasBox(int64_t) override { return ilTile{0, 0, 0, 64, 48, 1}; }
};

// Pixels not yet written read as zeros, that is, clear. The literal holds enough zero bytes for up
// to four channels, so a larger count must not be passed.
om::RefPtr<ilImage> emptyImage(int channels) {
    return om::RefPtr<ilImage>(new ilSmartImage(ilPixel(ilUChar, channels, "\0\0\0\0")));
}

// Sets up the kernel and the global paint services that the layers depend on, and supplies
// builders for layers and shapes. The destructor puts the global state back, so one test cannot
// influence the next.
class ShapeLayerTest : public testing::Test {
protected:
    ShapeLayerTest() {
        og_init();
        // The services are installed by address. The member is already constructed when this body
        // runs.
        installPaintManagerServices(&services);
    }
    ~ShapeLayerTest() override {
        // Must happen in the destructor body: the services member is destroyed right after it, and
        // the global pointer would be left dangling.
        installPaintManagerServices(nullptr);
        installShapeCurveServices(&kernelShapeCurveServices());
    }

    om::RefPtr<ShapeLayer> makeLayer(bool mask = false, bool stencil = false, int32_t kind = 0,
                                     ilImage* source = nullptr) {
        // Masks and stencils carry coverage alone and get one channel, other layers four. The
        // local reference ends with this function; the layer's own reference keeps the image
        // alive.
        om::RefPtr<ilImage> color = emptyImage(mask || stencil ? 1 : 4);
        return om::RefPtr<ShapeLayer>(new ShapeLayer(color.get(), nullptr, source, mask, stencil, kind));
    }

    // A filled rectangle in one solid colour, not yet in any list.
    om::RefPtr<Shape> fillShape(ShapeLayer* owner, double x0, double y0, double x1, double y1,
                                std::vector<uint8_t> rgba = {255, 255, 255, 255},
                                int32_t parmsKind = ShapeImageParms::kImageShape) {
        // The owner given to the shape just names a layer and may be null; linking into a list is
        // the work of InsertShape. The parms kind has to suit the kind of layer that will render
        // the shape.
        om::RefPtr<ShapeImageParms> parms(new ShapeImageParms(parmsKind));
        parms->fillEnabled = true;
        parms->strokeEnabled = false;
        parms->strokeGenerator.generatorChanged = false;  // a disabled stroke never generates its image
        // The cast relies on a new fill generator being a solid one. Four bytes are read from
        // rgba, so a caller's vector must hold at least four values.
        AsImageGeneratorSolid(parms->fillGenerator.GetGenerator())->SetColor(ilPixel(ilUChar, 4, rgba.data()));
        // The first curve is the fill outline and the second the stroke curve, which a filled
        // shape does without.
        return om::RefPtr<Shape>(new Shape(owner, rectangleCurve(x0, y0, x1, y1), nullptr, parms.get()));
    }

    // The handles from bottom to top, checking both link directions and the ends.
    static std::vector<int32_t> order(const ShapeLayer& layer) {
        // Walks the list through next, so it ends only if the list has no cycle; a test that
        // suspects one must check the links before calling this.
        std::vector<int32_t> handles;
        Shape* below = nullptr;
        for (Shape* s = layer.bottomShape.get(); s != nullptr; s = s->next.get()) {
            // The previous link is a plain pointer while next is a counted reference, so
            // neighbours do not keep each other alive.
            EXPECT_EQ(s->previous, below);
            EXPECT_EQ(s->layer, &layer);
            handles.push_back(s->handle);
            below = s;
        }
        // After the walk, below is the last shape visited. For an empty list both sides are null
        // and the count must be 0.
        EXPECT_EQ(layer.topShape.get(), below);
        EXPECT_EQ(int32_t(handles.size()), layer.shapeCount);
        return handles;
    }

    CanvasServices services;
};

// The mask flag wins over the stencil flag, and either wins over the kind: mask and stencil
// together give a mask name, and a stencil of kind 3 is not named as a warp layer.
TEST_F(ShapeLayerTest, NamesFollowTheFlagsBeforeTheKind) {
    struct Case {
        bool mask, stencil;
        int32_t kind;
        const char* prefix;
    };
    const Case cases[] = {
        {false, false, 0, "PaintShapeLayer-"},  {false, false, 3, "WarpShapeLayer-"},
        {true, false, 3, "MaskShapeLayer-"},    {true, true, 0, "MaskShapeLayer-"},
        {false, true, 3, "StencilShapeLayer-"},
    };
    for (const Case& c : cases) {
        // Reading the counter does not advance it; constructing a layer does. With the counter at
        // 7 the next layer gets the suffix 6 and the counter then stands at 8, so 8 - 1 equals 6 +
        // 1.
        const int32_t number = Layer::NameCounter() - 1;
        ShapeLayer layer(nullptr, nullptr, nullptr, c.mask, c.stencil, c.kind);
        EXPECT_EQ(nameOf(layer), c.prefix + std::to_string(number));
        EXPECT_EQ(Layer::NameCounter() - 1, number + 1) << "one step of the counter per layer";
        // An exact comparison: the mask and stencil settings must not add bits to the flags.
        EXPECT_EQ(layer.flags, LayerFlags::kShape);
        EXPECT_EQ(layer.shapeCount, 0);
        EXPECT_FALSE(layer.shapesChanged);
    }
}

// A position names the shape that the new one goes directly above, counted from 1 at the bottom. A
// position that names no shape, such as 0 or one past the end, puts the new shape at the bottom.
TEST_F(ShapeLayerTest, InsertPositionsCountFromTheBottom) {
    struct Case {
        int32_t position;
        std::vector<int> expected;  // 0 = A, 1 = B, 2 = the new shape
    };
    // With A at the bottom and B on top, kBottomPosition names A, so the new shape lands between
    // the two, not below A. Position 2 names B and gives the top; 5 names nothing and gives the
    // bottom, the same as 0.
    const Case cases[] = {
        {0, {2, 0, 1}}, {ShapeLayer::kBottomPosition, {0, 2, 1}}, {ShapeLayer::kTopPosition, {0, 1, 2}},
        {2, {0, 1, 2}}, {1, {0, 2, 1}},                             {5, {2, 0, 1}},
    };
    for (const Case& c : cases) {
        om::RefPtr<ShapeLayer> layer = makeLayer();
        om::RefPtr<Shape> shapes[3] = {fillShape(nullptr, 1, 1, 2, 2), fillShape(nullptr, 1, 1, 2, 2),
                                       fillShape(nullptr, 1, 1, 2, 2)};
        // A successful insertion returns the handle of the shape; a refused one returns -1.
        EXPECT_EQ(layer->InsertShape(shapes[0].get(), 0), shapes[0]->handle);
        layer->InsertShape(shapes[1].get(), ShapeLayer::kTopPosition);
        // The first two insertions have set this flag already; clearing it makes the check below
        // speak for the third one.
        layer->shapesChanged = false;
        EXPECT_EQ(layer->InsertShape(shapes[2].get(), c.position), shapes[2]->handle);
        EXPECT_TRUE(layer->shapesChanged);
        // The table holds indices because handles are not known until the shapes exist.
        std::vector<int32_t> expected;
        for (int i : c.expected) {
            expected.push_back(shapes[i]->handle);
        }
        EXPECT_EQ(order(*layer), expected) << "position " << c.position;
    }
}

// Lookup by position counts from 1, and the two named positions find the ends. In an empty list
// even those give null.
TEST_F(ShapeLayerTest, ShapeAtAnswersOnlyForShapesInTheList) {
    om::RefPtr<ShapeLayer> layer = makeLayer();
    for (int32_t p : {ShapeLayer::kBottomPosition, 0, 1, 2, ShapeLayer::kTopPosition}) {
        EXPECT_EQ(layer->ShapeAt(p), nullptr) << p;
    }
    om::RefPtr<Shape> a = fillShape(nullptr, 1, 1, 2, 2);
    om::RefPtr<Shape> b = fillShape(nullptr, 1, 1, 2, 2);
    layer->InsertShape(a.get(), 0);
    layer->InsertShape(b.get(), 1);
    EXPECT_EQ(layer->ShapeAt(0), nullptr);
    // Since kBottomPosition finds a shape below and -1 does not, the named positions are special
    // values of their own and not just negative numbers in general.
    EXPECT_EQ(layer->ShapeAt(-1), nullptr);
    EXPECT_EQ(layer->ShapeAt(1), a.get());
    EXPECT_EQ(layer->ShapeAt(2), b.get());
    EXPECT_EQ(layer->ShapeAt(3), nullptr);
    EXPECT_EQ(layer->ShapeAt(ShapeLayer::kBottomPosition), a.get());
    EXPECT_EQ(layer->ShapeAt(ShapeLayer::kTopPosition), b.get());
    // A null shape is refused with -1 and leaves the count as it was.
    EXPECT_EQ(layer->InsertShape(nullptr, 1), -1);
    EXPECT_EQ(layer->shapeCount, 2);
}

// RemoveShape takes the caller's reference itself and clears it, so a test that wants to look at
// the shape afterwards needs a second reference.
TEST_F(ShapeLayerTest, RemovingUnlinksFromEitherEndOrTheMiddle) {
    om::RefPtr<ShapeLayer> layer = makeLayer();
    om::RefPtr<Shape> s[4];
    for (auto& shape : s) {
        shape = fillShape(nullptr, 1, 1, 2, 2);
        layer->InsertShape(shape.get(), ShapeLayer::kTopPosition);
    }
    // The handles are saved now because each removal below turns its entry of s into null.
    const int32_t h[4] = {s[0]->handle, s[1]->handle, s[2]->handle, s[3]->handle};
    Shape* middle = s[1].get();
    // Keeps the removed shape alive, so that the raw pointer can still be used to check that its
    // links and its layer were cleared.
    om::RefPtr<Shape> keep = s[1];
    EXPECT_TRUE(layer->RemoveShape(s[1]));
    EXPECT_EQ(s[1].get(), nullptr) << "the caller's reference is released";
    EXPECT_EQ(middle->next.get(), nullptr);
    EXPECT_EQ(middle->previous, nullptr);
    EXPECT_EQ(middle->layer, nullptr);
    EXPECT_EQ(order(*layer), (std::vector<int32_t>{h[0], h[2], h[3]}));
    // The top shape goes first, so topShape must step down to h[2]; then the bottom one, so
    // bottomShape must step up; then the last one left, which has to clear both ends.
    EXPECT_TRUE(layer->RemoveShape(s[3]));
    EXPECT_EQ(order(*layer), (std::vector<int32_t>{h[0], h[2]}));
    EXPECT_TRUE(layer->RemoveShape(s[0]));
    EXPECT_EQ(order(*layer), (std::vector<int32_t>{h[2]}));
    EXPECT_TRUE(layer->RemoveShape(s[2]));
    EXPECT_EQ(layer->bottomShape.get(), nullptr);
    EXPECT_EQ(layer->topShape.get(), nullptr);
    EXPECT_EQ(layer->shapeCount, 0);

    // Shapes outside the list: of no layer, of another layer, or naming this layer without being linked.
    om::RefPtr<ShapeLayer> other = makeLayer();
    om::RefPtr<Shape> foreign = fillShape(nullptr, 1, 1, 2, 2);
    other->InsertShape(foreign.get(), 0);
    // The temporary reference ends with the statement, so from here on the list alone keeps this
    // shape alive.
    layer->InsertShape(fillShape(nullptr, 1, 1, 2, 2).get(), 0);
    layer->InsertShape(fillShape(nullptr, 1, 1, 2, 2).get(), 0);
    // Names the layer as its owner without being linked, so the owner field alone cannot decide
    // whether a shape is in the list.
    om::RefPtr<Shape> loose = fillShape(layer.get(), 1, 1, 2, 2);
    // Pointers to the references, because RemoveShape clears the reference it is given.
    for (om::RefPtr<Shape>* outsider : {&keep, &foreign, &loose}) {
        layer->shapesChanged = false;
        // A failed removal still releases the caller's reference and still marks the layer as
        // changed; just the list and its count stay as they were.
        EXPECT_FALSE(layer->RemoveShape(*outsider));
        EXPECT_EQ(outsider->get(), nullptr);
        EXPECT_TRUE(layer->shapesChanged);
        EXPECT_EQ(layer->shapeCount, 2);
        EXPECT_EQ(order(*layer).size(), 2u);
    }
    // The foreign shape stays in its own list, which holds a reference although the caller's is
    // gone.
    EXPECT_EQ(order(*other).size(), 1u);
}

// A shape already in a list, this layer's or another's, is refused: linking it again would make a cycle.
TEST_F(ShapeLayerTest, InsertingAShapeAlreadyInAListIsRefused) {
    om::RefPtr<ShapeLayer> layer = makeLayer();
    om::RefPtr<ShapeLayer> other = makeLayer();
    om::RefPtr<Shape> a = fillShape(nullptr, 1, 1, 2, 2);
    om::RefPtr<Shape> b = fillShape(nullptr, 1, 1, 2, 2);
    layer->InsertShape(a.get(), 0);
    layer->InsertShape(b.get(), ShapeLayer::kTopPosition);
    const std::vector<int32_t> before = order(*layer);
    // The two shapes differ in their links: a has a null previous and b a null next. Looking at
    // one of the links would therefore let one of them through.
    for (int32_t position : {0, 1, 2, ShapeLayer::kTopPosition, ShapeLayer::kBottomPosition}) {
        EXPECT_EQ(layer->InsertShape(a.get(), position), -1) << position;
        EXPECT_EQ(layer->InsertShape(b.get(), position), -1) << position;
        EXPECT_EQ(other->InsertShape(a.get(), position), -1) << position;
    }
    // The links first: a cycle would keep a walk of the list from ending.
    ASSERT_EQ(a->next.get(), b.get());
    ASSERT_EQ(b->next.get(), nullptr);
    ASSERT_EQ(other->bottomShape.get(), nullptr);
    EXPECT_EQ(order(*layer), before);
    EXPECT_EQ(layer->shapeCount, 2);
    EXPECT_EQ(other->shapeCount, 0);
}

// Every kind of shape layer renders a filled rectangle with fractional edges; the coverage of each pixel
// stays near the share of the pixel's area the rectangle covers.
TEST_F(ShapeLayerTest, EveryKindRendersItsShapesNearTheAreaModel) {
    struct Case {
        const char* what;
        bool mask, stencil;
        int32_t parmsKind;
    };
    const Case cases[] = {
        {"paint", false, false, ShapeImageParms::kImageShape},
        {"mask", true, false, ShapeImageParms::kMaskShape},
        {"stencil", false, true, ShapeImageParms::kStencilShape},
    };
    // The edges cut through pixels, so the border has partial coverage. The rectangle covers 20.5
    // x 12.75 = 261.375 pixels, a total of about 66651 at 255 per pixel, and the 2 % allowed below
    // is about 1333.
    const double x0 = 10.25, y0 = 20.5, x1 = 30.75, y1 = 33.25;
    // The length of the unit step from p to p + 1 that lies between a0 and a1, or 0 if they do not
    // meet. For the corner pixel 10,20 it gives 0.75 in x and 0.5 in y, so an area of 0.375 and an
    // expected coverage of 96.
    auto overlap = [](double a0, double a1, double p) { return std::max(0.0, std::min(a1, p + 1) - std::max(a0, p)); };
    constexpr int kTolerance = 24;  // 4 x 4 sub-samples with edge smoothing
    for (const Case& c : cases) {
        om::RefPtr<ShapeLayer> layer = makeLayer(c.mask, c.stencil);
        layer->InsertShape(fillShape(layer.get(), x0, y0, x1, y1, {255, 255, 255, 255}, c.parmsKind).get(), 0);
        ASSERT_TRUE(layer->NeedsRender());
        layer->RenderShapes(false, false);
        EXPECT_FALSE(layer->NeedsRender()) << c.what;
        int worst = 0;
        double total = 0, expectedTotal = 0;
        // The window leaves at least four pixels free around the rectangle, so coverage spilled
        // outside it counts as an error too.
        for (int y = 16; y < 38; ++y) {
            for (int x = 6; x < 36; ++x) {
                const double area = overlap(x0, x1, x) * overlap(y0, y1, y);
                const int got = coverageAt(layer->colorImage.get(), x, y);
                worst = std::max(worst, std::abs(got - int(std::lround(area * 255))));
                total += got;
                expectedTotal += area * 255;
            }
        }
        EXPECT_LE(worst, kTolerance) << c.what;
        // The sum catches what the per-pixel limit lets pass: a small error in the same direction
        // over many pixels.
        EXPECT_NEAR(total, expectedTotal, expectedTotal * 0.02) << c.what;
        // A pixel well inside has no edge to smooth and must be exactly full, without tolerance.
        EXPECT_EQ(coverageAt(layer->colorImage.get(), 20, 27), 255) << c.what;
    }
}

// The warp kind lays down its source picture; its warp shapes move nothing yet.
TEST_F(ShapeLayerTest, AWarpLayerRendersItsSourcePicture) {
    om::RefPtr<ilImage> source = emptyImage(4);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Red encodes the column and green the row, so a picture moved by even one pixel is
            // noticed. The largest value is 7 * 30 = 210, which fits a byte.
            const uint8_t px[4] = {uint8_t(x * 30), uint8_t(y * 30), 7, 255};
            source->setPixel(x + 4, y + 4, 0, ilPixel(ilUChar, 4, px));
        }
    }
    om::RefPtr<ShapeLayer> layer = makeLayer(false, false, ShapeLayer::kWarpKind, source.get());
    ASSERT_EQ(layer->sourceImage.get(), source.get());
    // The red rectangle overlaps the picture's corner and reaches outside it, so any painting by
    // the warp shape would show in the comparison.
    layer->InsertShape(fillShape(layer.get(), 2, 2, 6, 6, {255, 0, 0, 255}, ShapeImageParms::kWarpShape).get(), 0);
    layer->RenderShapes(false, false);
    // The window is larger than the 8 by 8 picture, so the clear border around it is compared as
    // well.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            ASSERT_EQ(pixelAt(layer->colorImage.get(), x, y), pixelAt(source.get(), x, y)) << x << "," << y;
        }
    }
    EXPECT_TRUE(sameTile(layer->ShapeBounds(), ilTile{4, 4, 0, 8, 8, 1})) << "the warp shape adds no box";
}

// One layer goes through several changes in a row, and each step relies on the state left by the
// one before.
TEST_F(ShapeLayerTest, RenderingStartsFromAClearedImageAndStacksBottomUp) {
    const std::vector<uint8_t> red{255, 0, 0, 255}, blue{0, 0, 255, 255}, clear{0, 0, 0, 0};
    om::RefPtr<ShapeLayer> layer = makeLayer();
    // A forced render of a layer with no shapes and no source must work and leave both boxes
    // empty.
    layer->RenderShapes(true, false);
    EXPECT_TRUE(layer->ShapeBounds().isEmpty());
    ilTile data{};
    layer->GetBounds(data, false, true);
    EXPECT_TRUE(data.isEmpty());

    om::RefPtr<Shape> low = fillShape(layer.get(), 4, 4, 20, 20, red);
    // The squares share the area from 12 to 20: pixel 16,16 lies in both and tells which is on
    // top, while 8,8 lies in the red one alone.
    om::RefPtr<Shape> high = fillShape(layer.get(), 12, 12, 28, 28, blue);
    layer->InsertShape(low.get(), 0);
    layer->InsertShape(high.get(), ShapeLayer::kTopPosition);
    layer->RefreshImage(false, false);
    // This pointer is used after later renders too, so rendering has to draw into the same image
    // and not replace it.
    ilImage* image = layer->colorImage.get();
    EXPECT_EQ(pixelAt(image, 8, 8), red);
    EXPECT_EQ(pixelAt(image, 16, 16), blue) << "the top shape is rendered last";
    ilTile lowBox{}, highBox{};
    ASSERT_TRUE(low->GetBounds(lowBox) && high->GetBounds(highBox));
    EXPECT_TRUE(sameTile(layer->ShapeBounds(), ilTile::unionBox(lowBox, highBox)));

    // Reordered: the red shape moves to the top.
    om::RefPtr<Shape> moved = low;
    layer->RemoveShape(low);
    layer->InsertShape(moved.get(), ShapeLayer::kTopPosition);
    layer->RenderShapes(false, false);
    EXPECT_EQ(pixelAt(image, 16, 16), red);

    // An inactive shape leaves no pixels or bounds behind and asks for no rendering.
    moved->SetActive(false);
    layer->RenderShapes(true, false);
    EXPECT_EQ(pixelAt(image, 8, 8), clear) << "the old pixels are cleared first";
    EXPECT_EQ(pixelAt(image, 16, 16), blue);
    // A change to an inactive shape must not ask for rendering, while the same change to the
    // active shape must.
    moved->GetParms()->MarkChanged();
    EXPECT_FALSE(layer->NeedsRender());
    high->GetParms()->MarkChanged();
    EXPECT_TRUE(layer->NeedsRender());
    ilTile shapes{};
    layer->GetBounds(shapes, true, false);
    EXPECT_TRUE(sameTile(shapes, highBox));

    // Without changes and without force nothing is drawn again.
    layer->RenderShapes(false, false);
    // A marker outside both squares: a redraw would clear it first, so its survival proves that
    // nothing was drawn. The render before it used up the change marked above.
    image->setPixel(0, 0, 0, ilPixel(ilUChar, 4, red.data()));
    layer->RenderShapes(false, false);
    EXPECT_EQ(pixelAt(image, 0, 0), red);
}

// A source is laid down for kind 0 too, not just for the warp kind, and even with no shapes in the
// list.
TEST_F(ShapeLayerTest, AnEmptyLayerWithASourceRendersACopyOfIt) {
    om::RefPtr<ilImage> source = emptyImage(4);
    const uint8_t green[4] = {0, 255, 0, 255};
    source->fillTile(3, 5, 0, 6, 2, 1, green, nullptr, nullptr);
    om::RefPtr<ShapeLayer> layer = makeLayer(false, false, 0, source.get());
    // A stray pixel far from the source's box; it must be gone after rendering, which shows that
    // the old picture is cleared and not just painted over.
    layer->colorImage->setPixel(30, 30, 0, ilPixel(ilUChar, 4, green));
    layer->RenderShapes(true, false);
    EXPECT_EQ(pixelAt(layer->colorImage.get(), 4, 6), pixelAt(source.get(), 4, 6));
    EXPECT_EQ(pixelAt(layer->colorImage.get(), 30, 30), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_TRUE(sameTile(layer->ShapeBounds(), ilTile{3, 5, 0, 6, 2, 1}));
}

// The copies keep the handles of their originals, which is why the two orders can be compared
// directly. Shapes and their parms are duplicated, while the source image is shared.
TEST_F(ShapeLayerTest, AClonedLayerOwnsCopiesOfItsShapes) {
    om::RefPtr<ilImage> source = emptyImage(4);
    om::RefPtr<ShapeLayer> layer = makeLayer(false, false, ShapeLayer::kWarpKind, source.get());
    for (int i = 0; i < 3; ++i) {
        layer->InsertShape(fillShape(layer.get(), 2 + i, 2, 8, 8).get(), ShapeLayer::kTopPosition);
    }
    const std::vector<int32_t> handles = order(*layer);
    om::RefPtr<Layer> copy = layer->Clone();
    ShapeLayer* clone = static_cast<ShapeLayer*>(Layer::AsShapeLayer(copy.get()));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(order(*clone), handles);
    EXPECT_EQ(clone->sourceImage.get(), source.get());
    EXPECT_EQ(clone->kind, ShapeLayer::kWarpKind);
    for (int p = 1; p <= 3; ++p) {
        EXPECT_NE(clone->ShapeAt(p), layer->ShapeAt(p));
        EXPECT_NE(clone->ShapeAt(p)->GetParms(), layer->ShapeAt(p)->GetParms());
    }
    // Taking a shape out of the clone must not disturb the original, which would happen if the two
    // lists shared links.
    om::RefPtr<Shape> first = clone->ShapeAt(1);
    clone->RemoveShape(first);
    EXPECT_EQ(order(*layer), handles) << "the source list is untouched";
    // Releases the original layer before the clone renders, so a copied shape still naming the old
    // layer would be caught here.
    layer.reset();
    clone->RenderShapes(true, false);  // the copies do not reach back into the released source
    EXPECT_EQ(order(*clone).size(), 2u);

    // A copy of a plain layer is an empty shape layer.
    om::RefPtr<Layer> plain(new Layer(nullptr, nullptr, false, false, LayerFlags::kStackLayer, 0, 0));
    ShapeLayer fromPlain(*plain);
    EXPECT_EQ(fromPlain.shapeCount, 0);
    // Tests the single bit, as the copied layer brings flags of its own.
    EXPECT_NE(fromPlain.flags & LayerFlags::kShape, 0u);
}

// Inversion is stored in the parms of the shapes, so that a later render gives the inverted
// picture again.
TEST_F(ShapeLayerTest, InvertingAMaskInvertsItsShapes) {
    om::RefPtr<ShapeLayer> mask = makeLayer(true);
    om::RefPtr<Shape> shape = fillShape(mask.get(), 10, 10, 20, 20, {255, 255, 255, 255}, ShapeImageParms::kMaskShape);
    mask->InsertShape(shape.get(), 0);
    mask->RenderShapes(false, true);
    EXPECT_EQ(coverageAt(mask->colorImage.get(), 15, 15), 255);
    EXPECT_EQ(coverageAt(mask->colorImage.get(), 40, 40), 0);
    mask->InvertMask();
    EXPECT_TRUE(shape->GetParms()->inverted);
    // No render is requested here: InvertMask itself has to bring the image up to date.
    EXPECT_EQ(coverageAt(mask->colorImage.get(), 15, 15), 0);
    // The area outside the shape becomes covered as far as the canvas reaches; 40,40 lies within
    // its 64 by 48 pixels.
    EXPECT_EQ(coverageAt(mask->colorImage.get(), 40, 40), 255);
    mask->InvertMask();
    EXPECT_EQ(coverageAt(mask->colorImage.get(), 15, 15), 255);
    EXPECT_EQ(coverageAt(mask->colorImage.get(), 40, 40), 0);

    // On a layer that is not a mask the call must leave the shapes alone.
    om::RefPtr<ShapeLayer> paint = makeLayer();
    om::RefPtr<Shape> painted = fillShape(paint.get(), 10, 10, 20, 20);
    paint->InsertShape(painted.get(), 0);
    paint->InvertMask();
    EXPECT_FALSE(painted->GetParms()->inverted);
}

// The pixels follow from the shapes, so moving or transforming the layer has to leave both the
// picture and the reported position as they were.
TEST_F(ShapeLayerTest, PositionAndPixelTransformsAreIgnored) {
    om::RefPtr<ShapeLayer> layer = makeLayer();
    layer->InsertShape(fillShape(layer.get(), 10, 10, 20, 20).get(), 0);
    layer->RenderShapes(false, false);
    const std::vector<uint8_t> inside = pixelAt(layer->colorImage.get(), 15, 15);
    ASSERT_EQ(inside.back(), 255);
    Transform2D move;
    move.translateX = 7;
    move.translateY = -3;
    move.scaleX = 2;
    layer->SetPosition(5, 6);
    layer->SetPositionFor(move, 5, 6);
    layer->SetPositionForInt(move, 5, 6);
    layer->BeginTransform(0, 0, false);
    layer->PreviewTransform(move, 0, 0, false);
    layer->TransformBy(move, 0, 0);
    layer->EndTransform(false);
    layer->NormalizeOrigin();
    // Starting from -1 shows that the getters really write 0 and do not merely leave the variables
    // untouched.
    float fx = -1, fy = -1;
    layer->GetPositionF(fx, fy);
    int32_t ix = -1, iy = -1;
    EXPECT_EQ(layer->GetPosition(ix, iy), 0);
    EXPECT_EQ(fx, 0.0f);
    EXPECT_EQ(fy, 0.0f);
    EXPECT_EQ(ix, 0);
    EXPECT_EQ(iy, 0);
    EXPECT_EQ(layer->GetPositionX(), 0);
    EXPECT_EQ(pixelAt(layer->colorImage.get(), 15, 15), inside);
    // A move by 7 and -3 would put the square at 17 to 27 in x and 7 to 17 in y, so this pixel
    // would be covered.
    EXPECT_EQ(coverageAt(layer->colorImage.get(), 25, 15), 0);
    ilTile data{};
    layer->GetBounds(data, false, true);
    EXPECT_EQ(data.x, 10) << "the pixels stay where the shapes put them";
}

TEST_F(ShapeLayerTest, CompositingRendersChangedShapesFirst) {
    om::RefPtr<ShapeLayer> layer = makeLayer();
    layer->InsertShape(fillShape(layer.get(), 10, 10, 20, 20, {0, 0, 255, 255}).get(), 0);
    // Inserting a shape does not draw it; the image stays clear until something asks for it.
    EXPECT_EQ(coverageAt(layer->colorImage.get(), 15, 15), 0);
    // No render call comes before this one, so the blue pixel below can only appear if fetching
    // the image renders the pending shapes.
    om::RefPtr<ilImage> image = layer->GetImageForCompositing(nullptr, false, true, false, true);
    ASSERT_TRUE(image);
    EXPECT_EQ(pixelAt(image.get(), 15, 15), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_FALSE(layer->NeedsRender());
}

}  // namespace
