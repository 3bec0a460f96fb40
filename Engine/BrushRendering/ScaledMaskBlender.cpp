/*
 * Composites a source through a mask enlarged by a whole factor, so that one mask byte covers
 * scale × scale destination pixels. The blend_rect overload with a scale records it in m_scale for
 * the duration of the base call, and process_piece reads it to choose between the scaled and the
 * ordinary path. The scaled path cuts each row at 16-byte boundaries and hands the parts to a
 * pixel or a quad kernel. Mask pointer and phase pass from part to part, so a cut may fall inside
 * a mask cell. Because the scale is member state, one blender can run only one scaled call at a
 * time.
 */
#include "BrushRendering/ScaledMaskBlender.h"

#include <emmintrin.h>

#include <memory>

#include "BrushRendering/BasicBlendModes.h"
#include "BrushRendering/RowSplit.h"
#include "BrushRendering/VectorKernels.h"
#include "BrushRendering/VectorLanes.h"

namespace npc {

namespace {

// The remainder in C++ takes the sign of v, which would give a negative phase left of or above the
// origin. With m = 4, v = -1 gives 3: that pixel is the last of its cell. m must be positive.
int64_t floorMod(int64_t v, int64_t m) {
    const int64_t r = v % m;
    return r < 0 ? r + m : r;
}

// The replication state of a kernel call, kept in registers and handed back at the end: the mask
// byte of the next destination pixel; a mask image advances one byte every scale pixels, the constant
// mask never.
class MaskWalk {
public:
    // Expects a phase from 0 to scale - 1, since next() tests for equality with the scale and
    // would run past it from a higher start.
    MaskWalk(const ScaledMaskBlender& b, const uint8_t** mask, int* phase, int scale)
        : m_out(mask), m_phaseOut(phase), m_mask(*mask), m_phase(*phase), m_scale(scale), m_moves(b.mask_step() != 0) {}
    // The write-back happens here, so the caller sees the new mask position and phase only after
    // the kernel has returned.
    ~MaskWalk() {
        *m_out = m_mask;
        *m_phaseOut = m_phase;
    }
    // A copy would write its own position back a second time.
    MaskWalk(const MaskWalk&) = delete;
    MaskWalk& operator=(const MaskWalk&) = delete;

