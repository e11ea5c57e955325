#include "engine/core/EngineSubsystem.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace zumbra {

namespace {

// Filled before main() by the parts' own sources; read-only once engines exist.
std::vector<std::pair<int, SubsystemMaker>>& Makers() {
    static std::vector<std::pair<int, SubsystemMaker>> makers;
    return makers;
}

}  // namespace

bool RegisterStandardSubsystem(int order, SubsystemMaker make) {
    auto& m = Makers();
    m.emplace_back(order, make);
    std::stable_sort(m.begin(), m.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return true;
}

void InstallStandardSubsystems(Engine& engine) {
    for (const auto& [order, make] : Makers()) make(engine);
}

}  // namespace zumbra
