// A preset as the paint parameters and stroke settings of a stroke, and back (legacy presets and custom
// brushes stored paint parameters).

#include <algorithm>

#include "BrushRendering/PaintParams.h"
#include "BrushRendering/StrokeSettings.h"
#include "Brushes/Presets/BrushPreset.h"

namespace {

float brushPresetPaintClampTo(float v, float lo, float hi) {
    return std::min(std::max(v, lo), hi);
}

}  // namespace

// Copies most fields directly and goes through getters where a value needs a clamp or a lookup. It
// cannot be const: the parameter getters may create the preset's media parameter set on first use.
void BrushPreset::applyToPaint(PaintParams& paint, StrokeSettings& stroke) {
    const Fields& f = m_fields;
    paint.minimumRadius = getRadius().minimum;
    paint.maximumRadius = f.maximumRadius;
    paint.minimumFlow = getFlow().minimum;
    paint.maximumFlow = f.maximumFlow;
    paint.useHardnessEdge = getUseHardnessEdge();
    paint.hardness = f.hardness;
    paint.smear = isSmear();
    // Pastel keeps its pick-up in the persistence; the other material blends in the strength.
    paint.strength = 0.01f;
    if (f.stampBlendType == kPastelBlend) {
        getPersistence(paint.strength);
    } else {
        getStrength(paint.strength);
    }
    paint.blending = 0.0f;
    // The getter writes its argument even when it finds nothing, so this ends as the media value,
    // the stored value, the blend's default or the fallback, in that order.
    getBlending(paint.blending);
    paint.dilution = 0.0f;
    getDilution(paint.dilution);

    stroke.spacing = f.spacingBias;
    stroke.spacingNoise = f.spacingNoise;
    stroke.rotationJitter = f.rotationJitter;
    stroke.flowJitter = f.flowJitter;
    stroke.strokeOpacityJitter = f.strokeOpacityJitter;
    stroke.radiusJitter = f.radiusJitter;
    stroke.maximumRadius = f.maximumRadius;
    stroke.minimumStrokeOpacity = f.minimumStrokeOpacity;
    stroke.maximumStrokeOpacity = f.maximumStrokeOpacity;
    stroke.useStrokeTimer = f.useStrokeTimer;
    stroke.strokeTimerInterval = f.useStrokeTimer ? 10 : 0;
    // A brush that builds up while the pen rests starts drier.
    paint.wetness = f.useStrokeTimer ? 0.6f : 1.0f;
    // Read into a local because getWetness writes its 0.01 fallback even when it returns false.
    // With the timer on, stamp blend type 0 and no value anywhere, the paint keeps 0.6; with stamp
    // blend type 1 the default 1.0 replaces it.
    float wetness = 0.0f;
    if (getWetness(wetness)) {
        paint.wetness = wetness;
    }
    stroke.interpolate = 1;
    stroke.markerMode = isMarkerBlend();
    // Only the value 1 turns rotation on; takeFromPaint writes back just 1 or 0.
    stroke.rotateToStroke = f.rotateToStroke == 1;
    stroke.scaleSaturation = f.scaleSaturation;
    stroke.stampBlendType = f.stampBlendType;
    // The single stroke opacity travels in subImageOpacity, apart from the minimum and maximum
    // pair above; takeFromPaint reverses the same mapping.
    stroke.strokeOpacity = f.subImageOpacity;
    stroke.strokeBlendMode = f.strokeBlendMode;
    stroke.autoCleanStrokeTip = f.autoCleanStrokeTip;
    stroke.tiltFactor = effectiveTiltFactor();
    paint.usePaperTexture = f.usePaperTexture;

    // Read again after installing a fresh object, so the settings below go to the object the paint
    // itself hands out.
    om::RefPtr<BrushTextureParameters> texture = paint.getTextureParameters();
    if (!texture) {
        om::RefPtr<BrushTextureParameters> fresh(new BrushTextureParameters());
        paint.setTextureParameters(fresh);
        texture = paint.getTextureParameters();
    }
    int32_t kind = 0;
    // The lookup requires kind, but nothing here uses the result it leaves there.
    om::RefPtr<ilImage> image = findPaperTextureImage(kind, true);
    if (image) {
        // Without an image the texture keeps what it had.
        texture->setImage(image);
        texture->setScale(m_fields.paperTextureScale);
        texture->setEachTip(m_fields.isPaperTextureEachTip);
        texture->setInvert(m_fields.isPaperTextureInvert);
        texture->setBrightness(m_fields.paperTextureBrightness);
        texture->setContrast(m_fields.paperTextureContrast);
        texture->setOffsetJitter(m_fields.isPaperTextureOffsetJitter);
        texture->setMaximumDepth(m_fields.maximumPaperTextureDepth);
        texture->setMinimumDepth(m_fields.minimumPaperTextureDepth);
    }
}

