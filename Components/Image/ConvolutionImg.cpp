/*
 * Builds square filter kernels and applies them in place to images of unsigned 8-bit pixels with
 * one channel or four interleaved ones; other images are left untouched. A kernel's weights are
 * either computed from amount, radius and sigma or supplied by the caller, and are kept as floats
 * plus, where they fit, as 16-bit fixed-point numbers. An amount of exactly -1 sends convolve down
 * a fast box blur that uses only the kernel's size. Otherwise it sums every window, in integers if
 * the fixed weights exist and the side is odd and above 2, else in floats.
 */
#include "Image/ConvolutionImg.h"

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
    // The old weights are freed first, so source must not point into this kernel. The limit of
    // 4095 equals the largest side build makes, 2 * 2047 + 1. On failure the kernel is left with
    // size 0 and no weights.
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
    // With amount at 0.5, convolve applies the given weights and does not take its box route. A
    // later setRadius, setAmount or setSigma replaces them with computed ones.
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
    // The buffer is reused while the side stays the same. If memory runs out, release has already
    // left size 0 and no weights, and convolve then does nothing.
    if (n != size || weights == nullptr) {
        release();
        weights = static_cast<float*>(omMalloc(sizeof(float) * static_cast<size_t>(count)));
        if (weights == nullptr)
            return;
        size = n;
    }
    // A zero radius would make the divisor below zero. Both cases get a kernel that reproduces the
    // pixel.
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
        // The scaled weights add up to -amount and the centre's 1 + amount brings the total to 1,
        // so flat areas keep their value. An amount of 0.5 sharpens, with negative weights around
        // the centre; -1 leaves a plain Gaussian blur.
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
    // A single weight out of range, or a NaN, leaves fixedWeights null and convolve on floats. The
    // limit keeps the scaled weight within 16 bits, as 15.999511 * 2048 is just under 32767.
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

// The four centred boxes of the fast blur over one line of L samples of n channels (stride between samples):
// each output is Σ over the windows [p − rk, p + rk] ∩ [0, L) of the samples, divided by the samples counted.
void boxLine(const uint8_t* in, uint8_t* out, int64_t length, int64_t stride, int32_t n, const int32_t radii[4],
             std::vector<uint32_t>& prefix) {
    // Entry i holds each channel's sum over the first i samples, so a window costs one subtraction
    // whatever its radius. The caller's vector is reused from line to line.
    prefix.assign(static_cast<size_t>((length + 1) * n), 0);
    for (int64_t i = 0; i < length; ++i)
        for (int32_t ch = 0; ch < n; ++ch)
            prefix[(i + 1) * n + ch] = prefix[i * n + ch] + in[i * stride + ch];
    for (int64_t p = 0; p < length; ++p) {
        uint32_t sum[4] = {};
        int64_t count = 0;
        for (int32_t k = 0; k < 4; ++k) {
            // Windows are cut at the ends of the line and count shrinks with them: at p = 0 a
            // radius of 2 covers 3 samples, not 5, so the edges do not darken.
            const int64_t lo = std::max<int64_t>(0, p - radii[k]), hi = std::min<int64_t>(length, p + radii[k] + 1);
            count += hi - lo;
            for (int32_t ch = 0; ch < n; ++ch)
                sum[ch] += prefix[hi * n + ch] - prefix[lo * n + ch];
        }
        for (int32_t ch = 0; ch < n; ++ch)
            out[p * stride + ch] = count > 0 ? static_cast<uint8_t>(sum[ch] / count) : 0;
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
        // The radii are rounded fractions of r in 256ths: r = 10 gives 3, 5, 7 and 10. With r = 1
        // they are 0, 0, 1 and 1, so away from the edges a sample weighs 4/8 and each neighbour
        // 2/8, a stepped bell shape.
        const int32_t radii[4] = {(65 * r + 128) >> 8, (122 * r + 128) >> 8, (176 * r + 128) >> 8, r};
        std::vector<uint8_t> rows(bytes);
        std::vector<uint32_t> prefix;
        // Only four-channel images repeat the blur. The columns are written back to pixels, so
        // each further pass blurs the previous result.
        const int32_t count = n == 4 ? std::max(passes, 1) : 1;
        for (int32_t pass = 0; pass < count; ++pass) {
            for (int64_t y = 0; y < H; ++y)
                boxLine(pixels + y * W * n, rows.data() + y * W * n, W, n, n, radii, prefix);
            for (int64_t x = 0; x < W; ++x)
                boxLine(rows.data() + x * n, pixels + x * n, H, W * n, n, radii, prefix);
        }
        mark(ilPixelsChanged);
        return;
    }

    // The edge band keeps the source pixels; only windows wholly inside the image are computed.
    std::vector<uint8_t> result(pixels, pixels + bytes);
    const float* weights = kernel.getWeights();
    const int16_t* fixed = kernel.getFixedWeights();
    const bool integer = fixed != nullptr && s > 2 && s % 2 == 1;
    // With a side of 5, c is 2 and a height of 10 gives rows 2 to 7. An image no larger than 2 * c
    // along x or y has no such window and keeps its pixels.
    for (int64_t y = c; y < H - c; ++y) {
        for (int64_t x = c; x < W - c; ++x) {
            for (int32_t ch = 0; ch < n; ++ch) {
                int32_t value;
                if (integer) {
                    // Samples × 128 by weights × 2048, shifted by 16: four times the filtered value. The
                    // accumulator is 32 bits for every channel count, so large kernels cannot wrap around.
                    int32_t acc = 0;
                    for (int32_t i = 0; i < s; ++i) {
                        const uint8_t* src = pixels + ((y - c + i) * W + x - c) * n + ch;
                        const int16_t* w = fixed + i * s;
                        // For sample 200 and weight 1.0, stored as 2048, this adds 200 * 128 *
                        // 2048 >> 16 = 800, and 800 >> 2 gives 200 again. Each product is shifted,
                        // and so rounded down, on its own.
                        for (int32_t j = 0; j < s; ++j)
                            acc += (int32_t{src[j * n]} * 128 * w[j]) >> 16;
                    }
                    value = acc >> 2;
                } else {
                    float sum = 0;
                    for (int32_t i = 0; i < s; ++i) {
                        const uint8_t* src = pixels + ((y - c + i) * W + x - c) * n + ch;
                        const float* w = weights + int64_t{i} * s;
                        for (int32_t j = 0; j < s; ++j)
                            sum += static_cast<float>(src[j * n]) * w[j];
                    }
                    // The limits come before the cast because converting a float beyond the
                    // int32_t range is undefined. Fractions are dropped and a NaN gives 0.
                    value = sum >= 255.0f ? 255 : sum > 0.0f ? static_cast<int32_t>(sum) : 0;
                }
                result[(y * W + x) * n + ch] = static_cast<uint8_t>(std::clamp(value, 0, 255));
            }
        }
    }
    // The results were gathered apart because every window must read unfiltered neighbours.
    std::memcpy(pixels, result.data(), bytes);
    mark(ilPixelsChanged);
}
