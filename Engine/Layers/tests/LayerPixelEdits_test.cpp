// The stack's pixel edits: clears, fills, flood fill and flood selection, colour adjustment, the trims,
// and copying and replacing layer images. Every edit through a selection keeps the masked-off pixels bit
// for bit and reaches the free ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Image/Adjust/ColorAdjust.h"
#include "Image/Adjust/ColorAdjustImg.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/LayerGroup.h"
#include "Layers/Stack/FillRegionRecord.h"
#include "Layers/Stack/LayerStack.h"
#include "PaintOps/Fill/PindleFloodFill.h"
#include "PaintOps/PaintOps.h"
#include "StackTestHost.h"

namespace {

// Reads one pixel of a four-channel image as a word with red in the lowest byte and alpha in the
// highest, so opaque red compares as 0xFF0000FF. The layer's position plays no part: x and y are
// the image's own coordinates, and may be negative.
uint32_t pixelAt(ilImage* image, int x, int y) {
    uint32_t word = 0;
    image->getTile(x, y, 0, 1, 1, 1, &word, x, y, 0, 1, 1, 1, nullptr);
    return word;
}

// The one-channel counterpart of pixelAt, for mask images. The buffer holds a single byte, so the
// image must have one 8-bit channel.
uint8_t byteAt(ilImage* image, int x, int y) {
    uint8_t value = 0;
    image->getTile(x, y, 0, 1, 1, 1, &value, x, y, 0, 1, 1, 1, nullptr);
    return value;
}

// The pixels of a box, rows upward; one read, not one per pixel.
template <class T>
std::vector<T> readBox(ilImage* image, const ilTile& box) {
    // T must be the size of one whole pixel: uint32_t for colour images, uint8_t for masks. Pixel
    // (x, y) of the image lands at index (y - box.y) * box.nx + (x - box.x).
    std::vector<T> out(size_t(box.nx) * size_t(box.ny));
    image->getTile(box.x, box.y, 0, box.nx, box.ny, 1, out.data(), box.x, box.y, 0, box.nx, box.ny, 1, nullptr);
    return out;
}

// Unpacks the word low byte first, the order in which pixelAt packs it, so a box filled with a
// word reads back as that word. Mask images are filled with four equal bytes, which leaves no
// question of which byte the single channel takes.
void fillBox(ilImage* image, const ilTile& box, uint32_t word) {
    PaintOps ops(image, true);
    const uint8_t pixel[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
    // Source times one plus destination times zero: the box is overwritten, whatever it held and
    // whatever the word's alpha, so a test can paint the same box again to reset it.
    ops.set_blend_op(kFactorOne, kFactorZero);
    ops.fill_rect(box.x, box.y, box.nx, box.ny, pixel, nullptr);
}

// Opaque pixels whose colour differs from each neighbour's, so that any moved or rewritten pixel shows.
uint32_t patternAt(int x, int y) {
    // Unsigned arithmetic wraps, so large and negative coordinates are well defined. For example
    // (0, 0) gives 0xFF000000, (1, 0) gives 0xFF66F45D and (0, 1) gives 0xFF27409F.
    const uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
    return 0xFF000000u | (h & 0x00FFFFFFu);
}

// The pattern follows the image's coordinates, not the offset within the box, so a test can expect
// patternAt(x, y) at image pixel (x, y) wherever the box began.
void paintPattern(ilImage* image, const ilTile& box) {
    std::vector<uint32_t> words(size_t(box.nx) * size_t(box.ny));
    for (int y = 0; y < box.ny; ++y)
        for (int x = 0; x < box.nx; ++x)
            words[size_t(y) * size_t(box.nx) + size_t(x)] = patternAt(box.x + x, box.y + y);
    image->setTile(box.x, box.y, 0, box.nx, box.ny, 1, words.data(), box.x, box.y, 0, box.nx, box.ny, 1, nullptr);
}

// The box is taken by value, so the caller's own stays where it was.
ilTile moved(ilTile box, int dx, int dy) {
    box.x += dx;
    box.y += dy;
    return box;
}

// The bounds are in the image's coordinates, without the layer's position. The image must be an
// ilSmartImage, since the result of the cast is used unchecked.
ilTile boundsOf(ilImage* image) {
    ilTile box{0, 0, 0, 0, 0, 1};
    ilSmartImage::isSmartImage(image)->getDataBounds(box);
    return box;
}

// The largest difference in any one channel, not the sum: 0xFF00FF00 against 0xFE01FF00 gives 1.
// The bytes become int before the subtraction, so a darker first colour does not wrap round.
int channelDistance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int i = 0; i < 4; ++i) {
        const int d = int((a >> (8 * i)) & 255u) - int((b >> (8 * i)) & 255u);
        worst = std::max(worst, d < 0 ? -d : d);
    }
    return worst;
}

