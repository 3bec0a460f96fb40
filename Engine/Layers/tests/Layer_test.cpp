// The layer record: names and handles from the process counters, the flag word and the position, the
// setters' change rules, copies and duplicates, the list chain, and visibility through groups.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Layer/ShapeLayer.h"
#include "PaintOps/PaintOps.h"

namespace {

using LayerRef = om::RefPtr<Layer>;

// Copies the name out as UTF-8, so callers compare it with plain string literals and keep nothing
// that points into the layer.
std::string nameOf(const Layer& layer) {
    return layer.name.asUTF8();
}

// Both image pointers are null and both bools false, which makes a plain paint layer; the first
// bool selects a mask and the second a stencil. The position arguments take effect only when the
// flags allow a position.
LayerRef paintLayer(uint32_t flags = LayerFlags::kStackLayer, int x = 0, int y = 0) {
    return LayerRef(new Layer(nullptr, nullptr, false, false, flags, x, y));
}

om::RefPtr<LayerGroup> group(const char* name) {
    return om::RefPtr<LayerGroup>(new LayerGroup(omString::IString(name, omString::kUTF8Encoding)));
}

TEST(Layer, NamesAndHandlesCountAcrossKinds) {
    // Both counters belong to the process, so the test reads them before it makes a layer and
    // checks offsets, not fixed numbers. The first layer's name carries the counter's reading less
    // one, while its handle is the reading itself: with a name counter of 5, the names run
    // PaintLayer-4, MaskLayer-5, MaskLayer-6, StencilLayer-7.
    const int32_t number = Layer::NameCounter() - 1;
    const int64_t handle = Layer::HandleCounter();
    LayerRef paint = paintLayer();
    LayerRef mask(new Layer(nullptr, nullptr, true, false, 0xA1, 0, 0));
    // With both bools set the mask decides the name, and the layer still uses up just one number.
    LayerRef both(new Layer(nullptr, nullptr, true, true, 0xA1, 0, 0));
    LayerRef stencil(new Layer(nullptr, nullptr, false, true, 0xA1, 0, 0));
    EXPECT_EQ(nameOf(*paint), "PaintLayer-" + std::to_string(number));
    EXPECT_EQ(nameOf(*mask), "MaskLayer-" + std::to_string(number + 1));
    EXPECT_EQ(nameOf(*both), "MaskLayer-" + std::to_string(number + 2));
    EXPECT_EQ(nameOf(*stencil), "StencilLayer-" + std::to_string(number + 3));
    EXPECT_EQ(paint->handle, handle);
    EXPECT_EQ(mask->handle, handle + 1);
    EXPECT_TRUE(paint->uuid.isSet());
    EXPECT_TRUE(paint->modified);

    // Shape layers draw from the same number sequence as the other kinds, hence the offset of 4
    // after four layers.
    ShapeLayer warp(nullptr, nullptr, nullptr, false, false, ShapeLayer::kWarpKind);
    EXPECT_EQ(nameOf(warp), "WarpShapeLayer-" + std::to_string(number + 4));
    EXPECT_EQ(warp.flags, LayerFlags::kShape);
    EXPECT_EQ(Layer::AsShapeLayer(&warp), &warp);
    // The cast checks the kind and gives null for a layer that isn't a shape.
    EXPECT_EQ(Layer::AsShapeLayer(paint.get()), nullptr);
}

TEST(Layer, PositionNeedsAPositionableFlag) {
    // Flags of 0 include no positionable bit, so the 10 and 20 handed to the constructor are
    // dropped and both getters return 0.
    LayerRef still = paintLayer(0, 10, 20);
    EXPECT_EQ(still->GetPositionX(), 0);
    EXPECT_EQ(still->GetPositionY(), 0);
    LayerRef placed = paintLayer(LayerFlags::kStackLayer, 10, 20);
    EXPECT_FLOAT_EQ(placed->positionX, 10.0f);
    EXPECT_FLOAT_EQ(placed->positionY, 20.0f);
    placed->SetPosition(-0.75f, 3.5f);
    EXPECT_EQ(placed->GetPositionX(), 0);  // truncated toward zero
    float x = 0, y = 0;
    placed->GetPositionF(x, y);
    EXPECT_FLOAT_EQ(x, -0.75f);

    // A layer without a stencil gets a one-channel stencil of 255 without data.
    ASSERT_TRUE(placed->stencilImage);
    placed->stencilImage->validate();
    EXPECT_EQ(placed->stencilImage->size.c, 1);
    EXPECT_EQ(placed->stencilImage->fill.channelValue(0), 255.0);
}

// Non-finite positions are refused; finite ones are held to the square every pixel coordinate fits in.
TEST(Layer, PositionsAreFiniteAndHeldToTheAddressableSquare) {
    // Each case starts from (7, 9). One non-finite coordinate refuses the whole call, so {nan, 5}
    // leaves y at 9 and does not store the 5. Finite values are limited axis by axis: {-4e9, 12}
    // changes x to the negative limit and keeps y at 12.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float x, y;
        float wantX, wantY;
    } cases[] = {
        {nan, 5.0f, 7.0f, 9.0f},
        {3.0f, inf, 7.0f, 9.0f},
        {-inf, nan, 7.0f, 9.0f},
        {1e20f, -1e20f, kLargestLayerPosition, -kLargestLayerPosition},
        {-4e9f, 12.0f, -kLargestLayerPosition, 12.0f},
    };
    for (const auto& c : cases) {
        LayerRef layer = paintLayer(LayerFlags::kStackLayer, 7, 9);
        layer->SetPosition(c.x, c.y);
        EXPECT_EQ(layer->positionX, c.wantX) << c.x;
        EXPECT_EQ(layer->positionY, c.wantY) << c.y;
        // Converting a float outside the int32_t range is undefined in C++, so the limit must
        // itself fit an int32_t for the whole-number getters to work.
        EXPECT_EQ(layer->GetPositionX(), int32_t(c.wantX));
        EXPECT_EQ(layer->GetPositionY(), int32_t(c.wantY));
    }
}

