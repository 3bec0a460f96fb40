// The temporary-layer queries and the tools' samples of the current layer: where the first temporary layer
// is counted through groups, what a sample holds, the 3-degree snapping and its direction, the scale, and
// that sampling never changes the layer.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/LayerGroup.h"
#include "PaintSource/ImagePaintObj.h"
#include "Layers/Stack/LayerStack.h"
#include "StackTestHost.h"

namespace {

constexpr int kSide = 96;

omString::IString text(const char* s) {
    return omString::IString(s, omString::kUTF8Encoding);
}

int32_t addPaint(LayerStack& stack, int32_t index = -2, int64_t group = 0, ilImage* image = nullptr) {
    return stack.AddLayer(image, nullptr, false, false, false, false, 0, index, false, 0, 0, false, group, true);
}

int32_t addMask(LayerStack& stack, int32_t index = -2, int64_t group = 0) {
    return stack.AddLayer(nullptr, nullptr, true, false, false, false, 0, index, false, 0, 0, false, group, true);
}

// Every pixel tells where it lies: red x, green y, blue a mix, opaque.
uint32_t patternAt(int x, int y) {
    return uint32_t(x & 0xFF) | uint32_t(y & 0xFF) << 8 | uint32_t((x * 7 + y * 13) & 0xFF) << 16 | 0xFF000000u;
}

om::RefPtr<ilImage> patterned() {
    const uint8_t zero[4] = {0, 0, 0, 0};
    om::RefPtr<ilImage> image(new ilSmartImage(ilPixel(ilUChar, 4, zero)));
    std::vector<uint32_t> pixels(size_t(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) pixels[size_t(y) * kSide + x] = patternAt(x, y);
    image->validate();
    image->setTile(0, 0, 0, kSide, kSide, 1, pixels.data(), 0, 0, 0, kSide, kSide, 1, nullptr);
    return image;
}

std::vector<uint32_t> pixelsOf(ilImage* image, int x, int y, int w, int h) {
    image->validate();
    std::vector<uint32_t> out(size_t(w) * h);
    image->getTile(x, y, 0, w, h, 1, out.data(), x, y, 0, w, h, 1, nullptr);
    return out;
}

std::vector<uint32_t> pixelsOf(ImagePaintObj* paint) {
    ilImage* image = paint->Levels().front().get();
    image->validate();
    return pixelsOf(image, 0, 0, image->size.x, image->size.y);
}

class LayerOverlaysTest : public testing::Test {
protected:
    StackTestHost host;
    om::RefPtr<LayerStack> holder{new LayerStack(nullptr, 0)};
    LayerStack& stack = *holder;
};

TEST_F(LayerOverlaysTest, FirstTemporaryLayerCountsThroughGroupsAndSkipsMasks) {
    // L1, G{A, M, B}, L2: L1 1, A 2, M 3, B 4, G 5, L2 6 counted through groups.
    addPaint(stack);
    Layer* L1 = stack.currentLayer.get();
    const int64_t g = stack.AddLayerGroup(text("G"), 0, -2, true);
    addPaint(stack, 0, g);
    Layer* A = stack.currentLayer.get();
    addMask(stack, -2, g);
    Layer* M = stack.currentLayer.get();
    addPaint(stack, -2, g);
    Layer* B = stack.currentLayer.get();
    stack.SetCurrentLayer(2, false, false, false);
    addPaint(stack);
    Layer* L2 = stack.currentLayer.get();
    ASSERT_TRUE(M->isMask);
    ASSERT_EQ(stack.IndexOfLayer(B, true), 4);
    ASSERT_EQ(stack.IndexOfLayer(L2, true), 6);
    (void)A;

    EXPECT_EQ(stack.FindTemporaryLayerIndex(), -1);
    M->flags |= LayerFlags::kTemporary;  // a temporary mask is never found
    EXPECT_EQ(stack.FindTemporaryLayerIndex(), -1);
    EXPECT_TRUE(stack.IsTemporaryLayer(3));

    L2->flags |= LayerFlags::kTemporary;
    EXPECT_EQ(stack.FindTemporaryLayerIndex(), 6);
    B->flags |= LayerFlags::kTemporary;  // inside the group, below L2: found first
    EXPECT_EQ(stack.FindTemporaryLayerIndex(), 4);
    L1->flags |= LayerFlags::kTemporary;
    EXPECT_EQ(stack.FindTemporaryLayerIndex(), 1);

    const struct {
        int32_t index;
        bool temporary;
    } cases[] = {{1, true}, {2, false}, {4, true}, {5, false}, {6, true}, {-2, true}, {0, false}, {99, false}};
    for (const auto& c : cases) EXPECT_EQ(stack.IsTemporaryLayer(c.index), c.temporary) << c.index;
}

TEST_F(LayerOverlaysTest, SampleIsTheSquareAroundTheViewPointInLayerCoordinates) {
    addPaint(stack, -2, 0, patterned().get());
    stack.currentLayer->SetPosition(5, 7);
    ilImage* image = stack.currentLayer->GetImage();
    ASSERT_EQ(pixelsOf(image, 0, 0, kSide, kSide), pixelsOf(patterned().get(), 0, 0, kSide, kSide));
    int32_t lx = 0, ly = 0;
    stack.currentLayer->GetPosition(lx, ly);
    ASSERT_EQ(lx, 5);
    ASSERT_EQ(ly, 7);

    // View (45, 57) is layer (40, 50); a square of 8 starts at (36, 46), of 7.5 (7 wide) at (36, 46) too.
    for (const float size : {8.0f, 7.5f}) {
        om::RefPtr<ilImage> sample = stack.SampleCurrentLayer(45.0f, 57.0f, size);
        ASSERT_TRUE(sample) << size;
        sample->validate();
        const int side = int(size);
        ASSERT_EQ(sample->size.x, side);
        ASSERT_EQ(sample->size.y, side);
        EXPECT_EQ(sample->size.c, 4);
        EXPECT_EQ(pixelsOf(sample.get(), 0, 0, side, side), pixelsOf(image, 36, 46, side, side)) << size;
    }

    // The paint-source form at angle 0 and scale 1: radius 4.2 gives 8 pixels from (36, 46) (rounded after
    // the half pixel is added), stored with its reduced copies.
    om::RefPtr<ImagePaintObj> paint = stack.SampleCurrentLayerAsPaintObj(45.0f, 57.0f, 4.2f, 0.0f, 1.0f);
    ASSERT_TRUE(paint);
    EXPECT_GT(paint->Levels().size(), 1u);
    EXPECT_EQ(pixelsOf(paint.get()), pixelsOf(image, 36, 46, 8, 8));

    // At layer (0, 0) a square of 4 starts at -1.5 truncated toward zero, (-1, -1); past the layer's data
    // the sample reads the image's fill.
    om::RefPtr<ilImage> edge = stack.SampleCurrentLayer(5.0f, 7.0f, 4.0f);
    ASSERT_TRUE(edge);
    const std::vector<uint32_t> corner = pixelsOf(edge.get(), 0, 0, 4, 4);
    EXPECT_EQ(corner[0], 0u);
    EXPECT_EQ(corner[1 * 4 + 1], patternAt(0, 0));
    EXPECT_EQ(corner[3 * 4 + 3], patternAt(2, 2));
}

TEST_F(LayerOverlaysTest, NothingToSample) {
    EXPECT_FALSE(stack.SampleCurrentLayer(10, 10, 8));  // no layer yet
    om::RefPtr<ilImage> image = patterned();
    addPaint(stack, -2, 0, image.get());
    EXPECT_FALSE(stack.SampleCurrentLayer(10, 10, 0.5f));
    EXPECT_FALSE(stack.SampleCurrentLayer(10, 10, std::nanf("")));
    EXPECT_FALSE(stack.SampleCurrentLayer(10, 10, 1e9f));
    EXPECT_FALSE(stack.SampleCurrentLayerAsPaintObj(10, 10, 0.0f, 0, 1));
    EXPECT_FALSE(stack.SampleCurrentLayerAsPaintObj(10, 10, 0.2f, 0, 1));  // under one pixel across
    EXPECT_TRUE(stack.SampleCurrentLayer(std::nanf(""), 1e30f, 4));          // odd view points still sample
    addMask(stack);
    ASSERT_TRUE(stack.currentLayer->isMask);
    EXPECT_FALSE(stack.SampleCurrentLayer(10, 10, 8));
    EXPECT_FALSE(stack.SampleCurrentLayerAsPaintObj(10, 10, 4, 0, 1));
}

// The intensity-weighted mean row of a column band of a sample (rows count from the bottom).
double meanRow(const std::vector<uint32_t>& pixels, int side, int fromColumn, int toColumn) {
    double sum = 0, weight = 0;
    for (int y = 0; y < side; ++y)
        for (int x = fromColumn; x < toColumn; ++x) {
            const double v = pixels[size_t(y) * side + x] & 0xFF;
            sum += v * y;
            weight += v;
        }
    return weight > 0 ? sum / weight : -1;
}

TEST_F(LayerOverlaysTest, AnglesSnapToThreeDegreesWithTheSignReversed) {
    // A bright horizontal bar through the middle of a 64-pixel sample.
    const uint8_t zero[4] = {0, 0, 0, 0};
    om::RefPtr<ilImage> image(new ilSmartImage(ilPixel(ilUChar, 4, zero)));
    std::vector<uint32_t> bar(64 * 4, 0xFFFFFFFFu);
    image->validate();
    image->setTile(0, 30, 0, 64, 4, 1, bar.data(), 0, 30, 0, 64, 4, 1, nullptr);
    addPaint(stack, -2, 0, image.get());

    const auto sampleAt = [&](float angle) {
        om::RefPtr<ImagePaintObj> paint = stack.SampleCurrentLayerAsPaintObj(32.0f, 32.0f, 32.0f, angle, 1.0f);
        EXPECT_TRUE(paint);
        return paint ? pixelsOf(paint.get()) : std::vector<uint32_t>();
    };
    const std::vector<uint32_t> flat = sampleAt(0.0f);
    ASSERT_EQ(flat.size(), 64u * 64u);
    // Up to half a step either way stays unturned; 4 degrees is one step, like 3.
    EXPECT_EQ(sampleAt(1.0f), flat);
    EXPECT_EQ(sampleAt(-1.4f), flat);
    const std::vector<uint32_t> plus = sampleAt(3.0f);
    EXPECT_NE(plus, flat);
    EXPECT_EQ(sampleAt(4.0f), plus);
    EXPECT_EQ(sampleAt(1.6f), plus);
    const std::vector<uint32_t> minus = sampleAt(-4.0f);
    EXPECT_EQ(sampleAt(-3.0f), minus);
    EXPECT_NE(minus, plus);

    // A positive angle reads the layer turned by -3 degrees: the bar's right end comes out lower than its
    // left; a negative one the other way.
    const double flatTilt = meanRow(flat, 64, 52, 60) - meanRow(flat, 64, 4, 12);
    EXPECT_NEAR(flatTilt, 0.0, 1e-9);
    const double plusTilt = meanRow(plus, 64, 52, 60) - meanRow(plus, 64, 4, 12);
    const double minusTilt = meanRow(minus, 64, 52, 60) - meanRow(minus, 64, 4, 12);
    EXPECT_LT(plusTilt, -1.5);  // 48 pixels apart × tan 3° ≈ 2.5 rows
    EXPECT_GT(minusTilt, 1.5);
}

TEST_F(LayerOverlaysTest, ScaleReadsAtItsInverseAboutTheCentre) {
    // A 4-pixel white square centred on the view point.
    const uint8_t zero[4] = {0, 0, 0, 0};
    om::RefPtr<ilImage> image(new ilSmartImage(ilPixel(ilUChar, 4, zero)));
    std::vector<uint32_t> dot(16, 0xFFFFFFFFu);
    image->validate();
    image->setTile(48, 48, 0, 4, 4, 1, dot.data(), 48, 48, 0, 4, 4, 1, nullptr);
    addPaint(stack, -2, 0, image.get());
    // The lit square's side and its centre in the sample, per scale: the square stays in the middle.
    struct Case {
        float scale;
        double side;
    };
    for (const Case c : {Case{1.0f, 4.0}, Case{2.0f, 2.0}, Case{0.5f, 8.0}, Case{4.0f, 1.0}}) {
        om::RefPtr<ImagePaintObj> paint = stack.SampleCurrentLayerAsPaintObj(50.0f, 50.0f, 16.0f, 0.0f, c.scale);
        ASSERT_TRUE(paint) << c.scale;
        const std::vector<uint32_t> pixels = pixelsOf(paint.get());
        ASSERT_EQ(pixels.size(), 32u * 32u);
        double sum = 0, sx = 0, sy = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const double v = (pixels[size_t(y) * 32 + x] >> 24) / 255.0;
                sum += v;
                sx += v * (x + 0.5);
                sy += v * (y + 0.5);
            }
        ASSERT_GT(sum, 0.0) << c.scale;
        EXPECT_NEAR(sum, c.side * c.side, 0.5 * c.side * c.side + 1.0) << c.scale;
        EXPECT_NEAR(sx / sum, 16.0, 1.0) << c.scale;
        EXPECT_NEAR(sy / sum, 16.0, 1.0) << c.scale;
    }
}

TEST_F(LayerOverlaysTest, SamplingLeavesTheLayerUntouched) {
    addPaint(stack, -2, 0, patterned().get());
    Layer* layer = stack.currentLayer.get();
    layer->SetPosition(3, -2);
    om::RefPtr<ilImage> image(layer->GetImage());
    layer->modified = false;
    const std::vector<uint32_t> before = pixelsOf(image.get(), -16, -16, kSide + 32, kSide + 32);
    const int32_t changes = stack.GetChangeCount();

    for (const float angle : {0.0f, 4.0f, -40.0f, 90.0f}) {
        for (const float scale : {1.0f, 2.0f, 0.5f}) {
            EXPECT_TRUE(stack.SampleCurrentLayerAsPaintObj(20.0f, 30.0f, 12.0f, angle, scale));
        }
    }
    EXPECT_TRUE(stack.SampleCurrentLayer(90.0f, 90.0f, 24.0f));
    EXPECT_TRUE(stack.SampleCurrentLayer(0.0f, 0.0f, 24.0f));

    EXPECT_EQ(layer->GetImage(), image.get());
    EXPECT_EQ(pixelsOf(image.get(), -16, -16, kSide + 32, kSide + 32), before);
    EXPECT_FALSE(layer->modified);
    EXPECT_EQ(stack.GetChangeCount(), changes);
}

}  // namespace
