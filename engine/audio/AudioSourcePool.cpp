/*
 * Hands out players for one-shot sounds, reusing idle ones with their settings put back to the
 * defaults; a player counts as busy only once Play has run, so start it before the next Take or
 * the same one may come back.
 */
#include "engine/audio/AudioSourcePool.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace zumbra {

AudioSource* AudioSourcePool::Take(std::string_view name) {
    // An idle player that last played the same sound keeps its name as it is.
    AudioSource* idle = nullptr;
    for (Ref<AudioSource>& p : players_) {
        AudioSource* s = p.get();
        // This player was destroyed: its slot is refilled at once, so dead refs do not pile up.
        if (!s) {
            p = object().scene().CreateObject(std::string(name), &object())->AddBehaviour<AudioSource>();
            return p.get();
        }
        if (s->isPlaying()) continue;
        // The first idle player is the fallback until an idle one of the same name replaces it.
        if (!idle || s->object().name() == name) idle = s;
        if (s->object().name() == name) break;
    }
    if (AudioSource* s = idle) {
        static const AudioSource defaults;
        s->clip.reset();
        s->volume = defaults.volume;
        s->loop = defaults.loop;
        s->minDistance = defaults.minDistance;
        s->maxDistance = defaults.maxDistance;
        s->spatialBlend = defaults.spatialBlend;
        s->dopplerLevel = defaults.dopplerLevel;
        SceneObject& o = s->object();
        if (o.name() != name) o.SetName(std::string(name));
        o.localPosition = glm::vec3(0.0f);
        o.localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        o.SetActive(true);
        return s;
    }
    players_.push_back(
        object().scene().CreateObject(std::string(name), &object())->AddBehaviour<AudioSource>());
    return players_.back().get();
}

}  // namespace zumbra
