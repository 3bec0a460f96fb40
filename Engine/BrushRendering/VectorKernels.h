#pragma once
// Which row kernels run in their SSE2 form. A mode's install_kernels fills the table with its plain
// kernels and then, when vector kernels are allowed and the processor has SSE2, asks its family's
// installer to overwrite the entries that have vector forms. Each family's vector kernels live in their
// own source file behind one installer; a family not listed here installs nothing.

#include "BrushRendering/GenericBlender.h"

namespace npc {

// True when the flag allows vector kernels and the processor reports SSE2.
bool vector_kernels_enabled(bool vector_allowed);

// Normal, Replace, Paint and SolidColorPaint (0, 24, 30, 32).
void install_basic_vector_kernels(int mode, KernelTable& table);
// Separable layer modes 1-6, 13-16 and 21-23.
void install_separable_vector_kernels(int mode, KernelTable& table);
// Color, Hue, Saturation and Luminosity (8-11).
void install_hsl_vector_kernels(int mode, KernelTable& table);
// The brush and mask modes Marker, Smudge, GlowBrush, Pastel (25, 27-29), Clear, LayerMask,
// LayerMaskInverse (33-35) and MaskMultiply (100); MarkerColorless (26) has none.
void install_brush_vector_kernels(int mode, KernelTable& table);

// The SSE2 forms of the drivers' alpha routines (set_alpha with value v; apply_alpha with v = bytes[i]):
// a pixel of alpha 0 becomes v << 24, otherwise every byte (alpha included) is scaled by x = v / alpha and
// rounded to nearest, clamped to 0..255. The one-pixel form divides; the four-pixel form (aligned
// pixels, a multiple of 4) takes x = v × the processor's approximate reciprocal of alpha, unrefined.
void set_alpha_sse2(uint32_t* pixels, uint8_t v, std::size_t k, bool four);
void apply_alpha_sse2(uint32_t* pixels, const uint8_t* bytes, std::size_t k, bool four);

}  // namespace npc
