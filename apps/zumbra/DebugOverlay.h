#pragma once
// A debug panel over the game, toggled with F3 in the window: sections of text that parts of the
// program add (the SDK's state, the render scale, haptics, ...), refreshed every frame while shown.
// The sections belong to the current engine context. Main thread only.
#include <functional>
#include <string>

namespace zumbra {
class Engine;
}  // namespace zumbra

namespace zumbra::app {

class DebugOverlay {
public:
    using Lines = std::function<std::string()>;  // the section's text; '\n' between lines

    // Sections show in the order added. The id removes one again.
    static int AddSection(std::string title, Lines lines);
    static void RemoveSection(int id);

    // Puts the panel into the engine's persistent scene (hidden); F3 shows and hides it.
    static void Install(Engine& engine);
    static void SetVisible(bool visible);
    static bool visible();
    // What the panel shows now (every section's title and lines).
    static std::string Text();
};

}  // namespace zumbra::app
