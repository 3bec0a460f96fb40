/*
 * Draws a sample stroke or a single dab of a brush preset into a target image with the stroke
 * renderer. Both paths clear the scratch images, load the preset into the shared paint parameters
 * and stroke settings, choose colour and background, draw into the stroke image and blend that
 * over the target. Later steps change the shared parameters and settings, so loading the preset
 * has to come first. A valid size must be set before rendering, since that creates the scratch
 * images, sample points and renderer. A busy flag turns away nested renders and size changes.
 */
#include "UI/Dialogs/BrushEditor/PreviewGenerator.h"

#include <algorithm>
#include <cmath>

#include "BrushRendering/BlenderFactory.h"
#include "BrushRendering/GenericBlender.h"
#include "BrushRendering/StampRenderer.h"
#include "BrushRendering/StrokeRenderer.h"
#include "Brushes/Presets/BrushPreset.h"
#include "Image/Adjust/ConvolutionImg.h"
#include "Image/Memory/KVMemoryImg.h"
#include "Image/Smart/SmartImage.h"
#include "PaintOps/PaintOps.h"
#include "PaintOps/Texture/TextureGenerator.h"
#include "UI/Dialogs/BrushEditor/BrushEditorServices.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int32_t kTile = 40;
constexpr int32_t kPreviewSmearMedia = 5;
constexpr int32_t kPreviewBlurMedia = 12;
constexpr int32_t kPreviewSharpenMedia = 13;
constexpr int32_t kNormalBlendMode = 0;
constexpr int32_t kMaskMultiplyBlendMode = 100;

// Eight-bit interleaved channels and a depth of one, which lets checkerboardTile address the
// pixels by plain arithmetic.
om::RefPtr<ilKVMemoryImg> newPreviewImage(int32_t width, int32_t height, int32_t channels) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(width, height, 1, channels, ilUChar, ilInterleaved));
    image->validate();
    return image;
}

// A null image is skipped, so clearing is harmless before setSize has made the scratch images.
void fillWhole(ilImage* image, const uint8_t* pixel) {
    if (image != nullptr) {
        image->fillTile(0, 0, 0, image->getWidth(), image->getHeight(), 1, pixel, nullptr, nullptr);
    }
}

// Exact matches only: all four bytes zero, or opaque white. Half-transparent white such as
// 0x80FFFFFF is neither.
bool transparentOrWhite(uint32_t rgba) { return rgba == 0u || rgba == 0xFFFFFFFFu; }

// source (and its mask) blended over the whole of destination.
void blendOver(ilImage* destination, ilImage* source, ilImage* mask, int32_t mode, float factor,
               int32_t width, int32_t height) {
    // Draws nothing when the mode yields no GenericBlender or when an image is missing. The factor
    // counts only in the mask multiply mode; elsewhere callers pass 1.
    auto blender = std::dynamic_pointer_cast<npc::GenericBlender>(npc::CreateBlender(mode));
    if (!blender || destination == nullptr || source == nullptr) {
        return;
    }
    blender->set_output(destination, 0, 0);
    blender->set_source(source, 0, 0, false);
    if (mask != nullptr) {
        blender->set_mask(mask, 0, 0, false);
    }
    if (mode == kMaskMultiplyBlendMode) {
        blender->set_factor1(factor);
    }
    blender->blend_rect(ilTile{0, 0, 0, width, height, 1});
}

}  // namespace

TpPreviewGenerator::TpPreviewGenerator(ilImage* target) : m_target(target) {
    if (m_target) {
        setSize(m_target->getWidth(), m_target->getHeight());
    }
}

TpPreviewGenerator::~TpPreviewGenerator() = default;

// The shorter side times 0.707, about the square root of one half, then halved to a radius and
// reduced by one pixel of margin. A 100 by 60 image gives 60 * 0.707 * 0.5 - 1 = 20.21. The
// shorter side must be at least 3 for a positive result.
float TpPreviewGenerator::fitRadius(int32_t width, int32_t height) {
    return float(std::min(width, height)) * 0.707f * 0.5f - 1.0f;
}

