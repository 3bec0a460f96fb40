#include "Image/Resample/ResampleFilter.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

// Tap indices are held to +-2^30, so that tap arithmetic never overflows; NaN gives the low end, which
// lies outside every source.
constexpr double kIndexLimit = 1073741824.0;

int32_t floorIndex(double t) {
    if (!(t >= -kIndexLimit))
        return -int32_t(kIndexLimit);
    if (t >= kIndexLimit)
        return int32_t(kIndexLimit);
    // floor without a library call: truncation, one less below zero when that moved up.
    const auto truncated = int32_t(t);
    return double(truncated) > t ? truncated - 1 : truncated;
}

// Keys' cubic convolution kernel with a = -0.75, of the distance t = |x| in pixels:
//   1.25 t^3 - 2.25 t^2 + 1          for t <= 1,
//   -0.75 (t^3 - 5 t^2 + 8 t - 4)    for 1 < t < 2,
//   0                                beyond (and for NaN).
// It interpolates (1 at 0, 0 at the other integers), overshoots slightly near hard edges, and its weights
// at unit spacing sum to 1.
double cubicKernel(double x) {
    const double t = std::fabs(x);
    if (t <= 1.0)
        return (1.25 * t - 2.25) * t * t + 1.0;
    if (t < 2.0)
        return -0.75 * (((t - 5.0) * t + 8.0) * t - 4.0);
    return 0.0;
}

// A weighted sum as a channel: truncated toward zero after adding 1e-8, which absorbs the rounding of
// weights that sum to 1, so a constant comes back as itself; clamped to 0..255 (NaN gives 0).
uint8_t toChannel(double s) {
    const double t = s + 1e-8;
    if (!(t >= 1.0))
        return 0;
    if (t >= 256.0)
        return 255;
    return uint8_t(int32_t(t));
}

// The bilinear weight of the right (or lower) tap: int(fraction x 255), 0..255.
int32_t bilinearWeight(double fraction) {
    if (!(fraction > 0.0))
        return 0;
    return fraction >= 1.0 ? 255 : int32_t(fraction * 255.0);
}

// Per channel: the sum over ny rows from r0 of wy x (the sum over nx columns from c0 of wx x tap).
template <int N, class Tap>
void windowSum(double* sums, int32_t c0, int32_t r0, const double* wx, int32_t nx, const double* wy, int32_t ny,
               const Tap& tap) {
    for (int ch = 0; ch < N; ++ch)
        sums[ch] = 0.0;
    for (int32_t k = 0; k < ny; ++k) {
        double row[N] = {};
        for (int32_t m = 0; m < nx; ++m)
            if (const uint8_t* p = tap(c0 + m, r0 + k))
                for (int ch = 0; ch < N; ++ch)
                    row[ch] += wx[m] * p[ch];
        for (int ch = 0; ch < N; ++ch)
            sums[ch] += wy[k] * row[ch];
    }
}

void storePixel(uint32_t& out, const uint8_t* bytes) {
    std::memcpy(&out, bytes, 4);
}

}  // namespace

// ---- The base: binding and edge rules

ResampleFilter::ResampleFilter(int32_t kind, int32_t edgeMode, int32_t windowX, int32_t windowY)
    : windowX_(windowX), windowY_(windowY), kind_(kind) {
    setEdgeMode(edgeMode);
}

void ResampleFilter::copyStateFrom(const ResampleFilter& other) {
    windowX_ = other.windowX_;
    windowY_ = other.windowY_;
    reader_ = other.reader_;
    x0_ = other.x0_, y0_ = other.y0_, x1_ = other.x1_, y1_ = other.y1_;
    width_ = other.width_, height_ = other.height_;
    edgeMode_ = other.edgeMode_;
    edgeRule_ = other.edgeRule_;
    bound_ = other.bound_;
}

void ResampleFilter::setEdgeMode(int32_t mode) {
    edgeMode_ = mode;
    if (mode == kEdgeZero)
        edgeRule_ = &edgeZero;
    else if (mode == kEdgeClamp)
        edgeRule_ = &edgeClamp;
    else if (mode == kEdgeWrap)
        edgeRule_ = &edgeWrap;
}

ResampleFilter* ResampleFilter::clone() const {
    return nullptr;
}

bool ResampleFilter::setWindow(int32_t wx, int32_t wy) {
    windowX_ = wx;
    windowY_ = wy;
    return true;
}

bool ResampleFilter::begin(const ResamplePixelReader* reader, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (bound_ || reader == nullptr)
        return false;
    reader_ = reader;
    x0_ = x0, y0_ = y0, x1_ = x1, y1_ = y1;
    width_ = int64_t(x1) - x0;
    height_ = int64_t(y1) - y0;
    bound_ = true;
    return true;
}

bool ResampleFilter::end() {
    if (!bound_)
        return false;
    bound_ = false;
    return true;
}

void ResampleFilter::sampleSpan1(uint8_t* out, int32_t count, double u, double v, double du, double dv) {
    for (int32_t i = 0; i < count; ++i, u += du, v += dv)
        sample1(out[i], u, v);
}

void ResampleFilter::sampleSpan4(uint8_t* out, int32_t count, double u, double v, double du, double dv) {
    for (int32_t i = 0; i < count; ++i, u += du, v += dv) {
        uint32_t value;
        std::memcpy(&value, out + 4 * int64_t(i), 4);
        sample4(value, u, v);
        std::memcpy(out + 4 * int64_t(i), &value, 4);
    }
}

// Zero: a tap outside the rectangle is rejected.
bool ResampleFilter::edgeZero(const ResampleFilter& f, int32_t& x, int32_t& y) {
    return x >= f.x0_ && x < f.x1_ && y >= f.y0_ && y < f.y1_;
}

// Clamp: the nearest border pixel. An empty source has none.
bool ResampleFilter::edgeClamp(const ResampleFilter& f, int32_t& x, int32_t& y) {
    if (f.width_ <= 0 || f.height_ <= 0)
        return false;
    x = std::clamp(x, f.x0_, f.x1_ - 1);
    y = std::clamp(y, f.y0_, f.y1_ - 1);
    return true;
}

