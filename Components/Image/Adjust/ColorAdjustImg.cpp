/*
 * Applies one ColorAdjustParm to a four-channel byte image in place. ilColorAdjustImg::adjust
 * checks the image, obtains an HSV analysis for the kinds up to the range mask, and hands the
 * pixels to one function per kind. Those functions return false when they find nothing to change;
 * otherwise walkRows unpacks each pixel to straight colour, runs the kind's lambda and writes
 * finished rows into a separate result image. Only a true answer copies that result back, so the
 * source pixels stay unchanged during the walk. The analysis is reference counted and can live in
 * a caller's cache slot between calls.
 */
#include "Image/Adjust/ColorAdjustImg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Image/Adjust/ColorAdjust.h"
#include "Image/Smart/SmartImage.h"

namespace {

constexpr float kInv255 = 0.003921569f;

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float clamp255(float v) { return clampf(v, 0.0f, 255.0f); }

uint32_t toByte(float v) {
    // Written as a negation so that NaN also becomes 0 instead of reaching the cast.
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<uint32_t>(v);  // truncation toward zero
}

// Straight colour back to a premultiplied pixel with the original alpha.
uint32_t packPremultiplied(float r, float g, float b, uint32_t a) {
    const float f = static_cast<float>(a) * kInv255;
    return toByte(r * f) | (toByte(g * f) << 8) | (toByte(b * f) << 16) | (a << 24);
}

uint32_t packOpaque(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16) | 0xFF000000u; }

struct Straight {
    float r, g, b;
    uint32_t a;
};

Straight unpack(uint32_t p) {
    Straight s;
    s.a = p >> 24;
    // Fully transparent pixels get factor 0, which avoids the division and yields black. A byte
    // above its alpha gives more than 255 here and is not clamped at this point: 200 at alpha 100
    // is 510.
    const float f = s.a != 0 ? 255.0f / static_cast<float>(s.a) : 0.0f;
    s.r = static_cast<float>(p & 0xFF) * f;
    s.g = static_cast<float>((p >> 8) & 0xFF) * f;
    s.b = static_cast<float>((p >> 16) & 0xFF) * f;
    return s;
}

// Runs before adjHsvToRgb because a hue outside 0..360 can leave that function's outputs
// unwritten, and the callers pass uninitialised variables.
void clampHsv(float& h, float& s, float& v) {
    h = clampf(h, 0.0f, 360.0f);
    s = clampf(s, 0.0f, 1.0f);
    v = clamp255(v);
}

void hsvToClampedRgb(float h, float s, float v, float& r, float& g, float& b) {
    adjHsvToRgb(h, s, v, r, g, b);
    r = clamp255(r);
    g = clamp255(g);
    b = clamp255(b);
}

void hlsToClampedRgb(float h, float s, float l, float& r, float& g, float& b) {
    adjHlsToRgb(h, s, l, r, g, b);
    r = clamp255(r);
    g = clamp255(g);
    b = clamp255(b);
}

// Corrects by one turn only: 480 becomes 120, but 800 becomes 440.
float wrapOnce(float h) {
    if (h >= 360.0f) return h - 360.0f;
    if (h < 0.0f) return h + 360.0f;
    return h;
}

float applyLightness(float c, float l) { return l < 0.0f ? c * (1.0f + l) : c + (255.0f - c) * l; }

// The row walk shared by every kind: source row, optional analysis row, output row written into the
// result. pixel(straight, hsva or null, source word) answers the output word.
template <class PixelFn>
void walkRows(const uint32_t* pixels, int32_t width, int32_t height, ColorAdjustAnalysis* analysis,
              ilSmartImage* result, PixelFn&& pixel) {
    std::vector<uint32_t> out(static_cast<size_t>(width));
    std::vector<float> hsv(analysis != nullptr ? static_cast<size_t>(width) * 4 : 0);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* row = pixels + static_cast<int64_t>(y) * width;
        // A row the analysis cannot deliver counts as hue, saturation and value 0.
        if (analysis != nullptr && !analysis->readRow(y, hsv.data())) std::fill(hsv.begin(), hsv.end(), 0.0f);
        for (int32_t x = 0; x < width; ++x) {
            const float* h = analysis != nullptr ? hsv.data() + 4 * x : nullptr;
            out[x] = pixel(unpack(row[x]), h, row[x]);
        }
        result->setTile(0, y, 0, width, 1, 1, out.data(), 0, y, 0, width, 1, 1, nullptr);
    }
}