ilKVMemoryImg* TpPreviewGenerator::checkerboardTile() {
    // Built on the first call and shared by all generators until the program ends. Callers borrow
    // the pointer and must neither free nor paint on it.
    static const om::RefPtr<ilKVMemoryImg> tile = [] {
        om::RefPtr<ilKVMemoryImg> image = newPreviewImage(kTile, kTile, 4);
        auto* pixels = static_cast<uint8_t*>(image->pixelData);
        for (int32_t y = 0; y < kTile; ++y) {
            for (int32_t x = 0; x < kTile; ++x) {
                // Black where x and y fall in the same half of the tile: (5, 5) is black, (25, 5)
                // white. This makes squares of 20 pixels.
                const bool black = (x < kTile / 2) == (y < kTile / 2);
                // Row-major with four bytes per pixel: (25, 5) starts at byte (5 * 40 + 25) * 4 =
                // 900.
                uint8_t* p = pixels + (int64_t(y) * kTile + x) * 4;
                p[0] = p[1] = p[2] = black ? 0 : 255;
                p[3] = 255;
            }
        }
        return image;
    }();
    return tile.get();
}

// A null image stops rendering but keeps the size and the scratch images of the previous target.
void TpPreviewGenerator::setTargetImage(ilImage* image) {
    m_target = image;
    if (m_target) {
        setSize(m_target->getWidth(), m_target->getHeight());
    }
}

void TpPreviewGenerator::setSize(int32_t width, int32_t height) {
    // A size change during a render would replace the images and sample points in use. Sizes of
    // zero or less would also break the divisions by width below.
    if (m_busy || width <= 0 || height <= 0) {
        return;
    }
    m_width = width;
    m_height = height;
    m_wavePoints.assign(size_t(width), Sample{});
    for (int32_t i = 0; i < width; ++i) {
        const float t = float(i);
        // One sample per column: a full sine period 16 pixels high, with pressure rising from 0 at
        // the left to 1 in the middle and falling again. At width 200, column 50 has height 16 and
        // pressure 0.71, column 100 height 0 and pressure 1.
        m_wavePoints[size_t(i)] = {t, 16.0f * std::sin(2.0f * kPi * t / float(width)), std::sin(kPi * t / float(width))};
    }
    m_circlePoints.assign(360, Sample{});
    for (int32_t k = 0; k < 360; ++k) {
        const float a = float(k) * kPi / 180.0f;
        // One sample per degree on a circle of radius 20 around the centre, at full pressure; only
        // smear brushes follow it. In a 200 by 100 image, k = 90 lies at (100, 70).
        m_circlePoints[size_t(k)] = {20.0f * std::cos(a) + float(width) / 2.0f, 20.0f * std::sin(a) + float(height) / 2.0f,
                                     1.0f};
    }
    m_strokeImage = newPreviewImage(width, height, 4);
    m_secondImage = newPreviewImage(width, height, 4);
    m_paperImage = newPreviewImage(width, height, 1);
    // Remade along with the paper image, so that after a resize the generator doesn't go on with
    // an image of the old size.
    m_textureGenerator = om::RefPtr<PreviewTextureGenerator>(new PreviewTextureGenerator);
    om::RefPtr<ilImage> output(m_paperImage.get());
    m_textureGenerator->SetTexture(output);
    // Starts without images: beginStroke attaches them and endStroke takes them away again.
    m_renderer = std::make_shared<npc::StrokeRenderer>(om::RefPtr<ilImage>(), om::RefPtr<ilImage>());
    m_renderer->getStampRenderer()->setCacheEnabled(0);
}

void TpPreviewGenerator::clearStrokeImages() {
    static constexpr uint8_t zero[4] = {0, 0, 0, 0};
    fillWhole(m_strokeImage.get(), zero);
    fillWhole(m_secondImage.get(), zero);
}

