// SSE2 kernels of Color, Hue, Saturation and Luminosity: one pixel per step in single precision on
// four lanes, P = s × Da and Q = d × Sa (the alpha lane of both Sa × Da), with the three reciprocals of
// the scale factor's terms taken in one refined reciprocal instead of divisions. The result lane is
// (256 (s + d) − (P + Q) + rint(W)) >> 8, W the blend term (Sa × Da in the alpha lane).

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

#include "BrushRendering/LayerModes.h"
#include "BrushRendering/VectorLanes.h"

namespace npc {

namespace {

struct Lanes4 {
    alignas(16) float v[4];
    float lum() const { return 0.299f * v[0] + 0.587f * v[1] + 0.114f * v[2]; }
    float max() const { return std::max(std::max(v[0], v[1]), v[2]); }
    float min() const { return std::min(std::min(v[0], v[1]), v[2]); }
};

enum class Mode { kColor, kHue, kSaturation, kLuminosity };

// Products n_i × rcp(d_i) of three terms, four lanes at once.
void quotients(float n0, float d0, float n1, float d1, float n2, float d2, float (&out)[4]) {
    _mm_storeu_ps(out, _mm_mul_ps(_mm_set_ps(1.0f, n2, n1, n0), rcp_ps(_mm_set_ps(1.0f, d2, d1, d0))));
}

template <Mode M>
uint32_t blendPixel(uint32_t s, uint32_t d) {
    const __m128i s32 = _mm_unpacklo_epi16(lanes::widen(s), lanes::zero());
    const __m128i d32 = _mm_unpacklo_epi16(lanes::widen(d), lanes::zero());
    const auto sa = static_cast<int32_t>(s >> 24), da = static_cast<int32_t>(d >> 24);
    // Exact products below 2^16, so the 16-bit multiply is enough.
    const __m128i p = _mm_mullo_epi16(s32, _mm_set1_epi32(da));
    const __m128i q = _mm_mullo_epi16(d32, _mm_set1_epi32(sa));
    Lanes4 P, Q;
    _mm_store_ps(P.v, _mm_cvtepi32_ps(p));
    _mm_store_ps(Q.v, _mm_cvtepi32_ps(q));
    const float sada = static_cast<float>(sa * da);

    const bool baseIsP = M == Mode::kColor || M == Mode::kHue;
    const Lanes4& B = baseIsP ? P : Q;  // the colour whose deviation is scaled
    const Lanes4& O = baseIsP ? Q : P;  // the other side
    const float lb = B.lum(), mx = B.max(), mn = B.min();
    const float L = M == Mode::kLuminosity ? P.lum() : Q.lum();
    float k = 0.0f;
    float t[4];
    if (M == Mode::kColor || M == Mode::kLuminosity) {
        if (mn != mx) {
            quotients(sada - L, mx - lb, L, lb - mn, 0.0f, 1.0f, t);
            k = std::min(std::min(1.0f, t[0]), t[1]);
        }
    } else {
        const float omx = O.max(), omn = O.min();
        if (mn != mx && (M == Mode::kSaturation || omn != omx)) {
            quotients(omx - omn, mx - mn, sada - L, mx - lb, L, lb - mn, t);
            k = std::min(std::min(t[0], t[1]), t[2]);
        }
    }
    const __m128 w = _mm_set_ps(sada, k * (B.v[2] - lb) + L, k * (B.v[1] - lb) + L, k * (B.v[0] - lb) + L);
    const __m128i sum = _mm_sub_epi32(_mm_slli_epi32(_mm_add_epi32(s32, d32), 8), _mm_add_epi32(p, q));
    const __m128i r = _mm_srai_epi32(_mm_add_epi32(sum, _mm_cvtps_epi32(w)), 8);
    const __m128i packed = _mm_packs_epi32(r, r);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(packed, packed)));
}

template <Mode M>
void row(const GenericBlender& b, uint32_t* dst, const uint32_t* src, std::size_t n) {
    layer::each_pixel(b, dst, src, n, blendPixel<M>);
}

// The coverage of the normal mode, f = (((m + 1) × op16) >> 16) + 1 (1..256), scales all four source
// lanes first: s' = (s × f) >> 8; a destination word of 0 takes s'.
template <Mode M>
void rowMasked(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask, std::size_t n) {
    const auto op16 = static_cast<uint32_t>(b.opacity16());
    layer::each_pixel_masked(b, dst, src, mask, n, [op16](uint32_t s, uint32_t d, uint32_t m) {
        const int f = static_cast<int>((((m + 1u) * op16) >> 16) + 1);
        const uint32_t sp = lanes::narrow(lanes::shr<8>(lanes::mul(lanes::widen(s), lanes::k16(f))));
        return d == 0 ? sp : blendPixel<M>(sp, d);
    });
}

template <Mode M>
void install(KernelTable& k) {
    k.blend_row = row<M>;
    k.blend_row_masked = rowMasked<M>;
}

}  // namespace

void install_hsl_vector_kernels(int mode, KernelTable& k) {
    switch (mode) {
        case 8: install<Mode::kColor>(k); break;
        case 9: install<Mode::kHue>(k); break;
        case 10: install<Mode::kSaturation>(k); break;
        case 11: install<Mode::kLuminosity>(k); break;
        default: break;
    }
}

}  // namespace npc
