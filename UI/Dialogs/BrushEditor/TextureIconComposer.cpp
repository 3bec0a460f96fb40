/*
 * Builds brush icons by drawing a texture or a colour into a result image, cutting it with a mask
 * and then filling whatever is still transparent from a background picture. Both icon methods keep
 * this order, since the last blend works only on what the earlier steps left transparent. They
 * share the pictures that the constructor prepares for two resolutions, with the masks already
 * reduced to one channel. A missing background means no icon, while a missing mask only means an
 * uncut one. The renderer handed to the brush manager holds no state and forwards each request to
 * the single composer.
 */
#include "UI/Dialogs/BrushEditor/TextureIconComposer.h"

#include <bit>
#include <cstdint>
#include <vector>

#include "Brushes/Management/BrushManagerServices.h"
#include "Image/Memory/ImageScaling.h"
#include "Image/Memory/KVMemoryImg.h"
#include "PaintOps/PaintOps.h"
#include "Platform/ResourceManager.h"

namespace {

constexpr char16_t kBackground[] = u"palette_customTexture_background.png";
constexpr char16_t kMask[] = u"palette_customTexture_mask.png";

// Returns null when validation fails or no pixel memory is there, so callers may write to
// pixelData directly once they have checked the pointer.
om::RefPtr<ilKVMemoryImg> newIconImage(int32_t width, int32_t height, int32_t channels) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(width, height, 1, channels, ilUChar, ilInterleaved));
    if (image->validate() != 0 || image->pixelData == nullptr) {
        return nullptr;
    }
    return image;
}

// The picture at the resource manager's scale factor set for this one load.
om::RefPtr<ilImage> loadAtScale(const char16_t* name, float scale, bool allowGrey) {
    // The result of instance() is dropped on purpose: the call is made for its effect, and current
    // is read again afterwards.
    if (omResourceManager::current == nullptr) {
        omResourceManager::instance();
    }
    omResourceManager* resources = omResourceManager::current;
    if (resources == nullptr) {
        return nullptr;
    }
    // The scale factor belongs to the shared resource manager. It is put back straight after the
    // load, otherwise later loads elsewhere would run at this scale.
    const float saved = resources->scaleFactor;
    resources->scaleFactor = scale;
    // Only the masks are loaded with grey allowed; maskFromPicture accepts one-channel and
    // four-channel pictures, so either outcome works for them.
    om::RefPtr<ilImage> image = allowGrey ? resources->loadImage(name) : resources->loadImage(name, false);
    resources->scaleFactor = saved;
    return image;
}

// Each copy of the icon's steps covers the whole result with both factors 1.
void copyAll(PaintOps& ops, ilImage* source, int32_t width, int32_t height) {
    ops.rect_copy(0, 0, width, height, source, 0, 0, nullptr, 1.0f, 1.0f);
}

// The renderer of the brush manager; the shape texture's hardness-edge flag is the mask.
class ComposerRenderer final : public TpTextureIconRenderer {
public:
    om::RefPtr<ilImage> colouredIcon(ilImage* texture, bool withMask, const PaintColor& colour, bool hiRes) override {
        return TpTextureIconComposer::instance().colouredIcon(texture, withMask, colour, hiRes);
    }
    om::RefPtr<ilImage> plainIcon(ilImage* texture, bool withMask, bool hiRes) override {
        return TpTextureIconComposer::instance().plainIcon(texture, withMask, hiRes);
    }
};

}  // namespace

TpTextureIconComposer& TpTextureIconComposer::instance() {
    static TpTextureIconComposer composer;
    return composer;
}

TpTextureIconComposer::TpTextureIconComposer() {
    m_background = loadAtScale(kBackground, 1.0f, false);
    m_background2x = loadAtScale(kBackground, 2.0f, false);
    // The loaded picture is needed only during this call; the composer keeps the one-channel copy.
    m_mask = maskFromPicture(loadAtScale(kMask, 1.0f, true).get());
    m_mask2x = maskFromPicture(loadAtScale(kMask, 2.0f, true).get());
}

