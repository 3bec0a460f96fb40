// Text-layer pixels: line splitting, the 512-line limit, the empty-line height, the 4096-pixel cap at a
// large scale, the crop to the ink, and the refresh of a layer in the paint manager (colours swapped into
// the layers' order, a text layer without text blanked, a paint layer left alone).
#include <gtest/gtest.h>

#include <string>

#include "../../../Engine/PaintManager/tests/PaintManagerTestHost.h"
#include "Canvas/Drawing/TextLayerImage.h"
#include "Commands/Document/ToolSeams.h"
#include "Image/Base/ImageTypes.h"
#include "Image/Smart/SmartImage.h"
#include "Layers/Layer/Layer.h"
#include "Layers/Stack/LayerStack.h"
#include "Layers/Text/LayerTextObj.h"
#include "PaintManager/Manager/PaintManager.h"

namespace {

// One run of text at equal x and y scale. The default colour is blue, so a test that looks for red
// ink has to pass its own colour.
om::RefPtr<LayerTextObj> textOf(const std::string& text, float scale = 1, float size = 12,
                                PaintColor color = {0, 0, 1, 1}) {
    TextRunStyle style;
    style.fontSize = size;
    style.color = color;
    const char* texts[1] = {text.c_str()};
    const float position[2] = {0, 0};
    return new LayerTextObj(texts, &style, 1, scale, scale, 0, position);
}

// A count of 3 gives "line\nline\nline". No line feed ends the text, since a final one would open
// a further empty line and upset the count.
std::string linesOf(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += i == 0 ? "line" : "\nline";
    }
    return text;
}

// Only a line feed ends a line, not the end of a run: "cd" and "ef" share the third line as two
// pieces. The feed after "ef" opens a fourth line, and an empty line still holds one piece with
// empty text.
TEST(TextLayerImage, SplitsRunsAtLineFeeds) {
    TextRunStyle styles[2];
    const char* texts[2] = {"ab\n\ncd", "ef\n"};
    const float position[2] = {0, 0};
    om::RefPtr<LayerTextObj> text = new LayerTextObj(texts, styles, 2, 1, 1, 0, position);
    std::vector<TpTextLine> lines;
    splitTextLines(lines, *text);
    ASSERT_EQ(lines.size(), 4u);
    ASSERT_EQ(lines[0].size(), 1u);
    EXPECT_EQ(lines[0][0].text, "ab");
    EXPECT_EQ(lines[1][0].text, "");
    ASSERT_EQ(lines[2].size(), 2u);
    EXPECT_EQ(lines[2][0].text, "cd");
    EXPECT_EQ(lines[2][1].text, "ef");
    // Compared by address: a piece points at the style inside the text object, so the object has
    // to outlive the split lines.
    EXPECT_EQ(lines[2][1].style, &text->GetRunStyle(1));
    EXPECT_EQ(lines[3][0].text, "");
}

TEST(TextLayerImage, RendersAtMostTheFirst512Lines) {
    // Lines past the 512th are far wider; they must not widen the picture.
    std::string tail;
    // Each piece starts with its line feed, so the first wide line is number 513 and the last of
    // the 512 short ones stays as it was.
    for (int i = 512; i < 600; ++i) {
        tail += "\nWWWWWWWWWWWWWWWWWWWWWWWW";
    }
    int32_t w512 = 0, h512 = 0, w600 = 0, h600 = 0;
    renderLayerTextImage(*textOf(linesOf(512)), w512, h512, nullptr, nullptr);
    renderLayerTextImage(*textOf(linesOf(512) + tail), w600, h600, nullptr, nullptr);
    // Rules out two empty pictures, whose sizes would also be equal.
    EXPECT_GT(w512, 10);
    EXPECT_EQ(w600, w512);
    EXPECT_EQ(h600, h512);
    EXPECT_LE(h512, 4097);  // 512 lines of 20 pixels and more are cut at 4096
}

TEST(TextLayerImage, EmptyLineTakesTheHeightOfAMeasuredLine) {
    // Three lines with an empty one between; the ink spans the first line's top to the last's bottom, so
    // the distance grows by a whole line height when a line is inserted.
    int32_t w2 = 0, h2 = 0, w3 = 0, h3 = 0;
    // Both texts begin and end with the same glyphs, so the ink's offsets at top and bottom cancel
    // out in h3 - h2.
    renderLayerTextImage(*textOf("Mj|(\nMj|("), w2, h2, nullptr, nullptr);
    renderLayerTextImage(*textOf("Mj|(\n\nMj|("), w3, h3, nullptr, nullptr);
    om::RefPtr<TpDrawImage> scratch = createDrawImage(10, 10);
    float box[4];
    TextRunStyle style;
    style.fontSize = 12;
    // Only the measured box is used here; its fourth value is the text's height.
    scratch->drawTextStyled("Mj|(", 0, 0, 12, nullptr, 0, style.fontName, box, false, false, false, false, 0);
    float lineHeight = 0, descent = 0;
    scratch->getFontMetrics(lineHeight, descent, style.fontName, 12, false, false, false, false);
    // The empty line is box height + 20 high; lines step down by their height less descent and 10.
    EXPECT_NEAR(h3 - h2, box[3] + 20 - descent - 10, 1.5);
    // The inserted line has no ink, and the width comes from the ink alone.
    EXPECT_EQ(w3, w2);
}

