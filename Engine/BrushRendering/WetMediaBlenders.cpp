/*
 * Turns the float settings of each wet-media blender into integer members, and supplies the row
 * kernels that read those members while drawing. The setters derive the integers at once, so a
 * kernel only loads them at the start of a row and applies one pixel formula along it. A kernel
 * receives the blender as its base class and casts it to the class whose install_kernels put it in
 * the table, so it must not be installed for another class. MarkerColorless, Smudge and Pastel
 * also write to their source rows, which hold the pick-up.
 */
#include "BrushRendering/WetMediaBlenders.h"

#include "BrushRendering/RowLoops.h"
#include "BrushRendering/VectorKernels.h"
#include "BrushRendering/WetMediaBlendModes.h"

namespace npc {

namespace {

uint32_t wetMediaBlendersOp16(const GenericBlender& b) {
    return static_cast<uint32_t>(b.opacity16());
}

// Truncates instead of rounding: 0.5 gives 32767 and 1.0 gives 65535. The input must already lie
// in 0..1.
int to16(float x) {
    return static_cast<int>(x * 65535.0f);
}

// Clamped like the blender's factors, so that the 16-bit members stay within 0..65535.
float unit(float x) {
    // Both comparisons are false for a NaN, so it ends as 0.
    return x > 1.0f ? 1.0f : (x > 0.0f ? x : 0.0f);
}

// The pick-up pair is read and written in place: the stroke state hands it in as a writable source.
uint32_t* writable(const uint32_t* row) {
    return const_cast<uint32_t*>(row);
}

void markerRow16Masked(const GenericBlender& b, uint32_t* hi, uint32_t* lo, const uint32_t* src, const uint32_t*,
                       const uint8_t* mask, std::size_t n) {
    const auto strength = static_cast<uint32_t>(static_cast<const MarkerBlender&>(b).marker_strength);
    rows::each_pixel_16_masked(b, hi, lo, src, mask, n, [strength](uint32_t s, uint32_t& h, uint32_t& l, uint32_t m) {
        pixel::marker_16_masked(s, h, l, m, strength);
    });
}

void markerColorlessRow16Masked(const GenericBlender& b, uint32_t* hi, uint32_t* lo, const uint32_t* src,
                                const uint32_t* src2, const uint8_t* mask, std::size_t n) {
    // The pick-up must be an image pair, not the constant colour.
    if (b.source_step() != 1 || src2 == nullptr) {
        return;
    }
    const auto& mc = static_cast<const MarkerColorlessBlender&>(b);
    // The ratio runs from 0 to 4096, so c is 0 to 128 out of 4096. A pickup of 0.5 gives 2048,
    // then c = 64, or 1/64 of the way per dab; ratios below 32 give c = 0 and the pick-up keeps
    // its colour.
    const auto c = static_cast<uint32_t>(mc.pickup_ratio >> 5);
    const auto strength = static_cast<uint32_t>(mc.marker_strength);
    uint32_t* ph = writable(src);
    uint32_t* pl = writable(src2);
    const std::size_t maskStep = static_cast<std::size_t>(b.mask_step());
    // Pixels with a zero mask can't be skipped here: the formula still moves their pick-up toward
    // the canvas.
    for (std::size_t i = 0; i < n; ++i, mask += maskStep) {
        pixel::marker_colorless_16_masked(hi[i], lo[i], ph[i], pl[i], *mask, c, strength);
    }
}

void smudgeRow16Masked(const GenericBlender& b, uint32_t* hi, uint32_t* lo, const uint32_t* src,
                       const uint32_t* src2, const uint8_t* mask, std::size_t n) {
    // Without a writable pair the whole row is left alone, the destination included.
    if (b.source_step() != 1 || src2 == nullptr) {
        return;
    }
    const auto a = static_cast<uint32_t>(static_cast<const SmudgeBlender&>(b).pickup_rate16);
    const uint32_t o = wetMediaBlendersOp16(b);
    uint32_t* sh = writable(src);
    uint32_t* sl = writable(src2);
    const std::size_t maskStep = static_cast<std::size_t>(b.mask_step());
    for (std::size_t i = 0; i < n; ++i, mask += maskStep) {
        // With mask 255 and opacity 65535 the share taken from the buffer is (255 × 65535) >> 8 =
        // 65279, so even a full dab keeps 256/65536 of the old canvas. With mask 0 the canvas
        // stays, but the buffer still picks up.
        pixel::smudge_16_masked(hi[i], lo[i], sh[i], sl[i], *mask, o, a);
    }
}

void glowBrushRowMasked(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask,
                        std::size_t n) {
    const uint32_t o = wetMediaBlendersOp16(b);
    rows::each_pixel_masked(b, dst, src, mask, n,
                            [o](uint32_t s, uint32_t d, uint32_t m) { return pixel::glow_brush_masked(s, d, m, o); });
}

void pastelRow16Masked(const GenericBlender& b, uint32_t* hi, uint32_t* lo, const uint32_t* src, const uint32_t* src2,
                       const uint8_t* mask, std::size_t n) {
    // Without a pick-up pair there is nothing to mix through (and the constant colour must not be written).
    if (b.source_step() != 1 || src2 == nullptr) {
        return;
    }
    const auto& p = static_cast<const PastelBlender&>(b);
    const uint32_t o = wetMediaBlendersOp16(b);
    const auto c = static_cast<uint32_t>(p.mix_rate16);
    const auto share = static_cast<uint32_t>(p.canvas_share16);
    const auto deposit = static_cast<uint32_t>(p.deposit16);
    uint32_t* ph = writable(src);
    uint32_t* pl = writable(src2);
    // The mask steps like every other kernel's (a constant mask is eight bytes long).
    const std::size_t maskStep = static_cast<std::size_t>(b.mask_step());
    for (std::size_t i = 0; i < n; ++i, mask += maskStep) {
        pixel::pastel_16_masked(hi[i], lo[i], ph[i], pl[i], *mask, o, p.color, c, share, deposit);
    }
}

}  // namespace

// ---- Marker ----------------------------------------------------------------------------------------------

MarkerBlender::MarkerBlender() {
    // The mode must be set before install_kernels, which passes it on to choose the vector
    // kernels. Called from a constructor, install_kernels runs this class's version, not one of a
    // class derived from it.
    m_mode = 25;
    set_amount(1.0f);
    update_strength();
    install_kernels(true);
}
MarkerBlender::MarkerBlender(ilImage* destination, int x, int y) : MarkerBlender() {
    // The delegated constructor has finished by now, so the factors and kernels are in place
    // before the output is set.
    set_output(destination, x, y);
}
MarkerBlender::~MarkerBlender() = default;

void MarkerBlender::install_kernels(bool vector_allowed) {
    // The base call comes first because this class's entry has to replace what it installs; the
    // vector kernels come last so that they can replace the scalar one.
    GenericBlender::install_kernels(vector_allowed);
    m_kernels.blend_row_16_masked = markerRow16Masked;
    if (vector_kernels_enabled(vector_allowed)) {
        install_brush_vector_kernels(m_mode, m_kernels);
    }
}

void MarkerBlender::set_opacity(float x) {
    // The base must take the new opacity first, since update_strength reads it back through
    // factor(0).
    GenericBlender::set_opacity(x);
    update_strength();
}

void MarkerBlender::set_amount(float x) {
    set_factor1(x);
    // Reads the stored factor rather than x, so the member follows the clamped value.
    amount16 = to16(factor(1));
    update_strength();
}

// The 0.1 keeps a dab working even at amount or opacity 0. With amount 1 and opacity 0.5 the
// strength is 0.55 × 0.25 × 65535, cut to 9011; at mask 255 the pixel formula then uses w = 8975
// of 65536.
void MarkerBlender::update_strength() {
    // Between 1638 and 16383: one dab moves a pixel at most a quarter of the way to its target.
    marker_strength = static_cast<int>((((factor(1) * factor(0)) * 0.9f) + 0.1f) * 0.25f * 65535.0f);
}

// ---- MarkerColorless -------------------------------------------------------------------------------------

MarkerColorlessBlender::MarkerColorlessBlender() {
    m_mode = 26;
    set_amount(1.0f);
    set_pickup(1.0f);
    update_strength();
    install_kernels(true);
}
MarkerColorlessBlender::MarkerColorlessBlender(ilImage* destination, int x, int y) : MarkerColorlessBlender() {
    set_output(destination, x, y);
}
MarkerColorlessBlender::~MarkerColorlessBlender() = default;

void MarkerColorlessBlender::install_kernels(bool vector_allowed) {
    GenericBlender::install_kernels(vector_allowed);
    // This scalar kernel stays in place whatever vector_allowed says; the flag only reaches the
    // base class.
    m_kernels.blend_row_16_masked = markerColorlessRow16Masked;
}

void MarkerColorlessBlender::set_opacity(float x) {
    GenericBlender::set_opacity(x);
    update_strength();
}

void MarkerColorlessBlender::set_amount(float x) {
    set_factor1(x);
    amount16 = to16(factor(1));
    update_strength();
}

void MarkerColorlessBlender::set_pickup(float x) {
    set_factor2(x);
    // Scaled to 4096 rather than 65535, to match the 12-bit weights of the pixel formula. The
    // strength doesn't depend on factor 2, so it needs no update here.
    pickup_ratio = static_cast<int>(factor(2) * 4096.0f);
}

void MarkerColorlessBlender::update_strength() {
    // Unlike Marker's, this strength has no lower bound and no quarter limit: at full settings and
    // mask 255, w is 65279, so one dab takes the canvas nearly all the way to its target.
    marker_strength = static_cast<int>(factor(1) * factor(0) * 65535.0f);
}

// ---- Smudge ----------------------------------------------------------------------------------------------

SmudgeBlender::SmudgeBlender() {
    m_mode = 27;
    set_skip_empty(false);
    set_pickup_rate(1.0f);
    install_kernels(true);
}
SmudgeBlender::SmudgeBlender(ilImage* destination, int x, int y) : SmudgeBlender() {
    set_output(destination, x, y);
}
SmudgeBlender::~SmudgeBlender() = default;

void SmudgeBlender::install_kernels(bool vector_allowed) {
    GenericBlender::install_kernels(vector_allowed);
    m_kernels.blend_row_16_masked = smudgeRow16Masked;
    if (vector_kernels_enabled(vector_allowed)) {
        install_brush_vector_kernels(m_mode, m_kernels);
    }
}

void SmudgeBlender::set_pickup_rate(float x) {
    set_factor1(x);
    // At 1.0 the rate is 65535 and the old buffer gets weight 0: after one dab the buffer holds
    // the canvas, one unit lower for nonzero channels because of the truncation.
    pickup_rate16 = to16(factor(1));
}

// ---- GlowBrush -------------------------------------------------------------------------------------------

GlowBrushBlender::GlowBrushBlender() {
    m_mode = 28;
    set_skip_empty(false);
    set_amount(1.0f);
    install_kernels(true);
}
GlowBrushBlender::GlowBrushBlender(ilImage* destination, int x, int y) : GlowBrushBlender() {
    set_output(destination, x, y);
}
GlowBrushBlender::~GlowBrushBlender() = default;

void GlowBrushBlender::install_kernels(bool vector_allowed) {
    GenericBlender::install_kernels(vector_allowed);
    // This mode draws on a single packed 8-bit row, so it fills the plain masked entry and not the
    // 16-bit one.
    m_kernels.blend_row_masked = glowBrushRowMasked;
    if (vector_kernels_enabled(vector_allowed)) {
        install_brush_vector_kernels(m_mode, m_kernels);
    }
}

void GlowBrushBlender::set_amount(float x) {
    set_factor1(x);
    amount16 = to16(factor(1));
}

// ---- Pastel ----------------------------------------------------------------------------------------------

PastelBlender::PastelBlender() {
    // The rates and the colour keep their class defaults, a mix rate of 1 and zeros, so the
    // pick-up takes on no brush colour until the caller has set them.
    m_mode = 29;
    set_skip_empty(false);
    install_kernels(true);
}
PastelBlender::PastelBlender(ilImage* destination, int x, int y) : PastelBlender() {
    set_output(destination, x, y);
}
PastelBlender::~PastelBlender() = default;

void PastelBlender::install_kernels(bool vector_allowed) {
    GenericBlender::install_kernels(vector_allowed);
    m_kernels.blend_row_16_masked = pastelRow16Masked;
    if (vector_kernels_enabled(vector_allowed)) {
        install_brush_vector_kernels(m_mode, m_kernels);
    }
}

void PastelBlender::set_mix_rate(float x) {
    // These settings bypass the blender's factors, so they are clamped here. The formula computes
    // 65535 − c unsigned, and a larger rate would wrap around; 1.5 therefore becomes 65535, and
    // 0.25 becomes 16383.
    mix_rate16 = to16(unit(x));
}
void PastelBlender::set_canvas_share(float x) {
    // At 0 the pick-up is drawn toward the brush colour scaled by the canvas alpha, at 65535
    // toward the canvas itself.
    canvas_share16 = to16(unit(x));
}
void PastelBlender::set_deposit(float x) {
    // Weighted by 65535 − A in the formula, so it has no effect on an opaque canvas and its full
    // effect on an empty one.
    deposit16 = to16(unit(x));
}

}  // namespace npc
