#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "apps/zumbra/GameSession.h"
#include "engine/core/Paths.h"

namespace zumbra::testing {

// A headless run of a fixture world from tests/fixtures/content/worlds, through the same path
// as `zumbra sim`. The shipped content folder is restored afterwards.
class GameFixture {
public:
    // The shipped worlds instead of the fixtures; an empty world name starts where "LevelId" says.
    static GameFixture Shipped(app::SessionOptions options = {}, const std::string& world = "") {
        return GameFixture(std::move(options), world, ZUMBRA_CONTENT_DIR);
    }

    explicit GameFixture(app::SessionOptions options = {}, const std::string& world = "Fixture",
                         std::filesystem::path content = std::filesystem::path(ZUMBRA_TEST_FIXTURES) / "content") {
        previousContent_ = Paths::ContentDir();
        Paths::SetContentDir(content);
        if (!options.world && !world.empty()) options.world = world;
        // Game rules are tested without ads on screen (an ad stops the game's time); a test that
        // wants them says how the network fills.
        if (!options.ads) options.ads = "fill=0";
        session = std::make_unique<app::GameSession>(options);
    }
    ~GameFixture() {
        session.reset();
        Paths::SetContentDir(previousContent_);
    }
    bool Start() {
        std::string error;
        const bool ok = session->Start(error);
        lastError = error;
        return ok;
    }

    std::unique_ptr<app::GameSession> session;
    std::string lastError;

private:
    std::filesystem::path previousContent_;
};

}  // namespace zumbra::testing
