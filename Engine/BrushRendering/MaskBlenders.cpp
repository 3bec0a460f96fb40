/*
 * Row kernels and blender classes for the modes that remove or mask colour. A constructor sets the
 * mode number and fills the kernel table; a row call then goes through the table to a plain row
 * here, or to a vector form put in its place. The plain rows read opacity, factor, option and
 * steps from the blender on each call, so changing those needs no new install.
 */
#include "BrushRendering/MaskBlenders.h"

#include <algorithm>

#include "BrushRendering/LayerBackground.h"
#include "BrushRendering/MaskBlendModes.h"
#include "BrushRendering/RowLoops.h"
#include "BrushRendering/VectorKernels.h"

namespace npc {

namespace {

uint32_t op16(const GenericBlender& b) {
    return static_cast<uint32_t>(b.opacity16());
}

using rows::each_pixel;
using rows::each_pixel_masked;

// --- Clear ---

void clearRow(const GenericBlender& b, uint32_t* dst, const uint32_t* src, std::size_t n) {
    // Only the source's alpha scales the result: alpha 128 gives k = 128 and turns a channel of
    // 200 into 100, alpha 255 gives k = 1 and turns it into 0.
    each_pixel(b, dst, src, n, pixel::clear);
}
void clearRowMasked(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask, std::size_t n) {
    const uint32_t o = op16(b);
    // With opacity 65535, mask 255 and source alpha 255 the factor q comes out as exactly 0, so
    // full coverage erases the pixel completely.
    each_pixel_masked(b, dst, src, mask, n, [o](uint32_t s, uint32_t d, uint32_t m) { return pixel::clear_masked(s, d, m, o); });
}

// --- LayerMask and LayerMaskInverse: the background is read once per row call ---

void layerMaskRow(const GenericBlender& b, uint32_t* dst, const uint32_t* src, std::size_t n) {
    const uint32_t bg = layer_mask_background(b.option());
    each_pixel(b, dst, src, n, [bg](uint32_t s, uint32_t d) { return pixel::layer_mask(s, d, bg); });
}
void layerMaskRowMasked(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask,
                        std::size_t n) {
    const uint32_t bg = layer_mask_background(b.option());
    const uint32_t o = op16(b);
    // At opacity 65535 and mask 255, k8 is 256 and the coverage equals the source alpha, so this
    // row then agrees with the unmasked formula.
    each_pixel_masked(b, dst, src, mask, n,
                    [bg, o](uint32_t s, uint32_t d, uint32_t m) { return pixel::layer_mask_masked(s, d, m, o, bg); });
}
void layerMaskInverseRow(const GenericBlender& b, uint32_t* dst, const uint32_t* src, std::size_t n) {
    const uint32_t bg = layer_mask_background(b.option());
    // Mirror of the LayerMask mix: over a background of 0, source alpha 64 takes a channel of 200
    // to 150 here, but to 50 there.
    each_pixel(b, dst, src, n, [bg](uint32_t s, uint32_t d) { return pixel::layer_mask_inverse(s, d, bg); });
}
void layerMaskInverseRowMasked(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask,
                               std::size_t n) {
    const uint32_t bg = layer_mask_background(b.option());
    const uint32_t o = op16(b);
    each_pixel_masked(b, dst, src, mask, n, [bg, o](uint32_t s, uint32_t d, uint32_t m) {
        return pixel::layer_mask_inverse_masked(s, d, m, o, bg);
    });
}

// --- MaskMultiply: the destination's previous content is never read ---

void maskMultiplyRow(const GenericBlender& b, uint32_t* dst, const uint32_t* src, std::size_t n) {
    // Step 0 means one source word serves the whole row; any other step is treated as consecutive
    // pixels. Zero source words are written too, since this mode replaces the destination.
    if (b.source_step() != 0) {
        std::copy(src, src + n, dst);
    } else {
        std::fill(dst, dst + n, *src);
    }
}
void maskMultiplyRowMasked(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask,
                           std::size_t n) {
    const auto f16 = static_cast<uint32_t>(b.factor1_16());
    // Example with f16 = 65535 and m = 128: w = 32767, so a source channel of 200 becomes 99. A
    // smaller factor weakens the mask's influence.
    each_pixel_masked(b, dst, src, mask, n, [f16](uint32_t s, uint32_t, uint32_t m) { return pixel::mask_multiply_masked(s, m, f16); });
}
void maskMultiplyRow8Masked(const GenericBlender& b, uint8_t* dst, const uint8_t* src, const uint8_t* mask,
                            std::size_t n) {
    const auto f8 = static_cast<uint32_t>(b.factor1_16()) >> 8;
    const std::size_t step = static_cast<std::size_t>(b.source_step());
    const std::size_t maskStep = static_cast<std::size_t>(b.mask_step());
    for (std::size_t i = 0; i < n; ++i, src += step, mask += maskStep) {
        // Written for every pixel, mask 0 included: with f8 = 255 that stores 0, while f8 = 0
        // ignores the mask and turns 200 into 199.
        dst[i] = pixel::mask_multiply_8(*src, *mask, f8);
    }
}

uint8_t packChannel(float c) {
    // Rounds to nearest, 0.5 giving 128. Input must lie in 0..1, because the final AND wraps
    // instead of clamping: 1.01 would give 2.
    return static_cast<uint8_t>(static_cast<int>(c * 255.0f + 0.5f) & 255);
}

}  // namespace

uint32_t layer_mask_background(bool option) {
    float rgba[4] = {0, 0, 0, 0};
    // The option is tested first, so the query runs only when it is set. A result of 0 makes the
    // layer masks fade the destination to transparent.
    if (!option || !paintManagerCurrentBackground(rgba)) {
        return 0;
    }
    // Red goes in the lowest byte and alpha in the highest; colour is packed as given, not
    // multiplied by alpha. Widening before the shift keeps an alpha of 128 or more out of a signed
    // int's top bit.
    return uint32_t{packChannel(rgba[0])} | (uint32_t{packChannel(rgba[1])} << 8) |
           (uint32_t{packChannel(rgba[2])} << 16) | (uint32_t{packChannel(rgba[3])} << 24);
}

ClearBlender::ClearBlender() {
    // Must precede install_kernels, which hands m_mode to the vector installer.
    m_mode = 33;
    install_kernels(true);
}
ClearBlender::ClearBlender(ilImage* destination, int x, int y) : ClearBlender() {
    set_output(destination, x, y);
}
ClearBlender::~ClearBlender() = default;
void ClearBlender::install_kernels(bool vector_allowed) {
    // The base install comes first so that the rows assigned below replace its entries, and the
    // vector installer comes last so that its forms replace the plain ones.
    GenericBlender::install_kernels(vector_allowed);
    m_kernels.blend_row = clearRow;
    m_kernels.blend_row_masked = clearRowMasked;
    if (vector_kernels_enabled(vector_allowed)) {
        install_brush_vector_kernels(m_mode, m_kernels);
    }
}

LayerMaskBlender::LayerMaskBlender() {
    m_mode = 34;
    install_kernels(true);
}
LayerMaskBlender::LayerMaskBlender(ilImage* destination, int x, int y) : LayerMaskBlender() {
    set_output(destination, x, y);
}
LayerMaskBlender::~LayerMaskBlender() = default;
void LayerMaskBlender::install_kernels(bool vector_allowed) {
    GenericBlender::install_kernels(vector_allowed);
    m_kernels.blend_row = layerMaskRow;
    m_kernels.blend_row_masked = layerMaskRowMasked;
    if (vector_kernels_enabled(vector_allowed)) {
        install_brush_vector_kernels(m_mode, m_kernels);
    }
}

LayerMaskInverseBlender::LayerMaskInverseBlender() {
    m_mode = 35;
    install_kernels(true);
}
LayerMaskInverseBlender::LayerMaskInverseBlender(ilImage* destination, int x, int y) : LayerMaskInverseBlender() {
    set_output(destination, x, y);
}
LayerMaskInverseBlender::~LayerMaskInverseBlender() = default;
void LayerMaskInverseBlender::install_kernels(bool vector_allowed) {
    GenericBlender::install_kernels(vector_allowed);
    m_kernels.blend_row = layerMaskInverseRow;
    m_kernels.blend_row_masked = layerMaskInverseRowMasked;
    if (vector_kernels_enabled(vector_allowed)) {
        install_brush_vector_kernels(m_mode, m_kernels);
    }
}

MaskMultiplyBlender::MaskMultiplyBlender() {
    m_mode = 100;
    install_kernels(true);
}
MaskMultiplyBlender::MaskMultiplyBlender(ilImage* destination, int x, int y) : MaskMultiplyBlender() {
    set_output(destination, x, y);
}
MaskMultiplyBlender::~MaskMultiplyBlender() = default;
void MaskMultiplyBlender::install_kernels(bool vector_allowed) {
    GenericBlender::install_kernels(vector_allowed);
    m_kernels.blend_row = maskMultiplyRow;
    m_kernels.blend_row_masked = maskMultiplyRowMasked;
    m_kernels.blend_row_8_masked = maskMultiplyRow8Masked;
    // The plain loop works byte by byte and needs no alignment, so it serves both entries.
    m_kernels.blend_row_8_masked_aligned = maskMultiplyRow8Masked;
    m_kernels.row_8_reads_source = true;
    if (vector_kernels_enabled(vector_allowed)) {
        install_brush_vector_kernels(m_mode, m_kernels);
    }
}

}  // namespace npc
