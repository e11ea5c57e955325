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

// Plays in a window until it is closed, pointed at a publisher server when one is given. 2 (and a
// message) when no window can be opened.
int RunWindowPlay(std::optional<std::string> publisherUrl = std::nullopt);

// True when there is a display to open a window on.
bool HasDisplay();

// Renders a session offscreen (no X server): its frames are drawn so they can be saved as PNG.
class OffscreenView {
public:
    // Null (and a message) when the offscreen surface cannot be made.
    static std::unique_ptr<OffscreenView> Attach(GameSession& session, std::string* error);
    ~OffscreenView();
    bool Save(const std::filesystem::path& file);

private:
    explicit OffscreenView(GameSession& s);
    GameSession& session_;
    std::unique_ptr<Platform> platform_;
};

// Makes the game's look, sounds and visual behaviours available (before a world loads).
void InstallPresentation();

}  // namespace zumbra::app