// Wrap: x0 + ((width + (x - x0) mod width) mod width) with the remainder of truncating division, likewise
// in y. An empty source has nothing to wrap to.
bool ResampleFilter::edgeWrap(const ResampleFilter& f, int32_t& x, int32_t& y) {
    if (f.width_ <= 0 || f.height_ <= 0)
        return false;
    if (x < f.x0_ || x >= f.x1_)
        x = int32_t(f.x0_ + (f.width_ + (int64_t(x) - f.x0_) % f.width_) % f.width_);
    if (y < f.y0_ || y >= f.y1_)
        y = int32_t(f.y0_ + (f.height_ + (int64_t(y) - f.y0_) % f.height_) % f.height_);
    return true;
}

// ---- Nearest: the pixel holding (u, v), tap (floor(u), floor(v)); 0 when rejected.

void NearestFilter::sample1(uint8_t& out, double u, double v) {
    const uint8_t* p = tap(floorIndex(u), floorIndex(v));
    out = p != nullptr ? p[0] : 0;
}

void NearestFilter::sample4(uint32_t& out, double u, double v) {
    const uint8_t* p = tap(floorIndex(u), floorIndex(v));
    out = 0;
    if (p != nullptr)
        storePixel(out, p);
}

// ---- Bilinear in 8-bit fixed point. With e = floor(u + 0.5), f = floor(v + 0.5), the taps are
// (e - 1, f - 1), (e, f - 1), (e - 1, f), (e, f); wx = int((u + 0.5 - e) x 255), wy likewise (0..254), and
// the opposite weights 256 - wx and 256 - wy, so each pair sums to 256 and a pixel centre gives that pixel
// exactly. One byte: the two rows blended by wy, >> 16; four bytes: each row >> 8, then the rows >> 8.

void BilinearFilter::sample1(uint8_t& out, double u, double v) {
    const int32_t e = floorIndex(u + 0.5), f = floorIndex(v + 0.5);
    const int32_t wx = bilinearWeight(u + 0.5 - e), wy = bilinearWeight(v + 0.5 - f);
    auto at = [this](int32_t x, int32_t y) -> int32_t {
        const uint8_t* p = tap(x, y);
        return p != nullptr ? p[0] : 0;
    };
    int64_t sx, sy;
    int32_t top, bottom;
    if (const uint8_t* p = block(e - 1, f - 1, 2, 2, sx, sy)) {
        top = p[sx] * wx + p[0] * (256 - wx);
        bottom = p[sx + sy] * wx + p[sy] * (256 - wx);
    } else {
        top = at(e, f - 1) * wx + at(e - 1, f - 1) * (256 - wx);
        bottom = at(e, f) * wx + at(e - 1, f) * (256 - wx);
    }
    out = uint8_t((top * (256 - wy) + bottom * wy) >> 16);
}

void BilinearFilter::sample4(uint32_t& out, double u, double v) {
    const int32_t e = floorIndex(u + 0.5), f = floorIndex(v + 0.5);
    const int32_t wx = bilinearWeight(u + 0.5 - e), wy = bilinearWeight(v + 0.5 - f);
    static const uint8_t kZero[4] = {0, 0, 0, 0};
    auto at = [this](int32_t x, int32_t y) {
        const uint8_t* p = tap(x, y);
        return p != nullptr ? p : kZero;
    };
    const uint8_t *topLeft, *topRight, *bottomLeft, *bottomRight;
    int64_t sx, sy;
    if (const uint8_t* p = block(e - 1, f - 1, 2, 2, sx, sy)) {
        topLeft = p, topRight = p + sx, bottomLeft = p + sy, bottomRight = p + sx + sy;
    } else {
        topLeft = at(e - 1, f - 1), topRight = at(e, f - 1);
        bottomLeft = at(e - 1, f), bottomRight = at(e, f);
    }
    uint8_t bytes[4];
    for (int ch = 0; ch < 4; ++ch) {
        const int32_t top = (topRight[ch] * wx + topLeft[ch] * (256 - wx)) >> 8;
        const int32_t bottom = (bottomLeft[ch] * (256 - wx) + bottomRight[ch] * wx) >> 8;
        bytes[ch] = uint8_t((top * (256 - wy) + bottom * wy) >> 8);
    }
    storePixel(out, bytes);
}

// The spans: inside the source the four taps come from the reader's tile grid (one tile lookup when they
// share a tile), and the channels blend in 16-bit lanes with the same products and shifts; near the edges
// each pixel takes the per-pixel path.

void BilinearFilter::sampleSpan1(uint8_t* out, int32_t count, double u, double v, double du, double dv) {
    const ResampleTileGrid* grid = reader() != nullptr ? reader()->grid() : nullptr;
    for (int32_t i = 0; i < count; ++i, u += du, v += dv) {
        const int32_t e = floorIndex(u + 0.5), f = floorIndex(v + 0.5);
        if (grid == nullptr || grid->bytes != 1 || !inside(e - 1, f - 1, 2, 2)) {
            BilinearFilter::sample1(out[i], u, v);
            continue;
        }
        const int32_t wx = bilinearWeight(u + 0.5 - e), wy = bilinearWeight(v + 0.5 - f);
        const int32_t topLeft = *grid->at(e - 1, f - 1), topRight = *grid->at(e, f - 1);
        const int32_t bottomLeft = *grid->at(e - 1, f), bottomRight = *grid->at(e, f);
        const int32_t top = topRight * wx + topLeft * (256 - wx);
        const int32_t bottom = bottomRight * wx + bottomLeft * (256 - wx);
        out[i] = uint8_t((top * (256 - wy) + bottom * wy) >> 16);
    }
}

