/*
 * Walks the rows of one image piece and hands runs of pixels to the kernels in a replaceable
 * table, taking a 16-bit, 32-bit or 8-bit path by the rows present and the pixel size. The setters
 * leave clamped factors, steps of 0 or 1 and constant buffers in shared members, which the row
 * drivers and the kernels read back through the blender reference. Inputs, factors and kernels
 * must therefore be in place before a piece is processed. The 32-bit and 16-bit paths can save the
 * destination alpha before a kernel runs and restore it afterwards by rescaling the colour.
 */
#include "BrushRendering/GenericBlender.h"

#include <xmmintrin.h>

#include <algorithm>
#include <memory>

#include "BrushRendering/RowSplit.h"
#include "BrushRendering/VectorKernels.h"

namespace npc {

namespace {

constexpr uint32_t kDefaultColour = 0xFF000000u;  // opaque black
constexpr uint8_t kDefaultMask = 0xFF;
// Rows up to this many pixels have the next one prefetched.
constexpr int64_t kPrefetchRowPixels = 1024;

// Default kernels: the plain entries do nothing, the others forward to a plain entry looked up at call
// time, so a mode that installs entry 0 also gets it for the 16-bit and aligned entries.
void noRow(const GenericBlender&, uint32_t*, const uint32_t*, std::size_t) {}
void noRowMasked(const GenericBlender&, uint32_t*, const uint32_t*, const uint8_t*, std::size_t) {}
void noRow8(const GenericBlender&, uint8_t*, const uint8_t*, std::size_t) {}
void noRow8Masked(const GenericBlender&, uint8_t*, const uint8_t*, const uint8_t*, std::size_t) {}

// Blends the high words alone: this forwarder drops the low destination and the low source, so lo
// is left as it was.
void row16ToRow(const GenericBlender& b, uint32_t* hi, uint32_t*, const uint32_t* src, const uint32_t*,
                std::size_t n) {
    b.kernels().blend_row(b, hi, src, n);
}
void row16MaskedToRowMasked(const GenericBlender& b, uint32_t* hi, uint32_t*, const uint32_t* src, const uint32_t*,
                            const uint8_t* mask, std::size_t n) {
    b.kernels().blend_row_masked(b, hi, src, mask, n);
}
void alignedToRow(const GenericBlender& b, uint32_t* dst, const uint32_t* src, std::size_t n) {
    b.kernels().blend_row(b, dst, src, n);
}
void alignedToRowMasked(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask,
                        std::size_t n) {
    b.kernels().blend_row_masked(b, dst, src, mask, n);
}
// With the default table an aligned 16-bit run takes two hops: here to blend_row_16, which is
// row16ToRow, and from there to blend_row.
void aligned16ToRow16(const GenericBlender& b, uint32_t* hi, uint32_t* lo, const uint32_t* src, const uint32_t* src2,
                      std::size_t n) {
    b.kernels().blend_row_16(b, hi, lo, src, src2, n);
}
void aligned16ToRow16Masked(const GenericBlender& b, uint32_t* hi, uint32_t* lo, const uint32_t* src,
                            const uint32_t* src2, const uint8_t* mask, std::size_t n) {
    b.kernels().blend_row_16_masked(b, hi, lo, src, src2, mask, n);
}
void aligned8ToRow8(const GenericBlender& b, uint8_t* dst, const uint8_t* src, std::size_t n) {
    b.kernels().blend_row_8(b, dst, src, n);
}
void aligned8ToRow8Masked(const GenericBlender& b, uint8_t* dst, const uint8_t* src, const uint8_t* mask,
                          std::size_t n) {
    b.kernels().blend_row_8_masked(b, dst, src, mask, n);
}

float clampUnit(float x) {
    return x > 1.0f ? 1.0f : (x > 0.0f ? x : 0.0f);  // NaN becomes 0
}

}  // namespace

// Virtual calls made during construction reach this class's own versions, so install_kernels fills
// in the defaults here and a derived mode has to install its kernels itself.
GenericBlender::GenericBlender() {
    m_inputs.resize(kInputCount);
    std::fill(std::begin(m_constantColour), std::end(m_constantColour), kDefaultColour);
    std::fill(std::begin(m_constantMask), std::end(m_constantMask), kDefaultMask);
    set_opacity(1.0f);
    install_kernels(true);
}

GenericBlender::~GenericBlender() = default;

void GenericBlender::reset() {
    Blender::reset();
    // The setters address slots up to kAlphaImage, which is 5, so six slots must exist again
    // whatever the base reset left behind. The kernel table is not touched here, and installed
    // mode kernels stay.
    m_inputs.resize(kInputCount);
    set_opacity(1.0f);
    m_sourceStep = 0;
    m_maskStep = 0;
    set_colour(kDefaultColour);
    set_mask_value(kDefaultMask);
}

void GenericBlender::install_kernels(bool vector_allowed) {
    // Decides the form of the alpha routines along with the table. An override that does not call
    // this version leaves m_vectorAlpha at its earlier value.
    m_vectorAlpha = vector_kernels_enabled(vector_allowed);
    m_kernels = KernelTable{noRow,
                            noRowMasked,
                            row16ToRow,
                            row16MaskedToRowMasked,
                            alignedToRow,
                            alignedToRowMasked,
                            aligned16ToRow16,
                            aligned16ToRow16Masked,
                            noRow8,
                            noRow8Masked,
                            aligned8ToRow8,
                            aligned8ToRow8Masked,
                            false};
}

// A low row in a piece is what sends process_piece down the 16-bit path, and setting this image
// also stops solid pages from being folded.
void GenericBlender::set_output_low(ilImage* image, int x, int y) {
    set_input(kDestinationLow, image, x, y, true);
}

void GenericBlender::set_source(ilImage* image, int x, int y, bool writable) {
    set_input(kSource, image, x, y, writable);
    // Step 1 moves through the image row pixel by pixel; step 0 keeps every kernel call at the
    // start of the constant colour buffer.
    m_sourceStep = image != nullptr ? 1 : 0;
}

// The low source has no step of its own: it moves with m_sourceStep, and drive_rows_16 ignores it
// when the high source has no row.
void GenericBlender::set_source_low(ilImage* image, int x, int y, bool writable) {
    set_input(kSourceLow, image, x, y, writable);
}

void GenericBlender::set_mask(ilImage* image, int x, int y, bool writable) {
    set_input(kMask, image, x, y, writable);
    m_maskStep = image != nullptr ? 1 : 0;
}

// Of the three row drivers, only drive_rows_32 reads this input.
void GenericBlender::set_alpha_image(ilImage* image, int x, int y, bool writable) {
    set_input(kAlphaImage, image, x, y, writable);
}

void GenericBlender::set_opacity(float x) {
    m_factors[0] = clampUnit(x);
    // The conversion truncates: 0.5 gives 32767, and any value below 1 gives at most 65534. So
    // 65535 stands for exactly full opacity, which piece_source relies on.
    m_opacity16 = static_cast<int32_t>(m_factors[0] * 65535.0f);
}

void GenericBlender::set_factor1(float x) {
    m_factors[1] = clampUnit(x);
    m_factor1_16 = static_cast<int32_t>(m_factors[1] * 65535.0f);
}

void GenericBlender::set_factor2(float x) {
    m_factors[2] = clampUnit(x);
    m_factor2_16 = static_cast<int32_t>(m_factors[2] * 65535.0f);
}

void GenericBlender::set_colour(uint32_t pixel) {
    std::fill(std::begin(m_constantColour), std::end(m_constantColour), pixel);
}

void GenericBlender::set_mask_value(uint8_t value) {
    std::fill(std::begin(m_constantMask), std::end(m_constantMask), value);
}

// --- alpha routines ---

void GenericBlender::save_alpha(const uint32_t* pixels, uint8_t* buffer, std::size_t k) {
    // A null buffer means that alpha is not being preserved, which lets the drivers call this
    // without a test of their own.
    if (buffer == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < k; ++i) {
        buffer[i] = static_cast<uint8_t>(pixels[i] >> 24);
    }
}

namespace {

// Rescales a premultiplied pixel to alpha v. For p = 0x80402000 and v = 0x40 the alpha is 128 and
// the ratio 0.5, so 0x40 becomes 0x20, 0x20 becomes 0x10, and the result is 0x40201000.
uint32_t withAlpha(uint32_t p, uint32_t v) {
    const uint32_t a = p >> 24;
    // Avoids a division by 0. A premultiplied pixel of alpha 0 has no colour to scale, so the
    // result is black at alpha v.
    if (a == 0) {
        return v << 24;
    }
    const float x = static_cast<float>(v) / static_cast<float>(a);
    uint32_t out = v << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const float c = static_cast<float>((p >> shift) & 0xFF);
        // The cap keeps each colour channel no larger than alpha and inside its own byte. With a
        // colour of 200 over an alpha of 100 and v = 255 the product is about 510, which would
        // otherwise spill into the next channel.
        out |= std::min(v, static_cast<uint32_t>(c * x)) << shift;
    }
    return out;
}

}  // namespace

