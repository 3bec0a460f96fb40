#include "Image/Adjust/ConvolutionImg.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Base/MemoryHooks.h"
#include "Base/SystemInfo.h"
#include "Base/Thread/Thread.h"
#include "Image/Base/TaskRunner.h"

// ---- kernel -----------------------------------------------------------------------------------------------

ConvolutionKernel::ConvolutionKernel(float a, float r, float s)
    : amount(a), radius(std::max(r, 0.0f)), sigma(std::max(s, 1e-5f)) {
    build();
}

ConvolutionKernel::ConvolutionKernel(const float* w, int32_t n) {
    reset(w, n);
}

ConvolutionKernel::ConvolutionKernel(const ConvolutionKernel& other)
    : built(other.built), amount(other.amount), radius(other.radius), sigma(other.sigma) {
    if (setWeights(other.weights, other.size))
        makeFixed();
}

bool ConvolutionKernel::setWeights(const float* source, int32_t n) {
    release();
    if (source == nullptr || n <= 0 || n > 4095)
        return false;
    weights = static_cast<float*>(omMalloc(sizeof(float) * static_cast<size_t>(n) * n));
    if (weights == nullptr)
        return false;
    std::memcpy(weights, source, sizeof(float) * static_cast<size_t>(n) * n);
    size = n;
    return true;
}

void ConvolutionKernel::reset(const float* w, int32_t n) {
    amount = 0.5f;
    radius = 1.5f;
    sigma = 1.0f / 3.0f;
    built = false;
    if (setWeights(w, n))
        makeFixed();
}

void ConvolutionKernel::setRadius(float r) {
    radius = std::max(r, 0.0f);
    build();
}

void ConvolutionKernel::setAmount(float a) {
    amount = a;
    build();
}

void ConvolutionKernel::setSigma(float s) {
    sigma = std::max(s, 1e-5f);
    build();
}

void ConvolutionKernel::copyWeights(float* destination) const {
    if (destination != nullptr && weights != nullptr)
        std::memcpy(destination, weights, sizeof(float) * static_cast<size_t>(size) * size);
}

void ConvolutionKernel::release() {
    if (weights != nullptr)
        omFree(weights);
    if (fixedWeights != nullptr)
        omFree(fixedWeights);
    weights = nullptr;
    fixedWeights = nullptr;
    size = 0;
}

void ConvolutionKernel::print() const {
    std::printf("Sharpness = %f, radius = %f, sigma = %f, Size = %dx%d\n", amount, radius, sigma, size, size);
    for (int32_t j = 0; j < size && weights != nullptr; ++j) {
        for (int32_t k = 0; k < size; ++k) {
            const float w = weights[j * size + k];
            std::printf(w < 0.5f ? " %f" : "  %f", w);
        }
        std::printf("\n");
    }
    std::printf("\n");
}

// w(j, k) = exp(−(j² + k²) / (2 (radius · sigma)²)), normalised, times −amount; the centre gains 1 + amount.
void ConvolutionKernel::build() {
    // Radii beyond a few thousand pixels have no image to apply to; the side stays addressable.
    const int32_t n = 2 * static_cast<int32_t>(std::min(radius, 2047.0f)) + 1;
    const int64_t count = int64_t{n} * n;
    if (n != size || weights == nullptr) {
        release();
        weights = static_cast<float*>(omMalloc(sizeof(float) * static_cast<size_t>(count)));
        if (weights == nullptr)
            return;
        size = n;
    }
    if (amount == 0 || radius == 0) {
        std::fill(weights, weights + count, 0.0f);
        weights[count / 2] = 1.0f;
    } else {
        const float rs = radius * sigma;
        const float c = -0.5f / (rs * rs);
        const int32_t half = n / 2;
        float sum = 0;
        for (int32_t j = -half; j <= half; ++j)
            for (int32_t k = -half; k <= half; ++k) {
                const auto w = static_cast<float>(std::exp(double{c * static_cast<float>(j * j + k * k)}));
                weights[(j + half) * n + k + half] = w;
                sum += w;
            }
        const float scale = -amount / sum;
        for (int64_t i = 0; i < count; ++i)
            weights[i] *= scale;
        weights[count / 2] += amount + 1.0f;
    }
    makeFixed();
    built = true;
}

// Rounded to the nearest 1/2048; the centre takes up what the rounding moved the total by, so a kernel
// whose weights sum to 1 keeps flat areas exactly on the integer path.
void ConvolutionKernel::makeFixed() {
    if (fixedWeights != nullptr)
        omFree(fixedWeights);
    fixedWeights = nullptr;
    if (weights == nullptr)
        return;
    const int64_t count = int64_t{size} * size;
    for (int64_t i = 0; i < count; ++i)
        if (!(weights[i] > -15.999511f && weights[i] < 15.999511f))
            return;
    fixedWeights = static_cast<int16_t*>(omMalloc(sizeof(int16_t) * static_cast<size_t>(count)));
    if (fixedWeights == nullptr)
        return;
    double total = 0;
    int64_t fixedTotal = 0;
    for (int64_t i = 0; i < count; ++i) {
        fixedWeights[i] = static_cast<int16_t>(std::lround(double{weights[i]} * 2048.0));
        total += weights[i];
        fixedTotal += fixedWeights[i];
    }
    const int64_t centre = fixedWeights[count / 2] + std::llround(total * 2048.0) - fixedTotal;
    if (centre >= -32767 && centre <= 32767)
        fixedWeights[count / 2] = static_cast<int16_t>(centre);
}