// The media type must already be set, as the eraser test below reads it and no paint value
// supplies it.
void BrushPreset::takeFromPaint(const PaintParams& paint, const StrokeSettings& stroke) {
    Fields& f = m_fields;
    // Stored as given, while the maximum is clamped at once; getRadius clamps the minimum on each
    // read. The flow and stroke opacity pairs work the same way.
    f.minimumRadius = paint.minimumRadius;
    f.maximumRadius =
        brushPresetPaintClampTo(paint.maximumRadius, f.minimumRadiusRange, f.maximumRadiusRange);
    f.minimumFlow = paint.minimumFlow;
    f.maximumFlow = brushPresetPaintClampTo(paint.maximumFlow, f.minimumFlowRange, f.maximumFlowRange);
    // Stroke opacity has no range of its own and shares the flow range.
    f.minimumStrokeOpacity = stroke.minimumStrokeOpacity;
    f.maximumStrokeOpacity =
        brushPresetPaintClampTo(stroke.maximumStrokeOpacity, f.minimumFlowRange, f.maximumFlowRange);

    f.spacingBias = stroke.spacing;
    f.spacingNoise = stroke.spacingNoise;
    f.rotationJitter = stroke.rotationJitter;
    f.strokeOpacityJitter = stroke.strokeOpacityJitter;
    f.flowJitter = stroke.flowJitter;
    f.radiusJitter = stroke.radiusJitter;
    f.useStrokeTimer = stroke.useStrokeTimer;
    f.rotateToStroke = stroke.rotateToStroke ? 1 : 0;
    f.scaleSaturation = stroke.scaleSaturation;
    f.autoCleanStrokeTip = stroke.autoCleanStrokeTip;

    int32_t stampBlend = stroke.stampBlendType;
    // Marker mode wins over an eraser media type, and either one replaces the blend type found in
    // the stroke.
    if (stroke.markerMode) {
        stampBlend = kMarkerBlend;
    } else if (f.mediaType == kEraser || f.mediaType == kSoftEraser) {
        stampBlend = kEraserBlend;
    }
    // Must come before the parameter setters below: they drop a value the current blend does not
    // use, and the pastel test reads the type stored here. It may also reset the stroke blend mode
    // to 0 and lower texture type 2 to 1.
    setStampBlendType(stampBlend, stroke.strokeBlendMode);

    // The stroke may carry a factor that effectiveTiltFactor reduced below 1, for instance for a
    // very large radius; the stored factor never goes below 1.
    f.tiltFactor = std::max(stroke.tiltFactor, 1.0f);
    f.hardness = brushPresetPaintClampTo(paint.hardness, 0.0f, 1.0f);
    f.subImageOpacity = brushPresetPaintClampTo(stroke.strokeOpacity, f.minimumFlowRange, f.maximumFlowRange);

    setWetness(paint.wetness, false);
    setBlending(paint.blending, false);
    // Mirrors applyToPaint: for pastel the paint's strength slot carries the persistence.
    if (f.stampBlendType == kPastelBlend) {
        setPersistence(paint.strength, false);
    } else {
        setStrength(paint.strength, false);
    }
    setDilution(paint.dilution, false);

    f.useHardnessEdge = paint.useHardnessEdge;
    f.usePaperTexture = paint.usePaperTexture;
    // Takes the settings only. The texture's name is not read from the paint, so f.paperTexture
    // stays as it was.
    if (const BrushTextureParameters* texture = paint.getTextureParameters().get()) {
        f.isPaperTextureEachTip = texture->getEachTip();
        f.isPaperTextureInvert = texture->getInvert();
        f.paperTextureScale = texture->getScale();
        f.paperTextureBrightness = texture->getBrightness();
        f.paperTextureContrast = texture->getContrast();
        f.paperTextureBlendMode = texture->getBlendMode();
        f.minimumPaperTextureDepth = texture->getMinimumDepth();
        f.maximumPaperTextureDepth = texture->getMaximumDepth();
        f.paperTextureDepthJitter = texture->getDepthJitter();
        f.isPaperTextureOffsetJitter = texture->getOffsetJitter();
    } else {
        // A default-constructed Fields supplies the values, so they follow the field initialisers
        // without being repeated here.
        const Fields defaults;
        f.isPaperTextureEachTip = defaults.isPaperTextureEachTip;
        f.isPaperTextureInvert = defaults.isPaperTextureInvert;
        f.paperTextureScale = defaults.paperTextureScale;
        f.paperTextureBrightness = defaults.paperTextureBrightness;
        f.paperTextureContrast = defaults.paperTextureContrast;
        f.paperTextureBlendMode = defaults.paperTextureBlendMode;
        f.minimumPaperTextureDepth = defaults.minimumPaperTextureDepth;
        f.maximumPaperTextureDepth = defaults.maximumPaperTextureDepth;
        f.paperTextureDepthJitter = defaults.paperTextureDepthJitter;
        f.isPaperTextureOffsetJitter = defaults.isPaperTextureOffsetJitter;
        // Overrides the flag copied from the paint above, since there are no texture settings to
        // go with it.
        f.usePaperTexture = false;
        f.paperTexture = u"Designer 1";
    }
}