// An eraser by its stamp blend type or, as the brush tool paints it, by its media type (the eraser media
// keep the normal blend type in the preset).
bool TpPreviewGenerator::erases(BrushPreset& preset) const {
    // Reads the stroke settings as well as the preset, so the answer fits this preset only once
    // applyPresetToPaintParameters has filled them.
    return preset.isEraser() || m_strokeSettings.stampBlendType == BrushPreset::kEraserBlend;
}

// The paint colour, except that an eraser paints with the transparent colour and a glow brush given white
// or transparent paints white.
void TpPreviewGenerator::setPreviewColour(BrushPreset& preset) {
    const PaintColor c = TpBrushEditorServices::current().currentColor();
    const uint32_t rgba = c.toRGBA8();
    // Glow is tested first: with rgba 0 it gets opaque white instead of the invisible paint
    // colour, and fillBackground puts black beneath it.
    if (preset.getStampBlendType() != BrushPreset::kGlowBrushBlend || !transparentOrWhite(rgba)) {
        m_paintParams.color = erases(preset) ? PaintColor{0.0f, 0.0f, 0.0f, 0.0f} : c;
    } else {
        m_paintParams.color = PaintColor{1.0f, 1.0f, 1.0f, 1.0f};
    }
}

// Black where the stroke would not show on white: erasers, white or transparent paint (a sharpen brush
// excepted, whose stroke is black), a glow brush given white. Smudging brushes get the checkerboard to
// move around, their dab a black ground.
void TpPreviewGenerator::fillBackground(BrushPreset& preset, bool dabMode) {
    const int32_t m = preset.getMediaType();
    const int32_t s = preset.getStampBlendType();
    const uint32_t rgba = TpBrushEditorServices::current().currentColor().toRGBA8();
    bool white = true;
    if (m == kPreviewBlurMedia || preset.isSmear() || s == BrushPreset::kSmudgeBlend || s == BrushPreset::kColorlessMarkerBlend) {
        if (dabMode) {
            white = false;
        } else {
            // Goes into the stroke image, not the target, so that the stroke has pixels to move.
            // It therefore has to follow clearStrokeImages and precede the stroke, while the
            // target itself gets plain white.
            paintCheckerboard();
        }
    } else if (s == BrushPreset::kGlowBrushBlend && transparentOrWhite(rgba)) {
        white = false;
    } else if ((s == BrushPreset::kEraserBlend || erases(preset) || transparentOrWhite(rgba)) &&
               m != kPreviewSharpenMedia) {
        white = false;
    }
    static constexpr uint8_t kWhite[4] = {255, 255, 255, 255};
    static constexpr uint8_t kBlack[4] = {0, 0, 0, 255};
    fillWhole(m_target.get(), white ? kWhite : kBlack);
}

void TpPreviewGenerator::paintCheckerboard() {
    PaintOps ops(m_strokeImage.get(), true);
    // Source factor one and destination factor zero make the tile replace what was there instead
    // of mixing with it.
    ops.set_blend_op(kFactorOne, kFactorZero);
    ilKVMemoryImg* tile = checkerboardTile();
    for (int32_t x = 0; x < m_width; x += kTile) {
        for (int32_t y = 0; y < m_height; y += kTile) {
            // Tiles at the right and bottom edges are cut to what is left: at width 100 the
            // columns start at 0, 40 and 80, and the last copies 20 pixels.
            ops.rect_copy(x, y, std::min(kTile, m_width - x), std::min(kTile, m_height - y), tile, 0, 0, nullptr, 1.0f,
                          1.0f);
        }
    }
}

// Returns true only when the brush uses paper and has an image for it; otherwise the parameters
// stay untouched. The wave preview calls this before its stroke, the dab preview after its dab,
// where the paper serves just as a mask.
bool TpPreviewGenerator::preparePaperTexture() {
    om::RefPtr<BrushTextureParameters> parameters = m_paintParams.getTextureParameters();
    if (!m_paintParams.usePaperTexture || !parameters || !parameters->getImage()) {
        return false;
    }
    m_textureGenerator->SetParameters(parameters);
    om::RefPtr<ilImage> paper = m_textureGenerator->GetTexture();
    m_paintParams.setTextureImage(paper);
    return true;
}