TpTextureIconComposer::TpTextureIconComposer(ilImage* background, ilImage* mask, ilImage* background2x,
                                             ilImage* mask2x)
    : m_background(background), m_background2x(background2x) {
    m_mask = maskFromPicture(mask);
    m_mask2x = maskFromPicture(mask2x);
}

om::RefPtr<ilKVMemoryImg> TpTextureIconComposer::maskFromPicture(ilImage* picture) {
    if (picture == nullptr || picture->validate() != 0) {
        return nullptr;
    }
    const int32_t width = picture->getWidth(), height = picture->getHeight();
    om::RefPtr<ilKVMemoryImg> mask = newIconImage(width, height, 1);
    if (!mask) {
        return nullptr;
    }
    const int32_t channels = picture->size.c;
    if (channels == 1) {
        picture->copyTile(0, 0, 0, width, height, 1, mask.get(), 0, 0, 0, nullptr, 0);
    } else if (channels == 4) {
        std::vector<uint32_t> pixels(size_t(width) * size_t(height));
        picture->getTile(0, 0, 0, width, height, 1, pixels.data(), 0, 0, 0, width, height, 1, nullptr);
        auto* out = static_cast<uint8_t*>(mask->pixelData);
        for (size_t i = 0; i < pixels.size(); ++i) {
            // The top byte of the 32-bit pixel is its fourth channel, the alpha: 0x80FFFFFF gives
            // 0x80, a coverage of 128.
            out[i] = uint8_t(pixels[i] >> 24);
        }
    }
    return mask;
}

void TpTextureIconComposer::drawScaledTexture(ilImage* destination, ilImage* texture) {
    if (destination == nullptr || texture == nullptr) {
        return;
    }
    const int32_t w = int32_t(0.8f * float(destination->getWidth()));
    const int32_t h = int32_t(0.8f * float(destination->getHeight()));
    om::RefPtr<ilKVMemoryImg> scaled = newIconImage(w, h, 4);
    // An in-memory texture with four channels is scaled straight from its own pixels. Anything
    // else, including a one-channel texture, is first copied into such an image.
    om::RefPtr<ilKVMemoryImg> source(dynamic_cast<ilKVMemoryImg*>(texture));
    if (!source || source->size.c != 4) {
        om::RefPtr<ilKVMemoryImg> copy = newIconImage(texture->getWidth(), texture->getHeight(), 4);
        if (!copy) {
            return;
        }
        texture->copyTile(0, 0, 0, texture->getWidth(), texture->getHeight(), 1, copy.get(), 0, 0, 0, nullptr, 0);
        source = copy;
    }
    // The check on the scaled image waits until here, so a failed allocation and a failed fit both
    // leave the destination untouched.
    if (!scaled || !fitImageInto(source.get(), scaled.get())) {
        return;
    }
    // One step below the float nearest 0.1: a swatch of 45 is placed at 4, not 5.
    const float f = std::bit_cast<float>(0x3DCCCCCCu);
    // The offset comes from the swatch's side, not the destination's: a destination of 100 gives a
    // swatch of 80 placed at 8, leaving 12 on the far side.
    const float x = float(w) * f + 0.5f;
    const float y = float(h) * f + 0.5f;
    scaled->copyTile(0, 0, 0, w, h, 1, destination, int32_t(x), int32_t(y), 0, nullptr, 0);
}

