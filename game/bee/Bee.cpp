#include "game/bee/Bee.h"

#include <cmath>
#include <fmt/core.h>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/storage/SettingsStore.h"
#include "game/bee/CameraManager.h"
#include "game/bee/TouchJoystick.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerData.h"
#include "game/core/WorldSettings.h"
#include "sdk/Helpers.h"

namespace zumbra::game {

Bee* Bee::instance = nullptr;

Bee::Bee() { instance = this; }
Bee::~Bee() {
    if (instance == this) instance = nullptr;
}

void Bee::OnAuthored() { maxSpeed = sdk::Helpers::GetRemoteParameterFloat("BEE_SPEED", maxSpeed); }

void Bee::Init() {
    auto& p = Prefs::Get();
    honey = p.GetInt("Honey", 0);
    money = int(p.GetFloat("MoneyFloat", 0.0f));
    diamonds = int(p.GetFloat("DiamondsFloat", 0.0f));

    const int w = GameManager::instance ? GameManager::instance->worldId : 0;
    const std::string kx = fmt::format("w:{}:checkpoint:x", w), kz = fmt::format("w:{}:checkpoint:z", w);
    const int bought = PlayerData::instance ? PlayerData::instance->totalUnlockedIslands : 0;
    if ((bought > 0 || !tutorialPosition) && p.HasKey(kx) && p.HasKey(kz)) {
        object().SetPosition({p.GetFloat(kx), object().position().y, p.GetFloat(kz)});
    } else if (bought == 0 && tutorialPosition) {
        object().SetPosition(tutorialPosition->position());
    }
}

int Bee::Carried(Currency c) const {
    switch (c) {
        case Currency::Honey: return honey;
        case Currency::Money: return money;
        case Currency::Diamonds: return diamonds;
    }
    return 0;
}

void Bee::SaveCarried() const {
    if (WorldSettings::instance && WorldSettings::instance->worldLeft()) return;
    auto& p = Prefs::Get();
    p.SetInt("Honey", honey);
    p.SetFloat("MoneyFloat", float(money));
    p.SetFloat("DiamondsFloat", float(diamonds));
}

void Bee::KillCompass() {
    if (compassArrow) scene().Destroy(compassArrow.get());
    compassArrow.reset();
}

void Bee::Controls() {
    const float dt = Time::deltaTime();
    glm::vec2 input = TouchJoystick::instance ? TouchJoystick::instance->xy : glm::vec2(0.0f);
    if (CameraManager::instance && !CameraManager::instance->followBee) input = {0, 0};
    if (input.x != 0 || input.y != 0) {
        dir = glm::normalize(glm::vec3(input.x, 0, input.y));
        targetAngle = glm::degrees(std::atan2(-dir.z, dir.x));
        speed = std::min(speed + acceleration * dt, maxSpeed);
        flyingSoundVolume += dt;
    } else {
        speed = std::max(speed - 4 * acceleration * dt, 0.0f);
        flyingSoundVolume -= dt;
    }
    flyingSoundVolume = std::clamp(flyingSoundVolume, 0.0f, 1.0f);
    if (speed > 0) {
        glm::vec3 p = object().position() + dir * speed * dt;
        if (currentIsland) p = currentIsland->MoveInside(p);
        object().SetPosition(p);
    }
    if (Engine* e = scene().engine()) {
        const glm::vec3 pos = object().position();
        e->renderer().SetGlobalVector("Vector4_28401C60", {pos.x, 0, pos.z, 0});
    }
}

void Bee::UpdateBee() {
    if (!currentIsland) {
        // Placed outside every island: stand still rather than fly off.
        if (!loggedNoIsland_) fmt::print(stderr, "Bee: no island under the bee at ({:.1f}, {:.1f}); it stays put\n",
                                         object().position().x, object().position().z);
        loggedNoIsland_ = true;
        speed = 0;
        return;
    }
    Controls();
}

}  // namespace zumbra::game
