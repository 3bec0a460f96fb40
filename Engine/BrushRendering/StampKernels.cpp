/*
 * Fills bands of pixel rows for a brush dab: coverage looked up by the distance from the stamp
 * centre in sixteenths of a pixel, a shape image multiplied into that coverage, and a colour image
 * sampled bilinearly. Each kernel maps pixel positions through an affine transform, whose a and b
 * are the step from one pixel to the next along a row. The tables are globals with a fixed order
 * of building: the Gaussian before the falloff, the falloff before the small-radius table, and the
 * table a mask kernel reads before that kernel runs. A rebuild overwrites them in place, so no
 * band may still be reading them then.
 */
#include "BrushRendering/StampKernels.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "BrushRendering/CpuFeatures.h"
#include "BrushRendering/DrawStampParams.h"

namespace npc {

namespace {

// The largest drawn dab has its whole fall inside the falloff table.
static_assert(static_cast<int>(kMaxDrawnRadius * 16.0f) < kFalloffSize);

uint16_t g_gaussian[kGaussianSize];
uint8_t g_falloff[kFalloffSize];
int g_falloffUsed = kFalloffSize;  // entries from here on are known to be 0
uint8_t g_small[kSmallRadiusSize];
uint8_t g_coverage[kCoverageRows][kCoverageBins];
bool g_coverageBuilt = false;
// What the falloff and small-radius tables hold now: a dab of the same radius and hardness as the last
// one (most dabs of a stroke) reuses them. The generation counts falloff rebuilds.
float g_falloffRadius = -1.0f;
float g_falloffHardness = -1.0f;
uint64_t g_falloffGeneration = 0;
float g_smallRadius = -1.0f;
// All ones differs from the counter's starting 0, so the first small-radius build runs whatever
// the radius.
uint64_t g_smallGeneration = ~uint64_t{0};

// The start of row r of a band: T(x0, y0 + r).
inline void rowStart(const omLinear::Affine2f& t, int x0, int y0, int r, float& px, float& py) {
    const float fx = static_cast<float>(x0);
    const float fy = static_cast<float>(y0);
    // Each row is computed from r directly, not by adding to the row before, so rounding errors do
    // not build up down the band.
    px = t.a * fx + t.c * fy + t.tx + static_cast<float>(r) * t.c;
    py = t.b * fx + t.d * fy + t.ty + static_cast<float>(r) * t.d;
}

}  // namespace

void buildGaussianTable() {
    // Entry k stands for x = k · step, with a step of about 0.000316; index 11058, the scale used
    // by buildFalloffTable, therefore lies near x = 3.5.
    const float step = 9.042409e-5f * 3.5f;
    for (int k = 0; k < kGaussianSize; ++k) {
        const float x = static_cast<float>(k) * step;
        g_gaussian[k] = static_cast<uint16_t>(std::exp(-x * x / 2.0f) * 65535.0f);
    }
}

void buildCoverageTable() {
    if (g_coverageBuilt) {
        return;
    }
    std::memset(g_coverage, 0, sizeof g_coverage);
    for (int i = 0; i < kCoverageRows; ++i) {
        for (int a = -8; a <= 7; ++a) {
            for (int b = -8; b <= 7; ++b) {
                // Units are sixteenths of a pixel: the 16 × 16 sample points of a pixel whose
                // centre lies i from the stamp centre are counted by their truncated distance. In
                // row 8, the sample a = 0, b = 0 is at (8.5, 0.5), a distance of 8.51, and goes to
                // bin 8.
                const float u = static_cast<float>(i + a) + 0.5f;
                const float v = static_cast<float>(b) + 0.5f;
                const int bin = static_cast<int>(std::sqrt(u * u + v * v));
                // The last bin also takes the samples farther out, which add nothing only while
                // the falloff entry at that index is 0.
                ++g_coverage[i][std::min(bin, kCoverageBins - 1)];
            }
        }
    }
    g_coverageBuilt = true;
}

uint16_t gaussianAt(int k) {
    return (k >= 0 && k < kGaussianSize) ? g_gaussian[k] : 0;
}

const uint8_t* falloffTable() {
    return g_falloff;
}

const uint8_t* smallRadiusTable() {
    return g_small;
}

const uint8_t (*coverageTable())[kCoverageBins] {
    return g_coverage;
}

// end = trunc(16 R); inner radius b by the size of R; c = trunc(16 b h) entries of 255, then the
// Gaussian sampled at the centres of end − c equal parts of its span, rounded to 8 bits.
void buildFalloffTable(float radius, float hardness) {
    const float r = clampDrawnRadius(radius);
    if (r == g_falloffRadius && hardness == g_falloffHardness) {
        return;
    }
    g_falloffRadius = r;
    g_falloffHardness = hardness;
    ++g_falloffGeneration;
    // A drawn radius of 10 with hardness 0.5 gives an end of 160, an inner radius of 7 and a core
    // of 56, which leaves 104 entries for the fall.
    const int end = std::min(static_cast<int>(r * 16.0f), kFalloffSize);
    float inner;
    // The first two formulas meet at 6, where both give 3. The lower limits are jumps: the inner
    // radius is 1.5 at 4 and just over 2 above it.
    if (r > 6.0f) {
        inner = r - 3.0f;
    } else if (r > 4.0f) {
        inner = r * 0.5f;
    } else if (r > 3.0f) {
        inner = r * 0.375f;
    } else if (r > 2.0f) {
        inner = r * 0.25f;
    } else {
        inner = r * 0.125f;
    }
    const float h = std::clamp(hardness, 0.0f, 1.0f);
    const int core = std::clamp(static_cast<int>(inner * h * 16.0f), 0, end);
    // Clears only what the previous build used. The extent starts at the full size and becomes end
    // below, so entries from end on stay 0; the mask kernels rely on that outside the radius.
    std::memset(g_falloff, 0, static_cast<std::size_t>(g_falloffUsed));
    std::memset(g_falloff, 255, static_cast<std::size_t>(core));
    const int span = end - core;
    // Odd multiples of s are the centres of the parts: a span of 2 gives s = 2764.5 and the
    // Gaussian indices 2764 and 8293. A span of 1 gets index 0 and so the value 255.
    const float s = span >= 2 ? 11058.0f / static_cast<float>(2 * span) : 0.0f;
    for (int j = 0; j < span; ++j) {
        const int g = gaussianAt(static_cast<int>(static_cast<float>(2 * j + 1) * s));
        // The cap matters at the peak: 65535 + 128 would shift down to 256 and wrap to 0 in a
        // byte.
        g_falloff[core + j] = static_cast<uint8_t>(std::min(g + 128, 65535) >> 8);
    }
    g_falloffUsed = end;
}

void buildSmallRadiusTable(float radius) {
    const float r = clampDrawnRadius(radius);
    // The averages are taken from the falloff table, so buildFalloffTable has to run first for the
    // same radius. Comparing the generation catches a change of hardness alone.
    if (r == g_smallRadius && g_smallGeneration == g_falloffGeneration) {
        return;
    }
    g_smallRadius = r;
    g_smallGeneration = g_falloffGeneration;
    const int n = static_cast<int>(r * 16.0f);
    // Later entries are 0 anyway: a pixel's samples reach 8 sixteenths inwards, and the falloff
    // ends at n.
    const int len = std::min(n + 8, kSmallRadiusSize);
    std::memset(g_small, 0, sizeof g_small);
    // Above 16 sixteenths, a window of 16 entries along the radius stands in for the area of the
    // pixel; at 16 or less the counted square of samples is used.
    if (n > 16) {
        // The window F[m(c - 8)] .. F[m(c + 7)] slides one entry per step.
        auto f = [](int v) { return static_cast<int>(g_falloff[v >= 0 ? v : -v - 1]); };
        int sum = 0;
        for (int k = -8; k <= 7; ++k) {
            // Negative positions lie across the centre and are mirrored: −1 reads entry 0 and −8
            // reads entry 7.
            sum += f(k);
        }
        for (int c = 0; c < len; ++c) {
            // Rounds up, so a window with anything in it gives at least 1, while sixteen entries
            // of 255 give (4080 + 15) >> 4 = 255.
            g_small[c] = static_cast<uint8_t>((sum + 15) >> 4);
            sum += f(c + 8) - f(c - 8);
        }
    } else {
        buildCoverageTable();
        for (int i = 0; i < len; ++i) {
            int sum = 0;
            for (int k = 0; k < kCoverageBins; ++k) {
                sum += g_coverage[i][k] * g_falloff[k];
            }
            // The 256 samples of a row act as weights of 1/256, again rounded up: full coverage
            // gives (65280 + 255) >> 8 = 255.
            g_small[i] = static_cast<uint8_t>((sum + 255) >> 8);
        }
    }
}

// ---- Padded copies -------------------------------------------------------------------------------------

void padForBilinear8(const uint8_t* pixels, int width, int height, int64_t stride, BilinearPad8& out) {
    out.width = width;
    out.height = height;
    // The extra column and row, with zeros around the image, let samples fade out at its border
    // without a range test per neighbour. A 1 × 1 image becomes 2 × 2 records, each with the pixel
    // in a different corner.
    const int rw = width + 1;
    out.records.assign(static_cast<std::size_t>(rw) * static_cast<std::size_t>(height + 1), 0u);
    auto at = [&](int x, int y) -> uint32_t {
        return (x < 0 || y < 0 || x >= width || y >= height) ? 0u : pixels[y * stride + x];
    };
    for (int y = 0; y <= height; ++y) {
        for (int x = 0; x <= width; ++x) {
            out.records[static_cast<std::size_t>(y) * rw + x] =
                at(x - 1, y - 1) | at(x, y - 1) << 8 | at(x - 1, y) << 16 | at(x, y) << 24;
        }
    }
}

void padForBilinear32(const uint32_t* pixels, int width, int height, int64_t stride, BilinearPad32& out) {
    out.width = width;
    out.height = height;
    const int rw = width + 1;
    // Four words a record, as one pixel already fills a word. The source stride counts pixels
    // here, not bytes.
    out.records.assign(static_cast<std::size_t>(rw) * static_cast<std::size_t>(height + 1) * 4, 0u);
    auto at = [&](int x, int y) -> uint32_t {
        return (x < 0 || y < 0 || x >= width || y >= height) ? 0u : pixels[y * stride + x];
    };
    for (int y = 0; y <= height; ++y) {
        for (int x = 0; x <= width; ++x) {
            uint32_t* rec = &out.records[(static_cast<std::size_t>(y) * rw + x) * 4];
            rec[0] = at(x - 1, y - 1);
            rec[1] = at(x, y - 1);
            rec[2] = at(x - 1, y);
            rec[3] = at(x, y);
        }
    }
}

// ---- Mask kernels --------------------------------------------------------------------------------------

// value = F[min(trunc(16 d), trunc(16 R))], d the sample's distance from the stamp centre.
void stampMaskKernelPlain(uint8_t* rows, int width, int count, int64_t stride, int x0, int y0, float radius,
                          const omLinear::Affine2f& t) {
    // The radius must be the one the falloff was built for: entry trunc(16 R) is then the first of
    // the zeros, and pixels farther out read it.
    const int limit = std::min(static_cast<int>(radius * 16.0f), kFalloffSize - 1);
    for (int r = 0; r < count; ++r) {
        float sx, sy;
        rowStart(t, x0, y0, r, sx, sy);
        uint8_t* row = rows + r * stride;
        for (int i = 0; i < width; ++i) {
            const float px = sx + static_cast<float>(i) * t.a;
            const float py = sy + static_cast<float>(i) * t.b;
            const float d = std::sqrt(px * px + py * py);
            const float scaled = d * 16.0f;
            // Compared as a float before the conversion, so a huge or NaN distance takes the limit
            // instead of reaching a cast whose result would be undefined.
            const int k = scaled < static_cast<float>(limit) ? static_cast<int>(scaled) : limit;
            row[i] = g_falloff[k];
        }
    }
}

// value = A[min(trunc(16 d), 143)] from the small-radius table.
void stampMaskKernelSmallPlain(uint8_t* rows, int width, int count, int64_t stride, int x0, int y0, float,
                               const omLinear::Affine2f& t) {
    for (int r = 0; r < count; ++r) {
        float sx, sy;
        rowStart(t, x0, y0, r, sx, sy);
        uint8_t* row = rows + r * stride;
        for (int i = 0; i < width; ++i) {
            const float px = sx + static_cast<float>(i) * t.a;
            const float py = sy + static_cast<float>(i) * t.b;
            const float scaled = std::sqrt(px * px + py * py) * 16.0f;
            // The radius is not needed: the table is 0 from trunc(16 R) + 8 on, so a fixed last
            // index serves each radius whose fall ends before it.
            const int k = scaled < 143.0f ? static_cast<int>(scaled) : 143;
            row[i] = g_small[k];
        }
    }
}

namespace {

// Four pixels a step: table index trunc(min(d, cap) · 16), held to last.
template <class Tail>
void maskKernelSse2(uint8_t* rows, int width, int count, int64_t stride, int x0, int y0, float cap, int last,
                    const uint8_t* table, const omLinear::Affine2f& t, Tail tail) {
    const __m128 lanes = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);
    const __m128 va = _mm_set1_ps(t.a);
    const __m128 vb = _mm_set1_ps(t.b);
    const __m128 vcap = _mm_set1_ps(cap);
    const __m128 v16 = _mm_set1_ps(16.0f);
    const __m128i vlast = _mm_set1_epi32(last);
    for (int r = 0; r < count; ++r) {
        float sx, sy;
        rowStart(t, x0, y0, r, sx, sy);
        const __m128 vsx = _mm_set1_ps(sx);
        const __m128 vsy = _mm_set1_ps(sy);
        uint8_t* row = rows + r * stride;
        int i = 0;
        for (; i + 4 <= width; i += 4) {
            const __m128 fi = _mm_add_ps(_mm_set1_ps(static_cast<float>(i)), lanes);
            const __m128 px = _mm_add_ps(vsx, _mm_mul_ps(fi, va));
            const __m128 py = _mm_add_ps(vsy, _mm_mul_ps(fi, vb));
            const __m128 d = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(px, px), _mm_mul_ps(py, py)));
            // The operand order matters: _mm_min_ps returns its second operand when either is NaN,
            // so such a distance becomes the cap, in line with the plain kernels. Capping first
            // also keeps huge distances out of the integer conversion.
            __m128i k = _mm_cvttps_epi32(_mm_mul_ps(_mm_min_ps(d, vcap), v16));
            // min(k, last) on 32-bit lanes without SSE4.1
            const __m128i over = _mm_cmpgt_epi32(k, vlast);
            k = _mm_or_si128(_mm_and_si128(over, vlast), _mm_andnot_si128(over, k));
            alignas(16) int32_t idx[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(idx), k);
            row[i] = table[idx[0]];
            row[i + 1] = table[idx[1]];
            row[i + 2] = table[idx[2]];
            row[i + 3] = table[idx[3]];
        }
        // With a width of 10, two steps cover 8 pixels and the tail gets the other 2, with i = 8
        // to shift its origin.
        if (i < width) {
            tail(row + i, width - i, r, i);
        }
    }
}

}  // namespace