void GenericBlender::set_alpha(uint32_t* pixels, uint8_t v, std::size_t k) {
    for (std::size_t i = 0; i < k; ++i) {
        pixels[i] = withAlpha(pixels[i], v);
    }
}

void GenericBlender::apply_alpha(uint32_t* pixels, const uint8_t* bytes, std::size_t k) {
    if (bytes == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < k; ++i) {
        pixels[i] = withAlpha(pixels[i], bytes[i]);
    }
}

void GenericBlender::apply_alpha_16(uint32_t* hi, uint32_t* lo, const uint8_t* saved_hi, const uint8_t* saved_lo,
                                    std::size_t k) {
    if (saved_hi == nullptr || saved_lo == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < k; ++i) {
        // Both alphas are rebuilt as 256 × high + low, in 0..65535, so that the ratio is taken at
        // full 16-bit precision and not byte by byte.
        const uint32_t a = 256 * (hi[i] >> 24) + (lo[i] >> 24);
        const uint32_t g = 256u * saved_hi[i] + saved_lo[i];
        if (a == 0) {
            hi[i] = static_cast<uint32_t>(saved_hi[i]) << 24;
            lo[i] = static_cast<uint32_t>(saved_lo[i]) << 24;
            continue;
        }
        const float x = static_cast<float>(g) / static_cast<float>(a);
        uint32_t outHi = (g >> 8) << 24;
        uint32_t outLo = (g & 0xFF) << 24;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t c = 256 * ((hi[i] >> shift) & 0xFF) + ((lo[i] >> shift) & 0xFF);
            // With a = 32768 and g = 16384 the ratio is 0.5; a colour of 0x4001 (16385) becomes
            // 8192, stored as 0x20 in the high word and 0x00 in the low. The cap at g keeps the
            // pair premultiplied.
            const uint32_t r = std::min(g, static_cast<uint32_t>(static_cast<float>(c) * x));
            outHi |= (r >> 8) << shift;
            outLo |= (r & 0xFF) << shift;
        }
        hi[i] = outHi;
        lo[i] = outLo;
    }
}

