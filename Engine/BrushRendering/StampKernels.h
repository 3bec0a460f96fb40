#pragma once
// The tables and band kernels that turn a dab into pixels: a radial falloff shaped by the brush
// hardness over a Gaussian edge, its smoothed form for dabs under 8 pixels, and bilinear samplers of a
// one-channel shape image and a four-channel colour image. Each kernel fills one band of rows, so bands
// run in parallel on the worker pool.
//
// The tables are process-wide: the renderer rewrites them on its thread before a dab's bands start, the
// bands only read them. Two renderers must not rasterise at the same time.

#include <cstdint>
#include <vector>

#include "Base/Linear/Affine2.h"

namespace npc {

constexpr int kGaussianSize = 11056;
constexpr int kFalloffSize = 11059;
constexpr int kSmallRadiusSize = 144;
constexpr int kCoverageRows = 32;
constexpr int kCoverageBins = 64;

// G[k] = trunc(exp(-x² / 2) · 65535) with x = k · (1/11059) · 3.5.
void buildGaussianTable();
// count[i][bin]: the 256 sub-samples of a pixel whose centre lies i/16 pixel from the stamp centre, by
// distance in 1/16 pixel.
void buildCoverageTable();
// The mask value by distance in 1/16 pixel for a radius and hardness: 255 over the solid core, the
// Gaussian's fall over the rest of the radius, 0 from the radius on. Radii are held to 0.0625..665, the
// largest radius a soft edge gives a dab.
void buildFalloffTable(float radius, float hardness);
// The falloff table of the same radius smoothed over one pixel, for dabs under 8 pixels.
void buildSmallRadiusTable(float radius);

// Reads; the Gaussian table reads 0 past its end.
uint16_t gaussianAt(int k);
const uint8_t* falloffTable();
const uint8_t* smallRadiusTable();
const uint8_t (*coverageTable())[kCoverageBins];

// A source image of w × h pixels padded for bilinear sampling: (w + 1) × (h + 1) records, record (X, Y)
// holding p(X − 1, Y − 1), p(X, Y − 1), p(X − 1, Y), p(X, Y); pixels outside the image are 0.
struct BilinearPad8 {
    int width = 0;  // of the source
    int height = 0;
    std::vector<uint32_t> records;  // four bytes each
};
struct BilinearPad32 {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> records;  // four pixels each
};
// From rows of one byte (8-bit shape) or one 32-bit word per pixel (colour), stride in pixels.
void padForBilinear8(const uint8_t* pixels, int width, int height, int64_t stride, BilinearPad8& out);
void padForBilinear32(const uint32_t* pixels, int width, int height, int64_t stride, BilinearPad32& out);

// Band kernels: rows of `width` pixels, `rows` of them, `stride` pixels apart. Pixel (i, r) samples at
// T(x0 + i, y0 + r). The SSE2 forms run where the processor has SSE2 (always on x86-64) and give the
// same values as the plain ones.
void stampMaskKernel(uint8_t* rows, int width, int count, int64_t stride, int x0, int y0, float radius,
                     const omLinear::Affine2f& t);
void stampMaskKernelSmall(uint8_t* rows, int width, int count, int64_t stride, int x0, int y0, float radius,
                          const omLinear::Affine2f& t);
// Multiplies the mask bytes by the shape sampled through the pad: (mask · (S + 1)) >> 8; 0 outside.
void stampShapeKernel(uint8_t* rows, int width, int count, int64_t stride, int x0, int y0,
                      const BilinearPad8& shape, const omLinear::Affine2f& t);
// Writes the colour sampled through the pad; transparent outside.
void stampColorKernel(uint32_t* rows, int width, int count, int64_t stride, int x0, int y0,
                      const BilinearPad32& colour, const omLinear::Affine2f& t);

// The plain forms, for the tests of the vector forms.
void stampMaskKernelPlain(uint8_t* rows, int width, int count, int64_t stride, int x0, int y0, float radius,
                          const omLinear::Affine2f& t);
void stampMaskKernelSmallPlain(uint8_t* rows, int width, int count, int64_t stride, int x0, int y0,
                               float radius, const omLinear::Affine2f& t);

}  // namespace npc
