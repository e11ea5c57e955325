#pragma once

namespace zumbra::game {

// Makes every game behaviour known to world files (type name → factory and authored fields).
// Called once by the program and by tests before a world is loaded.
void RegisterGameBehaviours();

}  // namespace zumbra::game