// ---- image ------------------------------------------------------------------------------------------------

const ilTypeRecord ilConvolutionImg::convolutionRecord = {"ilConvolutionImg", &ilKVMemoryImg::kvMemoryRecord};

const ilTypeRecord* ilConvolutionImg::typeRecord() const {
    return &convolutionRecord;
}

ilConvolutionImg::ilConvolutionImg(int32_t x, int32_t y, int32_t z, int32_t c, int32_t type, int32_t pixelOrder)
    : ilKVMemoryImg(x, y, z, c, type, pixelOrder) {}

ilConvolutionImg::ilConvolutionImg(ilImage* source) : ilKVMemoryImg(source) {}

namespace {

// The integer path. Every source row becomes a row of 16-bit pairs: element 2v is value v, element 2v + 1
// the value one pixel to the right (0 past the end), so one multiply-add applies two horizontally adjacent
// taps to four values at once. The sums are exact in 32 bits; the result rounds once, to nearest.
void pairRow(const uint8_t* src, int16_t* pairs, int64_t values, int64_t stride, int64_t length) {
    const __m128i zero = _mm_setzero_si128();
    int64_t v = 0;
    for (; v + stride + 16 <= values; v += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + v));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + v + stride));
        const __m128i a0 = _mm_unpacklo_epi8(a, zero), a1 = _mm_unpackhi_epi8(a, zero);
        const __m128i b0 = _mm_unpacklo_epi8(b, zero), b1 = _mm_unpackhi_epi8(b, zero);
        auto* out = reinterpret_cast<__m128i*>(pairs + 2 * v);
        _mm_storeu_si128(out, _mm_unpacklo_epi16(a0, b0));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(a0, b0));
        _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(a1, b1));
        _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(a1, b1));
    }
    for (; v < length; ++v) {
        pairs[2 * v] = v < values ? src[v] : 0;
        pairs[2 * v + 1] = v + stride < values ? src[v + stride] : 0;
    }
}

struct FixedPath {
    int32_t size = 0, taps = 0;  // taps: pairs per kernel row
    struct alignas(16) Lanes {
        int32_t lane[4];
    };
    std::vector<Lanes> weights;  // per kernel row and pair: (w[2p], w[2p + 1]) in every 32-bit lane

    // False when the sums could leave 32 bits.
    bool build(const int16_t* fixed, int32_t s) {
        size = s;
        taps = (s + 1) / 2;
        weights.resize(static_cast<size_t>(s) * static_cast<size_t>(taps));
        int64_t magnitude = 0;
        for (int32_t i = 0; i < s; ++i)
            for (int32_t p = 0; p < taps; ++p) {
                const int32_t j = 2 * p;
                const int16_t w0 = fixed[i * s + j], w1 = j + 1 < s ? fixed[i * s + j + 1] : int16_t{0};
                magnitude += std::abs(int32_t{w0}) + std::abs(int32_t{w1});
                const auto pair = static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(w1)) << 16) |
                                                       static_cast<uint16_t>(w0));
                weights[static_cast<size_t>(i) * taps + p] = Lanes{{pair, pair, pair, pair}};
            }
        return magnitude * 255 + 1024 <= INT32_MAX;
    }

    // Sixteen values from `k` of one output row: rows[i] is the pair row of kernel row i.
    void sixteen(const int16_t* const* rows, int64_t k, int64_t stride, uint8_t* out) const {
        __m128i acc0 = _mm_set1_epi32(1024), acc1 = acc0, acc2 = acc0, acc3 = acc0;
        const Lanes* pairs = weights.data();
        for (int32_t i = 0; i < size; ++i) {
            const int16_t* row = rows[i] + 2 * k;
            for (int32_t p = 0; p < taps; ++p, ++pairs) {
                const __m128i w = _mm_load_si128(reinterpret_cast<const __m128i*>(pairs->lane));
                const auto* at = reinterpret_cast<const __m128i*>(row + 4 * p * stride);
                acc0 = _mm_add_epi32(acc0, _mm_madd_epi16(_mm_loadu_si128(at), w));
                acc1 = _mm_add_epi32(acc1, _mm_madd_epi16(_mm_loadu_si128(at + 1), w));
                acc2 = _mm_add_epi32(acc2, _mm_madd_epi16(_mm_loadu_si128(at + 2), w));
                acc3 = _mm_add_epi32(acc3, _mm_madd_epi16(_mm_loadu_si128(at + 3), w));
            }
        }
        const __m128i lo = _mm_packs_epi32(_mm_srai_epi32(acc0, 11), _mm_srai_epi32(acc1, 11));
        const __m128i hi = _mm_packs_epi32(_mm_srai_epi32(acc2, 11), _mm_srai_epi32(acc3, 11));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(lo, hi));
    }
};

