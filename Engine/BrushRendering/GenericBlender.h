#pragma once
// The blender every blend mode derives from. It fixes the six inputs a blend can use, the blend factors,
// the constant colour and mask that stand in for a missing source or mask, and a table of twelve row
// kernels. process_piece drives the rows of a piece through the kernels: the unaligned entries take the
// head and tail of a row, the `_aligned` entries its 16-byte-aligned middle. A mode only stores its
// number, sets its options and installs its kernels; all of its arithmetic lives in them.
//
// Pixels are premultiplied 32-bit words, alpha in bits 24-31; an 8-bit image has one byte per pixel. A
// 16-bit destination is two 32-bit images: input 0 the high bytes, input 1 the low bytes.

#include <cstddef>
#include <cstdint>

#include "BrushRendering/Blender.h"

namespace npc {

class GenericBlender;

// Row kernels: the blender first (for its factors, steps and options), then row pointers and a count.
// Sources advance by source_step() pixels per pixel, masks by mask_step().
using BlendRow = void (*)(const GenericBlender& b, uint32_t* dst, const uint32_t* src, std::size_t n);
using BlendRowMasked = void (*)(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask,
                                std::size_t n);
using BlendRow16 = void (*)(const GenericBlender& b, uint32_t* hi, uint32_t* lo, const uint32_t* src,
                            const uint32_t* src2, std::size_t n);
using BlendRow16Masked = void (*)(const GenericBlender& b, uint32_t* hi, uint32_t* lo, const uint32_t* src,
                                  const uint32_t* src2, const uint8_t* mask, std::size_t n);
using BlendRow8 = void (*)(const GenericBlender& b, uint8_t* dst, const uint8_t* src, std::size_t n);
using BlendRow8Masked = void (*)(const GenericBlender& b, uint8_t* dst, const uint8_t* src, const uint8_t* mask,
                                 std::size_t n);

struct KernelTable {
    BlendRow blend_row;
    BlendRowMasked blend_row_masked;
    BlendRow16 blend_row_16;
    BlendRow16Masked blend_row_16_masked;
    BlendRow blend_row_aligned;
    BlendRowMasked blend_row_masked_aligned;
    BlendRow16 blend_row_16_aligned;
    BlendRow16Masked blend_row_16_masked_aligned;
    BlendRow8 blend_row_8;
    BlendRow8Masked blend_row_8_masked;
    BlendRow8 blend_row_8_aligned;
    BlendRow8Masked blend_row_8_masked_aligned;
    // The 8-bit entries read the source: a piece without a source row is skipped.
    bool row_8_reads_source;
};

class GenericBlender : public Blender {
public:
    // Input slots.
    static constexpr int kDestination = 0;
    static constexpr int kDestinationLow = 1;
    static constexpr int kSource = 2;
    static constexpr int kSourceLow = 3;
    static constexpr int kMask = 4;
    static constexpr int kAlphaImage = 5;
    static constexpr int kInputCount = 6;

    GenericBlender();
    ~GenericBlender() override;

    // Keeps the destination; drops the other inputs, restores opacity 1, both steps 0 and the default
    // constant colour and mask. Factors 1 and 2 and the options keep their values.
    void reset() override;
    void process_piece(int piece_index) override;

    virtual void set_output_low(ilImage* image, int x, int y);
    virtual void set_source(ilImage* image, int x, int y, bool writable);
    virtual void set_source_low(ilImage* image, int x, int y, bool writable);
    virtual void set_mask(ilImage* image, int x, int y, bool writable);
    virtual void set_alpha_image(ilImage* image, int x, int y, bool writable);
    // Clamped to 0..1; the float is factor 0, 1 or 2, the integer form trunc(x × 65535).
    virtual void set_opacity(float x);
    virtual void set_factor1(float x);
    virtual void set_factor2(float x);
    // Fills the table with the defaults; modes install their own kernels over them.
    virtual void install_kernels(bool vector_allowed);

    void set_colour(uint32_t pixel);
    void set_mask_value(uint8_t value);
    void set_preserve_alpha(bool on) { m_preserveAlpha = on; }
    void set_option(bool on) { m_option = on; }