bool allEqual(const float* values, int n, float v) {
    for (int i = 0; i < n; ++i)
        if (values[i] != v) return false;
    return true;
}

bool tonalBrightnessContrast(const ColorAdjustParm& p, const uint32_t* px, int32_t w, int32_t h, ilSmartImage* result) {
    if (allEqual(p.brightness, 3, 1.0f) && allEqual(p.contrast, 3, 1.0f)) return false;
    float offset[3];
    for (int k = 0; k < 3; ++k) {
        const float d = p.brightness[k] - 1.0f;
        // The offset grows with the square of the distance from 1, and the sign is put back
        // afterwards: 1.2 gives 5.1, 0.8 gives -5.1 and 2.0 gives 127.5.
        offset[k] = 127.5f * d * d;
        if (p.brightness[k] < 1.0f) offset[k] = -offset[k];
    }
    const float K = (0.25f * p.contrast[0] + 0.5f * p.contrast[1] + 0.25f * p.contrast[2]) * 255.0f;
    // C pins value 128 in place, as 128 / 255 is about 0.50196. With all contrasts at 1.2, K is
    // 306 and C is -25.6, so value 200 goes to 214.4; with contrasts of 1 the line leaves values
    // practically as they are.
    const float C = 128.0f - K * 0.50196081f;
    walkRows(px, w, h, nullptr, result, [&](const Straight& c, const float*, uint32_t word) -> uint32_t {
        if (c.a == 0) return word;
        float hi, mid, lo, hue, sat, val;
        adjTonalWeights(c.r, c.g, c.b, hi, mid, lo);
        adjRgbToHsv(c.r, c.g, c.b, hue, sat, val);
        // Saturation uses the contrast of the pixel's own tones, whereas value follows one line
        // for the whole image.
        sat *= p.contrast[0] * hi + p.contrast[1] * mid + p.contrast[2] * lo;
        val = val * kInv255 * K + C;
        clampHsv(hue, sat, val);
        float r, g, b;
        hsvToClampedRgb(hue, sat, val, r, g, b);
        const float o = offset[0] * hi + offset[1] * mid + offset[2] * lo;
        return packPremultiplied(clamp255(r + o), clamp255(g + o), clamp255(b + o), c.a);
    });
    return true;
}

bool tonalSaturationValue(const ColorAdjustParm& p, const uint32_t* px, int32_t w, int32_t h,
                          ColorAdjustAnalysis* analysis, ilSmartImage* result) {
    if (allEqual(p.saturationScale, 3, 1.0f) && allEqual(p.valueScale, 3, 1.0f)) return false;
    // hsva is read without a null test, so this kind needs an analysis. The tonal weights come
    // from the current pixel, the HSV values from the analysis.
    walkRows(px, w, h, analysis, result, [&](const Straight& c, const float* hsva, uint32_t word) -> uint32_t {
        if (c.a == 0) return word;
        float hi, mid, lo;
        adjTonalWeights(c.r, c.g, c.b, hi, mid, lo);
        float hue = hsva[0];
        float sat = hsva[1] * (p.saturationScale[0] * hi + p.saturationScale[1] * mid + p.saturationScale[2] * lo);
        float val = hsva[2] * (p.valueScale[0] * hi + p.valueScale[1] * mid + p.valueScale[2] * lo);
        clampHsv(hue, sat, val);
        float r, g, b;
        hsvToClampedRgb(hue, sat, val, r, g, b);
        return packPremultiplied(r, g, b, c.a);
    });
    return true;
}

