#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace zumbra::game {

// Game rules of authored worlds that the loader cannot see: ids unique across all the given
// worlds, stored-key positions distinct, bridges matching the balance list, one exit, key items
// present, every object on an island, the map connected from the bee's free start island.
class WorldValidator {
public:
    struct Problem {
        std::filesystem::path file;
        std::string message;  // names the object
    };
    static std::vector<Problem> Check(const std::vector<std::filesystem::path>& files);
};

}  // namespace zumbra::game
