/*
 * Pushes synthetic SDL events into the queue, runs frames on an offscreen platform and checks what
 * the engine makes of them. Pointer events are collected by a behaviour in the scene, so they are
 * seen as game code would see them, while the key test looks at the return value of Frame, the
 * quit event and the files on disk. Each test skips itself when no offscreen platform can be made.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Paths.h"
#include "engine/input/Input.h"
#include "support/GoldenImage.h"

namespace zumbra {
namespace {

// Records the pointer events of each frame as the game sees them.
struct PointerLog : Behaviour {
    // Grows across frames and is not cleared, so expected sizes count the events since the
    // behaviour was added.
    std::vector<PointerEvent> seen;
    void FrameUpdate() override {
        for (const auto& e : scene().engine()->input().pointerEvents()) seen.push_back(e);
    }
};

void Push(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, so the coordinates must go into the member that matches the type.
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

TEST(PlatformEventsTest, MouseBecomesPointerEventsWithTheOriginAtTheBottomLeft) {
    Engine engine;
    std::string skip;
    auto p = testing::OffscreenPlatform(engine, skip);
    if (!p) GTEST_SKIP() << skip;
    auto* log = engine.scene().CreateObject("Log")->AddBehaviour<PointerLog>();
    p->Frame(0.016f);
    Push(SDL_MOUSEMOTION, 5, 5);  // not pressed: no drag
    Push(SDL_MOUSEBUTTONDOWN, 100, 200);
    Push(SDL_MOUSEMOTION, 120, 260);
    Push(SDL_MOUSEBUTTONUP, 130, 280);
    p->Frame(0.016f);
    ASSERT_EQ(log->seen.size(), 3u);
    EXPECT_EQ(log->seen[0].phase, PointerPhase::Down);
    // SDL counts y downwards from the top, so it is flipped against the height of 1280: 200
    // becomes 1080.
    EXPECT_EQ(log->seen[0].position, glm::vec2(100, 1280 - 200));
    EXPECT_EQ(log->seen[1].phase, PointerPhase::Move);
    EXPECT_EQ(log->seen[1].position, glm::vec2(120, 1280 - 260));
    EXPECT_EQ(log->seen[2].phase, PointerPhase::Up);
    EXPECT_EQ(log->seen[0].id, 0);
}

TEST(PlatformEventsTest, FingersGetTheLowestFreePointerIds) {
    Engine engine;
    std::string skip;
    auto p = testing::OffscreenPlatform(engine, skip);
    if (!p) GTEST_SKIP() << skip;
    auto* log = engine.scene().CreateObject("Log")->AddBehaviour<PointerLog>();
    auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    };
    finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f);
    finger(SDL_FINGERDOWN, 78, 0.1f, 0.1f);
    finger(SDL_FINGERUP, 77, 0.5f, 0.25f);
    finger(SDL_FINGERDOWN, 79, 0.2f, 0.2f);  // takes the freed id 0
    // The four events are handled in one frame in queue order, so id 0 is already free again when
    // finger 79 arrives.
    p->Frame(0.016f);
    ASSERT_EQ(log->seen.size(), 4u);
    EXPECT_EQ(log->seen[0].id, 0);
    // Finger coordinates are fractions of the window: 0.5 * 720 = 360 across, and (1 - 0.25) *
    // 1280 = 960 up from the bottom.
    EXPECT_EQ(log->seen[0].position, glm::vec2(360, 960));
    EXPECT_EQ(log->seen[1].id, 1);
    EXPECT_EQ(log->seen[2].phase, PointerPhase::Up);
    EXPECT_EQ(log->seen[3].id, 0);
}

TEST(PlatformEventsTest, EscapeQuitsAndF12SavesAScreenshotToTheDataFolder) {
    const auto dir = std::filesystem::path(ZUMBRA_BINARY_DIR) / "platform-events-data";
    // Screenshots left by an earlier run would spoil the count of one below.
    std::filesystem::remove_all(dir);
    Paths::SetDataDir(dir);
    Engine engine;
    std::string skip;
    auto p = testing::OffscreenPlatform(engine, skip);
    if (!p) {
        // The data folder is a process-wide setting, so it is put back on the skip path as well as
        // at the end.
        Paths::SetDataDir({});
        GTEST_SKIP() << skip;
    }
    bool quitNotified = false;
    engine.onApplicationQuit.Subscribe([&] { quitNotified = true; });
    auto key = [](SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        SDL_PushEvent(&e);
    };
    p->Frame(0.016f);
    key(SDLK_F12);
    // Frame returns true while the application should go on, and false in the frame that handles
    // Escape.
    EXPECT_TRUE(p->Frame(0.016f));
    ASSERT_TRUE(std::filesystem::exists(dir / "screenshots"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "screenshots"), {}), 1);
    key(SDLK_ESCAPE);
    EXPECT_FALSE(p->Frame(0.016f));
    EXPECT_TRUE(quitNotified);
    Paths::SetDataDir({});
}

}  // namespace
}  // namespace zumbra