TEST(Layer, SettersCompareStoreAndNotify) {
    om::RefPtr<LayerGroup> outer = group("outer");
    LayerRef layer = paintLayer();
    // The layer goes into a group first because a setter's change must also mark the parent as
    // modified.
    outer->InsertChild(layer.get(), 0, nullptr, false);

    // Stores 0.5 before the flags are cleared, so that the same call below is a true no-change
    // case.
    layer->SetOpacity(0.5f);
    outer->modified = false;
    layer->modified = false;
    layer->SetOpacity(0.5f);  // unchanged: nothing
    EXPECT_FALSE(layer->modified);
    EXPECT_FALSE(outer->modified);
    layer->SetVisible(true, 1);  // always notifies
    EXPECT_TRUE(layer->modified);
    EXPECT_TRUE(outer->modified);

    // A plain layer refuses pass-through and stays Normal; a group accepts it. The group is set to
    // Normal first, so its later pass-through value must come from the setter.
    layer->SetBlendMode(LayerBlend::kPassThrough);
    EXPECT_EQ(layer->blendMode, LayerBlend::kNormal);
    outer->SetBlendMode(LayerBlend::kNormal);
    outer->SetBlendMode(LayerBlend::kPassThrough);
    EXPECT_EQ(outer->blendMode, LayerBlend::kPassThrough);

    layer->SetColorLabel(3);
    // Out-of-range labels are ignored, not clamped: after 3 is stored, both 8 and -1 leave it at
    // 3.
    layer->SetColorLabel(8);
    layer->SetColorLabel(-1);
    EXPECT_EQ(layer->colorLabel, 3);

    outer->SetLocked(true, false);
    EXPECT_TRUE(layer->locked);  // children follow their group
    // The second argument forces the change. Without it a child of a locked group can't be
    // unlocked, and the setter returns false; with it the child unlocks although the group stays
    // locked.
    EXPECT_FALSE(layer->SetLocked(false, false));
    EXPECT_TRUE(layer->locked);
    EXPECT_TRUE(layer->SetLocked(false, true));
    EXPECT_FALSE(layer->locked);
}