// Gives each test an empty stack of its own. Tests reach into the layers' images to set up and
// check pixels, and go through the stack's methods only for the edit under test.
class PixelEditTest : public testing::Test {
protected:
    PixelEditTest() { holder = om::RefPtr<LayerStack>(new LayerStack(nullptr, 0)); }

    // Looks the stack up through the holder on each call, because one test puts a new stack there
    // for every edit; a stored reference would dangle after the first swap.
    LayerStack& stack() { return *holder; }
    ilTile canvas() { return stack().GetCanvasRect(); }

    // A newly added layer becomes the current one, which is how its pointer is found. The pointer
    // is plain: it is good only as long as the stack keeps the layer.
    Layer* addLayer() {
        stack().AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        return stack().currentLayer.get();
    }
    Layer* addPatternLayer() {
        Layer* layer = addLayer();
        paintPattern(layer->GetImage(), canvas());
        return layer;
    }

    // Everything masked off (fill 255) except a free rectangle whose left column is only half free.
    void selectRect(const ilTile& free) {
        // Writes straight into the selection's image, so the order matters: the fill first, then
        // the free rectangle, then the half column over the rectangle's left edge. Drawn before
        // the zeros, the half column would be lost.
        ilImage* mask = stack().selectionLayer->colorImage.get();
        const uint8_t full = 255;
        mask->setFill(ilPixel(ilUChar, 1, &full));
        const uint8_t zero = 0, half = 128;
        mask->fillTile(free.x, free.y, 0, free.nx, free.ny, 1, &zero, nullptr, nullptr);
        mask->fillTile(free.x, free.y, 0, 1, free.ny, 1, &half, nullptr, nullptr);
        // The mask was changed behind the stack's back, so the paint mask has to be rebuilt before
        // an edit can honour it. The assertions after it end only this helper, not the calling
        // test.
        stack().RefreshPaintMask();
        ASSERT_TRUE(stack().HasSelection());
        ASSERT_TRUE(stack().selectionActive);
    }
    uint8_t maskAt(int x, int y) { return byteAt(stack().selectionLayer->colorImage.get(), x, y); }

    // Declared before the holder, so the host exists before any stack is made and outlives the
    // last one, members being destroyed in reverse order.
    StackTestHost host;
    om::RefPtr<LayerStack> holder;
};

// Pins the size that later tests write out as 256 and 192 in their loops, array indices and pixel
// counts.
TEST_F(PixelEditTest, CanvasIsTheHostBitmap) {
    EXPECT_TRUE(sameBox(canvas(), ilTile{0, 0, 0, 256, 192, 1}));
}

// ---- edits through a selection ----------------------------------------------------------------------------

struct SelectedEdit {
    const char* name;
    // Runs the edit on the current layer; the colour expected at a fully free canvas pixel.
    std::function<void(LayerStack&, Layer&)> run;
    // Takes canvas coordinates, which are also the layer's, since the layer in this test is never
    // moved from (0, 0).
    std::function<uint32_t(int x, int y)> freed;
};

// The pattern of the 256 x 192 canvas through the colour inversion, in one pass.
std::vector<uint32_t> invertedPattern() {
    // One interleaved block of four bytes per pixel, so its memory can be filled and read as an
    // array of 256 * 192 words, row after row.
    om::RefPtr<ilColorAdjustImg> all(new ilColorAdjustImg(256, 192, 1, 4, ilUChar, ilInterleaved));
    all->validate();
    auto* words = static_cast<uint32_t*>(all->pixelData);
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 256; ++x)
            words[size_t(y) * 256 + size_t(x)] = patternAt(x, y);
    ColorAdjustParm invert;
    invert.setType(ColorAdjustParm::kInvert);
    all->adjust(&invert, nullptr);
    // Copies the words out, because the image that owns them is released when the function
    // returns.
    return std::vector<uint32_t>(words, words + 256 * 192);
}

