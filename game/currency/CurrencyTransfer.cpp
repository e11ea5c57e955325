#include "game/currency/CurrencyTransfer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "game/currency/CurrencyVault.h"
#include "game/core/GameUtil.h"

namespace zumbra::game {

void CurrencyTransfer::Setup(CurrencyVault& v, int c, std::shared_ptr<AudioClip> clip) {
    vault = &v;
    const int a = c < 0 ? -c : c;
    stepSign = c < 0 ? -1 : 1;
    v.StartTransfer(c);
    transferValue = a;
    amount_ = float(a);
    floatTransferValue = amount_;
    audioClip = std::move(clip);
    audioTimer = 0.0f;
    ticks = 0;
    finished_ = false;
    doingTransfer = true;
}

float CurrencyTransfer::SetupSource(CurrencyVault& v, int c, std::shared_ptr<AudioClip> clip, float steps) {
    Setup(v, c, std::move(clip));
    const float S = steps > 0.0f ? steps : MAX_STEPS;
    absStepValue = std::max(1.0f, floatTransferValue / S);
    stepValue = absStepValue * float(stepSign);
    timeCounter = STEP_INTERVAL;  // the first tick comes with the first update
    return floatTransferValue / absStepValue;
}

void CurrencyTransfer::SetupTarget(CurrencyVault& v, int c, float steps, std::shared_ptr<AudioClip> clip,
                                   float delay) {
    Setup(v, c, std::move(clip));
    const float S = steps > 0.0f ? steps : MAX_STEPS;
    absStepValue = floatTransferValue / S;  // may be below 1: the shown amount then moves every few ticks
    stepValue = absStepValue * float(stepSign);
    timeCounter = STEP_INTERVAL - delay;
}

bool CurrencyTransfer::FrameUpdate() {
    return FrameUpdate(Time::deltaTime());
}

bool CurrencyTransfer::FrameUpdate(float dt) {
    if (!doingTransfer) return false;
    timeCounter += dt;
    audioTimer -= dt;
    while (timeCounter >= STEP_INTERVAL && !finished_) {
        timeCounter -= STEP_INTERVAL;
        ++ticks;
        // Counted from the start rather than accumulated, and with a tolerance of a thousandth of a
        // tick, so float rounding never adds a tick of nothing at the end.
        floatTransferValue = float(double(amount_) - double(ticks) * double(absStepValue));
        if (floatTransferValue <= absStepValue * 1e-3f) {
            finished_ = true;
            floatTransferValue = 0.0f;
        }
        const int shown = std::max(0, int(std::trunc(floatTransferValue)));
        const int step = transferValue - shown;
        transferValue = shown;
        vault->UpdateTransfer(step * stepSign);
        if (audioClip && audioTimer <= 0.0f) {
            GameUtil::PlaySound(audioClip);
            audioTimer = AUDIO_TIMEOUT;
        }
    }
    if (finished_) {
        doingTransfer = false;
        vault->EndTransfer();
    }
    return true;
}

}  // namespace zumbra::game