// The four centred boxes of the fast blur over a line of L samples: output p is the sum over the windows
// [p - rk, p + rk] clipped to [0, L) of the samples, divided by the samples counted. Windows and exact
// reciprocals (q = (sum * m) >> 40 equals sum / count for every sum below 2^20) depend only on p.
struct BoxWindows {
    std::vector<int32_t> lo, hi;  // 4 per position
    std::vector<uint64_t> reciprocal;

    void build(int64_t length, const int32_t radii[4]) {
        lo.resize(static_cast<size_t>(length) * 4);
        hi.resize(static_cast<size_t>(length) * 4);
        reciprocal.resize(static_cast<size_t>(length));
        for (int64_t p = 0; p < length; ++p) {
            int64_t count = 0;
            for (int32_t k = 0; k < 4; ++k) {
                const int64_t l = std::max<int64_t>(0, p - radii[k]), h = std::min<int64_t>(length, p + radii[k] + 1);
                lo[p * 4 + k] = static_cast<int32_t>(l);
                hi[p * 4 + k] = static_cast<int32_t>(h);
                count += h - l;
            }
            reciprocal[p] = count > 0 ? ((uint64_t{1} << 40) + static_cast<uint64_t>(count) - 1) / static_cast<uint64_t>(count) : 0;
        }
    }
};

// Blurs `width` interleaved values of each of `length` samples along the line: sample i of value j is
// in[i * stride + j]. The prefix sums are per value, so a strip of columns is one contiguous run per sample.
void boxLine(const uint8_t* in, uint8_t* out, int64_t length, int64_t stride, int64_t width, const BoxWindows& windows,
             std::vector<uint32_t>& prefix) {
    prefix.assign(static_cast<size_t>((length + 1) * width), 0);
    for (int64_t i = 0; i < length; ++i) {
        const uint8_t* src = in + i * stride;
        const uint32_t* before = prefix.data() + i * width;
        uint32_t* row = prefix.data() + (i + 1) * width;
        for (int64_t j = 0; j < width; ++j)
            row[j] = before[j] + src[j];
    }
    for (int64_t p = 0; p < length; ++p) {
        const int32_t* lo = windows.lo.data() + p * 4;
        const int32_t* hi = windows.hi.data() + p * 4;
        const uint64_t m = windows.reciprocal[p];
        const uint32_t* h0 = prefix.data() + hi[0] * width;
        const uint32_t* h1 = prefix.data() + hi[1] * width;
        const uint32_t* h2 = prefix.data() + hi[2] * width;
        const uint32_t* h3 = prefix.data() + hi[3] * width;
        const uint32_t* l0 = prefix.data() + lo[0] * width;
        const uint32_t* l1 = prefix.data() + lo[1] * width;
        const uint32_t* l2 = prefix.data() + lo[2] * width;
        const uint32_t* l3 = prefix.data() + lo[3] * width;
        uint8_t* dst = out + p * stride;
        for (int64_t j = 0; j < width; ++j) {
            const uint32_t sum = (h0[j] - l0[j]) + (h1[j] - l1[j]) + (h2[j] - l2[j]) + (h3[j] - l3[j]);
            dst[j] = static_cast<uint8_t>((sum * m) >> 40);
        }
    }
}

// The 16-bit form of the fast blur, taken when 255 x the samples counted stays below 2^16: every window
// sum then fits 16 bits, so prefix sums and running sums may wrap, and the quotient by a count c is the
// round-up multiply of unsigned division: t = (s m) >> 16, q = (t + ((s - t) >> 1)) >> (l - 1), with
// l = ceil(log2 c) and m = floor(2^16 (2^l - c) / c) + 1, exact for every 16-bit s. q is monotonic in s, so
// it is also checked at every multiple of c (and one below) up to 255 c before it is used.
struct Divisor {
    __m128i multiplier = _mm_setzero_si128();
    __m128i shift = _mm_setzero_si128();
    bool exact = false;

    static Divisor of(int32_t count) {
        Divisor d;
        if (count <= 1 || count > 257)
            return d;
        int32_t l = 0;
        while ((1 << l) < count)
            ++l;
        const auto c = static_cast<uint32_t>(count);
        const uint32_t m = static_cast<uint32_t>((uint64_t{1} << 16) * ((uint32_t{1} << l) - c) / c + 1);
        if (m > 0xffffu)
            return d;
        auto q = [&](uint32_t sum) {
            const uint32_t t = (sum * m) >> 16;
            return (t + ((sum - t) >> 1)) >> (l - 1);
        };
        for (uint32_t k = 1; k <= 255; ++k)
            if (q(k * c) != k || q(k * c - 1) != k - 1)
                return d;
        d.multiplier = _mm_set1_epi16(static_cast<int16_t>(m));
        d.shift = _mm_cvtsi32_si128(l - 1);
        d.exact = true;
        return d;
    }

    __m128i apply(__m128i sums) const {
        const __m128i t = _mm_mulhi_epu16(sums, multiplier);
        return _mm_srl_epi16(_mm_add_epi16(t, _mm_srli_epi16(_mm_sub_epi16(sums, t), 1)), shift);
    }
};