om::RefPtr<ilImage> TpTextureIconComposer::colouredIcon(ilImage* texture, bool withMask, const PaintColor& colour,
                                                        bool hiRes) {
    ilImage* background = (hiRes ? m_background2x : m_background).get();
    // A null mask stands for both "not wanted" and "not loaded"; the cutting step is skipped in
    // either case.
    ilImage* mask = withMask ? (hiRes ? m_mask2x : m_mask).get() : nullptr;
    if (background == nullptr || texture == nullptr) {
        return nullptr;
    }
    const int32_t width = background->getWidth(), height = background->getHeight();
    om::RefPtr<ilKVMemoryImg> work = newIconImage(width, height, 4);
    om::RefPtr<ilKVMemoryImg> alpha = newIconImage(width, height, 1);
    om::RefPtr<ilKVMemoryImg> result = newIconImage(width, height, 4);
    if (!work || !alpha || !result) {
        return nullptr;
    }
    drawScaledTexture(work.get(), texture);
    const auto* in = static_cast<const uint8_t*>(work->pixelData);
    auto* out = static_cast<uint8_t*>(alpha->pixelData);
    for (int64_t i = 0; i < int64_t(width) * height; ++i) {
        // Only the first channel counts as coverage, so the texture's other channels, its alpha
        // included, have no effect on a tinted icon.
        out[i] = in[4 * i];
    }
    PaintOps ops(result.get(), true);
    PaintColor c = colour;
    // Clamping comes before the conversion, because a component outside 0 to 1 would not fit a
    // byte. With red 1 and alpha 0.5, both bytes become 128.
    c.clamp();
    // The result's pixels are premultiplied.
    const uint8_t pixel[4] = {uint8_t(c.red * c.alpha * 255.0f + 0.5f), uint8_t(c.green * c.alpha * 255.0f + 0.5f),
                              uint8_t(c.blue * c.alpha * 255.0f + 0.5f), uint8_t(c.alpha * 255.0f + 0.5f)};
    ops.fill_rect(0, 0, width, height, pixel, nullptr);
    // Multiplies what is already there by the source's alpha, colour and alpha alike, which keeps
    // the pixels premultiplied. A value of 128 under a coverage of 128 becomes about 64.
    ops.set_blend_op(kFactorZero, kFactorSourceAlpha);
    copyAll(ops, alpha.get(), width, height);
    if (mask != nullptr) {
        // Read from its origin over the background's width and height, so the mask and background
        // of one resolution have to match in size.
        copyAll(ops, mask, width, height);
    }
    // Puts the background underneath: it contributes only the share that the result's alpha leaves
    // open, none where the alpha is 255 and all of it where it is 0.
    ops.set_blend_op(kFactorOneMinusDestinationAlpha, kFactorOne);
    copyAll(ops, background, width, height);
    return result;
}

om::RefPtr<ilImage> TpTextureIconComposer::plainIcon(ilImage* texture, bool withMask, bool hiRes) {
    ilImage* background = (hiRes ? m_background2x : m_background).get();
    ilImage* mask = withMask ? (hiRes ? m_mask2x : m_mask).get() : nullptr;
    if (background == nullptr) {
        return nullptr;
    }
    const int32_t width = background->getWidth(), height = background->getHeight();
    om::RefPtr<ilKVMemoryImg> result = newIconImage(width, height, 4);
    if (!result) {
        return nullptr;
    }
    PaintOps ops(result.get(), true);
    if (texture != nullptr) {
        drawScaledTexture(result.get(), texture);
    } else {
        static constexpr uint8_t kBlack[4] = {0, 0, 0, 255};
        ops.fill_rect(0, 0, width, height, kBlack, nullptr);
    }
    if (mask != nullptr) {
        // Must run before the background goes in; afterwards it would cut holes into the
        // background too.
        ops.set_blend_op(kFactorZero, kFactorSourceAlpha);
        copyAll(ops, mask, width, height);
    }
    ops.set_blend_op(kFactorOneMinusDestinationAlpha, kFactorOne);
    copyAll(ops, background, width, height);
    return result;
}

void installTextureIconComposer() {
    // Static because install receives a bare pointer, which has to stay valid after this function
    // returns. The composer and its pictures are not created here but with the first icon
    // requested.
    static ComposerRenderer renderer;
    TpTextureIconRenderer::install(&renderer);
}