// Runs each edit on a patterned layer behind the same selection, then sorts every canvas pixel by
// its mask value: 255 must be unchanged, 0 must show the edit's result, and anything between must
// have changed.
TEST_F(PixelEditTest, EditsThroughTheSelectionKeepMaskedOffPixelsBitForBit) {
    const uint32_t blue = 0xFFFF0000u;
    // Declared before the table of edits because a lambda there holds a reference to it; it must
    // live as long as they do.
    const std::vector<uint32_t> inverted = invertedPattern();
    const std::vector<SelectedEdit> edits = {
        {"ClearLayer", [](LayerStack& s, Layer&) { s.ClearLayer(true); }, [](int, int) { return 0u; }},
        {"EraseCurrentLayer", [](LayerStack& s, Layer&) { s.EraseCurrentLayer(); }, [](int, int) { return 0u; }},
        {"ClearInsideSelection", [](LayerStack& s, Layer& l) { s.ClearInsideSelection(l.handle, true); },
         [](int, int) { return 0u; }},
        {"FillCurrentLayer",
         [](LayerStack& s, Layer&) {
             // FillCurrentLayer takes no colour argument, so the stack's colour is set first. Blue
             // at full alpha is the word 0xFFFF0000.
             s.fillColor = PaintColor{0, 0, 1, 1};
             s.FillCurrentLayer();
         },
         [blue](int, int) { return blue; }},
        {"AdjustLayerColors",
         [](LayerStack& s, Layer& l) {
             ColorAdjustParm invert;
             invert.setType(ColorAdjustParm::kInvert);
             EXPECT_TRUE(s.AdjustLayerColors(l.handle, &invert, nullptr));
         },
         [&inverted](int x, int y) { return inverted[size_t(y) * 256 + size_t(x)]; }},
        {"ReplaceLayerImage",
         [blue](LayerStack& s, Layer& l) {
             const uint8_t zero[4] = {0, 0, 0, 0};
             om::RefPtr<ilImage> solid(new ilSmartImage(ilPixel(ilUChar, 4, zero)));
             // The replacement covers the whole canvas, so it is the selection alone that decides
             // which pixels of it arrive.
             fillBox(solid.get(), s.GetCanvasRect(), blue);
             s.ReplaceLayerImage(solid.get(), l.handle, true, true);
         },
         [blue](int, int) { return blue; }},
    };
    // Columns 40 to 99 and rows 30 to 79, with column 40 the half-free one.
    const ilTile free{40, 30, 0, 60, 50, 1};
    for (const SelectedEdit& edit : edits) {
        SCOPED_TRACE(edit.name);
        // A new stack for each edit, so no pixels or selection carry over from the one before.
        // Layer pointers from the old stack end here, which is why the layer is fetched again
        // below.
        holder = om::RefPtr<LayerStack>(new LayerStack(nullptr, 0));
        Layer* layer = addPatternLayer();
        selectRect(free);
        edit.run(stack(), *layer);
        const ilTile c = canvas();
        const std::vector<uint32_t> pixels = readBox<uint32_t>(layer->GetImage(), c);
        const std::vector<uint8_t> mask = readBox<uint8_t>(stack().selectionLayer->colorImage.get(), c);
        int masked = 0, freed = 0, partial = 0;
        for (int y = c.y; y < c.y + c.ny; ++y) {
            for (int x = c.x; x < c.x + c.nx; ++x) {
                // The layer and the mask were read with the same box, so one index serves both:
                // canvas pixel (40, 30) is 30 * 256 + 40 = 7720.
                const size_t i = size_t(y - c.y) * size_t(c.nx) + size_t(x - c.x);
                const uint32_t before = patternAt(x, y);
                const uint32_t after = pixels[i];
                const uint8_t m = mask[i];
                if (m == 255) {
                    ++masked;
                    ASSERT_EQ(after, before) << x << "," << y;
                } else if (m == 0) {
                    ++freed;
                    // The Replace blend of full coverage gives (255 s + d) / 256.
                    ASSERT_LE(channelDistance(after, edit.freed(x, y)), 1) << x << "," << y;
                } else {
                    ++partial;
                    // Only a change is asked of the half-free column; its exact mixture is left
                    // open.
                    ASSERT_NE(after, before) << x << "," << y;
                }
            }
        }
        // The counts keep the loop from passing on a mask that is all one value. The rectangle's
        // 3000 pixels split into 59 free columns (2950) and one half column (50), leaving 49152 -
        // 3000 = 46152 masked off.
        EXPECT_EQ(freed, 59 * 50);
        EXPECT_EQ(partial, 50);
        EXPECT_EQ(masked, 256 * 192 - 60 * 50);
    }
}