namespace {

// floorIndex and bilinearWeight of (u + 0.5, v + 0.5) in both lanes at once: the tap index (e, f) and the
// weights (wx, wy), with the scalar forms' operations. False when a lane lies outside +-kIndexLimit (or is
// NaN), where the scalar forms answer.
inline bool bilinearSetup(__m128d uv, int32_t& e, int32_t& f, int32_t& wx, int32_t& wy) {
    const __m128d t = _mm_add_pd(uv, _mm_set1_pd(0.5));
    const __m128d inRange = _mm_and_pd(_mm_cmpge_pd(t, _mm_set1_pd(-kIndexLimit)), _mm_cmplt_pd(t, _mm_set1_pd(kIndexLimit)));
    if (_mm_movemask_pd(inRange) != 3)
        return false;
    const __m128i truncated = _mm_cvttpd_epi32(t);
    // One less where truncation moved up: the 64-bit masks' low halves as 32-bit lanes 0 and 1.
    const __m128i up = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmpgt_pd(_mm_cvtepi32_pd(truncated), t)), 0x08);
    const __m128i index = _mm_add_epi32(truncated, up);
    const __m128d fraction = _mm_sub_pd(t, _mm_cvtepi32_pd(index));
    __m128i weight = _mm_cvttpd_epi32(_mm_mul_pd(fraction, _mm_set1_pd(255.0)));
    const __m128i whole = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmpge_pd(fraction, _mm_set1_pd(1.0))), 0x08);
    const __m128i positive = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmpgt_pd(fraction, _mm_setzero_pd())), 0x08);
    weight = _mm_or_si128(_mm_andnot_si128(whole, weight), _mm_and_si128(whole, _mm_set1_epi32(255)));
    weight = _mm_and_si128(weight, positive);
    e = _mm_cvtsi128_si32(index);
    f = _mm_cvtsi128_si32(_mm_shuffle_epi32(index, 0x55));
    wx = _mm_cvtsi128_si32(weight);
    wy = _mm_cvtsi128_si32(_mm_shuffle_epi32(weight, 0x55));
    return true;
}

}  // namespace

namespace {

// The four taps at (e - 1, f - 1) .. (e, f) inside the grid's source: one tile lookup when they share a
// tile (a buffer's neighbours lie one pixel and one tile row on, a one-value tile has only the one), one
// a tap across a tile border.
struct BilinearTaps {
    int32_t topLeft, topRight, bottomLeft, bottomRight;

    __attribute__((always_inline)) void read(const ResampleTileGrid& grid, int32_t e, int32_t f) {
        const int32_t last = (1 << grid.shift) - 1;
        const ResampleTileGrid::Tile* tile = grid.tileOf(e - 1, f - 1);
        if (tile != nullptr && ((e - 1) & last) != last && ((f - 1) & last) != last) {
            const uint8_t* p = tile->data + int64_t((((f - 1) & tile->mask) << grid.shift) + ((e - 1) & tile->mask)) * 4;
            const int64_t xs = tile->mask != 0 ? 4 : 0, ys = tile->mask != 0 ? int64_t(4) << grid.shift : 0;
            std::memcpy(&topLeft, p, 4);
            std::memcpy(&topRight, p + xs, 4);
            std::memcpy(&bottomLeft, p + ys, 4);
            std::memcpy(&bottomRight, p + xs + ys, 4);
        } else {
            std::memcpy(&topLeft, grid.at(e - 1, f - 1), 4);
            std::memcpy(&topRight, grid.at(e, f - 1), 4);
            std::memcpy(&bottomLeft, grid.at(e - 1, f), 4);
            std::memcpy(&bottomRight, grid.at(e, f), 4);
        }
    }
};

// Two pixels a step in 256-bit lanes while both lie inside the source: the indices and weights of the pair
// in one setup, the taps of both rows of both pixels in sixteen 16-bit lanes, the products and shifts of
// the one-pixel form. Answers the pixels done; uv is then the position of the next.
__attribute__((target("avx2"))) int32_t bilinearPairsAvx2(const ResampleTileGrid& grid, const ResampleFilter::Bounds& box,
                                                          uint8_t* out, int32_t count, __m128d& uv, __m128d step) {
    const __m256i pick = _mm256_setr_epi32(0, 2, 4, 6, 0, 0, 0, 0);
#define QS_NARROW(mask) _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(mask), pick))
    int32_t done = 0;
    for (; done + 2 <= count; done += 2) {
        const __m128d second = _mm_add_pd(uv, step);
        const __m256d t = _mm256_add_pd(_mm256_insertf128_pd(_mm256_castpd128_pd256(uv), second, 1), _mm256_set1_pd(0.5));
        const __m256d inRange = _mm256_and_pd(_mm256_cmp_pd(t, _mm256_set1_pd(-kIndexLimit), _CMP_GE_OQ),
                                              _mm256_cmp_pd(t, _mm256_set1_pd(kIndexLimit), _CMP_LT_OQ));
        if (_mm256_movemask_pd(inRange) != 15)
            break;
        const __m128i truncated = _mm256_cvttpd_epi32(t);
        const __m128i index = _mm_add_epi32(truncated, QS_NARROW(_mm256_cmp_pd(_mm256_cvtepi32_pd(truncated), t, _CMP_GT_OQ)));
        const __m256d fraction = _mm256_sub_pd(t, _mm256_cvtepi32_pd(index));
        __m128i weight = _mm256_cvttpd_epi32(_mm256_mul_pd(fraction, _mm256_set1_pd(255.0)));
        const __m128i whole = QS_NARROW(_mm256_cmp_pd(fraction, _mm256_set1_pd(1.0), _CMP_GE_OQ));
        const __m128i positive = QS_NARROW(_mm256_cmp_pd(fraction, _mm256_setzero_pd(), _CMP_GT_OQ));
        weight = _mm_and_si128(_mm_blendv_epi8(weight, _mm_set1_epi32(255), whole), positive);
        alignas(16) int32_t at[4], w[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
        _mm_store_si128(reinterpret_cast<__m128i*>(w), weight);
        if (!box.inside(at[0] - 1, at[1] - 1, 2, 2) || !box.inside(at[2] - 1, at[3] - 1, 2, 2))
            break;
        BilinearTaps a, b;
        a.read(grid, at[0], at[1]);
        b.read(grid, at[2], at[3]);
        // Per 128-bit half, one pixel: lanes 0-3 the top row's channels, 4-7 the bottom row's.
        const __m256i left = _mm256_cvtepu8_epi16(_mm_setr_epi32(a.topLeft, a.bottomLeft, b.topLeft, b.bottomLeft));
        const __m256i right = _mm256_cvtepu8_epi16(_mm_setr_epi32(a.topRight, a.bottomRight, b.topRight, b.bottomRight));
#define QS_HALVES(low, high) _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1)
        const __m256i wx = QS_HALVES(_mm_set1_epi16(int16_t(w[0])), _mm_set1_epi16(int16_t(w[2])));
        const __m256i wxOpposite = _mm256_sub_epi16(_mm256_set1_epi16(256), wx);
        const __m256i wy = QS_HALVES(_mm_unpacklo_epi64(_mm_set1_epi16(int16_t(256 - w[1])), _mm_set1_epi16(int16_t(w[1]))),
                                  _mm_unpacklo_epi64(_mm_set1_epi16(int16_t(256 - w[3])), _mm_set1_epi16(int16_t(w[3]))));
        const __m256i rows =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(right, wx), _mm256_mullo_epi16(left, wxOpposite)), 8);
        const __m256i weighted = _mm256_mullo_epi16(rows, wy);
        const __m256i sum = _mm256_srli_epi16(_mm256_add_epi16(weighted, _mm256_srli_si256(weighted, 8)), 8);
        const __m256i packed = _mm256_packus_epi16(sum, sum);
        const int32_t first = _mm_cvtsi128_si32(_mm256_castsi256_si128(packed));
        const int32_t next = _mm_cvtsi128_si32(_mm256_extracti128_si256(packed, 1));
        std::memcpy(out + 4 * int64_t(done), &first, 4);
        std::memcpy(out + 4 * int64_t(done) + 4, &next, 4);
        uv = _mm_add_pd(second, step);
    }
#undef QS_NARROW
#undef QS_HALVES
    return done;
}

