#include "engine/core/Random.h"

#include <cmath>

#include "engine/core/EngineContext.h"

namespace zumbra {

namespace {

constexpr std::uint32_t kInitMultiplier = 1812433253u;  // the Mersenne twister's seeding constant

}  // namespace

void RandomGenerator::InitState(std::uint32_t seed) {
    x_ = seed;
    y_ = x_ * kInitMultiplier + 1;
    z_ = y_ * kInitMultiplier + 1;
    w_ = z_ * kInitMultiplier + 1;
}

std::uint32_t RandomGenerator::NextUInt() {
    std::uint32_t t = x_ ^ (x_ << 11);
    x_ = y_;
    y_ = z_;
    z_ = w_;
    w_ = w_ ^ (w_ >> 19) ^ t ^ (t >> 8);
    return w_;
}

float RandomGenerator::Value() {
    // 23 random bits over 2^23 - 1 steps, so both 0 and 1 can come out.
    constexpr std::uint32_t kMask = 0x007FFFFF;
    return static_cast<float>(NextUInt() & kMask) / static_cast<float>(kMask);
}

float RandomGenerator::Range(float min, float max) {
    float t = Value();
    // std::lerp is exact at both ends and stays inside [min, max] for t in [0, 1].
    return std::lerp(min, max, t);
}

int RandomGenerator::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - min);
    return static_cast<int>(static_cast<std::int64_t>(min) + NextUInt() % span);
}

void Random::InitState(std::uint32_t seed) { EngineContext::Get().random().InitState(seed); }
float Random::Value() { return EngineContext::Get().random().Value(); }
float Random::Range(float min, float max) { return EngineContext::Get().random().Range(min, max); }
int Random::Range(int min, int maxExclusive) { return EngineContext::Get().random().Range(min, maxExclusive); }
std::uint32_t Random::NextUInt() { return EngineContext::Get().random().NextUInt(); }

}  // namespace zumbra
