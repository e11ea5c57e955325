/*
 * Reads a world's balance record from JSON, applies its values over authored ones and writes
 * records back as JSON. LoadWorldBalance takes the remote text or, when that is empty, the world's
 * entry in the built-in file, and passes it to ParseWorldBalance. The field readers there throw
 * FieldError on a wrong type, which drops the whole record. Absent fields stay empty optionals
 * through all of this, and the Apply and Effective methods treat them as a reason to keep the
 * caller's value.
 */
#include "game/core/WorldBalance.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Paths.h"
#include "sdk/Helpers.h"

namespace zumbra::game {

using nlohmann::json;

namespace {

// A field that does not have its record type fails the whole record.
struct FieldError {
    // Names the field by its path, as in "bridges[2].price is not an int", and becomes the *error
    // text of ParseWorldBalance.
    std::string message;
};

// A null value counts as absent, so {"exitPrice":null} reads like {}. The pointer leads into the
// given object and must not outlive it.
const json* Member(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

std::optional<int> ReadInt(const json& object, const char* key, const std::string& where) {
    const json* v = Member(object, key);
    if (!v) return std::nullopt;
    // The library reports unsigned numbers as integers too, and its parser stores non-negative
    // whole numbers as unsigned. This branch therefore takes the negative ones and the next takes
    // the rest. A number out of range, such as 3000000000, falls through to the throw.
    if (v->is_number_integer() && !v->is_number_unsigned()) {
        auto n = v->get<std::int64_t>();
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            return static_cast<int>(n);
    } else if (v->is_number_unsigned()) {
        auto n = v->get<std::uint64_t>();
        if (n <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(n);
    } else if (v->is_number_float()) {
        // 300.0 is still a whole number.
        double d = v->get<double>();
        // The range is tested before the cast, since converting a double that does not fit an int
        // is undefined. 300.5 fails the trunc test and is rejected rather than rounded.
        if (std::trunc(d) == d && d >= std::numeric_limits<int>::min() &&
            d <= std::numeric_limits<int>::max())
            return static_cast<int>(d);
    }
    throw FieldError{where + key + " is not an int"};
}

std::optional<float> ReadFloat(const json& object, const char* key, const std::string& where) {
    const json* v = Member(object, key);
    if (!v) return std::nullopt;
    if (v->is_number()) {
        double d = v->get<double>();
        // A number beyond the float range, such as 1e39, is an error and not an infinity.
        if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max())
            return static_cast<float>(d);
    }
    throw FieldError{where + key + " is not a float"};
}

// Returns nullptr for an absent or null array; an empty array comes back as a valid pointer, so
// callers can tell the two apart.
const json* ReadArray(const json& object, const char* key, const std::string& where) {
    const json* v = Member(object, key);
    if (v && !v->is_array()) throw FieldError{where + key + " is not an array"};
    return v;
}

void RequireObject(const json& v, const std::string& what) {
    if (!v.is_object()) throw FieldError{what + " is not an object"};
}

// The given path serves both error forms: "flowers[0].small is not an object" for the variant
// itself and "flowers[0].small.totalHoney is not an int" for a field in it.
FlowerVariant ReadVariant(const json& v, const std::string& where) {
    RequireObject(v, where);
    std::string inner = where + ".";
    FlowerVariant out;
    out.eatTimeMultiplier = ReadFloat(v, "eatTimeMultiplier", inner);
    out.totalHoney = ReadInt(v, "totalHoney", inner);
    out.reviveTimeMultiplier = ReadFloat(v, "reviveTimeMultiplier", inner);
    return out;
}

WorldBalance ReadRecord(const json& root) {
    RequireObject(root, "record");
    WorldBalance out;
    if (const json* bridges = ReadArray(root, "bridges", "")) {
        // Creates the list even for [], so an empty list stays distinct from an absent one and is
        // written back as [].
        out.bridges.emplace();
        for (std::size_t k = 0; k < bridges->size(); ++k) {
            std::string where = "bridges[" + std::to_string(k) + "]";
            const json& entry = (*bridges)[k];
            // A null entry is an error here, unlike a null field. Skipping it would shift the
            // later entries to other bridge ids; an entry without values has to be written as {}.
            RequireObject(entry, where);
            BridgeBalance b;
            b.price = ReadInt(entry, "price", where + ".");
            b.level = ReadInt(entry, "level", where + ".");
            out.bridges->push_back(b);
        }
    }
    out.exitPrice = ReadInt(root, "exitPrice", "");
    out.priceMultiplier = ReadFloat(root, "priceMultiplier", "");
    out.flowerBaseEatTime = ReadFloat(root, "flowerBaseEatTime", "");
    out.flowerBaseHexInterval = ReadFloat(root, "flowerBaseHexInterval", "");
    out.flowerBaseReviveTime = ReadFloat(root, "flowerBaseReviveTime", "");
    if (const json* flowers = ReadArray(root, "flowers", "")) {
        out.flowers.emplace();
        for (std::size_t k = 0; k < flowers->size(); ++k) {
            std::string where = "flowers[" + std::to_string(k) + "]";
            const json& entry = (*flowers)[k];
            RequireObject(entry, where);
            FlowerBalance f;
            // A missing or null variant is accepted while reading, but FlowerType later refuses an
            // entry that lacks either one.
            if (const json* v = Member(entry, "small")) f.small = ReadVariant(*v, where + ".small");
            if (const json* v = Member(entry, "big")) f.big = ReadVariant(*v, where + ".big");
            out.flowers->push_back(f);
        }
    }
    out.helperBeeEatingMultiplier = ReadFloat(root, "helperBeeEatingMultiplier", "");
    out.helperBeeDuration = ReadFloat(root, "helperBeeDuration", "");
    out.blueBeeEatingMultiplier = ReadFloat(root, "blueBeeEatingMultiplier", "");
    return out;
}

// The double that prints as the float's shortest text (0.2f dumps as 0.2, not 0.200000003).
double Widen(float f) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    double d = f;
    // Reading the short text back as a double gives the value that prints the same way. If
    // to_chars fails, d keeps the plain conversion of f.
    if (ec == std::errc()) std::from_chars(buf, end, d);
    return d;
}
}  // namespace

void FlowerVariant::MergeInto(float& eatTimeMultiplierValue, int& totalHoneyValue,
                              float& reviveTimeMultiplierValue) const {
    // Only 0 is skipped for the two multipliers, so a negative one is applied. A variant with
    // eatTimeMultiplier 0.5 and totalHoney 0 turns 1, 40 and 2 into 0.5, 40 and 2.
    if (eatTimeMultiplier && *eatTimeMultiplier != 0.0f) eatTimeMultiplierValue = *eatTimeMultiplier;
    // A negative amount would make the flower give nothing at all: like 0, it keeps the given one.
    if (totalHoney && *totalHoney > 0) totalHoneyValue = *totalHoney;
    if (reviveTimeMultiplier && *reviveTimeMultiplier != 0.0f)
        reviveTimeMultiplierValue = *reviveTimeMultiplier;
}

bool WorldBalance::ApplyBridge(int bridgeId, int& price, int& level) const {
    // The id is tested for 0 and below before the cast, which would turn a negative one into a
    // huge index. With three entries, id 3 reads index 2 and id 4 returns false.
    if (!bridges || bridgeId <= 0 || static_cast<std::size_t>(bridgeId) > bridges->size()) return false;
    const BridgeBalance& entry = (*bridges)[static_cast<std::size_t>(bridgeId) - 1];
    // A remote 0 or a negative value would make a bridge free or open from the start: keep the authored one.
    if (entry.level && *entry.level > 0) level = *entry.level;
    if (entry.price && *entry.price > 0) price = *entry.price;
    // Reports that the entry exists, not that it changed something: an entry of {} also gives
    // true.
    return true;
}

int WorldBalance::EffectiveExitPrice(int authoredPrice) const {
    // With an authored price of 500, a record price of 300 gives 300, while 0, -5 or no value
    // gives 500.
    return exitPrice && *exitPrice > 0 ? *exitPrice : authoredPrice;
}

float WorldBalance::EffectivePriceMultiplier() const {
    // Below 0 every island would be free and open: like 0, it means the authored 1.
    return priceMultiplier && *priceMultiplier > 0.0f ? *priceMultiplier : 1.0f;
}

void WorldBalance::ApplyFlowerBaseTimes(float& baseEatTime, float& baseHexInterval,
                                        float& baseReviveTime) const {
    // Unlike prices, these times are not filtered: a value that is present replaces the given one
    // even when it is 0 or negative.
    if (flowerBaseEatTime) baseEatTime = *flowerBaseEatTime;
    if (flowerBaseHexInterval) baseHexInterval = *flowerBaseHexInterval;
    if (flowerBaseReviveTime) baseReviveTime = *flowerBaseReviveTime;
}

const FlowerBalance* WorldBalance::FlowerType(int typeIndex) const {
    if (!flowers || flowers->size() != 3 || typeIndex < 0 || typeIndex > 2) return nullptr;
    const FlowerBalance& entry = (*flowers)[static_cast<std::size_t>(typeIndex)];
    // ApplyFlowerType dereferences both variants without a test of its own and relies on this
    // check. Only the requested entry is looked at, so an incomplete entry does not disable the
    // other two types.
    if (!entry.small || !entry.big) return nullptr;
    return &entry;
}

void WorldBalance::ApplyHelperBee(float& eatingMultiplier, float& duration) const {
    // Each value is taken on its own and unfiltered, so a record with only a duration leaves the
    // multiplier alone.
    if (helperBeeEatingMultiplier) eatingMultiplier = *helperBeeEatingMultiplier;
    if (helperBeeDuration) duration = *helperBeeDuration;
}

void WorldBalance::ApplyBlueBee(float& eatingMultiplier) const {
    if (blueBeeEatingMultiplier) eatingMultiplier = *blueBeeEatingMultiplier;
}

bool ApplyBridge(const std::optional<WorldBalance>& record, int bridgeId, int& price, int& level) {
    // Without a record the right side is not evaluated, so price and level stay untouched and the
    // result is false.
    return record && record->ApplyBridge(bridgeId, price, level);
}

int EffectiveExitPrice(const std::optional<WorldBalance>& record, int authoredPrice) {
    return record ? record->EffectiveExitPrice(authoredPrice) : authoredPrice;
}

float EffectivePriceMultiplier(const std::optional<WorldBalance>& record) {
    return record ? record->EffectivePriceMultiplier() : 1.0f;
}

std::optional<WorldBalance> ParseWorldBalance(std::string_view text, std::string* error) {
    if (error) error->clear();
    if (text.empty()) return std::nullopt;
    // The last argument turns parser exceptions off; bad text yields a discarded value, which is
    // tested next.
    json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) {
        if (error) *error = "not valid JSON";
        return std::nullopt;
    }
    // A record is taken whole or not at all: {"exitPrice":300,"bridges":5} gives std::nullopt, and
    // the valid exit price is lost with it.
    try {
        return ReadRecord(root);
    } catch (const FieldError& e) {
        if (error) *error = e.message;
        return std::nullopt;
    }
}

