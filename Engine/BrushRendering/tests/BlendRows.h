#pragma once
// Blending rows of pixels through a blender into in-memory images, for the tests that compare kernel
// forms: a destination, a source and an optional mask of w × h pixels, one box, the result pixels.

#include <cstdint>
#include <cstring>
#include <vector>

#include "BrushRendering/GenericBlender.h"
#include "Image/KVMemoryImg.h"

struct BlendImages {
    int w = 0, h = 0;
    std::vector<uint32_t> dst, src;
    std::vector<uint8_t> mask;  // empty: unmasked
};

inline om::RefPtr<ilKVMemoryImg> imageOf(int w, int h, int channels, const void* pixels) {
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(w, h, 1, channels, ilUChar, ilInterleaved));
    image->validate();
    std::memcpy(image->pixelData, pixels, static_cast<std::size_t>(w) * h * channels);
    return image;
}

// Blends the box of the images with the blender's current kernels and settings; answers the destination.
inline std::vector<uint32_t> blendImages(npc::GenericBlender& b, const BlendImages& in, const ilTile& box) {
    auto dst = imageOf(in.w, in.h, 4, in.dst.data());
    auto src = imageOf(in.w, in.h, 4, in.src.data());
    om::RefPtr<ilKVMemoryImg> mask;
    if (!in.mask.empty()) {
        mask = imageOf(in.w, in.h, 1, in.mask.data());
    }
    b.set_output(dst.get(), 0, 0);
    b.set_source(src.get(), 0, 0, false);
    b.set_mask(mask.get(), 0, 0, false);
    b.blend_rect(box);
    const auto* p = static_cast<const uint32_t*>(dst->pixelData);
    std::vector<uint32_t> out(p, p + in.dst.size());
    b.set_output(nullptr, 0, 0);
    b.set_source(nullptr, 0, 0, false);
    b.set_mask(nullptr, 0, 0, false);
    return out;
}

// The largest difference of any channel between two pixels.
inline int channelDistance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int x = 0; x < 4; ++x) {
        const int d = static_cast<int>((a >> (8 * x)) & 255) - static_cast<int>((b >> (8 * x)) & 255);
        worst = d < 0 ? (-d > worst ? -d : worst) : (d > worst ? d : worst);
    }
    return worst;
}
