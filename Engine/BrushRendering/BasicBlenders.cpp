/*
 * Supplies the plain row kernels of four blend modes and the classes that put them into a kernel
 * table. Each default constructor stores its mode number, sets its options and then installs its
 * kernels; the constructors that take an image delegate to it and set the output afterwards.
 * Installation goes in layers: the base class first, then the plain rows from here, then the
 * vector kernels chosen by mode number, which overwrite some of the entries. The rows are free
 * functions that receive the blender on every call, so they read opacity and alpha limit from it
 * afresh for each row.
 */
#include "BrushRendering/BasicBlenders.h"

#include <algorithm>

#include "BrushRendering/BasicBlendModes.h"
#include "BrushRendering/RowLoops.h"
#include "BrushRendering/VectorKernels.h"

namespace npc {

namespace {

using rows::each_pixel;
using rows::each_pixel_16_masked;
using rows::each_pixel_masked;

uint32_t op16(const GenericBlender& b) {
    return static_cast<uint32_t>(b.opacity16());
}

// --- Normal ---

void normalRow(const GenericBlender& b, uint32_t* dst, const uint32_t* src, std::size_t n) {
    each_pixel(b, dst, src, n, pixel::normal);
}
void normalRowMasked(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask,
                     std::size_t n) {
    const uint32_t o = op16(b);
    each_pixel_masked(b, dst, src, mask, n, [o](uint32_t s, uint32_t d, uint32_t m) {
        return pixel::normal_masked(s, d, m, o);
    });
}
// The unnamed pointer only fills a place in the kernel signature; the row is computed from the
// colour words in src alone.
void normalRow16Masked(const GenericBlender& b, uint32_t* hi, uint32_t* lo, const uint32_t* src, const uint32_t*,
                       const uint8_t* mask, std::size_t n) {
    const uint32_t o = op16(b);
    each_pixel_16_masked(b, hi, lo, src, mask, n, [o](uint32_t s, uint32_t& h, uint32_t& l, uint32_t m) {
        pixel::normal_16_masked(s, h, l, m, o);
    });
}

// --- Replace ---

// Copies the source row, or fills with the constant colour; nothing when both are the same memory.
void replaceRow(const GenericBlender& b, uint32_t* dst, const uint32_t* src, std::size_t n) {
    // Besides saving work, this keeps the call to std::copy valid, since its destination may not
    // start inside the source range.
    if (dst == src) {
        return;
    }
    // A step of 0 means src points to one constant word, so reading src[1] and beyond would be out
    // of bounds.
    if (b.source_step() != 0) {
        std::copy(src, src + n, dst);
    } else {
        std::fill(dst, dst + n, *src);
    }
}
void replaceRowMasked(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask,
                      std::size_t n) {
    if (dst == src) {
        return;
    }
    const uint32_t o = op16(b);
    each_pixel_masked(b, dst, src, mask, n, [o](uint32_t s, uint32_t d, uint32_t m) {
        return pixel::replace_masked(s, d, m, o);
    });
}
void replaceRow16Masked(const GenericBlender& b, uint32_t* hi, uint32_t* lo, const uint32_t* src, const uint32_t*,
                        const uint8_t* mask, std::size_t n) {
    // Comparing the high plane is enough to leave the whole pair alone: the low plane stays
    // untouched too.
    if (hi == src) {
        return;
    }
    const uint32_t o = op16(b);
    each_pixel_16_masked(b, hi, lo, src, mask, n, [o](uint32_t s, uint32_t& h, uint32_t& l, uint32_t m) {
        pixel::replace_16_masked(s, h, l, m, o);
    });
}

// --- Paint ---

// Installed only by their own classes, so the blender is known.
uint32_t paintLimit(const GenericBlender& b) {
    return static_cast<uint32_t>(static_cast<const PaintBlender&>(b).alpha_limit16());
}
// The two paint classes are siblings, each with its own limit field, so each needs its own cast; a
// row installed on the other class would make the cast undefined.
uint32_t solidLimit(const GenericBlender& b) {
    return static_cast<uint32_t>(static_cast<const SolidColorPaintBlender&>(b).alpha_limit16());
}

void paintRowMasked(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask,
                    std::size_t n) {
    const uint32_t o = op16(b);
    const uint32_t L = paintLimit(b);
    each_pixel_masked(b, dst, src, mask, n, [o, L](uint32_t s, uint32_t d, uint32_t m) {
        return pixel::paint_masked(s, d, m, o, L);
    });
}
void paintRow16Masked(const GenericBlender& b, uint32_t* hi, uint32_t* lo, const uint32_t* src, const uint32_t*,
                      const uint8_t* mask, std::size_t n) {
    const uint32_t o = op16(b);
    const uint32_t L = paintLimit(b);
    each_pixel_16_masked(b, hi, lo, src, mask, n, [o, L](uint32_t s, uint32_t& h, uint32_t& l, uint32_t m) {
        pixel::paint_16_masked(s, h, l, m, o, L);
    });
}

// --- SolidColorPaint ---

void solidRow(const GenericBlender& b, uint32_t* dst, const uint32_t* src, std::size_t n) {
    // The unmasked formula takes the limit itself, while the masked rows below take a scale
    // derived from it. Opacity is not passed to the formula.
    const uint32_t L = solidLimit(b);
    each_pixel(b, dst, src, n, [L](uint32_t s, uint32_t d) { return pixel::solid_color_paint(s, d, L); });
}
void solidRowMasked(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask,
                    std::size_t n) {
    const uint32_t o = op16(b);
    // Computed once per row, as it depends on the limit alone. A limit of 65535 gives 65535 / 255
    // = 257, so a source byte of 255 aims at 255 × 257 = 65535.
    const uint32_t scale = pixel::solid_color_target_scale(solidLimit(b));
    each_pixel_masked(b, dst, src, mask, n, [o, scale](uint32_t s, uint32_t d, uint32_t m) {
        return pixel::solid_color_paint_masked(s, d, m, o, scale);
    });
}
void solidRow16Masked(const GenericBlender& b, uint32_t* hi, uint32_t* lo, const uint32_t* src, const uint32_t*,
                      const uint8_t* mask, std::size_t n) {
    const uint32_t o = op16(b);
    const uint32_t scale = pixel::solid_color_target_scale(solidLimit(b));
    each_pixel_16_masked(b, hi, lo, src, mask, n, [o, scale](uint32_t s, uint32_t& h, uint32_t& l, uint32_t m) {
        pixel::solid_color_paint_16_masked(s, h, l, m, o, scale);
    });
}

// Writes the clamped limit to factor and returns its 16-bit form, so the two cannot drift apart. A
// NaN fails both comparisons and is stored as 0.
int storeLimit(float limit, float& factor) {
    // Above 1 the 8-bit Paint products leave 32 bits; below 0 the limit has no meaning.
    factor = limit > 1.0f ? 1.0f : (limit > 0.0f ? limit : 0.0f);
    // Truncates: a limit of 0.5 gives 32767.5 and is stored as 32767.
    return static_cast<int>(factor * 65535.0f);
}

}  // namespace

NormalBlender::NormalBlender() {
    // Must precede install_kernels, which picks the vector kernels by this number.
    m_mode = 0;
    // Inside a constructor the virtual call runs this class's own version, so a derived class with
    // other kernels has to install them from its own constructor.
    install_kernels(true);
}
NormalBlender::NormalBlender(ilImage* destination, int x, int y) : NormalBlender() {
    set_output(destination, x, y);
}
NormalBlender::~NormalBlender() = default;

void NormalBlender::install_kernels(bool vector_allowed) {
    // The base runs first so that the assignments below have the last word.
    GenericBlender::install_kernels(vector_allowed);
    m_kernels.blend_row = normalRow;
    m_kernels.blend_row_masked = normalRowMasked;
    m_kernels.blend_row_16_masked = normalRow16Masked;
    // Comes last because it replaces plain entries; for this mode that includes blend_row. If
    // vector kernels are not enabled, the plain rows stay in place.
    if (vector_kernels_enabled(vector_allowed)) {
        install_basic_vector_kernels(m_mode, m_kernels);
    }
}

ReplaceBlender::ReplaceBlender() {
    m_mode = 24;
    set_skip_empty(false);
    install_kernels(true);
}
ReplaceBlender::ReplaceBlender(ilImage* destination, int x, int y) : ReplaceBlender() {
    set_output(destination, x, y);
}
ReplaceBlender::~ReplaceBlender() = default;

void ReplaceBlender::install_kernels(bool vector_allowed) {
    GenericBlender::install_kernels(vector_allowed);
    // Stays in use even with vector kernels, which leave this entry alone for this mode.
    m_kernels.blend_row = replaceRow;
    m_kernels.blend_row_masked = replaceRowMasked;
    m_kernels.blend_row_16_masked = replaceRow16Masked;
    if (vector_kernels_enabled(vector_allowed)) {
        install_basic_vector_kernels(m_mode, m_kernels);
    }
}

PaintBlender::PaintBlender() {
    m_mode = 30;
    // The field already starts at 65535; this call also brings m_factors[5] to the matching 1.0.
    set_alpha_limit(1.0f);
    install_kernels(true);
}
PaintBlender::PaintBlender(ilImage* destination, int x, int y) : PaintBlender() {
    set_output(destination, x, y);
}
PaintBlender::~PaintBlender() = default;

void PaintBlender::install_kernels(bool vector_allowed) {
    GenericBlender::install_kernels(vector_allowed);
    // blend_row is not assigned here, so it keeps what the base class installed.
    m_kernels.blend_row_masked = paintRowMasked;
    m_kernels.blend_row_16_masked = paintRow16Masked;
    if (vector_kernels_enabled(vector_allowed)) {
        install_basic_vector_kernels(m_mode, m_kernels);
    }
}

// Takes effect from the next row without reinstalling kernels, because the rows fetch the limit
// from the blender. The result is the value after clamping: 2.0 answers 65535 and -1.0 answers 0.
int PaintBlender::set_alpha_limit(float limit) {
    m_alphaLimit16 = storeLimit(limit, m_factors[5]);
    return m_alphaLimit16;
}

SolidColorPaintBlender::SolidColorPaintBlender() {
    m_mode = 32;
    set_alpha_limit(1.0f);
    install_kernels(true);
}
SolidColorPaintBlender::SolidColorPaintBlender(ilImage* destination, int x, int y) : SolidColorPaintBlender() {
    set_output(destination, x, y);
}
SolidColorPaintBlender::~SolidColorPaintBlender() = default;

void SolidColorPaintBlender::install_kernels(bool vector_allowed) {
    GenericBlender::install_kernels(vector_allowed);
    // The vector set for this mode has no unmasked row, so this one remains installed.
    m_kernels.blend_row = solidRow;
    m_kernels.blend_row_masked = solidRowMasked;
    m_kernels.blend_row_16_masked = solidRow16Masked;
    if (vector_kernels_enabled(vector_allowed)) {
        install_basic_vector_kernels(m_mode, m_kernels);
    }
}

int SolidColorPaintBlender::set_alpha_limit(float limit) {
    m_alphaLimit16 = storeLimit(limit, m_factors[5]);
    return m_alphaLimit16;
}

}  // namespace npc