std::string WorldBalanceToJson(const WorldBalance& record) {
    // ordered_json keeps the keys in record order.
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    // Absent fields are left out rather than written as null or 0, so parsing the text gives the
    // same empty optionals.
    auto put = [&out](const char* key, const auto& value) {
        if (value) out[key] = *value;
    };
    // Floats need their own writer: put would store 0.2f as a double and print 0.200000003.
    auto putFloat = [&out](const char* key, const std::optional<float>& value) {
        if (value) out[key] = Widen(*value);
    };
    if (record.bridges) {
        auto list = nlohmann::ordered_json::array();
        for (const BridgeBalance& b : *record.bridges) {
            nlohmann::ordered_json entry = nlohmann::ordered_json::object();
            if (b.price) entry["price"] = *b.price;
            if (b.level) entry["level"] = *b.level;
            // An entry with neither field is still added, as {}, because its place in the list is
            // its bridge id.
            list.push_back(entry);
        }
        out["bridges"] = list;
    }
    put("exitPrice", record.exitPrice);
    putFloat("priceMultiplier", record.priceMultiplier);
    putFloat("flowerBaseEatTime", record.flowerBaseEatTime);
    putFloat("flowerBaseHexInterval", record.flowerBaseHexInterval);
    putFloat("flowerBaseReviveTime", record.flowerBaseReviveTime);
    if (record.flowers) {
        auto list = nlohmann::ordered_json::array();
        for (const FlowerBalance& f : *record.flowers) {
            nlohmann::ordered_json entry = nlohmann::ordered_json::object();
            auto variant = [](const FlowerVariant& v) {
                nlohmann::ordered_json o = nlohmann::ordered_json::object();
                if (v.eatTimeMultiplier) o["eatTimeMultiplier"] = Widen(*v.eatTimeMultiplier);
                if (v.totalHoney) o["totalHoney"] = *v.totalHoney;
                if (v.reviveTimeMultiplier) o["reviveTimeMultiplier"] = Widen(*v.reviveTimeMultiplier);
                return o;
            };
            if (f.small) entry["small"] = variant(*f.small);
            if (f.big) entry["big"] = variant(*f.big);
            list.push_back(entry);
        }
        out["flowers"] = list;
    }
    putFloat("helperBeeEatingMultiplier", record.helperBeeEatingMultiplier);
    putFloat("helperBeeDuration", record.helperBeeDuration);
    putFloat("blueBeeEatingMultiplier", record.blueBeeEatingMultiplier);
    return out.dump();
}

