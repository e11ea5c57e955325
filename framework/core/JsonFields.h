#pragma once
// Helpers for reading configuration nodes. Include from .cpp files only (pulls in nlohmann/json).
#include <nlohmann/json.hpp>

#include <string_view>

namespace vornix {

using Json = nlohmann::ordered_json;

// Sets field from data[name] when data holds it (a null counts as absent). A value of the wrong kind
// throws nlohmann::json::type_error, which makes the whole node fall back to its defaults.
template <class T>
void ReadField(const Json& data, std::string_view name, T& field) {
    auto it = data.find(name);
    if (it == data.end() || it->is_null()) return;
    it->get_to(field);
}

// A nested record read field by field, so its own defaults survive missing fields.
template <class T, class ReadFn>
void ReadObject(const Json& data, std::string_view name, T& field, ReadFn read) {
    auto it = data.find(name);
    if (it == data.end() || it->is_null()) return;
    if (!it->is_object())
        throw Json::type_error::create(302, "type must be object, but is " + std::string(it->type_name()),
                                       &*it);
    read(*it, field);
}

// A list of records, each starting from T's defaults.
template <class T, class ReadFn>
void ReadList(const Json& data, std::string_view name, std::vector<T>& field, ReadFn read) {
    auto it = data.find(name);
    if (it == data.end() || it->is_null()) return;
    if (!it->is_array())
        throw Json::type_error::create(302, "type must be array, but is " + std::string(it->type_name()),
                                       &*it);
    std::vector<T> items;
    for (const auto& element : *it) {
        T item{};
        if (!element.is_object()) {
            throw Json::type_error::create(
                302, "type must be object, but is " + std::string(element.type_name()), &element);
        }
        read(element, item);
        items.push_back(std::move(item));
    }
    field = std::move(items);
}

}  // namespace vornix
