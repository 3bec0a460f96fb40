#pragma once
// The pixel loops of the plain row kernels: the source advances by source_step() pixels per pixel, the
// mask by mask_step() bytes, and every pixel goes through the mode's formula (which decides itself what
// a zero source or mask leaves).

#include <cstddef>
#include <cstdint>

#include "BrushRendering/GenericBlender.h"

namespace npc::rows {

// dst[i] = f(s, d)
template <class F>
inline void each_pixel(const GenericBlender& b, uint32_t* dst, const uint32_t* src, std::size_t n, F f) {
    const std::size_t step = static_cast<std::size_t>(b.source_step());
    for (std::size_t i = 0; i < n; ++i, src += step) {
        dst[i] = f(*src, dst[i]);
    }
}

// dst[i] = f(s, d, m)
template <class F>
inline void each_pixel_masked(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask,
                              std::size_t n, F f) {
    const std::size_t step = static_cast<std::size_t>(b.source_step());
    const std::size_t maskStep = static_cast<std::size_t>(b.mask_step());
    for (std::size_t i = 0; i < n; ++i, src += step, mask += maskStep) {
        dst[i] = f(*src, dst[i], *mask);
    }
}

// f(s, hi, lo, m) on a 16-bit destination pair.
template <class F>
inline void each_pixel_16_masked(const GenericBlender& b, uint32_t* hi, uint32_t* lo, const uint32_t* src,
                                 const uint8_t* mask, std::size_t n, F f) {
    const std::size_t step = static_cast<std::size_t>(b.source_step());
    const std::size_t maskStep = static_cast<std::size_t>(b.mask_step());
    for (std::size_t i = 0; i < n; ++i, src += step, mask += maskStep) {
        f(*src, hi[i], lo[i], *mask);
    }
}

}  // namespace npc::rows
