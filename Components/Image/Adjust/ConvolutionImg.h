#pragma once
// Square convolution kernels built as unsharp masks, and the in-memory image that replaces its pixels by
// their convolution with one: a float path, an integer path over a 16-bit fixed-point copy of the weights
// (exact sums, rounded to nearest once), and a fast stacked-box blur (amount -1) for the smoothing before
// a reduction.

#include <cstdint>

#include "Image/Memory/KVMemoryImg.h"

// (1 + amount) × identity − amount × the normalised Gaussian of standard deviation radius × sigma, of side
// 2 × trunc(radius) + 1: amount > 0 sharpens, -1 < amount < 0 blurs partly, -1 is the pure Gaussian. Amount
// or radius 0 give the identity.
class ConvolutionKernel {
public:
    ConvolutionKernel(float amount, float radius, float sigma);
    // Explicit weights (size × size, row after row); amount 0.5, radius 1.5, sigma 1/3, not built.
    ConvolutionKernel(const float* weights, int32_t size);
    ConvolutionKernel(const ConvolutionKernel& other);
    ConvolutionKernel& operator=(const ConvolutionKernel&) = delete;
    ~ConvolutionKernel() { release(); }

    void reset(const float* weights, int32_t size);
    // Each stores its value (radius at least 0, sigma at least 1e-5) and rebuilds.
    void setRadius(float r);
    void setAmount(float a);
    void setSigma(float s);

    int32_t getSize() const { return size; }
    const float* getWeights() const { return weights; }
    // The weights × 2048, rounded to nearest, the centre corrected so that they sum to the rounded total
    // × 2048; null when one lies outside ±15.999511.
    const int16_t* getFixedWeights() const { return fixedWeights; }
    float getAmount() const { return amount; }
    float getRadius() const { return radius; }
    float getSigma() const { return sigma; }
    bool isBuilt() const { return built; }
    void copyWeights(float* destination) const;
    // Frees both weight buffers; the size becomes 0.
    void release();
    // The parameters and the weights on the standard output.
    void print() const;

private:
    void build();
    void makeFixed();
    bool setWeights(const float* source, int32_t n);

    float* weights = nullptr;
    int16_t* fixedWeights = nullptr;
    int32_t size = 0;
    bool built = false;
    float amount = 0.0f;
    float radius = 0.0f;
    float sigma = 1e-5f;
};

class ilConvolutionImg : public ilKVMemoryImg {
public:
    ilConvolutionImg(int32_t x, int32_t y, int32_t z, int32_t c, int32_t dataType, int32_t order);
    explicit ilConvolutionImg(ilImage* source);

    const ilTypeRecord* typeRecord() const override;
    static const ilTypeRecord convolutionRecord;
    const char* className() const override { return "Convolution Image"; }

    // Replaces the pixels (unsigned 8-bit, 1 or 4 interleaved channels; others are left alone) by their
    // convolution with the kernel, applied without mirroring: weight (i, j) takes the source pixel (x − c + j,
    // y − c + i), c = size / 2. The float and integer paths leave the band of c pixels along the edges as it
    // was; the fast blur covers every pixel, spread over worker threads when the image is large.
    void convolve(const ConvolutionKernel& kernel);

    int32_t passes = 1;  // passes of the four-channel fast blur
};

// The threads a large fast blur is spread over (the calling one and the lent workers of
// Image/Base/TaskRunner.h, or workers started for the call). Empty: the runner's count, else the
// foundation's processor count; benchmarks choose their own.
inline int32_t (*convolutionThreads)() = nullptr;

// The fast blur's vector kernels: the widest the processor has, or the SSE2 forms (tests compare the two).
enum class ilConvolutionVectors { Best, Sse2 };
inline ilConvolutionVectors convolutionVectors = ilConvolutionVectors::Best;