TEST(Layer, CloneKeepsIdentityDuplicateMakesANewOne) {
    om::RefPtr<ilImage> pixels(new ilSmartImage(nullptr));
    LayerRef source(new Layer(pixels.get(), nullptr, false, false, LayerFlags::kStackLayer, 4, 5));
    source->SetName(omString::IString("Ink", omString::kUTF8Encoding));
    source->SetObjectString("kept");
    source->thumbnail = om::RefPtr<ilImage>(new ilSmartImage(nullptr));
    PaintOps* ops = source->GetPaintOps();
    const uint8_t pixel[4] = {10, 20, 30, 255};
    ops->set_blend_op(1, 0);
    ops->fill_rect(0, 0, 4, 4, pixel, nullptr);

    LayerRef clone = source->Clone();
    EXPECT_EQ(clone->handle, source->handle);
    EXPECT_EQ(omUUID::compare(clone->uuid, source->uuid), 0);
    EXPECT_EQ(nameOf(*clone), "Ink");
    EXPECT_STREQ(clone->objectString, "kept");
    // The handle and uuid identify the layer and survive cloning, whereas id() differs for each of
    // the two objects.
    EXPECT_NE(clone->id(), source->id());
    EXPECT_NE(clone->colorImage.get(), source->colorImage.get());
    EXPECT_TRUE(clone->thumbnail);  // the thumbnail moves to the copy
    EXPECT_FALSE(source->thumbnail);
    EXPECT_FLOAT_EQ(clone->positionX, 4.0f);

    // The copy owns its pixels.
    const uint8_t other[4] = {1, 2, 3, 4};
    ops->fill_rect(0, 0, 4, 4, other, nullptr);
    uint8_t read[4] = {};
    // Reads the single pixel at (1, 1), which lies inside both 4 by 4 fills. A first channel of 10
    // shows the clone kept the earlier fill; 1 would mean it shared the source's pixels.
    clone->colorImage->getTile(1, 1, 0, 1, 1, 1, read, 1, 1, 0, 1, 1, 1, nullptr);
    EXPECT_EQ(read[0], 10);

    const int32_t counter = Layer::NameCounter();
    // A duplicate keeps the visible name but gets a new handle and uuid, and its object string is
    // null, where a clone keeps all of these.
    LayerRef duplicate = source->Duplicate();
    EXPECT_EQ(Layer::NameCounter(), counter + 1);  // the duplicate consumes a name number
    EXPECT_NE(duplicate->handle, source->handle);
    EXPECT_NE(omUUID::compare(duplicate->uuid, source->uuid), 0);
    EXPECT_EQ(nameOf(*duplicate), "Ink");
    EXPECT_EQ(duplicate->objectString, nullptr);
}

