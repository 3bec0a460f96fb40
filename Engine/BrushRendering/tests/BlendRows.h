#pragma once
// Blending rows of pixels through a blender into in-memory images, for the tests that compare kernel
// forms: a destination, a source and an optional mask of w × h pixels, one box, the result pixels; plain
// against vector kernels over every split of a row, and a box blended pixel by pixel.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BrushRendering/BlenderFactory.h"
#include "BrushRendering/GenericBlender.h"
#include "Image/Memory/KVMemoryImg.h"
#include "TestPixels.h"

struct BlendImages {
    int w = 0, h = 0;
    std::vector<uint32_t> dst, src;
    std::vector<uint8_t> mask;  // empty: unmasked
    bool constantColour = false;  // src[0] as the blender's constant colour instead of a source image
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
    b.set_source(in.constantColour ? nullptr : src.get(), 0, 0, false);
    if (in.constantColour) {
        b.set_colour(in.src[0]);
    }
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

// The blender of a mode number from the factory.
inline std::shared_ptr<npc::GenericBlender> makeBlender(int mode) {
    auto b = std::dynamic_pointer_cast<npc::GenericBlender>(npc::CreateBlender(mode));
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(b->mode(), mode);
    return b;
}

// The entries of the kernel table that install_kernels(true) overwrites with vector forms: r unmasked,
// m masked, a and b their aligned partners, s and S the unmasked 16-bit entries, h and H the masked 16-bit
// entries, 8 and 9 the unmasked one-byte entries, e and E the masked one-byte entries (each pair: the
// entry, then its aligned partner). Leaves the vector kernels installed.
inline std::string vectorEntries(npc::GenericBlender& b) {
    b.install_kernels(false);
    const npc::KernelTable p = b.kernels();
    b.install_kernels(true);
    const npc::KernelTable& v = b.kernels();
    std::string changed;
    const auto mark = [&changed](bool differs, char letter) {
        if (differs) {
            changed += letter;
        }
    };
    mark(v.blend_row != p.blend_row, 'r');
    mark(v.blend_row_masked != p.blend_row_masked, 'm');
    mark(v.blend_row_aligned != p.blend_row_aligned, 'a');
    mark(v.blend_row_masked_aligned != p.blend_row_masked_aligned, 'b');
    mark(v.blend_row_16 != p.blend_row_16, 's');
    mark(v.blend_row_16_aligned != p.blend_row_16_aligned, 'S');
    mark(v.blend_row_16_masked != p.blend_row_16_masked, 'h');
    mark(v.blend_row_16_masked_aligned != p.blend_row_16_masked_aligned, 'H');
    mark(v.blend_row_8 != p.blend_row_8, '8');
    mark(v.blend_row_8_aligned != p.blend_row_8_aligned, '9');
    mark(v.blend_row_8_masked != p.blend_row_8_masked, 'e');
    mark(v.blend_row_8_masked_aligned != p.blend_row_8_masked_aligned, 'E');
    return changed;
}

// Random premultiplied words with the special words mixed in: 0, opaque black, opaque white and black
// of any alpha.
inline uint32_t testPixel(std::mt19937& rng) {
    switch (rng() % 16) {
        case 0: return 0;
        case 1: return 0xFF000000u;
        case 2: return 0xFFFFFFFFu;
        case 3: return rng() & 0xFF000000u;
        default: return randomPixel(rng);
    }
}

// A quarter of the mask bytes are 0.
inline BlendImages randomImages(std::mt19937& rng, int w, int h, bool masked) {
    BlendImages in;
    in.w = w;
    in.h = h;
    for (int i = 0; i < w * h; ++i) {
        in.dst.push_back(testPixel(rng));
        in.src.push_back(testPixel(rng));
        if (masked) {
            in.mask.push_back(rng() % 4 == 0 ? 0 : static_cast<uint8_t>(rng()));
        }
    }
    return in;
}

// The blender's plain kernels (install_kernels(false)) against its vector kernels on fresh random images
// for every head and tail of 0..7 pixels left out of a w × h box; pixels outside the box must stay as
// they were. Answers the largest channel distance and the pixel where it occurred.
struct SplitMiss {
    int worst = 0;
    std::string where;
};
inline SplitMiss plainAgainstVectorOnRowSplits(npc::GenericBlender& b, std::mt19937& rng, int w, int h, bool masked,
                                                bool constantColour = false) {
    SplitMiss miss;
    for (int head = 0; head < 8; ++head) {
        for (int tail = 0; tail < 8; ++tail) {
            BlendImages in = randomImages(rng, w, h, masked);
            in.constantColour = constantColour;
            const ilTile box{head, 0, 0, w - head - tail, h, 1};
            b.install_kernels(false);
            const auto plain = blendImages(b, in, box);
            b.install_kernels(true);
            const auto vector = blendImages(b, in, box);
            for (int i = 0; i < w * h; ++i) {
                const int x = i % w;
                if (x < head || x >= w - tail) {
                    if (vector[i] != in.dst[i]) {
                        ADD_FAILURE() << "mode " << b.mode() << " wrote pixel " << i << " outside the box";
                        return miss;
                    }
                    continue;
                }
                const int d = channelDistance(plain[i], vector[i]);
                if (d > miss.worst) {
                    miss.worst = d;
                    char text[96];
                    std::snprintf(text, sizeof text, "s %08x d %08x m %d: plain %08x vector %08x", in.src[constantColour ? 0 : i],
                                  in.dst[i], masked ? in.mask[i] : -1, plain[i], vector[i]);
                    miss.where = text;
                }
            }
        }
    }
    return miss;
}

// The box blended one pixel at a time, so that only the one-pixel forms run.
inline std::vector<uint32_t> blendPixelByPixel(npc::GenericBlender& b, BlendImages in) {
    for (int y = 0; y < in.h; ++y) {
        for (int x = 0; x < in.w; ++x) {
            in.dst = blendImages(b, in, ilTile{x, y, 0, 1, 1, 1});
        }
    }
    return in.dst;
}

// ---- 16-bit destination pairs ----------------------------------------------------------------------

// A random premultiplied 16-bit pixel as its two planes: each colour channel at most the alpha.
inline void random16(std::mt19937& rng, uint32_t& hi, uint32_t& lo) {
    uint32_t v[4];
    const uint32_t kind = rng() % 8;
    v[3] = kind == 0 ? 0 : kind == 1 ? 65535 : rng() % 65536;
    for (int x = 0; x < 3; ++x) {
        v[x] = v[3] == 0 ? 0 : rng() % (v[3] + 1);
    }
    hi = lo = 0;
    for (int x = 0; x < 4; ++x) {
        hi |= (v[x] >> 8) << (8 * x);
        lo |= (v[x] & 255) << (8 * x);
    }
}

struct Planes {
    std::vector<uint32_t> hi, lo, ph, pl;
};

struct Images16 {
    int w = 0, h = 0;
    Planes planes;                // the destination pair and the pick-up pair (or the 8-bit source in ph)
    std::vector<uint8_t> mask;    // empty: the constant mask
    bool constantColour = false;  // ph[0] as the constant colour instead of a source image (no pick-up)
};

inline Images16 randomImages16(std::mt19937& rng, int w, int h, bool masked) {
    Images16 in;
    in.w = w;
    in.h = h;
    Planes& p = in.planes;
    for (int i = 0; i < w * h; ++i) {
        uint32_t a, b, c, d;
        random16(rng, a, b);
        random16(rng, c, d);
        p.hi.push_back(a);
        p.lo.push_back(b);
        p.ph.push_back(c);
        p.pl.push_back(d);
        if (masked) {
            in.mask.push_back(rng() % 4 == 0 ? 0 : static_cast<uint8_t>(rng()));
        }
    }
    return in;
}

// Blends the box of a 16-bit destination pair. With `pickup` inputs 2 and 3 are the pick-up pair (read
// and written), else input 2 is an 8-bit source image in ph. Answers all four planes.
inline Planes blend16(npc::GenericBlender& b, const Images16& in, const ilTile& box, bool pickup) {
    const auto image = [&](const std::vector<uint32_t>& v) { return imageOf(in.w, in.h, 4, v.data()); };
    auto hi = image(in.planes.hi), lo = image(in.planes.lo), ph = image(in.planes.ph), pl = image(in.planes.pl);
    om::RefPtr<ilKVMemoryImg> mask;
    if (!in.mask.empty()) {
        mask = imageOf(in.w, in.h, 1, in.mask.data());
    }
    b.set_output(hi.get(), 0, 0);
    b.set_output_low(lo.get(), 0, 0);
    b.set_source(in.constantColour ? nullptr : ph.get(), 0, 0, pickup);
    if (in.constantColour) {
        b.set_colour(in.planes.ph[0]);
    }
    b.set_source_low(pickup ? pl.get() : nullptr, 0, 0, pickup);
    b.set_mask(mask.get(), 0, 0, false);
    b.blend_rect(box);
    const auto words = [&](const om::RefPtr<ilKVMemoryImg>& im) {
        const auto* p = static_cast<const uint32_t*>(im->pixelData);
        return std::vector<uint32_t>(p, p + in.planes.hi.size());
    };
    Planes out{words(hi), words(lo), words(ph), words(pl)};
    b.set_output(nullptr, 0, 0);
    b.set_output_low(nullptr, 0, 0);
    b.set_source(nullptr, 0, 0, false);
    b.set_source_low(nullptr, 0, 0, false);
    b.set_mask(nullptr, 0, 0, false);
    return out;
}

inline int distance16(uint32_t hi1, uint32_t lo1, uint32_t hi2, uint32_t lo2) {
    int worst = 0;
    for (int x = 0; x < 4; ++x) {
        const int a = static_cast<int>(256 * ((hi1 >> (8 * x)) & 255) + ((lo1 >> (8 * x)) & 255));
        const int b = static_cast<int>(256 * ((hi2 >> (8 * x)) & 255) + ((lo2 >> (8 * x)) & 255));
        worst = std::max(worst, a > b ? a - b : b - a);
    }
    return worst;
}

// The 16-bit counterpart of plainAgainstVectorOnRowSplits: with `pickup` inputs 2 and 3 are the pick-up
// pair, else input 2 is the 8-bit source (or, with `constantColour`, the constant colour). Pixels outside
// the box keep all four planes, a pixel of mask 0 keeps its destination, and input 3 stays as it was
// without a pick-up pair. Answers the largest 16-bit distance of the destination (and of the pick-up
// pair) and where it occurred.
inline SplitMiss plainAgainstVectorOnRowSplits16(npc::GenericBlender& b, std::mt19937& rng, int w, int h,
                                                 bool masked, bool pickup, bool constantColour = false) {
    SplitMiss miss;
    for (int head = 0; head < 8; ++head) {
        for (int tail = 0; tail < 8; ++tail) {
            Images16 in = randomImages16(rng, w, h, masked);
            in.constantColour = constantColour;
            const Planes& s = in.planes;
            const ilTile box{head, 0, 0, w - head - tail, h, 1};
            b.install_kernels(false);
            const Planes plain = blend16(b, in, box, pickup);
            b.install_kernels(true);
            const Planes vector = blend16(b, in, box, pickup);
            for (int i = 0; i < w * h; ++i) {
                const int x = i % w;
                const bool outside = x < head || x >= w - tail;
                const bool keepsDestination = outside || (masked && in.mask[i] == 0);
                if ((keepsDestination && (vector.hi[i] != s.hi[i] || vector.lo[i] != s.lo[i])) ||
                    (outside && (vector.ph[i] != s.ph[i] || vector.pl[i] != s.pl[i])) ||
                    (!pickup && vector.pl[i] != s.pl[i])) {
                    ADD_FAILURE() << "mode " << b.mode() << " changed pixel " << i
                                  << (outside ? " outside the box" : " that it must leave");
                    return miss;
                }
                if (outside) {
                    continue;
                }
                int d = distance16(plain.hi[i], plain.lo[i], vector.hi[i], vector.lo[i]);
                if (pickup) {
                    d = std::max(d, distance16(plain.ph[i], plain.pl[i], vector.ph[i], vector.pl[i]));
                }
                if (d > miss.worst) {
                    miss.worst = d;
                    char text[128];
                    std::snprintf(text, sizeof text, "pixel %d d %08x/%08x p %08x/%08x m %d", i, s.hi[i], s.lo[i],
                                  s.ph[constantColour ? 0 : i], s.pl[i], masked ? in.mask[i] : -1);
                    miss.where = text;
                }
            }
        }
    }
    return miss;
}

// The 16-bit box blended one pixel at a time, so that only the one-pixel forms run.
inline Planes blend16PixelByPixel(npc::GenericBlender& b, Images16 in, bool pickup) {
    for (int y = 0; y < in.h; ++y) {
        for (int x = 0; x < in.w; ++x) {
            in.planes = blend16(b, in, ilTile{x, y, 0, 1, 1, 1}, pickup);
        }
    }
    return in.planes;
}

// Mask bytes 0, 0, 255, 0 over rows of every start 0..3: only the pixels of mask 255 change, in the
// one-pixel and the four-pixel forms alike.
inline void expectOnlyCoveredPixelsChange(int mode) {
    auto b = makeBlender(mode);
    for (int head = 0; head < 4; ++head) {
        BlendImages in{12, 1, std::vector<uint32_t>(12, 0x80402010u), std::vector<uint32_t>(12, 0xC0C0C0C0u),
                       std::vector<uint8_t>(12, 0)};
        for (int i = head + 2; i < 12; i += 4) {
            in.mask[i] = 255;
        }
        const auto out = blendImages(*b, in, ilTile{head, 0, 0, 12 - head, 1, 1});
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(out[i] != in.dst[i], in.mask[i] != 0) << "mode " << mode << " head " << head << " pixel " << i;
        }
    }
}