    uint8_t next() {
        const uint8_t m = *m_mask;
        // With scale 3 and phase 2, this pixel still gets the current byte, then the phase returns
        // to 0 and the next pixel reads the following byte. For a constant mask the phase stays
        // put too.
        if (m_moves && ++m_phase == m_scale) {
            m_phase = 0;
            ++m_mask;
        }
        return m;
    }

private:
    const uint8_t** m_out;
    int* m_phaseOut;
    const uint8_t* m_mask;
    int m_phase;
    int m_scale;
    bool m_moves;
};

// The composite is the normal mode's masked over: coverage f = (((m + 1) × op16) >> 16) + 1, the four
// source bytes scaled by f / 256, over the destination (a destination of alpha 0 takes them).
void scaledMaskPixel(const ScaledMaskBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t** mask,
                     std::size_t n, int* phase, int scale) {
    const auto op16 = static_cast<uint32_t>(b.opacity16());
    const std::size_t step = static_cast<std::size_t>(b.source_step());
    MaskWalk walk(b, mask, phase, scale);
    for (std::size_t i = 0; i < n; ++i, src += step) {
        dst[i] = pixel::normal_masked(*src, dst[i], walk.next(), op16);
    }
}

using namespace lanes;

// The covered source s' = (s × f) >> 8 over d: min(255, s' + d − ((d × (s'a + 1)) >> 8)); a destination of
// alpha 0 takes s'.
__m128i overLanes(__m128i s, __m128i d, __m128i f) {
    // Shifting the source up by 8 makes the high half of the product equal (s × f) >> 8. With f =
    // 256 the source passes unchanged.
    const __m128i t = mulhi(shl<8>(s), f);
    // d × (s'a + 1) is at most 255 × 256 = 65280 and fits a 16-bit lane. An opaque s' removes d
    // completely, as (d × 256) >> 8 = d. Sums above 255 remain in the lanes until the caller packs
    // them to bytes.
    const __m128i r = sub(add(t, d), shr<8>(mul(d, add(alpha(t), k16(1)))));
    return select(_mm_cmpeq_epi16(alpha(d), zero()), t, r);
}

void scaledMaskPixelSse2(const ScaledMaskBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t** mask,
                         std::size_t n, int* phase, int scale) {
    const auto op16 = static_cast<uint32_t>(b.opacity16());
    const std::size_t step = static_cast<std::size_t>(b.source_step());
    MaskWalk walk(b, mask, phase, scale);
    for (std::size_t i = 0; i < n; ++i, src += step) {
        const uint32_t m = walk.next();
        // Not just a shortcut: with s' = 0, overLanes would clear a destination that has alpha 0
        // but nonzero colour bytes. The mask byte is fetched before the test so that the walk also
        // counts skipped pixels.
        if (m == 0 || *src == 0) {
            continue;
        }
        // At opacity 65535, mask 255 gives 256 (full cover) and mask 127 gives 128 (half).
        const int f = static_cast<int>((((m + 1) * op16) >> 16) + 1);
        dst[i] = narrow(overLanes(widen(*src), widen(dst[i]), k16(f)));
    }
}

// Four pixels per step on a 16-byte-aligned destination, each with its own mask byte.
void scaledMaskQuad(const ScaledMaskBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t** mask,
                    std::size_t n, int* phase, int scale) {
    const __m128i op16 = k16(b.opacity16());
    const std::size_t step = static_cast<std::size_t>(b.source_step());
    MaskWalk walk(b, mask, phase, scale);
    // Needs n to be a multiple of 4 and an aligned dst, which the aligned middle from splitRow
    // provides. Any other n would write past the part and move the mask walk too far.
    for (std::size_t i = 0; i < n; i += 4, src += 4 * step) {
        uint32_t word = walk.next();
        word |= static_cast<uint32_t>(walk.next()) << 8;
        word |= static_cast<uint32_t>(walk.next()) << 16;
        word |= static_cast<uint32_t>(walk.next()) << 24;
        if (word == 0) {
            continue;
        }
        const __m128i m = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(word)), zero());
        const __m128i f = add(mulhi(add(m, k16(1)), op16), k16(1));
        // Spreads the four factors over the colour lanes: f0 f1 f2 f3 becomes f0 f0 f1 f1 and so
        // on, then fLo holds four lanes each of f0 and f1, and fHi those of f2 and f3.
        const __m128i pairs = _mm_unpacklo_epi16(f, f);
        const __m128i fLo = _mm_unpacklo_epi32(pairs, pairs), fHi = _mm_unpackhi_epi32(pairs, pairs);
        const __m128i s = load_src4(src, step);
        auto* p = reinterpret_cast<__m128i*>(dst + i);
        const __m128i d = _mm_load_si128(p);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(d, zero())) == 0xFFFF) {
            // Only the scaled source: zero mask bytes and zero sources scale to 0 as well.
            _mm_store_si128(p, _mm_packus_epi16(mulhi(shl<8>(_mm_unpacklo_epi8(s, zero())), fLo),
                                                mulhi(shl<8>(_mm_unpackhi_epi8(s, zero())), fHi)));
            continue;
        }
        const __m128i r = _mm_packus_epi16(overLanes(_mm_unpacklo_epi8(s, zero()), _mm_unpacklo_epi8(d, zero()), fLo),
                                           overLanes(_mm_unpackhi_epi8(s, zero()), _mm_unpackhi_epi8(d, zero()), fHi));
        // Widens the mask to 32 bits per pixel, so that one comparison covers the whole pixel.
        // Pixels with a zero mask or zero source keep d exactly, matching the skip in the
        // single-pixel kernel.
        const __m128i mZero = _mm_cmpeq_epi32(_mm_unpacklo_epi16(m, zero()), zero());
        _mm_store_si128(p, select(_mm_or_si128(mZero, _mm_cmpeq_epi32(s, zero())), d, r));
    }
}

}  // namespace

ScaledMaskBlender::ScaledMaskBlender() {
    m_mode = 99;
    install_kernels(true);
}
// Delegates first, so the mode and kernels are in place before the output is set.
ScaledMaskBlender::ScaledMaskBlender(ilImage* destination, int x, int y) : ScaledMaskBlender() {
    set_output(destination, x, y);
}
ScaledMaskBlender::~ScaledMaskBlender() = default;

// The base installs its own kernels first, which serve the unscaled path. Without vector support
// both scaled entries point to the same per-pixel function, so the row loop can call either one
// without checking.
void ScaledMaskBlender::install_kernels(bool vector_allowed) {
    GenericBlender::install_kernels(vector_allowed);
    m_pixelKernel = scaledMaskPixel;
    m_quadKernel = scaledMaskPixel;
    if (vector_kernels_enabled(vector_allowed)) {
        m_pixelKernel = scaledMaskPixelSse2;
        m_quadKernel = scaledMaskQuad;
    }
}