TEST_F(PixelEditTest, WithoutASelectionTheEditsReachTheWholeLayer) {
    Layer* layer = addPatternLayer();
    stack().ClearLayer(true);
    // Also the starting point for the fill below, which needs a layer with no data at all.
    EXPECT_TRUE(boundsOf(layer->GetImage()).isEmpty());

    // An empty layer is filled over the whole canvas.
    stack().fillColor = PaintColor{1, 0, 0, 1};
    stack().FillCurrentLayer();
    // Containment, not equality: the fill may reach past the canvas, but must not fall short of
    // it. The two pixels read next are its opposite corners.
    EXPECT_TRUE(ilTile::contains(boundsOf(layer->GetImage()), canvas()));
    EXPECT_EQ(pixelAt(layer->GetImage(), 0, 0), 0xFF0000FFu);
    EXPECT_EQ(pixelAt(layer->GetImage(), 255, 191), 0xFF0000FFu);

    // A mask layer takes the alpha byte.
    stack().AddLayer(nullptr, nullptr, true, false, false, false, 0, -2, false, 0, 0, false, 0, true);
    Layer* mask = stack().currentLayer.get();
    ASSERT_TRUE(mask->isMask);
    stack().fillColor = PaintColor{0, 0, 0, 0.5f};
    stack().FillCurrentLayer();
    // Half of 255 is 127.5, stored rounded up as 128.
    EXPECT_EQ(byteAt(mask->GetImage(), 100, 100), 128);
}

TEST_F(PixelEditTest, ClearingALayerWithAMaskKeepsWhatTheMaskMasksOff) {
    Layer* layer = addPatternLayer();
    layer->SetPosition(3, 2);
    stack().AddLayer(nullptr, nullptr, true, false, false, false, 0, -2, false, 0, 0, false, 0, true);
    Layer* mask = stack().currentLayer.get();
    // The mask must sit directly above the layer for it to act as that layer's mask.
    ASSERT_EQ(mask->previous, layer);
    fillBox(mask->GetImage(), ilTile{20, 20, 0, 30, 30, 1}, 0xFFFFFFFFu);
    // Adding the mask made it current, and ClearLayer works on the current layer, so the paint
    // layer has to be chosen again. The refresh then takes in the box just painted into the mask.
    stack().SetCurrentLayer(stack().IndexOfLayer(layer, true), false, true, true);
    stack().RefreshPaintMask();
    ASSERT_TRUE(stack().paintMask);
    // Rules out the selection, so whatever survives the clear was held back by the layer's mask
    // alone.
    ASSERT_FALSE(stack().selectionActive);

    stack().ClearLayer(true);
    // Layer pixel (x, y) lies at canvas (x + 3, y + 2).
    const std::vector<uint32_t> pixels = readBox<uint32_t>(layer->GetImage(), canvas());
    for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < 256; ++x) {
            // Canvas columns and rows 20 to 49 are layer columns 17 to 46 and rows 18 to 47. Layer
            // columns 253 to 255 and rows 190 and 191 lie off the canvas at this position, and are
            // expected to be cleared too.
            const bool kept = x + 3 >= 20 && x + 3 < 50 && y + 2 >= 20 && y + 2 < 50;
            ASSERT_EQ(pixels[size_t(y) * 256 + size_t(x)], kept ? patternAt(x, y) : 0u) << x << "," << y;
        }
    }
}

TEST_F(PixelEditTest, ClearOutsideRectKeepsOnlyTheRectangle) {
    Layer* layer = addPatternLayer();
    layer->SetPosition(10, 5);
    const ilTile data = boundsOf(layer->GetImage());
    // Covering the layer's data (in canvas coordinates) changes nothing.
    stack().ClearOutsideRect(ilTile{10, 5, 0, data.nx, data.ny, 1}, layer->handle, true);
    EXPECT_TRUE(sameBox(boundsOf(layer->GetImage()), data));
    EXPECT_EQ(pixelAt(layer->GetImage(), 0, 0), patternAt(0, 0));
    EXPECT_EQ(pixelAt(layer->GetImage(), 255, 191), patternAt(255, 191));

    // A rectangle inside keeps exactly its pixels.
    stack().ClearOutsideRect(ilTile{30, 25, 0, 20, 10, 1}, layer->handle, true);
    // The rectangle is given on the canvas and the layer sits at (10, 5), so layer pixels (20, 20)
    // to (39, 29) stay. The checks take two opposite corners, then one pixel past the left, right
    // and upper edges.
    EXPECT_EQ(pixelAt(layer->GetImage(), 20, 20), patternAt(20, 20));
    EXPECT_EQ(pixelAt(layer->GetImage(), 39, 29), patternAt(39, 29));
    EXPECT_EQ(pixelAt(layer->GetImage(), 19, 20), 0u);
    EXPECT_EQ(pixelAt(layer->GetImage(), 40, 20), 0u);
    EXPECT_EQ(pixelAt(layer->GetImage(), 20, 30), 0u);

    // One that misses the data leaves the layer transparent.
    stack().ClearOutsideRect(ilTile{1000, 1000, 0, 5, 5, 1}, layer->handle, true);
    // Shrinks the data bounds to what is really there before asking for them, so the test demands
    // transparent pixels, not that the clear itself gave up their storage.
    ilSmartImage::isSmartImage(layer->GetImage())->shrinkWrap(true);
    EXPECT_TRUE(boundsOf(layer->GetImage()).isEmpty());
}

