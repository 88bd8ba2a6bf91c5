// Random: one 64-bit Mersenne twister. Seeded from the OS by each new engine; InitState fixes it.
#include "engine/random.h"

#include <random>

namespace pj {
namespace {
std::mt19937_64& Gen() {
    static std::mt19937_64 gen{std::random_device{}()};
    return gen;
}
} // namespace

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(Gen());
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    // 24 random bits give every float step in [0, 1], both ends included.
    float u = static_cast<float>(Gen()() >> 40) / static_cast<float>((1u << 24) - 1);
    return minInclusive + (maxInclusive - minInclusive) * u;
}

float Random::value() { return Range(0.0f, 1.0f); }

void Random::InitState(uint64_t seed) { Gen().seed(seed); }

void Random::SeedFromOs() {
    std::random_device rd;
    Gen().seed((static_cast<uint64_t>(rd()) << 32) ^ rd());
}

} // namespace pj