void GenericBlender::set_alpha_row(uint32_t* pixels, uint8_t v, std::size_t k, bool aligned) const {
    if (m_vectorAlpha) {
        set_alpha_sse2(pixels, v, k, aligned);
    } else {
        set_alpha(pixels, v, k);
    }
}

void GenericBlender::apply_alpha_row(uint32_t* pixels, const uint8_t* bytes, std::size_t k, bool aligned) const {
    // Tested before the choice below, so neither form is handed a null byte row.
    if (bytes == nullptr) {
        return;
    }
    if (m_vectorAlpha) {
        apply_alpha_sse2(pixels, bytes, k, aligned);
    } else {
        apply_alpha(pixels, bytes, k);
    }
}

// --- row drivers ---

void GenericBlender::process_piece(int piece) {
    // The low row is looked at first. A piece that has one is blended as 16-bit or, when its
    // destination pixels are not 4 bytes wide, left alone; it never falls through to the other
    // drivers.
    if (piece_row(piece, kDestinationLow) != nullptr) {
        if (piece_pixel_size(piece, kDestination) == 4) {
            drive_rows_16(piece);
        }
        return;
    }
    const int64_t size = piece_pixel_size(piece, kDestination);
    if (size == 4) {
        drive_rows_32(piece);
    } else if (size == 1) {
        drive_rows_8(piece);
    }
}

