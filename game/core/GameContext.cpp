#include "game/core/GameContext.h"

#include "game/core/GameAssets.h"
#include "game/core/GameServices.h"
#include "game/core/IGameScreens.h"
#include "game/core/GameSettings.h"

namespace zumbra::game {

GameContext* GameContext::current_ = nullptr;

GameContext::GameContext() : previous_(current_) {
    current_ = this;
}

GameContext::GameContext(FallbackTag) {}

GameContext::~GameContext() {
    life_->alive = false;
    if (current_ == this) {
        current_ = previous_;
        return;
    }
    // Not the newest: drop out of the chain so the ones made after it fall back past it.
    for (GameContext* c = current_; c; c = c->previous_) {
        if (c->previous_ == this) {
            c->previous_ = previous_;
            break;
        }
    }
}

GameContext& GameContext::Fallback() {
    // Never destroyed: code that runs while the process ends may still ask for it.
    static GameContext* fallback = new GameContext(FallbackTag{});
    return *fallback;
}

GameAssets& GameContext::assets() {
    if (!assets_) assets_ = GameAssets::Load();
    return *assets_;
}

GameSettings& GameContext::settings() {
    if (!settings_) settings_ = GameSettings::Load();
    return *settings_;
}

IGameServices& GameContext::services() {
    if (!services_) services_ = std::make_shared<DefaultGameServices>();
    return *services_;
}

IGameScreens& GameContext::screens() {
    if (screens_) return *screens_;
    if (!noScreens_) noScreens_ = std::make_unique<NoGameScreens>();
    return *noScreens_;
}

void GameContext::SetServices(std::shared_ptr<IGameServices> s) {
    services_ = std::move(s);
}

}  // namespace zumbra::game
