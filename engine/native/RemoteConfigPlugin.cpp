#include "engine/native/RemoteConfigPlugin.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/EngineContext.h"

namespace zumbra {

namespace {

// The values of one engine context.
struct State {
    RemoteConfigPlugin::Values values;
    Event<> valuesUpdated;
};

State& S() {
    return EngineContext::Get().Module<State>();
}

RemoteConfigPlugin::Values& Store() {
    return S().values;
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

std::string RemoteConfigPlugin::GetValue(std::string_view key) {
    auto& values = Store();
    auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

bool RemoteConfigPlugin::HasValue(std::string_view key) {
    auto& values = Store();
    return values.find(key) != values.end();
}

const RemoteConfigPlugin::Values& RemoteConfigPlugin::All() {
    return Store();
}

void RemoteConfigPlugin::SetValue(std::string_view key, std::string_view value) {
    auto& values = Store();
    auto it = values.find(key);
    if (it == values.end())
        values.emplace(std::string(key), std::string(value));
    else
        it->second = std::string(value);
    onValuesUpdated().Raise();
}

void RemoteConfigPlugin::SetValues(const Values& values) {
    Store() = values;
    onValuesUpdated().Raise();
}

void RemoteConfigPlugin::Clear() {
    Store().clear();
    onValuesUpdated().Raise();
}

bool RemoteConfigPlugin::LoadJsonText(std::string_view text, std::string* error) {
    nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        SetError(error, "not valid JSON");
        return false;
    }
    if (!doc.is_object()) {
        SetError(error, "expected a JSON object of key -> text");
        return false;
    }
    Values values;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (!it.value().is_string()) {
            SetError(error, "value of \"" + it.key() + "\" is not a string");
            return false;
        }
        values.emplace(it.key(), it.value().get<std::string>());
    }
    SetValues(values);
    return true;
}

bool RemoteConfigPlugin::LoadJsonFile(const std::filesystem::path& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SetError(error, "cannot open " + path.string());
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        SetError(error, "cannot read " + path.string());
        return false;
    }
    std::string why;
    if (!LoadJsonText(text.str(), &why)) {
        SetError(error, path.string() + ": " + why);
        return false;
    }
    return true;
}

Event<>& RemoteConfigPlugin::onValuesUpdated() {
    return S().valuesUpdated;
}

}  // namespace zumbra