// One pixel of its four taps: lanes 0-3 the top row's channels, 4-7 the bottom row's, the products and
// shifts of the per-pixel form.
inline int32_t blendTaps(const BilinearTaps& taps, int32_t wx, int32_t wy) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i left =
        _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(taps.topLeft), _mm_cvtsi32_si128(taps.bottomLeft)), zero);
    const __m128i right =
        _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(taps.topRight), _mm_cvtsi32_si128(taps.bottomRight)), zero);
    const __m128i rows = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(right, _mm_set1_epi16(int16_t(wx))),
                                                      _mm_mullo_epi16(left, _mm_set1_epi16(int16_t(256 - wx)))),
                                        8);
    const __m128i weighted =
        _mm_mullo_epi16(rows, _mm_unpacklo_epi64(_mm_set1_epi16(int16_t(256 - wy)), _mm_set1_epi16(int16_t(wy))));
    const __m128i sum = _mm_srli_epi16(_mm_add_epi16(weighted, _mm_srli_si128(weighted, 8)), 8);
    return _mm_cvtsi128_si32(_mm_packus_epi16(sum, sum));
}

// Two pixels, one per 128-bit half of q (the top row's left and right taps in bytes 0-7, the bottom
// row's in 8-15), with the weight pairs of the lanes `pixels` picks.
__attribute__((target("avx2"), always_inline)) inline __m256i blendPairs(__m256i q, __m256i wxPairs, __m256i wyPairs,
                                                                        __m256i pixels, __m256i topPick,
                                                                        __m256i bottomPick) {
    const __m256i wx = _mm256_permutevar8x32_epi32(wxPairs, pixels);
    const __m256i top = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(q, topPick), wx), 8);
    const __m256i bottom = _mm256_srli_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(q, bottomPick), wx), 8);
    const __m256i rows = _mm256_or_si256(top, _mm256_slli_epi32(bottom, 16));
    return _mm256_srli_epi32(_mm256_madd_epi16(rows, _mm256_permutevar8x32_epi32(wyPairs, pixels)), 8);
}