// A scale below 1 draws nothing. Scale 1 still takes the scaled path.
void ScaledMaskBlender::blend_rect(const ilTile& box, int scale) {
    if (scale < 1) {
        return;
    }
    m_scale = scale;
    set_stretch(kMask, scale);
    try {
        // Both settings must be made before this call and undone on either way out. If an
        // exception left m_scale set, a later ordinary blend would go down the scaled path.
        Blender::blend_rect(box);
    } catch (...) {
        m_scale = 0;
        set_stretch(-1, 1);
        throw;
    }
    m_scale = 0;
    set_stretch(-1, 1);
}

void ScaledMaskBlender::process_piece(int piece) {
    if (m_scale > 0) {
        process_scaled_piece(piece, m_scale);
    } else {
        GenericBlender::process_piece(piece);
    }
}

void ScaledMaskBlender::process_scaled_piece(int piece, int scale) {
    // Only four-byte pixels without a separate low plane are handled; other pieces are left
    // untouched.
    if (piece_row(piece, kDestinationLow) != nullptr || piece_pixel_size(piece, kDestination) != 4) {
        return;
    }
    int64_t w = piece_width(piece);
    int64_t h = piece_height(piece);
    auto* dst = reinterpret_cast<uint32_t*>(piece_row(piece, kDestination));
    const int64_t dstStride = piece_stride(piece, kDestination);
    const uint8_t* sourceRow = piece_row(piece, kSource);
    const uint8_t* maskRow = piece_row(piece, kMask);
    // A set source or mask without a row would make the kernels step through the constant buffers.
    if ((source_step() != 0 && sourceRow == nullptr) || (mask_step() != 0 && maskRow == nullptr)) {
        return;
    }
    // With skip_empty on, zero opacity, a zero constant colour or a zero constant mask ends the
    // piece early. Images are not scanned for this.
    if (skip_empty() && (opacity16() == 0 || (sourceRow == nullptr && colour() == 0) ||
                         (maskRow == nullptr && mask_value() == 0))) {
        return;
    }
    // Without an image the kernels read the constant colour and mask in place (step 0).
    const uint32_t constant = colour();
    const uint8_t constantMask = mask_value();
    const uint32_t* src = sourceRow != nullptr ? reinterpret_cast<const uint32_t*>(sourceRow) : &constant;
    const int64_t srcStride = piece_stride(piece, kSource);
    const uint8_t* mask = maskRow != nullptr ? maskRow : &constantMask;
    const int64_t maskStride = piece_stride(piece, kMask);
    const uint8_t* alpha = piece_row(piece, kAlphaImage);
    const int64_t alphaStride = piece_stride(piece, kAlphaImage);

    // Rows without gaps are joined into one long row, e.g. 64 × 10 into 640 × 1, which saves row
    // cuts. This needs scale 1, since at larger scales mask rows repeat and the phase restarts on
    // each row.
    if (sourceRow != nullptr && scale == 1 && dstStride == w && srcStride == w &&
        (maskRow == nullptr || maskStride == w) && (alpha == nullptr || alphaStride == w)) {
        w *= h;
        h = 1;
    }
    std::unique_ptr<uint8_t[]> saved;
    if (preserve_alpha()) {
        saved.reset(new uint8_t[static_cast<std::size_t>(w * h)]);
    }
    uint8_t* buffer = saved.get();
    const int64_t x0 = piece_x(piece);
    const int64_t y0 = piece_y(piece);
    // The first mask byte may be partly used up: x0 = 5 at scale 4 starts at phase 1, so that byte
    // serves three pixels. The mask row must therefore begin at the byte covering x0.
    const int startPhase = static_cast<int>(floorMod(x0, scale));
    for (int64_t row = 0; row < h; ++row) {
        uint32_t* d = dst;
        const uint32_t* s = src;
        const uint8_t* m = mask;
        int phase = startPhase;
        const uint8_t* a = alpha;
        splitRow(d, static_cast<std::size_t>(w), 4, [&](std::size_t n, bool aligned) {
            blend_part(d, n, aligned, buffer, a,
                       [&] { (aligned ? m_quadKernel : m_pixelKernel)(*this, d, s, &m, n, &phase, scale); });
            // Advanced only after blend_part, because the kernel closure reads d and s by
            // reference. A source step of 0 keeps s on the constant colour.
            d += n;
            s += n * static_cast<std::size_t>(source_step());
        });
        dst += dstStride;
        if (sourceRow != nullptr) {
            src += srcStride;
        }
        // Moves on when the next row starts a new cell. With y0 = 6 and scale 4, the first mask
        // row serves rows 6 and 7, and the step comes before row 8.
        if (maskRow != nullptr && floorMod(y0 + row + 1, scale) == 0) {
            mask += maskStride;
        }
        if (alpha != nullptr) {
            alpha += alphaStride;
        }
    }
}

}  // namespace npc