bool GenericBlender::piece_source(int piece, PieceSource& out) const {
    out.sourceRow = piece_row(piece, kSource);
    const uint8_t* maskRow = piece_row(piece, kMask);
    // A set source or mask without a row (an invalid page) would make the kernels step through the
    // eight entries of the constant buffers.
    if ((m_sourceStep != 0 && out.sourceRow == nullptr) || (m_maskStep != 0 && maskRow == nullptr)) {
        return false;
    }
    out.src = out.sourceRow != nullptr ? reinterpret_cast<const uint32_t*>(out.sourceRow) : m_constantColour;
    out.srcStride = piece_stride(piece, kSource);
    out.mask = maskRow;
    out.maskStride = piece_stride(piece, kMask);
    // Without a mask row, an opacity below full selects the masked kernels with the constant mask.
    // At full opacity the mask stays null and the drivers call the unmasked entries.
    out.constantMask = maskRow == nullptr && m_opacity16 != 65535;
    if (out.constantMask) {
        out.mask = m_constantMask;
        out.maskStride = 0;
    }
    return true;
}

void GenericBlender::drive_rows_32(int piece) {
    int64_t w = piece_width(piece);
    int64_t h = piece_height(piece);
    auto* dst = reinterpret_cast<uint32_t*>(piece_row(piece, kDestination));
    const int64_t dstStride = piece_stride(piece, kDestination);
    PieceSource in;
    if (!piece_source(piece, in)) {
        return;
    }
    const uint8_t* sourceRow = in.sourceRow;
    const uint32_t* src = in.src;
    const int64_t srcStride = in.srcStride;
    const uint8_t* mask = in.mask;
    const int64_t maskStride = in.maskStride;
    const bool constantMask = in.constantMask;
    const uint8_t* alpha = piece_row(piece, kAlphaImage);
    const int64_t alphaStride = piece_stride(piece, kAlphaImage);

    // Leaves before anything is allocated or written, so the alpha image is not applied either.
    // The colour test needs the whole word to be 0, meaning transparent black. A mode whose result
    // still changes the destination in these cases has to clear the flag through set_skip_empty.
    if (m_skipEmpty && (m_opacity16 == 0 || (m_sourceStep == 0 && m_constantColour[0] == 0) ||
                        (m_maskStep == 0 && constantMask && m_constantMask[0] == 0))) {
        return;
    }
    // When every stride equals the width there are no gaps between rows, so the piece is blended
    // as one long row: 128 by 128 becomes one row of 16384 pixels. Constant buffers rule this out,
    // as they have no rows to join.
    if (dstStride == w && sourceRow != nullptr && srcStride == w &&
        (mask == nullptr || (!constantMask && maskStride == w)) && (alpha == nullptr || alphaStride == w)) {
        w *= h;
        h = 1;
    }
    std::unique_ptr<uint8_t[]> saved;
    if (m_preserveAlpha) {
        // One byte per pixel of the whole piece, because blend_part moves the buffer pointer
        // forward and nothing rewinds it between rows. Without preservation the pointer stays null
        // and the save and restore steps do nothing.
        saved.reset(new uint8_t[static_cast<std::size_t>(w * h)]);
    }
    uint8_t* buffer = saved.get();
    const KernelTable& k = m_kernels;
    // Piece rows are short runs in planes of other strides (a page row of 512 bytes, a row of a wide
    // memory image): the next row is asked for while this one blends, which the hardware would not
    // guess in time.
    const bool prefetch = h > 1 && w <= kPrefetchRowPixels;
    for (int64_t row = 0; row < h; ++row) {
        uint32_t* d = dst;
        const uint32_t* s = src;
        const uint8_t* m = mask;
        const uint8_t* a = alpha;
        if (prefetch && row + 1 < h) {
            // Sixteen pixels are 64 bytes, one cache line, so each line of the next row is
            // requested once. The test on row + 1 keeps the last row from asking beyond the piece.
            for (int64_t x = 0; x < w; x += 16) {
                _mm_prefetch(reinterpret_cast<const char*>(dst + dstStride + x), _MM_HINT_T0);
                if (sourceRow != nullptr && m_sourceStep == 1) {
                    _mm_prefetch(reinterpret_cast<const char*>(src + srcStride + x), _MM_HINT_T0);
                }
            }
        }
        // The lambda runs once for each part of the row. It captures the row pointers by
        // reference, so each part carries on where the one before it stopped.
        splitRow(d, static_cast<std::size_t>(w), 4, [&](std::size_t n, bool aligned) {
            blend_part(d, n, aligned, buffer, a, [&] {
                if (m != nullptr) {
                    (aligned ? k.blend_row_masked_aligned : k.blend_row_masked)(*this, d, s, m, n);
                    m += n * static_cast<std::size_t>(m_maskStep);
                } else {
                    (aligned ? k.blend_row_aligned : k.blend_row)(*this, d, s, n);
                }
            });
            // Moves only after blend_part has returned, since that still rewrites the alpha of
            // this run through d once the kernel is done.
            d += n;
            s += n * static_cast<std::size_t>(m_sourceStep);
        });
        dst += dstStride;
        // Only real image rows move by their stride; adding one to a constant buffer would leave
        // its eight entries.
        if (sourceRow != nullptr && m_sourceStep == 1) {
            src += srcStride;
        }
        if (mask != nullptr && m_maskStep == 1) {
            mask += maskStride;
        }
        if (alpha != nullptr) {
            alpha += alphaStride;
        }
    }
}

