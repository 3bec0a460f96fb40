#pragma once
// What the layer blend-mode classes share: their declaration and definition (a number, the plain kernels,
// the family's vector installer) and the per-pixel tests of their row kernels.

#include <cstddef>
#include <cstdint>

#include "BrushRendering/GenericBlender.h"
#include "BrushRendering/VectorKernels.h"

// A mode class: constructors as every blender's, its own install_kernels.
#define QS_LAYER_MODE_CLASS(Name)                            \
    class Name : public GenericBlender {                     \
    public:                                                  \
        Name();                                              \
        Name(ilImage* destination, int x, int y);            \
        ~Name() override;                                    \
        void install_kernels(bool vector_allowed) override;  \
    };

// Its definition: the mode number, the plain kernels (an expression on m_kernels), then the vector forms
// of its family's installer when allowed and present.
#define QS_LAYER_MODE_BODY(Name, number, vectorInstaller, plain) \
    Name::Name() {                                               \
        m_mode = number;                                         \
        install_kernels(true);                                   \
    }                                                            \
    Name::Name(ilImage* destination, int x, int y) : Name() {    \
        set_output(destination, x, y);                           \
    }                                                            \
    Name::~Name() = default;                                     \
    void Name::install_kernels(bool vector_allowed) {            \
        GenericBlender::install_kernels(vector_allowed);         \
        plain;                                                   \
        if (vector_kernels_enabled(vector_allowed)) {            \
            vectorInstaller(number, m_kernels);                  \
        }                                                        \
    }

namespace npc::layer {

// Unmasked: a source word of 0 leaves the pixel, a destination word of 0 takes the source, otherwise
// blend(s, d).
template <class F>
inline void each_pixel(const GenericBlender& b, uint32_t* dst, const uint32_t* src, std::size_t n, F&& blend) {
    const std::size_t step = static_cast<std::size_t>(b.source_step());
    for (std::size_t i = 0; i < n; ++i, src += step) {
        const uint32_t s = *src;
        if (s == 0) {
            continue;
        }
        dst[i] = dst[i] == 0 ? s : blend(s, dst[i]);
    }
}

// Masked: a source word or a mask byte of 0 leaves the pixel, otherwise blend(s, d, m).
template <class F>
inline void each_pixel_masked(const GenericBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t* mask,
                              std::size_t n, F&& blend) {
    const std::size_t step = static_cast<std::size_t>(b.source_step());
    const std::size_t maskStep = static_cast<std::size_t>(b.mask_step());
    for (std::size_t i = 0; i < n; ++i, src += step, mask += maskStep) {
        if (*src == 0 || *mask == 0) {
            continue;
        }
        dst[i] = blend(*src, dst[i], static_cast<uint32_t>(*mask));
    }
}

}  // namespace npc::layer
