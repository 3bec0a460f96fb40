#pragma once
// How the current brush paints: colour, the stamp's falloff profile and hardness, the paint sources,
// the paper texture, the clone settings, the radius and flow ranges and the material parameters of
// the stamp blend types. A value record; copies share the four counted objects it refers to.

#include <cstdint>

#include "Base/ReferenceCount.h"
#include "BrushRendering/StrokeSettings.h"
#include "CurveKernel/Walkers/Profile.h"
#include "Image/Base/Image.h"
#include "PaintSource/ImagePaintObj.h"
#include "Base/PaintColor.h"

// The paper texture: its image, scale, tone and depth range, offset jitter.
class BrushTextureParameters : public om::ReferenceCount {
public:
    BrushTextureParameters() = default;
    BrushTextureParameters(const BrushTextureParameters&) = default;
    BrushTextureParameters& operator=(const BrushTextureParameters&) = default;
    ~BrushTextureParameters() override = default;

    om::RefPtr<ilImage> getImage() const { return m_image; }
    int32_t getOffsetX() const { return m_offsetX; }
    int32_t getOffsetY() const { return m_offsetY; }
    float getScale() const { return m_scale; }
    float getBrightness() const { return m_brightness; }
    float getContrast() const { return m_contrast; }
    int32_t getBlendMode() const { return m_blendMode; }
    float getMaximumDepth() const { return m_maximumDepth; }
    float getMinimumDepth() const { return m_minimumDepth; }
    float getDepthJitter() const { return m_depthJitter; }
    bool getEachTip() const { return m_eachTip; }
    bool getInvert() const { return m_invert; }
    bool getOffsetJitter() const { return m_offsetJitter; }
    bool getChanged() const { return m_changed; }
    float getEffectiveScaleX() const { return m_effectiveScaleX; }
    float getEffectiveScaleY() const { return m_effectiveScaleY; }
    bool getMode() const { return m_eachTip; }
    float getLayerAmount() const { return m_maximumDepth; }

    // Takes over the caller's reference (its holder is emptied). A new image recomputes the effective
    // scale and marks the texture changed.
    void setImage(om::RefPtr<ilImage>& image);
    // Setters that mark the texture changed when the value differs.
    void setScale(float s);
    void setInvert(bool on);
    void setBrightness(float v);
    void setContrast(float v);
    void setBlendMode(int32_t m);
    // Setters that only store.
    void setEachTip(bool on) { m_eachTip = on; }
    void setMaximumDepth(float v) { m_maximumDepth = v; }
    void setMinimumDepth(float v) { m_minimumDepth = v; }
    void setDepthJitter(float v) { m_depthJitter = v; }
    void setChanged(bool on) { m_changed = on; }
    // Switching it off puts the offsets back to 0.
    void setOffsetJitter(bool on);
    // With offset jitter: draws a new offset within the scaled texture (x first) and answers it;
    // otherwise nothing changes.
    void nextOffset(int32_t* x, int32_t* y);

private:
    // The scale rounded so that the scaled texture is a whole number of pixels. Without an image (or an
    // empty one) the previous values stay.
    void updateEffectiveScale();

    om::RefPtr<ilImage> m_image;
    int32_t m_offsetX = 0;
    int32_t m_offsetY = 0;
    float m_scale = 1.0f;
    float m_brightness = 0.0f;
    float m_contrast = 0.0f;
    int32_t m_blendMode = 1;
    float m_maximumDepth = 1.0f;
    float m_minimumDepth = 1.0f;
    float m_depthJitter = 0.0f;
    bool m_eachTip = true;
    bool m_invert = false;
    bool m_offsetJitter = false;
    bool m_changed = true;
    float m_effectiveScaleX = 1.0f;
    float m_effectiveScaleY = 1.0f;
};

// A falloff description: a built-in profile by number, or (number 255) the description itself.
struct StampProfile {
    static constexpr uint32_t kOwnDescription = 255;
    static constexpr int kValueCount = 62;

    uint32_t profileId = kOwnDescription;
    int32_t profileCount = 0;
    int32_t profileKind = 0;  // 0 polynomial, 1 solid, 2 spline, 3 piecewise linear
    float profileValues[kValueCount] = {};
};

struct PaintParams {
    PaintColor color;  // not premultiplied
    bool auxFlag = false;
    StampProfile stampProfile;
    float hardness = 0.0f;
    bool useHardnessEdge = true;
    bool usePaperTexture = false;
    om::RefPtr<ImagePaintObj> paintSource;
    om::RefPtr<ImagePaintObj> secondaryPaintSource;
    om::RefPtr<BrushTextureParameters> textureParameters;
    om::RefPtr<ilImage> textureImage;
    float cloneOffsetX = 0.0f;
    float cloneOffsetY = 0.0f;
    int64_t cloneLayerId = -1;
    bool cloneFromLayer = false;
    bool smear = false;
    float minimumRadius = 0.0f;
    float maximumRadius = 0.0f;
    float minimumFlow = 0.0f;
    float maximumFlow = 0.0f;
    float wetness = 0.0f;
    float strength = 0.0f;
    float blending = 0.0f;
    float dilution = 0.0f;

    void setPaintSource(ImagePaintObj* source) { paintSource = source; }
    void setSecondaryPaintSource(ImagePaintObj* source) { secondaryPaintSource = source; }
    om::RefPtr<BrushTextureParameters> getTextureParameters() const { return textureParameters; }
    om::RefPtr<ilImage> getTextureImage() const { return textureImage; }
    // Take over the caller's reference (its holder is emptied) and release the old one.
    void setTextureParameters(om::RefPtr<BrushTextureParameters>& parameters);
    void setTextureImage(om::RefPtr<ilImage>& image);

    // Any colour component differs (exact float comparison; NaN differs).
    bool colorDiffers(const PaintParams& other) const;
    // The fields that change a rendered shape: clone offsets and source, smear, the radius range and
    // the stamp profile with its hardness.
    bool strokeDiffers(const PaintParams& other) const;
    // hardness for an own description, else the built-in profile's hardness.
    float effectiveHardness() const;
    // Whether the stamps of a stroke with these settings also draw into a second image (the 16-bit
    // low-byte plane): for the stamp blend types 0-4, 6 and 9, and for the eraser when soft (effective
    // hardness below 0.75) or at a low flow.
    bool usesSecondImage(const StrokeSettings& settings) const;
};

// The hardness of built-in profile id: 0.28 for 0 and 1, 0.75 for 2 and 3, 0.88 for 4, 1 for 8, else 0.
float profileHardness(uint32_t id);
// The built-in profile standing for hardness h: 0, 2, 4 or 8.
int hardnessProfile(float h);
// The built-in description n (0..254; the table is filled on first use); an empty one outside.
const StampProfile& builtinStampProfile(uint32_t n);
// A new profile function from the block (its own description for id 255, else the built-in one); x is
// the brush's mean radius. None for an unknown kind or a count beyond the kind's limit.
om::RefPtr<GenericFunction> makeStampProfile(const StampProfile& block, float x);
