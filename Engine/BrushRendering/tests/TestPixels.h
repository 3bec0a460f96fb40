#pragma once
// Random premultiplied pixels for the blend tests: a random alpha, each colour at most alpha.

#include <cstdint>
#include <random>

inline uint32_t randomPixel(std::mt19937& rng) {
    const uint32_t a = rng() & 255;
    uint32_t p = a << 24;
    for (int x = 0; x < 3; ++x) {
        p |= (a == 0 ? 0 : rng() % (a + 1)) << (8 * x);
    }
    return p;
}