bool colorBalance(const ColorAdjustParm& p, const uint32_t* px, int32_t w, int32_t h, ColorAdjustAnalysis* analysis,
                  ilSmartImage* result) {
    float total = 0.0f;
    for (const auto& row : p.balance)
        for (float v : row) total += v;
    if (total == 0.0f) return false;
    float rowHue[3], rowWeight[3];
    for (int k = 0; k < 3; ++k) {
        float sum[3] = {0, 0, 0};
        rowWeight[k] = 0.0f;
        for (int j = 0; j < 6; ++j) {
            float r = 0, g = 0, b = 0;
            adjPrimaryColor(j, r, g, b);
            sum[0] += p.balance[k][j] * r;
            sum[1] += p.balance[k][j] * g;
            sum[2] += p.balance[k][j] * b;
            rowWeight[k] += p.balance[k][j];
        }
        float hue, s, v;
        // The row's hue is that of its mixed primaries: red 0.5 and yellow 0.5 sum to (255, 127.5,
        // 0), hue 30. An empty row sums to black and so takes the last hue seen on this thread,
        // which makes the order of the rows count.
        adjRgbToHsv(clamp255(sum[0]), clamp255(sum[1]), clamp255(sum[2]), hue, s, v);
        rowHue[k] = clampf(hue, 0.0f, 360.0f);
    }
    walkRows(px, w, h, analysis, result, [&](const Straight& c, const float* hsva, uint32_t word) -> uint32_t {
        if (c.a == 0) return word;
        float hi, mid, lo;
        adjTonalWeights(c.r, c.g, c.b, hi, mid, lo);
        float sat = hsva[1], val = hsva[2];
        // A plain weighted mean of the three hues: no wrap-around.
        float hue = rowHue[0] * hi + rowHue[1] * mid + rowHue[2] * lo;
        // Greyish pixels are lifted so that the tint shows: saturation 0.1 and value 20 become 0.5
        // and 75. Value is raised only when saturation was low.
        if (p.applyHueToGray && sat < 0.5f) {
            sat = 0.5f;
            if (val < 75.0f) val = 75.0f;
        }
        clampHsv(hue, sat, val);
        float tr, tg, tb;
        hsvToClampedRgb(hue, sat, val, tr, tg, tb);
        const float wgt = rowWeight[0] * hi + rowWeight[1] * mid + rowWeight[2] * lo;
        return packPremultiplied((tr - c.r) * wgt + c.r, (tg - c.g) * wgt + c.g, (tb - c.b) * wgt + c.b, c.a);
    });
    return true;
}

// A source and a target range in the units of the pixels, with the segment widths adjRangeRemap
// needs, worked out once before the walk.
struct Trapezoid {
    float src[4], dst[4], srcInv[3], dstWidth[3];
};

Trapezoid prepare(const float* src, const float* dst, float scale, bool hue) {
    Trapezoid t;
    for (int i = 0; i < 4; ++i) {
        t.src[i] = src[i] * scale;
        t.dst[i] = dst[i] * scale;
    }
    if (hue) {
        // Unrolls a hue range that crosses 0 degrees so that its points ascend: 342, 353, 11, 22
        // become 342, 353, 371, 382. Point 0 is the reference and does not move; source and target
        // unroll independently.
        for (int i = 1; i < 4; ++i) {
            if (t.src[i] < t.src[0]) t.src[i] += 360.0f;
            if (t.dst[i] < t.dst[0]) t.dst[i] += 360.0f;
        }
    }
    adjRangeSegments(t.src, t.dst, t.srcInv, t.dstWidth);
    return t;
}

