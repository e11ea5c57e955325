/*
 * Starts sounds, either on a pooled player or on a new object that can hang under an owner. Both
 * ways record the play time by audio name in GameContext, and a later call with a timeout is
 * checked against it. PlaySound is the short form for flat one-shot sounds and obeys the game's
 * sound switch and volume.
 */
#include "game/core/GameAudioSource.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSourcePool.h"
#include "engine/core/Time.h"
#include "engine/core/Engine.h"
#include "game/core/GameContext.h"
#include "game/core/GameSettings.h"
#include "game/core/GameUtil.h"

namespace zumbra::game {

AudioSource* GameAudioSource::NewAudioSource(SceneObject* owner, const std::string& audioName, float minDistance,
                                             float maxDistance, float volume, const std::shared_ptr<AudioClip>& clip,
                                             bool loop, bool playNow, bool destroyAfterFinished, double timeout) {
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    // Real time since start-up: one clock for the process, unaffected by world loads or pauses.
    const double now = Time::realtimeSinceStartup();
    auto& lastPlayedAt = GameContext::Get().lastPlayedAt;
    // A repeat within the timeout is refused with a null result, so callers must check it. With
    // 0.1, a sound played at 5.00 is refused at 5.06 and allowed at 5.12. A timeout of 0 skips the
    // test, though the play is still recorded.
    if (timeout != 0) {
        auto it = lastPlayedAt.find(audioName);
        if (it != lastPlayedAt.end() && now - it->second < timeout) return nullptr;
    }
    Scene& scene = owner ? owner->scene() : engine->scene();
    // A one-shot sound of the world that is let go when it ends reuses a finished player.
    if (!owner && playNow && destroyAfterFinished && !loop) {
        AudioSource* src = AudioSourcePool::Of(scene).Take(audioName);
        src->minDistance = minDistance;
        src->maxDistance = maxDistance;
        src->volume = volume;
        src->clip = clip;
        src->dopplerLevel = 0.5f;
        // With both distances 0 the sound is flat, heard the same everywhere; any other distance
        // makes it fully positional.
        src->spatialBlend = (minDistance != 0 || maxDistance != 0) ? 1.0f : 0.0f;
        src->Play();
        lastPlayedAt[audioName] = now;
        return src;
    }
    SceneObject* obj = scene.CreateObject(audioName);
    if (owner) {
        obj->SetPosition(owner->position());
        obj->SetRotation(owner->rotation());
        obj->SetParent(owner, true);
    }
    auto* src = obj->AddBehaviour<AudioSource>();
    src->minDistance = minDistance;
    src->maxDistance = maxDistance;
    src->volume = volume;
    src->clip = clip;
    src->loop = loop;
    src->dopplerLevel = 0.5f;
    src->spatialBlend = (minDistance != 0 || maxDistance != 0) ? 1.0f : 0.0f;
    if (playNow) src->Play();
    // The delay is one clip length, even for a looping source; without a clip it is zero.
    if (destroyAfterFinished) engine->Destroy(obj, clip ? clip->length() : 0.0f);
    if (owner) {
        // One child per owner gathers its sounds; it is created with the first sound and found by
        // name afterwards.
        SceneObject* all = owner->FindChild("All Audio Sources");
        if (!all) all = scene.CreateObject("All Audio Sources", owner);
        obj->SetParent(all, true);
    }
    lastPlayedAt[audioName] = now;
    return src;
}

void PlaySound(const std::shared_ptr<AudioClip>& clip) {
    // Silent without a clip, before a game manager exists, or while sounds are switched off.
    if (!clip || !GameContext::Get().gameManager || !GameContext::Get().canPlaySounds) return;
    GameAudioSource::NewAudioSource(nullptr, clip->name, 0, 0, GameSettings::Get().audioVolume, clip, false, true,
                                    true, 0);
}

}  // namespace zumbra::game

namespace zumbra::game {
void GameUtil::PlaySound(const std::shared_ptr<AudioClip>& clip) { game::PlaySound(clip); }
}  // namespace zumbra::game