TEST_F(PixelEditTest, BakeAndTrimMovesThePixelsAndKeepsOnlyTheCanvas) {
    Layer* layer = addLayer();
    // Layer pixels -40 to 39 both ways. At position (10, 20) they cover canvas columns -30 to 49
    // and rows -20 to 59, of which 50 by 60 pixels lie on the canvas.
    fillBox(layer->GetImage(), ilTile{-40, -40, 0, 80, 80, 1}, 0xFF00FF00u);
    layer->SetPosition(10, 20);
    stack().BakeAndTrimLayerImages(layer->handle);
    // The offset has gone into the pixels, so the position must return to zero; otherwise the
    // layer would appear moved twice.
    EXPECT_EQ(layer->GetPositionX(), 0);
    EXPECT_EQ(layer->GetPositionY(), 0);
    // Only the canvas part of the moved square (-30, -20 .. 50, 60) is left.
    ilSmartImage::isSmartImage(layer->GetImage())->shrinkWrap(true);
    EXPECT_TRUE(sameBox(boundsOf(layer->GetImage()), ilTile{0, 0, 0, 50, 60, 1}));
    EXPECT_EQ(pixelAt(layer->GetImage(), 0, 0), 0xFF00FF00u);
    EXPECT_EQ(pixelAt(layer->GetImage(), 49, 59), 0xFF00FF00u);
    EXPECT_EQ(pixelAt(layer->GetImage(), 50, 59), 0u);
    EXPECT_EQ(pixelAt(layer->GetImage(), -1, 0), 0u);
}

// ---- flood fill and flood selection -------------------------------------------------------------------------

TEST_F(PixelEditTest, FloodFillPremultipliesTheColourAndFillsTheRegion) {
    struct Case {
        // The colour passed in, and the one the stack should hold afterwards. White at half alpha
        // becomes 0.5 throughout, while 0.5 at half alpha stays as it is: multiplying it once more
        // would give 0.25.
        PaintColor given, stored;
    };
    const Case cases[] = {
        {{1, 1, 1, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}},
        {{0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}},
        {{0.2f, 0.4f, 0.6f, 1}, {0.2f, 0.4f, 0.6f, 1}},
    };
    Layer* layer = addLayer();
    // A red square with a black frame on a layer that reaches beyond the canvas.
    fillBox(layer->GetImage(), ilTile{-20, -20, 0, 300, 240, 1}, 0xFF000000u);
    fillBox(layer->GetImage(), ilTile{50, 50, 0, 40, 30, 1}, 0xFF0000FFu);
    // Each pass ends by painting the square red again, so every colour is poured into the same
    // picture.
    for (const Case& c : cases) {
        stack().FloodFill(60, 60, 0.1f, c.given, false, nullptr, nullptr, layer->handle);
        EXPECT_FLOAT_EQ(stack().fillColor.red, c.stored.red);
        EXPECT_FLOAT_EQ(stack().fillColor.green, c.stored.green);
        EXPECT_FLOAT_EQ(stack().fillColor.blue, c.stored.blue);
        EXPECT_FLOAT_EQ(stack().fillColor.alpha, c.stored.alpha);
        // Outside proxy mode the fill is finished within the call and leaves no operation open.
        EXPECT_EQ(stack().fillOperation, nullptr);
        EXPECT_EQ(pixelAt(layer->GetImage(), 70, 65), c.stored.toRGBA8());
        EXPECT_EQ(pixelAt(layer->GetImage(), 47, 65), 0xFF000000u);  // the frame stays
        // The next fill starts from the region's new colour.
        fillBox(layer->GetImage(), ilTile{50, 50, 0, 40, 30, 1}, 0xFF0000FFu);
    }
    // In proxy mode the fill stays open, and its box can be invalidated again until the next fill.
    stack().proxyMode = 1;
    stack().FloodFill(60, 60, 0.1f, PaintColor{0, 1, 0, 1}, false, nullptr, nullptr, layer->handle);
    ASSERT_NE(stack().fillOperation, nullptr);
    // With proxy mode off again, the fill further down closes its operation within the call, which
    // also ends the one left open here.
    stack().proxyMode = 0;
    stack().EndRender();
    stack().InvalidateFillBox(layer, false);
    EXPECT_TRUE(ilTile::contains(stack().dirtyTiles.bounds(), ilTile{50, 50, 0, 40, 30, 1}));
    stack().FloodFill(60, 60, 0.1f, PaintColor{0, 0, 1, 1}, false, nullptr, nullptr, layer->handle);
    EXPECT_EQ(stack().fillOperation, nullptr);
    fillBox(layer->GetImage(), ilTile{50, 50, 0, 40, 30, 1}, 0xFF0000FFu);

    // A seed off the canvas does nothing, even where the layer has pixels.
    stack().FloodFill(-10, -10, 0.1f, PaintColor{0, 1, 0, 1}, false, nullptr, nullptr, layer->handle);
    // The layer is black here, so a fill that took its seed from the layer alone would show. The
    // pixel at (0, 0) would show a seed pulled back onto the canvas.
    EXPECT_EQ(pixelAt(layer->GetImage(), -10, -10), 0xFF000000u);
    EXPECT_EQ(pixelAt(layer->GetImage(), 0, 0), 0xFF000000u);
}

