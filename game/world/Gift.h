#pragma once
#include "engine/core/Behaviour.h"

namespace zumbra::game {

// A gift that falls from the sky onto a risen island.
class Gift : public Behaviour {
public:
    int giftValue = 0;
};

}  // namespace zumbra::game
