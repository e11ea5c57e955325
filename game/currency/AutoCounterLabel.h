#pragma once
#include <string>

#include "engine/core/Behaviour.h"

namespace zumbra::game {

// A reward text that counts money into the bee in ten steps and then goes away.
class AutoCounterLabel : public Behaviour {
public:
    static constexpr int STEPS = 10;

    AutoCounterLabel();

    std::string text;  // "+N<sprite index=2>"
    float counter = 0.0f;
    float step = 0.0f;
    float nextStep = 0.0f;
    float moneyStep = 0.0f;
    float moneyCounter = 0.0f;
    float moneyToAdd = 0.0f;
    int addedMoney = 0;

    void Setup(int value, float countTime, float maxAge);
    void FrameUpdate() override;
};

}  // namespace zumbra::game
