#include "Base/Random.h"

#include <ctime>

namespace {

thread_local std::uint32_t randomState = 1;

// Seeded once at start-up, on the main thread (static initialisation), with the calendar time in
// seconds; other threads start from 1.
const bool seededAtStartUp = [] {
    randomState = static_cast<std::uint32_t>(std::time(nullptr));
    return true;
}();

}  // namespace

int omRand() {
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 0x7FFF);
}

void omSrand(std::uint32_t seed) {
    randomState = seed;
}
