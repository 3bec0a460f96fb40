// Procedural textures: value noise, woven threads, rough discs, bristle rows, spatter, sponge pores,
// hatching and dots, each wrapped so that a tiled paper texture shows no seam.

#include "Brushes/Factory/FactoryTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Brushes/Factory/FactoryBrushSource.h"
#include "Image/Memory/KVMemoryImg.h"

namespace {

constexpr float kTexturePi = 3.14159265f;

// A small generator of our own: the pixels must not depend on the C library's rand.
class Sequence {
public:
    // The multiplier is odd, so different seeds give different starting states; the added constant
    // keeps seed 0 from starting at state 0.
    explicit Sequence(std::uint32_t seed) : m_state(seed * 2654435761u + 0x9E3779B9u) {}
    // A 32-bit xorshift step whose new state is also the result. The pixels depend on the order of
    // the draws, so adding, removing or moving a call changes the textures made after it.
    std::uint32_t next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // Keeps the top 24 bits, which a float holds exactly, so the result lies in 0 to 1 and never
    // reaches 1.
    float unit() { return float(next() >> 8) / float(1u << 24); }

private:
    std::uint32_t m_state;
};

using Plane = std::vector<float>;

// Smooth noise that wraps at the image's edge: a lattice of cells random values, interpolated.
Plane valueNoise(int size, int cells, Sequence& random) {
    std::vector<float> lattice(std::size_t(cells) * cells);
    for (float& v : lattice) {
        v = random.unit();
    }
    Plane out(std::size_t(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Pixel to lattice position: with size 64 and 16 cells, x = 10 gives 2.5, halfway
            // between lattice columns 2 and 3.
            const float fx = float(x) * cells / size, fy = float(y) * cells / size;
            const int x0 = int(fx), y0 = int(fy);
            const float tx = fx - x0, ty = fy - y0;
            // Smoothstep weights, flat at both ends, so no crease shows along the lattice lines:
            // 0.25 becomes about 0.156 and 0.5 stays 0.5.
            const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
            // The remainder makes the noise wrap. With 16 cells and size 64, x = 63 lies at 15.75
            // and its right neighbour, column 16, reads column 0.
            auto at = [&](int i, int j) { return lattice[std::size_t((j % cells) * cells + (i % cells))]; };
            const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
            const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
            out[std::size_t(y) * size + x] = top + (bottom - top) * sy;
        }
    }
    return out;
}

// A weighted mean of noise layers, so the sum stays within 0 to 1: 0.8 at weight 1 and 0.2 at
// weight 0.5 give 0.9 / 1.5 = 0.6. The layers draw from the sequence in list order.
Plane octaves(int size, Sequence& random, std::initializer_list<std::pair<int, float>> layers) {
    Plane sum(std::size_t(size) * size, 0.0f);
    float total = 0;
    for (const auto& [cells, weight] : layers) {
        const Plane layer = valueNoise(size, std::min(cells, size), random);
        for (std::size_t i = 0; i < sum.size(); ++i) {
            sum[i] += layer[i] * weight;
        }
        total += weight;
    }
    for (float& v : sum) {
        v /= total;
    }
    return sum;
}

// 1 inside the inscribed disc, falling to 0 over the outer tenth.
float discFalloff(int size, int x, int y) {
    // The centre falls between pixels for an even size, 31.5 for 64, which keeps the disc
    // symmetric. A relative distance of 0.95 gives 0.5.
    const float c = (size - 1) * 0.5f;
    const float r = std::hypot(x - c, y - c) / (size * 0.5f);
    return std::clamp((1.0f - r) / 0.1f, 0.0f, 1.0f);
}

// Draws a soft-edged disc, with the loops clipped to the plane. Taking the maximum instead of
// adding lets discs overlap without growing brighter than the strongest of them.
void stamp(Plane& plane, int size, float cx, float cy, float radius, float value) {
    const int x0 = std::max(0, int(cx - radius - 1)), x1 = std::min(size - 1, int(cx + radius + 1));
    const int y0 = std::max(0, int(cy - radius - 1)), y1 = std::min(size - 1, int(cy + radius + 1));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            // The edge is one pixel wide: for radius 3, a pixel centre 2.5 away is full, 3 away is
            // half and 3.5 away is empty.
            const float cover = std::clamp(radius + 0.5f - std::hypot(x + 0.5f - cx, y + 0.5f - cy), 0.0f, 1.0f);
            float& p = plane[std::size_t(y) * size + x];
            p = std::max(p, cover * value);
        }
    }
}

