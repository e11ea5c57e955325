#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

namespace zumbra {

// A read-only view of one value of a world file (numbers, texts, flags, arrays, objects).
class AuthoredValue {
public:
    explicit AuthoredValue(const void* json = nullptr) : json_(json) {}

    bool valid() const { return json_ != nullptr; }
    bool isNull() const;
    bool isNumber() const;
    bool isInteger() const;
    bool isString() const;
    bool isBool() const;
    bool isArray() const;
    bool isObject() const;
    std::size_t size() const;
    AuthoredValue at(std::size_t i) const;
    AuthoredValue member(const std::string& key) const;  // invalid when absent
    std::string dump() const;
    std::string typeName() const;

    // False when the value has another shape (the caller reports it).
    bool Get(int& out) const;
    bool Get(float& out) const;
    bool Get(double& out) const;
    bool Get(bool& out) const;
    bool Get(std::string& out) const;
    bool Get(glm::vec2& out) const;
    bool Get(glm::vec3& out) const;  // [x, y, z]
    bool Get(glm::vec4& out) const;  // [r, g, b, a] or "#rrggbb[aa]"
    bool Get(glm::quat& out) const;  // Euler degrees [x, y, z]

    const void* raw() const { return json_; }

private:
    const void* json_;
};

}  // namespace zumbra
