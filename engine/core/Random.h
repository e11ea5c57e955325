#pragma once
#include <cstdint>

namespace zumbra {

// The game's one seeded random generator (xorshift128, seeded like the engine's InitState).
class Random {
public:
    static void InitState(std::uint32_t seed);
    static float Value();                       // [0, 1]
    static float Range(float min, float max);   // [min, max]
    static int Range(int min, int maxExclusive);  // [min, maxExclusive), min when the range is empty
    static std::uint32_t NextUInt();
};

}  // namespace zumbra