// A copy shares the source's whole pages copy-on-write: it reads as the source did when copied, also when
// the source's image stands on a chain of images (as a stroke record leaves it) and its bounds cut pages,
// and random writes on either side afterwards reach only that side.
TEST(Layer, CopiesReadAsTheSourceAndStayApartUnderLaterWrites) {
    // The fixed seed makes each run repeat the same boxes and pixels. Taking remainders of the raw
    // generator output, without a library distribution, keeps the sequence the same across
    // standard libraries.
    std::mt19937 rng(41);
    const ilTile area{-70, 30, 0, 420, 300, 1};  // whole pages inside, cut pages at every edge
    auto randomBox = [&] {
        const int32_t w = 1 + int32_t(rng() % 200), h = 1 + int32_t(rng() % 200);
        return ilTile{area.x + int32_t(rng() % uint32_t(area.nx)) - 50, area.y + int32_t(rng() % uint32_t(area.ny)) - 50,
                      0, w, h, 1};
    };
    auto read = [](ilImage* image, const ilTile& box) {
        std::vector<uint32_t> pixels(size_t(box.nx) * size_t(box.ny));
        image->validate();
        // EXPECT is used because the lambda returns a value; ASSERT needs a void return, as in the
        // write helper.
        EXPECT_EQ(image->getTile(box.x, box.y, 0, box.nx, box.ny, 1, pixels.data(), box.x, box.y, 0, box.nx, box.ny, 1,
                                 nullptr),
                  0);
        return pixels;
    };
    auto write = [&](ilImage* image, const ilTile& box) {
        std::vector<uint32_t> pixels(size_t(box.nx) * size_t(box.ny));
        // Sets the top byte of every pixel to 255, which is the fourth channel on a little-endian
        // machine; the other three stay random.
        for (uint32_t& p : pixels) p = rng() | 0xFF000000u;
        ASSERT_EQ(image->setTile(box.x, box.y, 0, box.nx, box.ny, 1, pixels.data(), box.x, box.y, 0, box.nx, box.ny,
                                 1, nullptr),
                  0);
    };
    // Covers every box a random write can touch, plus a margin. In x, boxes start between -120 and
    // 299 and end by 499, while this tile runs from -130 to 530; in y they lie between -20 and
    // 479, and the tile runs from -30 to 510. If randomBox grows, this must grow too, or stray
    // writes go unseen.
    const ilTile seen{area.x - 60, area.y - 60, 0, area.nx + 240, area.ny + 240, 1};
    for (const bool chained : {false, true}) {
        om::RefPtr<ilImage> base(new ilSmartImage(nullptr));
        write(base.get(), area);
        const std::vector<uint32_t> baseBefore = read(base.get(), seen);
        om::RefPtr<ilImage> pixels = base;
        if (chained) {
            // The layer paints into an image over its old one, which keeps pages of its own.
            pixels = om::RefPtr<ilImage>(new ilSmartImage(base.get()));
            for (int i = 0; i < 6; ++i) write(pixels.get(), randomBox());
        }
        LayerRef source(new Layer(pixels.get(), nullptr, false, false, LayerFlags::kStackLayer, 0, 0));
        const std::vector<uint32_t> before = read(source->colorImage.get(), seen);
        LayerRef copy = source->Clone();
        ASSERT_NE(copy->colorImage.get(), source->colorImage.get());
        EXPECT_EQ(read(copy->colorImage.get(), seen), before) << chained;
        // The copy stands on no other image, even when the source does, so it holds the chain's
        // combined result by itself.
        EXPECT_EQ(ilSmartImage::isSmartImage(copy->colorImage.get())->getSourceImage(), nullptr);

        for (int i = 0; i < 8; ++i) write(source->colorImage.get(), randomBox());
        EXPECT_EQ(read(copy->colorImage.get(), seen), before) << chained;
        // The source has changed since the first snapshot, so a new one is needed before the copy
        // is written to.
        const std::vector<uint32_t> sourceNow = read(source->colorImage.get(), seen);
        for (int i = 0; i < 8; ++i) write(copy->colorImage.get(), randomBox());
        EXPECT_EQ(read(source->colorImage.get(), seen), sourceNow) << chained;
        if (chained) {
            EXPECT_EQ(read(base.get(), seen), baseBefore);  // the chain's own image is never written
        }
    }
}