void GenericBlender::drive_rows_16(int piece) {
    int64_t w = piece_width(piece);
    int64_t h = piece_height(piece);
    auto* hi = reinterpret_cast<uint32_t*>(piece_row(piece, kDestination));
    auto* lo = reinterpret_cast<uint32_t*>(piece_row(piece, kDestinationLow));
    const int64_t hiStride = piece_stride(piece, kDestination);
    const int64_t loStride = piece_stride(piece, kDestinationLow);
    PieceSource in;
    if (!piece_source(piece, in)) {
        return;
    }
    const uint8_t* sourceRow = in.sourceRow;
    const uint32_t* src = in.src;
    const int64_t srcStride = in.srcStride;
    // Null when the source has no row or no low image is set. It is passed on as null, so a 16-bit
    // kernel has to cope without a low source.
    const uint32_t* src2 =
        sourceRow != nullptr ? reinterpret_cast<const uint32_t*>(piece_row(piece, kSourceLow)) : nullptr;
    const int64_t src2Stride = piece_stride(piece, kSourceLow);
    const uint8_t* mask = in.mask;
    const int64_t maskStride = in.maskStride;
    const bool constantMask = in.constantMask;

    if (m_skipEmpty &&
        (m_opacity16 == 0 || (m_sourceStep == 0 && m_constantColour[0] == 0 && (src2 == nullptr || src2[0] == 0)) ||
         (m_maskStep == 0 && constantMask && m_constantMask[0] == 0))) {
        return;
    }
    // Here both destination images and both source images must be free of gaps before the rows may
    // be joined.
    if (hiStride == w && loStride == w && sourceRow != nullptr && srcStride == w && src2 != nullptr &&
        src2Stride == w && (mask == nullptr || (!constantMask && maskStride == w))) {
        w *= h;
        h = 1;
    }
    std::unique_ptr<uint8_t[]> saved;
    if (m_preserveAlpha) {
        // Two bytes per pixel: all the high alphas first, then all the low ones. For a piece of 4
        // by 2 the high bytes take 0..7 and the low bytes 8..15.
        saved.reset(new uint8_t[2 * static_cast<std::size_t>(w * h)]);
    }
    uint8_t* savedHi = saved.get();
    uint8_t* savedLo = savedHi != nullptr ? savedHi + w * h : nullptr;
    const KernelTable& k = m_kernels;
    for (int64_t row = 0; row < h; ++row) {
        uint32_t* dh = hi;
        uint32_t* dl = lo;
        const uint32_t* s = src;
        const uint32_t* s2 = src2;
        const uint8_t* m = mask;
        // The split follows the address of the high row alone, so the aligned flag says nothing
        // about dl, s or s2.
        splitRow(dh, static_cast<std::size_t>(w), 4, [&](std::size_t n, bool aligned) {
            save_alpha(dh, savedHi, n);
            save_alpha(dl, savedLo, n);
            if (m != nullptr) {
                (aligned ? k.blend_row_16_masked_aligned : k.blend_row_16_masked)(*this, dh, dl, s, s2, m, n);
                m += n * static_cast<std::size_t>(m_maskStep);
            } else {
                (aligned ? k.blend_row_16_aligned : k.blend_row_16)(*this, dh, dl, s, s2, n);
            }
            // Has to come before dh and dl advance, as it rewrites the run just blended. The saved
            // pointers then move on across parts and rows, like the buffer of the 32-bit driver.
            if (savedHi != nullptr) {
                apply_alpha_16(dh, dl, savedHi, savedLo, n);
                savedHi += n;
                savedLo += n;
            }
            dh += n;
            dl += n;
            s += n * static_cast<std::size_t>(m_sourceStep);
            if (s2 != nullptr) {
                s2 += n * static_cast<std::size_t>(m_sourceStep);
            }
        });
        hi += hiStride;
        lo += loStride;
        if (sourceRow != nullptr && m_sourceStep == 1) {
            src += srcStride;
            if (src2 != nullptr) {
                src2 += src2Stride;
            }
        }
        if (mask != nullptr && m_maskStep == 1) {
            mask += maskStride;
        }
    }
}