TEST(TextLayerImage, CropsToTheInkAndKeepsTheDrawnColour) {
    int32_t w = 0, h = 0;
    float scale = 0;
    om::RefPtr<TpDrawImage> image;
    renderLayerTextImage(*textOf("Hi", 1, 24, {1, 0, 0, 1}), w, h, &image, &scale);
    ASSERT_TRUE(image);
    EXPECT_EQ(scale, 1.0f);
    EXPECT_EQ(image->size.x, w);
    EXPECT_EQ(image->size.y, h);
    EXPECT_GT(w, 5);
    EXPECT_LT(w, 60);
    // Every edge row and column holds ink.
    const auto* px = static_cast<const uint8_t*>(image->pixelData);
    // Four bytes a pixel with alpha last. Row 0 is the bottom row, which is why y = 0 is tested as
    // the bottom edge below.
    const auto alphaAt = [&](int32_t x, int32_t y) { return px[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3]; };
    bool left = false, right = false, bottom = false, top = false;
    uint8_t strongestRed = 0;
    // One inked pixel on an edge is enough. A crop that left a blank margin would leave that
    // edge's flag false.
    for (int32_t y = 0; y < h; ++y) {
        left |= alphaAt(0, y) != 0;
        right |= alphaAt(w - 1, y) != 0;
        for (int32_t x = 0; x < w; ++x) {
            // The maximum is taken because smoothed glyph edges are only partly covered and hold
            // weaker red.
            strongestRed = std::max(strongestRed, px[(size_t(y) * size_t(w) + size_t(x)) * 4 + 2]);
        }
    }
    for (int32_t x = 0; x < w; ++x) {
        bottom |= alphaAt(x, 0) != 0;
        top |= alphaAt(x, h - 1) != 0;
    }
    EXPECT_TRUE(left && right && bottom && top);
    EXPECT_GT(strongestRed, 200);  // blue-first: red in byte 2
}

TEST(TextLayerImage, LargeScaleIsCappedAt4096) {
    const std::string wide(100, 'M');
    int32_t w1 = 0, h1 = 0;
    renderLayerTextImage(*textOf(wide, 1, 24), w1, h1, nullptr, nullptr);
    // The cap only comes into play when this holds, so another font that made the text narrower
    // would stop the test here instead of failing on the scale.
    ASSERT_GT(w1 * 3, 4096);  // at scale 3 it would not fit
    int32_t w = 0, h = 0;
    float scale = 0;
    renderLayerTextImage(*textOf(wide, 3, 24), w, h, nullptr, &scale);
    EXPECT_LT(scale, 3.0f);
    EXPECT_GT(scale, 1.0f);
    EXPECT_LE(w, 4097);
    // The factor 3 cancels out, leaving 4096 / w1: a width of 2560 at scale 1 would give 1.6. The
    // tolerance covers widths rounded to whole pixels.
    EXPECT_NEAR(scale, 3.0f * 4096.0f / float(w1 * 3), 0.1f);
    // A small scale renders at 1 and leaves the rest to the resampling.
    renderLayerTextImage(*textOf("x", 0.5f), w, h, nullptr, &scale);
    EXPECT_EQ(scale, 1.0f);
}

TEST(TextLayerImage, TransformScalesAndRefusesHugeResults) {
    om::RefPtr<TpDrawImage> source = createDrawImage(40, 20);
    source->fillRect(0, 0, 40, 20, PaintColor{1, 1, 1, 1});
    om::RefPtr<ilKVMemoryImg> out;
    int32_t ox = 0, oy = 0;
    transformTextImage(out, source.get(), 2, 2, 0, 20, 10, ox, oy, 1, 1);
    ASSERT_TRUE(out);
    // Twice 40 by 20 is 80 by 40; the tolerance leaves room for a border pixel or so from the
    // resampling.
    EXPECT_NEAR(out->size.x, 81, 2);
    EXPECT_NEAR(out->size.y, 41, 2);
    // 200 times 40 would be 8000 pixels wide. out still holds the picture from the first call, so
    // the check below also shows that a refusal clears it.
    transformTextImage(out, source.get(), 200, 1, 0, 20, 10, ox, oy, 1, 1);
    EXPECT_FALSE(out);
}

