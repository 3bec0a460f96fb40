/*
 * Rescales 32-bit pixels in place to a new alpha, either one value for the whole run or one byte
 * per pixel. Both entry points pass scaleToAlpha a lambda giving the target by pixel index, and
 * colour and alpha are multiplied by the same factor.
 */
#include "BrushRendering/VectorKernels.h"

#include <emmintrin.h>

#include "BrushRendering/CpuFeatures.h"

namespace npc {

bool vector_kernels_enabled(bool vector_allowed) {
    return vector_allowed && cpu_features().sse2;
}

namespace {

__m128 channels(uint32_t p) {
    const __m128i z = _mm_setzero_si128();
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p)), z), z));
}
// Two saturating packs clamp to 0..255, so a colour byte above its alpha cannot wrap: 200 at alpha
// 100 scaled to 200 gives 400, stored as 255.
uint32_t packRounded(__m128 c) {
    const __m128i i = _mm_cvtps_epi32(c);
    const __m128i w = _mm_packs_epi32(i, i);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(w, w)));
}

// x = v / a per pixel, in one division or through the unrefined reciprocal of four alphas. Alpha 0 gives
// v << 24 whatever the colour bits (on premultiplied pixels only the word 0 has it), never a division by 0.
template <class V>
void scaleToAlpha(uint32_t* p, std::size_t k, bool four, V value) {
    std::size_t i = 0;
    if (four) {
        for (; i + 4 <= k; i += 4) {
            alignas(16) float a[4], x[4];
            for (int j = 0; j < 4; ++j) {
                a[j] = static_cast<float>(p[i + j] >> 24);
            }
            const __m128 v = _mm_set_ps(value(i + 3), value(i + 2), value(i + 1), value(i));
            // An alpha of 0 makes its lane infinite or NaN; the selection below never reads that
            // x.
            _mm_store_ps(x, _mm_mul_ps(v, _mm_rcp_ps(_mm_load_ps(a))));
            for (int j = 0; j < 4; ++j) {
                const uint32_t q = p[i + j];
                p[i + j] = (q >> 24) == 0 ? static_cast<uint32_t>(value(i + j)) << 24
                                  : packRounded(_mm_mul_ps(channels(q), _mm_set1_ps(x[j])));
            }
        }
    }
    // Takes the whole run when four is false, otherwise the up to three pixels left over.
    for (; i < k; ++i) {
        const uint32_t q = p[i];
        const float v = value(i);
        if ((q >> 24) == 0) {
            p[i] = static_cast<uint32_t>(v) << 24;
            continue;
        }
        // For 0x80402010 and v = 64, x is 0.5 and the result 0x40201008.
        const float x = v / static_cast<float>(q >> 24);
        p[i] = packRounded(_mm_mul_ps(channels(q), _mm_set1_ps(x)));
    }
}

}  // namespace

void set_alpha_sse2(uint32_t* pixels, uint8_t v, std::size_t k, bool four) {
    scaleToAlpha(pixels, k, four, [v](std::size_t) { return static_cast<float>(v); });
}

void apply_alpha_sse2(uint32_t* pixels, const uint8_t* bytes, std::size_t k, bool four) {
    scaleToAlpha(pixels, k, four, [bytes](std::size_t i) { return static_cast<float>(bytes[i]); });
}

}  // namespace npc
