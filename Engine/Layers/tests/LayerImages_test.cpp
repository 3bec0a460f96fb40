// The layer's derived images against a per-pixel model of the paint operations' arithmetic: the display
// image of a translucent, stencilled paint layer, of a tinted mask and of a stencil layer; the stencil and
// mask composites of a paint layer followed by mask, stencil, mask; the opacity thresholds.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "PaintOps/PaintOps.h"

namespace {

using LayerRef = om::RefPtr<Layer>;
using ImageRef = om::RefPtr<ilImage>;

// A flat region: it starts at slice 0 and is one slice deep.
ilTile box(int x, int y, int w, int h) {
    return ilTile{x, y, 0, w, h, 1};
}

// Creates an image with no pixels written, so it reads as the fill value everywhere until write()
// puts data into it. The fill array has four entries, which limits the channel count to four.
ImageRef smart(int channels, uint8_t fill = 0) {
    const uint8_t f[4] = {fill, fill, fill, fill};
    return ImageRef(new ilSmartImage(ilPixel(ilUChar, channels, f)));
}

// Returns the region row by row with the channels interleaved: channel c of pixel (x, y), counted
// from the region's corner, is at (y * nx + x) * channels + c. validate() comes first because the
// buffer is sized from the image's channel count. The check is an EXPECT because a gtest ASSERT
// cannot be used in a function that returns a value.
std::vector<uint8_t> read(ilImage* image, const ilTile& b) {
    image->validate();
    std::vector<uint8_t> out(size_t(b.nx) * b.ny * image->size.c);
    EXPECT_EQ(image->getTile(b.x, b.y, 0, b.nx, b.ny, 1, out.data(), b.x, b.y, 0, b.nx, b.ny, 1, nullptr), 0);
    return out;
}

// The buffer must hold nx * ny * channels bytes in the layout read() returns; its size is not
// checked here. A failed ASSERT leaves only this function, and the calling test goes on.
void write(ilImage* image, const ilTile& b, const std::vector<uint8_t>& bytes) {
    image->validate();
    ASSERT_EQ(image->setTile(b.x, b.y, 0, b.nx, b.ny, 1, bytes.data(), b.x, b.y, 0, b.nx, b.ny, 1, nullptr), 0);
}

// Premultiplied four-channel pixels, or one-channel values with 0 and 255 frequent.
std::vector<uint8_t> randomBytes(std::mt19937& rng, const ilTile& b, int channels) {
    std::vector<uint8_t> out(size_t(b.nx) * b.ny * channels);
    for (size_t i = 0; i < out.size(); i += channels) {
        if (channels == 1) {
            // One value in five is forced to 0 and one to 255, so that the special cases of the
            // arithmetic below are met often.
            const uint32_t kind = rng() % 5;
            out[i] = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(rng());
            continue;
        }
        const uint8_t a = rng() % 4 == 0 ? 255 : uint8_t(rng());
        // Colour is drawn from 0 to alpha inclusive, which keeps the pixel premultiplied. With
        // alpha 0 the modulus is 1 and the colour is 0.
        for (int c = 0; c < 3; ++c) out[i + c] = uint8_t(rng() % (a + 1u));
        out[i + 3] = a;
    }
    return out;
}

// The paint operations' (0, 6) by a constant byte and by a one-channel pixel.
uint8_t byConstant(uint8_t d, uint8_t a) {
    // Both shortcuts agree with the formula: 255 gives (d * 256) >> 8 = d, and 0 gives d >> 8 = 0.
    // In between the result is truncated, so 200 by 254 is 51000 >> 8 = 199.
    return a == 255 ? d : a == 0 ? 0 : uint8_t((d * (a + 1)) >> 8);
}
uint8_t byPixel(uint8_t d, uint8_t m) {
    // Gives the same results as byConstant; 200 by 128 is 25800 >> 8 = 100. Because each step
    // truncates, a chain of these calls has to follow the order of the operations it models.
    return m == 0 ? 0 : m == 255 ? d : uint8_t((d * (m + 1)) >> 8);
}
uint8_t opacityByte(float opacity) {
    // Rounds to nearest with halves going up: 0.6 gives 153, 0.9975 gives 254, and 0.5, which is
    // 127.5, gives 128.
    return uint8_t(std::lround(double(opacity) * 255.0));
}

// Keeps the bottom layer of a linked list in owner. The layers above it are held through next, so
// they outlive the test's local references until TearDown takes the list apart.
class LayerImagesTest : public testing::Test {
protected:
    // A paint layer (owner) followed by the given layers, linked as a list.
    void Link(std::initializer_list<Layer*> layers) {
        // Arguments run from the bottom layer up. The first one gets no previous and the last one
        // no next.
        Layer* below = nullptr;
        for (Layer* layer : layers) {
            if (below != nullptr) {
                below->next = layer;
                layer->previous = below;
            }
            below = layer;
        }
    }
    void TearDown() override {
        // The back links are cleared while the list can still be walked from owner. Releasing
        // owner first could free layers that this loop has yet to visit, or leave a surviving one
        // pointing back at a layer that is gone.
        for (Layer* layer = owner.get(); layer != nullptr; layer = layer->next.get()) layer->previous = nullptr;
        owner.reset();
    }

