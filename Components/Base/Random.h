#pragma once
// The C runtime's pseudo-random generator as the painting code expects it: values 0 to 32767 from the
// linear congruential generator state = state × 214013 + 2531011, the value being bits 16 to 30 of the
// new state. The state is per thread and starts at 1 on every thread, so a sequence seeded on one thread
// is not disturbed by draws on another. (glibc's rand has another range and one process-wide state.)

#include <cstdint>

constexpr int omRandMax = 32767;

// The next value 0..omRandMax of the calling thread's sequence.
int omRand();
// Restarts the calling thread's sequence from seed.
void omSrand(std::uint32_t seed);
