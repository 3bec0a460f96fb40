#include "Image/Adjust/ConvolutionImg.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Base/MemoryHooks.h"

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
    for (int64_t i = 0; i < count; ++i)
        fixedWeights[i] = static_cast<int16_t>(weights[i] * 2048.0f);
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

// acc[k] += (src[k] x 128 x w) >> 16 for k < count. The sample x 128 fits 16 bits, so the shifted product
// is the high half of a 16 x 16 multiply: eight terms per SSE2 step, sign-extended into the 32-bit sums
// (so large kernels cannot wrap around).
void accumulateFixed(const uint8_t* src, int16_t w, int32_t* acc, int64_t count) {
    int64_t k = 0;
    const __m128i weight = _mm_set1_epi16(w);
    const __m128i zero = _mm_setzero_si128();
    for (; k + 8 <= count; k += 8) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + k));
        const __m128i terms = _mm_mulhi_epi16(_mm_slli_epi16(_mm_unpacklo_epi8(bytes, zero), 7), weight);
        __m128i* out = reinterpret_cast<__m128i*>(acc + k);
        _mm_storeu_si128(out, _mm_add_epi32(_mm_loadu_si128(out), _mm_srai_epi32(_mm_unpacklo_epi16(terms, terms), 16)));
        _mm_storeu_si128(out + 1,
                         _mm_add_epi32(_mm_loadu_si128(out + 1), _mm_srai_epi32(_mm_unpackhi_epi16(terms, terms), 16)));
    }
    const int32_t w128 = int32_t{w} * 128;
    for (; k < count; ++k)
        acc[k] += (int32_t{src[k]} * w128) >> 16;
}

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
        std::vector<uint8_t> rows(bytes);
        std::vector<uint32_t> prefix;
        BoxWindows across, down;
        across.build(W, radii);
        down.build(H, radii);
        // Columns go in strips of 16 pixels: each sample of a strip is one contiguous run of a row.
        constexpr int64_t kStrip = 16;
        const int32_t count = n == 4 ? std::max(passes, 1) : 1;
        for (int32_t pass = 0; pass < count; ++pass) {
            for (int64_t y = 0; y < H; ++y)
                boxLine(pixels + y * W * n, rows.data() + y * W * n, W, n, n, across, prefix);
            for (int64_t x = 0; x < W; x += kStrip) {
                const int64_t strip = std::min(kStrip, W - x);
                boxLine(rows.data() + x * n, pixels + x * n, H, W * n, strip * n, down, prefix);
            }
        }
        mark(ilPixelsChanged);
        return;
    }

    // The edge band keeps the source pixels; only windows wholly inside the image are computed.
    std::vector<uint8_t> result(pixels, pixels + bytes);
    const float* weights = kernel.getWeights();
    const int16_t* fixed = kernel.getFixedWeights();
    const bool integer = fixed != nullptr && s > 2 && s % 2 == 1;
    // Row by row over contiguous runs. Every value accumulates its taps in the same order (kernel row, then
    // column) as a pixel-by-pixel loop would, so the float sums are the same too.
    const int64_t span = (W - 2 * c) * n;
    std::vector<int32_t> accInt(integer && span > 0 ? static_cast<size_t>(span) : 0);
    std::vector<float> accFloat(!integer && span > 0 ? static_cast<size_t>(span) : 0);
    for (int64_t y = c; y < H - c && span > 0; ++y) {
        const uint8_t* firstRow = pixels + (y - c) * W * n;
        std::fill(accInt.begin(), accInt.end(), 0);
        std::fill(accFloat.begin(), accFloat.end(), 0.0f);
        for (int32_t i = 0; i < s; ++i) {
            for (int32_t j = 0; j < s; ++j) {
                const uint8_t* src = firstRow + i * W * n + int64_t{j} * n;
                if (integer) {
                    accumulateFixed(src, fixed[i * s + j], accInt.data(), span);
                } else {
                    const float w = weights[int64_t{i} * s + j];
                    float* acc = accFloat.data();
                    for (int64_t k = 0; k < span; ++k)
                        acc[k] += static_cast<float>(src[k]) * w;
                }
            }
        }
        uint8_t* dst = result.data() + (y * W + c) * n;
        for (int64_t k = 0; k < span; ++k) {
            int32_t value;
            if (integer) {
                value = accInt[k] >> 2;  // the sums are four times the filtered value
            } else {
                const float sum = accFloat[k];
                value = sum >= 255.0f ? 255 : sum > 0.0f ? static_cast<int32_t>(sum) : 0;
            }
            dst[k] = static_cast<uint8_t>(std::clamp(value, 0, 255));
        }
    }
    std::memcpy(pixels, result.data(), bytes);
    mark(ilPixelsChanged);
}
