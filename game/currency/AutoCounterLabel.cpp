/*
 * Counts a reward into the bee's money in ten steps while a text shows the running total. Setup
 * splits the value and schedules the object's removal. FrameUpdate then pays whole coins as steps
 * fall due, and redraws the text only when some were paid.
 */
#include "game/currency/AutoCounterLabel.h"

#include <fmt/format.h>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/ui/WorldText.h"
#include "game/currency/BeeCurrencyVault.h"
#include "game/currency/ICurrencyCarrier.h"

namespace zumbra::game {

AutoCounterLabel::AutoCounterLabel() {
    text.reserve(48);
}

void AutoCounterLabel::Setup(int value, float countTime, float maxAge) {
    moneyToAdd = float(std::max(value, 0));
    step = nextStep = countTime / float(STEPS);
    moneyStep = moneyToAdd / float(STEPS);
    counter = moneyCounter = 0.0f;
    addedMoney = 0;
    if (Engine* e = scene().engine()) e->Destroy(&object(), maxAge);
}

void AutoCounterLabel::FrameUpdate() {
    counter += Time::deltaTime();
    // A long frame can cover several steps. If rounding leaves ten steps just short of the total,
    // one more clamps to it; zeroing moneyStep ends the loop, even with a countTime of 0.
    while (counter >= nextStep && moneyStep > 0.0f) {
        nextStep += step;
        moneyCounter += moneyStep;
        if (moneyCounter >= moneyToAdd) {
            moneyCounter = moneyToAdd;
            moneyStep = 0.0f;
        }
    }
    // The fraction carries over: 25 gives steps of 2.5, paid as 2, then 3.
    const int d = int(std::trunc(moneyCounter - float(addedMoney)));
    if (d <= 0) return;
    if (ICurrencyCarrier* bee = ICurrencyCarrier::instance; bee && bee->Wallet()) bee->Wallet()->money.Add(d);
    addedMoney += d;
    char buf[48];
    const auto r = fmt::format_to_n(buf, sizeof buf, "+{}<sprite index=2>", addedMoney);
    text.assign(buf, std::min<std::size_t>(r.size, sizeof buf));
    if (auto* w = object().Get<WorldText>()) w->text.assign(text);
}

}  // namespace zumbra::game
