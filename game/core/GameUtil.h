#pragma once
#include <memory>
#include <string>

namespace zumbra {
struct AudioClip;
}

namespace zumbra::game {

class GameUtil {
public:
    // Short amount text: "999", "1.5K", "1.25K", "1K" (for 1050), "1.23M", "2B". Computed in single
    // precision; below 0 (and NaN or infinity) gives "0". Two decimals are printed rounded, so 1999
    // gives "2.00K".
    static std::string FormatNumber(double n);
    // Every gameplay sound goes through here: plays once when sounds are on.
    static void PlaySound(const std::shared_ptr<AudioClip>& clip);
};

}  // namespace zumbra::game
