#pragma once
#include <memory>

namespace zumbra {
struct AudioClip;
}

namespace zumbra::game {

class CurrencyVault;

// One side of a transfer: moves the displayed amount of its vault one tick every STEP_INTERVAL.
// The vault's real value changes at the start; the ticks of a side add up to exactly the amount.
class CurrencyTransfer {
public:
    static constexpr float STEP_INTERVAL = 0.053846154f;  // 0.7 s / 13
    static constexpr float MAX_STEPS = 33.42857f;         // 1.8 s / STEP_INTERVAL
    static constexpr float AUDIO_TIMEOUT = 0.025f;

    // The paying side (c < 0 for a payment). steps <= 0 means the default count. Returns the
    // number of ticks it will take.
    float SetupSource(CurrencyVault& vault, int c, std::shared_ptr<AudioClip> clip, float steps);
    // The receiving side, spread over `steps` ticks, starting `delay` seconds later.
    void SetupTarget(CurrencyVault& vault, int c, float steps, std::shared_ptr<AudioClip> clip, float delay);
    // False when no transfer was running at the call.
    bool FrameUpdate();
    // The same with an explicit frame time (tests).
    bool FrameUpdate(float dt);

    CurrencyVault* vault = nullptr;
    bool doingTransfer = false;
    float stepValue = 0.0f;
    float absStepValue = 0.0f;  // amount per tick
    float timeCounter = 0.0f;
    int transferValue = 0;            // amount still to show
    float floatTransferValue = 0.0f;  // the same before truncation
    int stepSign = 1;
    float audioTimer = 0.0f;
    std::shared_ptr<AudioClip> audioClip;
    int ticks = 0;  // ticks done in this transfer

private:
    void Setup(CurrencyVault& v, int c, std::shared_ptr<AudioClip> clip);
    float amount_ = 0.0f;
    bool finished_ = false;
};

}  // namespace zumbra::game
