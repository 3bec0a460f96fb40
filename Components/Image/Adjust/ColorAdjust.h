#pragma once
// The value record that describes one colour adjustment (brightness/contrast, saturation and value per
// tonal range, colour balance, colour ranges, hue/saturation/lightness, invert), and the colour-model
// helpers the adjustments share. Channels are floats in 0..255 unless stated.

#include <cstdint>

class ColorAdjustParm {
public:
    enum Kind : int32_t {
        kTonalBrightnessContrast = 0,
        kTonalSaturationValue = 1,
        kColorBalance = 2,
        kColorRangeReplace = 3,
        kColorRangeMask = 4,
        kHueSaturationLightness = 5,
        kInvert = 6,
        kNone = 7,
    };
    // Tonal index of the per-range arrays and of the balance rows.
    enum Range : int32_t { kHighlights = 0, kMidtones = 1, kShadows = 2, kAllRanges = 3 };
    // Primary order of the balance weights.
    enum Primary : int32_t { kRed = 0, kYellow = 1, kGreen = 2, kCyan = 3, kBlue = 4, kMagenta = 5 };

    ColorAdjustParm() = default;
    ColorAdjustParm(const ColorAdjustParm&) = default;
    ColorAdjustParm& operator=(const ColorAdjustParm&) = default;
    virtual ~ColorAdjustParm() = default;

    // None of the setters validates its arguments; out-of-range indices change nothing.
    void setType(int32_t kind) { type = kind; }
    void setHslMode(int32_t mode) { hslMode = mode; }
    void setApplyHueToGray(bool on) { applyHueToGray = on; }
    // Adds the deltas to one tonal range, or to all three for kAllRanges.
    void addBrightnessContrast(int32_t range, float brightnessDelta, float contrastDelta);
    void addSaturationValue(int32_t range, float saturationDelta, float valueDelta);
    // Scales the row's six weights by (1 - amount), then adds amount to the primary's weight.
    void addBalanceColor(int32_t range, int32_t primary, float amount);
    void setHueSaturationLightness(bool rangeModel, float hue0, float hue1, float saturation0, float saturation1,
                                   float lightness0, float lightness1);
    // Trapezoids are four ascending points each (source then target), for hue, saturation and value.
    void setColorRanges(bool rangeModel, bool maskOnly, bool hueOn, const float* hueSrc, const float* hueDst,
                        bool saturationOn, const float* saturationSrc, const float* saturationDst, bool valueOn,
                        const float* valueSrc, const float* valueDst);

    int32_t type = kNone;
    int32_t hslMode = 2;
    float colorizeAmount = 0.0f;
    float hue[2] = {180.0f, 180.0f};
    float saturation[2] = {0.0f, 0.0f};
    float lightness[2] = {0.0f, 0.0f};
    float brightness[3] = {1.0f, 1.0f, 1.0f};
    float contrast[3] = {1.0f, 1.0f, 1.0f};
    float saturationScale[3] = {1.0f, 1.0f, 1.0f};
    float valueScale[3] = {1.0f, 1.0f, 1.0f};
    float balance[3][6] = {};
    bool applyHueToGray = false;
    float hueSource[4] = {0.4f, 0.45f, 0.55f, 0.6f};
    float hueTarget[4] = {0.4f, 0.45f, 0.55f, 0.6f};
    float saturationSource[4] = {0.4f, 0.45f, 0.55f, 0.6f};
    float saturationTarget[4] = {0.4f, 0.45f, 0.55f, 0.6f};
    float valueSource[4] = {0.4f, 0.45f, 0.55f, 0.6f};
    float valueTarget[4] = {0.4f, 0.45f, 0.55f, 0.6f};
    bool hueRangeOn = true;
    bool saturationRangeOn = false;
    bool valueRangeOn = false;
    bool rangeModelHsv = true;
};

// h in degrees 0..360, s in 0..1, v in 0..255. A grey input has no hue: it answers the hue of the previous
// call on this thread (0 before the first) and leaves that memory as it is.
void adjRgbToHsv(float r, float g, float b, float& h, float& s, float& v);
void adjHsvToRgb(float h, float s, float v, float& r, float& g, float& b);
// h in degrees, s in 0..1, l in 0..255; grey inputs answer this function's own previous hue.
void adjRgbToHls(float r, float g, float b, float& h, float& s, float& l);
void adjHlsToRgb(float h, float s, float l, float& r, float& g, float& b);
// Weights of highlights, midtones and shadows by luminance; they add up to 1.
void adjTonalWeights(float r, float g, float b, float& highlights, float& midtones, float& shadows);
// Red, yellow, green, cyan, blue, magenta for 0..5; other indices leave the output untouched.
void adjPrimaryColor(int32_t index, float& r, float& g, float& b);

// Piecewise-linear remap of x from the source trapezoid s onto the target trapezoid t. sInv holds the
// reciprocal widths of the three source segments (0 for an empty one) and tWidth the target widths, both
// formed once by the caller (adjRangeSegments). weight is the membership of x in the source range.
float adjRangeRemap(float x, const float* s, const float* sInv, const float* t, const float* tWidth, float& weight);
void adjRangeSegments(const float* s, const float* t, float* sInv, float* tWidth);
// True when every enabled test passes and at least one is enabled; a hue range may run past 360 degrees.
bool adjInColorRange(bool hueOn, bool saturationOn, bool valueOn, float h, float s, float v, const float* hueSrc,
                     const float* saturationSrc, const float* valueSrc);
// The HLS selection is not provided: it never selects, and reports weight 0 when no test is enabled.
bool adjInColorRangeHls(bool hueOn, bool saturationOn, bool valueOn, float& weight);

// 32-bit pixels (red in the low byte, then green, blue, alpha) to grey bytes with the fixed weights 77, 151
// and 28 / 256; a pixel of four 255 bytes gives 255.
void rgbaToGray(const uint32_t* pixels, uint8_t* out, int32_t count);