void stampMaskKernel(uint8_t* rows, int width, int count, int64_t stride, int x0, int y0, float radius,
                     const omLinear::Affine2f& t) {
    if (!cpu_features().sse2) {
        stampMaskKernelPlain(rows, width, count, stride, x0, y0, radius, t);
        return;
    }
    const int last = std::min(static_cast<int>(radius * 16.0f), kFalloffSize - 1);
    maskKernelSse2(rows, width, count, stride, x0, y0, radius, last, g_falloff, t,
                   [&](uint8_t* row, int n, int r, int i) {
                       stampMaskKernelPlain(row, n, 1, stride, x0 + i, y0 + r, radius, t);
                   });
}

void stampMaskKernelSmall(uint8_t* rows, int width, int count, int64_t stride, int x0, int y0, float radius,
                          const omLinear::Affine2f& t) {
    if (!cpu_features().sse2) {
        stampMaskKernelSmallPlain(rows, width, count, stride, x0, y0, radius, t);
        return;
    }
    // The cap lies 14 sixteenths past the radius, beyond the 8 by which averaging widens the dab.
    // A radius of 2 is capped at 2.875, index 46, and the table is 0 from 40 on.
    maskKernelSse2(rows, width, count, stride, x0, y0, radius + 0.875f, kSmallRadiusSize - 1, g_small, t,
                   [&](uint8_t* row, int n, int r, int i) {
                       stampMaskKernelSmallPlain(row, n, 1, stride, x0 + i, y0 + r, radius, t);
                   });
}

