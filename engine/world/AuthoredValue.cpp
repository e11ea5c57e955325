/*
 * Reads typed C++ values out of one parsed JSON node, which is held as an untyped pointer so the
 * header needs no JSON include. The view owns nothing, so the document must outlive it and the
 * child views that at and member hand out. A failed step gives an empty view, which lets lookups
 * be chained and tested once at the end. Each Get checks the shape first and leaves `out`
 * untouched when it returns false.
 */
#include "engine/world/AuthoredValue.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace zumbra {

using nlohmann::json;

namespace {
// Does no null check, so callers test the pointer first.
const json& J(const void* p) { return *static_cast<const json*>(p); }

bool Finite(double d) { return std::isfinite(d); }

// Reads the two digits at `at` and `at + 1`, which the caller must know to exist. "80" gives 8 *
// 16 + 0 = 128, then 128 / 255, about 0.502.
bool HexByte(const std::string& s, std::size_t at, float& out) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    const int hi = hex(s[at]), lo = hex(s[at + 1]);
    if (hi < 0 || lo < 0) return false;
    out = float(hi * 16 + lo) / 255.0f;
    return true;
}

template <int N, class V>
bool FloatArray(const void* p, V& out) {
    if (!p || !J(p).is_array() || J(p).size() != N) return false;
    // Filled apart from `out`, so a bad last element cannot leave a half-written vector behind.
    V tmp{};
    for (int i = 0; i < N; ++i) {
        const json& e = J(p)[i];
        if (!e.is_number() || !Finite(e.get<double>())) return false;
        tmp[i] = e.get<float>();
    }
    out = tmp;
    return true;
}
}  // namespace

// True for an empty view as well as for a written null; valid() tells the two apart.
bool AuthoredValue::isNull() const { return !json_ || J(json_).is_null(); }
bool AuthoredValue::isNumber() const { return json_ && J(json_).is_number(); }
bool AuthoredValue::isInteger() const { return json_ && J(json_).is_number_integer(); }
bool AuthoredValue::isString() const { return json_ && J(json_).is_string(); }
bool AuthoredValue::isBool() const { return json_ && J(json_).is_boolean(); }
bool AuthoredValue::isArray() const { return json_ && J(json_).is_array(); }
bool AuthoredValue::isObject() const { return json_ && J(json_).is_object(); }
// Limited to containers because the library's own size() reports 1 for a single number or text.
std::size_t AuthoredValue::size() const { return json_ && (isArray() || isObject()) ? J(json_).size() : 0; }

AuthoredValue AuthoredValue::at(std::size_t i) const {
    // The bounds test is needed: indexing a const JSON array past its end is undefined.
    if (!isArray() || i >= J(json_).size()) return AuthoredValue();
    return AuthoredValue(&J(json_)[i]);
}

AuthoredValue AuthoredValue::member(const std::string& key) const {
    if (!isObject()) return AuthoredValue();
    // Uses find because operator[] on a const object requires the key to exist.
    auto it = J(json_).find(key);
    return it == J(json_).end() ? AuthoredValue() : AuthoredValue(&*it);
}

std::string AuthoredValue::dump() const { return json_ ? J(json_).dump() : "(none)"; }

// Worded to fit into an error message, as in "expected an array, got a text".
std::string AuthoredValue::typeName() const {
    if (!json_) return "nothing";
    const json& j = J(json_);
    if (j.is_array()) return "an array of " + std::to_string(j.size());
    if (j.is_number_integer() || j.is_number_unsigned()) return "an integer";
    if (j.is_number_float()) return "a number";
    if (j.is_string()) return "a text";
    if (j.is_boolean()) return "a flag";
    if (j.is_object()) return "an object";
    return "null";
}

bool AuthoredValue::Get(int& out) const {
    // Only whole-number literals pass, so 2.0 is refused although its value is whole.
    if (!json_ || !(J(json_).is_number_integer() || J(json_).is_number_unsigned())) return false;
    const auto v = J(json_).get<long long>();
    // Checked while still wide: 3000000000 is refused instead of wrapping to a negative int.
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = int(v);
    return true;
}

// Integers are accepted too, so 5 reads as 5.0.
bool AuthoredValue::Get(float& out) const {
    if (!isNumber() || !Finite(J(json_).get<double>())) return false;
    out = J(json_).get<float>();
    return true;
}

bool AuthoredValue::Get(double& out) const {
    if (!isNumber() || !Finite(J(json_).get<double>())) return false;
    out = J(json_).get<double>();
    return true;
}

bool AuthoredValue::Get(bool& out) const {
    if (!isBool()) return false;
    out = J(json_).get<bool>();
    return true;
}

bool AuthoredValue::Get(std::string& out) const {
    if (!isString()) return false;
    out = J(json_).get<std::string>();
    return true;
}

bool AuthoredValue::Get(glm::vec2& out) const { return FloatArray<2>(json_, out); }
bool AuthoredValue::Get(glm::vec3& out) const { return FloatArray<3>(json_, out); }

bool AuthoredValue::Get(glm::vec4& out) const {
    if (isString()) {
        const std::string s = J(json_).get<std::string>();
        // Seven characters are "#rrggbb" and nine are "#rrggbbaa"; this length check is what keeps
        // HexByte inside the string.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        // Starts at 1 so that the six-digit form is opaque.
        glm::vec4 c{1.0f};
        for (int i = 0; i < (s.size() == 9 ? 4 : 3); ++i)
            if (!HexByte(s, 1 + 2 * i, c[i])) return false;
        out = c;
        return true;
    }
    // Three numbers are a colour without alpha, which becomes 1. Other lengths go on to the
    // four-element read.
    if (isArray() && J(json_).size() == 3) {
        glm::vec3 c;
        if (!FloatArray<3>(json_, c)) return false;
        out = glm::vec4(c, 1.0f);
        return true;
    }
    return FloatArray<4>(json_, out);
}

bool AuthoredValue::Get(glm::quat& out) const {
    glm::vec3 e;
    if (!FloatArray<3>(json_, e)) return false;
    const glm::vec3 r = glm::radians(e);
    // The rightmost factor acts first: roll about z, then x, then y, all about fixed axes. [0, 90,
    // 0] turns +z onto +x.
    out = glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
          glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return true;
}

}  // namespace zumbra