TEST_F(PixelEditTest, MergedFloodFillFindsTheRegionInTheLayersBelow) {
    Layer* bottom = addLayer();
    fillBox(bottom->GetImage(), canvas(), 0xFF000000u);
    fillBox(bottom->GetImage(), ilTile{50, 50, 0, 40, 30, 1}, 0xFF0000FFu);
    Layer* top = addLayer();
    // Puts the empty top layer off the origin, so that canvas and layer coordinates differ: canvas
    // pixel (70, 65) is its pixel (65, 60).
    top->SetPosition(5, 5);
    stack().FloodFill(60, 60, 0.1f, PaintColor{0, 1, 0, 1}, true, nullptr, nullptr, top->handle);
    // The region is the red square of the canvas, painted into the top layer at its own coordinates.
    EXPECT_EQ(pixelAt(top->GetImage(), 70 - 5, 65 - 5), 0xFF00FF00u);
    EXPECT_EQ(pixelAt(top->GetImage(), 52 - 5, 52 - 5), 0xFF00FF00u);
    // Outside the red square. Had the region been sought in the empty top layer itself, nothing
    // would have bounded it and this pixel would be green.
    EXPECT_EQ(pixelAt(top->GetImage(), 40 - 5, 65 - 5), 0u);
    EXPECT_EQ(pixelAt(bottom->GetImage(), 70, 65), 0xFF0000FFu);
}

TEST_F(PixelEditTest, FloodSelectMarksTheRegionOrCopiesTheShownSelection) {
    Layer* layer = addLayer();
    fillBox(layer->GetImage(), canvas(), 0xFF000000u);
    fillBox(layer->GetImage(), ilTile{50, 50, 0, 40, 30, 1}, 0xFF0000FFu);

    FillRegionRecord record;
    ASSERT_NE(stack().FloodSelect(60, 60, 10, record, false, nullptr, nullptr, layer->handle), nullptr);
    EXPECT_FALSE(record.fromSelection);
    EXPECT_TRUE(sameBox(record.fillRegion, ilTile{50, 50, 0, 40, 30, 1}));
    // The seed's pixel centre, 60 + 0.5; the third point lies 30 pixels to its right.
    EXPECT_FLOAT_EQ(record.startX, 60.5f);
    EXPECT_FLOAT_EQ(record.thirdX, 90.5f);
    // The record's mask runs opposite to the selection's: 255 marks the region to fill, 0 what
    // lies outside it.
    EXPECT_EQ(byteAt(record.maskImage.get(), 60, 60), 255);
    EXPECT_EQ(byteAt(record.maskImage.get(), 49, 60), 0);

    // The record then fills its region with a solid colour.
    record.mode = 0;
    record.solidColour = 0xFF00FF00u;
    record.releaseMaskCache();
    EXPECT_TRUE(stack().ApplyFillRecord(record, layer->handle));
    EXPECT_LE(channelDistance(pixelAt(layer->GetImage(), 70, 70), 0xFF00FF00u), 1);
    EXPECT_EQ(pixelAt(layer->GetImage(), 49, 60), 0xFF000000u);

    // With a selection shown, its free area is the region.
    selectRect(ilTile{10, 10, 0, 20, 20, 1});
    FillRegionRecord fromSelection;
    // The seed (60, 60) lies outside the selection's free rectangle, yet the rectangle is the
    // region: with a selection shown, the seed does not pick it.
    ASSERT_NE(stack().FloodSelect(60, 60, 10, fromSelection, false, nullptr, nullptr, layer->handle), nullptr);
    EXPECT_TRUE(fromSelection.fromSelection);
    EXPECT_TRUE(sameBox(fromSelection.fillRegion, ilTile{10, 10, 0, 20, 20, 1}));
    EXPECT_EQ(byteAt(fromSelection.maskImage.get(), 20, 20), 255);
    // The half-free column turned round: 255 - 128 = 127.
    EXPECT_EQ(byteAt(fromSelection.maskImage.get(), 10, 20), 127);

    // A seed off the canvas selects nothing.
    FillRegionRecord none;
    EXPECT_EQ(stack().FloodSelect(-5, 10, 10, none, false, nullptr, nullptr, layer->handle), nullptr);
}