    // A fixed seed, and a new fixture for each test, give every run the same bytes, so a failure
    // can be repeated.
    std::mt19937 rng{42};
    LayerRef owner;
};

// Models the display image as three truncating steps for each channel: the layer's opacity, its
// own stencil, then the inverted stencil of the layer above. Each pixel must match exactly, with
// no tolerance.
TEST_F(LayerImagesTest, TranslucentStencilledLayerMatchesTheModel) {
    const ilTile area = box(10, 5, 150, 140);  // crosses the page at 128
    ImageRef color = smart(4);
    const std::vector<uint8_t> pixels = randomBytes(rng, area, 4);
    write(color.get(), area, pixels);
    const ilTile stencilArea = box(40, 20, 100, 60);
    // The fill of 255 leaves pixels outside stencilArea unchanged, which is why the model applies
    // this stencil only inside that box.
    ImageRef ownStencil = smart(1, 255);
    const std::vector<uint8_t> stencilBytes = randomBytes(rng, stencilArea, 1);
    write(ownStencil.get(), stencilArea, stencilBytes);
    owner = LayerRef(new Layer(color.get(), ownStencil.get(), false, false, 0xA1, 0, 0));
    owner->SetOpacity(0.6f);

    // A stencil layer above: its pixels remove what they cover.
    const ilTile cut = box(100, 60, 40, 90);
    // The cut spans x 100 to 139 and y 60 to 149. It shares rows 60 to 79 with the layer's own
    // stencil, so some pixels pass through both, and it runs past the bottom of the painted area.
    ImageRef stencilPixels = smart(1);
    const std::vector<uint8_t> cutBytes = randomBytes(rng, cut, 1);
    write(stencilPixels.get(), cut, cutBytes);
    LayerRef stencilLayer(new Layer(stencilPixels.get(), nullptr, false, true, 0xA1, 0, 0));
    Link({owner.get(), stencilLayer.get()});

    ImageRef display = owner->GetImageForCompositing(nullptr, false, true, true, true);
    ASSERT_TRUE(display);
    EXPECT_NE(display.get(), color.get());
    // The result is the scratch image reached through the class and not one belonging to this
    // layer, so its bytes are copied out below before another image is asked for.
    EXPECT_EQ(display.get(), Layer::ScratchComposite());
    ASSERT_TRUE(owner->stencilCache);
    const std::vector<uint8_t> cache = read(owner->stencilCache.get(), area);
    const std::vector<uint8_t> got = read(display.get(), area);

    const uint8_t op = opacityByte(0.6f);
    for (int y = 0; y < area.ny; ++y) {
        for (int x = 0; x < area.nx; ++x) {
            const int cx = area.x + x, cy = area.y + y;
            const size_t i = size_t(y) * area.nx + x;
            // The cache holds the inverted stencil inside its data, 255 outside.
            uint8_t expectedCache = 255;
            if (cx >= cut.x && cx < cut.x + cut.nx && cy >= cut.y && cy < cut.y + cut.ny) {
                const uint8_t s = cutBytes[size_t(cy - cut.y) * cut.nx + (cx - cut.x)];
                // Works out as 255 - s: for s = 100, 255 * 156 = 39780, and >> 8 gives 155. The
                // branch for 255 gives the same 0 as the formula would.
                expectedCache = s == 255 ? 0 : uint8_t((255 * (256 - s)) >> 8);
            }
            ASSERT_EQ(cache[i], expectedCache) << cx << "," << cy;
            for (int c = 0; c < 4; ++c) {
                // For a channel of 200, opacity byte 153 gives 30800 >> 8 = 120, a stencil byte of
                // 128 then gives 60, and a cache byte of 155 gives 36. Swapping or merging the
                // steps could change the last digit.
                uint8_t v = byConstant(pixels[i * 4 + c], op);
                if (cx >= stencilArea.x && cx < stencilArea.x + stencilArea.nx && cy >= stencilArea.y &&
                    cy < stencilArea.y + stencilArea.ny) {
                    v = byPixel(v, stencilBytes[size_t(cy - stencilArea.y) * stencilArea.nx + (cx - stencilArea.x)]);
                }
                v = byPixel(v, expectedCache);
                ASSERT_EQ(got[i * 4 + c], v) << cx << "," << cy << " channel " << c;
            }
        }
    }
}

// The tint is scaled by the one-channel value, then by the layer's opacity, then by a further
// half. Alpha goes through the same steps as the colours, so the result stays premultiplied.
TEST_F(LayerImagesTest, MaskAndStencilLayersAreTintedForDisplay) {
    const ilTile area = box(0, 0, 64, 40);
    ImageRef maskPixels = smart(1);
    const std::vector<uint8_t> maskBytes = randomBytes(rng, area, 1);
    write(maskPixels.get(), area, maskBytes);
    LayerRef mask(new Layer(maskPixels.get(), nullptr, true, false, 0xA1, 0, 0));
    mask->maskColor = PaintColor{0.2f, 0.4f, 1.0f, 1.0f};
    mask->SetOpacity(0.8f);
    const std::vector<uint8_t> maskShown = read(mask->GetImageForCompositing(nullptr, false, true, true, true).get(), area);

    // Shares the mask's image, so maskBytes is the source for both expected pictures.
    LayerRef stencil(new Layer(maskPixels.get(), nullptr, false, true, 0xA1, 0, 0));
    const std::vector<uint8_t> stencilShown = read(stencil->BuildDisplayImage(nullptr, true, true).get(), area);

    // Adding 0.5 before the cast rounds to nearest: 0.2 becomes 51 and 0.4 becomes 102.
    const uint8_t tint[4] = {uint8_t(0.2f * 255 + 0.5f), uint8_t(0.4f * 255 + 0.5f), 255, 255};
    const uint8_t yellow[4] = {255, 255, 0, 255};
    const uint8_t half = opacityByte(0.5f);
    for (size_t i = 0; i < maskBytes.size(); ++i) {
        for (int c = 0; c < 4; ++c) {
            // Where the mask is 255, the red tint of 51 becomes 10455 >> 8 = 40 at opacity byte
            // 204, then 5160 >> 8 = 20 at the final half.
            const uint8_t m = byConstant(byConstant(byPixel(tint[c], maskBytes[i]), opacityByte(0.8f)), half);
            ASSERT_EQ(maskShown[i * 4 + c], m) << i;
            // No opacity is set on the stencil layer, yet two halves apply: a full 255 becomes 128
            // and then 64.
            const uint8_t s = byConstant(byConstant(byPixel(yellow[c], maskBytes[i]), half), half);
            ASSERT_EQ(stencilShown[i * 4 + c], s) << i;
        }
    }
}

// Pointers are compared here because a layer that counts as opaque must hand out its colour image
// itself and not an equal copy. Just below the threshold a separate image appears, scaled by byte
// 254, so 200 reads as 199.
TEST_F(LayerImagesTest, OpacityThresholds) {
    ImageRef color = smart(4);
    write(color.get(), box(0, 0, 8, 8), std::vector<uint8_t>(8 * 8 * 4, 200));
    owner = LayerRef(new Layer(color.get(), nullptr, false, false, 0xA1, 0, 0));
    owner->SetOpacity(0.9985f);
    EXPECT_EQ(owner->GetImageForCompositing(nullptr, false, true, true, true).get(), color.get());
    owner->SetOpacity(0.998f);  // the float nearest 0.998 lies above it: opaque
    EXPECT_EQ(owner->GetImageForCompositing(nullptr, false, true, true, true).get(), color.get());
    owner->SetOpacity(0.9975f);
    ImageRef shown = owner->GetImageForCompositing(nullptr, false, true, true, true);
    ASSERT_NE(shown.get(), color.get());
    EXPECT_EQ(read(shown.get(), box(3, 3, 1, 1))[0], byConstant(200, 254));
    // Without applying the opacity the colour image itself serves.
    EXPECT_EQ(owner->GetImageForCompositing(nullptr, false, true, false, true).get(), color.get());

    // A mask at or below 0.002 contributes nothing to the mask composite; the float nearest 0.002 does.
    struct Case {
        float opacity;
        bool contributes;
    };
    for (const Case c : {Case{0.0019f, false}, Case{0.002f, true}, Case{0.0021f, true}}) {
        ImageRef maskPixels = smart(1);
        // The mask is fully set, so the opacity alone decides whether a composite is made.
        write(maskPixels.get(), box(0, 0, 4, 4), std::vector<uint8_t>(16, 255));
        LayerRef mask(new Layer(maskPixels.get(), nullptr, true, false, 0xA1, 0, 0));
        mask->SetOpacity(c.opacity);
        owner->next = mask;
        mask->previous = owner.get();
        const ilTile region = box(0, 0, 16, 16);
        EXPECT_EQ(bool(owner->BuildMaskComposite(&region, false)), c.contributes) << c.opacity;
        // The mask is unlinked in both directions before it goes out of scope, so the next round
        // starts with nothing above owner.
        mask->previous = nullptr;
        owner->next.reset();
    }
}

// Above the paint layer stand a mask, a stencil and a mask. Each composite must gather its own
// kind and pass over the other without stopping there.
TEST_F(LayerImagesTest, MaskCompositeStepsOverStencilsAndStencilCompositeOverMasks) {
    const ilTile area = box(0, 0, 32, 32);
    ImageRef color = smart(4);
    write(color.get(), area, randomBytes(rng, area, 4));
    owner = LayerRef(new Layer(color.get(), nullptr, false, false, 0xA1, 0, 0));
    std::vector<uint8_t> bytes[3];
    LayerRef layers[3];
    const bool masks[3] = {true, false, true};
    for (int k = 0; k < 3; ++k) {
        ImageRef pixels = smart(1);
        bytes[k] = randomBytes(rng, area, 1);
        write(pixels.get(), area, bytes[k]);
        // The two flags are opposites, so each layer is exactly one of mask or stencil.
        layers[k] = LayerRef(new Layer(pixels.get(), nullptr, masks[k], !masks[k], 0xA1, 0, 0));
    }
    Link({owner.get(), layers[0].get(), layers[1].get(), layers[2].get()});

    om::RefPtr<ilSmartImage> composite = owner->BuildMaskComposite(&area, false);
    ASSERT_TRUE(composite);
    const std::vector<uint8_t> got = read(composite.get(), area);
    for (size_t i = 0; i < got.size(); ++i) {
        const uint8_t m = bytes[2][i], d = bytes[0][i];
        // Lays the upper mask m over the lower mask d: m = 100 and d = 200 give 100 + (31200 >> 8)
        // = 221. The sum cannot pass 255, and both shortcuts agree with the formula. The stencil's
        // bytes[1] take no part, so a composite that mixed them in would fail here.
        const uint8_t expected = m == 255 ? 255 : d == 0 ? m : uint8_t(m + (((256 - m) * d) >> 8));
        ASSERT_EQ(got[i], expected) << i;
    }
    // A mask layer asked for its own composite includes itself; asked for the masks above, none.
    EXPECT_FALSE(layers[0]->BuildMaskComposite(&area, false));
    EXPECT_TRUE(layers[0]->BuildMaskComposite(&area, true));

    // No display image has been requested in this test, so the cache is brought up to date by a
    // direct call.
    owner->UpdateStencilCache(&area);
    ASSERT_TRUE(owner->stencilCache);
    const std::vector<uint8_t> cache = read(owner->stencilCache.get(), area);
    for (size_t i = 0; i < cache.size(); ++i) {
        const uint8_t s = bytes[1][i];
        // Only the middle layer's bytes enter the expected value; neither mask may leave a trace
        // in the cache.
        ASSERT_EQ(cache[i], s == 255 ? 0 : uint8_t((255 * (256 - s)) >> 8)) << i;
    }
}

TEST_F(LayerImagesTest, InvertMaskAndStencilChanges) {
    ImageRef pixels = smart(1);
    write(pixels.get(), box(2, 2, 4, 4), std::vector<uint8_t>(16, 200));
    LayerRef mask(new Layer(pixels.get(), nullptr, true, false, 0xA1, 0, 0));
    mask->InvertMask();
    pixels->validate();
    // The fill is inverted along with the pixels, from 0 to 255, so the area outside the written
    // box changes too. Inside it, 200 becomes 14280 >> 8 = 55.
    EXPECT_EQ(pixels->fill.channelValue(0), 255.0);
    EXPECT_EQ(read(pixels.get(), box(3, 3, 1, 1))[0], uint8_t((255 * (256 - 200)) >> 8));

    ImageRef paintPixels = smart(4);
    LayerRef paint(new Layer(paintPixels.get(), nullptr, false, false, 0xA1, 0, 0));
    paint->InvertMask();  // not a mask: nothing
    paintPixels->validate();
    EXPECT_EQ(paintPixels->fill.channelValue(0), 0.0);

    // The output is captured because passing null prints a message. The call still leaves the
    // layer with a stencil whose fill of 255 covers nothing up.
    testing::internal::CaptureStdout();
    paint->SetStencilImage(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "New Stencil must be smart!\n");
    ASSERT_TRUE(paint->stencilImage);
    paint->stencilImage->validate();
    EXPECT_EQ(paint->stencilImage->fill.channelValue(0), 255.0);
    ImageRef wide = smart(4);
    // The plain pointer serves only to show that the same stencil object stays in place after the
    // refused call.
    ilImage* kept = paint->stencilImage.get();
    paint->SetStencilImage(wide.get());  // more than one channel: ignored
    EXPECT_EQ(paint->stencilImage.get(), kept);

    // Read after the stencil calls, so the difference below covers only SetOpacity and
    // BakeOpacity, which together must add exactly one.
    const uint64_t count = paint->changeCount;
    paint->SetOpacity(0.5f);
    paint->BakeOpacity();
    EXPECT_FLOAT_EQ(paint->opacity, 1.0f);
    EXPECT_EQ(paint->changeCount, count + 1);
}

// The picture is opaque throughout, so alpha alone tells the scaled data from the empty margins of
// the thumbnail.
TEST_F(LayerImagesTest, ThumbnailFitsTheDataCentred) {
    ImageRef color = smart(4);
    write(color.get(), box(0, 0, 200, 80), std::vector<uint8_t>(200 * 80 * 4, 255));
    owner = LayerRef(new Layer(color.get(), nullptr, false, false, 0xA1, 0, 0));
    const ilTile canvas = box(0, 0, 300, 200);
    ASSERT_FALSE(owner->IsThumbnailCurrent(&canvas, 0, 0));
    ImageRef copy = owner->GetThumbnail(&canvas, 0, 0, 1.0f);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(owner->IsThumbnailCurrent(&canvas, 0, 0));
    // The region is the same as in the line before; a different second argument is enough to make
    // the thumbnail not current.
    EXPECT_FALSE(owner->IsThumbnailCurrent(&canvas, 1, 0));
    // 200 x 80 fits 50 x 20, centred in 50 x 40: rows 10 to 29 hold the picture.
    const std::vector<uint8_t> pixels = read(owner->thumbnail.get(), box(0, 0, 50, 40));
    EXPECT_EQ(pixels[(size_t(20) * 50 + 25) * 4 + 3], 255);
    EXPECT_EQ(pixels[(size_t(5) * 50 + 25) * 4 + 3], 0);
    EXPECT_EQ(pixels[(size_t(35) * 50 + 25) * 4 + 3], 0);
    // A region narrower than 16 pixels is stored as 16 wide, so it is never current.
    const ilTile narrow = box(0, 0, 10, 100);
    owner->UpdateThumbnail(&narrow, 0, 0);
    EXPECT_FALSE(owner->IsThumbnailCurrent(&narrow, 0, 0));
    owner->MarkChanged();
    EXPECT_FALSE(owner->IsThumbnailCurrent(&canvas, 0, 0));
}

}  // namespace
