// Texture generators: the prepared source, the repeating pattern and its period under scaling, the lazy
// regeneration, and the tiled preview.

#include <gtest/gtest.h>

#include "BrushRendering/PaintParams.h"
#include "Image/Base/Page.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Memory/PatternImg.h"
#include "Image/Memory/PixelUtilities.h"
#include "PaintOpsTestImages.h"
#include "PaintOps/Texture/TextureGenerator.h"

namespace {

// Feeds small single-channel images through the texture generators and checks the bytes that come
// out. Each test wraps a source image in parameters, hands them over with SetParameters, which
// empties the caller's reference, and then asks for the texture or has it generated. Pattern
// textures are read a pixel at a time through page requests, while previews are read straight from
// the memory image they were drawn into. The source is 16 by 12, so a mix-up of the two axes
// changes the expected bytes.
constexpr int kW = 16, kH = 12;

om::RefPtr<ilKVMemoryImg> greyImage(int w, int h) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(w, h, 1, 1, ilUChar, ilInterleaved));
    image->validate();
    auto* bytes = static_cast<uint8_t*>(image->pixelData);
    // Neighbours differ by 37 and rows are offset by a further 11, modulo 256: pixel (1, 0) is 37
    // and pixel (0, 1) is 603 & 255 = 91. A shifted or transposed copy therefore does not match.
    for (int i = 0; i < w * h; ++i) bytes[i] = uint8_t((i * 37 + i / w * 11) & 255);
    return image;
}

om::RefPtr<BrushTextureParameters> parametersFor(ilKVMemoryImg* source) {
    om::RefPtr<BrushTextureParameters> p(new BrushTextureParameters);
    om::RefPtr<ilImage> image(source);
    p->setImage(image);
    return p;
}

uint8_t patternAt(ilImage* pattern, int x, int y) {
    ilPageRequest r;
    r.x = x;
    r.y = y;
    EXPECT_EQ(pattern->getPages(&r, 0, 1), 0);
    if (r.page == nullptr)
        return 0;
    // The page's own origin is subtracted first, and rows are 128 bytes apart. On a page starting
    // at (128, 256), pixel (130, 260) is byte 4 * 128 + 2 = 514. The byte is copied out before the
    // page is released.
    const uint8_t v = static_cast<const uint8_t*>(r.page->data())[(y - r.page->y) * 128 + (x - r.page->x)];
    pattern->freePages(&r, 1);
    return v;
}

std::vector<uint8_t> bytesOf(ilKVMemoryImg* image) {
    image->validate();
    const auto* p = static_cast<const uint8_t*>(image->pixelData);
    // Returns a copy, so bytes taken earlier stay comparable after the image is drawn into again.
    // The length assumes one byte per pixel and no padding between rows.
    return std::vector<uint8_t>(p, p + image->size.x * image->size.y);
}

TEST(TextureGenerator, UnitScaleRepeatsThePreparedSourceUnchanged) {
    om::RefPtr<ilKVMemoryImg> source = greyImage(kW, kH);
    const std::vector<uint8_t> bytes = bytesOf(source.get());
    om::RefPtr<TextureGenerator> gen(new TextureGenerator);
    om::RefPtr<BrushTextureParameters> params = parametersFor(source.get());
    params->setBrightness(0.9f);  // both truncate to 0: no adjustment
    params->setContrast(-0.5f);
    gen->SetParameters(params);
    EXPECT_FALSE(params);
    om::RefPtr<ilImage> texture = gen->GetTexture();
    ASSERT_TRUE(texture);
    EXPECT_NE(dynamic_cast<ilPatternImg*>(texture.get()), nullptr);
    // The double modulo is needed because % keeps the sign of a negative operand in C++: x -300
    // gives -12, then 4 after adding 16, while y 45 gives row 9.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{5, 7}, std::pair{-1, -1}, std::pair{130, 260}, std::pair{-300, 45}})
        EXPECT_EQ(patternAt(texture.get(), x, y), bytes[((y % kH + kH) % kH) * kW + (x % kW + kW) % kW]) << x << "," << y;
}

TEST(TextureGenerator, AdjustmentsAndInversionUseTheImageLibrary) {
    om::RefPtr<ilKVMemoryImg> source = greyImage(kW, kH);
    om::RefPtr<ilKVMemoryImg> expected(new ilKVMemoryImg(source.get()));
    expected->validate();
    // The fractions of 20.7 and -30.2 are expected to be dropped toward zero. Adjustment comes
    // before inversion; the other order would give different bytes.
    ilPixelUtils::adjustBrightnessContrast(expected.get(), 20, -30);
    ilPixelUtils::invert(expected.get());
    om::RefPtr<TextureGenerator> gen(new TextureGenerator);
    om::RefPtr<BrushTextureParameters> params = parametersFor(source.get());
    params->setBrightness(20.7f);
    params->setContrast(-30.2f);
    params->setInvert(true);
    gen->SetParameters(params);
    om::RefPtr<ilKVMemoryImg> prepared = gen->PrepareSource();
    ASSERT_TRUE(prepared);
    EXPECT_EQ(bytesOf(prepared.get()), bytesOf(expected.get()));
    // Guards against a match that only means neither side changed anything.
    EXPECT_NE(bytesOf(prepared.get()), bytesOf(source.get()));
}