// Four pixels a step while all four lie inside the source: positions, indices and weights in double
// lanes with the scalar forms' operations (floor is exact below kIndexLimit, so t - floor(t) is the
// fraction the scalar form takes), and where a pixel's taps lie in one buffer tile each row's two taps
// come in one 8-byte load. The sums are the per-pixel form's exact integer products and shifts, paired by
// madd, so the bytes are the same. A pixel on a tile's last row or column, or in a one-value tile, reads
// its taps one by one. Answers the pixels done; uv is then the position of the next.
__attribute__((target("avx2"))) int32_t bilinearQuadsAvx2(const ResampleTileGrid& grid, const ResampleFilter::Bounds& box,
                                                          uint8_t* out, int32_t count, __m128d& uv, __m128d step) {
    // A logical shift of at least one keeps the tile column and row positive as signed lanes.
    if (count < 4 || grid.shift < 1 || grid.shift > 14 || grid.tiles == nullptr || grid.across < 1 || grid.down < 1)
        return 0;
    const int32_t last = (1 << grid.shift) - 1;
    const int64_t rowBytes = int64_t(4) << grid.shift;
    const __m128i shift = _mm_cvtsi32_si128(grid.shift);
    const __m128i lastLanes = _mm_set1_epi32(last), one = _mm_set1_epi32(1);
    const __m128i x0 = _mm_set1_epi32(box.x0), x1 = _mm_set1_epi32(box.x1);
    const __m128i y0 = _mm_set1_epi32(box.y0), y1 = _mm_set1_epi32(box.y1);
    const __m128i originX = _mm_set1_epi32(grid.originX), originY = _mm_set1_epi32(grid.originY);
    const __m128i across = _mm_set1_epi32(grid.across), down = _mm_set1_epi32(grid.down);
    const __m256d half = _mm256_set1_pd(0.5), low = _mm256_set1_pd(-kIndexLimit), high = _mm256_set1_pd(kIndexLimit);
    const __m256d scale = _mm256_set1_pd(255.0);
    // Per 128-bit half, one pixel's row pair (left 4 bytes, right 4 bytes) as 16-bit (left, right) per
    // channel: the top row from bytes 0-7, the bottom from 8-15.
    const __m256i topPick = _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1, 0, -1, 4, -1, 1,
                                             -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
    const __m256i bottomPick = _mm256_setr_epi8(8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1, 8, -1, 12,
                                                -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1);
    const __m256i pixels01 = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1), pixels23 = _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 0, 0, 0, 0);
    constexpr double kAhead = 16;
    const __m256d aheadU = _mm256_set1_pd(_mm_cvtsd_f64(step) * kAhead);
    const __m256d aheadV = _mm256_set1_pd(_mm_cvtsd_f64(_mm_unpackhi_pd(step, step)) * kAhead);
    const __m128i lastX = _mm_sub_epi32(x1, one), lastY = _mm_sub_epi32(y1, one);
    const __m128i lastColumn = _mm_sub_epi32(across, one), lastRow = _mm_sub_epi32(down, one);
    int32_t done = 0;
    for (; done + 4 <= count; done += 4) {
        const __m128d p0 = uv, p1 = _mm_add_pd(p0, step), p2 = _mm_add_pd(p1, step), p3 = _mm_add_pd(p2, step);
        const __m256d a = _mm256_set_m128d(p1, p0), b = _mm256_set_m128d(p3, p2);
        // Lanes in pixel order 0, 2, 1, 3; the 0xD8 shuffles below restore 0, 1, 2, 3.
        const __m256d tu = _mm256_add_pd(_mm256_unpacklo_pd(a, b), half);
        const __m256d tv = _mm256_add_pd(_mm256_unpackhi_pd(a, b), half);
        const __m256d inRange = _mm256_and_pd(
            _mm256_and_pd(_mm256_cmp_pd(tu, low, _CMP_GE_OQ), _mm256_cmp_pd(tu, high, _CMP_LT_OQ)),
            _mm256_and_pd(_mm256_cmp_pd(tv, low, _CMP_GE_OQ), _mm256_cmp_pd(tv, high, _CMP_LT_OQ)));
        if (_mm256_movemask_pd(inRange) != 15)
            break;
        const __m256d fu = _mm256_floor_pd(tu), fv = _mm256_floor_pd(tv);
        const __m128i e = _mm_shuffle_epi32(_mm256_cvttpd_epi32(fu), 0xD8);
        const __m128i f = _mm_shuffle_epi32(_mm256_cvttpd_epi32(fv), 0xD8);
        const __m128i wx = _mm_shuffle_epi32(_mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_sub_pd(tu, fu), scale)), 0xD8);
        const __m128i wy = _mm_shuffle_epi32(_mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_sub_pd(tv, fv), scale)), 0xD8);
        // The taps (e - 1, f - 1) .. (e, f) inside the box: x0 < e < x1 and y0 < f < y1.
        const __m128i inside = _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi32(e, x0), _mm_cmpgt_epi32(x1, e)),
                                             _mm_and_si128(_mm_cmpgt_epi32(f, y0), _mm_cmpgt_epi32(y1, f)));
        if (_mm_movemask_epi8(inside) != 0xffff)
            break;
        const __m128i x = _mm_sub_epi32(e, one), y = _mm_sub_epi32(f, one);
        {
            // The rows of the pixels kAhead on, clamped to the box and the grid: a walk across tiles
            // breaks the strides the hardware prefetcher follows.
            const __m128i ea = _mm_shuffle_epi32(_mm256_cvttpd_epi32(_mm256_add_pd(tu, aheadU)), 0xD8);
            const __m128i fa = _mm_shuffle_epi32(_mm256_cvttpd_epi32(_mm256_add_pd(tv, aheadV)), 0xD8);
            const __m128i xa = _mm_min_epi32(_mm_max_epi32(ea, x0), lastX);
            const __m128i ya = _mm_min_epi32(_mm_max_epi32(fa, y0), lastY);
            const __m128i zero = _mm_setzero_si128();
            const __m128i ca = _mm_min_epi32(_mm_max_epi32(_mm_sra_epi32(_mm_sub_epi32(xa, originX), shift), zero), lastColumn);
            const __m128i ra = _mm_min_epi32(_mm_max_epi32(_mm_sra_epi32(_mm_sub_epi32(ya, originY), shift), zero), lastRow);
            alignas(16) int32_t aheadTile[4], aheadOffset[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(aheadTile), _mm_add_epi32(_mm_mullo_epi32(ra, across), ca));
            _mm_store_si128(reinterpret_cast<__m128i*>(aheadOffset),
                            _mm_slli_epi32(_mm_add_epi32(_mm_sll_epi32(_mm_and_si128(ya, lastLanes), shift),
                                                         _mm_and_si128(xa, lastLanes)),
                                           2));
            for (int k = 0; k < 4; ++k) {
                const uint8_t* q = grid.tiles[aheadTile[k]].data + aheadOffset[k];
                _mm_prefetch(reinterpret_cast<const char*>(q), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(q + rowBytes), _MM_HINT_T0);
            }
        }
        const __m128i column = _mm_srl_epi32(_mm_sub_epi32(x, originX), shift);
        const __m128i row = _mm_srl_epi32(_mm_sub_epi32(y, originY), shift);
        const __m128i inX = _mm_and_si128(x, lastLanes), inY = _mm_and_si128(y, lastLanes);
        const __m128i onGrid = _mm_and_si128(_mm_cmpgt_epi32(across, column), _mm_cmpgt_epi32(down, row));
        const __m128i edge = _mm_or_si128(_mm_cmpeq_epi32(inX, lastLanes), _mm_cmpeq_epi32(inY, lastLanes));
        const __m128i paired = _mm_andnot_si128(edge, onGrid);
        alignas(16) int32_t tile[4], offset[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(tile), _mm_add_epi32(_mm_mullo_epi32(row, across), column));
        _mm_store_si128(reinterpret_cast<__m128i*>(offset), _mm_slli_epi32(_mm_add_epi32(_mm_sll_epi32(inY, shift), inX), 2));
        bool all = _mm_movemask_epi8(paired) == 0xffff;
        const uint8_t* p[4] = {};
        for (int k = 0; k < 4 && all; ++k) {
            const ResampleTileGrid::Tile& t = grid.tiles[size_t(uint32_t(tile[k]))];
            all = t.mask != 0;
            p[k] = t.data + offset[k];
        }
        if (all) {
            const __m256i q01 = _mm256_set_m128i(
                _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p[1])),
                                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p[1] + rowBytes))),
                _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p[0])),
                                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p[0] + rowBytes))));
            const __m256i q23 = _mm256_set_m128i(
                _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p[3])),
                                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p[3] + rowBytes))),
                _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p[2])),
                                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p[2] + rowBytes))));
            // (256 - w) in the low 16 bits, w in the high: madd's weights for a (left, right) or (top,
            // bottom) pair.
            const __m256i wxPairs = _mm256_castsi128_si256(_mm_or_si128(_mm_sub_epi32(_mm_set1_epi32(256), wx), _mm_slli_epi32(wx, 16)));
            const __m256i wyPairs = _mm256_castsi128_si256(_mm_or_si128(_mm_sub_epi32(_mm_set1_epi32(256), wy), _mm_slli_epi32(wy, 16)));
            // Per half: pixels 0 and 2, then 1 and 3, as 32-bit units twice over.
            const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(blendPairs(q01, wxPairs, wyPairs, pixels01, topPick, bottomPick),
                                                                       blendPairs(q23, wxPairs, wyPairs, pixels23, topPick, bottomPick)), _mm256_setzero_si256());
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * int64_t(done)),
                             _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(bytes, order)));
        } else {
            alignas(16) int32_t es[4], fs[4], wxs[4], wys[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(es), e);
            _mm_store_si128(reinterpret_cast<__m128i*>(fs), f);
            _mm_store_si128(reinterpret_cast<__m128i*>(wxs), wx);
            _mm_store_si128(reinterpret_cast<__m128i*>(wys), wy);
            for (int k = 0; k < 4; ++k) {
                BilinearTaps taps;
                taps.read(grid, es[k], fs[k]);
                const int32_t value = blendTaps(taps, wxs[k], wys[k]);
                std::memcpy(out + 4 * (int64_t(done) + k), &value, 4);
            }
        }
        uv = _mm_add_pd(p3, step);
    }
    return done;
}

