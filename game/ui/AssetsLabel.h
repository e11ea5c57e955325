#pragma once
#include <string_view>

#include "game/currency/Currency.h"

namespace zumbra::game {

// The inline icons of the UI font's sprite sheet, as rich-text tags (the currencies' own tags).
struct AssetsLabel {
    static constexpr const char* HONEY = CurrencyIcon::HONEY;
    static constexpr const char* DIAMOND = CurrencyIcon::DIAMOND;
    static constexpr const char* COIN = CurrencyIcon::COIN;
    static constexpr const char* VIDEO = CurrencyIcon::VIDEO;
    static const char* GetIcon(Currency currency) { return CurrencyIcon::Icon(currency); }
};

}  // namespace zumbra::game