void TpPreviewGenerator::renderBrushPreview() {
    if (!m_target || m_busy) {
        return;
    }
    m_busy = true;
    clearStrokeImages();
    TpBrushEditorServices& services = TpBrushEditorServices::current();
    om::RefPtr<BrushPreset> preset = services.brushForCommand(services.currentBrushCommand());
    // Without a preset for the command, the target keeps its previous pixels.
    if (preset) {
        services.applyPresetToPaintParameters(preset.get(), m_paintParams, m_strokeSettings);
        setPreviewColour(*preset);
        fillBackground(*preset, false);
        preparePaperTexture();
        renderWaveStroke(*preset);
        om::RefPtr<BrushTextureParameters> texture = m_paintParams.getTextureParameters();
        // Only paper with mode zero takes the masking branch; with no paper, or any other mode,
        // the stroke is laid down as it stands.
        if (!m_paintParams.usePaperTexture || !texture || texture->getMode()) {
            blendOver(m_target.get(), m_strokeImage.get(), nullptr, kNormalBlendMode, 1.0f, m_width, m_height);
        } else {
            // The texture applies to the whole stroke at once: the stroke masked by it, then laid down.
            om::RefPtr<ilSmartImage> masked(new ilSmartImage(nullptr));
            om::RefPtr<ilImage> mask = m_paintParams.getTextureImage();
            // Masking goes into a separate image, so the target receives only the finished result.
            // The layer amount is the factor of this mode.
            blendOver(masked.get(), m_strokeImage.get(), mask.get(), kMaskMultiplyBlendMode, texture->getLayerAmount(),
                      m_width, m_height);
            blendOver(m_target.get(), masked.get(), nullptr, kNormalBlendMode, 1.0f, m_width, m_height);
        }
    }
    m_busy = false;
}

// Hands the current settings and parameters to the renderer, so callers make all their changes to
// both before this call.
void TpPreviewGenerator::beginStroke(bool withSecondImage) {
    const std::shared_ptr<npc::StampRenderer> stamps = m_renderer->getStampRenderer();
    m_renderer->setSettings(m_strokeSettings, &m_paintParams);
    stamps->setImages(om::RefPtr<ilImage>(m_strokeImage.get()),
                      withSecondImage ? om::RefPtr<ilImage>(m_secondImage.get()) : om::RefPtr<ilImage>());
    m_renderer->beginStroke(false);
}

void TpPreviewGenerator::endStroke() {
    // Flushing has to come first, while the images are still attached. Detaching them and the
    // source afterwards keeps a blur brush's source from carrying over into the next stroke.
    m_renderer->flush();
    const std::shared_ptr<npc::StampRenderer> stamps = m_renderer->getStampRenderer();
    stamps->setImages(om::RefPtr<ilImage>(), om::RefPtr<ilImage>());
    stamps->setSource(om::RefPtr<ilImage>(), om::RefPtr<ilImage>(), false, 0, 0);
}

