#pragma once

namespace zumbra::game {

enum class Currency { Honey = 0, Money = 1, Diamonds = 2 };

// Inline icon tags of the text renderer's sprite sheet.
struct CurrencyIcon {
    static constexpr const char* HONEY = "<sprite index=0>";
    static constexpr const char* DIAMOND = "<sprite index=1>";
    static constexpr const char* COIN = "<sprite index=2>";
    static constexpr const char* VIDEO = "<sprite index=3>";
    static const char* Icon(Currency c) {
        switch (c) {
            case Currency::Honey:
                return HONEY;
            case Currency::Money:
                return COIN;
            case Currency::Diamonds:
                return DIAMOND;
        }
        return HONEY;
    }
};

inline const char* CurrencyName(Currency c) {
    switch (c) {
        case Currency::Honey:
            return "Honey";
        case Currency::Money:
            return "Money";
        case Currency::Diamonds:
            return "Diamonds";
    }
    return "?";
}

// Parameters of one transfer between the bee and a vault.
struct ExchangeData {
    int ratioFrom = 1;
    int ratioTo = 1;
    Currency currencyFrom = Currency::Honey;
    Currency currencyTo = Currency::Honey;
    bool showStream = true;
    bool playAudioOnAdd = false;  // true: the tick sound is on the paying side, false: on the receiving side

    // What n units of currencyFrom give, rounded up in the player's favour: ceil(ratioTo × n / ratioFrom).
    // Done in integers so ratios that are not in lowest terms (2 : 2) give exactly n. 0 for a bad ratio.
    long long Received(long long n) const {
        if (ratioFrom <= 0 || ratioTo < 0 || n <= 0) return 0;
        return (static_cast<long long>(ratioTo) * n + ratioFrom - 1) / ratioFrom;
    }
};

}  // namespace zumbra::game