// ---- Bilinear samplers ---------------------------------------------------------------------------------

namespace {

// Bilinear weights of 1/256: S = ((p00 (256 − fx) + p10 fx)(256 − fy) + (p01 (256 − fx) + p11 fx) fy) >> 16.
inline uint32_t bilinear(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx, uint32_t fy) {
    // The weights add up to 65536, so four equal neighbours give back their own value. Between 0
    // and 200 with fx = 128 and fy = 0 the result is 100.
    return ((p00 * (256 - fx) + p10 * fx) * (256 - fy) + (p01 * (256 - fx) + p11 * fx) * fy) >> 16;
}

// The record and weights at P in padded coordinates; false outside the grid.
inline bool locate(float px, float py, int w, int h, int& X, int& Y, uint32_t& fx, uint32_t& fy) {
    // Source pixel i sits at i + 1 in padded coordinates: at 2.5 the record is 2 and the weight
    // 128, an even mix of pixels 1 and 2. The strict bounds lose nothing, as the samples fade to 0
    // there, and the negated test also turns NaN away. Being positive, the coordinates can be
    // floored by a plain cast.
    if (!(px > 0.0f && px < static_cast<float>(w + 1) && py > 0.0f && py < static_cast<float>(h + 1))) {
        return false;
    }
    X = static_cast<int>(px);
    Y = static_cast<int>(py);
    fx = static_cast<uint32_t>((px - static_cast<float>(X)) * 256.0f);
    fy = static_cast<uint32_t>((py - static_cast<float>(Y)) * 256.0f);
    return true;
}

// Walks the band's pixels through T: out(pixel, true, record) inside the padded grid, out(pixel, false,
// ...) outside.
template <class Pixel, class Pad, class Out>
void sampleBand(Pixel* rows, int width, int count, int64_t stride, int x0, int y0, const Pad& pad,
                const omLinear::Affine2f& t, Out out) {
    for (int r = 0; r < count; ++r) {
        float sx, sy;
        rowStart(t, x0, y0, r, sx, sy);
        // The stride counts elements of Pixel: bytes for the mask, whole pixels for the colour.
        Pixel* row = rows + r * stride;
        for (int i = 0; i < width; ++i) {
            int X, Y;
            uint32_t fx, fy;
            const bool inside = locate(sx + static_cast<float>(i) * t.a, sy + static_cast<float>(i) * t.b,
                                       pad.width, pad.height, X, Y, fx, fy);
            out(row[i], inside, static_cast<std::size_t>(Y) * static_cast<std::size_t>(pad.width + 1) + X, fx, fy);
        }
    }
}

}  // namespace