struct Box16 {
    int32_t radii[4];
    int32_t full;  // the samples counted with no window clipped
    Divisor divisor;
    // Per position along a row and down a column: ceil(2^32 / count), so that (s m) >> 32 = s / count for
    // every 16-bit s (the error s (m count - 2^32) stays below 2^32), without a division per value.
    std::vector<uint64_t> across, down;

    void buildReciprocals(int64_t width, int64_t height) {
        auto build = [&](std::vector<uint64_t>& m, int64_t length) {
            m.resize(static_cast<size_t>(length));
            for (int64_t p = 0; p < length; ++p) {
                const auto count = static_cast<uint64_t>(countAt(p, length));
                m[static_cast<size_t>(p)] = ((uint64_t{1} << 32) + count - 1) / count;
            }
        };
        build(across, width);
        build(down, height);
    }

    int32_t countAt(int64_t p, int64_t length) const {
        int64_t count = 0;
        for (int32_t rk : radii)
            count += std::min<int64_t>(length, p + rk + 1) - std::max<int64_t>(0, p - rk);
        return static_cast<int32_t>(count);
    }
};

// The AVX2 forms of the two inner loops: sixteen 16-bit lanes where the SSE2 forms have eight, the same
// wrapping sums and the same divisions, so the same bytes. Chosen once per call by the processor.
bool useAvx2() {
    static const bool supported = __builtin_cpu_supports("avx2") != 0;
    return supported && convolutionVectors == ilConvolutionVectors::Best;
}

__attribute__((target("avx2"))) inline __m256i divideAvx2(__m256i sums, __m256i multiplier, __m128i shift) {
    const __m256i t = _mm256_mulhi_epu16(sums, multiplier);
    return _mm256_srl_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(_mm256_sub_epi16(sums, t), 1)), shift);
}

__attribute__((target("avx2"))) inline __m128i packAvx2(__m256i quotient) {
    return _mm_packus_epi16(_mm256_castsi256_si128(quotient), _mm256_extracti128_si256(quotient, 1));
}

// Values [first, last) of a padded prefix row (see boxRow16) in steps of sixteen; answers where it stopped.
__attribute__((target("avx2"))) int64_t middle16Avx2(const uint16_t* zeroAt, uint8_t* out, int64_t first, int64_t last,
                                                     const int64_t hi[4], const int64_t lo[4], const Divisor& divisor) {
    const __m256i multiplier = _mm256_broadcastsi128_si256(divisor.multiplier);
    const __m128i shift = divisor.shift;
    int64_t v = first;
    for (; v + 16 <= last; v += 16) {
        const uint16_t* at = zeroAt + v;
#define QS_LOAD(offset) _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + (offset)))
        const __m256i a = _mm256_add_epi16(_mm256_sub_epi16(QS_LOAD(hi[0]), QS_LOAD(lo[0])),
                                           _mm256_sub_epi16(QS_LOAD(hi[1]), QS_LOAD(lo[1])));
        const __m256i b = _mm256_add_epi16(_mm256_sub_epi16(QS_LOAD(hi[2]), QS_LOAD(lo[2])),
                                           _mm256_sub_epi16(QS_LOAD(hi[3]), QS_LOAD(lo[3])));
#undef QS_LOAD
        const __m256i quotient = divideAvx2(_mm256_add_epi16(a, b), multiplier, shift);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + v), packAvx2(quotient));
    }
    return v;
}

// The running column sums of boxColumns16 over values [0, width) in steps of sixteen; answers where it
// stopped.
__attribute__((target("avx2"))) int64_t columns16Avx2(const uint8_t* const enter[4], const uint8_t* const leave[4],
                                                      uint16_t* sums, uint8_t* dst, int64_t width, bool vector,
                                                      const Divisor& divisor) {
    const __m256i multiplier = _mm256_broadcastsi128_si256(divisor.multiplier);
    const __m128i shift = divisor.shift;
    int64_t v = 0;
    for (; v + 16 <= width; v += 16) {
#define QS_WIDE(row) _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>((row) + v)))
        const __m256i in = _mm256_add_epi16(_mm256_add_epi16(QS_WIDE(enter[0]), QS_WIDE(enter[1])),
                                            _mm256_add_epi16(QS_WIDE(enter[2]), QS_WIDE(enter[3])));
        const __m256i out = _mm256_add_epi16(_mm256_add_epi16(QS_WIDE(leave[0]), QS_WIDE(leave[1])),
                                             _mm256_add_epi16(QS_WIDE(leave[2]), QS_WIDE(leave[3])));
#undef QS_WIDE
        auto* s = reinterpret_cast<__m256i*>(sums + v);
        const __m256i sum = _mm256_add_epi16(_mm256_loadu_si256(s), _mm256_sub_epi16(in, out));
        _mm256_storeu_si256(s, sum);
        if (vector)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + v), packAvx2(divideAvx2(sum, multiplier, shift)));
    }
    return v;
}