TEST(TextureGenerator, ScaledTexturesRepeatWithTheScaledPeriod) {
    om::RefPtr<ilKVMemoryImg> source = greyImage(kW, kH);
    om::RefPtr<TextureGenerator> gen(new TextureGenerator);
    om::RefPtr<BrushTextureParameters> params = parametersFor(source.get());
    params->setScale(2.0f);
    // The raw pointer is taken first because SetParameters empties params; the generator keeps the
    // object alive afterwards.
    BrushTextureParameters* p = params.get();
    gen->SetParameters(params);
    ASSERT_FLOAT_EQ(p->getEffectiveScaleX(), 2.0f);
    om::RefPtr<ilImage> texture = gen->GetTexture();
    ASSERT_TRUE(texture);
    int differences = 0;
    for (int y = 0; y < 2 * kH; ++y)
        for (int x = 0; x < 2 * kW; ++x) {
            const uint8_t v = patternAt(texture.get(), x, y);
            EXPECT_EQ(patternAt(texture.get(), x + 2 * kW, y), v);
            EXPECT_EQ(patternAt(texture.get(), x, y + 2 * kH), v);
            // Three periods of 32 to the left and two periods of 24 down, which also reaches
            // negative coordinates.
            EXPECT_EQ(patternAt(texture.get(), x - 6 * kW, y + 4 * kH), v);
            differences += patternAt(texture.get(), x + kW, y) != v;
        }
    EXPECT_GT(differences, 0);  // the source's own period is gone
}

TEST(TextureGenerator, TexturesRegenerateOncePerChange) {
    om::RefPtr<ilKVMemoryImg> source = greyImage(kW, kH);
    om::RefPtr<TextureGenerator> gen(new TextureGenerator);
    EXPECT_FALSE(gen->GetTexture());  // no parameters: an empty answer
    om::RefPtr<BrushTextureParameters> params = parametersFor(source.get());
    BrushTextureParameters* p = params.get();
    gen->SetParameters(params);
    om::RefPtr<ilImage> first = gen->GetTexture();
    EXPECT_FALSE(p->getChanged());
    EXPECT_EQ(gen->GetTexture().get(), first.get());
    p->setInvert(true);
    om::RefPtr<ilImage> second = gen->GetTexture();
    // The first texture is still referenced here, so a new one cannot reuse its address and the
    // pointer comparison is reliable.
    EXPECT_NE(second.get(), first.get());
    EXPECT_EQ(patternAt(second.get(), 1, 0), uint8_t(255 - patternAt(first.get(), 1, 0)));
    // An installed texture is kept until a change.
    om::RefPtr<ilImage> installed(greyImage(4, 4).get());
    ilImage* raw = installed.get();
    gen->SetTexture(installed);
    EXPECT_FALSE(installed);
    EXPECT_EQ(gen->GetTexture().get(), raw);
    // Parameters without an image give no texture.
    om::RefPtr<BrushTextureParameters> blank(new BrushTextureParameters);
    // Marks the empty parameters as changed, so the generator has to drop the installed texture
    // instead of returning it again.
    blank->setChanged(true);
    gen->SetParameters(blank);
    EXPECT_FALSE(gen->GetTexture());
}

TEST(PreviewTextureGenerator, PreviewsAreTiledFromTheTopLeftCorner) {
    om::RefPtr<ilKVMemoryImg> source = greyImage(kW, kH);
    const std::vector<uint8_t> bytes = bytesOf(source.get());
    om::RefPtr<PreviewTextureGenerator> gen(new PreviewTextureGenerator);
    om::RefPtr<BrushTextureParameters> params = parametersFor(source.get());
    gen->SetParameters(params);
    om::RefPtr<ilKVMemoryImg> preview(new ilKVMemoryImg(50, 30, 1, 1, ilUChar, ilInterleaved));
    // A second reference to the same image: SetTexture takes this one, and preview stays usable
    // for reading the result.
    om::RefPtr<ilImage> installed(preview.get());
    gen->SetTexture(installed);
    EXPECT_EQ(gen->GetTexture().get(), preview.get());
    const std::vector<uint8_t> got = bytesOf(preview.get());
    // The 50 by 30 preview holds three whole tiles across plus 2 columns and two down plus 6 rows,
    // so cut-off tiles are checked too.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 50; ++x) ASSERT_EQ(got[y * 50 + x], bytes[(y % kH) * kW + x % kW]) << x << "," << y;

    // Scaled by 2: tiles of the source's size cut from the scaled source (its top-left quarter).
    om::RefPtr<BrushTextureParameters> scaled = parametersFor(source.get());
    scaled->setScale(2.0f);
    gen->SetParameters(scaled);
    // Draws into the preview installed earlier, without another SetTexture. The loop below
    // compares the image with its own first 16 by 12 tile, so it checks the repeat and not the
    // scaled values.
    gen->Generate();
    const std::vector<uint8_t> big = bytesOf(preview.get());
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 50; ++x) ASSERT_EQ(big[y * 50 + x], big[(y % kH) * 50 + x % kW]) << x << "," << y;

    // A texture that is not an in-memory image: nothing to generate into.
    om::RefPtr<PreviewTextureGenerator> other(new PreviewTextureGenerator);
    om::RefPtr<BrushTextureParameters> third = parametersFor(source.get());
    other->SetParameters(third);
    om::RefPtr<ilImage> smart(smartImage(1).get());
    other->SetTexture(smart);
    // The call only has to return; no result is compared.
    other->Generate();
    SUCCEED();
}

}  // namespace
