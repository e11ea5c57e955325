#pragma once
// A world's balance record. Every field is optional: a record applies only the fields it carries,
// so a remote {"exitPrice":300} changes the exit and nothing else.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zumbra::game {

struct BridgeBalance {
    std::optional<int> price;
    std::optional<int> level;  // player level that unlocks the bridge
};

struct FlowerVariant {
    std::optional<float> eatTimeMultiplier;
    std::optional<int> totalHoney;
    std::optional<float> reviveTimeMultiplier;

    // Each non-zero value present replaces the given one; a totalHoney must also be above 0.
    void MergeInto(float& eatTimeMultiplierValue, int& totalHoneyValue,
                   float& reviveTimeMultiplierValue) const;
};

struct FlowerBalance {
    std::optional<FlowerVariant> small;  // the normal variant
    std::optional<FlowerVariant> big;    // the bigger variant
};

struct WorldBalance {
    std::optional<std::vector<BridgeBalance>> bridges;  // entry k belongs to bridgeId k + 1
    std::optional<int> exitPrice;
    std::optional<float> priceMultiplier;
    std::optional<float> flowerBaseEatTime;
    std::optional<float> flowerBaseHexInterval;
    std::optional<float> flowerBaseReviveTime;
    std::optional<std::vector<FlowerBalance>> flowers;  // small, middle, big type
    std::optional<float> helperBeeEatingMultiplier;
    std::optional<float> helperBeeDuration;
    std::optional<float> blueBeeEatingMultiplier;

    // Bridge bridgeId (1-based): a non-zero level or price of its entry replaces the given value.
    // Ids of 0 or below, or beyond the list, change nothing. True when an entry was found.
    bool ApplyBridge(int bridgeId, int& price, int& level) const;
    // The record's exit price when present and non-zero, else the authored one.
    int EffectiveExitPrice(int authoredPrice) const;
    // 1 when absent, 0 or below.
    float EffectivePriceMultiplier() const;
    // The flower base times present replace the given ones, zero included.
    void ApplyFlowerBaseTimes(float& baseEatTime, float& baseHexInterval, float& baseReviveTime) const;
    // Entry of flower type 0 (small), 1 (middle) or 2 (big): only when the list has exactly three
    // entries and that entry has both variants; nullptr otherwise.
    const FlowerBalance* FlowerType(int typeIndex) const;
    // Merges the type's entry into the two economies (anything with eatTimeMultiplier, totalHoney and
    // reviveTimeMultiplier fields). False when the entry is not used.
    template <class Economy>
    bool ApplyFlowerType(int typeIndex, Economy& normal, Economy& bigger) const {
        const FlowerBalance* entry = FlowerType(typeIndex);
        if (!entry) return false;
        entry->small->MergeInto(normal.eatTimeMultiplier, normal.totalHoney, normal.reviveTimeMultiplier);
        entry->big->MergeInto(bigger.eatTimeMultiplier, bigger.totalHoney, bigger.reviveTimeMultiplier);
        return true;
    }
    // Helper and swarm bees take the values present.
    void ApplyHelperBee(float& eatingMultiplier, float& duration) const;
    void ApplyBlueBee(float& eatingMultiplier) const;
};

// The same rules for "no record" (std::nullopt): authored values stay, the multiplier is 1.
bool ApplyBridge(const std::optional<WorldBalance>& record, int bridgeId, int& price, int& level);
int EffectiveExitPrice(const std::optional<WorldBalance>& record, int authoredPrice);
float EffectivePriceMultiplier(const std::optional<WorldBalance>& record);

// Parses a record from JSON text. Empty text, invalid JSON, a non-object, or a field of the wrong
// type give std::nullopt (with the reason in *error, empty for empty text). Unknown keys and null
// values are ignored.
std::optional<WorldBalance> ParseWorldBalance(std::string_view text, std::string* error = nullptr);
// Compact JSON of the fields present, keys in record order.
std::string WorldBalanceToJson(const WorldBalance& record);

// content/balance/worlds.json: the built-in records by world id.
std::filesystem::path DefaultBalancePath();
// The world's built-in record as compact JSON; "" when the file has none. A file that is missing
// or broken writes a line to stderr and gives "" (the world keeps its authored values).
std::string DefaultBalanceText(int worldId);
// "WORLD_ID_" + worldId + "_BALANCE"
std::string BalanceKey(int worldId);
// The remote record of the world, else its built-in default, parsed. A text that does not parse
// writes "World balance parse error for <key>" to stderr and gives std::nullopt; negative values the
// rules replace are named on stderr.
std::optional<WorldBalance> LoadWorldBalance(int worldId);

}  // namespace zumbra::game