// prefix16 for four values a pixel over whole runs of eight pixels: each half sums its four pixels
// without the carry, so the carry's chain is one add and one permute per eight pixels. Answers the values
// done.
__attribute__((target("avx2"))) int64_t prefix4Avx2(const uint8_t* in, uint16_t* q, int64_t values) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i carry = zero;
    int64_t v = 0;
    for (; v + 32 <= values; v += 32) {
        __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + v)));
        __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + v + 16)));
        a = _mm256_add_epi16(a, _mm256_slli_si256(a, 8));
        b = _mm256_add_epi16(b, _mm256_slli_si256(b, 8));
        a = _mm256_add_epi16(a, _mm256_blend_epi32(zero, _mm256_permute4x64_epi64(a, 0x50), 0xf0));
        b = _mm256_add_epi16(b, _mm256_blend_epi32(zero, _mm256_permute4x64_epi64(b, 0x50), 0xf0));
        a = _mm256_add_epi16(a, carry);
        b = _mm256_add_epi16(b, _mm256_permute4x64_epi64(a, 0xff));
        carry = _mm256_permute4x64_epi64(b, 0xff);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(q + 4 + v), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(q + 4 + v + 16), b);
    }
    return v;
}

// Inclusive prefix sums over a row of `pixels` pixels of n (1 or 4) values: q[(i + 1) * n + ch] = the sum of
// the values ch of pixels 0..i, modulo 2^16; q[0 .. n) stays as given (0).
void prefix16(const uint8_t* in, uint16_t* q, int64_t pixels, int32_t n) {
    const __m128i zero = _mm_setzero_si128();
    const int64_t values = pixels * n;
    __m128i carry = zero;
    int64_t v = 0;
    if (n == 4 && useAvx2()) {
        v = prefix4Avx2(in, q, values);
    } else {
        for (; v + 16 <= values; v += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + v));
            __m128i lo = _mm_unpacklo_epi8(x, zero), hi = _mm_unpackhi_epi8(x, zero);
            if (n == 4) {
                lo = _mm_add_epi16(lo, _mm_slli_si128(lo, 8));
                hi = _mm_add_epi16(hi, _mm_slli_si128(hi, 8));
                lo = _mm_add_epi16(lo, carry);
                hi = _mm_add_epi16(hi, _mm_unpackhi_epi64(lo, lo));
                carry = _mm_unpackhi_epi64(hi, hi);
            } else {
                lo = _mm_add_epi16(lo, _mm_slli_si128(lo, 2));
                lo = _mm_add_epi16(lo, _mm_slli_si128(lo, 4));
                lo = _mm_add_epi16(lo, _mm_slli_si128(lo, 8));
                hi = _mm_add_epi16(hi, _mm_slli_si128(hi, 2));
                hi = _mm_add_epi16(hi, _mm_slli_si128(hi, 4));
                hi = _mm_add_epi16(hi, _mm_slli_si128(hi, 8));
                lo = _mm_add_epi16(lo, carry);
                const __m128i last = _mm_shufflehi_epi16(lo, 0xff);
                hi = _mm_add_epi16(hi, _mm_unpackhi_epi64(last, last));
                const __m128i end = _mm_shufflehi_epi16(hi, 0xff);
                carry = _mm_unpackhi_epi64(end, end);
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(q + n + v), lo);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(q + n + v + 8), hi);
        }
    }
    for (; v < values; ++v)
        q[n + v] = static_cast<uint16_t>(q[v] + in[v]);
}