bool bilinearPairs() {
    static const bool supported = __builtin_cpu_supports("avx2") != 0;
    return supported && !resampleSse2Only;
}

}  // namespace

void BilinearFilter::sampleSpan4(uint8_t* out, int32_t count, double u, double v, double du, double dv) {
    const ResampleTileGrid* shared = reader() != nullptr ? reader()->grid() : nullptr;
    if (shared == nullptr || shared->bytes != 4) {
        for (int32_t i = 0; i < count; ++i, u += du, v += dv) {
            uint32_t value;
            BilinearFilter::sample4(value, u, v);
            std::memcpy(out + 4 * int64_t(i), &value, 4);
        }
        return;
    }
    // Copies in registers: the pixel stores could otherwise alias them.
    const ResampleTileGrid grid = *shared;
    const Bounds box = bounds();
    const bool pairs = bilinearPairs();
    __m128d uv = _mm_set_pd(v, u);
    const __m128d step = _mm_set_pd(dv, du);
    for (int32_t i = 0; i < count; ++i, uv = _mm_add_pd(uv, step)) {
        if (pairs) {
            if (count - i >= 4)
                i += bilinearQuadsAvx2(grid, box, out + 4 * int64_t(i), count - i, uv, step);
            if (count - i >= 2)
                i += bilinearPairsAvx2(grid, box, out + 4 * int64_t(i), count - i, uv, step);
            if (i >= count)
                break;
        }
        // One pixel: near the edges, or the last of an odd count.
        uint8_t* pixel = out + 4 * int64_t(i);
        int32_t e, f, wx, wy;
        if (!bilinearSetup(uv, e, f, wx, wy) || !box.inside(e - 1, f - 1, 2, 2)) {
            uint32_t value;
            BilinearFilter::sample4(value, _mm_cvtsd_f64(uv), _mm_cvtsd_f64(_mm_unpackhi_pd(uv, uv)));
            std::memcpy(pixel, &value, 4);
            continue;
        }
        BilinearTaps taps;
        taps.read(grid, e, f);
        const int32_t bytes = blendTaps(taps, wx, wy);
        std::memcpy(pixel, &bytes, 4);
    }
}

// ---- Bicubic: Keys' cubic over 4 x 4 taps. With c = floor(u - 0.5), r = floor(v - 0.5), the taps are
// columns c - 1 .. c + 2 and rows r - 1 .. r + 2, weighted by the kernel of the distance from (u, v) to
// each tap's centre: wx[k] = K(c - 1 + k + 0.5 - u), wy likewise. Per channel s = sum of
// wy x (sum of wx x tap), then toChannel (so overshoot near a hard edge is clamped to 0..255).

namespace {

template <int N, class Tap>
void bicubicSum(double* sums, double u, double v, const Tap& tap) {
    const int32_t c = floorIndex(u - 0.5), r = floorIndex(v - 0.5);
    double wx[4], wy[4];
    for (int k = 0; k < 4; ++k) {
        wx[k] = cubicKernel(double(c - 1 + k) + 0.5 - u);
        wy[k] = cubicKernel(double(r - 1 + k) + 0.5 - v);
    }
    windowSum<N>(sums, c - 1, r - 1, wx, 4, wy, 4, tap);
}

}  // namespace

template <int N>
void BicubicFilter::sum(double* sums, double u, double v) const {
    // Inside the source the 16 taps usually come as one block of the reader.
    const int32_t c0 = floorIndex(u - 0.5) - 1, r0 = floorIndex(v - 0.5) - 1;
    int64_t sx, sy;
    if (const uint8_t* base = block(c0, r0, 4, 4, sx, sy))
        bicubicSum<N>(sums, u, v, [=](int32_t x, int32_t y) { return base + (x - c0) * sx + (y - r0) * sy; });
    else
        bicubicSum<N>(sums, u, v, [this](int32_t x, int32_t y) { return tap(x, y); });
}

void BicubicFilter::sample1(uint8_t& out, double u, double v) {
    double s;
    sum<1>(&s, u, v);
    out = toChannel(s);
}

void BicubicFilter::sample4(uint32_t& out, double u, double v) {
    double s[4];
    sum<4>(s, u, v);
    const uint8_t bytes[4] = {toChannel(s[0]), toChannel(s[1]), toChannel(s[2]), toChannel(s[3])};
    storePixel(out, bytes);
}

void BicubicFilter::sampleSpan1(uint8_t* out, int32_t count, double u, double v, double du, double dv) {
    for (int32_t i = 0; i < count; ++i, u += du, v += dv)
        BicubicFilter::sample1(out[i], u, v);
}