// Simpler than the other drivers: rows are not joined, alpha is not saved and there is no early
// exit for empty blends, so the kernels run even at opacity 0.
void GenericBlender::drive_rows_8(int piece) {
    const int64_t w = piece_width(piece);
    const int64_t h = piece_height(piece);
    uint8_t* dst = piece_row(piece, kDestination);
    const int64_t dstStride = piece_stride(piece, kDestination);
    const uint8_t* src = piece_row(piece, kSource);
    const int64_t srcStride = piece_stride(piece, kSource);
    const uint8_t* mask = piece_row(piece, kMask);
    const int64_t maskStride = piece_stride(piece, kMask);
    const KernelTable& k = m_kernels;
    // The 8-bit entries have no constant colour: a kernel that reads a source needs a source row.
    if (src == nullptr && (k.row_8_reads_source || m_sourceStep != 0)) {
        return;
    }
    for (int64_t row = 0; row < h; ++row) {
        uint8_t* d = dst;
        const uint8_t* s = src;
        const uint8_t* m = mask;
        // The element size is 1 here, against 4 in the other drivers, because each pixel is a
        // single byte.
        splitRow(d, static_cast<std::size_t>(w), 1, [&](std::size_t n, bool aligned) {
            if (m != nullptr) {
                (aligned ? k.blend_row_8_masked_aligned : k.blend_row_8_masked)(*this, d, s, m, n);
                m += n * static_cast<std::size_t>(m_maskStep);
            } else {
                (aligned ? k.blend_row_8_aligned : k.blend_row_8)(*this, d, s, n);
            }
            d += n;
            // The source may be null when the kernel does not read one, and then there is nothing
            // to advance.
            if (s != nullptr) {
                s += n * static_cast<std::size_t>(m_sourceStep);
            }
        });
        dst += dstStride;
        if (src != nullptr && m_sourceStep == 1) {
            src += srcStride;
        }
        if (mask != nullptr && m_maskStep == 1) {
            mask += maskStride;
        }
    }
}

}  // namespace npc