// One line of `length` pixels of n values each, contiguous, into `out`. `q` holds the padded prefix: pad
// pixels of 0 before prefix entry 0 and pad copies of the last entry after it, so that every window reads
// its two ends without clipping; only the count differs near the ends, and those pixels divide one by one.
void boxRow16(const uint8_t* in, uint8_t* out, int64_t length, int32_t n, const Box16& box, std::vector<uint16_t>& q) {
    const int64_t pad = box.radii[3] + 1;
    // Only the left pad and entry 0 need clearing: the prefix and the right pad overwrite the rest.
    q.resize(static_cast<size_t>((length + 1 + 2 * pad) * n + 8));
    std::fill(q.begin(), q.begin() + (pad + 1) * n, uint16_t{0});
    uint16_t* zeroAt = q.data() + pad * n;  // prefix entry 0
    prefix16(in, zeroAt, length, n);
    for (int64_t i = length + 1; i <= length + pad; ++i)
        std::memcpy(zeroAt + i * n, zeroAt + length * n, sizeof(uint16_t) * static_cast<size_t>(n));
    const int64_t hi[4] = {(box.radii[0] + 1) * n, (box.radii[1] + 1) * n, (box.radii[2] + 1) * n, (box.radii[3] + 1) * n};
    const int64_t lo[4] = {-box.radii[0] * n, -box.radii[1] * n, -box.radii[2] * n, -box.radii[3] * n};
    auto sumAt = [&](int64_t v) {
        uint32_t sum = 0;
        for (int k = 0; k < 4; ++k)
            sum += static_cast<uint16_t>(zeroAt[v + hi[k]] - zeroAt[v + lo[k]]);
        return static_cast<uint16_t>(sum);
    };
    const int64_t r = box.radii[3];
    const int64_t first = std::min(r, length) * n, last = std::max(length - r, std::min(r, length)) * n;
    auto edge = [&](int64_t p) {
        const uint64_t m = box.across[static_cast<size_t>(p)];
        for (int32_t ch = 0; ch < n; ++ch)
            out[p * n + ch] = static_cast<uint8_t>((sumAt(p * n + ch) * m) >> 32);
    };
    for (int64_t p = 0; p < first / n; ++p)
        edge(p);
    for (int64_t p = last / n; p < length; ++p)
        edge(p);
    if (last - first < 8) {
        for (int64_t v = first; v < last; ++v)
            out[v] = static_cast<uint8_t>(sumAt(v) / box.full);
        return;
    }
    int64_t v = first;
    if (useAvx2())
        v = middle16Avx2(zeroAt, out, first, last, hi, lo, box.divisor);
    auto eight = [&](int64_t v) {
        const uint16_t* at = zeroAt + v;
        auto load = [&](int64_t offset) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + offset)); };
        const __m128i a = _mm_add_epi16(_mm_sub_epi16(load(hi[0]), load(lo[0])), _mm_sub_epi16(load(hi[1]), load(lo[1])));
        const __m128i b = _mm_add_epi16(_mm_sub_epi16(load(hi[2]), load(lo[2])), _mm_sub_epi16(load(hi[3]), load(lo[3])));
        const __m128i quotient = box.divisor.apply(_mm_add_epi16(a, b));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + v), _mm_packus_epi16(quotient, quotient));
    };
    for (; v + 8 <= last; v += 8)
        eight(v);
    if (v < last)
        eight(last - 8);
}

// Columns [v0, v1) of the values of every row (rows of `stride` values, `height` rows) through the four
// boxes, with running 16-bit sums: each row adds the four rows entering the windows and takes away the four
// leaving them; rows outside the image read as zero. The count, so the divisor, is one per row.
void boxColumns16(const uint8_t* in, uint8_t* out, int64_t stride, int64_t height, int64_t v0, int64_t v1,
                  const Box16& box, const std::vector<Divisor>& divisors, const uint8_t* zeroRow,
                  std::vector<uint16_t>& running) {
    const int64_t width = v1 - v0;
    running.assign(static_cast<size_t>(width), 0);
    const int32_t* radii = box.radii;
    auto row = [&](int64_t y) { return y >= 0 && y < height ? in + y * stride + v0 : zeroRow; };
    const __m128i zero = _mm_setzero_si128();
    const bool wide = useAvx2();
    for (int64_t p = -radii[3]; p < height; ++p) {
        const uint8_t* enter[4] = {row(p + radii[0]), row(p + radii[1]), row(p + radii[2]), row(p + radii[3])};
        const uint8_t* leave[4] = {row(p - 1 - radii[0]), row(p - 1 - radii[1]), row(p - 1 - radii[2]),
                                   row(p - 1 - radii[3])};
        const bool output = p >= 0;
        const Divisor& d = divisors[static_cast<size_t>(std::max<int64_t>(p, 0))];
        const bool vector = output && d.exact;
        uint8_t* dst = out + std::max<int64_t>(p, 0) * stride + v0;
        uint16_t* sums = running.data();
        int64_t v = wide ? columns16Avx2(enter, leave, sums, dst, width, vector, d) : 0;
        for (; v + 16 <= width; v += 16) {
            auto at = [&](const uint8_t* r) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + v)); };
            const __m128i e0 = at(enter[0]), e1 = at(enter[1]), e2 = at(enter[2]), e3 = at(enter[3]);
            const __m128i l0 = at(leave[0]), l1 = at(leave[1]), l2 = at(leave[2]), l3 = at(leave[3]);
            auto widen = [&](__m128i a, __m128i b, __m128i c, __m128i e, bool high) {
                if (high)
                    return _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)),
                                         _mm_add_epi16(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(e, zero)));
                return _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)),
                                     _mm_add_epi16(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(e, zero)));
            };
            auto* s = reinterpret_cast<__m128i*>(sums + v);
            const __m128i lo = _mm_add_epi16(_mm_loadu_si128(s), _mm_sub_epi16(widen(e0, e1, e2, e3, false), widen(l0, l1, l2, l3, false)));
            const __m128i hi = _mm_add_epi16(_mm_loadu_si128(s + 1), _mm_sub_epi16(widen(e0, e1, e2, e3, true), widen(l0, l1, l2, l3, true)));
            _mm_storeu_si128(s, lo);
            _mm_storeu_si128(s + 1, hi);
            if (vector)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + v), _mm_packus_epi16(d.apply(lo), d.apply(hi)));
        }
        const int64_t vectorEnd = v;
        for (; v < width; ++v)
            sums[v] = static_cast<uint16_t>(sums[v] + enter[0][v] + enter[1][v] + enter[2][v] + enter[3][v] -
                                            leave[0][v] - leave[1][v] - leave[2][v] - leave[3][v]);
        if (output) {
            const uint64_t m = box.down[static_cast<size_t>(p)];
            for (int64_t k = vector ? vectorEnd : 0; k < width; ++k)
                dst[k] = static_cast<uint8_t>((sums[k] * m) >> 32);
        }
    }
}