TEST(Layer, GroupsNumberTheirMembersAndCopyThem) {
    om::RefPtr<LayerGroup> top = group("top");
    LayerRef a = paintLayer(), b = paintLayer();
    om::RefPtr<LayerGroup> sub = group("sub");
    LayerRef g1 = paintLayer(), g2 = paintLayer();
    // Index 0 starts an empty group and -2 appends at the end. Counting is from 1, and a sub-group
    // comes after its own members: a is 1, g1 is 2, g2 is 3, sub is 4, b is 5. Without descending,
    // a is 1, sub is 2 and b is 3. Numbers 0 and 6 fall outside and give null.
    top->InsertChild(a.get(), 0, nullptr, false);
    top->InsertChild(sub.get(), -2, nullptr, false);
    top->InsertChild(b.get(), -2, nullptr, false);
    sub->InsertChild(g1.get(), 0, nullptr, false);
    sub->InsertChild(g2.get(), -2, nullptr, false);

    EXPECT_EQ(top->ChildAt(4, true), sub.get());
    EXPECT_EQ(top->ChildAt(2, true), g1.get());
    EXPECT_EQ(top->ChildAt(2, false), sub.get());
    EXPECT_EQ(top->ChildAt(0, true), nullptr);
    EXPECT_EQ(top->ChildAt(6, true), nullptr);
    EXPECT_EQ(top->PositionOfLayer(b.get(), true), 5);
    EXPECT_EQ(top->PositionOfHandle(g2->handle, true), 3);
    EXPECT_EQ(top->CountChildren(true), 5);
    EXPECT_EQ(top->CountChildren(false), 3);
    EXPECT_EQ(top->FindByHandle(g2->handle), g2.get());

    // A member of a sub-group is not a direct child: refused, the pointer cleared all the same.
    Layer* member = g1.get();
    // RemoveChild clears the caller's pointer, so a separate raw pointer with its own reference is
    // passed and g1 stays usable for the checks below.
    member->retain();
    EXPECT_FALSE(top->RemoveChild(member));
    EXPECT_EQ(member, nullptr);
    EXPECT_EQ(sub->CountChildren(false), 2);

    LayerRef clone = top->Clone();
    LayerGroup* copy = LayerGroup::AsGroup(clone.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->CountChildren(true), 5);
    EXPECT_EQ(copy->ChildAt(3, true)->handle, g2->handle);
    // Two steps up from the copied g2 must reach the new top group; a parent pointer left on the
    // source tree would fail here.
    EXPECT_EQ(copy->ChildAt(3, true)->parent->parent, copy);
    LayerRef duplicate = top->Duplicate();
    EXPECT_NE(LayerGroup::AsGroup(duplicate.get())->ChildAt(3, true)->handle, g2->handle);

    // Visibility through the groups: a hidden pass-through group hides; a Normal one stops the walk.
    sub->SetVisible(false, 1);
    // The return value is the layer's own flag, while the walk's result is written through the
    // pointer. Starting from true shows that the call really wrote false. New groups are
    // pass-through, so the hidden sub counts until it is set to Normal.
    bool effective = true;
    EXPECT_TRUE(g1->IsVisible(&effective, true));
    EXPECT_FALSE(effective);
    EXPECT_FALSE(g1->IsEffectivelyVisible());
    EXPECT_TRUE(g1->HasOnlyPassThroughParents());
    sub->SetBlendMode(LayerBlend::kNormal);
    EXPECT_TRUE(g1->IsEffectivelyVisible());
    // With false the walk goes on through Normal groups, so the hidden sub counts again although
    // IsEffectivelyVisible has just returned true.
    g1->IsVisible(&effective, false);
    EXPECT_FALSE(effective);
    EXPECT_FALSE(g1->HasOnlyPassThroughParents());
    EXPECT_EQ(g1->OutermostGroup(), top.get());
}

TEST(Layer, ReleasingTheBottomReleasesTheChain) {
    const int32_t before = ilSmartImage::liveCount();
    {
        // The outer reference holds only the bottom layer. Each next link owns the layer above it,
        // since the loop's own reference ends with each pass, and previous is a plain pointer
        // back, so no ownership cycle forms. Leaving this scope must therefore free the whole
        // chain.
        LayerRef bottom = paintLayer();
        Layer* below = bottom.get();
        for (int i = 0; i < 2000; ++i) {  // deep enough to overflow a recursive release
            LayerRef above = paintLayer();
            above->previous = below;
            below->next = above;
            below = above.get();
        }
    }
    EXPECT_EQ(ilSmartImage::liveCount(), before);
}

TEST(Layer, MaskOwnershipAndRevealing) {
    LayerRef paint = paintLayer();
    const uint8_t full = 255;
    // The mask image has a fill of 255 and no written pixels, so the fill alone has to count as
    // revealing.
    om::RefPtr<ilImage> revealing(new ilSmartImage(ilPixel(ilUChar, 1, &full)));
    LayerRef mask(new Layer(revealing.get(), nullptr, true, false, 0xA1, 0, 0));
    LayerRef stencil(new Layer(nullptr, nullptr, false, true, 0xA1, 0, 0));
    paint->next = mask;
    mask->previous = paint.get();
    mask->next = stencil;
    stencil->previous = mask.get();
    // Ownership is found by walking the previous links: the stencil passes the mask and ends at
    // paint. Both directions are linked by hand here, so a missing previous link would end the
    // walk early.
    EXPECT_EQ(stencil->OwnerOf(), paint.get());
    EXPECT_EQ(paint->OwnerOf(), paint.get());
    EXPECT_EQ(mask->MaskOwnerOrSelf(), paint.get());
    EXPECT_TRUE(mask->IsMaskAllRevealing());
    EXPECT_FALSE(paint->IsMaskAllRevealing());
    stencil->visible = false;
    // With true the search passes over the mask, and the stencil above it is hidden, so nothing is
    // left; with false the visible mask itself is the answer.
    EXPECT_EQ(paint->NextVisible(true), nullptr);
    EXPECT_EQ(paint->NextVisible(false), mask.get());
}

}  // namespace
