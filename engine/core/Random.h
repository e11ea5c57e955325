#pragma once
#include <cstdint>

namespace zumbra {

// A seeded random generator (xorshift128, seeded like the engine's InitState). Main thread.
class RandomGenerator {
public:
    explicit RandomGenerator(std::uint32_t seed = 0) { InitState(seed); }
    void InitState(std::uint32_t seed);
    float Value();                                // [0, 1]
    float Range(float min, float max);            // [min, max]
    int Range(int min, int maxExclusive);         // [min, maxExclusive), min when the range is empty
    std::uint32_t NextUInt();

private:
    std::uint32_t x_ = 0, y_ = 0, z_ = 0, w_ = 0;
};

// The game's one random generator: the current engine context's. Until the game seeds it, a context
// starts from the state of seed 0, so runs reproduce.
class Random {
public:
    static void InitState(std::uint32_t seed);
    static float Value();                       // [0, 1]
    static float Range(float min, float max);   // [min, max]
    static int Range(int min, int maxExclusive);  // [min, maxExclusive), min when the range is empty
    static std::uint32_t NextUInt();
};

}  // namespace zumbra