// Phases of work run one after the other by the calling thread and the workers started for the call:
// every thread takes the next slice of the current phase until none is left, then waits until every slice
// of the phase is done. A worker that does not start leaves its slices to the others; one that starts late
// finds the phases done.
struct Phases {
    struct Phase {
        int64_t items = 0, grain = 1;
        std::function<void(int64_t, int64_t)> body;
        std::atomic<int64_t> next{0}, done{0};
    };
    std::vector<std::unique_ptr<Phase>> phases;
    std::atomic<bool> finished{false};

    void add(int64_t items, int64_t grain, std::function<void(int64_t, int64_t)> body) {
        auto phase = std::make_unique<Phase>();
        phase->items = items;
        phase->grain = std::max<int64_t>(grain, 1);
        phase->body = std::move(body);
        phases.push_back(std::move(phase));
    }

    void work() {
        for (const auto& phase : phases) {
            for (;;) {
                const int64_t first = phase->next.fetch_add(phase->grain, std::memory_order_relaxed);
                if (first >= phase->items)
                    break;
                const int64_t end = std::min(first + phase->grain, phase->items);
                phase->body(first, end);
                phase->done.fetch_add(end - first, std::memory_order_acq_rel);
            }
            while (phase->done.load(std::memory_order_acquire) < phase->items)
                std::this_thread::yield();
        }
    }

    // On `threads` threads in all, the calling one included: the lent workers when there are, else
    // threads started for the call.
    void run(int32_t threads) {
        if (imageTaskRunner != nullptr) {
            imageTaskRunner->run(threads, [](void* self) { static_cast<Phases*>(self)->work(); }, this);
            return;
        }
        std::vector<std::unique_ptr<omThread::Thread>> workers;
        std::vector<std::shared_ptr<std::atomic<bool>>> exits;
        for (int32_t k = 1; k < threads; ++k) {
            auto exited = std::make_shared<std::atomic<bool>>(false);
            auto worker = std::make_unique<omThread::Thread>(
                [this, exited](void*) {
                    work();
                    exited->store(true, std::memory_order_release);
                    exited->notify_all();
                },
                nullptr);
            if (worker->start().details() == nullptr) {
                workers.push_back(std::move(worker));
                exits.push_back(exited);
            }
        }
        work();
        for (size_t k = 0; k < workers.size(); ++k)
            if (workers[k]->wait().details() != nullptr)
                exits[k]->wait(false, std::memory_order_acquire);  // the thread may still be leaving work()
    }
};

}  // namespace

