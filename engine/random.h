// Random: the one uniform source of the game. Seeded from the OS at start-up; tests call
// InitState(seed) for repeatable draws. Main thread only.
#pragma once

#include <cstdint>

namespace pj {

class Random {
public:
    // Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    // Float in [0, 1].
    static float value();
    // Fixes the sequence (tests). The engine seeds from std::random_device when created.
    static void InitState(uint64_t seed);
    static void SeedFromOs();
};

} // namespace pj