bool colorRange(const ColorAdjustParm& p, bool maskOnly, const uint32_t* px, int32_t w, int32_t h,
                ColorAdjustAnalysis* analysis, ilSmartImage* result) {
    const bool hueOn = p.hueRangeOn, satOn = p.saturationRangeOn, valOn = p.valueRangeOn;
    if (!hueOn && !satOn && !valOn) return maskOnly;  // the mask of nothing: the empty result
    const Trapezoid th = prepare(p.hueSource, p.hueTarget, 360.0f, true);
    const Trapezoid ts = prepare(p.saturationSource, p.saturationTarget, 1.0f, false);
    const Trapezoid tv = prepare(p.valueSource, p.valueTarget, 255.0f, false);
    const float n = static_cast<float>(int(hueOn) + int(satOn) + int(valOn));
    walkRows(px, w, h, analysis, result, [&](const Straight& c, const float* hsva, uint32_t word) -> uint32_t {
        if (c.a == 0) return maskOnly ? 0u : word;
        float hue = hsva[0], sat = hsva[1], val = hsva[2];
        bool selected = false;
        if (p.rangeModelHsv) {
            selected = adjInColorRange(hueOn, satOn, valOn, hue, sat, val, th.src, ts.src, tv.src);
        } else {
            float unused = 0.0f;
            selected = adjInColorRangeHls(hueOn, satOn, valOn, unused);
        }
        // 125 is what the mask formula below gives for membership 0, so selected pixels run from
        // this pink up to white at membership 1.
        if (!selected) return maskOnly ? packOpaque(255, 125, 125) : word;
        float wh = 0.0f, ws = 0.0f, wv = 0.0f;
        if (hueOn) {
            // Mirrors the second try in adjInColorRange: a selected hue below the first point can
            // only have matched with 360 added.
            hue = adjRangeRemap(hue < th.src[0] ? hue + 360.0f : hue, th.src, th.srcInv, th.dst, th.dstWidth, wh);
            // The target range may run past 360, so 375 returns to 15; clampHsv alone would pin it
            // to 360.
            if (hue > 360.0f) hue -= 360.0f;
        }
        if (satOn) sat = adjRangeRemap(sat, ts.src, ts.srcInv, ts.dst, ts.dstWidth, ws);
        if (valOn) val = adjRangeRemap(val, tv.src, tv.srcInv, tv.dst, tv.dstWidth, wv);
        clampHsv(hue, sat, val);
        float r, g, b;
        hsvToClampedRgb(hue, sat, val, r, g, b);
        // When hue is on, its membership alone sets the blend, even if other ranges are on.
        // Otherwise the enabled ones are averaged: 0.5 and 1.0 give 0.75.
        const float o = hueOn ? wh : (ws + wv) / n;
        if (maskOnly) {
            const uint32_t q = toByte(std::trunc(o * 130.0f + 125.0f));
            return packOpaque(255, q, q);
        }
        return packPremultiplied((r - c.r) * o + c.r, (g - c.g) * o + c.g, (b - c.b) * o + c.b, c.a);
    });
    return true;
}

bool hueSaturationLightness(const ColorAdjustParm& p, const uint32_t* px, int32_t w, int32_t h,
                            ilSmartImage* result) {
    const int32_t mode = p.hslMode;
    // Modes 0 and 1 read slot 0 and mode 2 reads slot 1. hue[0] is absent from this test because
    // it acts only through colorizeAmount.
    if ((mode == 0 || mode == 1) && p.colorizeAmount == 0.0f && p.saturation[0] == 0.0f && p.lightness[0] == 0.0f)
        return false;
    if (mode == 2 && p.hue[1] == 0.0f && p.saturation[1] == 0.0f && p.lightness[1] == 0.0f) return false;
    walkRows(px, w, h, nullptr, result, [&](const Straight& c, const float*, uint32_t word) -> uint32_t {
        if (c.a == 0) return word;
        float r = c.r, g = c.g, b = c.b;
        float hue, sat, l;
        adjRgbToHls(r, g, b, hue, sat, l);
        hue = clampf(hue, 0.0f, 360.0f);
        sat = clampf(sat, 0.0f, 1.0f);
        l = clamp255(l);
        if (mode == 2) {
            // Skipped for a pure lightness change, so r, g and b keep their unpacked values
            // without a trip through HLS.
            if (p.hue[1] != 0.0f || p.saturation[1] != 0.0f) {
                hue = wrapOnce(hue + p.hue[1]);
                sat = clampf((1.0f + p.saturation[1]) * sat, 0.0f, 1.0f);
                hlsToClampedRgb(hue, sat, l, r, g, b);
            }
            r = applyLightness(r, p.lightness[1]);
            g = applyLightness(g, p.lightness[1]);
            b = applyLightness(b, p.lightness[1]);
        } else if (mode == 0 || mode == 1) {
            // Saturation comes before the tint and lightness after it, so the tint takes the
            // changed saturation and the lightness also moves the tint.
            if (p.saturation[0] != 0.0f) {
                sat = clampf((1.0f + p.saturation[0]) * sat, 0.0f, 1.0f);
                adjHlsToRgb(hue, sat, l, r, g, b);
            }
            if (p.colorizeAmount > 0.0f) {
                const float tintHue = wrapOnce(p.hue[0]);
                // Mode 1 holds the tint at a saturation of at least 0.5, which lets greys take
                // colour; in mode 0 a grey's tint stays grey.
                const float tintSat = mode == 1 ? std::max(sat, 0.5f) : sat;
                float tr, tg, tb;
                adjHlsToRgb(tintHue, tintSat, l, tr, tg, tb);
                // r is clamped first, since neither unpack nor adjHlsToRgb limits it. An amount of
                // 1 gives the tint itself.
                r = (tr - clamp255(r)) * p.colorizeAmount + clamp255(r);
                g = (tg - clamp255(g)) * p.colorizeAmount + clamp255(g);
                b = (tb - clamp255(b)) * p.colorizeAmount + clamp255(b);
            }
            if (p.lightness[0] != 0.0f) {
                r = applyLightness(r, p.lightness[0]);
                g = applyLightness(g, p.lightness[0]);
                b = applyLightness(b, p.lightness[0]);
            }
        }
        return packPremultiplied(clamp255(r), clamp255(g), clamp255(b), c.a);
    });
    return true;
}