    bool option() const { return m_option; }
    bool preserve_alpha() const { return m_preserveAlpha; }
    bool skip_empty() const { return m_skipEmpty; }
    uint32_t colour() const { return m_constantColour[0]; }
    uint8_t mask_value() const { return m_constantMask[0]; }
    float opacity() const { return m_factors[0]; }

    // Read by the kernels.
    int32_t opacity16() const { return m_opacity16; }
    int32_t factor1_16() const { return m_factor1_16; }
    int32_t factor2_16() const { return m_factor2_16; }
    int32_t source_step() const { return m_sourceStep; }
    int32_t mask_step() const { return m_maskStep; }
    const KernelTable& kernels() const { return m_kernels; }

    // The alpha routines of the drivers, on premultiplied 32-bit pixels.
    // buffer[i] = alpha of pixel i; nothing without a buffer.
    static void save_alpha(const uint32_t* pixels, uint8_t* buffer, std::size_t k);
    // Gives each pixel alpha v, scaling its colour by v / alpha (capped at v); alpha 0 gives v << 24.
    static void set_alpha(uint32_t* pixels, uint8_t v, std::size_t k);
    // set_alpha with v = bytes[i] per pixel; nothing without bytes.
    static void apply_alpha(uint32_t* pixels, const uint8_t* bytes, std::size_t k);
    // The same on 16-bit pixel pairs against saved high and low alpha bytes.
    static void apply_alpha_16(uint32_t* hi, uint32_t* lo, const uint8_t* saved_hi, const uint8_t* saved_lo,
                               std::size_t k);

protected:
    // Cleared by the modes that must run even where nothing seems to change.
    void set_skip_empty(bool on) { m_skipEmpty = on; }
    // set_alpha and apply_alpha as the drivers run them: in their SSE2 forms when the kernels are (the
    // four-pixel form for the aligned middle of a row), else the plain ones.
    void set_alpha_row(uint32_t* pixels, uint8_t v, std::size_t k, bool aligned) const;
    void apply_alpha_row(uint32_t* pixels, const uint8_t* bytes, std::size_t k, bool aligned) const;
    // One part of a row through kernel(): with a buffer the alpha is saved before and restored after;
    // with alpha-image bytes the pixels are made opaque before and given those alphas after. Both
    // pointers advance past the part.
    template <class K>
    void blend_part(uint32_t* d, std::size_t n, bool aligned, uint8_t*& buffer, const uint8_t*& alpha,
                    K&& kernel) const {
        save_alpha(d, buffer, n);
        if (alpha != nullptr) {
            set_alpha_row(d, 255, n, aligned);
        }
        kernel();
        if (buffer != nullptr) {
            apply_alpha_row(d, buffer, n, aligned);
            buffer += n;
        }
        if (alpha != nullptr) {
            apply_alpha_row(d, alpha, n, aligned);
            alpha += n;
        }
    }

    KernelTable m_kernels{};

    // ---- uniform pages ----
    // The kernels see pixel values only: 8- and 32-bit blends may fold solid pages, 16-bit ones do not.
    bool folds_solid_pages() const override { return input(kDestinationLow).image == nullptr; }

private:
    // The source and mask rows of a piece, the constant buffers standing in for missing ones.
    struct PieceSource {
        const uint8_t* sourceRow = nullptr;
        const uint32_t* src = nullptr;
        int64_t srcStride = 0;
        const uint8_t* mask = nullptr;  // null: the unmasked entries
        int64_t maskStride = 0;
        bool constantMask = false;
    };
    // False when a set source or mask has no row in the piece, which is then skipped.
    bool piece_source(int piece, PieceSource& out) const;
    void drive_rows_32(int piece);
    void drive_rows_16(int piece);
    void drive_rows_8(int piece);

    int32_t m_opacity16 = 0;
    int32_t m_factor1_16 = 0;
    int32_t m_factor2_16 = 0;
    // Eight equal entries each: the kernels step through them by source_step() and mask_step() of 0.
    alignas(16) uint32_t m_constantColour[8];
    alignas(16) uint8_t m_constantMask[8];
    int32_t m_sourceStep = 0;
    int32_t m_maskStep = 0;
    bool m_skipEmpty = true;
    bool m_preserveAlpha = false;
    bool m_option = true;
    bool m_vectorAlpha = false;
};

}  // namespace npc