// The region spreads over the whole canvas, past the layer's own pixels: an empty layer is one region, and a
// small painted square leaves the rest of the canvas one region around it.
TEST_F(PixelEditTest, FloodSelectReachesTheWholeCanvas) {
    Layer* empty = addLayer();
    FillRegionRecord all;
    ASSERT_NE(stack().FloodSelect(5, 5, 10, all, false, nullptr, nullptr, empty->handle), nullptr);
    EXPECT_TRUE(ilTile::contains(all.fillRegion, canvas()));
    EXPECT_EQ(byteAt(all.maskImage.get(), 255, 191), 255);

    Layer* painted = addLayer();
    fillBox(painted->GetImage(), ilTile{10, 10, 0, 20, 20, 1}, 0xFF0000FFu);
    FillRegionRecord around;
    // The seed lies on a transparent pixel beside the square, so the region runs round the square
    // and leaves it as a hole.
    ASSERT_NE(stack().FloodSelect(5, 5, 10, around, false, nullptr, nullptr, painted->handle), nullptr);
    EXPECT_TRUE(ilTile::contains(around.fillRegion, canvas()));
    EXPECT_EQ(byteAt(around.maskImage.get(), 200, 150), 255);
    EXPECT_EQ(byteAt(around.maskImage.get(), 20, 20), 0);
}

// ---- copying and replacing -------------------------------------------------------------------------------

TEST_F(PixelEditTest, CopyOutThenReplaceIsTheIdentity) {
    Layer* layer = addPatternLayer();
    layer->SetPosition(7, -3);
    int32_t x = 0, y = 0;
    // x and y receive where the copy's origin lies on the canvas, here the layer's position. The
    // copy's pixels keep the layer's coordinates.
    om::RefPtr<ilImage> copy = stack().CopyLayerImage(layer->handle, false, x, y);
    ASSERT_TRUE(copy);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, -3);
    EXPECT_TRUE(sameBox(boundsOf(copy.get()), boundsOf(layer->GetImage())));

    // Paint over the layer, then put the copy back.
    fillBox(layer->GetImage(), ilTile{-50, -50, 0, 400, 300, 1}, 0xFF123456u);
    stack().ReplaceLayerImage(copy.get(), layer->handle, true, false);
    EXPECT_TRUE(sameBox(boundsOf(layer->GetImage()), canvas()));
    for (int yy = 0; yy < 192; yy += 7)
        for (int xx = 0; xx < 256; xx += 5)
            ASSERT_EQ(pixelAt(layer->GetImage(), xx, yy), patternAt(xx, yy)) << xx << "," << yy;
    EXPECT_EQ(pixelAt(layer->GetImage(), -1, 0), 0u);
}

TEST_F(PixelEditTest, CopyThroughTheSelectionHoldsOnlyTheFreePixels) {
    Layer* layer = addPatternLayer();
    int32_t x = 0, y = 0;
    // An empty selection copies everything.
    om::RefPtr<ilImage> whole = stack().CopyLayerImage(layer->handle, true, x, y);
    EXPECT_TRUE(sameBox(boundsOf(whole.get()), canvas()));

    const ilTile free{40, 30, 0, 60, 50, 1};
    selectRect(free);
    om::RefPtr<ilImage> part = stack().CopyLayerImage(layer->handle, true, x, y);
    ASSERT_TRUE(part);
    // The copy's bounds count from its own origin; shifted by x and y they must fall exactly on
    // the free rectangle, half column included.
    EXPECT_TRUE(sameBox(moved(boundsOf(part.get()), x, y), free));
    for (int yy = 0; yy < 192; yy += 3) {
        for (int xx = 0; xx < 256; xx += 3) {
            // Canvas pixel (xx, yy) is the copy's pixel (xx - x, yy - y), while the mask is read
            // at the canvas coordinates.
            const uint32_t got = pixelAt(part.get(), xx - x, yy - y);
            const uint8_t m = maskAt(xx, yy);
            if (m == 255) {
                ASSERT_EQ(got, 0u) << xx << "," << yy;
            } else if (m == 0) {
                ASSERT_LE(channelDistance(got, patternAt(xx, yy)), 1) << xx << "," << yy;
            }
        }
    }
    // The half-free column comes at half strength.
    EXPECT_NEAR(double(pixelAt(part.get(), 40 - x, 40 - y) >> 24), 127.0, 1.0);
    // Without the limit the paint mask still takes away what it masks off.
    om::RefPtr<ilImage> painted = stack().CopyLayerImage(layer->handle, false, x, y);
    EXPECT_EQ(pixelAt(painted.get(), 5 - x, 5 - y), 0u);
    EXPECT_EQ(pixelAt(painted.get(), 50 - x, 40 - y), patternAt(50, 40));
    // The selection's own copy is the mask.
    om::RefPtr<ilImage> mask = stack().CopyLayerImage(stack().selectionLayer->handle, false, x, y);
    // The mask's values come out as stored, 0 where free and 255 where masked off: the selection
    // does not mask its own copy.
    EXPECT_EQ(byteAt(mask.get(), 50, 40), 0);
    EXPECT_EQ(byteAt(mask.get(), 5, 5), 255);
}