void TpPreviewGenerator::renderWaveStroke(BrushPreset& preset) {
    const int32_t m = preset.getMediaType();
    if (m == kPreviewSharpenMedia) {
        renderSharpenStroke();
        return;
    }
    if (!m_strokeImage) {
        return;
    }
    if (m == kPreviewBlurMedia) {
        // Set before beginStroke, because both the choice of a second image and the renderer's
        // settings depend on the blend type.
        m_strokeSettings.stampBlendType = BrushPreset::kReplaceBlend;
    }
    beginStroke(m_paintParams.usesSecondImage(m_strokeSettings));

    BrushPreset::Range radius = preset.getRadius();
    BrushPreset::Range flow = preset.getFlow();
    const BrushPreset::Range opacity = preset.getStrokeOpacity();
    const BrushPreset::Range depth = preset.paperTextureDepth();
    float angle = preset.getAngle();
    const float squish = preset.getSquish();

    // Large brushes are shown scaled into the preview, their light-pressure size in proportion.
    const float cap = m == kPreviewSmearMedia ? 35.0f : 40.0f;
    if (m_strokeSettings.stampBlendType == BrushPreset::kColorlessMarkerBlend) {
        flow = {1.0f, 1.0f};
    }
    float maxR = std::max(0.1f, radius.maximum);
    // Both ends shrink by the same ratio: with a cap of 40, a range of 20 to 80 becomes 10 to 40.
    // The floor of 0.1 keeps both radii positive.
    if (maxR > cap) {
        radius.minimum *= cap / maxR;
        maxR = cap;
    }
    const float minR = std::max(0.1f, radius.minimum);

    if (m == kPreviewBlurMedia) {
        angle = 0.0f;
        float strength = 0.1f;
        preset.mediaStrength(strength);
        // Size and strength are enough to compare, because fillBackground gives every blur brush
        // the same checkerboard to blur.
        const bool reusable = m_blurImage && m_blurImage->getWidth() == m_width && m_blurImage->getHeight() == m_height &&
                              m_blurStrength == strength;
        if (!reusable) {
            if (!m_blurImage || m_blurImage->getWidth() != m_width || m_blurImage->getHeight() != m_height) {
                m_blurImage = newPreviewImage(m_width, m_height, 4);
            }
            // No points have been added yet, so the stroke image still holds the bare
            // checkerboard.
            blurStrokeImage(strength);
            m_blurStrength = strength;
        }
        m_renderer->getStampRenderer()->setSource(om::RefPtr<ilImage>(m_blurImage.get()), om::RefPtr<ilImage>(), true, 0,
                                                  0);
    } else {
        // Any brush that reaches this branch drops the cached blur, and the next blur brush
        // computes it afresh.
        m_blurImage = nullptr;
        m_blurStrength = 0.0f;
    }

    if (m_paintParams.smear) {
        // Two turns of the circle, 720 points, all at the largest radius and flow, drag the
        // checkerboard around.
        for (int pass = 0; pass < 2; ++pass) {
            for (const Sample& p : m_circlePoints) {
                m_renderer->addPointValues(p.x, p.y, maxR, flow.maximum, angle, 1.0f, squish, 1.0f, 1.0f);
            }
        }
    } else {
        const auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
        for (int32_t i = 0; i < m_width; ++i) {
            const Sample& w = m_wavePoints[size_t(i)];
            // Pressure blends each range from its minimum to its maximum. With radii 10 to 40 in a
            // 200 by 100 image, column 50 lands at y = 50 - 16 = 34 with radius 10 + 30 * 0.71,
            // about 31.
            const float p = std::clamp(w.pressure, 0.0f, 1.0f);
            m_renderer->addPointValues(float(i), float(m_height) * 0.5f - w.y, lerp(minR, maxR, p),
                                       lerp(flow.minimum, flow.maximum, p), angle, 1.0f, squish,
                                       lerp(opacity.minimum, opacity.maximum, p), lerp(depth.minimum, depth.maximum, p));
        }
    }
    endStroke();
}

