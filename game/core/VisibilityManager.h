#pragma once
#include <vector>

#include "engine/core/Behaviour.h"

namespace zumbra::game {

class Island;

// Scene marker: its collider shows `visObject` while inside the visibility volume.
class ObjVisibility : public Behaviour {
public:
    Ref<SceneObject> visObject;
};

// A box trigger that follows the camera's ground footprint and shows only what is inside it.
class VisibilityManager : public Behaviour {
public:
    static VisibilityManager* instance;
    VisibilityManager();
    ~VisibilityManager() override;

    void Init();
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    std::vector<Island*> visibleIslands;
};

}  // namespace zumbra::game