// Inversion works on straight colour, because the stored bytes are already scaled by alpha. Red
// 100 at alpha 128 is 199.2 straight and turns into 55.8 before alpha is applied again.
bool invertColours(const uint32_t* px, int32_t w, int32_t h, ilSmartImage* result) {
    walkRows(px, w, h, nullptr, result, [&](const Straight& c, const float*, uint32_t word) -> uint32_t {
        if (c.a == 0) return word;
        return packPremultiplied(clamp255(255.0f - c.r), clamp255(255.0f - c.g), clamp255(255.0f - c.b), c.a);
    });
    return true;
}

}  // namespace

// ---- analysis ---------------------------------------------------------------------------------------------

ColorAdjustAnalysis::ColorAdjustAnalysis(const uint32_t* pixels, int32_t w, int32_t h)
    : pixelCount(w * h), width(w), height(h) {
    store = new ilSmartImage(ilPixel());
    // Four store columns per pixel: hue, saturation, value and alpha.
    ilTile bounds{0, 0, 0, 4 * w, h, 1};
    store->setBounds(bounds, false);
    constexpr int32_t kBlock = 32;
    float block[kBlock * kBlock * 4];
    // Walks blocks of up to 32 by 32; a width of 70 gives 32, 32 and 6. Greys repeat the previous
    // hue, so this visiting order decides the hue stored for them, and another block size could
    // change it.
    for (int32_t by = 0; by < h; by += kBlock) {
        const int32_t bh = std::min(kBlock, h - by);
        for (int32_t bx = 0; bx < w; bx += kBlock) {
            const int32_t bw = std::min(kBlock, w - bx);
            for (int32_t y = 0; y < bh; ++y) {
                const uint32_t* row = pixels + static_cast<int64_t>(by + y) * w + bx;
                for (int32_t x = 0; x < bw; ++x) {
                    const uint32_t p = row[x];
                    const float a = static_cast<float>(p >> 24);
                    const float f = a != 0.0f ? 255.0f / a : 0.0f;
                    float hue, s, v;
                    adjRgbToHsv(clamp255(static_cast<float>(p & 0xFF) * f),
                                clamp255(static_cast<float>((p >> 8) & 0xFF) * f),
                                clamp255(static_cast<float>((p >> 16) & 0xFF) * f), hue, s, v);
                    clampHsv(hue, s, v);
                    // Rows are packed at bw pixels, not kBlock, to match the 4 * bw tile passed to
                    // setTile.
                    float* out = block + (y * bw + x) * 4;
                    out[0] = hue;
                    out[1] = s;
                    out[2] = v;
                    out[3] = a;
                }
            }
            // Four 8-bit channels per float: the store holds the floats bit for bit.
            store->setTile(4 * bx, by, 0, 4 * bw, bh, 1, block, 4 * bx, by, 0, 4 * bw, bh, 1, nullptr);
        }
    }
}

ColorAdjustAnalysis::~ColorAdjustAnalysis() = default;

// The object deletes itself with the last reference, so a caller must not use it after giving up
// its own.
void ColorAdjustAnalysis::release() {
    if (--refCount <= 0) delete this;
}

