#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace zumbra::game {

// Loads each world as the game does and checks the rules the loader cannot see on what it built:
// ids unique across all the given worlds, stored-key positions distinct, bridges matching the
// balance list, one exit, key items present and each opening something, cages with a reload time
// and a price, the exit affordable from the diamonds the world holds (chests, a swarm hive), every
// object on an island, the map connected from the bee's free start island.
class WorldValidator {
public:
    struct Problem {
        std::filesystem::path file;
        std::string message;      // names the object (and the field where there is one)
        bool fromLoader = false;  // the loader's own message, which already names the file
    };
    // A world the loader refuses gets only the loader's messages: the game would not start it.
    static std::vector<Problem> Check(const std::vector<std::filesystem::path>& files);
};

}  // namespace zumbra::game