namespace {

// One four-byte pixel of the 16 taps (row k, column m at taps[4 k + m]) at (u, v) with c = floor(u - 0.5),
// r = floor(v - 0.5): the per-pixel path's weights, products and order of sums in double lanes, so the
// same values. The SSE2 form keeps two channels a register, the AVX2 form all four.
void bicubicPixelSse2(const uint8_t* const* taps, int32_t c, int32_t r, double u, double v, uint8_t* pixel) {
    const __m128i zero = _mm_setzero_si128();
    double wx[4], wy[4];
    for (int k = 0; k < 4; ++k) {
        wx[k] = cubicKernel(double(c - 1 + k) + 0.5 - u);
        wy[k] = cubicKernel(double(r - 1 + k) + 0.5 - v);
    }
    __m128d sum01 = _mm_setzero_pd(), sum23 = _mm_setzero_pd();
    for (int k = 0; k < 4; ++k) {
        __m128d row01 = _mm_setzero_pd(), row23 = _mm_setzero_pd();
        for (int m = 0; m < 4; ++m) {
            int32_t bytes;
            std::memcpy(&bytes, taps[4 * k + m], 4);
            const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
            const __m128d w = _mm_set1_pd(wx[m]);
            row01 = _mm_add_pd(row01, _mm_mul_pd(w, _mm_cvtepi32_pd(wide)));
            row23 = _mm_add_pd(row23, _mm_mul_pd(w, _mm_cvtepi32_pd(_mm_srli_si128(wide, 8))));
        }
        const __m128d w = _mm_set1_pd(wy[k]);
        sum01 = _mm_add_pd(sum01, _mm_mul_pd(w, row01));
        sum23 = _mm_add_pd(sum23, _mm_mul_pd(w, row23));
    }
    // toChannel in both lanes: + 1e-8, below 1 (and NaN) 0, from 256 on 255, else truncated.
    auto channels = [](__m128d s) {
        const __m128d t = _mm_add_pd(s, _mm_set1_pd(1e-8));
        return _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(t, _mm_setzero_pd()), _mm_set1_pd(255.0)));
    };
    const __m128i lanes = _mm_unpacklo_epi64(channels(sum01), channels(sum23));
    const __m128i packed = _mm_packs_epi32(lanes, lanes);
    const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(packed, packed));
    std::memcpy(pixel, &bytes, 4);
}

// cubicKernel in four lanes: both pieces computed as the scalar form writes them, the one that applies
// kept (neither beyond 2 or for NaN).
__attribute__((target("avx2"))) inline __m256d cubicKernel4(__m256d x) {
    const __m256d t = _mm256_andnot_pd(_mm256_set1_pd(-0.0), x);
    const __m256d inner = _mm256_add_pd(
        _mm256_mul_pd(_mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(_mm256_set1_pd(1.25), t), _mm256_set1_pd(2.25)), t), t),
        _mm256_set1_pd(1.0));
    const __m256d outer = _mm256_mul_pd(
        _mm256_set1_pd(-0.75),
        _mm256_sub_pd(
            _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(t, _mm256_set1_pd(5.0)), t), _mm256_set1_pd(8.0)), t),
            _mm256_set1_pd(4.0)));
    const __m256d near = _mm256_cmp_pd(t, _mm256_set1_pd(1.0), _CMP_LE_OQ);
    const __m256d within = _mm256_cmp_pd(t, _mm256_set1_pd(2.0), _CMP_LT_OQ);
    return _mm256_blendv_pd(_mm256_and_pd(within, outer), inner, near);
}

__attribute__((target("avx2"))) void bicubicPixelAvx2(const uint8_t* const* taps, int32_t c, int32_t r, double u,
                                                      double v, uint8_t* pixel) {
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d wx = cubicKernel4(_mm256_sub_pd(
        _mm256_add_pd(_mm256_cvtepi32_pd(_mm_add_epi32(_mm_set1_epi32(c - 1), _mm_setr_epi32(0, 1, 2, 3))), half),
        _mm256_set1_pd(u)));
    const __m256d wy = cubicKernel4(_mm256_sub_pd(
        _mm256_add_pd(_mm256_cvtepi32_pd(_mm_add_epi32(_mm_set1_epi32(r - 1), _mm_setr_epi32(0, 1, 2, 3))), half),
        _mm256_set1_pd(v)));
    alignas(32) double x[4], y[4];
    _mm256_store_pd(x, wx);
    _mm256_store_pd(y, wy);
    __m256d sum = _mm256_setzero_pd();
    for (int k = 0; k < 4; ++k) {
        __m256d row = _mm256_setzero_pd();
        for (int m = 0; m < 4; ++m) {
            int32_t bytes;
            std::memcpy(&bytes, taps[4 * k + m], 4);
            const __m256d tap = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes)));
            row = _mm256_add_pd(row, _mm256_mul_pd(_mm256_set1_pd(x[m]), tap));
        }
        sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_set1_pd(y[k]), row));
    }
    const __m256d t = _mm256_add_pd(sum, _mm256_set1_pd(1e-8));
    const __m128i lanes = _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(t, _mm256_setzero_pd()), _mm256_set1_pd(255.0)));
    const __m128i packed = _mm_packs_epi32(lanes, lanes);
    const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(packed, packed));
    std::memcpy(pixel, &bytes, 4);
}

bool haveAvx2() {
    static const bool supported = __builtin_cpu_supports("avx2") != 0;
    return supported;
}

}  // namespace