// index counts pixels row by row: with width 5, index 7 is row 1, column 2, held in store columns
// 8 to 11. The fetched bits are the float itself, so they are copied and not converted.
void ColorAdjustAnalysis::hsvAt(int64_t index, float out[4]) {
    const int32_t y = static_cast<int32_t>(index / width);
    const int32_t x = static_cast<int32_t>(index % width);
    for (int32_t k = 0; k < 4; ++k) {
        const uint32_t bits = store->pageMap.getPixel(4 * x + k, y);
        std::memcpy(&out[k], &bits, sizeof(float));
    }
}

// getTile answers 0 on success; out needs room for 4 * width floats.
bool ColorAdjustAnalysis::readRow(int32_t y, float* out) {
    return store->getTile(0, y, 0, 4 * width, 1, 1, out, 0, y, 0, 4 * width, 1, 1, nullptr) == 0;
}

// ---- image --------------------------------------------------------------------------------------------------

const ilTypeRecord ilColorAdjustImg::colorAdjustRecord = {"ilColorAdjustImg", &ilKVMemoryImg::kvMemoryRecord};

const ilTypeRecord* ilColorAdjustImg::typeRecord() const { return &colorAdjustRecord; }

ilColorAdjustImg::ilColorAdjustImg(int32_t x, int32_t y, int32_t z, int32_t c, int32_t dataType, int32_t order)
    : ilKVMemoryImg(x, y, z, c, dataType, order) {}

// A null parm, another pixel format or a kind outside the handled range leaves the pixels as they
// are. cache may be null; otherwise the slot owns a reference to the analysis it holds.
void ilColorAdjustImg::adjust(const ColorAdjustParm* parm, ColorAdjustAnalysis** cache) {
    if (parm == nullptr) return;
    validate();
    if (size.c != 4 || dataType != ilUChar || pixelData == nullptr) return;
    const int32_t kind = parm->type;
    if (kind < ColorAdjustParm::kTonalBrightnessContrast || kind > ColorAdjustParm::kInvert) return;
    const int32_t w = size.x;
    const int32_t h = size.y;
    const uint32_t* pixels = static_cast<const uint32_t*>(pixelData);

    om::RefPtr<ilSmartImage> result(new ilSmartImage(ilPixel()));
    result->setBounds(ilTile{0, 0, 0, w, h, 1}, false);

    // Kinds 0 to 4 work from the analysis: reused when its pixel count matches, else rebuilt.
    om::RefPtr<ColorAdjustAnalysis> analysis;
    if (kind <= ColorAdjustParm::kColorRangeMask) {
        ColorAdjustAnalysis* cached = cache != nullptr ? *cache : nullptr;
        // Only the pixel count is compared, so it is up to the caller that the slot belongs to
        // this image.
        if (cached != nullptr && cached->pixelCount == w * h) {
            analysis = cached;
        } else {
            analysis = new ColorAdjustAnalysis(pixels, w, h);
            if (cache != nullptr) {
                analysis->retain();  // the slot's reference
                if (cached != nullptr) cached->release();
                *cache = analysis.get();
            }
        }
    }

    // Stays false for neutral settings, and then the pixels are not written.
    bool produced = false;
    switch (kind) {
        case ColorAdjustParm::kTonalBrightnessContrast:
            produced = tonalBrightnessContrast(*parm, pixels, w, h, result.get());
            break;
        case ColorAdjustParm::kTonalSaturationValue:
            produced = tonalSaturationValue(*parm, pixels, w, h, analysis.get(), result.get());
            break;
        case ColorAdjustParm::kColorBalance:
            produced = colorBalance(*parm, pixels, w, h, analysis.get(), result.get());
            break;
        case ColorAdjustParm::kColorRangeReplace:
        case ColorAdjustParm::kColorRangeMask:
            produced = colorRange(*parm, kind == ColorAdjustParm::kColorRangeMask, pixels, w, h, analysis.get(),
                                  result.get());
            break;
        case ColorAdjustParm::kHueSaturationLightness:
            produced = hueSaturationLightness(*parm, pixels, w, h, result.get());
            break;
        case ColorAdjustParm::kInvert:
            produced = invertColours(pixels, w, h, result.get());
            break;
        default:
            break;
    }
    // A plain copy of the whole result over the pixels. The paint operations' copy lies above this
    // library; for one in-memory image it is the same byte copy.
    if (produced) result->getTile(0, 0, 0, w, h, 1, pixelData, 0, 0, 0, w, h, 1, nullptr);
}
