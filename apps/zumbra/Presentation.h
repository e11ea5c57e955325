#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace zumbra {
class Platform;
}

namespace zumbra::app {

class GameSession;

// How much of the screen's resolution the 3D is drawn at: a fixed share (1 = full), or none for the
// dynamic scale that holds the display's frame budget. `--render-scale 1|0.75|auto`.
using RenderScaleChoice = std::optional<float>;
// "auto" (dynamic) or a number from 0.5 to 1; false for anything else.
bool ParseRenderScale(const std::string& text, RenderScaleChoice& out);

// Plays in a window until it is closed, pointed at a publisher server when one is given. The 3D
// is drawn at the dynamic render scale unless a fixed one is given. 2 (and a message) when no
// window can be opened.
int RunWindowPlay(std::optional<std::string> publisherUrl = std::nullopt, RenderScaleChoice renderScale = std::nullopt);

// True when there is a display to open a window on.
bool HasDisplay();

// Renders a session offscreen (no X server): its frames are drawn so they can be saved as PNG.
class OffscreenView {
public:
    // Null (and a message) when the offscreen surface cannot be made.
    static std::unique_ptr<OffscreenView> Attach(GameSession& session, std::string* error);
    ~OffscreenView();
    bool Save(const std::filesystem::path& file);
    // Full resolution until set (a sim's pictures stay the same from run to run).
    void SetRenderScale(RenderScaleChoice scale);
    // While off, frames step the game headless (a long wait nobody looks at need not be drawn).
    void SetDrawing(bool on);

private:
    explicit OffscreenView(GameSession& s);
    GameSession& session_;
    std::unique_ptr<Platform> platform_;
    int overlaySection_ = -1;
};

// Makes the game's look, sounds and visual behaviours available (before a world loads).
void InstallPresentation();

}  // namespace zumbra::app
