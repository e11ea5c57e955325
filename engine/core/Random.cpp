#include "engine/core/Random.h"

#include <cmath>

namespace zumbra {

namespace {

struct State {
    std::uint32_t x, y, z, w;
};

constexpr std::uint32_t kInitMultiplier = 1812433253u;  // the Mersenne twister's seeding constant

constexpr State Seeded(std::uint32_t seed) {
    State s{};
    s.x = seed;
    s.y = s.x * kInitMultiplier + 1;
    s.z = s.y * kInitMultiplier + 1;
    s.w = s.z * kInitMultiplier + 1;
    return s;
}

// Until the game seeds it from the clock, runs start from a fixed state so they reproduce.
State state = Seeded(0);

}  // namespace

void Random::InitState(std::uint32_t seed) {
    state = Seeded(seed);
}

std::uint32_t Random::NextUInt() {
    std::uint32_t t = state.x ^ (state.x << 11);
    state.x = state.y;
    state.y = state.z;
    state.z = state.w;
    state.w = state.w ^ (state.w >> 19) ^ t ^ (t >> 8);
    return state.w;
}

float Random::Value() {
    // 23 random bits over 2^23 - 1 steps, so both 0 and 1 can come out.
    constexpr std::uint32_t kMask = 0x007FFFFF;
    return static_cast<float>(NextUInt() & kMask) / static_cast<float>(kMask);
}

float Random::Range(float min, float max) {
    float t = Value();
    // std::lerp is exact at both ends and stays inside [min, max] for t in [0, 1].
    return std::lerp(min, max, t);
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - min);
    return static_cast<int>(static_cast<std::int64_t>(min) + NextUInt() % span);
}

}  // namespace zumbra
