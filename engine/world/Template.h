#pragma once
#include <memory>
#include <string>

namespace zumbra {

struct TemplateData;

// An authored object tree that can be instantiated at run time (a prefab).
class Template {
public:
    Template() = default;
    explicit Template(std::shared_ptr<const TemplateData> d) : data_(std::move(d)) {}
    explicit operator bool() const { return data_ != nullptr; }
    const std::string& name() const;
    const TemplateData* data() const { return data_.get(); }

private:
    std::shared_ptr<const TemplateData> data_;
};

}  // namespace zumbra
