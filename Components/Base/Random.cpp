#include "Base/Random.h"

namespace {
thread_local std::uint32_t randomState = 1;
}

int omRand() {
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 0x7FFF);
}

void omSrand(std::uint32_t seed) {
    randomState = seed;
}
