/*
 * Builds a repeating texture from a parameter object's image and rebuilds it only on demand.
 * GetTexture calls the virtual Generate when the changed flag is set or no texture is held;
 * Generate takes an adjusted copy from PrepareSource, scales it and hands the result to
 * SetTexture. The preview variant instead draws into the image already held in texture, so that
 * image has to be installed through SetTexture before Generate runs.
 */
#include "PaintOps/Texture/TextureGenerator.h"

#include <algorithm>
#include <cmath>

#include "BrushRendering/PaintParams.h"
#include "Image/Memory/ImageScaling.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Memory/PatternImg.h"
#include "Image/Memory/PixelUtilities.h"

namespace {

// The tolerance absorbs rounding in the scale factors, so a scale that is 1 in effect skips
// resampling.
bool unitScale(float sx, float sy) {
    return std::fabs(sx - 1.0f) < 1e-6f && std::fabs(sy - 1.0f) < 1e-6f;
}

// Copies tile (w x h from its origin) into target row by row from (0, 0), the last row and column of tiles
// cut at the target's edge.
void tileInto(ilImage* tile, int32_t w, int32_t h, ilImage* target, int32_t width, int32_t height) {
    // A zero step would keep the loops below from ever advancing.
    if (w <= 0 || h <= 0)
        return;
    // With a tile 64 wide and a target 100 wide, the second column starts at 64 and copies min(64,
    // 36) = 36 pixels.
    for (int32_t y = 0; y < height; y += h)
        for (int32_t x = 0; x < width; x += w)
            tile->copyTile(0, 0, 0, std::min(w, width - x), std::min(h, height - y), 1, target, x, y, 0, nullptr, 0);
}

}  // namespace

TextureGenerator::~TextureGenerator() = default;

void TextureGenerator::SetParameters(om::RefPtr<BrushTextureParameters>& p) {
    parameters = std::move(p);
    p = om::RefPtr<BrushTextureParameters>();
}

void TextureGenerator::SetTexture(om::RefPtr<ilImage>& t) {
    texture = std::move(t);
    t = om::RefPtr<ilImage>();
}

om::RefPtr<ilImage> TextureGenerator::GetTexture() {
    if (!parameters)
        return om::RefPtr<ilImage>();
    // An empty result from Generate leaves texture null, so the next call tries again even though
    // the flag was cleared.
    if (parameters->getChanged() || !texture) {
        Generate();
        parameters->setChanged(false);
    }
    return texture;
}

om::RefPtr<ilKVMemoryImg> TextureGenerator::PrepareSource() {
    if (!parameters)
        return om::RefPtr<ilKVMemoryImg>();
    om::RefPtr<ilImage> image = parameters->getImage();
    if (!image)
        return om::RefPtr<ilKVMemoryImg>();
    // The adjustments below write in place, so they run on a copy and leave the parameters' image
    // as it was.
    om::RefPtr<ilKVMemoryImg> copy(new ilKVMemoryImg(image.get()));
    if (copy->validate() != 0 || copy->pixelData == nullptr)
        return om::RefPtr<ilKVMemoryImg>();
    const int32_t brightness = static_cast<int32_t>(parameters->getBrightness());
    const int32_t contrast = static_cast<int32_t>(parameters->getContrast());
    if (brightness != 0 || contrast != 0)
        ilPixelUtils::adjustBrightnessContrast(copy.get(), brightness, contrast);
    if (parameters->getInvert())
        ilPixelUtils::invert(copy.get());
    return copy;
}

void TextureGenerator::Generate() {
    om::RefPtr<ilKVMemoryImg> source = PrepareSource();
    om::RefPtr<ilImage> result;
    if (source) {
        const float sx = parameters->getEffectiveScaleX(), sy = parameters->getEffectiveScaleY();
        om::RefPtr<ilKVMemoryImg> tile = unitScale(sx, sy) ? source : rescaleTileable(source.get(), sx, sy);
        if (tile)
            result = om::RefPtr<ilImage>(new ilPatternImg(tile));
    }
    // An empty result is installed too, which drops the previous texture instead of leaving a
    // stale one.
    SetTexture(result);
}

void PreviewTextureGenerator::Generate() {
    // Any other image type, or no image, fails the cast and ends the call with nothing drawn.
    ilKVMemoryImg* preview = dynamic_cast<ilKVMemoryImg*>(texture.get());
    if (preview == nullptr || preview->validate() != 0 || preview->pixelData == nullptr)
        return;
    om::RefPtr<ilKVMemoryImg> source = PrepareSource();
    if (!source)
        return;
    const int32_t width = preview->size.x, height = preview->size.y;
    const int32_t w = source->size.x, h = source->size.y;
    const float sx = parameters->getEffectiveScaleX(), sy = parameters->getEffectiveScaleY();
    if (unitScale(sx, sy)) {
        tileInto(source.get(), w, h, preview, width, height);
        return;
    }
    om::RefPtr<ilKVMemoryImg> scaled = ilScaleImage(source.get(), sx, sy);
    if (!scaled || scaled->validate() != 0)
        return;
    const int32_t ws = scaled->size.x, hs = scaled->size.y;
    if (width < std::min(ws, hs)) {
        scaled->copyTile(0, 0, 0, std::min(width, ws), std::min(height, hs), 1, preview, 0, 0, 0, nullptr, 0);
        return;
    }
    tileInto(scaled.get(), std::min(w, ws), std::min(h, hs), preview, width, height);
}
