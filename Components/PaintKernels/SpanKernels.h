#pragma once
// Kernels over runs (spans) of packed pixels and over 128 x 128 pages. A 32-bit pixel holds four 8-bit
// channels, channel 3 (the highest byte) being alpha; colours are premultiplied wherever a kernel mixes
// them. A page holds 16,384 values row after row, pixel (x, y) at y * 128 + x. The kernels take raw
// pointers and counts, allocate nothing and keep no state; callers may run them on disjoint spans from
// several threads.

#include <cstdint>

constexpr int32_t kPageSide = 128;
constexpr int32_t kPagePixels = kPageSide * kPageSide;

// A rectangle within a page.
struct PageRect {
    int32_t x, y, width, height;
};

// n pixels (words) set to value.
void fillPixelSpan(uint32_t* span, uint32_t value, int64_t n);
void fillWordSpan(uint32_t* span, uint32_t value, int64_t n);
// All 16,384 words of a page set to value.
void fillWordPage(uint32_t* page, uint32_t value);
// 1 when every pixel of the rectangle (of the whole page without one) equals its first pixel, else 0.
int32_t isUniformPage32(const uint32_t* page, const PageRect* rect);
int32_t isUniformPage8(const uint8_t* page, const PageRect* rect);
// Every channel c becomes (c × (255 − a)) >> 8.
void fadeSpan(uint32_t* span, uint8_t a, int64_t n);
// Every channel c of pixel i becomes (c × (256 − mask[i])) >> 8.
void eraseSpanByMask(uint32_t* span, const uint8_t* mask, int64_t n);
// Draws the premultiplied colour (or source pixels) behind the span: a clear pixel takes it exactly, an
// opaque one stays, others gain (s × (255 − alpha)) >> 8 per channel, saturated.
void behindColourSpan(uint32_t* span, uint32_t colour, int64_t n);
void behindSpan(uint32_t* span, const uint32_t* source, int64_t n);
// Replaces the alpha of a rectangle of split 16-bit pixels (high-byte and low-byte planes) by the new
// alpha planes' and rescales the colour with it. Missing low planes read as 0 (a missing target low plane
// is not written).
void setAlphaSplit16(int32_t x, int32_t y, int32_t w, int32_t h, int32_t alphaStride, int32_t targetStride,
                     uint32_t* targetHigh, uint32_t* targetLow, const uint32_t* alphaHigh,
                     const uint32_t* alphaLow);