// The sharpen brush has no look of its own on a blank preview: a plain black bar stands for it.
void TpPreviewGenerator::renderSharpenStroke() {
    // Replaces the preset's radii, flow and colour, so the bar looks the same for every sharpen
    // brush.
    m_paintParams.minimumRadius = 10.0f;
    m_paintParams.maximumRadius = 60.0f;
    m_paintParams.minimumFlow = 0.21f;
    m_paintParams.maximumFlow = 0.3f;
    m_paintParams.color = PaintColor{0.0f, 0.0f, 0.0f, 1.0f};
    beginStroke(true);
    // Leaves a margin at both ends: width 200 gives points from 55 to 149, and a width of 105 or
    // less gives none.
    for (int32_t x = 55; x < m_width - 50; ++x) {
        m_renderer->addPointValues(float(x), float(m_height / 2), 60.0f, 0.3f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    endStroke();
}

// The stroke image blurred by the brush's strength into the blur image; the blur brush paints from it.
void TpPreviewGenerator::blurStrokeImage(float strength) {
    ConvolutionKernel kernel(-1.0f, strength, 1.0f / 3.0f);
    // Half the kernel is added on every side, so that pixels at the edge have neighbours to
    // average. A kernel of size 7 gives r = 3 and turns 100 by 60 into 106 by 66; the last copy
    // takes only the inner part, from (r, r).
    const int32_t r = kernel.getSize() / 2;
    om::RefPtr<ilConvolutionImg> work(
        new ilConvolutionImg(m_width + 2 * r, m_height + 2 * r, 1, 4, ilUChar, ilInterleaved));
    if (work->validate() != 0) {
        return;
    }
    work->copyTile(0, 0, 0, m_width + 2 * r, m_height + 2 * r, 1, m_strokeImage.get(), -r, -r, 0, nullptr, 1);
    work->convolve(kernel);
    work->copyTile(r, r, 0, m_width, m_height, 1, m_blurImage.get(), 0, 0, 0, nullptr, 0);
}

void TpPreviewGenerator::renderDabPreview(int32_t brushCommand) {
    if (!m_target || m_busy) {
        return;
    }
    m_busy = true;
    clearStrokeImages();
    TpBrushEditorServices& services = TpBrushEditorServices::current();
    om::RefPtr<BrushPreset> preset = services.brushForCommand(brushCommand);
    if (preset) {
        services.applyPresetToPaintParameters(preset.get(), m_paintParams, m_strokeSettings);
        const float r = fitRadius(m_width, m_height);
        // Equal limits override the preset's own size, so every brush's dab fits the image.
        m_paintParams.minimumRadius = r;
        m_paintParams.maximumRadius = r;
        setPreviewColour(*preset);
        fillBackground(*preset, true);
        renderDab(*preset, m_width / 2, m_height / 2);
        om::RefPtr<ilImage> mask;
        // The paper is prepared after the dab is drawn and masks the finished dab in the blend
        // below; without paper the mask stays null and the dab is blended whole.
        if (preparePaperTexture()) {
            mask = m_paintParams.getTextureImage();
        }
        blendOver(m_target.get(), m_strokeImage.get(), mask.get(), kNormalBlendMode, 1.0f, m_width, m_height);
    }
    m_busy = false;
}

void TpPreviewGenerator::renderDab(BrushPreset& preset, int32_t x, int32_t y) {
    const float r = fitRadius(m_width, m_height);
    const int32_t m = preset.getMediaType();
    const int32_t s = preset.getStampBlendType();
    // Brushes that only move paint show their tip as a plain white dab.
    if (m == kPreviewBlurMedia || m == kPreviewSharpenMedia || preset.isSmear() || s == BrushPreset::kSmudgeBlend ||
        s == BrushPreset::kColorlessMarkerBlend) {
        // These changes must precede beginStroke, which passes them on. The background was already
        // chosen from the preset itself and isn't affected.
        m_strokeSettings.stampBlendType = BrushPreset::kNormalBlend;
        m_paintParams.smear = false;
        m_paintParams.color = PaintColor{1.0f, 1.0f, 1.0f, 1.0f};
    }
    // Paper reaches the dab as the mask of the final blend in renderDabPreview, so the per-tip
    // setting is switched off before the stroke begins.
    if (m_paintParams.usePaperTexture) {
        if (om::RefPtr<BrushTextureParameters> texture = m_paintParams.getTextureParameters()) {
            texture->setEachTip(false);
        }
    }
    beginStroke(true);
    // Drawn somewhat smaller than the fitted radius: in a 100 by 60 image 20.21 becomes about
    // 14.97. Angle and squish still come from the preset, so the tip keeps its shape.
    m_renderer->drawDabAtValues(float(x), float(y), r * 100.0f / 135.0f, 1.0f, preset.getAngle(), 1.0f,
                                preset.getSquish(), 1.0f, 1.0f);
    endStroke();
}