// A stack of 64 by 48 with two layers added in the same way, of which only one is flagged as text.
// The tests can therefore put down any difference in behaviour to that flag.
class TextLayerRefresh : public testing::Test {
protected:
    void SetUp() override {
        slot = pm.CreateLayerStack(nullptr);
        stack = pm.GetLayerStack(slot);
        stack->canvasRect = ilTile{0, 0, 0, 64, 48, 1};
        stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        // A newly added layer becomes the current one, so each pointer has to be read before the
        // next layer is added.
        paint = stack->currentLayer.get();
        stack->AddLayer(nullptr, nullptr, false, false, false, false, 0, -2, false, 0, 0, false, 0, true);
        text = stack->currentLayer.get();
        text->flags |= LayerFlags::kText;
        installTextLayerRendering();
    }
    // The hooks are global and would otherwise stay installed for the tests that follow.
    void TearDown() override { textLayerHooks = {}; }

    // Members are initialised in this order, so the host exists before PaintManager::Instance() is
    // called, and it is destroyed after the other members.
    PaintManagerTestHost host;
    PaintManager& pm = PaintManager::Instance();
    int32_t slot = -1;
    LayerStack* stack = nullptr;
    Layer* paint = nullptr;
    Layer* text = nullptr;
};

TEST_F(TextLayerRefresh, ReplacesTextLayerPixelsInTheLayersOrder) {
    pm.SetLayerTextObj(textOf("Ab", 1, 24, {1, 0, 0, 1}).get(), text->handle, -2);
    refreshTextLayerImage(text->handle);  // through the commands' hook
    int32_t x = 0, y = 0;
    ilImage* pixels = pm.GetLayerImage(text->handle, x, y, -2);
    ASSERT_NE(pixels, nullptr);
    ilTile bounds;
    ilSmartImage* smart = ilSmartImage::isSmartImage(pixels);
    ASSERT_NE(smart, nullptr);
    smart->getDataBounds(bounds);
    // The buffer's size and the read below both come from these bounds, so an empty box must stop
    // the test.
    ASSERT_FALSE(bounds.isEmpty());
    std::vector<uint8_t> buffer(size_t(bounds.nx) * size_t(bounds.ny) * 4);
    // The requested area and the buffer's area are the same, so the pixels arrive tightly packed,
    // four bytes each.
    pixels->getTile(bounds.x, bounds.y, 0, bounds.nx, bounds.ny, 1, buffer.data(), bounds.x, bounds.y, 0, bounds.nx,
                    bounds.ny, 1, nullptr);
    // The text is pure red and is drawn blue first. Without the swap its ink would land in byte 2,
    // making red 0 and blue high.
    uint8_t red = 0, blue = 0;
    for (size_t i = 0; i < buffer.size(); i += 4) {
        red = std::max(red, buffer[i]);
        blue = std::max(blue, buffer[i + 2]);
    }
    EXPECT_GT(red, 200);
    EXPECT_EQ(blue, 0);
}

TEST_F(TextLayerRefresh, WithoutTextATextLayerIsBlankedAndAPaintLayerKept) {
    // On a little-endian machine the bytes are FF 00 00 FF: opaque red in the layers' red-first
    // order.
    const uint32_t ink = 0xFF0000FFu;
    int32_t x = 0, y = 0;
    om::RefPtr<ilKVMemoryImg> painted = new ilKVMemoryImg(64, 48, 1, 4, ilUChar, ilInterleaved);
    painted->fillTile(0, 0, 0, 64, 48, 1, &ink, nullptr, nullptr);
    for (Layer* layer : {paint, text}) {
        pm.ReplaceLayerImage(painted.get(), layer->handle, 0, false, false);
    }
    // Gives one pixel slightly inside the data's corner, or 0 when the layer has no data. The null
    // test has to come first, and getDataBounds also fills the bounds that the read below uses.
    const auto inkAt = [&](Layer* layer) {
        ilSmartImage* pixels = ilSmartImage::isSmartImage(pm.GetLayerImage(layer->handle, x, y, -2));
        ilTile bounds;
        if (pixels == nullptr || pixels->getDataBounds(bounds).isEmpty()) {
            return 0u;
        }
        uint32_t pixel = 0;
        pixels->getTile(bounds.x + 2, bounds.y + 2, 0, 1, 1, 1, &pixel, bounds.x + 2, bounds.y + 2, 0, 1, 1, 1,
                        nullptr);
        return pixel;
    };
    // Shows that the ink really arrived, so that finding it again after the refresh means it was
    // kept.
    ASSERT_EQ(inkAt(paint), ink);
    refreshTextLayerImage(paint->handle);
    EXPECT_EQ(inkAt(paint), ink);
    refreshTextLayerImage(text->handle);
    EXPECT_EQ(inkAt(text), 0u);  // blank: no data left
}

}  // namespace
