#include "BrushRendering/HslBlenders.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "BrushRendering/BasicBlendModes.h"

namespace npc {

namespace {

using pixel::channel;

// Single precision throughout, each operation rounded in the order written.
struct Rgb {
    float c[3];
    float lum() const { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; }
    float max() const { return std::max(std::max(c[0], c[1]), c[2]); }
    float min() const { return std::min(std::min(c[0], c[1]), c[2]); }
    float chroma() const { return max() - min(); }
};

// The colour channels of a pixel (given as three channel values) times an alpha.
Rgb scaled(const int32_t (&x)[3], int32_t a) {
    return Rgb{{static_cast<float>(x[0] * a), static_cast<float>(x[1] * a), static_cast<float>(x[2] * a)}};
}
// lum(x) × a channel by channel: x_R × a × 0.299 + x_G × a × 0.587 + x_B × a × 0.114.
float lumTimes(const int32_t (&x)[3], int32_t a) {
    return static_cast<float>(x[0] * a) * 0.299f + static_cast<float>(x[1] * a) * 0.587f +
           static_cast<float>(x[2] * a) * 0.114f;
}

// The base colour B, the target luminosity and the scale factor of each mode (0 where undefined).
struct Split {
    Rgb base;
    float target;
    float w;
};

Split colorSplit(const int32_t (&s)[3], int32_t sa, const int32_t (&d)[3], int32_t da) {
    Split r{scaled(s, da), lumTimes(d, sa), 0.0f};
    const float lb = r.base.lum(), mx = r.base.max(), mn = r.base.min();
    if (mx != mn) {
        r.w = std::min(std::min(1.0f, (static_cast<float>(da * sa) - r.target) / (mx - lb)), r.target / (lb - mn));
    }
    return r;
}
Split hueSplit(const int32_t (&s)[3], int32_t sa, const int32_t (&d)[3], int32_t da) {
    const Rgb scaledD = scaled(d, sa);
    Split r{scaled(s, da), scaledD.lum(), 0.0f};
    const float lb = r.base.lum(), mx = r.base.max(), mn = r.base.min();
    if (r.base.chroma() != 0.0f && scaledD.chroma() != 0.0f) {
        r.w = std::min(std::min(r.target / (lb - mn), (static_cast<float>(da * sa) - r.target) / (mx - lb)),
                       scaledD.chroma() / r.base.chroma());
    }
    return r;
}
Split saturationSplit(const int32_t (&s)[3], int32_t sa, const int32_t (&d)[3], int32_t da) {
    Split r{scaled(d, sa), 0.0f, 0.0f};
    const float lb = r.base.lum(), mx = r.base.max(), mn = r.base.min();
    r.target = lb;
    if (mx != mn) {
        r.w = std::min(std::min(lb / (lb - mn), (static_cast<float>(sa * da) - lb) / (mx - lb)),
                       scaled(s, da).chroma() / r.base.chroma());
    }
    return r;
}
Split luminositySplit(const int32_t (&s)[3], int32_t sa, const int32_t (&d)[3], int32_t da) {
    Split r{scaled(d, sa), lumTimes(s, da), 0.0f};
    const float lb = r.base.lum(), mx = r.base.max(), mn = r.base.min();
    if (mx != mn) {
        r.w = std::min(std::min(1.0f, (static_cast<float>(da * sa) - r.target) / (mx - lb)), r.target / (lb - mn));
    }
    return r;
}

using SplitFn = Split (*)(const int32_t (&)[3], int32_t, const int32_t (&)[3], int32_t);

// C_X = trunc((B_X − lum(B)) × w + target), composited with s_X (256 − d_A) + d_X (256 − s_A); the
// alpha is s_A + d_A − ((s_A × d_A) >> 8).
template <SplitFn F>
uint32_t composite(const int32_t (&s)[3], int32_t sa, uint32_t d) {
    const int32_t dc[3] = {static_cast<int32_t>(channel(d, 0)), static_cast<int32_t>(channel(d, 1)),
                           static_cast<int32_t>(channel(d, 2))};
    const int32_t da = static_cast<int32_t>(channel(d, 3));
    const Split sp = F(s, sa, dc, da);
    const float lb = sp.base.lum();
    uint32_t out = static_cast<uint32_t>(std::min(255, sa + da - ((sa * da) >> 8))) << 24;
    for (int x = 0; x < 3; ++x) {
        // Bounded by s_A × d_A for premultiplied input; held in range for any other before conversion.
        const auto c = static_cast<int32_t>(std::fmin(std::fmax((sp.base.c[x] - lb) * sp.w + sp.target, -1e9f), 1e9f));
        const int32_t v = (c + s[x] * (256 - da) + dc[x] * (256 - sa)) >> 8;
        out |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << (8 * x);
    }
    return out;
}

template <SplitFn F>
uint32_t hslPixel(uint32_t s, uint32_t d) {
    const int32_t sc[3] = {static_cast<int32_t>(channel(s, 0)), static_cast<int32_t>(channel(s, 1)),
                           static_cast<int32_t>(channel(s, 2))};
    return composite<F>(sc, static_cast<int32_t>(channel(s, 3)), d);
}

template <SplitFn F>
void hslRow(const GenericBlender& b, uint32_t* dst, const uint32_t* src, std::size_t n) {
    layer::each_pixel(b, dst, src, n, hslPixel<F>);
}

// The source is scaled by the coverage first, every channel to at least 1:
// c' = ((k × s) >> 16) + 1 with k = ((m × op16) >> 8) + 256. Saturation over a transparent destination
// gives the scaled source.
template <SplitFn F, bool kSaturation>
void hslRowMasked(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask, std::size_t n) {
    const auto op16 = static_cast<uint32_t>(b.opacity16());
    layer::each_pixel_masked(b, dst, src, mask, n, [op16](uint32_t s, uint32_t d, uint32_t m) {
        const uint32_t k = ((m * op16) >> 8) + 256;
        int32_t sc[3];
        for (int x = 0; x < 3; ++x) {
            sc[x] = static_cast<int32_t>(((k * channel(s, x)) >> 16) + 1);
        }
        const auto sa = static_cast<int32_t>(((k * channel(s, 3)) >> 16) + 1);
        if (kSaturation && channel(d, 3) == 0) {
            return static_cast<uint32_t>(sc[0]) | static_cast<uint32_t>(sc[1]) << 8 |
                   static_cast<uint32_t>(sc[2]) << 16 | static_cast<uint32_t>(sa) << 24;
        }
        return composite<F>(sc, sa, d);
    });
}

}  // namespace

QS_LAYER_MODE_BODY(ColorBlender, 8, install_hsl_vector_kernels, (m_kernels.blend_row = hslRow<colorSplit>, m_kernels.blend_row_masked = hslRowMasked<colorSplit, false>))
QS_LAYER_MODE_BODY(HueBlender, 9, install_hsl_vector_kernels, (m_kernels.blend_row = hslRow<hueSplit>, m_kernels.blend_row_masked = hslRowMasked<hueSplit, false>))
QS_LAYER_MODE_BODY(SaturationBlender, 10, install_hsl_vector_kernels, (m_kernels.blend_row = hslRow<saturationSplit>, m_kernels.blend_row_masked = hslRowMasked<saturationSplit, true>))
QS_LAYER_MODE_BODY(LuminosityBlender, 11, install_hsl_vector_kernels, (m_kernels.blend_row = hslRow<luminositySplit>, m_kernels.blend_row_masked = hslRowMasked<luminositySplit, false>))

}  // namespace npc
