#pragma once

namespace zumbra::game {

// Something the background-update manager advances every frame, visible or not.
class IBgrUpdate {
public:
    virtual ~IBgrUpdate() = default;
    virtual void BgrUpdate() = 0;
    // True once the object has reached its resting state and can leave the list.
    virtual bool CancelBgrUpdate() = 0;
};

}  // namespace zumbra::game