// Returns a plane of values, row by row. An unknown pattern clears the flag and leaves the plane
// at 0, so the caller must test the flag first.
Plane draw(const std::string& pattern, int size, Sequence& random, bool& known) {
    known = true;
    Plane out(std::size_t(size) * size, 0.0f);
    auto each = [&](auto&& f) {
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                out[std::size_t(y) * size + x] = f(x, y);
            }
        }
    };
    if (pattern == "grain" || pattern == "noise") {
        const Plane n = pattern == "grain" ? octaves(size, random, {{size / 2, 1.0f}, {size / 8, 0.6f}, {size / 32, 0.3f}})
                                           : octaves(size, random, {{size / 4, 1.0f}, {size / 16, 0.5f}});
        // Grain: paper tooth; the highs stand proud. Noise: a softer mottle.
        each([&](int x, int y) {
            // Grain is 0 up to 0.35 and full from about 0.8; noise rises more gently, from 0.2 to
            // 0.825.
            const float v = n[std::size_t(y) * size + x];
            return pattern == "grain" ? std::clamp((v - 0.35f) * 2.2f, 0.0f, 1.0f) : std::clamp((v - 0.2f) * 1.6f, 0.0f, 1.0f);
        });
    } else if (pattern == "weave") {
        const Plane n = octaves(size, random, {{size / 4, 1.0f}});
        const int threads = std::max(4, size / 8);
        each([&](int x, int y) {
            // A whole number of waves crosses the image, so the threads meet at opposite edges.
            const float u = std::sin(2 * kTexturePi * threads * x / size), v = std::sin(2 * kTexturePi * threads * y / size);
            // Integer division gives the thread cell. With size 64 and 8 threads, pixel (10, 3) is
            // in cell (1, 0); the odd sum shows the other thread on top.
            const bool over = ((x * threads / size) + (y * threads / size)) % 2 == 0;
            const float thread = over ? std::abs(u) : std::abs(v);
            return std::clamp(0.25f + 0.6f * thread + 0.3f * (n[std::size_t(y) * size + x] - 0.5f), 0.0f, 1.0f);
        });
    } else if (pattern == "rough-disc") {
        const Plane n = octaves(size, random, {{size / 4, 1.0f}, {size / 2, 0.8f}});
        each([&](int x, int y) {
            const float edge = discFalloff(size, x, y);
            // Noise below about 0.17 leaves holes even in the middle of the disc, and the falloff
            // empties the corners.
            return std::clamp(edge * (n[std::size_t(y) * size + x] * 1.8f - 0.3f), 0.0f, 1.0f);
        });
    } else if (pattern == "bristles") {
        const int count = 9 + int(random.next() % 4);
        std::vector<float> offsets(count), weights(count);
        for (int i = 0; i < count; ++i) {
            // Each row moves by at most 0.3 of the row spacing, so rows keep their order and stay
            // at least 0.4 of a spacing apart.
            offsets[i] = (i + 0.5f + (random.unit() - 0.5f) * 0.6f) * size / count;
            weights[i] = 0.55f + 0.45f * random.unit();
        }
        each([&](int x, int y) {
            float v = 0;
            for (int i = 0; i < count; ++i) {
                v = std::max(v, weights[i] * std::clamp(1.6f - std::abs(y + 0.5f - offsets[i]), 0.0f, 1.0f));
            }
            // Bristles fade out over 15% of the width at both ends, about 10 pixels for size 64.
            const float along = std::clamp(std::min(x, size - 1 - x) / (size * 0.15f), 0.0f, 1.0f);
            return v * along;
        });
    } else if (pattern == "spatter" || pattern == "dots" || pattern == "sponge") {
        const int count = pattern == "spatter" ? 40 : pattern == "dots" ? 7 : 70;
        for (int i = 0; i < count; ++i) {
            const float angle = random.unit() * 2 * kTexturePi;
            // The square root spreads the marks evenly over the disc's area; without it they would
            // crowd the centre.
            const float reach = (pattern == "dots" ? 0.3f : 0.42f) * size * std::sqrt(random.unit());
            // The product of two draws makes most spatter drops small, with a few large ones.
            const float radius = pattern == "spatter" ? size * (0.015f + 0.05f * random.unit() * random.unit())
                               : pattern == "dots"    ? size * 0.09f
                                                      : size * (0.03f + 0.05f * random.unit());
            stamp(out, size, size * 0.5f + reach * std::cos(angle), size * 0.5f + reach * std::sin(angle), radius,
                  pattern == "sponge" ? 0.5f + 0.5f * random.unit() : 1.0f);
        }
        if (pattern == "dots") {
            stamp(out, size, size * 0.5f, size * 0.5f, size * 0.09f, 1.0f);
        }
    } else if (pattern == "hatching") {
        each([&](int x, int y) {
            const float d = (x + y) * 0.70710678f;
            // Lines repeat every sixth of the size along the diagonal. For size 96 the period is
            // 16: a line is centred at remainder 8, full within 0.4 and gone at 1.4.
            const float line = std::clamp(1.4f - std::abs(std::fmod(d, size / 6.0f) - size / 12.0f), 0.0f, 1.0f);
            return line * discFalloff(size, x, y);
        });
    } else {
        known = false;
    }
    return out;
}

}  // namespace

// Starts a new sequence from the record's seed, so the same record gives the same plane each time.
// Null means an unknown pattern or an image that could not be set up.
om::RefPtr<ilKVMemoryImg> drawFactoryTexture(const FactoryTextureRecord& record) {
    const int size = record.size;
    Sequence random(record.seed);
    bool known = false;
    const Plane plane = draw(record.pattern, size, random, known);
    if (!known) {
        return nullptr;
    }
    om::RefPtr<ilKVMemoryImg> image(new ilKVMemoryImg(size, size, 1, 1, ilUChar, ilInterleaved));
    if (image->validate() != 0 || image->pixelData == nullptr) {
        return nullptr;
    }
    auto* pixels = static_cast<std::uint8_t*>(image->pixelData);
    for (std::size_t i = 0; i < plane.size(); ++i) {
        // Rounds to the nearest byte, so 0.5 becomes 128.
        pixels[i] = std::uint8_t(std::lround(std::clamp(plane[i], 0.0f, 1.0f) * 255.0f));
    }
    return image;
}

// Paper shares the value 2 with stroke textures here; the filter type below is what sets it apart.
int factoryTextureFlags(const FactoryTextureRecord& record) {
    return record.kind == "shape" ? 1 : 2;
}

int factoryTextureFilterType(const FactoryTextureRecord& record) {
    return record.kind == "paper" ? 2 : 1;
}
