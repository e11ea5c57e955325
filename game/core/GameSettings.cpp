#include "game/core/GameSettings.h"

#include <cmath>
#include <fmt/core.h>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/core/Paths.h"
#include "game/core/GameContext.h"

namespace zumbra::game {

namespace {
std::function<std::shared_ptr<AudioClip>(const std::string&)>& Source() {
    // Built on the first call, so it can be set at any point of start-up; it stays empty until
    // SetClipSource runs.
    static std::function<std::shared_ptr<AudioClip>(const std::string&)> source;
    return source;
}

// Headless clips: a name and a length, no samples (the null audio backend needs nothing more).
std::shared_ptr<AudioClip> SilentClip(const std::string& name, float length) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->lengthOverride = length;
    return c;
}
}  // namespace

GameSettings& GameSettings::Get() { return GameContext::Get().settings(); }

std::unique_ptr<GameSettings> GameSettings::Load() {
    auto s = std::make_unique<GameSettings>();
    s->Read();
    return s;
}

void GameSettings::SetClipSource(std::function<std::shared_ptr<AudioClip>(const std::string&)> source) {
    Source() = std::move(source);
}

void GameSettings::Read() {
    // content/GameSettings.json: {"audioVolume": 1, "clips": {"Music": {"length": 32}, ...}}
    nlohmann::json doc = nlohmann::json::object();
    const auto path = Paths::ContentDir() / "GameSettings.json";
    if (std::ifstream in(path); in) {
        // With exceptions switched off, a syntax error yields a discarded value, which is replaced
        // by an empty object so the lookups below still work.
        doc = nlohmann::json::parse(in, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            fmt::print(stderr, "GameSettings: {} is not a JSON object; using built-in values\n", path.string());
            doc = nlohmann::json::object();
        }
    }
    if (auto v = doc.find("audioVolume"); v != doc.end() && v->is_number()) {
        const float f = v->get<float>();
        // A number too large for a float must not reach the clamp as infinity; the default of 1
        // stays then. A finite 1.5 becomes 1 and -0.2 becomes 0.
        if (std::isfinite(f)) audioVolume = std::clamp(f, 0.0f, 1.0f);
    }
    const nlohmann::json clips = doc.contains("clips") && doc["clips"].is_object() ? doc["clips"] : nlohmann::json::object();
    // The loop pairs slots with kClipNames by index, so both must keep the same order and length,
    // as must the list in Clip. A new clip has to be added in all three.
    std::shared_ptr<AudioClip>* slots[] = {&Music, &Ambient, &BeeMovement, &FlowerEat, &FlowerGrow, &Honey,
                                           &NewLand, &LevelUnlocked, &ExitWorld, &OpenHive, &WindMillLoop,
                                           &HelperBeeCollect, &HelperBeeUse, &BuySwarmBee, &OpenGift, &FallingGift,
                                           &OpenPadlock, &OpenChest, &OpenCage, &UpgradeEating, &UpgradeMagnet,
                                           &RestoreFlowersButton, &VipScreenShown, &VipTokenLanded};
    for (std::size_t i = 0; i < kClipNames.size(); ++i) {
        const std::string name(kClipNames[i]);
        if (Source()) *slots[i] = Source()(name);
        // A source may return null for a name; that slot then gets a silent clip, so no slot is
        // null after Read. The JSON length matters only in this case.
        if (*slots[i]) continue;
        float length = 1.0f;
        if (auto c = clips.find(name); c != clips.end() && c->is_object() && c->contains("length") &&
                                       (*c)["length"].is_number())
            length = std::max(0.0f, (*c)["length"].get<float>());
        *slots[i] = SilentClip(name, length);
    }
}

std::shared_ptr<AudioClip> GameSettings::Clip(std::string_view name) const {
    const std::shared_ptr<AudioClip>* slots[] = {&Music, &Ambient, &BeeMovement, &FlowerEat, &FlowerGrow, &Honey,
                                                 &NewLand, &LevelUnlocked, &ExitWorld, &OpenHive, &WindMillLoop,
                                                 &HelperBeeCollect, &HelperBeeUse, &BuySwarmBee, &OpenGift,
                                                 &FallingGift, &OpenPadlock, &OpenChest, &OpenCage, &UpgradeEating,
                                                 &UpgradeMagnet, &RestoreFlowersButton, &VipScreenShown,
                                                 &VipTokenLanded};
    for (std::size_t i = 0; i < kClipNames.size(); ++i)
        if (kClipNames[i] == name) return *slots[i];
    return nullptr;
}

}  // namespace zumbra::game