// The SSE2 form is this one: the vector rounding is allowed to follow the plain form exactly.
void stampShapeKernel(uint8_t* rows, int width, int count, int64_t stride, int x0, int y0,
                      const BilinearPad8& shape, const omLinear::Affine2f& t) {
    sampleBand(rows, width, count, stride, x0, y0, shape, t,
               [&](uint8_t& m, bool inside, std::size_t at, uint32_t fx, uint32_t fy) {
                   if (!inside) {
                       m = 0;
                       return;
                   }
                   const uint32_t rec = shape.records[at];
                   const uint32_t s = bilinear(rec & 255, (rec >> 8) & 255, (rec >> 16) & 255, rec >> 24, fx, fy);
                   // Scales the mask already in the row, so a mask kernel has to run first. Adding
                   // 1 makes s = 255 neutral, since m · 256 >> 8 is m, while s = 0 clears; a mask
                   // of 200 with s = 127 gives 100.
                   m = static_cast<uint8_t>((m * (s + 1)) >> 8);
               });
}

void stampColorKernel(uint32_t* rows, int width, int count, int64_t stride, int x0, int y0,
                      const BilinearPad32& colour, const omLinear::Affine2f& t) {
    sampleBand(rows, width, count, stride, x0, y0, colour, t,
               [&](uint32_t& p, bool inside, std::size_t at, uint32_t fx, uint32_t fy) {
                   if (!inside) {
                       p = 0;
                       return;
                   }
                   // Unlike the shape, the colour replaces what the row held. Each byte is
                   // interpolated by itself and returned to its own place, so the order of the
                   // channels does not matter here.
                   const uint32_t* rec = &colour.records[at * 4];
                   uint32_t out = 0;
                   for (int c = 0; c < 32; c += 8) {
                       out |= std::min(bilinear((rec[0] >> c) & 255, (rec[1] >> c) & 255, (rec[2] >> c) & 255,
                                                (rec[3] >> c) & 255, fx, fy),
                                       255u)
                              << c;
                   }
                   p = out;
               });
}

}  // namespace npc
