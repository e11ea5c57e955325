#pragma once
#include <string_view>

#include "game/currency/Currency.h"

namespace zumbra::game {

// The inline icons of the UI font's sprite sheet, as rich-text tags.
struct AssetsLabel {
    static constexpr const char* HONEY = "<sprite index=0>";
    static constexpr const char* DIAMOND = "<sprite index=1>";
    static constexpr const char* COIN = "<sprite index=2>";
    static constexpr const char* VIDEO = "<sprite index=3>";
    static const char* GetIcon(Currency currency) {
        switch (currency) {
            case Currency::Honey:
                return HONEY;
            case Currency::Money:
                return COIN;
            case Currency::Diamonds:
                return DIAMOND;
        }
        return "";
    }
};

}  // namespace zumbra::game