std::filesystem::path DefaultBalancePath() {
    return Paths::ContentDir() / "balance" / "worlds.json";
}

std::string DefaultBalanceText(int worldId) {
    // The file is opened and parsed anew at each call; nothing is cached.
    const std::filesystem::path path = DefaultBalancePath();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "World balance: cannot open " << path.string()
                  << "; the worlds keep the values of their world files\n";
        return {};
    }
    // ordered_json keeps the keys as written, so a record reads back as the text it was.
    const auto all = nlohmann::ordered_json::parse(in, nullptr, false);
    if (all.is_discarded() || !all.is_object()) {
        std::cerr << "World balance: " << path.string()
                  << " is not a JSON object of records; the worlds keep the values of their world files\n";
        return {};
    }
    // Records are keyed by the id in decimal text, so world 3 is looked up as "3". A world without
    // a record is a normal case and gives "" with no message.
    const auto it = all.find(std::to_string(worldId));
    if (it == all.end()) return {};
    if (!it->is_object()) {
        std::cerr << "World balance: the record of world " << worldId << " in " << path.string()
                  << " is not an object; the world keeps the values of its world file\n";
        return {};
    }
    return it->dump();
}

namespace {

// Negative values the record carries that the rules above replace by the authored ones.
void LogIgnoredValues(const WorldBalance& record, const std::string& key) {
    // Only values below 0 are reported. A 0 also keeps the authored value, but does so silently.
    if (record.priceMultiplier && *record.priceMultiplier < 0.0f)
        std::cerr << "World balance " << key << ": priceMultiplier " << *record.priceMultiplier
                  << " is below 0; islands keep their authored prices\n";
    if (record.exitPrice && *record.exitPrice < 0)
        std::cerr << "World balance " << key << ": exitPrice " << *record.exitPrice
                  << " is below 0; the exit keeps its authored price\n";
    if (record.flowers) {
        for (std::size_t k = 0; k < record.flowers->size(); ++k) {
            const FlowerBalance& f = (*record.flowers)[k];
            // The pairs hold pointers, so no variant is copied. The condition checks in order that
            // the variant exists, that it has a totalHoney and that the amount is negative; an
            // earlier dereference would read an empty optional.
            for (const auto& [variant, name] : {std::pair{&f.small, "small"}, std::pair{&f.big, "big"}})
                if (*variant && (*variant)->totalHoney && *(*variant)->totalHoney < 0)
                    std::cerr << "World balance " << key << ": flowers[" << k << "]." << name << ".totalHoney "
                              << *(*variant)->totalHoney << " is below 0; the flower keeps its authored honey\n";
        }
    }
}

}  // namespace

std::string BalanceKey(int worldId) {
    return "WORLD_ID_" + std::to_string(worldId) + "_BALANCE";
}

std::optional<WorldBalance> LoadWorldBalance(int worldId) {
    std::string key = BalanceKey(worldId);
    std::string text = sdk::Helpers::GetRemoteParameter(key, "");
    // The two sources are not merged. A remote {"exitPrice":300} hides the whole built-in record,
    // and a remote text that does not parse gives std::nullopt without trying the built-in one.
    if (text.empty()) text = DefaultBalanceText(worldId);
    if (text.empty()) return std::nullopt;
    std::string error;
    auto record = ParseWorldBalance(text, &error);
    if (!record)
        std::cerr << "World balance parse error for " << key << '\n';
    else
        LogIgnoredValues(*record, key);
    return record;
}

}  // namespace zumbra::game