TEST_F(PixelEditTest, ReplacingAnotherLayerKeepsTheCurrentOne) {
    Layer* bottom = addPatternLayer();
    Layer* top = addLayer();
    const uint8_t zero[4] = {0, 0, 0, 0};
    om::RefPtr<ilImage> solid(new ilSmartImage(ilPixel(ilUChar, 4, zero)));
    fillBox(solid.get(), ilTile{0, 0, 0, 8, 8, 1}, 0xFF00FF00u);
    stack().ReplaceLayerImage(solid.get(), bottom->handle, true, false);
    EXPECT_EQ(stack().currentLayer.get(), top);
    // The bottom layer had filled the canvas; bounds of 8 by 8 show that its image was exchanged,
    // not painted over.
    EXPECT_TRUE(sameBox(boundsOf(bottom->GetImage()), ilTile{0, 0, 0, 8, 8, 1}));
    EXPECT_EQ(pixelAt(bottom->GetImage(), 3, 3), 0xFF00FF00u);
}

TEST_F(PixelEditTest, VisibleContentBoundsSkipHiddenAndInvisibleLayers) {
    Layer* a = addLayer();
    fillBox(a->GetImage(), ilTile{10, 10, 0, 5, 5, 1}, 0xFFFFFFFFu);
    Layer* b = addLayer();
    fillBox(b->GetImage(), ilTile{100, 100, 0, 5, 5, 1}, 0xFFFFFFFFu);
    b->SetPosition(1, 2);
    // The second box, moved by (1, 2), covers columns 101 to 105 and rows 102 to 106. Joined with
    // the first, from 10 to 14, that makes 105 - 10 + 1 = 96 columns and 106 - 10 + 1 = 97 rows.
    EXPECT_TRUE(sameBox(stack().GetVisibleContentBounds(nullptr, nullptr), ilTile{10, 10, 0, 96, 97, 1}));
    // Still above zero, but 0.001 * 255 is about a quarter of one 8-bit step, so the layer counts
    // as invisible.
    b->opacity = 0.001f;
    EXPECT_TRUE(sameBox(stack().GetVisibleContentBounds(nullptr, nullptr), ilTile{10, 10, 0, 5, 5, 1}));
    a->visible = false;
    EXPECT_TRUE(stack().GetVisibleContentBounds(nullptr, nullptr).isEmpty());

    // A pass-through group counts its visible members; a hidden group none of them.
    const int64_t g = stack().AddLayerGroup(omString::IString("G", omString::kUTF8Encoding), 0, -2, true);
    Layer* group = stack().FindLayerByHandle(g);
    stack().AddLayer(nullptr, nullptr, false, false, false, false, 0, 0, false, 0, 0, false, g, true);
    fillBox(stack().currentLayer->GetImage(), ilTile{20, 30, 0, 4, 4, 1}, 0xFFFFFFFFu);
    // The two earlier layers are still hidden or too faint to count, so the box comes from the
    // group's member alone.
    EXPECT_TRUE(sameBox(stack().GetVisibleContentBounds(nullptr, nullptr), ilTile{20, 30, 0, 4, 4, 1}));
    // The member stays visible itself; hiding the group is enough to leave it out.
    group->visible = false;
    EXPECT_TRUE(stack().GetVisibleContentBounds(nullptr, nullptr).isEmpty());

    // Another stack's layers join in.
    om::RefPtr<LayerStack> other(new LayerStack(nullptr, 1));
    other->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
    fillBox(other->currentLayer->GetImage(), ilTile{0, 0, 0, 3, 3, 1}, 0xFFFFFFFFu);
    // Nothing in the first stack counts any more, so the result is exactly the other stack's box.
    // An empty box from the first must not stretch it.
    EXPECT_TRUE(sameBox(stack().GetVisibleContentBounds(nullptr, other.get()), ilTile{0, 0, 0, 3, 3, 1}));
}

}  // namespace
