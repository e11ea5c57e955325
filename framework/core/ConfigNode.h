#pragma once
#include <nlohmann/json_fwd.hpp>

#include <string>

#include "engine/core/Event.h"

namespace vornix {

class Config;

// Base of every typed configuration node: one top-level key of the configuration read into fields.
// A node class's field initialisers are its defaults; Deserialize sets only what the JSON holds.
//
//   struct ShopNode : ConfigNode {
//       int slots = 3;
//       void Deserialize(const nlohmann::ordered_json& data) override { ReadField(data, "slots", slots); }
//   };
//
// Copying a node copies its values only: key and event subscribers stay with the object, so a node
// refreshed in place after a patch keeps its listeners.
class ConfigNode {
public:
    ConfigNode() = default;
    ConfigNode(const ConfigNode& other);
    ConfigNode& operator=(const ConfigNode& other);
    virtual ~ConfigNode() = default;

    const std::string& Key() const { return key_; }
    virtual bool SupportsCache() const { return true; }
    virtual bool SupportsGoogleSheets() const { return false; }

    bool useThisConfig = true;
    bool isUpToDateWithConfig = true;

    // Reads the fields present in data (a JSON object); may throw on a value of the wrong kind.
    virtual void Deserialize(const nlohmann::ordered_json& data) = 0;
    virtual void OnWillSerialize() {}
    virtual void OnDeserialization() {}
    virtual bool IsValid() const { return true; }
    virtual void Validate() {}
    virtual void OnOwnerContainerUpdated() {}
    virtual void OnContentExternallyUpdated() {}
    // Nodes that answer true hear about patches through OnContentExternallyUpdated and UpdatedExternally.
    virtual bool WantsExternalUpdates() const { return false; }

    zumbra::Event<> UpdatedExternally;
    zumbra::Event<> ContainerUpdated;

private:
    friend class Config;
    std::string key_;
};

}  // namespace vornix