void ilConvolutionImg::convolve(const ConvolutionKernel& kernel) {
    if (validate() != 0 || pixelData == nullptr || dataType != ilUChar || size.x <= 0 || size.y <= 0 ||
        !(size.c == 1 || (size.c == 4 && order == ilInterleaved)) || kernel.getWeights() == nullptr)
        return;
    const int64_t W = size.x, H = size.y;
    const int32_t n = size.c, s = kernel.getSize(), c = s / 2;
    auto* pixels = static_cast<uint8_t*>(pixelData);
    const auto bytes = static_cast<size_t>(W * H * n);

    if (kernel.getAmount() == -1.0f) {
        const int32_t r = c;
        const int32_t radii[4] = {(65 * r + 128) >> 8, (122 * r + 128) >> 8, (176 * r + 128) >> 8, r};
        // Every pass writes all of it before reading it.
        std::unique_ptr<uint8_t[]> rows(new uint8_t[bytes]);
        Box16 box{{radii[0], radii[1], radii[2], radii[3]}, 0, {}, {}, {}};
        box.full = 4 + 2 * (radii[0] + radii[1] + radii[2] + radii[3]);
        box.divisor = Divisor::of(box.full);
        box.buildReciprocals(W, H);
        const int32_t count16 = n == 4 ? std::max(passes, 1) : 1;
        if (box.divisor.exact) {
            std::vector<Divisor> divisors(static_cast<size_t>(H));
            for (int64_t y = 0; y < H; ++y) {
                const int32_t rowCount = box.countAt(y, H);
                divisors[static_cast<size_t>(y)] = rowCount == box.full ? box.divisor : Divisor::of(rowCount);
            }
            std::vector<uint8_t> zeroRow(static_cast<size_t>(W * n));
            // Threads only where each has a few hundred thousand values to filter.
            const int32_t wanted = convolutionThreads != nullptr ? convolutionThreads()
                                   : imageTaskRunner != nullptr  ? imageTaskRunner->threads()
                                                                 : omSystemInfo::instance().processorCount();
            const int32_t threads = static_cast<int32_t>(
                std::clamp<int64_t>(static_cast<int64_t>(bytes) / 262144, 1, std::max(wanted, 1)));
            uint8_t* rowBuffer = rows.get();
            auto across = [=, &box](int64_t y0, int64_t y1) {
                std::vector<uint16_t> scratch;
                for (int64_t y = y0; y < y1; ++y)
                    boxRow16(pixels + y * W * n, rowBuffer + y * W * n, W, n, box, scratch);
            };
            auto down = [=, &box, &divisors, &zeroRow](int64_t v0, int64_t v1) {
                std::vector<uint16_t> scratch;
                boxColumns16(rowBuffer, pixels, W * n, H, v0, v1, box, divisors, zeroRow.data(), scratch);
            };
            Phases work;
            // Rows in slices of about 64 KiB; columns in strips of 256 values, a multiple of the vector width.
            const int64_t rowGrain = std::max<int64_t>(1, 65536 / (W * n));
            for (int32_t pass = 0; pass < count16; ++pass) {
                work.add(H, rowGrain, across);
                work.add(W * n, 256, down);
            }
            if (threads > 1) {
                work.run(threads);
            } else {
                for (int32_t pass = 0; pass < count16; ++pass) {
                    across(0, H);
                    down(0, W * n);
                }
            }
            mark(ilPixelsChanged);
            return;
        }
        std::vector<uint32_t> prefix;
        BoxWindows across, down;
        across.build(W, radii);
        down.build(H, radii);
        // Columns go in strips of 16 pixels: each sample of a strip is one contiguous run of a row.
        constexpr int64_t kStrip = 16;
        const int32_t count = n == 4 ? std::max(passes, 1) : 1;
        for (int32_t pass = 0; pass < count; ++pass) {
            for (int64_t y = 0; y < H; ++y)
                boxLine(pixels + y * W * n, rows.get() + y * W * n, W, n, n, across, prefix);
            for (int64_t x = 0; x < W; x += kStrip) {
                const int64_t strip = std::min(kStrip, W - x);
                boxLine(rows.get() + x * n, pixels + x * n, H, W * n, strip * n, down, prefix);
            }
        }
        mark(ilPixelsChanged);
        return;
    }

    // The edge band keeps the source pixels; only windows wholly inside the image are computed.
    std::vector<uint8_t> result(pixels, pixels + bytes);
    const float* weights = kernel.getWeights();
    const int16_t* fixed = kernel.getFixedWeights();
    FixedPath fixedPath;
    const bool integer = fixed != nullptr && s > 2 && s % 2 == 1 && fixedPath.build(fixed, s);
    const int64_t span = (W - 2 * c) * n;
    if (integer && span > 0) {
        // A ring of the last s pair rows, each long enough for the widest read of the rounded-up span.
        const int64_t rounded = (span + 15) / 16 * 16;
        const int64_t length = rounded + int64_t{fixedPath.taps} * 2 * n;
        std::vector<int16_t> ring(static_cast<size_t>(s) * static_cast<size_t>(2 * length));
        std::vector<const int16_t*> rows(static_cast<size_t>(s));
        std::vector<uint8_t> tail(16);
        for (int32_t i = 0; i < s - 1; ++i)
            pairRow(pixels + i * W * n, ring.data() + i * 2 * length, W * n, n, length);
        for (int64_t y = c; y < H - c; ++y) {
            const int64_t newest = y + c;
            pairRow(pixels + newest * W * n, ring.data() + (newest % s) * 2 * length, W * n, n, length);
            for (int32_t i = 0; i < s; ++i)
                rows[static_cast<size_t>(i)] = ring.data() + ((y - c + i) % s) * 2 * length;
            uint8_t* dst = result.data() + (y * W + c) * n;
            int64_t k = 0;
            for (; k + 16 <= span; k += 16)
                fixedPath.sixteen(rows.data(), k, n, dst + k);
            if (k < span) {
                fixedPath.sixteen(rows.data(), k, n, tail.data());
                std::memcpy(dst + k, tail.data(), static_cast<size_t>(span - k));
            }
        }
    } else if (span > 0) {
        // Row by row over contiguous runs. Every value accumulates its taps in the same order (kernel row,
        // then column) as a pixel-by-pixel loop would, so the float sums are the same too.
        std::vector<float> accFloat(static_cast<size_t>(span));
        for (int64_t y = c; y < H - c; ++y) {
            const uint8_t* firstRow = pixels + (y - c) * W * n;
            std::fill(accFloat.begin(), accFloat.end(), 0.0f);
            for (int32_t i = 0; i < s; ++i) {
                for (int32_t j = 0; j < s; ++j) {
                    const uint8_t* src = firstRow + i * W * n + int64_t{j} * n;
                    const float w = weights[int64_t{i} * s + j];
                    float* acc = accFloat.data();
                    for (int64_t k = 0; k < span; ++k)
                        acc[k] += static_cast<float>(src[k]) * w;
                }
            }
            uint8_t* dst = result.data() + (y * W + c) * n;
            for (int64_t k = 0; k < span; ++k) {
                const float sum = accFloat[k];
                dst[k] = static_cast<uint8_t>(sum >= 255.0f ? 255 : sum > 0.0f ? static_cast<int32_t>(sum) : 0);
            }
        }
    }
    std::memcpy(pixels, result.data(), bytes);
    mark(ilPixelsChanged);
}
