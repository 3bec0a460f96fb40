#pragma once
// Small unsigned 8-bit test images for the resampling, warp, scaling and operator tests.

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "Image/Memory/KVMemoryImg.h"

namespace sampled {

using Pixels = std::vector<uint8_t>;

// A validated w × h image of c channels whose byte k of pixel (x, y) is value(x, y, k).
inline om::RefPtr<ilKVMemoryImg> image(int32_t w, int32_t h, int32_t c,
                                       const std::function<uint8_t(int32_t, int32_t, int32_t)>& value) {
    om::RefPtr<ilKVMemoryImg> img(new ilKVMemoryImg(w, h, 1, c, ilUChar, ilInterleaved));
    if (img->validate() != 0)
        return nullptr;
    auto* p = static_cast<uint8_t*>(img->pixelData);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t k = 0; k < c; ++k)
                p[(int64_t{y} * w + x) * c + k] = value(x, y, k);
    return img;
}

// Every channel the same constant per channel: {v0, v1, ...} repeated.
inline om::RefPtr<ilKVMemoryImg> constant(int32_t w, int32_t h, const Pixels& pixel) {
    return image(w, h, static_cast<int32_t>(pixel.size()), [&](int32_t, int32_t, int32_t k) { return pixel[k]; });
}

// Deterministic noise.
inline uint8_t noise(int32_t x, int32_t y, int32_t k) {
    uint32_t v = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                 static_cast<uint32_t>(k + 1) * 83492791u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    return static_cast<uint8_t>(v >> 24);
}

inline Pixels pixels(ilKVMemoryImg* img) {
    const auto* p = static_cast<const uint8_t*>(img->pixelData);
    return {p, p + int64_t{img->size.x} * img->size.y * img->size.c};
}

}  // namespace sampled