// Inside the source the 16 taps are read from the grid directly (one tile lookup when they share a tile,
// one a tap across a tile border).
void BicubicFilter::sampleSpan4(uint8_t* out, int32_t count, double u, double v, double du, double dv) {
    const ResampleTileGrid* shared = reader() != nullptr ? reader()->grid() : nullptr;
    if (shared == nullptr || shared->bytes != 4) {
        for (int32_t i = 0; i < count; ++i, u += du, v += dv) {
            uint32_t value;
            BicubicFilter::sample4(value, u, v);
            std::memcpy(out + 4 * int64_t(i), &value, 4);
        }
        return;
    }
    // Copies in registers: the pixel stores could otherwise alias them.
    const ResampleTileGrid grid = *shared;
    const Bounds box = bounds();
    const int32_t last = (1 << grid.shift) - 1;
    const int64_t rowBytes = int64_t(4) << grid.shift;
    auto* const pixelOf = haveAvx2() && !resampleSse2Only ? &bicubicPixelAvx2 : &bicubicPixelSse2;
    const uint8_t* taps[16];
    for (int32_t i = 0; i < count; ++i, u += du, v += dv) {
        const int32_t c = floorIndex(u - 0.5), r = floorIndex(v - 0.5);
        const int32_t c0 = c - 1, r0 = r - 1;
        uint8_t* pixel = out + 4 * int64_t(i);
        if (!box.inside(c0, r0, 4, 4)) {
            uint32_t value;
            BicubicFilter::sample4(value, u, v);
            std::memcpy(pixel, &value, 4);
            continue;
        }
        const ResampleTileGrid::Tile* tile = grid.tileOf(c0, r0);
        if (tile != nullptr && (c0 & last) + 4 <= last + 1 && (r0 & last) + 4 <= last + 1) {
            const uint8_t* base = grid.in(*tile, c0, r0);
            const int64_t xs = tile->mask != 0 ? 4 : 0, ys = tile->mask != 0 ? rowBytes : 0;
            for (int k = 0; k < 4; ++k)
                for (int m = 0; m < 4; ++m)
                    taps[4 * k + m] = base + k * ys + m * xs;
        } else {
            for (int k = 0; k < 4; ++k)
                for (int m = 0; m < 4; ++m)
                    taps[4 * k + m] = grid.at(c0 + m, r0 + k);
        }
        pixelOf(taps, c, r, u, v, pixel);
    }
}

// ---- Lanczos: the cubic kernel stretched over a window of wx x wy taps for reductions. With
// startX = 1 - (wx + 1) / 2 and scaleX = 5 / (wx | 1), c = floor(u - 0.5) and fx = u - c - 0.5, the taps
// are columns c + startX .. c + startX + wx - 1, weighted by K(|startX - fx + k| x scaleX); rows likewise.
// Per channel s = sum of wy x (sum of wx x tap) divided by the weight total (sum wx x sum wy), which is
// about 1 / (scaleX x scaleY): a constant comes back as itself whatever the window. A 4 x 4 window has
// the bicubic taps and weights.

LanczosFilter::LanczosFilter(int32_t edgeMode) : ResampleFilter(kLanczos, edgeMode, 4, 4) {}

ResampleFilter* LanczosFilter::clone() const {
    auto* copy = new LanczosFilter(edgeMode());
    copy->copyStateFrom(*this);
    copy->startX_ = startX_, copy->startY_ = startY_;
    copy->scaleX_ = scaleX_, copy->scaleY_ = scaleY_;
    copy->retain();
    return copy;
}

bool LanczosFilter::setWindow(int32_t wx, int32_t wy) {
    wx = std::max(wx, 4);
    wy = std::max(wy, 4);
    if (wx > kMaxWindow || wy > kMaxWindow)
        return false;
    windowX_ = wx;
    windowY_ = wy;
    startX_ = 1 - (wx + 1) / 2;
    startY_ = 1 - (wy + 1) / 2;
    scaleX_ = 5.0 / double(wx | 1);
    scaleY_ = 5.0 / double(wy | 1);
    return true;
}

template <int N>
void LanczosFilter::sampleWindow(double* sums, double u, double v, std::vector<double>& wx,
                                 std::vector<double>& wy) const {
    const int32_t c = floorIndex(u - 0.5), r = floorIndex(v - 0.5);
    const double fx = u - c - 0.5, fy = v - r - 0.5;
    wx.resize(size_t(windowX_));
    wy.resize(size_t(windowY_));
    double totalX = 0.0, totalY = 0.0;
    for (int32_t k = 0; k < windowX_; ++k)
        totalX += wx[size_t(k)] = cubicKernel(std::fabs(startX_ - fx + k) * scaleX_);
    for (int32_t k = 0; k < windowY_; ++k)
        totalY += wy[size_t(k)] = cubicKernel(std::fabs(startY_ - fy + k) * scaleY_);
    const int32_t c0 = c + startX_, r0 = r + startY_;
    int64_t sx, sy;
    if (const uint8_t* base = block(c0, r0, windowX_, windowY_, sx, sy))
        windowSum<N>(sums, c0, r0, wx.data(), windowX_, wy.data(), windowY_,
                     [=](int32_t x, int32_t y) { return base + (x - c0) * sx + (y - r0) * sy; });
    else
        windowSum<N>(sums, c0, r0, wx.data(), windowX_, wy.data(), windowY_,
                     [this](int32_t x, int32_t y) { return tap(x, y); });
    const double total = totalX * totalY;
    for (int ch = 0; ch < N; ++ch)
        sums[ch] = total > 0.0 ? sums[ch] / total : 0.0;
}

void LanczosFilter::sample1(uint8_t& out, double u, double v) {
    std::vector<double> wx, wy;
    double s;
    sampleWindow<1>(&s, u, v, wx, wy);
    out = toChannel(s);
}

void LanczosFilter::sample4(uint32_t& out, double u, double v) {
    double s[4];
    sampleWindow<4>(s, u, v, cacheX_, cacheY_);
    const uint8_t bytes[4] = {toChannel(s[0]), toChannel(s[1]), toChannel(s[2]), toChannel(s[3])};
    storePixel(out, bytes);
}

// ---- Solid: the colour, whatever the reader and the position; one byte is its low byte.

void SolidFilter::sample1(uint8_t& out, double, double) {
    out = uint8_t(color_ & 0xffu);
}

void SolidFilter::sample4(uint32_t& out, double, double) {
    static_assert(std::endian::native == std::endian::little, "the colour's bytes are stored low first");
    out = color_;
}

ResampleFilter* createResampleFilter(int32_t kind, int32_t edgeMode) {
    ResampleFilter* filter = nullptr;
    switch (kind) {
        case ResampleFilter::kNearest: filter = new NearestFilter(edgeMode); break;
        case ResampleFilter::kBilinear: filter = new BilinearFilter(edgeMode); break;
        case ResampleFilter::kBicubic: filter = new BicubicFilter(edgeMode); break;
        case ResampleFilter::kLanczos: filter = new LanczosFilter(edgeMode); break;
        case ResampleFilter::kSolid: filter = new SolidFilter(edgeMode); break;
        default: return nullptr;
    }
    filter->retain();
    return filter;
}
