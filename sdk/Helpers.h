#pragma once
// The game's remote-parameter lookup: key and default in, text or number out.
#include <optional>
#include <string>
#include <string_view>

namespace zumbra::sdk {

class Helpers {
public:
    // The remote text of the key; the default when it is empty (absent keys read empty).
    static std::string GetRemoteParameter(std::string_view key, std::string_view defaultValue);
    // The default when the remote text is empty or does not parse (see ParseInt / ParseFloat).
    static int GetRemoteParameterInt(std::string_view key, int defaultValue);
    static float GetRemoteParameterFloat(std::string_view key, float defaultValue);
    // The one reader of remote values behind the three above, and so behind every remote value the
    // game uses: the remote text of the key, empty when absent. Whatever must hold remote values
    // back (until the player's consent, say) holds them back here.
    static std::string RemoteValue(std::string_view key);

    // A decimal integer with an optional leading '+' or '-' and surrounding white space;
    // none when anything else is in the text or the value does not fit an int.
    static std::optional<int> ParseInt(std::string_view text);
    // An invariant-culture number: surrounding white space, an optional leading '+' or '-',
    // ',' thousands separators in the integer part, '.' decimal point and an 'e'/'E' exponent
    // ("1,234.5", " -2.5e3 ", ".5", "5."). None for anything else ("inf", "nan", hex, trailing
    // signs) and for values outside the single-precision range.
    static std::optional<float> ParseFloat(std::string_view text);
};

}  // namespace zumbra::sdk
