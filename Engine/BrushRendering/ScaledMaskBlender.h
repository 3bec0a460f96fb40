#pragma once
// Composites a colour onto a destination through an 8-bit mask kept at 1/scale of the destination's
// resolution: one mask pixel covers scale × scale destination pixels (nearest neighbour, the mask values
// themselves unchanged). The composite is the normal mode's masked over, with mask × opacity as
// coverage. It serves the live display of a lasso fill while the lasso is drawn.
//
// Inputs: 0 the 32-bit destination; 1 must be absent; 2 an optional source image (else the constant
// colour); 4 the mask, its offset in mask pixels; 5 an optional alpha image. It blends only through its
// own blend_rect with the scale; the generic blend_rect draws nothing into 32-bit destinations.

#include "BrushRendering/GenericBlender.h"

namespace npc {

class ScaledMaskBlender : public GenericBlender {
public:
    // Destination and source pixels, the mask pointer and the replication phase (destination pixels
    // already taken from the current mask pixel, 0..scale − 1), both advanced past the last pixel.
    using Kernel = void (*)(const ScaledMaskBlender& b, uint32_t* dst, const uint32_t* src, const uint8_t** mask,
                            std::size_t n, int* phase, int scale);

    ScaledMaskBlender();
    ScaledMaskBlender(ilImage* destination, int x, int y);
    ~ScaledMaskBlender() override;

    using GenericBlender::blend_rect;
    // Blends the box with the mask stretched by scale (at least 1; nothing otherwise).
    void blend_rect(const ilTile& box, int scale);

    void process_piece(int piece_index) override;
    // The generic defaults, then the pixel kernel for the head and tail of a row and the four-pixel
    // kernel for its aligned middle: plain, or SSE2 when allowed and present.
    void install_kernels(bool vector_allowed) override;

private:
    void process_scaled_piece(int piece, int scale);

    Kernel m_pixelKernel = nullptr;
    Kernel m_quadKernel = nullptr;
    int m_scale = 0;  // the scale of the blend in progress; 0 outside one

    // ---- uniform pages ----
    // A stretched mask is read by position.
    bool folds_solid_pages() const override { return false; }
};

}  // namespace npc
